/*
 * Runs the receipt paths of several printer vendors and compares the exact calls that reach each
 * simulated library. A canned report supplies lines or a picture, the path writes them to work
 * files in the test's folder, and the calls then name these files. A library has to be loaded
 * first, and where a port is opened its handle travels through the later calls. One printer is
 * reached through a connector instead, so its command is read back from a loopback server, and
 * another prints from a queue that the test holds back with a gate. Recorded calls pile up within
 * a test, so later steps often skip those made before.
 */
#include "devices/printing/vendor/OtherVendorPrintPaths.h"
#include "support/LoopbackServer.h"
#include "VendorPrintFixture.h"

#include <fstream>
#include <future>
#include <sstream>

namespace devices::vendortest {
namespace {

using namespace std::chrono_literals;

// Opened in binary so that "\r\n" and the blank bytes come back as they were written, without
// line-end translation. A file that does not exist gives an empty string.
std::string ReadWorkFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(VendorPrintTest, ZqJ7PrintsBlocksAroundBarcodesOnTheStartUpHandleAndNoCut)
{
    auto sim = Sim("ZQDeviceSDK.dll");
    // 5 becomes the printer's handle and is the first argument of each call after the connect and
    // init.
    sim->Answer("Prn_Connect", 5);
    ASSERT_TRUE(libraries.LoadZqDeviceSdkDll());
    // The handle comes from this step at start-up. The report only uses it, so the expected calls
    // hold a single Prn_Connect.
    ASSERT_TRUE(libraries.ZqPrinter().ConnectAtStart());
    Put("LOGO.bmp");
    // Both pictures are present, but the first print takes ZInvoice.bmp and deletes it afterwards.
    // That leaves LOGO.bmp for the second print.
    Put("ZInvoice.bmp");
    // A "BARCODE" line is a marker and is not printed: the line after it becomes a barcode, and
    // the lines between barcodes are gathered into one block. So A is printed, then 111 as a
    // barcode, then B, then 222, and the rest goes out as one string "C\r\nD".
    CannedReport report({"A", "BARCODE", "111", "B", "BARCODE", "222", "C", "D"});
    PrintZqJ7Report(devices, report, true);
    EXPECT_EQ(Calls("ZQDeviceSDK.dll"),
              (std::vector<VendorCall>{
                  Call("Prn_Connect", {"LPT1"}),
                  Call("Prn_PrinterInit", {0}),
                  Call("Prn_SetLineSpacing", {5, 0}),
                  Call("Prn_LineFeed", {5, 1}),
                  Call("Prn_PrintString", {5, "A"}),
                  Call("Prn_LineFeed", {5, 2}),
                  Call("Prn_PrintBarcode", {5, "111", 111, 60, 2, 1}),
                  Call("Prn_LineFeed", {5, 3}),
                  Call("Prn_PrintString", {5, "B"}),
                  Call("Prn_LineFeed", {5, 2}),
                  Call("Prn_PrintBarcode", {5, "222", 111, 60, 2, 1}),
                  Call("Prn_LineFeed", {5, 3}),
                  Call("Prn_PrintString", {5, "C\r\nD"}),
                  Call("Prn_LineFeed", {5, 3}),
                  Call("Prn_PrintBMP1B2A", {5, Path("ZInvoice.bmp"), 1}),
                  Call("Prn_LineFeed", {5, 7}),
              }));
    EXPECT_FALSE(Exists("ZInvoice.bmp"));

    // Without markers: two feeds and the whole text; a picture not answering 0 has no feeds.
    sim->Answer("Prn_PrintBMP1B2A", 1);
    // Remembers how many calls were made, so that the comparison below starts with the second
    // print.
    const std::size_t before = sim->Calls().size();
    CannedReport plain({"A", "B"});
    PrintZqJ7Report(devices, plain, true);
    const std::vector<VendorCall> all = sim->Calls();
    EXPECT_EQ(std::vector<VendorCall>(all.begin() + static_cast<long>(before), all.end()),
              (std::vector<VendorCall>{Call("Prn_SetLineSpacing", {5, 0}),
                                       Call("Prn_LineFeed", {5, 2}),
                                       Call("Prn_PrintString", {5, "A\r\nB"}),
                                       Call("Prn_PrintBMP1B2A", {5, Path("LOGO.bmp"), 1})}));
}

TEST_F(VendorPrintTest, AcsA280OpensItsPortOnceForReceiptsAndTheDrawer)
{
    auto sim = Sim("POS_SDK.dll");
    // The open answers 7, which all later calls carry as their handle. Two receipts and the drawer
    // between them share the one open, so the port must stay open after a receipt.
    sim->Answer("POS_Port_OpenA", 7);
    ASSERT_TRUE(libraries.LoadPosSdkDll());
    Put("ZInvoice.bmp");
    Put("LOGO.bmp");
    CannedReport report({"A"});
    // In text mode the receipt file is sent first, then the block of blank lines, and the invoice
    // picture last, after which that picture is deleted. The picture mode below sends just the
    // exported page.
    PrintAcsA280Report(devices, report, "按文本方式打印");
    libraries.PosSdk().OpenAcsA280Drawer();
    PrintAcsA280Report(devices, report, "按图片方式打印");
    const std::string block = JoinBlock(std::vector<std::string>(4, "\r\n     "));
    EXPECT_EQ(Calls("POS_SDK.dll"),
              (std::vector<VendorCall>{
                  Call("POS_Port_OpenA", {"LPT1", 1001, 0, ""}),
                  Call("POS_Output_SendLocalFileA", {7, Path("pos.txt")}),
                  Call("POS_Output_PrintFontStringA", {7, 0, 0, 0, 0, 0, block}),
                  Call("POS_Output_PrintBmpDirectA", {7, Path("ZInvoice.bmp")}),
                  Call("POS_Control_CashDraw", {7, 1, 200, 200}),
                  Call("POS_Output_PrintBmpDirectA", {7, Path("pos.1.bmp")}),
              }));
    EXPECT_FALSE(Exists("ZInvoice.bmp"));
}

TEST_F(VendorPrintTest, BizerbaChoosesTextOrPictureByModeBookCodeAndPrinterCount)
{
    ASSERT_TRUE(libraries.LoadBizOposDll());
    // The expected tail of a text receipt, spelled as bytes because the work file is compared byte
    // by byte.
    const std::string blanks = [] {
        std::string text;
        for (int i = 0; i < 7; ++i)
            text += "\xa1\xa1\r\n";
        return text;
    }();
    struct Case
    {
        const char *winName;
        const char *book;
        const char *mode;
        bool logo;
        std::string picture;
        std::vector<VendorCall> calls;
    };
    // The first three cases share printer name, mode and picture, so the book code decides between
    // them: 10086 prints the picture, 60272 and 4843 the text. The dual printer has entry points
    // of its own and prints the text, the logo and then pos_none.txt. The last case expects no
    // call at all.
    const std::vector<Case> cases = {
        {"BIZERBA", "60272", "", false, "BM",
         {Call("PrintTextFile", {Path("pos.txt"), 1})}},
        {"BIZERBA", "10086", "", true, "BM", {Call("PrintBitmap", {Path("pos.1.bmp")})}},
        {"BIZERBA", "4843", "", false, "BM", {Call("PrintTextFile", {Path("pos.txt"), 1})}},
        {"BIZERBA_2PRINT", "60272", "按文本方式打印", true, "BM",
         {Call("DualPrinterPrintTextFile", {Path("pos.txt"), 1}),
          Call("DualPrinterPrintBitmap", {Path("LOGO.bmp")}),
          Call("DualPrinterPrintTextFile", {Path("pos_none.txt"), 1})}},
        {"BIZERBA", "60272", "按图片方式打印", false, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.winName) + " " + c.book + " " + c.mode);
        // The cases share one folder, so a logo left by the case before has to go first; the
        // second case would otherwise hand its logo to the third.
        std::filesystem::remove(dir / "LOGO.bmp");
        if (c.logo)
            Put("LOGO.bmp");
        settings.WinName = c.winName;
        settings.BookCode = c.book;
        // Marks where this case's calls begin, as the simulated library keeps those of all cases.
        const std::size_t before = Sim("biz_opos_dll.dll")->Calls().size();
        CannedReport report({"A"}, c.picture);
        PrintBizerbaReport(devices, report, c.mode, true);
        const std::vector<VendorCall> all = Sim("biz_opos_dll.dll")->Calls();
        EXPECT_EQ(std::vector<VendorCall>(all.begin() + static_cast<long>(before), all.end()),
                  c.calls);
    }
    // The text receipt without pictures carries the seven ideographic-space lines.
    settings.WinName = "BIZERBA";
    // Set again so that this part does not depend on which case the table ends with.
    settings.BookCode = "60272";
    CannedReport report({"A"});
    PrintBizerbaReport(devices, report, "", false);
    EXPECT_EQ(ReadWorkFile(dir / "pos.txt"), "A\r\n" + blanks);
    // The blanks are also written to a file of their own. With a logo, that file is printed after
    // the picture, so the paper feed comes below the logo and not between it and the text.
    EXPECT_EQ(ReadWorkFile(dir / "pos_none.txt"), blanks);
}

TEST_F(VendorPrintTest, DibalSendsThePrintCommandThroughTheScaleConnector)
{
    // The server has to exist before the options are filled, because its port is what the
    // connector will dial.
    testsupport::LoopbackServer server;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    TDeviceConnectorOptions options;
    options.ProgramDir = dir.Path();
    options.ConnectorPort = server.Port();
    TClientDataModule connector(options, NoPorts(), launcher, sleeper);
    // The print path knows just this sender. It is installed before the connection is made, so the
    // first print finds a sender but no connection and throws.
    devices.SendConnectorCommand = ConnectorCommandSender(connector);

    // Not connected: nothing is sent and the print fails.
    CannedReport report({"A"});
    EXPECT_THROW(PrintDibalReport(devices, report), VendorPrintError);
    EXPECT_TRUE(server.Lines().empty());

    ASSERT_TRUE(connector.ConnectScaleConnector());
    PrintDibalReport(devices, report);
    PrintDibalReport(devices, report);
    // The lines arrive through a socket, so the test asks for them once two are there. The command
    // carries the path of pos.txt and not its text, so the file must still be in place when the
    // connector reads it.
    EXPECT_EQ(server.LinesWhen(2),
              std::vector<std::string>(2, "#LP#" + VendorPath(dir / "pos.txt") + "#"));
    // After two prints the file holds one receipt: each print replaces the content and does not
    // append to it.
    EXPECT_EQ(ReadWorkFile(dir / "pos.txt"), "A\r\n");
}

TEST_F(VendorPrintTest, DigiRm5800PrintsOnTheQueueEachJobOnItsOwnCopy)
{
    auto sim = Sim("digi_pos_ad_dll.dll");
    // The gate holds the first job inside OpenPrinter until the test opens it. The future is
    // shared since each later open waits on it too; once the value is set, those waits return at
    // once.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::mutex lock;
    std::vector<std::string> printed;
    sim->Respond("OpenPrinter", [open](const std::vector<VendorArg> &) -> std::int64_t {
        open.wait();
        return 0;
    });
    // The picture is read while the call runs, because the job deletes its copy afterwards. The
    // lock is needed as this runs on the queue's thread.
    sim->Respond("PrintBitmap", [&](const std::vector<VendorArg> &args) -> std::int64_t {
        std::lock_guard g(lock);
        printed.push_back(ReadWorkFile(std::get<std::string>(args[0])));
        return 0;
    });

    CannedReport first({"A"}, "BM-first");
    CannedReport second({"A"}, "BM-second");
    // Both reports are queued while the printer is blocked. If the jobs shared one work file, the
    // second export would overwrite the first before it was printed, and both prints would show
    // "BM-second1".
    PrintDigiRm5800Report(devices, first, "按图片方式打印");
    PrintDigiRm5800Report(devices, second, "按图片方式打印");
    // Both returned while the first job still waits on the printer.
    EXPECT_TRUE(Calls("digi_pos_ad_dll.dll", {"PrintBitmap", "ClosePrinterEx"}).empty());
    gate.set_value();
    // The calls, the printed contents and the deleted file are complete only once the queue is
    // idle, so nothing is checked before this.
    queue.WaitIdle();
    const std::vector<VendorCall> calls = Calls("digi_pos_ad_dll.dll");
    ASSERT_EQ(calls.size(), 6u);
    const std::vector<std::string> entries = {"OpenPrinter", "PrintBitmap", "ClosePrinterEx",
                                              "OpenPrinter", "PrintBitmap", "ClosePrinterEx"};
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(calls[i].entry, entries[i]);
    EXPECT_EQ(printed, (std::vector<std::string>{"BM-first1", "BM-second1"}));
    EXPECT_FALSE(std::filesystem::exists(std::get<std::string>(calls[1].args[0])))
        << "the job's copy is deleted when it is done";

    // The text job: the header logo, every line and seven blank ones, the close and the cut.
    Put("report/LOGO.bmp");
    CannedReport text({"A", "B"});
    PrintDigiRm5800Report(devices, text, "");
    queue.WaitIdle();
    // The full text job comes to 13 calls: open, logo, two lines, seven blanks, close and cut. The
    // cut follows the close.
    std::vector<VendorCall> expected = {Call("OpenPrinter"),
                                        Call("PrintBitmap", {Path("report/LOGO.bmp")}),
                                        Call("PrintText", {"A", 9}), Call("PrintText", {"B", 9})};
    for (int i = 0; i < 7; ++i)
        expected.push_back(Call("PrintText", {"  ", 9}));
    expected.push_back(Call("ClosePrinterEx"));
    expected.push_back(Call("CutPaper"));
    const std::vector<VendorCall> all = sim->Calls();
    // The first six calls belong to the two picture jobs.
    EXPECT_EQ(std::vector<VendorCall>(all.begin() + 6, all.end()), expected);

    // DIGI_RM5900 prints on the calling thread, without the logo and the cut.
    PrintDigiRm5900Report(devices, text, "");
    // Read without waiting for the queue: this print has made all its calls by the time it
    // returns.
    const std::vector<VendorCall> now = sim->Calls();
    // Index 1 is the logo and the last entry is the cut. Without them 11 of the 13 calls remain,
    // from the open to the close.
    expected.erase(expected.begin() + 1);
    expected.pop_back();
    EXPECT_EQ(std::vector<VendorCall>(now.begin() + static_cast<long>(all.size()), now.end()),
              expected);
}

} // namespace
} // namespace devices::vendortest
