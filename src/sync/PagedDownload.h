// The page loop of the downloads too large for one call: pages of a keyset key (the largest
// item number received so far), the server's repeated boundary record dropped. A page that
// fails or comes back without its list fails the whole data set, and so does a download of more
// records than its page limit's pages hold: a set is stored whole or not at all, since a cut list would carry the
// newest edit time of its part and hide the rest from every later download.
#pragma once

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "sync/SyncHost.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace synch::paging {

//! What one paged download says along the way.
struct TPageTexts
{
    const char *Progress; //!< (page, time); null: no progress
    const char *Merged;   //!< (page, time); null: none
    const char *Before;   //!< log (page, key, time); null: none
    const char *After;    //!< log (page, key, count, time); null: none
    const char *Always;   //!< log (page); null: none
};

//! Where and how far one paged download goes.
struct TPageRun
{
    ISyncHost &Host;
    int PageSize;
    int PageLimit;
    //! The setting of TillSettings.ini that holds the limit, as the refusal names it.
    const char *LimitKey;
    //! The progress position of a page; null: base + page is not used, no progress at all.
    std::function<int(int page)> Position;
    core::TDateTime Time;
};

inline std::string StampText(core::TDateTime time)
{
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", time);
}

//! A page that came back without its list is a failure of the whole set, never its end.
[[noreturn]] inline void RaiseMissingPage(int page)
{
    throw core::Exception(
        core::Format("第%d批数据下载失败：服务器未返回数据，未保存该数据项", page));
}

inline std::string PageLimitText(int limit, const char *key)
{
    return core::Format("下载数据超过%d批，未保存该数据项；请在TillSettings.ini中调大%s（现为%d）",
                        limit,
                        std::string(key),
                        limit);
}

//! Raises (and logs at ERROR) when the page after the last allowed one still holds records.
inline void CheckPageLimit(int page, int limit, const char *key, std::size_t records)
{
    if (page > limit && records > 0) {
        const std::string text = PageLimitText(limit, key);
        core::LogError(text);
        throw core::Exception(text);
    }
}

//! The records of a page but that of the page's key (the server repeats the boundary record).
template <class TArray>
int FreshRecords(const TArray &page, std::int64_t key, bool firstPage)
{
    int fresh = 0;
    for (int i = 0; i < page.Count(); ++i)
        if (firstPage || page[i]->ItemNum != key)
            ++fresh;
    return fresh;
}

template <class TArray>
void Merge(TArray &merged, TArray &page, std::int64_t key, bool firstPage, std::int64_t &largest)
{
    for (int i = 0; i < page.Count(); ++i) {
        if (!firstPage && page[i]->ItemNum == key)
            continue;
        largest = std::max<std::int64_t>(largest, page[i]->ItemNum);
        merged.Add(page.ReleaseItem(i));
    }
}

template <class TArray, class TRecord, class Less>
void SortArray(TArray &list, Less less)
{
    std::vector<std::unique_ptr<TRecord>> rows;
    for (int i = 0; i < list.Count(); ++i)
        rows.push_back(list.ReleaseItem(i));
    list.Clear();
    std::stable_sort(
        rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return less(*a, *b); });
    for (auto &row : rows)
        list.Add(std::move(row));
}

//! Every page of the download merged; `fetch(key)` or `fetch(key, page)` asks one page (null:
//! no list).
template <class TArray, class Fetch>
std::unique_ptr<TArray> FetchPages(const TPageRun &run, const TPageTexts &texts, Fetch fetch)
{
    auto merged = std::make_unique<TArray>();
    const std::string when = StampText(run.Time);
    std::int64_t largest = 0;
    const std::int64_t allowed = static_cast<std::int64_t>(run.PageLimit) * run.PageSize;
    for (int page = 1;; ++page) {
        const bool first = page == 1;
        const std::int64_t key = first ? 0 : largest;
        if (run.Position && texts.Progress)
            run.Host.Progress(run.Position(page), core::Format(texts.Progress, page, when));
        if (texts.Before)
            core::LogInfo(core::Format(texts.Before, page, key, when));
        std::unique_ptr<TArray> got;
        try {
            if constexpr (std::is_invocable_v<Fetch &, std::int64_t, int>)
                got = fetch(key, page);
            else
                got = fetch(key);
        } catch (...) {
            if (texts.Always)
                core::LogInfo(core::Format(texts.Always, page));
            throw;
        }
        if (got && texts.After)
            core::LogInfo(core::Format(texts.After, page, key, got->Count(), when));
        if (texts.Always)
            core::LogInfo(core::Format(texts.Always, page));
        if (!got)
            RaiseMissingPage(page);
        // The limit is one of records, the limit's pages of the page size: every page after
        // the first repeats its boundary record, so a set of exactly that many records takes
        // a page more than the limit.
        if (merged->Count() + FreshRecords(*got, key, first) > allowed) {
            const std::string text = PageLimitText(run.PageLimit, run.LimitKey);
            core::LogError(text);
            throw core::Exception(text);
        }
        const bool last = got->Count() < run.PageSize;
        if (run.Position && texts.Merged)
            run.Host.Progress(run.Position(page), core::Format(texts.Merged, page, when));
        Merge(*merged, *got, key, first, largest);
        if (last)
            break;
    }
    return merged;
}

} // namespace synch::paging
