// The one way an item enters the current order: what the caller hands over. Tiles, codes,
// weight barcodes, packages, customised packages, recognised items and the re-entry of a
// remaining quantity all fill one request and call TSaleScreenModel::AddPosItem.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"

#include <string>

namespace params {
class ISessionState;
}
namespace platform {
class IBeeper;
}

namespace sale {

//! The touch beep of an entry or a count (PosOption TouchSpeak): `hz` for 100 ms; nothing
//! without the settings or a beeper.
void TouchBeep(params::ISessionState &session, platform::IBeeper *beeper, int hz);

struct AddItemRequest
{
    //! The item to add; nothing happens without one.
    const model::TPosItem *Item = nullptr;
    //! The chosen matrix of a matrix item.
    const model::TItemMatrix *Matrix = nullptr;
    //! A scanned limited-time promotion barcode.
    const model::TLimitPolicyBarcode *LimitBarcode = nullptr;
    //! A scanned package barcode record.
    const model::TPackageItem *PackageItem = nullptr;
    //! A discount-label or price-change code, an 18-character traceability code, or the
    //! 20-character form of a weight code; empty for plain entry.
    std::string LabelCode;
    //! One item of a customised package choice.
    const model::TCustomizePackageGroupDetail *PackageGroupDetail = nullptr;
    //! The code as scanned (a customised package: the selection id its lines share); empty for
    //! tiles.
    std::string ScannedCode;
    //! Money read from a weight barcode; 0 when none.
    double LabelMoney = 0;
    //! The chosen grade of a graded item.
    const model::TPosItemGrade *Grade = nullptr;
    //! Plain entry (tiles, codes, recognition): the price dialog and automatic weighing may run.
    bool Interactive = false;
    double Amount = 1;
};

} // namespace sale
