// A key of a row of equal slots whose caption may be longer than its slot: the caption shows on
// one line when it fits and is broken into two lines when it does not, again at every resize.
#pragma once

#include <QPushButton>

class QFontMetrics;

namespace ui {

//! The caption as it fits `width` pixels in the font of `metrics`: itself when it fits on one
//! line, else in two lines broken where the wider of them is narrowest, between two Chinese
//! characters, before an opening bracket or at a space (which goes). A caption that cannot be
//! broken stays as it is.
QString CaptionInLines(const QString &caption, const QFontMetrics &metrics, int width);

class CaptionButton final : public QPushButton
{
public:
    explicit CaptionButton(QWidget *parent = nullptr);

    //! The whole caption; text() is the caption as it shows.
    void SetCaption(const QString &caption);
    const QString &Caption() const noexcept { return m_caption; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Fit();

    QString m_caption;
};

} // namespace ui
