// The member input dialog's model and the card-user choice over a till session (book 4020,
// branch 5) against the tenant server's member centre on loopback: the prompts and panels of
// each operation, the routes of a confirmation, the swipe detection and the card user kept.
#include "MemberCentreFixture.h"
#include "UnreachableChain.h"
#include "support/TillsWords.h"
#include "cards/binding/PhoneBindingModel.h"
#include "cards/hints/CustomerAnalysisModel.h"
#include "params/members/PayCodeMembers.h"
#include "services/rpc/VipCustomerRpcService.h"
#include "cards/input/SmsCodeCheck.h"
#include "cards/member/BindCustomerCardModel.h"
#include "cards/debit/CardDebitModel.h"
#include "cards/services/CardPasswordServices.h"
#include "cards/member/CardUserOfCustomer.h"
#include "cards/member/MemberInputModel.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "params/members/CardRemote.h"
#include "params/members/CardUserChoice.h"
#include "params/members/MemberReads.h"
#include "params/members/RpcMemberCentre.h"
#include "services/json/card/CardUserJson.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/MemberRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cards {
namespace {

using nlohmann::json;
using MM = MemberMedium;
using Outcome = MemberInputModel::Outcome;

//! Picks the member of a row, or cancels; counts its calls.
class PickingCustomerChooser final : public params::ICustomerChooser
{
public:
    // Returns a pointer into the caller's list, so the pick lives as long as that list. A Row
    // outside the list gives nullptr, which stands for a cancelled choice.
    const model::TCustomerDTO *Choose(const std::vector<std::unique_ptr<model::TCustomerDTO>> &members) override
    {
        ++Calls;
        return Row < 0 || Row >= static_cast<int>(members.size()) ? nullptr : members[Row].get();
    }
    // Starts on the first member, so a test that needs another one sets it before the dialog
    // searches.
    int Row = 0;
    int Calls = 0;
};

// The counterpart for a member's cards; `Calls` lets a test tell a card taken automatically from
// one that was asked for.
class PickingCardChooser final : public params::ICardUserChooser
{
public:
    const model::TCardUser *Choose(const model::TCardUserArray &cards, const std::string &, bool) override
    {
        ++Calls;
        return Row < 0 || Row >= cards.Count() ? nullptr : cards.GetItems(Row);
    }
    // Unlike the customer chooser this one cancels unless told otherwise, so a choice that should
    // not have been offered shows up as a missing card.
    int Row = -1;
    int Calls = 0;
};

// Runs the dialog without devices, with scripted choosers and a clock that the tests move by hand,
// since typing speed and the life of an SMS code depend on time.
class MemberInputTest : public membertest::MemberCentreTest
{
protected:
    // The base gets two entries numbered 1 and 2, the values that the `type` argument of Card()
    // refers to; 0 is in neither, which the card choice test uses for a card whose type is empty.
    MemberInputTest()
        : MemberCentreTest({{1, "金卡", true}, {2, "期限卡", false}})
    {
        // The choosers are registered by address outside the fixture, so the destructor has to
        // withdraw them; otherwise the next test would call into a destroyed object.
        params::RegisterCustomerChooser(&customers);
        params::RegisterCardUserChooser(&cardChooser);
        env.Prompt = &prompt;
        // Reads the field on each call instead of copying it, so a change of `clock` reaches a
        // dialog that is already open.
        env.Clock = [this] { return clock; };
    }
    ~MemberInputTest() override
    {
        params::RegisterCardUserChooser(nullptr);
        params::RegisterCustomerChooser(nullptr);
    }

    // Puts all card settings back to their defaults in the middle of a test, so that rows with
    // different settings do not add up.
    void FreshParameter()
    {
        const model::TCardParameter fresh;
        parameters.Parameter.Assign(&fresh);
        // Assigning the object is not enough on its own: a cached copy of the parameter could
        // still serve the old settings.
        host.RemoveCache(params::cachekey::CardParameter);
    }
    // Without further arguments this is a usable card: state 3, type 1 and no deadline. Tests for
    // refused cards change one of these values and leave the others good.
    json Card(int num, int stateCode = 3, const std::string &stateName = "初始化|启用", int type = 1,
              core::TDateTime deadline = core::TDateTime())
    {
        return CardJson(num, "磁条卡", "", "", stateCode, stateName, type, deadline);
    }
    void AddMember(const std::string &phone, long long id, const std::vector<json> &cards, json extra = json::object())
    {
        AddMemberWith(phone, id, cards, std::move(extra));
    }
    // Returns a dialog that is already shown. Settings, memos and `env` have to be ready before
    // the call, as prompt, panels and prefill are checked right after it.
    std::unique_ptr<MemberInputModel> Dialog(const std::string &operation)
    {
        auto dialog = std::make_unique<MemberInputModel>(operation, env);
        dialog->Show();
        return dialog;
    }
    // Presses the keys one by one and moves the clock after each. The gap is converted to days,
    // the unit of the clock: 0.3 seconds is 0.3 / 86400 of a day. A small gap plays a reader, a
    // large one a hand.
    void Type(MemberInputModel &dialog, const std::string &text, double gapSeconds)
    {
        for (char c : text) {
            dialog.KeyPress(static_cast<unsigned char>(c));
            clock = core::TDateTime(clock.Value() + gapSeconds / 86400.0);
        }
    }
    // Joins the log of all levels, so a check for a secret does not depend on the level it might
    // be written with.
    std::string AllLines() const
    {
        std::string all;
        for (const std::string &line : log.Lines)
            all += line + "\n";
        return all;
    }

    PickingCustomerChooser customers;
    PickingCardChooser cardChooser;
    MemberInputEnv env;
    // Begins at the fixture's `now`, but is a copy: moving it leaves `now` where it was, so
    // deadlines built from `now` do not shift.
    core::TDateTime clock = now;
};

// Each row fixes till mode, operation and settings and states the whole result. Neighbouring rows
// mostly differ in one input, so a failing row points at the condition that decides it.
TEST_F(MemberInputTest, EveryPromptRowSetsItsAcceptanceAndPanels)
{
    struct Row
    {
        bool ic;
        const char *operation;
        std::function<void(model::TCardParameter &)> set;
        const char *prompt;
        std::string accepted; // c card, p phone, q code
        std::vector<int> lefts; // card, phone, code; -1 hidden
    };
    // Switches on the newer settings, under which the phone needs its own permission; rows without
    // it follow the older rule, where ConsumeNotAllowPhone takes the phone away.
    auto fresh = [](model::TCardParameter &p) { p.EnableNewCardInputAndSettle = true; };
    // Hidden panels leave no hole: with the phone the code panel stands at 281, without it at 190,
    // and as the sole panel at 100. For a re-binding the phone stays out even when
    // CardSettleUsePhone is on.
    const std::vector<Row> rows = {
        {false, memberops::kDiscount, [&](auto &p) { fresh(p); p.CardInputUsePhone = true; }, membertexts::kAskCodeCardPhone, "cpq", {100, 190, 281}},
        {false, memberops::kDiscount, fresh, membertexts::kAskCodeCard, "cq", {100, -1, 190}},
        {false, memberops::kPointExchange, fresh, membertexts::kAskCodeCard, "cq", {100, -1, 190}},
        {false, memberops::kPaidMember, [&](auto &p) { fresh(p); p.CardSettleUsePhone = true; }, membertexts::kAskCodeCardPhone, "cpq", {100, 190, 281}},
        {false, memberops::kRebind, [&](auto &p) { fresh(p); p.CardSettleUsePhone = true; }, membertexts::kAskCodeCard, "cq", {100, -1, 190}},
        {false, memberops::kPointExchange, [](auto &p) { p.ConsumeNotAllowPhone = true; }, membertexts::kAskCodeCard, "cq", {100, -1, 190}},
        {false, memberops::kDiscount, [](auto &p) { p.ConsumeNotAllowPhone = true; }, membertexts::kAskCodeCardPhone, "cpq", {100, 190, 281}},
        {false, memberops::kPointExchange, {}, membertexts::kAskCodeCardPhone, "cpq", {100, 190, 281}},
        {false, memberops::kRebind, {}, membertexts::kAskCodeCard, "cq", {100, -1, 190}},
        {true, memberops::kPointExchange, {}, membertexts::kAskCode, "q", {-1, -1, 100}},
        {true, memberops::kDiscount, [](auto &p) { p.ConsumeNotAllowPhone = true; p.IDCardInputByHand = true; }, membertexts::kAskCode, "q", {-1, -1, 100}},
        {true, memberops::kDiscount, [](auto &p) { p.ConsumeNotAllowPhone = true; }, membertexts::kAskCodeCard, "cq", {100, -1, 190}},
        {true, memberops::kRebind, {}, membertexts::kAskCodeCard, "cq", {100, -1, 190}},
        {true, memberops::kDiscount, {}, membertexts::kAskCodeCardPhone, "cpq", {100, 190, 281}},
        {true, memberops::kRebind, [](auto &p) { p.IDCardInputByHand = true; }, membertexts::kAskCode, "q", {-1, -1, 100}},
        {true, memberops::kDiscount, [](auto &p) { p.IDCardInputByHand = true; }, membertexts::kAskCodePhone, "pq", {-1, 100, 190}},
        // a paid membership on an IC till keeps the designed prompt and accepts nothing
        {true, memberops::kPaidMember, {}, membertexts::kPromptInitial, "", {100, 190, 281}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        FreshParameter();
        // Rows with {} hold an empty function and keep the defaults; calling it unchecked would
        // throw.
        if (row.set)
            row.set(parameters.Parameter);
        env.IcMode = row.ic;
        auto dialog = Dialog(row.operation);
        EXPECT_EQ(dialog->Prompt(), row.prompt) << "row " << i;
        // The letters are added in the fixed order c, p, q, so Row::accepted has to be written in
        // that order as well.
        std::string accepted;
        if (dialog->AcceptsCard())
            accepted += 'c';
        if (dialog->AcceptsPhone())
            accepted += 'p';
        if (dialog->AcceptsCode())
            accepted += 'q';
        EXPECT_EQ(accepted, row.accepted) << "row " << i;
        // Same order as Row::lefts: card, phone, code.
        const MM media[3] = {MM::CardNo, MM::Phone, MM::PayCode};
        for (int m = 0; m < 3; ++m) {
            const MemberPanel &panel = dialog->Panel(media[m]);
            // A hidden panel may keep some old Left, so it is compared as -1 whatever its position
            // says.
            EXPECT_EQ(panel.Visible ? panel.Left : -1, row.lefts[m]) << "row " << i << " panel " << m;
        }
        EXPECT_EQ(dialog->Panel(MM::IcCard).Visible, row.ic) << "row " << i;
    }
}

TEST_F(MemberInputTest, TheLayoutSequencePlacesPanelsWithTheGapRule)
{
    env.IcMode = true;
    env.LargeLayout = true;
    // The unknown second name takes no place: the payment code is still the second panel.
    // Positions grow by 90 per placed panel, plus 25 for each panel up to and including this one,
    // so the third stands at 100 + 2 * 90 + 3 * 25 = 355.
    env.LayoutSequence = {"读取IC卡", "未知", "付款码", "会员卡号", "手机号码", "综合"};
    auto dialog = Dialog(memberops::kDiscount);
    EXPECT_EQ(dialog->Panel(MM::IcCard).Left, 100 + 25);
    EXPECT_EQ(dialog->Panel(MM::PayCode).Left, 190 + 50);
    EXPECT_EQ(dialog->Panel(MM::CardNo).Left, 280 + 75);
    EXPECT_EQ(dialog->Panel(MM::Phone).Left, 370 + 100);
    EXPECT_EQ(dialog->Panel(MM::All).Left, 10) << "x reached 340: the rest is skipped";
}

// Sends one input after another through the real lookup and checks which member it reaches, or
// which wording refuses it.
TEST_F(MemberInputTest, PaymentCodesAndPhonesTakeTheirRoutes)
{
    AddMember("13800000001", 6000000001LL, {Card(11)}, {{"openid", "wx-open-1"}, {"paycodes", {"880000000012"}}});
    AddMember("13800000002", 6000000002LL, {Card(12)}, {{"openid", "ali-open-2"}});
    // the partner chain's codes name a member by phone ("HM") or a stored card ("LM")
    params::RegisterChainCardService([this] { return services::rpc::CoGiftRpcService::Create(*callers); });
    // The service is registered outside the fixture and captures it. A destructor withdraws it
    // even when an ASSERT leaves the test early.
    struct ChainServiceReset
    {
        ~ChainServiceReset() { params::RegisterChainCardService(nullptr); }
    } chainReset;
    // "HM0000000001" leads through its phone to the first member, while "LM0000000012" carries the
    // stored card "P12" and so leads to the second.
    Tenant().SetDataSet("qzqzCards", json::array({{{"code", "HM0000000001"}, {"phone", "13800000001"},
                                                   {"id", "QZ0001"}, {"balance", 12.5}},
                                                  {{"code", "LM0000000012"}, {"id", "P12"}, {"balance", 0}}}));
    // Codes beginning with 13 belong to the first member, and everything else resolves to the
    // second. The row with 99… would thus find a member if it were resolved here; its refusal
    // shows that such a code takes another route.
    env.ReadOpenIdByPayCode = [](const std::string &code) {
        return code.rfind("13", 0) == 0 ? std::string("wx-open-1") : std::string("ali-open-2");
    };
    struct Row
    {
        MM medium;
        std::string input;
        std::string refusal;
        long long customerId;
    };
    const std::string wechat = "134567890123456789";
    // The refusal texts differ by route: a payment code is named as the member itself, a card
    // number as a card, and a phone by its missing member card. MM::All has to find the route from
    // the input alone, as with the HM code and the phone.
    const std::vector<Row> rows = {
        {MM::PayCode, wechat, "", 6000000001LL},
        {MM::PayCode, "284567890123456789", "", 6000000002LL},
        {MM::PayCode, "994567890123456789", "不存在为994567890123456789的会员，请核对您的输入是否正确！", 0},
        {MM::All, "880000000012", "", 6000000001LL},
        {MM::All, "HM0000000001", "", 6000000001LL},
        {MM::PayCode, "LM0000000012", "", 6000000002LL},
        {MM::All, "HM0000000099", "不存在为HM0000000099的会员，请核对您的输入是否正确！", 0},
        {MM::All, "13800000002", "", 6000000002LL},
        {MM::CardNo, "P12", "", 6000000002LL},
        {MM::CardNo, "P99", "不存在卡号为P99的会员，请核对您的输入是否正确！", 0},
        {MM::Phone, "13900000000", "无法查询到13900000000的会员卡，请核对您的输入是否正确！", 0},
    };
    for (const Row &row : rows) {
        // A new dialog per row, because an accepted input closes the old one.
        auto dialog = Dialog(memberops::kDiscount);
        dialog->SelectMedium(row.medium);
        dialog->SetEdit(row.input);
        if (!row.refusal.empty())
            prompt.ExpectMessage(row.refusal);
        dialog->Ok();
        // Stops the test on a wrong state, since the next lines would use a member that is not
        // there.
        ASSERT_EQ(dialog->State(), row.refusal.empty() ? Outcome::Ok : Outcome::Open) << row.input;
        if (row.refusal.empty()) {
            EXPECT_EQ(dialog->Member()->CustomerId, row.customerId) << row.input;
        }
        // This code occurs twice, as a payment code's route and not by card number, so the card
        // for the sale is checked here by the input text.
        if (row.input == "HM0000000001") {
            // a phone member of the chain pays with the card user made for the sale
            const model::TCardUser *chain = dialog->Member()->PeekCardUser();
            ASSERT_NE(chain, nullptr);
            EXPECT_EQ(chain->CardUserNum, -2);
        }
    }
    EXPECT_EQ(server.JournalOf("readMember").size(), 3u) << "the chain codes went to the chain";
    // 284567890123456789 is the second row. The 99, 88, HM and LM codes entered later did not
    // replace it.
    EXPECT_EQ(state.Memos().PayCode.LastMemberPayCode(), "284567890123456789") << "only WeChat and Alipay codes";
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr(wechat)));
    // The resolved openid identifies the payer just as the code does, so it is kept out of the log
    // too.
    EXPECT_THAT(AllLines(), ::testing::Not(::testing::HasSubstr("wx-open-1")));

    state.Online = false;
    auto offline = Dialog(memberops::kDiscount);
    // This phone was found a moment ago, so the refusal can come from the offline state alone.
    offline->SetEdit("13800000002");
    prompt.ExpectMessage(membertexts::kOffline);
    offline->Ok();
    EXPECT_EQ(offline->State(), Outcome::Open);
}

TEST_F(MemberInputTest, AChainCodeTheChainCannotBeReachedForIsToldInTheTillsWordsOnly)
{
    // Has to live for the whole loop, as the codes are looked up inside it.
    const testing::UnreachableChain chain;
    for (const std::string code : {"HM0000000001", "LM0000000012"}) {
        auto dialog = Dialog(memberops::kDiscount);
        dialog->SelectMedium(MM::PayCode);
        dialog->SetEdit(code);
        // No text is given here, because the wording is examined afterwards; the expectation just
        // answers the box.
        prompt.Expect(testsupport::PromptKind::Message);
        dialog->Ok();
        EXPECT_EQ(dialog->State(), Outcome::Open) << code;
        // The next line takes the last shown message, and back() on an empty list would be
        // undefined.
        ASSERT_FALSE(prompt.Shown().empty()) << code;
        testsupport::ExpectTillsWordsOnly(prompt.Shown().back().text, "付款码读取失败[");
    }
    EXPECT_THAT(AllLines(), ::testing::HasSubstr("Socket Error")) << "the log keeps the transport's words";
}

TEST_F(MemberInputTest, FourDigitsInThePhoneMediumSearchTheSuffix)
{
    Parameter().CardInputUsePhoneSuffix = true;
    AddMember("13800004321", 6000000011LL, {Card(21)});
    AddMember("13900004321", 6000000012LL, {Card(22)});
    AddMember("13900001111", 6000000013LL, {Card(23)});
    // Two members end in 4321, and row 1 is the second of them, 13900004321.
    customers.Row = 1;
    auto several = Dialog(memberops::kDiscount);
    several->SelectMedium(MM::Phone);
    several->SetEdit("4321");
    several->Ok();
    ASSERT_EQ(several->State(), Outcome::Ok);
    EXPECT_EQ(customers.Calls, 1);
    EXPECT_EQ(several->Member()->CustomerId, 6000000012LL);
    // The four digits are replaced by the full phone of the chosen member, so whoever reads the
    // input afterwards gets a real number.
    EXPECT_EQ(several->InputText(), "13900004321");

    auto one = Dialog(memberops::kDiscount);
    one->SelectMedium(MM::Phone);
    one->SetEdit("1111");
    one->Ok();
    ASSERT_EQ(one->State(), Outcome::Ok);
    // The count is still the 1 of the first search, since 1111 matches a single member.
    EXPECT_EQ(customers.Calls, 1) << "one member is taken without a choice";

    auto none = Dialog(memberops::kDiscount);
    none->SelectMedium(MM::Phone);
    none->SetEdit("7777");
    prompt.ExpectMessage(membertexts::kNoMember);
    none->Ok();
    EXPECT_EQ(none->State(), Outcome::Open);
}

// The gap between keys is the sole difference between a hand and a reader, so the same text "P31"
// is entered slowly, fast, and as a finished swipe.
TEST_F(MemberInputTest, TypedDigitsAreRefusedWhereOnlyASwipeMayEnterACardNumber)
{
    env.IdCardEnabled = true;
    Parameter().IDCardInputByHand = true;
    AddMember("13800000031", 6000000031LL, {Card(31)});
    {
        auto dialog = Dialog(memberops::kDiscount);
        // Three keys at 0.3 seconds count as typing by hand. The text is accepted into the field,
        // and the refusal comes with Enter.
        Type(*dialog, "P31", 0.3);
        prompt.ExpectMessage(membertexts::kNoManualEntry);
        dialog->KeyPress(MemberInputModel::kEnter);
        EXPECT_EQ(dialog->State(), Outcome::Open);
    }
    {
        auto dialog = Dialog(memberops::kDiscount);
        // At 0.01 seconds per key the same text passes as a swipe, and the result is a card number
        // although no medium was selected.
        Type(*dialog, "P31", 0.01);
        dialog->KeyPress(MemberInputModel::kEnter);
        ASSERT_EQ(dialog->State(), Outcome::Ok);
        EXPECT_EQ(dialog->ResultMedium(), MM::CardNo);
    }
    {
        // the card-number medium only shows what a reader typed
        auto dialog = Dialog(memberops::kDiscount);
        dialog->SelectMedium(MM::CardNo);
        Type(*dialog, "P31", 0.3);
        EXPECT_EQ(dialog->Edit(), "");
        // A finished swipe does not go through the keys, so no timing applies; the blanks around
        // the number are dropped and the dialog closes without Enter.
        dialog->Swiped(" P31 ");
        EXPECT_EQ(dialog->State(), Outcome::Ok);
    }
}

// Follows one dialog through a failed box code, an empty confirmation and a corrected entry,
// because the code is remembered within the dialog.
TEST_F(MemberInputTest, AnEmptyFieldAfterABoxCodeReusesThatCode)
{
    AddMember("13800000041", 6000000041LL, {Card(41)}, {{"openid", "2088000000000041"}});
    auto dialog = Dialog(memberops::kDiscount);
    prompt.ExpectMessage("不存在支付宝会员为2088000000000099的会员，请核对您的输入是否正确！");
    // The id from the box is looked up at once, without Ok(). It is one digit group off the stored
    // member, so the dialog stays open with the code remembered.
    dialog->OutsideInput(1, "2088000000000099");
    ASSERT_EQ(dialog->State(), Outcome::Open);
    dialog->SetEdit("");
    // The same message is expected a second time: confirming the empty field repeats the lookup
    // instead of complaining about missing input.
    prompt.ExpectMessage("不存在支付宝会员为2088000000000099的会员，请核对您的输入是否正确！");
    dialog->Ok();
    // The remembered code is written back into the field, where it can be corrected.
    EXPECT_EQ(dialog->Edit(), "2088000000000099");
    dialog->SetEdit("2088000000000041");
    dialog->Ok();
    ASSERT_EQ(dialog->State(), Outcome::Ok);
    // The medium stays the payment code, although the last id was put into the field by hand.
    EXPECT_EQ(dialog->ResultMedium(), MM::PayCode);
}

// Calls the card choice directly with members built for one situation each. The result tells
// whether the input goes on, and `card` whether it goes on with a card; the two can differ.
TEST_F(MemberInputTest, TheCardUserChoiceKeepsOrDropsTheCard)
{
    // the coupon tenants choose among several cards without aborting
    tenants.Set(config::tenantlist::CardSaleCoupon, {});
    CardChoiceParts parts;
    parts.Prompt = &prompt;
    parts.Clock = [this] { return clock; };
    // Adds a member, reads it as the till would, and empties the centre again. Phone and id are
    // the same for all cases, so a member left behind would be found in place of the next one.
    auto member = [&](const std::vector<json> &cards, json extra = json::object()) {
        AddMember("13800000051", 6000000051LL, cards, extra);
        auto found = params::ReadMemberByPhone("13800000051");
        Tenant().SetDataSet("members", json::array());
        return found;
    };
    std::unique_ptr<model::TCardUser> card;
    {
        // a member entered by phone with two cards chooses, and a cancelled choice aborts
        Parameter().EntryCardIsTheSettlementCard = true;
        // 1 is the medium recorded for an input by phone, where no particular card has been named
        // and a choice among several is due.
        state.Memos().Cards.SetLastMemberInputMedium(1);
        auto two = member({Card(51), Card(52)});
        // The chooser's Row is still -1, so the choice is cancelled, and a cancelled choice ends
        // the input even though the member is valid.
        EXPECT_FALSE(SelectCardUserOfCustomer(card, *two, memberops::kDiscount, parts));
        EXPECT_EQ(cardChooser.Calls, 1);
        // Takes back EntryCardIsTheSettlementCard, which would otherwise hold for all cases below.
        FreshParameter();
    }
    struct Row
    {
        json card;
        bool rebindResult;
        const char *message;
    };
    // One defect per row: type 0, a locked card, and a state that lacks the initialised part. The
    // message is the same for both operations; just the result differs.
    const std::vector<Row> rows = {
        {Card(53, 3, "初始化|启用", 0), false, "当前储值卡类型为空，不能使用！"},
        {[&] { json c = Card(54); c["cardUserLocked"] = true; return c; }(), false, "储值卡[P54]存在异常意外:[此卡已被中心锁定]"},
        {Card(55, 2, "启用"), false, "当前储值卡状态为[启用]，不能使用！"},
    };
    state.Memos().Cards.SetLastMemberInputMedium(0);
    for (const Row &row : rows) {
        auto one = member({row.card});
        // The message is expected twice per row, once for each of the two calls, and each
        // expectation has to be set before its call.
        prompt.ExpectMessage(row.message);
        EXPECT_EQ(SelectCardUserOfCustomer(card, *one, memberops::kRebind, parts), row.rebindResult);
        prompt.ExpectMessage(row.message);
        // A discount can do without a card: the defect is told, the member is kept and `card`
        // stays null. The re-binding above needs the card itself and fails.
        EXPECT_TRUE(SelectCardUserOfCustomer(card, *one, memberops::kDiscount, parts));
        EXPECT_EQ(card, nullptr);
    }
    {
        // a lost default card with one usable other card gets that card without a choice
        state.Memos().Cards.SetLastMemberInputMedium(1);
        // The lost card 56 comes first and is the default. With 57 as the one usable card left
        // there is nothing to choose.
        auto lost = member({Card(56, 7, "初始化|启用|挂失"), Card(57)});
        // Compared with the count before the call, as the cancelled choice above has already
        // raised it.
        const int calls = cardChooser.Calls;
        EXPECT_TRUE(SelectCardUserOfCustomer(card, *lost, memberops::kDiscount, parts));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->CardUserNum, 57);
        EXPECT_EQ(cardChooser.Calls, calls);
    }
    {
        // Type 2 with a deadline of yesterday: the state is good, so the date alone makes the card
        // unusable.
        const json expired = Card(58, 3, "初始化|启用", 2, core::IncDay(now, -1));
        auto one = member({expired});
        prompt.ExpectMessage("当前消费卡用户已过有效期，不能继续使用！");
        EXPECT_TRUE(SelectCardUserOfCustomer(card, *one, memberops::kDiscount, parts));
        EXPECT_EQ(card, nullptr) << "the member is kept without card";
    }
    {
        // The centre sends dates as milliseconds since 1970, while the till counts days, with
        // 25569 being 1 January 1970. A value of 25570 would give 86400000, one day later.
        const long long yesterday = static_cast<long long>((core::IncDay(now, -1).Value() - 25569.0) * 86400000.0);
        auto ended = member({Card(59)}, {{"levelDeadline", {{"javaClass", "java.util.Date"}, {"time", yesterday}}}});
        prompt.ExpectMessage("当前会员用户已过有效期，不能继续使用！");
        // The card itself is good, yet the input ends: an expired member level refuses the member,
        // whereas an expired card just leaves the member without one.
        EXPECT_FALSE(SelectCardUserOfCustomer(card, *ended, memberops::kDiscount, parts));
    }
}

// Runs the whole input several times in a row. The memos left by one run decide the prefill of the
// next, so the order of the blocks matters.
TEST_F(MemberInputTest, InputVipCustomerRecordsTheMediumAndChecksTheSmsCode)
{
    Parameter().InputPhoneNeedSmsCheck = true;
    AddMember("13800000061", 6000000061LL, {Card(61)});
    std::vector<std::string> smsPhones;
    // The phone is stored before the size is compared, so the first check fails and the later ones
    // succeed.
    env.SmsCheck = [&](const std::string &phone) {
        smsPhones.push_back(phone);
        return smsPhones.size() > 1;
    };
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TCustomerDTO> member;
    auto byPhone = [](MemberInputModel &dialog) {
        dialog.SelectMedium(MM::Phone);
        dialog.SetEdit("13800000061");
        dialog.Ok();
    };
    // The member is found in both runs; the SMS check alone makes the first one fail.
    EXPECT_FALSE(InputVipCustomer(card, member, true, memberops::kPointExchange, env, byPhone));
    ASSERT_TRUE(InputVipCustomer(card, member, true, memberops::kPointExchange, env, byPhone));
    // Two entries: a failed check is not remembered as passed, and the second run asks again.
    EXPECT_EQ(smsPhones, (std::vector<std::string>{"13800000061", "13800000061"}));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserNum, 61);
    EXPECT_EQ(member->CustomerId, 6000000061LL);
    EXPECT_EQ(state.Memos().Cards.LastMemberInputMedium(), 1);
    EXPECT_EQ(state.Memos().Cards.LastMemberPhone(), "13800000061");
    // without checks no code is asked; a card number is remembered for the next prefill
    ASSERT_TRUE(InputVipCustomer(card, member, false, memberops::kDiscount, env, [](MemberInputModel &dialog) {
        dialog.SelectMedium(MM::CardNo);
        dialog.SetEdit("P61");
        dialog.Ok();
    }));
    // Still the two from before, as this input ran with its checks switched off.
    EXPECT_EQ(smsPhones.size(), 2u);
    EXPECT_EQ(state.Memos().Cards.LastMemberCardNo(), "P61");
    // Recording the card number clears the phone, so the next dialog has one thing to prefill.
    EXPECT_EQ(state.Memos().Cards.LastMemberPhone(), "");
    auto next = Dialog(memberops::kDiscount);
    EXPECT_EQ(next->Edit(), "P61");
    EXPECT_FALSE(InputVipCustomer(card, member, false, memberops::kDiscount, env,
                                  [](MemberInputModel &dialog) { dialog.Cancel(); }));
    // A cancel resets the medium, so a later card choice does not act on the input before it.
    EXPECT_EQ(state.Memos().Cards.LastMemberInputMedium(), -1);
}

// Nests two dialogs: the member input finds a card without phone, asks, and calls the hook, which
// opens the binding dialog. Its result decides whether the outer input succeeds.
TEST_F(MemberInputTest, AnUnboundCardIsBoundToAPhoneTypedTwice)
{
    // a card without member: no phone, the discount's level not -1
    AddMember("", 6000000071LL, {Card(71)});
    BindCustomerParts bind;
    bind.Prompt = &prompt;
    std::vector<std::string> smsPhones;
    // Would accept any code and records its calls, so the empty list later proves it was not used,
    // rather than used and passed.
    bind.SmsCheck = [&](const std::string &phone) {
        smsPhones.push_back(phone);
        return true;
    };
    struct Row
    {
        std::string phone;
        std::string repeat;
        const char *message;
    };
    // The third row repeats its phone correctly, so its ten digits are the reason for the refusal;
    // the fourth has two valid phones that differ.
    const std::vector<Row> refused = {
        {"", "13800000071", bindtexts::kNoPhone},
        {"13800000071", "", bindtexts::kNoPhone},
        {"1380000007", "1380000007", bindtexts::kBadPhone},
        {"13800000071", "13800000072", bindtexts::kDiffer},
    };
    int runs = 0;
    // Fills `bound` with the member after the binding; the outer input then continues with that
    // member.
    env.BindCustomerCard = [&](std::unique_ptr<model::TCustomerDTO> &bound, const model::TCardUser &card) {
        return BindCustomerCard(bound, card, bind, [&](BindCustomerCardModel &dialog) {
            ++runs;
            EXPECT_EQ(dialog.PrintedNum(), "P71");
            // All refusals happen in one dialog, which has to stay open after each for the next
            // row to be entered.
            for (const Row &row : refused) {
                dialog.SetText(BindCustomerCardModel::Field::Phone, row.phone);
                dialog.SetText(BindCustomerCardModel::Field::Repeat, row.repeat);
                prompt.ExpectMessage(row.message);
                dialog.Ok();
                EXPECT_EQ(dialog.State(), BindCustomerCardModel::Outcome::Open) << row.phone << "/" << row.repeat;
            }
            // Both fields are set anew, as the last refused row left two different phones in them.
            dialog.SetText(BindCustomerCardModel::Field::Phone, "13800000071");
            dialog.SetText(BindCustomerCardModel::Field::Repeat, "13800000071");
            dialog.Ok();
        });
    };
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TCustomerDTO> member;
    // Has to be expected before the input starts, because the question comes up inside it.
    prompt.ExpectConfirm("当前卡号没有绑定会员将无法录入，是否立即进行绑定？").Answer(true);
    ASSERT_TRUE(InputVipCustomer(card, member, false, memberops::kDiscount, env, [](MemberInputModel &dialog) {
        dialog.SelectMedium(MM::CardNo);
        dialog.SetEdit("P71");
        dialog.Ok();
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(smsPhones.empty()) << "no SMS without EnableCardSmsCheck";
    EXPECT_EQ(member->Phone, "13800000071");
    EXPECT_TRUE(member->JustBound) << "marked for the screens after the input";
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserNum, 71);
    const auto sent = server.JournalOf("CustomerRPC.bindPhone");
    // Also guards the next lines, which take the last entry of this list.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back().Params[0]["cardUserNum"], 71);
    EXPECT_EQ(sent.back().Params[0]["phone"], "13800000071");
    // The key is spelled like this in the request itself, so the check has to use the same
    // spelling.
    EXPECT_TRUE(sent.back().Params[0].contains("operater"));

    // refusing the binding ends the input
    AddMember("", 6000000072LL, {Card(72)});
    prompt.ExpectConfirm("当前卡号没有绑定会员将无法录入，是否立即进行绑定？").Answer(false);
    EXPECT_FALSE(InputVipCustomer(card, member, false, memberops::kDiscount, env, [](MemberInputModel &dialog) {
        dialog.SelectMedium(MM::CardNo);
        dialog.SetEdit("P72");
        dialog.Ok();
    }));
    // Unchanged: after a No the hook is not called at all.
    EXPECT_EQ(runs, 1);
}

// Three runs over two members: a first binding with SMS, a re-binding to the same phone, and a
// re-binding without SMS. `printed` decides which member comes in.
TEST_F(MemberInputTest, APhoneIsBoundToTheCardOfAMemberWithoutOne)
{
    Parameter().EnableCardSmsCheck = true;
    AddMember("", 6000000081LL, {Card(81)});
    AddMember("13800000082", 6000000082LL, {Card(82)});
    PhoneBindingParts parts;
    parts.Prompt = &prompt;
    // A fixed draw makes the code known, so the scripted answer "4711" can match it.
    parts.Sms.Draw = [] { return 4711; };
    std::string printed = "P81";
    // Plays the member dialog by reading the member of the card in `printed`. It captures that
    // variable by reference, so changing it later switches the member without building new parts.
    parts.InputMember = [&](std::unique_ptr<model::TCardUser> &card, std::unique_ptr<model::TCustomerDTO> &member) {
        state.Memos().Cards.SetLastMemberInputMedium(2);
        member = params::ReadMemberByCardNo(printed);
        // The member keeps owning the card that PeekCardUser shows, so a clone is handed out.
        // Clone gives a base pointer, which is released and cast to the card type; a member
        // without card gives null.
        card = member && member->PeekCardUser()
                   ? std::unique_ptr<model::TCardUser>(
                         static_cast<model::TCardUser *>(member->PeekCardUser()->Clone().release()))
                   : nullptr;
        return member != nullptr;
    };
    auto type = [](PhoneBindingModel &screen, const std::string &phone) {
        screen.SetText(PhoneBindingModel::Field::Phone, phone);
        screen.SetText(PhoneBindingModel::Field::Repeat, phone);
        screen.Ok();
    };
    // binding: no re-binding question, the code goes to the new phone and is typed back
    prompt.ExpectConfirm(phonebindtexts::kBindSms).Answer(true);
    // Prompts are scripted in the order they come: permission to send, the code, then the success
    // message.
    prompt.Expect(testsupport::PromptKind::InputNumberString, smstexts::kAsk).Answer("4711");
    prompt.ExpectMessage("会员卡[P81]绑定成功！");
    EXPECT_TRUE(ShowCustomerChangePhoneForm(parts, [&](PhoneBindingModel &screen) {
        EXPECT_TRUE(screen.Binding());
        type(screen, "13800000081");
    }));
    const json sent = Tenant().DataSet("smsCodes");
    // One code was sent, and it went to the new phone, since this member had none before.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["phone"], "13800000081");
    ASSERT_EQ(server.JournalOf("CustomerRPC.changeBind").size(), 1u);
    EXPECT_EQ(server.JournalOf("CustomerRPC.changeBind").back().Params[0]["phone"], "13800000081");
    // Reads the member anew from the centre, so the phone is shown to be stored and not just set
    // on the screen's copy.
    EXPECT_EQ(params::ReadMemberByCardNo("P81")->Phone, "13800000081");

    // re-binding to the current phone is refused before any SMS
    printed = "P82";
    // P82 already has a phone, so the question for re-binding comes before the screen.
    prompt.ExpectConfirm(phonebindtexts::kRebindAsk).Answer(true);
    prompt.ExpectMessage("手机号码不能跟原号码[13800000082]一致!");
    EXPECT_FALSE(ShowCustomerChangePhoneForm(parts, [&](PhoneBindingModel &screen) {
        EXPECT_FALSE(screen.Binding());
        type(screen, "13800000082");
        // The refused Ok() saved nothing, and the cancel ends the screen with a false result.
        screen.Cancel();
    }));
    // Still the single code of the first binding: the comparison with the old phone comes before
    // the sending.
    EXPECT_EQ(Tenant().DataSet("smsCodes").size(), 1u);

    // without the SMS setting the binding is saved at once
    Parameter().EnableCardSmsCheck = false;
    // The question for re-binding stays without the SMS setting; the permission to send and the
    // code drop out.
    prompt.ExpectConfirm(phonebindtexts::kRebindAsk).Answer(true);
    prompt.ExpectMessage("会员卡[P82]绑定成功！");
    EXPECT_TRUE(ShowCustomerChangePhoneForm(parts, [&](PhoneBindingModel &screen) { type(screen, "13900000082"); }));
    EXPECT_EQ(Tenant().DataSet("smsCodes").size(), 1u);
    // back() is the newest request; the first binding's request is in the same journal.
    EXPECT_EQ(server.JournalOf("CustomerRPC.changeBind").back().Params[0]["phone"], "13900000082");
}

// Starts with nothing due and then adds one reason after another to the same member and settings,
// so each step builds on the data set above it.
TEST_F(MemberInputTest, TheHintWindowShowsOnlyWhatIsDue)
{
    CustomerAnalysisParts parts;
    parts.Clock = [this] { return clock; };
    model::TPosCustomerAnalyse settings;
    bool haveSettings = true;
    // Gives out a fresh copy for each call and null when there are no settings. It refers to the
    // local variables, so changing `settings` further down takes effect at the next analysis.
    parts.ReadSettings = [&]() -> std::unique_ptr<model::TPosCustomerAnalyse> {
        if (!haveSettings)
            return nullptr;
        auto copy = std::make_unique<model::TPosCustomerAnalyse>();
        copy->Assign(&settings);
        return copy;
    };
    // Goes through the real RPC service to the tenant server, so the answer comes from the
    // "wecomCustomers" set under the customer id written as text.
    parts.CheckWecom = [this](const std::string &customerId) {
        const auto service = services::rpc::CoVipCustomerRpcService::Create(*callers);
        return params::QueryWecomMember(*service, "4020", customerId);
    };
    model::TCustomerDTO member;
    member.CustomerId = 6000000091LL;
    member.Birth = core::IncDay(now, 40 - 365 * 30);
    // Would confirm a window if one were opened, so the false result below means that none was.
    auto run = [](const CustomerAnalysisView &) { return true; };
    // A value from an earlier member, to show that the voice is cleared even if no window opens.
    std::string voice = "left over";
    // no settings, no labels, the birthday 40 days away, no paid levels: nothing at all
    haveSettings = false;
    EXPECT_FALSE(ShowCustomerAnalysis(voice, 1, member, parts, run));
    EXPECT_EQ(voice, "");

    // a paid-level tenant's member outside the enterprise group: its voice prompt and its hint
    haveSettings = true;
    settings.WecomGroupNotice = true;
    parts.PaidMemberTenant = true;
    // The entry has to be flagged for display as well as carry a text; the text becomes the hint
    // and the flag lets it show.
    Tenant().SetDataSet("wecomCustomers", {{"6000000091", {{"display", true}, {"errorMessage", hinttexts::kNotInGroup}}}});
    CustomerAnalysisDecision decision = AnalyseCustomer(member, 1, parts);
    EXPECT_TRUE(decision.ShowWindow);
    EXPECT_EQ(decision.VoiceFile, "JoinWeGroup.MP3");
    EXPECT_TRUE(decision.View.WecomVisible);
    EXPECT_EQ(decision.View.WecomText, std::string("温馨提示：") + hinttexts::kNotInGroup);
    // Member and settings are the same as before; without a level rank the centre is not asked,
    // and the voice prompt falls away.
    EXPECT_EQ(AnalyseCustomer(member, kNoLevelRank, parts).VoiceFile, "") << "no level, no question";

    // the centre's analysis: a long label text is cut to 35 characters, the labels to 80
    const std::string forty(40, 'L');
    Tenant().SetDataSet("customerAnalyses",
                        {{"6000000091",
                          {{"containLabels", forty}, {"consumeCount", 7}, {"avgPrice", 12.5},
                           {"customerProperties", std::string(90, 'P')}}}});
    settings.LabelNotice = true;
    // Noon today, in days: the whole number is the date and 0.5 half a day.
    member.LevelDeadline = core::DateOf(now) + 0.5;
    decision = AnalyseCustomer(member, 1, parts);
    ASSERT_TRUE(decision.ShowWindow);
    // The 35 characters include the prefix: "温馨提示：" has 5, which leaves 30 of the 40 letters
    // before the dots. Counting goes by characters, not bytes, as the Chinese ones take several
    // bytes.
    EXPECT_EQ(decision.View.Hint, "温馨提示：" + std::string(30, 'L') + "...");
    EXPECT_EQ(decision.View.ConsumeCount, "累计消费次数：7次");
    EXPECT_EQ(decision.View.AvgPrice, "客单价：12.50元");
    // Here the prefix does not count: 80 of the 90 letters remain behind it.
    EXPECT_EQ(decision.View.Labels, "该会员标签：" + std::string(80, 'P') + "...");
    EXPECT_EQ(decision.View.PaidState, "付费会员：未到期") << "a paid level ending today runs until midnight";
    member.LevelDeadline = core::IncDay(now, -1);
    // Compared with the line before, just the deadline changed, to a day earlier.
    EXPECT_EQ(AnalyseCustomer(member, 1, parts).View.PaidState, "付费会员：已过期");
}

// Four password changes in a row share one `parts`, which keeps the code sent last. Prompts, clock
// and typed passwords have to stay in step with these four calls.
TEST_F(MemberInputTest, PasswordChangesWithinTenMinutesShareOneSmsCode)
{
    Parameter().ChangePWNeedSmsCheck = true;
    CardPasswordParts parts;
    parts.Prompt = &prompt;
    int draws = 0;
    // The draw counts up, 4711 and then 4712, so the code that is accepted tells whether a new one
    // was drawn.
    parts.Sms.Draw = [&] { return 4711 + draws++; };
    parts.Sms.Clock = [this] { return clock; };
    // One entry per call of SetCardUserPassword: the first is empty and clears the password, the
    // other three set one.
    std::vector<std::string> typed = {"", "1234", "5678", "8888"};
    // Takes the next password off the list. A fifth call would find the list empty, and front()
    // would then be undefined, so a further change needs a further entry.
    parts.InputNewPassword = [&](std::string &password, const std::string &medium) {
        EXPECT_EQ(medium, "磁条卡");
        password = typed.front();
        typed.erase(typed.begin());
        return true;
    };
    model::TCardUser card;
    card.CardUserNum = 91;
    card.CardUserPhone = "13800000091";
    card.CardUserStorage = "磁条卡";
    auto ask = [&] { prompt.ExpectConfirm(passwordtexts::kSmsAsk).Answer(true); };
    prompt.ExpectConfirm(passwordtexts::kSmsAsk).Answer(true);
    prompt.Expect(testsupport::PromptKind::InputNumberString, smstexts::kAsk).Answer("4711");
    // An empty password is accepted and told as cleared, with a message of its own.
    prompt.ExpectMessage(passwordtexts::kCleared);
    EXPECT_TRUE(SetCardUserPassword(card, false, parts));
    EXPECT_EQ(card.CardUserPassword, "");

    // Five minutes later the code is still valid, so the till asks whether to send again. After
    // the No the old code 4711 is accepted.
    clock = core::IncMinute(clock, 5);
    ask();
    prompt.ExpectConfirm(smstexts::kResend).Answer(false);
    prompt.Expect(testsupport::PromptKind::InputNumberString, smstexts::kAsk).Answer("4711");
    prompt.ExpectMessage(passwordtexts::kSet);
    EXPECT_TRUE(SetCardUserPassword(card, false, parts));
    EXPECT_EQ(Tenant().DataSet("smsCodes").size(), 1u) << "the same code within ten minutes";

    model::TCardUser other;
    // Copies everything including the phone and then changes the number, so the card user alone is
    // what calls for a new code.
    other.Assign(&card);
    other.CardUserNum = 92;
    ask();
    // No question about sending again comes first, because the stored code belongs to the other
    // card user.
    prompt.Expect(testsupport::PromptKind::InputNumberString, smstexts::kAsk).Answer("4712");
    prompt.ExpectMessage(passwordtexts::kSet);
    EXPECT_TRUE(SetCardUserPassword(other, false, parts));
    EXPECT_EQ(Tenant().DataSet("smsCodes").size(), 2u) << "another card user draws a new code";

    // No question and no code are expected here: the password is changed at once, although the SMS
    // check is on.
    other.CardUserPhone = "1380000009"; // ten characters: no phone to send to
    prompt.ExpectMessage(passwordtexts::kSet);
    EXPECT_TRUE(SetCardUserPassword(other, false, parts));
    EXPECT_EQ(Tenant().DataSet("smsCodes").size(), 2u);

    struct Row
    {
        const char *medium;
        bool magnetic;
        bool without;
    };
    // The medium's text decides when there is one: "磁条卡" passes with the flag off and "IC卡" fails
    // with it on. The flag counts for an empty medium alone, as the last two rows show.
    for (const Row &row : std::vector<Row>{{"电子卡", false, true}, {"磁条卡", false, true}, {"IC卡", true, false},
                                           {"", true, true}, {"", false, false}})
        EXPECT_EQ(CanDebitWithoutIcCard(row.medium, row.magnetic), row.without) << row.medium << row.magnetic;
}

} // namespace
} // namespace cards
