// The receipt entries: whether and where the checkout receipt prints, its picture files, the
// built-in receipt's text, and the way to a COM printer through the real dispatch.
#include "ReceiptTestSupport.h"
#include "UiTestApp.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "devices/printing/BrandDispatch.h"
#include "reports/engine/PictureExport.h"
#include "reports/receipt/RetailPosOrderReceipt.h"
#include "support/DeviceFakes.h"
#include "support/PtyPair.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace receipttest;
using namespace std::chrono_literals;

// Receipt lines are GBK bytes, while the literals in these tests are UTF-8, so each line is
// converted before it is compared. The newline after each line lets an expectation pin a line's
// end or two neighbouring lines.
std::string Utf8Lines(const std::vector<std::string> &gbkLines)
{
    std::string text;
    for (const std::string &line : gbkLines)
        text += core::GbkToUtf8(line) + "\n";
    return text;
}

// Binary mode keeps the "\r\n" pairs and the GBK bytes as they are on disk. A file that cannot be
// opened gives an empty string, not an error, so a caller that needs the file must check for that.
std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

//! The orders whose WeChat shopping receipt the printing asked for.
class ReceiptPrintedOrders final : public platform::printing::IReceiptPrintedHook
{
public:
    // Appends one entry per call and keeps duplicates, so a test can check how often an order was
    // posted as well as which one.
    void WechatReceiptPrinted(const model::TPosOrder &order) override { Orders.push_back(order.OrderNo); }
    std::vector<std::string> Orders;
};

// Joins the GoogleTest fixture with the shared receipt fakes. The tests change the fakes' public
// settings (branch, tenant lists, printer name) between prints of one order, so a setting stays in
// force until the same test changes it back.
class ReceiptPrintTest : public ::testing::Test, public ReceiptFixture
{
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        // Printer names in this list are taken by the fake dispatch and end up in dispatch.calls.
        // A name outside it, such as "HP LaserJet", goes to env.systemPrint instead.
        dispatch.brands = {"Receipt58", "CardPrinter", "iSmart", "WINTEC_SCALC"};
    }

    //! A settled order: a sale line, a present line, a return line, cash and WeChat Pay.
    std::unique_ptr<model::TPosOrder> SettledOrder(const std::string &orderNo = "00070001")
    {
        lookups.AddItem(1, "苹果", "6900000000011");
        lookups.AddItem(2, "购物袋", "6900000000028");
        lookups.AddItem(3, "牛奶", "6900000000035");
        auto order = MakeOrder(orderNo);
        // Two at 4.50 instead of 5.00 give the 9.00/1.00 of the printed row. The sixth value is
        // the line's state: 1 prints as a sale, 2 as a present and 4 as a return.
        AddLine(*order, {1, "苹果", 2, 4.50, 5.00, 1, "商品项目", 1.00, true});
        AddLine(*order, {2, "购物袋", 1, 0, 3.00, 2});
        AddLine(*order, {3, "牛奶", 1, -6.00, 6.00, 4});
        // The total follows from the lines: 9.00 for the apples, 0 for the present and -6.00 for
        // the return make 3.00. Change a line and this sum, the payments and the change below must
        // follow.
        order->OrderTotalMoney = 3.00;
        order->OrderPaymentMoney = 3.00;
        // Cash covers 1.00 of the order but 5.00 was handed over, hence the change of 4.00. With
        // the 2.00 of WeChat Pay the receipt shows 7.00 received against 3.00 due.
        AddPayment(*order, "现金", 1.00, 5.00);
        AddPayment(*order, "微信支付", 2.00);
        order->OrderChange = 4.00;
        return order;
    }

    // Adds the comparison's result, 0 or 1, for each recorded call. Full and short receipts go to
    // different printers, so the printer's name tells them apart.
    std::size_t CallsOn(const std::string &printer) const
    {
        std::size_t n = 0;
        for (const auto &call : dispatch.calls)
            n += call.printerName == printer;
        return n;
    }

    // Puts the print state back between two prints of one test. The picture file is removed so
    // that finding it later proves the latest print wrote it. The log, the shown failures and the
    // settings are not touched.
    void Reset()
    {
        dispatch.calls.clear();
        reports::ResetReportPrintSwitches();
        std::filesystem::remove(folder / "ZTicket.bmp");
    }

    // Collects over the whole test and is not emptied by Reset(), so a message found at the end
    // may come from any print before it.
    testsupport::LogCapture log;
};

TEST_F(ReceiptPrintTest, BranchFlagsDecideBetweenNoPaperTheShortReceiptAndTheFullOne)
{
    // A reference into the lookups, so the flags set in the loop are the ones the printing reads.
    model::TBranch &branch = *lookups.branches[7];
    auto order = SettledOrder();

    // The flags go into the branch and the order before the print. The last two members are the
    // calls expected on "Receipt58" for the full receipt and on "CardPrinter" for the short one.
    struct Case
    {
        const char *what;
        bool electronic, noPaper, cardOnly, qr, reprint, skip;
        std::string customerId;
        std::size_t receipts, shortReceipts;
    };
    // Rows one and two differ only in the reprint flag, which brings the paper back. Rows three
    // and four differ only in the customer id: with members only, an empty id still gets paper. In
    // the last three rows the code replaces the full receipt by the short one, unless the order is
    // a reprint or the skip argument is set.
    const Case cases[] = {
        {"WeChat-paid, no paper", true, true, false, false, false, false, "", 0, 0},
        {"the same reprinted", true, true, false, false, true, false, "", 1, 0},
        {"member order, members only", true, true, true, false, false, false, "C1", 0, 0},
        {"walk-in order, members only", true, true, true, false, false, false, "", 1, 0},
        {"electronic receipt code", false, false, false, true, false, false, "", 0, 1},
        {"electronic receipt code, refund", false, false, false, true, false, true, "", 1, 0},
        {"electronic receipt code, reprint", false, false, false, true, true, false, "", 1, 0},
    };
    ReceiptPrintedOrders printed;
    receiptEnv.receiptPrinted = &printed;
    std::size_t electronicCases = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Counts the rows with electronic tickets on, the first four here. The hook must then hold
        // the order number four times, including for the rows that print no paper.
        electronicCases += c.electronic;
        branch.EnableElectronicTicket = c.electronic;
        branch.NoPrintPaperTicket = c.noPaper;
        branch.NoPrintPaperTicketCardOnly = c.cardOnly;
        branch.PrintElectronicTicketQrcode = c.qr;
        order->OrderRePrintFlag = c.reprint;
        order->CustomerId = c.customerId;
        order->CustomerLevel = 0;
        reports::PrintPosOrderReceipt(order.get(), true, c.skip);
        EXPECT_EQ(CallsOn("Receipt58"), c.receipts);
        EXPECT_EQ(CallsOn("CardPrinter"), c.shortReceipts);
        // The short receipt is sent as a picture, so its bitmap must exist as well. Its text lines
        // are recorded with the same call and can still be checked.
        if (c.shortReceipts) {
            EXPECT_TRUE(std::filesystem::exists(folder / "ZTicket.bmp"));
            const auto &call = dispatch.calls.back();
            EXPECT_EQ(call.printMode, "按图片方式打印");
            const std::string text = Utf8Lines(call.lines);
            EXPECT_NE(text.find("单据号：00070001"), std::string::npos) << text;
            EXPECT_NE(text.find("微信/支付宝/浏览器扫码查看详情"), std::string::npos) << text;
        }
    }
    EXPECT_TRUE(log.Contains("会员单据不打印小票"));
    EXPECT_TRUE(log.Contains("开始结账电子小票00070001, 金额3.00"));
    EXPECT_TRUE(log.Contains("完成结账电子小票00070001, 金额3.00"));
    // Every receipt of the WeChat-paid order where the branch sends electronic tickets posts one.
    EXPECT_EQ(printed.Orders, std::vector<std::string>(electronicCases, "00070001"));
    // The hook is a local of this test while receiptEnv belongs to the fixture and outlives it, so
    // the pointer is cleared before the local goes.
    receiptEnv.receiptPrinted = nullptr;
    EXPECT_TRUE(failures.empty());
}

TEST_F(ReceiptPrintTest, TheSwitchPracticeModeAndTheDefaultReceipt)
{
    auto order = SettledOrder();
    // The switch is kept per report name. Turning this one off must stop the receipt before
    // anything reaches the dispatch, leaving only the log line.
    service->notPrint["POS单据报表"] = true;
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_TRUE(log.Contains("小票不打印处理！"));
    EXPECT_TRUE(dispatch.calls.empty());

    Reset();
    service->notPrint["POS单据报表"] = false;
    session.Practice = true;
    reports::PrintPosOrderReceipt(order.get(), true, false);
    // Still in practice mode: a null order must be accepted quietly just like a real one.
    reports::PrintPosOrderReceipt(nullptr, true, false);
    EXPECT_TRUE(dispatch.calls.empty());

    session.Practice = false;
    reports::PrintPosOrderReceipt(order.get(), true, false);
    // An assertion that ends the test, because the lines below index the first call.
    ASSERT_EQ(dispatch.calls.size(), 1u);
    EXPECT_TRUE(dispatch.calls[0].defaultTemplate);
    EXPECT_TRUE(dispatch.calls[0].pictures);
    EXPECT_TRUE(log.Contains("开始打印结账小票00070001, 金额3.00"));
    EXPECT_TRUE(log.Contains("完成打印默认小票00070001, 金额3.00"));

    // A stored record prints instead, and the end line says so.
    Reset();
    service->records["POS单据报表"] = {{"小票", true, reporttest::OneLineTemplate("门店小票")}};
    // The prints above have already used this report without a stored record. Its cache entry is
    // dropped so that the record added just before is picked up.
    host.RemoveCache("POS单据报表");
    reports::PrintPosOrderReceipt(order.get(), true, false);
    ASSERT_EQ(dispatch.calls.size(), 1u);
    EXPECT_FALSE(dispatch.calls[0].defaultTemplate);
    EXPECT_EQ(Utf8Lines(dispatch.calls[0].lines), "门店小票\n");
    // The end line names the kind of receipt: 默认小票 for the built-in template above, 结账小票 for a
    // stored one.
    EXPECT_TRUE(log.Contains("完成打印结账小票00070001, 金额3.00"));
}

TEST_F(ReceiptPrintTest, TheInvoiceAddressEncodesItsValuesAndItsPictureFollowsThePrinter)
{
    // The ampersand would end the query value if it were written as it is, so the address must
    // carry it as %26.
    auto order = SettledOrder("A&1");
    // Reads the picture from disk at each call, so it measures what the latest
    // MakeInvoiceQrPicture wrote.
    const auto side = [this] { return QImage(QString::fromStdString((folder / "ZInvoice.bmp").string())).width(); };
    EXPECT_EQ(reports::MakeInvoiceQrPicture(*order),
              "https://einvoice.example.test/einvoice/pos/v1/redirect?systemBookCode=1001&branchNum=7&posOrderNo=A%261");
    EXPECT_EQ(side(), 200);
    receiptPrinter.WinName = "iSmart";
    reports::MakeInvoiceQrPicture(*order);
    EXPECT_EQ(side(), 400);
    receiptPrinter.WinName = "WINTEC_SCALC";
    reports::MakeInvoiceQrPicture(*order);
    EXPECT_EQ(side(), 200) << "not a large-code tenant";
    // The 280-pixel code needs both conditions, this printer name and the tenant on the list. The
    // call before, with the printer alone, stays at 200.
    tenants.Set(config::tenantlist::TenantsLargeScaleInvoiceQr, {"1001"});
    reports::MakeInvoiceQrPicture(*order);
    EXPECT_EQ(side(), 280);

    // the expense-centre branches link the invoice portal by the external number
    lookups.branches[7]->BasicSetSource = "费用中心";
    receiptEnv.addresses.InvoicePortalBaseUrl = "https://portal.example.test";
    // Holds a blank, a slash and a plus, which must come out as %20, %2F and %2B. A plus left as
    // it is could be read as a blank by the receiver of a query.
    order->OrderExternalNo = "MT 9/+";
    EXPECT_EQ(reports::MakeInvoiceQrPicture(*order),
              "https://portal.example.test/invoice/index?systemBookCode=1001&branchNum=7&orderNo=MT%209%2F%2B");
    // Without a base address no link can be built: the result is an empty string and the failure
    // is logged, with no exception.
    receiptEnv.addresses.InvoicePortalBaseUrl.clear();
    EXPECT_EQ(reports::MakeInvoiceQrPicture(*order), "");
    EXPECT_TRUE(log.Contains("开票二维码生成失败"));
}

TEST_F(ReceiptPrintTest, PictureFilesBySettingsPrinterAndAddresses)
{
    auto order = SettledOrder();
    model::TBranch &branch = *lookups.branches[7];
    // A missing or unreadable file loads as a null image of width 0, so comparing the width also
    // proves that the picture exists.
    const auto side = [this](const char *file) {
        return QImage(QString::fromStdString((folder / file).string())).width();
    };

    // Trace code off: an old picture goes.
    core::WriteFileAtomically(folder / "ZCode.bmp", "old");
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_FALSE(std::filesystem::exists(folder / "ZCode.bmp"));

    // Trace code on: a 200-pixel code.
    lookups.param->TicketPrintTraceBarcode = true;
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_EQ(side("ZCode.bmp"), 200);

    // The invoice code: 400 pixels on "iSmart", 200 otherwise, none without an address.
    branch.PrintInvoiceQrcode = true;
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_EQ(side("ZInvoice.bmp"), 200);
    EXPECT_TRUE(log.Contains("单据开票1：00070001"));
    receiptPrinter.WinName = "iSmart";
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_EQ(side("ZInvoice.bmp"), 400);
    receiptPrinter.WinName = "WINTEC_SCALC";
    tenants.Set(config::tenantlist::TenantsLargeScaleInvoiceQr, {"1001"});
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_EQ(side("ZInvoice.bmp"), 280);

    // The 280-pixel picture of the print above is still in the folder. A failed code must take it
    // away, or this receipt would carry the code of an earlier print.
    receiptEnv.addresses.EInvoiceBaseUrl.clear();
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_FALSE(std::filesystem::exists(folder / "ZInvoice.bmp"));
    EXPECT_TRUE(log.Contains("开票二维码生成失败"));

    // Without the branch's invoice code, the suppress argument deletes an old picture.
    branch.PrintInvoiceQrcode = false;
    core::WriteFileAtomically(folder / "ZInvoice.bmp", "old");
    // The same old file is printed over twice. With the second argument false it stays, and with
    // true it goes.
    reports::PrintPosOrderReceipt(order.get(), false, false);
    EXPECT_TRUE(std::filesystem::exists(folder / "ZInvoice.bmp"));
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_FALSE(std::filesystem::exists(folder / "ZInvoice.bmp"));

    // The tenant's own invoice page and the branch code of the card tenants.
    tenants.Set(config::tenantlist::TenantsOwnInvoiceQr, {"1001"});
    // Set together with the own-page list, so one print has to produce both pictures. The own page
    // is saved under the tenant's number, 1001.bmp. EInvoiceBaseUrl is still empty at this point,
    // so that picture does not depend on it.
    tenants.Set(config::tenantlist::AnyCardType, {"1001"});
    lookups.AddBranch(99, "总部").BranchExtend8 = "https://shop.example.test/b?o=";
    receiptPrinter.WinName = "Receipt58";
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_EQ(side("1001.bmp"), 200);
    EXPECT_EQ(side("BranchQrCode.bmp"), 200);
    // The two-colour check cannot read the branch's resources here: the normal receipt prints.
    EXPECT_EQ(log.Count("双色打印模板读取失败"), 1u);
}

//! The receipt's text holds each of `present` and none of `absent`.
void ExpectTexts(const std::string &text, const std::vector<std::string> &present,
                 const std::vector<std::string> &absent)
{
    // Both loops are plain substring searches. An absent text therefore fails even inside a longer
    // word or number, so it must be chosen to match nothing else on the receipt.
    for (const std::string &s : present)
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const std::string &s : absent)
        EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
}

TEST_F(ReceiptPrintTest, TheBuiltInReceiptIs32ColumnsOfGbkText)
{
    auto order = SettledOrder();
    order->OrderPrintedNum = "88001234";
    order->OrderCardUserNum = 5;
    order->OrderCardPhone = "13812345678";
    order->CardPoint = 120;
    order->OrderPoint = 3;
    order->CardBanlance = 50;
    // The ticket prints as a slip of its own below the "=" rule, after the receipt's closing line.
    AddTicket(*order, "满50减5", "TK0001", 5);
    lookups.branches[7]->BranchAddr = "人民路1号";
    lookups.branches[7]->BranchPhone = "0571-1234567";
    reports::PrintPosOrderReceipt(order.get(), true, false);
    ASSERT_EQ(dispatch.calls.size(), 1u);
    const std::vector<std::string> &lines = dispatch.calls[0].lines;
    // The size is in GBK bytes, where a Chinese character takes two, the same as its width in
    // columns. Checking the UTF-8 text instead would count three bytes for each and fail on good
    // lines.
    for (const std::string &line : lines)
        EXPECT_LE(line.size(), 32u) << core::GbkToUtf8(line);
    // Compared byte for byte, so the blanks count, also those right after the opening parenthesis.
    // Titles are centred: 人民路店 is 8 columns wide, and (32 - 8) / 2 gives 12 blanks before it. 件数
    // is 2 although there are three lines, because the return is not counted beside sales.
    const std::string expected = R"(            人民路店
            欢迎光临
单号:00070001
收银员:0012     机号:1号机
时间:2026-12-15 09:30:05
--------------------------------
 原价/实价  数量/重量  实收/优惠
1.【促销】苹果
 5.00/4.50         2   9.00/1.00
2.【赠送】购物袋
 3.00/0.00         1   0.00/0.00
3.【退货】牛奶
 6.00/-6.00        1  -6.00/0.00
--------------------------------
件数:2       合计:3.00 折扣:0.00
实收:7.00              找零:4.00
应收:3.00              抹零:0.00
现金                        1.00
微信支付                    2.00
--------------------------------
会员卡号:88001234
会员电话:13812345678
本次积分:3          卡内积分:120
卡内余额:50.00
--------------------------------
地址:人民路1号
电话:0571-1234567
         欢迎再次光临！
================================
            满50减5
面值:5.00
有效期:2026-12-15至2027-01-14
BARCODE
TK0001
)";
    EXPECT_EQ(Utf8Lines(lines), expected);
    // Only the start of pos.txt is compared, over the length of the first line, so the check does
    // not depend on how the file separates its lines.
    EXPECT_EQ(ReadFile(folder / "pos.txt").substr(0, lines[0].size()), lines[0]);

    // The reprint line, the offline points line and the other titles.
    struct Case
    {
        std::string orderNo;
        bool reprint;
        double cardPoint;
        std::vector<std::string> present, absent;
    };
    // A card point of -9999 stands for points that could not be asked for, and replaces the points
    // line by the offline notice. The order number picks the title. "ZXDD_TRAN01" also starts with
    // "ZXDD_", so the longer prefix has to win, which the absent 核销单 checks.
    const Case cases[] = {
        {"00070002", true, 120, {"重新打印的票据", "欢迎光临"}, {"网络脱机"}},
        {"00070003", false, -9999, {"网络脱机，请稍后查询卡内积分；"}, {"重新打印的票据", "本次积分"}},
        {"盘点模式", false, 120, {"盘点单存根", " 原价/实价  数量/重量  实收/优惠"}, {"欢迎光临"}},
        {"ZXDD_0001", false, 120, {"核销单", " 单价       数量       金额", "运费"}, {"抹零"}},
        {"ZXDD_TRAN01", false, 120, {"配货单"}, {"核销单"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orderNo);
        dispatch.calls.clear();
        // One order serves all rows. Only these three fields change, so the member, ticket and
        // payment data set above stay the same in each receipt.
        order->OrderNo = c.orderNo;
        order->OrderRePrintFlag = c.reprint;
        order->CardPoint = c.cardPoint;
        reports::PrintPosOrderReceipt(order.get(), true, false);
        ASSERT_EQ(dispatch.calls.size(), 1u);
        const std::string text = Utf8Lines(dispatch.calls[0].lines);
        ExpectTexts(text, c.present, c.absent);
    }
}

// A return's receipt counts the items it takes back; a sale of nothing to pay, settled with a
// cash tender of 0.00, prints no tender line for it, and a tender of money beside it still prints.
TEST_F(ReceiptPrintTest, AReturnCountsItsItemsAndACashTenderOfNothingPrintsNoLine)
{
    lookups.AddItem(3, "牛奶", "6900000000035");
    lookups.AddItem(4, "酸奶", "6900000000042");
    auto returned = MakeOrder("00070011");
    AddLine(*returned, {3, "牛奶", 1, -6.00, 6.00, 4});
    // Two at -3.00 and the milk at -6.00 make the -12.00 that is paid back.
    AddLine(*returned, {4, "酸奶", 2, -3.00, 3.00, 4});
    returned->OrderTotalMoney = -12.00;
    returned->OrderPaymentMoney = -12.00;
    AddPayment(*returned, "现金", -12.00);
    reports::PrintPosOrderReceipt(returned.get(), true, false);
    ASSERT_EQ(dispatch.calls.size(), 1u);
    std::string text = Utf8Lines(dispatch.calls[0].lines);
    // The figure counts lines, not quantities: one milk and two yoghurts are three pieces but two
    // lines. The blank after the 2 keeps the search from matching a longer number such as 20.
    EXPECT_NE(text.find("件数:2 "), std::string::npos) << text;

    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, double>> tenders;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"cash of nothing alone", {{"现金", 0}}, {"件数:1 "}, {"现金"}},
        {"cash of nothing beside a paid tender", {{"现金", 0}, {"微信支付", 2.00}}, {"微信支付                    2.00"}, {"现金"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dispatch.calls.clear();
        auto given = MakeOrder("00070012");
        // A present at price 0, so the order has nothing to pay and the zero cash tender is its
        // normal settlement.
        AddLine(*given, {4, "酸奶", 1, 0, 3.00, 2});
        for (const auto &[type, money] : c.tenders)
            AddPayment(*given, type, money, money);
        reports::PrintPosOrderReceipt(given.get(), true, false);
        ASSERT_EQ(dispatch.calls.size(), 1u);
        text = Utf8Lines(dispatch.calls[0].lines);
        ExpectTexts(text, c.present, c.absent);
    }
}

// A coupon (a platform's or the centre's) is a tender of the built-in receipt, not one of its
// goods: it is named among the payments with the money it took, whether it paid the whole order
// (no other tender) or beside cash.
TEST_F(ReceiptPrintTest, ACouponIsNamedAmongTheTendersWithTheMoneyItTook)
{
    lookups.AddItem(4, "番茄味薯片", "6900000000042");
    struct Case
    {
        const char *name;
        double couponValue;
        double cash;
        std::vector<std::string> present, absent;
    };
    // The expected texts run across line ends to pin the order. A coupon alone follows the amounts
    // row directly, and beside cash it comes after the cash. The absent "2." proves that the
    // coupon got no number among the goods, so no other figure on these receipts may contain "2.".
    const Case cases[] = {
        {"the coupon paid it all",
         10,
         0,
         {"1.番茄味薯片\n", "应收:0.00              抹零:0.00\n美团代金券                  8.90\n"},
         {"2.", "现金"}},
        {"the coupon beside cash",
         5,
         3.90,
         {"现金                        3.90\n美团代金券                  5.00\n"},
         {"2."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dispatch.calls.clear();
        auto order = MakeOrder("00070021");
        AddLine(*order, {4, "番茄味薯片", 1, 8.90, 8.90, 1});
        // The coupon is stored as an order line with item number 0 and the type 消费券. That is why
        // the printing has to move it from the goods to the tenders.
        AddLine(*order, {0, "美团代金券", 1, c.couponValue, c.couponValue, 1, "消费券"});
        order->OrderTotalMoney = 8.90;
        // A coupon takes no more than the order's worth: of the 10 only 8.90 is used, while the
        // coupon of 5 counts in full and leaves 3.90 for cash.
        order->OrderCouponTotalMoney = std::min(c.couponValue, 8.90);
        order->OrderPaymentMoney = c.cash;
        if (c.cash > 0)
            AddPayment(*order, "现金", c.cash);
        reports::PrintPosOrderReceipt(order.get(), true, false);
        ASSERT_EQ(dispatch.calls.size(), 1u);
        const std::string text = Utf8Lines(dispatch.calls[0].lines);
        ExpectTexts(text, c.present, c.absent);
    }
}

//! Whether the text holds the figure whole and apart: at a line's start or after a blank, and
//! at its end or before a blank.
bool HoldsWhole(const std::string &text, const std::string &figure)
{
    // Goes on after a match that is part of a longer number. Looking for "3" in "13.80 3", the
    // first match follows a "1" and is refused, and the last one stands apart and counts. A colon
    // is no separator, so a labelled amount must be searched with its label.
    for (std::size_t at = text.find(figure); at != std::string::npos; at = text.find(figure, at + 1)) {
        const std::size_t end = at + figure.size();
        const bool before = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n';
        const bool after = end == text.size() || text[end] == ' ' || text[end] == '\n';
        if (before && after)
            return true;
    }
    return false;
}

TEST_F(ReceiptPrintTest, EveryFigureOfTheBuiltInReceiptPrintsWholeAndApartAt32Columns)
{
    lookups.AddItem(1, "薯片", "6900000000011");
    lookups.AddItem(2, "大米", "6900000000028");
    lookups.AddItem(3, "牛奶", "6900000000035");
    auto order = MakeOrder();
    // Its row fills the paper exactly: a blank, 46.00/45.00, the quantity and 135.00/13.80 fit in
    // 32 columns only when the gaps are closed up.
    AddLine(*order, {1, "薯片", 3, 45.00, 46.00, 1, "商品项目", 13.80});
    // The widest figures: 14, 8 and 17 characters make 39 before any blank, so they cannot share
    // one row of 32 and must be split without cutting a number.
    AddLine(*order, {2, "大米", 9999.999, 10.00, 99999.99, 1, "商品项目", 99999.99});
    // Here the quantity is negative and the price positive, the other way round from the returns
    // above, so minus signs appear in the quantity, the amount and the discount.
    AddLine(*order, {3, "牛奶", -1, 3.60, 3.60, 4, "商品项目", -3.60});
    order->OrderTotalMoney = 99999.99;
    order->OrderDiscountMoney = -13.80;
    order->OrderPaymentMoney = 99999.99;
    AddPayment(*order, "现金", 99999.99, 99999.99);
    reports::PrintPosOrderReceipt(order.get(), true, false);
    ASSERT_EQ(dispatch.calls.size(), 1u);
    const std::vector<std::string> &lines = dispatch.calls[0].lines;
    for (const std::string &line : lines)
        EXPECT_LE(line.size(), 32u) << core::GbkToUtf8(line);
    const std::string text = Utf8Lines(lines);
    for (const char *figure : {"46.00/45.00", "3", "135.00/13.80", "99999.99/10.00", "9999.999",
                               "99999.99/99999.99", "3.60/3.60", "-1", "-3.60/-3.60",
                               "合计:99999.99", "折扣:-13.80", "实收:99999.99", "应收:99999.99"})
        EXPECT_TRUE(HoldsWhole(text, figure)) << figure << "\n" << text;
    // A line whose figures fit its row closes them up rather than taking a second row.
    EXPECT_TRUE(HoldsWhole(text, " 46.00/45.00      3 135.00/13.80")) << text;
}

TEST_F(ReceiptPrintTest, PicturesOfTheTemplateLoadOnlyWhenTheirFilesExist)
{
    auto order = SettledOrder();
    reports::TFrmRptRetailPosOrder form(*order, lookups, "POS单据报表", folder.Path());
    // Prepares the report again at each call, so a file written between two calls shows up without
    // building a new form.
    const auto pictures = [&form] {
        std::vector<std::string> names;
        for (const reports::OutputItem &item : form.GetReport().Prepare().items)
            if (item.kind == reports::OutputItem::Kind::Picture)
                names.push_back(item.name + "=" + std::filesystem::path(item.file).filename().string());
        return names;
    };
    EXPECT_EQ(pictures(), (std::vector<std::string>{"BLOGO=BLOGO.bmp"}));
    // The content is no valid bitmap: the file's existence alone decides whether the picture is
    // listed.
    core::WriteFileAtomically(folder / "ZCode.bmp", "x");
    EXPECT_EQ(pictures(), (std::vector<std::string>{"BLOGO=BLOGO.bmp", "ZCode=ZCode.bmp"}));
    core::WriteFileAtomically(folder / "ZItemCode.bmp", "x");
    EXPECT_EQ(pictures().size(), 3u);
}

TEST_F(ReceiptPrintTest, SystemPrinterPathDriverLogAndAFailedPrintThatIsShown)
{
    auto order = SettledOrder();
    receiptPrinter.WinName = "HP LaserJet";
    const std::filesystem::path pdf = folder / "receipt.pdf";
    // Stands in for the system printer. It notes the name and exports the prepared report to a
    // PDF, so the test can check that a real document came out of this path.
    env.systemPrint = [&](reports::Report &report, const std::string &printer, int) {
        systemPrints.push_back(printer);
        return reports::ReceiptPictureExport(folder.Path()).ExportPdf(report.Prepare(), pdf);
    };
    tenants.Set(config::tenantlist::TenantsLogPrinterDriver, {"1001"});
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_TRUE(dispatch.calls.empty());
    EXPECT_EQ(systemPrints, (std::vector<std::string>{"HP LaserJet"}));
    EXPECT_EQ(ReadFile(pdf).substr(0, 4), "%PDF");
    EXPECT_TRUE(log.Contains("打印结账小票00070001, 驱动：HP LaserJet, 默认：Office"));
    EXPECT_TRUE(log.Contains("修改默认驱动"));

    // Auto off: the preview first.
    receiptPrinter.Auto = false;
    // The preview is shown but answers that nothing should be printed, so the count of system
    // prints must stay at one.
    previewAsksPrint = false;
    reports::PrintPosOrderReceipt(order.get(), true, false);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(systemPrints.size(), 1u);

    // A printer that fails: logged and shown, never passed on.
    receiptPrinter.Auto = true;
    // Throws in place of a driver error. The exception must end inside the receipt printing,
    // because the checkout that calls it has to go on.
    env.systemPrint = [](reports::Report &, const std::string &, int) -> bool {
        throw std::runtime_error("打印机脱机");
    };
    EXPECT_NO_THROW(reports::PrintPosOrderReceipt(order.get(), true, false));
    EXPECT_TRUE(log.Contains("小票打印失败[打印机脱机]"));
    EXPECT_EQ(failures, (std::vector<std::string>{"小票打印失败[打印机脱机]"}));
    EXPECT_TRUE(log.Contains("完成打印默认小票00070001"));
}

TEST_F(ReceiptPrintTest, EndToEndASettledOrderOnACom3PrinterAndAVendorRow)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    testsupport::RecordingSleeper sleeper;
    // "COM3" is mapped to the near end of a pseudo terminal, and the test reads at the far end
    // what a printer on the cable would receive.
    devices::TReceiptPrinterSerial serial{platform::PortMap({{"COM3", pty.Near().string()}})};
    devices::ReceiptPrintQueue queue;
    std::vector<std::string> shown;
    devices::PortPrintDevices ports{serial,
                                    platform::PortMap({{"COM3", pty.Near().string()}}),
                                    nullptr,
                                    sleeper,
                                    queue,
                                    folder.Path(),
                                    [&shown](const std::string &m) { shown.push_back(m); },
                                    {}};
    // The lambda returns the fixture's printer settings at the time of the call, so changing
    // WinName further down redirects the same dispatch object.
    devices::TBrandPrintDispatch brands(ports, [this] { return receiptPrinter; });
    env.dispatch = &brands;
    receiptPrinter.WinName = "COM3";

    auto order = SettledOrder();
    reports::PrintPosOrderReceipt(order.get(), true, false);
    // The bytes are sent through the queue, so the test waits until it is empty before it looks at
    // the results.
    queue.WaitIdle();
    std::string text = ReadFile(folder / "pos.txt");
    ASSERT_FALSE(text.empty());
    std::size_t lines = 0;
    // Counts the line ends of the file, stepping over both bytes of each pair, because the feed
    // after the receipt depends on the number of lines.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    std::string expected = text + "\r\n  \r\n\r\n  \r\n";
    // Two lines are added to the count, and a multiple of 20 brings one more feed: 38 lines give
    // 40 and get it, 37 give 39 and do not.
    if ((lines + 2) % 20 == 0)
        expected += "\r\n  \r\n";
    EXPECT_EQ(pty.FarRead(expected.size(), 3000ms), expected);
    EXPECT_NE(core::GbkToUtf8(text).find("苹果"), std::string::npos);

    // A vendor printer's row without its libraries answers handled and says that nothing printed.
    receiptPrinter.WinName = "iSmart";
    reports::PrintPosOrderReceipt(order.get(), true, false);
    // Exactly one message in all, so the COM3 print before it showed none.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "小票打印失败[打印库不可用]");
    EXPECT_TRUE(systemPrints.empty());
    // The real dispatch is a local of this test, so the fixture's fake is put back before it is
    // destroyed.
    env.dispatch = &dispatch;
}

} // namespace
