/*
 * Reads exchange card types, cards and consumption replies from JSON, and builds the requests that
 * buy a card, consume exchanges or change a card type's stock. The reading functions share one
 * pattern: FromJson turns a single object into a record, and the FromResult and FromResultList
 * variants first step into the reply's "result" member. Lists go through one helper that drops
 * items FromJson refuses. Per-item and per-grade limits are kept as lists and looked up later,
 * with -1 standing for no limit.
 */
#include "services/json/member/ExchangeCardJson.h"

#include "core/Codec.h"
#include "services/json/JsonValueForms.h"

#include <cmath>

namespace services::json {

namespace {

std::string XcText(const TJsonValue *object, const char *key)
{
    return ReadText(Member(object, key));
}

int XcInt(const TJsonValue *object, const char *key)
{
    return ReadInt(Member(object, key));
}

//! The items of the list object under `key` that are objects; none when it is missing.
template <typename T, typename Read>
std::vector<T> XcListOf(const TJsonValue *listObject, Read read)
{
    // The reader decides what counts as an item by returning null for what it refuses. The result
    // keeps the order of the source but can be shorter than it, so positions must not be matched
    // against the JSON array.
    std::vector<T> out;
    const TJsonValue *items = ListItems(listObject);
    if (!items || !items->is_array())
        return out;
    for (const TJsonValue &item : *items)
        if (auto one = read(&item))
            out.push_back(std::move(*one));
    return out;
}

//! A per-item limit: an empty text (missing or null) is no limit.
std::vector<TItemExchangeable> XcExchangeables(const TJsonValue *listObject, const char *numKey)
{
    // The same reader serves items and grades; numKey names the field that holds the number,
    // "itemNum" or "itemGradeNum".
    return XcListOf<TItemExchangeable>(listObject, [numKey](const TJsonValue *item) -> std::unique_ptr<TItemExchangeable> {
        if (!item->is_object())
            return nullptr;
        auto entry = std::make_unique<TItemExchangeable>();
        const std::string times = ReadText(Member(item, "exchangeableTimes"));
        // The text is checked first because a number alone could not tell a missing limit from a
        // limit of 0. A missing value gives -1, and a value of 5 gives 5.
        entry->ExchangeableTimes = times.empty() ? -1 : ReadInt(Member(item, "exchangeableTimes"));
        entry->Num = ReadInt64(Member(item, numKey));
        return entry;
    });
}

// The first match wins when a number is listed twice: with entries 7 → 2 and 7 → 5, asking for 7
// gives 2. A number that is not listed gives -1, the same as one listed without a limit, so
// callers cannot tell the two apart.
int XcLimitOf(const std::vector<TItemExchangeable> &list, std::int64_t num)
{
    for (const TItemExchangeable &entry : list)
        if (entry.Num == num)
            return entry.ExchangeableTimes;
    return -1;
}

// Turns the channel list into display text. Names are compared exactly, and others are skipped:
// ONLINE, OTHER, OFFLINE becomes "线上,线下". A missing list or one without a known name gives an
// empty text.
std::string XcChannelText(const TJsonValue *channel)
{
    std::string shown;
    const TJsonValue *items = ListItems(channel);
    if (!items)
        return shown;
    for (const TJsonValue &item : *items) {
        const std::string name = ReadText(&item);
        const char *label = name == "ONLINE" ? "线上" : name == "OFFLINE" ? "线下" : nullptr;
        if (!label)
            continue;
        // The check looks at the text built so far and not at the item's position, so a skipped
        // first name leaves no leading comma.
        if (!shown.empty())
            shown += ",";
        shown += label;
    }
    return shown;
}

} // namespace

// Returns null for a missing or non-object value, which is what lets XcListOf skip such items. The
// channel is stored as display text, so the original channel names cannot be recovered from the
// record.
std::unique_ptr<TExchangeCardType> TExchangeCardType::FromJson(const TJsonValue *o)
{
    if (IsNil(o) || !o->is_object())
        return nullptr;
    auto t = std::make_unique<TExchangeCardType>();
    t->Id = XcText(o, "id");
    t->BookCode = XcText(o, "bookCode");
    t->Name = XcText(o, "name");
    t->Enable = ReadBool(Member(o, "enable"));
    t->SellPrice = ReadDouble(Member(o, "sellPrice"));
    t->ExchangeTime = XcInt(o, "exchangeTime");
    t->DayExchangeTimeLimit = XcInt(o, "dayExchangeTimeLimit");
    t->ValidDay = XcInt(o, "validDay");
    t->ExpireTime = ReadDate(Member(o, "expireTime"));
    t->AllowOfflinePurchase = ReadBool(Member(o, "allowOfflinePurchase"));
    t->SingleExchangeMinimumTime = XcInt(o, "singleExchangeMinimumTime");
    t->PurchaseFrom = ReadDate(Member(o, "purchaseFrom"));
    t->PurchaseTo = ReadDate(Member(o, "purchaseTo"));
    t->Channel = XcChannelText(Member(o, "channel"));
    return t;
}

std::vector<TExchangeCardType> TExchangeCardType::FromResultList(const TJsonValue *result)
{
    return XcListOf<TExchangeCardType>(Member(result, "result"), &TExchangeCardType::FromJson);
}

// Every field is written whether or not it was filled in, so empty texts and zeros go out as they
// are.
TJsonValue TExchangeCardTypeRequest::ToJson() const
{
    TJsonValue o = TJsonValue::object();
    o["javaClass"] = "com.tarvik.module.cpp.export.dto.ExchangeCardConsumeSaveDTO";
    o["customerId"] = CustomerId;
    o["billNo"] = BillNo;
    o["cardTypeId"] = CardTypeId;
    o["paymentType"] = PaymentType;
    o["branchNum"] = BranchNum;
    o["amount"] = Amount;
    o["accountBranchNum"] = AccountBranchNum;
    o["shiftTableNum"] = ShiftTableNum;
    o["shiftTableBizday"] = ShiftTableBizday;
    return o;
}

// Null means there was no card object at all; a card with missing fields still yields a record.
std::unique_ptr<TExchangeCardDTO> TExchangeCardDTO::FromJson(const TJsonValue *o)
{
    if (IsNil(o) || !o->is_object())
        return nullptr;
    auto c = std::make_unique<TExchangeCardDTO>();
    c->CardId = XcText(o, "cardId");
    c->CustomerId = XcText(o, "customerId");
    c->CardTypeId = XcText(o, "cardTypeId");
    c->CardTypeName = XcText(o, "cardTypeName");
    c->Openid = XcText(o, "openid");
    c->CardPhysicalNum = XcText(o, "cardPhysicalNum");
    c->CardPrintedNum = XcText(o, "cardPrintedNum");
    c->StateName = XcText(o, "stateName");
    // The centre sends these as java lists; the numbers are kept joined with commas.
    if (const std::string grades = XcText(o, "itemGradeNums"); !grades.empty())
        c->ItemGradeNums = core::UnwrapJavaList(grades);
    if (const std::string items = XcText(o, "itemNums"); !items.empty())
        c->ItemNums = core::UnwrapJavaList(items);
    c->BindTime = ReadDate(Member(o, "bindTime"));
    c->ExpireTime = ReadDate(Member(o, "expireTime"));
    c->PurchaseTime = ReadDate(Member(o, "purchaseTime"));
    c->StateCode = XcInt(o, "stateCode");
    c->InitTime = XcInt(o, "initTime");
    c->BalanceTime = XcInt(o, "balanceTime");
    c->ExchangeDayTime = XcInt(o, "exchangeDayTime");
    c->SingleExchangeMinimumTime = XcInt(o, "singleExchangeMinimumTime");
    c->DayExchangeTimeLimit = XcInt(o, "dayExchangeTimeLimit");
    // The flag records that the key was sent, which the list alone cannot show. An empty list sets
    // the flag and leaves no entries, while a missing or null key leaves the flag untouched;
    // ItemLimit answers -1 in both cases.
    if (const TJsonValue *items = Member(o, "itemExchangeable"); !IsNil(items)) {
        c->HasItemExchangeable = true;
        c->ItemExchangeable = XcExchangeables(items, "itemNum");
    }
    // Grades follow the same rule with their own flag and list, so a card can carry limits for one
    // kind and not for the other.
    if (const TJsonValue *grades = Member(o, "itemGradeExchangeable"); !IsNil(grades)) {
        c->HasItemGradeExchangeable = true;
        c->ItemGradeExchangeable = XcExchangeables(grades, "itemGradeNum");
    }
    return c;
}

// Gives null when the reply holds no card object, so callers must check before using the card.
std::unique_ptr<TExchangeCardDTO> TExchangeCardDTO::FromResult(const TJsonValue *result)
{
    return FromJson(Member(result, "result"));
}

std::vector<TExchangeCardDTO> TExchangeCardDTO::FromResultList(const TJsonValue *result)
{
    return XcListOf<TExchangeCardDTO>(Member(result, "result"), &TExchangeCardDTO::FromJson);
}

int TExchangeCardDTO::ItemLimit(std::int64_t itemNum) const
{
    return XcLimitOf(ItemExchangeable, itemNum);
}

// Looks only at grade limits. An item's own limit is a separate question to ItemLimit, and nothing
// here combines the two.
int TExchangeCardDTO::GradeLimit(std::int64_t gradeNum) const
{
    return XcLimitOf(ItemGradeExchangeable, gradeNum);
}

// Builds one line of a consumption request; TExchangeCardConsumeSaveDTO::ToJson calls it for each
// entry of its ItemNumExchange.
TJsonValue TExchangeCardItemNumExchangeSaveDTO::ToJson() const
{
    TJsonValue o = TJsonValue::object();
    o["javaClass"] = "com.tarvik.module.card.dto.ExchangeCardItemNumExchangeSaveDTO";
    o["itemAmount"] = ItemAmount;
    o["itemPrice"] = ItemPrice;
    o["itemNum"] = ItemNum;
    o["itemGradeNum"] = ItemGradeNum;
    o["detailTimes"] = DetailTimes;
    return o;
}

TJsonValue TExchangeCardConsumeSaveDTO::ToJson() const
{
    TJsonValue o = TJsonValue::object();
    o["javaClass"] = "com.tarvik.module.cpp.export.dto.ExchangeCardConsumeSaveDTO";
    o["shiftTableBizday"] = ShiftTableBizday;
    o["shiftTableNum"] = ShiftTableNum;
    o["cardId"] = CardId;
    o["memo"] = Memo;
    o["relationOrderNo"] = RelationOrderNo;
    o["storehouseNum"] = StorehouseNum;
    o["branchNum"] = BranchNum;
    o["times"] = Times;
    // The key is left out when there are no lines, so the receiver sees no list instead of an
    // empty one. The lines are wrapped by ListObject and not sent as a bare array.
    if (!ItemNumExchange.empty()) {
        TJsonValue items = TJsonValue::array();
        for (const auto &line : ItemNumExchange)
            items.push_back(line.ToJson());
        o["itemNumExchange"] = ListObject(std::move(items));
    }
    // An empty pay code leaves the key out, unlike the memo above, which is written even when
    // empty.
    if (!Paycode.empty())
        o["paycode"] = Paycode;
    return o;
}

// The shift table number is kept as text in this record, while the times and the previous balance
// are read as integers.
std::unique_ptr<TExchangeCardConsumeReponse> TExchangeCardConsumeReponse::FromJson(const TJsonValue *o)
{
    if (IsNil(o) || !o->is_object())
        return nullptr;
    auto r = std::make_unique<TExchangeCardConsumeReponse>();
    r->ConsumeFid = XcText(o, "consumeFid");
    r->TerminalId = XcText(o, "terminalId");
    r->ShiftTableBizday = XcText(o, "shiftTableBizday");
    r->ShiftTableNum = XcText(o, "shiftTableNum");
    r->ExchangeTime = ReadDate(Member(o, "exchangeTime"));
    r->CardId = XcText(o, "cardId");
    r->CustomerId = XcText(o, "customerId");
    r->Source = XcText(o, "source");
    r->RelationOrderNo = XcText(o, "relationOrderNo");
    r->PreviousBalanceTime = XcInt(o, "previousBalanceTime");
    r->Times = XcInt(o, "times");
    r->Operator = XcText(o, "operator");
    r->Memo = XcText(o, "memo");
    r->SellPriceSplitMoney = ReadDouble(Member(o, "sellPriceSplitMoney"));
    return r;
}

std::unique_ptr<TExchangeCardConsumeReponse> TExchangeCardConsumeReponse::FromResult(const TJsonValue *result)
{
    return FromJson(Member(result, "result"));
}

std::vector<TExchangeCardConsumeReponse> TExchangeCardConsumeReponse::FromResultList(const TJsonValue *result)
{
    return XcListOf<TExchangeCardConsumeReponse>(Member(result, "result"), &TExchangeCardConsumeReponse::FromJson);
}

int InventoryAddCount(double addCount)
{
    return static_cast<int>(std::trunc(addCount > 0.001 ? addCount + 0.001 : addCount - 0.001));
}

// The sign of the count is kept, so one request form serves both raising and lowering the stock.
TJsonValue InventoryUpdateJson(const std::string &cardTypeId, double addCount)
{
    TJsonValue o = TJsonValue::object();
    o["exchangeCardTypeId"] = cardTypeId;
    o["addCount"] = InventoryAddCount(addCount);
    return o;
}

} // namespace services::json
