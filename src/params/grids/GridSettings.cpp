/*
 * Keeps the grid settings of a whole branch as one list that is read through the named cache and
 * replaced as a unit. A change copies the current list, swaps the entry of one grid, sends the
 * result and then exchanges the cached list. Cached lists are handed out as shared pointers to
 * const and are not edited in place, so a reader keeps a consistent list while another replaces
 * it.
 */
#include "params/grids/GridSettings.h"

#include "core/Format.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCache.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include "core/prompt/IPrompt.h"

#include <mutex>

namespace params {

namespace {

std::shared_ptr<const model::TGridCustomSettingArray> CachedGridSettings(services::ICacheContext &cache)
{
    return cache::Peek<model::TGridCustomSettingArray>(cache, std::string(cachekey::GridCustomSettings));
}

//! The cached list, or the server's (cached when it has one); errors reach the caller.
std::shared_ptr<const model::TGridCustomSettingArray> LoadGridSettings(ISessionState &session)
{
    if (auto hit = CachedGridSettings(session.Cache()))
        return hit;
    std::lock_guard<std::mutex> guard(cache::KeyLock(cachekey::GridCustomSettings));
    // Looked up again under the lock: a thread that waited here finds the list the first one
    // loaded and does not ask the server twice.
    if (auto hit = CachedGridSettings(session.Cache()))
        return hit;
    std::unique_ptr<model::TGridCustomSettingArray> loaded =
        localdb::GetGridCustomSettingService()->Load(session.BookCode(), session.BranchNum());
    // An empty list in place of null lets ReplaceGridSetting loop over the result without a check.
    if (!loaded)
        return std::make_shared<const model::TGridCustomSettingArray>();
    session.Cache().AddCache(cachekey::GridCustomSettings, std::move(loaded), -1, -1);
    // The list was moved into the cache, so the shared pointer to it has to be read back.
    return CachedGridSettings(session.Cache());
}

//! A copy of the branch's list without the entry of the grid, with `added` appended when given;
//! sent to the server, then cached in place of the old one.
void ReplaceGridSetting(const std::string &gridName, const model::TGridCustomSetting *added)
{
    ISessionState &session = Session();
    // A read error must stop the change here: the whole list is sent, and one built without the
    // current entries would drop the other grids.
    const std::shared_ptr<const model::TGridCustomSettingArray> current = LoadGridSettings(session);
    auto list = std::make_unique<model::TGridCustomSettingArray>();
    // A changed entry moves to the end: saving B in A, B, C sends A, C, B. Duplicates of the name
    // go too.
    for (int i = 0; i < current->Count(); ++i)
        if (const model::TGridCustomSetting *entry = current->GetItems(i); entry && entry->GridName != gridName)
            list->Add(model::CloneOf(*entry));
    if (added)
        list->Add(model::CloneOf(*added));
    localdb::GetGridCustomSettingService()->SaveOrUpdate(session.BookCode(), session.BranchNum(), list.get());
    // Removing and adding under one lock makes a reader that misses the list in between wait and
    // then find the new one.
    std::lock_guard<std::mutex> guard(cache::KeyLock(cachekey::GridCustomSettings));
    session.Cache().RemoveCache(cachekey::GridCustomSettings);
    session.Cache().AddCache(cachekey::GridCustomSettings, std::move(list), -1, -1);
}

} // namespace

std::shared_ptr<const model::TGridCustomSettingArray> GetCacheGridCustomSettingList()
{
    ISessionState &session = Session();
    try {
        return LoadGridSettings(session);
    } catch (const std::exception &e) {
        if (TCachedLists *lists = session.CachedLists())
            lists->Prompt().systemBox("错误", core::Format("GetCacheGridCustomSettingList错误[%s]", e.what()),
                                      core::SystemIcon::Error);
        return nullptr;
    }
}

void SaveGridCustomSetting(const model::TGridCustomSetting &setting)
{
    const model::TColumnCustomSettingArray *columns = setting.PeekColSettings();
    ReplaceGridSetting(setting.GridName, columns && columns->Count() > 0 ? &setting : nullptr);
}

void DeleteGridCustomSetting(const model::TGridCustomSetting &setting)
{
    ReplaceGridSetting(setting.GridName, nullptr);
}

std::shared_ptr<const model::TGridCustomSetting> FindGridCustomSetting(const std::string &gridName)
{
    std::shared_ptr<const model::TGridCustomSettingArray> list = GetCacheGridCustomSettingList();
    if (!list)
        return nullptr;
    // The result shares ownership of the whole list, so the entry stays valid after the cache has
    // moved on to another list.
    for (int i = 0; i < list->Count(); ++i)
        if (const model::TGridCustomSetting *entry = list->GetItems(i); entry && entry->GridName == gridName)
            return std::shared_ptr<const model::TGridCustomSetting>(list, entry);
    return nullptr;
}

} // namespace params
