// The card recycle screen's model over a till session (book 4020, branch 5) against the tenant
// server's member centre on loopback, with a simulated card on the reader: the balance rule,
// the single recycle of a typed card and of an IC card, the replaced old card, the
// re-initialisation and its undo, and the batch station on a hand-moved scheduler.
#include "MemberCentreFixture.h"
#include "UiTestApp.h"
#include "cards/lifecycle/LifeCycleViews.h"
#include "cards/recycle/CardRevokeModel.h"
#include "fakecenter/tenant/CardLedger.h"
#include "model/runtime/CloneOf.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <chrono>

namespace cards {
namespace {

using json = nlohmann::json;
using testsupport::PromptKind;

// The tests run the card recycle model end to end: a card user is stored at the loopback centre, a
// card is laid on the simulated reader or a number is preset as typed, and the model is opened and
// told to recycle. The callbacks handed to the model record what it asks, revokes and logs, and
// the tests compare these records with the centre's ledger and the state on the card. Store and
// lay the card before Open, and call Open before recycling or switching to the batch. Each
// expected prompt has to be queued before the call that shows it.
class CardRevokeTest : public membertest::MemberCentreTest
{
protected:
    CardRevokeTest()
        : smart(&state)
    {}

    //! The consume limit of card type 1 and whether a balance forbids the recycle.
    void Rules(double limit, bool needNoMoney)
    {
        // The cached card types are dropped after the change, so that the next lookup can take the
        // new limit instead of an older copy.
        parameters.Types.GetItems(0)->ConsumeLimit = limit;
        host.RemoveCache(params::cachekey::CardTypes);
        Parameter().RevokeNeedNoMoney = needNoMoney;
    }
    //! Card user `num` at the centre ("P<num>", physical "<serial>") with its balance.
    void CentralCard(int num, const std::string &storage, double balance, const std::string &physical = "")
    {
        // The same record goes to two places: the data set that card reads are answered from, and
        // the ledger that CentralState looks at. A test that filled only one of them would see the
        // two disagree.
        json served = CardJson(num, storage, "", physical);
        served["cardBalance"] = {{"cardUserNum", num}, {"cardBalanceMoney", balance}};
        Tenant().AddRecords("cardUsers", json::array({served}));
        fakecenter::cards::AddCard(Tenant(), served, balance);
    }
    //! The centre's card user as read, with the state its ledger holds now (the reads of the
    //! tenant server answer the card as it was stored).
    std::unique_ptr<model::TCardUser> ReadCentral(int num)
    {
        // A card user the centre does not know comes back as null and is handed on as null, which
        // the refusal tests rely on. The ledger's state is laid over the read card only when both
        // exist.
        auto card = params::RemoteReadCardUser(num, "test");
        const json held = fakecenter::cards::Card(Tenant(), num);
        if (card && held.is_object())
            card->SetCardUserState(model::MakeState(held["state"]["stateCode"].get<int>(),
                                                    held["state"]["stateName"].get<std::string>()));
        return card;
    }
    std::string CentralState(int num)
    {
        // The state name is taken as a string without a check, so the number must be one that
        // CentralCard or the model has brought into the ledger.
        return fakecenter::cards::Card(Tenant(), num)["state"]["stateName"].get<std::string>();
    }
    //! An issued IC card of card user `num` on the reader.
    platform::TCardData LayIcCard(int num, std::uint32_t serial, double balance)
    {
        // The serial decides whether the card counts as replaced: it is compared with the physical
        // number given to CentralCard. Serial 4712 with physical "4712" is the current card,
        // serial 4711 with "9999" an old one.
        platform::TCardData data;
        data.SerialNo = serial;
        data.CenterData.BookCode = 4020;
        data.CenterData.CardUserNum = num;
        data.CenterData.PrintedNum = "P" + std::to_string(num);
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Issued;
        data.IssueData.BranchNum = 5;
        data.PurseData.Balance = balance;
        smart.LayCard(data);
        // The data is returned so that a test can change a field and lay the card again.
        return data;
    }
    CardRevokeParts Parts(bool ic)
    {
        // The callbacks capture the fixture, so a model built from these parts must not outlive
        // the test; the tests keep it as a local.
        CardRevokeParts parts;
        parts.Prompt = &prompt;
        parts.Clock = &clock;
        parts.Scheduler = &scheduler;
        parts.IcCardEnabled = ic;
        // A new service is created for each call, but all work on the one simulated reader. What
        // the model writes is therefore seen by a service the test creates later.
        parts.CardService = [this] { return smart.CreateCardService(); };
        // Takes the place of typing a number: the card user named by typedCard is read, and false
        // is returned when the centre has none.
        parts.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
            EXPECT_EQ(operation, "会员卡回收");
            card = ReadCentral(typedCard);
            return card != nullptr;
        };
        // The label is recorded before the answer is given, so a cancelled question is counted as
        // asked too. An empty optional stands for the cancel.
        parts.InputReason = [this](const std::string &label) {
            asked.push_back(label);
            return reason;
        };
        parts.HasRevokeReasons = [this] { return reasonsExist; };
        parts.CountCoupons = [this](int) { return coupons; };
        parts.ReadCardUser = [this](int num) { return ReadCentral(num); };
        parts.LoadCardUser = [this](int num, const std::string &, const std::string &) { return ReadCentral(num); };
        // The card is cloned because the callback only borrows it. It is recorded before the
        // remote call, so the list holds attempts, whether or not the centre accepts them.
        parts.RevokeCard = [this](const model::TCardUser &card) {
            revoked.push_back(model::CloneOf(card));
            return params::RemoteRevokeCard(card);
        };
        parts.WriteLog = [this](const model::TCardUser &card, const std::string &type) {
            logs.push_back(type + ":" + std::to_string(card.CardUserNum));
        };
        parts.IsFormerElectronicBook = [](int) { return false; };
        parts.HasPrivilege = [](const std::string &, const std::string &) { return true; };
        parts.CheckPrivilegeWithTip = [](const std::string &, const std::string &) { return true; };
        parts.ShowTip = [this](const std::string &text) { tips.push_back(text); };
        // A fixed value in place of a random one lets a test compare the uuid of a new card user
        // exactly.
        parts.NewGuid = [] { return std::string(32, 'A'); };
        parts.OperatorName = "收银员";
        return parts.Filled();
    }

    core::FixedClock clock{"2026-03-02 10:00:00"};
    testsupport::ManualScheduler scheduler;
    testsupport::SimulatedSmartCard smart;
    int typedCard = 0;
    int coupons = 0;
    bool reasonsExist = false;
    std::optional<std::string> reason = std::string("损坏");
    std::vector<std::string> asked;
    std::vector<std::unique_ptr<model::TCardUser>> revoked;
    std::vector<std::string> logs;
    std::vector<std::string> tips;
};

// Each row sets the rules afresh and names the one prompt it expects, if any, along with the
// result.
TEST_F(CardRevokeTest, TheBalanceRuleGuardsMoneyAndCoupons)
{
    struct Case
    {
        const char *name;
        double limit;
        bool needNoMoney;
        double balance;
        int coupons;
        // Without a value no question is expected; in the same way an empty refusal means that no
        // message is expected.
        std::optional<std::string> question; // answered yes
        std::string refusal;
        bool allowed;
    };
    // The limit itself is already too much: with a limit of 5, a balance of 4.99 passes and 5.00
    // is refused. With a limit of 0 a single cent is refused. Where the rule does not forbid
    // money, the balance and the coupons only lead to a question.
    const std::vector<Case> cases = {
        {"empty card", 0, false, 0, 0, std::nullopt, "", true},
        {"unused coupons", 0, false, 0, 2, "当前会员未使用消费券[2]张，是否继续回收", "", true},
        {"money asked", 0, false, 12.5, 1, "当前会员卡余额[12.50]，未使用消费券[1]张，是否继续回收", "", true},
        {"below the limit", 5, true, 4.99, 0, std::nullopt, "", true},
        {"at the limit", 5, true, 5.00, 0, std::nullopt, "当前会员卡余额[5.00]，不能回收", false},
        {"no limit, a cent", 0, true, 0.01, 0, std::nullopt, "当前会员卡余额[0.01]，不能回收", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rules(c.limit, c.needNoMoney);
        if (c.question)
            prompt.ExpectConfirm(*c.question).Answer(true);
        if (!c.refusal.empty())
            prompt.ExpectMessage(c.refusal);
        // The arguments after the prompt are balance, card type, coupon count and whether the card
        // is a replaced one. The last argument, which the batch sets to false, is left at its
        // default here.
        EXPECT_EQ(RevokeBalanceAllowed(prompt, c.balance, 1, c.coupons, false), c.allowed);
    }
    // A replaced card is asked about its money even where the limit would refuse it; the
    // batch asks nothing and applies the limit only.
    prompt.ExpectConfirm("当前会员卡余额[8.00]，未使用消费券[0]张，是否继续回收").Answer(false);
    // The rules of the last row still hold, limit 0 with money forbidden, so 8.00 on an ordinary
    // card would be refused outright. Here the question comes instead, and answering no gives
    // false.
    EXPECT_FALSE(RevokeBalanceAllowed(prompt, 8, 1, 0, true));
    Rules(0, false);
    prompt.ExpectMessage("当前会员卡余额[8.00]，不能回收");
    // The three coupons do not appear in the message, and although money is not forbidden now, the
    // limit of 0 still refuses the 8.00.
    EXPECT_FALSE(RevokeBalanceAllowed(prompt, 8, 1, 3, false, false));
}

TEST_F(CardRevokeTest, ATypedCardWithoutMoneyIsRecycledAfterOneConfirmation)
{
    // The reader is switched off in the parts, so Open takes its card user from InputCardUser. The
    // card must be at the centre by then, or there is nothing to open.
    CentralCard(31, "磁条卡", 0);
    typedCard = 31;
    CardRevokeModel model(Parts(false));
    ASSERT_TRUE(model.Open());
    EXPECT_EQ(model.Medium(), "磁条卡");

    // With no balance and no coupons the balance rule has nothing to ask, which leaves this one
    // question.
    prompt.ExpectConfirm("消费卡回收之后需要重新[初始化]和[发卡]才能够继续使用，是否回收？").Answer(true);
    EXPECT_TRUE(model.Recycle());
    ASSERT_EQ(revoked.size(), 1u);
    // The model fills these fields in before it calls RevokeCard: the operator comes from the
    // parts, the shop and the book from the till session.
    EXPECT_EQ(revoked[0]->CardUserRevoker, "收银员");
    EXPECT_EQ(revoked[0]->CardUserRevokeShop, 5);
    EXPECT_EQ(revoked[0]->SystemBookCode, "4020");
    EXPECT_TRUE(asked.empty()) << "no reason without forced reasons";
    EXPECT_EQ(CentralState(31), "回收");
    EXPECT_EQ(logs, std::vector<std::string>{"回收:31"});
}

TEST_F(CardRevokeTest, AForcedReasonIsAskedAndACancelStopsBeforeTheCentre)
{
    CentralCard(32, "磁条卡", 0);
    typedCard = 32;
    // The parameter demands a reason and there are reasons to choose from, so the model turns to
    // InputReason. Emptying the optional makes that question end in a cancel.
    Parameter().PosReturnCardForceReason = true;
    reasonsExist = true;
    reason.reset();
    CardRevokeModel model(Parts(false));
    ASSERT_TRUE(model.Open());
    prompt.ExpectConfirm("消费卡回收之后需要重新[初始化]和[发卡]才能够继续使用，是否回收？").Answer(true);
    EXPECT_FALSE(model.Recycle());
    // The reason was asked for, yet neither the list of revoked cards nor the ledger shows a
    // change: the cancel comes before the remote call.
    EXPECT_EQ(asked, std::vector<std::string>{"前台退卡原因"});
    EXPECT_TRUE(revoked.empty());
    EXPECT_EQ(CentralState(32), "初始化|启用");

    // The same model is used again without another Open. A cancel leaves it ready, but the
    // confirmation has to be given a second time.
    reason = "遗失";
    prompt.ExpectConfirm("消费卡回收之后需要重新[初始化]和[发卡]才能够继续使用，是否回收？").Answer(true);
    EXPECT_TRUE(model.Recycle());
    ASSERT_EQ(revoked.size(), 1u);
    EXPECT_EQ(revoked[0]->RevokeReason, "遗失");
}

TEST_F(CardRevokeTest, AReplacedOldIcCardIsOnlyEmptied)
{
    // The centre knows physical number 9999 for this card user while the card on the reader has
    // serial 4711, and this mismatch makes it the replaced card.
    CentralCard(40, "IC卡", 0, "9999");
    LayIcCard(40, 4711, 0);
    CardRevokeModel model(Parts(true));
    ASSERT_TRUE(model.Open());
    EXPECT_TRUE(model.ReplacedCard());

    prompt.ExpectConfirm("消费卡回收之后需要重新[初始化]和[发卡]才能够继续使用，是否回收？").Answer(true);
    // The second question belongs to the replaced card alone; the test of a current IC card
    // expects only the first.
    prompt.ExpectConfirm("当前会员卡为换卡之前的老卡，会员卡只回收实体卡处理？").Answer(true);
    EXPECT_TRUE(model.Recycle());
    EXPECT_TRUE(revoked.empty()) << "the member centre is not asked";
    // The two sides end up different on purpose: the card user stays enabled at the centre, while
    // the card itself is marked recycled.
    EXPECT_EQ(CentralState(40), "初始化|启用");
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::Recycled);
}

TEST_F(CardRevokeTest, ABlankCardIsNotOpenedAndAnIcCardIsRecycledCentrallyThenEmptied)
{
    // Only the serial is set, so the card names no card user and Open stops with a message.
    platform::TCardData blank;
    blank.SerialNo = 1234;
    smart.LayCard(blank);
    {
        CardRevokeModel model(Parts(true));
        prompt.ExpectMessage("不能回收白卡，当前卡片没有用户登记使用");
        EXPECT_FALSE(model.Open());
    }
    // The blank card is taken off first, so that the card laid next is the one being read.
    smart.Field().RemoveCards();
    CentralCard(41, "IC卡", 0, "4712");
    LayIcCard(41, 4712, 0);
    CardRevokeModel model(Parts(true));
    ASSERT_TRUE(model.Open());
    EXPECT_FALSE(model.ReplacedCard());
    prompt.ExpectConfirm("消费卡回收之后需要重新[初始化]和[发卡]才能够继续使用，是否回收？").Answer(true);
    // Both sides change here, unlike with a replaced card: the ledger shows the card user as
    // recycled and the card carries the recycled state.
    EXPECT_TRUE(model.Recycle());
    ASSERT_EQ(revoked.size(), 1u);
    EXPECT_EQ(revoked[0]->CardUserPhysicalNum, "4712");
    EXPECT_EQ(CentralState(41), "回收");
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::Recycled);
}

TEST_F(CardRevokeTest, ASwitchedCardTheCentreDoesNotKnowIsRefused)
{
    // The helper lays an issued card, so its data is changed to the electronic state and laid
    // again after the first one is removed. Card user 77 is never stored at the centre.
    platform::TCardData data = LayIcCard(77, 4777, 0);
    data.IssueData.State = platform::cardstate::ECard;
    smart.Field().RemoveCards();
    smart.LayCard(data);
    CardRevokeModel model(Parts(true));
    // Opening succeeds from the card alone. The missing card user is noticed only after the
    // confirmation, and nothing is sent to be revoked.
    ASSERT_TRUE(model.Open());
    EXPECT_EQ(model.Medium(), "电子卡");
    prompt.ExpectConfirm("消费卡回收之后需要重新[初始化]和[发卡]才能够继续使用，是否回收？").Answer(true);
    prompt.ExpectMessage("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
    EXPECT_FALSE(model.Recycle());
    EXPECT_TRUE(revoked.empty());
}

TEST_F(CardRevokeTest, AReinitialisationWhoseCardWriteFailsIsRecycledAgainCentrally)
{
    CentralCard(42, "IC卡", 0, "4713");
    LayIcCard(42, 4713, 0);
    CardRevokeModel model(Parts(true));
    ASSERT_TRUE(model.Open());
    prompt.ExpectConfirm("是否清空卡内信息并重新初始化？").Answer(true);
    prompt.Expect(PromptKind::Message).Answer(true); // the failed write
    // the recycle empties the card; the write of the new card user fails
    smart.Field().FailNth("write", 3);
    // The first two writes pass and the third fails, after the centre has already created the new
    // card user. The model then revokes that one too, so that no usable card user without a card
    // is left at the centre.
    EXPECT_FALSE(model.RecycleAndInit());
    ASSERT_EQ(revoked.size(), 2u);
    EXPECT_EQ(revoked[0]->CardUserNum, 42);
    // A number above 900000 tells the newly created card user from the laid card's 42.
    EXPECT_GT(revoked[1]->CardUserNum, 900000) << "the new card user is undone";
    EXPECT_EQ(CentralState(revoked[1]->CardUserNum), "回收");
    EXPECT_TRUE(model.Initialised().empty());
}

TEST_F(CardRevokeTest, AReinitialisedCardJoinsTheResult)
{
    CentralCard(43, "IC卡", 0, "4714");
    LayIcCard(43, 4714, 0);
    CardRevokeModel model(Parts(true));
    ASSERT_TRUE(model.Open());
    prompt.ExpectConfirm("是否清空卡内信息并重新初始化？").Answer(true);
    prompt.ExpectMessage("卡片[P43]初始化成功！");
    // Recycling and initialising count as one step for the caller: true is returned only once the
    // new card user is on the card as well.
    EXPECT_TRUE(model.RecycleAndInit());
    ASSERT_EQ(model.Initialised().size(), 1u);
    const model::TCardUser &fresh = *model.Initialised()[0];
    // The printed and the physical number are carried over from the old card user, while the uuid
    // is a new one from NewGuid.
    EXPECT_EQ(fresh.CardUserPrintedNum, "P43");
    EXPECT_EQ(fresh.CardUserPhysicalNum, "4714");
    EXPECT_EQ(fresh.CardUserStorage, "IC卡");
    EXPECT_EQ(fresh.CardUserUuid, std::string(32, 'A'));
    // The card is read back from the reader, to show that it carries the same new number as the
    // result list.
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.IssueData.State, platform::cardstate::Initialised);
    EXPECT_EQ(written.CenterData.CardUserNum, fresh.CardUserNum);
}

TEST_F(CardRevokeTest, TheBatchLeavesACompletedCardAloneAndRetriesAFailedOne)
{
    CentralCard(44, "IC卡", 0, "4715");
    LayIcCard(44, 4715, 0);
    CardRevokeModel model(Parts(true));
    ASSERT_TRUE(model.Open());
    // From here on the work is driven by the scheduler: nothing is processed until the test moves
    // the time forward.
    model.SetBatch(true);
    EXPECT_EQ(model.Tip(), "请放置需要回收的会员卡");

    smart.Field().FailNth("write", 3); // the new card user's write
    scheduler.Advance(std::chrono::seconds(1));
    EXPECT_TRUE(model.FailurePicture());
    EXPECT_NE(model.Tip().find("初始化失败"), std::string::npos) << model.Tip();
    EXPECT_TRUE(model.Initialised().empty());
    // The count is kept so that the retry can be compared with it. Two revokes belong to the
    // failed round: card user 44 and the new one that was undone.
    const std::size_t afterFailure = revoked.size();
    EXPECT_EQ(afterFailure, 2u) << "the card user, then the new one undone";

    // The card has stayed on the reader. The next round takes up the initialisation again, and
    // this time the write goes through.
    scheduler.Advance(std::chrono::seconds(1));
    EXPECT_TRUE(model.SuccessPicture()) << model.Tip();
    ASSERT_EQ(model.Initialised().size(), 1u);
    EXPECT_EQ(revoked.size(), afterFailure) << "a card recycled centrally is not recycled again";

    // Three more seconds pass with the finished card still lying there; a second entry in the
    // result would mean it had been processed twice.
    scheduler.Advance(std::chrono::seconds(3));
    EXPECT_EQ(model.Initialised().size(), 1u) << "a completed card is left alone";
    EXPECT_TRUE(model.SuccessPicture());

    model.SetBatch(false);
    // Moving the time on after the batch is switched off must not add anything either.
    scheduler.Advance(std::chrono::seconds(3));
    EXPECT_EQ(model.Initialised().size(), 1u);
}

TEST_F(CardRevokeTest, TheScreenShowsTheWalletTheCountsAndTheBatchPage)
{
    // Qt needs an application object before the first widget is created.
    uitest::EnsureApp();
    CentralCard(45, "IC卡", 0, "4716");
    LayIcCard(45, 4716, 0);
    CardRevokeModel model(Parts(true));
    ASSERT_TRUE(model.Open());
    ui::DialogContext context;
    // The screen works on the model and the context by reference, so it is declared after them and
    // destroyed before them.
    TFrmCardRevoke screen(model, context);
    screen.show();
    const auto *tabs = screen.findChild<QTabWidget *>("pgcCard");
    // The lookup goes by object name and gives null when there is no match, so the test stops here
    // rather than use a null pointer.
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("电子钱包"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("消费卡统计"));
    EXPECT_EQ(screen.findChild<QLineEdit *>("当前余额")->text(), QStringLiteral("0.00"));
    ASSERT_NE(screen.findChild<QLineEdit *>("卡消费次数"), nullptr);
    const auto *pages = screen.findChild<QStackedWidget *>("pgcPages");
    EXPECT_EQ(pages->currentIndex(), 0);
    // isVisibleTo asks whether the label would show within the screen, whatever the state of the
    // window itself.
    EXPECT_FALSE(screen.findChild<QLabel *>("imgReplaced")->isVisibleTo(&screen));

    screen.SetBatch(true);
    EXPECT_EQ(pages->currentIndex(), 1) << "the batch page";
    EXPECT_FALSE(screen.findChild<QPushButton *>("btnRevoke")->isVisibleTo(&screen));
    EXPECT_FALSE(screen.findChild<QPushButton *>("btnRevoke")->isEnabled());
    EXPECT_EQ(screen.findChild<QLabel *>("lblTip")->text(), QStringLiteral("请放置需要回收的会员卡"));
    scheduler.Advance(std::chrono::seconds(1));
    // The scheduler moves the model only; the widgets are brought up to date by Refresh.
    screen.Refresh();
    EXPECT_TRUE(screen.findChild<QLabel *>("imgSuccess")->isVisibleTo(&screen)) << model.Tip();
    EXPECT_FALSE(screen.findChild<QLabel *>("imgFailure")->isVisibleTo(&screen));

    screen.SetBatch(false);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(screen.findChild<QPushButton *>("btnRevoke")->isEnabled());
}

} // namespace
} // namespace cards
