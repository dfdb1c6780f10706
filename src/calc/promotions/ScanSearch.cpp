/*
 * Turns a scanned code into an item answer, through the search handed in or the item cache, and
 * tells the user when the code leads to no item. Callers should test the answer's item rather than
 * its result, which stays 1 for a found answer without an item.
 */
#include "calc/promotions/ScanSearch.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "params/items/ItemLookup.h"
#include "platform/Beeper.h"

#include <chrono>

namespace calc {

TScanAnswer CacheScanSearch(const std::string &code)
{
    const params::TScannedItem scanned = params::FindPosItemOrGradeByBarcode(code);
    TScanAnswer answer;
    if (!scanned.Item)
        return answer;
    answer.Result = 1;
    answer.Item = scanned.Item.get();
    answer.Grade = scanned.Grade.get();
    // The raw pointers above stay valid because this copy shares ownership of the same item and
    // grade after `scanned` goes out of scope.
    answer.Owner = std::make_shared<params::TScannedItem>(scanned);
    return answer;
}

TScanAnswer ScanCode(const TScanSearch &search, const std::string &code, core::IPrompt &prompt,
                     platform::IBeeper *beeper)
{
    TScanAnswer answer = search ? search(code) : CacheScanSearch(code);
    if (answer.Result == 0) {
        if (beeper)
            beeper->Beep(2800, std::chrono::milliseconds(800));
        prompt.message(core::Format("商品[%s]不存在， 请确认输入的条码是否正确！", code));
    } else if (answer.Result == 1 && !answer.Item) {
        if (beeper)
            beeper->Beep(2500, std::chrono::milliseconds(800));
        prompt.message(core::Format("商品[%s]不存在！", code));
    }
    // Runs after the messages, so a cancelled choice loses its item silently.
    if (answer.Result != 1)
        answer.Item = nullptr;
    return answer;
}

} // namespace calc
