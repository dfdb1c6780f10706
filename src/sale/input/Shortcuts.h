// The sale screen's keyboard shortcuts: which key runs which action while the screen is shown,
// and the help text that lists the configured ones. Which texts a key sequence can read is the
// view's to say (it owns the toolkit), so the set-up takes that test as an argument.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace model {
class TActionSequenceArray;
}
namespace services {
class ILogContext;
}

namespace sale {

struct TShortcutBinding
{
    std::string Key;    //!< a key-sequence text ("F1", "Ctrl+Alt+Q")
    std::string Action; //!< the screen's action name
};

//! The shortcuts of one showing. The tenant switch of the recognition tiles puts F1 to F4 on
//! the four tile picks and the help on F11, otherwise the help sits on F1; F12 leaves. Then
//! the main list and the layout's line list add every entry longer than one character whose
//! function name is an action of the screen; a text `readable` refuses is logged at ERROR as
//! "快捷键[%s]设置出错." and skipped. One-character entries run from the empty input box instead.
std::vector<TShortcutBinding> SetupShortcuts(bool anyCardTenant, const model::TActionSequenceArray *mainList,
                                             const model::TActionSequenceArray *detailList,
                                             const std::function<bool(const std::string &)> &readable,
                                             services::ILogContext &log);

//! The shortcut help: the line list, then the main list, each entry with a shortcut as
//! "%-20s -- %-10s", a break after every second entry of a list.
std::string ShortcutHelpText(const model::TActionSequenceArray *mainList,
                             const model::TActionSequenceArray *detailList);

} // namespace sale
