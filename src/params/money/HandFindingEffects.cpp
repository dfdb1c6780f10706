/*
 * Keeps one process-wide table, keyed by kind, of the callbacks that roads register, and turns
 * them into the text shown for a finding and the decision whether it must wait. Registrations and
 * lookups share one mutex. A lookup copies the kind's record out, and its callbacks run after the
 * lock is released. The functions that take a file read its journal entry first, then follow the
 * same path as those given an entry.
 */
#include "params/money/HandFindingEffects.h"
#include "params/money/OwedByTheCustomer.h"

#include "core/Format.h"
#include "core/Logging.h"

#include <map>
#include <mutex>

namespace params {

namespace {

//! What a road registered of findings on one kind.
struct TKindClosing
{
    THandFindingSteps Steps;
    THandFindingEffect Effect;
    //! The entries whose finding of nothing moved waits for the read-back; empty: none.
    TNotMovedWaits WaitsFor;
};

std::mutex &KindsMutex()
{
    // Built on first use, so a registration made from another file's static initializer finds it
    // ready.
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, TKindClosing> &Kinds()
{
    static std::map<std::string, TKindClosing> kinds;
    return kinds;
}

// Returns a copy so that a callback may itself register or look up a kind: the mutex is not
// recursive and must not be held during the call. An unknown kind gives empty callbacks and adds
// nothing to the map.
TKindClosing KindClosing(const std::string &kind)
{
    std::lock_guard lock(KindsMutex());
    const auto found = Kinds().find(kind);
    return found == Kinds().end() ? TKindClosing() : found->second;
}

} // namespace

const char *const kNotMovedWaitsForItsReadBackText =
    "系统无法在对方撤销该操作，不按此结果关闭：核实结果将被保留，待对方可查询时按查询结果完成，在此之前该操作保持未完成。";

void RegisterHandFindingEffect(const std::string &kind, THandFindingEffect effect)
{
    std::lock_guard lock(KindsMutex());
    Kinds()[kind].Effect = std::move(effect);
}

void UnregisterHandFindingEffect(const std::string &kind)
{
    std::lock_guard lock(KindsMutex());
    // Clears the effect alone: steps and a wait rule registered for the kind stay in force.
    Kinds()[kind].Effect = nullptr;
}

void RegisterHandFindingSteps(const std::string &kind, THandFindingSteps steps)
{
    std::lock_guard lock(KindsMutex());
    Kinds()[kind].Steps = std::move(steps);
}

THandFindingSteps HandFindingStepsOf(const std::string &kind)
{
    return KindClosing(kind).Steps;
}

void RegisterNotMovedWaitsForItsReadBack(const std::string &kind, TNotMovedWaits waits)
{
    std::lock_guard lock(KindsMutex());
    // An empty rule is stored as one that holds for every entry, because an empty WaitsFor means
    // the kind has no wait.
    Kinds()[kind].WaitsFor = waits ? std::move(waits) : [](const TMoneyEntry &) { return true; };
}

bool NotMovedWaitsForItsReadBack(const TMoneyEntry &entry)
{
    const TNotMovedWaits waits = KindClosing(entry.Kind).WaitsFor;
    if (!waits)
        return false;
    try {
        return waits(entry);
    } catch (const std::exception &e) {
        // what cannot be told is held: waiting for the read-back moves nothing
        core::LogError(core::Format("资金操作[%s][%s]核实规则无法判断：%s", entry.Kind, entry.DocumentNum, e.what()));
        return true;
    }
}

std::string HandFindingEffectText(const TMoneyEntry &entry, EHandFinding finding, bool readsBackByItself)
{
    // The waiting text wins over both the customer's debt and a registered effect. Without a
    // read-back the wait rule is not even called.
    if (finding == EHandFinding::NotMoved && readsBackByItself && NotMovedWaitsForItsReadBack(entry))
        return kNotMovedWaitsForItsReadBackText;
    if (OwedByTheCustomer(entry))
        return OwedByTheCustomerFindingEffect(finding);
    const THandFindingEffect effect = KindClosing(entry.Kind).Effect;
    try {
        return effect ? effect(entry, finding) : std::string();
    } catch (const std::exception &e) {
        // the manager is asked without it; his finding does the same
        core::LogError(core::Format(
            "资金操作[%s][%s]核实结果说明无法生成：%s", entry.Kind, entry.DocumentNum, e.what()));
        return {};
    }
}

std::string PaymentReversedFirstText(const std::string &payNo)
{
    return core::Format("系统将先按付款单号[%s]撤销该笔付款（顾客已付的款项原路退回），撤销成功后关闭；"
                        "撤销未确认时该操作保持未完成。",
                        payNo);
}

std::string HandFindingEffectOfFile(const std::filesystem::path &file, EHandFinding finding, bool readsBackByItself)
{
    try {
        return HandFindingEffectText(TMoneyJournal::Read(file), finding, readsBackByItself);
    } catch (const std::exception &) {
        return {}; // gone or unreadable meanwhile: the closing finds it so
    }
}

std::string HandFindingEffectsNote(const std::filesystem::path &file, bool readsBackByItself)
{
    std::string note;
    for (const EHandFinding finding : {EHandFinding::Moved, EHandFinding::NotMoved}) {
        const std::string effect = HandFindingEffectOfFile(file, finding, readsBackByItself);
        // A finding without text adds no line: if only NotMoved has one, the note is that single
        // line, with no newline before it.
        if (!effect.empty())
            note += (note.empty() ? "" : "\n") + std::string(HandFindingText(finding)) + "：" + effect;
    }
    return note;
}

} // namespace params
