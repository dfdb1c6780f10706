// The code search behind the input box of the promotion choice dialogs. The dialogs' models sit
// below the sale screen, which owns the till's barcode search and its "多品一码" picker; the
// screen hands that search in. Without one, the item cache's own barcode look-up answers.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace platform {
class IBeeper;
}

namespace calc {

struct TScanAnswer
{
    //! 0 nothing found, 1 found, 2 several found and the choice cancelled.
    int Result = 0;
    const model::TPosItem *Item = nullptr;
    //! The grade, only when the code was that grade's own barcode.
    const model::TPosItemGrade *Grade = nullptr;
    //! Keeps what the pointers point into alive.
    std::shared_ptr<const void> Owner;
};

using TScanSearch = std::function<TScanAnswer(const std::string &code)>;

//! The item cache's barcode look-up (item and grade barcodes; no picker, never 2).
TScanAnswer CacheScanSearch(const std::string &code);

//! A dialog's scan: the search (unset: the cache's), and the refusals of a code that names no
//! item: nothing found beeps 2800 Hz and asks to check the code; a found answer without an item
//! beeps 2500 Hz; a cancelled choice says nothing. The answer has an item only when usable.
TScanAnswer ScanCode(const TScanSearch &search, const std::string &code, core::IPrompt &prompt,
                     platform::IBeeper *beeper);

} // namespace calc
