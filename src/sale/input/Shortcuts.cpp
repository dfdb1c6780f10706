#include "sale/input/Shortcuts.h"

#include "core/Format.h"
#include "model/settings.h"
#include "sale/SaleActions.h"
#include "services/context/HostContext.h"

namespace sale {

namespace {

void AddListShortcuts(const model::TActionSequenceArray *list,
                      const std::function<bool(const std::string &)> &readable, services::ILogContext &log,
                      std::vector<TShortcutBinding> &out)
{
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        const model::TActionSequence *entry = list->GetItems(i);
        // A single character is typed into the input box, not bound to the action.
        if (!entry || entry->ActionShortCut.size() <= 1)
            continue;
        const TFunctionBinding binding = FindActionByFunctionName(entry->ActionName);
        if (!binding.Action)
            continue;
        if (!readable || !readable(entry->ActionShortCut)) {
            log.LogError(core::Format("快捷键[%s]设置出错.", entry->ActionShortCut));
            continue;
        }
        out.push_back({entry->ActionShortCut, binding.Action->Name});
    }
}

void AddListHelp(const model::TActionSequenceArray *list, std::string &text)
{
    if (!list)
        return;
    int shown = 0;
    for (int i = 0; i < list->Count(); ++i) {
        const model::TActionSequence *entry = list->GetItems(i);
        if (!entry || entry->ActionShortCut.empty())
            continue;
        text += core::Format("%-20s -- %-10s", entry->ActionName, entry->ActionShortCut);
        if (++shown % 2 == 0)
            text += "\r\n";
    }
}

} // namespace

std::vector<TShortcutBinding> SetupShortcuts(bool anyCardTenant, const model::TActionSequenceArray *mainList,
                                             const model::TActionSequenceArray *detailList,
                                             const std::function<bool(const std::string &)> &readable,
                                             services::ILogContext &log)
{
    std::vector<TShortcutBinding> out;
    if (anyCardTenant) {
        for (int i = 1; i <= 4; ++i)
            out.push_back({"F" + std::to_string(i), "actFindPosItem" + std::to_string(i)});
        out.push_back({"F11", "actShortcut"});
    } else {
        out.push_back({"F1", "actShortcut"});
    }
    out.push_back({"F12", "actExit"});
    AddListShortcuts(mainList, readable, log, out);
    AddListShortcuts(detailList, readable, log, out);
    return out;
}

std::string ShortcutHelpText(const model::TActionSequenceArray *mainList,
                             const model::TActionSequenceArray *detailList)
{
    std::string text = "[快捷键(大小写敏感)]\r\n--------------------\r\n";
    AddListHelp(detailList, text);
    text += "\r\n";
    AddListHelp(mainList, text);
    return text;
}

} // namespace sale
