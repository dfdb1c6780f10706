// The use of a times card ("请选择商品") without its widgets: the goods the card allows with a
// quantity each, and OK, which turns the choice into a settled sale of the till. The member
// centre deducts the exchanges first; the order then carries the goods lines, one line
// "次卡兑换" holding the order's value and one payment "次卡兑换" holding the exchanges, and is
// settled through the settlement core, uploaded, and its voucher printed.
//
// The order and the centre's reply are kept while the screen is open: once the centre has
// deducted, a further OK after a failed settlement settles only and never deducts again.
//
// The deduction goes on the money journal (kind "timesCardConsume") under the order's number, the
// relation number the centre keeps the use by, in flight before its first byte, and `Done` once
// the centre's record (or its answer that it holds that number already) proves it. A deduction
// whose answer proves nothing, and a refusal, are read back by that number: held, the exchange
// goes on; proven not held, the order is voided ("整单取消"); cannot tell, the entry stays
// `Unknown`, the cashier is told its number, exchanges and value, and the next OK reads it back
// before anything is sent. The login's resolve reads an entry left open back the same way and
// settles the kept order of a use the centre holds (or voids the order of one it does not).
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "services/json/member/ExchangeCardJson.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace params {
class ISessionState;
}
namespace services {
class IPOSOrderService;
}
namespace services::rpc {
class IMemberRpcService;
}

namespace cards {

//! The journal kind of a times card's use at the member centre.
inline constexpr const char *kTimesCardConsumeJournalKind = "timesCardConsume";

struct TimesCardGoodsRow
{
    std::shared_ptr<const model::TPosItem> Item;
    std::shared_ptr<const model::TPosItemGrade> Grade; //!< null for an item row
    double Quantity = 0;
    //! False when the cashier's input could not be read.
    bool QuantityValid = true;
};

struct TimesCardConsumptionParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    params::ISessionState *Session = nullptr;
    services::rpc::IMemberRpcService *Member = nullptr;
    services::IPOSOrderService *Orders = nullptr;
    //! The item service's grade of a number; null when unknown.
    std::function<std::unique_ptr<model::TPosItemGrade>(std::int64_t gradeNum)> ReadPosItemGrade;
    //! The tenant's card-pay discount or the 8099 server: the traffic items are left out.
    bool ExcludeTrafficItems = false;
    //! The touch layout's half price per jin, with the till's weight-unit text.
    bool JinPrice = false;
    std::string JinUnit = "斤";
    bool ShortcutsEnabled = false;
    int StorehouseNum = 0;
    std::string MachineId;
    //! Settles the completed order through the settlement core (which shows its own failures);
    //! the order as stored, null when the settlement failed.
    std::function<std::unique_ptr<model::TPosOrder>(model::TPosOrder &order)> Settle;
    //! The upload of the settled order.
    std::function<void(model::TPosOrder &order)> StartUpload;
    //! The voucher; may raise (only logged).
    std::function<void(const model::TPosOrder &order, const services::json::TExchangeCardConsumeSaveDTO &use)>
        PrintVoucher;
    //! Where the deduction is journalled under the order's number while it goes out; null: not
    //! kept.
    const params::TMoneyJournal *Journal = nullptr;
    //! The operation log (kind, memo, order number, money).
    std::function<void(const std::string &kind, const std::string &memo, const std::string &orderNo, double money)>
        WriteOperationLog;
};

class TimesCardConsumptionModel
{
public:
    static constexpr const char *kCaption = "请选择商品";

    TimesCardConsumptionModel(TimesCardConsumptionParts parts, services::json::TExchangeCardDTO card);

    bool EnterIsOk() const { return m_parts.ShortcutsEnabled; }
    const std::vector<TimesCardGoodsRow> &Rows() const { return m_rows; }
    //! "商品名称", "商品代码", "商品条码", "零售价", "数量" of a row.
    std::vector<std::string> RowCells(std::size_t row) const;
    //! "[type][left/granted]:(可选数量 S,已选 N)".
    std::string Label() const;
    //! The exchanges this card allows now.
    int Selectable() const;
    //! A tap on a quantity cell: the whole number asked.
    void ClickQuantity(std::size_t row);
    void SetQuantity(std::size_t row, double quantity);

    //! OK: true when the sale was settled (the screen closes with OK).
    bool Ok();

    const model::TPosOrder *KeptOrder() const { return m_order.get(); }
    const services::json::TExchangeCardConsumeSaveDTO *Request() const { return m_request.get(); }
    const services::json::TExchangeCardDTO &Card() const { return m_card; }

private:
    std::unique_ptr<model::TPosOrderDetailArray> BuildLines(int &times);
    //! Sends the kept request (or, `readBackFirst`, reads an earlier send back before it): true
    //! once the centre holds the use.
    bool Deduct(bool readBackFirst);
    //! `numberIsAnothers`: the centre answered that another use holds the number, so a record of
    //! the number that is not this use's proves this one was never booked.
    bool ReadBackKept(const std::string &failure, bool refusal, bool numberIsAnothers = false);
    //! The centre holds the use (its record, when read): the exchange goes on, never sent again.
    bool HeldAtTheCentre(const std::optional<services::json::TExchangeCardConsumeReponse> &record);
    void Journal(params::TMoneyStage stage, const std::string &error = {});
    void ForgetEntry();
    void VoidOrder(const std::string &memo);
    void Complete();
    bool SettleAndFinish();

    TimesCardConsumptionParts m_parts;
    services::json::TExchangeCardDTO m_card;
    std::vector<TimesCardGoodsRow> m_rows;
    bool m_clicked = false;
    std::unique_ptr<model::TPosOrder> m_order;
    std::unique_ptr<services::json::TExchangeCardConsumeSaveDTO> m_request;
    //! The centre deducted the exchanges for the kept order.
    bool m_deducted = false;
    std::optional<services::json::TExchangeCardConsumeReponse> m_reply;
    double m_split = 0;
    bool m_settled = false;
    //! The deduction's journal entry while it is open.
    std::optional<params::TMoneyEntry> m_entry;
    //! The journal held an earlier send of the use's number that may have reached the centre: only
    //! then is the centre's answer that it holds the number that send's proof.
    bool m_sentBefore = false;
};

//! The login's read-back of a use left open by a screen that closed or a till that stopped: held
//! (or proven by the entry), the order kept under its number is completed and settled as the
//! screen settles it (completed); proven not held, the kept order is voided (done); cannot tell,
//! the entry stays `Unknown`. `parts` gives the centre, the order store, the settlement, the
//! session, the clock and the till's machine.
//! Before a card's screen opens: every use of the card still open in the journal is read back
//! through its resolver (the one the login runs); true when there was none to settle. The cashier
//! is told of one completed that way (the card is read again: the one read before it holds the
//! exchanges left before that use), and of one still open, each with its number, exchanges and
//! value.
bool ReadBackOpenUsesOfCard(const params::TMoneyJournal &journal, const std::string &cardId, core::IPrompt &prompt);

params::TMoneyResolution ResolveTimesCardConsume(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                 const TimesCardConsumptionParts &parts);

} // namespace cards
