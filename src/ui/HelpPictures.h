// The full-screen help pictures the order tip box opens: borderless, top-most, centred, the
// stored picture stretched over the form. TFrmShowHelp closes on a tap in its bottom strip,
// TFrmShowCardHelp (two pictures side by side) by its "关闭" button. Both close as Cancel.
#pragma once

#include <QDialog>
#include <QImage>

namespace ui {

class TFrmShowHelp : public QDialog
{
public:
    //! `picture` may be null: the form then shows a plain panel.
    explicit TFrmShowHelp(const QImage &picture, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};

class TFrmShowCardHelp : public QDialog
{
public:
    TFrmShowCardHelp(const QImage &left, const QImage &right, QWidget *parent = nullptr);
};

//! Opens the help picture modally; the pictures come from `imagesDir` ("help.png",
//! "cardhelp1.png", "cardhelp2.png") when present.
void ShowHelpPicture(const QString &imagesDir, QWidget *parent);
void ShowCardHelpPicture(const QString &imagesDir, QWidget *parent);
//! Whether `imagesDir` holds the help picture (the card help's: either of its two): without
//! one the form would show a blank panel.
bool HasHelpPicture(const QString &imagesDir);
bool HasCardHelpPicture(const QString &imagesDir);

} // namespace ui
