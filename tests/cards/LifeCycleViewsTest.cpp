// The life-cycle screens' views offscreen over their models and the tenant server on loopback:
// the lost-card screen's query, loss key and replace key, and the renewal screen's captions, its
// focus beside a fixed fee and its Ctrl+D.
#include "MemberCentreFixture.h"
#include "UiTestApp.h"
#include "cards/lifecycle/LifeCycleViews.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/cache/ParamCacheKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace cards {
namespace {

using json = nlohmann::json;

// The tests drive the real widgets by key, click and object name. The models ask through `prompt`,
// whose answers are queued before the action that needs them, while the screens' own messages land
// in `refused`.
class LifeCycleViewsTest : public membertest::MemberCentreTest
{
protected:
    LifeCycleViewsTest()
    {
        // Qt needs its application object before any widget exists, and the tests build their
        // screens after this constructor.
        uitest::EnsureApp();
        context.showMessage = [this](const std::string &text) { refused.push_back(text); };
    }
    // Fills in what the tests steer and leaves the rest to Filled(), which supplies FindByPhone
    // among others; the paging test wraps that one.
    LostCardParts LostParts()
    {
        LostCardParts parts;
        parts.Prompt = &prompt;
        parts.ReadPoint = [](int, int) { return 3.0; };
        parts.ReadMember = [](int) { return nullptr; };
        parts.CheckLossRight = [] { return true; };
        parts.OnlinePaymentEnabled = [] { return false; };
        parts.PrintedNumLookup = [] { return false; };
        // The local note of a loss is left out, since these tests look at the centre's state and
        // at the screen.
        parts.LossLocally = [](const model::TCardLoss &) {};
        return parts.Filled();
    }
    //! A cash renewal by the cashier 收银员.
    RenewalParts RenewalPartsOf()
    {
        RenewalParts parts;
        parts.Prompt = &prompt;
        parts.PaymentTypes = [] { return std::vector<std::string>{"现金"}; };
        parts.AccountBankNum = [](const std::string &) { return 0; };
        parts.OperatorName = "收银员";
        return parts.Filled();
    }

    ui::DialogContext context;
    std::vector<std::string> refused;
};

TEST_F(LifeCycleViewsTest, TheLostCardScreenQueriesReportsLossAndHandsTheReplacementOn)
{
    json card = CardJson(90, "磁条卡", "13900000009", "", 3, "初始化|启用");
    fakecenter::cards::AddCard(Tenant(), card, 0);
    // The null overrides the current card that AddMemberWith would set from the first one, so the
    // card is found through the member's list alone.
    AddMemberWith("13900000009", 9, {card}, {{"cardUser", nullptr}});
    LostCardModel model(LostParts());
    int replaced = 0;
    // The callback takes the place of the replacement screen: it counts its calls and answers as
    // if the card had been replaced.
    TFrmTouchReplaceCard screen(
        model,
        [&replaced](const TReplaceRequest &request) {
            ++replaced;
            EXPECT_EQ(request.Card->CardUserNum, 90);
            return TReplaceOutcome::Replaced;
        },
        {}, context);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("门店换卡"));
    EXPECT_FALSE(screen.findChild<QPushButton *>("btnDetail")->isVisibleTo(&screen)) << "no detail screen yet";

    QTest::keyClicks(screen.Phone(), "13900000009");
    // F7 runs the query for the typed phone.
    QTest::keyClick(&screen, Qt::Key_F7);
    EXPECT_NE(screen.findChild<QLabel *>("lblCard")->text().indexOf(QStringLiteral("表面卡号：P90")), -1);
    EXPECT_FALSE(screen.findChild<QPushButton *>("btnReplace")->isEnabled()) << "not lost";
    // Called directly, past the disabled button: the screen itself must also refuse to replace a
    // card that is not lost.
    screen.PressReplace();
    EXPECT_EQ(replaced, 0);

    // the fee the card parameters fix takes no key
    EXPECT_FALSE(screen.findChild<QLineEdit *>("edtMoney")->isEnabled());

    // the loss done, the screen stays on the card as it now stands (the next F7 is its own)
    // and closes with OK
    prompt.ExpectConfirm("确定要挂失该消费卡吗? 挂失后此卡不能消费使用！").Answer(true);
    prompt.ExpectMessage("会员卡[P90]挂失成功！");
    QTest::keyClick(&screen, Qt::Key_F4);
    // Read from the centre's ledger, so the report went through and was not merely shown on the
    // screen.
    EXPECT_EQ(fakecenter::cards::Card(Tenant(), 90)["state"]["stateName"], "初始化|启用|挂失");
    EXPECT_TRUE(screen.isVisible());
    EXPECT_NE(screen.findChild<QLabel *>("lblCard")->text().indexOf(QStringLiteral("挂失")), -1)
        << screen.findChild<QLabel *>("lblCard")->text().toStdString();
    // Closing gives Accepted because a loss was reported in this screen.
    QTest::keyClick(&screen, Qt::Key_F12);
    EXPECT_EQ(screen.result(), QDialog::Accepted);

    // found again, the lost card may be replaced
    Tenant().SetDataSet("cardLossDays", 4);
    json lost = CardJson(91, "磁条卡", "13900000010", "", 7, "初始化|启用|挂失");
    fakecenter::cards::AddCard(Tenant(), lost, 0);
    AddMemberWith("13900000010", 10, {lost}, {{"cardUser", nullptr}});
    // A fresh model and screen, so nothing of the first card's state can enable the replacement
    // here.
    LostCardModel again(LostParts());
    TFrmTouchReplaceCard second(
        again,
        [&replaced](const TReplaceRequest &request) {
            ++replaced;
            // The 4 is the tenant's cardLossDays value set above, carried through the query into
            // the request.
            EXPECT_EQ(request.LossDays, 4);
            return TReplaceOutcome::Replaced;
        },
        {}, context);
    second.show();
    QTest::keyClicks(second.Phone(), "13900000010");
    second.PressQuery();
    ASSERT_TRUE(second.findChild<QPushButton *>("btnReplace")->isEnabled());
    // F2 is the replace key. The callback's Replaced then closes the screen with Accepted, without
    // a further key.
    QTest::keyClick(&second, Qt::Key_F2);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(second.result(), QDialog::Accepted);
}

// While the member centre is asked the query, replace and paging buttons rest; afterwards the
// query is pressable again and paging only through several cards.
TEST_F(LifeCycleViewsTest, TheLostCardButtonsRestWhileTheCentreIsAskedAndPagingNeedsSeveralCards)
{
    struct Case
    {
        const char *phone;
        int cards;
    };
    for (const Case &c : {Case{"13900000021", 1}, Case{"13900000022", 2}}) {
        SCOPED_TRACE(c.cards);
        std::vector<json> held;
        for (int i = 0; i < c.cards; ++i) {
            // The number depends on the case, giving 110 for the single card and 120 and 121 for
            // the pair, so the passes do not share a card in the tenant's ledger.
            held.push_back(CardJson(100 + 10 * c.cards + i, "磁条卡", c.phone, "", 7, "初始化|启用|挂失"));
            fakecenter::cards::AddCard(Tenant(), held.back(), 0);
        }
        AddMemberWith(c.phone, 20 + c.cards, held, {{"cardUser", nullptr}});
        Tenant().SetDataSet("cardLossDays", 4);
        LostCardParts parts = LostParts();
        // The wrapped look-up needs the screen, but the screen needs the model and the model these
        // parts. The pointer breaks that circle and is set once the screen exists, before the
        // query runs.
        TFrmTouchReplaceCard *shown = nullptr;
        std::vector<std::string> whileAsked;
        // A copy of the real look-up, taken before the member is overwritten, so that the wrapper
        // calls on to it and not to itself.
        const auto ask = parts.FindByPhone;
        parts.FindByPhone = [&](const std::string &phone) {
            // Runs in the middle of the query, the only moment at which the resting buttons can be
            // observed; the names of those still enabled are collected.
            for (const char *name : {"btnQuery", "btnReplace", "btnPrior", "btnNext"})
                if (shown->findChild<QPushButton *>(name)->isEnabled())
                    whileAsked.push_back(name);
            return ask(phone);
        };
        LostCardModel model(parts);
        TFrmTouchReplaceCard screen(model, [](const TReplaceRequest &) { return TReplaceOutcome::Refused; }, {},
                                    context);
        shown = &screen;
        screen.show();
        // Two cards bring a message that one card does not, so it is queued for the second case
        // only.
        if (c.cards > 1)
            prompt.ExpectMessage("当前联系电话存在[2]张会员卡，点击[下一张]可查看下一条记录！");
        QTest::keyClicks(screen.Phone(), c.phone);
        QTest::keyClick(&screen, Qt::Key_F7);
        EXPECT_TRUE(whileAsked.empty()) << ::testing::PrintToString(whileAsked);
        EXPECT_TRUE(screen.findChild<QPushButton *>("btnQuery")->isEnabled());
        EXPECT_TRUE(screen.findChild<QPushButton *>("btnReplace")->isEnabled()) << "a lost card";
        EXPECT_EQ(screen.findChild<QPushButton *>("btnNext")->isEnabled(), c.cards > 1);
        // With two cards the way back is enabled even on the first one; paging depends on the
        // number of cards, not on the position.
        EXPECT_EQ(screen.findChild<QPushButton *>("btnPrior")->isEnabled(), c.cards > 1);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(LifeCycleViewsTest, TheLostCardKeypadTypesAndClearsThePhoneAndTheDateButtonSetsTheNewExpiry)
{
    json lost = CardJson(93, "磁条卡", "13900000013", "", 7, "初始化|启用|挂失", 1, core::EncodeDate(2026, 9, 1));
    fakecenter::cards::AddCard(Tenant(), lost, 0);
    AddMemberWith("13900000013", 13, {lost}, {{"cardUser", nullptr}});
    LostCardModel model(LostParts());
    // Receives the expiry from the replace request, so the test sees what was handed on and not
    // just what the box shows.
    core::TDateTime handed;
    TFrmTouchReplaceCard screen(
        model,
        [&handed](const TReplaceRequest &request) {
            handed = request.NewDeadline;
            return TReplaceOutcome::Refused;
        },
        {}, context);
    screen.show();
    auto *keypad = screen.findChild<QWidget *>("pnlKeyboard");
    ASSERT_NE(keypad, nullptr);
    // Finds a key by its caption, as the cashier would. The ASSERT inside leaves only this lambda,
    // so after a missing key the test itself goes on.
    const auto tap = [&](const char *caption) {
        QPushButton *key = nullptr;
        for (QPushButton *button : keypad->findChildren<QPushButton *>())
            if (button->text() == QString::fromUtf8(caption))
                key = button;
        ASSERT_NE(key, nullptr) << caption;
        key->click();
        QApplication::processEvents();
    };
    tap("1");
    tap("3");
    EXPECT_EQ(screen.Phone()->text(), QStringLiteral("13"));
    tap("清除");
    // The clear key empties the whole box, not just the last digit.
    EXPECT_EQ(screen.Phone()->text(), QString());
    QTest::keyClicks(screen.Phone(), "13900000013");
    screen.PressQuery();
    auto *deadline = screen.findChild<QLineEdit *>("edtNewDeadline");
    EXPECT_EQ(deadline->text(), QStringLiteral("2026-09-01")) << "preset to the card's";
    // The date button asks for the new expiry through the prompt, so the answer must be waiting
    // before the click.
    prompt.Expect(testsupport::PromptKind::InputDate).Answer(core::EncodeDate(2027, 9, 1));
    screen.findChild<QPushButton *>("btnNewDeadline")->click();
    EXPECT_EQ(deadline->text(), QStringLiteral("2027-09-01"));
    screen.PressReplace();
    EXPECT_EQ(handed, core::EncodeDate(2027, 9, 1));
}

TEST_F(LifeCycleViewsTest, TheRenewalScreenShowsTheCardAndHasNoDesigner)
{
    json card = CardJson(92, "磁条卡", "", "", 3, "初始化|启用", 1, core::EncodeDate(2026, 4, 2));
    Tenant().AddRecords("cardUsers", json::array({card}));
    RenewalModel model(RenewalPartsOf());
    // The card is opened in the model before the screen is built on it; without an open card the
    // checks below would have nothing to show.
    ASSERT_TRUE(model.Open("磁条卡", "P92", "", 92));
    TFrmTouchRelatCard screen(model, context);
    screen.show();
    ASSERT_FALSE(model.FeeEditable()) << "the card parameters fix the fee";
    // The focus is read only after the window was activated and pending events were handled, so
    // that it has settled.
    screen.activateWindow();
    QApplication::processEvents();
    auto *fee = screen.findChild<QLineEdit *>("edtMoney");
    EXPECT_TRUE(fee->isReadOnly());
    EXPECT_NE(screen.focusWidget(), fee) << "the fixed fee takes no focus";
    EXPECT_EQ(screen.focusWidget(), screen.findChild<QWidget *>("cbbPaymentType"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("续卡"));
    EXPECT_EQ(screen.findChild<QLineEdit *>("edtPrintedNum")->text(), QStringLiteral("P92"));
    EXPECT_EQ(screen.findChild<QLineEdit *>("EdtOldDate")->text(), QStringLiteral("2026-04-02"));
    EXPECT_EQ(screen.findChild<QPushButton *>("btnRelatCard")->text(), QStringLiteral("续卡(F2)"));
    // The designer's key still answers, with a message that it is unavailable, which the context
    // puts into `refused`.
    QTest::keyClick(&screen, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(refused, std::vector<std::string>{"报表设计器不可用"});

    EXPECT_FALSE(screen.findChild<QPushButton *>("btnNewDeadline")->isVisibleTo(&screen)) << "the type's date only";
    EXPECT_FALSE(screen.findChild<QLineEdit *>("edtNewDeadline")->isEnabled());
    prompt.Expect(testsupport::PromptKind::InputCode, "请输入参考单据号：").Answer("CK-7");
    screen.findChild<QPushButton *>("btnBillRef")->click();
    EXPECT_EQ(screen.findChild<QLineEdit *>("edtBillRef")->text(), QStringLiteral("CK-7"));
    // The number must reach the model as well as the box, as the renewal is done from the model.
    EXPECT_EQ(model.BillRef(), "CK-7");
}

TEST_F(LifeCycleViewsTest, TheRenewalFeeAndItsKeypadLookAsTypableAsTheyAre)
{
    // A fee the card parameters fix is drawn as a box nobody types in, and its number pad is
    // off; a fee the tenant lets the cashier change is drawn like any box he types in.
    json card = CardJson(92, "磁条卡", "", "", 3, "初始化|启用", 1, core::EncodeDate(2026, 4, 2));
    Tenant().AddRecords("cardUsers", json::array({card}));
    for (const bool modifiable : {false, true}) {
        SCOPED_TRACE(modifiable ? "the fee may be changed" : "the fee is fixed");
        auto parameter = std::make_unique<model::TCardParameterArray>();
        parameter->Add()->IsRelatMoneyModify = modifiable;
        // Puts this pass's parameters into the cache before the model is created, so that the
        // model opens the card under them.
        PutList(params::cachekey::CardParameter, std::move(parameter));
        RenewalModel model(RenewalPartsOf());
        ASSERT_TRUE(model.Open("磁条卡", "P92", "", 92));
        ASSERT_EQ(model.FeeEditable(), modifiable);
        TFrmTouchRelatCard screen(model, context);
        screen.show();
        QApplication::processEvents();
        auto *fee = screen.findChild<QLineEdit *>("edtMoney");
        // The bill reference box serves as the pattern of a typable box, so the test needs no
        // fixed colour and holds under any palette.
        const QLineEdit *typable = screen.findChild<QLineEdit *>("edtBillRef");
        EXPECT_EQ(fee->isReadOnly(), !modifiable);
        // The grounds must match exactly when the fee may be changed: equal in the second pass,
        // different in the first.
        EXPECT_EQ(fee->palette().color(QPalette::Base) == typable->palette().color(QPalette::Base), modifiable)
            << "the box's ground says whether it takes typing";
        QWidget *keypad = screen.findChild<QWidget *>("pnlKeypad");
        ASSERT_NE(keypad, nullptr);
        EXPECT_EQ(keypad->isEnabled(), modifiable) << "a number pad with nothing to type into is off";
        // Checks the keys one by one too: a disabled pad disables its children, but an enabled pad
        // could still hold a key that was switched off by itself.
        for (QPushButton *key : keypad->findChildren<QPushButton *>())
            EXPECT_EQ(key->isEnabled(), modifiable) << key->text().toStdString();
    }
}

} // namespace
} // namespace cards
