/*
 * Feeds canned receipts through the text and picture print paths of five device brands and
 * compares the calls recorded by simulated vendor libraries with the expected sequence. A test
 * puts picture files into the program folder, sets the settings, prints a CannedReport and then
 * reads the calls back from the library that belongs to the brand. Recorded calls pile up for the
 * life of a test, so a test that prints more than once on one library notes the count first and
 * looks only at what came after. The files on disk matter too, because printed pictures are
 * deleted and must be put again for the next round.
 */
#include "devices/printing/vendor/PosAdPrintPaths.h"
#include "platform/symbols/ZintSymbol.h"
#include "VendorPrintFixture.h"

namespace devices::vendortest {
namespace {

const std::string kFeed = "\r\n  ";

std::string Feeds(int count)
{
    return JoinBlock(FeedLines(count));
}

// Brands are matched by exact text, and a name not listed falls through to the second Wintec path,
// so a new brand needs a branch here and in LibraryOf. The extraFeed flag reaches
// PrintWintecReport only; the other paths ignore it.
void PrintPosAd(const std::string &brand,
                VendorPrintDevices &devices,
                CannedReport &report,
                const std::string &mode,
                bool pictures,
                bool extraFeed = false)
{
    if (brand == "iSmart")
        PrintISmartReport(devices, report, mode, pictures);
    else if (brand == "Star_iSmart")
        PrintStarISmartReport(devices, report, mode, pictures);
    else if (brand == "YOU_AN")
        PrintYouAnReport(devices, report, mode, pictures);
    else if (brand == "WINTEC_SCALC")
        PrintWintecReport(devices, report, mode, pictures, extraFeed);
    else
        PrintWintecV2Report(devices, report, mode, pictures);
}

// Must stay in step with PrintPosAd: a wrong pairing makes a test read the calls of a library that
// was not printed on.
const char *LibraryOf(const std::string &brand)
{
    if (brand == "iSmart")
        return "pos_ad_dll.dll";
    if (brand == "Star_iSmart")
        return "pos_ad_freshstar.dll";
    if (brand == "YOU_AN")
        return "pos_ad_youan.dll";
    return brand == "WINTEC_SCALC" ? "wintec_pos_ad_dll.dll" : "wintec_pos_ad_dll_s66.dll";
}

class PosAdPrintTest : public VendorPrintTest
{
protected:
    // The base constructor has already put the files of these three libraries into the folder,
    // which is why they can be loaded here.
    PosAdPrintTest()
    {
        libraries.LoadFreshStarDll();
        libraries.LoadYouAnDll();
        libraries.LoadWintecS66Dll();
        // Each library has its own simulator, so the answer is set on each one. It has to differ
        // from 0, since the iSmart path leaves out BeginPrint(7) after a bitmap that answers 0.
        for (const char *lib : {"pos_ad_dll.dll", "pos_ad_freshstar.dll", "pos_ad_youan.dll",
                                "wintec_pos_ad_dll.dll", "wintec_pos_ad_dll_s66.dll"})
            Sim(lib)->Answer("PrintBitmapFile", 240);
    }
    // The symbol creator is not part of the fixture and would stay set for later tests. Resetting
    // it in the destructor also covers a test that an ASSERT ends early.
    ~PosAdPrintTest() override { platform::symbols::SetSymbolCreatorForTest(nullptr); }
};

// A BARCODE line takes the line after it as the code to draw, so the seven lines become three text
// blocks with two barcodes between them. Only the last block gets a feed before the pictures; the
// seven closing feed lines follow the last picture.
TEST_F(PosAdPrintTest, ISmartPrintsBlocksAndBarcodesInOrderThenThePictureChain)
{
    Put("ZInvoice.bmp");
    Put("BranchQrCode.bmp");
    CannedReport report({Gbk("店名"), "BARCODE", "6901234567890", Gbk("小计 8.80"), "BARCODE",
                         "2000123", Gbk("谢谢")});
    PrintISmartReport(devices, report, "按文本方式打印", true);

    // Both barcodes go through this one file, so the first must be printed before the second is
    // drawn. The two calls look alike, and the test therefore checks their place and not their
    // content.
    const std::string barcode = Path("BARCode.bmp");
    EXPECT_EQ(Calls("pos_ad_dll.dll"),
              (std::vector<VendorCall>{
                  Call("PrintTextByPaperWidth", {Gbk("店名"), 24, 54}),
                  Call("BeginPrint", {0}),
                  Call("PrintBitmapFile", {barcode, 0}),
                  Call("BeginPrint", {7}),
                  Call("PrintTextByPaperWidth", {Gbk("小计 8.80"), 24, 54}),
                  Call("BeginPrint", {0}),
                  Call("PrintBitmapFile", {barcode, 0}),
                  Call("BeginPrint", {7}),
                  Call("PrintTextByPaperWidth", {Gbk("谢谢") + "\r\n" + kFeed, 24, 54}),
                  Call("BeginPrint", {0}),
                  Call("PrintBitmapFile", {Path("ZInvoice.bmp"), 0}),
                  Call("BeginPrint", {7}),
                  Call("PrintBitmapFile", {Path("BranchQrCode.bmp"), 0}),
                  Call("BeginPrint", {7}),
                  Call("PrintTextByPaperWidth", {Feeds(7), 24, 54}),
                  Call("BeginPrint", {0}),
                  Call("BeginPrint", {8}),
              }));
    // The pictures of the chain are used up by the print, while the barcode file stays behind.
    EXPECT_FALSE(Exists("ZInvoice.bmp"));
    EXPECT_FALSE(Exists("BranchQrCode.bmp"));
    EXPECT_TRUE(Exists("BARCode.bmp"));
}

// Checks how many feed lines end the text. For WINTEC_SCALC it takes both the WINTEC_S66 system
// type and extraFeed to get 3; either one alone gives 1. For WINTEC_SCALC_V2 the type
// WINTEC_S66_NEW gives 3 without the flag, and WINTEC_S66 gives 1 even with it.
TEST_F(PosAdPrintTest, FeedLinesAfterTheTextByBrandAndSettings)
{
    // LOGO.bmp is there, but pictures are off: no picture is printed but the barcodes.
    Put("LOGO.bmp");
    struct Case
    {
        const char *brand;
        const char *systemType;
        bool extraFeed;
        //! The last text block before its feed lines.
        std::string head;
        int feeds;
        int bitmaps;
    };
    // YOU_AN does not act on the marker: the four lines go out as one block, with no bitmap.
    const std::string whole = "A\r\nBARCODE\r\n123\r\nB";
    const std::vector<Case> cases = {
        {"iSmart", "", false, "B", 7, 1},
        {"Star_iSmart", "", false, "B", 3, 1},
        {"YOU_AN", "", false, whole, 3, 0},
        {"WINTEC_SCALC", "WINTEC_S66", true, "B", 3, 1},
        {"WINTEC_SCALC", "WINTEC_S66", false, "B", 1, 1},
        {"WINTEC_SCALC", "", true, "B", 1, 1},
        {"WINTEC_SCALC_V2", "WINTEC_S66_NEW", false, "B", 3, 1},
        {"WINTEC_SCALC_V2", "WINTEC_S66", true, "B", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.brand) + " " + c.systemType);
        const char *lib = LibraryOf(c.brand);
        const std::size_t before = Sim(lib)->Calls().size();
        // The devices get the settings through a callback of the fixture, so a change made after
        // their construction still reaches the next print.
        settings.SystemType = c.systemType;
        CannedReport report({"A", "BARCODE", "123", "B"});
        PrintPosAd(c.brand, devices, report, "", false, c.extraFeed);
        const std::vector<VendorCall> all = Sim(lib)->Calls();
        // Both iterators must come from the same vector, hence the local copy of the calls.
        const std::vector<VendorCall> calls(all.begin() + static_cast<long>(before), all.end());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that covers both Wintec brands.
        const bool wintec = std::string(c.brand).rfind("WINTEC", 0) == 0;
        const std::string textCall = wintec ? "PrintText" : "PrintTextByPaperWidth";
        std::vector<VendorCall> texts;
        int bitmaps = 0;
        for (const VendorCall &call : calls) {
            if (call.entry == textCall)
                texts.push_back(call);
            bitmaps += call.entry == "PrintBitmapFile" ? 1 : 0;
        }
        // Calling back() on an empty vector is undefined, so the test stops here if no text was
        // printed.
        ASSERT_FALSE(texts.empty());
        // For the first iSmart row this is "B", a line break and seven feed lines.
        EXPECT_EQ(std::get<std::string>(texts.back().args[0]),
                  c.head + "\r\n" + Feeds(c.feeds));
        EXPECT_EQ(bitmaps, c.bitmaps);
        EXPECT_EQ(calls.back(), wintec ? Call("CutPaper", {0}) : Call("BeginPrint", {8}));
    }
}

TEST_F(PosAdPrintTest, UndoneBitmapsEmptyTextsAndAMarkerOnTheLastLine)
{
    auto sim = Sim("pos_ad_dll.dll");
    // A bitmap answering 0 is not followed by BeginPrint(7).
    sim->Answer("PrintBitmapFile", 0);
    CannedReport withBarcode({"A", "BARCODE", "123", "B"});
    PrintISmartReport(devices, withBarcode, "", true);
    // Pictures are on, but no picture file was put, so the barcode is the only bitmap tried.
    for (const VendorCall &call : sim->Calls())
        EXPECT_NE(call, Call("BeginPrint", {7}));

    // An empty text makes no call at all.
    const std::size_t before = sim->Calls().size();
    CannedReport empty({});
    PrintISmartReport(devices, empty, "", true);
    EXPECT_EQ(sim->Calls().size(), before);
    EXPECT_TRUE(log.Contains("小票无内容"));

    // A marker on the last line is printed as text.
    CannedReport lastLine({"A", "BARCODE"});
    PrintISmartReport(devices, lastLine, "", false);
    const std::vector<VendorCall> calls = sim->Calls();
    // With no line after it the marker has no code to draw, so both lines form one block. The
    // three new calls are the text, BeginPrint(0) and BeginPrint(8).
    EXPECT_EQ(calls[before], Call("PrintTextByPaperWidth", {"A\r\nBARCODE\r\n" + Feeds(7), 24, 54}));
    EXPECT_EQ(calls.size(), before + 3);
}

TEST_F(PosAdPrintTest, ASymbolThatCannotBeMadeEndsThePrint)
{
    // The return type is spelled out because the lambda would otherwise return std::nullptr_t and
    // not a symbol pointer.
    platform::symbols::SetSymbolCreatorForTest([]() -> zint_symbol * { return nullptr; });
    // the freshstar path ends it without logging the symbol's failure
    const std::pair<const char *, bool> brands[] = {{"iSmart", true}, {"Star_iSmart", false}, {"WINTEC_SCALC", true}};
    for (const auto &[brand, logs] : brands) {
        SCOPED_TRACE(brand);
        // The log is shared by all three rounds, so the count is compared with its value before
        // the print.
        const std::size_t logged = log.Count("ZintSymbol初始化失败");
        CannedReport report({"A", "BARCODE", "123", "B"});
        PrintPosAd(brand, devices, report, "", true);
        EXPECT_EQ(log.Count("ZintSymbol初始化失败"), logged + (logs ? 1 : 0));
        // No earlier count is needed here, since each of the three brands prints on a library of
        // its own.
        const std::vector<VendorCall> calls = Sim(LibraryOf(brand))->Calls();
        ASSERT_EQ(calls.size(), 2u) << "the block before the marker only";
        // The block carries no line break or feed at its end, because those belong to the last
        // block, which is never reached.
        EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "A");
    }
}

// Pictures are off in the loop, yet ZInvoice.bmp is printed. WintecFewerFeed lowers the feed after
// it from 8 to 2 lines for WINTEC_SCALC, while WINTEC_SCALC_V2 keeps 8 with the setting on.
TEST_F(PosAdPrintTest, TheWintecChainPrintsTheInvoiceCodeWhateverThePictureFlag)
{
    struct Case
    {
        const char *brand;
        bool fewerFeed;
        int feeds;
    };
    for (const Case &c : std::vector<Case>{{"WINTEC_SCALC", false, 8},
                                           {"WINTEC_SCALC", true, 2},
                                           {"WINTEC_SCALC_V2", true, 8}}) {
        SCOPED_TRACE(std::string(c.brand) + (c.fewerFeed ? " fewer" : ""));
        // Put again in each round because the print before has deleted it.
        Put("ZInvoice.bmp");
        settings.WintecFewerFeed = c.fewerFeed;
        const char *lib = LibraryOf(c.brand);
        const std::size_t before = Sim(lib)->Calls().size();
        CannedReport report({"A"});
        PrintPosAd(c.brand, devices, report, "", false);
        const std::vector<VendorCall> all = Sim(lib)->Calls();
        EXPECT_EQ(std::vector<VendorCall>(all.begin() + static_cast<long>(before), all.end()),
                  (std::vector<VendorCall>{
                      Call("PrintText", {"A\r\n" + kFeed, 0}),
                      Call("BeginPrint"),
                      Call("PrintBitmapFile", {Path("ZInvoice.bmp"), 0}),
                      Call("PrintText", {Feeds(c.feeds), 0}),
                      Call("BeginPrint"),
                      Call("CutPaper", {0}),
                  }));
        EXPECT_FALSE(Exists("ZInvoice.bmp"));
    }

    // Without the invoice code, ZCode.bmp with two feed lines, deleted afterwards.
    auto sim = Sim("wintec_pos_ad_dll.dll");
    // The loop has left no ZInvoice.bmp behind, so the chain goes on to this file. WintecFewerFeed
    // is still true from the last round.
    Put("ZCode.bmp");
    CannedReport report({"A"});
    PrintWintecReport(devices, report, "", true, false);
    const std::vector<VendorCall> calls = sim->Calls();
    // Guards the end() - 4 below, which would otherwise reach before the start of the vector.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<VendorCall>(calls.end() - 4, calls.end()),
              (std::vector<VendorCall>{Call("PrintBitmapFile", {Path("ZCode.bmp"), 0}),
                                       Call("PrintText", {Feeds(2), 0}), Call("BeginPrint"),
                                       Call("CutPaper", {0})}));
    EXPECT_FALSE(Exists("ZCode.bmp"));

    // Picture mode: the receipt picture, then the cut.
    const std::size_t before = sim->Calls().size();
    PrintWintecReport(devices, report, "按图片方式打印", true, false);
    const std::vector<VendorCall> picture = sim->Calls();
    EXPECT_EQ(std::vector<VendorCall>(picture.begin() + static_cast<long>(before), picture.end()),
              (std::vector<VendorCall>{Call("PrintBitmapFile", {Path("pos.1.bmp"), 0}),
                                       Call("CutPaper", {0})}));

    // A raised library error is logged and passed on.
    sim->FailCalls("PrintText", "纸尽");
    // The library's message is appended to the log prefix, and the exception still reaches the
    // caller, who can then tell that the receipt was not printed.
    EXPECT_THROW(PrintWintecReport(devices, report, "", true, false), std::exception);
    EXPECT_TRUE(log.Contains("WintecPrint ERROR纸尽"));
}

TEST_F(PosAdPrintTest, ISmartPictureModeAndTheSystemFolderClear)
{
    const testsupport::TempDir system;
    core::WriteFileAtomically(system / "pos.1.bmp", "x");
    core::WriteFileAtomically(system / "pos.text", "x");
    core::WriteFileAtomically(system / "other.txt", "x");
    // This folder is separate from the program folder, so the pos.1.bmp removed from it is not the
    // one being printed.
    settings.ISmartSystemFolder = system.Path();
    CannedReport report({"A"});
    PrintISmartReport(devices, report, "按图片方式打印", true);
    EXPECT_EQ(Calls("pos_ad_dll.dll"),
              (std::vector<VendorCall>{Call("PrintBitmapFile", {Path("pos.1.bmp"), 0}),
                                       Call("BeginPrint", {7}), Call("BeginPrint", {8})}));
    // The clearing is selective: the two pos files go and a file with another name stays.
    EXPECT_FALSE(std::filesystem::exists(system / "pos.1.bmp"));
    EXPECT_FALSE(std::filesystem::exists(system / "pos.text"));
    EXPECT_TRUE(std::filesystem::exists(system / "other.txt"));
    // Picture mode never asks the report for its text.
    EXPECT_EQ(report.textExports, 0);
}

} // namespace
} // namespace devices::vendortest
