// The member step of an online settlement as the till runs it: the device parts of the code are
// split off, a palm device's new member is registered at the member centre (the device hears
// the outcome), and the member of the payment code is put on the order; a member of a paid
// level hears about the enterprise WeChat, the member's points and stored-value card may pay
// part of the order, and the coupon step offers the member's coupons. A payer the service could
// not read may have the cashier confirm that the payment goes on without a member.
#pragma once

#include "calc/members/QuickCardPay.h"
#include "checkout/ports/IOnlineMemberStep.h"
#include "model/memberdto.h"
#include "services/rpc/GiftRpcService.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}

namespace checkout::online {

struct TOnlineMemberPorts
{
    core::IPrompt &Prompt;
    //! The member look-ups behind a pay code.
    calc::TPayCodeMemberPorts Members;
    //! The tenant pays WeChat codes from the member's electronic card first (a tenant list).
    bool QuickCardPayOn = false;
    //! The tenant settles online orders with the member's stored-value card (a tenant list).
    bool CardTenant = false;
    //! The coupon step with its coupon check for the payment name ("储值卡", "第三方在线支付");
    //! false ends the settlement. Empty: nothing is offered and the payment goes on.
    std::function<bool(model::TPosOrder &order, const std::string &payment)> CouponStep{};
    //! The tenant looks members up by pay code (the book switch ENABLE_PAYCODE_QUERY_CUSTOMER).
    bool LookupOn = false;
    //! A WeChat palm device is configured and ready.
    bool PalmReady = false;
    //! The branch asks before paying for a payer whose identity could not be read.
    bool AskForUnreadMember = false;
    //! The palm user's phone ("error" when the service failed, empty when none).
    std::function<std::string(const std::string &authorizationId, const std::string &openId)> ReadPalmPhone{};
    //! The WeChat app id of the tenant's member settings; empty when there are none.
    std::function<std::string()> ReadWeixinAppId{};
    //! The member id made (or found) for the phone and OpenId; empty when none. May raise.
    std::function<std::string(const std::string &appId, const std::string &phone, const std::string &openId)>
        RegisterMember{};
    //! Sends the palm device its 7008 answer (the JSON body); raises on failure.
    std::function<void(const std::string &body)> SendPalmReply{};
    //! Asks with a countdown that confirms by itself; true goes on.
    std::function<bool(const std::string &question)> AutoConfirm{};

    //! The tenant sells paid member levels: a found member hears of the enterprise WeChat.
    bool PaidMemberLevels = false;
    //! Members of level rank 11 hear "JoinTamsilo.MP3" (a tenant list).
    bool PaidLevelVoice = false;
    std::function<void(const std::string &file)> PlayVoice{};
    //! The member's enterprise-WeChat state; null when the server has none.
    std::function<std::unique_ptr<model::TWecomCustomerDTO>(const std::string &customerId)> QueryWecom{};
    //! Shows the text with its voice; false ends the settlement.
    std::function<bool(const std::string &text)> ConfirmWithVoice{};

    //! The member's points pay first, before the card (a tenant list and the "积分抵扣" type's
    //! automatic deduction).
    bool AutoPointsDeduction = false;
    //! What the member's points may deduct of the amount (the platform's pre-check; the points
    //! are taken when the settled order's point payments are posted). Null: nothing. May raise.
    std::function<std::unique_ptr<services::rpc::TVqbPointResponse>(
        const model::TPosOrder &order, const std::string &customerId, double amount)>
        PointDeduction{};
};

class TOnlineMemberStep final : public IOnlineMemberStep
{
public:
    explicit TOnlineMemberStep(TOnlineMemberPorts ports);
    TOnlineMemberStepResult Run(const TOnlineMemberStepInput &input) override;

private:
    //! Registers the palm's new member; 0 when the settlement goes on, 5 when it ends.
    int RegisterPalmMember(model::TPosOrder &order, const std::string &openId, const std::string &authorizationId,
                           const std::string &sessionId, const std::string &messageId);
    void ReplyToPalm(const std::string &body);
    //! The found member's card pays what its usable balance covers; false: the coupon step refused.
    bool PayFromMemberCard(model::TPosOrder &order, const model::TCardUser &card);
    void DeductPoints(model::TPosOrder &order, const model::TCardUser &card);
    //! A member of a paid level; false: the cashier refused to go on.
    bool TellPaidMember(const model::TPosOrder &order, int rank);
    bool RunCouponStep(model::TPosOrder &order, const std::string &payment);

    TOnlineMemberPorts m_ports;
};

//! "微信支付" for codes starting "10" to "15", else "支付宝".
std::string PayTypeOfCode(const std::string &payCode);

} // namespace checkout::online
