// The rules every label-scale family shares: which items go to the scales, the PLU number and
// item code taken from the weight barcode, the price the scale prints, and the records of
// graded items. A family writes a subset of each record's values in its own layout.
#pragma once

#include "devices/label_scales/PluText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace model {
class TBranch;
class TPosItem;
class TPosItemArray;
class TPosSaleParam;
class TPolicyPromotionArray;
} // namespace model

namespace devices::label_scales {

//! Rule A takes every grade, its PLU number from the grade code; rule B only the grades whose
//! barcode carries the weight prefix, the PLU number from that barcode.
enum class GradeRule { A, B };

//! One PLU record, from an item or one grade of a graded item.
struct PluRecord
{
    PluText PluNumber;
    //! The first barcode (grade: the grade barcode) without the weight prefix.
    PluText Code;
    //! The whole barcode, for the families that write it.
    PluText Barcode;
    PluText Name;
    //! In yuan.
    double Price = 0;
    bool Weighed = false;
    int ShelfLifeDays = 0;
    //! The item's own label number; empty when the family's default applies.
    PluText Label;
    bool PriceChangeable = false;
    PluText Place;
    PluText Note;
    double CostPrice = 0;
    double Level2Price = 0;
    PluText Unit;
    PluText CategoryCode;
    int ItemNum = 0;
    std::int64_t GradeNum = 0;
    //! The copies of the item's texts the fields view (records made by BuildPluRecords).
    PluTextKeeper Texts;

    bool operator==(const PluRecord &) const = default;
};

//! The code's leading decimal digits without leading zeros; the code unchanged when they read
//! as 0 or there are none ("012" gives "12", "000" stays "000", "B07" stays "B07").
std::string PluNumberOf(std::string_view code);

//! The items' records in list order, a graded item's in grade order. `promotions` is the
//! special-price list of the download (may be null: no special prices). The records hold
//! copies of the texts: they may outlive `items`.
std::vector<PluRecord> BuildPluRecords(const model::TBranch &branch,
                                       const model::TPosItemArray &items,
                                       const model::TPosSaleParam &saleParam,
                                       const model::TPolicyPromotionArray *promotions,
                                       GradeRule rule);

//! The special prices a download uses: the branch's running list when `PolicyDownloadToScale`
//! is on and `ChooseBarType` is 2, else an empty list.
bool UsesScaleSpecialPrices(const model::TPosSaleParam &saleParam);

//! Whole fen cut toward zero (0.29 gives 29, 12.345 gives 1234).
std::int64_t FenTruncated(double price);
//! Whole fen, half away from zero.
std::int64_t FenRounded(double price);

} // namespace devices::label_scales
