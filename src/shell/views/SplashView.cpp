#include "shell/views/SplashView.h"

#include "core/Logging.h"
#include "ui/QtPrompt.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include <iostream>

namespace shell {

namespace {

QString ToQString(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kWidth = 560;
constexpr int kPictureHeight = 220;

// The built-in picture: the product name on the till's colours.
QPixmap BuiltInPicture()
{
    QPixmap picture(kWidth, kPictureHeight);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, kWidth, kPictureHeight);
    gradient.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    gradient.setColorAt(1, QColor(0x2e, 0x9c, 0xd8));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, ToQString(TSplashModel::kProductName));
    return picture;
}

} // namespace

TSplashView::TSplashView(std::filesystem::path programDir, std::function<std::string()> hotline)
    : m_model(std::move(programDir))
    , m_hotline(std::move(hotline))
{}

TSplashView::~TSplashView()
{
    Hide();
}

void TSplashView::Show(const std::string &title, int maximum)
{
    m_model.Show(title, maximum, m_hotline ? m_hotline() : std::string());
    if (!m_window) {
        m_window = std::make_unique<QWidget>(
            nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_window->setObjectName("TSplashForm");
        auto *layout = new QVBoxLayout(m_window.get());
        m_picture = new QLabel(m_window.get());
        m_picture->setObjectName("bkg1");
        m_picture->setAlignment(Qt::AlignCenter);
        m_status = new QLabel(m_window.get());
        m_status->setObjectName("lblTitle");
        auto *wait = new QLabel(ToQString(TSplashModel::kWaitText), m_window.get());
        wait->setObjectName("Label1");
        auto *product = new QLabel(ToQString(TSplashModel::kProductName), m_window.get());
        product->setObjectName("lblProductName");
        m_bar = new QProgressBar(m_window.get());
        m_bar->setObjectName("ProgressBar");
        m_bar->setTextVisible(false);
        m_percent = new QLabel(m_window.get());
        m_percent->setObjectName("lblPercent");
        m_percent->setAlignment(Qt::AlignRight);
        m_hotlineLabel = new QLabel(m_window.get());
        m_hotlineLabel->setObjectName("lblSupportTelphone");
        layout->addWidget(m_picture);
        layout->addWidget(product);
        layout->addWidget(m_status);
        layout->addWidget(wait);
        layout->addWidget(m_percent);
        layout->addWidget(m_bar);
        layout->addWidget(m_hotlineLabel);
        m_window->setFixedWidth(kWidth + 24);
    }
    QPixmap picture;
    if (const auto &file = m_model.Picture()) {
        const QImage image(QString::fromStdString(file->string()));
        if (!image.isNull())
            picture = QPixmap::fromImage(image.scaled(
                kWidth, kPictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_picture->setPixmap(picture.isNull() ? BuiltInPicture() : picture);
    m_bar->setRange(0, m_model.Range());
    // Every other window takes no input while the splash shows.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != m_window.get() && top->isEnabled()) {
            top->setEnabled(false);
            m_disabled.emplace_back(top);
        }
    }
    Refresh();
    m_window->show();
    m_window->raise();
    QApplication::processEvents();
}

void TSplashView::SetStatus(const std::string &text)
{
    if (!m_window)
        return;
    m_model.SetStatus(text, m_hotline ? m_hotline() : std::string());
    Refresh();
    QApplication::processEvents();
}

void TSplashView::SetPercent(int percent)
{
    if (!m_window)
        return;
    m_model.SetPosition(percent);
    Refresh();
    QApplication::processEvents();
}

void TSplashView::SetStep(const std::string &text, int percent)
{
    if (!m_window)
        return;
    // one paint of the step: the text and the bar each painted on their own made two a step
    if (!text.empty())
        m_model.SetStatus(text, m_hotline ? m_hotline() : std::string());
    m_model.SetPosition(percent);
    Refresh();
    QApplication::processEvents();
}

void TSplashView::Hide()
{
    if (!m_window)
        return;
    for (const QPointer<QWidget> &top : m_disabled)
        if (top)
            top->setEnabled(true);
    m_disabled.clear();
    m_model.Hide();
    m_window->hide();
    QApplication::processEvents();
    m_window.reset();
    m_picture = m_status = m_percent = m_hotlineLabel = nullptr;
    m_bar = nullptr;
}

void TSplashView::Refresh()
{
    m_status->setText(ToQString(m_model.Status()));
    m_percent->setText(ToQString(m_model.PercentText()));
    m_hotlineLabel->setText(ToQString(m_model.HotlineLine()));
    m_bar->setValue(m_model.Position());
    // No repaint of the whole window here: a label or the bar whose value changed asks for its
    // own paint, and the caller's processEvents paints just those. The window's full repaint
    // (the picture, every label laid out again) twice a step was a tenth of the start.
}

TQtStartupBoxes::TQtStartupBoxes(ui::QtPrompt &prompt)
    : m_prompt(prompt)
{}

void TQtStartupBoxes::SystemBox(const std::string &caption,
                                const std::string &text,
                                StartupIcon icon,
                                bool topmost)
{
    // The till's system box is always top-most.
    static_cast<void>(topmost);
    // Every box of start-up is also told on the console and in the log; a session without a
    // screen (offscreen) has nobody to close a box, so it shows none.
    std::cerr << caption << ": " << text << std::endl;
    core::LogWarn(caption + ": " + text);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    core::SystemIcon systemIcon = core::SystemIcon::Information;
    if (icon == StartupIcon::Warning)
        systemIcon = core::SystemIcon::Warning;
    else if (icon == StartupIcon::Error)
        systemIcon = core::SystemIcon::Error;
    m_prompt.systemBox(caption, text, systemIcon);
}

} // namespace shell
