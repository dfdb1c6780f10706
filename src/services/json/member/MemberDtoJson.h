// What the member centre (the CRM services) is asked and answers: the member query, the
// member with its card users, the paid-level purchase and its record, the member levels with
// their prices, and the small requests and yes/no, count and text answers. Members and lists
// handed out belong to the caller; a member owns its card user and its card user list.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "services/json/JsonConverter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace services::json {

class TCustomerDTOJson
    : public TTableJsonConverter<TCustomerDTOJson, model::TCustomerDTO, model::TCustomerDTOArray>
{
public:
    //! The reader's keys. "firstConsumeTime" only sets NeverConsumed; "pointMultiple" is taken
    //! when present (a missing one keeps the creation value 1); "cardUser" and "cardUsers"
    //! replace the creation values only when present.
    static const TJsonConverterDef &Table();

    //! A new member with its creation values and the object's keys; null for nil.
    static std::unique_ptr<model::TCustomerDTO> FromJson(const TJsonValue *object);
    //! FromJson of the value's member "result".
    static std::unique_ptr<model::TCustomerDTO> FromResult(const TJsonValue *value);
    static std::unique_ptr<model::TCustomerDTO> FromJsonResult(const TJsonValue *value)
    {
        return FromResult(value);
    }
    //! The members of the object's "list"; empty, never null.
    static std::unique_ptr<model::TCustomerDTOArray> FromJsonList(const TJsonValue *object);
    //! FromJsonList of the value's member "result".
    static std::unique_ptr<model::TCustomerDTOArray> FromResultList(const TJsonValue *value);
    static std::unique_ptr<model::TCustomerDTOArray> FromJsonListResult(const TJsonValue *value)
    {
        return FromResultList(value);
    }

    //! A new member with the creation values and the member's identity, level, points, dates,
    //! coin wallet and deep copies of its card user and card users. The enterprise-chat flag,
    //! the payment location, the identity card, the black flag, the contract and
    //! NeverConsumed keep their creation values.
    static std::unique_ptr<model::TCustomerDTO> Clone(const model::TCustomerDTO &member);
};

//! The member query: exactly one identifying member, the join-group flag and the two modes.
class TQueryCustomerJson : public TBaseJsonObject
{
public:
    using TQuery = std::unique_ptr<model::TQueryCustomer>;

    static TQuery ByCardUserNum(int cardUserNum, bool joinWecomGroup, int cobaltQueryMode);
    static TQuery ByCustomerId(const std::string &customerId, bool joinWecomGroup, int cobaltQueryMode);
    static TQuery ByOpenid(const std::string &openid, bool joinWecomGroup, int cobaltQueryMode);
    static TQuery
    ByPaycode(const std::string &paycode, int clearMode, bool joinWecomGroup, int cobaltQueryMode);
    static TQuery ByPhone(const std::string &phone, bool joinWecomGroup, int cobaltQueryMode);
    static TQuery ByPhoneSuffix(const std::string &phoneSuffix, bool joinWecomGroup, int cobaltQueryMode);
    static TQuery ByPrint(const std::string &printedNum, bool joinWecomGroup, int cobaltQueryMode);

    //! "paycode", "openid", "print", "phone", "phoneSuffix" trimmed and only when not empty;
    //! "clear" true for clear mode 1, false for 2; "queryCobaltCustomer" true for mode 0,
    //! false for 1; "queryJoinWecomGroup" always; "customerId" as is when not empty;
    //! "cardUserNum" only above 0.
    static TJsonValue ToJson(const model::TQueryCustomer &query);
    //! "branchNum", then "appid", "phone", "openid" as they are when not empty, then
    //! "membershipMethod" "BRUSH_PALM".
    static TJsonValue ToCreateByOpenidJson(int branchNum,
                                           const std::string &appid,
                                           const std::string &phone,
                                           const std::string &openid);
};

class TCustomerRegisterJson : public TBaseJsonObject
{
public:
    static const TJsonConverterDef &Table();
    //! "javaClass" first when asked, then the keys; "accountBranchNum" only when not 0.
    static TJsonValue ToJson(const model::TCustomerRegister &purchase, bool withJavaClass);
};

class TCustomerPurchaseJson
    : public TTableJsonConverter<TCustomerPurchaseJson,
                                 model::TCustomerPurchase,
                                 model::TCustomerPurchaseArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TCustomerLevelDetailJson
    : public TTableJsonConverter<TCustomerLevelDetailJson,
                                 model::TCustomerLevelDetail,
                                 model::TCustomerLevelDetailArray>
{
public:
    //! The kind is translated after reading ("MONTH" 月卡 ... "CUSTOM" 自定义卡).
    static const TJsonConverterDef &Table();
    //! The details of the "categories" of the value's "result"; empty, never null.
    static std::unique_ptr<model::TCustomerLevelDetailArray> FromResultList(const TJsonValue *value);
    static std::unique_ptr<model::TCustomerLevelDetailArray> FromJsonListResult(const TJsonValue *value)
    {
        return FromResultList(value);
    }
    //! The till's name of a level kind; any other text unchanged.
    static std::string KindText(const std::string &kind);
};

class TCustomerLevelJson
    : public TTableJsonConverter<TCustomerLevelJson, model::TCustomerLevel, model::TCustomerLevelArray>
{
public:
    //! "categories" replaces the level's detail array when present.
    static const TJsonConverterDef &Table();
};

class TCustomerLevelRequest : public TBaseJsonObject
{
public:
    //! {"customerId", "levelId" (texts as they are), "computePrice": true}.
    static TJsonValue ToJson(const std::string &levelId, const std::string &customerId);
};

class TMemerJsonRequest : public TBaseJsonObject
{
public:
    //! {"customerId"}.
    static TJsonValue ToCustomerJson(const std::string &customerId);
    static TJsonValue ToJson(const std::string &customerId) { return ToCustomerJson(customerId); }
    //! "phone" when not empty; "paycode" and "clear" true when the payment code is not empty.
    static TJsonValue ToPhonePaycodeJson(const std::string &phone, const std::string &paycode);
    static TJsonValue ToPhoneOrPaycodeJson(const std::string &phone, const std::string &paycode)
    {
        return ToPhonePaycodeJson(phone, paycode);
    }
};

//! The member centre's scalar answers: the member "result" of the reply's "result" object, or
//! the reply's "result" itself when that is a plain boolean, number or text. Anything else:
//! false, 0, empty.
class TMemerJsonResponse : public TBaseJsonObject
{
public:
    static bool ResultBoolean(const TJsonValue *reply);
    static std::int64_t ResultInteger(const TJsonValue *reply);
    static std::string ResultText(const TJsonValue *reply);
    static std::string ReadResultText(const TJsonValue *reply) { return ResultText(reply); }
};

class TDepositMoneyJson : public TBaseJsonObject
{
public:
    //! {"javaClass": "...CouponConsumeIncrementDTO", "customerId", "depositMoney" (number)}.
    static TJsonValue ToJson(const std::string &customerId, double depositMoney);
};

class TWecomCustomerDTOJson
    : public TTableJsonConverter<TWecomCustomerDTOJson, model::TWecomCustomerDTO>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
