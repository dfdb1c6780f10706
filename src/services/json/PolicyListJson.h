// The JSON forms of the lists a promotion keeps as text in one column each: its applied
// branches, its card types, its excepted or listed items and grades, its ladder tiers and its
// exception days. Every reader answers a new array,
// never null: a missing or unparsable text, or one without an array "list", gives an empty one.
#pragma once

#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>
#include <string_view>

namespace services::json {

class TAppliedBranchJson
{
public:
    TAppliedBranchJson() = delete;
    //! One branch per item of the object's "list", its number the item as an integer; no names.
    static std::unique_ptr<model::TAppliedBranchArray> FromJsonNumberList(const TJsonValue *object);
    //! FromJsonNumberList of the parsed text.
    static std::unique_ptr<model::TAppliedBranchArray> FromJsonText(std::string_view text);
    //! The items of the text's "list" as decimal integers joined with ","; empty when the text
    //! does not parse or has no array "list". The comma form the promotion tables keep.
    static std::string NumbersFromJsonText(std::string_view text);
    //! A branch from "branchNum" and "branchName"; null for nil or a value that is no object.
    static std::unique_ptr<model::TAppliedBranch> FromJson(const TJsonValue *object);
    //! One branch per object of the array "list", read by FromJson; never null.
    static std::unique_ptr<model::TAppliedBranchArray> FromJsonList(const TJsonValue *object);
};

class TStringListJson
{
public:
    TStringListJson() = delete;
    //! The items of the text's "list" joined with ","; a string as it is, any other item as its
    //! JSON text. Empty when the text does not parse or has no array "list".
    static std::string FromJsonText(std::string_view text);
};

class TCardTypeJson
{
public:
    TCardTypeJson() = delete;
    //! One card type per item of "list" whose text starts with a number other than 0 (the
    //! leading digits are read).
    static std::unique_ptr<model::TCardTypeArray> FromJsonText(std::string_view text);
};

class TObjectItemJson
{
public:
    TObjectItemJson() = delete;
    //! One entry per item of "list": Key its "itemNum" and Value its "itemGradeNum" in decimal,
    //! each empty when 0.
    static std::unique_ptr<model::TObjectMapArray> FromJsonText(std::string_view text);
};

class TPosItemAbbrJson
{
public:
    TPosItemAbbrJson() = delete;
    //! One item per item of "list": ItemNum its "itemNum"; a non-zero "itemGradeNum" becomes the
    //! item's ItemGradeNum and the one grade of its PosItemGradeList.
    static std::unique_ptr<model::TPosItemArray> FromJsonText(std::string_view text);
};

//! The ladder tiers of the three policy kinds that have them; Level is "level" in each.
class TLadderJson
{
public:
    TLadderJson() = delete;
    //! Discount policies: "consumeMoney" and "discountMoney".
    static std::unique_ptr<model::TLadderArray> FromJsonText(std::string_view text);
    //! Package policies: "policyPackagePaymentMoney" to ConsumeMoney, "policyPackageChooseAmount"
    //! to ChooseAmount.
    static std::unique_ptr<model::TLadderArray> FromPackageJsonText(std::string_view text);
    //! Quantity promotions: "limitAmount" to ChooseAmount, "priceType" to ConsumeMoney,
    //! "discount" to DiscountMoney.
    static std::unique_ptr<model::TLadderArray> FromQuantityJsonText(std::string_view text);
    static std::unique_ptr<model::TLadderArray> FromPackageLadderText(std::string_view text)
    {
        return FromPackageJsonText(text);
    }
    static std::unique_ptr<model::TLadderArray> FromQuantityLadderText(std::string_view text)
    {
        return FromQuantityJsonText(text);
    }
};

class TDayListJson
{
public:
    TDayListJson() = delete;
    //! The items of "list" as days of two digits at least ("03", "12") joined with ","; empty
    //! when the text does not parse or has no array "list".
    static std::string FromJsonText(std::string_view text);
};

} // namespace services::json
