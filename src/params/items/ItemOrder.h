// The order of the items on the touch screen: the stored order of the branch, copying and
// applying sequences, and the comparison the item pages sort by.
#pragma once

#include "model/items.h"

#include <memory>
#include <string>
#include <vector>

namespace params {

//! The branch's stored item order (items carrying only ItemNum and ItemSequence), cached under
//! "商品排序参数"; on a miss LoadPosItemSequence of the retail parameter service (an empty list
//! when it has none). The list belongs to the cache.
std::shared_ptr<const model::TPosItemArray> GetItemSortParam();
//! For each source item, the first target item of the same number takes its ItemSequence.
void CopyItemSequences(const model::TPosItemArray &source, model::TPosItemArray &target);
//! Two parallel lists: an item whose number (as decimal text) is in `numbers` takes the
//! sequence at the same position, when that text is an integer; otherwise it stays as it was.
void ApplyItemSequences(const std::vector<std::string> &numbers,
                        const std::vector<std::string> &sequences,
                        model::TPosItemArray &items);
//! ItemCategoryCode ascending (byte by byte), then ItemSequence, then ItemNum: -1, 0 or 1.
int ComparePosItemByCategorySequence(const model::TPosItem &a, const model::TPosItem &b);

} // namespace params
