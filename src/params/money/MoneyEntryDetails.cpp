// What an entry's details keep beside its records: the follow-ups sent, the terminal calls noted,
// the completed note and the mark of an operation only a person can check.
#include "params/money/MoneyJournal.h"

#include "core/Format.h"
#include "params/money/MoneyJournalParts.h"
#include "params/session/SessionState.h"
#include "services/jsonrpc/JsonUtils.h"

#include <algorithm>
#include <string>
#include <vector>

namespace params {

namespace {

// "followUps" is also the start of "followUpsOwed", so a plain text search for it hits an entry
// that only owes something. That costs a parse and no more, since the member itself is then looked
// up by its exact name.
constexpr const char *kFollowUpsDetail = "followUps";
constexpr const char *kTerminalCallsDetail = "terminalCalls";
constexpr const char *kFollowUpsOwedDetail = "followUpsOwed";

} // namespace

// Gives the callers an object whatever the text holds: the parse is told not to throw, and its
// discarded result for unreadable text, like an array or a number, ends as an empty object.
services::TJsonValue MoneyDetailsOf(const TMoneyEntry &entry)
{
    services::TJsonValue details =
        entry.Details.empty() ? services::TJsonValue::object() : services::TJsonValue::parse(entry.Details, nullptr, false);
    return details.is_object() ? details : services::TJsonValue::object();
}

void KeepMoneyDetails(TMoneyEntry &entry, const services::TJsonValue &details)
{
    // Written compact, and bytes that are not valid UTF-8 are replaced: with the default handler
    // dump would throw on them, and an exception's text can end up in here.
    entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
}

namespace {

//! Appends a text to the array member of the entry's details (made when there is none).
void AppendToDetail(TMoneyEntry &entry, const char *member, const std::string &text)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    // A reference into `details`: the push below changes that copy only, and the entry has it once
    // KeepMoneyDetails writes it back.
    services::TJsonValue &list = details[member];
    if (!list.is_array())
        list = services::TJsonValue::array();
    list.push_back(text);
    KeepMoneyDetails(entry, details);
}

//! The texts of the array member of the entry's details (none when it has no such member).
std::vector<std::string> TextsOfDetail(const TMoneyEntry &entry, const char *member)
{
    std::vector<std::string> texts;
    // most entries hold none: their details are not parsed
    if (entry.Details.find(member) == std::string::npos)
        return texts;
    const services::TJsonValue details = MoneyDetailsOf(entry);
    const auto list = details.find(member);
    if (list == details.end() || !list->is_array())
        return texts;
    for (const services::TJsonValue &one : *list)
        if (one.is_string())
            texts.push_back(one.get<std::string>());
    return texts;
}

} // namespace

// Changes the entry in memory only; the caller writes it. A key owed twice is listed twice, which
// MoneyFollowUpOwed answers the same. Sending the step does not take the key off:
// RunMoneyFollowUps marks it in the other list.
void OweMoneyFollowUp(TMoneyEntry &entry, const std::string &key)
{
    AppendToDetail(entry, kFollowUpsOwedDetail, key);
}

bool MoneyFollowUpOwed(const TMoneyEntry &entry, const std::string &key)
{
    if (entry.Details.find(kFollowUpsOwedDetail) == std::string::npos)
        return false;
    const services::TJsonValue details = MoneyDetailsOf(entry);
    const auto owed = details.find(kFollowUpsOwedDetail);
    return owed != details.end() && owed->is_array()
           && std::any_of(owed->begin(), owed->end(), [&](const services::TJsonValue &one) {
                  return one.is_string() && one.get<std::string>() == key;
              });
}

void NoteTerminalCall(TMoneyEntry &entry, const std::string &logId)
{
    AppendToDetail(entry, kTerminalCallsDetail, logId);
}

std::vector<std::string> TerminalCallsOf(const TMoneyEntry &entry)
{
    std::vector<std::string> ids = TextsOfDetail(entry, kTerminalCallsDetail);
    // NoteTerminalCall keeps an empty id as it is given, so empty ones are dropped here, on
    // reading.
    std::erase(ids, std::string());
    return ids;
}

bool MoneyFollowUpSent(const TMoneyEntry &entry, const std::string &key)
{
    const std::vector<std::string> sent = TextsOfDetail(entry, kFollowUpsDetail);
    return std::find(sent.begin(), sent.end(), key) != sent.end();
}

void AddCompletedNote(TMoneyEntry &entry, const std::string &text)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    services::TJsonValue &note = details[kCompletedNoteDetail];
    // Notes add up: "A" and then "B" give "A；B". A missing, empty or non-text note is replaced,
    // with no separator in front.
    note = note.is_string() && !note.get<std::string>().empty() ? note.get<std::string>() + "；" + text : text;
    KeepMoneyDetails(entry, details);
}

std::string CompletedNoteOf(const TMoneyEntry &entry)
{
    // only an entry a follow-up failed for carries the member: no other entry's details are parsed
    if (entry.Details.find(kCompletedNoteDetail) == std::string::npos)
        return {};
    const services::TJsonValue details = MoneyDetailsOf(entry);
    const auto note = details.find(kCompletedNoteDetail);
    return note != details.end() && note->is_string() ? note->get<std::string>() : std::string();
}

void NoteCheckedByHand(TMoneyEntry &entry, const TMoneyJournal &journal, const std::string &why)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    details[kCheckedByHandDetail] = true;
    KeepMoneyDetails(entry, details);
    journal.Note(entry, why);
}

bool CheckedByHand(const TMoneyEntry &entry)
{
    if (entry.Details.find(kCheckedByHandDetail) == std::string::npos)
        return false;
    const services::TJsonValue details = MoneyDetailsOf(entry);
    const auto mark = details.find(kCheckedByHandDetail);
    // Only a JSON true counts; a text "true" or a 1 does not.
    return mark != details.end() && mark->is_boolean() && mark->get<bool>();
}

// Tries each step once per key, in the order given. A step that throws is marked sent like one
// that went through, so a later run does not repeat it, and its failure lives on in the note.
// Without a journal the marks are kept in the entry alone.
std::string RunMoneyFollowUps(TMoneyEntry &entry, const TMoneyJournal *journal, const std::vector<TMoneyFollowUp> &steps)
{
    std::vector<std::string> failures;
    for (const TMoneyFollowUp &step : steps) {
        // A step with nothing to send gets no mark. The marks are looked up afresh for each step,
        // so a key listed twice in `steps` is sent once.
        if (!step.Send || MoneyFollowUpSent(entry, step.Key))
            continue;
        std::string failure;
        try {
            step.Send();
        } catch (const std::exception &e) {
            failure = step.FailureText + "：" + e.what();
            Session().Log().LogError(core::Format("资金日志[%s][%s]", entry.Kind, entry.DocumentNum) + failure);
            failures.push_back(failure);
        }
        // Read after Send, so that details the step itself changed in this entry are not
        // overwritten by an older copy.
        services::TJsonValue details = MoneyDetailsOf(entry);
        services::TJsonValue &sent = details[kFollowUpsDetail];
        if (!sent.is_array())
            sent = services::TJsonValue::array();
        sent.push_back(step.Key);
        // Built again from all failures of this run: if steps 1 and 3 of three fail, the note
        // holds the first text after steps 1 and 2, and both, joined by "；", after step 3.
        if (!failures.empty()) {
            std::string note;
            for (const std::string &one : failures)
                note += (note.empty() ? "" : "；") + one;
            details[kCompletedNoteDetail] = note;
        }
        KeepMoneyDetails(entry, details);
        if (!journal)
            continue;
        try {
            // Written after each step and not once at the end: a stop midway then leaves at most
            // the step in hand without its mark, to be sent again.
            journal->Write(entry);
        } catch (const std::exception &e) {
            // sent all the same: the mark is lost only with the disk, and the step is not undone
            Session().Log().LogError(
                core::Format("资金日志[%s][%s]后续步骤[%s]记录失败：%s", entry.Kind, entry.DocumentNum, step.Key, e.what()));
        }
    }
    // The failures of this run only, one to a line; empty when each step went through or was
    // skipped.
    std::string text;
    for (const std::string &one : failures)
        text += (text.empty() ? "" : "\n") + one;
    return text;
}

} // namespace params
