#include "devices/printing/vendor/PosAdPrintPaths.h"

#include "core/Logging.h"
#include "platform/printing/IBrandPrintDispatch.h"

#include <system_error>

namespace devices {

namespace {

constexpr std::int64_t kPosAdDone = 240;

enum class PosAdFamily { ISmart, Wintec };
enum class PosAdChain { ISmart, Star, Wintec };
enum class PosAdExtraFeed { NoPictures, S66WithArgument, S66New };

struct PosAdPathRow
{
    const char *brand;
    const char *library;
    PosAdFamily family;
    bool clearSystemFiles;
    //! False: the whole text is one block, markers included.
    bool markers;
    std::vector<const char *> pictureTest;
    //! Feed lines added to the last block, and when.
    int extraFeeds;
    PosAdExtraFeed extraFeedRule;
    PosAdChain chain;
    //! Feed lines of the block that follows the picture chain (0: none).
    int closingFeeds;
    //! A BARCODE symbol zint could not create is logged ("ZintSymbol初始化失败"); the
    //! freshstar path ends its print without a word.
    bool logsSymbolFailure = true;
};

const PosAdPathRow &PosAdRow(std::string_view brand)
{
    static const std::vector<PosAdPathRow> rows = {
        {"iSmart", "pos_ad_dll.dll", PosAdFamily::ISmart, true, true,
         {"LOGO.bmp", "ZInvoice.bmp", "BLOGO.bmp", "report/FOOT.bmp", "ZCode.bmp",
          "BranchQrCode.bmp"},
         6, PosAdExtraFeed::NoPictures, PosAdChain::ISmart, 7},
        {"Star_iSmart", "pos_ad_freshstar.dll", PosAdFamily::ISmart, true, true,
         {"LOGO.bmp", "ZInvoice.bmp", "BLOGO.bmp", "report/FOOT.bmp", "ZCode.bmp"},
         2, PosAdExtraFeed::NoPictures, PosAdChain::Star, 3, false},
        {"YOU_AN", "pos_ad_youan.dll", PosAdFamily::ISmart, false, false,
         {"LOGO.bmp", "ZInvoice.bmp", "BLOGO.bmp", "report/FOOT.bmp", "ZCode.bmp"},
         2, PosAdExtraFeed::NoPictures, PosAdChain::Star, 3},
        {"WINTEC_SCALC", "wintec_pos_ad_dll.dll", PosAdFamily::Wintec, false, true,
         {"LOGO.bmp", "BLOGO.bmp", "report/FOOT.bmp", "ZCode.bmp"},
         2, PosAdExtraFeed::S66WithArgument, PosAdChain::Wintec, 0},
        {"WINTEC_SCALC_V2", "wintec_pos_ad_dll_s66.dll", PosAdFamily::Wintec, false, true,
         {"LOGO.bmp", "BLOGO.bmp", "report/FOOT.bmp", "ZCode.bmp"},
         2, PosAdExtraFeed::S66New, PosAdChain::Wintec, 0},
    };
    for (const PosAdPathRow &row : rows)
        if (brand == row.brand)
            return row;
    throw core::Exception("未知打印机 " + std::string(brand));
}

class PosAdPrinter
{
public:
    PosAdPrinter(VendorPrintDevices &devices, const PosAdPathRow &row)
        : m_devices(devices)
        , m_row(row)
        , m_lib(devices.Libraries.PosAd(row.library))
        , m_settings(devices.Settings ? devices.Settings() : VendorPrintSettings{})
    {}

    void Print(platform::printing::IPrintableReport &report,
               const std::string &printMode,
               bool pictures,
               bool extraFeedArgument)
    {
        RequireLoaded(m_lib.Library());
        if (m_row.clearSystemFiles)
            ClearISmartSystemFiles(m_settings.ISmartSystemFolder);
        if (printMode == platform::printing::kPicturePrintMode)
            PrintPicture(report);
        else
            PrintText(report, pictures, extraFeedArgument);
    }

private:
    bool Wintec() const { return m_row.family == PosAdFamily::Wintec; }
    std::filesystem::path File(const char *name) const { return m_devices.ProgramDir / name; }

    void Block(const std::vector<std::string> &lines)
    {
        if (Wintec()) {
            m_lib.PrintText(JoinBlock(lines), 0);
            m_lib.BeginPrint();
        } else {
            m_lib.PrintTextByPaperWidth(JoinBlock(lines), 24, 54);
            m_lib.BeginPrint(0);
        }
    }

    //! A printed picture; true when the library answered done.
    bool Picture(const std::filesystem::path &file)
    {
        const bool done = m_lib.PrintBitmapFile(file, 0).value_or(0) == kPosAdDone;
        if (done && !Wintec())
            m_lib.BeginPrint(7);
        return done;
    }

    void End()
    {
        if (Wintec())
            m_lib.CutPaper(0);
        else
            m_lib.BeginPrint(8);
    }

    void PrintPicture(platform::printing::IPrintableReport &report)
    {
        const std::filesystem::path picture = ExportVendorPicture(report, m_devices.ProgramDir,
                                                                  m_row.brand);
        if (picture.empty())
            return;
        Picture(picture);
        End();
    }

    bool ExtraFeeds(bool picturesAvailable, bool extraFeedArgument) const
    {
        switch (m_row.extraFeedRule) {
        case PosAdExtraFeed::NoPictures:
            return !picturesAvailable;
        case PosAdExtraFeed::S66WithArgument:
            return m_settings.SystemType == "WINTEC_S66" && extraFeedArgument;
        case PosAdExtraFeed::S66New:
            return m_settings.SystemType == "WINTEC_S66_NEW";
        }
        return false;
    }

    void PrintText(platform::printing::IPrintableReport &report,
                   bool pictures,
                   bool extraFeedArgument)
    {
        std::vector<std::string> lines = ExportVendorLines(report, m_devices.ProgramDir,
                                                           m_row.brand);
        if (lines.empty())
            return;
        const bool picturesAvailable =
            pictures && !FirstExisting(m_devices.ProgramDir, m_row.pictureTest).empty();
        BarcodeSplit split;
        while (m_row.markers && TakeBarcodeBlock(lines, split)) {
            Block(split.block);
            const std::filesystem::path barcode =
                MakeVendorBarcode(m_devices.ProgramDir, split.value, m_row.logsSymbolFailure);
            // The symbol layer has logged "ZintSymbol初始化失败" where the path does; the print
            // ends here.
            if (barcode.empty())
                return;
            Picture(barcode);
        }
        lines.push_back(kVendorFeedLine);
        if (ExtraFeeds(picturesAvailable, extraFeedArgument))
            for (const std::string &feed : FeedLines(m_row.extraFeeds))
                lines.push_back(feed);
        Block(lines);
        if (m_row.chain == PosAdChain::Wintec)
            WintecChain(picturesAvailable);
        else if (picturesAvailable)
            PictureChain();
        End();
    }

    void PictureChain()
    {
        const std::filesystem::path first = FirstExisting(
            m_devices.ProgramDir,
            {"BLOGO.bmp", "ZInvoice.bmp", "LOGO.bmp", "report/FOOT.bmp", "ZCode.bmp"});
        if (!first.empty()) {
            Picture(first);
            if (first == File("ZInvoice.bmp"))
                RemoveWorkFile(first);
        }
        std::error_code error;
        if (m_row.chain == PosAdChain::ISmart
            && std::filesystem::exists(File("BranchQrCode.bmp"), error)) {
            Picture(File("BranchQrCode.bmp"));
            RemoveWorkFile(File("BranchQrCode.bmp"));
        }
        Block(FeedLines(m_row.closingFeeds));
    }

    void WintecChain(bool picturesAvailable)
    {
        std::error_code error;
        const std::filesystem::path invoice = File("ZInvoice.bmp");
        if (std::filesystem::exists(invoice, error)) {
            if (Picture(invoice)) {
                const bool v2 = m_row.extraFeedRule == PosAdExtraFeed::S66New;
                Block(FeedLines(v2 || !m_settings.WintecFewerFeed ? 8 : 2));
            }
            RemoveWorkFile(invoice);
            return;
        }
        if (!picturesAvailable)
            return;
        const std::filesystem::path first = FirstExisting(
            m_devices.ProgramDir, {"BLOGO.bmp", "LOGO.bmp", "report/FOOT.bmp", "ZCode.bmp"});
        if (first.empty())
            return;
        const bool done = Picture(first);
        if (first == File("ZCode.bmp")) {
            if (done)
                Block(FeedLines(2));
            RemoveWorkFile(first);
        }
    }

    VendorPrintDevices &m_devices;
    const PosAdPathRow &m_row;
    TPosAdLibrary m_lib;
    VendorPrintSettings m_settings;
};

void PrintPosAdReport(std::string_view brand,
                      VendorPrintDevices &devices,
                      platform::printing::IPrintableReport &report,
                      const std::string &printMode,
                      bool pictures,
                      bool extraFeed)
{
    PosAdPrinter printer(devices, PosAdRow(brand));
    printer.Print(report, printMode, pictures, extraFeed);
}

void PrintWintecCaught(std::string_view brand,
                       VendorPrintDevices &devices,
                       platform::printing::IPrintableReport &report,
                       const std::string &printMode,
                       bool pictures,
                       bool extraFeed)
{
    try {
        PrintPosAdReport(brand, devices, report, printMode, pictures, extraFeed);
    } catch (const std::exception &e) {
        core::LogError(std::string("WintecPrint ERROR") + e.what());
        throw;
    }
}

} // namespace

void ClearISmartSystemFiles(const std::filesystem::path &folder)
{
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return;
    for (const char *name : {"pos.1.bmp", "pos.text"})
        if (std::filesystem::exists(folder / name, error))
            RemoveWorkFile(folder / name);
}

void PrintISmartReport(VendorPrintDevices &devices,
                       platform::printing::IPrintableReport &report,
                       const std::string &printMode,
                       bool pictures)
{
    PrintPosAdReport("iSmart", devices, report, printMode, pictures, false);
}

void PrintStarISmartReport(VendorPrintDevices &devices,
                           platform::printing::IPrintableReport &report,
                           const std::string &printMode,
                           bool pictures)
{
    PrintPosAdReport("Star_iSmart", devices, report, printMode, pictures, false);
}

void PrintYouAnReport(VendorPrintDevices &devices,
                      platform::printing::IPrintableReport &report,
                      const std::string &printMode,
                      bool pictures)
{
    PrintPosAdReport("YOU_AN", devices, report, printMode, pictures, false);
}

void PrintWintecReport(VendorPrintDevices &devices,
                       platform::printing::IPrintableReport &report,
                       const std::string &printMode,
                       bool pictures,
                       bool extraFeed)
{
    PrintWintecCaught("WINTEC_SCALC", devices, report, printMode, pictures, extraFeed);
}

void PrintWintecV2Report(VendorPrintDevices &devices,
                         platform::printing::IPrintableReport &report,
                         const std::string &printMode,
                         bool pictures)
{
    PrintWintecCaught("WINTEC_SCALC_V2", devices, report, printMode, pictures, false);
}

} // namespace devices
