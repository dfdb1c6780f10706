#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "devices/printing/BrandDispatch.h"
#include "devices/printing/PortReceipts.h"
#include "platform/printing/RecordingSpooler.h"
#include "support/DeviceFakes.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>
#include <sstream>

namespace devices {
namespace {

using namespace std::chrono_literals;

std::string ReadPortOutput(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

//! A report whose text export is the given lines (written to pos.txt as the real export does).
class LinesReport final : public platform::printing::IPrintableReport
{
public:
    explicit LinesReport(std::vector<std::string> lines)
        : m_lines(std::move(lines))
    {}
    std::vector<std::string> ExportTextLines(const std::filesystem::path &path) override
    {
        ++exports;
        std::string text;
        for (const std::string &line : m_lines)
            text += line + "\r\n";
        core::WriteFileAtomically(path, text);
        return m_lines;
    }
    bool ExportPicture(const std::filesystem::path &) override { return false; }
    int Copies() const override { return 1; }
    platform::printing::ReportPageSettings PageSettings() const override { return {}; }
    int exports = 0;

private:
    std::vector<std::string> m_lines;
};

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("L" + std::to_string(i));
    return lines;
}

std::string Joined(const std::vector<std::string> &lines)
{
    std::string bytes;
    for (const std::string &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

const std::string kFeed = "\r\n  \r\n";

class PortReceiptsTest : public ::testing::Test
{
protected:
    PortReceiptsTest()
    {
        core::WriteFileAtomically(dir / "lp0", "");
        printer.WinName = "COM1";
        printer.BaudRate = 9600;
    }

    platform::PortMap Ports() const
    {
        return platform::PortMap({{"COM1", pty.Near().string()},
                                  {"COM7", (dir / "missing-tty").string()},
                                  {"LPT1", (dir / "lp0").string()},
                                  {"LPT2", "cups:Receipt"}});
    }

    std::string ReadPrinted(std::size_t count) { return pty.FarRead(count, 3000ms); }

    testsupport::TempDir dir;
    testsupport::PtyPair pty;
    testsupport::RecordingSleeper sleeper;
    testsupport::LogCapture log;
    platform::RecordingSpooler spooler{{"Receipt"}};
    TReceiptPrinterSerial serial{Ports()};
    ReceiptPrintQueue queue;
    std::vector<std::string> shown;
    std::mutex shownLock;
    bool trace = false;
    PortPrintDevices devices{serial,
                             Ports(),
                             &spooler,
                             sleeper,
                             queue,
                             dir.Path(),
                             [this](const std::string &m) {
                                 std::lock_guard g(shownLock);
                                 shown.push_back(m);
                             },
                             [this] { return trace; }};
    config::TPrinter printer;
};

TEST_F(PortReceiptsTest, SerialReceiptWithBarcodeAndCutGoesOutInOneWrite)
{
    ASSERT_TRUE(pty.Ok());
    const std::string name = core::Utf8ToGbk("测试商店");
    LinesReport report({"TM-T81", name, "BARCODE", "6901234567892", "TOTAL 12.50"});
    PrintComReport(devices, printer, report);
    queue.WaitIdle();

    const std::string expected = name + "\r\n" + std::string("\x1d\x77\x02\r\n", 5)
                                 + std::string("\x1d\x68\x64\r\n", 5)
                                 + std::string("\x1d\x48\x02\r\n", 5)
                                 + std::string("\x1d\x6b\x49\x0f{A", 6) + "6901234567892\r\n"
                                 + "TOTAL 12.50\r\n" + kFeed + kFeed + kFeed + kFeed
                                 + std::string("\x1b\x6d\r\n", 4);
    EXPECT_EQ(ReadPrinted(expected.size()), expected);
    EXPECT_EQ(ReadPortOutput(dir / "pos.txt").substr(0, 8), "TM-T81\r\n");
    EXPECT_EQ(sleeper.Pauses().size(), 0u) << "one write, no chunk pause";
    EXPECT_TRUE(log.Contains("打印任务已发生至COM口"));
    EXPECT_TRUE(serial.TryLock().owns_lock()) << "the printer is free again";
}

TEST_F(PortReceiptsTest, ChunksPausesAndTheFeedOfTwentyLineReceipts)
{
    ASSERT_TRUE(pty.Ok());
    struct Case
    {
        int lines, pageSize, cacheTime;
        std::size_t chunks;
        std::chrono::milliseconds pause;
        bool extraFeed;
    };
    const Case cases[] = {
        {40, 20, 300, 2, 300ms, true},   // a multiple of 20 gets one more feed line
        {41, 20, 300, 2, 300ms, false},  // one line more does not
        {45, 5, 100, 4, 300ms, false},   // PageSize 5 sends 10 lines, the pause is at least 300
        {45, 50, 1000, 2, 1000ms, false} // PageSize 50 sends 20 lines
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, page size " << c.pageSize);
        config::TPrinter p = printer;
        p.PageSize = c.pageSize;
        p.CacheTime = c.cacheTime;
        testsupport::RecordingSleeper pauses;
        PortPrintDevices local = devices;
        PortPrintDevices withPauses{serial, Ports(), &spooler, pauses, queue, dir.Path(),
                                    local.ShowFailure, local.PrintTrace};
        TCOMPrintThread job(withPauses, p, {Numbered(c.lines), ReceiptCut::YjyT81});
        job.Run();
        std::string expected = Joined(Numbered(c.lines));
        if (c.extraFeed)
            expected += kFeed;
        expected += kFeed + kFeed + std::string("\x1d\x56\x01\r\n", 5);
        EXPECT_EQ(ReadPrinted(expected.size()), expected);
        EXPECT_EQ(pauses.Pauses(), std::vector<std::chrono::milliseconds>(c.chunks, c.pause));
    }
}

TEST(BarcodeCommands, WidthHeightAndCodeSetByPathAndLength)
{
    const std::string v14(14, '1'), v15(15, '1');
    struct Case
    {
        std::string value;
        BarcodePath path;
        bool noCodeSet;
        std::string width, height, symbolHead;
    };
    const Case cases[] = {
        {v14, BarcodePath::Com, false, "\x1d\x77\x02", "\x1d\x68\x64", "\x1d\x6b\x49\x10{A"},
        {v15, BarcodePath::Com, false, "\x1d\x77\x01", "\x1d\x68\x96", "\x1d\x6b\x49\x11{A"},
        {v15, BarcodePath::Lpt, false, "\x1d\x77\x02", "\x1d\x68\x64", "\x1d\x6b\x49\x11{A"},
        {v15, BarcodePath::Com, true, "\x1d\x77\x02", "\x1d\x68\x64", "\x1d\x6b\x49\x0f"},
    };
    for (const Case &c : cases) {
        const auto lines = BarcodeCommandLines(c.value, c.path, c.noCodeSet);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], c.width);
        EXPECT_EQ(lines[1], c.height);
        EXPECT_EQ(lines[2], "\x1d\x48\x02");
        EXPECT_EQ(lines[3], c.symbolHead + c.value);
    }

    // The no-code-set marker, and a marker on the last line that stays.
    ComReceipt r = PrepareComReceipt({"YJY-T81", "BARCODE_NK", "123", "BARCODE"});
    EXPECT_EQ(r.cut, ReceiptCut::YjyT81);
    ASSERT_EQ(r.lines.size(), 7u);
    EXPECT_EQ(r.lines[3], std::string("\x1d\x6b\x49\x03", 4) + "123");
    EXPECT_EQ(r.lines[4], "BARCODE");
    EXPECT_EQ(PrepareComReceipt({"A"}).cut, ReceiptCut::None);
}

TEST_F(PortReceiptsTest, ReceiptsPrintOneAfterTheOtherAndABusyPortDropsTheJob)
{
    ASSERT_TRUE(pty.Ok());
    // Two receipts handed over at once come out whole, in order.
    LinesReport first(Numbered(25)), second({"SECOND"});
    PrintComReport(devices, printer, first);
    PrintComReport(devices, printer, second);
    queue.WaitIdle();
    const std::string expected = Joined(Numbered(25)) + kFeed + kFeed + "SECOND\r\n" + kFeed
                                 + kFeed;
    EXPECT_EQ(ReadPrinted(expected.size()), expected);

    // The drawer holds the port: the job waits five times and is dropped, noticed.
    {
        std::promise<void> taken, release;
        std::thread drawer([&] {
            auto held = serial.Lock();
            taken.set_value();
            release.get_future().wait();
        });
        taken.get_future().wait();
        TCOMPrintThread job(devices, printer, {{"X"}, ReceiptCut::None});
        job.Run();
        release.set_value();
        drawer.join();
    }
    EXPECT_EQ(log.Count("任务打印中，等待500毫秒"), 5u);
    EXPECT_TRUE(log.Contains("任务打印停止等待，放弃本次打印任务"));
    // One chunk pause of the 27-line receipt, then the five waits.
    EXPECT_EQ(sleeper.Pauses(), (std::vector<std::chrono::milliseconds>{300ms, 500ms, 500ms,
                                                                         500ms, 500ms, 500ms}));
    EXPECT_EQ(pty.FarReadFor(200ms), "");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "小票打印失败[任务打印停止等待，放弃本次打印任务]");
}

TEST_F(PortReceiptsTest, AFailedSerialWriteIsLoggedShownAndFreesThePrinter)
{
    config::TPrinter broken = printer;
    broken.WinName = "COM7"; // mapped to a device that does not exist
    TReceiptPrinterSerial otherSerial{Ports()};
    PortPrintDevices d{otherSerial, Ports(),    &spooler,          sleeper,
                       queue,       dir.Path(), devices.ShowFailure, devices.PrintTrace};
    TCOMPrintThread(d, broken, {{"X"}, ReceiptCut::None}).Run();
    EXPECT_TRUE(log.Contains("打印失败"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("小票打印失败[", 0), 0u);
    EXPECT_TRUE(otherSerial.TryLock().owns_lock());

    // An export that fails prints nothing and says why.
    class Failing final : public platform::printing::IPrintableReport
    {
        std::vector<std::string> ExportTextLines(const std::filesystem::path &) override
        {
            throw std::runtime_error("磁盘已满");
        }
        bool ExportPicture(const std::filesystem::path &) override { return false; }
        int Copies() const override { return 1; }
        platform::printing::ReportPageSettings PageSettings() const override { return {}; }
    } failing;
    PrintComReport(devices, printer, failing);
    queue.WaitIdle();
    EXPECT_TRUE(log.Contains("pos.txt打印文件生成失败磁盘已满"));
}

TEST_F(PortReceiptsTest, ParallelReceiptOnTheDeviceFileAndOnARawQueue)
{
    const std::string gbk = core::Utf8ToGbk("合计：12.50元");
    printer.WinName = "LPT1";
    trace = true;
    LinesReport report({"SHOP", gbk, "BARCODE", std::string(15, '7')});
    ResetLptTextExport();
    PrintLptReport(devices, printer, report);
    queue.WaitIdle();
    const std::string fs0("\x1c\x21\x00", 3);
    const std::string expected = std::string("\x1b\x40\r\n", 4) + fs0 + "SHOP\r\n" + fs0 + gbk
                                 + "\r\n" + fs0 + "\x1d\x77\x02\r\n" + fs0 + "\x1d\x68\x64\r\n"
                                 + fs0 + "\x1d\x48\x02\r\n" + fs0 + "\x1d\x6b\x49\x11{A"
                                 + std::string(15, '7') + "\r\n" + fs0 + "\r\n  \r\n" + fs0
                                 + "\r\n  \r\n";
    EXPECT_EQ(ReadPortOutput(dir / "lp0"), expected);
    for (const char *line : {"开始创建DOSFrxexpTXT", "AfrxReport导出DOSFrxexpTXT", "完成加载DOSStrs",
                             "生成LPT口打印文件", "开始LPT打印单据;", "完成LPT打印单据;"})
        EXPECT_TRUE(log.Contains(line)) << line;

    // The export is made once; after a reset the next LPT receipt makes it anew.
    const auto made = [this] {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = log.Text().find("开始创建DOSFrxexpTXT", at)) != std::string::npos; ++at)
            ++n;
        return n;
    };
    EXPECT_EQ(made(), 1u);
    printer.WinName = "LPT2";
    PrintLptReport(devices, printer, report);
    queue.WaitIdle();
    EXPECT_EQ(made(), 1u);
    ASSERT_EQ(spooler.Jobs().size(), 1u);
    ResetLptTextExport();
    PrintLptReport(devices, printer, report);
    queue.WaitIdle();
    EXPECT_EQ(made(), 2u);
    ASSERT_EQ(spooler.Jobs().size(), 2u);
    EXPECT_EQ(spooler.Jobs()[0].queue, "Receipt");
    EXPECT_EQ(spooler.Jobs()[0].bytes, expected);

    // A port without a device is an error, never a new file.
    printer.WinName = "LPT3";
    PrintLptReport(devices, printer, report);
    queue.WaitIdle();
    EXPECT_TRUE(log.Contains("LPT打印错误:"));
    EXPECT_FALSE(std::filesystem::exists("LPT3"));
}

TEST_F(PortReceiptsTest, BrandDispatchByWholeKeysThenPortNames)
{
    struct Case
    {
        std::string name;
        BrandRoute route;
        const char *operation;
    };
    const Case cases[] = {
        {"iSmart", BrandRoute::Vendor, "PrintISmartReport"},
        {"Star_iSmart", BrandRoute::Vendor, "PrintStarISmartReport"},
        {"ismart", BrandRoute::SystemPrinter, nullptr},
        {"BIZERBA_2PRINT", BrandRoute::Vendor, "PrintBizerbaReport"},
        {"DIBAL CS-1000", BrandRoute::Vendor, "PrintDibalReport"},
        {"My COM Printer", BrandRoute::Com, nullptr},
        {"COM3", BrandRoute::Com, nullptr},
        {"LPT1", BrandRoute::Lpt, nullptr},
        {"com1", BrandRoute::SystemPrinter, nullptr},
        {"HP LaserJet", BrandRoute::SystemPrinter, nullptr},
    };
    for (const Case &c : cases) {
        const BrandRow *row = nullptr;
        EXPECT_EQ(ReceiptRoute(c.name, &row), c.route) << c.name;
        if (c.operation) {
            ASSERT_NE(row, nullptr);
            EXPECT_STREQ(row->operation, c.operation);
        }
    }
    EXPECT_STREQ(ReceiptBrandRows()[11].key, "BIZERBA_2PRINT");

    TBrandPrintDispatch dispatch(devices, [this] { return printer; });
    LinesReport report({"LINE"});
    for (const char *mode : {"按文本方式打印", "按图片方式打印"})
        EXPECT_TRUE(dispatch.PrintReportByBrand("DIBAL CS-1000", report, mode, true, false));
    EXPECT_TRUE(log.Contains("DIBAL CS-1000"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "小票打印失败[打印库不可用]");
    EXPECT_FALSE(dispatch.PrintReportByBrand("HP LaserJet", report, "", true, false));
    EXPECT_EQ(report.exports, 0);

    // Labels: the five keys only, whatever the receipt brand is.
    for (const char *label : {"iSmart", "BIZERBA", "BIZERBA_2PRINT", "WINTEC_SCALC",
                              "WINTEC_SCALC_V2"})
        EXPECT_TRUE(dispatch.PrintLabelByBrand(label, report, 1)) << label;
    for (const char *label : {"DIBAL CS-1000", "ZQ_J7", "Label 58", "COM3"})
        EXPECT_FALSE(dispatch.PrintLabelByBrand(label, report, 1)) << label;

    // The LPT row logs its trace lines.
    trace = true;
    EXPECT_TRUE(dispatch.PrintReportByBrand("LPT1", report, "", true, false));
    queue.WaitIdle();
    EXPECT_TRUE(log.Contains("开始LPT口打印"));
    EXPECT_TRUE(log.Contains("完成LPT口打印"));
}

} // namespace
} // namespace devices
