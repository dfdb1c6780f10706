// fr3check: shows a technician what the till makes of a stored report document (a tenant's
// record exported to a file, or an override file of the "report" folder): its page, bands, rows
// and cells, or why it is refused; with an output folder it also prints the document with the
// receipt's sample data, as the text a receipt printer takes and as the receipt picture.
//
//   fr3check <document> [<output folder>]   read against the receipt's data sets
//   fr3check --any <document>               read without a print form (no data-set check)
#include "core/Gbk.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/TextExport.h"
#include "reports/fr3/Fr3TemplateReader.h"
#include "reports/receipt/ReceiptLookups.h"
#include "reports/receipt/RetailPosOrderReceipt.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

//! A till with nothing in it: items, members and branches are unknown.
class SampleLookups final : public reports::IReceiptLookups
{
public:
    std::shared_ptr<const model::TPosItem> FindPosItemByNum(int) override { return {}; }
    std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int, int) override { return {}; }
    std::shared_ptr<const model::TPosItemMatrix> FindPosItemMatrix(int) override { return {}; }
    std::string OrderDetailDisplayName(const model::TPosOrderDetail &line) override
    {
        return line.OrderDetailItem;
    }
    bool IsWeightOrderDetail(const model::TPosOrderDetail &) override { return false; }
    std::shared_ptr<const model::TCardType> FindCardType(int) override { return {}; }
    std::string MemberAddress(int) override { return "人民路1号"; }
    std::string MarketingText(const model::TPosOrder &) override { return {}; }
    std::shared_ptr<const model::TPosMachine> FindPosMachineByTerminalId(const std::string &) override
    {
        return {};
    }
    std::shared_ptr<const model::TBranch> FindBranch(const std::string &, int) override
    {
        return {};
    }
    std::string BranchTitle(const std::string &, int) override { return "7|示例门店"; }
    std::string CashierCode(const std::string &, const std::string &, int) override
    {
        return "0012";
    }
    std::shared_ptr<const model::TPosSaleParam> SaleParam() override { return m_param; }
    bool PromotionTipOnReceipt() override { return false; }

private:
    std::shared_ptr<model::TPosSaleParam> m_param = std::make_shared<model::TPosSaleParam>();
};

std::unique_ptr<model::TPosOrder> SampleOrder()
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = "00070001";
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->OrderMachine = "T-01";
    order->OrderPayee = "收银员";
    order->OrderTime = core::EncodeDateTime(2026, 12, 15, 9, 30, 5, 0);
    order->OrderDate = order->OrderTime;
    const struct
    {
        const char *name;
        double amount;
        double price;
    } lines[] = {{"苹果", 2, 4.5}, {"牛奶", 1, 6}, {"面包", 3, 2.5}};
    double total = 0;
    for (const auto &spec : lines) {
        model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
        line->OrderNo = order->OrderNo;
        line->OrderDetailItem = spec.name;
        line->OrderDetailAmount = spec.amount;
        line->OrderDetailPrice = spec.price;
        line->OrderDetailStdPrice = spec.price;
        line->OrderDetailMoney = spec.amount * spec.price;
        line->OrderDetailPaymentMoney = spec.amount * spec.price;
        line->OrderDetailType = "商品项目";
        total += spec.amount * spec.price;
    }
    order->OrderTotalMoney = total;
    order->OrderPaymentMoney = total;
    model::TPayment *payment = order->GetPaymentArray()->Add();
    payment->PaymentPayBy = "现金";
    payment->PaymentMoney = total;
    payment->PaymentReceive = 50;
    order->OrderChange = 50 - total;
    return order;
}

const char *AlignName(reports::Align align)
{
    switch (align) {
    case reports::Align::Right:
        return "right";
    case reports::Align::Center:
        return "center";
    case reports::Align::Left:
        break;
    }
    return "left";
}

const char *KindName(reports::CellKind kind)
{
    switch (kind) {
    case reports::CellKind::Line:
        return "line";
    case reports::CellKind::Barcode:
        return "barcode";
    case reports::CellKind::Qr:
        return "qr";
    case reports::CellKind::Picture:
        return "picture";
    case reports::CellKind::Text:
        break;
    }
    return "text";
}

void PrintBand(const std::string &title, const reports::Band &band, const std::string &indent)
{
    if (band.Positioned()) {
        std::cout << indent << title << ": positioned, " << band.heightMm << " mm, "
                  << band.objects.size() << " objects\n";
        for (const reports::Cell &object : band.objects) {
            std::cout << indent << "  [" << KindName(object.kind) << " at " << object.leftMm
                      << ',' << object.topMm << " mm " << object.widthMm << " x "
                      << object.heightMm << " mm " << AlignName(object.align);
            if (!object.name.empty())
                std::cout << " name=" << object.name;
            if (object.fontSize > 0)
                std::cout << ' ' << object.fontSize << " pt";
            if (object.bold)
                std::cout << " bold";
            if (!object.text.empty())
                std::cout << " \"" << object.text << '"';
            if (!object.file.empty())
                std::cout << " file=" << object.file;
            std::cout << "]\n";
        }
        return;
    }
    std::cout << indent << title << ": " << band.rows.size() << " rows\n";
    for (const reports::Row &row : band.rows) {
        std::cout << indent << "  row:";
        for (const reports::Cell &cell : row.cells) {
            std::cout << " [" << KindName(cell.kind) << " w=" << cell.width << ' '
                      << AlignName(cell.align);
            if (!cell.name.empty())
                std::cout << " name=" << cell.name;
            if (!cell.format.empty())
                std::cout << " format=" << cell.format;
            if (cell.bold)
                std::cout << " bold";
            if (cell.wrap)
                std::cout << " wrap";
            if (!cell.printable)
                std::cout << " not-printable";
            if (!cell.text.empty())
                std::cout << " \"" << cell.text << '"';
            std::cout << ']';
        }
        std::cout << '\n';
    }
}

void PrintData(const reports::DataBand &data, const std::string &indent)
{
    PrintBand(data.dataSet.empty() ? std::string("once") : "data " + data.dataSet, data.band,
              indent);
    for (const reports::DataBand &detail : data.details)
        PrintData(detail, indent + "  ");
    if (!data.footer.Empty())
        PrintBand("footer", data.footer, indent + "  ");
}

void Describe(const reports::ReportTemplate &report)
{
    const reports::PageSettings &page = report.page;
    std::cout << "page: " << page.widthMm << " x " << page.heightMm << " mm"
              << (page.heightMm == 0 ? " (endless roll)" : "") << ", margins "
              << page.marginLeftMm << '/' << page.marginTopMm << '/' << page.marginRightMm << '/'
              << page.marginBottomMm << " mm, " << page.columns << " columns, font "
              << page.fontSize << " pt, copies " << report.copies;
    if (!report.printerName.empty())
        std::cout << ", printer " << report.printerName;
    std::cout << '\n';
    PrintBand("title", report.title, "");
    PrintBand("page header", report.pageHeader, "");
    for (const reports::DataBand &master : report.masters)
        PrintData(master, "");
    PrintBand("summary", report.summary, "");
    PrintBand("page footer", report.pageFooter, "");
}

int Usage()
{
    std::cerr << "usage: fr3check <document> [<output folder>]\n"
                 "       fr3check --any <document>\n";
    return 64;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    bool anyDataSets = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--any")
            anyDataSets = true;
        else
            args.push_back(arg);
    }
    if (args.empty() || args.size() > 2 || (anyDataSets && args.size() != 1))
        return Usage();

    const std::filesystem::path file = args[0];
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << file << '\n';
        return 66;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();

    const std::filesystem::path output = args.size() == 2 ? std::filesystem::path(args[1])
                                                          : std::filesystem::path();
    SampleLookups lookups;
    const std::unique_ptr<model::TPosOrder> order = SampleOrder();
    reports::TFrmRptRetailPosOrder form(*order, lookups, "POS单据报表",
                                        output.empty() ? std::filesystem::current_path() : output);
    form.BuildReceiptLines();
    form.BuildPresentTicketSummary();
    form.BuildCardPayments();
    form.Fill();

    const reports::fr3::Fr3ReadResult result =
        reports::fr3::ReadFr3Document(text, anyDataSets ? nullptr : &form.GetReport().DataSets());
    for (const std::string &note : result.notes)
        std::cout << "note: " << note << '\n';
    if (!result.model) {
        std::cout << "refused: " << result.reason << '\n';
        return 2;
    }
    Describe(*result.model);
    if (output.empty())
        return 0;

    std::error_code error;
    std::filesystem::create_directories(output, error);
    reports::RegisterTemplateReader(reports::fr3::StoredTemplateReader());
    reports::Report &report = form.GetReport();
    if (!report.LoadFromText(text, form.Kind(), file.string())) {
        std::cout << "refused when loaded\n";
        return 2;
    }
    const std::vector<std::string> lines = report.ExportTextLines(output / "fr3check.txt");
    std::cout << "--- text (" << lines.size() << " lines, " << (output / "fr3check.txt").string()
              << ")\n";
    for (const std::string &line : lines)
        std::cout << core::GbkToUtf8(line, core::GbkMode::Lenient) << '\n';
    const std::filesystem::path picture = output / "fr3check.bmp";
    if (!report.ExportPicture(picture)) {
        std::cout << "the picture could not be written\n";
        return 1;
    }
    std::cout << "--- picture " << picture.string() << '\n';
    return 0;
}
