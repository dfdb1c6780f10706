#include "params/money/MoneyClosing.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyJournalParts.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/jsonrpc/JsonUtils.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace params {

namespace fs = std::filesystem;

namespace {

constexpr const char *kMovedText = "资金已发生";
constexpr const char *kNotMovedText = "资金未发生";
constexpr const char *kMovedName = "moved";
constexpr const char *kNotMovedName = "notMoved";

//! The operations the journal file holds open, as the login names them.
std::vector<TOpenMoneyOp> OpsOfFile(const TMoneyJournal &journal, const fs::path &file)
{
    std::vector<TOpenMoneyOp> ops = HandClosableMoneyOps(journal);
    std::erase_if(ops, [&file](const TOpenMoneyOp &op) { return op.JournalFile != file; });
    return ops;
}

//! The operation's kind, number and amount: what a question box has room for.
std::string ShortLine(const TOpenMoneyOp &op)
{
    TOpenMoneyOp brief = op;
    brief.CardShown.clear();
    brief.Time.clear();
    return MoneyOpLine(brief);
}

std::string LinesOf(const std::vector<TOpenMoneyOp> &ops)
{
    std::string text;
    for (const TOpenMoneyOp &op : ops)
        text += (text.empty() ? "" : "；") + MoneyOpLine(op);
    return text;
}

double MoneyOf(const std::vector<TOpenMoneyOp> &ops)
{
    double money = 0;
    for (const TOpenMoneyOp &op : ops)
        money += op.Money.value_or(0);
    return money;
}

//! Adds the closing to the entry's details.
void AddClosing(TMoneyEntry &entry, EHandFinding finding, const std::string &closedBy, const std::string &time)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    details[kClosedByHandDetail] = {{"finding", finding == EHandFinding::Moved ? kMovedName : kNotMovedName},
                                    {"by", closedBy},
                                    {"time", time}};
    KeepMoneyDetails(entry, details);
}

//! Marks the entry's closing answered: a road took the finding once.
void MarkFindingAnswered(TMoneyEntry &entry)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    const auto closing = details.find(kClosedByHandDetail);
    if (closing == details.end() || !closing->is_object())
        return;
    (*closing)["answered"] = true;
    KeepMoneyDetails(entry, details);
}

//! The closing a manager kept in the entry's details; none (null) for an entry without one.
services::TJsonValue ClosingOf(const TMoneyEntry &entry)
{
    // only an entry a manager closed carries the member: no other entry's details are parsed
    if (entry.Details.find(kClosedByHandDetail) == std::string::npos)
        return nullptr;
    services::TJsonValue details = MoneyDetailsOf(entry);
    const auto closing = details.find(kClosedByHandDetail);
    if (closing == details.end() || !closing->is_object())
        return nullptr;
    return std::move(*closing);
}

//! A road took the closing's finding.
bool AnsweredClosing(const services::TJsonValue &closing)
{
    const auto answered = closing.find("answered");
    return answered != closing.end() && answered->is_boolean() && answered->get<bool>();
}

std::optional<services::EHeld> FindingOfClosing(const services::TJsonValue &closing)
{
    if (!closing.is_object())
        return std::nullopt;
    const auto finding = closing.find("finding");
    const std::string found = finding != closing.end() && finding->is_string() ? finding->get<std::string>() : "";
    if (found == kMovedName)
        return services::EHeld::Held;
    if (found == kNotMovedName)
        return services::EHeld::NotHeld;
    return std::nullopt;
}

//! Keeps the closed entry in kClosedByHandFolder, takes it out of the journal (when it is still
//! there) and logs the closing.
void KeepClosed(const TMoneyJournal &journal, const fs::path &file, const TMoneyEntry &entry,
                const std::vector<TOpenMoneyOp> &ops, EHandFinding finding, const std::string &closedBy)
{
    // the record is kept first, then taken out of the journal: a stop between the two leaves it
    // open (named again, and closed again over the same kept copy), never lost
    const fs::path folder = journal.Folder() / kClosedByHandFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    fs::permissions(folder, fs::perms::owner_all, error);
    core::WriteFileAtomically(folder / file.filename(), TMoneyJournal::Encode(entry),
                              fs::perms::owner_read | fs::perms::owner_write);
    journal.Remove(entry);
    const std::string lines = LinesOf(ops);
    Session().Log().LogWarn(
        core::Format("资金操作%s已由[%s]手工关闭，核实结果：%s", lines, closedBy, HandFindingText(finding)));
    try {
        WriteRetailPosLog("支付结果调整", 0, "", MoneyOf(ops),
                          core::Format("手工关闭未完成资金操作%s，核实结果：%s", lines, HandFindingText(finding)),
                          closedBy, entry.DocumentNum, 0, 0, 0);
    } catch (const std::exception &e) {
        // the closing stands: its record is kept in the journal's folder and the log above
        Session().Log().LogError(core::Format("资金操作[%s]手工关闭的操作日志保存失败：%s", entry.DocumentNum, e.what()));
    }
}

} // namespace

const char *HandFindingText(EHandFinding finding)
{
    return finding == EHandFinding::Moved ? kMovedText : kNotMovedText;
}

std::optional<services::EHeld> HandFindingToAnswer(const TMoneyEntry &entry)
{
    const services::TJsonValue closing = ClosingOf(entry);
    return AnsweredClosing(closing) ? std::nullopt : FindingOfClosing(closing);
}

std::optional<services::EHeld> HandFindingOf(const TMoneyEntry &entry)
{
    return FindingOfClosing(ClosingOf(entry));
}

bool HandFindingAnswered(const TMoneyEntry &entry)
{
    const services::TJsonValue closing = ClosingOf(entry);
    return FindingOfClosing(closing) && AnsweredClosing(closing);
}

void KeepHandFindingAnswered(const TMoneyJournal &journal, const fs::path &file)
{
    try {
        TMoneyEntry kept = TMoneyJournal::Read(file);
        MarkFindingAnswered(kept);
        journal.Write(kept);
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("资金操作[%s]核实结果标记失败：%s", file.filename().string(), e.what()));
    }
}

std::vector<TOpenMoneyOp> HandClosableMoneyOps(const TMoneyJournal &journal)
{
    std::vector<TOpenMoneyOp> ops = OpenMoneyOps(journal);
    std::erase_if(ops, [](const TOpenMoneyOp &op) {
        if (op.JournalFile.empty())
            return true;
        try {
            return HandFindingAnswered(TMoneyJournal::Read(op.JournalFile));
        } catch (const std::exception &) {
            return true; // gone or unreadable meanwhile: nothing a person can close
        }
    });
    return ops;
}

EHandClosed CloseMoneyOpByHand(const TMoneyJournal &journal, const fs::path &file, EHandFinding finding,
                               const std::string &closedBy, std::string *told)
{
    if (told)
        told->clear();
    const std::vector<TOpenMoneyOp> ops = OpsOfFile(journal, file);
    if (ops.empty())
        return EHandClosed::NotOpen;
    TMoneyEntry entry = TMoneyJournal::Read(file);
    StartMoneyResolvePass();
    // what the till can still settle by itself is settled by it, never by a person's word
    if (IsSettled(ResolveMoneyOp(entry, journal))) {
        Session().Log().LogInfo(core::Format("资金操作%s手工关闭前已核实完成", LinesOf(ops)));
        return EHandClosed::SettledByReadBack;
    }
    if (!fs::exists(file))
        return EHandClosed::NotOpen;
    // the resolver may have noted or marked it: the finding goes onto the entry as it is now, and
    // is kept before the road acts on it, so a stop from here on leaves it open with the finding,
    // which every later resolve takes as the read-back's answer
    entry = TMoneyJournal::Read(file);
    const std::string time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", Session().Now());
    AddClosing(entry, finding, closedBy, time);
    journal.Write(entry);
    // the finding answers the resolve as the read-back would have
    const services::TStandInAnswer answer(finding == EHandFinding::Moved ? services::EHeld::Held
                                                                         : services::EHeld::NotHeld);
    StartMoneyResolvePass();
    const TMoneyResolution resolved = ResolveMoneyOp(entry, journal);
    if (told) {
        *told = CompletedNoteOf(entry);
        // what the road did for the finding, when it booked or finished the operation
        if (resolved == TMoneyResolution::Completed)
            *told = std::string("系统已按核实结果完成该操作的记录") + (told->empty() ? "。" : "；" + *told);
    }
    if (!IsSettled(resolved) && answer.Taken()) {
        // the road took the finding, and what it does after it waits for its peer: the finding is
        // marked answered (no later resolve takes it again) and the rest is finished by the next
        // resolve as the road's own read-backs find it
        KeepHandFindingAnswered(journal, file);
        Session().Log().LogWarn(core::Format("资金操作%s已由[%s]核实（%s），待系统按核实结果完成：%s", LinesOf(ops),
                                             closedBy, HandFindingText(finding), entry.LastError));
        return EHandClosed::FindingKept;
    }
    if (!IsSettled(resolved)) {
        // a road with no answer of a finding: the operation is closed as it stands
        Session().Log().LogWarn(core::Format("资金操作%s没有按核实结果的处理，按原样关闭", LinesOf(ops)));
        entry = TMoneyJournal::Read(file);
    }
    KeepClosed(journal, file, entry, ops, finding, closedBy);
    return EHandClosed::Closed;
}

std::vector<TMoneyEntry> ClosedByHandEntries(const TMoneyJournal &journal)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(journal.Folder() / kClosedByHandFolder, error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == TMoneyJournal::Extension())
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::vector<TMoneyEntry> entries;
    for (const fs::path &file : files) {
        try {
            entries.push_back(TMoneyJournal::Read(file));
        } catch (const std::exception &) {
            // a kept record that cannot be read closes nothing and reopens nothing
        }
    }
    return entries;
}

namespace {

//! Why an operation still open after the closing cannot be closed now, after its line.
std::string WhyStillOpen(const TOpenMoneyOp &op)
{
    if (op.JournalFile.empty()) {
        // a sale's own payment is read back with its sale, and settled by it
        if (op.Kind == moneyroad::kOnlinePayments || op.Kind == moneykind::kOnlinePay || op.Kind == moneyroad::kSettlement
            || op.Kind == moneykind::kSettle)
            return "（销售单自身的付款，随该销售单核实或撤销，不能手工关闭）";
        return "（由其原操作核实，请在原操作界面处理，不能手工关闭）";
    }
    try {
        const TMoneyEntry entry = TMoneyJournal::Read(op.JournalFile);
        if (const std::optional<services::EHeld> found = HandFindingOf(entry); found && HandFindingAnswered(entry))
            return core::Format("（已按[%s]核实，待中心应答后由系统完成）",
                                *found == services::EHeld::Held ? kMovedText : kNotMovedText);
    } catch (const std::exception &) {
        // named as one left open below
    }
    return "（未手工关闭）";
}

//! What the manager is told last: what is still open on every road, and why.
std::string StillOpenText(const TMoneyJournal &journal)
{
    const std::vector<TOpenMoneyOp> open = OpenMoneyOpsOfAllRoads(journal);
    if (open.empty())
        return "未完成的资金操作已全部处理。";
    std::string text = "以下资金操作仍未完成：";
    for (const TOpenMoneyOp &op : open)
        text += "\n" + MoneyOpLine(op) + WhyStillOpen(op);
    return text;
}

} // namespace

void OfferClosingByHand(const TMoneyJournal &journal, core::IPrompt &prompt, IAuthorizer *authorizer)
{
    try {
        const std::vector<TOpenMoneyOp> closable = HandClosableMoneyOps(journal);
        if (closable.empty())
            return;
        if (!prompt.confirm(core::Format("以上未完成的资金操作如已人工核实，可由有[%s]权限的管理员授权后手工关闭。"
                                         "是否手工关闭？",
                                         kHandClosingRight)))
            return;
        if (!authorizer) {
            prompt.message("没有可用的管理员授权，无法手工关闭！");
            return;
        }
        const std::shared_ptr<const model::TAppUser> manager =
            authorizer->RequestTempAuthorization(kHandClosingRight, kHandClosingAction);
        if (!manager)
            return;
        // each in turn, named in its chooser's caption: nothing to type, nothing to pick by place
        for (const TOpenMoneyOp &op : closable) {
            if (!fs::exists(op.JournalFile))
                continue;
            const std::string named = ShortLine(op);
            // what each finding will make the till do, told under the findings
            const std::optional<std::string> found = prompt.chooseTextWithNote(
                "手工关闭" + named, {kMovedText, kNotMovedText}, HandFindingEffectsNote(op.JournalFile));
            if (!found)
                continue;
            const EHandFinding finding = *found == kMovedText ? EHandFinding::Moved : EHandFinding::NotMoved;
            if (!prompt.confirm(core::Format("确认按[%s]手工关闭%s？", HandFindingText(finding), named)))
                continue;
            std::string left;
            switch (CloseMoneyOpByHand(journal, op.JournalFile, finding, manager->AppUserName, &left)) {
            case EHandClosed::Closed:
                prompt.message(core::Format("%s已由[%s]手工关闭（%s）。", named, manager->AppUserName,
                                            HandFindingText(finding))
                               + (left.empty() ? std::string() : "\n" + left));
                break;
            case EHandClosed::FindingKept:
                prompt.message(core::Format("%s已按[%s]核实，暂时无法完成，中心应答后由系统完成。", named,
                                            HandFindingText(finding))
                               + (left.empty() ? std::string() : "\n" + left));
                break;
            case EHandClosed::SettledByReadBack:
                prompt.message(core::Format("%s已由系统核实完成，无需手工关闭。", named));
                break;
            case EHandClosed::NotOpen:
                prompt.message(core::Format("%s已不在未完成的资金操作中。", named));
                break;
            }
        }
        prompt.longMessage(StillOpenText(journal));
    } catch (const std::exception &e) {
        Session().Log().LogError(std::string("资金操作手工关闭失败：") + e.what());
        prompt.message("手工关闭失败，资金操作仍未完成，请稍后再试！");
    }
}

} // namespace params
