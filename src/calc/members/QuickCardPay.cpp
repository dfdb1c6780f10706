#include "calc/members/QuickCardPay.h"

#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/members/CardPayDiscount.h"
#include "calc/members/MemberPrices.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/Codec.h"
#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/MemberReads.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <cmath>

namespace calc {

namespace {

//! Init and enabled: a card in either may pay.
constexpr int kQuickCardUsableStates = 3;

std::unique_ptr<model::TCardUser> QuickCardCopy(const model::TCardUser *card)
{
    if (!card)
        return nullptr;
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(card->Clone().release()));
}

//! Why the card may not pay here; empty when it may.
std::string QuickCardRefusal(const model::TCardUser &card)
{
    if (card.CardUserEnrollShop != 0 && !params::IsCardUsableInBranch(card.CardUserEnrollShop, card.CardUserCardType))
        return core::Format("[快速会员卡支付]会员卡[%d]不允许在本店使用！", card.CardUserNum);
    const model::TState *state = card.PeekCardUserState();
    const int code = state ? state->Code : 0;
    if (code == 0 || (code & ~kQuickCardUsableStates) != 0)
        return core::Format("[快速会员卡支付]会员卡[%d]状态为[%s]，不能使用！", card.CardUserNum,
                            state ? state->Name : std::string());
    if (card.CardUserLocked)
        return core::Format("[快速会员卡支付]会员卡[%d]已被中心锁定！", card.CardUserNum);
    return {};
}

void AddQuickCardPayment(model::TPosOrder &order, const model::TCardUser &card, double money,
                         const std::string &machineId)
{
    const params::ISessionState &session = params::Session();
    const auto shift = session.ActiveShift();
    model::TPayment *payment = order.GetPaymentArray()->Add();
    payment->SystemBookCode = session.BookCode();
    payment->BranchNum = session.BranchNum();
    if (shift) {
        payment->ShiftTableBizday = shift->ShiftTableBizday;
        payment->ShiftTableNum = shift->ShiftTableNum;
    }
    payment->PaymentPayBy = "储值卡";
    payment->AccountBankNum = 0;
    payment->PaymentTime = session.Now();
    payment->PaymentMoney = money;
    payment->PaymentReceive = money;
    payment->PaymentChange = 0;
    payment->PaymentPaid = 0;
    payment->PaymentBalance = money;
    payment->PaymentMachine = machineId;
    payment->PaymentCustNum = card.CardUserNum;
    payment->PaymentBillNo = card.CardUserPrintedNum;
    payment->PaymentMemo = card.CardUserPhysicalNum;
    payment->ConsumeRevokeFlag = false;
    payment->PaymentAcctNO = "电子卡";
    payment->CardReadFrom = 0;
}

} // namespace

void AttachCardToOrder(model::TPosOrder &order, const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    const auto parameter = params::GetCardParameter();
    order.OrderCardUser = card.CardUserCustName;
    order.OrderCardTypeDesc = params::GetCardTypeName(card.CardUserCardType);
    order.OrderPrintedNum = card.CardUserPrintedNum;
    order.OrderCardUserNum = card.CardUserNum;
    order.CardChangeBalance = balance ? balance->CardChangeMoney : 0;
    order.EnableCardChange = card.CardUserChangeEnabled || (parameter && parameter->EnableCardChange);
    order.CardUserChangeEnabled = card.CardUserChangeEnabled;
    order.OrderCardOpenId = card.CardUserOpenId;
    order.OrderCardAlipayNo = card.CardUserAlipayNo;
    order.OrderCardType = card.CardUserCardType;
    order.OrderCardPhone = card.CardUserPhone;
    order.CardBalance = balance ? balance->CardBalanceMoney : 0;
}

void AttachMemberToOrder(model::TPosOrder &order, const model::TCustomerDTO &member, core::IPrompt *prompt)
{
    order.OrderCardUser = member.Name;
    order.OrderCardPhone = member.Phone;
    order.OrderCardOpenId = member.Openid;
    order.CustomerId = std::to_string(member.CustomerId);
    order.CustomerLevel = member.Level;
    order.CardPoint = member.Point;
    order.DefaultPointMultiple = member.PointMultiple;
    if (params::IsCardChangeMigrateToCustomer()) {
        bool centreWallet = false;
        if (prompt) {
            const auto crm = params::GetCrmMemberParam(*prompt);
            centreWallet = crm && crm->EnableCoinWallet;
        }
        order.CardChangeBalance = member.CoinWalletBalance;
        order.EnableCardChange = member.CustomerEnableCoinWallet || centreWallet;
        order.CardUserChangeEnabled = member.CustomerEnableCoinWallet;
    }
}

bool QuickCardPayByWechatOpenId(model::TPosOrder &order, const std::string &payCode, const std::string &tender,
                                const TQuickCardPayPorts &ports)
{
    const std::string code(core::TrimControl(payCode));
    if (code.empty() || tender != "微信支付")
        return false;
    bool result = false;
    try {
        const std::string openId = ports.ReadOpenId ? ports.ReadOpenId(code) : std::string();
        // the code itself never reaches the log whole
        core::LogInfo(core::Format("[快速会员卡支付]读取微信OpenId为[%s][%s]", core::MaskPaymentCode(code), openId));
        if (openId.empty())
            return false;

        std::unique_ptr<model::TCustomerDTO> member = params::ReadMemberByOpenId(openId);
        std::unique_ptr<model::TCardUser> card;
        if (member) {
            core::LogInfo(core::Format("[快速会员卡支付]根据微信OpenId[%s]身份[%d]", openId, member->CustomerId));
            card = QuickCardCopy(params::SelectUsableCardUser(*member));
        } else {
            card = ports.ReadCardByOpenId ? ports.ReadCardByOpenId(openId) : nullptr;
            if (!card)
                return false;
            member = params::ReadMemberByCardUserNum(card->CardUserNum, "快速会员卡支付");
            if (member)
                core::LogInfo(core::Format("[快速会员卡支付]根据微信OpenId[%s]储值卡[%d]身份[%d]", openId,
                                           card->CardUserNum, member->CustomerId));
        }
        if (!card)
            return false;
        core::LogInfo(core::Format("[快速会员卡支付]根据微信OpenId[%s]读取储值卡[%d]身份[%d]", openId, card->CardUserNum,
                                   member ? member->CustomerId : 0));
        const std::string refusal = QuickCardRefusal(*card);
        if (!refusal.empty()) {
            core::LogInfo(refusal);
            return false;
        }

        if (order.OrderCardUserNum == 0) {
            AttachCardToOrder(order, *card);
            if (!member)
                member = params::ReadMemberByCardUserNum(card->CardUserNum, "快速会员卡支付");
            if (member && (order.CustomerId.empty() || order.CustomerId == "0"))
                AttachMemberToOrder(order, *member, ports.Prompt);
            if (IsOrderCardPayDiscount(order))
                CalcOrderPayDiscount(order, *card);
            else
                ApplyMemberPrices(order, card.get(), member.get());
            RecalcPosOrder(order, true, 0);
            result = true;
        }

        if (card->CardUserStorage == "IC卡") {
            core::LogInfo(core::Format("[快速会员卡支付]会员卡[%d]为IC卡介质！", card->CardUserNum));
            return result;
        }
        const model::TCardBalance *balance = card->PeekCardBalance();
        const double available =
            (balance ? balance->CardBalanceMoney : 0) - params::GetCardConsumeLimit(card->CardUserCardType);
        if (available < 0.001) {
            core::LogInfo(core::Format("[快速会员卡支付]会员卡[%d]可用余额不足！", card->CardUserNum));
            return result;
        }
        const double money = order.OrderBalance - available >= 0.001 ? available : order.OrderBalance;
        AddQuickCardPayment(order, *card, money, ports.MachineId);
        core::LogInfo(core::Format("[快速会员卡支付]会员卡[%d]支付金额[%.2f]！", card->CardUserNum, money));
        RecalcPosOrder(order, true, 0);
        result = true;
    } catch (const std::exception &e) {
        core::LogError(std::string("[快速会员卡支付]失败：") + e.what());
    }
    return result;
}

} // namespace calc
