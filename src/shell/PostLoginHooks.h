// Named steps that the post-login start runs after its own clean-up, in registration order,
// each under its own guard: a step that raises is logged and the next one still runs. The
// settlement journal's crash recovery and the order snapshots' purge register here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace shell {

//! The hook name under which the order snapshots clean PosOrders/.
inline constexpr const char *kOrderSnapshotsHook = "order snapshots";
//! The hook name under which the sale screen's item cache and its look-ups are filled.
inline constexpr const char *kItemCacheHook = "item cache";

//! Adds a hook (or replaces the one of that name in its place).
void RegisterPostLoginHook(const std::string &name, std::function<void()> hook);
void UnregisterPostLoginHook(const std::string &name);
bool HasPostLoginHook(const std::string &name);
//! The registered names in order.
std::vector<std::string> PostLoginHookNames();
//! Runs every hook in order; a failure logs ERROR name + "执行失败：" + message.
void RunPostLoginHooks();
//! Withdraws every hook (tests).
void ClearPostLoginHooks();

} // namespace shell
