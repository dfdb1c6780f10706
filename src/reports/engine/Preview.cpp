/*
 * Shows rendered report pages one at a time and records whether printing was asked for. The model
 * owns the images and the current index; the dialog only refers to it, so the model must outlive
 * the dialog. Page keys change the model first, then ShowPage redraws both labels from it. The
 * print button starts no job: it sets a flag that stays readable in the model once the dialog has
 * closed.
 */
#include "reports/engine/Preview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace reports {

PreviewModel::PreviewModel(std::vector<QImage> pages)
    : m_pages(std::move(pages))
{}

QImage PreviewModel::Page() const
{
    // With no pages the index is still 0, which would be out of range.
    if (m_pages.empty())
        return {};
    return m_pages[static_cast<std::size_t>(m_current)];
}

void PreviewModel::NextPage()
{
    // Stops at the last page: with 3 pages the index stays at 2, and with none it stays at 0.
    if (m_current + 1 < PageCount())
        ++m_current;
}

void PreviewModel::PriorPage()
{
    if (m_current > 0)
        --m_current;
}

ReportPreviewDialog::ReportPreviewDialog(PreviewModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName("frmReportPreview");
    setWindowTitle(QString::fromUtf8("预览"));
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    m_page = new QLabel(scroll);
    m_page->setObjectName("lblPage");
    m_page->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(m_page);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    m_pageNumber = new QLabel(this);
    m_pageNumber->setObjectName("lblPageNumber");
    auto *print = new QPushButton(QString::fromUtf8("打印"), this);
    print->setObjectName("btnPrint");
    auto *close = new QPushButton(QString::fromUtf8("关闭"), this);
    close->setObjectName("btnClose");
    buttons->addWidget(m_pageNumber);
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The flag is set before accept(), so it is already there when the dialog's result is handed
    // back.
    connect(print, &QPushButton::clicked, this, [this] {
        m_model.AskPrint();
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 720);
    ShowPage();
}

void ReportPreviewDialog::ShowPage()
{
    const QImage page = m_model.Page();
    m_page->setPixmap(page.isNull() ? QPixmap() : QPixmap::fromImage(page));
    // The index counts from 0, so the first of three pages reads 1 / 3; an empty report reads 0 /
    // 0.
    m_pageNumber->setText(QString::fromUtf8("第 %1 / %2 页")
                              .arg(m_model.PageCount() > 0 ? m_model.CurrentPage() + 1 : 0)
                              .arg(m_model.PageCount()));
}

void ReportPreviewDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_PageDown) {
        m_model.NextPage();
        ShowPage();
        return;
    }
    if (event->key() == Qt::Key_PageUp) {
        m_model.PriorPage();
        ShowPage();
        return;
    }
    // Other keys keep QDialog's handling, such as Escape closing the dialog.
    QDialog::keyPressEvent(event);
}

} // namespace reports
