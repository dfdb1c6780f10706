// The reconciliation screen's model on the real local database: one shift of branch 7 with a
// sale, a card deposit, a card replacement and an other income, read through the till's own
// services; the count with its progress window, the figures and grids with and without the
// cashier's rights, a caught read that fails, an order read that fails, the statement print,
// the reprint entry, the pruning of old sales and the hand-over to the close runner.
#include "ShiftSessionDbTest.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/inout/OtherInoutFBDao.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyClosing.h"
#include "params/money/OwedByTheCustomer.h"
#include "platform/ProgramDir.h"
#include "reports/shift/CloseCash.h"
#include "reports/views/CloseCashScreen.h"
#include "support/ProgramHome.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace retailtest {
namespace {

using testsupport::PromptKind;

const char kCloseCashDay[] = "20261214";

class TRecordingRunner final : public reports::IShiftCloseRunner
{
public:
    void RunShiftClose(reports::CloseCashModel &model) override
    {
        ++runs;
        totals = model.Totals();
    }
    int runs = 0;
    const reports::TPaymentTotal *totals = nullptr;
};

class CloseCashDbTest : public ShiftSessionDbTest
{
protected:
    void SetUp() override
    {
        ShiftSessionDbTest::SetUp();
        LogIn({"收银对帐", "重打交班报表", "打印对账单"});

        OpenCashierShift(shift, 1, kCloseCashDay);

        SeedSale(7, 1, kCloseCashDay, 10.0);
        auto deposit = Deposit(7, 1, kCloseCashDay, "D1");
        deposit->DepositCash = 30.0;
        localdb::CoCardDepositDao::Create(Session(), "Firebird")->Insert(*deposit);
        (void)StoreReplacement("R1", "现金", 20.0);
        model::TOtherInout bill;
        bill.OtherInoutBillNo = "I1";
        bill.SystemBookCode = "1001";
        bill.BranchNum = 7;
        bill.OtherInoutFlag = true;
        bill.OtherInoutPaymentType = "现金";
        bill.OtherInoutMoney = 5.0;
        bill.OtherInoutShiftTableNum = 1;
        bill.OtherInoutBizday = kCloseCashDay;
        localdb::CoOtherInoutDao::Create(Session(), "Firebird")->Insert(bill);
    }

    //! A replacement of the shift, its fee `money` paid by `tender` into account `bank`, stored.
    std::unique_ptr<model::TReplaceCard> StoreReplacement(const std::string &fid, const std::string &tender,
                                                          double money, int bank = 0)
    {
        auto stored = std::make_unique<model::TReplaceCard>();
        model::TReplaceCard &replace = *stored;
        replace.SystemBookCode = "1001";
        replace.BranchNum = 7;
        replace.ShiftTableNum = 1;
        replace.ShiftTableBizday = kCloseCashDay;
        replace.ReplaceCardFid = fid;
        replace.ReplaceCardPaymentTypeName = tender;
        replace.ReplaceCardMoney = money;
        replace.AccountBankNum = bank;
        localdb::CoReplaceCardDao::Create(Session(), "Firebird")->Insert(replace);
        return stored;
    }

    std::vector<std::string> ProgressSteps() const
    {
        std::vector<std::string> steps;
        for (const auto &record : prompt.Shown())
            if (record.kind == PromptKind::ProgressStep)
                steps.push_back(record.detail + " " + record.text);
        return steps;
    }

    static std::vector<std::string> Names(const std::vector<reports::CloseCashModel::GridRow> &rows)
    {
        std::vector<std::string> names;
        for (const auto &row : rows)
            names.push_back((row.Entry == nullptr ? "*" : "") + row.Name + "=" + row.Amount);
        return names;
    }

    model::TShiftTable shift;
    TRecordingRunner runner;
};

TEST_F(CloseCashDbTest, OpeningCountsTheShiftThroughTheProgressWindowAndFillsFiguresAndGrids)
{
    reports::CloseCashModel model(prompt, shift, true, &lookups, &runner);
    model.show();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_EQ(ProgressSteps(),
              (std::vector<std::string>{"10 开始交班数据", "20 开始交班数据", "30 统计营业数据",
                                        "40 统计换卡数据", "50 统计存款数据", "60 统计续卡数据",
                                        "65 统计其他收支", "70 统计付费会员", "90 统计卡售券",
                                        "100 统计营业汇总数据"}));
    ASSERT_TRUE(model.CountCompleted());
    ASSERT_NE(model.Totals(), nullptr);
    EXPECT_FALSE(model.Busy());
    EXPECT_EQ(model.FocusControl(), "btnCancel");
    EXPECT_TRUE(model.ReprintVisible());
    EXPECT_TRUE(model.CloseEnabled());

    EXPECT_EQ(model.Field("edtPayee"), "张三");
    EXPECT_EQ(model.Field("edtStartTime"), "12-14 08:05");
    EXPECT_EQ(model.Field("edtTerminalId"), "T-1");
    EXPECT_EQ(model.Field("edtBizday"), kCloseCashDay);
    EXPECT_EQ(model.Field("edtPosOrderCount"), "1");
    EXPECT_EQ(model.Field("edtPosOrderSum"), "10.00");
    EXPECT_EQ(model.Field("edtCardDepsoitCount"), "1");
    EXPECT_EQ(model.Field("edtCardDepsoitSum"), "30.00");
    EXPECT_EQ(model.Field("edtRelatCardCount"), "0");
    EXPECT_EQ(model.Field("edtOtherInout"), "5.00");
    // one income total: the replacement's 20.00 counts, as on the printed table
    EXPECT_EQ(model.Field("edtTotalSum"), "65.00");

    EXPECT_EQ(Names(model.DetailRows()),
              (std::vector<std::string>{"*前台销售小计=10.00", "现金=10.00", "*消费卡存款小计=30.00",
                                        "现金=30.00", "*消费卡换卡小计=20.00", "现金=20.00",
                                        "*其他收支小计=5.00", "现金=5.00"}));
    EXPECT_EQ(Names(model.SummaryRows()), (std::vector<std::string>{"现金=65.00"}));

    // the statement prints the same total
    model.printStatement();
    const std::string text = PrintedText();
    EXPECT_EQ(Figure(text, "合计收入:"), "65.00") << text;
    EXPECT_EQ(text.find("信息读取失败"), std::string::npos) << text;

    // a complete count hands the model to the close runner
    model.close();
    EXPECT_EQ(runner.runs, 1);
    EXPECT_EQ(runner.totals, model.Totals());
}

TEST_F(CloseCashDbTest, WithoutTheRightsOnlyTheShiftFieldsShowYetTheTotalsExist)
{
    LogIn({});
    reports::CloseCashModel model(prompt, shift, true, &lookups, nullptr);
    model.show();
    EXPECT_EQ(model.Field("edtPayee"), "张三");
    EXPECT_EQ(model.Field("edtBizday"), kCloseCashDay);
    for (const char *control : {"edtPosOrderCount", "edtPosOrderSum", "edtTotalSum", "edtOtherInout"})
        EXPECT_EQ(model.Field(control), "") << control;
    EXPECT_EQ(Names(model.DetailRows()), (std::vector<std::string>{"*="}));
    EXPECT_EQ(Names(model.SummaryRows()), (std::vector<std::string>{"*="}));
    ASSERT_NE(model.Totals(), nullptr);
    EXPECT_NEAR(model.Totals()->TotalIncome(), 65.0, 1e-9);
    EXPECT_FALSE(model.ReprintVisible());
    EXPECT_FALSE(model.CloseEnabled()) << "no close runner set";

    // the statement and the reprint ask for an authorisation, which the cashier does not give
    prompt.ExpectConfirm("当前用户没有[打印对账单][查询]权限！").Answer(false);
    model.printStatement();
    EXPECT_TRUE(print.dispatch.calls.empty());
    int opened = 0;
    model.OpenClosedShiftList = [&] { ++opened; };
    prompt.ExpectConfirm("当前用户没有[重打交班报表][查询]权限！").Answer(false);
    model.reprint();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CloseCashDbTest, ACaughtReadThatFailsAsksBeforeTheStatementPrints)
{
    Exec("DROP TABLE other_inout");
    reports::CloseCashModel model(prompt, shift, true, &lookups, &runner);
    model.show();
    ASSERT_NE(model.Totals(), nullptr);
    EXPECT_TRUE(model.Totals()->RemoteReadFailed);
    EXPECT_EQ(model.Field("edtPosOrderSum"), "10.00");

    prompt.ExpectConfirm(reports::kRemoteReadFailedQuestion).Answer(false);
    model.printStatement();
    EXPECT_TRUE(print.dispatch.calls.empty());

    prompt.ExpectConfirm(reports::kRemoteReadFailedQuestion).Answer(true);
    model.printStatement();
    EXPECT_NE(PrintedText().find("信息读取失败"), std::string::npos);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CloseCashDbTest, AFailedCountLeavesNoTotalsClosesTheWindowAndBlocksTheClose)
{
    Exec("ALTER TABLE pos_order ALTER COLUMN order_payee TO order_payee_gone");
    reports::CloseCashModel model(prompt, shift, true, &lookups, &runner);
    prompt.Expect(PromptKind::Message);
    model.show();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_EQ(model.Totals(), nullptr);
    EXPECT_FALSE(model.CountCompleted());
    EXPECT_EQ(model.Field("edtPayee"), "");

    prompt.ExpectMessage(reports::kCountIncompleteText);
    model.close();
    EXPECT_EQ(runner.runs, 0);

    Exec("ALTER TABLE pos_order ALTER COLUMN order_payee_gone TO order_payee");
    model.refresh();
    EXPECT_TRUE(model.CountCompleted());
    model.close();
    EXPECT_EQ(runner.runs, 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CloseCashDbTest, TheReprintOpensTheClosedShiftListAndThePruningKeepsTheTenantsDays)
{
    reports::CloseCashModel model(prompt, shift, true, &lookups, &runner);
    model.show();
    int opened = 0;
    model.OpenClosedShiftList = [&] { ++opened; };
    model.reprint();
    EXPECT_EQ(opened, 1);

    struct Case
    {
        const char *list;
        int days;
    };
    for (const Case &c : {Case{"", 30}, Case{config::tenantlist::TenantsLocalSalesKeep15Days, 15},
                          Case{config::tenantlist::TenantsLocalSalesKeep60Days, 60}}) {
        if (*c.list != '\0')
            tenants.Set(c.list, {"1001"});
        EXPECT_EQ(reports::LocalSalesKeepDays("1001"), c.days) << c.list;
        EXPECT_EQ(reports::LocalSalesKeepDays("1002"), 30) << c.list;
        if (*c.list != '\0')
            tenants.Set(c.list, {});
    }

    // pruning with nothing settled and uploaded leaves the shift's sale alone
    model.deleteOldSalesNow();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order"), 1);
    // an error is shown in the box and the screen stays usable
    Exec("ALTER TABLE pos_order ALTER COLUMN order_operate_time TO order_operate_time_gone");
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    model.deleteOldSalesNow();
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_FALSE(prompt.Shown().empty());
    EXPECT_EQ(prompt.Shown().back().text.rfind("删除POS单据错误！\r\n", 0), 0u)
        << prompt.Shown().back().text;
    model.close();
    EXPECT_EQ(runner.runs, 1);
}

TEST_F(CloseCashDbTest, TheScreenShowsTheFiguresBoldSubtotalsAndTheKeysOfItsActions)
{
    reports::CloseCashModel model(prompt, shift, true, &lookups, nullptr);
    ui::DialogContext context;
    context.screenWidth = 1024;
    reports::TFrmCloseCash screen(context, model, prompt);
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.windowTitle().toStdString(), "收款对帐");
    ASSERT_NE(screen.findChild<QLineEdit *>("edtCardDepsoitCount"), nullptr);
    EXPECT_EQ(screen.findChild<QLineEdit *>("edtTotalSum")->text().toStdString(), "65.00");
    EXPECT_EQ(screen.findChild<QLineEdit *>("edtCardDepsoitSum")->toolTip().toStdString(), "IC卡存款收入");
    EXPECT_TRUE(screen.findChild<QLineEdit *>("edtPayee")->isReadOnly());
    QTableWidget *detail = screen.DetailGrid();
    ASSERT_EQ(detail->rowCount(), 8);
    EXPECT_TRUE(detail->item(0, 1)->font().bold()) << "subtotal row";
    EXPECT_FALSE(detail->item(1, 1)->font().bold()) << "payment row";
    EXPECT_EQ(screen.SummaryGrid()->item(0, 2)->text().toStdString(), "65.00");
    EXPECT_FALSE(screen.findChild<QPushButton *>("btnCloseShiftTable")->isEnabled())
        << "no close runner";
    EXPECT_TRUE(screen.findChild<QPushButton *>("btnCancel")->hasFocus() ||
                QApplication::focusWidget() == nullptr);
    uitest::ExpectPicture(screen, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "TFrmCloseCash");

    // F6 prints the statement; F12 closes the screen
    QTest::keyClick(screen.findChild<QPushButton *>("btnCancel"), Qt::Key_F6);
    EXPECT_EQ(print.dispatch.calls.size(), 1u);
    QTest::keyClick(screen.findChild<QPushButton *>("btnCancel"), Qt::Key_F12);
    EXPECT_EQ(screen.result(), QDialog::Rejected);
    EXPECT_TRUE(model.Cancelled());

    // without the right the reprint button is hidden
    LogIn({"收银对帐"});
    reports::CloseCashModel plain(prompt, shift, true, &lookups, nullptr);
    reports::TFrmCloseCash other(context, plain, prompt);
    other.show();
    QApplication::processEvents();
    EXPECT_FALSE(other.findChild<QPushButton *>("btnPrintShiftTable1")->isVisible());
}


//! A replacement's fee of 10.00 paid by 微信 code, completed on a manager's wrong word that the
//! customer paid, which the payment service then proves he never paid: kept owed by him, it is no
//! 微信 income of its shift (listed as owed, at no bank) until a manager closes it; then it is cash
//! at the till when the customer paid what he owed, and nothing when it is given up.
TEST_F(CloseCashDbTest, AFeeTheServiceProvedUnpaidIsListedOwedNeverAsItsChannelsIncome)
{
    const std::unique_ptr<model::TReplaceCard> stored = StoreReplacement("RW1", "微信支付", 10.0, 3);
    const model::TReplaceCard &fee = *stored;

    const testsupport::TempDir home;
    const testsupport::TProgramHome programHome(home.Path());
    const params::TMoneyJournal journal(platform::ProgramDir());
    params::RegisterCardOpResolvers(params::TCardOpServices{});
    // the branch's cash account, where the cash the till takes is booked
    auto banks = std::make_unique<model::TAccountBankArray>();
    model::TAccountBank *cashAccount = banks->Add();
    cashAccount->AccountBankNum = 22;
    cashAccount->AccountBankEnabled = true;
    cashAccount->AccountBankCashFlag = true;
    cashAccount->AccountBankBranchNum = 7;
    host.AddCache(params::cachekey::AccountBank, std::move(banks), -1, -1);
    const auto atBank = [](const reports::TPaymentTotal &t, int bank) {
        double money = 0;
        for (int i = 0; i < t.BankSummaries.Count(); ++i)
            if (t.BankSummaries[i]->AccountBankNum == bank)
                money += t.BankSummaries[i]->ShiftTableSummaryMoney;
        return money;
    };
    {
        reports::CloseCashModel model(prompt, shift, true, &lookups, &runner);
        model.show();
        ASSERT_TRUE(model.CountCompleted());
        EXPECT_EQ(Names(model.SummaryRows()), (std::vector<std::string>{"现金=65.00", "微信支付=10.00"}))
            << "found paid, and not yet proved otherwise: the service's income";
        EXPECT_DOUBLE_EQ(atBank(*model.Totals(), 3), 10);
    }

    // the service proves it unpaid: the till keeps it owed by the customer, with the shift open then
    const auto inShift = [this](int num) {
        auto open = model::CloneOf(shift);
        open->ShiftTableNum = num;
        session.Shift = std::shared_ptr<model::TShiftTable>(std::move(open));
    };
    const auto keepOwed = [&] {
        params::TMoneyEntry entry;
        entry.Kind = params::cardop::kReplace;
        entry.DocumentNum = fee.ReplaceCardFid;
        entry.Stage = params::TMoneyStage::Done;
        entry.Peer = params::cardpeer::kOnlinePayment;
        entry.PaymentRef = "B" + fee.ReplaceCardFid;
        entry.Records.push_back(model::CloneOf(fee));
        params::KeepOwedByTheCustomer(entry, journal, "支付单号[BRW1]金额[10.00]顾客未支付，请向顾客收取10.00元");
    };

    //! A shift's close figures: its replacements' rows, its summary, its cash account and its own
    //! bank's, and how many cards it replaced.
    struct TFigures
    {
        std::vector<std::string> Replacements;
        std::vector<std::string> Summary;
        double AtCashAccount = 0;
        double AtItsBank = 0;
        int Replaced = 0;
    };
    struct TCase
    {
        const char *Name;
        //! The shift open when the service proved it unpaid, and when a manager closed it.
        int KeptIn;
        std::optional<params::EHandFinding> Closed;
        int ClosedIn;
        //! The fee's own shift, and the next one.
        TFigures First;
        TFigures Next;
    };
    // (an empty shift's summary holds one blank row)
    const TFigures nothingNext{{}, {"*="}, 0, 0, 0};
    const TCase cases[] = {
        {"owed", 1, std::nullopt, 1,
         {{"*消费卡换卡小计=30.00", "现金=20.00", "顾客未付款=10.00"}, {"现金=65.00", "顾客未付款=10.00"}, 0, 0, 2},
         nothingNext},
        {"the customer paid what he owed", 1, params::EHandFinding::Moved, 1,
         {{"*消费卡换卡小计=30.00", "现金=30.00"}, {"现金=75.00"}, 10, 0, 2}, nothingNext},
        // nothing came in on it: its channel's line holds nothing
        {"given up", 1, params::EHandFinding::NotMoved, 1,
         {{"*消费卡换卡小计=20.00", "现金=20.00", "微信支付=0.00"}, {"现金=65.00", "微信支付=0.00"}, 0, 0, 2},
         nothingNext},
        // its shift was uploaded with it owed: it stays so in that shift's figures, and the cash
        // collected now is the income of the shift open now (no card replaced in it)
        {"paid after its shift closed", 1, params::EHandFinding::Moved, 2,
         {{"*消费卡换卡小计=30.00", "现金=20.00", "顾客未付款=10.00"}, {"现金=65.00", "顾客未付款=10.00"}, 0, 0, 2},
         {{"*消费卡换卡小计=10.00", "现金=10.00"}, {"现金=10.00"}, 10, 0, 0}},
        {"given up after its shift closed", 1, params::EHandFinding::NotMoved, 2,
         {{"*消费卡换卡小计=30.00", "现金=20.00", "顾客未付款=10.00"}, {"现金=65.00", "顾客未付款=10.00"}, 0, 0, 2},
         nothingNext},
        // its shift was uploaded before the service answered: its figures stay as uploaded
        {"proved unpaid after its shift closed", 2, std::nullopt, 2,
         {{"*消费卡换卡小计=30.00", "现金=20.00", "微信支付=10.00"}, {"现金=65.00", "微信支付=10.00"}, 0, 10, 2},
         nothingNext},
        {"proved unpaid and paid after its shift closed", 2, params::EHandFinding::Moved, 2,
         {{"*消费卡换卡小计=30.00", "现金=20.00", "微信支付=10.00"}, {"现金=65.00", "微信支付=10.00"}, 0, 10, 2},
         {{"*消费卡换卡小计=10.00", "现金=10.00"}, {"现金=10.00"}, 10, 0, 0}},
    };
    const auto figuresOf = [&](const model::TShiftTable &counted) {
        reports::CloseCashModel model(prompt, counted, true, &lookups, &runner);
        model.show();
        EXPECT_TRUE(model.CountCompleted());
        TFigures figures;
        if (!model.Totals())
            return figures;
        bool inReplacements = false;
        for (const std::string &row : Names(model.DetailRows())) {
            if (row.front() == '*')
                inReplacements = row.starts_with("*消费卡换卡小计");
            if (inReplacements)
                figures.Replacements.push_back(row);
        }
        figures.Summary = Names(model.SummaryRows());
        figures.AtItsBank = atBank(*model.Totals(), 3);
        figures.AtCashAccount = atBank(*model.Totals(), 22);
        figures.Replaced = model.Totals()->ReplaceCount;
        return figures;
    };
    const auto expectFigures = [](const TFigures &seen, const TFigures &expected) {
        EXPECT_EQ(seen.Replacements, expected.Replacements);
        EXPECT_EQ(seen.Summary, expected.Summary);
        EXPECT_DOUBLE_EQ(seen.AtItsBank, expected.AtItsBank);
        EXPECT_DOUBLE_EQ(seen.AtCashAccount, expected.AtCashAccount);
        EXPECT_EQ(seen.Replaced, expected.Replaced) << "the card was replaced in its own shift";
    };
    model::TShiftTable next;
    OpenCashierShift(next, 2, kCloseCashDay);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(journal.Folder());
        inShift(c.KeptIn);
        keepOwed();
        ASSERT_EQ(journal.Files().size(), 1u);
        if (c.Closed) {
            inShift(c.ClosedIn);
            const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
            ASSERT_EQ(open.size(), 1u);
            ASSERT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile, *c.Closed, "店长王"),
                      params::EHandClosed::Closed);
            ASSERT_TRUE(journal.Files().empty());
        }
        {
            SCOPED_TRACE("its own shift");
            inShift(1);
            expectFigures(figuresOf(shift), c.First);
        }
        {
            SCOPED_TRACE("the next shift");
            inShift(2);
            expectFigures(figuresOf(next), c.Next);
        }
    }
    for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                             params::cardop::kRenewal, params::cardop::kReplace})
        params::UnregisterMoneyResolver(kind);
}

} // namespace
} // namespace retailtest
