#include "localdb/items/LimitPolicyBarcodeFBDao.h"

namespace localdb {

const TDaoTable &TLimitPolicyBarcodeFBDao::Table()
{
    static const TDaoTable table(
        "limit_policy_barcode",
        model::TLimitPolicyBarcode::kClassInfo,
        {
            {"barcode", "Barcode", TParamKind::String, col::Key | col::NoTrimWrite},
            {"item_num", "ItemNum", TParamKind::Integer},
            {"item_grade_num", "ItemGradeNum", TParamKind::Integer},
            {"branch_num", "BranchNum", TParamKind::Integer},
            {"policy_type", "PolicyType", TParamKind::String, col::NoTrimWrite},
            {"discount_rate", "DiscountRate", TParamKind::Bcd},
            {"one_price_amount", "OnePriceAmount", TParamKind::Bcd},
            {"one_price_money", "OnePriceMoney", TParamKind::Bcd},
            {"date_from", "DateFrom", TParamKind::DateTime},
            {"date_to", "DateTo", TParamKind::DateTime},
            {"last_edit_time", "LastEditTime", TParamKind::DateTime},
            {"barcode_state", "BarcodeState", TParamKind::String, col::NoTrimWrite},
            // the column is a VARCHAR(250): bound as a BLOB its text would be lost
            {"memo", "Memo", TParamKind::String, col::NoTrimWrite},
        });
    return table;
}

std::unique_ptr<model::TLimitPolicyBarcodeArray> TLimitPolicyBarcodeFBDao::FindValid(core::TDateTime now)
{
    // both ends are compared with the moment itself: a barcode valid from 08:00 is in effect
    // from 08:00, and one valid to midnight no longer after it
    return ArrayOf(Table().FindWhere(Connection(),
                                     "barcode_state = :barcode_state AND date_to >= :date_to AND date_from <= :date_from",
                                     {TSqlParam{"barcode_state", std::string("IN_EFFECT"), TParamKind::String},
                                      TSqlParam{"date_to", now, TParamKind::DateTime},
                                      TSqlParam{"date_from", now, TParamKind::DateTime}}));
}

void TLimitPolicyBarcodeFBDao::DeleteAll()
{
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

} // namespace localdb
