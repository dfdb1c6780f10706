// The payment totals of a shift, worked out by hand for one small shift whose records touch
// every rule, and the statistics list over several shifts.
#include "reports/shift/PaymentTotal.h"

#include "model/StateOps.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROStreamSerializer.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace reports;

// A payment belongs to the shift when book, branch, shift number and business day all match these
// four values; the defaults of TPay fill them in.
const char *const kBook = "T1";
constexpr int kBranch = 1;
constexpr int kShift = 3;
const char *const kDay = "20261215";

// Answers from a fixed set, so a test decides which items are known. Unknown items are left out of
// the item sales and the return figures.
class TFixedItems final : public IItemLookup
{
public:
    explicit TFixedItems(std::set<int> known)
        : m_known(std::move(known))
    {}
    bool HasItem(int itemNum) const override { return m_known.count(itemNum) != 0; }

private:
    std::set<int> m_known;
};

class TFixedTypes final : public IPaymentTypeNames
{
public:
    explicit TFixedTypes(std::vector<std::string> names)
        : m_names(std::move(names))
    {}
    std::vector<std::string> PaymentTypeNames() const override { return m_names; }

private:
    std::vector<std::string> m_names;
};

// Static, so the reference stays valid for as long as a total may use it; each call writes the
// same values again.
const model::TShiftTable &Shift()
{
    static model::TShiftTable shift;
    shift.BookCode = kBook;
    shift.BranchNum = kBranch;
    shift.ShiftTableNum = kShift;
    shift.ShiftTableBizday = kDay;
    shift.ShiftTableUserName = "张三";
    return shift;
}

// stateCode is a sum of flags: 1 made, 2 ordered, 4 completed, so 5 is a settled order and 3 one
// still to be completed. The order number is taken after Add, which makes the first one O1.
model::TPosOrder &AddOrder(model::TPosOrderArray &orders, int stateCode)
{
    model::TPosOrder &order = *orders.Add();
    order.OrderNo = "O" + std::to_string(orders.Count());
    (void)order.SetOrderState(model::MakeState(stateCode, ""));
    return order;
}

// Filled by position, so a test that changes a late field has to write out those before it. What
// it omits books the payment on the tested shift without a bank account.
struct TPay
{
    const char *PayBy;
    double Money;
    double Balance = 0.0;
    int Account = 0;
    const char *Book = kBook;
    int Branch = kBranch;
    int ShiftNum = kShift;
    const char *Day = kDay;
};

void AddPayment(model::TPosOrder &order, const TPay &pay)
{
    model::TPayment &payment = *order.GetPaymentArray()->Add();
    payment.OrderNo = order.OrderNo;
    payment.PaymentPayBy = pay.PayBy;
    payment.PaymentMoney = pay.Money;
    payment.PaymentBalance = pay.Balance;
    payment.AccountBankNum = pay.Account;
    payment.SystemBookCode = pay.Book;
    payment.BranchNum = pay.Branch;
    payment.ShiftTableNum = pay.ShiftNum;
    payment.ShiftTableBizday = pay.Day;
}

// State is 1 for a sale, 2 for a present, 4 for a return and 8 for a cancelled line. Type 消费券
// makes a coupon, counted at Money; with Lot 消费折扣券 it is a discount coupon, counted at
// PaymentMoney instead. Both amounts are for the whole line, while OnlinePrice is for one piece.
struct TLine
{
    int State;
    int Item;
    const char *Name;
    double Amount;
    double PaymentMoney;
    const char *Type = "";
    double Money = 0.0;
    double OnlinePrice = 0.0;
    const char *Lot = "";
    bool PolicyPresent = false;
};

void AddLine(model::TPosOrder &order, const TLine &spec)
{
    model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->Add();
    line.OrderNo = order.OrderNo;
    // Line numbers start at 1, as the count already includes the new line.
    line.OrderDetailNum = order.GetPosOrderDetailArray()->Count();
    (void)line.SetOrderDetailState(model::MakeState(spec.State, ""));
    line.ItemNum = spec.Item;
    line.OrderDetailItem = spec.Name;
    line.OrderDetailAmount = spec.Amount;
    line.OrderDetailPaymentMoney = spec.PaymentMoney;
    line.OrderDetailType = spec.Type;
    line.OrderDetailMoney = spec.Money;
    line.OrderDetailOnlinePrice = spec.OnlinePrice;
    line.OrderDetailLotNumber = spec.Lot;
    line.OrderDetailPolicyPresentFlag = spec.PolicyPresent;
}

void AddInvoiceChange(model::TPosOrder &order, double money)
{
    model::TInvoiceChange &change = *order.GetInvoiceChangeArray()->Add();
    change.OrderNo = order.OrderNo;
    change.InvoiceChangeMoney = money;
}

//! The shift's sales: every order and line rule of the totals once.
std::unique_ptr<model::TPosOrderArray> ShiftOrders()
{
    auto orders = std::make_unique<model::TPosOrderArray>();
    // settled: state made + completed
    model::TPosOrder &o1 = AddOrder(*orders, 5);
    o1.OrderDiscountMoney = 2;
    o1.OrderMgrDiscountMoney = 1;
    o1.OrderGrossProfit = 10;
    // Comes out as WalletDeposit and as an extra 0.5 in the cash entry of the merged list.
    o1.OrderCardChange = 0.5;
    o1.OrderTotalMoney = 100;
    AddPayment(o1, {"现金", 60});
    AddPayment(o1, {"储值卡", 30, 30});
    // Account 7 takes these 10 into its bank summary; payments with account 0 enter none.
    AddPayment(o1, {"银联卡", 10, 0, 7});
    AddPayment(o1, {"现金", 20, 0, 0, kBook, kBranch, kShift + 1}); // another shift number
    AddLine(o1, {1, 101, "苹果", 2, 40});
    // Adds to item 101 without getting an entry of its own: 2 + 1 pieces less the return of 1
    // leaves 2, and 40 + 20 - 20 leaves 40.
    AddLine(o1, {1, 101, "苹果2", 1, 20});                       // same item, other name
    // A present moves the item's quantity but not its money: item 102 ends at 1 piece for 0, and
    // the 5 goes to PresentAmount.
    AddLine(o1, {2, 102, "梨", 1, 5});                           // present
    // The policy flag keeps this line out of both the present figures and the item sales, though
    // 103 is a known item.
    AddLine(o1, {2, 103, "桃", 1, 7, "", 0, 0, "", true});        // promotion's present
    AddLine(o1, {4, 101, "苹果", 1, 20});                         // return
    AddLine(o1, {8, 104, "橙", 1, 9});                           // cancelled
    // Counts at 45 rather than 50, being a discount coupon, and at 2 x 20 = 40 in sale price.
    AddLine(o1, {1, 900, "券A", 2, 45, "消费券", 50, 20, "消费折扣券"});
    // Coupon sums do not ask whether the item is known: this return takes 10 from the face value,
    // 8 from the sale price and 1 from the count. The return figures do ask, and leave it out.
    AddLine(o1, {4, 901, "券B", 1, 8, "消费券", 10, 8});          // unknown item
    AddLine(o1, {8, 902, "券C", 1, 30, "消费券", 30, 30});        // cancelled coupon
    AddLine(o1, {1, 999, "未知", 3, 30});                         // unknown item
    // Taken back at 22, so 券A ends at 45 - 22 = 23 with a count of 2 - 1 = 1. Together with the 20
    // of item 101 it makes the ReturnAmount of 42.
    AddLine(o1, {4, 900, "券A", 1, 22, "消费券", 25, 20, "消费折扣券"});
    // ordered, not completed: state made + ordered
    model::TPosOrder &o2 = AddOrder(*orders, 3);
    o2.OrderDiscountMoney = 1;
    o2.OrderTotalMoney = 40;
    // OrderIncome takes the 15 paid, but the per-type list enters 次卡兑换 at the order's total of 40.
    AddPayment(o2, {"次卡兑换", 15});
    // An order not yet completed adds nothing to the item sales, so item 101 stays at 2 pieces
    // instead of 7.
    AddLine(o2, {1, 101, "苹果", 5, 50});
    // made only: its anti-settlement record counts, nothing else
    model::TPosOrder &o3 = AddOrder(*orders, 1);
    AddInvoiceChange(o3, 12.5);
    AddPayment(o3, {"现金", 99});
    AddLine(o3, {1, 101, "苹果", 1, 10});
    // settled, every payment booked elsewhere (business day, branch, tenant)
    model::TPosOrder &o4 = AddOrder(*orders, 5);
    // The order still counts in OrderCount, and its 3 joins the 12.5 above in AntiSettleAmount,
    // although none of its payments belongs to the shift.
    AddInvoiceChange(o4, 3);
    AddPayment(o4, {"现金", 5, 0, 0, kBook, kBranch, kShift, "20261214"});
    AddPayment(o4, {"现金", 6, 0, 0, kBook, kBranch + 1});
    AddPayment(o4, {"现金", 7, 0, 0, "T2"});
    return orders;
}

std::unique_ptr<model::TCardDepositArray> Deposits()
{
    auto deposits = std::make_unique<model::TCardDepositArray>();
    // DepositIncome sums the cash values, 100 + 0.001 + 30; DepositAmount sums the money values,
    // 120 + 50 + 0.001 + 30.
    auto add = [&](const char *name, double cash, double money, int account) {
        model::TCardDeposit &deposit = *deposits->Add();
        deposit.SystemBookCode = kBook;
        deposit.BranchNum = kBranch;
        deposit.ShiftTableNum = kShift;
        deposit.ShiftTableBizday = kDay;
        deposit.DepositPaymentTypeName = name;
        deposit.DepositCash = cash;
        deposit.DepositMoney = money;
        deposit.AccountBankNum = account;
    };
    add("现金", 100, 120, 7);
    // Brings no cash, yet counts in DepositCount and DepositAmount besides its own two transfer
    // figures.
    add("老会员转卡", 0, 50, 7);
    add("现金", 0.001, 0.001, 8); // too small for a list or an account
    add("微信支付", 30, 30, 8);
    return deposits;
}

// Turns the orders into one string, so a single comparison covers whatever the serialiser writes
// of them.
std::string Bytes(const model::TPosOrderArray &orders)
{
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer serializer(stream);
    serializer.WriteArrayValue("Value", &orders, model::TPosOrderArray::kClassInfo, -1);
    return stream.Bytes();
}

std::string Names(const std::vector<TPaymentSum> &sums)
{
    std::string text;
    // to_string writes six decimals and the cut keeps three without rounding: 100 gives 100.000,
    // and 0.0005 would give 0.000.
    for (const TPaymentSum &sum : sums)
        text += sum.Name + "=" + std::to_string(sum.Amount).substr(0, std::to_string(sum.Amount).find('.') + 4) + ";";
    return text;
}

struct TTotalsFixture
{
    // Declared before Total, which is given its address. 103 and 104 are known, so their absence
    // from the item sales comes from the line rules; 901, 902 and 999 are the unknown ones.
    TFixedItems Items{{101, 102, 103, 104, 900}};
    TPaymentTotal Total{Shift(), &Items};
    std::unique_ptr<model::TPosOrderArray> Orders = ShiftOrders();

    // Runs each add once. Apart from Orders, the source arrays are locals that are gone before a
    // test reads the figures, so the total has to hold by itself what it shows.
    void AddEverything()
    {
        // true turns on the item checks, which need the look-up handed to Total.
        Total.AddOrders(*Orders, true);
        auto deposits = Deposits();
        Total.AddDeposits(deposits.get());

        model::TRelatCardArray renewals;
        model::TRelatCard &renewal = *renewals.Add();
        renewal.RelatCardPaymentTypeName = "现金";
        renewal.RelatCardMoney = 20;
        Total.AddRenewals(&renewals);

        model::TReplaceCardArray replaces;
        model::TReplaceCard &replace = *replaces.Add();
        replace.ReplaceCardPaymentTypeName = "现金";
        replace.ReplaceCardMoney = 5;
        Total.AddReplaceCards(&replaces);

        model::TOtherInoutArray inouts;
        model::TOtherInout &in = *inouts.Add();
        in.OtherInoutFlag = true;
        in.OtherInoutPaymentType = "现金";
        in.OtherInoutMoney = 10;
        // The flag gives the sign: 10 in and 4 out net to 6. Account 7 sees just the -4, since the
        // incoming entry names no account.
        model::TOtherInout &out = *inouts.Add();
        out.OtherInoutFlag = false;
        out.OtherInoutPaymentType = "现金";
        out.OtherInoutMoney = 4;
        out.AccountBankNum = 7;
        out.OtherInoutShiftTableNum = kShift;
        out.OtherInoutBizday = kDay;
        Total.AddOtherInouts(&inouts);

        model::TVipCardUserLogArray logs;
        // The type picks the group: 发卡 goes to issue income, 续卡 to renewal income and 次卡购买 to
        // count-card income.
        auto log = [&](const char *type, const char *payment, double money, int account) {
            model::TVipCardUserLog &entry = *logs.Add();
            entry.VipCardUserType = type;
            entry.VipCardUserPayment = payment;
            entry.VipCardUserMoney = money;
            entry.AccountBankNum = account;
            entry.SystemBookCode = kBook;
            entry.BranchNum = kBranch;
            entry.ShiftTableNum = kShift;
            entry.ShiftTableBizday = kDay;
        };
        log("发卡", "现金", 15, 0);
        log("次卡购买", "支付宝", 12, 9);
        log("续卡", "现金", 8, 0);
        log("积分", "现金", 3, 9); // no group: its cash counts, nothing else
        Total.AddPaidMemberLogs(&logs);

        // These give a count of 2 and an amount of 25, and enter neither the cash total nor the
        // merged list.
        model::TCustCouponDepositArray coupons;
        coupons.Add()->DepositMoney = 10;
        coupons.Add()->DepositMoney = 15;
        Total.AddCardCoupons(&coupons);
    }
};

TEST(PaymentTotal, WorkedShiftGivesTheHandFigures)
{
    TTotalsFixture f;
    const std::string before = Bytes(*f.Orders);
    f.AddEverything();
    const TPaymentTotal &t = f.Total;

    struct TFigure
    {
        const char *Name;
        double Got;
        double Want;
    };
    // OrderIncome is 100 + 15 in payments plus 13 in coupons; without the coupons and the 30 by
    // stored-value card, 85 remain. CouponCount sums pieces, 2 - 1 - 1 = 0; the face value is 23 -
    // 10 and the sale price 40 - 20 - 8. TotalIncome starts from the 85 and adds deposits 130.001,
    // renewal 20, replacement 5 and other in/out 6, leaving card coupons, count cards and paid
    // memberships outside.
    const TFigure figures[] = {
        {"AntiSettleCount", double(t.AntiSettleCount), 2},
        {"AntiSettleAmount", t.AntiSettleAmount, 15.5},
        {"OrderCount", double(t.OrderCount), 3},
        {"OrderDiscount", t.OrderDiscount, 3},
        {"ManagerDiscount", t.ManagerDiscount, 1},
        {"GrossProfit", t.GrossProfit, 10},
        {"WalletDeposit", t.WalletDeposit, 0.5},
        {"OrderIncome", t.OrderIncome, 128},
        {"OrderIncomeExStoredValue", t.OrderIncomeExStoredValue, 85},
        {"UndebitedAmount", t.UndebitedAmount, 30},
        {"CouponCount", double(t.CouponCount), 0},
        {"CouponFaceValue", t.CouponFaceValue, 13},
        {"CouponSalePrice", t.CouponSalePrice, 12},
        {"ReturnQuantity", t.ReturnQuantity, 2},
        {"ReturnAmount", t.ReturnAmount, 42},
        {"PresentCount", double(t.PresentCount), 1},
        {"PresentAmount", t.PresentAmount, 5},
        {"DepositCount", double(t.DepositCount), 4},
        {"DepositAmount", t.DepositAmount, 200.001},
        {"DepositIncome", t.DepositIncome, 130.001},
        {"CardTransferAmount", t.CardTransferAmount, 50},
        {"CardTransferCount", double(t.CardTransferCount), 1},
        {"RenewalCount", double(t.RenewalCount), 1},
        {"RenewalIncome", t.RenewalIncome, 20},
        {"ReplaceCount", double(t.ReplaceCount), 1},
        {"ReplaceIncome", t.ReplaceIncome, 5},
        {"OtherInoutNet", t.OtherInoutNet, 6},
        {"PaidMemberIssueIncome", t.PaidMemberIssueIncome, 15},
        {"PaidMemberRenewIncome", t.PaidMemberRenewIncome, 8},
        {"CountCardIncome", t.CountCardIncome, 12},
        {"CardCouponCount", double(t.CardCouponCount), 2},
        {"CardCouponAmount", t.CardCouponAmount, 25},
        // sales 60, deposits 100.001, renewal 20, replacement 5, other in/out 6,
        // paid memberships 15 + 8 + 3
        {"CashTotal", t.CashTotal, 217.001},
        {"TotalIncome", t.TotalIncome(), 246.001},
    };
    // Compared with a tolerance, as sums holding 0.001 are not exact in binary.
    for (const TFigure &figure : figures)
        EXPECT_NEAR(figure.Got, figure.Want, 1e-9) << figure.Name;
    EXPECT_FALSE(t.RemoteReadFailed);

    // per-type lists in first-met order
    EXPECT_EQ(Names({t.OrderPayments.begin(), t.OrderPayments.end()}),
              "现金=60.000;储值卡=30.000;银联卡=10.000;次卡兑换=40.000;");
    // Cash is 100.000 and not 100.001: the tiny deposit counts in DepositIncome but not in this
    // list.
    EXPECT_EQ(Names({t.DepositPayments.begin(), t.DepositPayments.end()}), "现金=100.000;微信支付=30.000;");
    EXPECT_EQ(Names({t.OtherInoutPayments.begin(), t.OtherInoutPayments.end()}), "现金=6.000;");
    EXPECT_EQ(Names({t.CouponSums.begin(), t.CouponSums.end()}), "券A=23.000;券B=-10.000;");
    EXPECT_EQ(t.CouponSums.Find("券A")->Count, 1);
    EXPECT_EQ(t.CouponSums.Find("券B")->Count, -1);
    EXPECT_EQ(t.CouponSums.Find("券C"), nullptr);
    EXPECT_EQ(Names({t.CountCardPayments.begin(), t.CountCardPayments.end()}), "支付宝=12.000;");
    // Cash gathers 60 from sales, 100 deposits, 20 renewal, 5 replacement, 6 other in/out, 15 + 8
    // memberships and the 0.5 of card change. It differs from CashTotal, which takes the 3 under
    // 积分 and the tiny deposit but not the 0.5.
    EXPECT_EQ(Names(t.MergedPayments()),
              "现金=214.500;储值卡=30.000;银联卡=10.000;次卡兑换=40.000;微信支付=30.000;券A=23.000;"
              "券B=-10.000;支付宝=12.000;");
    EXPECT_TRUE(t.HasCashOrUnionPay());

    // item sales: one line per item under the first name met; unknown items left out
    ASSERT_EQ(t.ItemSales.Count(), 3);
    struct TSale
    {
        int Item;
        const char *Name;
        double Amount;
        double Money;
    };
    const TSale sales[] = {{101, "苹果", 2, 40}, {102, "梨", 1, 0}, {900, "券A", 1, 23}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.ItemSales[i]->ItemNum, sales[i].Item);
        EXPECT_EQ(t.ItemSales[i]->OrderDetailItem, sales[i].Name);
        EXPECT_NEAR(t.ItemSales[i]->OrderDetailAmount, sales[i].Amount, 1e-9);
        EXPECT_NEAR(t.ItemSales[i]->OrderDetailPaymentMoney, sales[i].Money, 1e-9);
        EXPECT_EQ(t.ItemSalesIndexOf(sales[i].Item), i);
    }
    // the returned discount coupon is copied with the money it was counted at
    ASSERT_EQ(t.ReturnLines.Count(), 2);
    EXPECT_EQ(t.ReturnLines[0]->ItemNum, 101);
    EXPECT_EQ(t.ReturnLines[1]->ItemNum, 900);
    EXPECT_NEAR(t.ReturnLines[1]->OrderDetailMoney, 22, 1e-9);

    // bank summaries per account, with the shift's cashier
    ASSERT_EQ(t.BankSummaries.Count(), 3);
    // Accounts stand in the order first met. Account 7 is 10 + 100 - 4; account 8 leaves out the
    // tiny deposit, and account 9 the 3 logged under 积分.
    const int accounts[] = {7, 8, 9};
    const double money[] = {106, 30, 12};
    for (int i = 0; i < 3; ++i) {
        const model::TShiftTableSummary &summary = *t.BankSummaries[i];
        EXPECT_EQ(summary.AccountBankNum, accounts[i]);
        EXPECT_NEAR(summary.ShiftTableSummaryMoney, money[i], 1e-9) << accounts[i];
        EXPECT_EQ(summary.ShiftTableSummaryCashier, "张三");
        EXPECT_EQ(summary.SystemBookCode, kBook);
        EXPECT_EQ(summary.ShiftTableNum, kShift);
        EXPECT_EQ(summary.ShiftTableBizday, kDay);
    }

    // counting changed nothing of what it counted
    EXPECT_EQ(Bytes(*f.Orders), before);
    // The seventh line is the sold 券A: counted at 45, it must still hold its own 50.
    EXPECT_NEAR((*(*f.Orders)[0]->GetPosOrderDetailArray())[6]->OrderDetailMoney, 50, 1e-9);
}

TEST(PaymentTotal, EachAddRunsOnceAndUnreadSourcesMarkTheTotal)
{
    TTotalsFixture f;
    f.AddEverything();
    // Kept from before the refused calls, to show that a refusal leaves no part of a second count
    // behind.
    const double cash = f.Total.CashTotal;
    const int deposits = f.Total.DepositCount;
    auto again = Deposits();
    EXPECT_THROW(f.Total.AddDeposits(again.get()), std::logic_error);
    EXPECT_THROW(f.Total.AddOrders(*f.Orders, true), std::logic_error);
    EXPECT_EQ(f.Total.DepositCount, deposits);
    EXPECT_DOUBLE_EQ(f.Total.CashTotal, cash);

    // a source that could not be read marks the figures incomplete; card coupons and paid
    // memberships that could not be read are ignored without a mark
    struct TCase
    {
        const char *Name;
        void (*Add)(TPaymentTotal &);
        bool Marks;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer. Replacements
    // that could not be read leave no mark either.
    const TCase cases[] = {
        {"deposits", [](TPaymentTotal &t) { t.AddDeposits(nullptr); }, true},
        {"renewals", [](TPaymentTotal &t) { t.AddRenewals(nullptr); }, true},
        {"other in/out", [](TPaymentTotal &t) { t.AddOtherInouts(nullptr); }, true},
        {"card coupons", [](TPaymentTotal &t) { t.AddCardCoupons(nullptr); }, false},
        {"paid members", [](TPaymentTotal &t) { t.AddPaidMemberLogs(nullptr); }, false},
        {"replacements", [](TPaymentTotal &t) { t.AddReplaceCards(nullptr); }, false},
    };
    for (const TCase &c : cases) {
        // A new total for each case, since a mark left by one would show in the next. No look-up
        // is needed while no orders are added.
        TPaymentTotal total(Shift());
        c.Add(total);
        EXPECT_EQ(total.RemoteReadFailed, c.Marks) << c.Name;
    }

    // item checks need a look-up
    TPaymentTotal unchecked(Shift());
    EXPECT_THROW(unchecked.AddOrders(*f.Orders, true), std::logic_error);
}

TEST(PaymentTotal, ReplacementsCountInTheIncomeAndCashOrUnionPayDecidesTheCount)
{
    TPaymentTotal total(Shift());
    model::TReplaceCardArray replaces;
    model::TReplaceCard &replace = *replaces.Add();
    replace.ReplaceCardPaymentTypeName = "支付宝";
    replace.ReplaceCardMoney = 8;
    total.AddReplaceCards(&replaces);
    EXPECT_DOUBLE_EQ(total.TotalIncome(), 8);
    // replacement money alone asks for no counted cash
    EXPECT_FALSE(total.HasCashOrUnionPay());

    // With the total after it this brackets the threshold: 0.001 in cash is not enough, while
    // 0.002 by card is. Passing false skips the item checks, so neither total needs a look-up.
    TPaymentTotal small(Shift());
    model::TPosOrderArray orders;
    AddPayment(AddOrder(orders, 5), {"现金", 0.0005});
    AddPayment(*orders[0], {"银联卡", 0.002});
    small.AddOrders(orders, false);
    EXPECT_TRUE(small.HasCashOrUnionPay());

    TPaymentTotal none(Shift());
    model::TPosOrderArray cashOnly;
    AddPayment(AddOrder(cashOnly, 5), {"现金", 0.001});
    none.AddOrders(cashOnly, false);
    EXPECT_FALSE(none.HasCashOrUnionPay());
    // the shift's own merged list keeps entries of no money
    EXPECT_EQ(Names(none.MergedPayments()), "现金=0.001;");
}

TEST(PaymentTotal, StatisticsListShowsOnlyNamesWithMoney)
{
    TPaymentTotalList list;
    auto first = std::make_unique<TPaymentTotal>(Shift());
    {
        model::TPosOrderArray orders;
        model::TPosOrder &order = AddOrder(orders, 5);
        AddPayment(order, {"现金", 10});
        // Enters the income, making it 10.0005, but is too small to appear in the list's merged
        // payments.
        AddPayment(order, {"支付宝", 0.0005});
        AddLine(order, {1, 900, "券A", 1, 5, "消费券", 5, 5});
        AddLine(order, {1, 901, "券B", 1, 3, "消费券", 3, 3});
        first->AddOrders(orders, false);
        model::TOtherInoutArray inouts;
        model::TOtherInout &in = *inouts.Add();
        in.OtherInoutFlag = true;
        in.OtherInoutPaymentType = "现金";
        in.OtherInoutMoney = 100;
        first->AddOtherInouts(&inouts);
        // Plain fields set from outside; the adds called here do not supply them, and the list
        // sums them over its shifts.
        first->DeleteCount = 2;
        first->DeleteAmount = 7.5;
    }
    auto second = std::make_unique<TPaymentTotal>(Shift());
    {
        model::TPosOrderArray orders;
        model::TPosOrder &order = AddOrder(orders, 5);
        AddPayment(order, {"微信支付", 7});
        AddPayment(order, {"会员积分", 2});
        AddPayment(order, {"新付款", 4});
        AddLine(order, {1, 900, "券A", 2, 6, "消费券", 6, 3});
        second->AddOrders(orders, false);
        second->DeleteCount = 1;
        second->DeleteAmount = 1;
    }
    // Ownership moves to the list and the two pointers are empty from here on, so both totals are
    // filled completely beforehand.
    list.Add(std::move(first));
    list.Add(std::move(second));
    ASSERT_EQ(list.Shifts.size(), 2u);

    EXPECT_EQ(list.OrderCount, 2);
    // Payments and then coupons for each shift: 10.0005 and 5 + 3, then 7 + 2 + 4 and 6.
    EXPECT_DOUBLE_EQ(list.OrderIncome, 10.0005 + 8 + 13 + 6);
    EXPECT_DOUBLE_EQ(list.OtherInoutNet, 100);
    EXPECT_DOUBLE_EQ(list.CashTotal, 110);
    EXPECT_EQ(list.DeleteCount, 3);
    EXPECT_DOUBLE_EQ(list.DeleteAmount, 8.5);
    // Pieces, not lines: 1 + 1 in the first shift and 2 in the second.
    EXPECT_EQ(list.CouponCount, 4);
    EXPECT_EQ(list.CouponSums.Find("券A")->Count, 3);
    EXPECT_DOUBLE_EQ(list.CouponSums.Find("券A")->Amount, 11);
    // The coupons' 8 and 6 are left out, while the 100 of other in/out is included.
    EXPECT_DOUBLE_EQ(list.TotalIncome(), 10.0005 + 13 + 100);

    // fixed names and configured types only with money, every coupon under "消费券", other
    // in/out not merged, new names at the end
    const TFixedTypes types({"现金", "会员积分", "银联卡"});
    // The coupons are 5 + 3 + 6 = 14. Cash stays at 10 without the 100 of other in/out, and 银联卡 is
    // missing because it is configured but took no money.
    EXPECT_EQ(Names(list.MergedPayments(types)),
              "现金=10.000;微信支付=7.000;会员积分=2.000;新付款=4.000;消费券=14.000;");
}

} // namespace
