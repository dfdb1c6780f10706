#include "paramdocs/docs/ReportXMLSerializable.h"

#include "core/Exception.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/doc/DocWriter.h"

namespace paramdocs {

namespace {

constexpr const char *kRoot = "报表列表";
constexpr const char *kItem = "报表";
constexpr const char *kFileType = "文件类型";

void AppendReports(pugi::xml_node root, const model::TReportArray &reports)
{
    for (int i = 0; i < reports.Count(); ++i) {
        if (const model::TReport *report = reports.GetItems(i))
            TReportXMLSerializable::SerializeNode(*report, root);
    }
}

} // namespace

const TFieldMap &TReportXMLSerializable::Fields()
{
    // In the order they are written; the file type is written last, always ".fr3".
    static const TFieldMap map(kItem, model::TReport::kClassInfo, {
        {"格式名称", "ReportName", TFieldKind::String},
        {"格式内容", "ReportFile", TFieldKind::String, kBase64},
        {"默认格式", "ReportDefault", TFieldKind::Boolean},
        {"说明", "ReportMemo", TFieldKind::String},
        {"报表打印方式", "ReportPrintMode", TFieldKind::String},
        {"二维码", "ReportQRCode", TFieldKind::String},
        {"应用门店", "ReportBranchs", TFieldKind::String, kWhenSet},
        {"不打印小票", "NotPrint", TFieldKind::Boolean, kWhenSet},
        {"应用门店区域", "ReportBranchRegions", TFieldKind::String, kWhenSet},
        {"不打印小票应用门店", "NotPrintBranchNums", TFieldKind::String, kWhenSet},
        {"不打印小票应用门店区域", "NotPrintBranchRegionNums", TFieldKind::String, kWhenSet},
        {kFileType, "ReportType", TFieldKind::String, kReadOnly},
    });
    return map;
}

std::unique_ptr<model::TReportArray> TReportXMLSerializable::Deserialize(const std::string &text)
{
    const TDocument document(text);
    auto reports = std::make_unique<model::TReportArray>();
    for (pugi::xml_node child : ElementChildren(document.Root())) {
        if (!Named(child, kItem))
            continue;
        std::unique_ptr<model::TReport> report = DeserializeNode(child);
        if (report->ReportType.empty() || report->ReportType.find("fr3") != std::string::npos)
            reports->Add(std::move(report));
    }
    return reports;
}

std::unique_ptr<model::TReportArray> TReportXMLSerializable::DeserializeDocument(pugi::xml_node root)
{
    auto reports = std::make_unique<model::TReportArray>();
    for (pugi::xml_node child : ElementChildren(root)) {
        if (!Named(child, kItem))
            throw core::Exception("系统找不到子节点[报表]");
        reports->Add(DeserializeNode(child));
    }
    return reports;
}

std::unique_ptr<model::TReport> TReportXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TReport>(Fields(), node);
}

std::string TReportXMLSerializable::Serialize(const model::TReportArray &reports)
{
    TDocWriter writer(kRoot);
    AppendReports(writer.Root(), reports);
    return writer.Text();
}

std::unique_ptr<pugi::xml_document>
TReportXMLSerializable::SerializeDocument(const model::TReportArray &reports)
{
    auto document = std::make_unique<pugi::xml_document>();
    AppendReports(StartDocument(*document, kRoot), reports);
    return document;
}

void TReportXMLSerializable::SerializeNode(const model::TReport &report, pugi::xml_node parent)
{
    pugi::xml_node element = parent.append_child(kItem);
    Fields().WriteChildren(element, report);
    AppendText(element, kFileType, ".fr3");
}

} // namespace paramdocs
