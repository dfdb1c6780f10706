/*
 * Checks label and receipt printing chosen by brand name, and the switch of a label printer
 * between its modes. The dispatch takes the brand, loads the vendor library on demand, has the
 * report exported to a work file and passes that file to the library, whose simulated form records
 * the calls. A true result means that the brand was handled, even when the print failed; false
 * means that no label path exists for it. Failures of a handled brand end up in the shown messages
 * and the log. The mode switch is called directly and reports its failures by throwing.
 */
#include "devices/printing/BrandDispatch.h"
#include "devices/printing/vendor/LabelPaths.h"
#include "VendorPrintFixture.h"

namespace devices::vendortest {
namespace {

//! The dispatch over the fixture's vendor devices, with the failure messages it shows.
class VendorDispatchTest : public VendorPrintTest
{
protected:
    // Filled by the message callback below, which takes shownLock because a print job may report
    // from another thread.
    std::vector<std::string> shown;
    std::mutex shownLock;
    testsupport::RecordingSleeper sleeper;
    TReceiptPrinterSerial serial{NoPorts()};
    // Built from serial and sleeper and used by dispatch, so the declaration order of these
    // members must stay: members are initialised from top to bottom.
    PortPrintDevices ports{serial,
                           NoPorts(),
                           nullptr,
                           sleeper,
                           queue,
                           dir.Path(),
                           [this](const std::string &m) {
                               std::lock_guard g(shownLock);
                               shown.push_back(m);
                           },
                           {}};
    TBrandPrintDispatch dispatch{ports, [] { return config::TPrinter(); }, &devices};
};

TEST_F(VendorDispatchTest, Tp806PrintsEachCopyWithAFormFeedAndRetriesAFailedCreate)
{
    auto esc = Sim("ESC_SDK.dll");
    // The code 3 reappears in the log and in the shown message. The dispatch still returns true,
    // as the brand was recognised.
    esc->Answer("PrinterCreator", 3);
    CannedReport label({}, "BM-label");
    // ESC_SDK.dll is loaded on demand; the failed create prints nothing and is shown.
    EXPECT_TRUE(dispatch.PrintLabelByBrand("WINTEC_SCALC_V2", label, 3));
    EXPECT_TRUE(log.Contains("ERROR CREATE:3"));
    // The printer is created before the picture is exported, so a failed create costs no export.
    EXPECT_EQ(label.pictureExports, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "小票打印失败[ERROR CREATE:3]");

    // The next label tries again; the port fails to open once, then opens.
    esc->Answer("PrinterCreator", 0);
    // The second label creates the printer successfully but cannot open the port. The third keeps
    // the created printer and repeats just the open, which is why two PrinterCreator calls are
    // counted for three labels.
    esc->Answer("PortOpen", 1);
    EXPECT_TRUE(dispatch.PrintLabelByBrand("WINTEC_SCALC", label, 3));
    EXPECT_TRUE(log.Contains("ERROR OPEN"));
    esc->Answer("PortOpen", 0);
    EXPECT_TRUE(dispatch.PrintLabelByBrand("WINTEC_SCALC", label, 3));
    // Three copies share one exported picture; the label whose port did not open exported none.
    EXPECT_EQ(label.pictureExports, 1);

    // The first PortOpen is the failed one, the second belongs to the label that printed. Each
    // copy is then an image followed by a form feed of length 1, sent per copy so that every label
    // is ejected by itself.
    std::vector<VendorCall> expected = {Call("PortOpen", {0, "USB"}), Call("PortOpen", {0, "USB"})};
    for (int i = 0; i < 3; ++i) {
        expected.push_back(Call("PrintImage", {0, Path("pos.1.bmp")}));
        expected.push_back(Call("DirectIO", {0, "\x0c", 1, 0, 0, 0}));
    }
    EXPECT_EQ(Calls("ESC_SDK.dll", {"PortOpen", "PrintImage", "DirectIO"}), expected);
    EXPECT_EQ(Calls("ESC_SDK.dll", {"PrinterCreator"}).size(), 2u);
    // The three Start lines are the three copies of the last label; the two failed labels never
    // got as far as printing an image.
    EXPECT_EQ(log.Count("Start WintecPrinterPrintImageOnLabel"), 3u);
    EXPECT_EQ(log.Count("End WintecPrinterPrintImageOnLabel : 0"), 3u);
    EXPECT_EQ(shown.size(), 2u) << "the create and the open that failed";
}

TEST_F(VendorDispatchTest, LabelBrandsBizerbaLogLinesAndISmartIgnoresCopies)
{
    ASSERT_TRUE(libraries.LoadBizOposDll());
    auto biz = Sim("biz_opos_dll.dll");
    CannedReport label({}, "BM-label");
    struct Case
    {
        const char *brand;
        std::int64_t result;
        const char *entry;
        const char *name;
    };
    for (const Case &c : std::vector<Case>{
             {"BIZERBA", 0, "PrintImageOnLabel", "BizPrintImageOnLabel"},
             {"BIZERBA", 5, "PrintImageOnLabel", "BizPrintImageOnLabel"},
             {"BIZERBA_2PRINT", 6, "DualPrinterPrintImageOnLabel",
              "BizDualPrinterPrintImageOnLabel"}}) {
        SCOPED_TRACE(std::string(c.brand) + " " + std::to_string(c.result));
        // The device settings carry the printer name as well as the dispatch argument, so both are
        // set to the same brand for each case.
        settings.WinName = c.brand;
        biz->Answer(c.entry, c.result);
        // The log keeps the lines of earlier cases, so the count before the print is the base. The
        // result 0 adds one line with this text, while 5 and 6 add two.
        const std::size_t errors = log.Count(std::string(c.name) + " : ");
        EXPECT_TRUE(dispatch.PrintLabelByBrand(c.brand, label, 2));
        EXPECT_EQ(biz->Calls().back(), Call(c.entry, {Path("pos.1.bmp")}));
        EXPECT_TRUE(log.Contains(std::string("Start ") + c.name));
        EXPECT_TRUE(log.Contains("End " + std::string(c.name) + " : " + std::to_string(c.result)));
        // "name : r" appears in the End line; the error line adds one more for a non-zero r.
        EXPECT_EQ(log.Count(std::string(c.name) + " : "), errors + (c.result != 0 ? 2 : 1));
    }

    auto ismart = Sim("pos_ad_dll.dll");
    ismart->Answer("PrintBitmapFile", 240);
    // Three copies are asked for, but the bitmap is sent once and printing is begun once.
    EXPECT_TRUE(dispatch.PrintLabelByBrand("iSmart", label, 3));
    EXPECT_EQ(ismart->Calls(), (std::vector<VendorCall>{Call("PrintBitmapFile", {Path("pos.1.bmp"), 0}),
                                                        Call("BeginPrint", {7})}));
    // These names have no label path. The false result leaves the decision to the caller, and no
    // message is shown.
    for (const char *other : {"DIBAL CS-1000", "ZQ_J7", "Label 58"})
        EXPECT_FALSE(dispatch.PrintLabelByBrand(other, label, 1)) << other;
    // This also covers the results 5 and 6 above: a non-zero answer to a label print is logged,
    // but the user sees no message.
    EXPECT_TRUE(shown.empty());
}

TEST_F(VendorDispatchTest, AnAbsentLibraryOrConnectorIsShownAndCountsAsHandled)
{
    // No backend is registered here, so every library is absent. The devices built over it get no
    // connector sender either, while the fixture's ports are kept, so failures still land in
    // shown.
    DeviceBackendRegistry absent;
    VendorLibraryRegistry none(dir.Path(), absent, nullptr);
    VendorPrintDevices noDevices{none, dir.Path(), queue, [this] { return settings; }, {}};
    TBrandPrintDispatch bare(ports, [] { return config::TPrinter(); }, &noDevices);
    CannedReport report({"A"});
    struct Case
    {
        const char *brand;
        const char *library;
    };
    for (const Case &c : std::vector<Case>{{"iSmart", "pos_ad_dll.dll"},
                                           {"WINTEC_SCALC", "wintec_pos_ad_dll.dll"},
                                           {"ACS-A280", "POS_SDK.dll"},
                                           {"DIGI_RM5800", "digi_pos_ad_dll.dll"},
                                           {"DIBAL CS-1000", "ScaleConnector"}}) {
        SCOPED_TRACE(c.brand);
        // Cleared for each brand, so that the size check below proves exactly one message per
        // failed print.
        shown.clear();
        EXPECT_TRUE(bare.PrintReportByBrand(c.brand, report, "", true, false));
        ASSERT_EQ(shown.size(), 1u);
        // rfind with position 0 can match at the start only, so a result of 0 means that the
        // message begins with this text.
        EXPECT_EQ(shown[0].rfind("小票打印失败[", 0), 0u);
        EXPECT_TRUE(log.Contains(std::string("打印机[") + c.brand + "]打印失败"));
        EXPECT_TRUE(log.Contains(c.library));
    }
    // The loop leaves the message of its last brand behind, the one that needs the connector and
    // not a library.
    EXPECT_EQ(shown[0], "小票打印失败[称连接程序未连接]");
    shown.clear();
    EXPECT_TRUE(bare.PrintLabelByBrand("BIZERBA", report, 1));
    EXPECT_EQ(shown, std::vector<std::string>{"小票打印失败[biz_opos_dll.dll不存在！]"});
    // Only DIBAL exported its text before it found no connector.
    EXPECT_EQ(report.textExports, 1);
    EXPECT_EQ(report.pictureExports, 0);
}

} // namespace
} // namespace devices::vendortest

namespace devices::vendortest {
namespace {

TEST_F(VendorPrintTest, BizerbaPrinterFollowsTheBarcodeScaleModeAndItsLayoutFile)
{
    // Not loaded: a failure naming the library, no call made.
    EXPECT_THROW(SwitchBizerbaPrinterMode(libraries, dir.Path(), true), VendorPrintError);
    ASSERT_TRUE(libraries.LoadBizOposDll());
    auto biz = Sim("biz_opos_dll.dll");
    // Comparisons are limited to the three mode entries, so other calls to the library, such as
    // those of loading, do not matter.
    const std::set<std::string, std::less<>> modeCalls{"SetPrinterMode", "SetPaperType", "SetLabelLayout"};

    // A non-zero answer is logged and the switch goes on; unlike the exception at the end of the
    // test, it does not fail the call.
    biz->Answer("SetPaperType", 3);
    SwitchBizerbaPrinterMode(libraries, dir.Path(), true);
    EXPECT_EQ(Calls("biz_opos_dll.dll", modeCalls),
              (std::vector<VendorCall>{Call("SetPrinterMode", {2}), Call("SetPaperType", {2})}))
        << "without report/ImgLabelLayout.xml no layout is set";
    EXPECT_TRUE(log.Contains("BizSetPrinterMode(2): 0"));
    EXPECT_TRUE(log.Contains("BizSetPaperType(2): 3"));

    // The layout file is looked for at each switch, so adding it takes effect without loading the
    // library again.
    Put("report/ImgLabelLayout.xml", "<Layout/>");
    SwitchBizerbaPrinterMode(libraries, dir.Path(), true);
    SwitchBizerbaPrinterMode(libraries, dir.Path(), false);
    // The list covers all three switches, its first pair being the one made before the file
    // existed. true sends 2 to both mode and paper type, followed by the layout; false sends 1 to
    // both and no layout, although the file is there.
    EXPECT_EQ(Calls("biz_opos_dll.dll", modeCalls),
              (std::vector<VendorCall>{Call("SetPrinterMode", {2}), Call("SetPaperType", {2}),
                                       Call("SetPrinterMode", {2}), Call("SetPaperType", {2}),
                                       Call("SetLabelLayout", {Path("report/ImgLabelLayout.xml")}),
                                       Call("SetPrinterMode", {1}), Call("SetPaperType", {1})}));
    EXPECT_TRUE(log.Contains("BizSetLabelLayout : 0"));
    EXPECT_TRUE(log.Contains("BizSetPrinterMode(1): 0"));

    // An exception raised by the library call itself gets through to the caller, so callers have
    // to expect this besides the failure for a library that is not loaded.
    biz->FailCalls("SetPaperType", "设备未连接");
    EXPECT_THROW(SwitchBizerbaPrinterMode(libraries, dir.Path(), false), core::Exception);
}

} // namespace
} // namespace devices::vendortest
