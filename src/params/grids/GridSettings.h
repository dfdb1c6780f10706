// The branch's grid column settings kept on the server: one list of all grids' settings of the
// branch, keyed by grid name, read once per run into the named cache ("表格定制设置") and sent
// back whole after every change.
#pragma once

#include "model/settings.h"
#include "params/cache/ParamCacheKeys.h"

#include <memory>

namespace params {

//! The branch's settings (cached on the first read). A read error is shown in the box "错误"
//! as "GetCacheGridCustomSettingList错误[<message>]" and answers null; a server without a list
//! answers an empty list that is not cached.
std::shared_ptr<const model::TGridCustomSettingArray> GetCacheGridCustomSettingList();

//! Replaces the entry of the setting's grid (appended when the setting has at least one column,
//! otherwise only the old entry goes) and sends the whole list with SaveOrUpdate. The cached list
//! becomes the sent one only after the server took it: a failed read or save raises and leaves
//! the cache and the server as they were.
void SaveGridCustomSetting(const model::TGridCustomSetting &setting);
//! Removes the entry of the setting's grid and sends the list the same way.
void DeleteGridCustomSetting(const model::TGridCustomSetting &setting);

//! The stored setting of that grid name in the cached list; null when none.
std::shared_ptr<const model::TGridCustomSetting> FindGridCustomSetting(const std::string &gridName);

} // namespace params
