// The tenant's promotion policies as the centre's JSON services send them:
// special-price, present, money and quantity promotions, discount policies and
// point policies, each with its detail lines. Read only.
//
// Shared rules of the five dated policies: the applied-branch numbers, when
// not empty, replace the applied-branch text; "state" is an object with
// "stateCode" and "stateName"; "posItemPolicyTemplateNos" (a Java list) is
// read as "3,8"; the detail list replaces the detail array only when present,
// and only the special-price promotion gets an empty detail array without it.
#pragma once

#include "model/promotions.h"
#include "services/json/JsonConverter.h"

#include <memory>

namespace services::json {

class TPolicyPromotionDetailJson
    : public TTableJsonConverter<TPolicyPromotionDetailJson,
                                 model::TPolicyPromotionDetail,
                                 model::TPolicyPromotionDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPolicyPromotionJson
    : public TTableJsonConverter<TPolicyPromotionJson, model::TPolicyPromotion, model::TPolicyPromotionArray>
{
public:
    static const TJsonConverterDef &Table();
    //! result.policyPromotions.list; never null.
    static std::unique_ptr<model::TPolicyPromotionArray> FromPolicyResult(const TJsonValue *reply);
};

class TPolicyPresentDetailJson
    : public TTableJsonConverter<TPolicyPresentDetailJson,
                                 model::TPolicyPresentDetail,
                                 model::TPolicyPresentDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPolicyPresentJson
    : public TTableJsonConverter<TPolicyPresentJson, model::TPolicyPresent, model::TPolicyPresentArray>
{
public:
    //! The buy lines ("policyPresentBuyDetails") are read by TPolicyPresentBuyDetailJson.
    static const TJsonConverterDef &Table();
    //! result.policyPresents.list; never null.
    static std::unique_ptr<model::TPolicyPresentArray> FromPolicyResult(const TJsonValue *reply);
};

class TPolicyPromotionMoneyDetailJson
    : public TTableJsonConverter<TPolicyPromotionMoneyDetailJson,
                                 model::TPolicyPromotionMoneyDetail,
                                 model::TPolicyPromotionMoneyDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPolicyPromotionMoneyJson
    : public TTableJsonConverter<TPolicyPromotionMoneyJson,
                                 model::TPolicyPromotionMoney,
                                 model::TPolicyPromotionMoneyArray>
{
public:
    static const TJsonConverterDef &Table();
    //! result.policyPromotionMoneys.list; never null.
    static std::unique_ptr<model::TPolicyPromotionMoneyArray> FromPolicyResult(const TJsonValue *reply);
};

class TPolicyPromotionQuantityDetailJson
    : public TTableJsonConverter<TPolicyPromotionQuantityDetailJson,
                                 model::TPolicyPromotionQuantityDetail,
                                 model::TPolicyPromotionQuantityDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPolicyPromotionQuantityJson
    : public TTableJsonConverter<TPolicyPromotionQuantityJson,
                                 model::TPolicyPromotionQuantity,
                                 model::TPolicyPromotionQuantityArray>
{
public:
    static const TJsonConverterDef &Table();
    //! result.policyPromotionQuantities.list; never null.
    static std::unique_ptr<model::TPolicyPromotionQuantityArray> FromPolicyResult(const TJsonValue *reply);
};

class TPolicyDiscountDetailJson
    : public TTableJsonConverter<TPolicyDiscountDetailJson,
                                 model::TPolicyDiscountDetail,
                                 model::TPolicyDiscountDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPolicyDiscountJson
    : public TTableJsonConverter<TPolicyDiscountJson, model::TPolicyDiscount, model::TPolicyDiscountArray>
{
public:
    static const TJsonConverterDef &Table();
    //! result.policyDiscounts.list; never null.
    static std::unique_ptr<model::TPolicyDiscountArray> FromPolicyResult(const TJsonValue *reply);
};

class TPointPolicyDetailJson
    : public TTableJsonConverter<TPointPolicyDetailJson, model::TPointPolicyDetail, model::TPointPolicyDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! No state object, no applied-branch numbers and no template numbers. FromJsonListResult
//! reads result.list.
class TPointPolicyJson
    : public TTableJsonConverter<TPointPolicyJson, model::TPointPolicy, model::TPointPolicyArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
