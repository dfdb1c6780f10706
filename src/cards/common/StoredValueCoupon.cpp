#include "cards/common/StoredValueCoupon.h"

#include "calc/coupons/CouponRules.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/money/MoneyJournal.h"
#include "params/coupons/TicketParams.h"
#include "paramdocs/states/DocStates.h"
#include "platform/Sleeper.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/possynch.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/ticketsend.h"

#include <cmath>
#include <optional>

namespace cards {
namespace {

constexpr const char *kWriteOffFailed = "会员卡储值券核销失败，请稍候再试！\r\n%s";
//! A partner's write-off whose outcome is not known: the coupon, the deposit's number, its value.
constexpr const char *kWriteOffUnknown =
    "移动消费券[%s]核销结果未确认，单号[%s]金额[%.2f]，请到移动券平台确认结果后再操作！";
//! A write-off of the member programme's coupon whose outcome is not known: the coupon, the
//! deposit's number, its credited amount.
constexpr const char *kOwnWriteOffUnknown =
    "会员卡储值券[%s]核销结果未确认，存款单[%s]金额[%.2f]：系统将按此单号向会员中心核实，请勿重复使用此券存款！";
constexpr int kWriteOffAttempts = 3;

//! A failure after which the write-off may have been carried out: anything but a refusal.
bool ReplyLost(const std::exception &error)
{
    return services::FailureOutcome(error) != services::EPeerOutcome::Refused;
}

int StateCode(const model::TTicketSendDetail &coupon)
{
    const model::TState *state = coupon.PeekTicketSendDetailState();
    return state ? state->Code : 0;
}

std::string StateName(const model::TTicketSendDetail &coupon)
{
    const model::TState *state = coupon.PeekTicketSendDetailState();
    return state ? state->Name : std::string();
}

//! The refusal of a coupon that may not pay a deposit now; empty when it may.
std::string Refusal(const model::TTicketSendDetail &coupon, const StoredValueCouponParts &parts)
{
    const core::TDateTime now = parts.Clock->Now();
    const core::TDateTime start = coupon.TicketSendDetailValidStart;
    if (start.Value() > 0 && now.Value() < core::DateOf(start).Value())
        return core::Format("当前消费券未到生效日期%s，不能使用！", core::FormatDateTime("yyyy-mm-dd", start));
    const core::TDateTime valid = coupon.TicketSendDetailValidDate;
    if (valid.Value() > 0 && core::DateOf(now).Value() > core::DateOf(valid).Value())
        return "当前消费券已过有效期，不能使用！";
    if (StateCode(coupon) != 1)
        return core::Format("当前消费券状态为[%s]，不能使用！", StateName(coupon));
    if (!calc::IsTicketForThisBranch(coupon, parts.BranchNum))
        return core::Format("消费券[%s]面值[%f]不允许在本店使用！", coupon.TicketSendDetailPrintNum,
                            coupon.TicketSendDetailValue);
    const params::TicketParamPtr type = params::FindTicketParamByName(coupon.TicketSendDetailType);
    if (!type)
        return core::Format("系统不存在消费券类型为[%s]的消费券，请检查中心消费券类型设法设置正确！",
                            coupon.TicketSendDetailType);
    const bool mobile = coupon.TicketSendDetailSource == kMobileCouponSource && parts.MobileCouponTenant;
    if (!mobile && type->TicketCategory != "会员卡储值券")
        return "非会员卡储值券，不允许用于充值！";
    return {};
}

//! The partner's write-off of a mobile operator's coupon; a lost reply is tried again, as the
//! partner answers a coupon written off for this order once more.
bool WriteOffMobileCoupon(const model::TTicketSendDetail &coupon,
                          const model::TCardDeposit &deposit,
                          const StoredValueCouponParts &parts,
                          bool &lost)
{
    lost = false;
    const std::string &code = coupon.TicketSendDetailBarCode;
    core::LogInfo(core::Format("移动消费券[%s]远程核销", code));
    std::string first;
    for (int attempt = 1; attempt <= kWriteOffAttempts; ++attempt) {
        if (attempt > 1)
            parts.Sleeper->Sleep(std::chrono::milliseconds(1000));
        try {
            // the deposit's own number, as it stands ("A" and the day key)
            parts.UseCmccCoupon(code, deposit.DepositFid);
            core::LogInfo(core::Format("移动消费券[%s]完成核销", code));
            return true;
        } catch (const std::exception &e) {
            if (first.empty())
                first = e.what();
            core::LogError(core::Format("【%s】券号【%s】验证失败，请确认下！", kMobileCouponSource, code) + e.what());
            // after a reply that was lost, a refusal of the next try ("券已使用") proves nothing
            // of the first: the coupon may be spent for this deposit
            const bool refused = !ReplyLost(e);
            lost = lost || !refused;
            if (refused)
                break;
        }
    }
    if (lost)
        parts.Prompt->systemBox("提示",
                                core::Format(kWriteOffUnknown, code, deposit.DepositFid, coupon.TicketSendDetailValue),
                                core::SystemIcon::Information);
    else
        parts.Prompt->systemBox("提示", core::Format(kWriteOffFailed, first), core::SystemIcon::Information);
    return false;
}

//! What one read of the coupon at the centre shows of the write-off for the deposit `orderNo`.
enum class ECouponSeen {
    UsedByThis, //!< used by this deposit: the write-off landed
    Usable,     //!< still enabled: no write-off landed
    Other,      //!< used by another document, or in a state no write-off of this deposit leaves
    CannotTell, //!< the read failed or found nothing
};

//! `mobile`, when given, is set when the coupon is a mobile operator's.
ECouponSeen SeeCoupon(const std::string &code, const std::string &orderNo, const StoredValueCouponParts &parts,
                      std::string &why, bool *mobile = nullptr)
{
    std::unique_ptr<model::TTicketSendDetail> held;
    try {
        held = parts.ReadCentral(code);
    } catch (const std::exception &e) {
        why = e.what();
        return ECouponSeen::CannotTell;
    }
    if (!held) {
        why = "未查询到有效消费券记录";
        return ECouponSeen::CannotTell;
    }
    if (mobile)
        *mobile = held->TicketSendDetailSource == kMobileCouponSource;
    const int state = StateCode(*held);
    core::LogInfo(core::Format("当前消费券[%s]状态为[%s][%s]！", code, held->TicketSendDetailOrderNo, StateName(*held)));
    if (state == 3)
        return held->TicketSendDetailOrderNo == orderNo ? ECouponSeen::UsedByThis : ECouponSeen::Other;
    return state == 1 ? ECouponSeen::Usable : ECouponSeen::Other;
}

//! After a lost reply of the write-off: the coupon read back until it shows whether this deposit
//! used it; a coupon still enabled is reported again under the same deposit.
services::EHeld SettleLostWriteOff(const model::TTicketSendDetail &used,
                                   const std::string &code,
                                   const StoredValueCouponParts &parts)
{
    for (int attempt = 2; attempt <= kWriteOffAttempts; ++attempt) {
        parts.Sleeper->Sleep(std::chrono::milliseconds(1000));
        std::string why;
        switch (SeeCoupon(code, used.TicketSendDetailOrderNo, parts, why)) {
        case ECouponSeen::UsedByThis:
            core::LogInfo(core::Format("当前消费券[%s]核销成功！", code));
            return services::EHeld::Held;
        case ECouponSeen::Other:
            return services::EHeld::NotHeld;
        case ECouponSeen::Usable:
            core::LogInfo(core::Format("当前消费券[%s]未核销，重新发起核销！", code));
            try {
                parts.ReportUsed(used);
                return services::EHeld::Held;
            } catch (const std::exception &e) {
                core::LogError(core::Format("第[%d]次会员卡储值券核销失败：", attempt) + e.what());
            }
            break;
        case ECouponSeen::CannotTell:
            core::LogError(core::Format("第[%d]次会员卡储值券核销回查失败：", attempt) + why);
            break;
        }
    }
    return services::EHeld::CannotTell;
}

//! The mobile coupon's operation in the journal, opened before the partner's write-off; none
//! without a journal. Raises core::EInOutError when it cannot be written (nothing done then).
std::optional<params::TMoneyEntry> OpenMobileCouponEntry(const model::TTicketSendDetail &coupon, const std::string &code,
                                                          const model::TCardDeposit &deposit,
                                                          const StoredValueCouponParts &parts)
{
    if (!parts.Journal)
        return std::nullopt;
    params::TMoneyEntry entry;
    entry.Kind = kMobileCouponJournalKind;
    entry.DocumentNum = deposit.DepositFid;
    entry.CardUserNum = deposit.DepositCustNum;
    entry.PaymentRef = code;
    // written before the partner is called: from here the coupon may be spent
    entry.Stage = params::TMoneyStage::InFlight;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", parts.Clock->Now());
    entry.Records.push_back(model::CloneOf(coupon));
    parts.Journal->Write(entry);
    return entry;
}

//! A journal step that must not stop the deposit: a failure is logged, the entry stays as it was.
void JournalQuietly(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        core::LogError(std::string("移动消费券卡操作日志更新失败：") + e.what());
    }
}

} // namespace

params::TMoneyResolution ResolveMobileCouponReport(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                    const StoredValueCouponParts &parts)
{
    const auto *coupon = entry.RecordAs<model::TTicketSendDetail>();
    if (!coupon) {
        params::NoteCheckedByHand(entry, journal, "移动消费券记录不完整");
        return params::TMoneyResolution::Pending;
    }
    if (entry.Stage == params::TMoneyStage::Numbered || params::MayHaveMoved(entry.Stage)) {
        // whether the partner wrote it off is not known here (the partner answers no read-back):
        // it stays named until the cashier settles it; the centre is told nothing of it
        params::NoteCheckedByHand(entry, journal, "移动消费券核销结果未确认，请到移动券平台确认结果");
        return params::TMoneyResolution::Pending;
    }
    const std::string code = entry.PaymentRef.empty() ? coupon->TicketSendDetailBarCode : entry.PaymentRef;
    const std::unique_ptr<model::TTicketSendDetail> held = parts.ReadCentral(code);
    if (held && StateCode(*held) == 3 && held->TicketSendDetailOrderNo == coupon->TicketSendDetailOrderNo) {
        core::LogInfo(core::Format("移动消费券[%s]中心已核销", code));
        return params::TMoneyResolution::Completed;
    }
    if (!held || StateCode(*held) != 1) {
        journal.Note(entry, held ? core::Format("中心消费券状态为[%s]", StateName(*held)) : "中心未查询到消费券");
        return params::TMoneyResolution::Pending;
    }
    parts.ReportUsed(*coupon);
    core::LogInfo(core::Format("移动消费券[%s]补报中心核销完成", code));
    return params::TMoneyResolution::Completed;
}

services::EHeld ReadBackDepositCoupon(const params::TMoneyEntry &entry, const StoredValueCouponParts &parts,
                                      std::string &why)
{
    if (entry.PaymentRef.empty() || !parts.ReadCentral) {
        why = "储值券无法回查";
        return services::EHeld::CannotTell;
    }
    bool mobile = false;
    switch (SeeCoupon(entry.PaymentRef, entry.DocumentNum, parts, why, &mobile)) {
    case ECouponSeen::UsedByThis:
        return services::EHeld::Held;
    case ECouponSeen::Usable:
        // a mobile coupon's deposit goes in flight only once the partner wrote the coupon off
        return mobile ? services::EHeld::Held : services::EHeld::NotHeld;
    case ECouponSeen::Other:
        if (!mobile)
            return services::EHeld::NotHeld;
        why = "中心消费券状态无法确认";
        break;
    case ECouponSeen::CannotTell:
        break;
    }
    return services::EHeld::CannotTell;
}

StoredValueCouponParts StoredValueCouponsOver(const StoredValueCouponClients &clients)
{
    StoredValueCouponParts parts;
    parts.BookCode = clients.BookCode;
    parts.BranchNum = clients.BranchNum;
    parts.MobileCouponTenant = clients.MobileCouponTenant;
    const std::string book = clients.BookCode;
    parts.ReadCentral = [issuers = clients.Issuers, book](const std::string &code) {
        return issuers->ReadTicketSendByCode(book, code);
    };
    parts.ReadLocal = [local = clients.Local, book](const std::string &code) { return local->ReadByCode(book, code); };
    parts.UploadLocal = [uploads = clients.Uploads, marks = clients.Marks, book](const model::TTicketSendDetail &coupon) {
        model::TTicketSendDetailArray sent;
        sent.Add(model::CloneOf(coupon));
        uploads->UploadTicketSendDetails(book, sent);
        marks->UpdateTicketSendDetailSynchFlag(&sent);
    };
    parts.ReportUsed = [biz = clients.Biz, book](const model::TTicketSendDetail &coupon) {
        biz->UsedTicketSendDetail(book, coupon);
    };
    parts.UseCmccCoupon = [issuers = clients.Issuers, book, branch = clients.BranchNum](const std::string &couponCode,
                                                                                       const std::string &orderNo) {
        issuers->UseCmccCoupon(book, branch, couponCode, orderNo);
    };
    return parts;
}

std::unique_ptr<model::TTicketSendDetail> ReadDepositCoupon(const std::string &code,
                                                            const StoredValueCouponParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    std::unique_ptr<model::TTicketSendDetail> coupon;
    try {
        coupon = parts.ReadCentral(code);
        if (!coupon) {
            // a coupon the till handed out and has not sent yet: the centre must know it first
            coupon = parts.ReadLocal(code);
            if (!coupon || coupon->TicketSendDetailSyncFlag) {
                prompt.message(core::Format("编码为[%s]消费券不存在！", code));
                return nullptr;
            }
            coupon->SystemBookCode = parts.BookCode;
            parts.UploadLocal(*coupon);
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("卡存款电子券读取失败") + e.what());
        prompt.systemBox("提示", core::Format("电子券读取失败，请稍候再试！\r\n%s", e.what()),
                         core::SystemIcon::Information);
        return nullptr;
    }
    if (const std::string refused = Refusal(*coupon, parts); !refused.empty()) {
        prompt.message(refused);
        return nullptr;
    }
    if (!coupon->TicketSendDetailPassword.empty()
        && !(parts.VerifyPassword && parts.VerifyPassword(coupon->TicketSendDetailPassword)))
        return nullptr;
    return coupon;
}

services::EPeerOutcome WriteOffDepositCoupon(model::TTicketSendDetail &coupon,
                                             const std::string &code,
                                             model::TCardDeposit &deposit,
                                             const StoredValueCouponParts &parts)
{
    using services::EPeerOutcome;
    const bool mobile = coupon.TicketSendDetailSource == kMobileCouponSource;
    std::optional<params::TMoneyEntry> entry;
    if (mobile) {
        try {
            entry = OpenMobileCouponEntry(coupon, code, deposit, parts);
        } catch (const std::exception &e) {
            parts.Prompt->systemBox("提示", core::Format(kWriteOffFailed, e.what()), core::SystemIcon::Information);
            return EPeerOutcome::Refused;
        }
        bool lost = false;
        if (!WriteOffMobileCoupon(coupon, deposit, parts, lost)) {
            // a refusal did nothing; a write-off never answered may have been made, and stays
            // in the journal for the cashier
            if (entry && lost)
                JournalQuietly([&] { parts.Journal->Note(*entry, "移动消费券核销结果未确认"); });
            else if (entry)
                JournalQuietly([&] { parts.Journal->Remove(*entry); });
            return EPeerOutcome::Refused;
        }
    }
    coupon.TicketSendDetailTime = parts.Clock->Now();
    coupon.TicketSendDetailBranchNum = parts.BranchNum;
    coupon.TicketSendDetailUser = deposit.DepositOperator;
    coupon.TicketSendDetailMemo = core::Format("充值到会员卡[%s]", deposit.DepositPrintedNum);
    coupon.SetTicketSendDetailState(paramdocs::NewTicketSendDetailStateConsumed());
    coupon.TicketSendDetailSyncFlag = false;
    coupon.TicketSendDetailOrderNo = deposit.DepositFid;
    coupon.SystemBookCode = parts.BookCode;
    coupon.ActualValue = coupon.TicketSendDetailValue;
    coupon.DepositTicket = true;
    coupon.TicketSendDetailCardNum = deposit.DepositCustNum;
    coupon.TicketSendDetailPhone = deposit.CardUserPhone;
    coupon.TicketSendDetailCustomerId = deposit.CustomerId;
    deposit.DepositMemo = core::Format("储值券[%s]", coupon.TicketSendDetailPrintNum);
    deposit.DepositBillref = coupon.TicketSendDetailUuid;
    // The deposit the coupon pays goes in flight before the coupon's write-off is marked done: a
    // till stopped between the two keeps the deposit to be read back (and the coupon named for
    // the cashier), never a coupon spent at the partner with no deposit left to credit it.
    if (parts.WriteOffStarting) {
        try {
            parts.WriteOffStarting(coupon);
        } catch (const std::exception &e) {
            core::LogError(std::string("卡存款日志写入失败：") + e.what());
            if (!entry) {
                // without the deposit in flight nothing is written off
                parts.Prompt->systemBox("提示", core::Format(kWriteOffFailed, e.what()), core::SystemIcon::Information);
                return EPeerOutcome::Refused;
            }
            // the partner wrote the mobile coupon off already: its own entry keeps it
        }
    }
    if (entry) {
        // written off at the partner: from here the coupon is spent, and the journal keeps its
        // report to the centre until the centre holds it
        entry->Records[0] = model::CloneOf(coupon);
        JournalQuietly([&] { parts.Journal->Mark(*entry, params::TMoneyStage::Done); });
    }
    services::EHeld held = services::EHeld::Held;
    std::string failure;
    try {
        parts.ReportUsed(coupon);
    } catch (const std::exception &e) {
        failure = e.what();
        core::LogError(std::string("卡存款会员卡储值券核销失败") + failure);
        if (ReplyLost(e)) {
            held = SettleLostWriteOff(coupon, code, parts);
        } else {
            // the centre's refusal stands only where the coupon shows this deposit did not use it
            std::string why;
            const ECouponSeen seen = SeeCoupon(code, deposit.DepositFid, parts, why);
            held = seen == ECouponSeen::UsedByThis ? services::EHeld::Held
                   : seen == ECouponSeen::CannotTell ? services::EHeld::CannotTell
                                                     : services::EHeld::NotHeld;
        }
    }
    if (held != services::EHeld::Held && entry) {
        core::LogError(core::Format("移动消费券[%s]已在移动平台核销，中心核销待补报", code));
        JournalQuietly([&] { parts.Journal->Note(*entry, failure); });
        return EPeerOutcome::Done;
    }
    if (held == services::EHeld::NotHeld) {
        parts.Prompt->systemBox("提示", core::Format(kWriteOffFailed, failure), core::SystemIcon::Information);
        return EPeerOutcome::Refused;
    }
    if (held == services::EHeld::CannotTell) {
        core::LogError(core::Format("会员卡储值券[%s]核销结果未确认，存款单[%s]", code, deposit.DepositFid));
        parts.Prompt->systemBox(
            "提示", core::Format(kOwnWriteOffUnknown, coupon.TicketSendDetailPrintNum, deposit.DepositFid, deposit.DepositMoney),
            core::SystemIcon::Warning);
        return EPeerOutcome::Unknown;
    }
    if (entry)
        JournalQuietly([&] { parts.Journal->Remove(*entry); });
    return EPeerOutcome::Done;
}

} // namespace cards
