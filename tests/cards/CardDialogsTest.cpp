// The card user choice and card number dialogs' models over a till session (book 4020,
// branch 5): the rows and keys of the choice, the number field's reader bursts and typing, the
// swipe and read-error events of a simulated magnetic reader, the name search and the IC panel.
#include "CardParamFakes.h"
#include "TillFixture.h"
#include "cards/dialogs/CardNoInputModel.h"
#include "cards/dialogs/CardUserChoiceModel.h"
#include "model/StateOps.h"
#include "params/members/CardUserChoice.h"
#include "support/SimulatedCardReaders.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using params::testing::FakeCardParameters;
using Key = CardUserChoiceModel::Key;
using Outcome = CardUserChoiceModel::Outcome;
using testsupport::PromptKind;

// Tests here drive the models directly, without widgets. Time comes from `clock`, which a test
// moves by hand, so the gaps between keys are exact. `found` is what the name search returns and
// `asked` keeps the name it was called with.
class CardDialogsTest : public params::testing::TillTest
{
protected:
    CardDialogsTest()
    {
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        // Code 1 matches the CardUserCardType set in AddCard, which is how a listed card gets the
        // type name 金卡.
        parameters.Types.Add()->CardTypeCode = 1;
        parameters.Types.GetItems(0)->CardTypeName = "金卡";
    }
    // Withdraws the fake before the member behind it is destroyed.
    ~CardDialogsTest() override { localdb::UnregisterLocalService<services::ICardParameterService>(); }

    // Appends a card to `cards` and returns the list's own record. The branch decides whether the
    // choice lists it: 5 is usable here, 9 is not.
    model::TCardUser &AddCard(int num, int branch, double balance = -1)
    {
        model::TCardUser *card = cards.Add();
        card->CardUserNum = num;
        card->CardUserPrintedNum = "P" + std::to_string(num);
        card->CardUserCustName = "张三";
        card->CardUserCustSex = "男";
        card->CardUserPhone = "13800001111";
        card->CardUserCardType = 1;
        card->CardUserEnrollShop = branch;
        card->SetCardUserState(model::MakeState(3, "初始化|启用"));
        // The default of -1 leaves the balance untouched, so a test can have a card without a
        // balance record; 0 would still set one.
        if (balance >= 0)
            card->GetCardBalance()->CardBalanceMoney = balance;
        return *card;
    }
    core::TDateTime At(double seconds) const { return core::TDateTime(now.Value() + seconds / 86400.0); }
    // Builds a number dialog's model and shows it. The callbacks read the fixture's members when
    // called, so later changes to `clock` or `found` take effect in a model that already exists.
    // The caller owns the model and can destroy it early to check the reader's release.
    std::unique_ptr<CardNoInputModel> NumberDialog(bool readerOnly)
    {
        CardNoInputOptions options;
        options.ReaderOnly = readerOnly;
        auto model = std::make_unique<CardNoInputModel>(
            options, prompt, reader, &ic, [this] { return clock; }, [this](const std::string &name) {
                // Notes the name for the test, then hands out a copy, so `found` keeps its records
                // for another search.
                asked = name;
                return params::testing::Copy(found);
            });
        // The swipe test expects the reader to be hooked and its data events enabled as soon as
        // this helper returns.
        model->Show();
        return model;
    }
    //! Keys of a text, `gap` seconds apart from the current clock on.
    void Type(CardNoInputModel &model, const std::string &text, double gap)
    {
        // The key is sent before the clock moves. "123" with a gap of 0.01 arrives at 0, 0.01 and
        // 0.02 s, and an Enter sent afterwards arrives at 0.03 s.
        for (char c : text) {
            // The cast keeps bytes above 127 from turning into negative key codes where char is
            // signed.
            model.KeyPress(static_cast<unsigned char>(c));
            // TDateTime counts in days, hence the division by 86400 seconds.
            clock = core::TDateTime(clock.Value() + gap / 86400.0);
        }
    }

    testsupport::TScopedHost scopedHost{host};
    FakeCardParameters parameters;
    model::TCardUserArray cards;
    testsupport::SimulatedMagneticCardReader reader;
    testsupport::SimulatedIcCardReader ic;
    // Starts as a copy of the base fixture's `now`, so moving it leaves `now` unchanged.
    core::TDateTime clock = now;
    model::TCardUserArray found;
    std::string asked;
};

TEST_F(CardDialogsTest, TheChoiceListsTheUsableCardsWithTheirBalances)
{
    AddCard(1, 5, 88.5);
    AddCard(2, 9); // issued where this branch may not use it
    AddCard(3, 5);
    CardUserChoiceModel choice(cards, "", false, prompt);
    // The card of branch 9 is dropped, so rows 0 and 1 stand for list items 0 and 2. ASSERT guards
    // the indexing that follows.
    ASSERT_EQ(choice.Rows().size(), 2u);
    EXPECT_EQ(choice.Rows()[0].Cells,
              (std::array<std::string, 7>{"", "P1", "张三", "男", "13800001111", "金卡", "88.50"}));
    EXPECT_EQ(choice.Rows()[1].Cells[6], "0.00") << "no balance record";

    choice.Press(Key::Up);
    EXPECT_EQ(choice.Current(), 0) << "never onto the title row";
    choice.Press(Key::Down);
    // The second Down finds no further row and stays on index 1.
    choice.Press(Key::Down);
    EXPECT_EQ(choice.Current(), 1);
    choice.Press(Key::Enter);
    EXPECT_EQ(choice.State(), Outcome::Ok);
    // Row 1 maps to list item 2 because item 1 was filtered out. Comparing pointers shows that no
    // copy is returned.
    EXPECT_EQ(choice.Result(), cards.GetItems(2)) << "the list's own record";

    parameters.Parameter.PosReadCardHideInfo = true;
    // The card parameters are cached in the host; dropping the entry lets the next model see the
    // changed flag.
    host.RemoveCache(params::cachekey::CardParameter);
    CardUserChoiceModel hidden(cards, "", false, prompt);
    // Masking covers both rows, including the card without a balance record that showed "0.00"
    // before.
    for (const auto &row : hidden.Rows())
        EXPECT_EQ(row.Cells[6], "*.**");
}

TEST_F(CardDialogsTest, AnEmptyChoiceKeepsOneRowAndCancellingFollowsTheOperation)
{
    // The list holds one card, but branch 9 makes it unusable, so the choice ends up empty
    // although the list is not.
    AddCard(2, 9);
    CardUserChoiceModel none(cards, "", false, prompt);
    ASSERT_EQ(none.Rows().size(), 1u);
    EXPECT_EQ(none.Rows()[0].Card, nullptr);
    none.Press(Key::F2);
    EXPECT_EQ(none.State(), Outcome::Open) << "an empty row does nothing";
    none.Press(Key::Esc);
    EXPECT_EQ(none.State(), Outcome::Cancelled);

    // With a forced choice, F12 gives a message instead of cancelling, and the model stays open.
    CardUserChoiceModel must(cards, "", true, prompt);
    prompt.ExpectMessage(choicetexts::kMustChoose);
    must.Press(Key::F12);
    EXPECT_EQ(must.State(), Outcome::Open);

    // The operation name turns cancelling into a question: a "no" keeps the choice open, a "yes"
    // on the second F12 cancels it.
    CardUserChoiceModel discount(cards, "会员卡折扣", false, prompt);
    prompt.ExpectConfirm(choicetexts::kAskCancelDiscount).Answer(false);
    discount.Press(Key::F12);
    EXPECT_EQ(discount.State(), Outcome::Open);
    prompt.ExpectConfirm(choicetexts::kAskCancelDiscount).Answer(true);
    discount.Press(Key::F12);
    EXPECT_EQ(discount.State(), Outcome::Cancelled);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDialogsTest, ReaderOnlyInputTakesFastBurstsOnly)
{
    auto burst = NumberDialog(true);
    // Seven keys, 0.01 s apart, count as a reader's burst. The semicolon splits it: "123" before
    // it becomes the second number, "456" after it the card number.
    Type(*burst, "123;456", 0.01);
    burst->KeyPress(CardNoInputModel::kEnter);
    EXPECT_EQ(burst->State(), CardNoInputModel::Outcome::Ok);
    EXPECT_EQ(burst->SecondNumber(), "123");
    EXPECT_EQ(burst->CardNumber(), "456");

    auto shortBurst = NumberDialog(true);
    // As fast as the first burst but only three characters long: it is refused, and Enter leaves
    // an empty field for the next try.
    Type(*shortBurst, "123", 0.01);
    shortBurst->KeyPress(CardNoInputModel::kEnter);
    EXPECT_EQ(shortBurst->State(), CardNoInputModel::Outcome::Open);
    EXPECT_EQ(shortBurst->Field(), "");

    auto slow = NumberDialog(true);
    // As long as the accepted burst, but with 0.2 s between keys, so Enter comes 1.4 s after the
    // first key and the text is discarded.
    Type(*slow, "1234567", 0.2);
    slow->KeyPress(CardNoInputModel::kEnter);
    EXPECT_EQ(slow->State(), CardNoInputModel::Outcome::Open) << "typed by hand";
    EXPECT_EQ(slow->Field(), "");
}

TEST_F(CardDialogsTest, PlainTypingTakesDigitsAndLettersAndOkNeedsANumber)
{
    auto typed = NumberDialog(false);
    // Enter on an empty field asks for a number and keeps the dialog open, so the same model can
    // go on typing below.
    prompt.ExpectMessage(cardnotexts::kEnterNumber);
    typed->KeyPress(CardNoInputModel::kEnter);
    EXPECT_EQ(typed->State(), CardNoInputModel::Outcome::Open);
    // A gap of 0.5 s does no harm here, because without reader-only input the speed of the keys is
    // not a reason to refuse them.
    Type(*typed, "A1-2", 0.5);
    EXPECT_EQ(typed->Field(), "A12");
    // Backspace takes "A12" to "A1", and the 7 makes it "A17".
    typed->TouchKey("Backspace");
    typed->TouchKey("7");
    EXPECT_EQ(typed->Field(), "A17");
    // The OK code accepts the field just as Enter does.
    typed->KeyPress(CardNoInputModel::kOkCode);
    EXPECT_EQ(typed->CardNumber(), "A17");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDialogsTest, ASwipeFillsBothNumbersAndAFailedReadAsksForAnother)
{
    auto dialog = NumberDialog(true);
    EXPECT_TRUE(reader.Hooked());
    EXPECT_TRUE(reader.DataEventEnabled());
    // A failed read is reported in a system box rather than as an ordinary message, so the kind of
    // prompt is checked too.
    prompt.Expect(PromptKind::SystemBox, cardnotexts::kReadFailed);
    reader.Fail();
    EXPECT_TRUE(reader.DataEventEnabled()) << "enabled again for the next swipe";
    // The blanks around both values are trimmed. The card number is the second argument, the
    // second number the first.
    reader.Swipe(" 9001 ", " 6200123456 ");
    EXPECT_EQ(dialog->State(), CardNoInputModel::Outcome::Ok);
    EXPECT_EQ(dialog->CardNumber(), "6200123456");
    EXPECT_EQ(dialog->SecondNumber(), "9001");
    EXPECT_EQ(reader.Track2Data(), "") << "the reader's input is cleared";
    // Destroying the model must release the reader; otherwise its events would go to an object
    // that no longer exists.
    dialog.reset();
    EXPECT_FALSE(reader.Hooked());
    EXPECT_FALSE(reader.DataEventEnabled());
}

TEST_F(CardDialogsTest, TheNameSearchFillsTheNumberOfTheOneOrTheChosenCard)
{
    auto dialog = NumberDialog(false);
    // With a single match the number goes straight into the field, and no chooser is registered at
    // this point.
    found.Add()->CardUserPrintedNum = "P77";
    // The blanks around the answer are cut before the search, as `asked` shows.
    prompt.Expect(PromptKind::InputText, cardnotexts::kAskName).Answer(" 李四 ");
    dialog->TouchKey("查找");
    EXPECT_EQ(asked, "李四");
    EXPECT_EQ(dialog->Field(), "P77");

    // Stands in for the choice dialog and picks the second match. The pointer it returns belongs
    // to the list passed in, so it is valid only as long as that list.
    struct SecondOfList final : params::ICardUserChooser
    {
        const model::TCardUser *Choose(const model::TCardUserArray &list, const std::string &, bool) override
        {
            return list.GetItems(1);
        }
    } chooser;
    params::RegisterCardUserChooser(&chooser);
    // P77 is still in `found`, so this search has two matches and must go through the chooser.
    found.Add()->CardUserPrintedNum = "P78";
    prompt.Expect(PromptKind::InputText, cardnotexts::kAskName).Answer("李四");
    dialog->TouchKey("查找");
    // The registration holds the address of a local object, so it is taken back before that object
    // goes out of scope.
    params::RegisterCardUserChooser(nullptr);
    EXPECT_EQ(dialog->Field(), "P78");
    dialog->TouchKey("确定");
    EXPECT_EQ(dialog->CardNumber(), "P78");

    auto readerOnly = NumberDialog(true);
    // No input prompt is queued for this key, since reader-only input must ignore the search.
    readerOnly->TouchKey("查找");
    EXPECT_TRUE(prompt.AllAnswered()) << "no name search under reader-only input";
}

TEST_F(CardDialogsTest, TheIcPanelReadsTheCardOrSaysWhy)
{
    CardNoInputOptions options;
    options.ShowIcPanel = true;
    options.IcPath = IcReadPath::CardNumber;
    // Built directly, as NumberDialog has no way to set the IC options.
    CardNoInputModel byNumber(options, prompt, reader, &ic, [this] { return clock; }, {});
    prompt.ExpectMessage(cardnotexts::kBlankCard);
    // No number has been put on the simulated card yet, so the first click only reports a blank
    // card; the same model then reads IC-1 on the second click.
    byNumber.IcPanelClick();
    ic.Number = "IC-1";
    byNumber.IcPanelClick();
    EXPECT_EQ(byNumber.CardNumber(), "IC-1");
    // This path reads a single number and uses it for both results.
    EXPECT_EQ(byNumber.SecondNumber(), "IC-1");

    options.IcPath = IcReadPath::CentreData;
    CardNoInputModel centre(options, prompt, reader, &ic, [this] { return clock; }, {});
    // A reader error gives a message and leaves the dialog open, so clearing the error and
    // clicking again succeeds.
    ic.Error = "设备未连接";
    prompt.ExpectMessage(cardnotexts::kIcUnreadable);
    centre.IcPanelClick();
    EXPECT_EQ(centre.State(), CardNoInputModel::Outcome::Open);
    ic.Error.clear();
    ic.Data.PrintedNum = "P9";
    ic.Serial = 305419896;
    centre.IcPanelClick();
    EXPECT_EQ(centre.CardNumber(), "P9");
    // The centre data path takes the card number from the printed number and the second number
    // from the card's serial, written in decimal.
    EXPECT_EQ(centre.SecondNumber(), "305419896");
}

// Which tenants get the IC panel and how it reads: the IC-card-read tenant (3666 as shipped)
// reads the number with the till's IC reader; the card-number-as-IC-data tenants and the further
// panel tenant read the centre data; any other tenant has no panel.
TEST_F(CardDialogsTest, TheTenantListsDecideTheIcPanelAndItsReading)
{
    // Checks the default list before the loop below replaces `tenants` with its own.
    EXPECT_TRUE(config::TTenantLists().Contains(config::tenantlist::IcCardRead, "3666"));
    struct Case
    {
        const char *List;
        bool Panel;
        const char *Number;
        const char *Second;
    };
    // Each row names the one list the tenant is put in, null meaning none, with the panel and
    // numbers expected from it.
    const Case cases[] = {
        {nullptr, false, "", ""},
        {config::tenantlist::IcCardRead, true, "IC-7", "IC-7"},
        {config::tenantlist::IcCardByNumber, true, "P9", "P9"},
        {config::tenantlist::IcPanelSingle, true, "P9", "305419896"},
    };
    ic.Number = "IC-7";
    ic.Data.PrintedNum = "P9";
    ic.Serial = 305419896;
    for (const Case &c : cases) {
        const std::string name = c.List ? c.List : "none";
        tenants = config::TTenantLists();
        // Book 4020 goes into the list of the current case and the other lists are emptied. The
        // comparison is between pointers to the same constants, so a null List matches none of
        // them.
        for (const char *list : {config::tenantlist::IcCardRead, config::tenantlist::IcCardByNumber,
                                 config::tenantlist::IcPanelSingle})
            tenants.Set(list, list == c.List ? std::vector<std::string>{"4020"} : std::vector<std::string>{});
        std::string number;
        std::string second;
        bool panel = false;
        // The callback takes the place of the user: it clicks the panel where there is one and
        // cancels otherwise.
        const bool ok = ShowCardNoInput("", "", number, second, [&](CardNoInputModel &m) {
            panel = m.IcPanelVisible();
            if (panel)
                m.IcPanelClick();
            else
                m.TouchKey("取消");
        }, prompt, reader, &ic, [this] { return clock; });
        EXPECT_EQ(panel, c.Panel) << name;
        // A successful panel click accepts the dialog and the other branch cancels it, so the
        // return value must equal the panel flag.
        EXPECT_EQ(ok, c.Panel) << name;
        EXPECT_EQ(number, c.Number) << name;
        EXPECT_EQ(second, c.Second) << name;
    }
}

TEST_F(CardDialogsTest, TheShowFunctionLeavesTheNumberOnCancel)
{
    // Filled beforehand, so that a cancel which overwrote the caller's number would be noticed.
    std::string number = "caller's";
    std::string second;
    EXPECT_FALSE(ShowCardNoInput("", "", number, second, [](CardNoInputModel &m) { m.TouchKey("取消"); }, prompt,
                                 reader, nullptr, [this] { return clock; }));
    EXPECT_EQ(number, "caller's");

    parameters.Parameter.IDCardInputByHand = true; // reader-only input
    host.RemoveCache(params::cachekey::CardParameter);
    // The caption given is used as it stands, while the empty label falls back to kLabel.
    EXPECT_TRUE(ShowCardNoInput("会员卡", "", number, second, [&](CardNoInputModel &m) {
        EXPECT_EQ(m.Caption(), "会员卡");
        EXPECT_EQ(m.Label(), cardnotexts::kLabel);
        EXPECT_TRUE(m.ReaderOnly());
        // Swiping inside the callback reaches the model while it is still open. The card number
        // 6200 then replaces "caller's", which the cancelled call had left in place.
        reader.Swipe("", "6200");
    }, prompt, reader, nullptr, [this] { return clock; }));
    EXPECT_EQ(number, "6200");
    EXPECT_EQ(second, "6200") << "no second number under reader-only input: the card number";
}

} // namespace
} // namespace cards
