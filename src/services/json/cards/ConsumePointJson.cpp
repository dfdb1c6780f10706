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
constexpr unsigned kPointServer = 1; // J: ToJson, ToJsonList
constexpr unsigned kPointPre = 2;    // P: ToPreJson
constexpr unsigned kPointCrm = 4;    // M: ToCrmJson, ToCrmJsonList
constexpr unsigned kPointRead = 8;   // F: FromJson, FromJsonList
constexpr unsigned kPointPreRead = 16; // R: FromPreJson, FromPreJsonList
constexpr unsigned kPointAll = kPointServer | kPointPre | kPointCrm | kPointRead | kPointPreRead;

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
        {kPointAll, Trimmed("consumePointFid", "ConsumePointFid")},
        {kPointAll, Trimmed("systemBookCode", "SystemBookCode")},
        {kPointAll, Int("branchNum", "BranchNum")},
        {kPointAll, Int("shiftTableNum", "ShiftTableNum")},
        {kPointAll, Trimmed("shiftTableBizday", "ShiftTableBizday")},
        {kPointAll, Int("consumePointCustNum", "ConsumePointCustNum")},
        {kPointAll, Trimmed("consumePointPrintedNum", "ConsumePointPrintedNum")},
        {kPointAll, Trimmed("consumePointPhysicalNum", "ConsumePointPhysicalNum")},
        {kPointServer | kPointPre | kPointRead | kPointPreRead, Date("consumePointDate", "ConsumePointDate", TJsonWhen::NotZero)},
        {kPointCrm, CrmDate()},
        {kPointAll, Number("consumePointBalance", "ConsumePointBalance")},
        {kPointAll, Number("consumePointPoint", "ConsumePointPoint")},
        {kPointAll, Trimmed("consumePointOperator", "ConsumePointOperator")},
        {kPointAll, Trimmed("consumePointMemo", "ConsumePointMemo")},
        {kPointAll, Trimmed("consumePointBranchName", "ConsumePointBranchName")},
        {kPointAll, Trimmed("consumePointCustName", "ConsumePointCustName")},
        {kPointAll, Int("consumePointCardType", "ConsumePointCardType")},
        {kPointAll, Trimmed("consumePointRefBillNo", "ConsumePointRefBillNo")},
        {kPointAll, Int("consumePointItemNum", "ConsumePointItemNum")},
        {kPointAll, Int("consumePointItemGradeNum", "ConsumePointItemGradeNum")},
        {kPointAll, Int("consumePointStorehouseNum", "ConsumePointStorehouseNum")},
        {kPointAll, Number("consumePointAmount", "ConsumePointAmount")},
        {kPointAll, Text("consumePointItemName", "ConsumePointItemName")},
        {kPointPre | kPointPreRead, Text("consumePointItemCode", "ConsumePointItemCode")},
        {kPointAll, Text("consumePointType", "ConsumePointType")},
        {kPointServer | kPointCrm, Text("customerId", "CustomerId")},
        {kPointServer | kPointCrm, Text("reSendFid", "ReSendFid", TJsonWhen::NotEmpty)},
        {kPointServer | kPointCrm | kPointRead, Number("consumePointPrice", "ConsumePointPrice")},
        {kPointRead, Bool("consumePointRepealed", "ConsumePointRepealed")},
        {kPointServer | kPointCrm | kPointRead, Number("consumePointMoney", "ConsumePointMoney")},
        {kPointServer | kPointCrm | kPointRead, Trimmed("pointOrderFid", "PointOrderFid")},
        {kPointServer | kPointCrm | kPointRead, Trimmed("customerPhone", "CustomerPhone")},
        {kPointServer | kPointCrm, UseType()},
    };
    return rows;
}

// The bundles and the last records find their element converters here.
[[maybe_unused]] const bool g_pointCodecsRegistered = [] {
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
                "com.tarvik.module.pos.export.dto.ConsumePointDTO", SelectRows(PointRows(), kPointServer, kPointRead));
    return def;
}

const TJsonConverterDef &TConsumePointJson::PreTable()
{
    static const TJsonConverterDef def =
        MakeDef("TConsumePointJson.Pre", TConsumePoint::kClassInfo, model::TConsumePointArray::kClassInfo,
                "com.tarvik.module.pos.export.dto.PreConsumePointDTO", SelectRows(PointRows(), kPointPre, kPointPreRead));
    return def;
}

const TJsonConverterDef &TConsumePointJson::CrmTable()
{
    static const TJsonConverterDef def =
        MakeDef("TConsumePointJson.Crm", TConsumePoint::kClassInfo, model::TConsumePointArray::kClassInfo,
                "com.tarvik.module.corvid.core.dto.card.ConsumePointDTO", SelectRows(PointRows(), kPointCrm, 0));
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
