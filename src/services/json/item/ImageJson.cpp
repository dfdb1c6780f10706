#include "services/json/item/ImageJson.h"

#include "services/json/FormRows.h"
#include "services/json/RowMakers.h"
#include "services/json/JsonValueForms.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace services::json {

using namespace rows;

namespace {

enum : unsigned { kImagePlain = 1, kImageSuffix = 2 };
constexpr unsigned kImageBoth = kImagePlain | kImageSuffix;

const std::vector<TFormRow> &SystemImageRows()
{
    static const std::vector<TFormRow> table = {
        {kImageBoth, Text("systemImageId", "SystemImageId")},
        {kImageBoth, Text("systemBookCode", "SystemBookCode")},
        {kImagePlain, Text("systemImageType", "SystemImageType")},
        {kImagePlain, Text("systemImageKind", "SystemImageKind")},
        {kImageSuffix, Text("systemImageSuffix", "SystemImageType")},
        {kImageSuffix, Text("systemImageType", "SystemImageKind")},
        {kImageBoth, Text("systemImageRefBill", "SystemImageRefBill")},
        {kImageBoth, Int("systemImageOrder", "SystemImageOrder")},
        {kImageBoth, Text("systemImageUrl", "SystemImageUrl")},
        {kImageBoth, Int("systemImageWidth", "SystemImageWidth")},
        {kImageBoth, Int("systemImageHeight", "SystemImageHeight")},
        {kImageBoth, Text("systemImageRefType", "SystemImageRefType")},
        {kImageBoth, Int("systemImageRegion", "SystemImageRegion")},
        {kImageBoth, Date("systemImageStartDate", "SystemImageStartDate")},
        {kImageBoth, Date("systemImageEndDate", "SystemImageEndDate")},
        {kImageBoth, Date("systemImageStartTime", "SystemImageStartTime")},
        {kImageBoth, Date("systemImageEndTime", "SystemImageEndTime")},
        {kImageBoth, Text("systemImageExceptDate", "SystemImageExceptDate")},
        {kImageBoth, Text("systemImageWeek", "SystemImageWeek")},
    };
    return table;
}

TJsonConverterDef SystemImageDef(unsigned form)
{
    return MakeDef("TSystemImageJson",
                   model::TSystemImage::kClassInfo,
                   model::TSystemImageArray::kClassInfo,
                   "",
                   SelectRows(SystemImageRows(), 0, form),
                   TRowUse::ReadOnly);
}

} // namespace

const TJsonConverterDef &TSystemImageJson::Table()
{
    static const TJsonConverterDef def = SystemImageDef(kImagePlain);
    return def;
}

const TJsonConverterDef &TSystemImageJson::SuffixTable()
{
    static const TJsonConverterDef def = SystemImageDef(kImageSuffix);
    return def;
}

std::unique_ptr<model::TSystemImage> TSystemImageJson::FromSuffixJson(const TJsonValue *object)
{
    return std::unique_ptr<model::TSystemImage>(
        static_cast<model::TSystemImage *>(json::FromJson(SuffixTable(), object).release()));
}

std::unique_ptr<model::TSystemImageArray> TSystemImageJson::FromSuffixJsonList(const TJsonValue *object)
{
    return std::unique_ptr<model::TSystemImageArray>(
        static_cast<model::TSystemImageArray *>(json::FromJsonList(SuffixTable(), object).release()));
}

const TJsonConverterDef &TPosImageJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TPosImageJson",
                                                 model::TPosImage::kClassInfo,
                                                 model::TPosImageArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("posImageId", "PosImageId"),
                                                     Text("systemBookCode", "SystemBookCode"),
                                                     Int("itemNum", "ItemNum"),
                                                     Bool("posImageDefault", "PosImageDefault"),
                                                     Text("posImageType", "PosImageType"),
                                                     Bool("posImageUpdated", "PosImageUpdated"),
                                                     Text("posImageUrl", "PosImageUrl"),
                                                     Int("posImageWidth", "PosImageWidth"),
                                                     Int("posImageHeight", "PosImageHeight"),
                                                     Text("posImageRefBill", "PosImageRefBill"),
                                                     Date("posImageLastModdate", "PosImageLastModdate"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

namespace {

//! A weekday flag switches its day off when it reads as false: JSON false, a number 0, or a
//! text that is "false" in any letter case or a number equal to 0. Missing, empty or any other
//! value leaves the day on.
bool WeekdayOff(const TJsonValue &flag)
{
    if (flag.is_boolean())
        return !flag.get<bool>();
    if (flag.is_number())
        return flag.get<double>() == 0;
    if (!flag.is_string())
        return false;
    const std::string_view text = TrimmedView(flag.get_ref<const std::string &>());
    if (text.empty())
        return false;
    static constexpr std::string_view kFalse = "false";
    if (text.size() == kFalse.size() &&
        std::equal(text.begin(), text.end(), kFalse.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
        return true;
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number == 0;
}

TJsonConverterDef AssistScreenTemplateDef(const TJsonConverterDef &images)
{
    static const char *const kWeekFlags[] = {"monActived", "tueActived", "wedActived", "thuActived",
                                             "friActived", "satActived", "sunActived"};
    return MakeDef("TAssistScreenTemplateJson",
                   model::TAssistScreenTemplate::kClassInfo,
                   model::TAssistScreenTemplateArray::kClassInfo,
                   "",
                   {
                       Text("assistScreenFid", "AssistScreenFid"),
                       Text("systemBookCode", "SystemBookCode"),
                       Text("assistScreenName", "AssistScreenName"),
                       Text("assistScreenType", "AssistScreenType"),
                       Date("assistScreenDateFrom", "AssistScreenDateFrom"),
                       Date("assistScreenDateTo", "AssistScreenDateTo"),
                       Date("assistScreenTimeFrom", "AssistScreenTimeFrom"),
                       Date("assistScreenTimeTo", "AssistScreenTimeTo"),
                       Text("assistScreenExceptDate", "AssistScreenExceptDate"),
                       List("systemImages", "SystemImages", images),
                       Computed("monActived",
                                {},
                                [](const TJsonValue &object, TROComplexType &record) {
                                    std::string week;
                                    for (const char *flag : kWeekFlags) {
                                        const auto it = object.find(flag);
                                        const bool off = it != object.end() && WeekdayOff(*it);
                                        week += off ? '0' : '1';
                                    }
                                    As<model::TAssistScreenTemplate>(record).AssistScreenWeek = week;
                                }),
                   },
                   TRowUse::ReadOnly);
}

} // namespace

const TJsonConverterDef &TAssistScreenTemplateJson::Table()
{
    static const TJsonConverterDef def = AssistScreenTemplateDef(TSystemImageJson::Table());
    return def;
}

const TJsonConverterDef &TAssistScreenTemplateJson::SuffixTable()
{
    static const TJsonConverterDef def = AssistScreenTemplateDef(TSystemImageJson::SuffixTable());
    return def;
}

std::unique_ptr<model::TAssistScreenTemplateArray>
TAssistScreenTemplateJson::FromSuffixJsonListResult(const TJsonValue *value)
{
    return std::unique_ptr<model::TAssistScreenTemplateArray>(static_cast<model::TAssistScreenTemplateArray *>(
        json::FromResultList(SuffixTable(), value).release()));
}

} // namespace services::json
