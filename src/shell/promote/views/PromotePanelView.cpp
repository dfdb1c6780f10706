#include "shell/promote/views/PromotePanelView.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

namespace shell::promote {

namespace {

QColor ToQColor(const std::string &text)
{
    const TRgb rgb = ColourFromText(text);
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

} // namespace

TPromotePanelView::TPromotePanelView(TPromotePanelModel &model, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_model(model)
{
    setObjectName("FrmPosPromote");
    setFixedSize(636, 429);
    const int captionWidth = 636 / 3;
    for (int i = 0; i < 3; ++i) {
        auto *caption = new QLabel(QString::fromUtf8(kPromotePages[static_cast<std::size_t>(i)].Caption), this);
        caption->setObjectName(QString("pnlCaption%1").arg(i));
        caption->setAlignment(Qt::AlignCenter);
        caption->setAutoFillBackground(true);
        caption->setGeometry(i * captionWidth, 0, i == 2 ? 636 - 2 * captionWidth : captionWidth, 60);
        caption->installEventFilter(this);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        caption->setPalette(palette);
        m_captions[static_cast<std::size_t>(i)] = caption;
    }
    m_picture = new QLabel(this);
    m_picture->setObjectName("imgPicture");
    m_picture->setGeometry(0, 60, 636, 369);
    m_picture->setScaledContents(true);
    m_qr = new QLabel(this);
    m_qr->setObjectName("imgQrCode");
    m_qr->setGeometry(636 - 150, 60 + 369 - 150, 120, 120);
    m_qr->setScaledContents(true);
    m_qr->hide();
    m_close = new QLabel("×", this);
    m_close->setObjectName("imgClose");
    m_close->setAlignment(Qt::AlignCenter);
    m_close->setGeometry(636 - 50, 60, 50, 50);
    m_close->installEventFilter(this);
    m_model.Changed = [this] { Refresh(); };
    Refresh();
}

TPromotePanelView::~TPromotePanelView()
{
    m_model.Changed = nullptr;
}

void TPromotePanelView::Refresh()
{
    for (int i = 0; i < 3; ++i) {
        QLabel *caption = m_captions[static_cast<std::size_t>(i)];
        QPalette palette = caption->palette();
        palette.setColor(QPalette::Window, ToQColor(m_model.PanelColour(i)));
        caption->setPalette(palette);
    }
    m_picture->setPixmap(
        QPixmap(QString(":/pictures/%1.png").arg(kPromotePages[static_cast<std::size_t>(m_model.ShownPage())].Picture)));
    if (m_model.QrAvailable() && !m_qrLoaded) {
        QPixmap code(QString::fromStdString(m_model.QrFile().string()));
        if (!code.isNull()) {
            m_qr->setPixmap(code);
            m_qrLoaded = true;
        }
    }
    m_qr->setVisible(m_model.QrVisible() && m_qrLoaded);
    m_close->raise();
}

bool TPromotePanelView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_close) {
            m_model.Close();
            reject();
            return true;
        }
        for (int i = 0; i < 3; ++i)
            if (watched == m_captions[static_cast<std::size_t>(i)]) {
                m_model.ChooseCaption(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowPromotePanel(TPromotePanelEnv env)
{
    TPromotePanelModel model(std::move(env));
    TPromotePanelView view(model);
    model.Show();
    const int result = view.exec();
    model.Close();
    return result == QDialog::Accepted;
}

} // namespace shell::promote
