#include "params/money/HandFindingEffects.h"

#include "core/Format.h"
#include "core/Logging.h"

#include <map>
#include <mutex>

namespace params {

namespace {

std::mutex &EffectsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, THandFindingEffect> &Effects()
{
    static std::map<std::string, THandFindingEffect> effects;
    return effects;
}

} // namespace

void RegisterHandFindingEffect(const std::string &kind, THandFindingEffect effect)
{
    std::lock_guard lock(EffectsMutex());
    Effects()[kind] = std::move(effect);
}

void UnregisterHandFindingEffect(const std::string &kind)
{
    std::lock_guard lock(EffectsMutex());
    Effects().erase(kind);
}

std::string HandFindingEffectText(const TMoneyEntry &entry, EHandFinding finding)
{
    THandFindingEffect effect;
    {
        std::lock_guard lock(EffectsMutex());
        const auto found = Effects().find(entry.Kind);
        if (found == Effects().end())
            return {};
        effect = found->second;
    }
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

std::string HandFindingEffectOfFile(const std::filesystem::path &file, EHandFinding finding)
{
    try {
        return HandFindingEffectText(TMoneyJournal::Read(file), finding);
    } catch (const std::exception &) {
        return {}; // gone or unreadable meanwhile: the closing finds it so
    }
}

std::string HandFindingEffectsNote(const std::filesystem::path &file)
{
    std::string note;
    for (const EHandFinding finding : {EHandFinding::Moved, EHandFinding::NotMoved}) {
        const std::string effect = HandFindingEffectOfFile(file, finding);
        if (!effect.empty())
            note += (note.empty() ? "" : "\n") + std::string(HandFindingText(finding)) + "：" + effect;
    }
    return note;
}

} // namespace params
