// Guards refuse an action with a fixed text in the till's tip and answer false; they never
// raise.
#pragma once

#include <atomic>
#include <string>

namespace core {
class IPrompt;
}

namespace services {
class IROContext;
}

namespace model {
class TPosOrderDetail;
}

namespace params {

//! The practice-mode flag of the process (set by the main window's practice tile).
std::atomic<bool> &PracticeMode();

//! False (with the offline text) when the till works on local data and is offline.
bool CheckOnlineState(const services::IROContext &context, core::IPrompt &prompt);
//! False (with the practice-mode text) while practice mode is on.
bool CheckNotPracticeMode(core::IPrompt &prompt);
//! The text in the tip, shown as given.
void ShowMessageTip(core::IPrompt &prompt, const std::string &text);

//! The order line carries a promotion, present or discount flag, or policy flag 6.
bool HasPromotionFlag(const model::TPosOrderDetail &line);

} // namespace params
