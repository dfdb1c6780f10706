#include "services/json/item/ImageJson.h"

#include "services/json/FormRows.h"
#include "services/json/RowMakers.h"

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

} // namespace services::json
