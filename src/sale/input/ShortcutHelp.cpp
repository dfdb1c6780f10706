// The screen's look-up of a shortcut in its two action lists, the shortcuts of one showing
// and the shortcut help.
#include "sale/SaleScreenModel.h"

#include "calc/TenantSwitch.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/prompt/IPrompt.h"
#include "model/settings.h"
#include "params/layout/TouchLayout.h"
#include "params/session/SessionState.h"
#include "sale/input/Shortcuts.h"

namespace sale {

namespace {

//! The entry of the list whose shortcut is the text, owned with the list.
template <typename Owner>
std::shared_ptr<const model::TActionSequence> EntryWithShortcut(const std::shared_ptr<Owner> &owner,
                                                                const model::TActionSequenceArray *list,
                                                                const std::string &shortCut)
{
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (const model::TActionSequence *a = list->GetItems(i); a && a->ActionShortCut == shortCut)
                return std::shared_ptr<const model::TActionSequence>(owner, a);
    return nullptr;
}

} // namespace

std::shared_ptr<const model::TActionSequence> TSaleScreenModel::FindActionSequence(const std::string &shortCut) const
{
    if (shortCut.find_first_not_of(" \t\r\n") == std::string::npos)
        return nullptr;
    const auto main = params::GetMainActionSequence();
    if (auto found = EntryWithShortcut(main, main.get(), shortCut))
        return found;
    return m_style ? EntryWithShortcut(m_style, m_style->PeekDetailActionSequenceList(), shortCut) : nullptr;
}

void TSaleScreenModel::ActShortcut()
{
    if (!m_view.ForceTimerRunning || m_env.Session->Memos().SaleFlags.CheckoutRunning)
        return;
    const auto main = params::GetMainActionSequence();
    const model::TActionSequenceArray *detail = m_style ? m_style->PeekDetailActionSequenceList() : nullptr;
    m_env.Prompt->systemBox("提示", ShortcutHelpText(main.get(), detail), core::SystemIcon::Information);
}

void TSaleScreenModel::SetupShortcuts()
{
    m_view.Shortcuts.clear();
    params::ISessionState &session = *m_env.Session;
    if (!ShortcutReader)
        return;
    try {
        const auto pos = session.PosConfig();
        if (!pos || !pos->PosOption.EnableShortcut)
            return;
        const bool anyCard = params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
        const auto main = params::GetMainActionSequence();
        const model::TActionSequenceArray *detail = m_style ? m_style->PeekDetailActionSequenceList() : nullptr;
        m_view.Shortcuts = sale::SetupShortcuts(anyCard, main.get(), detail, ShortcutReader, session.Log());
    } catch (const std::exception &e) {
        // A layout that cannot be read leaves the screen without shortcuts, not without a sale.
        session.Log().LogError(std::string("shortcuts: ") + e.what());
    }
}

void TSaleScreenModel::ClearShortcuts()
{
    m_view.Shortcuts.clear();
}

} // namespace sale
