#include "services/json/params/RetailListJson.h"

#include "model/runtime/TROBinaryMemoryStream.h"
#include "services/json/RowMakers.h"

#include <algorithm>

namespace services::json {

using namespace rows;

std::string CompactJsonText(const TJsonValue &element)
{
    return element.dump(-1, ' ', true, TJsonValue::error_handler_t::replace);
}

namespace {

//! A read row that keeps the whole element's text in the property.
template <typename TRecord>
TJsonKeyRow WholeElement(const char *name, std::string TRecord::*field)
{
    return Computed(name, {}, [field](const TJsonValue &object, TROComplexType &record) {
        As<TRecord>(record).*field = CompactJsonText(object);
    });
}

} // namespace

const TJsonConverterDef &TPosPaymentTypeJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPosPaymentTypeJson",
        model::TPosPaymentType::kClassInfo,
        model::TPosPaymentTypeArray::kClassInfo,
        "",
        {
            Text("systemBookCode", "SystemBookCode"),
            Text("paymentTypeCode", "PosPaymentTypeCode"),
            Text("paymentTypeName", "PosPaymentTypeName"),
            WholeElement("(element)", &model::TPosPaymentType::PosPaymentTypeValue),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPosPointExchangeJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPosPointExchangeJson",
        model::TPosPointExchange::kClassInfo,
        model::TPosPointExchangeArray::kClassInfo,
        "",
        {
            Text("systemBookCode", "SystemBookCode"),
            Text("pointConvertNum", "PosPointExchangeCode"),
            Text("pointConvertName", "PosPointExchangeName"),
            WholeElement("(element)", &model::TPosPointExchange::PosPointExchangeValue),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TCouponTypeTicketJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCouponTypeTicketJson",
        model::TCouponTypeTicket::kClassInfo,
        model::TCouponTypeTicketArray::kClassInfo,
        "",
        {
            Text("ticketCode", "CouponTypeId"),
            Date("updateAt", "UpdateAt"),
            Text("ticketName", "CouponTypeName"),
            WholeElement("(element)", &model::TCouponTypeTicket::CouponTypeValue),
            Computed("noEntryByHand", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         As<model::TCouponTypeTicket>(record).CouponTypeHand =
                             ReadBool(Member(&object, "noEntryByHand")) ? 1 : 2;
                     }),
            Computed("ticketPointValue", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         As<model::TCouponTypeTicket>(record).CouponTypePoint =
                             ReadDouble(Member(&object, "ticketPointValue")) > 0.0001 ? 1 : 2;
                     }),
            Computed("platformInfos", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         const TJsonValue *infos = Member(&object, "platformInfos");
                         if (!IsNil(infos))
                             ReadPlatformInfos(As<model::TCouponTypeTicket>(record), infos);
                     }),
        },
        TRowUse::ReadOnly);
    return def;
}

void TCouponTypeTicketJson::ReadPlatformInfos(model::TCouponTypeTicket &ticket,
                                              const TJsonValue *platformInfos)
{
    const TJsonValue *map = Member(platformInfos, "map");
    if (map == nullptr || !map->is_object())
        return;
    const std::pair<const char *, std::string model::TCouponTypeTicket::*> codes[] = {
        {"DY", &model::TCouponTypeTicket::CouponTypeDy},
        {"KB", &model::TCouponTypeTicket::CouponTypeKb},
        {"MT", &model::TCouponTypeTicket::CouponTypeMt},
        {"ZFB", &model::TCouponTypeTicket::CouponTypeZfb},
        {"KS", &model::TCouponTypeTicket::CouponTypeKs},
    };
    for (const auto &[code, field] : codes) {
        std::string text = ReadText(Member(map, code));
        if (!text.empty())
            ticket.*field = std::move(text);
    }
}

std::unique_ptr<model::TTicketStoreArray>
TTicketStoreJson::FromJsonListResult(const TJsonValue *reply, const core::IClock &clock)
{
    auto stores = std::make_unique<model::TTicketStoreArray>();
    const TJsonValue *items = ListItems(Member(reply, "result"));
    if (items == nullptr)
        return stores;
    for (const TJsonValue &item : *items) {
        if (item.is_null())
            continue;
        std::string text = CompactJsonText(item);
        text.erase(std::remove_if(text.begin(), text.end(),
                                  [](char c) { return c == '"' || c == '\''; }),
                   text.end());
        if (text.empty())
            continue;
        model::TTicketStore *store = stores->Add();
        store->TicketPrintNum = std::move(text);
        store->UsedFlag = 0;
        store->CreateTime = clock.Now();
    }
    return stores;
}

std::unique_ptr<model::TTicketStoreArray> TTicketStoreJson::FromJsonListResult(const TJsonValue *reply)
{
    return FromJsonListResult(reply, WallClock());
}

const TJsonConverterDef &TRetailReportJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TRetailReportJson",
                                      model::TRetailReport::kClassInfo,
                                      model::TRetailReportArray::kClassInfo,
                                      "",
                                      {
                                          Text("reportId", "ReportId"),
                                          Text("reportName", "ReportName"),
                                          Bool("reportDefault", "ReportDefault"),
                                          Text("reportMemo", "ReportMemo"),
                                          Text("reportType", "ReportType"),
                                          Text("reportVersion", "ReportVersion"),
                                          Text("reportContent", "ReportContent"),
                                          Text("reportOssUrl", "ReportOssUrl"),
                                          Text("reportPrintMode", "ReportConfig"),
                                          Text("fileName", "FileName"),
                                          Text("fileType", "FileType"),
                                          Date("createTime", "CreateTime"),
                                          Date("updateTime", "UpdateTime"),
                                          Text("createBy", "CreateBy"),
                                          Text("updateBy", "UpdateBy"),
                                          Text("branchNums", "BranchNums"),
                                          Text("branchRegionNums", "BranchRegionNums"),
                                          Bool("deletedFlag", "ReportDeleteFlag"),
                                      },
                                      TRowUse::ReadOnly);
        d.AfterRead = [](const TJsonValue &, TROComplexType &record) {
            auto &report = As<model::TRetailReport>(record);
            if (report.UpdateTime.Value() == 0)
                report.UpdateTime = report.CreateTime;
        };
        return d;
    }();
    return def;
}

const TJsonConverterDef &TSynchLogJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TSynchLogJson",
                                                 model::TSynchLog::kClassInfo,
                                                 model::TSynchLogArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("ossUrl", "OssUrl"),
                                                     Date("synchLogStartTime", "SynchLogStartTime"),
                                                     Date("synchLogEndTime", "SynchLogEndTime"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TOssObjectJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TOssObjectJson",
            model::TOssObject::kClassInfo,
            model::TOssObjectArray::kClassInfo,
            "com.tarvik.module.base.export.dto.OssObjectDTO",
            {
                Trimmed("ossObjectFid", "OssObjectFid", TJsonWhen::NotEmpty),
                Trimmed("systemBookCode", "SystemBookCode"),
                Trimmed("ossObjectFileName", "OssObjectFileName"),
                Trimmed("ossObjectFileSuppfix", "OssObjectFileSuppfix"),
                Trimmed("ossObjectBizType", "OssObjectBizType"),
                Trimmed("ossObjectBizEntity", "OssObjectBizEntity"),
                Trimmed("ossObjectEtag", "OssObjectEtag"),
                Int("branchNum", "BranchNum"),
                Text("itemNum", "ItemNum", TJsonWhen::NotEmpty),
                Int("ossObjectFileSize", "OssObjectFileSize"),
                Text("ossObjectContextStr", "OssObjectContextStr", TJsonWhen::NotEmpty),
                // The stream goes only when there is no content text; the whole stream is
                // sent whatever position an earlier reader left it at.
                Computed("ossObjectContext",
                         [](const TROComplexType &record, TJsonValue &object, bool) {
                             const auto &oss = As<model::TOssObject>(record);
                             if (!oss.OssObjectContextStr.empty())
                                 return;
                             const model::TROBinaryMemoryStream *stream = oss.PeekOssObjectContext();
                             object["ossObjectContext"] =
                                 stream ? Base64Lines(stream->Bytes()) : std::string();
                         }),
            },
            TRowUse::WriteOnly);
        d.JavaClassMode = TJavaClassMode::Always;
        return d;
    }();
    return def;
}

} // namespace services::json
