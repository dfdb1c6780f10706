/*
 * Turns a payment code into a member and a stored-value card, then works in place on the order.
 * Both entry points resolve the code to a payer id or member, look for a card directly or through
 * the member, and test that card with the same refusal check. Card data goes on the order before
 * member data, because the member overwrites some of the same fields. Prices come after both, and
 * totals last. The quick payment then reads the order's open balance to decide how much the card
 * pays, so its totals must be current by then.
 */
#include "calc/members/QuickCardPay.h"

#include "calc/MemberPredicates.h"
#include "calc/LineKinds.h"
#include "calc/OrderTotals.h"
#include "calc/TenantSwitch.h"
#include "calc/members/CardPayDiscount.h"
#include "calc/members/MemberPrices.h"
#include "calc/promotions/OrderDiscounts.h"
#include "calc/promotions/QuantityPrices.h"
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

// Gives the caller a card of its own, so it can be kept after the member record it was selected
// from is gone. Null in, null out.
std::unique_ptr<model::TCardUser> QuickCardCopy(const model::TCardUser *card)
{
    if (!card)
        return nullptr;
    // Clone hands back an owning pointer of another type; release passes that ownership on to the
    // new pointer, so the copy has one owner throughout. The cast relies on the clone of a card
    // being a card.
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(card->Clone().release()));
}

constexpr const char *kQuickPayTag = "[快速会员卡支付]";
constexpr const char *kIdentifyTag = "[线上结算支付]";

//! Why the card may not pay here, after the log tag; empty when it may.
std::string CardRefusalAtTill(const model::TCardUser &card, const char *tag)
{
    // An enrolment shop of 0 skips the branch test altogether; otherwise the shop and the card
    // type together decide.
    if (card.CardUserEnrollShop != 0 && !params::IsCardUsableInBranch(card.CardUserEnrollShop, card.CardUserCardType))
        return core::Format("%s会员卡[%d]不允许在本店使用！", tag, card.CardUserNum);
    const model::TState *state = card.PeekCardUserState();
    const int code = state ? state->Code : 0;
    // The state code is tested as bits: 1, 2 and 3 pass, while 5 leaves 4 after the mask and is
    // refused. A card without a state counts as code 0 and is refused too, with an empty state
    // name in the message.
    if (code == 0 || (code & ~kQuickCardUsableStates) != 0)
        return core::Format("%s会员卡[%d]状态为[%s]，不能使用！", tag, card.CardUserNum,
                            state ? state->Name : std::string());
    if (card.CardUserLocked)
        return core::Format("%s会员卡[%d]已被中心锁定！", tag, card.CardUserNum);
    return {};
}

// An order can carry "0" as well as an empty text for no member, so both must be tested before an
// id is taken as real.
bool HasMemberId(const std::string &customerId)
{
    return !customerId.empty() && customerId != "0";
}

//! A member read that fails counts as none; its failure is logged with `label`.
std::unique_ptr<model::TCustomerDTO> ReadOrNone(const std::function<std::unique_ptr<model::TCustomerDTO>()> &read,
                                                const char *label)
{
    // Turning the failure into null lets the identification go on to its second road, the card
    // lookup by payer id, instead of ending in the outer handler.
    try {
        return read();
    } catch (const std::exception &e) {
        core::LogError(std::string(label) + e.what());
        return nullptr;
    }
}

//! The member's offline level and its customer level; the rank of the customer level.
struct TMemberLevel
{
    // Either may be null, and Customer stays null whenever Offline is, since its key comes from
    // the offline level. Test each one before use.
    std::shared_ptr<const model::TVipLevelOffline> Offline;
    std::shared_ptr<const model::TCustomerLevel> Customer;
};

// Two lookups in a row: the member's level number finds the offline level, whose own id then finds
// the customer level carrying the rank and name.
TMemberLevel LevelOf(const model::TCustomerDTO &member)
{
    TMemberLevel level;
    level.Offline = params::FindVipLevelOffline(std::to_string(member.Level));
    if (level.Offline)
        level.Customer = params::FindCustomerLevel(std::to_string(level.Offline->VipLevelOfflineId));
    return level;
}

//! Card-payment discount prices or member prices, then the quantity prices and promotions of
//! the lines, and the totals.
void RepriceForIdentifiedMember(model::TPosOrder &order, const model::TCardUser *card,
                                const model::TCustomerDTO *member)
{
    // An order with a ClientFid, for a tenant on the third-party payment list, skips this step and
    // keeps the line prices it came with. The quantity prices, promotions and totals below still
    // run for it.
    if (order.ClientFid.empty() || !IsTenantIn(config::tenantlist::ThirdPartyPayment)) {
        if (card && IsOrderCardPayDiscount(order))
            CalcOrderPayDiscount(order, *card);
        else
            ApplyMemberPrices(order, card, member);
    }
    model::TPosOrderDetailArray *lines = order.GetPosOrderDetailArray();
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *lines->GetItems(i);
        // A price changed by hand and a coupon line must keep their amounts, so quantity prices
        // pass them over.
        if (!line.OrderDetailManualChanged && !IsCouponLine(line))
            ApplyRangeQuantityPrice(order, order.OrderCardType, line);
    }
    // Promotions work on the prices set above, and the totals must follow the last price change or
    // the order's balance would be out of date.
    ApplyPolicyQuantity(order);
    ApplyPolicyDiscount(order);
    RecalcPosOrder(order, true, 0);
}

} // namespace

// Only appends the payment; the order's totals don't change here, so the caller must run
// RecalcPosOrder afterwards, as the quick payment does.
void AddQuickCardPayment(model::TPosOrder &order, const model::TCardUser &card, double money,
                         const std::string &machineId)
{
    const params::ISessionState &session = params::Session();
    const auto shift = session.ActiveShift();
    model::TPayment *payment = order.GetPaymentArray()->Add();
    payment->SystemBookCode = session.BookCode();
    payment->BranchNum = session.BranchNum();
    // Without an active shift the payment keeps its default shift fields.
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
    // Nothing counts as paid yet: a payment of 40 starts with paid 0 and balance 40.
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

bool IdentifyMemberByPayCode(model::TPosOrder &order, const std::string &payCode, const std::string &tender,
                             std::unique_ptr<model::TCardUser> &card, TIdentifiedBy &identifiedBy, int &rank,
                             const std::string &devicePayerId, const TPayCodeMemberPorts &ports)
{
    // Set before the first check, so a call turned away at once still leaves no card and rank -1.
    // Once the lookup starts the rank becomes 0, and it stays 0 when no customer level is found.
    card.reset();
    rank = -1;
    const std::string code(core::TrimControl(payCode));
    const bool wechat = tender == "微信支付";
    const bool alipay = tender == "支付宝";
    if (code.empty() || !(wechat || alipay || tender == "银联一码付") || HasMemberId(order.CustomerId))
        return false;
    identifiedBy = TIdentifiedBy::None;
    rank = 0;
    try {
        std::string payerId;
        // A payer id from a device replaces the service call, and the result stays None until a
        // member is found.
        if (!devicePayerId.empty()) {
            if (wechat)
                core::LogInfo(core::Format("[刷掌设备]读取微信OpenId为[%s]", devicePayerId));
            else if (alipay)
                core::LogInfo(core::Format("[NFC设备]读取支付宝Id为[%s]", devicePayerId));
            payerId = devicePayerId;
        } else if (wechat || alipay) {
            // A missing port is treated like a failed service: both give "error" and end the
            // identification.
            payerId = ports.ReadBuyerId ? ports.ReadBuyerId(code) : std::string("error");
            core::LogInfo(core::Format("%s读取[%s]", kIdentifyTag, payerId));
            if (payerId.empty() || payerId == "error")
                return false;
            // Stays PayerId if no member turns up later, so the caller can tell a known payer
            // without a member from an unknown payer.
            identifiedBy = TIdentifiedBy::PayerId;
        }
        // Used in log lines only. The payment code is masked here, since it stands in when there
        // is no payer id, as for "银联一码付" without a device.
        const std::string source = payerId.empty() ? core::MaskPaymentCode(code) : payerId;

        std::unique_ptr<model::TCustomerDTO> member;
        if (wechat)
            member = ReadOrNone([&] { return params::ReadMemberByOpenId(payerId); }, "read_openId Error：");
        else if (alipay)
            member = ReadOrNone([&] { return params::ReadMemberByOpenIdGenerally(payerId); },
                                "read_openIdgenerally Error：");
        else
            member = ReadOrNone([&] { return params::ReadMemberByPayCode(code); }, "read_payCode Error：");

        const auto parameter = params::GetCardParameter();
        const std::string discountType = parameter ? parameter->CardConsumeDiscountType : std::string();
        TMemberLevel level;
        if (!member) {
            std::unique_ptr<model::TCardUser> found;
            try {
                // Needs a payer id, so a "银联一码付" code without a device id ends here when the
                // member read found nobody.
                found = ports.ReadCardByOpenId && !payerId.empty() ? ports.ReadCardByOpenId(payerId) : nullptr;
            } catch (const std::exception &e) {
                core::LogError(std::string("read_openId1 Error：") + e.what());
            }
            if (!found)
                return false;
            // The reverse road: the card is known first and its number leads to the member. A card
            // without a member is still kept, and then the order is priced with the card alone.
            member = params::ReadMemberByCardUserNum(found->CardUserNum, "线上结算支付");
            if (member) {
                core::LogInfo(core::Format("%s根据[%s][%s]储值卡[%d]身份[%d]", kIdentifyTag, tender, source,
                                           found->CardUserNum, member->CustomerId));
                identifiedBy = TIdentifiedBy::Member;
                level = LevelOf(*member);
                if (level.Customer)
                    rank = level.Customer->CustomerLevelRank;
            }
            card = std::move(found);
        } else {
            identifiedBy = TIdentifiedBy::Member;
            core::LogInfo(core::Format("%s根据[%s][%s]身份[%d]", kIdentifyTag, tender, source, member->CustomerId));
            // A copy is needed because the card goes out to the caller while the member record
            // ends with this block. It may be null, and the member is then identified without a
            // card.
            card = QuickCardCopy(params::SelectUsableCardUser(*member));
            level = LevelOf(*member);
            if (level.Offline)
                order.SupportPaymentTypes = level.Offline->PaymentTypes;
            if (level.Customer)
                rank = level.Customer->CustomerLevelRank;
            // An empty list means no restriction. Otherwise the list must contain "第三方在线支付", or
            // the identification stops before any member data reach the order.
            if (!order.SupportPaymentTypes.empty()
                && order.SupportPaymentTypes.find("第三方在线支付") == std::string::npos) {
                core::LogInfo(core::Format("%s根据[%s][%s]身份[%d]不支持第三方在线支付", kIdentifyTag, tender, source,
                                           member->CustomerId));
                card.reset();
                return false;
            }
            // With discounts by "身份等级", a level may give up its member prices once coupons are
            // used. The coupon total must exceed 0.01: 5.00 stops here, 0.01 doesn't. The flag set
            // on the order outlasts the refusal.
            if (discountType == "身份等级" && level.Offline && level.Offline->DiscountVithoutCoupon
                && order.OrderCouponTotalMoney > 0.01) {
                order.UsedTicketNoDiscount = true;
                core::LogInfo(core::Format("%s根据[%s][%s]身份[%d]已使用消费券，本次将无法享受会员优惠。", kIdentifyTag,
                                           tender, source, member->CustomerId));
                card.reset();
                return false;
            }
        }

        if (card) {
            core::LogInfo(core::Format("%s根据[%s][%s]读取储值卡[%d]身份[%d]", kIdentifyTag, tender, source,
                                       card->CardUserNum, member ? member->CustomerId : 0));
            const std::string refusal = CardRefusalAtTill(*card, kIdentifyTag);
            if (!refusal.empty()) {
                // the member stays identified; only the card is left off the order
                core::LogInfo(refusal);
                card.reset();
            }
        }
        // The same coupon rule for discounts by "储值卡类型", decided by the card type instead of the
        // level. A type with the card-payment discount enabled is exempt. It runs after the
        // refusal check, so a card already dropped can't trigger it.
        if (card && discountType == "储值卡类型" && IsCardTypeUsedTicketNoDiscount(card->CardUserCardType)
            && order.OrderCouponTotalMoney > 0.01 && !IsEnableCardPayDiscount(card->CardUserCardType)) {
            order.UsedTicketNoDiscount = true;
            core::LogInfo(core::Format("%s根据[%s][%s]储值卡[%d]已使用消费券，本次将无法享受会员优惠。", kIdentifyTag,
                                       tender, source, card->CardUserNum));
            card.reset();
            return false;
        }
        // When the entry card must also be the settlement card, each "礼品卡" payment already on the
        // order must carry this member's id. A payment with an empty id counts as a mismatch. The
        // check comes before attaching, so a mismatch leaves the order without the new member.
        if (parameter && parameter->EntryCardIsTheSettlementCard && member) {
            const model::TPaymentArray *payments = order.PeekPaymentArray();
            for (int i = 0; payments && i < payments->Count(); ++i) {
                const model::TPayment &payment = *(*payments)[i];
                if (payment.PaymentPayBy == "礼品卡" && payment.CustomerId != std::to_string(member->CustomerId)) {
                    core::LogInfo(core::Format("当前单据录入会员[%s],消费会员[%s], 录入会员跟消费会员必须一致，才能消费使用！",
                                               payment.CustomerId, std::to_string(member->CustomerId)));
                    card.reset();
                    return false;
                }
            }
        }

        // All refusals lie behind this point. The card goes first because the member then replaces
        // its holder name, phone and OpenId, and possibly its change balance.
        if (card)
            AttachCardToOrder(order, *card);
        if (member) {
            AttachMemberToOrder(order, *member, ports.Prompt);
            if (level.Customer)
                order.CustomerLevelName = level.Customer->CustomerLevelName;
        }
        // Either pointer may be null here, for a member without a usable card or a card without a
        // member.
        RepriceForIdentifiedMember(order, card.get(), member.get());
        core::LogInfo("完成付款码识别会员");
        return true;
    } catch (const std::exception &e) {
        core::LogError(std::string(kIdentifyTag) + "识别会员失败：" + e.what());
        card.reset();
        return false;
    }
}

void AttachCardToOrder(model::TPosOrder &order, const model::TCardUser &card)
{
    // A card without a balance record counts as having 0 change money.
    const model::TCardBalance *balance = card.PeekCardBalance();
    const auto parameter = params::GetCardParameter();
    order.OrderCardUser = card.CardUserCustName;
    order.OrderCardTypeDesc = params::GetCardTypeName(card.CardUserCardType);
    order.OrderPrintedNum = card.CardUserPrintedNum;
    order.OrderCardUserNum = card.CardUserNum;
    order.CardChangeBalance = balance ? balance->CardChangeMoney : 0;
    // Change is enabled by the card itself or by the card parameter, while the next field keeps
    // the card's own switch alone.
    order.EnableCardChange = card.CardUserChangeEnabled || (parameter && parameter->EnableCardChange);
    order.CardUserChangeEnabled = card.CardUserChangeEnabled;
    order.OrderCardOpenId = card.CardUserOpenId;
    order.OrderCardAlipayNo = card.CardUserAlipayNo;
    order.OrderCardType = card.CardUserCardType;
    order.OrderCardPhone = card.CardUserPhone;
    TakeCardBalance(order, card);
}

void TakeCardBalance(model::TPosOrder &order, const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    order.CardBalance = balance ? balance->CardBalanceMoney : 0;
}

// Call it after AttachCardToOrder when there is a card: run the other way round, the card's
// contacts and change balance would replace the member's.
void AttachMemberToOrder(model::TPosOrder &order, const model::TCustomerDTO &member, core::IPrompt *prompt)
{
    order.OrderCardUser = member.Name;
    order.OrderCardPhone = member.Phone;
    order.OrderCardOpenId = member.Openid;
    order.CustomerId = std::to_string(member.CustomerId);
    order.CustomerLevel = member.Level;
    order.CardPoint = member.Point;
    order.DefaultPointMultiple = member.PointMultiple;
    // With change money moved to the member, the wallet replaces what the card put in these three
    // fields. If the member's switch is off but the centre's is on, EnableCardChange is true and
    // CardUserChangeEnabled false.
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
                                const TPayCodeMemberPorts &ports)
{
    const std::string code(core::TrimControl(payCode));
    if (code.empty() || tender != "微信支付")
        return false;
    // Kept outside the try block, so a failure while the card pays still reports a card already
    // put on the order.
    bool result = false;
    try {
        // Without the port the OpenId is empty, and the quick payment ends without touching the
        // order.
        const std::string openId = ports.ReadOpenId ? ports.ReadOpenId(code) : std::string();
        // the code itself never reaches the log whole
        core::LogInfo(core::Format("[快速会员卡支付]读取微信OpenId为[%s][%s]", core::MaskPaymentCode(code), openId));
        if (openId.empty())
            return false;

        // Not wrapped like the reads of the identification: a read that throws ends the quick
        // payment in the handler below, without trying the card lookup.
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
        // Reached without a card when the member was found but has no usable one.
        if (!card)
            return false;
        core::LogInfo(core::Format("[快速会员卡支付]根据微信OpenId[%s]读取储值卡[%d]身份[%d]", openId, card->CardUserNum,
                                   member ? member->CustomerId : 0));
        const std::string refusal = CardRefusalAtTill(*card, kQuickPayTag);
        if (!refusal.empty()) {
            core::LogInfo(refusal);
            return false;
        }

        // An order that already has a card keeps its card data and prices; the card found here can
        // still pay below, and the result is then true only through that payment.
        if (order.OrderCardUserNum == 0) {
            AttachCardToOrder(order, *card);
            if (!member)
                member = params::ReadMemberByCardUserNum(card->CardUserNum, "快速会员卡支付");
            // A member already on the order isn't replaced.
            if (member && (order.CustomerId.empty() || order.CustomerId == "0"))
                AttachMemberToOrder(order, *member, ports.Prompt);
            if (IsOrderCardPayDiscount(order))
                CalcOrderPayDiscount(order, *card);
            else
                ApplyMemberPrices(order, card.get(), member.get());
            // The payment below is measured against the order's balance, so the totals must
            // reflect the new prices first.
            RecalcPosOrder(order, true, 0);
            result = true;
        }

        // An "IC卡" card isn't charged on this road, but the order keeps the member prices it has
        // just been given.
        if (card->CardUserStorage == "IC卡") {
            core::LogInfo(core::Format("[快速会员卡支付]会员卡[%d]为IC卡介质！", card->CardUserNum));
            return result;
        }
        const model::TCardBalance *balance = card->PeekCardBalance();
        // The consume limit of the card type is held back: a balance of 50 with a limit of 10
        // leaves 40 to pay with. A missing balance record counts as 0.
        const double available =
            (balance ? balance->CardBalanceMoney : 0) - params::GetCardConsumeLimit(card->CardUserCardType);
        if (available < 0.001) {
            core::LogInfo(core::Format("[快速会员卡支付]会员卡[%d]可用余额不足！", card->CardUserNum));
            return result;
        }
        // The smaller of the two amounts. With 40 available, an order balance of 100 takes 40 and
        // leaves 60 for the online payment, while a balance of 25 takes just 25. The 0.001 margin
        // absorbs floating-point remainders.
        const double money = order.OrderBalance - available >= 0.001 ? available : order.OrderBalance;
        AddQuickCardPayment(order, *card, money, ports.MachineId);
        core::LogInfo(core::Format("[快速会员卡支付]会员卡[%d]支付金额[%.2f]！", card->CardUserNum, money));
        // Run again so that the order's balance takes in the payment just added.
        RecalcPosOrder(order, true, 0);
        result = true;
    } catch (const std::exception &e) {
        core::LogError(std::string("[快速会员卡支付]失败：") + e.what());
    }
    return result;
}

} // namespace calc
