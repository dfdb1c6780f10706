// The preview of a report: the pages as pictures, the page shown, and whether the cashier
// asked to print. The model holds no widget; ReportPreviewDialog is its thin Qt view.
#pragma once

#include <QDialog>
#include <QImage>

#include <vector>

class QLabel;

namespace reports {

class PreviewModel
{
public:
    explicit PreviewModel(std::vector<QImage> pages);

    int PageCount() const noexcept { return static_cast<int>(m_pages.size()); }
    int CurrentPage() const noexcept { return m_current; }
    //! A null image when there are no pages.
    QImage Page() const;
    void NextPage();
    void PriorPage();
    //! "打印": asks to print and closes the preview.
    void AskPrint() noexcept { m_printAsked = true; }
    bool PrintAsked() const noexcept { return m_printAsked; }

private:
    std::vector<QImage> m_pages;
    int m_current = 0;
    bool m_printAsked = false;
};

//! The modal preview: the page, "打印" and "关闭"; PageUp and PageDown turn the pages.
class ReportPreviewDialog : public QDialog
{
public:
    explicit ReportPreviewDialog(PreviewModel &model, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowPage();

    PreviewModel &m_model;
    QLabel *m_page;
    QLabel *m_pageNumber;
};

} // namespace reports
