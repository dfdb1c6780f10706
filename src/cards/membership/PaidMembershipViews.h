// The paid membership screen's view ("付费会员": the member box, the level, period and tender
// boxes with their "..." lists, the money, the seller; F2 buys, F5 opens the refunds, F12 and
// Esc cancel) and the refund list's view ("付费会员退款明细": one row per purchase; F2 refunds the
// selected one, the arrow keys move the selection).
#pragma once

#include "cards/membership/PaidMembershipModel.h"
#include "cards/membership/PurchaseRefundModel.h"
#include "ui/TouchDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cards {

class TFrmTouchVipCustomerRelat : public ui::TouchDialog
{
public:
    TFrmTouchVipCustomerRelat(PaidMembershipModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QComboBox *Levels() const { return m_levels; }
    QComboBox *Periods() const { return m_periods; }
    QComboBox *Tenders() const { return m_tenders; }
    QLineEdit *Money() const { return m_money; }
    QLineEdit *NewExpiry() const { return m_newDate; }
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! F5: the refunds.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Apply(PaidMembershipModel::Outcome outcome);

    PaidMembershipModel &m_model;
    QComboBox *m_levels;
    QComboBox *m_periods;
    QComboBox *m_tenders;
    QLineEdit *m_money;
    QLineEdit *m_newDate;
    QPushButton *m_seller;
    bool m_refreshing = false;
};

//! Runs the screen modally over the model: 1 OK, 2 cancel.
int RunPaidMembershipScreen(PaidMembershipModel &model, const ui::DialogContext &context);

class TFrmSelectRecords : public ui::TouchDialog
{
public:
    TFrmSelectRecords(PurchaseRefundModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QTableWidget *Grid() const { return m_grid; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! The arrow keys move the selection when the grid does not have them itself.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fill();

    PurchaseRefundModel &m_model;
    QTableWidget *m_grid;
};

int RunPurchaseRecordsList(PurchaseRefundModel &model, const ui::DialogContext &context);

} // namespace cards
