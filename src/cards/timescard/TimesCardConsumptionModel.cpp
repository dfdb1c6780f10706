#include "cards/timescard/TimesCardConsumptionModel.h"

#include "calc/Apportion.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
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
#include "params/lines/OrderLines.h"
#include "params/money/CompletionShift.h"
#include "params/money/FindingChecks.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "core/TDateTime.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"
#include "services/rpc/MemberRpcService.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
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

constexpr const char *kUseCardId = "cardId";
constexpr const char *kUseCustomerId = "customerId";
constexpr const char *kUseCardTypeName = "cardTypeName";
constexpr const char *kUseCardPrintedNum = "cardPrintedNum";
constexpr const char *kUseTimes = "times";
constexpr const char *kUseBook = "book";
constexpr const char *kUseSplit = "split";
//! The use is to go to the centre again under its number (a sale settled with it that the centre
//! never took).
constexpr const char *kUseSentAgain = "sendAgain";

//! The use of `card` for the goods of `order` under the order's number: every line of it but the
//! exchange's own (a settled order holds that one too).
services::json::TExchangeCardConsumeSaveDTO UseOfOrder(const model::TPosOrder &order,
                                                       const services::json::TExchangeCardDTO &card, int times)
{
    services::json::TExchangeCardConsumeSaveDTO use;
    use.ShiftTableBizday = order.ShiftTableBizDay;
    use.ShiftTableNum = std::to_string(order.ShiftTableNum);
    use.CardId = card.CardId;
    use.RelationOrderNo = order.OrderNo;
    use.StorehouseNum = order.StorehouseNum;
    use.BranchNum = order.BranchNum;
    use.Times = times;
    use.Operator = order.OrderOperator;
    use.CardTypeName = card.CardTypeName;
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i) {
            const model::TPosOrderDetail &line = *lines->GetItems(i);
            if (line.OrderDetailType == kExchangeLine)
                continue;
            services::json::TExchangeCardItemNumExchangeSaveDTO goods;
            goods.ItemAmount = line.OrderDetailAmount;
            goods.ItemPrice = line.OrderDetailPrice;
            goods.ItemNum = line.ItemNum;
            goods.ItemGradeNum = line.ItemGradeNum;
            goods.DetailTimes = WholeTimes(line.OrderDetailAmount);
            goods.ItemName = line.OrderDetailItem;
            use.ItemNumExchange.push_back(std::move(goods));
        }
    return use;
}

services::TJsonValue UseDetails(const params::TMoneyEntry &entry)
{
    services::TJsonValue details = services::TJsonValue::parse(entry.Details, nullptr, false);
    return details.is_object() ? details : services::TJsonValue::object();
}

std::string DetailText(const services::TJsonValue &details, const char *key)
{
    const auto found = details.find(key);
    return found != details.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int DetailTimes(const services::TJsonValue &details)
{
    const auto found = details.find(kUseTimes);
    return found != details.end() && found->is_number_integer() ? found->get<int>() : 0;
}

//! The use of a card on the journal under its relation number (the order's), with the card as the
//! order's completion needs it and the value of the goods it exchanges as its amount.
params::TMoneyEntry ConsumeEntry(const services::json::TExchangeCardDTO &card,
                                 const services::json::TExchangeCardConsumeSaveDTO &use, double value,
                                 const std::string &book, core::TDateTime now)
{
    params::TMoneyEntry entry;
    entry.Kind = kTimesCardConsumeJournalKind;
    entry.KindText = "次卡兑换";
    entry.DocumentNum = use.RelationOrderNo;
    entry.Peer = "member centre";
    entry.Amount = value;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
    services::TJsonValue details = services::TJsonValue::object();
    details[kUseCardId] = card.CardId;
    details[kUseCustomerId] = card.CustomerId;
    details[kUseCardTypeName] = card.CardTypeName;
    details[kUseCardPrintedNum] = card.CardPrintedNum;
    details[kUseTimes] = use.Times;
    details[kUseBook] = book;
    entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
    return entry;
}

//! Keeps the centre's share of the card's price in the entry, for a completion after a restart.
void NoteSplit(params::TMoneyEntry &entry, double split)
{
    services::TJsonValue details = UseDetails(entry);
    details[kUseSplit] = split;
    entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
}

double DetailSplit(const services::TJsonValue &details)
{
    const auto found = details.find(kUseSplit);
    return found != details.end() && found->is_number() ? found->get<double>() : 0;
}

//! Whether the centre holds the use under its relation number: its record of that number, that
//! card and those exchanges is held (`record` then takes it); no record of the number is not
//! held; a record of another card or count, or a read that fails, cannot tell. After the centre
//! said another use holds the number (`numberIsAnothers`), a record that is not this use's is that
//! other use's, and this one is not held.
services::EHeld ReadBackUse(services::rpc::IMemberRpcService &member, const std::string &book,
                            const services::json::TExchangeCardConsumeSaveDTO &use,
                            std::optional<services::json::TExchangeCardConsumeReponse> &record, std::string *why,
                            bool numberIsAnothers = false)
{
    return services::ReadBack(
        [&]() -> std::optional<bool> {
            const auto found = member.FindExchangeCardConsumes(book, use.RelationOrderNo);
            if (!found)
                return std::nullopt;
            if (found->empty())
                return false;
            for (const services::json::TExchangeCardConsumeReponse &one : *found)
                if ((one.RelationOrderNo.empty() || one.RelationOrderNo == use.RelationOrderNo)
                    && (one.CardId.empty() || one.CardId == use.CardId) && one.Times == use.Times) {
                    record = one;
                    return true;
                }
            if (numberIsAnothers)
                return false;
            return std::nullopt;
        },
        why);
}

//! Whether the journal holds a send of the use's number that may have reached the centre (in
//! flight or unknown); an entry it cannot read counts as such a send.
bool EarlierSendMayHaveLeft(const params::TMoneyJournal *journal, const std::string &number)
{
    if (!journal)
        return false;
    try {
        const std::filesystem::path kept = journal->FileOf(kTimesCardConsumeJournalKind, number);
        return std::filesystem::exists(kept) && params::MayHaveMoved(params::TMoneyJournal::Read(kept).Stage);
    } catch (const std::exception &e) {
        core::LogError(core::Format("次卡兑换记录[%s]不可读：%s", number, std::string(e.what())));
        return true;
    }
}

std::string UnknownUseText(const params::TMoneyEntry &entry)
{
    return core::Format("次卡兑换结果未知，单号[%s]次数[%d]金额[%.2f]，请勿重复兑换，系统将按此单号向会员中心核实。",
                        entry.DocumentNum, DetailTimes(UseDetails(entry)), entry.Amount.value_or(0));
}

//! The exchanges of an open use follow its amount in the line the cashier is told.
const bool kTimesCardConsumeNamerRegistered = [] {
    params::RegisterMoneyOpenNamer(kTimesCardConsumeJournalKind, [](const params::TMoneyEntry &entry) {
        params::TOpenMoneyOp op = params::MoneyOpOf(entry);
        const services::TJsonValue details = UseDetails(entry);
        op.CardShown = "次卡[" + DetailText(details, kUseCardPrintedNum) + "]";
        op.Note += core::Format("（次数[%d]）", DetailTimes(details));
        return std::vector<params::TOpenMoneyOp>{op};
    });
    return true;
}();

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
    // an earlier send of this use whose outcome is not known: read back before anything is sent
    if (m_entry && m_request) {
        if (!Deduct(true))
            return false;
        Complete();
        return SettleAndFinish();
    }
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

    auto request = std::make_unique<services::json::TExchangeCardConsumeSaveDTO>(UseOfOrder(*m_order, m_card, times));
    request->Paycode = m_card.Paycode;
    double value = 0;
    for (int i = 0; i < lines->Count(); ++i)
        value += lines->GetItems(i)->OrderDetailPaymentMoney;
    m_request = std::move(request);
    // on the journal under the order's number before the first byte goes out
    try {
        m_entry = ConsumeEntry(m_card, *m_request, value, m_parts.Session->BookCode(), m_parts.Clock->Now());
        m_sentBefore = EarlierSendMayHaveLeft(m_parts.Journal, m_request->RelationOrderNo);
        Journal(params::TMoneyStage::InFlight);
    } catch (const std::exception &e) {
        m_entry.reset();
        core::LogError(std::string("次卡兑换记录失败：") + e.what());
        VoidOrder("次卡兑换失败，系统自动取消");
        m_parts.Prompt->message(std::string("次卡兑换失败：") + e.what());
        return false;
    }
    if (!Deduct(false))
        return false;
    Complete();
    return SettleAndFinish();
}

void TimesCardConsumptionModel::Journal(params::TMoneyStage stage, const std::string &error)
{
    if (!m_entry || !m_parts.Journal)
        return;
    m_entry->Stage = stage;
    m_entry->LastError = error;
    m_parts.Journal->Write(*m_entry);
}

void TimesCardConsumptionModel::ForgetEntry()
{
    if (m_entry && m_parts.Journal) {
        try {
            m_parts.Journal->Remove(*m_entry);
        } catch (const std::exception &e) {
            core::LogError(std::string("次卡兑换记录删除失败：") + e.what());
        }
    }
    m_entry.reset();
}

bool TimesCardConsumptionModel::Deduct(bool readBackFirst)
{
    if (readBackFirst)
        return ReadBackKept("", false);
    const std::string &book = m_parts.Session->BookCode();
    std::string message;
    try {
        if (auto reply = m_parts.Member->SaveExchangeCardConsume(book, *m_request)) {
            m_reply = std::move(*reply);
            m_split = m_reply->SellPriceSplitMoney;
            m_deducted = true;
            NoteSplit(*m_entry, m_split);
            Journal(params::TMoneyStage::Done);
            return true;
        }
        // a reply without the deduction's record proves nothing: the centre is asked
        message = "会员中心未返回兑换记录";
        core::LogError("次卡兑换失败：" + message);
    } catch (const services::rpc::EExchangeUseBooked &held) {
        if (!m_sentBefore) {
            // no earlier send of this number can have left: another use holds it at the centre,
            // and this one is refused, read back before it is believed
            message = core::Format("会员中心已有单号[%s]的其他兑换，本次兑换未入账：%s", m_request->RelationOrderNo,
                                   std::string(held.what()));
            core::LogError("次卡兑换失败：" + message);
            return ReadBackKept(message, true, true);
        }
        // an earlier send of this number was booked: its reply was the one lost
        core::LogInfo(core::Format("次卡兑换[%s]会员中心已有此单号的兑换，按已兑换完成", m_request->RelationOrderNo));
        // the record is read only for its share of the card's price; the answer itself is the proof
        std::optional<services::json::TExchangeCardConsumeReponse> record;
        (void)ReadBackUse(*m_parts.Member, book, *m_request, record, nullptr);
        return HeldAtTheCentre(record);
    } catch (const std::exception &e) {
        message = e.what();
        core::LogError("次卡兑换失败：" + message);
        const services::TPeerOutcome failed = services::TPeerOutcome::OfFailure(e);
        if (failed.NeverSent()) {
            // the request never left the till: nothing can have moved
            ForgetEntry();
            VoidOrder("次卡兑换失败，系统自动取消");
            m_parts.Prompt->message("次卡兑换失败：" + message);
            return false;
        }
        if (failed.IsRefused())
            return ReadBackKept(message, true);
    }
    return ReadBackKept(message, false);
}

bool TimesCardConsumptionModel::HeldAtTheCentre(
    const std::optional<services::json::TExchangeCardConsumeReponse> &record)
{
    m_reply.reset();
    m_split = record ? record->SellPriceSplitMoney : 0;
    m_deducted = true;
    NoteSplit(*m_entry, m_split);
    Journal(params::TMoneyStage::Done);
    return true;
}

bool TimesCardConsumptionModel::ReadBackKept(const std::string &failure, bool refusal, bool numberIsAnothers)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    std::optional<services::json::TExchangeCardConsumeReponse> record;
    std::string why;
    const services::EHeld held =
        ReadBackUse(*m_parts.Member, m_parts.Session->BookCode(), *m_request, record, &why, numberIsAnothers);
    if (held == services::EHeld::Held) {
        core::LogInfo("次卡兑换申述成功，查询对应的单据数量:1");
        return HeldAtTheCentre(record);
    }
    if (held == services::EHeld::NotHeld) {
        // proven not booked: the order goes, and nothing is left open
        ForgetEntry();
        VoidOrder("次卡兑换失败，系统自动取消");
        if (refusal)
            prompt.message("次卡兑换失败：" + failure);
        else
            prompt.message("次卡兑换超时失败：" + (failure.empty() ? std::string("会员中心无此单号的兑换") : failure));
        return false;
    }
    // Unknown whether the centre deducted: the order and the entry are kept, so that nothing is
    // voided that the centre may have booked; the next OK (or the login) reads it back first.
    core::LogError("次卡兑换申述失败：" + why);
    const std::string error = failure.empty() ? why : failure;
    Journal(params::TMoneyStage::Unknown, error);
    prompt.message(UnknownUseText(*m_entry));
    return false;
}

namespace {

//! The kept order of a use the centre does not hold is voided ("整单取消"); a failure is logged.
void VoidKeptOrder(model::TPosOrder &order, const TimesCardConsumptionParts &parts, const std::string &memo)
{
    const auto user = parts.Session->ActiveUser();
    try {
        order.GetPaymentArray()->Clear();
        order.OrderPayee = user ? user->AppUserName : std::string();
        order.OrderMemo = memo;
        parts.Orders->DoVoid(&order);
        if (parts.WriteOperationLog)
            parts.WriteOperationLog("整单取消", memo, order.OrderNo, order.OrderTotalMoney);
    } catch (const std::exception &e) {
        core::LogError(std::string("次卡兑换作废单据失败：") + e.what());
    }
}

} // namespace

void TimesCardConsumptionModel::VoidOrder(const std::string &memo)
{
    if (!m_order)
        return;
    VoidKeptOrder(*m_order, m_parts, memo);
    m_order.reset();
    m_request.reset();
}

namespace {

//! The order of a use the centre holds, completed for its settlement: the exchange's line holding
//! the order's value, its payment holding the exchanges, the share of the card's price spread.
void CompleteExchangeOrder(model::TPosOrder &order, const services::json::TExchangeCardDTO &card, int times,
                           double split, const TimesCardConsumptionParts &parts)
{
    const core::TDateTime now = parts.Clock->Now();
    const auto user = parts.Session->ActiveUser();
    order.OrderMemo = kExchangeLine;
    order.OrderSaleChannel = 1;
    order.OrderSaleType = 10;
    order.OrderTransactionType = 1;
    order.CustomerId = card.CustomerId;
    calc::RecalcPosOrder(order, false, 0);
    const double balance = order.OrderBalance;

    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderDetailType = kExchangeLine;
    line->OrderDetailItem = card.CardTypeName;
    line->OrderDetailAmount = 1;
    line->OrderDetailPrice = line->OrderDetailStdPrice = balance;
    line->OrderDetailMoney = line->OrderDetailPaymentMoney = balance;
    line->CouponDetailVerificationCount = times;
    line->OrderDetailMemo = card.CardPrintedNum;
    line->OrderDetailTicketUuid = card.CardPrintedNum;
    line->OrderDetailCouponChannel = 1;
    line->OrderDetailCouponDate = now;
    line->CouponPlatformType = "内部卡";
    line->OrderDetailOnlinePrice = split;
    line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    order.GetPosOrderDetailArray()->Add(std::move(line));

    auto payment = std::make_unique<model::TPayment>();
    if (const auto shift = parts.Session->ActiveShift()) {
        payment->SystemBookCode = shift->BookCode;
        payment->BranchNum = shift->BranchNum;
        payment->ShiftTableNum = shift->ShiftTableNum;
        payment->ShiftTableBizday = shift->ShiftTableBizday;
    }
    payment->PaymentPayBy = kExchangeLine;
    payment->PaymentTime = now;
    payment->PaymentBillNo = card.CardId;
    payment->PaymentMemo = card.CardPrintedNum;
    payment->PaymentPoint = times;
    payment->PaymentMachine = parts.MachineId;
    order.GetPaymentArray()->Clear();
    order.GetPaymentArray()->Add(std::move(payment));
    order.OrderTime = now;
    order.OrderMachine = parts.MachineId;
    order.OrderPayee = user ? user->AppUserName : std::string();
    order.OrderTotalInvoice = 0;

    const auto sale = params::GetPosSaleParam();
    if (sale && sale->EnableDiscountShare)
        core::LogInfo("兑换的次卡售价:" + core::FormatFloat("0.00", split));
    calc::RecalcExCardSaleShareDiscount(order, split);
    calc::RecalcPosOrder(order, false, 0);
    order.OrderBalance = 0;
    order.OrderPaymentMoney = 0;
    order.OrderCouponTotalMoney = balance;
    order.OrderCouponPaymentMoney = balance;
    // the shift open now: a use completed after its shift closed is booked into this one
    if (const auto shift = parts.Session->ActiveShift()) {
        order.ShiftTableNum = shift->ShiftTableNum;
        order.ShiftTableBizDay = shift->ShiftTableBizday;
    }
}

} // namespace

void TimesCardConsumptionModel::Complete()
{
    CompleteExchangeOrder(*m_order, m_card, m_request->Times, m_split, m_parts);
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
    // the sale holds the use now: nothing is left open
    ForgetEntry();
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

bool ReadBackOpenUsesOfCard(const params::TMoneyJournal &journal, const std::string &cardId, core::IPrompt &prompt)
{
    bool clear = true;
    for (const auto &file : journal.FilesOf(kTimesCardConsumeJournalKind)) {
        params::TMoneyEntry entry;
        try {
            entry = params::TMoneyJournal::Read(file);
        } catch (const std::exception &e) {
            core::LogError(std::string("次卡兑换记录读取失败：") + e.what());
            continue;
        }
        if (DetailText(UseDetails(entry), kUseCardId) != cardId)
            continue;
        const params::TMoneyResolution resolved = params::ResolveMoneyOp(entry, journal);
        if (resolved == params::TMoneyResolution::Completed) {
            // the card read before it holds the exchanges left before that use
            prompt.message(core::Format("次卡兑换单号[%s]次数[%d]金额[%.2f]会员中心已兑换，单据已结账，请重新读取次卡。",
                                        entry.DocumentNum, DetailTimes(UseDetails(entry)), entry.Amount.value_or(0)));
            clear = false;
        } else if (!params::IsSettled(resolved)) {
            prompt.message(UnknownUseText(entry));
            clear = false;
        }
    }
    return clear;
}

namespace {

//! A sale settled with a use the centre answers it never took (a person found it deducted): the
//! use goes to the centre under the order's number, which it takes once, and the sale stands as
//! it is (the goods went with the customer). The send is marked on the entry before it goes, so
//! that a later resolve sends it again by itself until the centre answers; a refusal leaves the
//! exchanges, with the number, for a person, named in the entry's error.
params::TMoneyResolution SendUseAgain(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                      const TimesCardConsumptionParts &parts, const model::TPosOrder &order,
                                      const services::json::TExchangeCardDTO &card, int times,
                                      const std::string &book)
{
    const services::json::TExchangeCardConsumeSaveDTO use = UseOfOrder(order, card, times);
    params::TSendAgain again;
    again.Mark = kUseSentAgain;
    again.Send = [&] {
        try {
            if (!parts.Member->SaveExchangeCardConsume(book, use))
                throw std::runtime_error("会员中心未返回兑换记录");
        } catch (const services::rpc::EExchangeUseBooked &) {
            // the centre holds a use of that number: this one's send that went before
        }
    };
    again.LeftForAPerson = [&](const std::string &why) {
        return core::Format("次卡[%s]单号[%s]的%d次兑换会员中心未扣次数（%s），商品已随单据交付，请人工处理",
                            card.CardPrintedNum, entry.DocumentNum, times, why);
    };
    again.Done = core::Format("次卡[%s]单号[%s]的%d次兑换已按此单号在会员中心扣除", card.CardPrintedNum,
                              entry.DocumentNum, times);
    return params::SendAgainUnderItsNumber(entry, journal, again);
}

} // namespace

params::TMoneyResolution ResolveTimesCardConsume(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                 const TimesCardConsumptionParts &parts)
{
    const services::TJsonValue details = UseDetails(entry);
    services::json::TExchangeCardDTO card;
    card.CardId = DetailText(details, kUseCardId);
    card.CustomerId = DetailText(details, kUseCustomerId);
    card.CardTypeName = DetailText(details, kUseCardTypeName);
    card.CardPrintedNum = DetailText(details, kUseCardPrintedNum);
    services::json::TExchangeCardConsumeSaveDTO use;
    use.RelationOrderNo = entry.DocumentNum;
    use.CardId = card.CardId;
    use.Times = DetailTimes(details);
    const std::string book = DetailText(details, kUseBook);
    if (card.CardId.empty() || use.Times <= 0) {
        params::NoteCheckedByHand(entry, journal, "次卡兑换记录不完整");
        return params::TMoneyResolution::Pending;
    }
    std::unique_ptr<model::TPosOrder> order = parts.Orders->Read(entry.DocumentNum);
    const bool closed = order && params::IsPosOrderClosed(order.get());
    const bool settledWithTheUse = closed && calc::FindPayment(*order, kExchangeLine);
    // the centre answered that it never took a use the sale was settled with on a person's word:
    // sent under the order's number until the centre answers
    if (settledWithTheUse && params::MarkedToSendAgain(entry, kUseSentAgain))
        return SendUseAgain(entry, journal, parts, *order, card, use.Times, book);
    // the sale was stored with its exchange after the entry was last written (under a check of a
    // finding that the centre deducted it, the sale stands on his word: the centre is asked)
    if (settledWithTheUse && !services::TFindingCheck::Living())
        return params::TMoneyResolution::Done;
    double split = DetailSplit(details);
    if (params::MayHaveMoved(entry.Stage)) {
        std::optional<services::json::TExchangeCardConsumeReponse> record;
        std::string why;
        const bool findingToAnswer = services::TStandInAnswer::Answering();
        const services::EHeld held = ReadBackUse(*parts.Member, book, use, record, &why);
        if (held == services::EHeld::NotHeld && findingToAnswer && !services::TStandInAnswer::Answering()) {
            // "not deducted" is a manager's word: the centre keeps no undoing of a use under the
            // order's number, so only its own list of the order's uses makes his word true; until
            // it answers, the use stays open with his finding and the kept order is not voided
            constexpr const char *kWaits = "已按[资金未发生]核实，待会员中心可查询确认未扣次数后关闭";
            journal.Note(entry, kWaits);
            core::LogWarn(core::Format("次卡兑换[%s]%s", entry.DocumentNum, kWaits));
            return params::TMoneyResolution::Pending;
        }
        switch (held) {
        case services::EHeld::NotHeld:
            if (settledWithTheUse)
                return SendUseAgain(entry, journal, parts, *order, card, use.Times, book);
            if (closed)
                return params::TMoneyResolution::Done;
            core::LogInfo(core::Format("次卡兑换[%s]会员中心无此兑换，单据作废", entry.DocumentNum));
            if (order)
                VoidKeptOrder(*order, parts, "次卡兑换失败，系统自动取消");
            return params::TMoneyResolution::Done;
        case services::EHeld::CannotTell:
            entry.Stage = params::TMoneyStage::Unknown;
            journal.Note(entry, why);
            return params::TMoneyResolution::Pending;
        case services::EHeld::Held:
            split = record ? record->SellPriceSplitMoney : 0;
            NoteSplit(entry, split);
            journal.Mark(entry, params::TMoneyStage::Done);
            break;
        }
    }
    if (entry.Stage != params::TMoneyStage::Done)
        return params::TMoneyResolution::Pending;
    if (closed) {
        // the kept order went another way (voided, or settled without the exchange) while the
        // centre holds the use: the card's exchanges are spent with no sale of the till for them
        params::NoteCheckedByHand(entry, journal, "次卡兑换单据已另行处理，会员中心已扣次数");
        return params::TMoneyResolution::Pending;
    }
    // the centre holds the use: the kept order is settled as the screen settles it
    if (!order || !parts.Settle) {
        journal.Note(entry, "次卡兑换单据不存在");
        return params::TMoneyResolution::Pending;
    }
    // a use whose shift was closed meanwhile goes into the shift open now, and the cashier is told
    (void)params::BookIntoOpenShift(entry, order->ShiftTableBizDay, order->ShiftTableNum, params::OpenShiftOfTill(),
                                    "次卡兑换");
    CompleteExchangeOrder(*order, card, use.Times, split, parts);
    std::unique_ptr<model::TPosOrder> saved;
    try {
        saved = parts.Settle(*order);
    } catch (const std::exception &e) {
        journal.Note(entry, e.what());
        return params::TMoneyResolution::Pending;
    }
    if (!saved) {
        journal.Note(entry, "次卡兑换单据结账失败");
        return params::TMoneyResolution::Pending;
    }
    if (parts.StartUpload)
        parts.StartUpload(*saved);
    core::LogInfo(core::Format("次卡兑换[%s]会员中心已兑换，单据已结账", entry.DocumentNum));
    return params::TMoneyResolution::Completed;
}

} // namespace cards
