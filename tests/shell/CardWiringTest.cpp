// The card screens' ports in the started till: the program's modules give the member centre,
// the start-up steps the choice among a member's cards, the card number dialog with the shared
// readers and its real view, and the pass over the waiting screen messages that ends a card
// look-up; the end of the run withdraws them all. The look-ups reach the tenant server on
// loopback through the host's own callers.
#include "cards/dialogs/CardNoInputModel.h"
#include "cards/dialogs/TFrmCardNoInput.h"
#include "cards/dialogs/TFrmTouchSelectCardUser.h"
#include "cards/init/TFrmCardInit.h"
#include "cards/input/TFrmCardUserInput.h"
#include "cards/query/TFrmCustomerQuery.h"
#include "cards/binding/TFrmCustomerChangePhone.h"
#include "cards/detail/TFrmCardUserDetail.h"
#include "cards/detail/TFrmUnConsumePoint.h"
#include "cards/detail/UnConsumePointModel.h"
#include "cards/points/PointViews.h"
#include "cards/timescard/TimesCardViews.h"
#include "cards/points/PointDepositViews.h"
#include "checkout/ports/ICardTenderPorts.h"
#include "params/members/CardScreens.h"
#include "shell/AppContext.h"
#include "shell/wiring/CardScreensWiring.h"
#include "shell/FeatureEntry.h"
#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "fakecenter/tenant/CardLedger.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/LocalLoginService.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "shell/PostLoginHooks.h"
#include "shell/wiring/CardDetailWiring.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "params/payment/OnlineChannel.h"
#include "core/Exception.h"
#include "fakecenter/tenant/ExchangeCardLedger.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/settings.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/members/CardRemote.h"
#include "params/members/CardUserChoice.h"
#include "params/members/MemberCentre.h"
#include "params/session/CachedLists.h"
#include "shell/ConstValue.h"
#include "shell/ModuleRegistration.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/CardWiring.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatedSmartCard.h"
#include "devices/cards/readers/CardKeys.h"
#include "support/TempDir.h"

#include "LocalDbFixture.h"
#include "UiTestApp.h"
#include "CutTexts.h"
#include "localdb/PasswordStores.h"
#include "localdb/ShopDBPool.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include "cards/prizes/PrizeViews.h"
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace shell {
namespace {

using nlohmann::json;

//! Does `act` to the card number dialog once it is shown modally.
void WhenTheNumberDialogShows(std::function<void(cards::TFrmCardNoInput &)> act)
{
    // The timer is queued before the caller opens the dialog and fires inside the dialog's own
    // modal loop. It fires once, so arm it directly before the call that shows the dialog: if
    // something else runs the event loop first, no dialog is active yet and the check below fails.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto *dialog = dynamic_cast<cards::TFrmCardNoInput *>(QApplication::activeModalWidget());
        // ASSERT_NE returns from this lambda only. With no dialog of the right type `act` is
        // skipped, while the test body goes on with its own expectations.
        ASSERT_NE(dialog, nullptr) << "the number dialog is not shown";
        act(*dialog);
    });
}

//! Does `act` to the first modal dialog of type T once it is the active one (other dialogs and
//! message passes may come first); the check runs on every pass of the event loop.
template <typename T>
void WhenShown(std::function<void(T &)> act)
{
    // The application owns the timer, so it outlives this function, which returns before the
    // awaited dialog exists. It keeps ticking until a dialog of type T is the active modal widget.
    auto *poll = new QTimer(QApplication::instance());
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        // A null result means that no modal widget is active or that another dialog is on top. The
        // timer then just tries again, so several waits for different types can be armed at once,
        // whatever the order of their dialogs.
        if (auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, because `act` may open a further modal dialog. That
            // dialog's loop would fire a running timer again, and `act` would be done twice to the
            // same window.
            poll->stop();
            // Deleted later, not here: the code runs inside the timer's own signal, and the
            // connection holds this lambda with `act` in it. Qt performs the deletion only when
            // control is back in the loop that is running now, so the lambda survives modal loops
            // opened by `act`.
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start();
}

// Builds the card entry of a member's "cardUsers" list. The result is a plain JSON value, so a
// test that needs a card type or a storage medium adds those fields to it before it hands the card
// to AddMember.
json Card(int num, const std::string &printed, const std::string &phone)
{
    return {{"cardUserNum", num},
            {"cardUserPrintedNum", printed},
            {"cardUserPhone", phone},
            {"state", {{"stateCode", 3}, {"stateName", "初始化|启用"}}}};
}

// Keeps one till of book 4020, branch 5, and a tenant server on loopback for a test. The start-up
// steps are locals of the tests, because several tests check what is registered before the steps
// start and after they end. Being locals, they are destroyed before the context, the values and
// the prompt they refer to.
class CardWiringTest : public ::testing::Test
{
protected:
    // The initialisers rely on the order of the members: the context takes paths from `dir`, and
    // the tenant server is built on `center`, so both must be declared before their users.
    CardWiringTest()
        : context(config::AppPaths(dir.Path(), dir / "FrontTill"))
        , server(center)
    {
        // Qt needs its application object before a widget is made or a timer runs, and tests of
        // this fixture do both.
        uitest::EnsureApp();
        // Written before Start, whose InitializeContext works on this folder. The book code must
        // stay the one given to server.Tenant, and the branch number the one in PutBranch.
        core::WriteFileAtomically(dir / "TillSettings.ini", "TillBookCode=4020\nTillBranchNum=5\n");
        // No fixed port is assumed: the centre is started with 0, and Start reads the port in use
        // from center.Port().
        center.Start(0);
        // The member that most look-ups here find: one card, number 31, printed "P31". Since there
        // is just one card, finding the member by phone needs no choice by the cashier.
        server.Tenant("4020").AddMember({{"phone", "13800001111"},
                                         {"customerId", 6000000001LL},
                                         {"cardUsers", {{"list", json::array({Card(31, "P31", "13800001111")})}}}});
    }

    //! The start-up road up to the host, its member and card callers on the loopback centre.
    void Start(TShellStartupSteps &steps)
    {
        // The prompt and the host hook are set before the steps run, so that messages go to the
        // scripted prompt from the start and the host is created without HTTPS. A message box on
        // the real screen would wait for a cashier.
        steps.Prompt = &prompt;
        steps.AdjustHostSettings = [](THostSettings &host) { host.UseHttps = false; };
        // The order matters: steps.Host() is used right after these two calls, to point the
        // callers at loopback.
        steps.InitializeContext();
        steps.CreateMainWindow();
        for (auto which : {THostServices::Caller::Crm, THostServices::Caller::Center})
            steps.Host()->CallerOf(which).Update([&](services::TJsonCallerSettings &s) {
                // Address and port lead to the centre started in the constructor. A caller that is
                // not in the loop's list keeps its own target, which is why the prize screen's
                // test sets the Retail caller itself.
                s.Host = "127.0.0.1";
                s.Port = center.Port();
                s.GzipRequest = false;
                // The Crm caller gets its path here, while the Center caller keeps the path its
                // settings already hold.
                if (which == THostServices::Caller::Crm)
                    s.Path = "/corvid-pos/JSON-RPC";
            });
        // The card programme's parameter as the download left it: typed numbers are taken.
        auto parameters = std::make_unique<model::TCardParameterArray>();
        // Adds one parameter record with its default values. A test that needs another setting has
        // to take this entry out of the cache before it adds its own under the same key.
        parameters->Add();
        context.CacheContext().AddCache(params::cachekey::CardParameter, std::move(parameters), -1, -1);
        auto types = std::make_unique<model::TCardTypeArray>();
        // Code 1 is the type that the tests' cards name in "cardUserCardType". Nothing else is set
        // on it, so tests of screens that need an enabled or named type replace this list.
        types->Add()->CardTypeCode = 1;
        context.CacheContext().AddCache(params::cachekey::CardTypes, std::move(types), -1, -1);
        // No promotion of the day is for members only.
        context.CacheContext().AddCache(params::cachekey::PromotionSpecialPrices,
                                        std::make_unique<model::TPolicyPromotionArray>(), -1, -1);
    }

    //! The till's branch and its parameters as the download left them: IC cards not used online.
    void PutBranch()
    {
        // An empty resource list under this key is the parameter as downloaded with no row in it.
        // The cache takes ownership of the list.
        context.CacheContext().AddCache("BRANCH_PARAM_ENABLE_ICCARD_ONLINE",
                                        std::make_unique<model::TBookResourceArray>(), -1, -1);
        // One branch with the book code and number of TillSettings.ini. Tests call PutBranch after
        // Start and before they open a screen that needs the branch.
        auto branches = std::make_unique<model::TBranchArray>();
        model::TBranch *branch = branches->Add();
        branch->BookCode = "4020";
        branch->BranchNum = 5;
        branch->BranchName = "五号店";
        context.CacheContext().AddCache(params::cachekey::Branch, std::move(branches), -1, -1);
    }

    // First of the members, so it is destroyed last: the folder is still there while the context,
    // whose paths lie in it, goes down.
    testsupport::TempDir dir;
    TConstValues values;
    TAppContext context;
    // The steps hold a plain pointer to this prompt. Expected messages must be entered before the
    // call that raises them, because the answer is looked up while that call runs.
    testsupport::ScriptedPrompt prompt;
    // Declared before `server`, which is built on it and is destroyed before it.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
};

// Follows the registrations through their whole life with nested scopes. The modules live in the
// outer one and the steps in the inner one, so the checks behind each closing brace show which of
// the two withdrew what.
TEST_F(CardWiringTest, TheCardScreensPortsLastFromTheStartToTheEndOfTheRun)
{
    {
        // Must outlive the inner scope: the dialog's refusal is checked with the modules still
        // registered, and the member centre only after they are gone.
        const TModuleRegistration modules;
        {
            TShellStartupSteps steps(context, values);
            // Constructing the steps registers nothing yet. The chooser and the dialog's ports
            // appear in Start, and these two checks prove that they were not left over from
            // another test.
            EXPECT_EQ(params::RegisteredCardUserChooser(), nullptr);
            EXPECT_EQ(cards::CardNoInputPorts(), nullptr);
            Start(steps);
            ASSERT_NE(steps.Cards(), nullptr);
            EXPECT_NE(params::RegisteredCardUserChooser(), nullptr);
            const cards::TCardNoInputPorts *ports = cards::CardNoInputPorts();
            ASSERT_NE(ports, nullptr);
            // Addresses are compared, not contents: the dialog has to work with the very prompt
            // and readers of this run, not with others of the same kind.
            EXPECT_EQ(ports->Prompt, &prompt);
            EXPECT_EQ(ports->MagneticReader, &steps.Cards()->MagneticReader());
            EXPECT_EQ(ports->IcReader, &steps.Cards()->IcReader());
            try {
                // With no reader attached, reading has to throw. A normal return reaches
                // ADD_FAILURE, which records the failure without throwing, so the handler below
                // does not hide it.
                steps.Cards()->IcReader().ReadCardNumber();
                ADD_FAILURE() << "a till without a contact IC reader read a card";
            } catch (const std::exception &e) {
                EXPECT_STREQ(e.what(), "读写器中无卡！");
            }

            // A caller shows the real number dialog: typed digits and Enter.
            std::string number = "keep";
            std::string second;
            // Armed first, because ShowCardNoInput returns only when its dialog has closed, and
            // these keys are what closes it.
            WhenTheNumberDialogShows([](cards::TFrmCardNoInput &dialog) {
                QTest::keyClicks(dialog.Field(), "6200");
                QTest::keyClick(dialog.Field(), Qt::Key_Return);
            });
            // `number` goes in as "keep" and must come back as "6200", so a dialog that accepted
            // without writing its result would be noticed.
            EXPECT_TRUE(cards::ShowCardNoInput("储值卡消费", "请输入卡号：", number, second));
            EXPECT_EQ(number, "6200");
            // No magnetic-stripe reader is attached: the dialog arms the absent reader while it
            // is open and disarms it when it closes.
            auto *magnetic = dynamic_cast<platform::TAbsentMagneticCardReader *>(ports->MagneticReader);
            // Confirms that the port really holds the absent reader, and ends the test if it does
            // not, because the lambda below dereferences the pointer.
            ASSERT_NE(magnetic, nullptr);
            bool armedWhileOpen = false;
            WhenTheNumberDialogShows([magnetic, &armedWhileOpen](cards::TFrmCardNoInput &dialog) {
                // Sampled before the keys: Enter closes the dialog, and after that the reader is
                // expected to be disarmed again. The flag carries the value out to the test body.
                armedWhileOpen = magnetic->DataEventEnabled();
                QTest::keyClicks(dialog.Field(), "6201");
                QTest::keyClick(dialog.Field(), Qt::Key_Return);
            });
            EXPECT_TRUE(cards::ShowCardNoInput("储值卡消费", "请输入卡号：", number, second));
            EXPECT_EQ(number, "6201");
            EXPECT_TRUE(armedWhileOpen);
            EXPECT_FALSE(magnetic->DataEventEnabled()) << "the closed dialog lets the reader go";
            // Ended explicitly inside the scope, so the steps' shutdown and their destructor have
            // both run when the checks behind the brace are made.
            steps.ShutDown();
        }
        // The steps are gone and the modules are still alive, so these two registrations must have
        // been withdrawn by the end of the run.
        EXPECT_EQ(params::RegisteredCardUserChooser(), nullptr);
        EXPECT_EQ(cards::CardNoInputPorts(), nullptr);
        std::string number;
        std::string second;
        try {
            // Without ports the call throws instead of returning false, so a caller can tell a
            // withdrawn dialog from one the cashier cancelled. No timer is armed, since no dialog
            // may open.
            cards::ShowCardNoInput("", "", number, second);
            ADD_FAILURE() << "a withdrawn dialog was shown";
        } catch (const core::Exception &e) {
            EXPECT_STREQ(e.what(), "卡号输入接口尚未实现！");
        }
    }
    try {
        // Here the modules are gone as well. The member centre they provided must be refused with
        // its own message, not handed out.
        params::NewMemberCentre();
        ADD_FAILURE() << "the modules' member centre outlived them";
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.what(), "IMemberCentre接口尚未实现！");
    }
}

// Reads a card through the panel of the real dialog, first with matching keys and then with
// different ones. The readable card fills both result strings and closes the dialog; the
// unreadable one leaves it open.
TEST_F(CardWiringTest, TheIcPanelReadsTheMemberCardOnTheReader)
{
    // A tenant whose card number dialog reads the centre data of the card on the reader.
    core::WriteFileAtomically(dir / "TenantLists.ini", "IcPanelSingleTenants=4020\n");
    // The tenant list above is on disk before the till starts, so it is there whenever it is read.
    // The 4020 in it is the book code of TillSettings.ini.
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    ASSERT_NE(steps.Cards(), nullptr);
    // The reader of the run, with a simulated field in place of the library.
    testsupport::SimulatedSmartCard reader;
    // The factory is global and is given a plain pointer to a local object. It has to be reset to
    // null before `reader` goes out of scope, or a later test would use a destroyed reader.
    platform::RegisterCardServiceFactory(&reader);
    platform::TCardData card;
    // Larger than 2147483647, the highest signed 32-bit value, on purpose: treated as signed it
    // would print as -889275714. The expected text "3405691582" shows that the serial number stays
    // unsigned all the way to the caller.
    card.SerialNo = 3405691582u;
    card.CenterData.CardUserNum = 31;
    card.CenterData.PrintedNum = "P31";
    card.IssueData.State = platform::cardstate::Issued;
    card.PurseData.Balance = 25;
    // Laid only when the data is complete, because the simulated card gets its content from `card`
    // in this call.
    reader.LayCard(card);

    std::string number;
    std::string second;
    WhenTheNumberDialogShows([](cards::TFrmCardNoInput &dialog) {
        // The click means something only if the panel is offered to this tenant, so a hidden panel
        // ends the lambda before it.
        ASSERT_TRUE(dialog.IcPanel()->isVisible());
        QTest::mouseClick(dialog.IcPanel(), Qt::LeftButton);
    });
    EXPECT_TRUE(cards::ShowCardNoInput("储值卡消费", "请输入卡号：", number, second));
    // The first string is the printed number from the card's centre data, the second the serial
    // number in decimal. Nothing was typed, so both can only come from the card.
    EXPECT_EQ(number, "P31");
    EXPECT_EQ(second, "3405691582");

    // A card of other keys: the cashier is told, the dialog stays open until Escape.
    reader.Field().RemoveCards();
    // Starts from the test keys and flips the first byte of both. XOR with 0xFF inverts eight
    // bits, so the new keys differ from the old ones whatever the byte was.
    devices::cards::TCardKeyMaterial otherKeys = testsupport::SimulatedSmartCard::TestKeyMaterial();
    otherKeys.KeyA[0] ^= 0xFF;
    otherKeys.KeyB[0] ^= 0xFF;
    // The key material is global, so the order counts: set the other keys, lay the card under
    // them, then restore the test keys. Without the restoring call the reader would use the same
    // keys as the card and the read would succeed.
    devices::cards::SetCardKeyMaterial(otherKeys);
    reader.LayCard(card);
    devices::cards::SetCardKeyMaterial(testsupport::SimulatedSmartCard::TestKeyMaterial());
    // Entered before the dialog opens, because the message is raised during the click inside its
    // modal loop.
    prompt.ExpectMessage("卡片读取失败，请检查卡片是否放置正确。");
    bool stayedOpen = false;
    WhenTheNumberDialogShows([&stayedOpen](cards::TFrmCardNoInput &dialog) {
        QTest::mouseClick(dialog.IcPanel(), Qt::LeftButton);
        // Taken between the click and Escape. Afterwards the dialog is closed in either case, so
        // this is the only moment at which "still open" can be observed.
        stayedOpen = dialog.isVisible();
        QTest::keyClick(dialog.Field(), Qt::Key_Escape);
    });
    EXPECT_FALSE(cards::ShowCardNoInput("储值卡消费", "请输入卡号：", number, second));
    EXPECT_TRUE(stayedOpen);
    // Withdrawn before `reader` is destroyed at the end of the test.
    platform::RegisterCardServiceFactory(nullptr);
    steps.ShutDown();
}

// Covers the two look-ups by phone: the one through the member centre, with one card and with a
// choice between two, and the card service's own, which also processes waiting messages. The
// server's journals tell them apart by method name.
TEST_F(CardWiringTest, CardLookUpsOfTheStartedTillReachTheMemberCentre)
{
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);

    // The member centre of the modules finds the member's one card.
    std::unique_ptr<model::TCardUser> card;
    // No timer is armed, because a single card must be returned without a dialog. An unexpected
    // choice dialog would have nobody to close it.
    EXPECT_TRUE(params::SelectMemberCardUser("13800001111", card, "消费", prompt));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserPrintedNum, "P31");
    EXPECT_EQ(server.JournalOf("CustomerRPC.readByPhoneV2").size(), 1u);

    // A member of two cards: the cashier picks the second in the real choice dialog.
    server.Tenant("4020").AddMember(
        {{"phone", "13800002222"},
         {"customerId", 6000000002LL},
         {"cardUsers", {{"list", json::array({Card(41, "P41", "13800002222"), Card(42, "P42", "13800002222")})}}}});
    // The choice dialog has to be the first thing to run the event loop after this line, since the
    // one-shot timer looks for it just once.
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<cards::TFrmTouchSelectCardUser *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the choice dialog is not shown";
        // The selection starts on the first row, P41. One step down reaches P42, and F2 takes it,
        // so the result below shows that the key moved the selection and that the selected row is
        // the one returned.
        QTest::keyClick(dialog->Grid(), Qt::Key_Down);
        QTest::keyClick(dialog->Grid(), Qt::Key_F2);
    });
    // `card` still holds P31 from the first look-up. The call has to replace it with the chosen
    // card.
    EXPECT_TRUE(params::SelectMemberCardUser("13800002222", card, "消费", prompt));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserPrintedNum, "P42");

    // The card service's look-up ends with one pass over the waiting screen messages.
    QObject receiver;
    // Counts how often the queued call ran. It stays 0 until something processes the events of
    // this thread, and nothing in this test body does so by itself.
    int ran = 0;
    // Queued explicitly: a direct call would run at once and prove nothing. With `receiver` as the
    // context, Qt also drops the call if that object dies first.
    QMetaObject::invokeMethod(&receiver, [&ran] { ++ran; }, Qt::QueuedConnection);
    EXPECT_EQ(params::RemoteFindCardUsersByPhone("13800001111")->Count(), 1);
    EXPECT_EQ(ran, 1) << "the waiting message ran before the look-up returned";
    // A different method from the readByPhoneV2 above, so this count belongs to the card service's
    // look-up alone.
    EXPECT_EQ(server.JournalOf("CardJsonRPC.findCardsByPhoneV2").size(), 1u);
    steps.ShutDown();
}

// Checks which entries WireCardScreens fills on the card screens and on the checkout's ports, then
// calls some of the ports, the last one opening the real card-user dialog.
TEST_F(CardWiringTest, TheCheckoutsCardRowsOpenTheTillsCardUserDialog)
{
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    // Runs after Start because it wires the screens with the steps and the context that Start has
    // set up.
    WireCardScreens(steps, context);
    const params::ICardScreens &screens = params::CardScreens();
    EXPECT_TRUE(screens.IsFilled("InputCardUser"));
    EXPECT_TRUE(screens.IsFilled("ChooseCardStorage"));
    EXPECT_TRUE(screens.IsFilled("InputOnlineCard"));
    EXPECT_TRUE(screens.IsFilled("InputCrmOnlineCard"));
    EXPECT_TRUE(screens.IsFilled("ShowPaidMembershipForm"));
    EXPECT_TRUE(screens.IsFilled("ShowConsumePointForm")) << "the sale screen's point exchange opens the point screen";
    EXPECT_TRUE(screens.IsFilled("ShowPosExchangeActivityForm")) << "the sale screen's prize action opens its screen";
    // These four entries share one check; the entry's name is printed on failure, so the message
    // says which of them is empty.
    for (const char *entry :
         {"ShowCardQueryForm", "ShowPosCardQueryForm", "ShowModifyCustInfoForm", "ShowCustomerQueryForm"})
        EXPECT_TRUE(screens.IsFilled(entry)) << entry;
    EXPECT_TRUE(HasFeatureEntry(feature::kCardQuery)) << "the card query tile opens the member query";
    EXPECT_TRUE(screens.IsFilled("ShowCardUserDetailForm")) << "the card query, search and lost-card screens open it";
    EXPECT_TRUE(screens.IsFilled("ShowCardInitForm") && screens.IsFilled("ShowTouchCardInitForm"));
    EXPECT_TRUE(HasFeatureEntry(feature::kCardInit)) << "the card initialisation tile opens its screen";
    const checkout::TCardTenderPorts &ports = context.CardTenderPorts();
    // Ports that are called further down are asserted, since calling an empty function would
    // throw. The one that is merely checked for presence uses EXPECT.
    ASSERT_TRUE(ports.InputCardUser);
    ASSERT_TRUE(ports.IsOriginalSystemCard);
    EXPECT_TRUE(ports.SwitchOriginalMemberCard);
    // Asked once with digits and once with a letter in the text. Both must come back as false, so
    // text that is not a number is answered and not thrown at the checkout.
    EXPECT_FALSE(ports.IsOriginalSystemCard("77")) << "the tenant has no former card system";
    EXPECT_FALSE(ports.IsOriginalSystemCard("7x"));
    ASSERT_TRUE(ports.WritePendingCardData);
    platform::TCardData read;
    // Only the serial number is filled in. A result of 0 is expected when no pending write exists
    // for it.
    read.SerialNo = 4711;
    std::string printed;
    int cardUserNum = 0;
    EXPECT_EQ(ports.WritePendingCardData(read, printed, cardUserNum), 0) << "no card write waits for this card";

    // The cashier types the member's phone into the real dialog; the centre has its one card.
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<cards::TFrmCardUserInput *>(QApplication::activeModalWidget());
        // If the dialog is not there the keys are skipped, and the checks after InputCardUser
        // report the missing card.
        ASSERT_NE(dialog, nullptr) << "the card-user dialog is not shown";
        QTest::keyClick(dialog->Edit(), Qt::Key_F6);
        QTest::keyClicks(dialog->Edit(), "13800001111");
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    // a dialog still open once the keys are handled is a failure, not a hang
    QObject guard; // the check ends with the test
    QTimer::singleShot(3000, &guard, [] {
        if (auto *left = dynamic_cast<cards::TFrmCardUserInput *>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the dialog stayed open";
            // Rejecting ends the modal loop, so the blocked InputCardUser call returns and the
            // test can finish and report.
            left->reject();
        }
    });
    std::unique_ptr<model::TCardUser> card;
    EXPECT_TRUE(ports.InputCardUser(card, "会员卡消费"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserPrintedNum, "P31");
    EXPECT_EQ(server.JournalOf("CustomerRPC.readByPhoneV2").size(), 1u);
    // The registration is global and refers to this run's objects, so it is taken back before the
    // steps shut down.
    params::RegisterCardScreens(nullptr);
    steps.ShutDown();
}

// Opens the detail screen through its entry on the card screens, on a chosen page, and works the
// real window: page change, button text, the shortcut and Escape.
TEST_F(CardWiringTest, TheMemberDetailOpensOnTheCentresCardUser)
{
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    WireCardScreens(steps, context);
    // "Parent" ties the deposit to card 31, the card the detail is opened on. That one entry makes
    // the (1) in the page's title.
    fakecenter::PeerLedgerEntry deposit;
    deposit.Kind = "deposit";
    deposit.Key = "D31";
    deposit.Parent = "31";
    deposit.Request = {{"depositFid", "D31"}, {"depositMoney", 50}, {"depositCash", 50}, {"depositType", "存款"}};
    server.Tenant("4020").Ledger("cards").Add(deposit);
    bool shown = false;
    // `shown` is set first of all. Without it, a window that never appeared would leave the
    // expectations in this lambda unrun and the test green.
    WhenShown<cards::TFrmCardUserDetail>([&shown](cards::TFrmCardUserDetail &window) {
        shown = true;
        EXPECT_EQ(window.windowTitle().toStdString(), "消费卡明细内容");
        EXPECT_EQ(window.FieldEdit("表面卡号")->text().toStdString(), "P31");
        EXPECT_EQ(window.RecordPages()->currentIndex(), 2) << "opened on the point exchanges";
        EXPECT_EQ(window.RecordPages()->tabText(0).toStdString(), "存款记录(1)");
        // The ledger holds the number 50; the grid has to show it with two decimals, as "50.00".
        EXPECT_EQ(window.GridOf(cards::DetailPage::Deposits)->item(0, 8)->text().toStdString(), "50.00");
        EXPECT_EQ(window.ReturnButton()->text().toStdString(), "积分退货");
        // The button's text belongs to the page: it returns points on page 2 and refunds money on
        // page 0. Changing the page in the widget must therefore reach the model before the text
        // is read again.
        window.RecordPages()->setCurrentIndex(0);
        EXPECT_EQ(window.ReturnButton()->text().toStdString(), "退款") << "the page change reaches the model";
        ASSERT_NE(window.findChild<QShortcut *>(), nullptr);
        // Emits the shortcut's signal directly, so the test does not depend on the window having
        // keyboard focus. The handler's outcome is the message expected below.
        emit window.findChild<QShortcut *>()->activated();
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    // Entered before the window opens, because the shortcut raises the message while
    // ShowCardUserDetailForm is still running.
    prompt.ExpectMessage("报表设计器不可用");
    params::TCardScreenArgs args;
    args.CardUserNum = 31;
    args.PageIndex = 2;
    // True although the window was left with Escape, so the result does not say that anything was
    // changed.
    EXPECT_TRUE(params::CardScreens().ShowCardUserDetailForm(args));
    EXPECT_TRUE(shown);
    EXPECT_EQ(server.JournalOf("CardJsonRPC.readCardV2").size(), 1u);
    steps.ShutDown();
}

// On both till screens the member detail's deposit records show their times, branches,
// payment kinds and amounts whole; the fourteen columns may scroll sideways, but the time and
// the amounts paid and deposited are in sight.
TEST_F(CardWiringTest, TheMemberDetailsRecordsShowWholeOnBothTillScreens)
{
    // The check compares text widths with the space they have, so it needs a font that holds the
    // Chinese characters. Without one the measurements would say nothing about a till.
    ASSERT_TRUE(ui::UseCjkFont());
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    WireCardScreens(steps, context);
    // Two deposits that differ only in their key, filled with long names and large amounts so that
    // the columns need about as much room as they ever will in use.
    for (const char *key : {"D31", "D32"}) {
        fakecenter::PeerLedgerEntry deposit;
        deposit.Kind = "deposit";
        deposit.Key = key;
        deposit.Parent = "31";
        deposit.Request = {{"depositFid", key},
                           {"depositType", "存款"},
                           {"depositOperator", "收银员一"},
                           {"depositDate", "2026-03-01 18:45:12"},
                           {"depositBranchName", "演示连锁总部旗舰店"},
                           {"depositBalance", 12345.67},
                           {"depositCash", 10000},
                           {"depositMoney", 10888.88},
                           {"depositPresentMoney", 888.88},
                           {"depositInvoice", 10000},
                           {"depositPaymentTypeName", "微信支付"},
                           {"depositPoint", 10000},
                           {"depositCount", 12}};
        server.Tenant("4020").Ledger("cards").Add(deposit);
    }
    for (const QSize size : uitest::kTillScreenSizes) {
        // Starts with an entry, so it counts as a failure until the window has appeared and
        // replaced the list with its real findings.
        std::vector<std::string> cuts{"the detail never showed"};
        WhenShown<cards::TFrmCardUserDetail>([&cuts, size](cards::TFrmCardUserDetail &window) {
            // The deposits are page 0. It is selected here because the arguments below leave the
            // page at its default.
            window.RecordPages()->setCurrentIndex(0);
            cuts = uitest::CutTextsOnScreen(window, size);
            // Drops findings about text hidden behind something, since the wide table may scroll
            // sideways. The loop below then checks the columns that must not be hidden; its own
            // message says "behind the", and it is added after this filter.
            std::erase_if(cuts, [](const std::string &cut) { return cut.find("behind a") != std::string::npos; });
            const QTableWidget &records = *window.GridOf(cards::DetailPage::Deposits);
            // A column is in sight when its right edge lies within the viewport. At position 680
            // and width 120 it ends at 800 and just fits a viewport of 800; at position 700 it
            // ends at 820 and is reported.
            for (const int column : {4, 7, 8})
                if (records.columnViewportPosition(column) + records.columnWidth(column) > records.viewport()->width())
                    cuts.push_back("column " + std::to_string(column) + " is behind the scroll bar");
            // Keeps a picture for each screen width in the system's temporary folder. The width is
            // part of the name, so the second size does not overwrite the first.
            ui::SavePng(window, QString::fromStdString((std::filesystem::temp_directory_path()
                                                        / ("member_detail_" + std::to_string(size.width()) + ".png"))
                                                           .string()));
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        params::TCardScreenArgs args;
        args.CardUserNum = 31;
        EXPECT_TRUE(params::CardScreens().ShowCardUserDetailForm(args));
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
    }
    steps.ShutDown();
}

// The main window's "卡查询" tile in the started till opens the member query: the card-input
// dialog finds the member's card by phone, the query shows it, the cashier closes it.
TEST_F(CardWiringTest, TheCardQueryTileOpensTheMemberQuery)
{
    // The modules are created first and, as locals, destroyed last, after the steps that use what
    // they registered.
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    // Added after Start, when the cache context is ready, and before the tile opens the query.
    PutBranch();
    WireCardScreens(steps, context);
    EXPECT_TRUE(context.CardTenderPorts().ShowCustomerQueryForm) << "the payment screen's card query key shows";
    // Both waits are armed before the tile is run, because that call returns only when the last
    // dialog has closed. Each wait reacts to its own dialog type, so the card input is served
    // first and the query after it.
    WhenShown<cards::TFrmCardUserInput>([](cards::TFrmCardUserInput &dialog) {
        QTest::keyClick(dialog.Edit(), Qt::Key_F6);
        QTest::keyClicks(dialog.Edit(), "13800001111");
        QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    });
    QString title;
    std::string printed;
    WhenShown<cards::TFrmCustomerQuery>([&](cards::TFrmCustomerQuery &screen) {
        // The texts are copied while the screen exists and compared after the call, when the
        // window may already be gone.
        title = screen.windowTitle();
        printed = screen.FieldEdit("flPrintNum")->text().toStdString();
        screen.findChild<QPushButton *>("btnCancel")->click();
    });
    QObject guard; // a screen still open once the keys are handled is a failure, not a hang
    QTimer::singleShot(3000, &guard, [] {
        // Asks for any QDialog, not for one type, because either of the two dialogs could be the
        // one that hangs.
        if (auto *left = dynamic_cast<QDialog *>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a dialog stayed open";
            left->reject();
        }
    });
    // The call blocks through both dialogs and returns after the query's cancel button has been
    // clicked.
    EXPECT_EQ(RunFeatureEntry(feature::kCardQuery), 1);
    EXPECT_EQ(title, QString::fromUtf8("会员查询"));
    EXPECT_EQ(printed, "P31");
    EXPECT_EQ(server.JournalOf("CustomerRPC.readByCardUserNumV2").size(), 1u) << "the member of the card";
    params::RegisterCardScreens(nullptr);
    steps.ShutDown();
}

// Binds a phone to a card without one: the card is read from the reader, the phone is typed twice,
// a code is sent and entered, and the binding reaches the centre. The scripted prompt answers the
// questions in exactly the order in which they are entered.
TEST_F(CardWiringTest, APhoneIsBoundThroughTheTillsOwnScreens)
{
    // The empty phone matters: a member who already had one would be asked about re-binding, and
    // the script has no answer for that question.
    json card = Card(91, "P91", "");
    card["cardUserCardType"] = 1;
    card["cardUserStorage"] = "磁条卡";
    // The card is stored twice, as "cardUser" and in the "cardUsers" list, so that it is found
    // whichever of the two a look-up reads.
    server.Tenant("4020").AddMember({{"phone", ""},
                                     {"customerId", 6000000091LL},
                                     {"name", "会员91"},
                                     {"level", 1},
                                     {"cardUser", card},
                                     {"cardUsers", {{"list", json::array({card})}}}});
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    // the card programme asks for an SMS code before a phone is bound
    auto parameters = std::make_unique<model::TCardParameterArray>();
    // Start has already cached a parameter record without this switch. The old entry is removed
    // before this one is added, so that the SMS check is what the screen sees.
    parameters->Add()->EnableCardSmsCheck = true;
    context.CacheContext().RemoveCache(params::cachekey::CardParameter);
    context.CacheContext().AddCache(params::cachekey::CardParameter, std::move(parameters), -1, -1);
    WireCardScreens(steps, context);
    ASSERT_TRUE(params::CardScreens().IsFilled("ShowCustomerChangePhoneForm"));

    // the member of the IC card on the reader, then the new phone twice on the till's own screen
    testsupport::SimulatedSmartCard reader;
    platform::RegisterCardServiceFactory(&reader);
    platform::TCardData onReader;
    onReader.SerialNo = 91;
    // Must name the member's card above. The reader supplies only this number and the printed one;
    // the member itself comes from the centre.
    onReader.CenterData.CardUserNum = 91;
    onReader.CenterData.PrintedNum = "P91";
    onReader.IssueData.State = platform::cardstate::Issued;
    reader.LayCard(onReader);
    WhenShown<cards::TFrmCustomerChangePhone>([](cards::TFrmCustomerChangePhone &screen) {
        EXPECT_EQ(screen.windowTitle(), QString::fromUtf8("储值卡换绑"));
        QTest::keyClicks(screen.PhoneEdit(), "13800000091");
        // QTest sends keys straight to the given widget and does not move the focus as a cashier
        // would. The event is therefore sent by hand, so that the screen learns that the repeat
        // field is being entered.
        QFocusEvent toRepeat(QEvent::FocusIn);
        QApplication::sendEvent(screen.RepeatEdit(), &toRepeat);
        QTest::keyClicks(screen.RepeatEdit(), "13800000091");
        // Enter in the repeat field starts the binding. The prompts expected below are raised
        // during this key press.
        QTest::keyClick(screen.RepeatEdit(), Qt::Key_Return);
    });
    fakecenter::TenantState &tenant = server.Tenant("4020");
    prompt.ExpectConfirm("会员卡绑定将发送验证码到录入手机号，是否继续？").Answer(true);
    // The answer is computed when the question is asked, not now. The code does not exist until
    // the first confirmation has led to its sending, so the lambda reads the newest one from the
    // tenant's "smsCodes" at that moment.
    prompt.Expect(testsupport::PromptKind::InputNumberString, "请输入短信验证码：").AnswerBy([&tenant] {
        // back() on an empty array is undefined, so an unsent code becomes an empty answer, and
        // the later checks fail in an orderly way.
        const json sent = tenant.DataSet("smsCodes");
        return testsupport::PromptAnswer(sent.empty() ? std::string() : sent.back()["code"].get<std::string>());
    });
    prompt.ExpectMessage("会员卡[P91]绑定成功！");
    params::TCardScreenArgs args;
    args.Medium = "IC卡";
    EXPECT_TRUE(params::CardScreens().ShowCustomerChangePhoneForm(args));
    EXPECT_TRUE(prompt.AllAnswered()) << "no re-binding question for a member without phone";
    const json sent = tenant.DataSet("smsCodes");
    // The size is asserted before the entry is read, and it also proves that one binding sends one
    // code.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["phone"], "13800000091") << "the code goes to the new phone";
    const auto bound = server.JournalOf("CustomerRPC.changeBind");
    // Asserted for the same reason: the lines below index into the list.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].Params[0]["phone"], "13800000091");
    EXPECT_EQ(bound[0].Params[0]["cardUserNum"], 91);
    platform::RegisterCardServiceFactory(nullptr);
    steps.ShutDown();
}

// One row of the opening test. The strings are plain pointers and are not owned, so text built at
// run time must stay alive as long as the table that uses it.
struct TimesCardOpeningCase
{
    const char *Name;
    int State;           //!< the state of the card on the reader
    const char *Printed; //!< the printed number the card holds
    const char *Shown;   //!< the refusal, empty when the sale screen opens
};

// The sale screen's "次卡购买" in the started till reads the member of the IC card on the reader:
// an issued card and a card switched to an electronic card open the sale for its member, whose
// types and cards come from the member centre; a switched card the member has replaced since,
// and a card in any other state, are refused.
TEST_F(CardWiringTest, TheTimesCardSaleOpensOnTheMemberOfTheIcCard)
{
    // The card is stored at the centre as an IC card with the printed number P41. The third case
    // puts P40 on the reader under the same card number, and this difference is what marks the
    // card as replaced.
    json card = Card(41, "P41", "13800000041");
    card["cardUserStorage"] = "IC卡";
    server.Tenant("4020").AddMember({{"phone", "13800000041"},
                                     {"customerId", 6000000041LL},
                                     {"name", "会员41"},
                                     {"cardUser", card},
                                     {"cardUsers", {{"list", json::array({card})}}}});
    // The type whose name the sale screen lists first. It is enabled, sold offline and open to the
    // "OFFLINE" channel, so a till may sell it.
    fakecenter::exchange_cards::AddCardType(server.Tenant("4020"),
                                            {{"id", "T1"},
                                             {"name", "洗车卡"},
                                             {"enable", true},
                                             {"allowOfflinePurchase", true},
                                             {"sellPrice", 100},
                                             {"exchangeTime", 10},
                                             {"dayExchangeTimeLimit", -1},
                                             {"validDay", 365},
                                             {"channel", {{"list", {"OFFLINE"}}}}});
    // The member's existing times card, tied by the customer id as text, while the member above
    // carries it as a number. It is the one card counted in "edtAmount".
    fakecenter::exchange_cards::AddCard(server.Tenant("4020"),
                                        {{"cardId", "K1"}, {"customerId", "6000000041"}, {"stateCode", 1}});
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    // the tenders and the aggregated payment as the download left them: online only
    context.CacheContext().AddCache(params::cachekey::PosPaymentTypeParams,
                                    std::make_unique<model::TPosPaymentTypeParamArray>(), -1, -1);
    auto allpay = std::make_unique<model::TAllpayParamArray>();
    allpay->Add();
    context.CacheContext().AddCache(params::cachekey::AllpayParam, std::move(allpay), -1, -1);
    context.CacheContext().AddCache(params::cachekey::VipLevelOffices, std::make_unique<model::TVipLevelOfflineArray>(),
                                    -1, -1);
    WireCardScreens(steps, context);
    ASSERT_TRUE(params::CardScreens().IsFilled("ShowVipExchangeCardForm"));
    testsupport::SimulatedSmartCard reader;
    platform::RegisterCardServiceFactory(&reader);

    // Composed with the state's own name, and kept in a variable because the table stores just its
    // c_str(). It must live until the loop has ended.
    const std::string recycled =
        "消费卡处于[" + platform::CardStateName(platform::cardstate::Recycled) + "]状态，不能继续操作";
    const TimesCardOpeningCase cases[] = {
        {"issued", platform::cardstate::Issued, "P41", ""},
        {"switched to an electronic card", platform::cardstate::ECard, "P41", ""},
        {"switched, replaced by a new card since", platform::cardstate::ECard, "P40", "该用户已换新卡，旧卡不允许使用！"},
        {"recycled", platform::cardstate::Recycled, "P41", recycled.c_str()},
    };
    for (const TimesCardOpeningCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Built anew for each case, so that nothing is carried over from the card before it.
        platform::TCardData onReader;
        onReader.SerialNo = 41;
        onReader.CenterData.CardUserNum = 41;
        onReader.CenterData.PrintedNum = c.Printed;
        onReader.IssueData.State = c.State;
        reader.Field().RemoveCards(); // one card on the reader at a time
        reader.LayCard(onReader);
        QString phone, types, cards;
        // A first character other than the terminator means that a refusal is expected. Only one
        // of the two branches arms something: a wait for a sale screen that never opens would keep
        // polling into the next case.
        if (*c.Shown)
            prompt.ExpectMessage(c.Shown);
        else
            WhenShown<cards::TFrmVipExchangeCard>([&](cards::TFrmVipExchangeCard &screen) {
                // The lambda writes to locals of this pass through the loop. That works because
                // ShowVipExchangeCardForm below blocks until the screen is closed, while they
                // still exist.
                phone = screen.Field("edtPhone")->text();
                types = screen.Types()->itemText(0);
                cards = screen.Field("edtAmount")->text();
                screen.reject();
            });
        // a dialog that is not the sale screen's (the member input) is a failure, not a hang
        QObject guard; // the check ends with the case
        QTimer::singleShot(3000, &guard, [] {
            if (auto *left = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "left open: " << left->metaObject()->className();
                left->reject();
            }
        });
        params::TCardScreenArgs args;
        args.Medium = "IC卡";
        // False in the four cases alike: two screens are closed without a sale and two cards are
        // refused. The fields copied above are what tells an opened screen from a refusal.
        EXPECT_FALSE(params::CardScreens().ShowVipExchangeCardForm(args)) << "nothing was sold";
        EXPECT_TRUE(prompt.AllAnswered());
        if (!*c.Shown) {
            EXPECT_EQ(phone, QString("13800000041")) << "the member of the card";
            EXPECT_EQ(types, QString::fromUtf8("洗车卡"));
            EXPECT_EQ(cards, QString("1")) << "the member's enabled times cards";
        } else {
            // Still empty, because the lambda that fills it was never armed or run for a refused
            // card.
            EXPECT_TRUE(phone.isEmpty()) << "a refused card opens no sale";
        }
    }
    // The counts follow from the table: the one issued card asks for the cached user, the two
    // switched ones read the centre's, and the recycled card is refused without either call.
    EXPECT_EQ(server.JournalOf("CardJsonRPC.readCardInMemcache").size(), 1u) << "an issued card: the cached user";
    EXPECT_EQ(server.JournalOf("CardJsonRPC.readCardV2").size(), 2u) << "a switched card: the centre's user";
    platform::RegisterCardServiceFactory(nullptr);
    params::RegisterCardScreens(nullptr);
    steps.ShutDown();
}

// The member detail screen in the started till, its undos handed in by the till's wiring: a
// cash deposit of this shift refunded from the deposits page and a points-for-coupons exchange
// undone from its own screen, both against the tenant server on loopback and the till's own
// database, the windows offscreen.
json DetailJavaDate(core::TDateTime at)
{
    // Wraps a time as the tagged object that the JSON-RPC side uses for a Java date: the class
    // name and the milliseconds since 1970.
    return {{"javaClass", "java.util.Date"}, {"time", core::DateTimeToUnixMillis(at, true)}};
}

// The business day of the open shift. Seeded records carry this value together with the shift's
// number, which is what makes them records of this shift; it has to agree with the date given to
// the shift in SetUp.
constexpr const char *kDetailBizday = "20240301";

// Starts the till once for a test, on a real local database with an open shift. The parts are held
// by pointers, since they can be made only after the base class has its database up and must be
// released in a set order in TearDown.
class CardDetailWiringTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        // Comes first, because `pool` and Session() of the base class are used further down.
        LocalDbTest::SetUp();
        uitest::EnsureApp();
        localdb::RegisterLocalDbServices();
        // Book 1001 and branch 7 return in the tenant, the database rows and the shift below. The
        // file must exist before the context is built and initialised.
        core::WriteFileAtomically(dir / "TillSettings.ini", "TillBookCode=1001\nTillBranchNum=7\n");
        context = std::make_unique<TAppContext>(config::AppPaths(dir.Path(), dir / "FrontTill"));
        center.Start(0);
        server = std::make_unique<fakecenter::TenantServer>(center);
        json card = {{"cardUserNum", 31},
                     {"systemBookCode", "1001"},
                     {"cardUserPrintedNum", "P31"},
                     {"cardUserPhone", "13800001111"},
                     {"cardUserCardType", 1},
                     {"cardUserStorage", "磁条卡"},
                     {"cardBalance", {{"cardUserNum", 31}, {"cardBalanceMoney", 100}}},
                     {"state", {{"stateCode", 3}, {"stateName", "初始化|启用"}}}};
        server->Tenant("1001").AddMember({{"phone", "13800001111"},
                                          {"customerId", 6000000031LL},
                                          {"point", 800},
                                          {"cardUser", card},
                                          {"cardUsers", {{"list", json::array({card})}}}});
        // The card's own ledger opens with 100, the same amount as in "cardBalanceMoney" above.
        // The refund test computes its final balance from it.
        fakecenter::cards::AddCard(server->Tenant("1001"), card, 100);

        steps = std::make_unique<TShellStartupSteps>(*context, values);
        steps->Prompt = &prompt;
        steps->AdjustHostSettings = [](THostSettings &host) { host.UseHttps = false; };
        steps->InitializeContext();
        steps->CreateMainWindow();
        // Retail is included here as well, so the till's business calls reach the loopback server
        // too.
        for (auto which : {THostServices::Caller::Crm, THostServices::Caller::Center, THostServices::Caller::Retail})
            steps->Host()->CallerOf(which).Update([this, which](services::TJsonCallerSettings &s) {
                s.Host = "127.0.0.1";
                s.Port = center.Port();
                s.GzipRequest = false;
                // Crm always gets this path; the other callers get it only if they have none, so a
                // path from the settings is kept.
                if (which == THostServices::Caller::Crm || s.Path.empty())
                    s.Path = "/corvid-pos/JSON-RPC";
            });
        services::ICacheContext &cache = context->CacheContext();
        auto parameters = std::make_unique<model::TCardParameterArray>();
        parameters->Add();
        cache.AddCache(params::cachekey::CardParameter, std::move(parameters), -1, -1);
        auto types = std::make_unique<model::TCardTypeArray>();
        model::TCardType *type = types->Add();
        type->CardTypeCode = 1;
        // Set beyond the bare type code used by the other fixture, so that cards of this type
        // count as permanent by default.
        type->DefaultPermanent = true;
        cache.AddCache(params::cachekey::CardTypes, std::move(types), -1, -1);
        cache.AddCache(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>(), -1,
                       -1);
        auto sale = std::make_unique<model::TPosSaleParamArray>();
        sale->Add();
        cache.AddCache(params::cachekey::PosSaleParam, std::move(sale), -1, -1);
        // the cashier of the open shift, as the login leaves it to the session and the rights
        auto users = std::make_unique<model::TAppUserArray>();
        model::TAppUser *user = users->Add();
        user->AppUserCode = "admin";
        user->AppUserName = "收银员";
        // The session and the cache each own a user, so the session gets a copy. It is made before
        // the list is moved into the cache, while `user` still points into a list owned here.
        context->SetActiveAppUser(model::CloneOf(*user));
        cache.AddCache(params::cachekey::ActiveAppUser, std::move(users), -1, -1);
        // The branch row repeats the book and branch number of the settings file, and the shift
        // opened below belongs to that branch.
        for (const char *sql : {"INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')",
                                "INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                                "branch_actived, branch_rdc) VALUES ('1001', 7, 'B7', '七号店', -1, 0)"}) {
            Session() << sql;
            // Finishes each insert before the session is used for the next one.
            localdb::FinishAutoStatement(Session(), true);
        }
        model::TShiftTable given;
        given.BookCode = "1001";
        given.BranchNum = 7;
        given.ShiftTableBizday = kDetailBizday;
        given.ShiftTableBizDate = core::StrToDateTime("2024-03-01");
        given.ShiftTableUserCode = "admin";
        // Only the key fields are given; the shift that comes back is the one stored in the
        // database, with its number assigned there.
        std::unique_ptr<model::TShiftTable> shift = localdb::TLocalLoginService(pool.get()).NewShiftTable(&given);
        // Read before the next line moves the shift into the context and leaves this pointer
        // empty.
        shiftNum = shift->ShiftTableNum;
        context->SetActiveShiftTable(std::move(shift));
        context->IsOnline = true;
        // Last, so the caches, the user and the shift are in place before a screen can be opened.
        WireCardScreens(*steps, *context);
    }

    // Takes everything down in the reverse of its dependencies. The screens go first, then the
    // steps, then the server and the context they were built on, and last the base class with the
    // database.
    void TearDown() override
    {
        params::RegisterCardScreens(nullptr);
        steps->ShutDown();
        // The steps hold a reference to *context, so they must be destroyed before
        // context.reset().
        steps.reset();
        // Hooks and feature entries are kept globally, outside the steps. Left in place, they
        // would reach into this run's objects from the next test.
        ClearPostLoginHooks();
        ClearFeatureEntries();
        server.reset();
        context.reset();
        localdb::UnregisterLocalDbServices();
        LocalDbTest::TearDown();
    }

    fakecenter::TenantState &Tenant() { return server->Tenant("1001"); }

    //! Opens the detail of card user 31 on `page`; `act` works the window, which it closes.
    void OpenDetail(int page, std::function<void(cards::TFrmCardUserDetail &)> act)
    {
        // Captured by reference, which is valid because ShowCardUserDetailForm returns only after
        // the window has closed.
        bool shown = false;
        WhenShown<cards::TFrmCardUserDetail>([&shown, act = std::move(act)](cards::TFrmCardUserDetail &window) {
            shown = true;
            act(window);
            // Sent after `act` in any case: a failed ASSERT inside `act` leaves just that
            // function, so the window is still closed and the test does not hang.
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        params::TCardScreenArgs args;
        args.CardUserNum = 31;
        args.PageIndex = page;
        EXPECT_TRUE(params::CardScreens().ShowCardUserDetailForm(args));
        EXPECT_TRUE(shown);
    }

    // The first member of the class, so it is constructed before the context and the steps and
    // destroyed after them.
    const TModuleRegistration modules;
    TConstValues values;
    std::unique_ptr<TAppContext> context;
    testsupport::ScriptedPrompt prompt;
    fakecenter::FakeCenter center;
    std::unique_ptr<fakecenter::TenantServer> server;
    std::unique_ptr<TShellStartupSteps> steps;
    // Set at the end of SetUp's shift opening; the tests put it into seeded deposits and exchanges
    // to place them in the open shift.
    int shiftNum = 0;
};

// Refunds a deposit with the page's own button and checks the three places that must agree: the
// page, the request to the centre and the balance on the card.
TEST_F(CardDetailWiringTest, ACashDepositOfThisShiftIsRefundedFromTheDepositsPage)
{
    fakecenter::PeerLedgerEntry deposit;
    deposit.Kind = "deposit";
    deposit.Key = "D31";
    deposit.Parent = "31";
    // Shift number, business day and branch are those of the open shift, the payment is cash and
    // the time is five minutes ago. Together they make the deposit one that this shift may refund.
    deposit.Request = {{"depositFid", "D31"},       {"systemBookCode", "1001"},   {"branchNum", 7},
                       {"shiftTableNum", shiftNum},  {"shiftTableBizday", kDetailBizday}, {"depositCustNum", 31},
                       {"depositCardType", 1},     {"depositMoney", 50},        {"depositCash", 50},
                       {"depositType", "存款"},    {"depositPaymentTypeName", "现金"},
                       {"depositDate", DetailJavaDate(core::IncMinute(core::Now(), -5))}};
    Tenant().Ledger("cards").Add(deposit);

    // The text is built with the till's own Format, so the amount appears just as that function
    // writes it. 50.0 is the whole deposit, and 0 means that no coupons come back.
    prompt.ExpectMessage(core::Format("退款成功，本次退款金额[%f]，退回消费券[%d]张！", 50.0, 0));
    OpenDetail(0, [](cards::TFrmCardUserDetail &window) {
        ASSERT_EQ(window.ReturnButton()->text().toStdString(), "退款");
        // The refund applies to the current row, so the row is selected before the button is
        // clicked.
        window.GridOf(cards::DetailPage::Deposits)->setCurrentCell(0, 0);
        window.ReturnButton()->click();
        EXPECT_EQ(window.RecordPages()->tabText(0).toStdString(), "存款记录(2)") << "the reversal joins the page";
    });
    EXPECT_TRUE(prompt.AllAnswered());
    const auto stored = server->JournalOf("CardRPC.deposit");
    ASSERT_EQ(stored.size(), 1u);
    // The reversal is a deposit of its own with a negative amount, sent as text with two decimals.
    // The next line checks that it points back to the deposit it cancels.
    EXPECT_EQ(stored[0].Params[0]["depositMoney"], "-50.00");
    EXPECT_EQ(stored[0].Params[0]["depositAntiFid"], "D31");
    // rfind('A', 0) can match at position 0 only, so this asks whether the number begins with "A";
    // otherwise the result is npos.
    EXPECT_EQ(stored[0].Params[0]["depositFid"].get<std::string>().rfind('A', 0), 0u) << "numbered by the till";
    // The ledger opened with 100 and the seeded deposit did not change that, so after the refund
    // of 50 the balance is 100 - 50 = 50.
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 31), 50);
}

// Undoes an exchange on a second screen that opens over the detail. Expected are one reversing
// record at the centre and the return of the coupon that was handed out.
TEST_F(CardDetailWiringTest, APointsForCouponsExchangeIsUndoneOnItsOwnScreen)
{
    // The exchange to undo: 200 points for coupons, of this shift and of card 31. Its type decides
    // that it is undone on its own screen.
    Tenant().SetDataSet("consumePoints", json::array({{{"consumePointFid", "CP31"},
                                                       {"systemBookCode", "1001"},
                                                       {"branchNum", 7},
                                                       {"shiftTableNum", shiftNum},
                                                       {"shiftTableBizday", kDetailBizday},
                                                       {"consumePointCustNum", 31},
                                                       {"consumePointType", cards::kPointForCoupons},
                                                       {"consumePointPoint", 200},
                                                       {"consumePointBalance", 1000},
                                                       {"consumePointMemo", "兑券"},
                                                       {"consumePointDate", DetailJavaDate(core::Now())}}}));
    // The coupons are filed under "CP31B", the exchange's number with a "B" behind it. The one
    // coupon is issued, unused and valid for another 30 days, so it can still be taken back.
    Tenant().SetDataSet("preOrderCoupons",
                        {{"CP31B",
                          json::array({{{"ticketSendDetailType", "满10减2"},
                                        {"ticketSendDetailPrintNum", "T1"},
                                        {"state", {{"stateCode", 1}, {"stateName", "已发放"}}},
                                        {"ticketSendDetailValidDate", DetailJavaDate(core::IncDay(core::Now(), 30))}}})}});

    bool undoShown = false;
    OpenDetail(2, [&undoShown](cards::TFrmCardUserDetail &window) {
        ASSERT_EQ(window.ReturnButton()->text().toStdString(), "积分退货");
        // Armed inside the detail's handler and before the click below, because that click does
        // not return until the undo screen has closed.
        WhenShown<cards::TFrmUnConsumePoint>([&undoShown](cards::TFrmUnConsumePoint &screen) {
            undoShown = true;
            screen.Key("积分退货(F2)")->click();
            // A successful undo closes the screen during the click. If it is still the active
            // window, it is rejected here, so that the outer click can return.
            if (QApplication::activeModalWidget() == &screen) {
                ADD_FAILURE() << "the undo screen stayed open";
                screen.reject();
            }
        });
        window.GridOf(cards::DetailPage::Points)->setCurrentCell(0, 0);
        window.ReturnButton()->click();
    });
    EXPECT_TRUE(undoShown);
    const json points = Tenant().DataSet("consumePoints");
    // Two records are the seeded exchange and its reversal. The size is asserted because the
    // second one is read next.
    ASSERT_EQ(points.size(), 2u) << "the reversal is saved once";
    // The reversal carries the same 200 points with the opposite sign and names the original in
    // its reference number.
    EXPECT_DOUBLE_EQ(points[1]["consumePointPoint"].get<double>(), -200);
    EXPECT_EQ(points[1]["consumePointRefBillNo"], "CP31");
    EXPECT_EQ(points[1]["customerId"], "6000000031");
    EXPECT_EQ(server->JournalOf("BizJsonRPC.invalidTicketSendDetails").size(), 1u) << "the unused coupon is given back";
}


//! A member of level 1 with 500 points and typed card `num` ("P<num>"), and today's activity
//! with one goods, cached as the download leaves them.
void AddPointMemberAndGoods(fakecenter::TenantState &tenant, services::ICacheContext &cache, int num,
                            const std::string &name, double points, double money)
{
    // The numbers are all derived from `num`: 32 gives card "P32", customer 6000000032 and phone
    // "13800003332". Two digits are needed for a phone of eleven digits.
    json card = {{"cardUserNum", num},
                 {"systemBookCode", "1001"},
                 {"cardUserPrintedNum", "P" + std::to_string(num)},
                 {"cardUserCardType", 1},
                 {"cardUserStorage", "磁条卡"},
                 {"state", {{"stateCode", 3}, {"stateName", "初始化|启用"}}}};
    tenant.AddMember({{"phone", "138000033" + std::to_string(num)},
                      {"customerId", 6000000000LL + num},
                      {"name", "会员" + std::to_string(num)},
                      {"level", 1},
                      {"point", 500},
                      {"cardUser", card},
                      {"cardUsers", {{"list", json::array({card})}}}});
    // Enters the card with a balance of 0, so a purchase on the point screen cannot be paid from
    // stored value.
    fakecenter::cards::AddCard(tenant, card, 0);
    auto activities = std::make_unique<model::TPointOrderArray>();
    model::TPointOrder *activity = activities->Add();
    activity->PointOrderFid = "PO1";
    // The activity runs from a day ago until a day ahead, so the present moment is inside it
    // whenever the test runs.
    activity->PointOrderStart = core::IncDay(core::Now(), -1);
    activity->PointOrderEnd = core::IncDay(core::Now(), 1);
    model::TPointOrderDetail *goods = activity->GetPointOrderDetailArray()->Add();
    // Repeats the activity's number, which ties the goods row to the activity it is stored in.
    goods->PointOrderFid = "PO1";
    goods->ItemNum = 21;
    goods->PointOrderDetailItemName = name;
    goods->PointOrderDetailPoint = points;
    goods->PointOrderDetailMoney = money;
    goods->PointOrderDetailAmount = 1;
    cache.AddCache(params::cachekey::PointExchangeActivities, std::move(activities), -1, -1);
    // An empty list, cached so that the screen finds the key and no further exchanges in it.
    cache.AddCache(params::cachekey::PointExchanges, std::make_unique<model::TPointExchangeArray>(), -1, -1);
}

// The sale screen's point exchange on the started till: a typed card, one goods row of today's
// activity, F2 on the offscreen screen: one point record at the member centre, numbered by the
// till and lowering the member's points.
TEST_F(CardDetailWiringTest, ThePointExchangeScreenBooksOneGoodsRowAtTheMemberCentre)
{
    AddPointMemberAndGoods(Tenant(), context->CacheContext(), 32, "洗衣液", 100, 0);

    ASSERT_TRUE(params::CardScreens().IsFilled("ShowConsumePointForm"));
    bool shown = false;
    // The handler checks the amount on the screen before it books, so a wrong total is reported
    // separately from a wrong record.
    WhenShown<cards::TFrmTouchConsumePoint>([&shown](cards::TFrmTouchConsumePoint &screen) {
        shown = true;
        ASSERT_EQ(screen.GoodsList(0)->count(), 1);
        screen.GoodsList(0)->setCurrentIndex(0);
        // Setting the index from code does not emit `activated`, which Qt sends for a choice by
        // the user. It is emitted by hand, so the screen handles the row as if the cashier had
        // picked it.
        emit screen.GoodsList(0)->activated(0);
        EXPECT_EQ(screen.TotalEdit()->text(), "100");
        screen.Exchange();
        // A booked exchange closes the screen by itself. The rejection only keeps a failed one
        // from blocking the test.
        if (QApplication::activeModalWidget() == &screen) {
            ADD_FAILURE() << "the point screen stayed open";
            screen.reject();
        }
    });
    params::TCardScreenArgs args;
    args.Medium = "磁条卡";
    args.CardUserNum = 32;
    args.PrintedNum = "P32";
    EXPECT_TRUE(params::CardScreens().ShowConsumePointForm(args));
    EXPECT_TRUE(shown);
    const auto saved = server->JournalOf("CustomerRPC.saveConsumePoints");
    ASSERT_EQ(saved.size(), 1u);
    // at() throws on a missing element, so a record of another shape fails the test instead of
    // being read as something else.
    const json point = saved[0].Params.at(0).at("list").at(0);
    EXPECT_DOUBLE_EQ(point["consumePointPoint"].get<double>(), 100);
    // The record holds the balance before the exchange: the member has 500 points, 100 are spent,
    // and the field still says 500.
    EXPECT_DOUBLE_EQ(point["consumePointBalance"].get<double>(), 500);
    EXPECT_EQ(point["consumePointCustNum"], 32);
    EXPECT_FALSE(point["consumePointFid"].get<std::string>().empty()) << "numbered by the till";
    EXPECT_TRUE(prompt.AllAnswered());
}

// The purchase page on the started till: a tile of points and money, the dialog paid in cash,
// the other income at the business server, the points at the member centre.
TEST_F(CardDetailWiringTest, ThePointPurchasePageSellsATileForPointsAndCash)
{
    AddPointMemberAndGoods(Tenant(), context->CacheContext(), 33, "保温杯", 200, 9.9);
    services::ICacheContext &cache = context->CacheContext();
    // One cash tender, switched on for the till and for its orders. The dialog's list is built
    // from it.
    auto tenders = std::make_unique<model::TPosPaymentTypeParamArray>();
    model::TPosPaymentTypeParam *cash = tenders->Add();
    cash->PaymentTypeName = "现金";
    cash->POSPaymentType = true;
    cash->POSOrderPaymentType = true;
    cache.AddCache(params::cachekey::PosPaymentTypeParams, std::move(tenders), -1, -1);
    // the other income goes to the business server over the synchronisation's caller
    steps->Host()->CallerOf(THostServices::Caller::Sync).Update([this](services::TJsonCallerSettings &s) {
        // This fixture points three callers at loopback and leaves Sync out, so the test that
        // needs it sets it here.
        s.Host = "127.0.0.1";
        s.Port = center.Port();
        s.GzipRequest = false;
        if (s.Path.empty())
            s.Path = "/corvid-pos/JSON-RPC";
    });

    bool paid = false;
    WhenShown<cards::TFrmTouchConsumePoint>([&paid](cards::TFrmTouchConsumePoint &screen) {
        // Armed before the tile is clicked: the payment dialog opens during that click and has to
        // be completed while the click is still running.
        WhenShown<cards::TFrmPointInOut>([&paid](cards::TFrmPointInOut &dialog) {
            auto *types = dialog.findChild<QComboBox *>("cbbPaymentType");
            // One tender is cached, yet two entries are expected: cash stands at index 1, behind
            // an entry that is there from the start.
            ASSERT_EQ(types->count(), 2);
            EXPECT_EQ(types->itemText(1).toStdString(), "现金");
            types->setCurrentIndex(1);
            // As with the goods list, changing the index does not tell the dialog of a choice by
            // the user, so the signal is sent as well.
            emit types->activated(1);
            dialog.Ok();
            // `paid` is taken from the dialog's result right after Ok(). If the payment was not
            // accepted, the dialog is rejected so that the tile's click can end.
            paid = dialog.result() == QDialog::Accepted;
            if (!paid)
                dialog.reject();
        });
        QWidget *tiles = screen.findChild<QWidget *>("asgPoint");
        ASSERT_NE(tiles, nullptr);
        // The activity has one goods row, so the tile near the top left corner is the one for
        // sale.
        QTest::mouseClick(tiles, Qt::LeftButton, {}, QPoint(20, 20));
        if (QApplication::activeModalWidget() == &screen) {
            ADD_FAILURE() << "the point screen stayed open";
            screen.reject();
        }
    });
    params::TCardScreenArgs args;
    args.Medium = "磁条卡";
    args.CardUserNum = 33;
    args.PrintedNum = "P33";
    EXPECT_TRUE(params::CardScreens().ShowConsumePointForm(args));
    EXPECT_TRUE(paid);
    // The money part is booked once, as an "otherInout" document. The points record refers to it
    // by its bill number, checked below.
    EXPECT_EQ(Tenant().Ledger("documents").Count("otherInout"), 1u);
    const auto saved = server->JournalOf("CustomerRPC.saveConsumePoints");
    ASSERT_EQ(saved.size(), 1u);
    const json point = saved[0].Params.at(0).at("list").at(0);
    EXPECT_DOUBLE_EQ(point["consumePointPoint"].get<double>(), 200);
    EXPECT_DOUBLE_EQ(point["consumePointMoney"].get<double>(), 9.9);
    EXPECT_EQ(point["consumePointFid"].get<std::string>().rfind('H', 0), 0u) << "a purchase's number";
    EXPECT_FALSE(point["consumePointRefBillNo"].get<std::string>().empty()) << "the other income's bill";
    EXPECT_TRUE(prompt.AllAnswered());
}

// A refund outcome the online channel could not learn, through the till's dispatch (operation
// 50), waits as unknown instead of counting as refused, and a refusal counts as refused,
// whatever words the channel gives.
TEST(DispatchRefundOnlineTest, AnOutcomeTheChannelCouldNotLearnIsUnknown)
{
    // Pairs what the online channel returns with the outcome the terminal has to report. The
    // message is given separately, because it must be passed on and must not influence the
    // outcome.
    struct Case
    {
        const char *name;
        services::EPeerOutcome channel;
        const char *message;
        services::TPeerOutcome outcome;
    };
    using services::EPeerOutcome;
    // The text "12003" appears twice, once refused and once unknown. A dispatch that judged by the
    // words would have to get one of the two wrong.
    const Case cases[] = {{"refunded", EPeerOutcome::Done, "", services::TPeerOutcome::Done({})},
                          {"refused", EPeerOutcome::Refused, "余额不足", services::TPeerOutcome::Refused("")},
                          {"refused, worded as a code", EPeerOutcome::Refused, "12003", services::TPeerOutcome::Refused("")},
                          {"order unknown", EPeerOutcome::Unknown, "12003", services::TPeerOutcome::Unknown("")},
                          {"reply lost", EPeerOutcome::Unknown, params::kOnlineRefundTimeoutText,
                           services::TPeerOutcome::Unknown("")}};
    testsupport::TempDir folder;
    devices::DeviceBackendRegistry backends;
    devices::VendorLibraryRegistry libraries(folder.Path(), backends, nullptr);
    // Shared with the callback below, which reads the channel's answer from it. It is null until
    // the loop sets it, so it must be set before RunOrder is called.
    const Case *current = nullptr;
    std::vector<std::string> asked;
    // One dispatch serves the five cases. Apart from the libraries and the folder it is given only
    // the online refund callback; the other collaborators are null, since operation 50 with this
    // payment type does not need them.
    devices::bankterm::TBankTerminalDispatch terminal(
        {libraries, folder.Path(), nullptr, nullptr,
         [&](model::TPosOrder &, int kind, const std::string &payType, std::string &message) {
             // Written down as payment type and operation, here "支付宝:50", so that the test can
             // prove what the channel was asked for.
             asked.push_back(payType + ":" + std::to_string(kind));
             message = current->message;
             return current->channel;
         },
         nullptr});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        model::TPosOrder order;
        const params::TTerminalAnswer answer = terminal.RunOrder(order, 50, "支付宝", nullptr);
        // Only the kind is compared; the empty texts in the table's outcomes play no part.
        EXPECT_EQ(answer.Outcome.Kind, c.outcome.Kind);
        EXPECT_EQ(answer.Message, c.message);
    }
    // Five cases and five questions: an unknown outcome is not asked a second time.
    EXPECT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0], "支付宝:50") << "the refund operation";
}

// Runs the initialisation twice in one started till, with different settings and a different kind
// of card. Each run goes through the tile, the real screen, the centre and the card, which is read
// back at the end.
TEST_F(CardWiringTest, TheCardInitialisationTileInitialisesTheIcCardOnTheReaderOnTheScreenOfTheCardData)
{
    struct Case
    {
        const char *name;
        const char *settings;
        const char *screen;
        //! A blank card of the programme's keys (the dialog checks its state), else a factory
        //! card that the touch screen of the customer-keyed card data gives those keys.
        bool blank;
    };
    const Case cases[] = {
        {"the dialog", "", "FrmCardInit", true},
        {"customer-keyed card data: the touch screen", "IcDataVersion=CUSTOMER\n", "FrmTouchCardInit", false},
    };
    // the till's database, from the template
    testsupport::TempDir dbDir;
    // Works on a copy in its own folder, so what the till writes does not reach the template that
    // other tests start from.
    std::filesystem::copy_file(localdbtest::TemplateDatabase(), dbDir / "SHOPDATA_1001.FDB");
    localdb::TShopDBPool pool(localdbtest::SettingsIn(dbDir.Path()),
                              std::make_unique<localdb::TBookInfoFile>(dbDir / "BookInfo"));
    // A global pointer to a local pool, so it has to be cleared before the pool is destroyed.
    localdb::SetShopDBPool(&pool);
    // Clears the pointer on any way out, an early return from an ASSERT included. It is declared
    // after the pool and before the steps, so it runs when the steps are gone and the pool still
    // exists.
    struct PoolRelease
    {
        ~PoolRelease() { localdb::SetShopDBPool(nullptr); }
    } release;
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    // Replaces the bare type from Start with one that is named, enabled and may be issued at the
    // till. The old list is removed before the new one takes its key.
    auto types = std::make_unique<model::TCardTypeArray>();
    model::TCardType *type = types->Add();
    type->CardTypeCode = 1;
    type->CardTypeName = "金卡";
    type->CardTypeEnabled = true;
    type->EnablePosDeliverCard = true;
    context.CacheContext().RemoveCache(params::cachekey::CardTypes);
    context.CacheContext().AddCache(params::cachekey::CardTypes, std::move(types), -1, -1);
    // no tender for card business
    PutBranch();
    // An empty tender list, so that initialising a card involves no payment.
    context.CacheContext().AddCache(params::cachekey::PosPaymentTypeParams,
                                    std::make_unique<model::TPosPaymentTypeParamArray>(), -1, -1);
    WireCardScreens(steps, context);
    testsupport::SimulatedSmartCard reader;
    platform::RegisterCardServiceFactory(&reader);
    // 0x4100 is 16640 and is raised before use, so the cards get 16641 and 16642 and the printed
    // numbers "E16641" and "E16642".
    std::uint32_t serial = 0x4100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten while the till is running. The second case expects another screen than the
        // first, so the setting has to take effect when the screen opens and not at the start
        // alone.
        core::WriteFileAtomically(dir / "TillSettings.ini",
                                  std::string("TillBookCode=4020\nTillBranchNum=5\nIcCardEnabled=1\n") + c.settings);
        // Takes the first case's card away, so the reader holds one card only.
        reader.Field().RemoveCards();
        if (c.blank)
            reader.LayEncryptedCard(++serial);
        else
            reader.LayTransportCard(++serial);
        const std::string number = "E" + std::to_string(serial);
        std::string screen;
        std::string tip;
        // Waits for the view type that both screens share, so one handler serves both cases. Which
        // of them opened is told by the object name.
        WhenShown<cards::CardInitView>([&](cards::CardInitView &view) {
            screen = view.objectName().toStdString();
            auto *printed = view.findChild<QLineEdit *>("edtPrintedNum");
            ASSERT_NE(printed, nullptr);
            printed->setText(QString::fromStdString(number));
            QTest::keyClick(printed, Qt::Key_F2);
            // the loop's next tick at once, not after the screen's second
            view.Model().Loop().Tick();
            // The tick went to the model directly, past the view, so the view has to be refreshed
            // before its tip label is read.
            view.Refresh();
            // Read before F12, which closes the screen.
            tip = view.findChild<QLabel *>("lblInitTips")->text().toStdString();
            QTest::keyClick(printed, Qt::Key_F12);
        });
        QObject guard; // a screen still open once the keys are handled is a failure, not a hang
        QTimer::singleShot(3000, &guard, [] {
            if (auto *left = dynamic_cast<QDialog *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "left open: " << left->metaObject()->className();
                left->reject();
            }
        });
        EXPECT_EQ(RunFeatureEntry(feature::kCardInit), 2) << "the screen closes with cancel";
        EXPECT_EQ(screen, c.screen);
        EXPECT_EQ(tip, "卡片[" + number + "]初始化成功");
        // Reads the card through a service of its own, so the checks see what is on the card and
        // not what the screen remembers.
        const platform::TCardData written = reader.CreateCardService()->ReadCardData(false);
        EXPECT_EQ(written.CenterData.PrintedNum, number);
        EXPECT_EQ(written.CenterData.CardType, 1);
        EXPECT_EQ(written.IssueData.State, platform::cardstate::Initialised);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // Counted after the loop: two cases, one request each. A repeated tick that created the card
    // again would show up here.
    EXPECT_EQ(server.JournalOf("CardRPC.batchInit").size(), 2u) << "one card created at the centre per run";
    platform::RegisterCardServiceFactory(nullptr);
    params::RegisterCardScreens(nullptr);
    steps.ShutDown();
}

// Opens the prize screen on activities from the retail server and closes it with its own button.
// The check is that the till asks the server once and that leaving without an exchange returns
// false.
TEST_F(CardWiringTest, ThePrizeScreenOpensOnTheRetailServersActivities)
{
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    PutBranch();
    WireCardScreens(steps, context);
    // Start leaves the Retail caller alone, so it is pointed at the loopback server here. Its path
    // is different from the Crm caller's.
    steps.Host()->CallerOf(THostServices::Caller::Retail).Update([&](services::TJsonCallerSettings &s) {
        s.Host = "127.0.0.1";
        s.Port = center.Port();
        s.GzipRequest = false;
        s.Path = "/tundra-retail-pos/JSON-RPC";
    });
    // an activity without offers: this till has no item list to look them up in
    server.Tenant("4020").SetDataSet("exchangeActivities", json::array({{{"posExchangeNo", "X1"}}}));
    QString title;
    WhenShown<cards::TFrmPosExchangeActivity>([&](cards::TFrmPosExchangeActivity &screen) {
        // Copied before the button closes the screen, and compared after the call has returned.
        title = screen.windowTitle();
        screen.findChild<QPushButton *>("btnClose")->click();
    });
    QObject guard; // a screen still open once the keys are handled is a failure, not a hang
    QTimer::singleShot(3000, &guard, [] {
        if (auto *left = dynamic_cast<QDialog *>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a dialog stayed open";
            left->reject();
        }
    });
    EXPECT_FALSE(params::CardScreens().ShowPosExchangeActivityForm(params::TCardScreenArgs{}))
        << "closed without an exchange";
    EXPECT_EQ(title, QString::fromUtf8("兑奖"));
    EXPECT_EQ(server.JournalOf("PosExchangeActivityRPC.find").size(), 1u);
    params::RegisterCardScreens(nullptr);
    steps.ShutDown();
}

// The sale screen's points into stored value and point pre-exchange reach the till's own
// screens: without a rule the conversion is refused; with one it opens on the member of the
// card and offers the largest multiple of the member's points; the pre-exchange opens on the
// same card.
TEST_F(CardWiringTest, ThePointScreensOfTheSaleScreenOpenOnTheMembersCard)
{
    // An electronic card whose physical number equals its printed one. The arguments further down
    // must give the same values, because the screens are opened on that card.
    json card = Card(51, "P51", "13800000051");
    card["cardUserCardType"] = 1;
    card["cardUserStorage"] = "电子卡";
    card["cardUserPhysicalNum"] = "P51";
    server.Tenant("4020").AddMember({{"phone", "13800000051"},
                                     {"customerId", 6000000051LL},
                                     {"name", "会员51"},
                                     {"level", 1},
                                     {"point", 250},
                                     {"cardUser", card},
                                     {"cardUsers", {{"list", json::array({card})}}}});
    const TModuleRegistration modules;
    TShellStartupSteps steps(context, values);
    Start(steps);
    PutBranch();
    // Points are used only with a type that supports them, so the bare type from Start is replaced
    // by one that is enabled and has SupportPoint set.
    auto types = std::make_unique<model::TCardTypeArray>();
    model::TCardType *type = types->Add();
    type->CardTypeCode = 1;
    type->CardTypeEnabled = true;
    type->SupportPoint = true;
    context.CacheContext().RemoveCache(params::cachekey::CardTypes);
    context.CacheContext().AddCache(params::cachekey::CardTypes, std::move(types), -1, -1);
    // today's point exchange activity with one goods for the pre-exchange
    auto activities = std::make_unique<model::TPointOrderArray>();
    model::TPointOrder *activity = activities->Add();
    activity->PointOrderFid = "PO1";
    // Counted from today's date, so the activity covers today at whatever hour the test runs.
    activity->PointOrderStart = core::IncDay(core::Date(), -1);
    activity->PointOrderEnd = core::IncDay(core::Date(), 1);
    model::TPointOrderDetail *goods = activity->GetPointOrderDetailArray()->Add();
    goods->PointOrderFid = "PO1";
    goods->ItemNum = 21;
    goods->PointOrderDetailItemName = "纸巾";
    goods->PointOrderDetailPoint = 100;
    // The amount appears in the row's text: 2 of this item is shown as "2*纸巾".
    goods->PointOrderDetailAmount = 2;
    context.CacheContext().AddCache(params::cachekey::PointExchangeActivities, std::move(activities), -1, -1);
    WireCardScreens(steps, context);
    params::ICardScreens &screens = params::CardScreens();
    ASSERT_TRUE(screens.IsFilled("ShowPointToDepositForm"));
    ASSERT_TRUE(screens.IsFilled("ShowPreConsumePointForm"));
    params::TCardScreenArgs args;
    args.Medium = "电子卡";
    args.PrintedNum = "P51";
    args.PhysicalNum = "P51";
    args.CardUserNum = 51;

    // The tenant has no rule yet, so the call must end with this message and no screen. The order
    // of the two attempts matters, since the rule stays once it is set.
    prompt.ExpectMessage("当前没有设置兑换规则！");
    EXPECT_FALSE(screens.ShowPointToDepositForm(args));

    // 100 points become 5 yuan. With the member's 250 points the screen offers the largest
    // multiple, 2 x 100 = 200 points, for 2 x 5 = 10 yuan; the remaining 50 points stay with the
    // member.
    server.Tenant("4020").SetDataSet("crmConfig", {{"pointRule", {{"pointValue", 100}, {"moneyValue", 5}}}});
    QString points;
    QString deposit;
    QString rule;
    WhenShown<cards::TFrmTouchPointToDeposit>([&](cards::TFrmTouchPointToDeposit &screen) {
        points = screen.PointsEdit()->text();
        deposit = screen.DepositEdit()->text();
        rule = screen.findChild<QLabel *>("lblRole")->text();
        screen.findChild<QPushButton *>("btnCancel")->click();
    });
    EXPECT_FALSE(screens.ShowPointToDepositForm(args)) << "cancelled";
    EXPECT_EQ(points, "200");
    EXPECT_EQ(deposit, "10");
    EXPECT_EQ(rule, QString::fromUtf8("积分每100分，换储值金额5元"));

    QString title;
    QString goodsShown;
    WhenShown<cards::TFrmTouchPreConsumePoint>([&](cards::TFrmTouchPreConsumePoint &screen) {
        title = screen.windowTitle();
        goodsShown = screen.GoodsList(0)->itemText(0);
        screen.findChild<QPushButton *>("btnCancel")->click();
    });
    // True although the cashier cancelled, unlike the conversion above, whose cancel returns
    // false. The two entries therefore report a closed screen differently.
    EXPECT_TRUE(screens.ShowPreConsumePointForm(args));
    EXPECT_EQ(title, QString::fromUtf8("积分预兑换"));
    EXPECT_EQ(goodsShown, QString::fromUtf8("2*纸巾"));
    // Neither the refused nor the cancelled conversion may have reached the centre.
    EXPECT_TRUE(server.JournalOf("CardJsonRPC.consumePointToDepositV2").empty());
    params::RegisterCardScreens(nullptr);
    steps.ShutDown();
}

} // namespace
} // namespace shell
