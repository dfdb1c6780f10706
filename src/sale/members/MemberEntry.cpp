// The member entry of the sale screen: removing the order's member, or finding one on the IC
// card on the reader or through the member dialog and applying it; the small member shortcuts
// of the "其他" group; and the badges of new online orders in the tip panel.
#include "sale/SaleScreenModel.h"

#include "calc/MemberPredicates.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/CardScreens.h"
#include "params/members/MemberReads.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"
#include "platform/cards/ISmartCardService.h"

#include <cmath>
#include <string>

namespace sale {

namespace {

// The key of the entry action in DisabledActions. The guard adds and removes it, and
// ActVipCardUserInput tests it to refuse a second entry.
constexpr const char *kEntryAction = "actVipCardUserInput";
// Serves two purposes: it is compared with the till's card medium to choose the reader, and stored
// on the card user as the medium it came from.
constexpr const char *kIcMedium = "IC卡";
constexpr const char *kNoMemberText = "当前消费卡用户找不到对应的会员！";
constexpr const char *kNoLevelText = "当前会员卡未绑定手机号码或未设置等级，无法录入！";
constexpr const char *kExpiredText = "当前消费卡用户已过有效期，不能继续使用！";
constexpr const char *kOrderMovedText = "订单时间存在差异，无法应用会员";

//! The entry action stays disabled while one entry runs, and is enabled on every way out.
class MemberEntryDisabledGuard
{
public:
    // Create it after the test for a disabled action, not before, or the entry would find its own
    // mark and refuse to run.
    explicit MemberEntryDisabledGuard(TSaleScreenModel &model) : m_model(model)
    {
        m_model.MutableView().DisabledActions.insert(kEntryAction);
    }
    ~MemberEntryDisabledGuard() { m_model.MutableView().DisabledActions.erase(kEntryAction); }
    // A copy would remove the mark when destroyed, while the original entry is still running.
    MemberEntryDisabledGuard(const MemberEntryDisabledGuard &) = delete;
    MemberEntryDisabledGuard &operator=(const MemberEntryDisabledGuard &) = delete;

private:
    TSaleScreenModel &m_model;
};

//! A different order on the screen: its date is two seconds or more away from the one the read
//! began with.
bool OrderMoved(TSaleScreenModel &model, core::TDateTime remembered)
{
    // Dates are counted in days, so the difference times 86400 gives seconds. The small allowance
    // covers rounding: a gap of two seconds that comes out as 1.9999995 still counts as moved,
    // while one second does not. The sign is dropped, so an earlier date counts as well.
    const double seconds = std::fabs(model.CurrentOrder().OrderDate.Value() - remembered.Value()) * 86400.0;
    return seconds >= 2.0 - 1e-6;
}

//! The card type limits the card's life and its deadline day ended before now.
bool DeadlinePassed(const model::TCardUser &card, core::TDateTime now)
{
    // A deadline of 0 means that none was set, and such a card does not expire.
    if (!params::IsCardTypeWithDeadline(card.CardUserCardType) || card.CardUserDeadline.Value() == 0)
        return false;
    // The time of day in the deadline is ignored, so the card is good for the whole of its last
    // day: a deadline of the 10th at 08:00 holds until 23:59:59.999 on the 10th and has passed at
    // midnight.
    const double lastMoment = core::DateOf(card.CardUserDeadline).Value() + core::EncodeTime(23, 59, 59, 999).Value();
    return lastMoment < now.Value();
}

//! What the IC card gave the entry.
enum class IcEntry {
    Dialog, // no usable read: the member dialog decides
    End,    // refused or given up: nothing is applied
    Apply,  // the member (with the card, unless it was dropped) is applied
};

// Owns what was read until ActVipCardUserInput moves it into the model. With Apply the member is
// set and the card may be null, which means the member joins without the card.
struct IcEntryResult
{
    // End is the default, so a plain "return {}" in the reading methods refuses the entry and
    // drops whatever was loaded so far.
    IcEntry Next = IcEntry::End;
    std::unique_ptr<model::TCardUser> Card;
    std::unique_ptr<model::TCustomerDTO> Member;
};

//! Reads the card on the reader and decides by its state. Raises on reader or service
//! failures; the caller falls through to the dialog then.
class IcMemberEntry
{
public:
    explicit IcMemberEntry(TSaleScreenModel &model)
        : m_model(model)
        , m_env(model.Env())
        , m_prompt(*m_env.Prompt)
        , m_log(m_env.Session->Log())
    {}

    // Reads the card once and hands it to the branch for its state. The branches differ in where
    // the card user comes from and in what a failed check costs: the whole entry or just the card.
    // The step is the caller's, so its error log can tell the stage.
    IcEntryResult Run(int &step)
    {
        step = 10;
        const platform::TCardData data = platform::CardServiceFactory().CreateCardService()->ReadCardData(true);
        step = 11;
        switch (data.IssueData.State) {
        case platform::cardstate::Issued: return Issued(data, step);
        case platform::cardstate::ECard: return Electronic(data, step);
        default: return OtherState(data, step);
        }
    }

private:
    // An issued card is loaded through LoadCardUser, overlaid with the data on the chip and
    // checked against the centre's cached copy. A failed cloud check drops the card and keeps the
    // member; a passed deadline, a missing member or a declined tip ends the entry.
    IcEntryResult Issued(const platform::TCardData &data, int &step)
    {
        const int num = data.CenterData.CardUserNum;
        const std::string masked = core::MaskPaymentCode(data.CenterData.PrintedNum);
        // Taken before the remote read, during which the order on the screen may be replaced. The
        // comparison afterwards stops the member from landing on a different order.
        const core::TDateTime remembered = m_model.CurrentOrder().OrderDate;
        m_log.LogInfo("开始查询会员卡数据：" + masked);
        std::unique_ptr<model::TCardUser> cached = params::RemoteReadMemcacheCardUser(num);
        m_log.LogInfo("完成查询会员卡数据：" + masked);
        if (OrderMoved(m_model, remembered)) {
            m_log.LogInfo(kOrderMovedText);
            return {};
        }
        step = 12;
        IcEntryResult result;
        result.Card = LoadCardUser(num, data.CenterData.PrintedNum, std::to_string(data.SerialNo));
        if (!result.Card)
            return {};
        step = 13;
        if (!ReadMember(result))
            return {};
        // Has to run before the checks below: the deadline, the card type and the enrolling shop
        // they test are those from the chip. The server's change wallet is taken afterwards, when
        // the card's other values are in place.
        CopyCardData(data, *result.Card);
        if (const auto params = params::GetCardParameter(); params && params->EnableCardChange)
            TakeServerChange(*result.Card);
        step = 14;
        bool usable = true;
        // Without a cached copy the cloud checks and the tip are skipped and the card counts as
        // usable. The tip is asked about only if the checks passed, since otherwise the card is
        // dropped anyway.
        if (cached) {
            usable = PassesCloudChecks(*cached, *result.Card, data.CenterData.PrintedNum);
            if (usable && !cached->CardUserTips.empty()
                && !m_prompt.confirm(core::Format("【云检测】卡操作提示：[%s]，是否继续？", cached->CardUserTips)))
                return {};
        }
        if (DeadlinePassed(*result.Card, m_env.Session->Now())) {
            m_prompt.message(kExpiredText);
            return {};
        }
        // The card goes but the member stays, so the order still gets the member's level and
        // points, without the stored-value card.
        if (!usable)
            result.Card.reset();
        LogMember(result);
        result.Next = IcEntry::Apply;
        return result;
    }

    // An electronic card takes its user from the server and copies nothing from the chip data
    // except the user number and the printed number to compare. Unlike for an issued card, a
    // passed deadline drops the card and lets the member go on.
    IcEntryResult Electronic(const platform::TCardData &data, int &step)
    {
        IcEntryResult result;
        if (!ReadServerCard(data.CenterData.CardUserNum, result))
            return {};
        step = 15;
        if (!ReadMember(result))
            return {};
        // The server's card user stands on both sides here, as it is the centre's record and the
        // card to be judged at once.
        bool usable = PassesCloudChecks(*result.Card, *result.Card, data.CenterData.PrintedNum);
        if (DeadlinePassed(*result.Card, m_env.Session->Now())) {
            m_prompt.message(kExpiredText);
            usable = false;
        }
        if (!result.Card->CardUserTips.empty()
            && !m_prompt.confirm(core::Format("卡操作提示：[%s]，是否继续？", result.Card->CardUserTips)))
            return {};
        if (!usable)
            result.Card.reset();
        LogMember(result);
        result.Next = IcEntry::Apply;
        return result;
    }

    // A card in another state cannot be used for payment, but it can still identify its member.
    // The server's card user is read to get at the member and is dropped before the result is
    // applied.
    IcEntryResult OtherState(const platform::TCardData &data, int &step)
    {
        m_prompt.message(core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(data.IssueData.State)));
        IcEntryResult result;
        if (!ReadServerCard(data.CenterData.CardUserNum, result))
            return {};
        step = 16;
        if (!ReadMember(result))
            return {};
        result.Card.reset();
        LogMember(result);
        result.Next = IcEntry::Apply;
        return result;
    }

    std::unique_ptr<model::TCardUser> LoadCardUser(int num, const std::string &printed, const std::string &physical)
    {
        // A loader supplied by the environment takes precedence; the local database service is the
        // fallback. The issued branch ends the entry without a message when the result is null.
        if (m_env.LoadCardUser)
            return m_env.LoadCardUser(num, printed, physical);
        return localdb::CreateCardUserService(false)->LoadCardUser(num, printed, physical);
    }

    //! The member of the card, which must have a level.
    bool ReadMember(IcEntryResult &result)
    {
        // Needs result.Card to be set, as the member is found by its user number. Both refusals
        // show their own message, so callers just end the entry. An exception passes through and
        // leads to the member dialog instead.
        result.Member = params::ReadMemberByCardUserNum(result.Card->CardUserNum, "会员录入");
        if (!result.Member) {
            m_prompt.message(kNoMemberText);
            return false;
        }
        if (result.Member->Level == 0) {
            m_prompt.message(kNoLevelText);
            return false;
        }
        return true;
    }

    //! The server's card user of an electronic or unusable card.
    bool ReadServerCard(int num, IcEntryResult &result)
    {
        // A failure is caught and shown here, so it ends the entry. Left to escape, it would reach
        // ActVipCardUserInput and open the member dialog.
        try {
            result.Card = params::RemoteReadCardUser(num, "会员录入");
        } catch (const std::exception &e) {
            m_prompt.message(std::string("远程读取会员卡失败！") + e.what());
            return false;
        }
        if (!result.Card) {
            m_prompt.message("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
            return false;
        }
        return true;
    }

    //! What the card itself holds wins over the stored card user.
    static void CopyCardData(const platform::TCardData &data, model::TCardUser &card)
    {
        // The user number is not among the copied fields, so the card still belongs to the member
        // that was read before. The balance figures are replaced too, and the order then shows the
        // purse on the chip.
        card.CardUserDeadline = data.IssueData.Deadline;
        card.CardUserCardType = data.CenterData.CardType;
        card.CardUserEnrollShop = data.IssueData.BranchNum;
        card.CardUserBirth = data.CustData.Birth;
        card.CardUserCustName = data.CustData.CustName;
        card.CardUserPhone = data.CustData.Phone;
        card.CardUserStorage = kIcMedium;
        model::TCardBalance &balance = *card.GetCardBalance();
        balance.CardBalanceMoney = data.PurseData.Balance;
        balance.CardBalanceTotalDeposit = data.PurseData.TotalDeposit;
        balance.CardBalanceTotalConsume = data.PurseData.TotalConsume;
    }

    //! The change wallet as the server keeps it; without an answer the card keeps its own.
    void TakeServerChange(model::TCardUser &card)
    {
        // Called when the card parameters enable the change wallet. A null answer or an exception
        // leaves the card as it was and the entry goes on; an answer without a balance record sets
        // the change to 0. The OpenId is taken over as well.
        try {
            const std::unique_ptr<model::TCardUser> remote = params::RemoteReadCardUser(card.CardUserNum, "会员录入");
            if (!remote)
                return;
            card.CardUserChangeEnabled = remote->CardUserChangeEnabled;
            card.GetCardBalance()->CardChangeMoney = remote->PeekCardBalance() ? remote->PeekCardBalance()->CardChangeMoney : 0;
            card.CardUserOpenId = remote->CardUserOpenId;
        } catch (const std::exception &e) {
            m_log.LogWarn(std::string("会员录入读取零钱失败：") + e.what());
        }
    }

    //! The centre's word on the card: replaced, locked, or not for this branch. The first
    //! refusal is shown.
    bool PassesCloudChecks(const model::TCardUser &centre, const model::TCardUser &card, const std::string &printed)
    {
        // The first two tests read the centre's record, the branch test reads the card in hand.
        // The printed number is compared with the one on the chip: if the centre holds a different
        // number, the user has a newer card. The return at each refusal keeps it to one message.
        if (centre.CardUserPrintedNum != printed) {
            m_prompt.message("该用户已换新卡，旧卡不允许使用！");
            return false;
        }
        if (centre.CardUserLocked) {
            m_prompt.message("【云检测】当前消费卡已被中心锁定，不能使用");
            return false;
        }
        if (!params::IsCardUsableInBranch(card.CardUserEnrollShop, card.CardUserCardType)) {
            m_prompt.message("当前消费卡不允许在本店使用！");
            return false;
        }
        return true;
    }

    void LogMember(const IcEntryResult &result)
    {
        // Needs a member; the card is optional and decides which form is logged. Call it after an
        // unusable card has been dropped, so that the log matches what is applied. The OpenId is
        // masked.
        const model::TCustomerDTO &member = *result.Member;
        const std::string openId = core::MaskPaymentCode(member.Openid);
        if (result.Card)
            m_log.LogInfo(core::Format("会员%d 储值卡%d 微信OpenId为[%s], 积分值为[%d]", static_cast<int>(member.CustomerId),
                                       result.Card->CardUserNum, openId, member.Point));
        else
            m_log.LogInfo(core::Format("会员%d 微信OpenId为[%s], 积分值为[%d]", static_cast<int>(member.CustomerId), openId,
                                       member.Point));
    }

    // The order of these four matters: members are initialised as declared, m_env is taken from
    // m_model, and m_prompt and m_log from m_env.
    TSaleScreenModel &m_model;
    TSaleEnv &m_env;
    core::IPrompt &m_prompt;
    services::ILogContext &m_log;
};

} // namespace

// One action with two meanings. With a card or member in the model it offers to remove it and
// stops there; otherwise it checks the right, reads the IC card or opens the dialog, and applies
// the result. To change members the cashier therefore runs it twice.
void TSaleScreenModel::ActVipCardUserInput()
{
    if (!CheckNotPracticeMode() || RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    // The last test keeps a second call out while the first waits in a dialog or on the reader; it
    // returns silently.
    if (CheckoutRunning() || AddingItem || m_view.DisabledActions.count(kEntryAction) != 0)
        return;
    MemberEntryDisabledGuard disabled(*this);
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = m_env.Session->Log();
    int step = 0;
    try {
        model::TPosOrder &order = CurrentOrder();
        if (CardUser || Customer) {
            step = 1;
            // A coupon line with a daily limit per member ties the order to its member, so removal
            // is refused before the cashier is asked.
            if (calc::HasDailyLimitCouponLine(order)) {
                prompt.message("当前单据有对应会员限量券，不允许取消会员！");
            } else if (prompt.confirm("当前单据已选择会员，按是否取消当前会员卡？")) {
                // The name or printed number must be copied before ClearOrderMember empties both
                // on the order. The log masks the number and shows the name as it is.
                const bool byName = !order.OrderCardUser.empty();
                const std::string shown = byName ? order.OrderCardUser : order.OrderPrintedNum;
                ShowTip(core::Format("取消会员卡[%s]。", shown));
                log.LogInfo(core::Format("取消会员卡[%s]。", byName ? shown : core::MaskPaymentCode(shown)));
                ClearOrderMember(order);
                // Removing the member repriced the lines, so a weighed current line sends its new
                // unit price to the scale.
                if (const model::TPosOrderDetail *line = CurrentLine();
                    line && m_env.Scale && calc::IsWeightOrderDetail(*line))
                    m_env.Scale->SetUnitPrice(line->OrderDetailPrice);
                ShowOrderSummary(&order);
            }
            FocusInput();
            Notify();
            return;
        }
        step = 2;
        const auto sale = params::GetPosSaleParam();
        // With this parameter on, an order carries either a client or a member card, so an order
        // that has a client refuses the entry.
        if (sale && sale->EnableCardOrPosClient && !order.ClientFid.empty()) {
            prompt.message("当前单据已有客户关联，不允许关联会员卡！");
            return;
        }
        std::string authoriser;
        if (!params::CheckPrivilege("收银界面允许会员录入", authoriser, "查询"))
            return;
        step = 3;
        IcEntryResult read;
        // The result starts as End by default, so it is set to Dialog here: a till that does not
        // use IC cards skips the reader and goes straight to the member dialog.
        read.Next = IcEntry::Dialog;
        if (m_env.CardMediumType && m_env.CardMediumType() == kIcMedium) {
            try {
                // Reader and service failures are logged and turned into the dialog, so a broken
                // reader does not block member entry. Refusals come back as End without an
                // exception and do not open it.
                read = IcMemberEntry(*this).Run(step);
            } catch (const std::exception &e) {
                log.LogWarn(std::string("会员录入读IC卡失败：") + e.what());
                read = IcEntryResult{};
                read.Next = IcEntry::Dialog;
            }
        }
        if (read.Next == IcEntry::End)
            return;
        if (read.Next == IcEntry::Dialog) {
            step = 20;
            // Remembered again because the dialog can stay open for long. If the order on the
            // screen has moved by the time it closes, the chosen member is discarded.
            const core::TDateTime remembered = CurrentOrder().OrderDate;
            if (!params::CardScreens().InputVipCustomer(read.Card, read.Member, "会员卡折扣"))
                return;
            if (OrderMoved(*this, remembered)) {
                log.LogInfo(std::string("ID ") + kOrderMovedText);
                return;
            }
        }
        step = 30;
        // The member path is used even when the card was dropped, as it accepts a null card.
        // Failures while filling the order are handled and rolled back in FillCRMCard, so the
        // catch below deals with those from the earlier stages.
        ApplyMemberToOrder(std::move(read.Card), std::move(read.Member), true);
    } catch (const std::exception &e) {
        log.LogError("FillCRMCard ERROR  OrderDetailStep = " + std::to_string(step) + " ERROR: " + e.what());
        log.LogError(core::Format("CRM读卡异常错误[%s]！", std::string(e.what())));
    }
    FocusInput();
    Notify();
}

void TSaleScreenModel::ActSelectIcUser()
{
    ActVipCardUserInput();
}

void TSaleScreenModel::ActVipCardUserDeliver()
{
    if (!CheckNotPracticeMode() || !CheckOnlineState())
        return;
    m_env.Prompt->message("亲爱的用户，您好！系统优化调整【会员注册】功能已合并进【前台发卡】功能内，请前往【前台发卡】功能操作。",
                          true);
}

namespace {

//! The paid-membership screen without a preselected card; what goes wrong in it stays there.
void OpenPaidMembership(TSaleScreenModel &model)
{
    // Exceptions are logged and stop here, so both callers reach FocusInput after the screen
    // fails.
    try {
        params::CardScreens().ShowPaidMembershipForm({});
    } catch (const std::exception &e) {
        model.Env().Session->Log().LogWarn(std::string("付费会员：") + e.what());
    }
}

} // namespace

void TSaleScreenModel::ActVipCardUserRelate()
{
    // The tests run from left to right and stop at the first refusal, so the right to renew is not
    // asked for in practice mode or offline.
    if (!CheckNotPracticeMode() || !CheckOnlineState() || !m_env.Session->CheckPrivilegeWithTip("续卡", "查询"))
        return;
    OpenPaidMembership(*this);
    FocusInput();
}

void TSaleScreenModel::ActVipCustomerUpgrade()
{
    if (!CheckNotPracticeMode() || !CheckOnlineState())
        return;
    OpenPaidMembership(*this);
    FocusInput();
}

void TSaleScreenModel::ActVipCardUserBind()
{
    if (!CheckNotPracticeMode() || !CheckOnlineState() || !m_env.Session->CheckPrivilegeWithTip("发卡", "查询"))
        return;
    params::TCardScreenArgs args;
    args.Order = PeekCurrentOrder();
    params::CardScreens().ShowCustomerChangePhoneForm(args);
    FocusInput();
}

// Sets the picture, caption and badge for a count of new online orders. A count of 0 hides the
// picture and blanks the caption, -1 hides the picture, and from 1 on one badge is lit.
void TSaleScreenModel::ShowOnlineOrderCount(int count)
{
    m_view.OrderPictureVisible = true;
    // Cleared first, so at most one badge is lit afterwards, whatever an earlier count had set.
    m_view.OrderBadges.fill(false);
    m_view.OnlineOrderCaption = "\r\n\r\n" + core::Format("(%d)", count);
    if (count == 0) {
        m_view.OnlineOrderCaption = "  ";
        m_view.OrderPictureVisible = false;
    } else if (count == -1) {
        m_view.OrderPictureVisible = false;
    } else if (count >= 1) {
        // The first three badges stand for 1, 2 and 3 orders and the fourth for 4 or more: a count
        // of 1 lights index 0, 3 lights index 2, 7 lights index 3. The branch condition keeps the
        // index from going negative.
        m_view.OrderBadges[static_cast<std::size_t>(std::min(count, 4) - 1)] = true;
    }
    Notify();
}

void TSaleScreenModel::OrderBadgeClick()
{
    // The picture and badges go away once the user may open the orders. Without connection or
    // right they stay, while the caption is blanked in both cases.
    if (m_env.Session->IsOnline() && m_env.Session->HasPrivilege("前台在线订单", "查询")) {
        if (m_env.BackOffice)
            m_env.BackOffice->OpenOnlineOrders(true);
        else
            m_env.Prompt->message(std::string("OpenOnlineOrders") + kNotBuiltText);
        m_view.OrderPictureVisible = false;
        m_view.OrderBadges.fill(false);
    }
    m_view.OnlineOrderCaption = "  ";
    Notify();
}

// The marquee takes the place of the order picture and badges, so those are switched off in the
// same update before the view is notified.
void TSaleScreenModel::ShowMarquee(const char *caption)
{
    m_view.OrderPictureVisible = false;
    m_view.OrderBadges.fill(false);
    m_view.MarqueeVisible = true;
    m_view.MarqueeCaption = caption;
    Notify();
}

void TSaleScreenModel::ShowNewOrderMarquee()
{
    // A running checkout is tested first, so the online check is not made during payment.
    if (!CheckoutRunning() && CheckOnlineState())
        ShowMarquee(kNewOrderMarquee);
}

void TSaleScreenModel::ShowAbcpServiceTip()
{
    // Held back during checkout like the order marquee, but shown without asking for the online
    // state.
    if (!CheckoutRunning())
        ShowMarquee(kAbcpServiceTip);
}

void TSaleScreenModel::MarqueeClick()
{
    // A user who may open the orders gets them and the normal tip panel back in place of the
    // marquee. Otherwise the marquee stays on the screen, and just the caption is blanked and the
    // focus returned to the input.
    if (CheckOnlineState() && m_env.Session->HasPrivilege("前台在线订单", "查询")) {
        if (m_env.BackOffice)
            m_env.BackOffice->OpenOnlineOrders(true);
        else
            m_env.Prompt->message(std::string("OpenOnlineOrders") + kNotBuiltText);
        m_view.MarqueeVisible = false;
        m_view.OrderPictureVisible = false;
        m_view.OrderBadges.fill(false);
        m_view.TipVisible = true;
    }
    m_view.OnlineOrderCaption = "  ";
    Notify();
    FocusInput();
}

} // namespace sale
