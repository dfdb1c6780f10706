/*
 * Reads members, paid levels and purchases from the centre's replies and builds the requests that
 * look members up, create them or sell them a level. Records go through static row tables, with
 * small hooks where a plain row is not enough, while short requests are put together by hand as
 * JSON objects. A member query takes two steps: a By... function fills one search key in a fresh
 * query, and ToJson writes only the keys that are set. Replies carry their payload under "result",
 * and the FromResult functions unwrap it before handing over to the FromJson ones.
 */
#include "services/json/member/MemberDtoJson.h"

#include "model/CustomerDefaults.h"
#include "services/json/RowMakers.h"
#include "services/json/card/CardUserJson.h"

#include <map>

namespace services::json {

using namespace rows;

namespace {

// The row stores the address of the nested table, not a copy, so the definition passed in must
// live as long as the table that holds this row.
TJsonKeyRow NestedRecord(std::string key, std::string property, const TJsonConverterDef &nested)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), TJsonForm::Record, TJsonWhen::Always);
    row.Nested = &nested;
    return row;
}

//! The value a scalar answer is read from (decision on plain results: see the header).
const TJsonValue *ScalarAnswer(const TJsonValue *reply)
{
    // Two shapes are accepted: {"result": {"result": true}} and the plain {"result": true} both
    // lead to the value true. The pointer returned points into the reply, so it is valid only
    // while the reply lives and is unchanged.
    const TJsonValue *outer = Member(reply, "result");
    if (outer == nullptr)
        return nullptr;
    // An object always counts as the wrapper. If it has no inner "result" there is no answer, even
    // when it has other members; the type of the inner value is not checked here.
    if (outer->is_object())
        return Member(outer, "result");
    if (outer->is_boolean() || outer->is_number() || outer->is_string())
        return outer;
    // Reached for an array or a JSON null, neither of which is a scalar answer.
    return nullptr;
}

// Common start of the By... functions: it sets the two options that every query has and leaves the
// search keys at the model's defaults. Each caller then fills its own key and owns the query.
TQueryCustomerJson::TQuery NewQuery(bool joinWecomGroup, int cobaltQueryMode)
{
    auto query = std::make_unique<model::TQueryCustomer>();
    query->QueryJoinWecomGroup = joinWecomGroup;
    query->CobaltQueryMode = cobaltQueryMode;
    return query;
}

void PutTrimmed(TJsonValue &object, const char *key, const std::string &value)
{
    // The test comes after the trimming, so a value of nothing but blanks is left out instead of
    // being sent as an empty search key.
    std::string trimmed = TrimText(value);
    if (!trimmed.empty())
        object[key] = std::move(trimmed);
}

} // namespace

// ---- the member ----------------------------------------------------------------------------

const TJsonConverterDef &TCustomerDTOJson::Table()
{
    // The lambda runs once, when the static is initialised. It is there because the "cardUsers"
    // row needs its nested table set before it can go into the list of rows.
    static const TJsonConverterDef def = [] {
        TJsonKeyRow cardUsers = Row("cardUsers", "CardUsers", TJsonForm::List, TJsonWhen::HasElements);
        cardUsers.Nested = &TCardUserJson::Table();
        return MakeDef(
            "TCustomerDTOJson",
            model::TCustomerDTO::kClassInfo,
            model::TCustomerDTOArray::kClassInfo,
            "",
            {
                Text("phone", "Phone"),
                Text("name", "Name"),
                Text("systemBookCode", "SystemBookCode"),
                Text("pictureUrl", "PictureUrl"),
                Text("sex", "Sex"),
                Int64("customerId", "CustomerId"),
                Int64("level", "Level"),
                Int("point", "Point"),
                Int("defaultCard", "DefaultCard"),
                Date("birth", "Birth"),
                Date("levelDeadline", "LevelDeadline"),
                Text("address", "Address"),
                Text("certificateId", "CertificateId"),
                Text("certificateType", "CertificateType"),
                Date("createTime", "CreateTime"),
                // A member sent without a multiple keeps 1: a 0 here would give it no points.
                Computed("pointMultiple", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             const TJsonValue *value = Member(&object, "pointMultiple");
                             // Only a nil value is skipped. A 0 that the centre really sends is
                             // stored, and the member then has the multiple 0.
                             if (!IsNil(value))
                                 As<model::TCustomerDTO>(record).PointMultiple = ReadDouble(value);
                         }),
                Text("openid", "Openid"),
                Bool("customerEnableCoinWallet", "CustomerEnableCoinWallet"),
                Bool("joinWecomGroup", "JoinWecomGroup"),
                Number("coinWalletBalance", "CoinWalletBalance"),
                Text("codePaymentLocation", "CodePaymentLocation"),
                Text("idCard", "IdCard"),
                Text("idName", "IdName"),
                Int("blackFlag", "BlackFlag"),
                Text("contractId", "ContractId"),
                Computed("firstConsumeTime", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             // The date itself is not kept, only whether it reads as 0. Code that
                             // needs the day of the first purchase will not find it in the record
                             // through this row.
                             As<model::TCustomerDTO>(record).NeverConsumed =
                                 ReadDate(Member(&object, "firstConsumeTime")).Value() == 0;
                         }),
                NestedRecord("cardUser", "CardUser", TCardUserJson::Table()),
                cardUsers,
            },
            TRowUse::ReadOnly);
    }();
    return def;
}

// The other readers of members here, single or list, end in this one, so what it does for a new
// record holds for all of them.
std::unique_ptr<model::TCustomerDTO> TCustomerDTOJson::FromJson(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    // The record comes from NewCustomerDTO and is then read into, so the defaults set there must
    // be in place before ReadInto runs. The "pointMultiple" row relies on this order, since it
    // leaves the field untouched for a nil value.
    auto member = model::NewCustomerDTO();
    ReadInto(Table(), *object, *member);
    return member;
}

std::unique_ptr<model::TCustomerDTO> TCustomerDTOJson::FromResult(const TJsonValue *value)
{
    return FromJson(Member(value, "result"));
}

// The result is never null. When no list is found it is empty, and an entry that is not an object
// is skipped, so the count may be lower than the number of entries: of [{...}, null, {...}] two
// members remain.
std::unique_ptr<model::TCustomerDTOArray> TCustomerDTOJson::FromJsonList(const TJsonValue *object)
{
    auto members = std::make_unique<model::TCustomerDTOArray>();
    if (const TJsonValue *items = ListItems(object)) {
        for (const TJsonValue &item : *items) {
            if (auto member = FromJson(&item))
                members->Add(std::move(member));
        }
    }
    return members;
}

std::unique_ptr<model::TCustomerDTOArray> TCustomerDTOJson::FromResultList(const TJsonValue *value)
{
    return FromJsonList(Member(value, "result"));
}

// Copies field by field, so a field is carried over only if it has a line here; a new member field
// is not picked up by itself. Start values come from NewCustomerDTO, as they do for a member that
// was read.
std::unique_ptr<model::TCustomerDTO> TCustomerDTOJson::Clone(const model::TCustomerDTO &member)
{
    auto copy = model::NewCustomerDTO();
    copy->CustomerId = member.CustomerId;
    copy->SystemBookCode = member.SystemBookCode;
    copy->Name = member.Name;
    copy->Phone = member.Phone;
    copy->Birth = member.Birth;
    copy->Level = member.Level;
    copy->PictureUrl = member.PictureUrl;
    copy->Point = member.Point;
    copy->DefaultCard = member.DefaultCard;
    copy->Sex = member.Sex;
    copy->LevelDeadline = member.LevelDeadline;
    // The card is copied into an object of its own, which the copy then owns. Handing over the
    // peeked pointer would leave two members owning one card. Without a card the setter is not
    // called.
    if (const model::TCardUser *card = member.PeekCardUser()) {
        auto cardCopy = std::make_unique<model::TCardUser>();
        cardCopy->Assign(card);
        copy->SetCardUser(std::move(cardCopy));
    }
    copy->Address = member.Address;
    copy->CertificateId = member.CertificateId;
    copy->CertificateType = member.CertificateType;
    copy->CreateTime = member.CreateTime;
    copy->PointMultiple = member.PointMultiple;
    // Same rule as for the single card: a new array is filled by Assign and given to the copy, and
    // a member without a list leaves the copy's list as NewCustomerDTO made it.
    if (const model::TCardUserArray *cards = member.PeekCardUsers()) {
        auto cardsCopy = std::make_unique<model::TCardUserArray>();
        cardsCopy->Assign(cards);
        copy->SetCardUsers(std::move(cardsCopy));
    }
    copy->Openid = member.Openid;
    copy->CustomerEnableCoinWallet = member.CustomerEnableCoinWallet;
    copy->CoinWalletBalance = member.CoinWalletBalance;
    return copy;
}

// ---- the member query ----------------------------------------------------------------------

TQueryCustomerJson::TQuery TQueryCustomerJson::ByCardUserNum(int cardUserNum, bool joinWecomGroup, int cobaltQueryMode)
{
    TQuery query = NewQuery(joinWecomGroup, cobaltQueryMode);
    query->CardUserNum = cardUserNum;
    return query;
}

TQueryCustomerJson::TQuery TQueryCustomerJson::ByCustomerId(const std::string &customerId, bool joinWecomGroup, int cobaltQueryMode)
{
    TQuery query = NewQuery(joinWecomGroup, cobaltQueryMode);
    query->CustomerId = customerId;
    return query;
}

TQueryCustomerJson::TQuery TQueryCustomerJson::ByOpenid(const std::string &openid, bool joinWecomGroup, int cobaltQueryMode)
{
    TQuery query = NewQuery(joinWecomGroup, cobaltQueryMode);
    query->Openid = openid;
    return query;
}

// The one lookup that also sets ClearMode, which ToJson turns into "clear": 1 sends true, 2 sends
// false, and another number leaves the key out.
TQueryCustomerJson::TQuery TQueryCustomerJson::ByPaycode(const std::string &paycode,
                                                         int clearMode,
                                                         bool joinWecomGroup,
                                                         int cobaltQueryMode)
{
    TQuery query = NewQuery(joinWecomGroup, cobaltQueryMode);
    query->Paycode = paycode;
    query->ClearMode = clearMode;
    return query;
}

TQueryCustomerJson::TQuery TQueryCustomerJson::ByPhone(const std::string &phone, bool joinWecomGroup, int cobaltQueryMode)
{
    TQuery query = NewQuery(joinWecomGroup, cobaltQueryMode);
    query->Phone = phone;
    return query;
}

// Fills PhoneSuffix and not Phone. The two are written under separate keys, so a suffix is never
// sent as if it were a whole number.
TQueryCustomerJson::TQuery TQueryCustomerJson::ByPhoneSuffix(const std::string &phoneSuffix, bool joinWecomGroup, int cobaltQueryMode)
{
    TQuery query = NewQuery(joinWecomGroup, cobaltQueryMode);
    query->PhoneSuffix = phoneSuffix;
    return query;
}

TQueryCustomerJson::TQuery TQueryCustomerJson::ByPrint(const std::string &printedNum, bool joinWecomGroup, int cobaltQueryMode)
{
    TQuery query = NewQuery(joinWecomGroup, cobaltQueryMode);
    query->Print = printedNum;
    return query;
}

// Does not check that a search key is present: a query with none set still gives an object,
// holding the options alone.
TJsonValue TQueryCustomerJson::ToJson(const model::TQueryCustomer &query)
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "paycode", query.Paycode);
    // The mode has three outcomes, so it cannot be written as a plain flag. 1 gives true, 2 gives
    // false, and for the rest the key stays away, which leaves the choice to the receiver.
    if (query.ClearMode == 1 || query.ClearMode == 2)
        object["clear"] = query.ClearMode == 1;
    // The numbering differs from ClearMode: here 0 gives true and 1 gives false. Another value,
    // such as -1, leaves the key out.
    if (query.CobaltQueryMode == 0 || query.CobaltQueryMode == 1)
        object["queryCobaltCustomer"] = query.CobaltQueryMode == 0;
    // Written in every case, false included, unlike the keys around it.
    object["queryJoinWecomGroup"] = query.QueryJoinWecomGroup;
    PutTrimmed(object, "openid", query.Openid);
    PutTrimmed(object, "print", query.Print);
    PutTrimmed(object, "phone", query.Phone);
    PutTrimmed(object, "phoneSuffix", query.PhoneSuffix);
    // Tested and sent as it stands, without the trimming the text keys above get, so an id of
    // blanks would be sent.
    if (!query.CustomerId.empty())
        object["customerId"] = query.CustomerId;
    // 0 and negative numbers mean that no card number was given.
    if (query.CardUserNum > 0)
        object["cardUserNum"] = query.CardUserNum;
    return object;
}

// The branch and the membership method are always sent; the three texts are left out when empty
// and are not trimmed.
TJsonValue TQueryCustomerJson::ToCreateByOpenidJson(int branchNum,
                                                    const std::string &appid,
                                                    const std::string &phone,
                                                    const std::string &openid)
{
    TJsonValue object = TJsonValue::object();
    object["branchNum"] = branchNum;
    if (!appid.empty())
        object["appid"] = appid;
    if (!phone.empty())
        object["phone"] = phone;
    if (!openid.empty())
        object["openid"] = openid;
    object["membershipMethod"] = "BRUSH_PALM";
    return object;
}

// ---- paid levels ---------------------------------------------------------------------------

const TJsonConverterDef &TCustomerRegisterJson::Table()
{
    // The Trimmed rows are the phone, the printed number, the payment type, the operator and the
    // transaction number; the Text rows beside them have no trimming asked for. "accountBranchNum"
    // is written only when it is not zero, so 0 stands for no separate account branch, while
    // "branchNum" has no such condition.
    static const TJsonConverterDef def = MakeDef("TCustomerRegisterJson",
                                             model::TCustomerRegister::kClassInfo,
                                             "com.tarvik.module.cpp.export.dto.CustomerRegisterDTO",
                                             {
                                                 Trimmed("phone", "Phone"),
                                                 Trimmed("printNum", "PrintNum"),
                                                 Int64("categoryId", "CategoryId"),
                                                 Int("branchNum", "BranchNum"),
                                                 Text("branchName", "BranchName"),
                                                 Text("billNo", "BillNo"),
                                                 Text("macAddress", "MacAddress"),
                                                 Text("name", "Name"),
                                                 Date("birthday", "Birthday"),
                                                 Number("receivedAmount", "ReceivedAmount"),
                                                 Int64("levelId", "LevelId"),
                                                 Trimmed("paymentType", "PaymentType"),
                                                 Trimmed("operator", "Operator"),
                                                 Trimmed("transactionNo", "TransactionNo"),
                                                 Text("priceType", "PriceType"),
                                                 Int("accountBranchNum", "AccountBranchNum", TJsonWhen::NotZero),
                                             },
                                             TRowUse::WriteOnly);
    return def;
}

TJsonValue TCustomerRegisterJson::ToJson(const model::TCustomerRegister &purchase, bool withJavaClass)
{
    return json::ToJson(Table(), purchase, withJavaClass);
}

const TJsonConverterDef &TCustomerPurchaseJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TCustomerPurchaseJson",
                                                 model::TCustomerPurchase::kClassInfo,
                                                 model::TCustomerPurchaseArray::kClassInfo,
                                                 "",
                                                 {
                                                     Int64("uid", "Uid"),
                                                     Text("billNo", "BillNo"),
                                                     Int64("customerId", "CustomerId"),
                                                     Int64("categoryId", "CategoryId"),
                                                     Int64("levelId", "LevelId"),
                                                     Text("transactionNo", "TransactionNo"),
                                                     Number("refundMoney", "RefundMoney"),
                                                     Date("billTime", "BillTime"),
                                                     Text("paymentType", "PaymentType"),
                                                     Text("phone", "Phone"),
                                                     Date("startTime", "StartTime"),
                                                     Date("expireTime", "ExpireTime"),
                                                     Number("receivedMoney", "ReceivedMoney"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

// Turns a kind code into the label the cashier reads, so "QUARTER" gives "季卡". The match is exact,
// including case. A code that is not in the map comes back unchanged, so a new kind shows its code
// instead of a blank. A label is not a key of the map, so converting a second time changes
// nothing.
std::string TCustomerLevelDetailJson::KindText(const std::string &kind)
{
    static const std::map<std::string, std::string> names = {
        {"MONTH", "月卡"},      {"QUARTER", "季卡"},    {"SEMI_ANNUAL", "半年卡"},
        {"ANNUAL", "年卡"},     {"EXPERIENCE", "体验卡"}, {"CUSTOM", "自定义卡"},
    };
    const auto it = names.find(kind);
    return it == names.end() ? kind : it->second;
}

const TJsonConverterDef &TCustomerLevelDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TCustomerLevelDetailJson",
                                      model::TCustomerLevelDetail::kClassInfo,
                                      model::TCustomerLevelDetailArray::kClassInfo,
                                      "",
                                      {
                                          Int64("id", "CustomerLevelDetailCategoryId"),
                                          Text("kind", "CustomerLevelDetailKind"),
                                          Int("realPrice", "CustomerLevelDetailRealPrice"),
                                          Int("renewalPrice", "CustomerLevelDetailRenewalPrice"),
                                          Int("repurchasePrice", "CustomerLevelDetailRepurchasePrice"),
                                          Text("priceType", "CustomerLevelPriceType"),
                                          Text("state", "CustomerLevelState"),
                                          Int("days", "CustomerLevelDetailDays"),
                                      },
                                      TRowUse::ReadOnly);
        // Runs after the rows have filled the record and overwrites the code with its label. From
        // then on the kind holds text such as "月卡", so code that works with a read record must not
        // compare it with "MONTH".
        d.AfterRead = [](const TJsonValue &, TROComplexType &record) {
            auto &detail = As<model::TCustomerLevelDetail>(record);
            detail.CustomerLevelDetailKind = KindText(detail.CustomerLevelDetailKind);
        };
        return d;
    }();
    return def;
}

std::unique_ptr<model::TCustomerLevelDetailArray>
TCustomerLevelDetailJson::FromResultList(const TJsonValue *value)
{
    // The details sit one level deeper than in other list replies, under "categories" of the
    // "result" object, so the list is picked out here before the shared list reader gets it.
    return FromJsonList(Member(Member(value, "result"), "categories"));
}

const TJsonConverterDef &TCustomerLevelJson::Table()
{
    static const TJsonConverterDef def = [] {
        // Uses the same detail table as the separate list reply, so a change to its rows or to its
        // AfterRead step affects both places. The pointer stays valid because that table is a
        // static.
        TJsonKeyRow categories = Row("categories", "CustomerLevelDetailArray", TJsonForm::List,
                                     TJsonWhen::HasElements);
        categories.Nested = &TCustomerLevelDetailJson::Table();
        return MakeDef("TCustomerLevelJson",
                       model::TCustomerLevel::kClassInfo,
                       model::TCustomerLevelArray::kClassInfo,
                       "",
                       {
                           Int("rank", "CustomerLevelRank"),
                           Text("name", "CustomerLevelName"),
                           Int64("levelId", "CustomerLevelId"),
                           Bool("needPay", "NeedPay"),
                           Int("purchaseChannel", "PurchaseChannel"),
                           categories,
                       },
                       TRowUse::ReadOnly);
    }();
    return def;
}

// ---- small requests and answers ------------------------------------------------------------

TJsonValue TCustomerLevelRequest::ToJson(const std::string &levelId, const std::string &customerId)
{
    // Both ids are sent as text, even when empty, and the price calculation is always asked for; a
    // caller cannot switch it off.
    TJsonValue object = TJsonValue::object();
    object["customerId"] = customerId;
    object["levelId"] = levelId;
    object["computePrice"] = true;
    return object;
}

TJsonValue TMemerJsonRequest::ToCustomerJson(const std::string &customerId)
{
    TJsonValue object = TJsonValue::object();
    object["customerId"] = customerId;
    return object;
}

TJsonValue TMemerJsonRequest::ToPhonePaycodeJson(const std::string &phone, const std::string &paycode)
{
    // Both keys may be sent together. With two empty arguments the result is an empty object, not
    // null.
    TJsonValue object = TJsonValue::object();
    if (!phone.empty())
        object["phone"] = phone;
    // "clear" belongs to the payment code and is written only along with it; a lookup by phone
    // alone does not mention it.
    if (!paycode.empty()) {
        object["paycode"] = paycode;
        object["clear"] = true;
    }
    return object;
}

bool TMemerJsonResponse::ResultBoolean(const TJsonValue *reply)
{
    // Takes both reply shapes, as the integer and text readers below do. All three must go through
    // ScalarAnswer, or they would disagree on where the value is found.
    return ReadBool(ScalarAnswer(reply));
}

std::int64_t TMemerJsonResponse::ResultInteger(const TJsonValue *reply)
{
    // Read at 64 bits, so an id or a count beyond the range of a 32-bit int is not cut off.
    return ReadInt64(ScalarAnswer(reply));
}

std::string TMemerJsonResponse::ResultText(const TJsonValue *reply)
{
    return ReadText(ScalarAnswer(reply));
}

TJsonValue TDepositMoneyJson::ToJson(const std::string &customerId, double depositMoney)
{
    // The class name is always written here, whereas the registration writer above leaves it to
    // its caller. The amount is passed on as given, without rounding or a check of its sign.
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = "com.tarvik.module.pos.export.dto.CouponConsumeIncrementDTO";
    object["customerId"] = customerId;
    object["depositMoney"] = depositMoney;
    return object;
}

const TJsonConverterDef &TWecomCustomerDTOJson::Table()
{
    // Has no array class, unlike the purchase and level tables, since this answer is defined as a
    // single record.
    static const TJsonConverterDef def = MakeDef("TWecomCustomerDTOJson",
                                             model::TWecomCustomerDTO::kClassInfo,
                                             "",
                                             {
                                                 Bool("display", "Display"),
                                                 Text("errorMessage", "ErrorMessage"),
                                             },
                                             TRowUse::ReadOnly);
    return def;
}

} // namespace services::json
