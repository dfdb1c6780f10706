/*
 * Works out what the running shift has sold so far and offers the result to a print form.
 * TShiftTableSum::Fill walks the counted orders and their lines into one summary per item and
 * variant, then sorts them. TFrmRptCurrentShift only declares fields whose getters read that sum
 * when they are called. The form keeps references to the sum and, through it, to the shift, so
 * both must outlive it, and Fill has to run before the fields are read.
 */
#include "reports/shift/print/RptCurrentShift.h"

#include "model/StateOps.h"
#include "model/items.h"
#include "reports/templates/ReportKinds.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace reports {

namespace {

// A mask test, so either bit is enough: code 6 counts, codes 1 and 8 do not. An order without a
// state is left out.
bool Counted(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state != nullptr && (state->Code & (2 | 4)) != 0;
}

} // namespace

TShiftTableSum::TShiftTableSum(const model::TShiftTable &shift)
    : m_shift(shift)
{}

void TShiftTableSum::Fill(const model::TPosOrderArray &orders, const ItemFinder &findItem)
{
    OrderCount = 0;
    OrderTotal = 0.0;
    std::vector<std::unique_ptr<model::TRptItemSaleSummary>> working;
    std::map<std::pair<int, int>, model::TRptItemSaleSummary *> index;
    for (int o = 0; o < orders.Count(); ++o) {
        const model::TPosOrder &order = *orders[o];
        if (!Counted(order))
            continue;
        ++OrderCount;
        // The order's money is added before its lines are looked at, so an order without a line
        // array, or with only skipped lines, still counts. OrderTotal can therefore differ from
        // the sum of the summaries' money.
        OrderTotal += order.OrderPaymentMoney;
        const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
        for (int l = 0; lines && l < lines->Count(); ++l) {
            const model::TPosOrderDetail &line = *(*lines)[l];
            if (line.OrderDetailType == "消费券")
                continue;
            const auto item = findItem(line.ItemNum);
            if (!item)
                continue;
            // Variants of one item stay apart: lines of item 12 with variant numbers 0 and 3 give
            // two summaries.
            const std::pair<int, int> key{line.ItemNum, line.OrderDetailItemMatrixNum};
            model::TRptItemSaleSummary *summary = nullptr;
            if (auto found = index.find(key); found != index.end()) {
                summary = found->second;
            } else {
                auto made = std::make_unique<model::TRptItemSaleSummary>();
                made->ItemNum = line.ItemNum;
                made->ItemMatrixNum = line.OrderDetailItemMatrixNum;
                made->ItemCode = item->ItemCode;
                made->ItemName = item->ItemName;
                made->ItemSpace = item->ItemSpec;
                made->ItemUnit = item->ItemUnit;
                summary = made.get();
                // The index keeps a plain pointer while `working` owns the object. The object
                // lives on the heap, so the pointer stays good when the vector grows.
                index.emplace(key, summary);
                working.push_back(std::move(made));
            }
            const model::TState *state = line.PeekOrderDetailState();
            // Whole codes are compared here, not bits. A line with no state or another code
            // changes no figure, but its summary already exists and may stay at zero. A sale of 5
            // for 50.00 and a return of 2 for 20.00 leave 3 and 30.00.
            switch (state ? state->Code : 0) {
            case 1:
                summary->ItemSaleAmount += line.OrderDetailAmount;
                summary->ItemSaleMoney += line.OrderDetailPaymentMoney;
                break;
            case 4:
                summary->ItemSaleAmount -= line.OrderDetailAmount;
                summary->ItemSaleMoney -= line.OrderDetailPaymentMoney;
                break;
            case 2:
                summary->ItemSaleAmount -= line.OrderDetailAmount;
                summary->ItemSaleMoney += line.OrderDetailPaymentMoney;
                break;
            default:
                break;
            }
        }
    }
    // Quantities 3, 5, 5 with codes A, C, B come out as B, C, A. Variants of one item with equal
    // quantities tie on both tests, and the stable sort keeps them in the order they were first
    // met.
    std::stable_sort(working.begin(), working.end(), [](const auto &a, const auto &b) {
        if (a->ItemSaleAmount != b->ItemSaleAmount)
            return a->ItemSaleAmount > b->ItemSaleAmount;
        return a->ItemCode < b->ItemCode; // std::string compares bytes
    });
    // The previous result is dropped only now, so a repeated Fill replaces the rows instead of
    // appending to them.
    ItemSummaries.Clear();
    for (auto &summary : working)
        ItemSummaries.Add(std::move(summary));
}

TFrmRptCurrentShift::TFrmRptCurrentShift(const TShiftTableSum &sum)
    : PrintForm(kind::CurrentShift)
    , m_sum(sum)
    , m_total("frxsrdtstPaymentTotal", [] { return 1; })
    , m_detail("frxsrdtstDetail", [&sum] { return sum.ItemSummaries.Count(); })
{
    using V = ReportValue;
    const model::TShiftTable &s = sum.Shift();
    // The totals set has a single row, so this adapter drops the row number and lets each getter
    // below be written without it.
    auto total = [this](const char *name, std::function<ReportValue()> value) {
        m_total.Field(name, [value = std::move(value)](int) { return value(); });
    };
    total("收款员", [&s] { return V(s.ShiftTableUserName); });
    total("营业日", [&s] { return V(s.ShiftTableBizday); });
    total("交班编号", [&s] { return V(static_cast<std::int64_t>(s.ShiftTableNum)); });
    total("营业日期", [&s] { return V(s.ShiftTableBizDate); });
    total("接班时间", [&s] { return V(s.ShiftTableStart); });
    total("交班时间", [&s] { return V(s.ShiftTableEnd); });
    total("操作员代码", [&s] { return V(s.ShiftTableUserCode); });
    total("终端标识号", [&s] { return V(s.ShiftTableTerminalId); });
    total("客单数", [&sum] { return V(static_cast<std::int64_t>(sum.OrderCount)); });
    total("营业总额", [&sum] { return V(sum.OrderTotal); });
    // Without any counted order the average is 0 rather than a division by zero; 3 orders
    // totalling 90.00 give 30.00.
    total("平均客单金额", [&sum] {
        if (sum.OrderCount == 0)
            return V(std::int64_t{0});
        return V(sum.OrderTotal / sum.OrderCount);
    });
    const model::TRptItemSaleSummaryArray &items = sum.ItemSummaries;
    m_detail.Field("商品代码", [&items](int row) { return V(items[row]->ItemCode); })
        .Field("商品名称", [&items](int row) { return V(items[row]->ItemName); })
        .Field("商品规格", [&items](int row) { return V(items[row]->ItemSpace); })
        .Field("计量单位", [&items](int row) { return V(items[row]->ItemUnit); })
        .Field("销售数量", [&items](int row) { return V(items[row]->ItemSaleAmount); })
        .Field("销售金额", [&items](int row) { return V(items[row]->ItemSaleMoney); });
    for (IReportDataSet *set : DataSetsInOrder())
        AddDataSet(*set);
}

std::string TFrmRptCurrentShift::BuiltInTemplateText() const
{
    return ResourceText(":/reports/shift/CurrentShift.xml");
}

} // namespace reports
