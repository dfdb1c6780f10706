// The card payment receipt: the consumption's fields as its templates read them (the card
// number masked by the sale parameters), and the print entry's switch, template and card
// printer; the built-in template has no copies and prints nothing.
#include "ReportTestSupport.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "config/ICCardConfig.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "reports/cards/CardReceipts.h"
#include "reports/cards/CardUserDetailReport.h"
#include "reports/engine/TextExport.h"
#include "reports/templates/ReportPrinting.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using reports::ReportValue;

// The tests fill card records in memory, wrap them in report forms or hand them to the print
// functions, and compare the field values, printed lines and previews that come out. The fixture
// installs a card printer whose name the recording dispatch knows as a brand, so receipts land in
// print.dispatch.calls; a printer of another name leads to systemPrints or a preview. Stored
// templates come from print.service through a cache in print.host, which has to be dropped when a
// record is replaced. The card configuration and the print switches outlive a single test, so the
// fixture resets both.
const char kCardPrinter[] = "卡打印机";

// Turns a field value into text that can be compared: 31 becomes "31.00", a date keeps its minutes
// but loses its seconds, and a string stays as it is. An empty string therefore shows as "", which
// differs from a field without a value.
std::string Shown(const ReportValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *number = std::get_if<double>(&value))
        return core::FormatFloat("0.00", *number);
    // The date is an alternative of its own in the variant, so the number branch above does not
    // catch it.
    if (std::holds_alternative<core::TDateTime>(value))
        return core::FormatDateTime("yyyy-mm-dd hh:nn", std::get<core::TDateTime>(value));
    // Integers and booleans end here as well as missing values, which is why the tests read those
    // two kinds with std::get.
    return "(empty)";
}

// Gives fixed answers that can be recognised in a field, so a test can tell which lookup fed it
// and with which arguments.
class TableCardLookups final : public reports::ICardReceiptLookups
{
public:
    std::string PosMachineName(const std::string &terminalId) override
    {
        // Any other terminal gets an empty name.
        return terminalId == "T-01" ? "一号收银机" : std::string();
    }
    std::string BranchName(const std::string &bookCode, int branchNum) override
    {
        // Both arguments are echoed: "1001" and 7 give "1001:7|分店", so a wrong book code or branch
        // number shows up in the expected text.
        return bookCode + ":" + std::to_string(branchNum) + "|分店";
    }
    std::string TenantName() override { return "测试商贸"; }
    std::shared_ptr<const model::TBranch> FindBranch(const std::string &, int branchNum) override
    {
        // Branch 7 is the one branch with a record; the deposit test uses 99 to see what the form
        // does with a null branch.
        if (branchNum != 7)
            return nullptr;
        auto branch = std::make_shared<model::TBranch>();
        branch->BranchAddr = "中山路1号";
        branch->BranchPhone = "0571-1234";
        return branch;
    }
    double CardPoint(int cardUserNum, int cardType) override
    {
        asked.emplace_back(cardUserNum, cardType);
        return 88.0;
    }
    std::string BookCode() override { return "1001"; }

    // The card user number and card type of each CardPoint call, in call order.
    std::vector<std::pair<int, int>> asked;
};

class CardReceiptTest : public params::testing::TillTest
{
protected:
    CardReceiptTest()
    {
        uitest::EnsureApp();
        // Drops switch state that an earlier test in the same process may have left.
        reports::ResetReportPrintSwitches();
        auto card = std::make_shared<config::TICCardConfig>(testsupport::TempDeviceSettings());
        card->Printer.WinName = kCardPrinter;
        config::SetICCardConfig(card);
        // Listing the name as a brand sends receipts to the recording dispatch as text lines. A
        // name that is missing here is treated as a system printer.
        print.dispatch.brands = {kCardPrinter};

        consume.ConsumeFid = "C-0001";
        consume.ConsumePrintedNum = "6200000101";
        consume.ConsumeBalance = 100;
        // Part of the 100 above and not added to it, so 80 of the balance is the member's own
        // money.
        consume.ConsumePresentBalance = 20;
        consume.ConsumeTotalMoney = 31;
        // Rounding is signed: 31 total plus -1 gives the 30 consumed.
        consume.ConsumeRound = -1;
        consume.ConsumeMoney = 30;
        consume.ConsumePresentMoney = 5;
        consume.ConsumeInvoice = 2;
        consume.ConsumePoint = 3;
        consume.ConsumeCustNum = 101;
        consume.ConsumeCardType = 1;
        consume.ConsumeOperator = "张三";
        consume.ConsumeDate = core::EncodeDateTime(2024, 3, 1, 9, 30, 0, 0);
    }
    ~CardReceiptTest() override
    {
        // The configuration was installed for the whole process, so it is taken out again before
        // the next test.
        config::ResetICCardConfigInstance();
        reports::ResetReportPrintSwitches();
    }

    std::string Field(reports::TFrmRptConsume &form, const std::string &name)
    {
        reports::IReportDataSet &set = form.DataSet();
        // Value reads the current row, so the set is rewound in case an earlier loop left it at
        // the end.
        set.First();
        return Shown(set.Value(name));
    }

    //! A deposit of 50 on a balance of 100 (20 of it present money, 5 more given).
    std::unique_ptr<model::TCardDeposit> Deposit()
    {
        auto made = std::make_unique<model::TCardDeposit>();
        model::TCardDeposit &d = *made;
        d.SystemBookCode = "1001";
        d.BranchNum = 7;
        d.DepositFid = "D-0001";
        d.DepositPrintedNum = "6200000101";
        d.DepositBalance = 100;
        d.DepositPresentBalance = 20;
        d.DepositMoney = 50;
        d.DepositPresentMoney = 5;
        // The 45 paid and the 5 given make up the deposit of 50.
        d.DepositCash = 45;
        d.DepositPoint = 4;
        d.DepositInvoice = 1;
        d.DepositOperator = "张三";
        d.DepositPaymentTypeName = "现金";
        // Filled although the payment is cash: the form must not show it as the old card number
        // unless the payment type is 老会员转卡.
        d.DepositBillref = "OLD-1";
        d.DepositMachine = "T-01";
        d.DepositCustName = "李四";
        d.CardUserPhone = "13812345678";
        d.DepositDate = core::EncodeDateTime(2024, 3, 1, 9, 30, 0, 0);
        return made;
    }
    // Coupons differ in type and number alone; value, validity and branch are the same for each,
    // so one row is enough to check those fields.
    static void AddCoupon(model::TCardDeposit &deposit, const std::string &type, const std::string &num)
    {
        model::TTicketSendDetail *c = deposit.GetPresendTicketSendDetails()->Add();
        c->TicketSendDetailType = type;
        c->TicketSendDetailPrintNum = num;
        c->TicketSendDetailValue = 10;
        // The time of day is set so that the test can see it dropped from the printed validity
        // date.
        c->TicketSendDetailValidDate = core::EncodeDateTime(2024, 4, 30, 23, 59, 0, 0);
        c->TicketSendDetailSendBranch = 3;
    }
    static std::vector<std::string> Column(reports::IReportDataSet &set, const std::string &field)
    {
        std::vector<std::string> values;
        // Walks from the first row to the end, so an empty set gives an empty vector and the
        // cursor is left past the last row.
        for (set.First(); !set.Eof(); set.Next())
            values.push_back(Shown(set.Value(field)));
        return values;
    }
    static std::string One(reports::IReportDataSet &set, const std::string &field)
    {
        set.First();
        return Shown(set.Value(field));
    }
    //! A template record of the kind printing one line of fields.
    void PutTemplate(const std::string &kind, const std::string &line)
    {
        // An earlier print may have cached the records of this kind, and the new one would then
        // not be read.
        print.host.RemoveCache(kind);
        // The line goes into the XML unchanged, so quotes around field names must come already
        // escaped. Assigning the list also replaces records stored earlier for the kind.
        print.service->records[kind] = {reporttest::RecordSpec(
            "格式", true,
            "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle><Row><Text width=\"*\">" + line
                + "</Text></Row></ReportTitle></TillReport>",
            "按图片方式打印")};
    }
    //! The card printer: no brand, printing at once or previewing first.
    void UseSystemCardPrinter(bool autoPrint)
    {
        // Works on a copy and installs that, so the configuration object already shared is not
        // changed under anyone holding it.
        auto card = std::make_shared<config::TICCardConfig>(*config::GetICCardConfig());
        // This name is not among the dispatch's brands, which moves printing to the system printer
        // path where the automatic setting matters.
        card->Printer.WinName = "办公室打印机";
        card->Printer.Auto = autoPrint;
        config::SetICCardConfig(card);
    }

    reporttest::PrintingFixture print;
    TableCardLookups lookups;
    model::TCardConsume consume;
};

TEST_F(CardReceiptTest, TheConsumptionAnswersItsFieldsAndListsThemInOrder)
{
    reports::TFrmRptConsume form(consume, lookups);
    EXPECT_EQ(form.DataSet().Name(), "frxUserDataSet1");
    // Thirteen listed names, two fewer than the values checked below: 消费积分 and 卡内积分 are answered
    // without being listed.
    const std::vector<std::string> listed = {"流水号", "表面卡号", "消费前余额(次,分钟)", "总消费金额", "消费折扣",
                                             "四舍五入金额", "消费金额(次,分钟)", "消费发票", "消费日期", "操作员",
                                             "消费后余额", "消费后本金余额", "消费后赠金余额"};
    EXPECT_EQ(form.DataSet().DeclaredFields(), listed);
    // The balances after the sale split the 30 into 25 of own money and 5 of present money. The
    // whole is 100 - 30 = 70, own money is (100 - 20) - (30 - 5) = 55 and present money is 20 - 5
    // = 15, so the two parts add up to the whole. 消费折扣 is listed but has no value here.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"流水号", "C-0001"},        {"表面卡号", "6200000101"},       {"消费前余额(次,分钟)", "100.00"},
        {"总消费金额", "31.00"},     {"消费折扣", "(empty)"},          {"四舍五入金额", "-1.00"},
        {"消费金额(次,分钟)", "30.00"}, {"消费发票", "2.00"},            {"消费日期", "2024-03-01 09:30"},
        {"操作员", "张三"},          {"消费后余额", "70.00"},          {"消费后本金余额", "55.00"},
        {"消费后赠金余额", "15.00"}, {"消费积分", "3.00"},             {"卡内积分", "88.00"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(Field(form, name), value) << name;
    // Fifteen fields were read, yet the points were looked up once, with the consumption's
    // customer number and card type.
    EXPECT_EQ(lookups.asked, (std::vector<std::pair<int, int>>{{101, 1}}));
    // An unknown name answers with no value instead of failing.
    EXPECT_EQ(Field(form, "不存在的字段"), "(empty)");
}

// Hiding must be switched on, and it is lifted when the tips apply on the main screen unless they
// are also set to be used for printing.
TEST_F(CardReceiptTest, TheCardNumberIsMaskedOnPrintoutsOnlyWhenTheSaleParametersSaySo)
{
    struct Case
    {
        const char *name;
        const char *number;
        bool hide;
        bool onMainScreen;
        bool onlyPrint;
        const char *printed;
    };
    // Three characters in the middle become stars, and an odd one left over stays on the right.
    // Ten characters leave seven visible, split 3 and 4; eleven leave eight, split 4 and 4. A
    // number of four is too short and stays whole.
    const std::vector<Case> cases = {
        {"ten characters", "6200000101", true, false, false, "620***0101"},
        {"eleven characters", "62000001012", true, false, false, "6200***1012"},
        {"four characters", "0101", true, false, false, "0101"},
        {"not hidden", "6200000101", false, false, false, "6200000101"},
        {"tips on the main screen only", "6200000101", true, true, false, "6200000101"},
        {"tips printed only", "6200000101", true, true, true, "620***0101"},
    };
    for (const Case &c : cases) {
        Sale().HideCenterThreeCardNum = c.hide;
        Sale().ApplyOnMainScreen = c.onMainScreen;
        Sale().OnlyUsePrintTips = c.onlyPrint;
        consume.ConsumePrintedNum = c.number;
        // Built after the parameters and the number are set, so the case holds whether the form
        // reads them when constructed or later.
        reports::TFrmRptConsume form(consume, lookups);
        EXPECT_EQ(Field(form, "表面卡号"), c.printed) << c.name;
        // The free function must give the same text as the form's field, since other callers can
        // use it without a form.
        EXPECT_EQ(reports::ReceiptCardNo(c.number), c.printed) << c.name;
    }
}

TEST_F(CardReceiptTest, OnlyATemplateWithCopiesPrintsOnTheCardPrinter)
{
    // the built-in template alone: nothing printed, nothing shown
    EXPECT_FALSE(reports::PrintCardConsumeReceipt(&consume, &lookups));
    EXPECT_TRUE(print.dispatch.calls.empty());
    EXPECT_EQ(print.previews, 0);
    EXPECT_TRUE(print.prompt.AllAnswered());

    // a default record whose template prints the card number
    print.host.RemoveCache("电子钱包消费报表");
    print.service->records["电子钱包消费报表"] = {reporttest::RecordSpec(
        "消费", true,
        "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle><Row><Text width=\"*\">"
        "[frxUserDataSet1.&quot;表面卡号&quot;] [frxUserDataSet1.&quot;消费后余额&quot;]</Text></Row>"
        "</ReportTitle></TillReport>",
        "按图片方式打印")};
    EXPECT_TRUE(reports::PrintCardConsumeReceipt(&consume, &lookups));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    const reporttest::RecordingDispatch::Call &call = print.dispatch.calls.back();
    EXPECT_EQ(call.printerName, kCardPrinter);
    EXPECT_EQ(call.printMode, "按图片方式打印");
    // The record's print mode reaches the dispatch as its own text and as this flag.
    EXPECT_TRUE(call.pictures);
    ASSERT_FALSE(call.lines.empty());
    // The dispatch receives GBK bytes while the literals here are UTF-8, so the line is converted
    // before the search.
    EXPECT_NE(core::GbkToUtf8(call.lines.front()).find("6200000101"), std::string::npos);

    // no consumption, or the switch off: nothing
    print.dispatch.calls.clear();
    // A null consumption is refused with false, even without lookups.
    EXPECT_FALSE(reports::PrintCardConsumeReceipt(nullptr));
    // The prints above have already asked this kind's switch. Resetting first makes sure the
    // refusal set next is seen and no remembered answer stands in for it.
    reports::ResetReportPrintSwitches();
    print.service->notPrint["电子钱包消费报表"] = true;
    EXPECT_FALSE(reports::PrintCardConsumeReceipt(&consume, &lookups));
    EXPECT_TRUE(print.dispatch.calls.empty());
}

TEST_F(CardReceiptTest, TheDepositGroupsItsCouponsByTypeAndAnswersItsFields)
{
    auto owned = Deposit();
    model::TCardDeposit &deposit = *owned;
    AddCoupon(deposit, "满减券", "Q1");
    AddCoupon(deposit, "满减券", "Q2");
    AddCoupon(deposit, "代金券", "Q3");
    AddCoupon(deposit, "满减券", "Q4");
    reports::TFrmRptDeposit form(deposit, true, lookups);
    // The order is fixed and the checks index by it: the deposit itself, then one row for each
    // coupon, then one row for each coupon type.
    const auto sets = form.DataSetsInOrder();
    ASSERT_EQ(sets.size(), 3u);
    // Grouping goes by type over the whole list and not by neighbours: Q4 follows a coupon of
    // another type and still joins Q1 and Q2, giving 3. Groups keep the order in which their type
    // first appears.
    EXPECT_EQ(Column(*sets[2], "消费券信息"), (std::vector<std::string>{"满减券*3", "代金券*1"}));
    EXPECT_EQ(Column(*sets[1], "消费券号"), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4"}));
    // The field answers text holding the day alone; a date value would have shown its 23:59 as
    // well.
    EXPECT_EQ(Column(*sets[1], "有效日期").front(), "2024-04-30");
    EXPECT_EQ(Column(*sets[1], "发券分店").front(), "1001:3|分店");

    const std::vector<std::string> listed = {"流水号", "表面卡号", "实存金额", "存款积分", "发票金额", "存款日期",
                                             "操作员", "收款机名称", "存款分店", "分店地址", "分店电话",
                                             "会员手机号码", "原始会员卡号", "支付方式", "付款金额", "存款金额",
                                             "存款前余额", "会员姓名", "存款后本金余额", "存款后赠金余额", "重打标记"};
    EXPECT_EQ(sets[0]->DeclaredFields(), listed);
    // Own money grows by what was paid, (100 - 20) + (50 - 5) = 125, and present money by what was
    // given, 20 + 5 = 25. 存入金额(次,分钟) and 存款前余额(次,分钟) are answered though the list above lacks
    // them. The old card number is an empty text because the payment is cash.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"流水号", "D-0001"},       {"实存金额", "45.00"},          {"付款金额", "45.00"},
        {"存款金额", "50.00"},      {"存入金额(次,分钟)", "50.00"}, {"存款前余额(次,分钟)", "100.00"},
        {"收款机名称", "一号收银机"}, {"存款分店", "1001:7|分店"},    {"分店地址", "中山路1号"},
        {"分店电话", "0571-1234"},  {"原始会员卡号", ""},           {"存款后本金余额", "125.00"},
        {"存款后赠金余额", "25.00"}, {"会员姓名", "李四"},          {"会员手机号码", "13812345678"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(One(*sets[0], name), value) << name;
    // Read with std::get because Shown has no text for a boolean. It repeats the second
    // constructor argument.
    EXPECT_EQ(std::get<bool>(sets[0]->Value("重打标记")), true);

    // the head office's deposit names the tenant; an old member's transfer names the old card
    deposit.BranchNum = 99;
    // The bill reference was set from the start; changing the payment type is what makes it appear
    // as the old card number.
    deposit.DepositPaymentTypeName = "老会员转卡";
    reports::TFrmRptDeposit office(deposit, false, lookups);
    EXPECT_EQ(One(*office.DataSetsInOrder()[0], "存款分店"), "测试商贸");
    EXPECT_EQ(One(*office.DataSetsInOrder()[0], "原始会员卡号"), "OLD-1");
    // The lookups have no record for branch 99, and the address becomes an empty text instead of a
    // missing value.
    EXPECT_EQ(One(*office.DataSetsInOrder()[0], "分店地址"), "");

    // no coupons: both lists empty
    auto plainOwned = Deposit();
    model::TCardDeposit &plain = *plainOwned;
    reports::TFrmRptDeposit bare(plain, false, lookups);
    EXPECT_TRUE(Column(*bare.DataSetsInOrder()[1], "消费券号").empty());
    EXPECT_TRUE(Column(*bare.DataSetsInOrder()[2], "消费券信息").empty());
}

TEST_F(CardReceiptTest, ThePhoneAndTheNameAreMaskedAsTheSaleParametersSay)
{
    auto owned = Deposit();
    model::TCardDeposit &deposit = *owned;
    Sale().HideCenterFourPhoneNum = true;
    Sale().OnlyUsePrintTips = true;
    {
        reports::TFrmRptDeposit form(deposit, false, lookups);
        // The first three and last four digits stay, and the four between them become stars.
        EXPECT_EQ(One(*form.DataSetsInOrder()[0], "会员手机号码"), "138****5678");
    }
    Sale().OnlyUsePrintTips = false;
    // With the tips on the main screen and not on printouts, the number prints whole although
    // hiding is still on.
    Sale().ApplyOnMainScreen = true;
    {
        reports::TFrmRptDeposit form(deposit, false, lookups);
        EXPECT_EQ(One(*form.DataSetsInOrder()[0], "会员手机号码"), "13812345678");
    }
    // the name's mask does not look at where the tips go
    Sale().HideFame = true;
    reports::TFrmRptDeposit form(deposit, false, lookups);
    // One whole character stays, followed by two stars whatever the length: 李四 gives 李** and, in
    // the renewal test, 张三丰 gives 张**.
    EXPECT_EQ(One(*form.DataSetsInOrder()[0], "会员姓名"), "李**");
}

TEST_F(CardReceiptTest, TheRenewalVoucherMasksItsCardNumberAndName)
{
    model::TRelatCard renewal;
    renewal.RelatCardCustNum = 51;
    renewal.RelatCardCustName = "张三丰";
    renewal.RelatCardMoney = 20;
    // Nine characters leave six visible, three on either side of the stars. The second case shows
    // that the masks are independent: the number is too short to hide, yet the name is still
    // masked.
    const std::vector<std::tuple<const char *, bool, bool, const char *, const char *>> cases = {
        {"123456789", true, true, "123***789", "张**"},
        {"1234", true, true, "1234", "张**"},
        {"123456789", false, false, "123456789", "张三丰"},
    };
    for (const auto &[number, hideNumber, hideName, printed, name] : cases) {
        Sale().HideCenterThreeCardNum = hideNumber;
        Sale().HideFame = hideName;
        renewal.RelatCardPrintedNum = number;
        reports::TFrmRptRelat form(renewal);
        EXPECT_EQ(form.Kind(), "续卡报表");
        EXPECT_EQ(One(form.DataSet(), "会员卡号"), printed) << number;
        EXPECT_EQ(One(form.DataSet(), "会员姓名"), name);
        EXPECT_EQ(One(form.DataSet(), "续卡费"), "20.00");
    }
}

TEST_F(CardReceiptTest, ThePointExchangeAnswersTheStoredValueOfItsMemoAndItsMoneyAsText)
{
    model::TConsumePoint point;
    point.SystemBookCode = "1001";
    point.BranchNum = 7;
    point.ConsumePointCustNum = 101;
    point.ConsumePointPrintedNum = "6200000101";
    point.ConsumePointBalance = 500;
    point.ConsumePointPoint = 200;
    point.ConsumePointMemo = "积分转储值,存入金额[25.00]元";
    // The form reads the record when asked and does not copy it, as the changes made to point
    // below show. The record must therefore outlive the form.
    reports::TFrmRptPoint form(point, lookups);
    reports::IReportDataSet &set = *form.DataSetsInOrder()[0];
    // The amount is taken from the brackets in the memo text, not from a field of its own.
    EXPECT_EQ(One(set, "转储值金额"), "25.00");
    // Customer numbers are 64-bit integers, which Shown would report as "(empty)".
    EXPECT_EQ(std::get<std::int64_t>(set.Value("客户编号")), 101);
    EXPECT_EQ(One(set, "操作分店"), "1001:7|分店");
    // No money has been set yet, so the field is an empty text and not "0.00".
    EXPECT_EQ(One(set, "换购金额"), "");
    point.ConsumePointMoney = 1234.5;
    point.ConsumePointMemo = "兑换商品";
    // The separator shows that the field delivers finished text, as Shown would have written a
    // number as 1234.50. The same form is used, without being rebuilt.
    EXPECT_EQ(One(set, "换购金额"), "1,234.50");
    // A memo without a stored amount gives the number zero, not a missing value.
    EXPECT_DOUBLE_EQ(std::get<double>(set.Value("转储值金额")), 0.0);
}

TEST_F(CardReceiptTest, WithoutAutoPrintTheDepositIsPreviewedAndTheReplacementStillPrintsAtOnce)
{
    UseSystemCardPrinter(false);
    auto owned = Deposit();
    model::TCardDeposit &deposit = *owned;
    // With automatic printing off the deposit stops at the preview, so nothing reaches the system
    // printer.
    reports::PrintCardDepositReceipt(&deposit, false, &lookups);
    EXPECT_EQ(print.previews, 1);
    EXPECT_TRUE(print.systemPrints.empty());

    model::TReplaceCard replace;
    replace.ReplaceCardOldPrintedNum = "6200000101";
    replace.ReplaceCardNewPrintedNum = "6200000202";
    replace.ReplaceCardMoney = 10;
    EXPECT_TRUE(reports::PrintReplaceCardReceipt(&replace));
    // Still the deposit's preview: the replacement goes straight to the printer under the same
    // configuration.
    EXPECT_EQ(print.previews, 1);
    EXPECT_EQ(print.systemPrints, (std::vector<std::string>{"办公室打印机"}));

    // the replacement asks its switch on every print
    print.service->notPrint["换卡报表"] = true;
    // The refusal takes effect without resetting the switches, unlike the consumption receipt's.
    EXPECT_FALSE(reports::PrintReplaceCardReceipt(&replace));
    // One check for the print that went through and one for the refused print.
    EXPECT_EQ(print.service->checks["换卡报表"], 2);
}

TEST_F(CardReceiptTest, TheBuiltInReceiptsPrintTheirTitlesAndTheTemplatesReadTheFields)
{
    auto owned = Deposit();
    model::TCardDeposit &deposit = *owned;
    AddCoupon(deposit, "满减券", "Q1");
    // No record is stored for this kind, so the built-in template prints by itself, unlike that of
    // the consumption.
    EXPECT_TRUE(reports::PrintCardDepositReceipt(&deposit, false, &lookups));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    // This refers into the recorded call, so the text has to be collected before the calls are
    // cleared further down.
    const auto &lines = print.dispatch.calls.back().lines;
    std::string text;
    for (const std::string &line : lines)
        text += core::GbkToUtf8(line) + "\n";
    EXPECT_NE(text.find("存款单"), std::string::npos) << text;
    // The balance after the deposit, 100 + 50.
    EXPECT_NE(text.find("150.00"), std::string::npos) << text;
    EXPECT_NE(text.find("Q1"), std::string::npos) << text;
    EXPECT_TRUE(print.dispatch.calls.back().pictures);

    model::TConsumePoint point;
    point.ConsumePointBalance = 500;
    point.ConsumePointPoint = 200;
    print.dispatch.calls.clear();
    EXPECT_TRUE(reports::PrintConsumePointReceipt(&point, &lookups));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    text.clear();
    for (const std::string &line : print.dispatch.calls.back().lines)
        text += core::GbkToUtf8(line) + "\n";
    EXPECT_NE(text.find("积分兑换凭证"), std::string::npos) << text;
    // The points left, 500 - 200.
    EXPECT_NE(text.find("300.00"), std::string::npos) << text;
    // Without exchange money the whole row is dropped, label included.
    EXPECT_EQ(text.find("换购金额"), std::string::npos) << text;
    // The built-in point voucher carries no print mode and goes out as text, while the deposit
    // above is sent as pictures.
    EXPECT_FALSE(print.dispatch.calls.back().pictures);
    EXPECT_EQ(print.dispatch.calls.back().printMode, "");

    PutTemplate("换卡报表", "[frxUserDataSet1.&quot;原卡号&quot;]>[frxUserDataSet1.&quot;新卡号&quot;]");
    model::TReplaceCard replace;
    replace.ReplaceCardOldPrintedNum = "6200000101";
    replace.ReplaceCardNewPrintedNum = "6200000202";
    print.dispatch.calls.clear();
    EXPECT_TRUE(reports::PrintReplaceCardReceipt(&replace));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    // Both numbers come from one template line, which also shows that the stored record was used
    // in place of the built-in template.
    EXPECT_EQ(core::GbkToUtf8(print.dispatch.calls.back().lines.front()), "6200000101>6200000202");
}

// The member detail report is designed only: over its empty member record the designer sees one
// card-user row and empty lists, every field in its declared order, and a stored template of the
// kind resolves its fields through the data sets whatever the letter case.
TEST_F(CardReceiptTest, TheMemberDetailReportOffersItsDataSetsOverAnEmptyMember)
{
    // The callback names card types. The empty member has type 0, so the expected text is 类型0.
    reports::TFrmRptCardUserDetail form(&lookups, [](int type) { return "类型" + std::to_string(type); });
    EXPECT_EQ(form.Kind(), "消费卡会员明细报表");
    const std::vector<reports::IReportDataSet *> sets = form.DataSetsInOrder();
    std::vector<std::string> names;
    for (reports::IReportDataSet *set : sets) {
        names.push_back(set->Name());
        EXPECT_EQ(set->Rule(), reports::NameRule::CaseInsensitive) << set->Name();
        set->First();
        // Just after First, a set with a row is not at its end, while an empty one already is; the
        // first set alone must have a row.
        EXPECT_EQ(set->Eof(), set != sets.front()) << set->Name() << ": only the card user has a row";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"frxsrdtstCardUser", "frxsrdtstDeposit", "frxsrdtstMoneyConsume",
                                               "frxsrdtstAmountConsume", "frxsrdtstMinuteConsume", "frxsrdtstPoint",
                                               "frxsrdtstRelat", "frxsrdtstReplace", "frxsrdtstLoss"}));

    reports::IReportDataSet &card = *sets.front();
    const std::vector<std::string> fields = card.DeclaredFields();
    ASSERT_EQ(fields.size(), 27u);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 8),
              (std::vector<std::string>{"客户编号", "表面卡号", "会员姓名", "消费卡余额", "积分", "消费总额",
                                        "存款总额", "发票总额"}));
    EXPECT_EQ(fields.back(), "回收门店");
    card.First();
    // The designer lists the field although it has nothing to answer, so a template using it finds
    // the name but no value.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(card.Value("存款总额"))) << "listed without a value";
    EXPECT_EQ(Shown(card.Value("消费卡类型")), "类型0");
    EXPECT_EQ(Shown(card.Value("积分")), "88.00");
    // The book code comes from the empty record and not from the lookups, which would have given
    // "1001".
    EXPECT_EQ(Shown(card.Value("发卡分店")), ":0|分店");
    EXPECT_EQ(std::get<std::int64_t>(card.Value("客户编号")), 0);
    // The empty text means a string came back; a missing value would show as "(empty)".
    EXPECT_EQ(Shown(card.Value("e-MAIL")), "") << "field names without regard to case";

    // The consumptions answer two fields a template may use without their being listed.
    const std::vector<std::string> consumeFields = sets[2]->DeclaredFields();
    EXPECT_EQ(consumeFields.back(), "序号");
    EXPECT_EQ(std::count(consumeFields.begin(), consumeFields.end(), "会员姓名"), 0);
    EXPECT_EQ(sets[1]->DeclaredFields().size(), 11u);
    EXPECT_EQ(sets[7]->DeclaredFields().size(), 10u);

    // The set name is written once in capitals and once in its declared spelling, and both must
    // resolve.
    ASSERT_TRUE(form.GetReport().LoadFromText(
        "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle><Row><Text width=\"*\">"
        "[FRXSRDTSTCARDUSER.&quot;消费卡类型&quot;]/[frxsrdtstCardUser.&quot;消费卡余额&quot;]</Text></Row>"
        "</ReportTitle></TillReport>",
        "消费卡会员明细报表", "会员明细"));
    const std::vector<std::string> lines = reports::ReceiptTextExport::GbkLines(form.GetReport().Prepare());
    ASSERT_FALSE(lines.empty());
    // The balance prints as plain 0 because the template formats numbers itself; the two decimals
    // elsewhere come from Shown.
    EXPECT_EQ(core::GbkToUtf8(lines.front()), "类型0/0");
}

} // namespace
