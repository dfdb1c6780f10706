// The windows of the item-coupon redemption: the one-code dialog with its platform panels,
// coupon list and item lines, and the item choice of a coupon. All behaviour is the models'.
#pragma once

#include "checkout/coupons/CouponItemRedeemModel.h"
#include "checkout/coupons/TouchSelectItemModel.h"
#include "ui/TouchDialog.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace checkout {

class TFrmCouponItemInput final : public ui::TouchDialog
{
public:
    TFrmCouponItemInput(TCouponItemRedeemModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmCouponItemInput() override;

    QLineEdit *Edit() const noexcept { return m_edit; }
    QTableWidget *Coupons() const noexcept { return m_coupons; }
    QTableWidget *Lines() const noexcept { return m_lines; }
    void EnterCode();
    void Settle();
    void CloseDialog();
    void Redraw();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    TCouponItemRedeemModel &m_model;
    std::vector<QPushButton *> m_panels;
    QLabel *m_tip;
    QLineEdit *m_edit;
    QTableWidget *m_coupons;
    QTableWidget *m_lines;
    QLabel *m_count;
    QLabel *m_money;
    QLabel *m_couponSale;
    QLabel *m_couponValue;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_drawing = false;
};

class TFrmTouchSelectItem final : public ui::TouchDialog
{
public:
    TFrmTouchSelectItem(TTouchSelectItemModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmTouchSelectItem() override;

    QTableWidget *Grid() const noexcept { return m_grid; }
    void Ok();
    void Redraw();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    TTouchSelectItemModel &m_model;
    QLabel *m_name;
    QTableWidget *m_grid;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_enterIsOk = false;
};

//! Runs the item-coupon dialog modally; false (it closes only by cancel).
bool RunCouponItemInputDialog(TCouponItemRedeemModel &model, const ui::DialogContext &context, QWidget *parent);
//! Runs the item choice modally: the lines on OK, null on cancel.
std::unique_ptr<model::TPosOrderDetailArray>
RunTouchSelectItemDialog(TTouchSelectItemModel &model, const ui::DialogContext &context, QWidget *parent);

} // namespace checkout
