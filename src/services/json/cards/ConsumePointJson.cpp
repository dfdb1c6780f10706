#include "services/json/cards/ConsumePointJson.h"

#include "core/TDateTime.h"
#include "services/json/BundleLists.h"
#include "services/json/FormRows.h"
#include "services/json/JsonValueForms.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;
using model::TConsumePoint;

namespace {

// The forms of the one key table.
constexpr unsigned kServer = 1; // J: ToJson, ToJsonList
constexpr unsigned kPre = 2;    // P: ToPreJson
constexpr unsigned kCrm = 4;    // M: ToCrmJson, ToCrmJsonList
constexpr unsigned kRead = 8;   // F: FromJson, FromJsonList
constexpr unsigned kPreRead = 16; // R: FromPreJson, FromPreJsonList
constexpr unsigned kAll = kServer | kPre | kCrm | kRead | kPreRead;

TJsonKeyRow CrmDate()
{
    return Computed("consumePointDate", [](const TROComplexType &record, TJsonValue &object, bool) {
        const core::TDateTime date = As<TConsumePoint>(record).ConsumePointDate;
        object["consumePointDate"] = DateObject(date.Value() != 0 ? date : core::Now());
    });
}

TJsonKeyRow UseType()
{
    return Computed("type", [](const TROComplexType &, TJsonValue &object, bool) { object["type"] = "USE"; });
}

const std::vector<TFormRow> &PointRows()
{
    static const std::vector<TFormRow> rows = {
        {kAll, Trimmed("consumePointFid", "ConsumePointFid")},
        {kAll, Trimmed("systemBookCode", "SystemBookCode")},
        {kAll, Int("branchNum", "BranchNum")},
        {kAll, Int("shiftTableNum", "ShiftTableNum")},
        {kAll, Trimmed("shiftTableBizday", "ShiftTableBizday")},
        {kAll, Int("consumePointCustNum", "ConsumePointCustNum")},
        {kAll, Trimmed("consumePointPrintedNum", "ConsumePointPrintedNum")},
        {kAll, Trimmed("consumePointPhysicalNum", "ConsumePointPhysicalNum")},
        {kServer | kPre | kRead | kPreRead, Date("consumePointDate", "ConsumePointDate", TJsonWhen::NotZero)},
        {kCrm, CrmDate()},
        {kAll, Number("consumePointBalance", "ConsumePointBalance")},
        {kAll, Number("consumePointPoint", "ConsumePointPoint")},
        {kAll, Trimmed("consumePointOperator", "ConsumePointOperator")},
        {kAll, Trimmed("consumePointMemo", "ConsumePointMemo")},
        {kAll, Trimmed("consumePointBranchName", "ConsumePointBranchName")},
        {kAll, Trimmed("consumePointCustName", "ConsumePointCustName")},
        {kAll, Int("consumePointCardType", "ConsumePointCardType")},
        {kAll, Trimmed("consumePointRefBillNo", "ConsumePointRefBillNo")},
        {kAll, Int("consumePointItemNum", "ConsumePointItemNum")},
        {kAll, Int64("consumePointItemGradeNum", "ConsumePointItemGradeNum")},
        {kAll, Int("consumePointStorehouseNum", "ConsumePointStorehouseNum")},
        {kAll, Number("consumePointAmount", "ConsumePointAmount")},
        {kAll, Text("consumePointItemName", "ConsumePointItemName")},
        {kPre | kPreRead, Text("consumePointItemCode", "ConsumePointItemCode")},
        {kAll, Text("consumePointType", "ConsumePointType")},
        {kServer | kCrm, Text("customerId", "CustomerId")},
        {kServer | kCrm, Text("reSendFid", "ReSendFid", TJsonWhen::NotEmpty)},
        {kServer | kCrm | kRead, Number("consumePointPrice", "ConsumePointPrice")},
        {kRead, Bool("consumePointRepealed", "ConsumePointRepealed")},
        {kServer | kCrm | kRead, Number("consumePointMoney", "ConsumePointMoney")},
        {kServer | kCrm | kRead, Trimmed("pointOrderFid", "PointOrderFid")},
        {kServer | kCrm | kRead, Trimmed("customerPhone", "CustomerPhone")},
        {kServer | kCrm, UseType()},
    };
    return rows;
}

// The bundles and the last records find their element converters here.
[[maybe_unused]] const bool g_registered = [] {
    RegisterBundleListCodec("consumePoints", KeyTableCodec(TConsumePointJson::Table()));
    RegisterBundleListCodec("consumePoint", KeyTableCodec(TConsumePointJson::Table()));
    return true;
}();

template <typename TArray>
std::unique_ptr<TArray> Typed(std::unique_ptr<TROArray> array)
{
    return std::unique_ptr<TArray>(static_cast<TArray *>(array.release()));
}

} // namespace

const TJsonConverterDef &TConsumePointJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TConsumePointJson", TConsumePoint::kClassInfo, model::TConsumePointArray::kClassInfo,
                "com.tarvik.module.pos.export.dto.ConsumePointDTO", SelectRows(PointRows(), kServer, kRead));
    return def;
}

const TJsonConverterDef &TConsumePointJson::PreTable()
{
    static const TJsonConverterDef def =
        MakeDef("TConsumePointJson.Pre", TConsumePoint::kClassInfo, model::TConsumePointArray::kClassInfo,
                "com.tarvik.module.pos.export.dto.PreConsumePointDTO", SelectRows(PointRows(), kPre, kPreRead));
    return def;
}

const TJsonConverterDef &TConsumePointJson::CrmTable()
{
    static const TJsonConverterDef def =
        MakeDef("TConsumePointJson.Crm", TConsumePoint::kClassInfo, model::TConsumePointArray::kClassInfo,
                "com.tarvik.module.corvid.core.dto.card.ConsumePointDTO", SelectRows(PointRows(), kCrm, 0));
    return def;
}

TJsonValue TConsumePointJson::ToPreJson(const TConsumePoint &point, bool withJavaClass)
{
    return json::ToJson(PreTable(), point, withJavaClass);
}

std::unique_ptr<TConsumePoint> TConsumePointJson::FromPreJson(const TJsonValue *object)
{
    return std::unique_ptr<TConsumePoint>(static_cast<TConsumePoint *>(json::FromJson(PreTable(), object).release()));
}

std::unique_ptr<model::TConsumePointArray> TConsumePointJson::FromPreJsonList(const TJsonValue *object)
{
    return Typed<model::TConsumePointArray>(json::FromJsonList(PreTable(), object));
}

TJsonValue TConsumePointJson::ToCrmJson(const TConsumePoint &point, bool withJavaClass)
{
    return json::ToJson(CrmTable(), point, withJavaClass);
}

TJsonValue TConsumePointJson::ToCrmJsonList(const model::TConsumePointArray &points, bool withJavaClass)
{
    return json::ToJsonList(CrmTable(), &points, withJavaClass);
}

} // namespace services::json
