// The member centre's settings for tills as "CustomerRPC.getConfig" answers them (the point
// rule, the registration's profile fields and the customer-analysis notices; read only), and
// the point movements the till sends it (written only).
#pragma once

#include "model/memberdto.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! "pointValue", "moneyValue", "checkPsw", "redemptionBalanceType", "maxMagnification",
//! "roundingMode"; a new rule asks for no password.
class TPointDepositRuleJson
    : public TTableJsonConverter<TPointDepositRuleJson, model::TPointDepositRule, model::TPointDepositRuleArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPosCustomerAnalyseJson
    : public TTableJsonConverter<TPosCustomerAnalyseJson, model::TPosCustomerAnalyse, model::TPosCustomerAnalyseArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! A member's analysis, read only: "consumeMoney", "consumeCount", "avgPrice",
//! "lastConsumeDate", "customerProperties", "labels", "containLabels", "show", "ifJoinWeCom".
class TCustomerAnalyseInfoJson
    : public TTableJsonConverter<TCustomerAnalyseInfoJson, model::TCustomerAnalyseInfo, model::TCustomerAnalyseInfoArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! "pointRule", "userProfiles" and "posCustomerAnalyse", each read when present; the profile
//! list is empty, never absent, when the reply has none.
class TCustomerPosGlobleConfigJson
    : public TTableJsonConverter<TCustomerPosGlobleConfigJson,
                                 model::TCustomerPosGlobleConfig,
                                 model::TCustomerPosGlobleConfigArray>
{
public:
    static const TJsonConverterDef &Table();
    //! The configuration of the reply's "result"; null when it has none.
    static std::unique_ptr<model::TCustomerPosGlobleConfig> FromReply(const TJsonValue *reply);
};

//! A point movement: "customerId", "branchNum", "branchName", "operator" (trimmed),
//! "operateType", "refBillNo", "memo", "type" ("GET" or "USE"), "pointValue",
//! "originalRefBillNo", "checkBillNo", and for points earned "consumeOrderNo"; "javaClass"
//! first when asked.
class TCustomerPointDTOJson
{
public:
    static TJsonValue ToGetJson(const model::TCustomerPointDTO &point, bool withJavaClass);
    static TJsonValue ToUseJson(const model::TCustomerPointDTO &point, bool withJavaClass);
};

//! One row of a member's point history, read only: "branchName", "customerId", "memo",
//! "operateDate" (kept as text), "operateType", "operateTypeName", "pointValue", "operator",
//! "storeId".
class TCustomerPointJson
    : public TTableJsonConverter<TCustomerPointJson, model::TCustomerPoint, model::TCustomerPointArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
