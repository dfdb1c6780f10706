// The internal requisition's dialogs: "调整信息" (receiving branch, storehouse, reason and
// remark) and "修改照片" (twenty picture slots with their delete buttons and "拍照"): thin views
// over their models.
#pragma once

#include "sale/innerorder/InnerBranchModel.h"
#include "sale/innerorder/InnerImageModel.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sale {

//! F2 OK, F12 cancel; the boxes show the model's lists and enabled states.
class TInnerBranchDialog final : public QDialog
{
public:
    TInnerBranchDialog(TInnerBranchModel &model, QWidget *parent = nullptr);

    void PressOk();
    QComboBox *BranchBox() const { return m_branch; }
    QComboBox *StorehouseBox() const { return m_storehouse; }
    QComboBox *ReasonBox() const { return m_reason; }
    QLineEdit *MemoEdit() const { return m_memo; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TInnerBranchModel &m_model;
    QComboBox *m_branch = nullptr;
    QComboBox *m_storehouse = nullptr;
    QComboBox *m_reason = nullptr;
    QLineEdit *m_memo = nullptr;
};

bool ShowInnerBranchView(TInnerBranchModel &model, QWidget *parent = nullptr);

//! The twenty slots `img1` … `img20`, each with its delete button `imgDel1` … `imgDel20`
//! shown only on a used slot; "拍照", F2 "确认", F12 "取消".
class TInnerImageDialog final : public QDialog
{
public:
    TInnerImageDialog(TInnerImageModel &model, QWidget *parent = nullptr);

    void TakePhoto();
    void DeleteSlot(int slot);
    void PressConfirm();
    void PressCancel();
    QLabel *Slot(int slot) const { return m_slots[static_cast<std::size_t>(slot)]; }
    QPushButton *DeleteButton(int slot) const { return m_deletes[static_cast<std::size_t>(slot)]; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void Refresh();

    TInnerImageModel &m_model;
    std::vector<QLabel *> m_slots;
    std::vector<QPushButton *> m_deletes;
    QPushButton *m_photo = nullptr;
    bool m_closing = false;
};

bool ShowInnerImageView(TInnerImageModel &model, QWidget *parent = nullptr);

} // namespace sale
