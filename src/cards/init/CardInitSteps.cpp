/*
 * Takes one card from a blank record to a created, written and funded card, each step being a
 * separate call that the caller makes in order. The record from NewCardUser goes to Create, whose
 * result carries the centre's data into WriteIcCard (IC cards only) and then into Deposit. The
 * answer of WriteIcCard decides how Deposit saves: an IC card not switched to an electronic one is
 * saved at the till and written on the card, while other deposits go to the member centre. Both
 * paths open a journal entry before saving and remove it after the follow-ups, so an entry left
 * behind marks unfinished work. External effects run through the functions and pointers in the
 * parts, which Filled completes with the till's own.
 */
#include "cards/init/CardInitSteps.h"

#include "cards/common/TillOperator.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "cards/ports/ICardDrawer.h"
#include "config/ConfigErrors.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardLookups.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardRemote.h"
#include "params/members/StoredValueSave.h"
#include "params/payment/PaymentTypes.h"
#include "params/rights/CardUserLogs.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/Sleeper.h"

#include "services/jsonrpc/PeerOutcome.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace cards {
namespace {

constexpr const char *kInitElectronic = "电子卡";
constexpr int kInitMarkAttempts = 3;
constexpr int kInitDepositWriteAttempts = 3;
constexpr double kInitMinDeposit = 0.001;

std::string InitErrorClass(const std::exception &e)
{
    // The pointer form of dynamic_cast gives null instead of throwing, so a plain std::exception
    // falls through to the generic name.
    if (const auto *own = dynamic_cast<const core::Exception *>(&e))
        return own->ClassName();
    return "Exception";
}

std::string InitTrim(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

//! A failed save may have stored its row unless the failure is a proven refusal: decided by the
//! failure's type, never its words.
bool InitSaveMayHaveLanded(const std::exception &error)
{
    return services::TPeerOutcome::OfFailure(error).IsUnknown();
}

std::string InitMasked(const std::string &printedNum)
{
    // For log lines; tips and prompts in this code show the printed number in full.
    return core::MaskPaymentCode(printedNum);
}

int InitPaymentTypeCode(const std::string &name)
{
    // The match is exact, so a name with extra blanks gives 0 like an unknown one. The name itself
    // is stored beside the code in the deposit, so 0 does not lose which payment was chosen.
    if (name == "现金")
        return 1;
    if (name == "银联卡")
        return 2;
    if (name == "支票")
        return 3;
    return 0;
}

} // namespace

// Works on a copy and replaces only what is empty, so a caller's own functions win. No branch
// below supplies Prompt, Clock, Sleeper or CardService, and the steps use those without a null
// check. Journal, Drawer, ShowTip, StartIcUpload and the coupon senders may stay empty: that work
// is then left out.
CardInitStepParts CardInitStepParts::Filled() const
{
    CardInitStepParts p = *this;
    // Must come before the defaults below: some of them capture BookCode and BranchNum by value,
    // so a change made to those members afterwards would not reach them.
    FillTillOperator(p, params::Session());
    if (!p.DeliverCard)
        p.DeliverCard = [](const model::TCardUser &card, const model::TCardUserRegister &issue) {
            return params::RemoteDeliverCard(card, issue);
        };
    if (!p.InitCard)
        p.InitCard = [](const model::TCardUser &card) { return params::RemoteInitCard(card); };
    if (!p.RevokeCard)
        p.RevokeCard = [](const model::TCardUser &card) { return params::RemoteRevokeCard(card); };
    if (!p.ChangeCardStorage)
        p.ChangeCardStorage = [](int num, const std::string &storage, const std::string &operatorName) {
            return params::RemoteChangeCardStorage(num, storage, operatorName);
        };
    if (!p.RemoteDeposit)
        p.RemoteDeposit = [](const model::TCardDeposit &deposit) {
            // The call gets a copy of its own. The caller's deposit therefore changes only where
            // the steps assign the returned record to it.
            auto sent = model::CloneOf(deposit);
            return params::RemoteCardDeposit(*sent);
        };
    // The book code is captured by value because p is a local that is gone, or moved, by the time
    // the function runs.
    if (!p.RemoteReadDeposit)
        p.RemoteReadDeposit = [book = p.BookCode](const std::string &fid) { return params::RemoteReadCardDeposit(book, fid); };
    if (!p.NextDepositKey)
        p.NextDepositKey = [book = p.BookCode, branch = p.BranchNum](const std::string &bizday) {
            return localdb::GetPOSOrderService(false)->GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", book, branch,
                                                                         bizday);
        };
    if (!p.SaveLocal)
        p.SaveLocal = [](const model::TCardDeposit &deposit) {
            auto stored = model::CloneOf(deposit);
            return localdb::CreateCardDepositService(false)->DepositCenter(stored.get());
        };
    if (!p.LocalDepositExists)
        p.LocalDepositExists = [](const std::string &fid) {
            return localdb::CreateCardDepositService(false)->CheckTmpDepositFid(fid);
        };
    if (!p.CardDefaultDate)
        p.CardDefaultDate = [](int type, core::TDateTime start) { return params::GetCardDefaultDate(type, start); };
    if (!p.TypeWithDeadline)
        p.TypeWithDeadline = [](int type) { return params::IsCardTypeWithDeadline(type); };
    if (!p.NewGuid)
        p.NewGuid = [] { return platform::NewGuidText(); };
    if (!p.WriteIssueLog)
        p.WriteIssueLog = [](const model::TCardUser &card) { params::WriteCardUserLog(card, "发卡"); };
    if (!p.WriteDepositIssueLog)
        p.WriteDepositIssueLog = [](const model::TCardDeposit &deposit) {
            params::WriteCardDepositUserLog(deposit, "发卡");
        };
    if (!p.WriteDepositChangeLog)
        p.WriteDepositChangeLog = [](const std::string &printed, const std::string &fid, double money, double cash) {
            params::WriteDepositChangeLog("修改存款金额", printed, fid, money, cash);
        };
    if (!p.PaymentAccountBankNum)
        p.PaymentAccountBankNum = [](const std::string &name) { return params::GetPaymentAccountBankNum(name); };
    if (p.MachineId.empty())
        p.MachineId = platform::MachineId();
    return p;
}

// Filled is not called here, so the parts must already be complete. The run state is kept by
// reference and must outlive this object.
CardInitSteps::CardInitSteps(CardInitStepParts parts, InitRunState &state)
    : m_parts(std::move(parts))
    , m_state(state)
{}

std::string CardInitSteps::Bizday() const
{
    // An empty shift day means that no shift is active, and the clock's day is used. Callers pair
    // that with shift number 0: an empty day with ShiftNum 4 is recorded as shift 0, not 4.
    if (!m_parts.ShiftBizday.empty())
        return m_parts.ShiftBizday;
    return core::FormatDateTime("yyyymmdd", m_parts.Clock->Now());
}

void CardInitSteps::Tip(const std::string &text) const
{
    if (m_parts.ShowTip)
        m_parts.ShowTip(text);
}

// Builds the record in memory only; nothing is sent. CardUserNum is not set here, so the deposit
// and the card write must use the record that Create returns.
std::unique_ptr<model::TCardUser> CardInitSteps::NewCardUser(const std::string &printedNum,
                                                             const std::string &physicalNum,
                                                             const std::string &storage) const
{
    auto card = std::make_unique<model::TCardUser>();
    const core::TDateTime now = m_parts.Clock->Now();
    card->SystemBookCode = m_parts.BookCode;
    card->CardUserPrintedNum = printedNum;
    card->CardUserPhysicalNum = physicalNum;
    card->CardUserCardType = Input.CardType;
    card->CardUserInitTime = now;
    card->CardUserTips = Input.Tips;
    card->CardUserStorage = storage;
    // A fresh identifier on each call, so building the record twice for one printed number gives
    // two different ones.
    card->CardUserUuid = m_parts.NewGuid();
    card->CardUserEnrollShop = m_parts.BranchNum;
    card->CardUserOperator = m_parts.OperatorName;
    card->CardUserCustName = InitTrim(Input.HolderName);
    card->CardUserPhone = InitTrim(Input.HolderPhone);
    if (Input.Issue) {
        // A type without a deadline still gets a date, the first second of 2100, so an issued card
        // does not carry an empty deadline. A card that is only initialised keeps both deadline
        // and issue date unset.
        card->CardUserDeadline = m_parts.TypeWithDeadline(Input.CardType)
                                     ? m_parts.CardDefaultDate(Input.CardType, core::TDateTime())
                                     : core::EncodeDateTime(2100, 1, 1, 0, 0, 1, 0);
        // With DeliverTimeNeedDeposit on, the issue date stays empty. Create then also skips the
        // issue log, and FollowUp writes it with the first deposit.
        card->CardUserDate = m_parts.DeliverTimeNeedDeposit ? core::TDateTime() : now;
    }
    return card;
}

std::unique_ptr<model::TCardUser> CardInitSteps::Create(const model::TCardUser &card, InitMedium medium) const
{
    std::unique_ptr<model::TCardUser> created;
    if (Input.Issue) {
        // The register goes along with the issue in one call, so card and register are not sent as
        // two separate requests.
        model::TCardUserRegister issue;
        issue.SystemBookCode = m_parts.BookCode;
        issue.BranchNum = m_parts.BranchNum;
        issue.ShiftTableBizday = Bizday();
        issue.ShiftTableNum = m_parts.ShiftBizday.empty() ? 0 : m_parts.ShiftNum;
        if (medium != InitMedium::MagneticRange) {
            issue.CardUserRegisterOperator = m_parts.OperatorName;
            issue.CardUserRegisterType = "发卡";
        }
        created = m_parts.DeliverCard(card, issue);
        // A null answer to an issue is not treated as a failure here; the copy keeps the result
        // non-null for the coupon and log calls below. A refusal arrives as an exception and
        // leaves this method before either of them.
        if (!created)
            created = model::CloneOf(card);
        if (medium == InitMedium::IcCard && m_parts.SendOpenCardMarketTickets)
            m_parts.SendOpenCardMarketTickets(*created);
        if (!m_parts.DeliverTimeNeedDeposit)
            m_parts.WriteIssueLog(*created);
    } else {
        // Without an issue a null answer is an error, so this branch returns only a record that
        // came from the centre.
        created = m_parts.InitCard(card);
        if (!created)
            throw core::Exception("会员中心未返回初始化的消费卡");
    }
    return created;
}

// The optional has three meanings: empty is a failed write, false a card written and left as an IC
// card, true a card switched to an electronic one. Test for a value first, since false is a
// success.
std::optional<bool> CardInitSteps::WriteIcCard(model::TCardUser &card) const
{
    // Copied before the try block so that the handler can still name the card.
    const std::string printed = card.CardUserPrintedNum;
    bool switched = false;
    try {
        // Preparing the centre data and opening the reader are inside the try as well. A failure
        // before the card is touched therefore also recycles the card user, which already exists
        // at the centre.
        const platform::TCenterData centre = CentreDataOf(card, card.CardUserCardType);
        std::unique_ptr<platform::ISmartCardService> reader = m_parts.CardService();
        if (Input.Issue) {
            platform::TIssueData state;
            state.Deadline = card.CardUserDeadline;
            platform::TCustData holder;
            holder.CustName = InitTrim(Input.HolderName);
            holder.Phone = InitTrim(Input.HolderPhone);
            reader->DeliveryCard(centre, state, holder);
        } else {
            reader->DeliveryCard(centre);
        }
        if (Input.Issue && m_parts.IcOnline) {
            Tip(core::Format("卡片[%s]开始升级卡介质", printed));
            try {
                // An exception here is only logged, and the switch on the card below is tried all
                // the same.
                m_parts.ChangeCardStorage(card.CardUserNum, kInitElectronic, m_parts.OperatorName);
            } catch (const std::exception &e) {
                core::LogError(std::string("远程切换为电子卡卡失败") + e.what());
            }
            std::string lastError;
            // Stops at the first success and tries three times at most, without a wait. After
            // three failures the last error is thrown and takes the same way out as a failed
            // write.
            for (int attempt = 1; attempt <= kInitMarkAttempts && !switched; ++attempt) {
                try {
                    reader->SwitchToECard(card.CardUserNum, card.CardUserCardType);
                    switched = true;
                } catch (const std::exception &e) {
                    lastError = e.what();
                    core::LogError(std::string("切换电子失败，清除卡内数据失败") + lastError);
                }
            }
            // a card left between an issued IC card and an electronic carrier is of no use:
            // it fails as a write does and is recycled
            if (!switched)
                throw core::Exception(lastError);
            Tip(core::Format("卡片[%s]升级卡介质成功", printed));
            // From here on the card is known by its printed number. BuildInitDeposit copies this
            // field, so the deposit must be built after the switch.
            card.CardUserPhysicalNum = printed;
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("失败:") + e.what());
        // The card is the caller's own object, so these two fields stay set on it after the method
        // returns empty.
        card.CardUserRevoker = m_parts.OperatorName;
        card.CardUserRevokeShop = m_parts.BranchNum;
        try {
            // An error while recycling is logged and goes no further; the caller gets the same
            // empty result whether or not the card user was recycled.
            m_parts.RevokeCard(card);
        } catch (const std::exception &revoke) {
            core::LogError(core::Format("卡片[%s]写卡失败后回收失败：%s", InitMasked(printed), revoke.what()));
        }
        return std::nullopt;
    }
    return switched;
}

bool CardInitSteps::DepositDue() const
{
    // The limit is inclusive: 0.001 is due, while 0.0005, zero and negative amounts are not. A
    // card that is only initialised takes no deposit, whatever amount was entered.
    return Input.Issue && Input.DepositMoney >= kInitMinDeposit;
}

// Expects the record returned by Create, after WriteIcCard for an IC card, because the card number
// and the physical number come from it. The deposit number is still empty and is set in Deposit.
std::unique_ptr<model::TCardDeposit> CardInitSteps::BuildInitDeposit(const model::TCardUser &card) const
{
    auto deposit = std::make_unique<model::TCardDeposit>();
    deposit->SystemBookCode = m_parts.BookCode;
    deposit->BranchNum = m_parts.BranchNum;
    deposit->DepositOperator = m_parts.OperatorName;
    deposit->ShiftTableNum = m_parts.ShiftBizday.empty() ? 0 : m_parts.ShiftNum;
    deposit->ShiftTableBizday = Bizday();
    deposit->DepositBranchName = m_parts.BranchName;
    deposit->DepositCustName = card.CardUserCustName;
    deposit->DepositCustNum = card.CardUserNum;
    deposit->DepositCardType = card.CardUserCardType;
    deposit->DepositPrintedNum = card.CardUserPrintedNum;
    deposit->DepositPhysicalNum = card.CardUserPhysicalNum;
    deposit->DepositCount = 1;
    deposit->DepositMachine = m_parts.MachineId;
    deposit->DepositType = "存款";
    // The amount credited and the money paid are kept apart and may differ, for example 100
    // credited for 90 paid. FollowUp logs such a difference.
    deposit->DepositMoney = Input.DepositMoney;
    deposit->DepositCash = Input.DepositCash;
    deposit->DepositCategory = 1;
    deposit->DepositPaymentTypeName = Input.PaymentType;
    deposit->DepositPaymentType = InitPaymentTypeCode(Input.PaymentType);
    // Tests whether an account was chosen, not its value, so a chosen account 0 is kept. The
    // lookup by payment type runs only when nothing was chosen.
    deposit->AccountBankNum = Input.AccountBankNum ? *Input.AccountBankNum : m_parts.PaymentAccountBankNum(Input.PaymentType);
    deposit->CardUserPhone = InitTrim(Input.HolderPhone);
    deposit->DepositOperatePhone = InitTrim(Input.HolderPhone);
    deposit->UnCheckShiftTable = true;
    deposit->ClientFid = Input.ClientFid;
    return deposit;
}

InitDepositResult CardInitSteps::Deposit(const model::TCardUser &card, InitMedium medium, bool switched)
{
    // Nothing to deposit counts as success: the default result has Saved true and no failure text.
    if (!DepositDue())
        return {};
    if (m_parts.Drawer)
        m_state.Drawer.Deposited(Input.PaymentType, *m_parts.Drawer);
    std::unique_ptr<model::TCardDeposit> deposit = BuildInitDeposit(card);
    // every deposit is numbered, a range's too: a lost reply can then be read back by its number
    try {
        // Uses the day stored in the deposit instead of asking for it again, so number and record
        // agree even when midnight passes in between. A key 0007 gives the number A0007.
        deposit->DepositFid = "A" + m_parts.NextDepositKey(deposit->ShiftTableBizday);
    } catch (const std::exception &e) {
        core::LogError("生成存款单据号失败" + InitErrorClass(e) + ":" + e.what());
        const std::string text = core::Format("生成存款单据号失败！:%s", e.what());
        // The fields are Saved, Failure, EndRun and CloseDialog in that order. No journal entry
        // exists yet and nothing was saved. The IC loop gets the text to show itself, a single
        // card shows it here, and a range is told to end.
        InitDepositResult failed{false, text, false, true};
        if (medium == InitMedium::SingleMagnetic)
            m_parts.Prompt->systemBox("错误", text, core::SystemIcon::Error);
        else if (medium == InitMedium::MagneticRange)
            failed.EndRun = true;
        return failed;
    }
    InitDepositResult result;
    try {
        // An IC card with switched false goes to the till; an IC card with switched true, and both
        // magnetic kinds, go to the centre. The switched argument has no effect for magnetic
        // cards.
        result = medium == InitMedium::IcCard && !switched ? SaveIcLocally(*deposit, card)
                                                            : SaveCentrally(*deposit, medium);
    } catch (const std::exception &e) {
        // the journal could not be written: nothing was saved without it
        core::LogError("卡初始化存款保存数据库失败" + InitErrorClass(e) + ":" + e.what());
        return {false, "发卡成功，但数据库存款失败。", medium == InitMedium::MagneticRange, false};
    }
    // Saved is also true when the cashier gave up the card write, so these logs are written for
    // that deposit too.
    if (result.Saved)
        FollowUp(*deposit, medium);
    return result;
}

InitDepositResult CardInitSteps::SaveCentrally(model::TCardDeposit &deposit, InitMedium medium)
{
    const bool magnetic = medium != InitMedium::IcCard;
    std::optional<params::TMoneyEntry> entry;
    if (m_parts.Journal) {
        entry = OpenDepositEntry(deposit, deposit.DepositCustNum);
        // Written before the remote call, so that an interruption during the call leaves a trace
        // with the deposit's number. An error here leaves the method before anything is sent.
        m_parts.Journal->Write(*entry);
    }
    params::TStoredValueTexts texts = params::CardDepositSaveTexts();
    if (magnetic)
        texts.FirstFailure = "卡初始化存款保存数据库失败";
    // Shared ending for a deposit that did not go through. An IC card gets its text in the result,
    // while magnetic runs show a message here and return an empty text. A single card then closes
    // its dialog, and a range goes on with the next card.
    const auto failed = [&](const std::string &error) {
        if (entry)
            m_parts.Journal->Note(*entry, error);
        InitDepositResult result{false, "", false, false};
        if (!magnetic) {
            result.Failure = "发卡成功，但会员卡远程存款失败。";
        } else if (medium == InitMedium::SingleMagnetic) {
            m_parts.Prompt->message(core::Format("表面卡号为[%s]的[%s]发卡成功，但存款失败", deposit.DepositPrintedNum,
                                                 Input.CardTypeName));
            result.CloseDialog = true;
        } else {
            m_parts.Prompt->message(core::Format("表面卡号[%s]发卡成功，但存款失败", deposit.DepositPrintedNum));
        }
        return result;
    };
    params::TStoredValueResult<model::TCardDeposit> saved;
    // A reference, not a copy: the deposit must stay unchanged until the read-back is finished,
    // because the record held by the centre is compared with it.
    const model::TCardDeposit &sent = deposit;
    // An empty answer of the centre may still have booked the deposit, so it is read back like
    // a lost reply; when the centre stays silent to the end, a magnetic run stops there.
    std::string silent;
    const auto post = [&] {
        try {
            return m_parts.RemoteDeposit(sent);
        } catch (const config::EConfigWrongError &e) {
            // Keeps the text and rethrows the same exception, so the read-back still sees its real
            // type. The text is used below only if the outcome stays unsettled.
            silent = e.what();
            throw;
        }
    };
    try {
        saved = params::SaveWithReadBack<model::TCardDeposit>(
            post, [&] { return m_parts.RemoteReadDeposit(sent.DepositFid); },
            [&](const model::TCardDeposit &held) { return params::SameCardDeposit(&held, &sent); }, *m_parts.Sleeper,
            texts);
    } catch (const std::exception &e) {
        // refused: the centre holds nothing of it
        if (entry)
            m_parts.Journal->Remove(*entry);
        // Without the reset, the call to failed would add a note to an entry that has just been
        // removed.
        entry.reset();
        return failed(e.what());
    }
    // Here the outcome is unsettled, not refused, so the entry stays in the journal with a note.
    if (!saved.Outcome.IsDone()) {
        // the journal keeps it: its resolver settles it under this number
        if (magnetic && !silent.empty()) {
            if (entry)
                m_parts.Journal->Note(*entry, silent);
            m_parts.Prompt->message(silent);
            return {false, silent, true, false};
        }
        return failed(saved.Outcome.Reason);
    }
    // Done does not guarantee a record. Without one the deposit keeps the values that were sent.
    if (saved.Record)
        deposit.Assign(saved.Record.get());
    // Marked before the local save, so that an entry left by a failure there shows that the centre
    // already has the money.
    if (entry)
        m_parts.Journal->Mark(*entry, params::TMoneyStage::Central);
    // An IC card reaching this point was switched, and its deposit is kept at the till even when
    // LocalData is off. The flag decides for magnetic cards only.
    if (!magnetic || m_parts.LocalData) {
        deposit.DepositSynchFlag = true;
        try {
            if (auto stored = m_parts.SaveLocal(deposit))
                deposit.Assign(stored.get());
        } catch (const std::exception &e) {
            core::LogError("卡初始化存款保存数据库失败" + InitErrorClass(e) + ":" + e.what());
            if (entry)
                m_parts.Journal->Note(*entry, e.what());
            // the centre holds it: the journal brings the till's copy up to date
            SendDepositFollowUps(deposit, entry ? &*entry : nullptr);
            // Reported as saved although the local copy failed, because the centre has booked the
            // money. Reporting a failure would invite a second deposit.
            return {};
        }
    }
    SendDepositFollowUps(deposit, entry ? &*entry : nullptr);
    // Removed last: an interruption during the follow-ups leaves the entry open, with the coupons
    // already sent marked in it.
    if (entry)
        m_parts.Journal->Remove(*entry);
    return {};
}

InitDepositResult CardInitSteps::SaveIcLocally(model::TCardDeposit &deposit, const model::TCardUser &card)
{
    std::optional<params::TMoneyEntry> entry;
    if (m_parts.Journal) {
        // the serial lets the card's next read write a deposit its write here missed
        entry = OpenDepositEntry(deposit, card.CardUserNum);
        entry->CardSerial = card.CardUserPhysicalNum;
        m_parts.Journal->Write(*entry);
    }
    constexpr const char *kDbFailed = "发卡成功，但数据库存款失败。";
    bool stored = false;
    // A second save happens in one case only: the first failure left it open whether the row was
    // stored, and the lookup then found no row. A proven refusal or a failed lookup ends the loop
    // at once.
    for (int attempt = 1; attempt <= 2 && !stored; ++attempt) {
        try {
            // The returned record may be null, which still counts as stored; the deposit then
            // keeps its own values.
            if (auto saved = m_parts.SaveLocal(deposit))
                deposit.Assign(saved.get());
            stored = true;
        } catch (const std::exception &e) {
            const std::string text = e.what();
            core::LogError("卡初始化存款保存数据库失败" + InitErrorClass(e) + ":" + text);
            if (entry)
                m_parts.Journal->Note(*entry, text);
            if (!InitSaveMayHaveLanded(e) || attempt == 2)
                break;
            // the save may have landed: read it back by its number; saved again under the same
            // number only when it is not there
            try {
                if (m_parts.LocalDepositExists(deposit.DepositFid)) {
                    core::LogInfo("卡初始化存款重新校验成功");
                    stored = true;
                }
            } catch (const std::exception &read) {
                core::LogError(std::string("卡初始化存款重新校验失败：") + read.what());
                break;
            }
        }
    }
    if (!stored)
        return {false, kDbFailed, false, false}; // the journal keeps it under its number
    // Marked before the card is written, so that an entry left by an abandoned write shows that
    // the till already has the deposit.
    if (entry)
        m_parts.Journal->Mark(*entry, params::TMoneyStage::Local);
    if (!WriteDepositOnIcCard(deposit)) {
        // the deposit is the till's; the journal has the card written at its next read
        SendDepositFollowUps(deposit, entry ? &*entry : nullptr);
        // Saved together with a failure text: the money is booked and only the card is behind. The
        // entry is not removed on this path.
        return {true, "发卡成功，但卡存款操作未完成！", false, false};
    }
    SendDepositFollowUps(deposit, entry ? &*entry : nullptr);
    if (entry)
        m_parts.Journal->Remove(*entry);
    return {};
}

params::TMoneyEntry CardInitSteps::OpenDepositEntry(const model::TCardDeposit &deposit, int cardUserNum) const
{
    params::TMoneyEntry entry;
    entry.Kind = params::cardop::kDeposit;
    entry.DocumentNum = deposit.DepositFid;
    entry.CardUserNum = cardUserNum;
    // The stage starts at Done and moves to Central or Local once the deposit is stored there.
    entry.Stage = params::TMoneyStage::Done;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_parts.Clock->Now());
    // A snapshot taken before any answer is assigned, so it holds the deposit as it was sent, with
    // its number already set.
    entry.Records.push_back(params::WithoutSecrets(deposit));
    // a login that completes the deposit sends the coupons this screen would have sent
    if (m_parts.SendDepositMarketTickets)
        params::OweMoneyFollowUp(entry, params::depositfollowup::kMarketTickets);
    return entry;
}

void CardInitSteps::SendDepositFollowUps(model::TCardDeposit &deposit, params::TMoneyEntry *entry)
{
    // Stands in when there is no journal, so that the follow-ups have an entry to mark; it is
    // dropped on return.
    params::TMoneyEntry scratch;
    // the issue log the card's first deposit writes follows with the rest (FollowUp): the card
    // type's own switch decides it here, not the card programme's the resolver reads
    (void)params::RunMoneyFollowUps(entry ? *entry : scratch, entry ? m_parts.Journal : nullptr,
                                    params::DepositFollowUps(deposit, false, m_parts.SendDepositMarketTickets, {}));
}

// Repeats until the card holds the deposit or the cashier declines; there is no upper limit. The
// reader is opened anew on each attempt, so a card put back in place is picked up.
bool CardInitSteps::WriteDepositOnIcCard(const model::TCardDeposit &deposit)
{
    for (int attempt = 1;; ++attempt) {
        try {
            std::unique_ptr<platform::ISmartCardService> reader = m_parts.CardService();
            // This is the card's first deposit, so the expected balance is the deposit itself. If
            // a write of 100 reached the card but still raised an error, the next attempt reads
            // 100, finds no difference and does not write it twice.
            if (std::fabs(reader->GetBalance() - std::fabs(deposit.DepositMoney)) <= 0.01)
                return true; // the card holds it already
            WriteDepositOnCard(*reader, deposit, m_parts.BranchNum);
            return true;
        } catch (const std::exception &e) {
            core::LogError("消费卡保存数据库成功，但初始化存款写卡失败：" + InitErrorClass(e) + e.what());
            m_parts.Prompt->systemBox(
                "错误",
                core::Format("卡存款写卡失败,可能是由于卡片没有放置到读写器上。\r\n\r\n按确认按钮后系统将重新写卡：%s",
                             e.what()),
                core::SystemIcon::Error);
            try {
                // The serial number is compared as decimal text. It can match because only cards
                // that were not switched come here, and their physical number has not been
                // replaced by the printed one.
                if (std::to_string(m_parts.CardService()->GetSerialNo()) != deposit.DepositPhysicalNum)
                    m_parts.Prompt->message("存款过程中，不允许更换卡片！");
            } catch (const std::exception &) {
                // no card on the reader: the next attempt says so again
            }
            // Asks after attempts 3, 6, 9 and so on; the attempts in between go on after the error
            // box. Declining leaves the deposit saved, and SaveIcLocally reports the card write as
            // open.
            if (attempt % kInitDepositWriteAttempts == 0 && !m_parts.Prompt->confirm("写卡已失败3次，是否继续重试？"))
                return false;
        }
    }
}

void CardInitSteps::FollowUp(model::TCardDeposit &deposit, InitMedium medium)
{
    // The counterpart of the log in Create: with the switch on, the issue is logged here with the
    // deposit that dates the card.
    if (m_parts.DeliverTimeNeedDeposit)
        m_parts.WriteDepositIssueLog(deposit);
    // Compared with a tolerance because both are doubles: 100 credited and 100 paid logs nothing,
    // 100 credited and 90 paid logs both amounts.
    if (std::fabs(deposit.DepositCash - deposit.DepositMoney) > 0.0001)
        m_parts.WriteDepositChangeLog(deposit.DepositPrintedNum, deposit.DepositFid, deposit.DepositMoney,
                                      deposit.DepositCash);
    if (medium == InitMedium::IcCard && Input.UploadIcDeposit && m_parts.StartIcUpload)
        m_parts.StartIcUpload(deposit);
}

} // namespace cards
