#include "cards/timescard/TimesCardConsumptionModel.h"

#include "calc/Apportion.h"
#include "calc/OrderTotals.h"
#include "calc/coupons/CouponItemLines.h"
#include "calc/items/SaleStock.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "services/jsonrpc/HttpPost.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"
#include "services/rpc/MemberRpcService.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace cards {

namespace {

constexpr double kQuantityTolerance = 0.0001;
constexpr double kNothingChosen = 0.001;
constexpr double kZeroPrice = 0.0001;
constexpr const char *kExchangeLine = "次卡兑换";

std::vector<std::int64_t> CardNums(const std::string &text)
{
    std::vector<std::int64_t> nums;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (const std::int64_t n = std::strtoll(part.c_str(), nullptr, 10); n != 0)
            nums.push_back(n);
    return nums;
}

//! The till's traffic items (kept for the sale screen) hold the item, or that grade of it.
bool InTrafficItems(int itemNum, std::int64_t gradeNum)
{
    const auto traffic = params::GetCachePosTrafficItems();
    if (!traffic || traffic->Count() == 0)
        return false;
    return gradeNum != 0 ? params::PosItemListContainsGrade(traffic.get(), itemNum, gradeNum)
                         : params::PosItemListContains(traffic.get(), itemNum);
}

bool Unsellable(const model::TPosItem &item)
{
    return item.ItemDelTag || item.ItemEliminativeFlag || item.ItemType == 9 || item.ItemType == 11;
}

bool ZeroPriceRefused(const model::TPosItem &item, std::int64_t gradeNum)
{
    const auto sale = params::GetPosSaleParam();
    return params::GetItemLevelPrice(item, 1, gradeNum) < kZeroPrice && !(sale && sale->CanSaleZeroPriceItem);
}

bool OutOfStock(const model::TPosItem &item)
{
    return params::ItemNeedsStockToSell(item) && calc::GetItemSaleStock(item) <= 0;
}

int WholeTimes(double quantity)
{
    return static_cast<int>(std::trunc(quantity));
}

} // namespace

TimesCardConsumptionModel::TimesCardConsumptionModel(TimesCardConsumptionParts parts,
                                                     services::json::TExchangeCardDTO card)
    : m_parts(std::move(parts))
    , m_card(std::move(card))
{
    const bool skipTraffic = m_parts.ExcludeTrafficItems;
    std::vector<TimesCardGoodsRow> gradeRows;
    for (const std::int64_t gradeNum : CardNums(m_card.ItemGradeNums)) {
        std::shared_ptr<const model::TPosItemGrade> grade =
            m_parts.ReadPosItemGrade ? m_parts.ReadPosItemGrade(gradeNum) : nullptr;
        if (!grade || (skipTraffic && InTrafficItems(grade->ItemNum, gradeNum)))
            continue;
        const auto item = params::FindCachedPosItemByNum(grade->ItemNum);
        if (!item || item->ItemDelTag || item->ItemEliminativeFlag || ZeroPriceRefused(*item, gradeNum)
            || OutOfStock(*item))
            continue;
        const auto branchGrade = params::FindBranchItemGrade(item->ItemNum, gradeNum);
        if (params::IsGradeSaleCeased(*item, *grade, branchGrade.get()))
            continue;
        gradeRows.push_back({std::shared_ptr<const model::TPosItem>(model::CloneOf(*item)), grade});
    }
    for (const std::int64_t itemNum : CardNums(m_card.ItemNums)) {
        const auto item = params::FindCachedPosItemByNum(static_cast<int>(itemNum));
        if (!item || Unsellable(*item) || (skipTraffic && InTrafficItems(item->ItemNum, 0)))
            continue;
        if (params::IsItemSaleCeased(*item) || ZeroPriceRefused(*item, 0) || OutOfStock(*item))
            continue;
        m_rows.push_back({std::shared_ptr<const model::TPosItem>(model::CloneOf(*item)), nullptr});
    }
    for (TimesCardGoodsRow &row : gradeRows)
        m_rows.push_back(std::move(row));
}

std::vector<std::string> TimesCardConsumptionModel::RowCells(std::size_t row) const
{
    const TimesCardGoodsRow &r = m_rows.at(row);
    const model::TPosItem &item = *r.Item;
    const std::int64_t gradeNum = r.Grade ? r.Grade->ItemGradeNum : 0;
    const double price = params::GetItemLevelPrice(item, 1, gradeNum);
    const std::string unit = params::GetItemUnitName(item);
    const std::string priceText = m_parts.JinPrice && unit == "公斤"
                                      ? core::FormatFloat("0.00", price / 2) + "/" + m_parts.JinUnit
                                      : core::FormatFloat("0.00", price) + "/" + unit;
    const std::string quantity = r.QuantityValid ? core::FormatFloat("0", r.Quantity) : std::string();
    if (r.Grade)
        return {r.Grade->ItemGradeName, r.Grade->ItemGradeCode, r.Grade->ItemGradeBarcode, priceText, quantity};
    return {item.ItemName, item.ItemCode, params::GetItemFirstBarcode(item), priceText, quantity};
}

int TimesCardConsumptionModel::Selectable() const
{
    int selectable = m_card.BalanceTime;
    const int limit = m_card.DayExchangeTimeLimit;
    if (limit > 0 && limit < selectable)
        selectable = limit;
    if (limit > 0 && m_card.ExchangeDayTime > 0)
        selectable = std::min(selectable, limit - m_card.ExchangeDayTime);
    return selectable;
}

std::string TimesCardConsumptionModel::Label() const
{
    std::string label = "[" + m_card.CardTypeName + "][" + std::to_string(m_card.BalanceTime) + "/"
                        + std::to_string(m_card.InitTime) + "]:(可选数量 " + std::to_string(Selectable());
    if (!m_clicked)
        return label + ",已选 0)";
    double chosen = 0;
    for (const TimesCardGoodsRow &r : m_rows)
        chosen += r.Quantity;
    return label + ",已选" + core::FormatFloat("0", chosen) + ")";
}

void TimesCardConsumptionModel::ClickQuantity(std::size_t row)
{
    TimesCardGoodsRow &r = m_rows.at(row);
    if (const auto value = m_parts.Prompt->inputWholeNumber(r.QuantityValid ? r.Quantity : 0, "数量"))
        SetQuantity(row, *value);
    m_clicked = true;
}

void TimesCardConsumptionModel::SetQuantity(std::size_t row, double quantity)
{
    TimesCardGoodsRow &r = m_rows.at(row);
    r.Quantity = quantity;
    r.QuantityValid = true;
    m_clicked = true;
}

std::unique_ptr<model::TPosOrderDetailArray> TimesCardConsumptionModel::BuildLines(int &times)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    times = 0;
    double total = 0;
    for (const TimesCardGoodsRow &r : m_rows) {
        const model::TPosItem &item = *r.Item;
        if (auto why = calc::coupons::CheckCouponItemSale(item, r.Grade.get(), true)) {
            prompt.message(*why);
            return nullptr;
        }
        if (!r.QuantityValid) {
            prompt.message(core::Format("商品[%s]数量输入不合法！", r.Grade ? r.Grade->ItemGradeName : item.ItemName));
            return nullptr;
        }
        const double quantity = r.Quantity;
        if (quantity <= kQuantityTolerance)
            continue;
        const int limit = r.Grade ? m_card.GradeLimit(r.Grade->ItemGradeNum) : m_card.ItemLimit(item.ItemNum);
        if (limit >= 0 && quantity - limit > kQuantityTolerance) {
            prompt.message(core::Format("商品[%s]已到达商品剩余可兑次数上限！", r.Grade ? r.Grade->ItemGradeName : item.ItemName));
            return nullptr;
        }
        lines->Add(calc::coupons::BuildExchangeCardItemLine(item, quantity, r.Grade.get()));
        total += quantity;
        times += WholeTimes(quantity);
    }
    if (total < kNothingChosen) {
        prompt.message("选择商品请输入对应的数量！");
        return nullptr;
    }
    if (lines->Count() == 0) {
        prompt.message("请选择对应商品！");
        return nullptr;
    }
    const int minimum = m_card.SingleExchangeMinimumTime;
    const int left = m_card.BalanceTime;
    if (minimum > 0) {
        if (minimum < left && total < minimum) {
            prompt.message(core::Format("兑换数量需要大于最低兑换次数: %d！", minimum));
            return nullptr;
        }
        if (left < minimum && total < Selectable()) {
            prompt.message("剩余兑换次数小于最低消费次数，需要一次兑完");
            return nullptr;
        }
    }
    if (!prompt.confirm(core::Format("次卡[%s]确定兑换%.f次吗", m_card.CardTypeName, total)))
        return nullptr;
    return lines;
}

bool TimesCardConsumptionModel::Ok()
{
    if (m_settled)
        return true;
    if (m_deducted)
        return SettleAndFinish();
    int times = 0;
    auto lines = BuildLines(times);
    if (!lines)
        return false;
    params::ISessionState &session = *m_parts.Session;
    const auto user = session.ActiveUser();
    if (!m_order) {
        auto order = std::make_unique<model::TPosOrder>();
        const auto sale = params::GetPosSaleParam();
        if (user && sale && sale->OperatorAsDefaultSaleman) {
            order->OrderSoldBy = user->AppUserName;
            order->EmployeeNum = user->AppUserNum;
        }
        order->StorehouseNum = m_parts.StorehouseNum;
        order->OrderDate = m_parts.Clock->Now();
        order->OrderOperator = user ? user->AppUserName : std::string();
        if (const auto shift = session.ActiveShift()) {
            order->ShiftTableNum = shift->ShiftTableNum;
            order->ShiftTableBizDay = shift->ShiftTableBizday;
        }
        order->SystemBookCode = session.BookCode();
        order->BranchNum = session.BranchNum();
        order->OrderFlag = false;
        order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
        order->OrderMachine = m_parts.MachineId;
        m_order = std::move(order);
    }
    m_order->SetPosOrderDetailArray(model::CloneOf(*lines));
    try {
        if (m_order->OrderNo.empty())
            m_order = m_parts.Orders->SaveOrUpdate(m_order.get());
    } catch (const std::exception &e) {
        m_parts.Prompt->systemBox("错误", core::Format("支付失败：%s", e.what()), core::SystemIcon::Error);
        return false;
    }

    auto request = std::make_unique<services::json::TExchangeCardConsumeSaveDTO>();
    request->ShiftTableBizday = m_order->ShiftTableBizDay;
    request->ShiftTableNum = std::to_string(m_order->ShiftTableNum);
    request->CardId = m_card.CardId;
    request->RelationOrderNo = m_order->OrderNo;
    request->StorehouseNum = m_order->StorehouseNum;
    request->BranchNum = m_order->BranchNum;
    request->Times = times;
    request->Paycode = m_card.Paycode;
    request->Operator = m_order->OrderOperator;
    request->CardTypeName = m_card.CardTypeName;
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        services::json::TExchangeCardItemNumExchangeSaveDTO goods;
        goods.ItemAmount = line.OrderDetailAmount;
        goods.ItemPrice = line.OrderDetailPrice;
        goods.ItemNum = line.ItemNum;
        goods.ItemGradeNum = line.ItemGradeNum;
        goods.DetailTimes = WholeTimes(line.OrderDetailAmount);
        goods.ItemName = line.OrderDetailItem;
        request->ItemNumExchange.push_back(std::move(goods));
    }
    m_request = std::move(request);
    if (!Deduct())
        return false;
    Complete();
    return SettleAndFinish();
}

bool TimesCardConsumptionModel::Deduct()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    const std::string &book = m_parts.Session->BookCode();
    std::string message;
    try {
        if (auto reply = m_parts.Member->SaveExchangeCardConsume(book, *m_request)) {
            m_reply = std::move(*reply);
            m_split = m_reply->SellPriceSplitMoney;
            m_deducted = true;
            return true;
        }
        // a reply without the deduction's record proves nothing: the centre is asked
        message = "会员中心未返回兑换记录";
        core::LogError("次卡兑换失败：" + message);
    } catch (const std::exception &e) {
        message = e.what();
        core::LogError("次卡兑换失败：" + message);
        if (services::FailureOutcome(e) == services::EPeerOutcome::Refused) {
            VoidOrder("次卡兑换失败，系统自动取消");
            prompt.message("次卡兑换失败：" + message);
            return false;
        }
    }
    {
        // The outcome is unknown: the centre's records of the order tell.
        std::optional<std::vector<services::json::TExchangeCardConsumeReponse>> found;
        try {
            found = m_parts.Member->FindExchangeCardConsumes(book, m_order->OrderNo);
        } catch (const std::exception &again) {
            // Unknown whether the centre deducted: the order is kept, so that nothing is
            // voided that the centre may have booked; the next OK asks again.
            core::LogError(std::string("次卡兑换申述失败：") + again.what());
            prompt.message("次卡兑换超时失败：" + message);
            return false;
        }
        const std::size_t count = found ? found->size() : 0;
        if (count < 1) {
            VoidOrder("次卡兑换失败，系统自动取消");
            prompt.message("次卡兑换超时失败：" + message);
            return false;
        }
        core::LogInfo("次卡兑换申述成功，查询对应的单据数量:" + std::to_string(count));
        m_reply.reset();
        m_split = found->front().SellPriceSplitMoney;
        m_deducted = true;
        return true;
    }
}

void TimesCardConsumptionModel::VoidOrder(const std::string &memo)
{
    if (!m_order)
        return;
    const auto user = m_parts.Session->ActiveUser();
    try {
        m_order->GetPaymentArray()->Clear();
        m_order->OrderPayee = user ? user->AppUserName : std::string();
        m_order->OrderMemo = memo;
        m_parts.Orders->DoVoid(m_order.get());
        if (m_parts.WriteOperationLog)
            m_parts.WriteOperationLog("整单取消", memo, m_order->OrderNo, m_order->OrderTotalMoney);
    } catch (const std::exception &e) {
        core::LogError(std::string("次卡兑换作废单据失败：") + e.what());
    }
    m_order.reset();
    m_request.reset();
}

void TimesCardConsumptionModel::Complete()
{
    model::TPosOrder &order = *m_order;
    const core::TDateTime now = m_parts.Clock->Now();
    const auto user = m_parts.Session->ActiveUser();
    order.OrderMemo = kExchangeLine;
    order.OrderSaleChannel = 1;
    order.OrderSaleType = 10;
    order.OrderTransactionType = 1;
    order.CustomerId = m_card.CustomerId;
    calc::RecalcPosOrder(order, false, 0);
    const double balance = order.OrderBalance;

    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderDetailType = kExchangeLine;
    line->OrderDetailItem = m_card.CardTypeName;
    line->OrderDetailAmount = 1;
    line->OrderDetailPrice = line->OrderDetailStdPrice = balance;
    line->OrderDetailMoney = line->OrderDetailPaymentMoney = balance;
    line->CouponDetailVerificationCount = m_request->Times;
    line->OrderDetailMemo = m_card.CardPrintedNum;
    line->OrderDetailTicketUuid = m_card.CardPrintedNum;
    line->OrderDetailCouponChannel = 1;
    line->OrderDetailCouponDate = now;
    line->CouponPlatformType = "内部卡";
    line->OrderDetailOnlinePrice = m_split;
    line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    order.GetPosOrderDetailArray()->Add(std::move(line));

    auto payment = std::make_unique<model::TPayment>();
    if (const auto shift = m_parts.Session->ActiveShift()) {
        payment->SystemBookCode = shift->BookCode;
        payment->BranchNum = shift->BranchNum;
        payment->ShiftTableNum = shift->ShiftTableNum;
        payment->ShiftTableBizday = shift->ShiftTableBizday;
    }
    payment->PaymentPayBy = kExchangeLine;
    payment->PaymentTime = now;
    payment->PaymentBillNo = m_card.CardId;
    payment->PaymentMemo = m_card.CardPrintedNum;
    payment->PaymentPoint = m_request->Times;
    payment->PaymentMachine = m_parts.MachineId;
    order.GetPaymentArray()->Clear();
    order.GetPaymentArray()->Add(std::move(payment));
    order.OrderTime = now;
    order.OrderMachine = m_parts.MachineId;
    order.OrderPayee = user ? user->AppUserName : std::string();
    order.OrderTotalInvoice = 0;

    const auto sale = params::GetPosSaleParam();
    if (sale && sale->EnableDiscountShare)
        core::LogInfo("兑换的次卡售价:" + core::FormatFloat("0.00", m_split));
    calc::RecalcExCardSaleShareDiscount(order, m_split);
    calc::RecalcPosOrder(order, false, 0);
    order.OrderBalance = 0;
    order.OrderPaymentMoney = 0;
    order.OrderCouponTotalMoney = balance;
    order.OrderCouponPaymentMoney = balance;
    if (const auto shift = m_parts.Session->ActiveShift()) {
        order.ShiftTableNum = shift->ShiftTableNum;
        order.ShiftTableBizDay = shift->ShiftTableBizday;
    }
}

bool TimesCardConsumptionModel::SettleAndFinish()
{
    // The settlement completes the order in place: a failed one must leave the kept order as
    // it was, so that the next OK settles it again.
    auto attempt = model::CloneOf(*m_order);
    std::unique_ptr<model::TPosOrder> saved;
    try {
        saved = m_parts.Settle ? m_parts.Settle(*attempt) : nullptr;
    } catch (const std::exception &e) {
        core::LogError(std::string("支付失败：") + e.what());
        m_parts.Prompt->systemBox("错误", core::Format("支付失败：%s", e.what()), core::SystemIcon::Error);
        return false;
    }
    if (!saved)
        return false;
    m_settled = true;
    if (m_parts.StartUpload)
        m_parts.StartUpload(*saved);
    // The voucher's exchanges left: from the centre's answer, else from the card as read now.
    if (m_reply) {
        m_request->PreviousBalanceTime = m_reply->PreviousBalanceTime;
    } else {
        try {
            const auto fresh =
                m_parts.Member->ReadExchangeCard(m_parts.Session->BookCode(), "", m_card.CustomerId, m_card.CardId);
            m_request->PreviousBalanceTime = (fresh ? fresh->BalanceTime : 0) + m_request->Times;
        } catch (const std::exception &e) {
            core::LogError(std::string("次卡兑换完成，读取次卡发生错误") + e.what());
            m_request->PreviousBalanceTime = m_card.BalanceTime;
        }
    }
    try {
        if (m_parts.PrintVoucher)
            m_parts.PrintVoucher(*saved, *m_request);
    } catch (const std::exception &e) {
        core::LogError(std::string("次卡兑换完成，打印发生错误") + e.what());
    }
    m_parts.Prompt->message("兑换成功");
    return true;
}

} // namespace cards
