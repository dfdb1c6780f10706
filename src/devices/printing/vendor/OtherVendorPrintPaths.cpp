#include "devices/printing/vendor/OtherVendorPrintPaths.h"

#include "core/Logging.h"
#include "platform/printing/IBrandPrintDispatch.h"

#include <atomic>
#include <fstream>
#include <system_error>

namespace devices {

namespace {

const std::vector<const char *> kOtherPictureTest = {
    "LOGO.bmp", "ZInvoice.bmp", "BLOGO.bmp", "report/FOOT.bmp", "ZCode.bmp"};
const std::vector<const char *> kOtherPictureChain = {
    "BLOGO.bmp", "ZInvoice.bmp", "LOGO.bmp", "report/FOOT.bmp", "ZCode.bmp"};
//! The ideographic space of the Bizerba trailer lines, GBK.
const std::string kBizerbaBlankLine = "\xa1\xa1";

bool OtherIsPictureMode(const std::string &printMode)
{
    return printMode == platform::printing::kPicturePrintMode;
}

bool OtherIsInvoice(const std::filesystem::path &programDir, const std::filesystem::path &file)
{
    return file == programDir / "ZInvoice.bmp";
}

//! Writes GBK lines with CR LF; core::EInOutError-free: a failure raises VendorPrintError.
void OtherWriteLines(const std::filesystem::path &file, const std::vector<std::string> &lines)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string &line : lines)
        out << line << "\r\n";
    out.close();
    if (!out)
        throw VendorPrintError(file.filename().string(), file.string() + "写入失败");
}

std::atomic<unsigned> g_digiPictureCopies{0};

} // namespace

// --- ZQ_J7 -----------------------------------------------------------------------------------

void PrintZqJ7Report(VendorPrintDevices &devices,
                     platform::printing::IPrintableReport &report,
                     bool pictures)
{
    TZqPrinterLibrary &zq = devices.Libraries.ZqPrinter();
    RequireLoaded(zq.Library());
    std::vector<std::string> lines = ExportVendorLines(report, devices.ProgramDir, "ZQ_J7");
    if (lines.empty())
        return;
    const bool picturesAvailable =
        pictures && !FirstExisting(devices.ProgramDir, kOtherPictureTest).empty();
    BarcodeSplit split;
    zq.Prn_SetLineSpacing(0);
    if (!TakeBarcodeBlock(lines, split)) {
        zq.Prn_LineFeed(2);
        zq.Prn_PrintString(JoinBlock(lines));
    } else {
        zq.Prn_LineFeed(1);
        do {
            zq.Prn_PrintString(JoinBlock(split.block));
            zq.Prn_LineFeed(2);
            zq.Prn_PrintBarcode(split.value, 111, 60, 2, 1);
            zq.Prn_LineFeed(3);
        } while (TakeBarcodeBlock(lines, split));
        zq.Prn_PrintString(JoinBlock(lines));
        zq.Prn_LineFeed(3);
    }
    if (!picturesAvailable)
        return;
    const std::filesystem::path first = FirstExisting(devices.ProgramDir, kOtherPictureChain);
    if (first.empty())
        return;
    const bool printed = zq.Prn_PrintBMP1B2A(first, 1).value_or(-1) == 0;
    if (OtherIsInvoice(devices.ProgramDir, first))
        RemoveWorkFile(first);
    if (printed)
        zq.Prn_LineFeed(7);
}

// --- ACS-A280 --------------------------------------------------------------------------------

void PrintAcsA280Report(VendorPrintDevices &devices,
                        platform::printing::IPrintableReport &report,
                        const std::string &printMode)
{
    TPosSdkLibrary &sdk = devices.Libraries.PosSdk();
    RequireLoaded(sdk.Library());
    sdk.EnsurePort();
    if (OtherIsPictureMode(printMode)) {
        const std::filesystem::path picture =
            ExportVendorPicture(report, devices.ProgramDir, "ACS-A280");
        if (!picture.empty())
            sdk.POS_Output_PrintBmpDirectA(picture);
        return;
    }
    if (ExportVendorLines(report, devices.ProgramDir, "ACS-A280").empty())
        return;
    const bool picturesAvailable = !FirstExisting(devices.ProgramDir, kOtherPictureTest).empty();
    sdk.POS_Output_SendLocalFileA(devices.ProgramDir / "pos.txt");
    sdk.POS_Output_PrintFontStringA(JoinBlock(std::vector<std::string>(4, "\r\n     ")));
    if (!picturesAvailable)
        return;
    const std::filesystem::path first = FirstExisting(devices.ProgramDir, kOtherPictureChain);
    if (first.empty())
        return;
    sdk.POS_Output_PrintBmpDirectA(first);
    if (OtherIsInvoice(devices.ProgramDir, first))
        RemoveWorkFile(first);
}

// --- Bizerba ---------------------------------------------------------------------------------

std::string BizerbaPrintMode(const std::string &printMode,
                             const std::string &bookCode,
                             const std::string &textFromBook)
{
    if (printMode.empty() && !(bookCode < textFromBook))
        return platform::printing::kTextPrintMode;
    return printMode;
}

void PrintBizerbaReport(VendorPrintDevices &devices,
                        platform::printing::IPrintableReport &report,
                        const std::string &printMode,
                        bool pictures)
{
    const VendorPrintSettings settings = devices.Settings ? devices.Settings()
                                                          : VendorPrintSettings{};
    TBizOposLibrary biz = devices.Libraries.BizOpos();
    RequireLoaded(biz.Library());
    const bool dual = settings.WinName == "BIZERBA_2PRINT";
    const std::string mode =
        BizerbaPrintMode(printMode, settings.BookCode, settings.BizerbaTextFromBook);
    if (mode != platform::printing::kTextPrintMode) {
        const std::filesystem::path picture =
            ExportVendorPicture(report, devices.ProgramDir, "BIZERBA");
        if (!picture.empty())
            biz.PrintBitmap(picture, dual);
        return;
    }
    const std::filesystem::path picture =
        pictures ? FirstExisting(devices.ProgramDir, {"BLOGO.bmp", "LOGO.bmp", "report/FOOT.bmp"})
                 : std::filesystem::path();
    std::vector<std::string> lines = ExportVendorLines(report, devices.ProgramDir, "BIZERBA");
    if (lines.empty())
        return;
    const std::vector<std::string> blanks(7, kBizerbaBlankLine);
    if (picture.empty())
        lines.insert(lines.end(), blanks.begin(), blanks.end());
    OtherWriteLines(devices.ProgramDir / "pos.txt", lines);
    biz.PrintTextFile(devices.ProgramDir / "pos.txt", 1, dual);
    if (picture.empty())
        return;
    biz.PrintBitmap(picture, dual);
    OtherWriteLines(devices.ProgramDir / "pos_none.txt", blanks);
    biz.PrintTextFile(devices.ProgramDir / "pos_none.txt", 1, dual);
}

// --- DIBAL -----------------------------------------------------------------------------------

std::string DibalPrintCommand(const std::filesystem::path &textFile)
{
    return "#LP#" + VendorPath(textFile) + "#";
}

std::function<bool(const std::string &command)> ConnectorCommandSender(TClientDataModule &connector)
{
    return [&connector](const std::string &command) {
        if (!connector.ClientSocket().Connected())
            return false;
        connector.SendScaleCommand(command);
        return true;
    };
}

void PrintDibalReport(VendorPrintDevices &devices, platform::printing::IPrintableReport &report)
{
    const std::filesystem::path text = devices.ProgramDir / "pos.txt";
    if (ExportVendorLines(report, devices.ProgramDir, "DIBAL CS-1000").empty())
        return;
    if (!devices.SendConnectorCommand || !devices.SendConnectorCommand(DibalPrintCommand(text)))
        throw VendorPrintError("ScaleConnector", "称连接程序未连接");
}

// --- DIGI ------------------------------------------------------------------------------------

std::vector<std::string> DigiLines(std::vector<std::string> lines)
{
    for (int i = 0; i < 7; ++i)
        lines.emplace_back("  ");
    return lines;
}

TDIGIPrintThread::TDIGIPrintThread(TPosAdLibrary library,
                                   std::filesystem::path logo,
                                   std::vector<std::string> lines)
    : m_lib(library)
    , m_logo(std::move(logo))
    , m_lines(std::move(lines))
{}

void TDIGIPrintThread::Run()
{
    try {
        m_lib.OpenPrinter();
        std::error_code error;
        if (!m_logo.empty() && std::filesystem::exists(m_logo, error))
            m_lib.PrintBitmap(m_logo);
        for (const std::string &line : m_lines)
            m_lib.PrintText(line, 9);
        m_lib.ClosePrinterEx();
        m_lib.CutPaper();
    } catch (const std::exception &e) {
        core::LogDebug(std::string("DIGI打印错误 ") + e.what());
    }
}

TDIGIPrintBMPThread::TDIGIPrintBMPThread(TPosAdLibrary library, std::filesystem::path picture)
    : m_lib(library)
    , m_picture(std::move(picture))
{}

void TDIGIPrintBMPThread::Run()
{
    try {
        m_lib.OpenPrinter();
        m_lib.PrintBitmap(m_picture);
        m_lib.ClosePrinterEx();
    } catch (const std::exception &e) {
        core::LogDebug(std::string("DIGI打印错误 ") + e.what());
    }
    RemoveWorkFile(m_picture);
}

void PrintDigiRm5800Report(VendorPrintDevices &devices,
                           platform::printing::IPrintableReport &report,
                           const std::string &printMode)
{
    TPosAdLibrary digi = devices.Libraries.PosAd("digi_pos_ad_dll.dll");
    RequireLoaded(digi.Library());
    if (OtherIsPictureMode(printMode)) {
        const std::filesystem::path picture =
            ExportVendorPicture(report, devices.ProgramDir, "DIGI_RM5800");
        if (picture.empty())
            return;
        // The job prints its own copy: the next receipt rewrites pos.1.bmp while it may still
        // be printing.
        const std::filesystem::path copy =
            devices.ProgramDir
            / ("pos.digi." + std::to_string(g_digiPictureCopies.fetch_add(1) + 1) + ".bmp");
        std::error_code error;
        std::filesystem::copy_file(picture, copy,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            throw VendorPrintError("digi_pos_ad_dll.dll", "pos.1.bmp复制失败: " + error.message());
        devices.Queue.Submit("DIGI_RM5800", [digi, copy] {
            TDIGIPrintBMPThread(digi, copy).Run();
        });
        return;
    }
    std::vector<std::string> lines = ExportVendorLines(report, devices.ProgramDir, "DIGI_RM5800");
    if (lines.empty())
        return;
    devices.Queue.Submit("DIGI_RM5800",
                         [digi, logo = devices.ProgramDir / "report/LOGO.bmp",
                          lines = DigiLines(std::move(lines))] {
                             TDIGIPrintThread(digi, logo, lines).Run();
                         });
}

void PrintDigiRm5900Report(VendorPrintDevices &devices,
                           platform::printing::IPrintableReport &report,
                           const std::string &printMode)
{
    TPosAdLibrary digi = devices.Libraries.PosAd("digi_pos_ad_dll.dll");
    RequireLoaded(digi.Library());
    if (OtherIsPictureMode(printMode)) {
        const std::filesystem::path picture =
            ExportVendorPicture(report, devices.ProgramDir, "DIGI_RM5900");
        if (picture.empty())
            return;
        digi.OpenPrinter();
        digi.PrintBitmap(picture);
        digi.ClosePrinterEx();
        return;
    }
    std::vector<std::string> lines = ExportVendorLines(report, devices.ProgramDir, "DIGI_RM5900");
    if (lines.empty())
        return;
    digi.OpenPrinter();
    for (const std::string &line : DigiLines(std::move(lines)))
        digi.PrintText(line, 9);
    digi.ClosePrinterEx();
}

} // namespace devices
