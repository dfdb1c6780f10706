#include "services/json/PolicyListJson.h"

#include "services/json/JsonValueForms.h"

#include <string>

namespace services::json {

namespace {

//! The "list" array of a parsed text, or null.
const TJsonValue *ListOfText(std::string_view text, std::shared_ptr<TJsonValue> &holder)
{
    holder = ParseJsonLenient(text);
    return ListItems(holder.get());
}

//! The number of the text's leading decimal digits (after blanks), 0 when there are none or it
//! does not fit 32 bits.
int LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<int>(value);
}

std::string NonZeroText(std::int64_t value)
{
    return value == 0 ? std::string() : std::to_string(value);
}

//! The items of the text's "list", each as `itemText` gives it, joined with ",".
template <class ItemText>
std::string JoinedItems(std::string_view text, ItemText &&itemText)
{
    std::string joined;
    std::shared_ptr<TJsonValue> holder;
    if (const TJsonValue *list = ListOfText(text, holder)) {
        bool first = true;
        for (const TJsonValue &item : *list) {
            if (!first)
                joined += ',';
            first = false;
            joined += itemText(item);
        }
    }
    return joined;
}

} // namespace

std::unique_ptr<model::TAppliedBranchArray>
TAppliedBranchJson::FromJsonNumberList(const TJsonValue *object)
{
    auto branches = std::make_unique<model::TAppliedBranchArray>();
    if (const TJsonValue *list = ListItems(object))
        for (const TJsonValue &item : *list)
            branches->Add()->AppliedBranchNum = ReadInt(&item);
    return branches;
}

std::unique_ptr<model::TAppliedBranchArray> TAppliedBranchJson::FromJsonText(std::string_view text)
{
    std::shared_ptr<TJsonValue> parsed = ParseJsonLenient(text);
    return FromJsonNumberList(parsed.get());
}

std::string TAppliedBranchJson::NumbersFromJsonText(std::string_view text)
{
    return JoinedItems(text, [](const TJsonValue &item) { return std::to_string(ReadInt(&item)); });
}

std::string TStringListJson::FromJsonText(std::string_view text)
{
    return JoinedItems(text, [](const TJsonValue &item) { return ReadText(&item); });
}

std::unique_ptr<model::TCardTypeArray> TCardTypeJson::FromJsonText(std::string_view text)
{
    auto types = std::make_unique<model::TCardTypeArray>();
    std::shared_ptr<TJsonValue> holder;
    if (const TJsonValue *list = ListOfText(text, holder))
        for (const TJsonValue &item : *list) {
            const std::string itemText = ReadText(&item);
            if (itemText.empty())
                continue;
            if (const int code = LeadingNumber(itemText); code != 0)
                types->Add()->CardTypeCode = code;
        }
    return types;
}

std::unique_ptr<model::TObjectMapArray> TObjectItemJson::FromJsonText(std::string_view text)
{
    auto items = std::make_unique<model::TObjectMapArray>();
    std::shared_ptr<TJsonValue> holder;
    if (const TJsonValue *list = ListOfText(text, holder))
        for (const TJsonValue &item : *list) {
            model::TObjectMap *entry = items->Add();
            entry->Key = NonZeroText(ReadInt(Member(&item, "itemNum")));
            entry->Value = NonZeroText(ReadInt64(Member(&item, "itemGradeNum")));
        }
    return items;
}

std::unique_ptr<model::TPosItemArray> TPosItemAbbrJson::FromJsonText(std::string_view text)
{
    auto items = std::make_unique<model::TPosItemArray>();
    std::shared_ptr<TJsonValue> holder;
    if (const TJsonValue *list = ListOfText(text, holder))
        for (const TJsonValue &entry : *list) {
            model::TPosItem *item = items->Add();
            item->ItemNum = ReadInt(Member(&entry, "itemNum"));
            const std::int64_t grade = ReadInt64(Member(&entry, "itemGradeNum"));
            if (grade == 0)
                continue;
            auto grades = std::make_unique<model::TPosItemGradeArray>();
            model::TPosItemGrade *one = grades->Add();
            one->ItemNum = item->ItemNum;
            one->ItemGradeNum = grade;
            (void)item->SetPosItemGradeList(std::move(grades));
            item->ItemGradeNum = grade;
        }
    return items;
}

namespace {

//! The keys one ladder form reads into ConsumeMoney, DiscountMoney and ChooseAmount (null: none).
struct TLadderKeys
{
    const char *Consume;
    const char *Discount;
    const char *Choose;
};

std::unique_ptr<model::TLadderArray> LaddersOf(std::string_view text, const TLadderKeys &keys)
{
    auto ladders = std::make_unique<model::TLadderArray>();
    std::shared_ptr<TJsonValue> holder;
    if (const TJsonValue *list = ListOfText(text, holder))
        for (const TJsonValue &entry : *list) {
            model::TLadder *ladder = ladders->Add();
            ladder->Level = ReadInt(Member(&entry, "level"));
            if (keys.Consume)
                ladder->ConsumeMoney = ReadDouble(Member(&entry, keys.Consume));
            if (keys.Discount)
                ladder->DiscountMoney = ReadDouble(Member(&entry, keys.Discount));
            if (keys.Choose)
                ladder->ChooseAmount = ReadDouble(Member(&entry, keys.Choose));
        }
    return ladders;
}

} // namespace

std::unique_ptr<model::TLadderArray> TLadderJson::FromJsonText(std::string_view text)
{
    return LaddersOf(text, {"consumeMoney", "discountMoney", nullptr});
}

std::unique_ptr<model::TLadderArray> TLadderJson::FromPackageJsonText(std::string_view text)
{
    return LaddersOf(text, {"policyPackagePaymentMoney", nullptr, "policyPackageChooseAmount"});
}

std::unique_ptr<model::TLadderArray> TLadderJson::FromQuantityJsonText(std::string_view text)
{
    return LaddersOf(text, {"priceType", "discount", "limitAmount"});
}

std::string TDayListJson::FromJsonText(std::string_view text)
{
    return JoinedItems(text, [](const TJsonValue &item) {
        const std::int64_t day = ReadInt64(&item);
        return (day >= 0 && day <= 9 ? "0" : "") + std::to_string(day);
    });
}

} // namespace services::json
