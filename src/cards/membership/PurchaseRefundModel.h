// The refund of a paid membership ("付费会员退款明细") without its widgets: the member's purchases
// as the member centre keeps them, the refundable amount the centre states, the cashier's
// confirmation, the money given back (through the online channel for a purchase paid online),
// the purchase cancelled at the centre and the refund's log kept and printed.
//
// A refund is numbered and put in the card journal before any money goes back; once the channel
// has paid out, the centre's cancel is retried with its refund check as the read-back, and a
// refund left pending blocks a second refund of the same purchase.
#pragma once

#include "cards/membership/PaidMembershipModel.h"
#include "params/money/RefundsFoundGiven.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/TerminalAnswer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cards {

inline constexpr const char *kPaidMemberRefundJournalKind = "paidMemberRefund";

struct PurchaseRefundParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    platform::ISleeper *Sleeper = nullptr;
    const params::TMoneyJournal *Journal = nullptr;
    std::function<std::unique_ptr<services::rpc::IMemberRpcService>()> MemberCentre;
    PaidMemberTill Till;
    //! A level by its id, with its periods; none when unknown.
    std::function<std::optional<PaidLevel>(std::int64_t levelId)> FindLevel;
    std::function<bool(const std::string &tender)> IsOnlineTender;
    std::function<int(const std::string &tender)> AccountBankNum;
    std::function<std::string(const std::string &bizday)> NextLogKey;
    std::function<void(const model::TVipCardUserLog &log)> SaveLog;
    std::function<void(const model::TVipCardUserLog &log)> PrintReceipt;
    //! The pseudo order of the channel refund, numbered with the purchase's transaction number.
    std::function<std::unique_ptr<model::TPosOrder>(const model::TVipCardUserLog &log, const std::string &orderNo)>
        BuildRefundOrder;
    //! A new refund number of the pay number (the application's refund numbers), drawn and
    //! journaled before the payout is sent.
    std::function<std::string(const std::string &payNo)> NewRefundNo;
    //! The channel's refund (operation 50) of the order for the payment type under the refund
    //! number given: refunded, refused or unknown (sent, its result to be confirmed).
    std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &paymentType,
                                          const std::string &refundNo)>
        RefundOnline;
    //! The payment service's read-back of a payout by its pay and refund numbers, asked before a
    //! refusal is believed: only its proof that no such refund is held lets the refusal stand,
    //! one that cannot tell (or none) leaves the payout unknown. Never raises.
    std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)> ReadBackRefund;
    //! Shows the prepared list and answers its modal result (1 OK, 2 cancel).
    std::function<int(class PurchaseRefundModel &model)> RunList;
};

//! The list's entry: true when a purchase was refunded.
bool ShowPurchaseRecordsForm(const model::TCustomerDTO &member, const PurchaseRefundParts &parts);

class PurchaseRefundModel
{
public:
    struct Row
    {
        std::unique_ptr<model::TCustomerPurchase> Purchase;
        std::string LevelName;
        std::string PeriodKind;
    };

    PurchaseRefundModel(const PurchaseRefundParts &parts, const model::TCustomerDTO &member);
    ~PurchaseRefundModel();

    //! Reads the member's purchases (an error gives none).
    void Show();
    //! Never empty: a member without purchases sees one empty row.
    const std::vector<Row> &Rows() const { return m_rows; }
    int Selected() const { return m_selected; }
    void Select(int row);
    void Down();
    void Up();
    //! The texts of a row's columns as the grid shows them (empty for the empty row).
    std::vector<std::string> RowTexts(int row) const;

    //! F2: true when the selected purchase was refunded (the list closes with OK).
    bool Refund();
    bool Busy() const { return m_busy; }

private:
    bool PendingRefundOf(std::int64_t uid) const;
    bool CancelAtCentre(const std::string &uid, std::string &error);

    PurchaseRefundParts m_parts;
    const model::TCustomerDTO &m_member;
    std::vector<Row> m_rows;
    int m_selected = 0;
    bool m_busy = false;
};

//! The payment channel's transaction query of a refund by its pay and refund numbers.
using PaidRefundReadBack = std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)>;

//! Completes a refund a closed list left: once the channel paid out, the centre's cancel (unless
//! its refund check shows it done) and the local log. A payout that went out unanswered is first
//! settled by `readBackRefund` under its refund number: refunded, the steps follow; no such
//! refund, the entry is done with (nothing moved); while it cannot tell (or without a
//! read-back), the refund stays.
//! A payout found given by a person that the service later proves it never made is sent again by
//! `refundAgain` under its own refund number (the cancel and the log booked on his word stand);
//! without one it is named for a person.
params::TMoneyResolution ResolvePaidMemberRefundEntry(params::TMoneyEntry &entry,
                                                        const params::TMoneyJournal &journal,
                                                        services::rpc::IMemberRpcService &centre,
                                                        const std::function<void(const model::TVipCardUserLog &log)> &saveLog,
                                                        const PaidRefundReadBack &readBackRefund = {},
                                                        const params::TRefundAgain &refundAgain = {});

//! A paid membership's payout sent again as the refund list sends it: the pseudo order `build`
//! makes of the entry's log under the purchase's transaction number, refunded by `refund` under
//! the entry's refund number (ResolvePaidMemberRefundEntry's `refundAgain`).
params::TRefundAgain PaidMemberRefundAgain(
    std::function<std::unique_ptr<model::TPosOrder>(const model::TVipCardUserLog &log, const std::string &orderNo)> build,
    std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &paymentType,
                                          const std::string &refundNo)>
        refund);

} // namespace cards
