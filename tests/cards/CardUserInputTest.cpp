// The card-user input dialog's model over a till session (book 4020, branch 5) against the
// tenant server's member centre and card service on loopback: the media each operation offers,
// the swipe buffer, the payment-code routes, the phone routes, the usability check, the card
// medium choice and the SMS check.
#include "CardParamFakes.h"
#include "LoopbackCaller.h"
#include "UnreachableChain.h"
#include "support/TillsWords.h"
#include "TillFixture.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/iccard/MemberCardUpgrade.h"
#include "cards/iccard/OriginalCardTakeover.h"
#include "cards/input/CardInputDevices.h"
#include "cards/repair/CardRepairModel.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/members/CardRecordUpload.h"
#include "support/TempDir.h"
#include "cards/input/CardStorage.h"
#include "cards/input/CardUserInputModel.h"
#include "cards/input/SmsCodeCheck.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "params/members/CardOpResolvers.h"
#include "params/members/CardRemote.h"
#include "params/members/StoredValueSave.h"
#include "platform/cards/CardCodecs.h"
#include "params/members/ChainPayCodes.h"
#include "params/members/CardChecks.h"
#include "services/rpc/GiftRpcService.h"
#include "params/members/CardUserChoice.h"
#include "params/members/RpcMemberCentre.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"
#include "services/json/card/CardUserJson.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "support/SimulatedCardReaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cards {
namespace {

using params::testing::FakeCardParameters;
using testsupport::PromptKind;
using nlohmann::json;
using M = InputMedium;

// Fixture for the dialog tests. The real RPC services are registered as factories that call a fake
// tenant server over loopback, so a lookup made by the dialog crosses the wire and can be checked
// in the server's journal. Card parameters, prompts and the clock are fakes the tests steer
// directly.
class CardUserInputTest : public params::testing::TillTest
{
protected:
    CardUserInputTest()
        : server(center)
    {
        // The server must be listening before the callers are built, because they take the port
        // number from it.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        // The three factories run later, on demand, and reach `callers` through `this`. They stay
        // registered outside the fixture, so the destructor has to clear them before `callers` is
        // destroyed.
        params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
        params::RegisterCardMemberService([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        // Only lent: the fixture keeps ownership of `parameters`, and the destructor withdraws the
        // registration.
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        // Type 1 is the card type that Card(), IssuedCard() and FormerCard() put on their cards,
        // and its name is what the repair dialog shows.
        model::TCardType *type = parameters.Types.Add();
        type->CardTypeCode = 1;
        type->CardTypeName = "金卡";
        type->CardTypeEnabled = true;
        state.Online = true;
        // the member reads ask whether a members-only promotion is in force
        PutList(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
        // `env` is filled here but handed to a dialog only when one is constructed, so a test
        // changes IcMode or a hook before it calls Dialog().
        env.Prompt = &prompt;
        // Reads the member on each call instead of a fixed time, so Type() can move time forward
        // between two keys of an open dialog.
        env.Clock = [this] { return clock; };
    }
    // Withdraws the registrations while the members they point to still exist; members are
    // destroyed only after this body has run.
    ~CardUserInputTest() override
    {
        localdb::UnregisterLocalService<services::ICardParameterService>();
        params::RegisterCardRemoteService(nullptr);
        params::RegisterCardMemberService(nullptr);
        params::RegisterMemberCentre(nullptr);
    }

    // Book 4020 is also the SystemBookCode that Card() writes. A card of another book served here
    // is refused after it is found, as the test with book 9999 shows.
    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }
    // Drops the cached parameters and then hands out the record to change, so the next read picks
    // the change up. Call it anew for each change: the cache is dropped here, not at the
    // assignment, and a reference kept across a dialog would skip that step.
    model::TCardParameter &Parameter()
    {
        host.RemoveCache(params::cachekey::CardParameter);
        return parameters.Parameter;
    }
    //! A card the card service serves: printed "P<num>", state 3 unless told.
    json Card(int num, int stateCode = 3, const std::string &stateName = "初始化|启用")
    {
        model::TCardUser card;
        card.SystemBookCode = "4020";
        card.CardUserNum = num;
        card.CardUserPrintedNum = "P" + std::to_string(num);
        card.CardUserPhysicalNum = "PH" + std::to_string(num);
        card.CardUserCardType = 1;
        card.CardUserStorage = "磁条卡";
        card.CardUserPhone = "13800001111";
        card.SetCardUserState(model::MakeState(stateCode, stateName));
        return json::parse(services::json::TCardUserJson::ToJson(card, true).dump());
    }
    void Serve(const json &card) { Tenant().AddRecords("cardUsers", json::array({card})); }
    // Returns the dialog already shown, so its buttons, selection and empty edit are in place
    // before the first key. Tests that attach devices build the model themselves, because the
    // devices must be connected before Show().
    std::unique_ptr<CardUserInputModel> Dialog(const std::string &operation)
    {
        auto dialog = std::make_unique<CardUserInputModel>(operation, env);
        dialog->Show();
        return dialog;
    }
    // Feeds the keys one by one and advances the clock after each. The dialog tells a card reader
    // from a person by the gap between keys: the default 0.01 s passes as a swipe, while 0.2 s
    // counts as slow typing.
    void Type(CardUserInputModel &dialog, const std::string &text, double gapSeconds = 0.01)
    {
        for (char c : text) {
            // The cast keeps a byte above 127 from turning into a negative key code where char is
            // signed.
            dialog.KeyPress(static_cast<unsigned char>(c));
            // TDateTime counts in days, so seconds are divided by 86400; 0.2 s is about 0.0000023
            // of a day.
            clock = core::TDateTime(clock.Value() + gapSeconds / 86400.0);
        }
    }
    // Lists the visible media from left to right as the cashier sees them. Sorting by Left keeps
    // the expectations about screen position, whatever order Buttons() holds them in.
    std::vector<M> Offered(const CardUserInputModel &dialog) const
    {
        std::vector<const MediumButton *> shown;
        for (const MediumButton &b : dialog.Buttons())
            if (b.Visible)
                shown.push_back(&b);
        std::sort(shown.begin(), shown.end(), [](auto *a, auto *b) { return a->Left < b->Left; });
        std::vector<M> media;
        for (const MediumButton *b : shown)
            media.push_back(b->Medium);
        return media;
    }
    // Joins the log for the tests that look for a secret in it. The newline after each line keeps
    // a search from matching text that only arises where two lines meet.
    std::string AllLines() const
    {
        std::string all;
        for (const std::string &line : log.Lines)
            all += line + "\n";
        return all;
    }

    // The order of these members matters: `server` is built on `center`, and `callers` uses the
    // port of the running centre. Destruction runs the other way, so the callers go first and the
    // centre outlives them.
    testsupport::TScopedHost scopedHost{host};
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    FakeCardParameters parameters;
    CardUserInputEnv env;
    // Starts at the fixture's fixed `now` and is moved only by Type(). Tests that use SetEdit()
    // therefore stay exactly at `now`, which the code expiry cases depend on.
    core::TDateTime clock = now;
};


// Runs each combination of till mode, operation and one or two changed parameters through a fresh
// dialog, and compares both the order of the buttons and the one preselected. In each row the
// preselected medium is the leftmost.
TEST_F(CardUserInputTest, EachOperationOffersItsMedia)
{
    // `set` changes the default parameters for one row; an empty function means the defaults
    // apply.
    struct Row
    {
        bool ic;
        const char *operation;
        std::function<void(model::TCardParameter &)> set;
        std::vector<M> offered;
        M selected;
    };
    // Without IC mode the card number leads and the phone is offered unless ConsumeNotAllowPhone
    // is set. In IC mode the payment code leads and the phone appears only when a parameter asks
    // for it: ConsumeNeedPassword for a payment, DepositInputPhone for a deposit,
    // IDCardInputByHand for a query. For the query the phone even comes first, until
    // ConsumeNotAllowPhone takes it away again.
    const std::vector<Row> rows = {
        {true, cardops::kRenew, {}, {M::PayCode}, M::PayCode},
        {true, cardops::kConsume, {}, {M::PayCode, M::IcCard}, M::PayCode},
        {true, cardops::kConsume, [](auto &p) { p.ConsumeNeedPassword = true; }, {M::PayCode, M::Phone, M::IcCard},
         M::PayCode},
        {true, cardops::kDeposit, [](auto &p) { p.DepositInputPhone = true; }, {M::PayCode, M::Phone, M::IcCard},
         M::PayCode},
        {true, cardops::kQuery, [](auto &p) { p.IDCardInputByHand = true; }, {M::Phone, M::PayCode, M::IcCard},
         M::Phone},
        {true, cardops::kQuery, [](auto &p) { p.IDCardInputByHand = true; p.ConsumeNotAllowPhone = true; },
         {M::PayCode, M::IcCard}, M::PayCode},
        {false, cardops::kConsume, {}, {M::CardNo, M::Phone, M::PayCode}, M::CardNo},
        {false, cardops::kRenew, [](auto &p) { p.ConsumeNotAllowPhone = true; }, {M::CardNo, M::PayCode}, M::CardNo},
    };
    for (const Row &row : rows) {
        const model::TCardParameter fresh;
        // Each row starts from default parameters; without this the password flag of the third row
        // would still be set in the fourth. The cache is dropped as well, or the dialog could work
        // with the previous row's values.
        parameters.Parameter.Assign(&fresh);
        host.RemoveCache(params::cachekey::CardParameter);
        if (row.set)
            row.set(parameters.Parameter);
        // Must precede Dialog(), which passes `env` to the model's constructor.
        env.IcMode = row.ic;
        auto dialog = Dialog(row.operation);
        EXPECT_EQ(Offered(*dialog), row.offered) << row.operation;
        EXPECT_EQ(dialog->Selected(), row.selected) << row.operation;
    }
}

// Each opening of a card screen's dialog starts empty: the last customer's card number or phone
// is never offered to the next one, for whom Enter alone would look it up (and a payment debit
// it). A text shown selected after a refusal is replaced by the first key typed.
TEST_F(CardUserInputTest, EveryOpeningStartsEmptyAndTypingReplacesTheRefusedText)
{
    using Outcome = CardUserInputModel::Outcome;
    Serve(Card(17));
    for (const char *operation : {cardops::kConsume, cardops::kDeposit, cardops::kQuery, cardops::kRenew}) {
        std::unique_ptr<model::TCardUser> card;
        // The callback plays the cashier: InputCardUser shows the dialog and calls it with the
        // open model. The "\r" at the end is Enter, which looks the card up and closes the dialog
        // with a result.
        ASSERT_TRUE(InputCardUser(card, false, operation, env, [this](CardUserInputModel &first) {
            ASSERT_EQ(first.Selected(), M::CardNo);
            Type(first, "P17\r");
        })) << operation;
        // The till does remember the last number, so the empty edit checked next shows that the
        // dialog leaves the memo alone, not that there was nothing to offer.
        ASSERT_EQ(state.Memos().Cards.LastInputCardNumber(), "P17");
        auto next = Dialog(operation);
        EXPECT_EQ(next->Selected(), M::CardNo) << operation;
        EXPECT_EQ(next->Edit(), "") << operation << ": not the last customer's card";
        // Choosing a medium again resets the edit, which is a second place where the remembered
        // number could slip in.
        next->SelectMedium(M::Phone);
        next->SelectMedium(M::CardNo);
        EXPECT_EQ(next->Edit(), "") << operation << ": nor on choosing the card number again";
        // Expectations are queued before the key, because the message is raised and answered
        // inside KeyPress itself.
        prompt.ExpectMessage(inputtexts::kPromptCardNo);
        next->KeyPress(CardUserInputModel::kEnter);
        EXPECT_EQ(next->State(), Outcome::Open) << operation << ": Enter alone looks nobody up";
        EXPECT_EQ(next->Result(), nullptr) << operation;

        prompt.ExpectMessage("不存在卡号为P99的会员卡，请核对您的输入是否正确！");
        Type(*next, "P99\r");
        ASSERT_TRUE(prompt.AllAnswered()) << operation;
        EXPECT_TRUE(next->EditSelected());
        // The refused text is still selected, so the first key replaces it. Were it appended, the
        // edit would read "P99P17".
        Type(*next, "P17");
        EXPECT_EQ(next->Edit(), "P17") << operation << ": the refused number was replaced, not added to";
    }

    // the phone of the last customer is not offered either, though its medium comes first
    Tenant().AddMember({{"phone", "13800001111"},
                        {"customerId", 6000000001LL},
                        {"cardUsers", {{"list", json::array({Card(31)})}}}});
    std::unique_ptr<model::TCardUser> card;
    // The medium carries over to the next dialog while the text does not: the query dialogs in the
    // loop above opened on the card number, and after this phone entry the next one opens on the
    // phone with an empty edit.
    ASSERT_TRUE(InputCardUser(card, false, cardops::kQuery, env, [this](CardUserInputModel &first) {
        first.SelectMedium(M::Phone);
        Type(first, "13800001111\r");
    }));
    auto next = Dialog(cardops::kQuery);
    EXPECT_EQ(next->Selected(), M::Phone);
    EXPECT_EQ(next->Edit(), "");
}

// A configured layout replaces the default choice of media. The card number is offered here
// although this till is in IC mode, where the default rows do not offer it.
TEST_F(CardUserInputTest, TheTouchLayoutPlacesAtMostFourButtonsAndSelectsTheFirstWithoutReading)
{
    env.IcMode = true;
    int reads = 0;
    // Counts reads, because selecting the IC card medium by hand starts one. The automatic
    // selection on opening must only highlight the button; otherwise opening the dialog would read
    // whatever card lies on the reader.
    env.ReadIcCard = [&] { ++reads; };
    // The second name is no known medium. It is skipped and takes up no place, so the other four
    // fill the positions in the order given, starting at Left 8.
    env.LayoutSequence = {"读取IC卡", "未知", "付款码", "会员卡号", "手机号码"};
    auto dialog = Dialog(cardops::kQuery);
    EXPECT_EQ(Offered(*dialog), (std::vector<M>{M::IcCard, M::PayCode, M::CardNo, M::Phone}));
    EXPECT_EQ(dialog->Button(M::IcCard).Left, 8);
    EXPECT_EQ(dialog->Selected(), M::IcCard) << "highlighted";
    EXPECT_EQ(reads, 0) << "no card is read";
    EXPECT_EQ(dialog->Prompt(), inputtexts::kPromptIcCard);
}

TEST_F(CardUserInputTest, AReaderOnlySwipeSplitsTrackAndNumberAndSlowKeysNeverReachTheEdit)
{
    // Despite its name, this flag set to true restricts the card number to reader input: keys that
    // arrive slowly are dropped, as the first block shows.
    Parameter().IDCardInputByHand = true;
    Serve(Card(17));
    {
        auto dialog = Dialog(cardops::kQuery);
        // Seven keys 0.2 s apart are too slow for a reader, so none of them reaches the edit, and
        // the Enter that follows has nothing to submit.
        Type(*dialog, "1234567", 0.2);
        EXPECT_EQ(dialog->Edit(), "");
        dialog->KeyPress(CardUserInputModel::kEnter);
        EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Open) << "a slow burst never submits";
    }
    {
        // the swipe's track matches no card of the printed number
        auto dialog = Dialog(cardops::kQuery);
        prompt.ExpectMessage("卡[P17]物理卡号校验失败，可能已换新卡，建议回收此卡！");
        // The text before the semicolon is the raw track and the text after it the printed number.
        // Card 17 is found by "P17", but its physical number is "PH17" and not "12345", so the
        // swipe is refused and the dialog stays open.
        Type(*dialog, "12345;P17\r");
        EXPECT_EQ(dialog->Edit(), "P17");
        EXPECT_EQ(dialog->RawTrack(), "12345");
        EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Open);
    }
    {
        auto dialog = Dialog(cardops::kQuery);
        // Same printed number, now with the track that matches the card's physical number, so the
        // card is accepted.
        Type(*dialog, "PH17;P17\r");
        EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Ok);
        ASSERT_NE(dialog->Result(), nullptr);
        EXPECT_EQ(dialog->Result()->CardUserNum, 17);
    }
    // The raw track is card data and must stay out of the log even when the check on it fails.
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr("12345")));
    // IC mode finds the typed number without any physical test
    env.IcMode = true;
    Parameter().IDCardInputByHand = false;
    auto dialog = Dialog(cardops::kQuery);
    dialog->SelectMedium(M::CardNo);
    // SetEdit puts the text in directly, past the key timing, and leaves no raw track behind. With
    // IC mode on and the flag off, the printed number alone is enough.
    dialog->SetEdit("P17");
    dialog->Ok();
    EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Ok);
}

TEST_F(CardUserInputTest, PaymentCodesTakeTheirRoutes)
{
    Serve(Card(21));
    // The member centre's table of issued codes: this one resolves to card user 21.
    Tenant().SetDataSet("cardPayCodes", {{"88000011112222", 21}});
    // An empty `refusal` means the code is accepted and a result with `cardUserNum` is expected.
    // Number 0 stands for a code that is accepted without naming one of the stored card users.
    struct Row
    {
        const char *operation;
        std::string code;
        std::string refusal; // empty: resolved
        int cardUserNum;
    };
    // One stamp is 240 s old and still accepted, the other 301 s old and expired. In this format
    // "nn" is the minutes, since "mm" is already the month.
    const std::string stamp4 = core::FormatDateTime("yyyymmddhhnnss", core::IncSecond(now, -240));
    const std::string stampOld = core::FormatDateTime("yyyymmddhhnnss", core::IncSecond(now, -301));
    // The first four rows turn on prefix and length: 13 characters starting with 32 and 15
    // starting with 33 are accepted, and so is the ten-character "GiftCard12". "GiftCard1", one
    // character shorter, is looked up as an ordinary code and finds nobody.
    const std::vector<Row> rows = {
        {cardops::kConsume, "32" + std::string(11, '1'), "", 0},
        {cardops::kConsume, "33" + std::string(13, '1'), "", 0},
        {cardops::kConsume, "GiftCard12", "", 0},
        {cardops::kConsume, "GiftCard1", "不存在付款码为GiftCard1的会员卡，请核对您的输入是否正确！", 0},
        {cardops::kQuery, "21," + stampOld, "当前付款码已过期，请刷新手机上的付款码，再次扫描！", 0},
        {cardops::kQuery, "21," + stamp4, "", 21},
        // a payment resolves a time-stamped code at the member centre, never by its number
        {cardops::kConsume, "21," + stamp4, "不存在付款码为21," + stamp4 + "的会员卡，请核对您的输入是否正确！", 0},
        {cardops::kConsume, "88000011112222", "", 21},
    };
    for (const Row &row : rows) {
        auto dialog = Dialog(row.operation);
        dialog->SelectMedium(M::PayCode);
        dialog->SetEdit(row.code);
        if (!row.refusal.empty())
            prompt.ExpectMessage(row.refusal);
        dialog->Ok();
        EXPECT_EQ(dialog->State(), row.refusal.empty() ? CardUserInputModel::Outcome::Ok
                                                       : CardUserInputModel::Outcome::Open)
            << row.code;
        if (row.refusal.empty()) {
            ASSERT_NE(dialog->Result(), nullptr) << row.code;
            EXPECT_EQ(dialog->Result()->CardUserNum, row.cardUserNum) << row.code;
        }
    }
    // A usable payment code is as good as money while it is valid, so the log must not contain it.
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr("88000011112222")));
}

// A card-opening code names a card by its open id; a payment or a point exchange with it is
// resolved at the member centre, as a time-stamped code is: a code the centre never issued
// finds no card, whatever open id it carries.
TEST_F(CardUserInputTest, ACardOpeningCodeThatMovesMoneyOrPointsIsCheckedAtTheMemberCentre)
{
    json card = Card(32);
    card["cardUserOpenId"] = "oOPEN32";
    Serve(card);
    // The two codes are crossed on purpose. "1,2,3,oOPEN32" carries the real open id of card 32
    // but was not issued; "1,2,3,oISSUED" was issued for card 32 but carries an open id that no
    // card has. Only a lookup of the whole code at the centre refuses the first and accepts the
    // second.
    Tenant().SetDataSet("cardPayCodes", {{"1,2,3,oISSUED", 32}});
    for (const char *operation : {cardops::kConsume, cardops::kPointExchange}) {
        SCOPED_TRACE(operation);
        // The journal keeps growing over both rounds of the loop, so the count is taken before the
        // attempt and compared afterwards.
        const std::size_t byOpenId = server.JournalOf("CardJsonRPC.findCardByOpenId").size();
        auto forged = Dialog(operation);
        forged->SelectMedium(M::PayCode);
        forged->SetEdit("1,2,3,oOPEN32");
        prompt.ExpectMessage("不存在付款码为1,2,3,oOPEN32的会员卡，请核对您的输入是否正确！");
        forged->Ok();
        EXPECT_EQ(forged->State(), CardUserInputModel::Outcome::Open);
        EXPECT_EQ(server.JournalOf("CardJsonRPC.findCardByOpenId").size(), byOpenId) << "never by the open id";

        auto issued = Dialog(operation);
        issued->SelectMedium(M::PayCode);
        issued->SetEdit("1,2,3,oISSUED");
        issued->Ok();
        ASSERT_NE(issued->Result(), nullptr);
        EXPECT_EQ(issued->Result()->CardUserNum, 32);
    }
}

// For a query the open id alone is enough, unlike for a payment or a point exchange. The test
// covers a card found, an open id nobody has, and a refusal by the server.
TEST_F(CardUserInputTest, ACardOpeningCodeFindsTheCardByItsOpenId)
{
    json card = Card(31);
    card["cardUserOpenId"] = "oOPEN31";
    fakecenter::cards::AddCard(Tenant(), card, 0);
    // Returns the dialog itself, so that a caller can look at the result as well as the state.
    const auto open = [&](const std::string &code) {
        auto dialog = Dialog(cardops::kQuery);
        dialog->SelectMedium(M::PayCode);
        dialog->SetEdit(code);
        dialog->Ok();
        return dialog;
    };
    const auto found = open("1,2,3,oOPEN31");
    ASSERT_NE(found->Result(), nullptr);
    EXPECT_EQ(found->Result()->CardUserNum, 31);
    // The closing line begins with the same words as the opening one, so the shorter text matches
    // both and the longer text only the second.
    EXPECT_EQ(log.Count("INFO", "开卡时读取会员卡"), 2) << "the line before the read and the line after";
    EXPECT_EQ(log.Count("INFO", "开卡时读取会员卡完成"), 1);
    // Index 1 is the second RPC parameter; it holds just the part after the third comma, not the
    // whole code.
    EXPECT_EQ(server.JournalOf("CardJsonRPC.findCardByOpenId").at(0).Params[1], "oOPEN31") << "the fourth part";

    prompt.ExpectMessage("不存在付款码为1,2,3,oNOBODY的会员卡，请核对您的输入是否正确！");
    EXPECT_EQ(open("1,2,3,oNOBODY")->State(), CardUserInputModel::Outcome::Open);

    fakecenter::TenantFault refused;
    refused.Message = "开卡记录不存在";
    server.PlanFault("CardJsonRPC.findCardByOpenId", refused);
    // Only the kind of prompt is fixed here. The text joins the till's own opening words with the
    // server's reason, and the two are checked separately below.
    prompt.Expect(PromptKind::Message);
    EXPECT_EQ(open("1,2,3,oOPEN31")->State(), CardUserInputModel::Outcome::Open);
    const std::string shown = prompt.Shown().back().text;
    EXPECT_EQ(shown.rfind("开卡时读取会员卡异常", 0), 0u) << shown;
    EXPECT_NE(shown.find("开卡记录不存在"), std::string::npos) << shown;
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr("oOPEN31")));
}

TEST_F(CardUserInputTest, ChainCodesAreReadThroughTheChainsCardProgramme)
{
    // Only this test needs the chain's service, so it is registered here and withdrawn on the last
    // line instead of in the fixture.
    params::RegisterChainCardService([this] { return services::rpc::CoGiftRpcService::Create(*callers); });
    Serve(Card(17));
    // Three members for three outcomes: an HM code with a phone, an LM code whose id "P17" is the
    // printed number of a stored card, and an HM code without a phone, which counts as nobody.
    Tenant().SetDataSet("qzqzCards", json::array({{{"code", "HM1234567890"}, {"phone", "13900001111"},
                                                   {"id", "QZ0001"}, {"balance", 88.5}},
                                                  {{"code", "LM1234567890"}, {"id", "P17"}, {"balance", 0}},
                                                  {{"code", "HM5555555555"}, {"id", "QZ0002"}, {"balance", 1}}}));
    // The dialog owns its result and is destroyed when this lambda returns, so the card user is
    // cloned for the caller. A refused code returns null.
    const auto read = [&](const std::string &code, const std::string &refusal) -> std::unique_ptr<model::TCardUser> {
        auto dialog = Dialog(cardops::kConsume);
        dialog->SelectMedium(M::PayCode);
        dialog->SetEdit(code);
        if (!refusal.empty())
            prompt.ExpectMessage(refusal);
        dialog->Ok();
        return dialog->Result() ? std::unique_ptr<model::TCardUser>(
                                      static_cast<model::TCardUser *>(dialog->Result()->Clone().release()))
                                : nullptr;
    };
    // a phone member pays with a card user made for the sale, holding the chain's balance
    const auto phone = read("HM1234567890", "");
    ASSERT_NE(phone, nullptr);
    // Number -2 marks a card user made up for one sale and not stored at the centre. The usability
    // check relies on it to refuse deposits to such a card.
    EXPECT_EQ(phone->CardUserNum, -2);
    EXPECT_EQ(phone->CardUserCardType, 99);
    EXPECT_EQ(phone->CardUserPrintedNum, "QZ0001");
    EXPECT_EQ(phone->CardUserStorage, "电子卡");
    EXPECT_EQ(phone->CardUserUuid.size(), 32u);
    ASSERT_NE(phone->PeekCardBalance(), nullptr);
    EXPECT_DOUBLE_EQ(phone->PeekCardBalance()->CardBalanceMoney, 88.5);
    EXPECT_EQ(params::CardUserStateCode(*phone), 3);
    // a card member pays with the stored card
    const auto stored = read("LM1234567890", "");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CardUserNum, 17);
    // no phone in the answer, or no member at all: nobody
    read("HM5555555555", "不存在付款码为HM5555555555的会员卡，请核对您的输入是否正确！");
    read("HM0000000000", "不存在付款码为HM0000000000的会员卡，请核对您的输入是否正确！");
    // Four codes were read and each caused exactly one call, including the two that found nobody.
    EXPECT_EQ(server.JournalOf("readMember").size(), 4u);
    EXPECT_NE(server.JournalOf("readMember")[0].Path.find("glacierQzqzCard"), std::string::npos);
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr("HM1234567890")));

    // the member reads: the phone's member with the made card user, a phone nobody has gives nobody
    Tenant().AddMember({{"phone", "13900001111"}, {"customerId", 6000000071LL}});
    const auto member = params::ReadMemberByChainPayCode("HM1234567890");
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->PeekCardUser(), nullptr);
    EXPECT_EQ(member->PeekCardUser()->CardUserNum, -2);
    EXPECT_EQ(params::ReadMemberByChainPayCode("HM5555555555"), nullptr);
    int pumps = 0;
    // The pump captures a local counter by reference, so it is cleared again before that counter
    // goes out of scope.
    params::RegisterCardRemoteMessagePump([&pumps] { ++pumps; });
    EXPECT_EQ(params::ReadCardUserByChainPayCode("HM5555555555"), nullptr);
    params::RegisterCardRemoteMessagePump(nullptr);
    EXPECT_EQ(pumps, 1) << "the screen repaints once after the card user's read";
    // A chain code has a two-letter prefix and twelve characters in all; this one has only nine
    // digits after "HM".
    EXPECT_FALSE(params::IsChainPayCode("HM123456789")) << "eleven characters are no chain code";
    // The first entry replaces the HM prefix, so HM codes stop being recognised. The second is the
    // LM prefix, which stays because an empty entry keeps the default.
    params::SetChainPayCodePrefixes({"QM", ""});
    EXPECT_TRUE(params::IsChainPayCode("QM1234567890"));
    EXPECT_FALSE(params::IsChainPayCode("HM1234567890"));
    EXPECT_TRUE(params::IsChainPayCode("LM1234567890")) << "an empty prefix keeps its default";
    // The prefixes are shared by the whole process; setting them back to the defaults keeps later
    // tests from inheriting "QM".
    params::SetChainPayCodePrefixes({});
    params::RegisterChainCardService(nullptr);
}

// Splits the error between two readers: the cashier sees a message in the till's own wording, and
// the transport's text goes to the log for support. Both kinds of chain code are tried, since each
// could have its own error path.
TEST_F(CardUserInputTest, AChainCodeTheChainCannotBeReachedForIsToldInTheTillsWordsOnly)
{
    const testing::UnreachableChain chain;
    for (const std::string code : {"HM1234567890", "LM1234567890"}) {
        auto dialog = Dialog(cardops::kConsume);
        dialog->SelectMedium(M::PayCode);
        dialog->SetEdit(code);
        prompt.Expect(PromptKind::Message);
        dialog->Ok();
        EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Open) << code;
        ASSERT_FALSE(prompt.Shown().empty()) << code;
        testsupport::ExpectTillsWordsOnly(prompt.Shown().back().text, "付款码读取失败[");
    }
    EXPECT_THAT(AllLines(), ::testing::HasSubstr("Socket Error")) << "the log keeps the transport's words";
}

TEST_F(CardUserInputTest, AWechatCodeIsTakenOnceEvenAcrossDialogsAndNetworkFailuresNameTheirText)
{
    // Counts how often the open id is asked for. The lookup returns an empty id, so the code finds
    // nobody, yet it still counts as used.
    int asked = 0;
    env.ReadOpenIdByPayCode = [&](const std::string &) {
        ++asked;
        return std::string();
    };
    const std::string code = "13" + std::string(16, '7');
    {
        auto dialog = Dialog(cardops::kQuery);
        dialog->SelectMedium(M::PayCode);
        dialog->SetEdit(code);
        prompt.ExpectMessage("不存在付款码为" + code + "的会员卡，请核对您的输入是否正确！");
        dialog->Ok();
    }
    auto again = Dialog(cardops::kQuery);
    again->SelectMedium(M::PayCode);
    again->SetEdit(code);
    prompt.ExpectMessage("当前付款码已被使用，请顾客刷新付款码后重新扫描！");
    // The used code is remembered outside the dialog: a second dialog refuses it without asking
    // again, so the counter stays at 1.
    again->Ok();
    EXPECT_EQ(asked, 1);

    env.ReadOpenIdByPayCode = [](const std::string &) -> std::string { throw core::Exception("网络连接失败"); };
    auto failing = Dialog(cardops::kQuery);
    failing->SelectMedium(M::PayCode);
    // A different code is needed here. The one ending in sevens is already used and would be
    // refused before the failing lookup is reached.
    failing->SetEdit("13" + std::string(16, '8'));
    prompt.ExpectMessage("付款码读取失败[网络连接失败]");
    failing->Ok();
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr(code)));
}

// A member found by phone who has no card still yields a result: an electronic card record with
// the phone filled in and card user number 0. The caller has to expect that number.
TEST_F(CardUserInputTest, APhoneOfAMemberWithoutACardGivesAnElectronicRecord)
{
    Tenant().AddMember({{"phone", "13800002222"}, {"customerId", 6000000002LL}});
    std::unique_ptr<model::TCardUser> card;
    const bool ok = InputCardUser(card, false, cardops::kQuery, env, [](CardUserInputModel &dialog) {
        dialog.SelectMedium(M::Phone);
        dialog.SetEdit("13800002222");
        dialog.Ok();
    });
    ASSERT_TRUE(ok);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserStorage, "电子卡");
    EXPECT_EQ(card->CardUserPhone, "13800002222");
    EXPECT_EQ(card->CardUserNum, 0);
    EXPECT_EQ(state.Memos().Cards.LastMemberInputMedium(), 1);

    // four digits with the suffixes off are a whole phone: nobody has it
    auto dialog = Dialog(cardops::kQuery);
    dialog->SelectMedium(M::Phone);
    dialog->SetEdit("2222");
    prompt.ExpectMessage("未查询到有效会员！");
    dialog->Ok();
    EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Open);
    // Reads the last call in the journal, since the first phone left one too. The four digits were
    // sent unchanged as the phone number.
    EXPECT_EQ(server.JournalOf("CustomerRPC.readByPhoneV2").back().Params[0]["phone"], "2222");
}

// What happens with two cards on one phone depends on the operation. Changing details, or naming
// no operation, takes the first card; a payment must not guess whose money to use and raises an
// error instead.
TEST_F(CardUserInputTest, SeveralCardsOfAPhone)
{
    Tenant().AddMember({{"phone", "13800001111"},
                        {"customerId", 6000000001LL},
                        {"cardUsers", {{"list", json::array({Card(31), Card(32)})}}}});
    auto dialog = Dialog(cardops::kModifyInfo);
    dialog->SelectMedium(M::Phone);
    dialog->SetEdit("13800001111");
    dialog->Ok();
    ASSERT_EQ(dialog->State(), CardUserInputModel::Outcome::Ok);
    EXPECT_EQ(dialog->Result()->CardUserNum, 31) << "the first of several";

    // Caught by hand so that the exact message can be compared; without an exception the test
    // fails at ADD_FAILURE.
    try {
        params::FindCardUserByPhone("13800001111", cardops::kConsume);
        ADD_FAILURE() << "two cards taken for a payment";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "相同手机号码存在多张会员卡，请先核实！");
    }
    const auto first = params::FindCardUserByPhone("13800001111", "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CardUserNum, 31);
}

// Each row changes one property of a card user that would otherwise pass, so a refusal can only
// come from that property.
TEST_F(CardUserInputTest, TheUsabilityCheckRefusesInOrder)
{
    struct Row
    {
        std::function<void(model::TCardUser &)> set;
        std::string operation;
        std::string refusal; // "" passes; "no" is the tip answered no
    };
    // The last two rows use the same made-up card user -2: a deposit is refused, because there is
    // no stored card to book it to, while a query passes.
    const std::vector<Row> rows = {
        {[](auto &c) { c.CardUserEnrollShop = 77; }, "", "当前消费卡不允许在本店使用！"},
        {[](auto &c) { c.SetCardUserState(model::MakeState(2, "启用")); }, "", "当前消费卡状态为[启用]，不能使用！"},
        {[](auto &c) { c.CardUserLocked = true; }, "", "消费卡[P5]存在异常意外:[此卡已被中心锁定]"},
        {[](auto &c) { c.CardUserTips = "注意"; }, "", "no"},
        {[](auto &c) { c.CardUserNum = -2; }, cardops::kDeposit, "当前消费卡不支持[会员卡存款]!"},
        {[](auto &c) { c.CardUserNum = -2; }, cardops::kQuery, ""},
    };
    // A null card user is reported to the cashier and refused; the check does not expect its
    // callers to test for null first.
    prompt.ExpectMessage("当前消费卡用户不存在，请确认是否为合法消费卡用户!");
    EXPECT_FALSE(CheckCardUserUsable(nullptr, "", prompt));
    for (const Row &row : rows) {
        model::TCardUser card;
        card.CardUserNum = 5;
        card.CardUserPrintedNum = "P5";
        card.CardUserCardType = 1;
        card.SetCardUserState(model::MakeState(3, "初始化|启用"));
        row.set(card);
        if (row.refusal == "no")
            prompt.ExpectConfirm("卡操作提示：[注意]，是否继续？").Answer(false);
        else if (!row.refusal.empty())
            prompt.ExpectMessage(row.refusal);
        // Only an empty refusal counts as passing. "no" is not empty, so declining the tip also
        // has to make the check return false.
        EXPECT_EQ(CheckCardUserUsable(&card, row.operation, prompt), row.refusal.empty()) << row.refusal;
    }
}

TEST_F(CardUserInputTest, APaymentCodeOfAnotherTenantIsRefused)
{
    // The centre knows the code and finds card 41, so the refusal comes from comparing the card's
    // book 9999 with the till's own book 4020.
    json other = Card(41);
    other["systemBookCode"] = "9999";
    Serve(other);
    Tenant().SetDataSet("cardPayCodes", {{"880000411111", 41}});
    std::unique_ptr<model::TCardUser> card;
    prompt.ExpectMessage("当前付款码无效，请重新刷新付款码，再次扫描！");
    EXPECT_FALSE(InputCardUser(card, false, cardops::kQuery, env, [](CardUserInputModel &dialog) {
        dialog.SelectMedium(M::PayCode);
        dialog.SetEdit("880000411111");
        dialog.Ok();
    }));
    // The mark that a dialog is open must be cleared on a refusal too, or the till would go on
    // believing that one is showing.
    EXPECT_FALSE(state.Memos().Cards.CardInputDialogOpen.load());
}

TEST_F(CardUserInputTest, TheMediumFollowsTheTillAndItsReader)
{
    testsupport::SimulatedSmartCard reader(&state);
    int opened = 0;
    // Captured by reference below, so assigning a new type later changes what the same `parts`
    // report.
    std::string readerType = "Mifare1";
    CardStorageParts parts;
    parts.ReaderCardType = [&] { return readerType; };
    // Creating the service stands for touching the reader, and `opened` counts it.
    parts.CardService = [&] {
        ++opened;
        return reader.CreateCardService();
    };
    // Starts with a value that is no medium, to show that the empty answer is really written and
    // not just left over.
    std::string medium = "x";
    EXPECT_TRUE(ChooseCardStorage(medium, parts));
    EXPECT_EQ(medium, "") << "a magnetic till fixes nothing";
    EXPECT_EQ(opened, 0);
    parts.IcMode = true;
    reader.LayEncryptedCard(0x1234);
    EXPECT_TRUE(ChooseCardStorage(medium, parts));
    EXPECT_EQ(medium, "IC卡");
    reader.Field().RemoveCards();
    // With no card on the reader the read raises. That is taken as a magnetic card and not as an
    // error, and the call still returns true.
    EXPECT_TRUE(ChooseCardStorage(medium, parts));
    EXPECT_EQ(medium, "磁条卡") << "a raising read is not shown";
    readerType = "0000";
    EXPECT_TRUE(ChooseCardStorage(medium, parts));
    EXPECT_EQ(medium, "磁条卡");
    // Two of the five calls touched the reader: the read that found a card and the one that
    // raised. The magnetic till, and in the last call the type "0000" for no reader, decide
    // without opening it.
    EXPECT_EQ(opened, 2) << "no reader touched without one";
}

TEST_F(CardUserInputTest, TheSmsCheckAllowsFiveWrongEntriesAndKeepsTheCodeOutOfTheLog)
{
    SmsCodeCheckParts parts;
    parts.Prompt = &prompt;
    // Fixes the drawn code, so the right answer is known and can be searched for in the log.
    parts.Draw = [] { return 4711; };
    prompt.Expect(PromptKind::InputNumberString, smstexts::kAsk).Answer("1111");
    prompt.ExpectMessage(smstexts::kWrong);
    prompt.Expect(PromptKind::InputNumberString, smstexts::kAsk).Answer("2222");
    prompt.ExpectMessage(smstexts::kWrong);
    prompt.Expect(PromptKind::InputNumberString, smstexts::kAsk).Answer("4711");
    EXPECT_TRUE(CheckFreshSmsCode("13800001111", parts));
    const json sent = Tenant().DataSet("smsCodes");
    // Three entries were made but only one message was sent: a wrong entry asks again for the same
    // code and does not send a new one.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["code"], "4711");
    EXPECT_EQ(sent[0]["phone"], "13800001111");

    // Every wrong entry but the last is told it is wrong; the last gets the message that there
    // were too many, and the check then returns false without asking again.
    for (int i = 0; i < kSmsAttempts; ++i) {
        prompt.Expect(PromptKind::InputNumberString, smstexts::kAsk).Answer("1111");
        prompt.ExpectMessage(i + 1 < kSmsAttempts ? smstexts::kWrong : smstexts::kTooMany);
    }
    EXPECT_FALSE(CheckFreshSmsCode("13800001111", parts));
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr("4711")));

    // The draw is random, so the range is tested over many draws. The lower bound of 1000 means a
    // code always has four digits and no leading zero.
    for (int i = 0; i < 1000; ++i) {
        const int code = DrawSmsCode();
        ASSERT_GE(code, 1000);
        ASSERT_LE(code, 9998);
    }
}

TEST_F(CardUserInputTest, ASwipeSubmitsAndAReaderErrorReArms)
{
    Serve(Card(17));
    testsupport::SimulatedMagneticCardReader reader;
    CardInputDeviceParts parts;
    parts.Prompt = &prompt;
    parts.Reader = &reader;
    // Declared outside the block so that it outlives the devices attached to it; the devices are
    // released at the end of the block and the reader is checked after that.
    auto dialog = std::make_unique<CardUserInputModel>(cardops::kQuery, env);
    {
        CardInputDevices devices(*dialog, parts);
        dialog->Show();
        prompt.Expect(PromptKind::SystemBox, devicetexts::kReadFailed);
        reader.Fail();
        // The reader delivers nothing while its data event is off. If the error left it off, the
        // swipe on the next line would go unheard.
        EXPECT_TRUE(reader.DataEventEnabled()) << "re-armed";
        reader.Swipe("PH17", "P17");
        EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Ok);
        EXPECT_EQ(dialog->Result()->CardUserNum, 17);
    }
    EXPECT_FALSE(reader.Hooked()) << "released with the dialog";
}

TEST_F(CardUserInputTest, AnIcCardOfAnotherPhysicalNumberIsRefusedAndTheDialogStays)
{
    Serve(Card(17)); // its card user knows the physical number "PH17"
    testsupport::SimulatedSmartCard smart(&state);
    platform::TCardData data;
    // The serial is written in hexadecimal here but compared as decimal text: 0x4711 is "18193",
    // which differs from the "PH17" stored for card 17.
    data.SerialNo = 0x4711;
    data.CenterData.CardUserNum = 17;
    data.CenterData.PrintedNum = "P17";
    data.IssueData.State = platform::cardstate::Issued;
    smart.LayCard(data);
    env.IcMode = true;
    CardInputDeviceParts parts;
    parts.Prompt = &prompt;
    parts.CardService = [&] { return smart.CreateCardService(); };
    CardUserInputModel dialog(cardops::kQuery, env);
    CardInputDevices devices(dialog, parts);
    dialog.Show();
    prompt.ExpectMessage(devicetexts::kSwapped);
    dialog.SelectMedium(M::IcCard);
    EXPECT_EQ(dialog.State(), CardUserInputModel::Outcome::Open);

    json same = Card(17);
    same["cardUserPhysicalNum"] = std::to_string(0x4711);
    // Replaces the record with one whose physical number is "18193". Selecting the IC card medium
    // again starts a new read, which now matches and closes the dialog.
    Tenant().SetDataSet("cardUsers", json::array({same}));
    dialog.SelectMedium(M::IcCard);
    EXPECT_EQ(dialog.State(), CardUserInputModel::Outcome::Ok);
    EXPECT_EQ(dialog.ResultMedium(), M::IcCard);
}

// Device events arrive through a queue and may be delivered after the dialog has closed. The test
// holds one back past Cancel() and checks that running it changes nothing.
TEST_F(CardUserInputTest, DeviceAnswersAfterTheDialogClosedAreIgnoredAndShortPalmCodesLogged)
{
    platform::paybox::TSimulatedPaymentBox box;
    platform::paybox::TSimulatedPalmDevice palm;
    testsupport::QueueDispatcher ui;
    CardInputDeviceParts parts;
    parts.Prompt = &prompt;
    parts.Dispatcher = &ui;
    parts.Box = &box;
    parts.BoxMode = 1;
    parts.Palm = &palm;
    auto dialog = std::make_unique<CardUserInputModel>(cardops::kQuery, env);
    CardInputDevices devices(*dialog, parts);
    dialog->Show();
    ASSERT_EQ(box.CallsOf("abcp_start_service").size(), 1u) << "the member page opens";

    // The code has fifteen digits, which is too short for a payment code. It is logged as a
    // scanner error, and the dialog stays open without troubling the cashier.
    palm.Deliver(7007, R"({"pay_code":"123456789012345"})");
    palm.Drain();
    ui.RunPending();
    EXPECT_EQ(log.Count("ERROR", "scanner付款码错误"), 1);
    EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Open);

    dialog->Cancel();
    EXPECT_FALSE(state.Memos().Cards.CardInputDialogOpen.load());
    box.DeliverEvent(1000, R"({"result":{"extInfo":"{\"subCode\":\"SUCCESS\",\"openResult\":1,\"alipayUid\":\"2088\"}"}})");
    box.Drain();
    // One queued call did run, so the event got as far as the dispatcher and was dropped there,
    // not lost on the way.
    EXPECT_EQ(ui.RunPending(), 1u);
    EXPECT_EQ(dialog->State(), CardUserInputModel::Outcome::Cancelled) << "nothing reached the dialog";
    EXPECT_EQ(box.CallsOf("abcp_start_service").size(), 2u) << "cancel closed the member page";
}

// --- IC cards: repair, the electronic switch and what a card read resolves ----------------------

class IcCardTest : public CardUserInputTest
{
protected:
    IcCardTest()
        : smart(&state)
    {
        parts.Prompt = &prompt;
        // A new service is created on each call but always over the same simulated card, so a test
        // can write through one service and check the result through another.
        parts.CardService = [this] { return smart.CreateCardService(); };
        parts.Clock = [this] { return now; };
        parts.LocalDataMode = true;
    }
    //! An issued card of card user 17 ("P17", serial 4711) holding `balance`, password 4321.
    platform::TCardData IssuedCard(double balance)
    {
        platform::TCardData data;
        data.SerialNo = 4711;
        data.CenterData.CardUserNum = 17;
        data.CenterData.PrintedNum = "P17";
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Issued;
        // 60 * 24 * 30 minutes are thirty days, long enough that the rule for freshly issued cards
        // does not apply.
        data.IssueData.IssueTime = core::IncMinute(now, -60 * 24 * 30);
        // The switch to an electronic card sends this value to the centre as the card's password.
        data.CustData.Reserved = 4321;
        data.PurseData.Balance = balance;
        return data;
    }
    //! The centre's card user 17 with the balance, on the reader's physical number.
    void CentralCard(double balance, const std::string &storage = "IC卡")
    {
        json card = Card(17);
        card["cardUserPhysicalNum"] = "4711";
        card["cardUserStorage"] = storage;
        card["cardBalance"] = {{"cardUserNum", 17}, {"cardBalanceMoney", balance}};
        Tenant().SetDataSet("cardUsers", json::array({card}));
        fakecenter::cards::AddCard(Tenant(), card, balance);
    }

    testsupport::SimulatedSmartCard smart;
    IcCardParts parts;
    testsupport::TempDir dir;
};

// The card on the reader must belong to the card user being repaired. The first dialog meets the
// card of user 18 and has to stop before writing, since the write would put this user's number on
// someone else's card.
TEST_F(IcCardTest, RepairTrimsTheNumberAndRefusesAnotherCardBeforeWriting)
{
    platform::TCardData data = IssuedCard(0);
    data.CenterData.PrintedNum = "";
    data.CenterData.CardUserNum = 18; // another card user's card
    smart.LayCard(data);
    model::TCardUser card;
    card.CardUserNum = 17;
    card.CardUserPrintedNum = "12345";
    card.CardUserCardType = 1;
    CardRepairParts repair;
    repair.Prompt = &prompt;
    repair.CardService = parts.CardService;
    std::vector<std::pair<std::string, std::string>> logs;
    repair.SaveLog = [&](const model::TCardUserLog &saved) {
        logs.emplace_back(saved.CardUserLogType, saved.CardUserLogMemo);
    };
    {
        CardRepairModel dialog(card, repair);
        EXPECT_EQ(dialog.CardTypeName(), "金卡");
        dialog.SetPrintedNum(" 12345 ");
        prompt.ExpectMessage(repairtexts::kOtherCard);
        dialog.Confirm();
        EXPECT_EQ(dialog.State(), CardRepairModel::Outcome::Open);
        // The message alone would not prove much; the count of write commands shows that the card
        // was not touched.
        EXPECT_EQ(smart.Field().Count("write"), 0u) << "nothing written";
    }
    data.CenterData.CardUserNum = 17;
    smart.Field().RemoveCards();
    smart.LayCard(data);
    CardRepairModel dialog(card, repair);
    // The spaces are trimmed before the comparison, the write and the repair log, all of which use
    // "12345".
    dialog.SetPrintedNum(" 12345 ");
    dialog.Confirm();
    EXPECT_EQ(dialog.State(), CardRepairModel::Outcome::Ok);
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().PrintedNum, "12345");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first, "修复表面卡号");
    EXPECT_EQ(logs[0].second, "修复卡数据表面卡号[12345]物理卡号[4711]");
}

TEST_F(IcCardTest, EqualBalancesSwitchWithoutUploadAndThePasswordReachesOnlyTheCentre)
{
    // The card holds 0.0004 more than the centre. So small a difference counts as equal, and the
    // switch goes ahead.
    smart.LayCard(IssuedCard(50.0004));
    CentralCard(50);
    // The first argument, false, makes the routine ask before it switches; the tests that pass
    // true expect no such question. It comes after the balance check, since the test with
    // differing balances also passes false and is never asked.
    prompt.ExpectConfirm(iccardtexts::kAskSwitch).Answer(true);
    prompt.ExpectMessage("卡片[P17]切换为电子卡成功！");
    EXPECT_TRUE(SwitchIcCardToElectronicCard(false, "", "", parts));
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
    const json central = fakecenter::cards::Card(Tenant(), 17);
    EXPECT_EQ(central["cardUserStorage"], "电子卡");
    // The value kept in the card's customer data has become the password at the centre, while the
    // log stays free of it.
    EXPECT_EQ(central["cardUserPassword"], "4321");
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr("4321")));
}

TEST_F(IcCardTest, AFailedUploadIsShownAndTheBalanceRuleStillDecidesWithItsExemptions)
{
    // nothing registered for the upload: it raises, as a synchronisation that cannot run does
    struct Row
    {
        char exemption;
        double minutesSinceIssue;
        int pendingSwitch;
        bool switched;
        const char *logged; // nullptr: nothing to look for
    };
    // The card holds 40 and the centre 50 in each row, so only an exemption lets the switch
    // through: 'b' for a card issued five minutes ago, 'c' when the pending switch names this very
    // card user, 17. Without one, the difference stops it.
    const std::vector<Row> rows = {
        {0, 60 * 24 * 30, 0, false, nullptr},
        {'b', 5, 0, true, nullptr},
        {'c', 60 * 24 * 30, 17, true, "切换实体卡[17][表面卡号***] 云端卡介质为电子卡，忽略余额！"},
    };
    parts.ShiftActive = true;
    for (const Row &row : rows) {
        // An exemption of 0 would put a null character into the trace, so it is named "none".
        SCOPED_TRACE(row.exemption ? std::string(1, row.exemption) : std::string("none"));
        platform::TCardData data = IssuedCard(40);
        data.IssueData.IssueTime = core::IncMinute(now, -static_cast<int>(row.minutesSinceIssue));
        smart.Field().RemoveCards();
        smart.LayCard(data);
        CentralCard(50);
        parts.BalanceExemption = row.exemption;
        parts.PendingSwitchCardUserNum = row.pendingSwitch;
        prompt.Expect(PromptKind::SystemBox, "上传会员卡存款消费数据错误[ICardRecordUpload接口尚未实现！]")
            .WithCaption("提示");
        if (row.switched)
            prompt.ExpectMessage("卡片[P17]切换为电子卡成功！");
        else
            prompt.ExpectMessage(iccardtexts::kBalanceDiffers);
        EXPECT_EQ(SwitchIcCardToElectronicCard(true, "", "", parts), row.switched);
        EXPECT_TRUE(prompt.AllAnswered());
        ASSERT_GE(prompt.Shown().size(), 2u);
        // The prompt history runs on across the rows. Each row ends with the box about the upload
        // followed by one more message, so the box is the second from the end.
        const testsupport::PromptRecord &box = *std::prev(prompt.Shown().end(), 2);
        ASSERT_EQ(box.kind, PromptKind::SystemBox);
        EXPECT_EQ(box.detail, "error") << "the failed upload is an error";
        EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State,
                  row.switched ? platform::cardstate::ECard : platform::cardstate::Issued);
        if (row.logged)
            EXPECT_THAT(AllLines(), ::testing::HasSubstr(row.logged));
    }
}

TEST_F(IcCardTest, ADifferenceLeftAfterTheUploadStopsTheSwitch)
{
    smart.LayCard(IssuedCard(40));
    CentralCard(50);
    parts.ShiftActive = true;

    // An upload that succeeds but changes no balance, so the centre still has 50 against 40 on the
    // card. The routine has to compare again after the upload instead of trusting its success.
    struct Upload final : params::ICardRecordUpload
    {
        void UploadCardData(int cardUserNum) override
        {
            ++Runs;
            CardUserNum = cardUserNum;
        }
        int Runs = 0;
        int CardUserNum = 0;
    } upload;
    params::RegisterCardRecordUpload(&upload);
    prompt.ExpectMessage(iccardtexts::kBalanceDiffers);
    EXPECT_FALSE(SwitchIcCardToElectronicCard(false, "", "", parts));
    // Withdrawn before the local `upload` goes out of scope. The checks above it are EXPECTs, so a
    // failing one cannot skip this line.
    params::RegisterCardRecordUpload(nullptr);
    EXPECT_EQ(upload.Runs, 1);
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::Issued) << "card untouched";
}

// The centre already lists card user 17 as electronic, so only the card's own mark is still to be
// written. An old printed number on the chip must not block that, although it differs from "P17".
TEST_F(IcCardTest, AnElectronicCardUserOnAnIssuedCardSkipsTheNumberComparison)
{
    platform::TCardData data = IssuedCard(50);
    data.CenterData.PrintedNum = "OLD17"; // differs from the centre's printed number
    smart.LayCard(data);
    CentralCard(50, "电子卡");
    prompt.ExpectMessage("卡片[P17]切换为电子卡成功！");
    EXPECT_TRUE(SwitchIcCardToElectronicCard(true, "", "", parts));
}

TEST_F(IcCardTest, AMarkingGivenUpIsJournalledAndWrittenAtTheNextRead)
{
    params::TMoneyJournal journal(dir.Path());
    parts.Journal = &journal;
    const platform::TCardData data = IssuedCard(50);
    smart.LayCard(data);
    CentralCard(50);
    // Makes the first kCardWriteAttempts writes fail, one for each try. The later write, during
    // the next read, meets no planned failure and succeeds.
    for (int nth = 1; nth <= kCardWriteAttempts; ++nth)
        smart.Field().FailNth("write", nth);
    for (int i = 0; i < kCardWriteAttempts; ++i)
        prompt.ExpectMessage(iccardtexts::kWriteFailed);
    prompt.ExpectConfirm(iccardtexts::kGiveUp).Answer(true);
    EXPECT_FALSE(SwitchIcCardToElectronicCard(true, "", "", parts));
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).CardUserNum, 17);
    // The centre is changed before the card. If the card cannot be marked, the journal entry is
    // what still links the two until the card is read again.
    EXPECT_EQ(fakecenter::cards::Card(Tenant(), 17)["cardUserStorage"], "电子卡") << "the centre switched first";

    // Reading the card finds the open entry, writes the mark that was given up and removes the
    // entry. The answer tells the caller to reopen the card as an electronic one, by its printed
    // number.
    const IcReadResolution read = ResolveReadIcCard(smart.CreateCardService()->ReadCardData(false), {}, parts);
    EXPECT_EQ(read.What, IcReadResolution::Next::ReopenElectronic);
    EXPECT_EQ(read.PrintedNum, "P17");
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
    EXPECT_TRUE(journal.Files().empty());
}

// Adds a card of a former system, book 77, whose owner and balance move to a new card user. Money
// is involved, so deposit numbers, local copies and pauses are all recorded for checking.
class TakeoverTest : public IcCardTest
{
protected:
    TakeoverTest()
    {
        // Names book 77 as a former system of book 4020; a card of book 78 is not recognised.
        tenants.Set(config::tenantlist::FormerSystemCardBooks, {"4020:77:0:"});
        // A copy: tests that need a journal set it on `takeover.Card`, because a later change to
        // `parts` would not reach it.
        takeover.Card = parts;
        takeover.Sleeper = &sleeper;
        // Numbers run from 1 within a test. The deposit puts an "A" in front, so the first one is
        // booked as "A20260302-1".
        takeover.NextDepositKey = [this] { return "20260302-" + std::to_string(++keys); };
        takeover.StoreDepositLocally = [this](model::TCardDeposit &d) {
            storedLocally.push_back({d.DepositFid, d.DepositSynchFlag});
        };
        // the branch's bank account the deposit is booked to
        auto banks = std::make_unique<model::TAccountBankArray>();
        model::TAccountBank *account = banks->Add();
        account->AccountBankNum = 22;
        account->AccountBankEnabled = true;
        account->AccountBankBranchNum = params::Session().BranchNum();
        PutList(params::cachekey::AccountBank, std::move(banks));
    }
    //! A former-system card ("OLD1", book 77) in state 2.
    platform::TCardData FormerCard()
    {
        platform::TCardData data;
        data.SerialNo = 5151;
        data.CenterData.BookCode = 77;
        data.CenterData.PrintedNum = "OLD1";
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Issued;
        return data;
    }
    //! The former system's card user of "OLD1" with its balance.
    void FormerCardUser(double balance)
    {
        Tenant().AddMember({{"phone", "13700000000"},
                            {"cardUsers",
                             {{"list", json::array({{{"cardUserPrintedNum", "OLD1"},
                                                      {"cardUserCustName", "老王"},
                                                      {"cardUserCustSex", "男"},
                                                      {"cardBalanceMoney", balance}}})}}}});
    }
    // Counts the deposits the centre really booked. The number of posts comes from the server's
    // journal instead; the two can differ when a reply is lost.
    int Deposits() { return static_cast<int>(Tenant().Ledger(fakecenter::cards::kCardLedger).EntriesOf("deposit").size()); }

    TakeoverParts takeover;
    testsupport::RecordingSleeper sleeper;
    int keys = 0;
    std::vector<std::pair<std::string, bool>> storedLocally;
};

TEST_F(TakeoverTest, ATinyFormerBalanceIsNotDepositedAndTheCardEndsElectronic)
{
    smart.LayCard(FormerCard());
    // A balance of 0.0005 is below the smallest amount worth booking, so no deposit is made and
    // the takeover still completes.
    FormerCardUser(0.0005);
    // The levels are listed out of order: the one of rank 1 comes second. The issue takes level 3
    // by its rank, not the first in the list.
    Tenant().SetDataSet("customerLevels", json::array({{{"levelId", "4"}, {"rank", 2}}, {{"levelId", "3"}, {"rank", 1}}}));
    EXPECT_TRUE(IsOriginalSystemCard(77));
    EXPECT_FALSE(IsOriginalSystemCard(78));
    std::string printed;
    int number = 0;
    prompt.ExpectMessage("会员卡切换成功");
    ASSERT_TRUE(SwitchOriginalMemberCard(FormerCard(), printed, number, "IC卡", takeover));
    EXPECT_EQ(printed, "OLD1");
    EXPECT_NE(number, 0);
    EXPECT_EQ(Deposits(), 0);
    EXPECT_EQ(server.JournalOf("CustomerRPC.deliver").size(), 1u) << "issued to a member";
    EXPECT_EQ(log.Count("INFO", " 等级3 发卡成功" + std::to_string(number) + "|"), 1) << "the issue names the member's level";
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
    // The pending switch is cleared once the card is electronic, so it cannot exempt a later card
    // from the balance rule.
    EXPECT_EQ(state.Memos().Cards.PendingSwitchCardUserNum(), 0);
}

TEST_F(TakeoverTest, ADepositWhoseReplyWasLostIsNotPostedTwice)
{
    smart.LayCard(FormerCard());
    FormerCardUser(30);
    fakecenter::TenantFault lost;
    // The centre books the deposit and then drops the connection, so the till sees a failure
    // although the money has moved. It has to ask for the deposit by its number instead of posting
    // again.
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("CardRPC.deposit", lost);
    params::TMoneyJournal journal(dir.Path());
    takeover.Card.Journal = &journal;
    std::string printed;
    int number = 0;
    prompt.ExpectMessage("会员卡切换成功");
    ASSERT_TRUE(SwitchOriginalMemberCard(FormerCard(), printed, number, "IC卡", takeover));
    EXPECT_EQ(Deposits(), 1) << "booked once";
    EXPECT_EQ(server.JournalOf("CardRPC.deposit").size(), 1u) << "never posted again";
    EXPECT_NEAR(fakecenter::cards::Balance(Tenant(), number), 30, 0.001);
    ASSERT_EQ(storedLocally.size(), 1u) << "the centre's copy is kept locally";
    EXPECT_EQ(storedLocally[0].first, "A20260302-1");
    // The flag on the local copy says that the centre already has the deposit; without it a later
    // synchronisation would take the copy for one still to be sent.
    EXPECT_TRUE(storedLocally[0].second) << "marked as already at the centre";
    EXPECT_EQ(log.Count("INFO", "远程校验卡存款成功"), 1);
    EXPECT_TRUE(journal.Files().empty()) << "the settled deposit leaves the journal";
}

TEST_F(TakeoverTest, ADepositWhoseOutcomeStaysUnknownIsNamedWithItsNumberAndAmountAndKept)
{
    smart.LayCard(FormerCard());
    FormerCardUser(30);
    fakecenter::TenantFault lost;
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("CardRPC.deposit", lost);
    fakecenter::TenantFault unreadable;
    unreadable.What = fakecenter::TenantFault::Kind::Http502;
    // One failure for each read-back, so the outcome is still unknown when the attempts run out.
    for (int i = 0; i < params::kStoredValueAttempts; ++i)
        server.PlanFault("CardRPC.readDeposit", unreadable);
    params::TMoneyJournal journal(dir.Path());
    takeover.Card.Journal = &journal;
    std::string printed;
    int number = 0;
    prompt.Expect(PromptKind::SystemBox,
                  "会员卡切换成功， 会员卡远程存款异常，请核实卡内余额是否正确！\r\n"
                  "存款单[A20260302-1]金额[30.00]会员中心尚未确认是否入账：系统将按此单号向会员中心核实，"
                  "请勿重复存款！");
    // Returns false although the deposit was booked, because the till cannot know that. The
    // message gives the number and the amount so that staff can check and do not deposit again.
    EXPECT_FALSE(SwitchOriginalMemberCard(FormerCard(), printed, number, "IC卡", takeover));
    EXPECT_EQ(Deposits(), 1) << "booked once, never posted unread";
    ASSERT_EQ(journal.Files().size(), 1u) << "kept for the next login's read-back";
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).DocumentNum, "A20260302-1");
}

//! The pauses between the deposit's read-backs, with the stage the journal held at each: what a
//! till killed inside that post leaves behind.
class StageAtPauseSleeper final : public platform::ISleeper
{
public:
    // Keeps a reference, so the journal has to be declared before the sleeper and outlive it.
    explicit StageAtPauseSleeper(const params::TMoneyJournal &journal)
        : m_journal(journal)
    {}
    // Does not wait; it uses the moment of the pause to read the stage of each open entry from
    // disk.
    void Sleep(std::chrono::milliseconds) override
    {
        for (const std::filesystem::path &file : m_journal.Files())
            Stages.push_back(params::TMoneyJournal::Read(file).Stage);
    }
    std::vector<params::TMoneyStage> Stages;

private:
    const params::TMoneyJournal &m_journal;
};

// The carried-over balance is itself the money: its entry is in flight before the post's first
// byte (a kill inside the post leaves an entry the login reads back by that post's number) and
// stays open while its outcome is unknown (the login's read-back is the conformance table's).
TEST_F(TakeoverTest, TheCarriedBalanceIsInFlightBeforeItsPostAndStaysOpenWhileUnknown)
{
    smart.LayCard(FormerCard());
    FormerCardUser(30);
    server.PlanFault("CardRPC.deposit", {fakecenter::TenantFault::Kind::DropBeforeReply});
    for (int i = 0; i < params::kStoredValueAttempts; ++i)
        server.PlanFault("CardRPC.readDeposit", {fakecenter::TenantFault::Kind::Http502});
    params::TMoneyJournal journal(dir.Path());
    StageAtPauseSleeper pauses(journal);
    takeover.Card.Journal = &journal;
    takeover.Sleeper = &pauses;
    std::string printed;
    int number = 0;
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(SwitchOriginalMemberCard(FormerCard(), printed, number, "IC卡", takeover));
    ASSERT_FALSE(pauses.Stages.empty());
    // The first pause comes after the post was sent. An entry still at an earlier stage here would
    // tell the next login that nothing had been sent, and the balance could be posted twice.
    EXPECT_EQ(pauses.Stages.front(), params::TMoneyStage::InFlight) << "the post may have booked it";
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry left = params::TMoneyJournal::Read(journal.Files()[0]);
    EXPECT_TRUE(params::MayHaveMoved(left.Stage)) << params::MoneyStageName(left.Stage);
    EXPECT_EQ(left.DocumentNum, "A20260302-1");

    EXPECT_EQ(left.Peer, params::cardpeer::kMemberCentre) << "read back by its own post, not by a payment";
    EXPECT_EQ(Deposits(), 1) << "booked once, never posted unread";
}

// The member already has card user 61 with the printed number "OLD1", so issuing another would
// double the account. The routine takes number 61 and only rewrites the chip, which started
// without it.
TEST_F(TakeoverTest, AMemberWhoHoldsACardUserGetsNothingIssuedButTheCardIsRewritten)
{
    platform::TCardData data = FormerCard();
    data.IssueData.State = platform::cardstate::ECard;
    smart.LayCard(data);
    json held = Card(61);
    held["cardUserPrintedNum"] = "OLD1";
    Tenant().AddMember({{"phone", "13700000001"}, {"customerId", 6000000061LL}, {"cardUser", held}});
    fakecenter::cards::AddCard(Tenant(), held, 0);
    std::string printed;
    int number = 0;
    prompt.ExpectMessage("会员卡切换成功");
    ASSERT_TRUE(SwitchOriginalMemberCard(data, printed, number, "电子卡", takeover));
    EXPECT_EQ(number, 61);
    EXPECT_TRUE(server.JournalOf("CustomerRPC.deliver").empty());
    EXPECT_EQ(Deposits(), 0);
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardUserNum, 61) << "rewritten";
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
}

// A conversion of the card's structure that fails is said as such (not as a failed write of
// the card user) and is tried again; the card is then written and switched.
TEST_F(TakeoverTest, AFailedStructureConversionIsSaidAsSuchAndTriedAgain)
{
    smart.LayCard(FormerCard());
    FormerCardUser(0);
    // The first write belongs to the conversion of the card's structure, so this failure happens
    // before any card user data is written.
    smart.Field().FailNth("write", 1);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    prompt.ExpectMessage("会员卡切换成功");
    std::string printed;
    int number = 0;
    ASSERT_TRUE(SwitchOriginalMemberCard(FormerCard(), printed, number, "IC卡", takeover));
    EXPECT_TRUE(prompt.AllAnswered());
    // The box ends with the reason given by the failed write, so it is found by its opening words.
    bool said = false;
    for (const auto &shown : prompt.Shown())
        said = said || (shown.kind == PromptKind::SystemBox && shown.text.rfind("切换卡结构失败！：", 0) == 0);
    EXPECT_TRUE(said);
    EXPECT_EQ(log.Count("ERROR", "切换卡结构失败："), 1);
    EXPECT_EQ(log.Count("ERROR", "前台发卡写卡失败："), 0);
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardUserNum, number) << "written after the second try";
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
}

TEST_F(TakeoverTest, ACardWriteGivenUpIsJournalledAndWrittenAtTheNextRead)
{
    params::TMoneyJournal journal(dir.Path());
    takeover.Card.Journal = &journal;
    smart.LayCard(FormerCard());
    FormerCardUser(0);
    // the conversion (its two blocks of the issue data) goes through; every write of the card
    // user after it fails
    constexpr int kConversionWrites = 2;
    // The failures start behind the two writes of the conversion, at the third write. Each try
    // stops at its first failed write, so one planned failure per try is enough.
    for (int nth = 1; nth <= kCardWriteAttempts; ++nth)
        smart.Field().FailNth("write", kConversionWrites + nth);
    for (int i = 0; i < kCardWriteAttempts; ++i)
        prompt.ExpectMessage("数据库发卡成功，但卡片写入失败，点击确定后重新写卡");
    prompt.ExpectConfirm(iccardtexts::kGiveUp).Answer(true);
    std::string printed;
    int number = 0;
    EXPECT_FALSE(SwitchOriginalMemberCard(FormerCard(), printed, number, "IC卡", takeover));
    EXPECT_EQ(server.JournalOf("CustomerRPC.deliver").size(), 1u) << "the card user is issued once";
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).Kind, kIcTakeoverJournalKind);

    // The journal entry carries what the card still needs, so this read writes the number issued
    // earlier and marks the card electronic without asking the centre for a new one.
    const IcReadResolution read =
        ResolveReadIcCard(smart.CreateCardService()->ReadCardData(false), {}, takeover.Card);
    EXPECT_EQ(read.What, IcReadResolution::Next::ReopenElectronic);
    EXPECT_EQ(read.PrintedNum, "OLD1");
    EXPECT_EQ(read.CardUserNum, number);
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardUserNum, number);
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(server.JournalOf("CustomerRPC.deliver").size(), 1u) << "nothing is issued again";
}

// Adds the upgrade of an old-format card. The centre records a replacement document under its own
// number and only then is the chip written, so the tests count documents and card writes
// separately.
class UpgradeTest : public IcCardTest
{
protected:
    UpgradeTest()
    {
        upgrade.Card = parts;
        upgrade.Sleeper = &sleeper;
        upgrade.NextReplaceKey = [] { return std::string("R20260302-1"); };
    }
    //! An old-format card of serial 4711 as the reader sees it before the upgrade.
    void LayOldCard() { smart.LayEncryptedCard(4711); }
    std::size_t Replaces() const { return server.JournalOf("CardRPC.replace").size(); }

    UpgradeParts upgrade;
    testsupport::RecordingSleeper sleeper;
};

TEST_F(UpgradeTest, OnlyAnInitialisedAndEnabledCardUserIsUpgradedAndDecliningChangesNothing)
{
    LayOldCard();
    json card = Card(17, 2, "启用");
    card["cardUserPhysicalNum"] = "4711";
    Tenant().SetDataSet("cardUsers", json::array({card}));
    prompt.ExpectMessage("系统会员卡状态为[启用]，不允许升级！");
    EXPECT_EQ(UpgradeMemberCard("P17", "4711", upgrade), 2);

    // Replaces the refused record with one in state 3, so the same card now gets as far as the
    // question.
    CentralCard(50);
    prompt.ExpectConfirm("确定要升级会员卡[P17]当前余额[50.00]").Answer(false);
    UpgradeMemberCard("P17", "4711", upgrade);
    prompt.ExpectMessage("不存在会员卡[P99]，请核实原会员资料是否已导入！");
    UpgradeMemberCard(" P99 ", "4711", upgrade);
    EXPECT_EQ(Replaces(), 0u);
    EXPECT_EQ(smart.Field().Count("write"), 0u) << "the card is untouched";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(UpgradeTest, ALostReplyIsReadBackAndACardTakenOffMidWriteIsWrittenOnceItIsBack)
{
    LayOldCard();
    CentralCard(50);
    fakecenter::TenantFault lost;
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("CardRPC.replace", lost);
    smart.Field().FailNth("write", 1);
    // the first round's write fails as the card leaves the reader; it is back for the third
    int rounds = 0;
    // The routine asks for the service anew on every round, which lets the test change what lies
    // on the reader. Round one fails its write, round two finds no card and reports a changed
    // card, round three finds it back and finishes.
    upgrade.Card.CardService = [this, &rounds] {
        ++rounds;
        if (rounds == 2)
            smart.Field().RemoveCards();
        if (rounds == 3)
            LayOldCard();
        return smart.CreateCardService();
    };
    prompt.ExpectConfirm("确定要升级会员卡[P17]当前余额[50.00]").Answer(true);
    prompt.ExpectMessage(upgradetexts::kWriteFailed);
    prompt.ExpectMessage(upgradetexts::kCardChanged);
    prompt.ExpectMessage(upgradetexts::kDone);
    UpgradeMemberCard("P17", "4711", upgrade);
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(Replaces(), 1u) << "the document is recorded once";
    const json sent = server.JournalOf("CardRPC.replace")[0].Params[0];
    EXPECT_EQ(sent["replaceCardFid"], "R20260302-1");
    EXPECT_EQ(sent["replaceCardOldPrintedNum"], "P17");
    EXPECT_EQ(sent["replaceCardNewPrintedNum"], "P17");
    EXPECT_EQ(sent["replaceCardMemo"], "会员卡升级");
    // Uses the simulated card directly, because going through `upgrade.Card` would count as
    // another round.
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.CenterData.CardUserNum, 17);
    EXPECT_EQ(written.CenterData.PrintedNum, "P17");
    EXPECT_EQ(written.IssueData.State, platform::cardstate::Issued);
    EXPECT_EQ(log.Count("INFO", "远程校验会员卡升级单据成功"), 1);
}

TEST_F(UpgradeTest, ADocumentWhoseOutcomeStayedUnknownIsNeverRecordedTwice)
{
    params::TMoneyJournal journal(dir.Path());
    upgrade.Card.Journal = &journal;
    int numbers = 0;
    // Counts the numbers handed out: a second one would mean that the next attempt started a new
    // document instead of settling the first.
    upgrade.NextReplaceKey = [&numbers] { return "R20260302-" + std::to_string(++numbers); };
    LayOldCard();
    CentralCard(50);
    fakecenter::TenantFault lost;
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("CardRPC.replace", lost);
    fakecenter::TenantFault unreadable;
    unreadable.What = fakecenter::TenantFault::Kind::DropConnection;
    // Planned failures are used up one per call. Any left over from the first attempt would strike
    // the lookup of the second, which has to succeed.
    for (int i = 1; i < params::kStoredValueAttempts; ++i)
        server.PlanFault("CardRPC.findReplaceCardByCardUserNum", unreadable);
    prompt.ExpectConfirm("确定要升级会员卡[P17]当前余额[50.00]").Answer(true);
    prompt.Expect(PromptKind::Message);
    UpgradeMemberCard("P17", "4711", upgrade);
    EXPECT_EQ(prompt.Shown().back().text.rfind("远程会员卡升级失败[", 0), 0u) << prompt.Shown().back().text;
    // While it is unknown whether the centre has the document, the chip is left in its old format,
    // so that the attempt can be repeated.
    EXPECT_EQ(smart.Field().Count("write"), 0u) << "the card waits for the centre";
    ASSERT_EQ(journal.Files().size(), 1u) << "the document the centre may hold";

    // the next attempt finds it under its number and goes on to the card
    prompt.ExpectConfirm("确定要升级会员卡[P17]当前余额[50.00]").Answer(true);
    prompt.ExpectMessage(upgradetexts::kDone);
    // The journal still holds the document's number. The centre is asked for it first, finds it,
    // and the routine goes straight to writing the card.
    UpgradeMemberCard("P17", "4711", upgrade);
    EXPECT_EQ(numbers, 1) << "one number for both attempts";
    EXPECT_EQ(Replaces(), 1u) << "posted once";
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardUserNum, 17);
}

TEST_F(UpgradeTest, AWriteGivenUpIsJournalledAndWrittenAtTheCardsNextRead)
{
    params::TMoneyJournal journal(dir.Path());
    upgrade.Card.Journal = &journal;
    LayOldCard();
    CentralCard(50);
    for (int nth = 1; nth <= kCardWriteAttempts; ++nth)
        smart.Field().FailNth("write", nth);
    prompt.ExpectConfirm("确定要升级会员卡[P17]当前余额[50.00]").Answer(true);
    for (int i = 0; i < kCardWriteAttempts; ++i)
        prompt.ExpectMessage(upgradetexts::kWriteFailed);
    prompt.ExpectConfirm(iccardtexts::kGiveUp).Answer(true);
    UpgradeMemberCard("P17", "4711", upgrade);
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).Kind, kIcUpgradeJournalKind);

    const IcReadResolution read =
        ResolveReadIcCard(smart.CreateCardService()->ReadCardData(false), {}, upgrade.Card);
    // The upgraded card stays a physical card, so the caller simply goes on with it. After a
    // switch or a takeover the same function asks for the card to be reopened as electronic.
    EXPECT_EQ(read.What, IcReadResolution::Next::Proceed);
    EXPECT_EQ(read.PrintedNum, "P17");
    EXPECT_EQ(read.CardUserNum, 17);
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardUserNum, 17);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(Replaces(), 1u) << "nothing is recorded again";
}

TEST_F(UpgradeTest, TheIcButtonOffersTheUpgradeOfACardTheReaderCannotAuthenticate)
{
    smart.LayTransportCard(4711); // the old format: the tenant's keys do not open it
    // Puts the printed number where the old-format service reads it; that is how the upgrade
    // question below comes to name P17.
    smart.Field().SetBlock(0, 8, platform::TextToBlock("P17", 1));
    CentralCard(50);
    env.IcMode = true;
    CardInputDeviceParts devicesParts;
    devicesParts.Prompt = &prompt;
    devicesParts.IcCardByNumber = true;
    // Two services over one card: the current one cannot open the old format, and the second reads
    // the number and serial that the upgrade is offered with.
    devicesParts.CardService = [this] { return smart.CreateCardService(); };
    devicesParts.OldCardService = [this] { return smart.CreateKphCardService(); };
    devicesParts.UpgradeIcCard = [this](const std::string &printed, const std::string &physical) {
        UpgradeMemberCard(printed, physical, upgrade);
    };
    CardUserInputModel dialog(cardops::kQuery, env);
    CardInputDevices devices(dialog, devicesParts);
    dialog.Show();
    // Two questions follow each other: the device layer offers the upgrade, then the upgrade
    // routine asks with the card number and balance.
    prompt.ExpectConfirm(devicetexts::kUpgradeOffer).Answer(true);
    prompt.ExpectConfirm("确定要升级会员卡[P17]当前余额[50.00]").Answer(true);
    prompt.ExpectMessage(upgradetexts::kDone);
    dialog.SelectMedium(M::IcCard);
    EXPECT_TRUE(prompt.AllAnswered());
    // The upgrade itself yields no result for the dialog. It stays open, and the card has to be
    // read once more in its new format before a card user is returned.
    EXPECT_EQ(dialog.State(), CardUserInputModel::Outcome::Open) << "the upgraded card is read again";
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().PrintedNum, "P17");
    EXPECT_EQ(Replaces(), 1u);
}

} // namespace
} // namespace cards
