// The card-user search over a till session (book 4020, branch 5) against the tenant server's
// card service on loopback: the length rule before any call, the blur and phone searches,
// the empty grid, the state colours and the row that opens the member detail; the window
// offscreen.
#include "MemberCentreFixture.h"
#include "UiTestApp.h"
#include "cards/query/CardQueryModel.h"
#include "cards/query/CardUserSearchModel.h"
#include "cards/query/TFrmCardQuery.h"
#include "cards/query/TFrmPOSCardQuery.h"
#include "fakecenter/tenant/CardLedger.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "params/cache/ParamCacheKeys.h"
#include "support/SimulatedSmartCard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace cards {
namespace {

using nlohmann::json;
using testsupport::PromptKind;
using Search = CardUserSearchModel;

// The search model runs against the loopback centre, while branch names and the opening of the
// detail are faked; opened lists the card numbers whose detail was asked for.
class CardUserSearchTest : public membertest::MemberCentreTest
{
protected:
    CardUserSearchTest()
    {
        parts.Prompt = &prompt;
        parts.BookCode = "4020";
        // Answers in the form "5|门店5", number and name together, which the grid is to show
        // unchanged.
        parts.BranchName = [](const std::string &, int branch) {
            return std::to_string(branch) + "|门店" + std::to_string(branch);
        };
        parts.ShowDetail = [this](int num) { opened.push_back(num); };
    }
    //! A card in the centre's card ledger, printed "88001<num>".
    void AddLedgerCard(int num, int stateCode, const std::string &stateName, bool locked, double balance,
                       int enrollShop = 5)
    {
        // For num 13 this gives the phone 139000013 and the printed number 8800113, so every card
        // made here is found by a search for "8800".
        json card = CardJson(num, "磁条卡", "1390000" + std::to_string(num), "", stateCode, stateName);
        card["cardUserPrintedNum"] = "88001" + std::to_string(num);
        card["cardUserCustName"] = "持卡人" + std::to_string(num);
        card["cardUserLocked"] = locked;
        card["cardUserEnrollShop"] = enrollShop;
        fakecenter::cards::AddCard(Tenant(), card, balance);
    }
    // Counts the calls that reached the server, so a refusal made at the till shows as 0.
    std::size_t BlurCalls() const { return server.JournalOf("CardJsonRPC.findBlurCardByPrintedNum").size(); }

    CardUserSearchParts parts;
    std::vector<int> opened;
};

// Both refusals happen in the model. The server's journals stay empty, which proves that nothing
// was sent.
TEST_F(CardUserSearchTest, ShortNumbersAndEmptyPhonesAreRefusedWithoutACall)
{
    Search search(parts);
    // Five characters with the blanks but only three digits: the text is trimmed before its length
    // is compared with the minimum of 4.
    search.SetText(Search::By::PrintedNum, " 880 ");
    prompt.ExpectMessage("请输入至少4位会员卡号！");
    search.Search();
    search.SetSearchBy(Search::By::Phone);
    prompt.ExpectMessage("请输入手机号码！");
    search.Search();
    EXPECT_EQ(BlurCalls(), 0u);
    EXPECT_TRUE(server.JournalOf("CardJsonRPC.findCardsByPhoneV2").empty());
    ASSERT_EQ(search.Rows().size(), 1u) << "the grid keeps one empty row";
    EXPECT_EQ(search.Rows()[0].Card, nullptr);
}

// Covers the cells, the colours and the click on a found row, then a search without a hit.
TEST_F(CardUserSearchTest, FoundCardsFillTheGridInTheirStateColours)
{
    // The rows are expected in this order, so card 11 is row 0 and card 23 is row 4. The states,
    // locks and branch are chosen to give each row its own look or cell to check.
    AddLedgerCard(11, 1, "初始化", false, 0);
    AddLedgerCard(13, 3, "初始化|启用", true, 12.5);
    AddLedgerCard(17, 7, "初始化|启用|挂失", false, 3);
    AddLedgerCard(19, 11, "初始化|启用|回收", true, 0, 0);
    AddLedgerCard(23, 3, "初始化|启用", false, 1);
    Search search(parts);
    // Exactly 4 characters, the shortest number the search accepts.
    search.SetText(Search::By::PrintedNum, "8800");
    search.Search();
    ASSERT_EQ(search.Rows().size(), 5u);
    EXPECT_EQ(BlurCalls(), 1u);

    const auto &locked = search.Rows()[1];
    EXPECT_EQ(locked.Cells[1], "8800113");
    EXPECT_EQ(locked.Cells[2], "持卡人13");
    EXPECT_EQ(locked.Cells[3], "139000013");
    EXPECT_EQ(locked.Cells[4], "初始化|启用");
    EXPECT_EQ(locked.Cells[5], "金卡");
    EXPECT_EQ(locked.Cells[6], "5|门店5");
    EXPECT_EQ(locked.Cells[7], "12.50");
    EXPECT_EQ(search.Rows()[3].Cells[6], "") << "no issuing branch";

    struct Expected
    {
        int row;
        bool bold;
        std::uint32_t font;
        std::optional<std::uint32_t> background;
    };
    // The lock sets the font and the state can set the background: row 3 is locked and recycled,
    // so it gets the fuchsia font on grey. Row 2 is reported lost and has a red font with no
    // background of its own. Only the merely initialised row 0 is bold.
    for (const Expected &e : {Expected{0, true, Search::kBlack, Search::kWhite},
                              Expected{1, false, Search::kFuchsia, Search::kWhite},
                              Expected{2, false, Search::kRed, std::nullopt},
                              Expected{3, false, Search::kFuchsia, Search::kRecycledGrey},
                              Expected{4, false, Search::kBlack, Search::kWhite}}) {
        const Search::Style &look = search.Rows()[static_cast<std::size_t>(e.row)].Look;
        EXPECT_EQ(look.Bold, e.bold) << e.row;
        EXPECT_EQ(look.Font, e.font) << e.row;
        EXPECT_EQ(look.Background, e.background) << e.row;
    }

    // A click passes on the card number of the row, here 17, and not the row's index.
    search.Click(2);
    EXPECT_EQ(opened, std::vector<int>({17}));

    // a search that finds nothing replaces the rows by the one empty row
    search.SetText(Search::By::PrintedNum, "77777");
    search.Search();
    ASSERT_EQ(search.Rows().size(), 1u);
    search.Click(0);
    EXPECT_EQ(opened.size(), 1u) << "the empty row opens nothing";
}

// One test for two matters: the phone prompt that switches the search over, and a server error
// that must not wipe the grid.
TEST_F(CardUserSearchTest, ThePhoneSearchAndTheFailedSearch)
{
    AddMemberWith("13900000031", 31, {CardJson(31, "电子卡", "13900000031")});
    Search search(parts);
    prompt.Expect(PromptKind::InputNumberString, "请输入手机号码：").Answer("13900000031");
    search.SetText(Search::By::PrintedNum, "8800");
    // The answer to the prompt becomes the phone text, the search changes to phone, and the
    // printed number typed before is dropped so that just one criterion is left.
    search.EnterPhone();
    EXPECT_EQ(search.SearchBy(), Search::By::Phone);
    EXPECT_EQ(search.Text(Search::By::PrintedNum), "") << "the other edit is emptied";
    search.Search();
    ASSERT_FALSE(search.Rows().empty());
    // The check is on whose card each row shows; the number of rows is left open.
    for (const Search::Row &row : search.Rows()) {
        ASSERT_NE(row.Card, nullptr);
        EXPECT_EQ(row.Card->CardUserNum, 31);
    }
    // Kept to compare with the grid after the failed search.
    const std::size_t shown = search.Rows().size();

    server.PlanFault("CardJsonRPC.findCardsByPhoneV2", {fakecenter::TenantFault::Kind::Http500});
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    search.Search();
    ASSERT_FALSE(prompt.Shown().empty());
    // Finding the text at position 0 means that the message starts with it; the error detail after
    // the bracket may vary.
    EXPECT_EQ(prompt.Shown().back().text.rfind("会员卡查询失败[", 0), 0u) << prompt.Shown().back().text;
    ASSERT_EQ(search.Rows().size(), shown) << "a failed search keeps what was shown";
    EXPECT_NE(search.Rows()[0].Card, nullptr);
}

// The same search through the window: what the model holds has to arrive in the table, and a click
// there has to reach the model.
TEST_F(CardUserSearchTest, TheWindowShowsTheRowsAndOpensTheDetail)
{
    uitest::EnsureApp();
    AddLedgerCard(13, 3, "初始化|启用", true, 12.5);
    Search search(parts);
    ui::DialogContext context;
    TFrmPOSCardQuery window(search, context);
    window.PrintedEdit()->setText("8800113");
    window.RunSearch();
    QTableWidget *grid = window.Grid();
    ASSERT_EQ(grid->rowCount(), 1);
    // The first column exists in the model's cells but is not shown, so the visible columns start
    // at index 1.
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->item(0, 1)->text().toStdString(), "8800113");
    // This is fuchsia, the font colour of a locked card.
    EXPECT_EQ(grid->item(0, 1)->foreground().color(), QColor(255, 0, 255));
    EXPECT_EQ(grid->item(0, Search::kBalanceColumn)->textAlignment(),
              static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    // The table's signal is raised directly, so the test needs neither a shown window nor a mouse
    // position.
    emit grid->cellClicked(0, 2);
    EXPECT_EQ(opened, std::vector<int>({13}));
}


// --- the card query ------------------------------------------------------------------------

//! What the query screen showed when it opened.
struct QueryShown
{
    // Copied while the screen is open, so that a test can check the values after ShowCardQueryForm
    // has returned.
    std::string medium;
    bool ic = false;
    std::string printed, points;
    bool reissue = false, switchButton = false, clientPage = false, replaced = false;
};

// Opens the query through ShowCardQueryForm with every outside service replaced in parts: the
// reader is simulated, the member centre is on loopback, and the window is replaced by a callback
// that gets the screen's model.
class CardQueryTest : public membertest::MemberCentreTest
{
protected:
    CardQueryTest()
    {
        parts.Prompt = &prompt;
        parts.Ic.Prompt = &prompt;
        parts.Ic.CardService = [this] { return smart.CreateCardService(); };
        // The last input medium is kept in a plain variable, so a test can set it before the query
        // opens and see what the query leaves in it.
        parts.LastMemberInputMedium = [this] { return lastMedium; };
        parts.SetLastMemberInputMedium = [this](int medium) { lastMedium = medium; };
        parts.ReadCardPoint = [](int, int) { return 12.5; };
        parts.CheckOnlineState = [] { return true; };
        parts.BranchName = [](int branch) { return std::to_string(branch) + "|门店" + std::to_string(branch); };
        // Plays the centre's record of the card on the reader. Its physical number comes from
        // centralPhysical, which a test can change to disagree with the card.
        parts.LoadCardUser = [this](int num, const std::string &printed, const std::string &) {
            auto card = std::make_unique<model::TCardUser>();
            card->CardUserNum = num;
            card->CardUserPrintedNum = printed;
            card->CardUserPhysicalNum = centralPhysical;
            card->SetCardUserState(model::MakeState(3, "初始化|启用"));
            return card;
        };
    }
    //! Card user 17 ("P17", serial 4711) on the reader in that state.
    platform::TCardData IcCard(int cardState, const std::string &printed = "P17")
    {
        platform::TCardData data = membertest::CardSeventeen(cardState, printed);
        data.CustData.CustName = "李四";
        data.PurseData.Balance = 88;
        return data;
    }
    std::unique_ptr<model::TCardUser> Electronic(int num, const std::string &phone)
    {
        // One JSON text goes to the centre and is also parsed into the returned card, so the two
        // cannot differ.
        const json card = CardJson(num, "电子卡", phone);
        AddMemberWith(phone, num, {card});
        const services::TJsonValue value = services::TJsonValue::parse(card.dump());
        return services::json::TCardUserJson::FromJson(&value);
    }
    //! Opens the query and keeps what the screen showed.
    CardQueryResult Open(const std::string &num, int cardUserNum, const std::string &medium)
    {
        // Emptied first, so a shown without a value afterwards means that the screen never opened.
        shown.reset();
        return ShowCardQueryForm(num, num, cardUserNum, medium, parts, [this](CardQueryModel &screen) {
            shown.emplace();
            shown->medium = screen.Medium();
            shown->ic = screen.IsIc();
            shown->printed = screen.Field("表面卡号");
            shown->points = screen.Field("当前积分");
            shown->reissue = screen.ButtonVisible(CardQueryModel::Button::Reissue);
            shown->switchButton = screen.ButtonVisible(CardQueryModel::Button::Switch);
            shown->clientPage = screen.PageVisible(CardQueryModel::Page::Client);
            shown->replaced = screen.Shows(CardQueryModel::Picture::Replaced);
            // The hook runs after the values are taken, so whatever it does to the screen is not
            // seen in shown.
            if (inside)
                inside(screen);
        });
    }

    CardQueryParts parts;
    testsupport::SimulatedSmartCard smart{&state};
    int lastMedium = -1;
    std::string centralPhysical = "4711";
    std::optional<QueryShown> shown;
    std::function<void(CardQueryModel &)> inside;
};

// A card marked as electronic is only a carrier of its printed number: the query looks up the card
// user at the centre and shows that instead of the card's own data.
TEST_F(CardQueryTest, AnIcCardInStateEightOpensAsItsElectronicCard)
{
    Electronic(17, "13900000017");
    smart.LayCard(IcCard(platform::cardstate::ECard));
    lastMedium = 3;
    EXPECT_EQ(Open("", 0, "IC卡"), CardQueryResult::Cancelled);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->ic) << "the card's own data is never shown";
    EXPECT_EQ(shown->medium, "磁条卡");
    EXPECT_EQ(shown->printed, "P17");
    // The medium set to 3 before is reset, so it does not say how this card was found.
    EXPECT_EQ(lastMedium, -1);

    // without a printed number and without the repair nothing opens
    smart.Field().RemoveCards();
    // With no printed number there is nothing to look up. The repair is offered, and after No the
    // query ends without a screen.
    smart.LayCard(IcCard(platform::cardstate::ECard, ""));
    prompt.Expect(PromptKind::Confirm).Answer(false);
    EXPECT_EQ(Open("", 0, "IC卡"), CardQueryResult::NotShown);
    EXPECT_FALSE(shown);
}

// The reissue depends on how the card was found: it is offered for a card found by phone and not
// for one whose number was typed.
TEST_F(CardQueryTest, AnElectronicCardFoundByPhoneOffersTheReissue)
{
    // Takes the place of the input dialog, which the query uses because it is opened without a
    // number. It hands over card 21 and reports that a card was chosen.
    parts.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
        EXPECT_EQ(operation, "会员卡查询");
        card = Electronic(21, "13900000021");
        return true;
    };
    std::vector<int> reissued;
    parts.ReissuePhysicalCard = [&](const model::TCardUser &card) {
        reissued.push_back(card.CardUserNum);
        return true;
    };
    lastMedium = 1;
    // Presses the button while the screen is open. The reissue runs only after the confirmation is
    // answered with Yes.
    inside = [this](CardQueryModel &screen) {
        prompt.ExpectConfirm("补发后原卡将无法再次使用，确实是否补发？").Answer(true);
        screen.Reissue();
    };
    EXPECT_EQ(Open("", 0, ""), CardQueryResult::Cancelled);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->reissue);
    EXPECT_FALSE(shown->switchButton);
    EXPECT_EQ(shown->points, "12.50");
    EXPECT_FALSE(shown->clientPage) << "no linked client";
    EXPECT_EQ(reissued, std::vector<int>({21}));

    lastMedium = 0;
    // The hook would press the reissue again and wait for a confirmation, so it is removed for
    // this opening.
    inside = nullptr;
    Open("", 0, "");
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->reissue) << "a typed card number";
}

// First the points field with a known and an unknown balance, then two cards for which the query
// refuses to open.
TEST_F(CardQueryTest, TheFieldsOfAMagneticCardAndTheRefusals)
{
    struct Case
    {
        const char *name;
        double points;
        const char *shownPoints;
    };
    // 1234.5 is shown with a thousands separator and two decimals. A reading of -9999.5 is no
    // balance but the sign that the points could not be read, so a text takes its place.
    for (const Case &c : {Case{"known", 1234.5, "1,234.50"}, Case{"offline", -9999.5, "脱机暂无法查询"}}) {
        SCOPED_TRACE(c.name);
        parts.ReadCardPoint = [&c](int, int) { return c.points; };
        parts.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &) {
            card = Electronic(22, "13900000022");
            return true;
        };
        Open("", 0, "磁条卡");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->points, c.shownPoints);
    }
    // Once IC cards are in use, a card that is not electronic must be read from the card itself,
    // so card 23 is refused although the input dialog accepted it.
    parts.IcCardEnabled = true;
    parts.InputCardUser = [](std::unique_ptr<model::TCardUser> &card, const std::string &) {
        card = std::make_unique<model::TCardUser>();
        card->CardUserNum = 23;
        card->CardUserStorage = "磁条卡";
        return true;
    };
    prompt.ExpectMessage("当前会员卡非电子卡，必须使用实体卡操作！");
    EXPECT_EQ(Open("", 0, "磁条卡"), CardQueryResult::NotShown);
    prompt.ExpectMessage("卡号[P404]不存在，请核实卡的有效性！");
    // With a number given, the query looks the card up instead of asking for one; no card 404 was
    // added to the centre.
    EXPECT_EQ(Open("P404", 404, "磁条卡"), CardQueryResult::NotShown);
}

// A card with an operation the journal still holds open: the query tells the cashier what is
// open, with its amount, before anything is done with the card; another card shows nothing.
TEST_F(CardQueryTest, TheQueryOfACardTellsItsOperationsStillOpen)
{
    // The journal gets a folder of its own, so that it holds the one entry written here.
    testsupport::TempDir programDir;
    const params::TMoneyJournal journal(programDir.Path());
    parts.Ic.Journal = &journal;
    params::TMoneyEntry entry;
    entry.Kind = params::cardop::kDeposit;
    entry.DocumentNum = "D-22-1";
    entry.CardUserNum = 22;
    // The entry is at stage Done but its file is still in the journal, and that is enough for the
    // query to report it.
    entry.Stage = params::TMoneyStage::Done;
    // The told line takes the printed number and the amount from this record, so 75 appears as
    // 75.00.
    auto deposit = std::make_unique<model::TCardDeposit>();
    deposit->DepositFid = "D-22-1";
    deposit->DepositPrintedNum = "8800000022";
    deposit->DepositMoney = 75;
    entry.Records.push_back(std::move(deposit));
    journal.Write(entry);
    // Captured by reference below, so changing it later makes the same input hand over another
    // card.
    int cardNum = 22;
    parts.InputCardUser = [this, &cardNum](std::unique_ptr<model::TCardUser> &card, const std::string &) {
        card = Electronic(cardNum, "139000000" + std::to_string(cardNum));
        return true;
    };
    std::string openOnScreen;
    inside = [&openOnScreen](CardQueryModel &screen) { openOnScreen = screen.OpenOperations(); };
    prompt.Expect(PromptKind::LongMessage);
    Open("", 0, "磁条卡");
    ASSERT_TRUE(shown);
    const std::vector<std::string> told = prompt.Texts(PromptKind::LongMessage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("[卡存款]单号[D-22-1]会员卡[8800000022]金额[75.00]"), std::string::npos) << told[0];
    // The screen keeps the very text that the message showed.
    EXPECT_EQ(openOnScreen, told[0]);

    // Card 24 has no entry. The count of messages stays at the 1 from before, and the screen's
    // text is empty.
    cardNum = 24;
    Open("", 0, "磁条卡");
    ASSERT_TRUE(shown);
    EXPECT_EQ(prompt.Texts(PromptKind::LongMessage).size(), 1u);
    EXPECT_EQ(openOnScreen, "");
}

// The session's branch reader answers "<number>|<name>" itself: the search's grid and the
// query's field show it once, not with the number twice.
TEST_F(CardQueryTest, TheBranchShowsAsTheSessionsBranchReaderAnswersIt)
{
    // Puts branch 5 into the session's cached branch list, where its own reader finds the name.
    auto branches = std::make_unique<model::TBranchArray>();
    model::TBranch *branch = branches->Add();
    branch->BookCode = "4020";
    branch->BranchNum = 5;
    branch->BranchName = "五号店";
    PutList(params::cachekey::Branch, std::move(branches));

    // With no reader given, the query falls back on the session's. Adding the number once more
    // would give "5|5|五号店".
    parts.BranchName = nullptr;
    smart.LayCard(IcCard(platform::cardstate::Issued));
    inside = [](CardQueryModel &screen) { EXPECT_EQ(screen.Field("分店"), "5|五号店"); };
    Open("", 0, "IC卡");
    ASSERT_TRUE(shown);

    json card = CardJson(51, "磁条卡", "13900000051");
    card["cardUserPrintedNum"] = "8800151";
    card["cardUserEnrollShop"] = 5;
    fakecenter::cards::AddCard(Tenant(), card, 10);
    // BranchName is left unset here too, so the search takes the same fallback as the query.
    CardUserSearchParts search;
    search.Prompt = &prompt;
    search.BookCode = "4020";
    CardUserSearchModel model(search);
    model.SetText(CardUserSearchModel::By::PrintedNum, "8800151");
    model.Search();
    ASSERT_FALSE(model.Rows().empty());
    EXPECT_EQ(model.Rows()[0].Cells[6], "5|五号店");
}

// The card's own physical number is 4711. When the centre knows card user 17 under 9999, another
// card has taken its place; when both say 4711 the picture is gone.
TEST_F(CardQueryTest, AnIcCardKnownUnderAnotherPhysicalNumberShowsTheReplacedPicture)
{
    smart.LayCard(IcCard(platform::cardstate::Issued));
    centralPhysical = "9999";
    Open("", 0, "IC卡");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->ic);
    EXPECT_TRUE(shown->replaced);
    centralPhysical = "4711";
    Open("", 0, "IC卡");
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->replaced);
}

// The coupons are loaded when their page is opened, so the hook opens the page before it takes the
// rows.
TEST_F(CardQueryTest, TheCouponGridMarksTheCouponsOfThisBranch)
{
    smart.LayCard(IcCard(platform::cardstate::Issued));
    parts.FindCoupons = [](int num) {
        EXPECT_EQ(num, 17);
        auto coupons = std::make_unique<model::TTicketSendDetailArray>();
        for (const char *printed : {"Q1", "Q2"}) {
            model::TTicketSendDetail *coupon = coupons->Add();
            coupon->TicketSendDetailPrintNum = printed;
            coupon->TicketSendDetailValue = 5;
            coupon->TicketSendDetailValidDate = core::EncodeDate(2027, 1, 31);
        }
        return coupons;
    };
    // Only Q1 counts as usable here, so the two rows must carry different marks.
    parts.IsForThisBranch = [](const model::TTicketSendDetail &coupon) { return coupon.TicketSendDetailPrintNum == "Q1"; };
    std::vector<std::vector<std::string>> rows;
    inside = [&](CardQueryModel &screen) {
        screen.OpenCouponPage();
        rows = screen.CouponRows();
    };
    Open("", 0, "IC卡");
    // Row 0 is the header, so two coupons make three rows and the first coupon is row 1.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], std::vector<std::string>({"", "Q1", "5.00", "本店可用", "2027-01-31", ""}));
    EXPECT_EQ(rows[2][3], "本店不可用");

    // The hook from above is still set, so the page is opened again, this time with a failing
    // service. The failure is told in a box and the screen stays open.
    parts.FindCoupons = [](int) -> std::unique_ptr<model::TTicketSendDetailArray> { throw std::runtime_error("断开"); };
    prompt.Expect(PromptKind::SystemBox, "查询消费券失败[断开]").WithCaption("提示");
    Open("", 0, "IC卡");
    EXPECT_EQ(rows.size(), 2u) << "the header and one empty row";
}

// The window is built inside the callback, on the model that the query has just opened, and is
// compared with it without being shown.
TEST_F(CardQueryTest, TheWindowShowsTheModelsFieldsButtonsAndPages)
{
    uitest::EnsureApp();
    smart.LayCard(IcCard(platform::cardstate::Issued));
    centralPhysical = "9999";
    // Set at the end of the hook. A hook that never ran, or that a failed ASSERT left early, would
    // otherwise go unnoticed by the outer test.
    bool checked = false;
    inside = [&](CardQueryModel &screen) {
        ui::DialogContext context;
        TFrmCardQuery window(screen, context);
        ASSERT_NE(window.FieldEdit("姓名"), nullptr);
        EXPECT_EQ(window.FieldEdit("姓名")->text().toStdString(), "李四");
        EXPECT_EQ(window.FieldEdit("当前余额")->text().toStdString(), "88.00");
        EXPECT_EQ(window.FieldEdit("卡介质")->text().toStdString(), "IC卡");
        // The window itself is never shown, so isVisible would be false for every child.
        // isVisibleTo tells whether the child would appear along with the window.
        EXPECT_FALSE(window.FieldEdit("赠送金额")->isVisibleTo(&window));
        EXPECT_TRUE(window.Picture(CardQueryModel::Picture::Replaced)->isVisibleTo(&window));
        EXPECT_FALSE(window.Picture(CardQueryModel::Picture::Lost)->isVisibleTo(&window));
        // The opposite of the electronic card found by phone: a real IC card can be switched but
        // not reissued.
        EXPECT_FALSE(window.Button(CardQueryModel::Button::Reissue)->isVisibleTo(&window));
        EXPECT_TRUE(window.Button(CardQueryModel::Button::Switch)->isVisibleTo(&window));
        EXPECT_FALSE(window.Pages()->isTabVisible(2)) << "no linked client";
        // the printed number's double click shows the physical number
        screen.ShowOtherNumber();
        EXPECT_EQ(screen.Field("表面卡号"), "4711");
        checked = true;
    };
    Open("", 0, "IC卡");
    EXPECT_TRUE(checked);
}

// The models are built directly, without the form, because only the client fields matter here.
TEST_F(CardQueryTest, TheLinkedClientsTotalsComeFromTheServerOutsideLocalDataMode)
{
    std::vector<std::string> asked;
    // Hands back two things: code and name as the result, and the client's fid through the
    // reference. For "88" these are C88, 客户88 and F88.
    parts.FindClient = [](const std::string &num, std::string &fid) -> std::optional<std::pair<std::string, std::string>> {
        fid = "F" + num;
        return std::make_pair("C" + num, "客户" + num);
    };
    parts.FindClientOrderSum = [&asked](const std::string &fid) {
        asked.push_back(fid);
        return std::make_pair(7, 1234.5);
    };
    // Makes a new card for each model, since a model takes the card over.
    const auto card = [] {
        auto c = std::make_unique<model::TCardUser>();
        c->CardUserNum = 24;
        c->CardUserStorage = "磁条卡";
        // This number is the link to the client; a card without a linked client has no client
        // page.
        c->CardUserRefNum = "88";
        return c;
    };
    CardQueryModel online("磁条卡", std::nullopt, card(), parts);
    EXPECT_TRUE(online.PageVisible(CardQueryModel::Page::Client));
    EXPECT_EQ(online.Field("客户代码"), "C88");
    EXPECT_EQ(online.Field("累计消费次数"), "7");
    EXPECT_EQ(online.Field("累计消费金额"), "1,234.50");
    EXPECT_EQ(asked, std::vector<std::string>{"F88"}) << "the server is asked by the client's fid";

    // In local data mode the client's name is still found, but the two totals are hidden and the
    // list of asked fids does not grow.
    parts.LocalDataMode = true;
    CardQueryModel local("磁条卡", std::nullopt, card(), parts);
    EXPECT_EQ(local.Field("客户姓名"), "客户88");
    EXPECT_FALSE(local.FieldVisible("累计消费次数"));
    EXPECT_FALSE(local.FieldVisible("累计消费金额"));
    EXPECT_EQ(asked.size(), 1u) << "the local data never asks the server";
}

} // namespace
} // namespace cards
