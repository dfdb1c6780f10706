// The deposit gift choice's view ("储值有礼选择"): the gift kinds and the offered coupons as two
// check grids; F2 and Enter confirm, F12 and Esc cancel.
#pragma once

#include "cards/deposit/DepositGiftChoice.h"
#include "ui/TouchDialog.h"

class QTableWidget;

namespace cards {

class TFrmSelectDepositGift : public ui::TouchDialog
{
public:
    TFrmSelectDepositGift(DepositGiftModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QTableWidget *GiftGrid() const { return m_gifts; }
    QTableWidget *CouponGrid() const { return m_coupons; }
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    DepositGiftModel &m_model;
    QTableWidget *m_gifts;
    QTableWidget *m_coupons;
    bool m_refreshing = false;
};

//! Runs the choice modally; true on OK with the gift taken.
bool RunDepositGiftChoice(DepositGiftModel &model, const ui::DialogContext &context);

} // namespace cards
