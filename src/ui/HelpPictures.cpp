#include "ui/HelpPictures.h"

#include "core/prompt/PromptTexts.h"
#include "ui/TouchDialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr Qt::WindowFlags kHelpFlags =
    Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

QImage LoadPicture(const QString &imagesDir, const QString &name)
{
    if (imagesDir.isEmpty())
        return {};
    return QImage(QDir(imagesDir).filePath(name));
}

QLabel *PictureLabel(const QImage &picture, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(400, 400);
    label->setAlignment(Qt::AlignCenter);
    if (!picture.isNull())
        label->setPixmap(QPixmap::fromImage(picture).scaled(400, 400));
    else
        label->setStyleSheet("background: #f0f0f0;");
    return label;
}

} // namespace

TFrmShowHelp::TFrmShowHelp(const QImage &picture, QWidget *parent)
    : QDialog(parent, kHelpFlags)
    , m_picture(picture)
{
    setObjectName("FrmShowHelp");
    setFixedSize(548, 687);
}

void TFrmShowHelp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_picture.isNull())
        painter.fillRect(rect(), QColor(0xf0, 0xf0, 0xf0));
    else
        painter.drawImage(rect(), m_picture);
}

void TFrmShowHelp::mouseReleaseEvent(QMouseEvent *event)
{
    // The picture's own close mark sits in its bottom strip.
    const QPoint at = event->position().toPoint();
    if (at.x() >= 0 && at.x() <= 550 && at.y() >= 640 && at.y() <= 690)
        reject();
}

TFrmShowCardHelp::TFrmShowCardHelp(const QImage &left, const QImage &right, QWidget *parent)
    : QDialog(parent, kHelpFlags)
{
    setObjectName("FrmShowCardHelp");
    setFixedSize(803, 466);
    auto *layout = new QVBoxLayout(this);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(PictureLabel(left, this));
    pictures->addWidget(PictureLabel(right, this));
    layout->addLayout(pictures);
    auto *close = new QPushButton(Q(core::prompt_texts::kClose), this);
    close->setObjectName("btnClose");
    close->setAutoDefault(false);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ShowHelpPicture(const QString &imagesDir, QWidget *parent)
{
    TFrmShowHelp form(LoadPicture(imagesDir, "help.png"), parent);
    form.exec();
}

void ShowCardHelpPicture(const QString &imagesDir, QWidget *parent)
{
    TFrmShowCardHelp form(
        LoadPicture(imagesDir, "cardhelp1.png"), LoadPicture(imagesDir, "cardhelp2.png"), parent);
    form.exec();
}

bool HasHelpPicture(const QString &imagesDir)
{
    return !LoadPicture(imagesDir, "help.png").isNull();
}

bool HasCardHelpPicture(const QString &imagesDir)
{
    return !LoadPicture(imagesDir, "cardhelp1.png").isNull() || !LoadPicture(imagesDir, "cardhelp2.png").isNull();
}

} // namespace ui
