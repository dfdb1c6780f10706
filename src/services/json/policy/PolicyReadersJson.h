// The policies the till applies locally, as the retail POS server sends them:
// package and time-slot policies (with the server's state texts mapped to the
// till's codes), the buy lines of present policies, item policy templates,
// discount codes, limit-policy barcodes, and the offline VIP levels and point
// rules. Read only.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "services/json/JsonConverter.h"

#include <memory>

namespace services::json {

class TPolicyPackageDetailJson
    : public TTableJsonConverter<TPolicyPackageDetailJson,
                                 model::TPolicyPackageDetail,
                                 model::TPolicyPackageDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPolicyPackageJson
    : public TTableJsonConverter<TPolicyPackageJson, model::TPolicyPackage, model::TPolicyPackageArray>
{
public:
    //! "state": "AUDITED" 3, "CANCELED" 5, anything else 1. Level ids read as "3,5".
    static const TJsonConverterDef &Table();
    //! result.policyPackages.list; never null.
    static std::unique_ptr<model::TPolicyPackageArray> FromJsonListResult(const TJsonValue *reply);
};

//! The line's two times are "hh:mm" texts placed on the clock's date, the start at ":00" and
//! the end at ":59"; a text that is not five characters of that form gives 0.
class TPolicyTimeslotDetailJson
    : public TTableJsonConverter<TPolicyTimeslotDetailJson,
                                 model::TPolicyTimeslotDetail,
                                 model::TPolicyTimeslotDetailArray>
{
public:
    //! The keys other than the two times.
    static const TJsonConverterDef &Table();
    static std::unique_ptr<model::TPolicyTimeslotDetail> FromJson(const TJsonValue *object,
                                                                  const core::IClock &clock = WallClock());
    static std::unique_ptr<model::TPolicyTimeslotDetailArray> FromJsonList(
        const TJsonValue *listObject, const core::IClock &clock = WallClock());
    //! The time of day of the text on the clock's date; 0 for a text of another form.
    static core::TDateTime TimeOnToday(const std::string &hhmm, const char *seconds, const core::IClock &clock);
};

class TPolicyTimeslotJson
    : public TTableJsonConverter<TPolicyTimeslotJson, model::TPolicyTimeslot, model::TPolicyTimeslotArray>
{
public:
    //! "state": "CREATED" 1, "AUDITED" 3, "CANCELED" 7, anything else leaves the code. The
    //! detail lines are read by FromJson, not by the table.
    static const TJsonConverterDef &Table();
    static std::unique_ptr<model::TPolicyTimeslot> FromJson(const TJsonValue *object,
                                                            const core::IClock &clock = WallClock());
    //! result.policyTimeslots.list; never null.
    static std::unique_ptr<model::TPolicyTimeslotArray> FromJsonListResult(
        const TJsonValue *reply, const core::IClock &clock = WallClock());
};

class TPolicyPresentBuyDetailJson
    : public TTableJsonConverter<TPolicyPresentBuyDetailJson,
                                 model::TPolicyPresentBuyDetail,
                                 model::TPolicyPresentBuyDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TItemPolicyTemplateDetailJson
    : public TTableJsonConverter<TItemPolicyTemplateDetailJson,
                                 model::TItemPolicyTemplateDetail,
                                 model::TItemPolicyTemplateDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TItemPolicyTemplateJson
    : public TTableJsonConverter<TItemPolicyTemplateJson,
                                 model::TItemPolicyTemplate,
                                 model::TItemPolicyTemplateArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TDiscountCodeDetailJson
    : public TTableJsonConverter<TDiscountCodeDetailJson, model::TDiscountCodeDetail, model::TDiscountCodeDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TDiscountCodeJson
    : public TTableJsonConverter<TDiscountCodeJson, model::TDiscountCode, model::TDiscountCodeArray>
{
public:
    //! The details are set only when "discountCodeDetails" is present.
    static const TJsonConverterDef &Table();
};

class TLimitPolicyBarcodeJson
    : public TTableJsonConverter<TLimitPolicyBarcodeJson, model::TLimitPolicyBarcode, model::TLimitPolicyBarcodeArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TVipLevelOfflineJson
    : public TTableJsonConverter<TVipLevelOfflineJson, model::TVipLevelOffline, model::TVipLevelOfflineArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TVipPointRuleJson
    : public TTableJsonConverter<TVipPointRuleJson, model::TVipPointRule, model::TVipPointRuleArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
