// The sent-coupon choice "请选择消费券" over its model, and its four entries.
#pragma once

#include "sale/dialogs/SentCouponPickModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace sale {

class TFrmTouchSelectSendTicket final : public QDialog
{
public:
    //! The model is filled already (its rows listed).
    TFrmTouchSelectSendTicket(TSentCouponPickModel &model, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }
    QLabel *Total() const { return m_total; }
    void PressOk();
    std::unique_ptr<model::TTicketSendDetailArray> TakeChosen() { return std::move(m_chosen); }

private:
    void Query();
    void Refill();

    TSentCouponPickModel &m_model;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_showAll = nullptr;
    std::unique_ptr<model::TTicketSendDetailArray> m_chosen;
};

//! The member's coupons judged against the order: true with `coupons` narrowed to copies of the
//! picked ones.
bool SelectOrderTickets(core::IPrompt &prompt,
                        model::TTicketSendDetailArray &coupons,
                        const model::TPosOrder &order,
                        QWidget *parent);

//! The environment of the till's session for the coupon choice.
TSentCouponEnv SessionSentCouponEnv(core::IPrompt &prompt);
//! Runs the dialog; true with the chosen copies in `coupons`.
bool RunSentCouponPick(TSentCouponPickModel &model, model::TTicketSendDetailArray &coupons, QWidget *parent);

} // namespace sale
