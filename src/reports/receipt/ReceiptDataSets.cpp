/*
 * Answers the named fields a receipt template asks for: the order, its lines, its payments, the
 * card payments, the coupons given and the online discounts. A data set is a row count and a list
 * of functions that compute a value when it is asked for, so a field shows the order as it is at
 * that moment. ReceiptContext supplies the order, sale parameters, branch and look-ups that the
 * sets share, and keeps the two slow texts after their first use. The sets hold references to the
 * context, the order and the callers' lists, which must therefore outlive them. Lines are sorted
 * into sales, gifts and returns by their state code, and most sums rest on that.
 */
#include "reports/receipt/ReceiptDataSets.h"

#include "core/ChineseMoney.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "params/items/ItemRules.h"
#include "params/members/CardLookups.h"
#include "params/payment/PaymentRules.h"
#include "reports/receipt/LineBarcode.h"
#include "reports/receipt/ReceiptLookups.h"

#include <cmath>
#include <exception>
#include <set>

namespace reports {

namespace {

// Each state has a bit of its own. A test with & finds the state among others, while == wants it
// alone: a code of 9, sold and cancelled, passes the first for kSale and fails the second.
constexpr int kSale = 1;
constexpr int kPresent = 2;
constexpr int kReturn = 4;
constexpr int kCancelled = 8;
constexpr int kOrdered = 16;
constexpr const char *kStoredValuePayBy = "储值卡";
constexpr const char *kAlipay = "支付宝";
// Put before a name in one place and searched for in others, so adding and removing must share
// this one text.
constexpr const char *kPromotionMark = "【促销】";

// Money and Int give the field functions below the return type ReportValue without spelling it out
// in each.
ReportValue Money(double value) { return value; }
ReportValue Int(std::int64_t value) { return value; }

// The search resumes where the last piece was cut, so neighbouring pieces go too: "a  b" without
// spaces becomes "ab". The piece must not be empty, since an empty one is found at the same place
// forever.
void RemoveAll(std::string &text, const std::string &what)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// The tolerance itself still counts as zero, on both sides: with 0.5, both 0.5 and -0.5 pass.
bool IsZero(double value, double tolerance) { return std::fabs(value) <= tolerance; }

// Goes through the lines in order, whatever their state, and skips a missing array and null
// entries. The visitor is taken by value, so a caller must bring results out through captured
// references.
template <typename Visit>
void ForEachLine(const model::TPosOrder &order, Visit visit)
{
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i)
            if (const model::TPosOrderDetail *line = lines->GetItems(i))
                visit(*line);
}

// There is no early stop: a caller that wants the first match has to remember that it has one.
template <typename Visit>
void ForEachPayment(const model::TPosOrder &order, Visit visit)
{
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (const model::TPayment *payment = payments->GetItems(i))
                visit(*payment);
}

bool HasPaymentOf(const model::TPosOrder &order, const std::string &type)
{
    bool found = false;
    ForEachPayment(order, [&](const model::TPayment &p) { found = found || p.PaymentPayBy == type; });
    return found;
}

// Compared as a whole, so a sale or gift that carries a further state bit is left out of the sums
// built on this.
bool IsSaleOrPresent(const model::TPosOrderDetail &line)
{
    const int code = LineStateCode(line);
    return code == kSale || code == kPresent;
}

//! The first `limit` GBK bytes of the text, never half a Chinese character.
std::string GbkBytesHead(const std::string &utf8, std::size_t limit)
{
    // Counts in GBK widths while copying UTF-8, so the limit is on the printed width and not on
    // the bytes of the result.
    std::string result;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many UTF-8 bytes the character takes; the text must therefore be
        // whole UTF-8 and start at a character.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // ASCII counts as one byte and any other character as two, whatever its UTF-8 length.
        const std::size_t width = length == 1 ? 1 : 2;
        // Stops at the first character that does not fit, even if a narrower one follows. With a
        // limit of 10, "满100减20元" reaches 9 after "20"; "元" would make 11, so "满100减20" is the
        // result.
        if (bytes + width > limit)
            break;
        result.append(utf8, i, length);
        bytes += width;
        i += length;
    }
    return result;
}

// --- the card payment values, shared by the payment and card payment sets -------------------

bool IsCard(const model::TPayment &p) { return p.PaymentPayBy == kStoredValuePayBy; }

// The payment set has rows for other tenders as well; there the card number is empty and the
// balances are 0.
ReportValue CardBillNo(const model::TPayment &p)
{
    return IsCard(p) ? p.PaymentBillNo : std::string();
}
ReportValue CardBalance(const model::TPayment &p) { return IsCard(p) ? p.PaymentCardBalance : 0.0; }
ReportValue CardPresentBalance(const model::TPayment &p)
{
    return IsCard(p) ? p.PaymentCardPresentBalance : 0.0;
}
ReportValue CardPrincipalBalance(const model::TPayment &p)
{
    // The balance includes the gift part: 120 with 20 of it given leaves a principal of 100.
    return IsCard(p) ? p.PaymentCardBalance - p.PaymentCardPresentBalance : 0.0;
}
ReportValue CardPresentPaid(const model::TPayment &p)
{
    // A text and not a number, so that a row without a card payment prints nothing instead of
    // 0.00. Refunds, being negative, are blank too. A payment of 50 with 10 from the gift part
    // gives "10.00 " here and "40.00 " as principal, each with a trailing space.
    if (IsCard(p) && p.PaymentMoney > 0.0001)
        return core::Format("%.2f ", p.PaymentPresentMoney);
    return std::string();
}
ReportValue CardPrincipalPaid(const model::TPayment &p)
{
    if (IsCard(p) && p.PaymentMoney > 0.0001)
        return core::Format("%.2f ", p.PaymentMoney - p.PaymentPresentMoney);
    return std::string();
}

} // namespace

// --- context --------------------------------------------------------------------------------

ReceiptContext::ReceiptContext(const model::TPosOrder &order, IReceiptLookups &lookups)
    : m_order(order)
    , m_lookups(lookups)
    , m_param(lookups.SaleParam())
    , m_branch(lookups.FindBranch(order.SystemBookCode, order.BranchNum))
{
    if (!m_param)
        m_param = std::make_shared<model::TPosSaleParam>();
}

const std::string &ReceiptContext::MemberAddress() const
{
    if (!m_memberAddress) {
        // The empty text is stored before the look-up, so a failure is remembered as well: the
        // look-up runs once at most and is not repeated for every place the template prints the
        // address.
        m_memberAddress.emplace();
        // Card user number 0 means no member, and nothing is looked up.
        if (m_order.OrderCardUserNum != 0) {
            try {
                *m_memberAddress = m_lookups.MemberAddress(m_order.OrderCardUserNum);
            } catch (const std::exception &e) {
                // A missing address must not stop the receipt, so the error goes to the log and
                // the field stays empty.
                core::LogWarn(std::string("读取会员地址失败：") + e.what());
            }
        }
    }
    return *m_memberAddress;
}

const std::string &ReceiptContext::MarketingText() const
{
    if (!m_marketingText) {
        // Stored first for the same reason as the member address: a failed request is not sent
        // again for this receipt.
        m_marketingText.emplace();
        // A reprint asks for no marketing text and prints the field empty.
        if (!m_order.OrderRePrintFlag) {
            try {
                *m_marketingText = m_lookups.MarketingText(m_order);
            } catch (const std::exception &e) {
                core::LogWarn(std::string("读取营销文案失败：") + e.what());
            }
        }
    }
    return *m_marketingText;
}

std::string LineStatePrefix(const model::TPosOrderDetail &line)
{
    const int code = LineStateCode(line);
    // The mask is 2 + 4 + 8 = 14, so plain sales (1) and ordered lines (16) get no prefix. One
    // matching bit is enough, even beside others.
    if ((code & (kPresent | kReturn | kCancelled)) == 0)
        return {};
    const model::TState *state = line.PeekOrderDetailState();
    return "【" + (state ? state->Name : std::string()) + "】";
}

double OriginalLineMoney(const model::TPosOrderDetail &line, bool roundDown)
{
    const char *mode = roundDown ? "舍零" : "四舍五入";
    const double money = line.OrderDetailAmount * line.OrderDetailStdPrice;
    // The amount is rounded without its sign, which is put back afterwards, so a return mirrors
    // its sale. 0.335 at 9.90 is 3.3165: 3.32 rounded, 3.31 rounded down; the return gives -3.32
    // and -3.31.
    if (money <= -0.001)
        return -core::RoundMoney(mode, "分", std::fabs(money));
    return core::RoundMoney(mode, "分", money);
}

double ReceiptCardBalance(const model::TPosOrder &order)
{
    // CardBanlance counts as soon as a stored-value payment exists, even at 0: a card emptied by
    // this sale prints 0 and does not fall back to CardBalance. Without such a payment it is used
    // when it is not zero.
    if (HasPaymentOf(order, kStoredValuePayBy) || !IsZero(order.CardBanlance, 0.001))
        return order.CardBanlance;
    return order.CardBalance;
}

// --- frxsrdtstOrder -------------------------------------------------------------------------

OrderDataSet::OrderDataSet(const ReceiptContext &c)
    : FieldDataSet("frxsrdtstOrder", [] { return 1; })
{
    // The fields below capture the context and the order by reference and read them when the
    // template asks.
    const model::TPosOrder &o = c.Order();
    // Fetched at each use, as an order may have neither a client nor a client order; the fields
    // then print empty, or 0 for money.
    const auto client = [&o]() -> const model::TPosClient * { return o.PeekPosClient(); };
    const auto clientOrder = [&o]() -> const model::TClientOrder * { return o.PeekClientOrder(); };
    // The member pointer lets one function serve the branch's text fields; without a branch record
    // they are empty.
    const auto branchText = [&c](std::string model::TBranch::*field) -> ReportValue {
        return c.Branch() ? c.Branch()->*field : std::string();
    };
    // Adds the field as stored, with no change of sign, over lines that have exactly this state.
    const auto sumLines = [&o](int code, double model::TPosOrderDetail::*field) {
        double sum = 0;
        ForEachLine(o, [&](const model::TPosOrderDetail &l) {
            if (LineStateCode(l) == code)
                sum += l.*field;
        });
        return sum;
    };
    // Returned and cancelled lines add nothing, even with the flag set.
    const auto flaggedDiscount = [&o](bool model::TPosOrderDetail::*flag) {
        double sum = 0;
        ForEachLine(o, [&](const model::TPosOrderDetail &l) {
            if (IsSaleOrPresent(l) && l.*flag)
                sum += l.OrderDetailDiscount;
        });
        return sum;
    };
    // Net money of the items with this ItemMethod: a gift adds, a return takes away. Sales of 30
    // and a return stored as 10 give 20. Lines whose item is not found are left out.
    const auto methodMoney = [&c, &o](const std::string &method) {
        double sum = 0;
        ForEachLine(o, [&](const model::TPosOrderDetail &l) {
            const auto item = c.Lookups().FindPosItemByNum(l.ItemNum);
            if (!item || item->ItemMethod != method)
                return;
            if (IsSaleOrPresent(l))
                sum += l.OrderDetailPaymentMoney;
            else if (LineStateCode(l) == kReturn)
                sum -= l.OrderDetailPaymentMoney;
        });
        return sum;
    };

    Field("单据号", [&c, &o](int) -> ReportValue {
        return c.Param().POSPrintExtraOrderNo ? o.OrderExternalNo : o.OrderNo;
    });
    Field("销售日期", [&o](int) -> ReportValue { return o.OrderDate; });
    Field("销售员", [&o](int) -> ReportValue { return o.OrderSoldBy; });
    Field("操作员", [&o](int) -> ReportValue { return o.OrderOperator; });
    Field("操作时间", [&o](int) -> ReportValue { return o.OrderOperateTime; });
    Field("会员卡号", [&c, &o](int) -> ReportValue {
        // The printed number is the starting value; the first stored-value payment replaces it
        // with the card that paid, and later ones change nothing.
        std::string number = o.OrderPrintedNum;
        bool found = false;
        ForEachPayment(o, [&](const model::TPayment &p) {
            if (!found && IsCard(p)) {
                number = p.PaymentBillNo;
                found = true;
            }
        });
        // The number is masked when the parameter is on, the number is longer than four characters
        // and PromotionTipOnReceipt() agrees; if one of these fails it prints in full.
        if (c.Param().HideCenterThreeCardNum && number.size() > 4
            && c.Lookups().PromotionTipOnReceipt())
            return params::MaskMiddleThree(number);
        return number;
    });
    Field("持卡人姓名", [&c, &o](int) -> ReportValue {
        // The two stars are fixed, so the length of the name does not show.
        if (c.Param().HideFame && !o.OrderCardUser.empty())
            return params::GetLeadingChar(o.OrderCardUser) + "**";
        return o.OrderCardUser;
    });
    Field("会员卡类型", [&o](int) -> ReportValue { return o.OrderCardTypeDesc; });
    // Answers an empty text, so a template that names the field still gets a value.
    Field("折扣描述", [](int) -> ReportValue { return std::string(); });
    Field("订单折扣", [&o](int) { return Money(o.OrderDiscountMoney); });
    Field("帐单合计", [&o](int) { return Money(o.OrderTotalMoney); });
    Field("实际应收", [&o](int) { return Money(o.OrderPaymentMoney); });
    Field("四舍五入", [&o](int) { return Money(o.OrderRound); });
    Field("余额", [&o](int) { return Money(o.OrderBalance); });
    Field("开票金额", [&o](int) { return Money(o.OrderTotalInvoice); });
    Field("找零", [&o](int) { return Money(o.OrderChange); });
    Field("收款时间", [&o](int) -> ReportValue { return o.OrderTime; });
    Field("收款机", [&o](int) -> ReportValue { return o.OrderMachine; });
    Field("收款员", [&o](int) -> ReportValue { return o.OrderPayee; });
    Field("备注", [&o](int) -> ReportValue { return o.OrderMemo; });
    Field("客户编号", [client](int) -> ReportValue {
        return client() ? client()->ClientCode : std::string();
    });
    Field("客户姓名", [client](int) -> ReportValue {
        return client() ? client()->ClientName : std::string();
    });
    Field("订单流水号", [](int) -> ReportValue { return std::string(); });
    // Without a client order the value is empty and not a zero date.
    Field("订购日期", [clientOrder](int) -> ReportValue {
        return clientOrder() ? ReportValue(clientOrder()->ClientOrderDate) : ReportValue();
    });
    Field("支付定金", [clientOrder](int) {
        return Money(clientOrder() ? clientOrder()->ClientOrderPaid : 0.0);
    });
    Field("联系电话", [client](int) -> ReportValue {
        return client() ? client()->ClientPhone : std::string();
    });
    Field("帐单地址", [clientOrder](int) -> ReportValue {
        return clientOrder() ? clientOrder()->ClientOrderBillTo : std::string();
    });
    Field("送货地址", [clientOrder](int) -> ReportValue {
        std::string text = clientOrder() ? clientOrder()->ClientOrderShipTo : std::string();
        // Takes out ordinary spaces, also inside the address; full-width spaces stay.
        RemoveAll(text, " ");
        return text;
    });
    Field("主要事项", [clientOrder](int) -> ReportValue {
        return clientOrder() ? clientOrder()->ClientOrderMemo : std::string();
    });
    Field("分店名", [&c, &o](int) -> ReportValue {
        return c.Lookups().BranchTitle(o.SystemBookCode, o.BranchNum);
    });
    // Uses the branch record and, when there is none, the till's own branch name; "分店名" above goes
    // through the look-up's title instead.
    Field("分店名称", [&c](int) -> ReportValue {
        return c.Branch() ? c.Branch()->BranchName : c.TillBranchName;
    });
    Field("分店编号", [&o](int) { return Int(o.BranchNum); });
    // Adds what was received over the order's payments, including the empty cash tenders that the
    // payment set hides.
    Field("实收金额", [&o](int) {
        double sum = 0;
        ForEachPayment(o, [&](const model::TPayment &p) { sum += p.PaymentReceive; });
        return Money(sum);
    });
    Field("卡内积分", [&o](int) { return Money(o.CardPoint); });
    Field("卡内余额", [&o](int) { return Money(ReceiptCardBalance(o)); });
    Field("单据积分", [&o](int) { return Money(o.OrderPoint); });
    Field("实际应收大写", [&o](int) -> ReportValue {
        // The sign is written as "负" and the conversion gets the positive amount: -12.5 becomes
        // "负" and the capitals for 12.5.
        if (o.OrderPaymentMoney < 0)
            return "负" + core::MoneyToChineseCapital(-o.OrderPaymentMoney);
        return core::MoneyToChineseCapital(o.OrderPaymentMoney);
    });
    Field("赠送金额", [sumLines](int) {
        return Money(sumLines(kPresent, &model::TPosOrderDetail::OrderDetailPaymentMoney));
    });
    Field("经理折扣", [&o](int) { return Money(o.OrderMgrDiscountMoney); });
    Field("退货金额", [sumLines](int) {
        return Money(sumLines(kReturn, &model::TPosOrderDetail::OrderDetailPaymentMoney));
    });
    // the distinct items sold or given; a return, which has neither, counts the items it takes
    // back
    Field("件数", [&o](int) {
        // Sets make a repeated item count once: item 7 on two lines and item 9 on one give 2.
        // Returned items matter when nothing was sold or given, so an exchange of one item for two
        // others gives 2. Item number 0 is not counted.
        std::set<int> items;
        std::set<int> returned;
        ForEachLine(o, [&](const model::TPosOrderDetail &l) {
            if (l.ItemNum == 0)
                return;
            if (IsSaleOrPresent(l))
                items.insert(l.ItemNum);
            else if (LineStateCode(l) == kReturn)
                returned.insert(l.ItemNum);
        });
        return Int(static_cast<std::int64_t>(items.empty() ? returned.size() : items.size()));
    });
    Field("分店地址", [branchText](int) { return branchText(&model::TBranch::BranchAddr); });
    Field("分店电话", [branchText](int) { return branchText(&model::TBranch::BranchPhone); });
    Field("重打标记", [&o](int) -> ReportValue { return o.OrderRePrintFlag; });
    Field("收款员工号", [&c, &o](int) -> ReportValue {
        // When the payee is the context's own user, the code is at hand and the look-up is spared.
        // The test for empty keeps an unset user from matching an order without a payee.
        if (!c.UserName.empty() && c.UserName == o.OrderPayee)
            return c.UserCode;
        return c.Lookups().CashierCode(o.OrderPayee, o.SystemBookCode, o.BranchNum);
    });
    Field("收款机名称", [&c, &o](int) -> ReportValue {
        // The order stores the terminal id, from which the machine's name is found; an unknown
        // terminal prints empty.
        const auto machine = c.Lookups().FindPosMachineByTerminalId(o.OrderMachine);
        return machine ? machine->PosMachineName : std::string();
    });
    Field("单据二维码", [&c, &o](int) -> ReportValue {
        std::string joined;
        // A flag decides on the comma, not the length of the text, because a line may give an
        // empty barcode. Three lines with an unknown item in the middle give "A,,B", so the places
        // still match the lines.
        bool first = true;
        ForEachLine(o, [&](const model::TPosOrderDetail &l) {
            if (!first)
                joined += ",";
            first = false;
            joined += MakeLineBarcodeText(l, c.Lookups(), c.Param());
        });
        return joined;
    });
    Field("客户地址1", [client](int) -> ReportValue {
        return client() ? client()->ClientAddr01 : std::string();
    });
    Field("客户地址2", [client](int) -> ReportValue {
        return client() ? client()->ClientAddr02 : std::string();
    });
    Field("标准金额合计", [&o](int) {
        double sum = 0;
        ForEachLine(o, [&](const model::TPosOrderDetail &l) {
            const int code = LineStateCode(l);
            // Only goods lines that are ordered, sold or returned count; gifts (2) do not match
            // the mask of 21.
            if (l.OrderDetailType != "商品项目" || (code & (kOrdered | kSale | kReturn)) == 0)
                return;
            // Each line is rounded before it is added, so the total is a sum of whole fen. The
            // sign comes from the state and not from the amount: a sale of 2 at 3.50 and a return
            // of 1 at 3.50 give 3.50.
            const double money = core::RoundMoney(
                "四舍五入", "分", std::fabs(l.OrderDetailAmount * l.OrderDetailStdPrice));
            sum += (code & kReturn) ? -money : money;
        });
        return Money(sum);
    });
    Field("消费券实际抵用金额", [&o](int) { return Money(o.OrderCouponTotalMoney); });
    Field("三方支付优惠", [&o](int) -> ReportValue { return o.OrderMemo; });
    Field("支付宝买家账号", [&o](int) -> ReportValue {
        // With several Alipay payments the last one's account prints, unlike the card number,
        // where the first one counts.
        std::string account;
        ForEachPayment(o, [&](const model::TPayment &p) {
            if (p.PaymentPayBy == kAlipay)
                account = p.PaymentAcctNO;
        });
        return account;
    });
    Field("参考单据号", [&o](int) -> ReportValue { return o.OrderRefBillNo; });
    Field("单据来源", [&o](int) -> ReportValue { return o.OrderSource; });
    Field("会员电话号码", [&c, &o](int) -> ReportValue {
        const std::string &phone = o.OrderCardPhone;
        // Keeps the first three characters and up to four from the eighth on: "12345678901" prints
        // as "123****8901". The length test matters because substr throws when it starts beyond
        // the end; "12345" gives "123****".
        if (c.Param().HideCenterFourPhoneNum && !phone.empty()
            && c.Lookups().PromotionTipOnReceipt())
            return phone.substr(0, 3) + "****" + (phone.size() > 7 ? phone.substr(7, 4) : "");
        return phone;
    });
    Field("运费", [&o](int) { return Money(o.OrderPostFee); });
    Field("是否参与积分", [&c, &o](int) -> ReportValue {
        // Card type 0 means no card, and an unknown type also answers false.
        if (o.OrderCardType == 0)
            return false;
        const auto type = c.Lookups().FindCardType(o.OrderCardType);
        return type ? type->SupportPoint : false;
    });
    Field("会员地址", [&c](int) -> ReportValue { return c.MemberAddress(); });
    Field("存入零钱包金额", [&o](int) { return Money(o.OrderCardChange); });
    Field("零钱包余额", [&o](int) { return Money(o.CardChangeBalance); });
    Field("分店备注", [branchText](int) { return branchText(&model::TBranch::BranchMemo); });
    // What the gifts would have cost beyond their price: 2 pieces with a standard price of 5 and a
    // price of 0 give 10.
    Field("赠品优惠差额", [&o](int) {
        double sum = 0;
        ForEachLine(o, [&](const model::TPosOrderDetail &l) {
            if (LineStateCode(l) == kPresent)
                sum += (l.OrderDetailStdPrice - l.OrderDetailPrice) * l.OrderDetailAmount;
        });
        return Money(sum);
    });
    Field("期望送达时间", [&o](int) -> ReportValue { return o.ExpectedDeliveryTime; });
    Field("淘鲜达优惠", [&o](int) {
        // The online discount shows when an Alipay payment is present and is 0 otherwise.
        return Money(HasPaymentOf(o, kAlipay) ? o.OrderOnlineDiscount : 0.0);
    });
    Field("线上使用积分", [&o](int) { return Money(o.OnlineOrderPoint); });
    Field("线上订单序号", [&o](int) -> ReportValue { return o.OnlineOrderSeq; });
    Field("储值卡支付", [&o](int) -> ReportValue { return HasPaymentOf(o, kStoredValuePayBy); });
    Field("包装费", [&o](int) { return Money(o.PackageFee); });
    Field("身份编号", [&o](int) -> ReportValue { return o.CustomerId; });
    std::string model::TBranch::*const extends[] = {
        &model::TBranch::BranchExtend1, &model::TBranch::BranchExtend2,
        &model::TBranch::BranchExtend3, &model::TBranch::BranchExtend4,
        &model::TBranch::BranchExtend5, &model::TBranch::BranchExtend6,
        &model::TBranch::BranchExtend7, &model::TBranch::BranchExtend8,
        &model::TBranch::BranchExtend9, &model::TBranch::BranchExtend10};
    // The member pointer is copied into each function, because the array and the counter are gone
    // by the time a field is read.
    for (int i = 0; i < 10; ++i)
        Field("门店拓展属性" + std::to_string(i + 1),
              [branchText, field = extends[i]](int) { return branchText(field); });
    Field("折扣码折扣", [&o](int) { return Money(o.DiscountCodeDiscount); });
    // Sums over the lines whatever their state. Two field names below share it and print the same
    // number.
    const auto packageWeight = [&o](int) {
        double sum = 0;
        ForEachLine(o, [&](const model::TPosOrderDetail &l) { sum += l.PosItemPackageWeight; });
        return Money(sum);
    };
    Field("包装盒重量合计", packageWeight);
    Field("多退少补金额", packageWeight);
    Field("营销文案", [&c](int) -> ReportValue { return c.MarketingText(); });
    Field("录入会员余额", [&o](int) { return Money(o.CardBalance); });
    // The order's promotion money is added here and taken off in "超额折扣金额", so it moves from one
    // figure to the other. With 10 on promotion lines, 8 on discount lines and 3 of promotion
    // money, they print 13 and 5.
    Field("促销特价金额", [&o, flaggedDiscount](int) {
        double sum = flaggedDiscount(&model::TPosOrderDetail::OrderDetailPolicyPromotionFlag);
        if (o.OrderPolicyPromotionMoney > 0.0001)
            sum += o.OrderPolicyPromotionMoney;
        return Money(sum);
    });
    Field("超额折扣金额", [&o, flaggedDiscount](int) {
        double sum = flaggedDiscount(&model::TPosOrderDetail::OrderDetailPolicyDiscountFlag);
        if (o.OrderPolicyPromotionMoney > 0.0001)
            sum -= o.OrderPolicyPromotionMoney;
        // When the promotion money exceeds the flagged discounts, the field prints 0 instead of a
        // negative amount: 2 less 3 gives 0.
        return Money(sum < -0.0001 ? 0.0 : sum);
    });
    Field("Kestrin直销商品金额", [methodMoney](int) { return Money(methodMoney("直销")); });
    Field("门店购销商品金额", [methodMoney](int) { return Money(methodMoney("购销")); });

    // Answered, though not offered to the designer.
    Field("支付积分", [](int) { return Money(0); }, false);
    Field("消费券使用总额", [&o](int) { return Money(o.OrderCouponTotalMoney); }, false);
    Field("消费券抵用金额", [&o](int) { return Money(o.OrderCouponPaymentMoney); }, false);
    Field("支付宝优惠", [&o](int) -> ReportValue { return o.OrderMemo; }, false);
    Field("外部流水号", [&o](int) -> ReportValue { return o.OrderExternalNo; }, false);
}

// --- frxsrdtstOrderDetail -------------------------------------------------------------------

OrderDetailDataSet::OrderDetailDataSet(const ReceiptContext &c,
                                       const RecordList<model::TPosOrderDetail> &lines)
    : FieldDataSet("frxsrdtstOrderDetail", [&lines] { return static_cast<int>(lines.size()); })
    , m_lines(lines)
{
    using Line = model::TPosOrderDetail;
    // The row is not checked against the list; it must be below the row count, which is read from
    // the same list.
    const auto line = [this](int row) -> const Line & { return *m_lines[row]; };
    // Looks the item up for each field that asks, and answers null when it is not found; the
    // fields below turn that into an empty text or a fallback.
    const auto item = [&c, line](int row) { return c.Lookups().FindPosItemByNum(line(row).ItemNum); };
    const auto variant = [&c, line](int row) -> std::shared_ptr<const model::TItemMatrix> {
        const Line &l = line(row);
        // Matrix number 0 marks a line without a variant, for which no look-up is made.
        if (l.OrderDetailItemMatrixNum == 0)
            return nullptr;
        return c.Lookups().FindItemMatrix(l.ItemNum, l.OrderDetailItemMatrixNum);
    };
    const auto itemText = [item](auto model::TPosItem::*field) {
        return [item, field](int row) -> ReportValue {
            const auto found = item(row);
            return found ? std::string((*found).*field) : std::string();
        };
    };
    const auto plain = [line](double Line::*field) {
        return [line, field](int row) -> ReportValue { return line(row).*field; };
    };
    // "项目名称" before the removal of an empty promotion mark.
    const auto markedName = [line](int row) {
        const Line &l = line(row);
        std::string name = LineStatePrefix(l) + l.OrderDetailItem;
        // The quantity flag goes first: a line with both flags gets "【特价】" alone. The mark stands
        // before the state prefix, which stands before the name.
        if (l.OrderDetailPolicyPromotionQuantityFlag)
            name = "【特价】" + name;
        else if (l.OrderDetailPolicyPromotionMoneyFlag)
            name = kPromotionMark + name;
        return name;
    };

    Field("项目名称", [line, markedName](int row) -> ReportValue {
        std::string name = markedName(row);
        // A promotion that took nothing off is not announced. This concerns "【促销】" alone, wherever
        // it stands in the name; "【特价】" stays.
        if (IsZero(line(row).OrderDetailDiscount, 1e-12))
            RemoveAll(name, kPromotionMark);
        return name;
    });
    Field("销售单价", plain(&Line::OrderDetailPrice));
    Field("数量", plain(&Line::OrderDetailAmount));
    Field("辅助数量", plain(&Line::OrderDetailAssistAmount));
    Field("金额", plain(&Line::OrderDetailMoney));
    Field("附加金额", plain(&Line::OrderDetailAppendMoney));
    Field("多特性商品名称", [&c, line](int row) -> ReportValue {
        const Line &l = line(row);
        std::string name = c.Lookups().OrderDetailDisplayName(l);
        // The same removal on the look-up's display name, unless the context asks to keep the
        // mark.
        if (!c.KeepPromotionMark && IsZero(l.OrderDetailDiscount, 1e-12))
            RemoveAll(name, kPromotionMark);
        return name;
    });
    Field("项目条码", [item](int row) -> ReportValue {
        const auto found = item(row);
        return found ? params::GetItemFirstBarcode(*found) : std::string();
    });
    Field("多特性条码", [line, item, variant](int row) -> ReportValue {
        const Line &l = line(row);
        // A line with a variant never takes the item's own barcode: when the variant is not found,
        // the name on the line prints instead. The code field below follows the same rule.
        if (l.OrderDetailItemMatrixNum != 0) {
            const auto v = variant(row);
            return v ? v->ItemMatrixBarCode : l.OrderDetailItem;
        }
        const auto found = item(row);
        return found ? params::GetItemFirstBarcode(*found) : l.OrderDetailItem;
    });
    Field("项目代码", itemText(&model::TPosItem::ItemCode));
    Field("多特性代码", [line, item, variant](int row) -> ReportValue {
        const Line &l = line(row);
        if (l.OrderDetailItemMatrixNum != 0) {
            const auto v = variant(row);
            return v ? v->ItemMatrixCode : l.OrderDetailItem;
        }
        const auto found = item(row);
        return found ? found->ItemCode : l.OrderDetailItem;
    });
    // Rows count from 0, so the first line prints as "1.".
    Field("序号", [](int row) -> ReportValue { return std::to_string(row + 1) + "."; });
    Field("标准售价", plain(&Line::OrderDetailStdPrice));
    Field("优惠折扣", plain(&Line::OrderDetailDiscount));
    Field("税金", plain(&Line::OrderDetailTax));
    Field("实际应收", plain(&Line::OrderDetailPaymentMoney));
    Field("商品部门", itemText(&model::TPosItem::ItemDepartment));
    std::string model::TItemMatrix::*const variants[] = {
        &model::TItemMatrix::ItemMatrix01, &model::TItemMatrix::ItemMatrix02,
        &model::TItemMatrix::ItemMatrix03, &model::TItemMatrix::ItemMatrix04,
        &model::TItemMatrix::ItemMatrix05, &model::TItemMatrix::ItemMatrix06};
    // Makes the fields "多特性1" to "多特性6", each with its own copy of the member pointer; a line
    // without a variant leaves them empty.
    for (int i = 0; i < 6; ++i)
        Field("多特性" + std::to_string(i + 1),
              [variant, field = variants[i]](int row) -> ReportValue {
                  const auto v = variant(row);
                  return v ? (*v).*field : std::string();
              });
    std::string model::TPosItemMatrix::*const attributes[] = {
        &model::TPosItemMatrix::ItemExtend1,  &model::TPosItemMatrix::ItemExtend2,
        &model::TPosItemMatrix::ItemExtend3,  &model::TPosItemMatrix::ItemExtend4,
        &model::TPosItemMatrix::ItemExtend5,  &model::TPosItemMatrix::ItemExtend6,
        &model::TPosItemMatrix::ItemExtend7,  &model::TPosItemMatrix::ItemExtend8,
        &model::TPosItemMatrix::ItemExtend9,  &model::TPosItemMatrix::ItemExtend10,
        &model::TPosItemMatrix::ItemExtend11, &model::TPosItemMatrix::ItemExtend12,
        &model::TPosItemMatrix::ItemExtend13, &model::TPosItemMatrix::ItemExtend14,
        &model::TPosItemMatrix::ItemExtend15};
    // These attributes are found by the item number alone, so the variants of an item share them.
    for (int i = 0; i < 15; ++i)
        Field("拓展属性" + std::to_string(i + 1),
              [&c, line, field = attributes[i]](int row) -> ReportValue {
                  const auto a = c.Lookups().FindPosItemMatrix(line(row).ItemNum);
                  return a ? (*a).*field : std::string();
              });
    Field("商品规格", itemText(&model::TPosItem::ItemSpec));
    Field("计量单位", itemText(&model::TPosItem::ItemUnit));
    Field("商品品牌", itemText(&model::TPosItem::ItemBrand));
    Field("状态编号", [line](int row) { return Int(LineStateCode(line(row))); });
    Field("状态名称", [line](int row) -> ReportValue {
        const model::TState *state = line(row).PeekOrderDetailState();
        return state ? state->Name : std::string();
    });
    Field("备注", [line](int row) -> ReportValue { return line(row).OrderDetailMemo; });
    Field("称重标记", [&c, line, item](int row) -> ReportValue {
        // An unknown item is answered "否" without asking whether the line was weighed.
        if (!item(row))
            return std::string("否");
        return std::string(c.Lookups().IsWeightOrderDetail(line(row)) ? "是" : "否");
    });
    Field("分级组合名称", [line, item, markedName](int row) -> ReportValue {
        const Line &l = line(row);
        // A graded line prints the item's name with the line's own name in brackets and carries no
        // promotion mark. Other lines use the marked name as it is, so "【促销】" stays here even when
        // the discount is zero.
        if (l.ItemGradeNum != 0) {
            const auto found = item(row);
            return LineStatePrefix(l)
                   + core::Format("%s(%s)", found ? found->ItemName : std::string(),
                                  l.OrderDetailItem);
        }
        return markedName(row);
    });
    Field("线上销售单价", plain(&Line::OrderDetailOnlinePrice));
    Field("线上销售数量", plain(&Line::OrderDetailOnlineQty));
    Field("线上销售规格", [line](int row) -> ReportValue { return line(row).OrderDetailMemo; });
    Field("线上销售单位", [line](int row) -> ReportValue { return line(row).OrderDetailOnlineUnit; });
    Field("线上销售额外服务",
          [line](int row) -> ReportValue { return line(row).OrderDetailLotNumber; });
    Field("手工改价标记",
          [line](int row) -> ReportValue { return line(row).OrderDetailManualChanged; });
    Field("消费券分摊金额", plain(&Line::OrderDetailShareDiscount));
    Field("线上会员价", [line](int row) -> ReportValue {
        const Line &l = line(row);
        // A member price of 0 counts as not given, and the ordinary online price takes its place.
        return l.OrderDetailOnlineMemberPrice != 0 ? l.OrderDetailOnlineMemberPrice
                                                   : l.OrderDetailOnlinePrice;
    });
    Field("折扣码", [line](int row) -> ReportValue { return line(row).DiscountCodeBarcode; });
    Field("包装盒名称", [line](int row) -> ReportValue { return line(row).PosItemPackageName; });
    Field("包装盒重量", plain(&Line::PosItemPackageWeight));
    Field("退补金额", plain(&Line::PosItemPackageWeight));
    Field("商品名称", [line](int row) -> ReportValue {
        return LineStatePrefix(line(row)) + line(row).OrderDetailItem;
    });
    Field("原价金额", [&c, line](int row) {
        // Either switch is enough to round down; with both off the money is rounded to the nearest
        // fen.
        return Money(
            OriginalLineMoney(line(row), c.RoundDownToFen || c.Param().ItemRoundToFen));
    });
    Field("商品金额", [line](int row) {
        const Line &l = line(row);
        // Gifts show 0 here, whatever payment money the line holds.
        return Money(LineStateCode(l) == kPresent ? 0.0 : l.OrderDetailPaymentMoney);
    });
    Field("会员标记", [line](int row) -> ReportValue {
        const Line &l = line(row);
        // A discount counts as the member's when nothing else explains it: no manual price, no
        // discount flag and none of the policy flags tested here, yet more than 0.0001 taken off.
        // A new kind of discount with its own flag has to be added to this list, or its lines will
        // be marked as member lines.
        return !l.OrderDetailManualChanged && l.OrderDetailDiscountFlag < 1
               && !l.OrderDetailPolicyPromotionFlag && !l.OrderDetailPolicyPromotionQuantityFlag
               && !l.OrderDetailPolicyPromotionMoneyFlag && !l.OrderDetailPolicyPresentFlag
               && !l.OrderDetailPolicyDiscountFlag && l.OrderDetailPolicyFlag != 6
               && l.OrderDetailDiscount > 0.0001;
    });
    Field("券数量", [line](int row) {
        const Line &l = line(row);
        // The sign is turned for coupon lines, here and in the amount below: a stored 1 prints as
        // -1 and a stored -1 as 1.
        return Money(l.OrderDetailType == "消费券" ? -l.OrderDetailOnlineQty : l.OrderDetailOnlineQty);
    });
    Field("券金额", [line](int row) {
        const Line &l = line(row);
        return Money(l.OrderDetailType == "消费券" ? -l.OrderDetailPaymentMoney
                                                   : l.OrderDetailPaymentMoney);
    });
    Field("促销名称", [line](int row) -> ReportValue {
        // Ten GBK bytes are five Chinese characters or ten Latin ones, and a character is not cut
        // in half.
        return GbkBytesHead(line(row).OrderDetailAiInfo, 10);
    });
    // The built-in receipt lists the goods apart from the coupons (a platform's, the centre's)
    // and names each coupon among the tenders with the money it took: the coupons' values in
    // order, as far as the order's coupon money reaches (a coupon worth more than the goods took
    // only what they cost).
    const auto coupon = [line](int row) { return line(row).OrderDetailType == "消费券"; };
    Field("商品行", [coupon](int row) -> ReportValue { return std::string(coupon(row) ? "" : "是"); }, false);
    // Empty on goods lines, as "商品行" is on coupon lines, so a template can tell the two apart by
    // either field.
    Field("消费券名称", [line, coupon](int row) -> ReportValue {
        return coupon(row) ? line(row).OrderDetailItem : std::string();
    }, false);
    Field("消费券抵用", [this, &c, coupon](int row) {
        const double value = m_lines[row]->OrderDetailPaymentMoney;
        const double total = c.Order().OrderCouponTotalMoney;
        // Goods lines give 0. A coupon is shown at its stored value when that value, or the
        // order's coupon money, is not above 0, as there is nothing to share out.
        if (!coupon(row) || value <= 0 || total <= 0)
            return Money(coupon(row) ? value : 0.0);
        // Adds up the coupons in the rows before this one, so the order of the list decides which
        // coupon is cut short.
        double before = 0;
        for (int i = 0; i < row; ++i)
            if (coupon(i))
                before += m_lines[i]->OrderDetailPaymentMoney;
        // With coupon money of 15 and three coupons of 10, the first shows 10, the second min(10,
        // 15 - 10) = 5 and the third 0; the inner max keeps a used-up total from going negative.
        return Money(std::min(value, std::max(0.0, total - before)));
    }, false);
}

// --- frxsrdtstPayment -----------------------------------------------------------------------

namespace {

//! The order's tenders a receipt shows, in order: a cash tender that took nothing (现金 0.00)
//! is no tender of the sale.
std::vector<const model::TPayment *> ShownPayments(const model::TPosOrder &order)
{
    // The pointers belong to the order's payment array and are good as long as it is unchanged.
    std::vector<const model::TPayment *> shown;
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (!params::IsEmptyCashTender(*payments->GetItems(i)))
                shown.push_back(payments->GetItems(i));
    return shown;
}

} // namespace

// The filtered list is built anew for the row count and for each field read, so rows and values
// follow the same filter and the order's present payments. Row numbers are places in that list,
// not in the order's array.
PaymentDataSet::PaymentDataSet(const ReceiptContext &c)
    : FieldDataSet("frxsrdtstPayment", [&c] { return static_cast<int>(ShownPayments(c.Order()).size()); })
{
    const auto pay = [&c](int row) -> const model::TPayment & { return *ShownPayments(c.Order()).at(row); };
    Field("收款流水号", [pay](int row) -> ReportValue { return pay(row).PaymentNo; });
    Field("收款时间", [pay](int row) -> ReportValue { return pay(row).PaymentTime; });
    Field("收款方式", [pay](int row) -> ReportValue { return pay(row).PaymentPayBy; });
    Field("收款金额", [pay](int row) {
        const model::TPayment &p = pay(row);
        // For an online payment the buyer's own share prints if it is known: 100 of which the
        // buyer paid 95 shows 95. A share of zero counts as not known, and the full amount prints;
        // "实际收款金额" below keeps the 100.
        if (core::IsOnlinePaymentType(p.PaymentPayBy) && !IsZero(p.PaymentBuyerMoney, 0.001))
            return Money(p.PaymentBuyerMoney);
        return Money(p.PaymentMoney);
    });
    Field("中奖标记", [pay](int row) -> ReportValue {
        return std::string(pay(row).ConsumeWinningFlag ? "是" : "否");
    });
    Field("在线支付实付金额", [pay](int row) { return Money(pay(row).PaymentBuyerMoney); });
    Field("在线支付优惠金额", [pay](int row) {
        const model::TPayment &p = pay(row);
        // PaymentPaid is the base when it is filled, otherwise the payment's amount; 100 less the
        // buyer's 95 gives a discount of 5.
        const double paid = IsZero(p.PaymentPaid, 0.001) ? p.PaymentMoney : p.PaymentPaid;
        return Money(paid - p.PaymentBuyerMoney);
    });
    // The six card fields use the same helpers as the card payment set, so a card payment reads
    // alike in both.
    Field("付款会员卡号", [pay](int row) { return CardBillNo(pay(row)); });
    Field("会员卡余额", [pay](int row) { return CardBalance(pay(row)); });
    Field("消费后赠金余额", [pay](int row) { return CardPresentBalance(pay(row)); });
    Field("消费后本金余额", [pay](int row) { return CardPrincipalBalance(pay(row)); });
    Field("赠金支付金额", [pay](int row) { return CardPresentPaid(pay(row)); });
    Field("本金支付金额", [pay](int row) { return CardPrincipalPaid(pay(row)); });
    Field("实际收款金额", [pay](int row) { return Money(pay(row).PaymentMoney); }, false);
}

// The rows are the caller's list, kept by reference: its size is read when asked, and the list
// must outlive this set.
CardPaymentDataSet::CardPaymentDataSet(const RecordList<model::TPayment> &payments)
    : FieldDataSet("frxsrdtstCardPayment",
                   [&payments] { return static_cast<int>(payments.size()); })
{
    const auto pay = [&payments](int row) -> const model::TPayment & { return *payments[row]; };
    Field("付款会员卡号", [pay](int row) { return CardBillNo(pay(row)); });
    Field("会员卡余额", [pay](int row) { return CardBalance(pay(row)); });
    Field("消费后赠金余额", [pay](int row) { return CardPresentBalance(pay(row)); });
    Field("消费后本金余额", [pay](int row) { return CardPrincipalBalance(pay(row)); });
    Field("本金支付金额", [pay](int row) { return CardPrincipalPaid(pay(row)); });
    Field("赠金支付金额", [pay](int row) { return CardPresentPaid(pay(row)); });
}

PresentTicketDataSet::PresentTicketDataSet(const ReceiptContext &c)
    : FieldDataSet("frxsrdtstPresentTicket", [&c] {
        // An order without coupons to give has no array and counts as 0 rows. The row function
        // below relies on this and does not test the array again.
        const model::TTicketSendDetailArray *t = c.Order().PeekPresendTicketSendDetails();
        return t ? t->Count() : 0;
    })
{
    const auto ticket = [&c](int row) -> const model::TTicketSendDetail & {
        return *c.Order().PeekPresendTicketSendDetails()->GetItems(row);
    };
    Field("消费券号", [ticket](int row) -> ReportValue { return ticket(row).TicketSendDetailPrintNum; });
    Field("面值", [ticket](int row) { return Money(ticket(row).TicketSendDetailValue); });
    Field("有效日期", [ticket](int row) -> ReportValue { return ticket(row).TicketSendDetailValidDate; });
    Field("消费券类型", [ticket](int row) -> ReportValue { return ticket(row).TicketSendDetailType; });
    Field("消费券备注", [ticket](int row) -> ReportValue { return ticket(row).TicketSendDetailMemo; });
    Field("生效日期", [ticket](int row) -> ReportValue { return ticket(row).TicketSendDetailValidStart; });
}

TicketSumDataSet::TicketSumDataSet(const RecordList<model::TTicketSendDetail> &summary)
    : FieldDataSet("frxsrdtstTicketSumDetail",
                   [&summary] { return static_cast<int>(summary.size()); })
{
    Field("消费券信息", [&summary](int row) -> ReportValue {
        const model::TTicketSendDetail &t = *summary[row];
        // The summary record's TicketSendDetailBranchNum supplies the number after the star, so
        // type "A" with 3 prints as "A*3".
        return t.TicketSendDetailType + "*" + std::to_string(t.TicketSendDetailBranchNum);
    });
}

// Holds a reference to the caller's pointer, not a copy, so the list may be set or replaced after
// this set is built. A null pointer means no rows; the pointer variable itself must outlive the
// set.
OmsDiscountDataSet::OmsDiscountDataSet(const std::vector<OmsDiscount> *const &discounts)
    : FieldDataSet("frxsrdtstOmsDiscount", [&discounts] {
        return discounts ? static_cast<int>(discounts->size()) : 0;
    })
{
    Field("优惠名称", [&discounts](int row) -> ReportValue { return (*discounts)[row].first; });
    Field("优惠金额", [&discounts](int row) { return Money((*discounts)[row].second); });
}

} // namespace reports
