/*
 * Exposes a shift's payment totals to the shift report as named fields in ten data sets: one
 * single-row set of totals, six sets of payment sums, and the coupons, sold items and returned
 * lines. The constructor declares the fields and registers the sets, and the getters do their work
 * when they are called, reading the totals and shift or asking the lookups. Totals and lookups are
 * held by reference and must outlive the form. The six payment sets share one privilege check,
 * AmountsShown, while Fill supplies the print time separately as a report variable.
 */
#include "reports/shift/print/RptRetailShiftTable.h"

#include "model/state.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/session/SessionState.h"
#include "reports/shift/print/ShiftPrintLookups.h"
#include "reports/templates/ReportKinds.h"

#include <cstdint>

namespace reports {

namespace {

// Widens to 64 bits so that counts and numbers reach the report as one integer type.
ReportValue IntValue(int value)
{
    return static_cast<std::int64_t>(value);
}

//! "[<state name>]" for a present, returned or cancelled line; empty for a sale.
std::string StateMark(const model::TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    // The mask is 14, so a sale with code 1 gives 1 & 14 = 0 and no mark, while code 4 gives the
    // state's name in brackets. A line without a state is treated like a sale.
    if (state == nullptr || (state->Code & (2 | 4 | 8)) == 0)
        return {};
    return "[" + state->Name + "]";
}

} // namespace

// The merged payments are taken once, here, and serve both the frxsrdtstSum set and the 银联金额
// field, so the two agree. The payment sets receive the privilege check as a callback, while the
// row counts of the last three sets are read from the totals on demand.
TFrmRptRetailShiftTable::TFrmRptRetailShiftTable(const TPaymentTotal &totals,
                                                 IShiftPrintLookups &lookups)
    : PrintForm(kind::ShiftTable)
    , m_totals(totals)
    , m_lookups(lookups)
    , m_merged(totals.MergedPayments())
    , m_total("frxsrdtstPaymentTotal", [] { return 1; })
    , m_sum("frxsrdtstSum", m_merged, [this] { return AmountsShown(); })
    , m_pos("frxdsPOS", totals.OrderPayments, [this] { return AmountsShown(); })
    , m_deposit("frxdsDeposit", totals.DepositPayments, [this] { return AmountsShown(); })
    , m_relat("frxdsRelat", totals.RenewalPayments, [this] { return AmountsShown(); })
    , m_other("frxdsOther", totals.OtherInoutPayments, [this] { return AmountsShown(); })
    , m_replace("frxdsReplace", totals.ReplacePayments, [this] { return AmountsShown(); })
    , m_coupon("frxdsCoupon", [&totals] { return totals.CouponSums.Count(); })
    , m_itemCollect("frxsrdtstItemCollect", [&totals] { return totals.ItemSales.Count(); })
    , m_orderDetail("frxsrdtstOrderDetail", [&totals] { return totals.ReturnLines.Count(); })
{
    DeclareTotals();
    const TPaymentSumList &coupons = totals.CouponSums;
    m_coupon.Field("消费券名称", [&coupons](int row) -> ReportValue { return coupons[row].Name; })
        .Field("消费券总额", [&coupons](int row) -> ReportValue { return coupons[row].Amount; })
        .Field("消费券张数", [&coupons](int row) { return IntValue(coupons[row].Count); });
    const model::TPosOrderDetailArray &sales = totals.ItemSales;
    m_itemCollect
        .Field("商品名称", [&sales](int row) -> ReportValue { return sales[row]->OrderDetailItem; })
        .Field("销售数量", [&sales](int row) -> ReportValue { return sales[row]->OrderDetailAmount; })
        .Field("销售金额",
               [&sales](int row) -> ReportValue { return sales[row]->OrderDetailPaymentMoney; });
    DeclareReturnLines();
    for (IReportDataSet *set : DataSetsInOrder())
        AddDataSet(*set);
}

// The pointers lead to members of this form, so they are valid only as long as the form itself.
// The constructor registers the sets in this order.
std::vector<IReportDataSet *> TFrmRptRetailShiftTable::DataSetsInOrder()
{
    return {&m_total,   &m_sum,    &m_pos,         &m_deposit,    &m_relat, &m_other,
            &m_replace, &m_coupon, &m_itemCollect, &m_orderDetail};
}

// The privilege is looked up on the first call and the answer kept, so all six payment sets show
// or hide their amounts alike within one form. A change of user or rights afterwards has no effect
// on this form; a new one asks again.
bool TFrmRptRetailShiftTable::AmountsShown()
{
    if (!m_amountsShown)
        m_amountsShown = params::Session().HasPrivilege(kPaymentQueryRight, "查询");
    return *m_amountsShown;
}

// Takes the session's clock at the moment of the call, so a repeated Fill moves the print time
// forward. The data sets need nothing from here, since their getters read the totals directly.
void TFrmRptRetailShiftTable::Fill()
{
    Variables().Set(kPrintTimeVariable, params::Session().Now());
}

std::string TFrmRptRetailShiftTable::BuiltInTemplateText() const
{
    return ResourceText(":/reports/shift/ShiftTable.xml");
}

// Declares the single-row set. The getters capture the totals, shift and lookups by reference and
// outlive this method, so they must not capture anything that exists only in its body by
// reference.
void TFrmRptRetailShiftTable::DeclareTotals()
{
    const TPaymentTotal &t = m_totals;
    const model::TShiftTable &s = Shift();
    IShiftPrintLookups &lookups = m_lookups;
    using V = ReportValue;
    // Adapts a getter without arguments to the data set's row-based one; the set has one row, so
    // the row number carries nothing.
    auto field = [this](const char *name, std::function<ReportValue()> value) {
        m_total.Field(name, [value = std::move(value)](int) { return value(); });
    };
    field("收款员", [&s] { return V(s.ShiftTableUserName); });
    field("营业日", [&s] { return V(s.ShiftTableBizday); });
    field("交班编号", [&s] { return IntValue(s.ShiftTableNum); });
    field("营业日期", [&s] { return V(s.ShiftTableBizDate); });
    field("接班时间", [&s] { return V(s.ShiftTableStart); });
    field("交班时间", [&s] { return V(s.ShiftTableEnd); });
    field("操作员代码", [&s] { return V(s.ShiftTableUserCode); });
    field("终端标识号", [&s] { return V(s.ShiftTableTerminalId); });
    // Machine and branch names are not part of the shift record, which holds only their
    // identifiers; the lookups are asked when the field is read, not when it is declared.
    field("收款机名称", [&s, &lookups] { return V(lookups.PosMachineName(s.ShiftTableTerminalId)); });
    field("分店名", [&s, &lookups] { return V(lookups.BranchName(s.BookCode, s.BranchNum)); });
    field("POS单据数", [&t] { return IntValue(t.OrderCount); });
    field("POS单据收入", [&t] { return V(t.OrderIncome); });
    field("POS单据折扣", [&t] { return V(t.OrderDiscount); });
    field("经理折扣", [&t] { return V(t.ManagerDiscount); });
    field("IC卡存款单据数", [&t] { return IntValue(t.DepositCount); });
    field("IC卡存款收入", [&t] { return V(t.DepositIncome); });
    field("IC卡存款金额", [&t] { return V(t.DepositAmount); });
    field("IC卡续卡单据数", [&t] { return IntValue(t.RenewalCount); });
    field("IC卡续卡收入", [&t] { return V(t.RenewalIncome); });
    field("IC卡换卡单据数", [&t] { return IntValue(t.ReplaceCount); });
    field("IC卡换卡收入", [&t] { return V(t.ReplaceIncome); });
    field("合计金额", [&t] { return V(t.TotalIncome()); });
    field("其他收支", [&t] { return V(t.OtherInoutNet); });
    field("消费券张数", [&t] { return IntValue(t.CouponCount); });
    field("消费券面值", [&t] { return V(t.CouponFaceValue); });
    field("消费券售价", [&t] { return V(t.CouponSalePrice); });
    // Cash here includes the money put into wallets: a CashTotal of 500.00 and a WalletDeposit of
    // 20.00 print 520.00. The wallet part is also printed alone under 零钱包存入金额, so the two fields
    // must not be added together.
    field("现金累计", [&t] { return V(t.CashTotal + t.WalletDeposit); });
    field("退货数量", [&t] { return V(t.ReturnQuantity); });
    field("退货金额", [&t] { return V(t.ReturnAmount); });
    // The four log fields take their figures from the lookups, not from the totals. Count and
    // money are separate calls with the same log type, and the type text is the selection key, so
    // it must match the logged text exactly.
    field("删除次数", [&s, &lookups] { return IntValue(lookups.SumShiftPosLogs(s, "删除").Count); });
    field("删除金额", [&s, &lookups] { return V(lookups.SumShiftPosLogs(s, "删除").Money); });
    field("整单取消次数",
          [&s, &lookups] { return IntValue(lookups.SumShiftPosLogs(s, "整单取消").Count); });
    field("整单取消金额", [&s, &lookups] { return V(lookups.SumShiftPosLogs(s, "整单取消").Money); });
    field("未扣款金额", [&t] { return V(t.UndebitedAmount); });
    field("补扣金额", [&s, &lookups] { return V(lookups.ReCardMoney(s)); });
    field("重打标记", [&s] { return V(s.ShiftTableRePrintFlag); });
    field("发卡数量", [&t] { return IntValue(t.IssuedCardCount); });
    field("回收卡数量", [&t] { return IntValue(t.RecycledCardCount); });
    field("实际收款金额", [&s] { return V(s.ShiftTableActualMoney); });
    field("实际收款银联金额", [&s] { return V(s.ShiftTableActualBankMoney); });
    field("远程读取失败标记", [&t] { return V(t.RemoteReadFailed); });
    field("老会员转卡金额", [&t] { return V(t.CardTransferAmount); });
    field("反结账单据数", [&t] { return IntValue(t.AntiSettleCount); });
    field("反结账金额", [&t] { return V(t.AntiSettleAmount); });
    field("优享会员发卡金额", [&t] { return V(t.PaidMemberIssueIncome); });
    field("优享会员续卡金额", [&t] { return V(t.PaidMemberRenewIncome); });
    // Searches the merged payments by the exact payment name and takes the first match. A shift
    // without such a payment prints 0.0, so the field always has a number.
    field("银联金额", [this] {
        for (const TPaymentSum &sum : m_merged)
            if (sum.Name == "银联卡")
                return V(sum.Amount);
        return V(0.0);
    });
    field("赠送次数", [&t] { return IntValue(t.PresentCount); });
    field("赠送金额", [&t] { return V(t.PresentAmount); });
    field("零钱包存入金额", [&t] { return V(t.WalletDeposit); });
    field("卡售券次数", [&t] { return IntValue(t.CardCouponCount); });
    field("卡售券金额", [&t] { return V(t.CardCouponAmount); });
}

// Declares the fields of the returned lines on top of a few small helpers. The getters copy those
// helpers, which keeps them usable after this method has returned; only the line array and the
// lookups are referenced.
void TFrmRptRetailShiftTable::DeclareReturnLines()
{
    const model::TPosOrderDetailArray &lines = m_totals.ReturnLines;
    IShiftPrintLookups &lookups = m_lookups;
    using V = ReportValue;
    // There is no range check: the row must be below ReturnLines.Count(), the count the set was
    // given.
    auto line = [&lines](int row) -> const model::TPosOrderDetail & { return *lines[row]; };
    auto item = [&lookups, line](int row) { return lookups.FindPosItemByNum(line(row).ItemNum); };
    // A line has a variant when its variant number is not 0; null when it has none or the
    // variant is unknown.
    auto variant = [&lookups, line](int row) -> std::shared_ptr<const model::TItemMatrix> {
        const model::TPosOrderDetail &l = line(row);
        if (l.OrderDetailItemMatrixNum == 0)
            return nullptr;
        return lookups.FindItemMatrix(l.ItemNum, l.OrderDetailItemMatrixNum);
    };
    // For fields that exist only on the item: an item the lookups do not find gives an empty text.
    // The result is copied into a string because the found item may be released when this helper
    // returns.
    auto itemText = [item](int row, auto get) -> V {
        const auto found = item(row);
        return found ? std::string(get(*found)) : std::string();
    };
    auto field = [this](const char *name, FieldDataSet::Getter getter) {
        m_orderDetail.Field(name, std::move(getter));
    };
    field("项目名称", [line](int row) {
        return V(line(row).OrderDetailItem + StateMark(line(row)));
    });
    // The suffix depends on the line's type, and the state mark comes last: a 消费券 line named X in
    // a state named 退货 prints "X(消费券)[退货]". A 商品项目 line gets the variant's name only if it has a
    // known variant; otherwise, as for other types, the name stays plain.
    field("多特性商品名称", [line, variant](int row) {
        const model::TPosOrderDetail &l = line(row);
        std::string name = l.OrderDetailItem;
        if (l.OrderDetailType == "消费券")
            name += "(消费券)";
        else if (l.OrderDetailType == "返现金")
            name += "(返现金)";
        else if (l.OrderDetailType == "抵价货物")
            name += "(抵价购物)";
        else if (l.OrderDetailType == "商品项目")
            if (const auto v = variant(row))
                name += "(" + params::FormatItemMatrixName(v.get()) + ")";
        return V(name + StateMark(l));
    });
    field("销售单价", [line](int row) { return V(line(row).OrderDetailPrice); });
    field("标准售价", [line](int row) { return V(line(row).OrderDetailStdPrice); });
    field("数量", [line](int row) { return V(line(row).OrderDetailAmount); });
    field("辅助数量", [line](int row) { return V(line(row).OrderDetailAssistAmount); });
    field("金额", [line](int row) { return V(line(row).OrderDetailMoney); });
    field("附加金额", [line](int row) { return V(line(row).OrderDetailAppendMoney); });
    field("优惠折扣", [line](int row) { return V(line(row).OrderDetailDiscount); });
    field("税金", [line](int row) { return V(line(row).OrderDetailTax); });
    field("实际应收", [line](int row) { return V(line(row).OrderDetailPaymentMoney); });
    field("项目条码", [itemText](int row) {
        return itemText(row, [](const model::TPosItem &i) { return params::GetItemFirstBarcode(i); });
    });
    // A line with a variant number never falls back to the item's own barcode, which would not
    // tell the variants apart; if the variant is unknown, the line's item text is printed. A line
    // without a variant uses the item's first barcode, or the same text if the item is unknown.
    // Unlike 项目条码, an unknown item thus still prints something that identifies the line.
    field("多特性条码", [line, item, variant](int row) {
        const model::TPosOrderDetail &l = line(row);
        if (l.OrderDetailItemMatrixNum != 0) {
            const auto v = variant(row);
            return V(v ? v->ItemMatrixBarCode : l.OrderDetailItem);
        }
        const auto found = item(row);
        return V(found ? params::GetItemFirstBarcode(*found) : l.OrderDetailItem);
    });
    field("项目代码", [itemText](int row) {
        return itemText(row, [](const model::TPosItem &i) { return i.ItemCode; });
    });
    // Follows the same choice as 多特性条码, with codes in place of barcodes: variant number 0 leads to
    // the item's code, another number to the variant's, and a failed lookup to the line's item
    // text.
    field("多特性代码", [line, item, variant](int row) {
        const model::TPosOrderDetail &l = line(row);
        if (l.OrderDetailItemMatrixNum != 0) {
            const auto v = variant(row);
            return V(v ? v->ItemMatrixCode : l.OrderDetailItem);
        }
        const auto found = item(row);
        return V(found ? found->ItemCode : l.OrderDetailItem);
    });
    // Rows count from 0, so the first line prints "1.". The number is a text because of the dot.
    field("序号", [](int row) { return V(std::to_string(row + 1) + "."); });
    field("商品部门", [itemText](int row) {
        return itemText(row, [](const model::TPosItem &i) { return i.ItemDepartment; });
    });
    field("商品规格", [itemText](int row) {
        return itemText(row, [](const model::TPosItem &i) { return i.ItemSpec; });
    });
    field("计量单位", [itemText](int row) {
        return itemText(row, [](const model::TPosItem &i) { return i.ItemUnit; });
    });
    field("商品品牌", [itemText](int row) {
        return itemText(row, [](const model::TPosItem &i) { return i.ItemBrand; });
    });
    // A line without a state prints 0 here and an empty name in 状态名称, so neither getter touches a
    // null state.
    field("状态编号", [line](int row) {
        const model::TState *state = line(row).PeekOrderDetailState();
        return state ? IntValue(state->Code) : IntValue(0);
    });
    field("状态名称", [line](int row) {
        const model::TState *state = line(row).PeekOrderDetailState();
        return V(state ? state->Name : std::string());
    });
    field("备注", [line](int row) { return V(line(row).OrderDetailMemo); });
}

} // namespace reports
