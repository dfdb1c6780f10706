/*
 * Puts two modal dialogs in front of models that hold the data and make the decisions. The branch
 * dialog loads its boxes once and writes the input back when OK is pressed, while the picture
 * dialog changes its model at once and redraws from it after a photo or a deletion. OK closes a
 * dialog only when its model agrees, so a refusal leaves it open with the input intact. Both
 * dialogs hold their model by reference, so it must outlive them; the two Show functions return
 * true on acceptance.
 */
#include "sale/views/InnerOrderViews.h"

#include "ui/ItemPictures.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sale {

namespace {

// The index is set after the entries are in, because QComboBox turns an index outside its items
// into -1, meaning no choice. In that state the box shows its placeholder text.
void FillBox(QComboBox *box, const std::vector<TInnerBranchModel::TEntry> &entries, int selected)
{
    for (const TInnerBranchModel::TEntry &entry : entries)
        box->addItem(QString::fromStdString(entry.Text));
    box->setCurrentIndex(selected);
}

} // namespace

TInnerBranchDialog::TInnerBranchDialog(TInnerBranchModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchSelectInnerBranch"));
    setWindowTitle(QString::fromUtf8(TInnerBranchModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_branch = new QComboBox(this);
    m_branch->setObjectName(QStringLiteral("cbbBranch"));
    m_branch->setPlaceholderText(QStringLiteral("请选择门店"));
    FillBox(m_branch, model.Branches(), model.BranchIndex);
    m_branch->setEnabled(model.BranchEnabled());
    m_storehouse = new QComboBox(this);
    m_storehouse->setObjectName(QStringLiteral("cbbStorehouse"));
    m_storehouse->setPlaceholderText(QStringLiteral("请选择仓库"));
    FillBox(m_storehouse, model.Storehouses(), model.StorehouseIndex);
    m_storehouse->setEnabled(model.StorehouseEnabled());
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("cbbReason"));
    m_reason->setPlaceholderText(QStringLiteral("请选择原因"));
    FillBox(m_reason, model.Reasons(), model.ReasonIndex);
    m_memo = new QLineEdit(QString::fromStdString(model.Memo), this);
    m_memo->setObjectName(QStringLiteral("edtMemo"));
    form->addRow(QStringLiteral("调往门店"), m_branch);
    form->addRow(QStringLiteral("发货仓库"), m_storehouse);
    form->addRow(QStringLiteral("退货原因"), m_reason);
    form->addRow(QStringLiteral("备注信息"), m_memo);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定(F2)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消(F12)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // OK is not tied to accept() directly, since PressOk() may refuse to close. Cancel can go
    // straight to reject(): the input reaches the model only in PressOk(), so there is nothing to
    // undo.
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the input into the model first, since Ok() takes no arguments and can judge only what the
// model holds. An index is -1 when nothing is chosen. When Ok() returns false, the cursor moves to
// the remark if the model asks for it through FocusMemo.
void TInnerBranchDialog::PressOk()
{
    m_model.BranchIndex = m_branch->currentIndex();
    m_model.ReasonIndex = m_reason->currentIndex();
    m_model.Memo = m_memo->text().toStdString();
    if (m_model.Ok())
        accept();
    else if (m_model.FocusMemo)
        m_memo->setFocus();
}

void TInnerBranchDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2)
        PressOk();
    else if (event->key() == Qt::Key_F12)
        reject();
    else
        QDialog::keyPressEvent(event);
}

bool ShowInnerBranchView(TInnerBranchModel &model, QWidget *parent)
{
    TInnerBranchDialog dialog(model, parent);
    return dialog.exec() == QDialog::Accepted;
}

TInnerImageDialog::TInnerImageDialog(TInnerImageModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchInnerImage"));
    setWindowTitle(QString::fromUtf8(TInnerImageModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // i counts from 0 but the object names count from 1. With five cells to a row, i = 7 gives
    // img8 and imgDel8 in row 1, column 2.
    for (int i = 0; i < TInnerImageModel::kSlots; ++i) {
        auto *cell = new QVBoxLayout;
        auto *slot = new QLabel(this);
        slot->setObjectName(QStringLiteral("img%1").arg(i + 1));
        slot->setFixedSize(120, 90);
        // Stretches the picture to the fixed label size without keeping its proportions.
        slot->setScaledContents(true);
        slot->setFrameShape(QFrame::Box);
        auto *remove = new QPushButton(QStringLiteral("删除"), this);
        remove->setObjectName(QStringLiteral("imgDel%1").arg(i + 1));
        // i is captured by value, as the click comes long after the loop variable is gone.
        connect(remove, &QPushButton::clicked, this, [this, i] { DeleteSlot(i); });
        cell->addWidget(slot);
        cell->addWidget(remove);
        grid->addLayout(cell, i / 5, i % 5);
        // Both vectors grow in step, so one index serves the label, its button and the entry in
        // the model's Shown() list.
        m_slots.push_back(slot);
        m_deletes.push_back(remove);
    }
    layout->addLayout(grid);
    auto *footer = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("注: 最多添加20张照片"), this);
    label->setObjectName(QStringLiteral("lblItem"));
    footer->addWidget(label);
    footer->addStretch();
    m_photo = new QPushButton(QStringLiteral("拍照"), this);
    m_photo->setObjectName(QStringLiteral("btnPhone"));
    auto *save = new QPushButton(QStringLiteral("确认"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto *exit = new QPushButton(QStringLiteral("取消"), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    footer->addWidget(m_photo);
    footer->addWidget(save);
    footer->addWidget(exit);
    layout->addLayout(footer);
    connect(m_photo, &QPushButton::clicked, this, [this] { TakePhoto(); });
    connect(save, &QPushButton::clicked, this, [this] { PressConfirm(); });
    connect(exit, &QPushButton::clicked, this, [this] { PressCancel(); });
    Refresh();
}

void TInnerImageDialog::Refresh()
{
    const auto &shown = m_model.Shown();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const bool used = i < shown.size();
        // Clearing first removes a picture whose entry is gone, and leaves the slot blank when the
        // load below yields nothing.
        m_slots[i]->clear();
        if (used)
            if (const auto picture = ui::LoadPictureAsBitmap(shown[i].string()))
                m_slots[i]->setPixmap(*picture);
        // Follows the list, not the picture, so an entry whose image cannot be loaded can still be
        // deleted.
        m_deletes[i]->setVisible(used);
    }
}

void TInnerImageDialog::TakePhoto()
{
    // Disabled during the call so that a second tap cannot start another photo if the model
    // processes events meanwhile.
    m_photo->setEnabled(false);
    m_model.TakePhoto();
    m_photo->setEnabled(true);
    Refresh();
}

// Redraws the whole grid instead of blanking one label, so that slots and list positions agree
// again whatever the deletion did to the order.
void TInnerImageDialog::DeleteSlot(int slot)
{
    m_model.Delete(slot);
    Refresh();
}

void TInnerImageDialog::PressConfirm()
{
    if (m_model.Confirm())
        accept();
}

void TInnerImageDialog::PressCancel()
{
    if (!m_model.Cancel())
        return;
    // Set before closing, so that a reject() arriving while the dialog closes goes to QDialog and
    // does not ask the model a second time.
    m_closing = true;
    QDialog::reject();
}

void TInnerImageDialog::reject()
{
    // Esc and the window's close button ask as "取消" does.
    if (m_closing)
        QDialog::reject();
    else
        PressCancel();
}

// Esc falls through to QDialog, which calls the overridden reject() and so ends in PressCancel()
// like F12.
void TInnerImageDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2)
        PressConfirm();
    else if (event->key() == Qt::Key_F12)
        PressCancel();
    else
        QDialog::keyPressEvent(event);
}

bool ShowInnerImageView(TInnerImageModel &model, QWidget *parent)
{
    TInnerImageDialog dialog(model, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace sale
