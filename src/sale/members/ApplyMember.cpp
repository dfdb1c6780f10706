// A member found for the sale goes onto the order: its identity, level, wallet and points, the
// coupon warning when coupons take the member prices away, the line promotions again at the
// member's prices, the member label and tip, the customer screen and the analysis voice. The
// stored-value card alone goes on the same way with its balance, linked client and birthday
// points. Removing the member takes all of it off again.
#include "sale/SaleScreenModel.h"

#include "calc/CalcSession.h"
#include "calc/MemberPredicates.h"
#include "calc/members/QuickCardPay.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/promotions/Applicability.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "model/runtime/CloneOf.h"
#include "core/prompt/IPrompt.h"
#include "params/members/CardLookups.h"
#include "params/members/CardScreens.h"
#include "params/members/CrmMemberParam.h"
#include "params/members/MemberPoints.h"
#include "params/retail/ParamGetters.h"
#include "params/retail/RemoteClients.h"
#include "params/session/SessionState.h"
#include "platform/display/CustomerScreen.h"
#include "platform/sound/IVoicePrompt.h"
#include "sale/MemberLabel.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace sale {

namespace {

constexpr const char *kCouponWarning = "已使用消费券，本次将无法享受会员优惠。";
//! A birth date stored a hair before midnight still falls on its own day.
constexpr double kBirthDayNudge = 2.0 / 86400000.0;

//! The member input kind of the last look-up; the till keeps "none" as 4.
int LastInputKind(params::ISessionState &session)
{
    // A kind of 0 means no input medium was recorded and becomes 4, while other values pass
    // through: 0 gives 4, 2 stays 2. Both fill methods store the result in InputCardType.
    const int kind = session.Memos().Cards.LastMemberInputMedium();
    return kind == 0 ? 4 : kind;
}

//! The change wallet shows on the label: a balance, and the wallet switched on.
bool ChangeShown(const model::TPosOrder &order)
{
    // The 0.001 margin keeps floating-point residue from counting as money: 0.0004 stays hidden,
    // 0.01 is shown. It reads the balance on the order, so it must run after the wallet fields are
    // filled.
    return order.CardChangeBalance > 0.001 && params::IsCardChangeEnabled();
}

} // namespace

// Empties the member fields on the order first, then drops the model's card and member, then
// reprices. Repricing has to come after both, or the lines could still be priced with the member
// that is leaving. The caller refreshes the scale price and the order summary itself.
void TSaleScreenModel::ClearOrderMember(model::TPosOrder &order)
{
    order.OrderCardUser.clear();
    order.OrderCardTypeDesc.clear();
    order.OrderPrintedNum.clear();
    order.OrderCardOpenId.clear();
    order.OrderCardAlipayNo.clear();
    order.CustomerId.clear();
    order.CustomerLevelName.clear();
    order.SupportPaymentTypes.clear();
    order.OrderCardPhone.clear();
    order.OrderCardUserNum = 0;
    order.OrderCardType = 0;
    order.CustomerLevel = 0;
    order.CardChangeBalance = 0;
    order.CardPoint = 0;
    order.BirthDate = core::TDateTime();
    order.EnableCardChange = false;
    order.HasCalcPayDiscount = false;
    order.CardUserChangeEnabled = false;
    // Worked out again from the order instead of being set to false, because the coupons on the
    // order stay when the member goes. It runs after the card and level fields are emptied, so the
    // answer is for an order without a member.
    order.UsedTicketNoDiscount = calc::IsMemberPriceExcluded(order);
    CardUser.reset();
    Customer.reset();
    RepriceOrderLines(true);
    m_view.CardLabel.clear();
}

// Takes ownership of what the look-up found and swaps it into the model. With fromMember set, a
// member is required and the card may be null; without it, the card is required. When the required
// one is missing it returns before anything on the order or in the model has changed.
void TSaleScreenModel::ApplyMemberToOrder(std::unique_ptr<model::TCardUser> card,
                                          std::unique_ptr<model::TCustomerDTO> member,
                                          bool fromMember)
{
    if (fromMember && !member) {
        // nothing to enter: the order keeps the member it had
        m_env.Session->Log().LogInfo("全局会员录入失败");
        return;
    }
    if (!fromMember && !card)
        return;
    // a new order starts without member: make it before the member joins
    CurrentOrder();
    // The new card and member must be in CardUser and Customer before FillCRMCard runs, since the
    // fill methods read them from there and take no arguments for them. The old pair travels along
    // so that a failure can put it back.
    std::unique_ptr<model::TCardUser> previousCard = std::exchange(CardUser, std::move(card));
    std::unique_ptr<model::TCustomerDTO> previousMember = std::exchange(Customer, std::move(member));
    FillCRMCard(fromMember, std::move(previousCard), std::move(previousMember));
}

// Fills the order again from the card and member already in the model. No previous pair is handed
// over, so a failure here leaves CardUser and Customer empty.
void TSaleScreenModel::FillCRMCard(bool fromMember)
{
    FillCRMCard(fromMember, nullptr, nullptr);
}

// Runs one of the two fill methods as a transaction: it copies the order and the label first, and
// restores them together with the previous card and member when a standard exception comes out.
// The exception ends here, so callers see no error, and Notify runs on both paths.
void TSaleScreenModel::FillCRMCard(bool fromMember,
                                   std::unique_ptr<model::TCardUser> previousCard,
                                   std::unique_ptr<model::TCustomerDTO> previousMember)
{
    // The member joins the order whole or not at all: a failure half-way gives back the order,
    // its lines and the member it had before.
    std::unique_ptr<model::TPosOrder> before = model::CloneOf(CurrentOrder());
    const std::string label = m_view.CardLabel;
    // The fill methods get this by reference and raise it as they go, so the log tells how far
    // they came: 100 means nothing was started, 101 to 121 belong to the member, 201 to 207 to the
    // card. After adding a stage, keep the numbers distinct.
    int step = 100;
    try {
        if (fromMember)
            FillMemberOntoOrder(step);
        else
            FillCardOntoOrder(step);
    } catch (const std::exception &e) {
        services::ILogContext &log = m_env.Session->Log();
        log.LogError("FillCRMCard ERROR  OrderDetailStep = " + std::to_string(step) + " ERROR: " + e.what());
        log.LogError(core::Format("CRM读卡异常错误[%s]！", std::string(e.what())));
        // Replacing the order ends the life of the one the fill method worked on, so references
        // taken to it before this point must not be used. The view is then refreshed from
        // m_current, which is the restored copy.
        ReplaceCurrentOrder(std::move(before));
        CardUser = std::move(previousCard);
        Customer = std::move(previousMember);
        m_view.CardLabel = label;
        RefreshOrderView(m_current.get());
    }
    Notify();
}

// Judges the promotions of the lines on the order again, then reprices. Both fill methods call it
// once the member's data is on the order, because the outcome may depend on that data.
void TSaleScreenModel::RerunLinePromotions()
{
    // The prompts live in the calculation session, which may not exist yet, hence the check. They
    // are cleared before the walk so that old ones do not mix in, and again after it so that those
    // raised here do not linger.
    const auto forget = [] {
        if (calc::HasCalcSession())
            calc::CalcSession().PresentPrompts.Clear();
    };
    forget();
    model::TPosOrderDetailArray &lines = *CurrentOrder().GetPosOrderDetailArray();
    std::vector<TLineRemainder> remainders;
    {
        // one walk: every line's promotions are judged at the same moment
        const TPromotionWalkScope walk(*this);
        // The walk goes by index over a count taken once, and what is left over from a line is
        // collected in remainders. Adding lines inside the loop would change the array that the
        // line references point into.
        const int count = lines.Count();
        for (int i = 0; i < count; ++i) {
            model::TPosOrderDetail &line = *lines.GetItems(i);
            bool tried = false;
            double remainder = 0;
            ApplyDetailPromotions(line, tried, false, remainder);
            // What a promotion could not cover becomes a line of its own when it is more than
            // 0.001 and the line has an item. A remainder of 0.5 is kept for later, one of 0.0003
            // is treated as rounding and dropped.
            if (remainder > 0.001 && line.PeekPosItem())
                remainders.push_back(RemainderOf(line, *line.PeekPosItem(), remainder));
        }
    }
    // The remainders join after the walk, so that the walk sees only the lines it began with.
    for (const TLineRemainder &remainder : remainders)
        AddRemainderLine(remainder);
    forget();
    RepriceOrderLines(false);
}

// Puts the member in Customer on the order, with the card in CardUser when there is one. The
// stages build on each other: identity and wallet, level, coupon rule, customer data, promotions,
// then scale, label and screens. Exceptions that are not caught inside reach FillCRMCard, which
// undoes the whole entry.
void TSaleScreenModel::FillMemberOntoOrder(int &step)
{
    params::ISessionState &session = *m_env.Session;
    services::ILogContext &log = session.Log();
    if (!Customer) {
        log.LogInfo("全局会员录入失败");
        return;
    }
    step = 101;
    const model::TCustomerDTO &member = *Customer;
    model::TPosOrder &order = CurrentOrder();
    // May be null when there are no card parameters, so each use below tests it first.
    const auto cardParams = params::GetCardParameter();
    double balance = 0;
    std::string typeName;
    order.InputCardType = LastInputKind(session);
    if (CardUser) {
        const model::TCardUser &card = *CardUser;
        // A card can come without a balance record; its money, present money and change then count
        // as 0.
        const model::TCardBalance *money = card.PeekCardBalance();
        balance = money ? money->CardBalanceMoney : 0;
        if (m_env.CustomerScreenOps)
            m_env.CustomerScreenOps->CustomerScreenShowCard(card.CardUserPrintedNum, member.Phone,
                                                            std::to_string(card.CardUserNum), balance, member.Point,
                                                            money ? money->CardBalancePresentMoney : 0);
        typeName = params::GetCardTypeName(card.CardUserCardType);
        order.OrderCardUser = card.CardUserCustName;
        order.OrderCardTypeDesc = typeName;
        order.OrderPrintedNum = card.CardUserPrintedNum;
        order.CardChangeBalance = money ? money->CardChangeMoney : 0;
        // The wallet is on when either the card or the general card parameter allows it.
        // CardUserChangeEnabled on the next line keeps the card's own switch alone, so the two can
        // differ.
        order.EnableCardChange = card.CardUserChangeEnabled || (cardParams && cardParams->EnableCardChange);
        order.CardUserChangeEnabled = card.CardUserChangeEnabled;
        order.OrderCardOpenId = member.Openid;
        order.OrderCardAlipayNo = card.CardUserAlipayNo;
        order.OrderCardType = card.CardUserCardType;
        order.OrderCardPhone = member.Phone;
        order.OrderCardUserNum = card.CardUserNum;
        calc::TakeCardBalance(order, card);
    } else {
        // Without a card the member's own name, phone and OpenId identify the order, and the
        // wallet is off unless the block for the migrated wallet turns it on below.
        order.OrderCardUser = member.Name;
        order.EnableCardChange = false;
        order.CardUserChangeEnabled = false;
        order.OrderCardPhone = member.Phone;
        order.OrderCardOpenId = member.Openid;
    }
    step = 102;
    const std::string display = order.OrderCardUser.empty() ? order.OrderPrintedNum : order.OrderCardUser;
    // When the change wallet has moved from the card to the member, the member's values replace
    // those just taken from the card, so this block must stay after the card branch. The CRM
    // parameter is read only if the member's own switch is off: a member with the switch on gets
    // the wallet without that read.
    if (params::IsCardChangeMigrateToCustomer()) {
        order.CardChangeBalance = member.CoinWalletBalance;
        const auto crm = member.CustomerEnableCoinWallet ? nullptr : params::GetCrmMemberParam(*m_env.Prompt);
        order.EnableCardChange = member.CustomerEnableCoinWallet || (crm && crm->EnableCoinWallet);
        order.CardUserChangeEnabled = member.CustomerEnableCoinWallet;
    }
    step = 103;
    const std::string levelId = std::to_string(member.Level);
    const auto level = params::FindVipLevelOffline(levelId);
    std::string levelName;
    // Stays at -1 when the level is not found or its reading fails, and a negative rank keeps the
    // voice prompt silent at the end.
    int levelRank = -1;
    try {
        if (const auto customerLevel = params::FindCustomerLevel(levelId)) {
            levelName = customerLevel->CustomerLevelName;
            levelRank = customerLevel->CustomerLevelRank;
        }
    } catch (const std::exception &e) {
        // the member goes on without its level's name; a half-entered member would be worse
        log.LogWarn(std::string("会员等级读取失败：") + e.what());
    }
    step = 104;
    // An empty type, which is also what missing parameters give, matches neither branch: no
    // warning is shown and the order's coupon flag stays as it was.
    const std::string discountType = cardParams ? cardParams->CardConsumeDiscountType : std::string();
    if (discountType == "身份等级") {
        // Under the level rule the warning needs either a level that excludes coupons plus a
        // coupon total over 0.01, or a flag that is already set. With such a level, coupons of
        // 5.00 warn and set the flag; a total of 0 does neither unless the flag was set before.
        if ((level && level->DiscountVithoutCoupon && order.OrderCouponTotalMoney > 0.01) || order.UsedTicketNoDiscount) {
            m_env.Prompt->message(kCouponWarning);
            order.UsedTicketNoDiscount = true;
        }
        order.SupportPaymentTypes = level ? level->PaymentTypes : std::string();
    } else if (discountType == "储值卡类型" && CardUser) {
        const int type = CardUser->CardUserCardType;
        // Under the card type rule the flag is set when the type gives up its discount for
        // coupons, has no card payment discount, and the order has coupon money or a coupon line.
        // A coupon line counts even while the coupon total is still 0. A flag set earlier repeats
        // the warning.
        if (calc::IsCardTypeUsedTicketNoDiscount(type) && !calc::IsEnableCardPayDiscount(type)
            && (order.OrderCouponTotalMoney > 0.01 || calc::HasCouponLine(order))) {
            m_env.Prompt->message(kCouponWarning);
            order.UsedTicketNoDiscount = true;
        } else if (order.UsedTicketNoDiscount) {
            m_env.Prompt->message(kCouponWarning);
        }
    }
    step = 105;
    order.CustomerId = std::to_string(member.CustomerId);
    order.CustomerLevel = member.Level;
    order.CustomerLevelName = levelName;
    order.CardPoint = member.Point;
    order.DefaultPointMultiple = member.PointMultiple;
    order.BirthDate = member.Birth;
    order.FirstConsumeTime = member.NeverConsumed;
    step = 106;
    // Must come after the customer id, level and coupon flag are on the order, since the lines are
    // judged again for the member now entered.
    RerunLinePromotions();
    step = 107;
    // The rerun may have changed the price of the current line, so a weighed line sends its new
    // unit price to the scale. Before the rerun the scale would get the old price.
    if (const model::TPosOrderDetail *line = CurrentLine(); line && m_env.Scale && calc::IsWeightOrderDetail(*line))
        m_env.Scale->SetUnitPrice(line->OrderDetailPrice);
    step = 108;
    const bool hidden = cardParams && cardParams->PosReadCardHideInfo;
    const int points = member.Point;
    // The label has three forms: card with change wallet, card without it, and member without a
    // card type name. With a balance of 100, change of 2.5 and 30 points, the first ends in
    // [100.00元][2.50元][30分]. PosReadCardHideInfo replaces the amounts and points with the name or
    // printed number.
    if (ChangeShown(order)) {
        ShowTip(core::Format("选择[%s][%s]", typeName, display));
        m_view.CardLabel = hidden ? core::Format("[%s][%s][%s]", levelName, typeName, display)
                                  : core::Format("[%s][%s][%.2f元][%.2f元][%d分]", levelName, typeName, balance,
                                                 order.CardChangeBalance, points);
    } else if (!typeName.empty()) {
        ShowTip(core::Format("选择[%s][%s]", typeName, display));
        m_view.CardLabel = hidden ? core::Format("[%s][%s][%s]", levelName, typeName, display)
                                  : core::Format("[%s][%s][%.2f元][%d分]", levelName, typeName, balance, points);
    } else {
        ShowTip(core::Format("选择[%s][%s]", levelName, display));
        m_view.CardLabel = hidden ? core::Format("[%s][%s]", levelName, display) : core::Format("[%s][%d分]", levelName, points);
    }
    step = 113;
    // Caught here because the member is already on the order: letting the exception out would make
    // FillCRMCard take the whole entry back over a display problem.
    try {
        ShowOrderSummary(&order);
    } catch (const std::exception &e) {
        log.LogError(core::Format("FillOrderSummary异常错误[%s][%d]！", std::string(e.what()), step));
    }
    step = 121;
    if (member.Phone.empty() || !params::IsCustomerAnalysisEnabled())
        return;
    std::string voice;
    params::CardScreens().ShowCustomerAnalysis(voice, levelRank, member);
    // The voice plays when there is a text, a known level rank, a player, and the shop's book code
    // is in the paid member list. The analysis screen itself has been shown by then and does not
    // depend on these.
    if (voice.empty() || levelRank < 0 || !m_env.VoicePrompt
        || !session.TenantLists().Contains(config::tenantlist::PaidMemberLevel, session.BookCode()))
        return;
    // A failed playback is logged and goes no further, as an exception leaving this method would
    // undo the member.
    try {
        log.LogDebug("开始播放语音:" + voice);
        m_env.VoicePrompt->PlayVoicePrompt(voice);
        log.LogDebug("完成播放语音:" + voice);
    } catch (const std::exception &e) {
        log.LogWarn(std::string("播放语音失败：") + e.what());
    }
}

// Puts the card in CardUser on the order without a member record, so the name, phone and birth
// date come from the card itself and the customer screen gets 0 points. Exceptions outside the
// summary call lead to the same rollback as for a member.
void TSaleScreenModel::FillCardOntoOrder(int &step)
{
    if (!CardUser)
        return;
    params::ISessionState &session = *m_env.Session;
    services::ILogContext &log = session.Log();
    const model::TCardUser &card = *CardUser;
    const model::TCardBalance *money = card.PeekCardBalance();
    const double balance = money ? money->CardBalanceMoney : 0;
    model::TPosOrder &order = CurrentOrder();
    const auto cardParams = params::GetCardParameter();
    step = 201;
    if (m_env.CustomerScreenOps)
        m_env.CustomerScreenOps->CustomerScreenShowCard(card.CardUserPrintedNum, card.CardUserPhone,
                                                        std::to_string(card.CardUserNum), balance, 0,
                                                        money ? money->CardBalancePresentMoney : 0);
    step = 202;
    const int type = card.CardUserCardType;
    // The first branch sets the flag and warns; the second warns when the flag was already there.
    // Being exclusive, they show the message at most once.
    if (order.OrderCouponTotalMoney > 0.01 && !calc::IsEnableCardPayDiscount(type) && calc::IsCardTypeUsedTicketNoDiscount(type)) {
        m_env.Prompt->message(kCouponWarning);
        order.UsedTicketNoDiscount = true;
    } else if (order.UsedTicketNoDiscount) {
        m_env.Prompt->message(kCouponWarning);
    }
    step = 203;
    order.InputCardType = LastInputKind(session);
    order.OrderCardUser = card.CardUserCustName;
    order.OrderCardTypeDesc = params::GetCardTypeName(type);
    order.OrderPrintedNum = card.CardUserPrintedNum;
    order.OrderCardUserNum = card.CardUserNum;
    order.OrderCardOpenId = card.CardUserOpenId;
    order.OrderCardAlipayNo = card.CardUserAlipayNo;
    order.OrderCardType = type;
    order.OrderCardPhone = card.CardUserPhone;
    order.BirthDate = card.CardUserBirth;
    order.CardChangeBalance = money ? money->CardChangeMoney : 0;
    order.EnableCardChange = card.CardUserChangeEnabled || (cardParams && cardParams->EnableCardChange);
    order.CardUserChangeEnabled = card.CardUserChangeEnabled;
    std::unique_ptr<model::TPosClient> client;
    // The linked client is looked up here but joins the order further down, so a look-up that
    // throws stops the entry before the tip and label are shown.
    if (!card.CardUserRefNum.empty())
        client = params::FindPosClientByNum(session.BookCode(), card.CardUserRefNum);
    calc::TakeCardBalance(order, card);
    if (m_env.RefreshCardPoints)
        m_env.RefreshCardPoints(card.CardUserNum, type);
    step = 204;
    const std::string display = order.OrderCardUser.empty() ? order.OrderPrintedNum : order.OrderCardUser;
    ShowTip(core::Format("选择[%s][%s]", order.OrderCardTypeDesc, display));
    // When the card has no name, display holds the printed card number, which is masked for the
    // log. The tip on the screen shows it in full.
    log.LogInfo(core::Format("录入会员卡[%s][%s]", order.OrderCardTypeDesc,
                             order.OrderCardUser.empty() ? core::MaskPaymentCode(display) : display));
    m_view.CardLabel = CardLabelText(order, CardUser.get(), nullptr, cardParams.get(), nullptr);
    step = 205;
    // Compares month and day, not the year, and skips a card whose birth date is 0. The nudge is 2
    // milliseconds: a birthday on the 5th stored as 23:59:59.999 on the 4th becomes the 5th and
    // matches today, where the bare value would match a day early.
    if (params::IsPointBirthdayActive(type) && card.CardUserBirth.Value() != 0
        && core::FormatDateTime("mmdd", card.CardUserBirth + kBirthDayNudge) == core::FormatDateTime("mmdd", session.Now())) {
        order.DefaultPointMultiple = params::GetPointBirthdayProp(type);
        ShowTip(core::Format("会员今天生日,可享受[%f]倍积分。", order.DefaultPointMultiple));
    }
    step = 206;
    if (client) {
        // The id and name must be read before SetPosClient below, because the move there leaves
        // client empty.
        order.ClientFid = client->ClientFid;
        const auto sale = params::GetPosSaleParam();
        if (sale && sale->ClientAsDefaultSaleman)
            order.OrderSoldBy = client->ClientName;
        order.SetPosClient(std::move(client));
    }
    step = 207;
    RerunLinePromotions();
    if (const model::TPosOrderDetail *line = CurrentLine(); line && m_env.Scale && calc::IsWeightOrderDetail(*line))
        m_env.Scale->SetUnitPrice(line->OrderDetailPrice);
    // the card is on the order by now: a screen that fails to show it takes nothing back
    try {
        ShowOrderSummary(&order);
    } catch (const std::exception &e) {
        log.LogError(core::Format("FillOrderSummary异常错误[%s][%d]！", std::string(e.what()), step));
    }
}

} // namespace sale
