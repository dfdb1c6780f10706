// The card programme's remote reads and the optional deposits through the real member-service
// and card clients against the tenant server on loopback: gift card types and the item scope
// of a gift card, the offers and the report of an applied offer, the cards of a phone and the
// choice among a member's cards.
#include "CardParamFakes.h"
#include "LoopbackCaller.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "params/members/CardItemScope.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/CardUserChoice.h"
#include "params/members/DepositPresents.h"
#include "params/members/RpcMemberCentre.h"
#include "services/rpc/CardRemoteRpcService.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

using nlohmann::json;

//! Picks the card at Pick, or cancels when Pick is negative; counts the dialogs.
class ScriptedChooser final : public ICardUserChooser
{
public:
    // Returns a pointer into the offered array, so it is valid as long as that array is. Pick has
    // to be below the number of cards, and null stands for a cancelled dialog.
    const model::TCardUser *Choose(const model::TCardUserArray &cards, const std::string &, bool) override
    {
        ++Shown;
        Offered = cards.Count();
        return Pick < 0 ? nullptr : cards.GetItems(Pick);
    }
    int Pick = 0;
    int Shown = 0;
    int Offered = 0;
};

// Builds a card as the server sends it. State 3 is a usable card and state 8 a recycled one, and
// the state name follows the code. The phone is the same for every card, which lets one phone
// look-up find several.
json Card(int num, const std::string &printed, int state = 3)
{
    return {{"cardUserNum", num},
            {"cardUserPrintedNum", printed},
            {"cardUserPhone", "13800001111"},
            {"state", {{"stateCode", state}, {"stateName", state == 8 ? "回收" : "初始化|启用"}}}};
}

// Puts the real clients between the tested functions and a tenant server on loopback, so a test
// can check the answers, the requests in the server's journal and the log lines.
class CardProgrammeCallTest : public TillTest
{
protected:
    CardProgrammeCallTest()
        : server(center)
    {
        // Port 0 lets the system pick a free port, so the caller can be created only after Start,
        // when Port() is known.
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        RegisterMemberCentre([this] { return CreateRpcMemberCentre(*callers); });
        RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        RegisterCardUserChooser(&chooser);
        Lend<services::ICardParameterService>(cards);
        cards.Crm = "{}";
        PutList(cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
    }
    // The registrations refer to the callers, the chooser and the card service of this fixture.
    // This body runs before the members are destroyed, so nothing registered outlives what it
    // points to.
    ~CardProgrammeCallTest() override
    {
        RegisterCardUserChooser(nullptr);
        RegisterCardRemoteService(nullptr);
        RegisterMemberCentre(nullptr);
        localdb::UnregisterLocalService<services::ICardParameterService>();
    }
    // The customer id is written as a 64-bit literal because 6000000001 does not fit in 32 bits.
    // The cards are wrapped in an object with a "list" field.
    void AddMember(json cardUsers)
    {
        server.Tenant("4020").AddMember(
            {{"phone", "13800001111"}, {"customerId", 6000000001LL}, {"cardUsers", {{"list", cardUsers}}}});
    }

    // Declared first among these members, so it is destroyed last, after the server, the callers
    // and the card service.
    testsupport::TScopedHost scopedHost{host};
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
    ScriptedChooser chooser;
    FakeCardParameters cards;
};

// Checks one order against several gift card types. The function returns whether the card may pay
// for the lines and collects the names of the refused ones.
TEST_F(CardProgrammeCallTest, GiftCardTypesAreReadOnceAndLimitTheItemsTheyPayFor)
{
    // One type per scope rule. G-ONLY deliberately has no item list, and G-ALL carries lists that
    // work as exceptions from "all items".
    server.Tenant("4020").SetDataSet(
        "giftCardTypes",
        json::array({{{"id", "G-ONLY"}, {"offlineItemScope", "ONLY_ITEM"}},
                     {{"id", "G-ALL"},
                      {"offlineItemScope", "ALL_ITEM"},
                      {"offlineItemNums", {{"list", {10}}}},
                      {"offlineItemGradeNums", {{"list", {"9000000001"}}}}},
                     {{"id", "G-CAT"},
                      {"offlineItemScope", "ONLY_CATEGORY"},
                      {"offlineCategoryCodes", {{"list", {"01"}}}}},
                     {{"id", "G-EXCEPT"},
                      {"offlineItemScope", "EXCEPT_CATEGORY"},
                      {"offlineCategoryCodes", {{"list", {"01"}}}}}}));
    // The order lines carry no category. The category rules get it from this catalogue by item
    // number: 10 is in 01 and 20 in 02.
    model::TPosItemArray catalogue;
    AddItem(catalogue, 10, "10")->ItemCategoryCode = "01";
    AddItem(catalogue, 20, "20")->ItemCategoryCode = "02";
    PutItems(catalogue);
    model::TPosOrder order;
    auto line = [&](int item, const char *name, std::int64_t grade) {
        model::TPosOrderDetail *l = order.GetPosOrderDetailArray()->Add();
        l->OrderDetailType = "商品项目";
        l->ItemNum = item;
        l->ItemGradeNum = grade;
        l->OrderDetailItem = name;
    };
    // Two lines share item 10 and differ in grade, which separates matching by item from matching
    // by grade.
    line(10, "苹果", 0);
    line(10, "苹果（大）", 9000000001LL);
    line(20, "梨", 9000000002LL);

    std::string names;
    EXPECT_TRUE(CheckGiftCardItemScope(order, "G-NONE", names)) << "unknown type";
    EXPECT_FALSE(CheckGiftCardItemScope(order, "G-ONLY", names));
    EXPECT_EQ(names, "苹果,苹果（大）,梨") << "an empty list refuses every item line";
    // The listed item 10 refuses the ungraded first line, and the listed grade 9000000001 refuses
    // the second. The third, item 20 with grade 9000000002, is in neither list and passes.
    EXPECT_FALSE(CheckGiftCardItemScope(order, "G-ALL", names));
    EXPECT_EQ(names, "苹果,苹果（大）") << "the graded line by its grade only";
    // ONLY_CATEGORY with 01 refuses the pear from 02, and EXCEPT_CATEGORY with 01 refuses the two
    // apple lines. The names are replaced on each refusal, not appended.
    EXPECT_FALSE(CheckGiftCardItemScope(order, "G-CAT", names));
    EXPECT_EQ(names, "梨");
    EXPECT_FALSE(CheckGiftCardItemScope(order, "G-EXCEPT", names));
    EXPECT_EQ(names, "苹果,苹果（大）");
    // The grade arrives as a string in the JSON and must come out as a 64-bit number without
    // losing digits.
    EXPECT_EQ(FindGiftCardType("G-ALL")->PeekPosItemGrades()->GetItems(0)->ItemGradeNum, 9000000001LL);
    EXPECT_EQ(server.JournalOf("GiftCardTypeRPC.find").size(), 1u) << "cached after the first read";

    // Without dropping the entry the planned fault would never be met, because the types would
    // come from the cache.
    host.RemoveCache(cachekey::GiftCardTypes);
    server.PlanFault("GiftCardTypeRPC.find", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "礼品卡服务不可用"});
    // This getter lets the error through to its caller, with the code in front of the server's
    // text, instead of answering an empty list.
    try {
        GetGiftCardTypes();
        FAIL() << "no error raised";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "500 : 礼品卡服务不可用");
    }
}

// Follows an offer from the query through the match to the report of the applied deposit.
TEST_F(CardProgrammeCallTest, OptionalDepositsAreOfferedAndTheAppliedOneReported)
{
    // No offer gives an empty list, not null, so Count can be asked directly.
    EXPECT_EQ(RemoteGetOptionalDeposits("4020", 5, 88, 200, 1, "6000000001")->Count(), 0) << "no offer";
    server.Tenant("4020").SetDataSet("optionalDeposit",
                                     {{"customerActionId", "A7"},
                                      {"money", 100},
                                      {"rightMoney", 300},
                                      {"enableGiftMoney", true},
                                      {"giftMoney", 10},
                                      {"paymentTypes", {{"list", {"现金", "在线支付"}}}},
                                      {"couponDetails", {{"list", json::array({{{"couponName", "满减券"}, {"couponId", 3}}})}}},
                                      {"lottery", {{"id", "L1"}, {"name", "抽奖"}}}});
    auto offers = RemoteGetOptionalDeposits("4020", 5, 88, 200, 1, "6000000001");
    // Compares the complete parameters, so an extra or missing field fails too. The order of the
    // keys does not matter to the JSON comparison.
    EXPECT_EQ(server.JournalOf("CustomerActionRPC.optionalDepositGet").back().Params,
              json::parse(R"([{"cardUserNum":88,"cardType":1,"customerId":"6000000001","money":200.0,"storeId":5}])"));
    ASSERT_EQ(offers->Count(), 1);
    const model::TOptionalDepositDTO &offer = *offers->GetItems(0);
    // The list of payment types is flattened into one comma-separated string.
    EXPECT_EQ(offer.PaymentTypes, "现金,在线支付");
    EXPECT_TRUE(offer.HasCoupons);
    EXPECT_EQ(offer.PeekLottery()->Name, "抽奖");

    model::TOptionalDepositDTO *chosen = nullptr;
    bool mustChoose = false;
    // The deposit of 200 reaches the offer's 100. The payment type passed is 线上结算, which is not
    // written that way in the offer's list, and still it matches. The chosen offer is a raw
    // pointer filled from offers, so offers must stay alive while it is used.
    ASSERT_TRUE(MatchOptionalDeposit(*offers, "线上结算", chosen, mustChoose, 200));
    auto apply = BuildOptionalDepositApply(*chosen);
    // The report joins two sources: the offer gives the gift money and coupons, and the deposit
    // gives the card number and its own bill number, sent as refBillNo.
    model::TCardDeposit deposit;
    deposit.DepositCustNum = 88;
    deposit.CustomerId = "6000000001";
    deposit.DepositFid = "D0001";
    deposit.DepositCash = 200;
    RemoteApplyOptionalDeposit(*apply, deposit);
    const auto sent = server.JournalOf("CustomerActionRPC.applyOptionalDeposit");
    ASSERT_EQ(sent.size(), 1u);
    const json &applied = sent.back().Params.at(0);
    EXPECT_EQ(applied.at("javaClass"), "com.tarvik.module.activity.dto.ApplyOptionalDepositDTO");
    // The branch goes out as a string here, while the query above sent it as a number.
    EXPECT_EQ(applied.at("storeId"), "5");
    EXPECT_EQ(applied.at("cardUserNum"), 88);
    EXPECT_EQ(applied.at("refBillNo"), "D0001");
    // This is the offer's giftMoney of 10, not its rightMoney of 300.
    EXPECT_EQ(applied.at("presentMoney"), 10.0);
    EXPECT_EQ(applied.at("couponList").at("list").at(0).at("couponName"), "满减券");
    // The offer did name a lottery, but the field is left out of the report altogether rather than
    // sent as null.
    EXPECT_FALSE(applied.contains("lottery")) << "no lottery gift";

    // A member centre that fails: the client logs it, the deposit goes on.
    server.PlanFault("CustomerActionRPC.applyOptionalDeposit",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "活动已结束"});
    // The deposit has already been made at this point, so a failed report must not raise. The
    // request did reach the server, which is why the journal holds two.
    EXPECT_NO_THROW(RemoteApplyOptionalDeposit(*apply, deposit));
    EXPECT_EQ(server.JournalOf("CustomerActionRPC.applyOptionalDeposit").size(), 2u);
    // Without a member-centre client at all the report is logged here and dropped.
    RegisterMemberCentre(nullptr);
    EXPECT_NO_THROW(RemoteApplyOptionalDeposit(*apply, deposit));
    EXPECT_EQ(log.Count("ERROR", "CustomerActionRPC.applyOptionalDeposit RPC ERROR：IMemberCentre接口尚未实现！"), 1);
}

// Recycled cards are removed before the cards are counted, so they neither win nor cause a dialog.
TEST_F(CardProgrammeCallTest, APhonesCardsWithoutTheRecycledOnes)
{
    EXPECT_EQ(SelectCardUserByPhone("13800001111"), nullptr) << "no card";
    // The log hides the middle of the phone: the first four and the last four digits stay, which
    // turns the eleven digits into 1380***1111. Start and finish are logged even when no card is
    // found.
    EXPECT_EQ(log.Count("INFO", "开始RPC远程按手机号码查询会员1380***1111"), 1);
    EXPECT_EQ(log.Count("INFO", "完成RPC远程按手机号码查询会员1380***1111"), 1);

    // Three cards, two of them in state 8, leave P3 as the single choice.
    AddMember(json::array({Card(1, "P1", 8), Card(2, "P2", 8), Card(3, "P3")}));
    auto one = SelectCardUserByPhone("13800001111");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->CardUserPrintedNum, "P3");
    EXPECT_EQ(chooser.Shown, 0) << "one card left: no dialog";

    std::unique_ptr<model::TCardUser> card;
    EXPECT_TRUE(SelectMemberCardUser("13800001111", card, "消费", prompt));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserNum, 3);
    EXPECT_EQ(chooser.Shown, 0);

    // A phone without a member raises this message box and the function returns false, whereas
    // SelectCardUserByPhone answered null above.
    prompt.ExpectMessage("未查询到有效会员！");
    EXPECT_FALSE(SelectMemberCardUser("13900000000", card, "消费", prompt));
}

TEST_F(CardProgrammeCallTest, APhoneLookUpEndsWithOnePassOfTheMessageLoopEvenWhenItFails)
{
    int passes = 0;
    // The callback runs after the finish line is written but before passes is increased, hence
    // passes + 1: on the first run passes is 0 and one line is expected.
    RegisterCardRemoteMessagePump([&] {
        EXPECT_EQ(log.Count("INFO", "完成RPC远程按手机号码查询会员1380***1111"), passes + 1)
            << "after the finish line";
        ++passes;
    });
    AddMember(json::array({Card(3, "P3")}));
    EXPECT_EQ(RemoteFindCardUsersByPhone("13800001111")->Count(), 1);
    EXPECT_EQ(passes, 1);

    // The fault is used up by one call, so the look-up further down works again without any reset.
    server.PlanFault("CardJsonRPC.findCardsByPhoneV2",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "卡服务不可用"});
    EXPECT_THROW(RemoteFindCardUsersByPhone("13800001111"), std::exception);
    EXPECT_EQ(passes, 2) << "the failed look-up too";

    // The callback captures locals of this test by reference, so it has to be withdrawn before the
    // test ends. Afterwards look-ups still work, without a pass.
    RegisterCardRemoteMessagePump(nullptr);
    EXPECT_EQ(RemoteFindCardUsersByPhone("13800001111")->Count(), 1);
    EXPECT_EQ(passes, 2) << "withdrawn";
}

// With two usable cards it is the operation text that decides whether the user is asked.
TEST_F(CardProgrammeCallTest, SeveralCardsOfAMemberAreChosenUnlessTheOperationTakesTheFirst)
{
    AddMember(json::array({Card(1, "P1"), Card(2, "P2")}));
    std::unique_ptr<model::TCardUser> card;
    // 会员卡读券 takes the first card without a dialog.
    EXPECT_TRUE(SelectMemberCardUser("13800001111", card, "会员卡读券", prompt));
    EXPECT_EQ(card->CardUserNum, 1);
    EXPECT_EQ(chooser.Shown, 0);

    chooser.Pick = 1;
    EXPECT_TRUE(SelectMemberCardUser("13800001111", card, "消费", prompt));
    EXPECT_EQ(card->CardUserNum, 2);
    EXPECT_EQ(chooser.Offered, 2);
    // A cancelled dialog is reported as false here and as null by SelectCardUserByPhone. Together
    // with the pick above that makes three dialogs.
    chooser.Pick = -1;
    EXPECT_FALSE(SelectMemberCardUser("13800001111", card, "消费", prompt)) << "cancelled";
    EXPECT_EQ(SelectCardUserByPhone("13800001111"), nullptr);
    EXPECT_EQ(chooser.Shown, 3);
}


//! A card of no member, kept in the data set the tenant server reads cards from.
json LooseCard(int num, const std::string &printed, const std::string &storage, const std::string &physical,
               int state = 3)
{
    json card = Card(num, printed, state);
    card["cardUserStorage"] = storage;
    card["cardUserPhysicalNum"] = physical;
    return card;
}

TEST_F(CardProgrammeCallTest, CardsByPrintedNumberTellSeveralApartAndNeverCountRecycledOnes)
{
    // P7 has two usable cards of different storage, P8 a recycled card and a usable one whose
    // physical number equals the printed one, and P9 a single IC card.
    server.Tenant("4020").SetDataSet("cardUsers", json::array({LooseCard(1, "P7", "电子卡", "PH1"),
                                                                LooseCard(2, "P7", "IC卡", "PH2"),
                                                                LooseCard(3, "P8", "电子卡", "PH3", 8),
                                                                LooseCard(4, "P8", "电子卡", "P8"),
                                                                LooseCard(5, "P9", "IC卡", "PH5")}));
    // Returns the text of the raised error, or an empty string when nothing is raised, so
    // comparing with an expected text also proves that the call did raise.
    auto message = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string several = "相同表面卡号存在多张会员卡，请先核实！";

    // The second argument decides what happens with several hits: with "1" they are an error, with
    // an empty text the first card is taken.
    EXPECT_EQ(message([] { FindCardUserByPrintedNum("P7", "1"); }), several);
    EXPECT_EQ(FindCardUserByPrintedNum("P7", "")->CardUserNum, 1) << "the first of several";
    // P8 has two records, but the recycled one is dropped before counting, so even "1" raises no
    // error.
    EXPECT_EQ(FindCardUserByPrintedNum("P8", "1")->CardUserNum, 4) << "the recycled card does not count";
    EXPECT_EQ(FindCardUserByPrintedNum("P0", "1"), nullptr);
    EXPECT_EQ(FindCardUserByPrintedNumPhysical("P7", "PH2")->CardUserNum, 2);
    EXPECT_EQ(FindCardUserByPrintedNumPhysical("P8", "PH3"), nullptr) << "recycled";

    // A physical number picks one of several cards with the same printed number: PH1 leads to card
    // 1, where P7 with "1" and no physical number is refused as ambiguous.
    EXPECT_EQ(ReadCardUserByPrintedNum("P7", "PH1", "")->CardUserNum, 1);
    EXPECT_EQ(ReadCardUserByPrintedNum("P8", "", "")->CardUserNum, 4);
    EXPECT_EQ(ReadCardUserByPrintedNum("P8", "OTHER", "")->CardUserNum, 4)
        << "a card whose physical number is its printed number counts";
    EXPECT_EQ(message([] { ReadCardUserByPrintedNum("P7", "", "1"); }), several);
    // The same IC card is accepted for one operation and refused for 卡查询, which takes electronic
    // cards.
    EXPECT_EQ(ReadCardUserByPrintedNum("P9", "", "挂单重新读取卡")->CardUserNum, 5);
    EXPECT_EQ(message([] { ReadCardUserByPrintedNum("P9", "", "卡查询"); }), "卡[P9]非电子卡，查询无效！");
    // PH9 matches neither the card's physical number PH5 nor its printed number P9, so the card is
    // taken to have been replaced. The read with OTHER passed because P8 is also that card's
    // physical number.
    EXPECT_EQ(message([] { ReadCardUserByPrintedNum("P9", "PH9", ""); }),
              "卡[P9]物理卡号校验失败，可能已换新卡，建议回收此卡！");
    EXPECT_EQ(ReadCardUserByPrintedNum("P0", "", "1"), nullptr);
    // The calls that raised must have written their finish line too, or the two counts would
    // differ. Numbers as short as P7 appear as stars throughout.
    EXPECT_EQ(log.Count("INFO", "开始CRM-RPC远程按卡号查询会员**"), log.Count("INFO", "完成CRM-RPC远程按卡号查询会员**"));
    EXPECT_EQ(log.Count("INFO", "物理卡号[PH9]"), 0) << "log lines keep the last four characters only";
}

// The kept copy lives outside the fixture and is shared through free functions, so what one test
// reads could still be there in another.
TEST_F(CardProgrammeCallTest, TheCachedCardUserIsReadOnceUntilItIsDropped)
{
    server.Tenant("4020").SetDataSet("cardUsers", json::array({LooseCard(21, "P21", "电子卡", "")}));
    // Starts from an empty copy; otherwise a card left by an earlier test could change the number
    // of requests counted below.
    DropMemcacheCardUser();
    ASSERT_NE(RemoteReadMemcacheCardUser(21), nullptr);
    ASSERT_NE(RemoteReadMemcacheCardUser(21), nullptr);
    EXPECT_EQ(server.JournalOf("CardJsonRPC.readCardInMemcache").size(), 1u);
    DropMemcacheCardUser();
    ASSERT_NE(RemoteReadMemcacheCardUser(21), nullptr);
    EXPECT_EQ(server.JournalOf("CardJsonRPC.readCardInMemcache").size(), 2u);

    server.PlanFault("CardJsonRPC.readCardInMemcache",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "缓存不可用"});
    // Asks for card 22 because 21 would be answered from the kept copy and the fault would not be
    // reached. The error is logged and the answer is null.
    EXPECT_EQ(RemoteReadMemcacheCardUser(22), nullptr) << "never raises";
    EXPECT_EQ(log.Count("ERROR", "GetMemcacheCardUser错误"), 1);
    // Four reads so far but three finish lines: the second read of 21 came from the kept copy and
    // logged nothing. The failed read did log its finish.
    EXPECT_EQ(log.Count("INFO", "完成读取缓存会员卡"), 3);
    EXPECT_EQ(RemoteReadMemcacheCardUser(21)->CardUserNum, 21) << "the kept copy survives a failed read";

    // This read takes the operation as a text for the log line. A card the server does not know
    // gives null.
    const auto card = RemoteReadCardUser(21, "消费");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserPrintedNum, "P21");
    EXPECT_EQ(RemoteReadCardUser(99, ""), nullptr);
    EXPECT_EQ(log.Count("INFO", "完成RPC远程读取会员卡21 消费"), 1);
}

TEST_F(CardProgrammeCallTest, TheServersCheckOfACardPassesExactlyWhenItAnswersNothing)
{
    // P31 has no entry, P32 a refusal text and P33 two blanks, which covers no answer, a real
    // refusal and a blank one.
    server.Tenant("4020").SetDataSet("cardCheckRefusals", {{"P32", "该卡已在其他门店冻结"}, {"P33", "  "}});
    model::TCardUser card;
    card.SystemBookCode = "4020";
    card.CardUserPrintedNum = "P31";
    EXPECT_TRUE(RemoteCheckCardUser(card)->CheckResult);
    card.CardUserPrintedNum = "P32";
    const auto refused = RemoteCheckCardUser(card);
    EXPECT_FALSE(refused->CheckResult);
    EXPECT_EQ(refused->CheckMsg, "该卡已在其他门店冻结");
    // A refusal is not marked as a warning as well: the two flags are set independently.
    EXPECT_FALSE(refused->Warnning);
    card.CardUserPrintedNum = "P33";
    EXPECT_TRUE(RemoteCheckCardUser(card)->CheckResult) << "a blank answer passes";
    EXPECT_EQ(log.Count("INFO", "完成RPC远程校验会员***"), 3) << "each check logged once";
    EXPECT_EQ(log.Count("INFO", "P32"), 0) << "a printed number keeps only its last four in the log";
}

TEST(CardUserTextsTest, AQuoteOrABarInACardUsersTextsIsFoundInTheirOrder)
{
    // A card with empty texts passes.
    model::TCardUser card;
    std::string found;
    EXPECT_TRUE(CheckCardUserTextChars(card, found));
    card.CardUserMemo = "a\"b";
    card.CardUserFirm = "x|y";
    // The memo holds a double quote and the firm a bar, and the bar is reported. The order of the
    // characters decides, not the order of the fields, and one character is reported at a time.
    EXPECT_FALSE(CheckCardUserTextChars(card, found));
    EXPECT_EQ(found, "|") << "the bar is looked for before the double quote";
    // The single quote comes before both others, so it replaces the bar as the answer although the
    // other two are still in the card.
    card.CardUserEmail = "o'k";
    EXPECT_FALSE(CheckCardUserTextChars(card, found));
    EXPECT_EQ(found, "'");
}

TEST(CardRecordOrderTest, RecordsSortByTheirDate)
{
    model::TCardConsume early;
    model::TCardConsume late;
    // Both dates fall on day 45000 and differ in the fraction alone, 0.25 against 0.5, so the time
    // of day has to take part in the comparison.
    early.ConsumeDate = core::TDateTime(45000.25);
    late.ConsumeDate = core::TDateTime(45000.5);
    EXPECT_EQ(CompareCardConsumeByDate(early, late), -1);
    EXPECT_EQ(CompareCardConsumeByDate(late, early), 1);
    EXPECT_EQ(CompareCardConsumeByDate(late, late), 0);
    model::TCardUserLog a;
    model::TCardUserLog b;
    // The other log keeps its default time, which sorts before 1.0.
    b.CardUserLogTime = core::TDateTime(1.0);
    EXPECT_EQ(CompareCardUserLogByTime(a, b), -1);
}

} // namespace
} // namespace params::testing
