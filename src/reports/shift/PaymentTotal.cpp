/*
 * Adds up one shift's money from record arrays, then adds several shifts into a day's totals. Each
 * public Add operation passes the once-only check in Begin, then sends its records to a Count
 * helper or sums them itself. The helpers share CashTotal, the lists by payment name and the
 * account summaries in BankSummaries, so one cash record can show up in several figures at once.
 * AddCollectedLater reuses the same helpers without counting operations. TPaymentTotalList copies
 * figures out of a finished total through tables of member pointers, so a total has to be complete
 * before it is added there.
 */
#include "reports/shift/PaymentTotal.h"

#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reports {

namespace {

// Views, not C strings: a name compared with one of these is told apart by its length first
// (most lines are no coupon, most payments no cash), without measuring the constant each time.
constexpr std::string_view kCash = "现金";
constexpr std::string_view kStoredValueCard = "储值卡";
constexpr std::string_view kUnionPay = "银联卡";
constexpr std::string_view kCountCardExchange = "次卡兑换";
constexpr std::string_view kCardTransfer = "老会员转卡";
constexpr std::string_view kCouponLine = "消费券";
constexpr std::string_view kDiscountCoupon = "消费折扣券";

// These codes are compared whole, not tested as bits: a state of 6 matches neither 2 nor 4 and is
// counted as a sale.
constexpr int kLinePresent = 2;
constexpr int kLineReturn = 4;
constexpr int kLineCancelled = 8;

// Built on the first call and kept for the life of the program, so the test for each order
// allocates nothing.
const model::TState &OrderedState()
{
    static const std::unique_ptr<model::TState> state = model::MakeState(2, "预订");
    return *state;
}

// An order without a state has none of the states asked for, so AddOrders takes neither its money
// nor its lines.
bool OrderHasState(const model::TPosOrder &order, const model::TState &state)
{
    const model::TState *own = order.PeekOrderState();
    return own != nullptr && model::StateContains(*own, state);
}

// A line without a state yields 0, which matches none of the codes above and so counts as a sale.
int StateCodeOf(const model::TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state ? state->Code : 0;
}

using model::CloneOf;

// The records of a shift lie scattered on the heap, and a total is bound by waiting for them:
// the loads of an order's lines (and then of their states) are started together, so that their
// misses overlap instead of following one another. Each line is still read once.
void PrefetchLines(const model::TPosOrderDetailArray &lines)
{
    // Two passes are needed because the second must read each line to find its state's address; by
    // then the first pass has already asked for the lines. The prefetch itself tolerates a null
    // state, but the lines must not be null.
    const int count = lines.Count();
    for (int l = 0; l < count; ++l)
        __builtin_prefetch(lines[l]);
    for (int l = 0; l < count; ++l)
        __builtin_prefetch(lines[l]->PeekOrderDetailState());
}

// Line states compare by code: a sale is 1, and any code not named below counts as a sale.

// Appends each entry of `from` into `into` by name (new names at the end).
void MergeInto(TPaymentSumList &into, const TPaymentSumList &from, bool withCount)
{
    // Without withCount the entries are merged with count 0, so only the amounts carry over. Names
    // already present in the target keep their position.
    for (const TPaymentSum &sum : from)
        into.Add(sum.Name, sum.Amount, withCount ? sum.Count : 0);
}

} // namespace

// --- TPaymentSumList ------------------------------------------------------------------------

TPaymentSum &TPaymentSumList::Entry(const std::string &name)
{
    // The index stores positions, not pointers, so it stays right when the vector grows. That
    // holds only while entries are never removed, reordered or renamed. The reference returned
    // lasts until the next new name is appended.
    auto [it, added] = m_index.try_emplace(name, m_items.size());
    if (added) {
        TPaymentSum sum;
        sum.Name = name;
        m_items.push_back(std::move(sum));
    }
    return m_items[it->second];
}

// Never adds an entry, unlike Entry. The pointer goes stale once a later Entry call makes the
// vector grow.
const TPaymentSum *TPaymentSumList::Find(const std::string &name) const
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_items[it->second];
}

// --- TPaymentTotal --------------------------------------------------------------------------

TPaymentTotal::TPaymentTotal(const model::TShiftTable &shift, const IItemLookup *items)
    : ShiftTable(CloneOf(shift))
    , m_items(items)
{}

TPaymentTotal::~TPaymentTotal() = default;

// Each operation owns one bit of m_done: after AddOrders (1) and AddDeposits (2) it is 3, and a
// second AddDeposits finds its bit set and throws before any figure is touched. The bit is set
// before counting starts, so a call that got a null array or failed halfway has used up its run
// too.
void TPaymentTotal::Begin(TOperation operation, const char *name)
{
    if ((m_done & operation) != 0)
        throw std::logic_error(std::string("TPaymentTotal.") + name +
                               " may run only once per shift total");
    m_done |= operation;
}

void TPaymentTotal::BookToBank(int accountBankNum,
                               const std::string &bookCode,
                               int branchNum,
                               int shiftNum,
                               const std::string &bizday,
                               double money)
{
    // Account 0 gets no summary, though the caller has already put the money into its income and
    // list.
    if (accountBankNum == 0)
        return;
    // Count() is read before the new summary is appended, so it is exactly the position that
    // summary will take. The key is the account alone: book, branch, shift and day come from the
    // first record booked to it, and later records add only their money.
    auto [it, added] = m_bankIndex.try_emplace(accountBankNum, BankSummaries.Count());
    model::TShiftTableSummary *summary = nullptr;
    if (added) {
        summary = BankSummaries.Add();
        summary->SystemBookCode = bookCode;
        summary->BranchNum = branchNum;
        summary->ShiftTableNum = shiftNum;
        summary->ShiftTableBizday = bizday;
        summary->AccountBankNum = accountBankNum;
        summary->ShiftTableSummaryMoney = 0.0;
        // The cashier comes from this total's own shift; the record passes none.
        summary->ShiftTableSummaryCashier = ShiftTable->ShiftTableUserName;
    } else {
        summary = BankSummaries[it->second];
    }
    summary->ShiftTableSummaryMoney += money;
}

int TPaymentTotal::ItemSalesIndexOf(int itemNum) const
{
    auto it = m_itemIndex.find(itemNum);
    return it == m_itemIndex.end() ? -1 : it->second;
}

// Keeps one line per item number, with the item data of the first line met. Amount and money
// arrive already signed: a sale of 3 for 30, a return of 1 for 10 and a present of 1 leave amount
// 3 (3 - 1 + 1) and money 20.
void TPaymentTotal::AddItemSale(const model::TPosOrderDetail &line, double amount, double money)
{
    auto [it, added] = m_itemIndex.try_emplace(line.ItemNum, ItemSales.Count());
    model::TPosOrderDetail *sale = nullptr;
    if (added) {
        sale = ItemSales.Add();
        sale->ItemNum = line.ItemNum;
        sale->OrderDetailItem = line.OrderDetailItem;
    } else {
        sale = ItemSales[it->second];
    }
    sale->OrderDetailAmount += amount;
    sale->OrderDetailPaymentMoney += money;
}

// Handles one line of a completed order in two steps: a coupon line first feeds the coupon
// figures, then every line that gets past the item check goes into the return, present or sale
// figures by its state. A coupon line can therefore count in both steps.
void TPaymentTotal::AddOrderLine(const model::TPosOrderDetail &read, bool checkItems)
{
    const int state = StateCodeOf(read);
    const model::TPosOrderDetail *line = &read;
    std::unique_ptr<model::TPosOrderDetail> adjusted;

    if (read.OrderDetailType == kCouponLine) {
        // A cancelled coupon must leave before the sums below, which know only plus and minus and
        // would count it as sold.
        if (state == kLineCancelled)
            return;
        const double sign = state == kLineReturn ? -1.0 : 1.0;
        // Coupons are counted in whole units, cut toward zero: a returned line with amount 2.7
        // takes 2 off CouponCount, while the sale price below still uses the full 2.7.
        const int units = static_cast<int>(std::trunc(read.OrderDetailAmount));
        CouponCount += static_cast<int>(sign) * units;
        // With money 100 and 80 paid, the coupon counts as 80 in the face value, the order income
        // and its CouponSums entry, or as -80 when returned.
        if (read.OrderDetailLotNumber == kDiscountCoupon) {
            // A discount coupon counts at what was paid for it; the order as read keeps its
            // money, the copy carries the counted figure on (into the return lines too).
            adjusted = CloneOf(read);
            adjusted->OrderDetailMoney = adjusted->OrderDetailPaymentMoney;
            line = adjusted.get();
        }
        CouponFaceValue += sign * line->OrderDetailMoney;
        CouponSalePrice += sign * line->OrderDetailOnlinePrice * line->OrderDetailAmount;
        // Coupon money enters OrderIncome but not OrderIncomeExStoredValue, so TotalIncome does
        // not contain it.
        OrderIncome += sign * line->OrderDetailMoney;
        CouponSums.Add(line->OrderDetailItem, sign * line->OrderDetailMoney,
                       static_cast<int>(sign) * units);
    }

    // Comes after the coupon block on purpose: a coupon whose item the look-up does not know still
    // counts as a coupon and is missing only from the figures below. AddOrders has made sure that
    // m_items is set when checkItems is.
    if (checkItems && !m_items->HasItem(line->ItemNum))
        return;

    switch (state) {
    case kLineReturn:
        // Return totals are kept as positive figures; only the item sales get the minus sign.
        ReturnQuantity += line->OrderDetailAmount;
        ReturnAmount += line->OrderDetailPaymentMoney;
        // ReturnLines gets its own copy, so it does not depend on the caller's orders staying
        // alive. A discount coupon hands over the adjusted copy instead of being cloned a second
        // time.
        ReturnLines.Add(adjusted ? std::move(adjusted) : CloneOf(*line));
        line = ReturnLines[ReturnLines.Count() - 1];
        AddItemSale(*line, -line->OrderDetailAmount, -line->OrderDetailPaymentMoney);
        break;
    case kLinePresent:
        // A present with this flag set is left out entirely, from the item sales as well as from
        // the present figures.
        if (line->OrderDetailPolicyPresentFlag)
            break;
        PresentCount += 1;
        PresentAmount += line->OrderDetailPaymentMoney;
        // The item's quantity rises, but its money stays as it was; the line's value shows only in
        // PresentAmount.
        AddItemSale(*line, line->OrderDetailAmount, 0.0);
        break;
    case kLineCancelled:
        break;
    default: // a sale line, and any state the codes above do not name
        AddItemSale(*line, line->OrderDetailAmount, line->OrderDetailPaymentMoney);
        break;
    }
}

void TPaymentTotal::AddOrders(const model::TPosOrderArray &orders, bool checkItems)
{
    // Checked before Begin, so a call refused here does not use up the one run of AddOrders.
    if (checkItems && m_items == nullptr)
        throw std::logic_error("TPaymentTotal.AddOrders checks items without an item look-up");
    Begin(OpOrders, "AddOrders");
    // CashTotal and BankSummaries are deliberately not reset here: other operations add to them
    // too and may already have run.
    OrderCount = 0;
    OrderIncome = 0.0;
    OrderDiscount = 0.0;
    ManagerDiscount = 0.0;
    GrossProfit = 0.0;
    OrderIncomeExStoredValue = 0.0;
    AntiSettleCount = 0;
    AntiSettleAmount = 0.0;
    PresentCount = 0;
    PresentAmount = 0.0;

    const model::TShiftTable &shift = *ShiftTable;
    const int orderCount = orders.Count();
    for (int o = 0; o < orderCount; ++o) {
        const model::TPosOrder &order = *orders[o];
        if (o + 1 < orderCount)
            __builtin_prefetch(orders[o + 1]);
        // Stands before the state test, so these changes are counted for orders in any state,
        // including ones skipped just below.
        if (const model::TInvoiceChangeArray *changes = order.PeekInvoiceChangeArray()) {
            for (int i = 0; i < changes->Count(); ++i) {
                AntiSettleCount += 1;
                AntiSettleAmount += (*changes)[i]->InvoiceChangeMoney;
            }
        }
        // Completed and ordered orders both count with their totals and payments; only completed
        // ones go on to their lines further down.
        const bool completed = OrderHasState(order, model::PosOrderStateCompleted());
        if (!completed && !OrderHasState(order, OrderedState()))
            continue;

        OrderCount += 1;
        OrderDiscount += order.OrderDiscountMoney;
        ManagerDiscount += order.OrderMgrDiscountMoney;
        GrossProfit += order.OrderGrossProfit;
        WalletDeposit += order.OrderCardChange;

        if (const model::TPaymentArray *payments = order.PeekPaymentArray()) {
            for (int p = 0; p < payments->Count(); ++p) {
                const model::TPayment &payment = *(*payments)[p];
                // An order can carry payments taken in another shift. Book, branch, shift number
                // and business day must all match, or the payment is skipped, while the order
                // itself stays counted above.
                if (payment.SystemBookCode != shift.BookCode ||
                    payment.BranchNum != shift.BranchNum ||
                    payment.ShiftTableNum != shift.ShiftTableNum ||
                    payment.ShiftTableBizday != shift.ShiftTableBizday)
                    continue;
                const std::string &name = payment.PaymentPayBy;
                const double money = payment.PaymentMoney;
                if (name == kCash)
                    CashTotal += money;
                const bool storedValue = name == kStoredValueCard;
                if (storedValue)
                    UndebitedAmount += payment.PaymentBalance;
                OrderIncome += money;
                if (!storedValue)
                    OrderIncomeExStoredValue += money;
                // An exchange payment is listed at the order's total: for an order of 100 with
                // payment money 0, the list shows 100 while OrderIncome and the account get 0.
                OrderPayments.Add(name, name == kCountCardExchange ? order.OrderTotalMoney : money);
                BookToBank(payment.AccountBankNum, payment.SystemBookCode, payment.BranchNum,
                           payment.ShiftTableNum, payment.ShiftTableBizday, money);
            }
        }

        if (!completed)
            continue;
        if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray()) {
            PrefetchLines(*lines);
            for (int l = 0; l < lines->Count(); ++l)
                AddOrderLine(*(*lines)[l], checkItems);
        }
    }
}

// DepositMoney and DepositCash are kept apart: a deposit with money 120 and cash 100 raises
// DepositAmount by 120, but DepositIncome, the payment list and the account by 100.
void TPaymentTotal::CountDeposit(const model::TCardDeposit &deposit, bool asOperation)
{
    const std::string &name = deposit.DepositPaymentTypeName;
    if (name == kCash) {
        CashTotal += deposit.DepositCash;
    } else if (asOperation && name == kCardTransfer) {
        CardTransferAmount += deposit.DepositMoney;
        CardTransferCount += 1;
    }
    if (asOperation) {
        DepositCount += 1;
        DepositAmount += deposit.DepositMoney;
    }
    DepositIncome += deposit.DepositCash;
    // A deposit without cash has already been counted above; leaving here keeps a zero entry for
    // its payment name out of the list.
    if (std::fabs(deposit.DepositCash) <= 0.001)
        return;
    DepositPayments.Add(name, deposit.DepositCash);
    BookToBank(deposit.AccountBankNum, deposit.SystemBookCode, deposit.BranchNum, deposit.ShiftTableNum,
               deposit.ShiftTableBizday, deposit.DepositCash);
}

void TPaymentTotal::AddDeposits(const model::TCardDepositArray *deposits)
{
    Begin(OpDeposits, "AddDeposits");
    // If AddCollectedLater had run earlier, this reset would wipe its part of DepositIncome while
    // DepositPayments, CashTotal and the account kept theirs, and the figures would no longer
    // agree.
    DepositCount = 0;
    DepositAmount = 0.0;
    CardTransferAmount = 0.0;
    CardTransferCount = 0;
    DepositIncome = 0.0;
    // Null is not the same as an empty array: both leave the figures at zero, but only null sets
    // the mark.
    if (deposits == nullptr) {
        RemoteReadFailed = true;
        return;
    }
    for (int i = 0; i < deposits->Count(); ++i)
        CountDeposit(*(*deposits)[i], true);
}

void TPaymentTotal::CountRenewal(const model::TRelatCard &renewal, bool asOperation)
{
    const std::string &name = renewal.RelatCardPaymentTypeName;
    const double money = renewal.RelatCardMoney;
    if (name == kCash)
        CashTotal += money;
    if (asOperation)
        RenewalCount += 1;
    RenewalIncome += money;
    // Unlike a deposit, a renewal with no money still creates an entry for its payment name.
    RenewalPayments.Add(name, money);
    BookToBank(renewal.AccountBankNum, renewal.SystemBookCode, renewal.BranchNum, renewal.ShiftTableNum,
               renewal.ShiftTableBizday, money);
}

void TPaymentTotal::AddRenewals(const model::TRelatCardArray *renewals)
{
    Begin(OpRenewals, "AddRenewals");
    RenewalCount = 0;
    RenewalIncome = 0.0;
    if (renewals == nullptr) {
        RemoteReadFailed = true;
        return;
    }
    for (int i = 0; i < renewals->Count(); ++i)
        CountRenewal(*(*renewals)[i], true);
}

void TPaymentTotal::CountOtherInout(const model::TOtherInout &record)
{
    // A set flag means money in, a clear one money out. Paying out 50 in cash gives -50, which
    // lowers the net, CashTotal, the list entry and the account alike.
    const double value = record.OtherInoutFlag ? record.OtherInoutMoney : -record.OtherInoutMoney;
    OtherInoutNet += value;
    if (record.OtherInoutPaymentType == kCash)
        CashTotal += value;
    OtherInoutPayments.Add(record.OtherInoutPaymentType, value);
    BookToBank(record.AccountBankNum, record.SystemBookCode, record.BranchNum, record.OtherInoutShiftTableNum,
               record.OtherInoutBizday, value);
}

void TPaymentTotal::AddOtherInouts(const model::TOtherInoutArray *records)
{
    Begin(OpOtherInouts, "AddOtherInouts");
    OtherInoutNet = 0.0;
    if (records == nullptr) {
        RemoteReadFailed = true;
        return;
    }
    for (int i = 0; i < records->Count(); ++i)
        CountOtherInout(*(*records)[i]);
}

void TPaymentTotal::CountReplaceCard(const model::TReplaceCard &record, bool asOperation)
{
    const std::string &name = record.ReplaceCardPaymentTypeName;
    const double money = record.ReplaceCardMoney;
    if (name == kCash)
        CashTotal += money;
    // Only the count depends on asOperation; the money is booked in full either way.
    if (asOperation)
        ReplaceCount += 1;
    ReplaceIncome += money;
    ReplacePayments.Add(name, money);
    BookToBank(record.AccountBankNum, record.SystemBookCode, record.BranchNum, record.ShiftTableNum,
               record.ShiftTableBizday, money);
}

void TPaymentTotal::AddReplaceCards(const model::TReplaceCardArray *records)
{
    Begin(OpReplaceCards, "AddReplaceCards");
    ReplaceCount = 0;
    ReplaceIncome = 0.0;
    if (records == nullptr)
        return;
    for (int i = 0; i < records->Count(); ++i)
        CountReplaceCard(*(*records)[i], true);
}

void TPaymentTotal::AddCardCoupons(const model::TCustCouponDepositArray *records)
{
    Begin(OpCardCoupons, "AddCardCoupons");
    CardCouponCount = 0;
    CardCouponAmount = 0.0;
    if (records == nullptr)
        return;
    // These records feed only their own count and amount: no cash, no payment list, no account and
    // no part of TotalIncome.
    for (int i = 0; i < records->Count(); ++i) {
        CardCouponCount += 1;
        CardCouponAmount += (*records)[i]->DepositMoney;
    }
}

void TPaymentTotal::CountPaidMemberLog(const model::TVipCardUserLog &log)
{
    const std::string &name = log.VipCardUserPayment;
    const double money = log.VipCardUserMoney;
    if (name == kCash)
        CashTotal += money;
    const std::string &type = log.VipCardUserType;
    // The type picks one of three income and list pairs. A refund ("退款") is added with the sign it
    // was stored with; nothing here turns it negative.
    if (type == "发卡") {
        PaidMemberIssueIncome += money;
        PaidMemberIssuePayments.Add(name, money);
    } else if (type == "次卡购买") {
        CountCardIncome += money;
        CountCardPayments.Add(name, money);
    } else if (type == "续卡" || type == "升级" || type == "退款") {
        PaidMemberRenewIncome += money;
        PaidMemberRenewPayments.Add(name, money);
    } else {
        // Any other type gets no income, no list entry and no account booking.
        return;
    }
    BookToBank(log.AccountBankNum, log.SystemBookCode, log.BranchNum, log.ShiftTableNum, log.ShiftTableBizday, money);
}

void TPaymentTotal::AddPaidMemberLogs(const model::TVipCardUserLogArray *records)
{
    Begin(OpPaidMemberLogs, "AddPaidMemberLogs");
    PaidMemberIssueIncome = 0.0;
    PaidMemberRenewIncome = 0.0;
    CountCardIncome = 0.0;
    if (records == nullptr)
        return;
    for (int i = 0; i < records->Count(); ++i)
        CountPaidMemberLog(*(*records)[i]);
}

void TPaymentTotal::AddCollectedLater(const std::vector<std::shared_ptr<const model::TROComplexType>> &records)
{
    Begin(OpCollectedLater, "AddCollectedLater");
    // The record's run-time type picks the helper. A null pointer or a record of another type
    // fails every cast and is passed over.
    for (const std::shared_ptr<const model::TROComplexType> &one : records) {
        const model::TROComplexType *record = one.get();
        if (const auto *replace = dynamic_cast<const model::TReplaceCard *>(record))
            CountReplaceCard(*replace, false);
        else if (const auto *deposit = dynamic_cast<const model::TCardDeposit *>(record))
            CountDeposit(*deposit, false);
        else if (const auto *renewal = dynamic_cast<const model::TRelatCard *>(record))
            CountRenewal(*renewal, false);
        else if (const auto *log = dynamic_cast<const model::TVipCardUserLog *>(record))
            CountPaidMemberLog(*log);
        else if (const auto *bill = dynamic_cast<const model::TOtherInout *>(record))
            CountOtherInout(*bill);
    }
}

std::vector<TPaymentSum> TPaymentTotal::MergedPayments() const
{
    TPaymentSumList merged;
    // Wallet deposits are added to the cash entry of the sales: cash 80 with WalletDeposit 20 is
    // listed as 100. OrderPayments itself stays unchanged.
    for (const TPaymentSum &sum : OrderPayments)
        merged.Add(sum.Name, sum.Name == kCash ? sum.Amount + WalletDeposit : sum.Amount);
    // Equal names from different lists run together into one entry, while coupons keep their own
    // item names here, unlike in the statistics.
    for (const TPaymentSumList *list :
         {&DepositPayments, &RenewalPayments, &OtherInoutPayments, &ReplacePayments, &CouponSums,
          &PaidMemberIssuePayments, &PaidMemberRenewPayments, &CountCardPayments})
        MergeInto(merged, *list, false);
    return {merged.begin(), merged.end()};
}

bool TPaymentTotal::HasCashOrUnionPay() const
{
    // Each list is judged by itself: cash deposits of 100 and cash paid out of 100 still answer
    // true, although together they come to zero. Within one list, +50 and -50 cancel out.
    for (const TPaymentSumList *list : {&OrderPayments, &DepositPayments, &OtherInoutPayments,
                                        &PaidMemberRenewPayments, &CountCardPayments}) {
        for (std::string_view name : {kCash, kUnionPay}) {
            const TPaymentSum *sum = list->Find(std::string(name));
            if (sum != nullptr && std::fabs(sum->Amount) > 0.001)
                return true;
        }
    }
    return false;
}

// Coupon sums, paid-membership income and count-card income are not part of this total.
double TPaymentTotal::TotalIncome() const
{
    return DepositIncome + OrderIncomeExStoredValue + RenewalIncome + OtherInoutNet + ReplaceIncome;
}

// --- TPaymentTotalList ----------------------------------------------------------------------

namespace {

// Pairs a field of a shift's total with the field of the list that sums it. The type parameter
// keeps counts and amounts in separate tables, since a member pointer fits only one field type.
template <class T>
struct TSummed
{
    T TPaymentTotal::*From;
    T TPaymentTotalList::*To;
};

using TL = TPaymentTotalList;
using TT = TPaymentTotal;

const TSummed<int> kSummedCounts[] = {
    {&TT::DepositCount, &TL::DepositCount},       {&TT::CardTransferCount, &TL::CardTransferCount},
    {&TT::RenewalCount, &TL::RenewalCount},       {&TT::ReplaceCount, &TL::ReplaceCount},
    {&TT::OrderCount, &TL::OrderCount},           {&TT::IssuedCardCount, &TL::IssuedCardCount},
    {&TT::CouponCount, &TL::CouponCount},         {&TT::AntiSettleCount, &TL::AntiSettleCount},
    {&TT::DeleteCount, &TL::DeleteCount},         {&TT::CancelCount, &TL::CancelCount},
    {&TT::PresentCount, &TL::PresentCount},
};

// Add sums only what these tables name: a new figure needs a row here, or in the count table,
// besides its two fields, or the statistics keep showing 0.
const TSummed<double> kSummedAmounts[] = {
    {&TT::DepositAmount, &TL::DepositAmount},
    {&TT::DepositIncome, &TL::DepositIncome},
    {&TT::CardTransferAmount, &TL::CardTransferAmount},
    {&TT::RenewalIncome, &TL::RenewalIncome},
    {&TT::ReplaceIncome, &TL::ReplaceIncome},
    {&TT::OrderIncome, &TL::OrderIncome},
    {&TT::GrossProfit, &TL::GrossProfit},
    {&TT::OrderDiscount, &TL::OrderDiscount},
    {&TT::ManagerDiscount, &TL::ManagerDiscount},
    {&TT::OrderIncomeExStoredValue, &TL::OrderIncomeExStoredValue},
    {&TT::OtherInoutNet, &TL::OtherInoutNet},
    {&TT::ReturnQuantity, &TL::ReturnQuantity},
    {&TT::ReturnAmount, &TL::ReturnAmount},
    {&TT::CouponFaceValue, &TL::CouponFaceValue},
    {&TT::CouponSalePrice, &TL::CouponSalePrice},
    {&TT::CashTotal, &TL::CashTotal},
    {&TT::UndebitedAmount, &TL::UndebitedAmount},
    {&TT::AntiSettleAmount, &TL::AntiSettleAmount},
    {&TT::DeleteAmount, &TL::DeleteAmount},
    {&TT::CancelAmount, &TL::CancelAmount},
    {&TT::PresentAmount, &TL::PresentAmount},
    {&TT::WalletDeposit, &TL::WalletDeposit},
    {&TT::PaidMemberIssueIncome, &TL::PaidMemberIssueIncome},
    {&TT::PaidMemberRenewIncome, &TL::PaidMemberRenewIncome},
    {&TT::CountCardIncome, &TL::CountCardIncome},
};

struct TSummedList
{
    TPaymentSumList TPaymentTotal::*From;
    TPaymentSumList TPaymentTotalList::*To;
    bool WithCount;
};

// Only the coupon list carries counts over; the other lists hold amounts alone.
const TSummedList kSummedLists[] = {
    {&TT::OrderPayments, &TL::OrderPayments, false},
    {&TT::DepositPayments, &TL::DepositPayments, false},
    {&TT::RenewalPayments, &TL::RenewalPayments, false},
    {&TT::OtherInoutPayments, &TL::OtherInoutPayments, false},
    {&TT::ReplacePayments, &TL::ReplacePayments, false},
    {&TT::CouponSums, &TL::CouponSums, true},
    {&TT::PaidMemberIssuePayments, &TL::PaidMemberIssuePayments, false},
    {&TT::PaidMemberRenewPayments, &TL::PaidMemberRenewPayments, false},
    {&TT::CountCardPayments, &TL::CountCardPayments, false},
};

// The order here is the order in which the statistics show these names. Each must match the stored
// payment name byte for byte, or the money lands in a separate entry.
const char *const kFixedStatisticsNames[] = {"现金",     "储值卡",   "银联卡", "支付宝",
                                             "微信支付", "云闪付",   "签单",   "微店结算",
                                             "支票",     "翼支付"};

} // namespace

TPaymentTotalList::TPaymentTotalList() = default;
TPaymentTotalList::~TPaymentTotalList() = default;

void TPaymentTotalList::Add(std::unique_ptr<TPaymentTotal> total)
{
    // Refused before any sum changes, so a failed call leaves the list as it was.
    if (!total)
        throw std::invalid_argument("TPaymentTotalList.Add needs a shift total");
    // The figures are copied at this moment: a record counted into the shift's total afterwards
    // does not reach the sums.
    for (const auto &figure : kSummedCounts)
        this->*figure.To += (*total).*figure.From;
    for (const auto &figure : kSummedAmounts)
        this->*figure.To += (*total).*figure.From;
    for (const auto &list : kSummedLists)
        MergeInto(this->*list.To, (*total).*list.From, list.WithCount);
    Shifts.push_back(std::move(total));
}

std::vector<TPaymentSum> TPaymentTotalList::MergedPayments(const IPaymentTypeNames &types) const
{
    // The fixed and configured names may repeat: money goes to the first entry of a name.
    std::vector<TPaymentSum> merged;
    std::unordered_map<std::string, std::size_t> first;
    auto append = [&](const std::string &name) {
        // try_emplace leaves an existing index alone. If a configured type at position 12 repeats
        // "现金" from position 0, the index stays 0, all the money goes there, and the entry at 12
        // stays at zero and is dropped at the end.
        first.try_emplace(name, merged.size());
        TPaymentSum sum;
        sum.Name = name;
        merged.push_back(std::move(sum));
    };
    auto add = [&](const std::string &name, double amount) {
        auto it = first.find(name);
        if (it == first.end()) {
            append(name);
            // Looked up again because the insert in append may rehash the map and make the old
            // iterator invalid.
            it = first.find(name);
        }
        merged[it->second].Amount += amount;
    };
    // Seeding the names before any money is added fixes the order shown: fixed names, then
    // configured ones, then names met only in the lists.
    for (const char *name : kFixedStatisticsNames)
        append(name);
    for (const std::string &name : types.PaymentTypeNames())
        append(name);
    for (const TPaymentSumList *list :
         {&OrderPayments, &DepositPayments, &RenewalPayments, &ReplacePayments}) {
        for (const TPaymentSum &sum : *list)
            add(sum.Name, sum.Amount);
    }
    const std::string coupons(kCouponLine);
    // All coupons fall into a single entry here, whatever their item names.
    for (const TPaymentSum &sum : CouponSums)
        add(coupons, sum.Amount);
    for (const TPaymentSumList *list :
         {&PaidMemberIssuePayments, &PaidMemberRenewPayments, &CountCardPayments}) {
        for (const TPaymentSum &sum : *list)
            add(sum.Name, sum.Amount);
    }
    std::vector<TPaymentSum> shown;
    shown.reserve(merged.size());
    for (TPaymentSum &sum : merged) {
        // The absolute value keeps negative entries such as -50. The threshold also removes
        // rounding remainders: 0.1 + 0.2 - 0.3 leaves a tiny amount in a double, not an exact
        // zero.
        if (std::fabs(sum.Amount) >= 0.001)
            shown.push_back(std::move(sum));
    }
    return shown;
}

// Works on the summed fields, so it equals the shifts' own totals added up, apart from
// floating-point rounding.
double TPaymentTotalList::TotalIncome() const
{
    return DepositIncome + OrderIncomeExStoredValue + RenewalIncome + OtherInoutNet + ReplaceIncome;
}

} // namespace reports
