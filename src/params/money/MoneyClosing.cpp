#include "params/money/MoneyClosing.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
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

//! The entry's details with the closing added.
std::string DetailsWithClosing(const TMoneyEntry &entry, EHandFinding finding, const std::string &closedBy,
                               const std::string &time)
{
    services::TJsonValue details = entry.Details.empty()
                                       ? services::TJsonValue::object()
                                       : services::TJsonValue::parse(entry.Details, nullptr, false);
    if (!details.is_object())
        details = services::TJsonValue::object();
    details[kClosedByHandDetail] = {{"finding", finding == EHandFinding::Moved ? "moved" : "notMoved"},
                                    {"by", closedBy},
                                    {"time", time}};
    return details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
}

} // namespace

const char *HandFindingText(EHandFinding finding)
{
    return finding == EHandFinding::Moved ? kMovedText : kNotMovedText;
}

std::vector<TOpenMoneyOp> HandClosableMoneyOps(const TMoneyJournal &journal)
{
    return OpenMoneyOps(journal);
}

EHandClosed CloseMoneyOpByHand(const TMoneyJournal &journal, const fs::path &file, EHandFinding finding,
                               const std::string &closedBy)
{
    const std::vector<TOpenMoneyOp> ops = OpsOfFile(journal, file);
    if (ops.empty())
        return EHandClosed::NotOpen;
    TMoneyEntry entry = TMoneyJournal::Read(file);
    // what the till can still settle by itself is settled by it, never by a person's word
    if (IsSettled(ResolveMoneyOp(entry, journal))) {
        Session().Log().LogInfo(core::Format("资金操作%s手工关闭前已核实完成", LinesOf(ops)));
        return EHandClosed::SettledByReadBack;
    }
    if (!fs::exists(file))
        return EHandClosed::NotOpen;
    const std::string time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", Session().Now());
    entry.Details = DetailsWithClosing(entry, finding, closedBy, time);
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

void OfferClosingByHand(const TMoneyJournal &journal, core::IPrompt &prompt, IAuthorizer *authorizer)
{
    try {
        if (HandClosableMoneyOps(journal).empty())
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
        for (;;) {
            const std::vector<TOpenMoneyOp> ops = HandClosableMoneyOps(journal);
            if (ops.empty()) {
                prompt.message("没有未完成的资金操作了。");
                return;
            }
            // the whole lines in the message box (a chooser's tile cuts a number), picked by
            // their place in it
            std::string list = "未完成的资金操作：";
            for (std::size_t i = 0; i < ops.size(); ++i)
                list += core::Format("\n%d. %s", static_cast<int>(i + 1), MoneyOpLine(ops[i]));
            prompt.longMessage(list);
            const std::optional<std::string> typed = prompt.inputNumberString(
                "请输入要手工关闭的资金操作序号", ops.size() == 1 ? "1" : "", true);
            if (!typed)
                return;
            const std::size_t place = std::strtoul(typed->c_str(), nullptr, 10);
            if (place < 1 || place > ops.size()) {
                prompt.message(core::Format("没有序号为[%s]的资金操作！", *typed));
                continue;
            }
            const TOpenMoneyOp &op = ops[place - 1];
            const std::string named = ShortLine(op);
            const std::optional<std::string> found = prompt.chooseText({kMovedText, kNotMovedText});
            if (!found)
                continue;
            const EHandFinding finding = *found == kMovedText ? EHandFinding::Moved : EHandFinding::NotMoved;
            if (!prompt.confirm(core::Format("确认按[%s]手工关闭%s？", HandFindingText(finding), named)))
                continue;
            switch (CloseMoneyOpByHand(journal, op.JournalFile, finding, manager->AppUserName)) {
            case EHandClosed::Closed:
                prompt.message(core::Format("%s已由[%s]手工关闭（%s）。", named, manager->AppUserName,
                                            HandFindingText(finding)));
                break;
            case EHandClosed::SettledByReadBack:
                prompt.message(core::Format("%s已由系统核实完成，无需手工关闭。", named));
                break;
            case EHandClosed::NotOpen:
                prompt.message(core::Format("%s已不在未完成的资金操作中。", named));
                break;
            }
        }
    } catch (const std::exception &e) {
        Session().Log().LogError(std::string("资金操作手工关闭失败：") + e.what());
        prompt.message("手工关闭失败，资金操作仍未完成，请稍后再试！");
    }
}

} // namespace params
