// The member-card actions of the sale screen as one table: each action's checks in their fixed
// order (practice mode, the online state, the cashier's right, the card medium) and the card
// screen it opens; and the card data download through the synchronisation.
#include "sale/SaleScreenModel.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "params/members/CardScreens.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "sale/recognition/SaleRecognition.h"

#include <functional>
#include <string>
#include <vector>

namespace sale {

namespace {

//! The checks, applied left to right; the first that fails ends the action.
enum class CardCheck {
    Practice,        // not in practice mode
    NoCheckout,      // nothing at all while a checkout runs
    HideAiPopup,     // the AI item window out of the way first
    Online,          // the till online
    TipRight,        // the cashier's right, refused with its tip
    AuthorisedRight, // the right or a temporary authorisation by another user
    ModifyRight,     // the right; without it an authorisation when the sale parameters allow one
    RecycleRights,   // either recycling right
    Medium,          // the card medium of the operation; cancelling ends silently
};

using CardScreenEntry = bool (params::ICardScreens::*)(const params::TCardScreenArgs &);

//! What an action does once its checks passed.
enum class CardTarget {
    Screen,         // the card screen with the medium chosen (or the row's own medium)
    MergedMessage,  // the function now lives in the card issue
    Checkout,       // the electronic-card checkout
    Download,       // the card data download
    TillCardInit,   // the till's own card initialisation screen
    TillCardUnpaid, // the till's list of failed card debits
};

struct CardActionRow
{
    const char *Action;
    std::vector<CardCheck> Checks;
    //! The right (module and operation) of the right checks.
    const char *Module;
    CardTarget Target;
    CardScreenEntry Entry;
    //! The medium the screen opens with when the row has no medium choice.
    const char *FixedMedium;
    //! After a completed screen the order's member reads its points again.
    bool ResetPoints;
};

constexpr const char *kElectronicMedium = "电子卡";

const std::vector<CardActionRow> &CardActionRows()
{
    using C = CardCheck;
    using T = CardTarget;
    using S = params::ICardScreens;
    static const std::vector<CardActionRow> rows = {
        {"actCardDeposit", {C::Practice, C::NoCheckout, C::HideAiPopup, C::Online, C::AuthorisedRight, C::Medium},
         "消费卡存款", T::Screen, &S::ShowCardDepositForm, "", false},
        {"actCardQuery", {C::Practice, C::Medium}, "", T::Screen, &S::ShowCustomerQueryForm, "", false},
        {"actConsumePoint", {C::Practice, C::TipRight, C::Online, C::Medium}, "积分兑换", T::Screen,
         &S::ShowConsumePointForm, "", true},
        {"actPointToDeposit", {C::Practice, C::TipRight, C::Online, C::Medium}, "积分转储值", T::Screen,
         &S::ShowPointToDepositForm, "", true},
        {"actPreConsumePoint", {C::Practice, C::TipRight, C::Online, C::Medium}, "积分兑换", T::Screen,
         &S::ShowPreConsumePointForm, "", false},
        {"actDeliverCard", {C::Practice, C::Online, C::TipRight}, "发卡", T::Screen, &S::ShowCardDeliverForm, "", false},
        {"actCardOnlineDeliver", {C::Practice, C::Online}, "", T::MergedMessage, nullptr, "", false},
        {"actModifyCardInfo", {C::Practice, C::Online, C::ModifyRight, C::Medium}, "POS修改卡信息", T::Screen,
         &S::ShowModifyCustInfoForm, "", false},
        {"actCardRelat", {C::Practice, C::TipRight, C::Online, C::Medium}, "续卡", T::Screen, &S::ShowRelatCardForm, "",
         false},
        {"actCardReplace", {C::Practice, C::Online}, "", T::Screen, &S::ShowReplaceCardForm, "", false},
        {"actInitCard", {C::Practice, C::Online, C::TipRight}, "初始化卡", T::TillCardInit, nullptr, "", false},
        {"actCardRevoke", {C::Practice, C::Online, C::RecycleRights}, "", T::Screen, &S::ShowCardRevokeForm, "", false},
        {"actCardUnPay", {C::Practice}, "", T::TillCardUnpaid, nullptr, "", false},
        {"actOnlineCardDeposit", {C::Practice, C::Online, C::AuthorisedRight}, "消费卡存款", T::Screen,
         &S::ShowCardDepositForm, kElectronicMedium, false},
        {"actOnlineCardQuery", {C::Practice, C::Online}, "", T::Screen, &S::ShowCustomerQueryForm, kElectronicMedium,
         false},
        {"actOnlineCardPayment", {C::Practice, C::Online}, "", T::Checkout, nullptr, "", false},
        {"actDownloadCard", {C::Online}, "", T::Download, nullptr, "", false},
    };
    return rows;
}

//! The focus goes back to the input box on every way out of a card action.
class CardActionFocusGuard
{
public:
    explicit CardActionFocusGuard(TSaleScreenModel &model) : m_model(model) {}
    ~CardActionFocusGuard() { m_model.FocusInput(); }
    CardActionFocusGuard(const CardActionFocusGuard &) = delete;
    CardActionFocusGuard &operator=(const CardActionFocusGuard &) = delete;

private:
    TSaleScreenModel &m_model;
};

//! The synchronisation the till does not have yet: each step names itself.
class AbsentCardSync final : public ISyncProcess
{
public:
    bool RemoteLogin() override { throw core::Exception(std::string("RemoteLogin") + kNotBuiltText); }
    void DownloadCardExceptions() override { throw core::Exception(std::string("DownloadCardExceptions") + kNotBuiltText); }
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &) override
    {
        throw core::Exception(std::string("DownloadByCommand") + kNotBuiltText);
    }
    void EndSync() override {}
};

} // namespace

bool TSaleScreenModel::RunCardAction(const std::string &name)
{
    const CardActionRow *row = nullptr;
    for (const CardActionRow &candidate : CardActionRows())
        if (name == candidate.Action)
            row = &candidate;
    if (!row)
        return false;
    CardActionFocusGuard focus(*this);
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    std::string medium = row->FixedMedium;
    for (CardCheck check : row->Checks) {
        switch (check) {
        case CardCheck::Practice:
            if (!CheckNotPracticeMode())
                return true;
            break;
        case CardCheck::NoCheckout:
            if (CheckoutRunning())
                return true;
            break;
        case CardCheck::HideAiPopup:
            if (m_env.AiPopup && Recognition().IsAiPopupMode())
                m_env.AiPopup->HideAiPopup();
            break;
        case CardCheck::Online:
            if (!CheckOnlineState())
                return true;
            break;
        case CardCheck::TipRight:
            if (!session.CheckPrivilegeWithTip(row->Module, "查询"))
                return true;
            break;
        case CardCheck::AuthorisedRight:
        case CardCheck::ModifyRight: {
            // the temporary authorisation under EnableUserAuthorization is CheckPrivilege's
            std::string authoriser;
            if (!session.HasPrivilege(row->Module, "查询") && !params::CheckPrivilege(row->Module, authoriser, "查询"))
                return true;
            break;
        }
        case CardCheck::RecycleRights:
            if (!session.HasPrivilege("会员卡回收", "查询") && !session.HasPrivilege("回收并初始化", "查询")) {
                prompt.message("当前用户没有[会员卡回收, 回收并初始化]权限！");
                return true;
            }
            break;
        case CardCheck::Medium:
            if (!params::CardScreens().ChooseCardStorage(medium))
                return true;
            break;
        }
    }
    switch (row->Target) {
    case CardTarget::Screen: {
        params::TCardScreenArgs args;
        args.Medium = medium;
        args.Order = PeekCurrentOrder();
        const bool completed = (params::CardScreens().*(row->Entry))(args);
        if (completed && row->ResetPoints)
            if (model::TPosOrder *order = PeekCurrentOrder(); order && !order->CustomerId.empty())
                order->CardPoint = 0;
        // Money put on a card, perhaps the order's own: its member line must not keep showing
        // the balance read before. The deposit screen may have deposited before it was left by
        // its close button, so the card is read again whatever it answered.
        if (row->Entry == &params::ICardScreens::ShowCardDepositForm
            || row->Entry == &params::ICardScreens::ShowPointToDepositForm)
            RereadOrderMember();
        break;
    }
    case CardTarget::MergedMessage:
        prompt.message("亲爱的用户，您好！系统优化调整【激活电子卡】功能已合并进【前台发卡】功能内，请前往【前台发卡】功能操作。",
                       true);
        break;
    case CardTarget::Checkout: Checkout(4); break;
    case CardTarget::Download: DownloadCardData(); break;
    case CardTarget::TillCardInit:
        if (!m_env.ShowCardInitForm)
            prompt.message(std::string("ShowCardInitForm") + kNotBuiltText);
        else
            m_env.ShowCardInitForm();
        break;
    case CardTarget::TillCardUnpaid:
        if (!m_env.ShowCardUnpayForm)
            prompt.message(std::string("ShowCardUnpayForm") + kNotBuiltText);
        else
            m_env.ShowCardUnpayForm();
        break;
    }
    return true;
}

void TSaleScreenModel::ActCardUnPay()
{
    RunCardAction("actCardUnPay");
}

void TSaleScreenModel::ActInitCard()
{
    RunCardAction("actInitCard");
}

const std::vector<std::string> &CardActionNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const CardActionRow &row : CardActionRows())
            out.emplace_back(row.Action);
        return out;
    }();
    return names;
}

void TSaleScreenModel::DownloadCardData()
{
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = m_env.Session->Log();
    std::unique_ptr<core::IProgress> progress = prompt.progress("开始下载会员卡", 100);
    AbsentCardSync absent;
    ISyncProcess &sync = m_env.Sync ? *m_env.Sync : absent;
    sync.SetProgress([&](int percent, const std::string &text) {
        try {
            log.LogInfo(text);
            if (percent != 0 && progress)
                progress->set(percent, text);
        } catch (const core::Exception &e) {
            const std::string shown = text + "(" + e.ClassName() + ":" + e.what() + ")";
            log.LogError(shown);
            prompt.message(shown);
        }
    });
    try {
        if (sync.RemoteLogin()) {
            sync.DownloadCardExceptions();
            sync.EndSync();
        }
    } catch (const std::exception &e) {
        const std::string text = core::Format("下载会员卡错误[%s]！", std::string(e.what()));
        log.LogError(text);
        prompt.systemBox("提示", text, core::SystemIcon::Information);
    }
    sync.SetProgress(nullptr);
    if (progress) {
        progress->set(100, "");
        progress->close();
    }
}

} // namespace sale
