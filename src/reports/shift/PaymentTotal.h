// The payment totals of a shift: the figures that the close screen, the shift table and the
// business-day statistics show, worked out in memory from the record arrays the services read
// for one shift. Nothing here reads or writes anything; the callers feed the records in.
//
// Counting never changes what it counts: the orders, lines and card records handed in stay as
// they were read (they may still be uploaded or shown). Each Add operation runs once per
// object: the operations start their own figures from zero, so a second call would count
// everything again, and it raises instead.
#pragma once

#include "model/cards.h"
#include "model/sales.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace reports {

//! One named amount of a per-payment-type list.
struct TPaymentSum
{
    double Amount = 0.0;
    std::string Name; //!< payment type name, or coupon name
    int Count = 0;    //!< number of items (the coupon list only)
};

//! A list of named amounts in the order the names were first met; names compare byte for byte.
class TPaymentSumList
{
public:
    //! The entry of the name, appended with amount and count 0 when there is none.
    TPaymentSum &Entry(const std::string &name);
    //! The entry of the name, or null.
    const TPaymentSum *Find(const std::string &name) const;
    void Add(const std::string &name, double amount, int count = 0)
    {
        TPaymentSum &entry = Entry(name);
        entry.Amount += amount;
        entry.Count += count;
    }

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    const TPaymentSum &operator[](int index) const { return m_items.at(index); }
    std::vector<TPaymentSum>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TPaymentSum>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<TPaymentSum> m_items;
    std::unordered_map<std::string, std::size_t> m_index;
};

//! Whether an item is known to the till's item list (the item check of AddOrders).
class IItemLookup
{
public:
    virtual ~IItemLookup() = default;
    virtual bool HasItem(int itemNum) const = 0;
};

//! The configured POS payment type names, in their configured order (the statistics list).
class IPaymentTypeNames
{
public:
    virtual ~IPaymentTypeNames() = default;
    virtual std::vector<std::string> PaymentTypeNames() const = 0;
};

//! The totals of one shift.
class TPaymentTotal
{
public:
    //! Empty totals of a copy of the shift. `items` answers the item check of AddOrders (it
    //! must outlive this object when AddOrders is asked to check items).
    explicit TPaymentTotal(const model::TShiftTable &shift, const IItemLookup *items = nullptr);
    ~TPaymentTotal();
    TPaymentTotal(const TPaymentTotal &) = delete;
    TPaymentTotal &operator=(const TPaymentTotal &) = delete;

    // Fields in their declared order, under the names the printouts read.
    int DepositCount = 0;
    double DepositAmount = 0.0;
    double CardTransferAmount = 0.0;
    int CardTransferCount = 0;
    TPaymentSumList DepositPayments;
    int RenewalCount = 0;
    double RenewalIncome = 0.0;
    TPaymentSumList RenewalPayments;
    TPaymentSumList ReplacePayments;
    int CouponCount = 0;
    double CouponFaceValue = 0.0;
    double CouponSalePrice = 0.0;
    int OrderCount = 0;
    double OrderIncome = 0.0;
    double OrderDiscount = 0.0;
    double ManagerDiscount = 0.0;
    double GrossProfit = 0.0;
    //! The shift these totals belong to (a copy; replaced by the closed record after a close).
    std::unique_ptr<model::TShiftTable> ShiftTable;
    TPaymentSumList OrderPayments;
    TPaymentSumList PaidMemberIssuePayments;
    TPaymentSumList PaidMemberRenewPayments;
    TPaymentSumList CountCardPayments;
    model::TShiftTableSummaryArray BankSummaries;
    double OrderIncomeExStoredValue = 0.0;
    double OtherInoutNet = 0.0;
    TPaymentSumList OtherInoutPayments;
    double CashTotal = 0.0;
    double UndebitedAmount = 0.0;
    double DepositIncome = 0.0;
    int AntiSettleCount = 0;
    double AntiSettleAmount = 0.0;
    double ReturnQuantity = 0.0;
    double ReturnAmount = 0.0;
    model::TPosOrderDetailArray ReturnLines;
    model::TPosOrderDetailArray ItemSales;
    int ReplaceCount = 0;
    double ReplaceIncome = 0.0;
    int IssuedCardCount = 0;
    int RecycledCardCount = 0;
    TPaymentSumList CouponSums;
    bool RemoteReadFailed = false;
    int DeleteCount = 0;
    double DeleteAmount = 0.0;
    int CancelCount = 0;
    double CancelAmount = 0.0;
    int PresentCount = 0;
    double PresentAmount = 0.0;
    double WalletDeposit = 0.0;
    double PaidMemberIssueIncome = 0.0;
    double PaidMemberRenewIncome = 0.0;
    double CountCardIncome = 0.0;
    int CardCouponCount = 0;
    double CardCouponAmount = 0.0;

    //! The shift's sales; the orders must carry their lines for the line figures. With
    //! checkItems, a line whose item the look-up does not know counts in no item figure.
    void AddOrders(const model::TPosOrderArray &orders, bool checkItems);
    //! Null means the source could not be read: RemoteReadFailed.
    void AddDeposits(const model::TCardDepositArray *deposits);
    void AddRenewals(const model::TRelatCardArray *renewals);
    void AddOtherInouts(const model::TOtherInoutArray *records);
    //! Null counts as none.
    void AddReplaceCards(const model::TReplaceCardArray *records);
    //! Null is ignored without a mark.
    void AddCardCoupons(const model::TCustCouponDepositArray *records);
    void AddPaidMemberLogs(const model::TVipCardUserLogArray *records);
    //! Money of records of earlier shifts that came in during this one (what a manager found the
    //! customer paid by hand for an operation the payment service proved unpaid, after its own
    //! shift was closed): each record, as this shift counts it, adds to its kind's income, payment
    //! list and account, and is no operation of this shift (no count). Runs after the other Add
    //! operations, whose figures start from zero.
    void AddCollectedLater(const std::vector<std::shared_ptr<const model::TROComplexType>> &records);

    //! All money per name, the collection list "收款汇总" of the shift (zero entries kept).
    std::vector<TPaymentSum> MergedPayments() const;
    //! Whether the counted cash is asked for at the close: "现金" or "银联卡" carries money in
    //! the sales, deposit, other in/out, paid-membership renewal or count-card list.
    bool HasCashOrUnionPay() const;
    //! The shift's income: deposits, sales other than stored-value cards, renewals, other
    //! in/out and card replacements (the "合计金额" of the shift table and "收入合计").
    double TotalIncome() const;

    //! Index of the item's line in ItemSales, or -1.
    int ItemSalesIndexOf(int itemNum) const;

private:
    enum TOperation : unsigned {
        OpOrders = 1u << 0,
        OpDeposits = 1u << 1,
        OpRenewals = 1u << 2,
        OpOtherInouts = 1u << 3,
        OpReplaceCards = 1u << 4,
        OpCardCoupons = 1u << 5,
        OpPaidMemberLogs = 1u << 6,
        OpCollectedLater = 1u << 7,
    };
    void Begin(TOperation operation, const char *name);
    //! Adds money to the summary of the account (nothing for account 0).
    void BookToBank(int accountBankNum,
                    const std::string &bookCode,
                    int branchNum,
                    int shiftNum,
                    const std::string &bizday,
                    double money);
    void AddOrderLine(const model::TPosOrderDetail &line, bool checkItems);
    //! One record into its kind's figures; `asOperation`: it counts as one of the shift's
    //! operations of its kind (a record of the shift's own, not money collected later).
    void CountDeposit(const model::TCardDeposit &deposit, bool asOperation);
    void CountRenewal(const model::TRelatCard &renewal, bool asOperation);
    void CountOtherInout(const model::TOtherInout &record);
    void CountReplaceCard(const model::TReplaceCard &record, bool asOperation);
    void CountPaidMemberLog(const model::TVipCardUserLog &log);
    void AddItemSale(const model::TPosOrderDetail &line, double amount, double money);

    const IItemLookup *m_items;
    unsigned m_done = 0;
    std::unordered_map<int, int> m_bankIndex;
    std::unordered_map<int, int> m_itemIndex;
};

//! The totals of several shifts added up (the business-day statistics).
class TPaymentTotalList
{
public:
    TPaymentTotalList();
    ~TPaymentTotalList();
    TPaymentTotalList(const TPaymentTotalList &) = delete;
    TPaymentTotalList &operator=(const TPaymentTotalList &) = delete;

    std::vector<std::unique_ptr<TPaymentTotal>> Shifts;

    int DepositCount = 0;
    double DepositAmount = 0.0;
    double DepositIncome = 0.0;
    double CardTransferAmount = 0.0;
    int CardTransferCount = 0;
    int RenewalCount = 0;
    double RenewalIncome = 0.0;
    int ReplaceCount = 0;
    double ReplaceIncome = 0.0;
    int OrderCount = 0;
    double OrderIncome = 0.0;
    double GrossProfit = 0.0;
    double OrderDiscount = 0.0;
    double ManagerDiscount = 0.0;
    double OrderIncomeExStoredValue = 0.0;
    double OtherInoutNet = 0.0;
    int IssuedCardCount = 0;
    double ReturnQuantity = 0.0;
    double ReturnAmount = 0.0;
    int CouponCount = 0;
    double CouponFaceValue = 0.0;
    double CouponSalePrice = 0.0;
    double CashTotal = 0.0;
    double UndebitedAmount = 0.0;
    int AntiSettleCount = 0;
    double AntiSettleAmount = 0.0;
    int DeleteCount = 0;
    double DeleteAmount = 0.0;
    int CancelCount = 0;
    double CancelAmount = 0.0;
    int PresentCount = 0;
    double PresentAmount = 0.0;
    double WalletDeposit = 0.0;
    double PaidMemberIssueIncome = 0.0;
    double PaidMemberRenewIncome = 0.0;
    double CountCardIncome = 0.0;

    TPaymentSumList OrderPayments;
    TPaymentSumList DepositPayments;
    TPaymentSumList RenewalPayments;
    TPaymentSumList ReplacePayments;
    TPaymentSumList PaidMemberIssuePayments;
    TPaymentSumList PaidMemberRenewPayments;
    TPaymentSumList CountCardPayments;
    TPaymentSumList OtherInoutPayments;
    TPaymentSumList CouponSums;

    //! Takes the shift's totals and adds them in.
    void Add(std::unique_ptr<TPaymentTotal> total);
    //! The statistics' "收款汇总": the ten fixed names and the configured types, then every
    //! list but other in/out merged (coupons under "消费券"); entries below 0.001 dropped.
    std::vector<TPaymentSum> MergedPayments(const IPaymentTypeNames &types) const;
    //! The same income total as a shift's TotalIncome.
    double TotalIncome() const;
};

} // namespace reports
