// The choice among the system's sent coupons: the rows and their order, the totals, the ticks
// and the refusals of OK, the number range and the member's coupons read from the tenant server
// on loopback.
#include "LoopbackCaller.h"
#include "core/TDateTime.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "sale/dialogs/SentCouponPickModel.h"
#include "sale/views/SentCouponPickView.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "UiTestApp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Mode = sale::TSentCouponMode;

// Checks the coupon picker at two levels: most tests drive the model directly, the last two send
// keys to the real dialog. Env() joins the two sides: coupons go in either through Fill or through
// queries that travel over loopback to the tenant server, and the outcome is read back from rows,
// totals, the scripted prompt, the log and the server's journal. Clock, prompt and server belong
// to the fixture, so a test can move time, plan a fault or queue an expected message while a model
// is already in use. Such a step has to come before the call it is meant to affect.
class SentCouponPickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so the caller below can be built only after
        // Start, when Port() has a real number to give.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        server.Tenant("4020");
        for (const char *name : {"代金券", "消费折扣券", "会员券"}) {
            auto type = std::make_shared<model::TTicketParam>();
            type->TicketName = name;
            // The three types differ just where the tests need it: 消费折扣券 alone has the discount
            // category that OK limits to one, and 会员券 alone carries the flag that hides it in a
            // member's order. 代金券 is the plain case and the default in Add.
            type->TicketCategory = std::string(name) == "消费折扣券" ? "消费折扣券" : "代金券";
            type->TicketExceptMemberPrice = std::string(name) == "会员券";
            types.push_back(type);
        }
    }
    // The environment holds pointers to the fixture's prompt and clock, and its lambdas capture
    // the fixture itself, so a model built from it must not outlive the test. Each call gives a
    // fresh environment that a test may alter before handing it over.
    sale::TSentCouponEnv Env()
    {
        sale::TSentCouponEnv env;
        env.Prompt = &prompt;
        env.Clock = &clock;
        env.BookCode = "4020";
        env.BranchNum = 5;
        // The callers are looked up when a query runs, not when the environment is made, and the
        // request goes through the real RPC client. A fault planned on the server therefore
        // reaches the model as it would from a live service.
        env.FindRange = [this](const std::string &first, const std::string &last) {
            return services::rpc::CoCouponIssuers::Create(*callers)->FindEffectTicketByCode("4020", first, last);
        };
        env.FindMemberCoupons = [this](const std::string &customerId, int cardUserNum, int state,
                                       core::TDateTime validFrom) {
            return services::rpc::CoCouponIssuers::Create(*callers)->FindCustomerCouponsWithoutApplyBranch(
                "4020", customerId, cardUserNum, state, 0, sale::TSentCouponPickModel::kMemberLimit,
                "ticketSendDetailSendTime", "DESC", validFrom)
                .TicketSendDetails;
        };
        // An unknown name gives null; every coupon the tests add uses one of the names set up
        // above.
        env.FindType = [this](const std::string &name) -> params::TicketParamPtr {
            for (const auto &type : types)
                if (type->TicketName == name)
                    return type;
            return nullptr;
        };
        return env;
    }
    //! An enabled coupon of 5.00 valid from yesterday to tomorrow.
    static model::TTicketSendDetail *Add(model::TTicketSendDetailArray &list, const std::string &number,
                                         const std::string &type = "代金券", double value = 5)
    {
        // The list owns the new coupon; the returned pointer lets a test change one field
        // afterwards, as in Add(...)->TicketSendDetailValidDate = ....
        model::TTicketSendDetail *coupon = list.Add();
        coupon->TicketSendDetailPrintNum = number;
        coupon->TicketSendDetailValue = value;
        coupon->TicketSendDetailType = type;
        // With the fixture's clock at 2026-03-02 10:00 the period spans a day either side, so a
        // coupon is usable unless a test moves its dates or the clock.
        coupon->TicketSendDetailValidStart = core::EncodeDate(2026, 3, 1);
        coupon->TicketSendDetailValidDate = core::EncodeDate(2026, 3, 3);
        coupon->SetTicketSendDetailState(model::CopyState(model::AppUserStateEnabled()));
        return coupon;
    }
    // Gives the numbers in display order, so one comparison checks both which coupons are listed
    // and how they are sorted.
    static std::vector<std::string> Numbers(const sale::TSentCouponPickModel &model)
    {
        std::vector<std::string> numbers;
        for (const auto &row : model.Rows())
            numbers.push_back(row.Coupon->TicketSendDetailPrintNum);
        return numbers;
    }

    fakecenter::FakeCenter center;
    // Declared after the center because it is constructed from it; destruction runs the other way
    // round, so the server goes first.
    fakecenter::TenantServer server{center};
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    testsupport::ScriptedPrompt prompt;
    testsupport::LogCapture log;
    core::FixedClock clock{"2026-03-02 10:00:00"};
    std::vector<std::shared_ptr<model::TTicketParam>> types;
};

TEST_F(SentCouponPickTest, TheRowsTheirOrderTheTotalsAndTheFilters)
{
    model::TTicketSendDetailArray coupons;
    Add(coupons, "A1", "代金券", 5);
    Add(coupons, "A2", "代金券", 5)->TicketSendDetailValidStart = core::EncodeDate(2026, 3, 4); // not yet valid
    Add(coupons, "A3", "代金券", 5)->TicketSendDetailValidValue = 10;
    Add(coupons, "A4", "代金券", 5);
    // This source keeps the coupon out of the rows altogether, which is why A5 is missing from the
    // order and the totals below.
    Add(coupons, "A5", "代金券", 5)->TicketSendDetailSource = "中国移动券";
    Add(coupons, "A6", "代金券", 8);
    sale::TSentCouponPickModel model(Env(), Mode::Member);
    model.Fill(coupons);
    // usable first, then the valid value, the start, the face value descending; ties in list order
    EXPECT_EQ(Numbers(model), (std::vector<std::string>{"A6", "A1", "A4", "A3", "A2"}));
    EXPECT_EQ(coupons[1]->TicketSendDetailValid, 1) << "the flag is written into the caller's record";
    EXPECT_EQ(model.Rows()[4].Cells[6], "未生效");
    EXPECT_TRUE(model.Rows()[4].Grey);
    EXPECT_FALSE(model.Rows()[4].HasCheck);
    EXPECT_EQ(model.Rows()[0].Cells[1], "8.00");
    // The total covers every listed row, usable or not: A1, A2, A3 and A4 at 5.00 plus A6 at 8.00
    // make 28.00 for 5 coupons, with A2 counted although it is not yet valid.
    EXPECT_EQ(model.TotalText(), "券数量：5    合计金额：28.00元");

    model::TTicketSendDetailArray four;
    for (const char *n : {"B1", "B2", "B3", "B4"})
        Add(four, n);
    // A second Fill replaces the earlier rows instead of adding to them: 4 coupons and 20.00, not
    // 9 and 48.00.
    model.Fill(four);
    EXPECT_EQ(model.TotalText(), "券数量：4    合计金额：20.00元");
}

TEST_F(SentCouponPickTest, AMemberOrderHidesTypesWithoutMemberPricesAndJudgesTheThreshold)
{
    model::TTicketSendDetailArray coupons;
    Add(coupons, "M1", "会员券");
    Add(coupons, "M2", "代金券");
    Add(coupons, "M3", "代金券");
    model::TPosOrder order;
    // A card user number makes this a member's order; M1 then drops out because its type has
    // TicketExceptMemberPrice set.
    order.OrderCardUserNum = 77;
    auto env = Env();
    // True means the threshold is not met. M2 stays listed but is marked 不可用 and sorts behind M3,
    // although it was added first.
    env.ThresholdUnmet = [](const model::TPosOrder &, const model::TTicketSendDetail &coupon) {
        return coupon.TicketSendDetailPrintNum == "M2";
    };
    sale::TSentCouponPickModel model(std::move(env), Mode::Order, &order);
    model.Fill(coupons);
    ASSERT_EQ(Numbers(model), (std::vector<std::string>{"M3", "M2"}));
    EXPECT_EQ(model.Rows()[0].Cells[6], "可用");
    EXPECT_EQ(model.Rows()[1].Cells[6], "不可用");
}

TEST_F(SentCouponPickTest, OkRefusesTwoDiscountCouponsAndLeavesOutOnesExpiredMeanwhile)
{
    model::TTicketSendDetailArray coupons;
    Add(coupons, "D1", "消费折扣券");
    Add(coupons, "D2", "消费折扣券");
    Add(coupons, "C1");
    // Valid through the clock's own day, so C2 is still usable when the rows are filled and can be
    // ticked.
    Add(coupons, "C2")->TicketSendDetailValidDate = core::EncodeDate(2026, 3, 2);
    sale::TSentCouponPickModel model(Env(), Mode::Member);
    model.Fill(coupons);
    // Nothing is ticked yet, so OK refuses with a message and returns no value.
    prompt.ExpectMessage("请选择消费券！");
    EXPECT_FALSE(model.Ok().has_value());

    model.TickAll(true);
    prompt.ExpectMessage("折扣券只能选择一张！");
    EXPECT_FALSE(model.Ok().has_value());

    // All four rows rank equal and keep list order, so row 1 is D2. Unticking it leaves D1 as the
    // single discount coupon beside C1 and C2.
    model.Toggle(1); // one discount coupon with the others
    // The clock moves to 2026-03-03 10:00. C2 ended on the 2nd and is left out of the result,
    // while D1 and C1 run through the 3rd; OK judges validity again at this point and does not
    // rely on the state from Fill.
    clock.Advance(24LL * 3600 * 1000); // C2 expires while the dialog is open
    auto chosen = model.Ok();
    ASSERT_TRUE(chosen.has_value());
    ASSERT_EQ((*chosen)->Count(), 2);
    EXPECT_EQ((**chosen)[0]->TicketSendDetailPrintNum, "D1");
    EXPECT_EQ((**chosen)[1]->TicketSendDetailPrintNum, "C1");
    EXPECT_NE((**chosen)[0], coupons[0]) << "copies";
    EXPECT_TRUE(prompt.AllAnswered());

    sale::TSentCouponPickModel one(Env(), Mode::One);
    one.Fill(coupons);
    EXPECT_FALSE(one.Rows()[0].HasCheck);
    // This mode has no check boxes, so the current row is itself the choice.
    one.Current = 1;
    ASSERT_TRUE(one.Ok().has_value());
}

TEST_F(SentCouponPickTest, TheRangeQueryAndItsMessages)
{
    nlohmann::json effect = nlohmann::json::array();
    model::TTicketSendDetailArray stored;
    Add(stored, "C200");
    Add(stored, "C201");
    // The records are written with the program's own JSON conversion, so the query reads back the
    // fields in the form the client expects.
    for (int i = 0; i < stored.Count(); ++i)
        effect.push_back(nlohmann::json(services::json::TTicketSendDetailJson::ToJson(*stored[i], false)));
    server.Tenant("4020").SetDataSet("effectTickets", effect);

    sale::TSentCouponPickModel model(Env(), Mode::Range);
    // The start is still empty, so Query stops at this message.
    prompt.ExpectMessage("请输入起始编号！");
    model.Query();
    // The blanks around the number are dropped when it is copied into the empty end.
    model.Start = " C200 ";
    model.LeaveStart();
    EXPECT_EQ(model.End, "C200");
    model.End = "C209";
    model.LeaveStart();
    EXPECT_EQ(model.End, "C209") << "a given end stays";
    model.Query();
    EXPECT_EQ(Numbers(model), (std::vector<std::string>{"C200", "C201"}));

    model.Start = "D1";
    model.End = "D9";
    prompt.ExpectMessage("当前编号范围内无可用消费券，请确认编号范围输入是否有误！");
    model.Query();
    EXPECT_TRUE(model.Rows().empty());

    // The range is still D1 to D9, but the failed call now leads to a system box rather than the
    // message for an empty result.
    server.PlanFault("BizJsonRPC.findEffectTicketByCode", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "boom"});
    prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
    model.Query();
    // rfind with position 0 tests for a prefix, so the error detail after the bracket is left
    // open.
    EXPECT_EQ(prompt.Shown().back().text.rfind("消费券查询错误[", 0), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SentCouponPickTest, TheShowAllToggleReadsTheMembersCouponsAndAFailureEmptiesTheGrid)
{
    model::TTicketSendDetailArray stored;
    Add(stored, "V1");
    nlohmann::json coupon = services::json::TTicketSendDetailJson::ToJson(*stored[0], false);
    // Set to the same customer the model asks for below.
    coupon["customerId"] = "CU9";
    server.Tenant("4020").SetDataSet("memberCoupons", nlohmann::json::array({coupon}));

    sale::TSentCouponPickModel model(Env(), Mode::Member);
    model.CustomerId = "CU9";
    model.CardUserNum = 42;
    model.ShowAllAllowed = true;
    model.ToggleShowAll();
    EXPECT_EQ(Numbers(model), std::vector<std::string>{"V1"});
    EXPECT_EQ(model.ShowAllCaption(), "仅显示可用券");
    // After the toggle the caption names what the next press would do, and the state is false
    // while all coupons are shown.
    EXPECT_FALSE(model.ShowAllState);
    const auto calls = server.JournalOf("CustomerRPC.findCustomerCouponsWithoutApplyBranch");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls.back().ParamsText.find("\"state\":3"), std::string::npos);
    EXPECT_NE(calls.back().ParamsText.find("\"limit\":500"), std::string::npos);
    EXPECT_TRUE(log.Contains("开始CRM-RPC查询可用消费券ALL 42 CU9"));
    EXPECT_TRUE(log.Contains("完成CRM-RPC查询可用消费券ALL 42 CU9"));

    server.PlanFault("CustomerRPC.findCustomerCouponsWithoutApplyBranch",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "boom"});
    // The failed read still flips the caption back, and V1 from the earlier read must not stay in
    // the grid.
    model.ToggleShowAll();
    EXPECT_TRUE(model.Rows().empty());
    EXPECT_EQ(model.ShowAllCaption(), "显示所有券");
    EXPECT_TRUE(log.Contains("远程自动读取消费券异常："));
}

//! Shows the dialog as the active window, as the till shows it, so that its keys reach it.
void ShowActive(QWidget &dialog)
{
    dialog.show();
    dialog.activateWindow();
    // Activation takes effect through the event loop; without this pass the dialog might not yet
    // be active when the first key is sent.
    QApplication::processEvents();
}

TEST_F(SentCouponPickTest, TheDialogTicksOnEnterTakesF2AndCopiesTheStartIntoTheEnd)
{
    uitest::EnsureApp();
    model::TTicketSendDetailArray coupons;
    for (const char *n : {"A1", "A2", "A3"})
        Add(coupons, n);
    sale::TSentCouponPickModel member(Env(), Mode::Member);
    member.Fill(coupons);
    sale::TFrmTouchSelectSendTicket dialog(member);
    ShowActive(dialog);
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(dialog.Grid()->rowCount(), 3);
    EXPECT_EQ(dialog.Total()->text(), QString::fromUtf8("券数量：3    合计金额：15.00元"));
    // Column 0 holds the tick, so the current cell is put in column 1 to show that Enter acts on
    // the row, not on the cell.
    dialog.Grid()->setCurrentCell(1, 1);
    QTest::keyClick(dialog.Grid(), Qt::Key_Return);
    EXPECT_EQ(dialog.Grid()->item(1, 0)->checkState(), Qt::Checked) << "Enter ticks the current row";
    QTest::keyClick(dialog.Grid(), Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto chosen = dialog.TakeChosen();
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(chosen->Count(), 1);
    EXPECT_EQ(chosen->GetItems(0)->TicketSendDetailPrintNum, "A2");

    sale::TSentCouponPickModel range(Env(), Mode::Range);
    sale::TFrmTouchSelectSendTicket rangeDialog(range);
    ShowActive(rangeDialog);
    auto *start = rangeDialog.findChild<QLineEdit *>("edtStart");
    auto *end = rangeDialog.findChild<QLineEdit *>("edtEnd");
    ASSERT_NE(start, nullptr);
    start->setFocus();
    QTest::keyClicks(start, "C200");
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(end->text(), "C200") << "leaving the start copies it into the empty end";
    EXPECT_EQ(rangeDialog.focusWidget(), end);
    // No effectTickets were stored in this test, so the query finds nothing. The message must be
    // queued first, because the query runs inside the key click.
    prompt.ExpectMessage("当前编号范围内无可用消费券，请确认编号范围输入是否有误！");
    QTest::keyClick(end, Qt::Key_Return);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findEffectTicketByCode").size(), 1u) << "Enter in the end queries";
    QTest::keyClick(rangeDialog.Grid(), Qt::Key_F12);
    EXPECT_EQ(rangeDialog.result(), QDialog::Rejected);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SentCouponPickTest, AnAcceptedPickHandsBackEachChosenCouponOnce)
{
    uitest::EnsureApp();
    model::TTicketSendDetailArray coupons;
    for (const char *n : {"B1", "B2", "B3"})
        Add(coupons, n);
    sale::TSentCouponPickModel member(Env(), Mode::Member);
    member.Fill(coupons);
    // The modal dialog is answered once it runs: two rows ticked, then F2.
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<sale::TFrmTouchSelectSendTicket *>(QApplication::activeModalWidget());
        // A failed assertion here returns from the lambda only, not from the test.
        ASSERT_NE(dialog, nullptr);
        dialog->activateWindow();
        QApplication::processEvents();
        for (int row : {0, 2}) {
            dialog->Grid()->setCurrentCell(row, 1);
            QTest::keyClick(dialog->Grid(), Qt::Key_Return);
        }
        QTest::keyClick(dialog->Grid(), Qt::Key_F2);
        if (dialog->isVisible())
            dialog->reject(); // a failed answer must not leave the test waiting
    });
    // The array that filled the model also receives the result: its three coupons are replaced by
    // the two chosen, B1 and B3, not added to.
    ASSERT_TRUE(sale::RunSentCouponPick(member, coupons, nullptr));
    ASSERT_EQ(coupons.Count(), 2);
    EXPECT_EQ(coupons.GetItems(0)->TicketSendDetailPrintNum, "B1");
    EXPECT_EQ(coupons.GetItems(1)->TicketSendDetailPrintNum, "B3");
}

} // namespace
