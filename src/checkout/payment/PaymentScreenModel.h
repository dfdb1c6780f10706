// The payment screen ("收款结账") without widgets: what it shows and enables, its tender keys
// (cash, bank card, on account and other payment types here), the settle step through
// PaymentSettle with the busy guard, and cancel with its refund offers. The view shows State()
// and forwards keys; the tender dialogs run through ITenderDialogs, every question through the
// prompt.
#pragma once

#include "checkout/session/CheckoutSession.h"
#include "checkout/settle/PaymentSettle.h"
#include "checkout/tender/AmountInputModels.h"
#include "checkout/tender/ManagerDiscount.h"
#include "core/prompt/IScheduler.h"

#include <array>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class TCardUser;
class TCardUserCheckResult;
}
namespace params {
class IAuthorizer;
}

namespace checkout {

class IPartnerRefunds;
class IPosClientReader;
struct CardTenderParts;
class ICardTenderDialogs;
class OtherPayInputModel;
class SignInputModel;

//! The dialogs of the tenders; each runs the model's show step, shows the dialog modally and
//! answers whether it closed with OK (the model filled the payment).
class ConfiguredPaymentKeys;

class ITenderDialogs
{
public:
    virtual ~ITenderDialogs() = default;
    virtual bool ShowCashInput(CashInputModel &model) = 0;
    virtual bool ShowBankCardInput(BankCardInputModel &model) = 0;
    virtual bool ShowOtherPayInput(OtherPayInputModel &model) = 0;
    virtual bool ShowSignInput(SignInputModel &model) = 0;
};

//! The keys of the screen (the form's actions).
enum class PaymentKey {
    Pay,              //!< "确认支付(F8)"
    Close,            //!< "取消(F12)", also Esc
    Cash,             //!< "现金(Home)"
    BankCard,         //!< "银联卡(PgUp)"
    Sign,             //!< "签单(PgDn)"
    ICCard,           //!< "储值卡(End)"
    OtherPaymentType, //!< "其它\r\n(F11)"
    QueryIcCard,      //!< "储值卡查询(F2)"
    MgrDiscount,      //!< "经理折扣\r\n(F3)"
    OnlinePay,        //!< "线上结算(F4)"
    OtherPayment1,    //!< F5, on the button btnOtherPayment2
    OtherPayment2,    //!< F6, on the button btnOtherPayment1
    Point,            //!< "积分消费\r\n(F7)"
    CardChange,       //!< "零钱包(F9)"
    PriceQuote,       //!< "询价(F9)": a button only, F9 being the change wallet's
    Count
};

struct PaymentKeyState
{
    std::string Caption;
    //! Shown and enabled by the screen's rules.
    bool Visible = true;
    bool Enabled = true;
    //! The key's tender is part of this till (the others come with their channels).
    bool Built = false;

    bool Shown() const { return Visible && Built; }
    bool Usable() const { return Visible && Enabled && Built; }
};

//! One row of the tender list: the row number, "收款方式", "付款金额", "收款金额", "四舍五入",
//! "参考单据号", "备注".
using PaymentRow = std::array<std::string, 7>;

struct PaymentScreenState
{
    std::string TotalMoney;      //!< lblTotalMoney "帐单合计"
    std::string PayMoney;        //!< lblPayMoney "应    收"
    std::string TotalMoneyRound; //!< the decimals of the total when split
    std::string PayMoneyRound;   //!< the decimals of the amount due when split
    bool SplitDecimals = false;
    std::string CancelMoney;   //!< edtCancelMoney "赠退合计"
    std::string DiscountMoney; //!< edtDiscountMoney "订单折扣"
    std::string Round;         //!< edtRound "四舍五入"
    std::string Change;        //!< edtChange "找    零"
    std::string MgrDiscount;   //!< lblMgrDiscount "经理折扣"
    std::string ClientName;    //!< edtClientName "客   户"
    std::string Point;         //!< edtPoint "积分值"
    //! chkPoint may be ticked (ModifyPointActive).
    bool PointEditable = false;
    //! chkPoint ticked: edtPoint is editable.
    bool PointChecked = false;
    std::vector<PaymentRow> Rows;
    std::array<PaymentKeyState, static_cast<std::size_t>(PaymentKey::Count)> Keys;

    const PaymentKeyState &Key(PaymentKey key) const { return Keys[static_cast<std::size_t>(key)]; }
    PaymentKeyState &Key(PaymentKey key) { return Keys[static_cast<std::size_t>(key)]; }
};

//! The Config.xml server attributes the screen reads.
struct PaymentScreenOptions
{
    //! Contains "HIDE": the decimals of the two big amounts are shown apart.
    std::string PayHide;
    //! The branches of that rule (empty: all).
    std::string PayBranchs;
};

//! The online key's two steps; without both the key is not part of the screen.
struct PaymentScreenOnline
{
    //! The buyer's code for the order through the pay-code dialog (`payType` from the code or
    //! the dialog); false when the cashier cancelled it.
    std::function<bool(const model::TPosOrder &order, std::string &code, std::string &payType)>
        InputPayCode;
    //! The online settlement of `order` with the code: 1 paid and settled (`order` is then the
    //! settled order), 5 stay, anything else not paid.
    std::function<int(std::unique_ptr<model::TPosOrder> &order,
                      int &step,
                      const std::string &payType,
                      const std::string &code)>
        PayOnline;
};

//! The member-card keys (stored-value card End, points F7, change wallet F9, card query F2);
//! each shows only once the card rows it needs are filled.
struct PaymentScreenCards
{
    const CardTenderParts *Parts = nullptr;
    ICardTenderDialogs *Dialogs = nullptr;
    //! The server's answer for a chip card about to pay in local-data mode; empty: the card
    //! service's.
    std::function<std::unique_ptr<model::TCardUserCheckResult>(const model::TCardUser &card)> RemoteCheck = {};
};

struct PaymentScreenParts
{
    PaymentSettleParts Settle;
    ITenderDialogs &Dialogs;
    IPartnerRefunds &Refunds;
    PaymentScreenOptions Options = {};
    //! The client records of the on-account key and the timers of its dialog; without both the
    //! key is not part of the screen.
    IPosClientReader *Clients = nullptr;
    core::IScheduler *Scheduler = nullptr;
    PaymentScreenOnline Online = {};
    PaymentScreenCards Cards = {};
    //! The configured keys F5 and F6; null: both hidden.
    ConfiguredPaymentKeys *ConfiguredKeys = nullptr;
    //! The discount number dialog of the manager discount key (F3); null: the key is not part
    //! of the screen.
    InputDiscountNumberFn InputDiscountNumber = {};
    //! Who authorises a deeper manager discount; null: the process's registered authoriser.
    params::IAuthorizer *Authorizer = nullptr;
};

enum class PaymentScreenResult { Open, Ok, Cancel };

class PaymentScreenModel
{
public:
    static constexpr const char *kCaption = "收款结账";

    PaymentScreenModel(PaymentScreenParts parts,
                       std::unique_ptr<model::TPosOrder> order,
                       std::string startTender = {});
    ~PaymentScreenModel();

    //! The show step: the displays, the keys, the amount due on the pole display.
    void Show();
    //! The refresh ("刷新", and after every tender): the order recalculated and shown again.
    void Refresh();
    //! A key or its button.
    void Press(PaymentKey key);
    //! The price quotation (an action without a key): the order stored as a quotation; the
    //! screen closes with OK once it is stored.
    void PriceQuote();
    //! The points value box: ticking "积分值" makes the value editable and asks for it, unticking
    //! makes it read-only again; a click on the value while ticked asks again.
    void CheckPoint(bool checked);
    void ClickPointValue();

    const PaymentScreenState &State() const noexcept { return m_state; }
    PaymentScreenResult Result() const noexcept { return m_result; }
    const CheckoutSession &Session() const noexcept { return m_session; }
    CheckoutSession &Session() noexcept { return m_session; }
    int RefundAttempts() const noexcept { return m_refundAttempts; }
    //! The settled order, once the screen closed with OK.
    std::unique_ptr<model::TPosOrder> TakeOrder();
    //! The order the screen worked on, whatever the outcome (null once taken).
    std::unique_ptr<model::TPosOrder> ReleaseOrder();

private:
    void ApplyKeyRules();
    void ShowTotals();
    void SettleNow();
    void Cancel();
    //! Cancel steps 2 and 3: true when the screen may close.
    bool OfferRefund(const std::string &tender, bool partner);
    void CashKey();
    void BankCardKey();
    void OtherPaymentKey();
    void SignKey();
    void OnlinePayKey();
    // --- the member-card keys
    void ICCardKey();
    void PointKey();
    void CardChangeKey();
    void QueryIcCardKey();
    //! The card's payment goes on the order unless coupons paid it all and it pays nothing.
    void AppendCardPayment(std::unique_ptr<model::TPayment> payment);
    void ShowOrderPoint();
    void MgrDiscountKey();
    //! The number pad on the points value; OK stores the number shown.
    void AskPointValue();
    //! F5 (`f5`) or F6.
    void ConfiguredKey(bool f5);
    void AppendPayment(std::unique_ptr<model::TPayment> payment);
    bool CashRound() const;
    //! What the tender list shows as a tender's reference ("参考单据号"): a points tender carries
    //! the member's id for its posting, and the cashier is shown the card's printed number.
    std::string ShownReference(const model::TPayment &payment) const;

    PaymentScreenParts m_parts;
    CheckoutSession m_session;
    PaymentSettle m_settle;
    PaymentScreenState m_state;
    PaymentScreenResult m_result = PaymentScreenResult::Open;
    int m_refundAttempts = 0;
    //! The card's printed number of each points tender this screen added (the tender list shows it).
    std::map<const model::TPayment *, std::string> m_pointCards;
};

} // namespace checkout
