// The JSON forms of the lists a promotion keeps as text in one column each: its applied
// branches, its card types and its excepted items and grades. Every reader answers a new array,
// never null: a missing or unparsable text, or one without an array "list", gives an empty one.
#pragma once

#include "model/cards.h"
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

} // namespace services::json
