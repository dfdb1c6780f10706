// The sale screen's actions: name, category, caption (the button text; empty for internal
// actions that the input box or code triggers) and the shortcut the screen itself assigns. The
// function buttons are bound by name from the touch layout's function names.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class IPrompt;
}
namespace model {
class TTouchFormStyle;
}

namespace sale {

struct TSaleAction
{
    const char *Name;
    const char *Category;
    const char *Caption;
    const char *Shortcut;
};

//! The 108 actions with a handler, in the screen's order.
const std::vector<TSaleAction> &SaleActions();
//! The actions the screen declares without a handler: they do nothing.
const std::vector<std::string> &ActionsWithoutHandler();
//! Null for an unknown name.
const TSaleAction *FindSaleAction(std::string_view name);

//! The action a function name of the layout opens, with the caption the name gives it (empty:
//! the action's own). First match wins; null for an unknown name.
struct TFunctionBinding
{
    const TSaleAction *Action = nullptr;
    std::string Caption;
};
TFunctionBinding FindActionByFunctionName(std::string_view functionName);

//! Runs actions by name: the handlers built so far, the rest show their name followed by
//! "接口尚未实现！"; the actions without a handler do nothing.
class TSaleActionRunner
{
public:
    explicit TSaleActionRunner(core::IPrompt &prompt) : m_prompt(prompt) {}
    void Bind(const std::string &name, std::function<void()> handler);
    bool HasHandler(const std::string &name) const { return m_handlers.count(name) != 0; }
    //! False for a name that is no action of the screen.
    bool Run(const std::string &name);
    //! Whether an action may run now (null: all may); a disabled action does nothing.
    std::function<bool(const std::string &)> Enabled;

private:
    core::IPrompt &m_prompt;
    std::map<std::string, std::function<void()>> m_handlers;
};

//! One function button: the action it runs and the caption it shows.
struct TButtonBinding
{
    std::string Action;
    std::string Caption;
    bool Visible = true;
};

//! The buttons the layout binds: twelve main buttons (btnSP1 to btnSP12), nine line buttons
//! and the history-price button (index 9 of Detail).
struct TScreenButtons
{
    std::vector<TButtonBinding> Main;
    std::vector<TButtonBinding> Detail;
};

//! The design-time buttons of the screen.
TScreenButtons DesignButtons();
//! Binds the buttons from the layout's function names: main buttons from the main sequence
//! (a button without an entry keeps its design action; member-centre mode turns a design
//! "会员卡" button into "会员录入"), the five return-mode buttons in loss-report mode, and the
//! line buttons from the line sequence.
TScreenButtons ApplyScreenLayout(const std::vector<std::string> &mainNames,
                                 const std::vector<std::string> &detailNames,
                                 bool memberCentreMode,
                                 bool lossReportMode);

//! The card screen an action opens (its entry name in params::ICardScreens); null for an
//! action that opens none.
const char *CardScreenOfAction(std::string_view action);
//! Hides the buttons whose card screen the till has not filled (`filled` answers by entry
//! name), so that no button a cashier can reach answers "接口尚未实现！".
void HideUnfilledCardScreens(TScreenButtons &buttons, const std::function<bool(const std::string &)> &filled);

} // namespace sale
