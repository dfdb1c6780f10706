/*
 * Two models lead from an earlier order to a return. ReturnOrderNoModel gets the order's number,
 * typed in or found by stepping through the orders of the active shift, and where the shop type
 * demands it also gets the authoriser. SelectReturnLinesModel works on an order already loaded:
 * Prepare copies its goods lines and prices them for a return, the cashier ticks lines and changes
 * amounts on those copies, and Ok builds a new order from the ticked ones. Prepare has to run
 * before the other calls, because until then there are no lines. The earlier order itself is only
 * read.
 */
#include "sale/returns/ReturnModels.h"

#include "calc/LineMoney.h"
#include "calc/Predicates.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ParamGetters.h"
#include "params/retail/ReasonLists.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "services/posorder.h"

#include <cmath>
#include <utility>

namespace sale {

namespace {

std::string Trimmed(const std::string &text) { return std::string(core::TrimControl(text)); }

constexpr const char *kGoodsLine = "商品项目";

// Compares state codes, not objects. A line without a state is in no state at all, so it counts as
// neither sold nor present.
bool LineIn(const model::TPosOrderDetail &line, const model::TState &state)
{
    const model::TState *own = line.PeekOrderDetailState();
    return own && own->Code == state.Code;
}

// Without sale parameters this is false, and the separate field for the external number is then
// visible.
bool ExtraOrderNoShown()
{
    const auto param = params::GetPosSaleParam();
    return param && param->POSPrintExtraOrderNo;
}

bool IsWeighed(const model::TPosOrderDetail &line)
{
    const model::TPosItem *item = line.PeekPosItem();
    return item && calc::IsWeightItem(*item);
}

} // namespace

// --- the number of the earlier order ---------------------------------------------------------

ReturnOrderNoModel::ReturnOrderNoModel(core::IPrompt &prompt, services::IPOSOrderService *orders)
    : m_prompt(prompt)
    , m_orders(orders)
    , m_list(std::make_unique<model::TPosOrderArray>())
{}

// The constructor's empty list stays when there is no active shift, no order service or no answer,
// so m_list is never null. The position starts on the last order of the list.
void ReturnOrderNoModel::Create()
{
    const std::shared_ptr<const model::TShiftTable> shift = params::Session().ActiveShift();
    if (shift && m_orders)
        if (auto found = m_orders->FindByShiftTableNoDetail(shift->BookCode, shift->BranchNum,
                                                            shift->ShiftTableBizday, shift->ShiftTableNum))
            m_list = std::move(found);
    // Positions count from 1. 0 means before the first order and Count() + 1 after the last;
    // Previous and Next keep to that range.
    m_position = m_list->Count();
}

bool ReturnOrderNoModel::ExtraVisible() const { return !ExtraOrderNoShown(); }

// The position must lie between 1 and the count; the callers check it. With the parameter on, the
// external number takes the main field and the second field stays empty.
void ReturnOrderNoModel::Preset(int position)
{
    const model::TPosOrder &order = *(*m_list)[position - 1];
    if (ExtraOrderNoShown()) {
        m_text = order.OrderExternalNo;
        m_extraNo.clear();
    } else {
        m_text = order.OrderNo;
        m_extraNo = order.OrderExternalNo;
    }
}

// With no orders the position is 0, and both fields keep what they hold.
void ReturnOrderNoModel::Show()
{
    if (m_position > 0)
        Preset(m_position);
}

// Stepping back from the first order lands on 0, which empties the fields and gives the tip.
// Further calls stay at 0, so a single Next shows the first order again.
void ReturnOrderNoModel::Previous()
{
    if (m_position > 0) {
        --m_position;
        if (m_position > 0) {
            Preset(m_position);
            m_tips.clear();
            return;
        }
    }
    m_text.clear();
    m_extraNo.clear();
    m_tips = "无上一张单据";
}

// The counterpart of Previous. With three orders, Next on the third moves to 4 and gives the tip,
// a repeat stays at 4, and Previous then shows the third again.
void ReturnOrderNoModel::Next()
{
    const int count = m_list->Count();
    if (m_position > count) {
        m_text.clear();
        m_tips = "无下一张单据";
        return;
    }
    ++m_position;
    if (m_position > count) {
        m_text.clear();
        m_extraNo.clear();
        m_tips = "无下一张单据";
        return;
    }
    Preset(m_position);
    m_tips.clear();
}

bool ReturnOrderNoModel::AcceptsKey(char key)
{
    return key == '\b' || (key >= '0' && key <= '9') || (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
}

const std::vector<std::string> &ReturnOrderNoModel::TouchKeys()
{
    static const std::vector<std::string> keys = {
        "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Back",             //
        "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",                     //
        "A", "S", "D", "F", "G", "H", "J", "K", "L",                          //
        "Shift", "Z", "X", "C", "V", "B", "N", "M",                           //
        "Space"};
    return keys;
}

// Keys with longer names that stand for no character, such as "Shift", give nullopt, so the caller
// has to handle them itself.
std::optional<char> ReturnOrderNoModel::KeyCharacter(const std::string &key)
{
    if (key == "Back")
        return '\b';
    if (key == "Space")
        return ' ';
    if (key.size() == 1)
        return key[0];
    return std::nullopt;
}

std::string ReturnOrderNoModel::OrderNo() const { return Trimmed(m_text); }

// Checks only that a number was entered; whether such an order exists is not looked up here. The
// authoriser is stored only once the right has been granted.
bool ReturnOrderNoModel::Ok()
{
    if (OrderNo().empty()) {
        m_prompt.message("请输入单据号！");
        return false;
    }
    if (params::Session().PosSystemType() != "水果")
        return true;
    // Fruit shops return only with the right, or a supervisor's authorisation.
    std::string authoriser;
    if (!params::CheckPrivilege("退货", authoriser, "查询"))
        return false;
    m_authoriser = authoriser;
    return true;
}

// --- the lines to return ------------------------------------------------------------------

SelectReturnLinesModel::SelectReturnLinesModel(core::IPrompt &prompt,
                                               ReasonInput inputReason,
                                               const model::TPosOrder &earlier,
                                               std::string lentBy)
    : m_prompt(prompt)
    , m_inputReason(std::move(inputReason))
    , m_earlier(earlier)
    , m_lentBy(std::move(lentBy))
{}

// Rebuilds the copies from the earlier order, so a second call drops all ticks and changed
// amounts.
void SelectReturnLinesModel::Prepare()
{
    m_lines.clear();
    const auto param = params::GetPosSaleParam();
    // The shared discount is not spread over the lines for orders of sale type 10, even with the
    // parameter on.
    const bool share = param && param->EnableDiscountShare && m_earlier.OrderSaleType != 10;
    const model::TPosOrderDetailArray *lines = m_earlier.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (line.OrderDetailType != kGoodsLine)
            continue;
        // The clone comes back under its base type; release and the cast hand its ownership on to
        // the typed pointer.
        auto copy = std::unique_ptr<model::TPosOrderDetail>(static_cast<model::TPosOrderDetail *>(line.Clone().release()));
        // These fields keep the values of the original sale, since price, amount and money are
        // overwritten below. SetQuantity later calculates from the original amount and price, and
        // the original line number survives here although Ok resets OrderDetailNum to 0.
        copy->OrderDetailClientPrice = line.OrderDetailStdPrice;
        copy->OrderDetailOnlinePrice = line.OrderDetailPrice;
        copy->OrderDetailOriAmount = line.OrderDetailAmount;
        copy->OrderDetailOriPaymentMoney = line.OrderDetailPaymentMoney;
        copy->OrderDetailCouponNum = line.OrderDetailNum;
        // The item decides whether the line counts as weighed and supplies the unit for the
        // quantity prompt. Without one the line is treated as not weighed.
        if (const params::TPosItemPtr item = params::FindPosItemByNum(line.ItemNum))
            copy->SetPosItem(std::unique_ptr<model::TPosItem>(static_cast<model::TPosItem *>(item->Clone().release())));
        if (model::TPosOrderKitDetailArray *kits = copy->PeekPosOrderKitDetailList())
            for (int k = 0; k < kits->Count(); ++k)
                (*kits)[k]->OrderKitDetailOriAmount = (*kits)[k]->OrderKitDetailAmount;

        // Present lines go back as negative amounts and money: 2 pieces given become -2. They keep
        // their state in Ok, so the sign alone marks the return.
        if (LineIn(line, model::PosOrderDetailStatePresent())) {
            copy->OrderDetailAmount = -copy->OrderDetailAmount;
            copy->OrderDetailPaymentMoney = -copy->OrderDetailPaymentMoney;
            copy->OrderDetailMoney = -copy->OrderDetailMoney;
            copy->OrderDetailDiscount = -copy->OrderDetailDiscount;
        } else if (LineIn(line, model::PosOrderDetailStateSale())) {
            const double amount = copy->OrderDetailAmount;
            const double shared = copy->OrderDetailShareDiscount;
            // A line without an amount keeps its copied price and money: there is nothing to
            // spread its share over.
            if (share && std::fabs(shared) > 0.0001 && std::fabs(amount) > 0.0001) {
                // Weighed lines take the price from the money paid. Paid 10.00, share 1.00, amount
                // 0.7: 9 / 0.7 gives 12.857, and 12.857 * 0.7 rounds back to 9.00.
                if (IsWeighed(*copy) && params::IsWeighLineRound(*copy)) {
                    const double price =
                        core::RoundMoney("四舍五入", "小数3位", (copy->OrderDetailPaymentMoney - shared) / amount);
                    copy->OrderDetailPrice = copy->OrderDetailStdPrice = price;
                    copy->OrderDetailMoney = copy->OrderDetailPaymentMoney =
                        core::RoundMoney("四舍五入", "分", price * amount);
                    copy->OrderDetailDiscount = 0;
                } else {
                    // Here the money comes first and the price follows from it: 3 pieces at 10.00
                    // with a share of 1.00 give 29.00, hence a price of 9.667.
                    const double money = copy->OrderDetailPrice * amount - shared;
                    copy->OrderDetailMoney = copy->OrderDetailPaymentMoney = money;
                    const double price = core::RoundMoney("四舍五入", "小数3位", money / amount);
                    copy->OrderDetailPrice = copy->OrderDetailStdPrice = price;
                    copy->OrderDetailDiscount = 0;
                    calc::RecalcPosOrderDetail(*copy, true);
                }
            } else if (!share || std::fabs(shared) <= 0.0001) {
                // With no share to spread, the price really charged also becomes the standard
                // price: listed at 10, sold at 8, both are 8.
                copy->OrderDetailPrice = copy->OrderDetailStdPrice = line.OrderDetailPrice;
            }
        }
        m_lines.push_back(std::move(copy));
    }
    // Runs parallel to m_lines, one flag for each line, so both must always be resized together.
    m_checked.assign(m_lines.size(), false);
}

std::vector<SelectReturnLinesModel::Row> SelectReturnLinesModel::Rows() const
{
    std::vector<Row> rows;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const model::TPosOrderDetail &line = *m_lines[i];
        rows.push_back({m_checked[i], params::GetOrderDetailDisplayName(line), core::Format("%.3f", line.OrderDetailAmount),
                        core::Format("%.2f", line.OrderDetailPrice), core::Format("%.2f", line.OrderDetailPaymentMoney)});
    }
    return rows;
}

void SelectReturnLinesModel::SetChecked(std::size_t row, bool checked)
{
    if (row < m_checked.size())
        m_checked[row] = checked;
}

void SelectReturnLinesModel::All() { m_checked.assign(m_lines.size(), true); }

// The limit is the amount of the earlier order, not the present one, so an amount lowered before
// can be raised again. A cancelled prompt or an amount below 0.001 leaves the line as it is.
void SelectReturnLinesModel::ChangeQuantity(std::size_t row)
{
    if (row >= m_lines.size())
        return;
    const model::TPosOrderDetail &line = *m_lines[row];
    const model::TPosItem *item = line.PeekPosItem();
    const std::optional<double> amount =
        m_prompt.inputLimitedQuantity(0, item ? item->ItemUnit.str() : std::string(), line.OrderDetailOriAmount);
    if (!amount || *amount < 0.001)
        return;
    SetQuantity(row, *amount);
}

// The row must be valid; ChangeQuantity checks it. Without discount sharing only the amount
// changes, and the rest is left to the recalculation at the end.
void SelectReturnLinesModel::SetQuantity(std::size_t row, double q)
{
    model::TPosOrderDetail &line = *m_lines[row];
    const auto param = params::GetPosSaleParam();
    if (!param || !param->EnableDiscountShare) {
        line.OrderDetailAmount = q;
    } else {
        line.OrderDetailPolicyPromotionFlag = false;
        line.OrderDetailAmount = q;
        const double ori = line.OrderDetailOriAmount;
        const double base = line.OrderDetailOnlinePrice;
        const double shared = line.OrderDetailShareDiscount;
        // The whole amount goes back, so the whole share is taken off in one step and no cent is
        // lost by rounding per unit: 3 at 10.00 with a share of 1.00 give 29.00 and a price of
        // 9.6667.
        if (std::fabs(q - ori) <= 0.001) {
            double price = 0;
            double money = 0;
            if (IsWeighed(line) && params::IsWeighLineRound(line)) {
                price = core::RoundMoney("四舍五入", "小数4位", (line.OrderDetailPaymentMoney - shared) / ori);
                money = core::RoundMoney("四舍五入", "分", price * ori);
            } else {
                price = core::RoundMoney("四舍五入", "小数4位", (base * ori - shared) / ori);
                money = core::RoundMoney("四舍五入", "分", base * ori - shared);
            }
            line.OrderDetailPrice = line.OrderDetailStdPrice = price;
            line.OrderDetailMoney = line.OrderDetailPaymentMoney = money;
            line.OrderDetailDiscount = 0;
        } else if (std::fabs(ori) > 0.0001) {
            // For a part of the amount, each unit carries its portion of the share, rounded to
            // cents: 1.00 over 3 is 0.33, so 10.00 becomes 9.67. An original amount of zero skips
            // this and keeps the price.
            const double perUnit = shared / ori;
            // A negative share raises the price. Its size is rounded without the sign and then
            // added: -1.00 over 3 gives 10.33.
            const double price = perUnit >= 0 ? base - core::RoundMoney("四舍五入", "分", perUnit)
                                              : base + core::RoundMoney("四舍五入", "分", std::fabs(perUnit));
            line.OrderDetailPrice = line.OrderDetailStdPrice = price;
        }
    }
    calc::RecalcPosOrderDetail(line, true);
}

// Works on clones and sets m_result only at the end, so after a refusal the ticks and amounts are
// still there and Ok can be called again.
bool SelectReturnLinesModel::Ok()
{
    // An authoriser lent by the caller replaces the check of the right, and is entered as auditor
    // on the lines like one found by the check.
    std::string authoriser = m_lentBy;
    if (authoriser.empty() && !params::CheckPrivilege("退货", authoriser, "查询"))
        return false;
    const auto param = params::GetPosSaleParam();
    std::string note;
    if (param && param->CancelItemNeedNote) {
        const std::vector<std::string> reasons = params::ReasonNamesForLabel("前台退货原因");
        std::optional<std::string> given;
        // If reasons are configured, one must come from the callback; without a callback nothing
        // is given and the return stops. Free text is asked for only when the list is empty.
        if (!reasons.empty())
            given = m_inputReason ? m_inputReason("前台退货原因", reasons) : std::nullopt;
        else
            given = m_prompt.inputText("请输入退货说明：", "", false);
        if (!given)
            return false;
        note = *given;
    }
    const bool policyReturns = param && param->CanReturnPolicyItem;
    std::vector<std::unique_ptr<model::TPosOrderDetail>> taken;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_checked[i])
            continue;
        auto line = std::unique_ptr<model::TPosOrderDetail>(
            static_cast<model::TPosOrderDetail *>(m_lines[i]->Clone().release()));
        if (LineIn(*line, model::PosOrderDetailStateSale())) {
            // One ticked promotion line refuses the whole return, not just that line, unless the
            // parameter allows such returns.
            if (!policyReturns
                && (line->OrderDetailPolicyPromotionQuantityFlag || line->OrderDetailPolicyPromotionFlag
                    || line->OrderDetailPolicyPromotionMoneyFlag || line->OrderDetailPolicyPresentFlag)) {
                m_prompt.message(core::Format("促销政策应用商品[%s]不能退货", line->OrderDetailItem));
                return false;
            }
            line->OrderDetailStdPrice = line->OrderDetailPrice;
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
        } else if (!LineIn(*line, model::PosOrderDetailStatePresent())) {
            // A ticked line that was neither sold nor present is left out without a message.
            continue;
        }
        // The line no longer belongs to the earlier order, so its order number and line number are
        // cleared.
        line->OrderNo.clear();
        line->OrderDetailNum = 0;
        if (!authoriser.empty())
            line->OrderDetailAuditor = authoriser;
        if (!note.empty()) {
            // A memo with this marker is kept and the note appended after a comma; any other memo
            // is replaced by the note.
            if (line->OrderDetailMemo.find("次卡兑换商品") != std::string::npos)
                line->OrderDetailMemo += "," + note;
            else
                line->OrderDetailMemo = note;
        }
        taken.push_back(std::move(line));
    }
    // Also reached when lines were ticked but all of them were left out because of their state.
    if (taken.empty()) {
        m_prompt.message("请先勾选需退货的商品！");
        return false;
    }
    // The result starts as a full copy of the earlier order; only its lines are replaced, so the
    // other order fields still hold the earlier values.
    m_result = std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(m_earlier.Clone().release()));
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    for (auto &line : taken)
        lines->Add(std::move(line));
    m_result->SetPosOrderDetailArray(std::move(lines));
    return true;
}

} // namespace sale
