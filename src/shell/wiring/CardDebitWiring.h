// The card debits of settled orders joined to the till: the checkout's card-debit ports (the
// settlement's debit after the commit and the debit of a card read at checkout), the shift
// close's re-debit of lines left open, and the journal's resolver after login, all over the
// till's own services, the member centre on the host's callers and the contactless reader.
#pragma once

#include "cards/debit/OrderCardDebits.h"
#include "cards/orderview/OrderViewModel.h"
#include "checkout/ports/ICardTenderPorts.h"
#include "platform/printing/ICardReceipts.h"
#include "reports/shift/ShiftClosePorts.h"
#include "services/rpc/CardJobs.h"

#include <memory>

namespace shell {

class TAppContext;
class TShellStartupSteps;

//! The checkout's debit flags as the order debit takes them: the recovery's "stop at failure"
//! never anti-settles.
cards::CardConsumeFormFlags CardConsumeFormFlagsOf(const checkout::TCardConsumeFlags &given);

//! The card receipts of the report layer on the card printer, with the till's look-ups.
class TTillCardReceipts final : public platform::printing::ICardReceipts
{
public:
    void PrintCardDepositReceipt(const model::TCardDeposit *deposit, bool reprint) override;
    void PrintCardConsumeReceipt(const model::TCardConsume *consume) override;
    void PrintConsumePointReceipt(const model::TConsumePoint *point) override;
    void PrintReplaceCardReceipt(const model::TReplaceCard *replace) override;
    void PrintPaidMemberRenewalReceipt(const model::TVipCardUserLog *log) override;
    void PrintPaidMemberRefundReceipt(const model::TVipCardUserLog *log) override;
};
//! The card screens' receipts of this process.
platform::printing::ICardReceipts &TillCardReceipts();

//! The clients of the background upload of an IC card's consumption: the member centre and
//! the local mark of the uploaded row.
services::rpc::CardJobClients CardConsumeUploadClients();

//! The debit parts of the running till (read at every debit: the prompt and reader come late).
cards::CardDebitParts TillCardDebitParts(TShellStartupSteps &steps, TAppContext &context);
//! The order-debit parts over a debitor: coupons and gift cards undone over the host's callers.
cards::OrderDebitParts TillOrderDebitParts(TShellStartupSteps &steps, TAppContext &context,
                                           cards::ICardDebitor &debitor);

//! The shift close's card debits: the member centre's consumption of a payment and the debit
//! of an order's open lines (no re-read, no anti-settle, the tip text).
class TTillCardRededuct final : public reports::ICardRededuct
{
public:
    TTillCardRededuct(TShellStartupSteps &steps, TAppContext &context);
    std::optional<reports::TCardConsumeRecord> ReadRemoteCardConsume(const std::string &bookCode,
                                                                    const std::string &paymentNo,
                                                                    int cardUserNum) override;
    bool ShowCardConsumeForm(model::TPosOrder &order) override;

private:
    TShellStartupSteps &m_steps;
    TAppContext &m_context;
};

//! The order view of the running till: its prompt, the retail server for the orders of other
//! tills, the reprint of the sale or client-order receipt, and the dialog.
cards::OrderViewParts TillOrderViewParts(TShellStartupSteps &steps);
bool ShowTillPosOrderView(TShellStartupSteps &steps, const model::TPosOrder &order);
//! The order of a number: the local order, else the retail server's.
bool ShowTillPosOrderViewByNo(TShellStartupSteps &steps, const std::string &orderNo);

//! The list of card lines left open and its supplementary debit, over the till's services (the
//! sale screen opens it).
void ShowTillCardUnpayForm(TShellStartupSteps &steps, TAppContext &context);
//! The stored-value card debits of a reverse-settled order given back in the card-debit dialog
//! ("ShowAnitPaymenyCardConsumeForm"): done, refused, or unknown while a card's refund may be booked.
services::TPeerOutcome ReverseTillOrderCardDebits(TShellStartupSteps &steps, TAppContext &context,
                                                  model::TPosOrder &order);

//! Fills the card-debit rows of the checkout's card ports and registers the resolver of the
//! card-debit journal after login.
void WireCardDebits(TShellStartupSteps &steps, TAppContext &context);
//! The login's read-back of the card debits and Zinnow card payments a stopped till left open,
//! before the shift's unpaid lines are told: the numbers of those still not known (the login's
//! one resolve names them).
std::vector<std::string> SettleOpenCardDebits(TShellStartupSteps &steps, TAppContext &context);

} // namespace shell
