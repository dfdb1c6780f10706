#include "cards/timescard/TimesCardPurchaseModel.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "core/ErrorTexts.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"
#include "services/json/JsonValueForms.h"
#include "services/rpc/MemberRpcService.h"

#include <cmath>

namespace cards {

namespace {

constexpr double kPriceTolerance = 0.0001;

double Day(core::TDateTime value)
{
    return std::floor(value.Value());
}

} // namespace

TimesCardPurchaseModel::TimesCardPurchaseModel(TimesCardPurchaseParts parts, std::unique_ptr<model::TCustomerDTO> member)
    : m_parts(std::move(parts))
    , m_member(std::move(member))
{
    if (m_parts.CashUsable)
        m_tenders.emplace_back("现金");
    if (m_parts.BankCardUsable)
        m_tenders.emplace_back("银联卡");
    m_tenders.emplace_back(kOnlineTender);
    for (const std::string &name : m_parts.OtherTenders)
        m_tenders.push_back(name);
}

void TimesCardPurchaseModel::Show()
{
    m_types.clear();
    for (auto &type : params::RemoteFindExchangeCardTypes(*m_parts.Member))
        if (type.Enable && type.AllowOfflinePurchase)
            m_types.push_back(std::move(type));
    m_type.reset();
    m_enabledCards = params::RemoteCountEnableCard(*m_parts.Member, std::to_string(m_member->CustomerId));
}

void TimesCardPurchaseModel::ChooseType(std::size_t index)
{
    if (index < m_types.size())
        m_type = index;
}

void TimesCardPurchaseModel::ChooseTender(std::size_t index)
{
    if (index < m_tenders.size())
        m_tender = index;
}

void TimesCardPurchaseModel::PickType()
{
    Show();
    std::vector<std::string> names;
    for (const auto &type : m_types)
        names.push_back(type.Name);
    if (!m_parts.SelectComboItem)
        return;
    if (const auto chosen = m_parts.SelectComboItem(names))
        ChooseType(*chosen);
}

void TimesCardPurchaseModel::PickTender()
{
    if (!m_parts.SelectComboItem)
        return;
    if (const auto chosen = m_parts.SelectComboItem(m_tenders))
        ChooseTender(*chosen);
}

std::vector<std::string> TimesCardPurchaseModel::TypeCells() const
{
    if (!m_type)
        return {"", "", "", ""};
    const services::json::TExchangeCardType &t = m_types[*m_type];
    return {t.Channel, std::to_string(t.ExchangeTime),
            t.ExpireTime.Value() == 0 ? std::string("永久有效") : core::FormatDateTime("yyyy-mm-dd", t.ExpireTime),
            core::FormatFloat("#,###.##", t.SellPrice)};
}

bool TimesCardPurchaseModel::CheckTerms(const services::json::TExchangeCardType &fresh) const
{
    const services::json::TExchangeCardType &shown = m_types[*m_type];
    return fresh.Enable && fresh.AllowOfflinePurchase && std::fabs(fresh.SellPrice - shown.SellPrice) <= kPriceTolerance
           && fresh.ExchangeTime == shown.ExchangeTime && fresh.Channel == shown.Channel
           && fresh.ValidDay == shown.ValidDay;
}

void TimesCardPurchaseModel::Release(const std::string &typeId)
{
    try {
        m_parts.Member->InventoryUpdate(m_parts.Session->BookCode(), typeId, -1);
    } catch (const std::exception &e) {
        core::LogError(core::Format("控制库存错误 %s", e.what()));
    }
}

bool TimesCardPurchaseModel::Deliver(bool &closeCancel)
{
    closeCancel = false;
    core::IPrompt &prompt = *m_parts.Prompt;
    if (m_busy || !m_deliverEnabled || (m_parts.CheckOnline && !m_parts.CheckOnline()))
        return false;
    m_busy = true;
    struct Idle
    {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_busy};

    if (m_paidLog)
        return Book(m_paidLog->VipCardUserMemo, true);
    if (!m_type) {
        prompt.message("请选择次卡名称！");
        return false;
    }
    const std::string &book = m_parts.Session->BookCode();
    const services::json::TExchangeCardType shown = m_types[*m_type];
    std::optional<services::json::TExchangeCardType> fresh;
    try {
        for (auto &type : params::RemoteFindExchangeCardTypes(*m_parts.Member))
            if (type.Id == shown.Id)
                fresh = std::move(type);
    } catch (const std::exception &e) {
        core::LogError(std::string("次卡类型读取失败：") + e.what());
        prompt.message("次卡类型读取失败，请重试！", true);
        return false;
    }
    if (!fresh || !CheckTerms(*fresh)) {
        prompt.message("次卡售卖信息有变更，请重新选择后下单！");
        return false;
    }
    const core::TDateTime now = m_parts.Clock->Now();
    if (fresh->PurchaseFrom.Value() != 0 && fresh->PurchaseTo.Value() != 0
        && (Day(now) < Day(fresh->PurchaseFrom) || Day(now) > Day(fresh->PurchaseTo))) {
        prompt.message("次卡未在可购买时间范围内，请重新选择后下单！");
        return false;
    }
    if (!m_tender) {
        prompt.message("请选择[收款方式]！", true);
        return false;
    }
    const std::string tender = m_tenders[*m_tender];
    const bool online = tender == kOnlineTender || core::IsOnlinePaymentType(tender);

    auto log = std::make_unique<model::TVipCardUserLog>();
    params::ISessionState &session = *m_parts.Session;
    log->SystemBookCode = book;
    log->BranchNum = session.BranchNum();
    if (const auto shift = session.ActiveShift()) {
        log->ShiftTableBizday = shift->ShiftTableBizday;
        log->ShiftTableNum = shift->ShiftTableNum;
    }
    const auto user = session.ActiveUser();
    log->VipCardUserOperator = user ? user->AppUserName : std::string();
    log->VipCardUserState = 1;
    log->VipCardUserPayment = tender;
    log->VipCardUserType = "次卡购买";
    log->VipCardUserPhone = services::json::TrimText(m_member->Phone);
    log->VipCardUserMoney = fresh->SellPrice;
    log->VipCardUserDate = now;
    log->VipCardUserBirthday = now;
    log->VipCardUserValidDate = core::StrToDateTime("2100-01-01 00:00:01");
    log->VipCardUserLevel = m_parts.LevelRank;
    log->VipCardUserLevelName = m_parts.LevelName;
    log->VipCardUserSyncFlag = false;
    try {
        log->VipCardUserLogFid = m_parts.NextLogNumber();
    } catch (const std::exception &e) {
        core::LogError(std::string("生成会员单据号失败Exception:") + e.what());
        prompt.systemBox("错误", core::Format("生成会员号失败！:%s", e.what()), core::SystemIcon::Error);
        m_deliverEnabled = false;
        return false;
    }

    core::LogDebug(core::Format("开始Corvid控制 %s库存%f; ", fresh->Id, 1.0));
    try {
        m_parts.Member->InventoryUpdate(book, fresh->Id, 1);
    } catch (const std::exception &e) {
        core::LogError(core::Format("控制库存错误 %s", e.what()));
        prompt.message(std::string("次卡购买库存限制错误：") + e.what());
        return false;
    }
    core::LogDebug(core::Format("完成Corvid控制 %s库存%f; ", fresh->Id, 1.0));

    m_paidTypeId = fresh->Id;
    if (online) {
        if (fresh->SellPrice < -0.001) {
            Release(fresh->Id);
            prompt.message("线上支付交易不允许小于0！");
            return false;
        }
        TimesCardPayResult paid;
        try {
            paid = m_parts.PayOnline ? m_parts.PayOnline(*log) : TimesCardPayResult{};
        } catch (const std::exception &e) {
            paid.Error = e.what();
        }
        if (!paid.Paid) {
            // Nothing was taken: the reserved card goes back to the stock.
            Release(fresh->Id);
            if (!paid.Cancelled && !paid.Shown) {
                core::LogError(core::Format("在线续卡支付支付失败[%s]", paid.Error));
                prompt.systemBox("提示", core::Format("次卡购买支付失败[%s]", paid.Error), core::SystemIcon::Information);
            }
            closeCancel = true;
            return false;
        }
        log->VipCardUserPayNo = paid.PayNo;
        if (std::fabs(paid.Received) > kPriceTolerance)
            log->VipCardUserMoney = paid.Received;
    }
    // The type's id and name travel with the log until the booking is made.
    log->VipCardUserRefBill = fresh->Id;
    log->VipCardUserMemo = fresh->Name;
    m_paidLog = std::move(log);
    return Book(fresh->Name, online);
}

bool TimesCardPurchaseModel::Book(std::string typeName, bool paid)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    params::ISessionState &session = *m_parts.Session;
    model::TVipCardUserLog &log = *m_paidLog;
    const std::string typeId = log.VipCardUserRefBill;
    services::json::TExchangeCardTypeRequest sale;
    sale.CustomerId = std::to_string(m_member->CustomerId);
    sale.BillNo = log.VipCardUserLogFid;
    sale.CardTypeId = typeId;
    sale.PaymentType = log.VipCardUserPayment;
    sale.BranchNum = session.BranchNum();
    sale.Amount = 1;
    sale.AccountBranchNum = m_parts.SaleToCenterAccount && paid ? 99 : session.BranchNum();
    sale.ShiftTableNum = std::to_string(log.ShiftTableNum);
    sale.ShiftTableBizday = log.ShiftTableBizday;
    try {
        std::string answer;
        params::RemotePurchaseExchangeCard(*m_parts.Member, sale, answer);
    } catch (const std::exception &e) {
        core::LogError(std::string("次卡类型购买失败！\n") + e.what());
        if (paid) {
            // The customer paid: the reservation and the pay number stay for the next F2, which
            // books again without taking the money again.
            core::LogError(core::Format("次卡购买单据号[%s]已支付[%s]，待重新提交", log.VipCardUserLogFid,
                                        core::MaskPaymentCode(log.VipCardUserPayNo)));
        } else {
            Release(typeId);
            m_paidLog.reset();
        }
        prompt.systemBox("错误", core::Format("次卡类型购买失败：%s", e.what()), core::SystemIcon::Error);
        return false;
    }
    auto kept = model::CloneOf(log);
    kept->VipCardUserMemo.clear();
    kept->VipCardUserRefBill.clear();
    m_paidLog.reset();
    try {
        if (m_parts.SaveLog)
            m_parts.SaveLog(*kept);
    } catch (const std::exception &e) {
        // The centre has sold the card: its stock stays taken; only the till's copy is missing.
        core::LogError(std::string("次卡类型购买失败！\n") + e.what());
        prompt.systemBox("错误", core::Format("次卡类型购买失败：%s", e.what()), core::SystemIcon::Error);
    }
    prompt.message(core::Format("次卡类型[%s]购买成功！", typeName), true);
    return true;
}

} // namespace cards
