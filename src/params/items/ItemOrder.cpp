/*
 * Loads the branch's stored item order through the cache and carries sequences over to item lists,
 * matching by item number. CopyItemSequences and ApplyItemSequences write into the caller's items,
 * while the comparison reads the resulting sequences; sequences must therefore be applied before a
 * list is sorted with it.
 */
#include "params/items/ItemOrder.h"

#include "core/FormatFloat.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <unordered_map>

namespace params {

std::shared_ptr<const model::TPosItemArray> GetItemSortParam()
{
    static cache::TKeyMemo memo{cachekey::ItemSortParam};
    ISessionState &session = Session();
    return cache::GetList<model::TPosItemArray>(session.Cache(), memo, [&session] {
        auto loaded = session.Sources().RetailParamService()->LoadPosItemSequence(
            session.BookCode(), session.BranchNum());
        // A branch without a stored order has an empty one, kept like any other.
        return loaded ? std::move(loaded) : std::make_unique<model::TPosItemArray>();
    });
}

void CopyItemSequences(const model::TPosItemArray &source, model::TPosItemArray &target)
{
    // Only the first target item of a number is remembered: with targets 5, 7, 5 the last one
    // stays unchanged. If the source repeats a number, its last sequence stands.
    std::unordered_map<int, model::TPosItem *> firstByNum;
    for (int i = 0; i < target.Count(); ++i)
        if (model::TPosItem *item = target[i])
            firstByNum.emplace(item->ItemNum, item);
    for (int i = 0; i < source.Count(); ++i)
        if (const model::TPosItem *from = source[i]) {
            const auto it = firstByNum.find(from->ItemNum);
            if (it != firstByNum.end())
                it->second->ItemSequence = from->ItemSequence;
        }
}

void ApplyItemSequences(const std::vector<std::string> &numbers,
                        const std::vector<std::string> &sequences,
                        model::TPosItemArray &items)
{
    std::unordered_map<std::string, std::size_t> positions;
    // The first position of a repeated number wins.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        positions.emplace(numbers[i], i);
    for (int i = 0; i < items.Count(); ++i) {
        model::TPosItem *item = items[i];
        if (!item)
            continue;
        // Numbers are compared as text, so "07" does not match item 7. A position beyond the end
        // of the shorter sequence list is ignored.
        const auto it = positions.find(std::to_string(item->ItemNum));
        if (it == positions.end() || it->second >= sequences.size())
            continue;
        std::int32_t sequence = 0;
        if (core::TryStrToInt(sequences[it->second], sequence))
            item->ItemSequence = sequence;
    }
}

int ComparePosItemByCategorySequence(const model::TPosItem &a, const model::TPosItem &b)
{
    const int byCode = a.ItemCategoryCode.compare(b.ItemCategoryCode);
    if (byCode != 0)
        return byCode < 0 ? -1 : 1;
    if (a.ItemSequence != b.ItemSequence)
        return a.ItemSequence < b.ItemSequence ? -1 : 1;
    // The number settles ties, so items with different numbers never compare equal and the sorted
    // order does not depend on the order before.
    if (a.ItemNum != b.ItemNum)
        return a.ItemNum < b.ItemNum ? -1 : 1;
    return 0;
}

} // namespace params
