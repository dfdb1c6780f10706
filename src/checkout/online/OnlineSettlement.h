// The settlement after a confirmed online payment: the order stored through SettlementCommit
// (its services after the commit, the receipt), then the online payment's own records dropped
// (the pending appeal, the snapshot), the customer screen, the payment box, the sounds and the
// spoken amount. The customer's money is taken when it runs, so a commit that fails is never
// reported as unsettled: the journal keeps the sale for the retry, the snapshot and the pending
// appeal stay, the cashier is told once not to take the money again, and the result stays 1.
#pragma once

#include "checkout/settle/SettlementCommit.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class IVoicePrompt;
}

namespace checkout {

class CheckoutRegistry;
class ISpeechPrompt;
class OrderSnapshotStore;

struct OnlineSettlementOptions
{
    //! PosOption OnlineEnable: the settle sounds play.
    bool OnlineEnable = false;
    //! PosOption VoiceSpeak: the amount received is spoken.
    bool VoiceSpeak = false;
    //! The sale parameter ShowPrintTips: "确实要打印单据么？" before printing.
    bool ShowPrintTips = false;
};

struct OnlineSettlementParts
{
    SettlementParts Commit;
    CheckoutRegistry &Registry;
    const OrderSnapshotStore &Snapshots;
    OnlineSettlementOptions Options = {};
    //! Null: nothing is spoken or played.
    ISpeechPrompt *Speech = nullptr;
    platform::IVoicePrompt *Voice = nullptr;
    //! The payment box (modes 1 and 2) closes all its pages; null: no box.
    std::function<void()> CloseBoxPages = {};
    //! Told the order number of a sale whose commit failed after the payment (the retry is
    //! armed there); null: the next sale or start stores it.
    std::function<void(const std::string &orderNo)> KeptForRetry = {};
};

struct OnlineSettleInput
{
    //! The order with its confirmed online payment, numbered as sent.
    model::TPosOrder &Order;
    //! The order's own number (the snapshot's name) and the channel's transaction number.
    std::string OrigOrderNo;
    std::string TransactionNo;
    std::string PayType;
    std::string PayCode;
    //! The online money paid (0: the order was paid by what it held).
    double Amount = 0;
};

struct OnlineSettleOutcome
{
    //! 1 settled (or kept for the retry), 2 the card debit cancelled.
    int Result = 1;
    //! The step reached (7 adjusting ... 16 done).
    int Step = 7;
    //! The settled order, null when the commit failed.
    std::unique_ptr<model::TPosOrder> Settled;
    //! The commit failed and the journal keeps the sale for the retry.
    bool KeptForRetry = false;
};

//! What the till speaks for a settled online payment: "微信支付到账12.50元" or, with points,
//! "微信支付到账12.50元,积分13".
std::string OnlinePaidSpeech(const std::string &payType, double amount, double points);

class OnlineSettlement
{
public:
    explicit OnlineSettlement(OnlineSettlementParts parts);

    OnlineSettleOutcome Run(const OnlineSettleInput &input);

private:
    void AfterStored(const OnlineSettleInput &input, const model::TPosOrder &settled);

    OnlineSettlementParts m_parts;
};

} // namespace checkout
