#include "settings/repair/RepairTools.h"

#include "calc/Apportion.h"
#include "calc/LineKinds.h"
#include "calc/OrderTotals.h"
#include "core/Codec.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/LocalService.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/members/MemberPoints.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "services/json/order/PosOrderJson.h"
#include "services/posorder.h"

#include <soci/soci.h>

#include <cctype>
#include <cmath>
#include <exception>

namespace settings::repair {

namespace {

//! Two amounts count as equal within this.
constexpr double kAmountTolerance = 0.001;

std::string Trimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

//! Latin letters in upper case (order numbers, SQL keywords); other bytes as they are.
std::string AsciiUpper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

//! A log text with whatever follows a PASSWORD keyword masked up to the end of its line or
//! quotation, so that a statement that sets a database password never writes it to the log
//! (the database's message quotes the statement too).
std::string MaskPasswords(const std::string &text)
{
    const std::string upper = AsciiUpper(text);
    static constexpr std::string_view kKeyword = "PASSWORD";
    std::string masked;
    std::size_t from = 0;
    for (std::size_t at = upper.find(kKeyword); at != std::string::npos; at = upper.find(kKeyword, from)) {
        masked += text.substr(from, at + kKeyword.size() - from) + " ***";
        from = text.find_first_of("\n\"", at + kKeyword.size());
        if (from == std::string::npos)
            return masked;
    }
    return masked + text.substr(from);
}

//! Order numbers are at most this long in the database: a longer text names no order.
constexpr std::size_t kOrderNoMaxLength = 25;

//! The pay number of the appeal: the order number, followed by the stored pay number when
//! that is short (a suffix), or the stored pay number alone when it is a number of its own.
std::string AppealPayNo(const model::TPosOrder &order, const model::TPosOrder *stored)
{
    if (stored == nullptr || stored->OrderPayNo.empty())
        return order.OrderNo;
    if (stored->OrderPayNo.size() <= 5)
        return order.OrderNo + stored->OrderPayNo;
    return stored->OrderPayNo;
}

bool SaleParamIntegerOnlyForNormalItem()
{
    const auto param = params::GetPosSaleParam();
    return param && param->IntegerOnlyForNormalItem;
}

//! An order that a pasted text may stand for: it has a number and belongs to this till's
//! tenant and branch (anything else would be stored and sent as a sale of another till).
bool IsOrderOfThisTill(const model::TPosOrder &order, const params::ISessionState &session)
{
    return !Trimmed(order.OrderNo).empty() && order.SystemBookCode == session.BookCode()
           && order.BranchNum == session.BranchNum();
}

} // namespace

bool AllItemLinesReturned(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (calc::IsItemLine(line) && !calc::HasState(line, model::PosOrderDetailStateReturn().Code))
            return false;
    }
    return true;
}

void AppendOrderNoSuffix(model::TPosOrder &order, const std::string &suffix)
{
    order.OrderNo += suffix;
    if (model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i) {
            model::TPosOrderDetail &line = *lines->GetItems(i);
            line.OrderNo += suffix;
            if (model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList())
                for (int k = 0; k < kits->Count(); ++k)
                    kits->GetItems(k)->OrderNo += suffix;
        }
    if (model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i) {
            payments->GetItems(i)->OrderNo += suffix;
            payments->GetItems(i)->PaymentNo += suffix;
        }
}

std::string ConfirmedMemo(const std::string &memo)
{
    const std::string text = memo.empty() ? std::string(kConfirmedByCashier)
                                          : memo + "; " + kConfirmedByCashier;
    return core::GbkHead(text, kOrderMemoBytes, kOrderMemoBytes);
}

TRepairTools::TRepairTools(core::IPrompt &prompt, params::ISessionState &session, TRepairToolsPorts ports)
    : m_prompt(prompt)
    , m_session(session)
    , m_ports(std::move(ports))
{}

void TRepairTools::RunStatement(const std::string &text)
{
    const std::string statement = Trimmed(text);
    if (statement.empty())
        return;
    soci::session &connection = localdb::PoolOrDefault(m_ports.Pool).GetConnection();
    try {
        localdb::WithTransaction(connection, [&] { connection << statement; });
    } catch (const std::exception &e) {
        core::LogError(MaskPasswords("[ExecuteSQL][" + statement + "]执行失败。" + e.what()));
        m_prompt.message(std::string(kStatementFailed) + e.what());
        return;
    }
    core::LogInfo(MaskPasswords("[ExecuteSQL][" + statement + "]执行成功。"));
    m_prompt.message(kStatementDone);
}

std::shared_ptr<services::IPOSOrderService> TRepairTools::Orders() const
{
    return m_ports.Orders ? m_ports.Orders() : localdb::GetPOSOrderService(false);
}

void TRepairTools::Upload(model::TPosOrder &order)
{
    if (m_ports.StartPosOrderUpload)
        m_ports.StartPosOrderUpload(order);
    else
        core::LogWarn("单据上传不可用：" + order.OrderNo);
}

void TRepairTools::RepairOrder(const std::string &text)
{
    const std::string input = Trimmed(text);
    auto service = Orders();
    if (core::GbkWidth(input) >= kOrderJsonMinBytes) {
        std::unique_ptr<model::TPosOrder> pasted = services::json::TPosOrderJson::FromJsonText(input);
        if (!pasted || !IsOrderOfThisTill(*pasted, m_session)) {
            m_prompt.message(kRepairInvalid);
            return;
        }
        std::unique_ptr<model::TPosOrder> saved = service->SaveOrUpdateAndPayment(pasted.get());
        core::LogInfo("单据号[" + pasted->OrderNo + "]由修复数据保存并上传");
        Upload(saved ? *saved : *pasted);
        m_prompt.message(kRepairDone);
        return;
    }
    std::unique_ptr<model::TPosOrder> order = input.size() <= kOrderNoMaxLength ? service->Read(input) : nullptr;
    if (!order) {
        m_prompt.message(kOrderMissing);
        return;
    }
    const model::TState *state = order->PeekOrderState();
    if (state == nullptr || !model::StateContains(*state, model::PosOrderStateCancelled())) {
        Upload(*order);
        m_prompt.message(kRepairDone);
        return;
    }
    if (m_ports.RemoteReadPosOrder) {
        const std::unique_ptr<model::TPosOrder> remote =
            m_ports.RemoteReadPosOrder(m_session.BookCode(), AsciiUpper(order->OrderNo));
        const model::TState *remoteState = remote ? remote->PeekOrderState() : nullptr;
        if (remoteState != nullptr && model::StateContains(*remoteState, model::PosOrderStateCompleted())) {
            core::LogInfo(kOrderAlreadyCompleted);
            m_prompt.message(kOrderAlreadyCompleted);
            return;
        }
    }
    std::unique_ptr<model::TPosOrder> saved;
    if (!RepairOneSidedPayment(*order, saved) || !saved) {
        m_prompt.message(kRepairFailed);
        return;
    }
    // The completed order goes up under a new number: the server already holds the
    // cancelled one under the old number, and sending that one would report a paid sale as
    // cancelled. The local database keeps the order under its own number.
    AppendOrderNoSuffix(*saved, "Z");
    Upload(*saved);
    m_prompt.message(kRepairDone);
}

bool TRepairTools::RepairOneSidedPayment(const model::TPosOrder &o, std::unique_ptr<model::TPosOrder> &saved)
{
    saved.reset();
    auto service = Orders();
    std::unique_ptr<model::TPaymentArray> pending = service->GetTempPayment(o.OrderNo);
    const bool stored = pending && pending->Count() > 0;
    if (!stored)
        core::LogInfo(core::Format("单据号[%s]未有单边账数据，以数据库单据为准！", o.OrderNo));
    else if (pending->Count() > 1)
        return false;

    std::unique_ptr<model::TPosOrder> j;
    if (stored && !pending->GetItems(0)->PaymentPosOrder.empty())
        j = services::json::TPosOrderJson::FromJsonText(pending->GetItems(0)->PaymentPosOrder);
    const std::string payNo = AppealPayNo(o, j.get());

    params::OnlinePayQueries queries(m_ports.OnlinePay ? m_ports.OnlinePay() : params::TOnlinePayServices{});
    params::TOnlinePayAppealResult appeal;
    std::unique_ptr<model::TPosOrder> t;
    if (j && AllItemLinesReturned(*j)) {
        if (!queries.QueryOnlinePayOrder(*j, j->LayawayOrderNo)) {
            core::LogInfo(core::Format("单据号[%s]未退款完成", j->OrderNo));
            return false;
        }
        core::LogInfo(core::Format("单据号[%s]退款完成", j->OrderNo));
        t = std::move(j);
    } else {
        core::LogInfo(core::Format("单据号[%s][%s]开始校验单边账", o.OrderNo, payNo));
        appeal = queries.QueryOnlinePayAppeal(payNo, o.OrderOperator, true, "");
        if (!appeal.Outcome.IsDone()) {
            core::LogInfo(core::Format("单据号[%s]校验单边账不通过[%s]", o.OrderNo, appeal.Outcome.Reason));
            return false;
        }
        core::LogInfo(core::Format("单据号[%s]校验单边账通过", o.OrderNo));
        const double billTotal = appeal.Amount();
        const double received = appeal.ReceiptAmount;
        // A payment whose amount is not the platform's bill total is not confirmed by the
        // appeal: the order is not completed (completing it would book money nobody received).
        const auto amountDiffers = [billTotal](double money) {
            if (billTotal == 0.0 || std::fabs(money - billTotal) <= kAmountTolerance)
                return false;
            core::LogWarn(core::Format("申述账单金额%.2f和实际账单金额%.2f元不一致。", money, billTotal));
            return true;
        };
        const auto adjust = [&](model::TPosOrder &order, model::TPayment &payment, const std::string &billNo) {
            payment.PaymentAcctNO = "POS消费";
            payment.PaymentBillNo = billNo;
            if (std::fabs(billTotal - received) > kAmountTolerance)
                order.OrderOnlineDiscount += billTotal - received;
        };
        if (j) {
            t = std::move(j);
            t->OrderNo = o.OrderNo;
            const std::string alipayType =
                queries.Services().AlipayType ? queries.Services().AlipayType() : std::string();
            model::TPaymentArray *payments = t->GetPaymentArray();
            for (int i = 0; i < payments->Count(); ++i) {
                model::TPayment &payment = *payments->GetItems(i);
                payment.PaymentNo.clear();
                if (!core::IsOnlinePaymentType(payment.PaymentPayBy))
                    continue;
                if (amountDiffers(payment.PaymentMoney))
                    return false;
                if (received <= kAmountTolerance)
                    continue;
                if ((alipayType == "如意支付" || appeal.ChannelName == "建行龙支付") && !appeal.ChannelName.empty())
                    payment.PaymentPayBy = appeal.ChannelName;
                adjust(*t, payment, t->OrderNo + t->OrderPayNo);
            }
        } else if (stored) {
            t = model::CloneOf(o);
            for (int i = 0; i < pending->Count(); ++i) {
                model::TPayment &payment = *pending->GetItems(i);
                payment.PaymentNo.clear();
                if (amountDiffers(payment.PaymentMoney))
                    return false;
                if (received <= kAmountTolerance)
                    continue;
                adjust(*t, payment, o.OrderNo + o.OrderPayNo);
            }
            t->SetPaymentArray(std::move(pending));
        } else {
            t = model::CloneOf(o);
            calc::RecalcPosOrder(*t, true, 0.0);
            if (amountDiffers(t->OrderPaymentMoney))
                return false;
            auto payments = std::make_unique<model::TPaymentArray>();
            model::TPayment &payment = *payments->Add();
            payment.SystemBookCode = t->SystemBookCode;
            payment.BranchNum = t->BranchNum;
            payment.ShiftTableBizday = t->ShiftTableBizDay;
            payment.ShiftTableNum = t->ShiftTableNum;
            payment.PaymentPayBy = appeal.ChannelName;
            payment.AccountBankNum = params::GetBranchBankAccountNum();
            payment.PaymentTime = m_session.Now();
            payment.PaymentReceive = payment.PaymentMoney = payment.PaymentPaid = payment.PaymentBuyerMoney = billTotal;
            payment.PaymentChange = payment.PaymentBalance = 0.0;
            payment.PaymentMachine = m_ports.MachineId ? m_ports.MachineId() : std::string();
            payment.PaymentCustNum = 0;
            payment.PaymentBillNo = payment.PaymentAcctNO = t->OrderNo;
            t->SetPaymentArray(std::move(payments));
            t->OrderTotalMoney = t->OrderPaymentMoney = billTotal;
        }
    }

    if (SaleParamIntegerOnlyForNormalItem())
        if (model::TPosOrderDetailArray *lines = t->PeekPosOrderDetailArray())
            for (int k = 0; k < lines->Count(); ++k)
                if (const params::TPosItemPtr item = params::FindPosItemByNum(lines->GetItems(k)->ItemNum))
                    lines->GetItems(k)->SetPosItem(model::CloneOf(*item));
    t->TransactionNo = appeal.TransactionNo;
    calc::RecalcOrderShareDiscount(*t, false);
    if (stored)
        calc::RecalcPosOrder(*t, true, 0.0);

    try {
        model::TState &state = *t->GetOrderState();
        model::RemoveState(state, model::PosOrderStateCancelled());
        model::AddState(state, model::PosOrderStateCompleted());
        t->SetOrderState(model::CopyState(state));
        core::LogInfo(core::Format("单据号[%s]修复为支付成功。", t->OrderNo));
        t->OrderMemo = ConfirmedMemo(t->OrderMemo);
        calc::RecalcOrderShareDiscount(*t, false);
        saved = service->SaveOrUpdateAndPayment(t.get());
        if (!saved)
            throw core::Exception("单据保存失败：" + t->OrderNo);
        if (m_ports.WriteOffOrderCoupons)
            m_ports.WriteOffOrderCoupons(*saved);
        if (std::fabs(saved->OrderPoint) > kAmountTolerance && params::HasVipPointRule(saved->CustomerLevel)
            && m_ports.PostOrderPointsToCustomer)
            m_ports.PostOrderPointsToCustomer(*saved);
    } catch (const std::exception &e) {
        core::LogError(std::string("自动修复支付失败：") + e.what());
        return false;
    }
    return true;
}

void TRepairTools::RenumberOrder(const std::string &text)
{
    const std::string no = Trimmed(text);
    std::unique_ptr<model::TPosOrder> order = no.size() <= kOrderNoMaxLength ? Orders()->Read(no) : nullptr;
    if (!order) {
        m_prompt.message(kRenumberMissing);
        return;
    }
    // A completed order the server already holds would be booked a second time under the new
    // number: such an order is never sent again.
    const model::TState *state = order->PeekOrderState();
    if (order->OrderSynchFlag && state != nullptr
        && model::StateContains(*state, model::PosOrderStateCompleted())) {
        core::LogWarn("单据号[" + order->OrderNo + "]已完成并已上传，不更改单号重新上传");
        m_prompt.message(kRenumberUploaded);
        return;
    }
    const std::string oldNo = order->OrderNo;
    AppendOrderNoSuffix(*order, NextOrderNoSuffix());
    core::LogInfo("单据号[" + oldNo + "]更改为[" + order->OrderNo + "]重新上传");
    Upload(*order);
    m_prompt.message(kRenumbered + order->OrderNo);
}

std::string TRepairTools::NextOrderNoSuffix()
{
    if (!m_ports.NextOrderNoSuffix)
        throw core::Exception("单据号后缀不可用");
    return m_ports.NextOrderNoSuffix();
}

void TRepairTools::RepairDayKeys(params::TDayKeyRepair which)
{
    m_prompt.message(params::RepairDayKeys(m_session, which, m_ports.Pool));
}

bool TRepairTools::RepairToolsFound() const
{
    return m_ports.RepairToolsFound && m_ports.RepairToolsFound();
}

void TRepairTools::CheckRepairTools()
{
    m_prompt.message(RepairToolsFound() ? kRepairToolsFound : kRepairToolsMissing);
}

void TRepairTools::ValidateDatabase()
{
    // the tools want the database file to themselves: no sale may be writing to it meanwhile
    if (m_ports.SaleUnderWay && m_ports.SaleUnderWay()) {
        m_prompt.message(kValidationRefusedSale);
        return;
    }
    if (!RepairToolsFound()) {
        m_prompt.message(kRepairToolsMissing);
        return;
    }
    if (!m_ports.ValidateDatabase) {
        m_prompt.message(kValidationUnavailable);
        return;
    }
    if (!m_prompt.confirm(kValidationQuestion))
        return;
    const std::string answer = m_ports.ValidateDatabase();
    core::LogInfo("数据库完整检测：" + answer);
    m_prompt.message(answer);
}

} // namespace settings::repair
