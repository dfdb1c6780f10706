#include "checkout/online/OnlineMemberStep.h"

#include "calc/OrderTotals.h"
#include "calc/Predicates.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "params/members/CardLookups.h"
#include "params/session/SessionState.h"
#include "services/json/order/OrderLogText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <vector>

namespace checkout::online {

namespace {

std::vector<std::string> MemberStepCodeParts(const std::string &code)
{
    std::vector<std::string> parts;
    std::stringstream in(code);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    if (!code.empty() && code.back() == ',')
        parts.emplace_back();
    return parts;
}

//! The palm's 7008 answer; the ids come from the device and are written as JSON texts.
std::string MemberStepPalmReply(const std::string &sessionId, const std::string &messageId, int returnCode,
                                const std::string &message, const std::string &userId)
{
    nlohmann::ordered_json body;
    body["session_id"] = sessionId;
    body["msg_id"] = messageId;
    body["return_code"] = returnCode;
    if (returnCode != 0)
        body["return_msg"] = message;
    body["is_member"] = true;
    body["user_id"] = userId;
    body["is_use_wxp"] = true;
    return body.dump();
}

//! An order the step left with nothing to pay, logged under the step's mark.
void MemberStepLogPaid(const model::TPosOrder &order, const char *mark)
{
    if (order.OrderBalance <= 0.0001)
        core::LogInfo(mark + services::json::OrderLogText(order));
}

} // namespace

std::string PayTypeOfCode(const std::string &payCode)
{
    const std::string head = payCode.substr(0, 2);
    return head >= "10" && head <= "15" && head.size() == 2 ? "微信支付" : "支付宝";
}

TOnlineMemberStep::TOnlineMemberStep(TOnlineMemberPorts ports)
    : m_ports(std::move(ports))
{}

void TOnlineMemberStep::ReplyToPalm(const std::string &body)
{
    if (!m_ports.SendPalmReply)
        return;
    try {
        m_ports.SendPalmReply(body);
        core::LogInfo("会员注册发送成功");
    } catch (const std::exception &e) {
        core::LogError(std::string("会员注册发送异常:") + e.what());
    }
}

int TOnlineMemberStep::RegisterPalmMember(model::TPosOrder &, const std::string &openId,
                                          const std::string &authorizationId, const std::string &sessionId,
                                          const std::string &messageId)
{
    const auto fail = [&](const std::string &reply, const std::string &message) {
        ReplyToPalm(MemberStepPalmReply(sessionId, messageId, 999, reply, "0"));
        m_ports.Prompt.message(message);
        return 5;
    };
    const std::string phone = m_ports.ReadPalmPhone ? m_ports.ReadPalmPhone(authorizationId, openId) : std::string();
    core::LogInfo(core::Format("[刷掌]读取微信手机号码为[%s]", phone));
    if (phone.size() != 11)
        return fail("会员查询号码失败", "创建会员失败, 未读取到手机号码，请重试！");
    const std::string appId = m_ports.ReadWeixinAppId ? m_ports.ReadWeixinAppId() : std::string();
    if (appId.empty())
        return fail("会员配置读取失败", "创建会员失败, 未读取到Appid，请重试！");
    std::string memberId;
    try {
        memberId = m_ports.RegisterMember ? m_ports.RegisterMember(appId, phone, openId) : std::string();
    } catch (const std::exception &e) {
        core::LogError(std::string("Corvid注册失败：") + e.what());
        return fail("会员开通失败", "创建会员失败，请重试");
    }
    if (memberId.empty())
        return fail("会员开通失败", "创建会员失败，请重试");
    ReplyToPalm(MemberStepPalmReply(sessionId, messageId, 0, {}, memberId));
    return 0;
}

bool TOnlineMemberStep::RunCouponStep(model::TPosOrder &order, const std::string &payment)
{
    return !m_ports.CouponStep || m_ports.CouponStep(order, payment);
}

void TOnlineMemberStep::DeductPoints(model::TPosOrder &order, const model::TCardUser &card)
{
    if (!m_ports.AutoPointsDeduction || !m_ports.PointDeduction || order.CustomerId.empty()
        || calc::HasPaymentType(order, "积分抵扣") || order.OrderBalance <= 0.001)
        return;
    std::unique_ptr<services::rpc::TVqbPointResponse> answer;
    try {
        answer = m_ports.PointDeduction(order, order.CustomerId, order.OrderBalance);
    } catch (const std::exception &e) {
        core::LogError(std::string("积分抵扣失败：") + e.what());
        return;
    }
    if (!answer || !answer->DeductionAble || answer->DeductionMoney <= 0.001) {
        core::LogInfo(std::string("积分抵扣失败：") + (answer ? answer->Message : std::string("不可抵扣")));
        return;
    }
    // never more than the order still owes
    const double money = std::min(answer->DeductionMoney, order.OrderBalance);
    const params::ISessionState &session = params::Session();
    model::TPayment *payment = order.GetPaymentArray()->Add();
    payment->SystemBookCode = session.BookCode();
    payment->BranchNum = session.BranchNum();
    if (const auto shift = session.ActiveShift()) {
        payment->ShiftTableBizday = shift->ShiftTableBizday;
        payment->ShiftTableNum = shift->ShiftTableNum;
    }
    payment->PaymentPayBy = "积分抵扣";
    payment->PaymentTime = session.Now();
    payment->PaymentMoney = payment->PaymentReceive = payment->PaymentPaid = money;
    payment->PaymentChange = payment->PaymentBalance = 0;
    payment->PaymentMachine = m_ports.Members.MachineId;
    payment->PaymentBillNo = payment->PaymentAcctNO = payment->CustomerId = order.CustomerId;
    payment->PaymentPoint = answer->DeductionPoint;
    core::LogInfo(core::Format("[线上结算会员卡支付]会员卡[%d]积分抵扣金额[%.2f]！", card.CardUserNum, money));
    calc::RecalcPosOrder(order, true, 0);
}

bool TOnlineMemberStep::TellPaidMember(const model::TPosOrder &order, int rank)
{
    if (!m_ports.PaidMemberLevels || rank < 0 || order.CustomerId.empty())
        return true;
    if (rank == 11) {
        if (m_ports.PaidLevelVoice && m_ports.PlayVoice)
            m_ports.PlayVoice("JoinTamsilo.MP3");
        return true;
    }
    const std::unique_ptr<model::TWecomCustomerDTO> state =
        m_ports.QueryWecom ? m_ports.QueryWecom(order.CustomerId) : nullptr;
    if (!state || !state->Display || !m_ports.ConfirmWithVoice)
        return true;
    return m_ports.ConfirmWithVoice(state->ErrorMessage);
}

bool TOnlineMemberStep::PayFromMemberCard(model::TPosOrder &order, const model::TCardUser &card)
{
    DeductPoints(order, card);
    const model::TCardBalance *balance = card.PeekCardBalance();
    const double available =
        (balance ? balance->CardBalanceMoney : 0) - params::GetCardConsumeLimit(card.CardUserCardType);
    if (available < 0.001) {
        core::LogInfo(core::Format("[线上结算会员卡[%d]可用余额不足！", card.CardUserNum));
        if (!RunCouponStep(order, "第三方在线支付"))
            return false;
        MemberStepLogPaid(order, "posOrder-coupon:");
        return true;
    }
    core::LogInfo("线上结算触发消费券选在");
    if (!RunCouponStep(order, "储值卡"))
        return false;
    if (order.OrderBalance <= 0.0001)
        return true;
    const double money = std::min(available, order.OrderBalance);
    calc::AddQuickCardPayment(order, card, money, m_ports.Members.MachineId);
    core::LogInfo(core::Format("[线上结算会员卡支付]会员卡[%d]支付金额[%.2f]！", card.CardUserNum, money));
    calc::RecalcPosOrder(order, true, 0);
    MemberStepLogPaid(order, "posOrder-card:");
    return true;
}

TOnlineMemberStepResult TOnlineMemberStep::Run(const TOnlineMemberStepInput &input)
{
    TOnlineMemberStepResult result;
    result.PayCode = input.PayCode;
    result.PayType = input.PayType;
    // the card pays first; whatever it leaves is the amount paid online
    if (m_ports.QuickCardPayOn && !input.PayCode.empty()
        && calc::QuickCardPayByWechatOpenId(input.Order, input.PayCode, input.PayType, m_ports.Members)) {
        result.PaidByCard = input.Order.OrderBalance <= 0.0001;
        MemberStepLogPaid(input.Order, "posOrder1:");
    }
    bool lookup = m_ports.LookupOn;
    std::string payerId;
    if (input.DeviceCode && input.BoxMode == 3 && !input.DeviceMember) {
        const std::vector<std::string> parts = MemberStepCodeParts(input.PayCode);
        result.PayCode = parts.empty() ? std::string() : parts[0];
        payerId = parts.size() > 1 ? parts[1] : std::string();
        lookup = lookup || !payerId.empty();
    } else if (input.DeviceCode && input.DeviceMember && m_ports.PalmReady) {
        const std::vector<std::string> parts = MemberStepCodeParts(input.PayCode);
        if (parts.size() == 2) {
            result.PayCode = parts[0];
            payerId = parts[1];
            lookup = lookup || !payerId.empty();
        } else if (parts.size() == 5) {
            result.PayCode = parts[0];
            payerId = parts[1];
            result.End = RegisterPalmMember(input.Order, parts[1], parts[2], parts[3], parts[4]);
            if (result.End != 0)
                return result;
            lookup = true;
        }
    }
    if (lookup && !result.PayCode.empty()) {
        result.PayType = PayTypeOfCode(result.PayCode);
        std::unique_ptr<model::TCardUser> card;
        calc::TIdentifiedBy identifiedBy = calc::TIdentifiedBy::None;
        int rank = -1;
        const bool found = calc::IdentifyMemberByPayCode(input.Order, result.PayCode, result.PayType, card,
                                                         identifiedBy, rank, payerId, m_ports.Members);
        if (found) {
            if (!TellPaidMember(input.Order, rank)) {
                result.End = 2;
                return result;
            }
            if (m_ports.CardTenant) {
                bool goOn = true;
                if (card) {
                    goOn = PayFromMemberCard(input.Order, *card);
                } else {
                    core::LogInfo("线上结算触发消费券选择1");
                    goOn = RunCouponStep(input.Order, "第三方在线支付");
                    if (goOn)
                        MemberStepLogPaid(input.Order, "posOrder-coupon:");
                }
                if (!goOn)
                    result.End = 2;
                else
                    result.PaidByCard = result.PaidByCard || input.Order.OrderBalance <= 0.0001;
                return result;
            }
        } else if (identifiedBy == calc::TIdentifiedBy::PayerId && m_ports.AskForUnreadMember
                   && input.FromSaleScreen && m_ports.AutoConfirm
                   && !m_ports.AutoConfirm("未查询到会员，确定继续支付吗？")) {
            // Asked only where the payer was read and no member stands behind it; a payer that
            // could not be read, or an order whose member was entered already, pays on unasked.
            result.End = 2;
            return result;
        }
    }
    // Outside the member-card tenants an order with a member goes on as it is; one without is
    // offered the coupons, which may pay it whole.
    if (m_ports.CardTenant || !input.Order.CustomerId.empty())
        return result;
    core::LogInfo("线上结算触发消费券选择2");
    if (!RunCouponStep(input.Order, "第三方在线支付")) {
        result.End = 2;
        return result;
    }
    if (input.Order.OrderBalance <= 0.0001) {
        MemberStepLogPaid(input.Order, "posOrder2:");
        result.PaidByCard = true;
    }
    return result;
}

} // namespace checkout::online
