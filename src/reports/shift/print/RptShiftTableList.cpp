/*
 * Turns a list of shift totals into the data sets of the business-day form. The constructor merges
 * the payments through the look-ups, declares the fields of the one-row day set and of the
 * per-shift set, and registers all five sets with the base form. The getters keep references to
 * the list and the look-ups and run when a template reads a value, so both must outlive the form.
 * Fill adds the print time, which no data set carries.
 */
#include "reports/shift/print/RptShiftTableList.h"

#include "core/FormatFloat.h"
#include "params/session/SessionState.h"
#include "reports/shift/print/RptRetailShiftTable.h"
#include "reports/shift/print/ShiftPrintLookups.h"
#include "reports/templates/ReportKinds.h"

#include <cstdint>

namespace reports {

namespace {

// Counts leave as integers, whereas MoneyValue hands over finished text.
ReportValue CountValue(int value)
{
    return static_cast<std::int64_t>(value);
}

// Two decimals and no thousands separator: 1234.5 becomes "1234.50".
ReportValue MoneyValue(double value)
{
    return core::FormatFloat("0.00", value);
}

} // namespace

// The merged payments are computed once here and kept in m_merged, while the other sets read the
// caller's list afresh at each access. A list changed after this point would therefore show new
// totals beside old merged payments. The null passed to the three payment sets means they have no
// "新金额" field.
TFrmRptShiftTableList::TFrmRptShiftTableList(const TPaymentTotalList &list,
                                             IShiftPrintLookups &lookups,
                                             std::string branchText,
                                             std::string bizdayText)
    : PrintForm(kind::BizdayTotals)
    , m_list(list)
    , m_lookups(lookups)
    , m_branchText(std::move(branchText))
    , m_bizdayText(std::move(bizdayText))
    , m_merged(list.MergedPayments(lookups))
    , m_total("frxdsTotal", [] { return 1; })
    , m_shifts("frxdsShiftTable", [&list] { return static_cast<int>(list.Shifts.size()); })
    , m_sum("frxsrdtstSum", m_merged, nullptr)
    , m_depositSum("frxsrdtstDepositSum", list.DepositPayments, nullptr)
    , m_posSum("frxsrdtstPOSSum", list.OrderPayments, nullptr)
{
    DeclareTotal();
    DeclareShifts();
    // Registration follows DataSetsInOrder, so a new set has to be added there to reach the
    // template at all.
    for (IReportDataSet *set : DataSetsInOrder())
        AddDataSet(*set);
}

// The pointers lead to members of the form and are valid only while it lives.
std::vector<IReportDataSet *> TFrmRptShiftTableList::DataSetsInOrder()
{
    return {&m_total, &m_shifts, &m_sum, &m_depositSum, &m_posSum};
}

// Takes the session's clock at the call, not at construction, so it has to run shortly before the
// report is printed.
void TFrmRptShiftTableList::Fill()
{
    Variables().Set(kPrintTimeVariable, params::Session().Now());
}

std::string TFrmRptShiftTableList::BuiltInTemplateText() const
{
    return ResourceText(":/reports/shift/ShiftTableList.xml");
}

void TFrmRptShiftTableList::DeclareTotal()
{
    // The getters capture this local reference by reference. That binds them to the list itself
    // and not to the local name, so they stay valid after this method returns.
    const TPaymentTotalList &l = m_list;
    using V = ReportValue;
    // The set has a single row, so the wrapper drops the row number and the getters below need no
    // argument.
    auto field = [this](const char *name, std::function<ReportValue()> value) {
        m_total.Field(name, [value = std::move(value)](int) { return value(); });
    };
    field("总单据数", [&l] { return CountValue(l.OrderCount); });
    // The same count as the field above, but as text: for 5 orders one gives the number 5 and the
    // other the string "5".
    field("POS单据数", [&l] { return V(std::to_string(l.OrderCount)); });
    field("总单据收入", [&l] { return MoneyValue(l.OrderIncome); });
    field("POS单据收入", [&l] { return MoneyValue(l.OrderIncome); });
    field("总存款单据数", [&l] { return CountValue(l.DepositCount); });
    field("总存款收入", [&l] { return MoneyValue(l.DepositIncome); });
    field("总续卡单据数", [&l] { return CountValue(l.RenewalCount); });
    field("总续卡收入", [&l] { return MoneyValue(l.RenewalIncome); });
    field("总换卡单据数", [&l] { return CountValue(l.ReplaceCount); });
    field("总换卡收入", [&l] { return MoneyValue(l.ReplaceIncome); });
    field("收入合计", [&l] { return MoneyValue(l.TotalIncome()); });
    field("分店", [this] { return V(m_branchText); });
    field("营业日", [this] { return V(m_bizdayText); });
    // The user is asked for when the template reads the field; with nobody logged in the text is
    // empty.
    field("打印人", [] {
        const auto user = params::Session().ActiveUser();
        return V(user ? user->AppUserName : std::string());
    });
    // Both discounts together: 10.00 on orders and 5.50 by the manager give "15.50". The per-shift
    // "折扣" holds the order discount alone, so its counterpart there is "折扣" plus "经理折扣".
    field("总折扣", [&l] { return MoneyValue(l.OrderDiscount + l.ManagerDiscount); });
    field("总经理折扣", [&l] { return MoneyValue(l.ManagerDiscount); });
    field("其他收支", [&l] { return MoneyValue(l.OtherInoutNet); });
    field("消费券张数", [&l] { return V(std::to_string(l.CouponCount)); });
    field("消费券面值", [&l] { return MoneyValue(l.CouponFaceValue); });
    field("总现金累计", [&l] { return MoneyValue(l.CashTotal); });
    field("总发卡数量", [&l] { return CountValue(l.IssuedCardCount); });
    field("反结账单据数", [&l] { return CountValue(l.AntiSettleCount); });
    // This amount and the others passed straight to V go out unformatted, so the two decimals of
    // MoneyValue are not applied to them here.
    field("反结账金额", [&l] { return V(l.AntiSettleAmount); });
    field("删除次数", [&l] { return CountValue(l.DeleteCount); });
    field("删除金额", [&l] { return V(l.DeleteAmount); });
    field("整单取消次数", [&l] { return CountValue(l.CancelCount); });
    field("整单取消金额", [&l] { return V(l.CancelAmount); });
    field("赠送次数", [&l] { return CountValue(l.PresentCount); });
    field("赠送金额", [&l] { return V(l.PresentAmount); });
    field("零钱包存入金额", [&l] { return V(l.WalletDeposit); });
}

void TFrmRptShiftTableList::DeclareShifts()
{
    const auto &shifts = m_list.Shifts;
    IShiftPrintLookups &lookups = m_lookups;
    using V = ReportValue;
    // Each getter holds its own copy of this helper, which in turn refers to the caller's list.
    // The cast turns a negative row into a very large index, so at() rejects it like a row past
    // the end. The entries themselves must not be null.
    auto at = [&shifts](int row) -> const TPaymentTotal & {
        return *shifts.at(static_cast<std::size_t>(row));
    };
    auto field = [this](const char *name, FieldDataSet::Getter getter) {
        m_shifts.Field(name, std::move(getter));
    };
    field("单据数", [at](int row) { return CountValue(at(row).OrderCount); });
    field("单据收入", [at](int row) { return MoneyValue(at(row).OrderIncome); });
    field("存款单据数", [at](int row) { return CountValue(at(row).DepositCount); });
    field("存款收入", [at](int row) { return MoneyValue(at(row).DepositIncome); });
    field("续卡单据数", [at](int row) { return CountValue(at(row).RenewalCount); });
    field("续卡收入", [at](int row) { return MoneyValue(at(row).RenewalIncome); });
    field("换卡单据数", [at](int row) { return CountValue(at(row).ReplaceCount); });
    field("换卡收入", [at](int row) { return MoneyValue(at(row).ReplaceIncome); });
    // The same income as the day's total, so that the rows add up to it.
    field("收入合计", [at](int row) { return MoneyValue(at(row).TotalIncome()); });
    field("收营员", [at](int row) { return V(at(row).ShiftTable->ShiftTableUserName); });
    // Business day and shift number joined by a hyphen, so shift 2 ends in "-2". The day set's
    // field of the same name shows the caller's text instead.
    field("营业日", [at](int row) {
        const model::TShiftTable &s = *at(row).ShiftTable;
        return V(s.ShiftTableBizday + "-" + std::to_string(s.ShiftTableNum));
    });
    field("折扣", [at](int row) { return MoneyValue(at(row).OrderDiscount); });
    field("其他收支", [at](int row) { return MoneyValue(at(row).OtherInoutNet); });
    field("消费券张数", [at](int row) { return CountValue(at(row).CouponCount); });
    field("消费券面值", [at](int row) { return V(at(row).CouponFaceValue); });
    field("经理折扣", [at](int row) { return V(at(row).ManagerDiscount); });
    // The branch is looked up again at each read of each row, and an exception from the look-up
    // passes through the getter.
    field("分店名", [at, &lookups](int row) {
        const model::TShiftTable &s = *at(row).ShiftTable;
        return V(lookups.BranchName(s.BookCode, s.BranchNum));
    });
    field("现金累计", [at](int row) { return V(at(row).CashTotal); });
    field("退货数量", [at](int row) { return V(at(row).ReturnQuantity); });
    field("退货金额", [at](int row) { return V(at(row).ReturnAmount); });
    // Wrapped in std::string so that the value is built from text and not from a character
    // pointer.
    field("交班标记", [at](int row) {
        return V(std::string(at(row).ShiftTable->ShiftTableClosed ? "已交班" : "未交班"));
    });
}

} // namespace reports
