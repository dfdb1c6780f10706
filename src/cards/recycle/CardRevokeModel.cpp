#include "cards/recycle/CardRevokeModel.h"

#include "calc/coupons/CardTickets.h"
#include "cards/common/TillOperator.h"
#include "cards/iccard/OriginalCardTakeover.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/retail/ReasonLists.h"
#include "params/rights/CardUserLogs.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/cards/CardCodecs.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/cardusers.h"
#include "services/rpc/CouponUploadRpc.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace cards {
namespace {

constexpr const char *kRevokeReasonLabel = "前台退卡原因";
constexpr const char *kPutCard = "请放置需要回收的会员卡";
constexpr const char *kNotHere = "当前消费卡不允许在本店操作！";
constexpr const char *kUnknownUser = "当前消费卡用户不存在，请确认是否为合法消费卡用户！";
constexpr int kFormerElectronicCardType = 99;

std::string ErrorText(const std::exception &e)
{
    if (const auto *remote = dynamic_cast<const model::ERemoteException *>(&e); remote && !remote->AddonMessage().empty())
        return remote->AddonMessage();
    return e.what();
}

double BalanceOf(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    return balance ? balance->CardBalanceMoney : 0;
}

bool RecycledCentrally(const model::TCardUser &card)
{
    return (params::CardUserStateCode(card) & 8) != 0;
}

} // namespace

bool RevokeBalanceAllowed(core::IPrompt &prompt, double balance, int cardType, int coupons, bool replacedCard, bool ask)
{
    if (balance <= 0.001) {
        if (ask && coupons > 0
            && !prompt.confirm(core::Format("当前会员未使用消费券[%d]张，是否继续回收", coupons)))
            return false;
        core::LogInfo(core::Format("回收会员卡余额[%f]，消费券[%d]张", balance, coupons));
        return true;
    }
    const auto parameter = params::GetCardParameter();
    const bool needNoMoney = parameter && parameter->RevokeNeedNoMoney;
    if (ask && (!needNoMoney || replacedCard)) {
        if (!prompt.confirm(
                core::Format("当前会员卡余额[%f]，未使用消费券[%d]张，是否继续回收", balance, coupons)))
            return false;
    } else if (needNoMoney || !ask) {
        const double limit = params::GetCardConsumeLimit(cardType);
        const bool allowed = limit > 0 ? limit - balance >= 0.0001 : balance - limit <= 0.0001;
        if (!allowed) {
            prompt.message(core::Format("当前会员卡余额[%f]，不能回收", balance));
            return false;
        }
    }
    core::LogInfo(core::Format("回收会员卡余额[%f]，消费券[%d]张", balance, coupons));
    return true;
}

CardRevokeParts CardRevokeParts::Filled() const
{
    CardRevokeParts parts = *this;
    params::ISessionState &session = params::Session();
    FillTillOperator(parts, session);
    if (!parts.HasRevokeReasons)
        parts.HasRevokeReasons = [] { return !params::GetEnabledCardRevokeReasons().empty(); };
    if (!parts.ReadCardUser)
        parts.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, "会员卡回收"); };
    if (!parts.LoadCardUser)
        parts.LoadCardUser = [](int num, const std::string &printed, const std::string &physical) {
            return localdb::CreateCardUserService(false)->LoadCardUser(num, printed, physical);
        };
    if (!parts.CountCoupons) {
        const std::string book = parts.BookCode;
        const int branch = parts.BranchNum;
        core::IPrompt *prompt = parts.Prompt;
        parts.CountCoupons = [book, branch, prompt](int num) {
            const auto uploads = services::rpc::CoCouponUploads::Create();
            const auto local = localdb::GetTicketSendService(false);
            calc::coupons::CardTicketsContext context{*uploads, *local, *prompt, {}};
            const auto found = calc::coupons::FindCardTicketsWithLocal(book, branch, num, context);
            return found ? found->Count() : 0;
        };
    }
    if (!parts.RevokeCard)
        parts.RevokeCard = [](const model::TCardUser &card) { return params::RemoteRevokeCard(card); };
    if (!parts.InitCard)
        parts.InitCard = [](const model::TCardUser &card) { return params::RemoteInitCard(card); };
    if (!parts.WriteLog)
        parts.WriteLog = [](const model::TCardUser &card, const std::string &type) {
            params::WriteCardUserLog(card, type);
        };
    if (!parts.IsFormerElectronicBook)
        parts.IsFormerElectronicBook = [](int book) {
            TFormerCardBook found;
            return FindFormerCardBook(book, found) && found.ElectronicType;
        };
    if (!parts.HasPrivilege)
        parts.HasPrivilege = [](const std::string &resource, const std::string &action) {
            return params::Session().HasPrivilege(resource, action);
        };
    if (!parts.CheckPrivilegeWithTip)
        parts.CheckPrivilegeWithTip = [](const std::string &resource, const std::string &action) {
            return params::Session().CheckPrivilegeWithTip(resource, action);
        };
    if (!parts.ShowTip) {
        core::IPrompt *prompt = parts.Prompt;
        parts.ShowTip = [prompt](const std::string &text) { params::ShowMessageTip(*prompt, text); };
    }
    if (!parts.Clock) {
        static const core::SystemClock wall;
        parts.Clock = &wall;
    }
    if (!parts.NewGuid)
        parts.NewGuid = [] { return platform::NewGuidText(); };
    return parts;
}

CardRevokeModel::CardRevokeModel(CardRevokeParts parts)
    : m_parts(std::move(parts))
{}

CardRevokeModel::~CardRevokeModel()
{
    StopTimer();
}

bool CardRevokeModel::Open()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!m_parts.IcCardEnabled) {
        std::unique_ptr<model::TCardUser> card;
        if (!m_parts.InputCardUser || !m_parts.InputCardUser(card, "会员卡回收") || !card)
            return false;
        std::string message;
        if (!params::CheckCardUserState(card.get(), "回收", message)) {
            prompt.message(message);
            return false;
        }
        m_cardUser = std::move(card);
        m_medium = "磁条卡";
        m_balance = BalanceOf(*m_cardUser);
        return true;
    }
    platform::TCardData data;
    try {
        data = m_parts.CardService()->ReadCardData(true);
    } catch (const std::exception &) {
        prompt.timedMessage("读卡失败，请检查卡片是否放置正确！");
        return false;
    }
    if (data.IssueData.State == platform::cardstate::Blank) {
        prompt.message("不能回收白卡，当前卡片没有用户登记使用");
        return false;
    }
    m_cardData = data;
    m_medium = "IC卡";
    m_balance = data.PurseData.Balance;
    const std::string physical = std::to_string(data.SerialNo);
    try {
        if (data.IssueData.State == platform::cardstate::ECard) {
            m_medium = "电子卡";
            m_cardUser = m_parts.ReadCardUser(data.CenterData.CardUserNum);
            if (m_cardUser)
                m_balance = BalanceOf(*m_cardUser);
        }
        const auto local = m_parts.LoadCardUser(data.CenterData.CardUserNum, data.CenterData.PrintedNum, physical);
        if (local && !local->CardUserPhysicalNum.empty() && local->CardUserPhysicalNum != physical
            && m_medium != "电子卡") {
            m_replaced = true;
            core::LogInfo("PhysicalNum:" + core::MaskPaymentCode(physical)
                          + "; Physical:" + core::MaskPaymentCode(local->CardUserPhysicalNum));
        }
        if (!m_cardUser && local)
            m_cardUser = model::CloneOf(*local);
    } catch (const std::exception &e) {
        prompt.message(core::Format("查询系统卡状态失败[%s]", ErrorText(e)));
        return false;
    }
    return true;
}

bool CardRevokeModel::UsableHere() const
{
    if (m_parts.BranchNum == 99)
        return true;
    if (m_parts.IcCardEnabled && m_cardData)
        return params::IsCardUsableInBranch(m_cardData->IssueData.BranchNum, m_cardData->CenterData.CardType);
    return m_cardUser && params::IsCardUsableInBranch(m_cardUser->CardUserEnrollShop, m_cardUser->CardUserCardType);
}

int CardRevokeModel::CouponsOfCard() const
{
    const int num = m_cardData ? m_cardData->CenterData.CardUserNum : (m_cardUser ? m_cardUser->CardUserNum : 0);
    return m_parts.CountCoupons(num);
}

std::optional<std::string> CardRevokeModel::AskReason()
{
    const auto parameter = params::GetCardParameter();
    if (!(parameter && parameter->PosReturnCardForceReason && m_parts.HasRevokeReasons()))
        return std::string();
    if (!m_parts.InputReason)
        return std::nullopt;
    return m_parts.InputReason(kRevokeReasonLabel);
}

std::unique_ptr<model::TCardUser> CardRevokeModel::RecycleRecordOfUser(const model::TCardUser &card,
                                                                        double balance) const
{
    auto record = std::make_unique<model::TCardUser>();
    record->CardUserNum = card.CardUserNum;
    record->CardUserPrintedNum = card.CardUserPrintedNum;
    record->CardUserPhysicalNum = card.CardUserPhysicalNum;
    record->CardUserRevoker = m_parts.OperatorName;
    record->CardUserRevokeShop = m_parts.BranchNum;
    record->RevokeBalance = balance;
    if (!m_parts.ShiftBizday.empty()) {
        record->RevokeShiftBizday = m_parts.ShiftBizday;
        record->RevokeShiftNum = m_parts.ShiftNum;
    }
    return record;
}

std::unique_ptr<model::TCardUser> CardRevokeModel::RecycleRecordOfCard(const platform::TCardData &card,
                                                                        double balance) const
{
    model::TCardUser numbers;
    numbers.CardUserNum = card.CenterData.CardUserNum;
    numbers.CardUserPrintedNum = card.CenterData.PrintedNum;
    numbers.CardUserPhysicalNum = std::to_string(card.SerialNo);
    return RecycleRecordOfUser(numbers, balance);
}

std::unique_ptr<model::TCardUser> CardRevokeModel::NewCardUser(const std::string &printedNum,
                                                                const std::string &physicalNum,
                                                                int cardType) const
{
    auto card = std::make_unique<model::TCardUser>();
    card->SystemBookCode = m_parts.BookCode;
    card->CardUserPrintedNum = printedNum;
    card->CardUserPhysicalNum = physicalNum;
    card->CardUserCardType = cardType;
    card->CardUserInitTime = m_parts.Clock->Now();
    card->CardUserUuid = m_parts.NewGuid();
    card->CardUserEnrollShop = m_parts.BranchNum;
    card->CardUserOperator = m_parts.OperatorName;
    card->CardUserStorage = m_parts.IcCardEnabled ? "IC卡" : "磁条卡";
    return card;
}

bool CardRevokeModel::CardBalanceAllowed(int coupons)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!RevokeBalanceAllowed(prompt, m_cardData->PurseData.Balance, m_cardData->CenterData.CardType, coupons,
                              m_replaced))
        return false;
    if (m_cardData->IssueData.State == platform::cardstate::ECard) {
        core::LogInfo(core::Format("会员卡余额[%f]，消费券[%d]张", m_balance, coupons));
        return RevokeBalanceAllowed(prompt, m_balance, m_cardData->CenterData.CardType, coupons, m_replaced);
    }
    return true;
}

bool CardRevokeModel::ActionAllowed(const char *right, const char *question)
{
    if (!m_parts.CheckPrivilegeWithTip(right, "查询"))
        return false;
    if (!UsableHere()) {
        m_parts.Prompt->message(kNotHere);
        return false;
    }
    return m_parts.Prompt->confirm(question);
}

platform::TCenterData CardRevokeModel::CenterDataOf(const model::TCardUser &created) const
{
    platform::TCenterData centre;
    centre.BookCode = std::atoi(m_parts.BookCode.c_str());
    centre.CardUserNum = created.CardUserNum;
    centre.InitTime = created.CardUserInitTime;
    centre.PrintedNum = created.CardUserPrintedNum;
    centre.CardType = created.CardUserCardType;
    return centre;
}

void CardRevokeModel::UndoInitialisation(const model::TCardUser &created)
{
    try {
        m_parts.RevokeCard(*RecycleRecordOfUser(created, 0));
    } catch (const std::exception &again) {
        core::LogError("回收失败" + ErrorText(again));
    }
}

bool CardRevokeModel::RevokeWithReason(model::TCardUser &record)
{
    const std::optional<std::string> reason = AskReason();
    if (!reason)
        return false;
    record.RevokeReason = *reason;
    record.SystemBookCode = m_parts.BookCode;
    try {
        m_parts.RevokeCard(record);
    } catch (const std::exception &e) {
        m_parts.ShowTip("回收失败" + ErrorText(e));
        return false;
    }
    return true;
}

bool CardRevokeModel::Recycle()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!ActionAllowed("会员卡回收", "消费卡回收之后需要重新[初始化]和[发卡]才能够继续使用，是否回收？"))
        return false;
    if (m_medium == "电子卡" && !m_cardUser) {
        prompt.message(kUnknownUser);
        return false;
    }
    const int coupons = CouponsOfCard();

    if (!m_parts.IcCardEnabled) {
        if (!RevokeBalanceAllowed(prompt, m_balance, m_cardUser->CardUserCardType, coupons, false))
            return false;
        auto record = RecycleRecordOfUser(*m_cardUser, m_balance);
        if (!RevokeWithReason(*record))
            return false;
        m_parts.WriteLog(*record, "回收");
        return true;
    }

    if (m_replaced) {
        if (!prompt.confirm("当前会员卡为换卡之前的老卡，会员卡只回收实体卡处理？"))
            return false;
        try {
            m_parts.CardService()->RecycleCard();
        } catch (const std::exception &e) {
            m_parts.ShowTip("回收写卡失败" + std::string(e.what()));
        }
        return true;
    }
    if (!CardBalanceAllowed(coupons))
        return false;
    auto record = RecycleRecordOfCard(*m_cardData, m_balance);
    if (!RevokeWithReason(*record))
        return false;
    try {
        m_parts.CardService()->RecycleCard();
    } catch (const std::exception &e) {
        m_parts.ShowTip("回收写卡失败" + std::string(e.what()));
    }
    m_parts.WriteLog(*record, "回收");
    return true;
}

bool CardRevokeModel::InitialiseAgain(const std::string &printedNum, const std::string &physicalNum, int cardType)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    auto fresh = NewCardUser(printedNum, physicalNum, cardType);
    std::unique_ptr<model::TCardUser> created;
    try {
        created = m_parts.InitCard(*fresh);
        if (!created)
            throw std::runtime_error("会员中心未返回会员卡");
    } catch (const std::exception &e) {
        const std::string text = core::Format("卡片已回收，但初始化数据保存失败[%s]！", ErrorText(e));
        core::LogError(text);
        prompt.systemBox("提示", text, core::SystemIcon::Error);
        return false;
    }
    if (m_parts.IcCardEnabled) {
        try {
            m_parts.CardService()->DeliveryCard(CenterDataOf(*created));
        } catch (const std::exception &e) {
            core::LogError(std::string("初始化写卡失败") + e.what());
            prompt.message(std::string("初始化写卡失败") + e.what());
            UndoInitialisation(*created);
            return false;
        }
        prompt.message(core::Format("卡片[%s]初始化成功！", created->CardUserPrintedNum));
    }
    m_initialised.push_back(std::move(created));
    return true;
}

bool CardRevokeModel::RecycleAndInit()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!ActionAllowed("回收并初始化", "是否清空卡内信息并重新初始化？"))
        return false;
    const int coupons = CouponsOfCard();

    std::string printed;
    std::string physical;
    int cardType = 0;
    std::unique_ptr<model::TCardUser> record;
    if (m_parts.IcCardEnabled) {
        try {
            if (!CardBalanceAllowed(coupons))
                return false;
            const bool formerElectronic = IsOriginalSystemCard(m_cardData->CenterData.BookCode)
                                          && m_parts.IsFormerElectronicBook(m_cardData->CenterData.BookCode);
            if (!formerElectronic && !m_parts.ReadCardUser(m_cardData->CenterData.CardUserNum)) {
                prompt.message("当前卡片非本系统登记卡片，不允许操作！");
                return false;
            }
            const std::optional<std::string> reason = AskReason();
            if (!reason)
                return false;
            record = RecycleRecordOfCard(*m_cardData, m_balance);
            record->RevokeReason = *reason;
            if (!formerElectronic)
                m_parts.RevokeCard(*record);
            try {
                m_parts.CardService()->RecycleCard();
            } catch (const std::exception &e) {
                m_parts.ShowTip("回收写卡失败" + std::string(e.what()));
                return false;
            }
            printed = m_cardData->CenterData.PrintedNum;
            physical = std::to_string(m_cardData->SerialNo);
            cardType = formerElectronic ? kFormerElectronicCardType : m_cardData->CenterData.CardType;
        } catch (const std::exception &e) {
            m_parts.ShowTip("回收失败" + ErrorText(e));
            return false;
        }
    } else {
        if (params::CardUserStateCode(*m_cardUser) == 1) {
            prompt.message("当前会员卡已经初始化，不需要重复操作。");
            return false;
        }
        if (!RevokeBalanceAllowed(prompt, m_balance, m_cardUser->CardUserCardType, coupons, false))
            return false;
        const std::optional<std::string> reason = AskReason();
        if (!reason)
            return false;
        record = RecycleRecordOfUser(*m_cardUser, m_balance);
        record->RevokeReason = *reason;
        try {
            m_parts.RevokeCard(*record);
        } catch (const std::exception &e) {
            m_parts.ShowTip("回收失败" + ErrorText(e));
            return false;
        }
        printed = m_cardUser->CardUserPrintedNum;
        physical = m_cardUser->CardUserPhysicalNum;
        cardType = m_cardUser->CardUserCardType;
    }
    m_parts.WriteLog(*record, "回收");
    if (!params::IsCardTypeEnabled(cardType)) {
        prompt.message("当前会员卡类型未启用，无法初始化！");
        return false;
    }
    return InitialiseAgain(printed, physical, cardType);
}

void CardRevokeModel::SetBatch(bool on)
{
    m_batch = on;
    m_success = false;
    m_failure = false;
    if (on) {
        m_replaced = false;
        m_tip = kPutCard;
        StartTimer();
    } else {
        StopTimer();
    }
}

void CardRevokeModel::StartTimer()
{
    if (m_timer != 0 || !m_parts.Scheduler)
        return;
    m_timer = m_parts.Scheduler->Every(std::chrono::seconds(1), [this] { BatchTick(); });
}

void CardRevokeModel::StopTimer()
{
    if (m_timer != 0 && m_parts.Scheduler)
        m_parts.Scheduler->Cancel(m_timer);
    m_timer = 0;
}

void CardRevokeModel::BatchTick()
{
    if (!m_parts.HasPrivilege("回收并初始化", "查询")) {
        m_tip = "当前用户没有[回收并初始化]权限!";
        return;
    }
    if (!m_batch)
        return;
    // No tick may start while this one waits on a question or the reader.
    StopTimer();
    struct Restart
    {
        CardRevokeModel &Model;
        ~Restart()
        {
            if (Model.m_batch)
                Model.StartTimer();
        }
    } restart{*this};

    core::IPrompt &prompt = *m_parts.Prompt;
    std::unique_ptr<platform::ISmartCardService> service;
    std::string physical;
    try {
        service = m_parts.CardService();
        physical = std::to_string(service->GetSerialNo());
    } catch (const std::exception &) {
        m_tip = kPutCard;
        m_success = m_failure = false;
        return;
    }
    if (physical == m_lastDone)
        return;
    m_success = m_failure = false;
    platform::TCardData card;
    try {
        card = service->ReadCardData(false);
    } catch (const std::exception &) {
        m_tip = kPutCard;
        return;
    }
    const std::string prefix = core::Format("卡号：%s      卡类型：%s", card.CenterData.PrintedNum,
                                            params::GetCardTypeName(card.CenterData.CardType))
                               + "\n";
    std::unique_ptr<model::TCardUser> record;
    try {
        const auto user = m_parts.ReadCardUser(card.CenterData.CardUserNum);
        if (!user) {
            m_tip = prefix + "当前卡片非本系统登记卡片";
            return;
        }
        if (m_parts.BranchNum != 99 && user->CardUserEnrollShop != 0
            && !params::IsCardUsableInBranch(user->CardUserEnrollShop, user->CardUserCardType)) {
            m_tip = kNotHere;
            return;
        }
        if (user->CardUserStorage != "电子卡" && user->CardUserPhysicalNum != physical) {
            m_replaced = true;
            core::LogInfo("PhysicalNum:" + core::MaskPaymentCode(physical)
                          + "; Physical:" + core::MaskPaymentCode(user->CardUserPhysicalNum));
        }
        const bool switched = card.IssueData.State == platform::cardstate::ECard;
        if (!RevokeBalanceAllowed(prompt, card.PurseData.Balance, card.CenterData.CardType, 0, false, false)
            || (switched
                && !RevokeBalanceAllowed(prompt, BalanceOf(*user), card.CenterData.CardType, 0, false, false))) {
            m_failure = true;
            return;
        }
        const double balance = switched ? BalanceOf(*user) : card.PurseData.Balance;
        if (!params::IsCardTypeEnabled(card.CenterData.CardType)) {
            m_tip = prefix + "当前会员卡类型未启用，无法继续操作";
            return;
        }
        m_tip = prefix + "正在回收会员卡...";
        const std::optional<std::string> reason = AskReason();
        if (!reason) {
            m_tip = prefix + "卡回收失败";
            m_failure = true;
            return;
        }
        record = RecycleRecordOfCard(card, balance);
        record->RevokeReason = *reason;
        if (!RecycledCentrally(*user))
            m_parts.RevokeCard(*record);
        m_parts.WriteLog(*record, "回收");
        try {
            service->RecycleCard();
        } catch (const std::exception &e) {
            m_failure = true;
            core::LogError("回收写卡失败" + std::string(e.what()));
            m_tip = prefix + "回收写卡失败";
            return;
        }
    } catch (const std::exception &e) {
        m_failure = true;
        core::LogError("回收失败" + ErrorText(e));
        m_tip = prefix + "卡回收失败";
        return;
    }

    m_tip = prefix + "正在初始化会员卡...";
    auto fresh = NewCardUser(card.CenterData.PrintedNum, physical, card.CenterData.CardType);
    std::unique_ptr<model::TCardUser> created;
    try {
        created = m_parts.InitCard(*fresh);
        if (!created)
            throw std::runtime_error("会员中心未返回会员卡");
    } catch (const std::exception &e) {
        m_failure = true;
        m_tip = prefix + "初始化数据库保存失败" + ErrorText(e);
        core::LogError(core::Format("卡片已回收，但初始化数据库保存失败[%s]！", ErrorText(e)));
        return;
    }
    try {
        service->DeliveryCard(CenterDataOf(*created));
    } catch (const std::exception &e) {
        m_failure = true;
        core::LogError(std::string("初始化写卡失败") + e.what());
        UndoInitialisation(*created);
        m_tip = prefix + "初始化失败";
        return;
    }
    m_lastDone = physical;
    m_success = true;
    m_tip = prefix + "初始化成功";
    m_initialised.push_back(std::move(created));
}

int ShowCardRevokeForm(std::vector<std::unique_ptr<model::TCardUser>> &initialised, const CardRevokeParts &parts,
                       const std::function<int(CardRevokeModel &model)> &run)
{
    CardRevokeModel model(parts.Filled());
    if (!model.Open())
        return 2;
    const int result = run ? run(model) : 2;
    initialised = model.TakeInitialised();
    return result;
}

} // namespace cards
