/*
 * Runs a modal dialog in which the user drags a rectangle over a picture and gets back the region
 * the model stored for it. ShowTouchCutImage builds the model from the caller's four numbers and
 * then the dialog on top of it. The rectangle's bounds reach the model only when a crop is
 * pressed, so the number fields show the model's region and do not follow a drag. A successful
 * crop accepts the dialog, and only then are the caller's numbers overwritten.
 */
#include "settings/crop/CropDialogView.h"

#include "settings/crop/DragResizeWidget.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace settings::crop {

namespace {

//! The picture as JPEG whatever its name; an unreadable one gives an empty picture.
QPixmap ReadCropPicture(const std::filesystem::path &file)
{
    QImageReader reader(QString::fromStdString(file.string()), "JPEG");
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

TFrmTouchCutImage::TFrmTouchCutImage(TCropDialogModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("FrmTouchCutImage"));
    setWindowTitle(QString::fromUtf8(croptexts::Caption));
    setFixedSize(656, 545);
    constexpr TCropRect panel = TCropDialogModel::kPanel;
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlCenter"));
    m_panel->setGeometry(panel.Left, panel.Top, panel.Width, panel.Height);
    m_picture = new QLabel(m_panel);
    m_picture->setObjectName(QStringLiteral("imgAi"));
    m_picture->setGeometry(0, 0, panel.Width, panel.Height);
    // The picture is stretched without keeping its proportions, so the rectangle is measured in
    // panel pixels and not in the picture's own.
    m_picture->setScaledContents(true);
    m_picture->setPixmap(ReadCropPicture(m_model.PictureToShow()));
    // Created after the picture label on the same parent, so it lies above it: it is drawn over
    // the picture and gets the mouse first.
    m_rectangle = new TDragResize(m_panel);
    m_rectangle->SetSelected(true);
    m_rectangle->SetBounds(m_model.StartBounds());

    auto *bar = new QWidget(this);
    // The bar takes the height left below the panel: with a panel 494 high that is 51 pixels less
    // the panel's top.
    bar->setGeometry(0, panel.Top + panel.Height, 656, 545 - panel.Top - panel.Height);
    auto *row = new QHBoxLayout(bar);
    const char *names[] = {"edtAIX", "edtAIY", "edtAIWidth", "edtAIHeight"};
    const char *labels[] = {"坐标X", "坐标Y", "宽度", "高度"};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        row->addWidget(new QLabel(QString::fromUtf8(labels[i]), bar));
        m_fields[i] = new QLineEdit(bar);
        m_fields[i]->setObjectName(QString::fromLatin1(names[i]));
        m_fields[i]->setReadOnly(true);
        m_fields[i]->setFixedWidth(60);
        row->addWidget(m_fields[i]);
    }
    row->addStretch(1);
    auto *exit = new QPushButton(QStringLiteral("退出"), bar);
    exit->setObjectName(QStringLiteral("btnExit"));
    auto *crop = new QPushButton(QStringLiteral("裁剪"), bar);
    crop->setObjectName(QStringLiteral("btnCrop"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    for (QPushButton *button : {exit, crop})
        button->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &TFrmTouchCutImage::PressExit);
    connect(crop, &QPushButton::clicked, this, &TFrmTouchCutImage::PressCrop);
    row->addWidget(exit);
    row->addWidget(crop);
    ShowFields();
}

void TFrmTouchCutImage::ShowFields()
{
    const TCropRegion &f = m_model.Fields();
    const int values[] = {f.X, f.Y, f.Width, f.Height};
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(QString::number(values[i]));
}

void TFrmTouchCutImage::PressCrop()
{
    const bool done = m_model.Crop(m_rectangle->Geometry().Bounds());
    // Refilled after a refused crop too; the dialog then stays open for another try.
    ShowFields();
    if (done)
        accept();
}

void TFrmTouchCutImage::PressExit()
{
    if (m_model.Exit())
        reject();
}

void TFrmTouchCutImage::keyPressEvent(QKeyEvent *event)
{
    // Esc crops here, as the tills have always done; leaving is "退出" or the window's close.
    if (event->key() == Qt::Key_Escape) {
        // Returns without the base class, whose handler would reject the dialog on Esc.
        PressCrop();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowTouchCutImage(const TCropDialogEnv &env, const std::string &picture, int &x, int &y, int &width,
                       int &height)
{
    // Declared before the dialog, which keeps a reference to it, so the model is destroyed last.
    TCropDialogModel model(env, picture, {x, y, width, height});
    TFrmTouchCutImage dialog(model);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TCropRegion &result = model.Result();
    x = result.X;
    y = result.Y;
    width = result.Width;
    height = result.Height;
    return true;
}

} // namespace settings::crop
