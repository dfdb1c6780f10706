// Point pre-exchange and pick-up against the tenant server's member centre on loopback: the
// lines booked one record each with the balance lowered line by line, the refusals before
// anything is sent, and the pick-up page over the card's open pre-exchanges.
#include "MemberCentreFixture.h"
#include "UiTestApp.h"
#include "cards/points/PointDepositViews.h"
#include "cards/points/PreConsumePointModel.h"
#include "services/rpc/CardRemoteRpcService.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace cards {
namespace {

using fakecenter::TenantFault;
using testsupport::PromptKind;

// Exercises the pre-exchange model, its dialog and the card-opening function with remote calls to
// a loopback server, while the prompts, clock, printing and points balance are scripted in memory.
// The constructor builds one activity, a till and a set of ports; Model() hands these to a fresh
// model, which a test drives and then checks through the server's journal, the printed memos and
// the progress steps. Ports a test changes must be set before Model() is called, and prompt
// expectations before the call that raises them. Bookings stay on the server during a test, so a
// second model can pick them up.
class PreConsumePointTest : public membertest::MemberCentreTest
{
protected:
    PreConsumePointTest()
        : cardService(services::rpc::CoCardRemoteRpcService::Create(*callers))
    {
        clock.now = core::EncodeDateTime(2026, 3, 6, 10, 0, 0, 0);
        model::TPointOrder *activity = activities->Add();
        activity->PointOrderFid = "PO1";
        activity->PointOrderStart = core::EncodeDate(2026, 3, 1);
        // The activity ends on the clock's own day. Today carries 10:00 while this end is
        // midnight, so the goods are on offer only as long as the last day counts in full.
        activity->PointOrderEnd = core::EncodeDate(2026, 3, 6);
        // Points and amount are per unit exchanged: three units of item 21 cost 3 * 100 = 300
        // points and hand out 3 * 2 = 6 pieces.
        const auto detail = [&](int item, const char *name, double points, double amount) {
            model::TPointOrderDetail *d = activity->GetPointOrderDetailArray()->Add();
            d->PointOrderFid = "PO1";
            d->ItemNum = item;
            d->PointOrderDetailItemName = name;
            d->PointOrderDetailPoint = points;
            d->PointOrderDetailAmount = amount;
        };
        detail(21, "纸巾", 100, 2);
        detail(22, "毛巾", 50, 1);
        // A single unit is dear enough to trip the refusal of an invalid total, which must win
        // over the refusal for too few points.
        detail(23, "冰箱", 1000001, 1);
        sources.Activities = activities;
        sources.BranchNum = 5;
        sources.Today = clock.now;

        till.BookCode = "4020";
        till.BranchNum = 5;
        till.BranchName = "五号店";
        till.Operator = "张三";
        till.StorehouseNum = 3;
        ports.Prompt = &prompt;
        ports.Clock = &clock;
        // Ignores its arguments and builds a new card at each call, so nothing is shared with the
        // card that Model() passes in.
        ports.LoadCardUser = [this](int, const std::string &, const std::string &) { return User(); };
        // Booking does not lower centrePoints, so a falling balance in the saved records is the
        // model's own arithmetic and not a second reading.
        ports.ReadAvailablePoints = [this](int) { return std::optional<int>(centrePoints); };
        // The port returns nothing, so a failed save can reach the model only as an exception.
        ports.Save = [this](const model::TConsumePoint &record) {
            (void)cardService->SavePreConsumePoint("4020", record);
        };
        ports.Print = [this](const model::TConsumePoint &record) {
            printed.push_back(record.ConsumePointMemo);
        };
        // Asks the same server that Save wrote to, so the pick-up page lists what was really
        // booked earlier in the test.
        ports.FindOpen = [this](int num) { return cardService->FindPreConsumePoints("4020", 5, num, 0); };
        ports.PickUp = [this](const model::TConsumePoint &record) {
            (void)cardService->AuditPreConsumePoint("4020", record);
        };
    }

    struct TestClock final : core::IClock
    {
        core::TDateTime now;
        core::TDateTime Now() const override { return now; }
    };

    std::unique_ptr<model::TCardUser> User() const
    {
        auto card = std::make_unique<model::TCardUser>();
        card->CardUserNum = 17;
        card->CardUserPrintedNum = "P17";
        card->CardUserCardType = 1;
        card->CardUserEnrollShop = 5;
        card->SetCardUserState(model::MakeState(3, "初始化|启用"));
        return card;
    }
    // Gives an unused model on the same till and server. Booking is one-way for a model, so a test
    // that goes on after booking needs a second one.
    PreConsumePointModel Model()
    {
        PreConsumePointCard card;
        card.Medium = "磁条卡";
        card.CardUser = User();
        card.Member = std::make_unique<model::TCustomerDTO>();
        card.Member->CustomerId = 4001;
        card.Member->Point = 0; // the card's own balance reads nothing while the centre serves points
        return PreConsumePointModel(std::move(card), till, sources, ports);
    }
    // Turns an item number into the position in the model's goods list, which is what ChooseGoods
    // takes, so the tests do not depend on the list's order. -1 means the item is not on offer.
    int GoodsIndex(const PreConsumePointModel &model, int itemNum) const
    {
        for (std::size_t i = 0; i < model.Goods().size(); ++i)
            if (model.Goods()[i].Detail->ItemNum == itemNum)
                return static_cast<int>(i);
        return -1;
    }
    // The first parameter of the call is the book code and the second the record. Calls answered
    // with a fault are in the journal too, so the size counts attempts and not successful
    // bookings.
    std::vector<nlohmann::json> Saved() const
    {
        std::vector<nlohmann::json> saved;
        for (const auto &entry : server.JournalOf("CardJsonRPC.savePreConsumePoint"))
            saved.push_back(entry.Params.at(1));
        return saved;
    }
    // Keeps the order in which the steps were shown and leaves out other prompts, so a test can
    // compare the whole run at once.
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> steps;
        for (const auto &r : prompt.Shown())
            if (r.kind == PromptKind::ProgressStep)
                steps.push_back(r.detail);
        return steps;
    }

    TestClock clock;
    std::unique_ptr<services::rpc::ICardRemoteRpcService> cardService;
    std::shared_ptr<model::TPointOrderArray> activities = std::make_shared<model::TPointOrderArray>();
    PointGoodsSources sources;
    PreConsumePointTill till;
    PreConsumePointPorts ports;
    int centrePoints = 300;
    std::vector<std::string> printed;
};

TEST_F(PreConsumePointTest, ALineBooksItsPiecesAgainstTheMembersPoints)
{
    PreConsumePointModel model = Model();
    EXPECT_EQ(PreConsumePointModel::Caption(model.Goods()[static_cast<std::size_t>(GoodsIndex(model, 21))]),
              "2*纸巾");
    model.ChooseGoods(0, GoodsIndex(model, 21));
    // 3 * 100 points equal the balance of 300 exactly, so this also pins the limit: a total may
    // use up the points but not exceed them.
    model.SetCount(0, 3);
    EXPECT_DOUBLE_EQ(model.Lines()[0].Points, 300);
    EXPECT_DOUBLE_EQ(model.Total(), 300);
    ASSERT_TRUE(model.Book()) << "the member's 300 points cover it";

    const auto saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_DOUBLE_EQ(saved[0]["consumePointPoint"].get<double>(), 300);
    EXPECT_DOUBLE_EQ(saved[0]["consumePointAmount"].get<double>(), 6) << "two pieces a unit";
    EXPECT_EQ(saved[0]["consumePointMemo"], "兑换物品=纸巾|物品数量=3");
    // The record carries the balance before its own points are taken off, hence 300 and not 0.
    EXPECT_DOUBLE_EQ(saved[0]["consumePointBalance"].get<double>(), 300);
    EXPECT_EQ(saved[0]["consumePointItemNum"], 21);
    EXPECT_EQ(saved[0]["consumePointStorehouseNum"], 3);
    EXPECT_EQ(printed, (std::vector<std::string>{"兑换物品=纸巾|物品数量=3"}));
    EXPECT_FALSE(model.BookingEnabled());
}

TEST_F(PreConsumePointTest, ThePickerAndTheNumberPadFillALine)
{
    // The port receives the picker's model in place of a dialog. The filter matches the pinyin
    // initials of the name and Pick(0) counts within the filtered rows, yet the line must end up
    // with the position in the full goods list.
    ports.RunGoodsPicker = [](PointGoodsPickerModel &picker) {
        picker.SetFilter("mj"); // 毛巾
        return picker.Pick(0);
    };
    PreConsumePointModel model = Model();
    ASSERT_TRUE(model.PickGoods(1));
    EXPECT_EQ(model.Lines()[1].Goods, GoodsIndex(model, 22));
    prompt.Expect(PromptKind::InputNumber).Answer(4);
    ASSERT_TRUE(model.InputCount(1));
    EXPECT_DOUBLE_EQ(model.Lines()[1].Points, 200);
    EXPECT_EQ(PreConsumePointModel::PointsText(model.Total()), "200");
    // An expectation without an answer plays a cancelled number pad; the count of 4 entered before
    // must survive it.
    prompt.Expect(PromptKind::InputNumber);
    EXPECT_FALSE(model.InputCount(1)) << "cancelled";
    EXPECT_EQ(model.Lines()[1].Count, 4);
}

TEST_F(PreConsumePointTest, LinesOneAndThreeGoInOrderWithTheBalanceLowered)
{
    PreConsumePointModel model = Model();
    model.ChooseGoods(0, GoodsIndex(model, 22));
    model.SetCount(0, 2);
    model.ChooseGoods(2, GoodsIndex(model, 22));
    model.SetCount(2, 1);
    prompt.ExpectMessage("请等待小票打印完成后再点击确定！");
    ASSERT_TRUE(model.Book());
    const auto saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_DOUBLE_EQ(saved[0]["consumePointBalance"].get<double>(), 300);
    EXPECT_DOUBLE_EQ(saved[1]["consumePointBalance"].get<double>(), 200) << "lowered by line 1's points";
    EXPECT_EQ(Steps(), (std::vector<std::string>{"10", "60", "100"}));
    EXPECT_EQ(printed.size(), 2u);
}

TEST_F(PreConsumePointTest, TotalsThatCannotBeBookedAreRefusedBeforeAnythingIsSent)
{
    // Item 0 stands for no goods chosen, which makes the total zero. Seven units of item 22 come
    // to 7 * 50 = 350 points against the 300 available.
    const struct
    {
        int item;
        int count;
        const char *refusal;
    } cases[] = {
        {0, 0, "本次兑换积分数为零，输入有误！"},
        {23, 1, "本次兑换积分数输入值不合法！"},
        {22, 7, "[本次兑换积分]大于[可用积分]，不能操作！"},
    };
    for (const auto &c : cases) {
        // A new model for each case keeps the goods of the case before out of the total.
        PreConsumePointModel model = Model();
        if (c.item != 0) {
            model.ChooseGoods(0, GoodsIndex(model, c.item));
            model.SetCount(0, c.count);
        }
        prompt.ExpectMessage(c.refusal);
        EXPECT_FALSE(model.Book()) << c.refusal;
        // Nothing was sent, so booking stays open and the lines can still be corrected.
        EXPECT_TRUE(model.BookingEnabled());
    }
    EXPECT_TRUE(Saved().empty());
}

TEST_F(PreConsumePointTest, AFailedLineKeepsTheLinesBookedBeforeIt)
{
    // Has to be planned before Book(), which sends all lines within one call. The fault lets the
    // first save through and hits the second.
    server.PlanFault("CardJsonRPC.savePreConsumePoint", TenantFault{TenantFault::Kind::Http500, 0, "", 0, 1});
    PreConsumePointModel model = Model();
    model.ChooseGoods(0, GoodsIndex(model, 22));
    model.SetCount(0, 1);
    model.ChooseGoods(1, GoodsIndex(model, 22));
    model.SetCount(1, 1);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_FALSE(model.Book());
    EXPECT_EQ(Saved().size(), 2u) << "the second line was sent and failed";
    EXPECT_EQ(printed.size(), 1u) << "a voucher for the booked line only";
    EXPECT_FALSE(model.BookingEnabled()) << "a booking is one-way";
    EXPECT_FALSE(model.Book());
}

TEST_F(PreConsumePointTest, ThePickUpPageMarksEachLineAndKeepsOneEmptyRow)
{
    {
        // Books in a scope of its own, so the page below cannot lean on this model and has to
        // fetch the lines from the server.
        PreConsumePointModel booking = Model();
        booking.ChooseGoods(0, GoodsIndex(booking, 22));
        booking.SetCount(0, 1);
        booking.ChooseGoods(1, GoodsIndex(booking, 21));
        booking.SetCount(1, 1);
        ASSERT_TRUE(booking.Book());
    }
    PreConsumePointModel model = Model();
    model.ShowPage(PreConsumePage::PickUp);
    ASSERT_EQ(model.Open().size(), 2u);
    EXPECT_EQ(model.Open()[0]->ConsumePointItemName, "毛巾");

    // The prompt shows pieces and not units: one unit of 毛巾 reads 1.00, one of 纸巾 2.00. Declining
    // must leave both lines open.
    prompt.ExpectConfirm("确定要操作取货[毛巾]*[1.00]").Answer(false);
    EXPECT_FALSE(model.PickUp(0));
    EXPECT_EQ(model.Open().size(), 2u);
    prompt.ExpectConfirm("确定要操作取货[毛巾]*[1.00]").Answer(true);
    ASSERT_TRUE(model.PickUp(0));
    prompt.ExpectConfirm("确定要操作取货[纸巾]*[2.00]").Answer(true);
    // Row 0 once more, because the first pick-up removed its line and 纸巾 moved up.
    ASSERT_TRUE(model.PickUp(0));
    EXPECT_TRUE(model.Open().empty());
    EXPECT_EQ(model.GridRows(), 1) << "the grid keeps one empty row";
    EXPECT_EQ(server.JournalOf("CardJsonRPC.auditPreConsumePoint").size(), 2u);

    // Loads the page again; without this the empty list would only prove that the model dropped
    // its own rows.
    model.ShowPage(PreConsumePage::PickUp);
    EXPECT_TRUE(model.Open().empty()) << "picked-up lines are no longer open";
}

TEST_F(PreConsumePointTest, TheScreenOffscreenBooksALineAndListsItOnThePickUpPage)
{
    // Qt needs its application object before the first widget is built.
    uitest::EnsureApp();
    PreConsumePointModel model = Model();
    ui::DialogContext context;
    TFrmTouchPreConsumePoint view(model, context);
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("积分预兑换"));
    const int towel = GoodsIndex(model, 22);
    view.GoodsList(0)->setCurrentIndex(towel);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the signal is raised by hand.
    emit view.GoodsList(0)->activated(towel);
    model.SetCount(0, 2);
    // F2 both books the lines and closes the dialog as accepted.
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    ASSERT_EQ(Saved().size(), 1u);

    PreConsumePointModel pickUp = Model();
    TFrmTouchPreConsumePoint second(pickUp, context);
    second.ShowPage(PreConsumePage::PickUp);
    ASSERT_EQ(second.Grid()->rowCount(), 1);
    EXPECT_EQ(second.Grid()->item(0, 2)->text(), QString::fromUtf8("毛巾"));
    EXPECT_EQ(second.Grid()->item(0, 3)->text(), "2.00");
    // The pick-up button is a cell widget and not an item. The cast gives null if the cell is
    // empty or holds another kind of widget, hence the check before the click.
    auto *button = qobject_cast<QPushButton *>(second.Grid()->cellWidget(0, 4));
    ASSERT_NE(button, nullptr);
    prompt.ExpectConfirm("确定要操作取货[毛巾]*[2.00]").Answer(true);
    button->click();
    EXPECT_EQ(server.JournalOf("CardJsonRPC.auditPreConsumePoint").size(), 1u);
    EXPECT_EQ(second.Grid()->rowCount(), 1) << "one empty row stays";
    // QTableWidget returns null for a cell without an item, which tells the kept empty row from a
    // leftover line.
    EXPECT_EQ(second.Grid()->item(0, 2), nullptr);
}

TEST_F(PreConsumePointTest, AnIcCardSwitchedToAnElectronicCardOpensAsThatCard)
{
    std::vector<int> read;
    PreConsumePointOpenPorts open;
    open.Prompt = &prompt;
    open.BookCode = "4020";
    // Notes the numbers asked for. The first opening below passes 0, so the 17 can only come from
    // the card that was read.
    open.ReadCardUser = [&](int num) {
        read.push_back(num);
        return User();
    };
    open.CheckPrintedNum = [](const model::TCardUser &card, const std::string &number, std::string &refusal) {
        if (card.CardUserPrintedNum == number)
            return true;
        refusal = "会员卡号不匹配，可能已换新卡！";
        return false;
    };
    open.CheckState = [](const model::TCardUser &) { return std::string(); };
    bool points = true;
    // Captured by reference, so that support for points can be switched between the openings.
    open.SupportsPoints = [&points](int) { return points; };
    open.ReadIcCard = [] { return membertest::CardSeventeen(platform::cardstate::ECard, "P17"); };
    // Asked for as an IC card, but the reader reports the electronic state, so the opened card
    // must carry the medium 磁条卡.
    const auto card = OpenPreConsumePoint("IC卡", "", 0, open);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Medium, "磁条卡");
    EXPECT_EQ(read, (std::vector<int>{17}));

    points = false;
    prompt.ExpectMessage("当前会员卡不支持积分！");
    EXPECT_EQ(OpenPreConsumePoint("IC卡", "", 0, open), nullptr);
    // Points are supported again, so the printed number is the one thing wrong: the card says P17,
    // the caller P18.
    points = true;
    prompt.ExpectMessage("会员卡号不匹配，可能已换新卡！");
    EXPECT_EQ(OpenPreConsumePoint("电子卡", "P18", 17, open), nullptr);
}

} // namespace
} // namespace cards
