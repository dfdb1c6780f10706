// The point exchange screen's windows: the screen itself ("积分兑换") with its member panel, its
// three pages and their rows, and the goods and coupon-type pickers. Every rule is the models';
// the windows forward the cashier's keys and choices and show the models' state.
#pragma once

#include "cards/points/ConsumePointScreenModel.h"
#include "ui/TouchDialog.h"

#include <array>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace cards {

class TFrmTouchConsumePoint : public ui::TouchDialog
{
public:
    TFrmTouchConsumePoint(ConsumePointScreenModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QComboBox *GoodsList(int row) const { return m_goods[static_cast<std::size_t>(row)]; }
    QLineEdit *TotalEdit() const { return m_total; }
    QPushButton *ExchangeButton() const { return m_exchange; }
    //! F2 as its button runs it.
    void Exchange();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! The function keys beyond F2 and F12 and the Ctrl keys, which the dialog keys leave out.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ScreenKey(const QKeyEvent &event);
    void ShowModel();
    void ShowPage(PointPage page);
    core::IPrompt &Prompt() const;

    ConsumePointScreenModel &m_model;
    std::array<QComboBox *, 3> m_goods{};
    std::array<QLineEdit *, 3> m_goodsCount{};
    std::array<QLineEdit *, 3> m_goodsPoints{};
    std::array<QLineEdit *, 3> m_coupon{};
    std::array<QLineEdit *, 3> m_couponCount{};
    std::array<QLineEdit *, 3> m_couponPoints{};
    std::array<QPushButton *, 3> m_pages{};
    std::vector<QPushButton *> m_pointPads;
    QStackedWidget *m_stack = nullptr;
    QLineEdit *m_total = nullptr;
    QPushButton *m_exchange = nullptr;
    //! The purchase page's tile grid.
    QWidget *m_tiles = nullptr;
    bool m_filling = false;
};

//! The purchase dialog ("积分换购"): units, points, money, the payment type and the memo.
class TFrmPointInOut : public ui::TouchDialog
{
public:
    TFrmPointInOut(PointPurchaseModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    //! OK (F2) as its button runs it.
    void Ok();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowModel();

    PointPurchaseModel &m_model;
    QLineEdit *m_units = nullptr;
    QLineEdit *m_points = nullptr;
    QLineEdit *m_money = nullptr;
    QComboBox *m_payments = nullptr;
    QPushButton *m_ok = nullptr;
};

//! Shows the purchase dialog modally; true when the purchase was made.
bool RunPointPurchaseDialog(PointPurchaseModel &model, const ui::DialogContext &context);

//! Shows the screen modally; true when it closed with OK after an exchange.
bool RunConsumePointScreen(ConsumePointScreenModel &model, const ui::DialogContext &context);

//! The goods picker ("积分兑换物品选择") and the coupon-type picker ("积分兑换消费券选择"); true
//! with the picker's choice made. With a prompt the keyword can also be entered on its keypad.
bool RunPointGoodsPicker(PointGoodsPickerModel &model, const ui::DialogContext &context,
                         core::IPrompt *prompt = nullptr);
bool RunPointCouponPicker(PointCouponTypePickerModel &model, const ui::DialogContext &context,
                          core::IPrompt *prompt = nullptr);

} // namespace cards
