// The card routines and the read-back retry of stored-value saves through the real member and
// card clients against the tenant server's card ledger on loopback: the routines' start and
// finish lines (card numbers shown by their last four characters), the copy-back of a deposit,
// the cached card user dropped after a replacement, and a deposit whose reply is lost before
// or after the centre booked it.
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "fakecenter/tenant/CardLedger.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardRemote.h"
#include "params/members/StoredValueSave.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/PointJobs.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace params::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// Ten characters, so the masked form in the log is six stars and 3456. The tests search the joined
// log for this whole value to prove that no line leaks it.
constexpr const char *kPrinted = "8800123456";

// Runs the card routines against a fake centre on loopback. The constructor registers factories
// for the member and card clients and books card 17 with 100.00. Tests then plan faults on the
// server, call a routine and compare the journal, the balance and the log lines.
class CardRemoteCallTest : public TillTest
{
protected:
    CardRemoteCallTest()
        : server(center)
    {
        // The centre must be listening before the callers are built, because Port() is read once
        // here and handed to them.
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        // The factory holds this fixture and reads callers each time it runs, so it must be
        // unregistered before the fixture's members go.
        RegisterCardMemberService([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
        RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        fakecenter::cards::AddCard(tenant(),
                                   {{"cardUserNum", 17}, {"cardUserPrintedNum", kPrinted}, {"cardUserPhone", "13800001111"}},
                                   100.0);
        // The kept card user lives outside the fixture. A copy left by an earlier test would
        // answer a read that this test expects to reach the centre, so it is dropped at both ends.
        DropMemcacheCardUser();
    }
    ~CardRemoteCallTest() override
    {
        DropMemcacheCardUser();
        // Passing nullptr withdraws the factories while callers, server and center still exist.
        // The destructor body runs before the members are destroyed, so no registered lambda
        // outlives what it captured.
        RegisterCardRemoteService(nullptr);
        RegisterCardMemberService(nullptr);
    }
    // The same book code that NewDeposit writes and that the read-backs ask for. With another code
    // the card and its deposits would be looked for in a different tenant.
    fakecenter::TenantState &tenant() { return server.Tenant("4020"); }
    // Counts what reached the server by its journal, calls answered with a planned fault included.
    // Three posts that each get a 502 therefore count as three.
    std::size_t Calls(const std::string &method) const { return server.JournalOf(method).size(); }
    double Balance() { return fakecenter::cards::Balance(tenant(), 17); }
    std::string AllLines() const
    {
        std::string all;
        for (const std::string &line : log.Lines)
            all += line + "\n";
        return all;
    }
    // Cuts off the client side only, by pointing its settings at another port. The fake centre
    // keeps running, so its balance and journal can still be read afterwards. Nothing restores the
    // port, so a test does this last.
    void CloseCentre()
    {
        callers->caller.Update([](services::TJsonCallerSettings &s) { s.Port = 1; });
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
};

// DepositDate is left unset on purpose of the date check: a value found there after a save can
// only have come from the call. The other fields are fixed, so two deposits differ just by number
// and money.
std::unique_ptr<model::TCardDeposit> NewDeposit(const char *fid, double money)
{
    auto made = std::make_unique<model::TCardDeposit>();
    model::TCardDeposit &deposit = *made;
    deposit.DepositFid = fid;
    deposit.SystemBookCode = "4020";
    deposit.BranchNum = 5;
    deposit.DepositCustNum = 17;
    deposit.DepositPrintedNum = kPrinted;
    deposit.DepositMoney = money;
    deposit.ShiftTableBizday = "20260302";
    deposit.ShiftTableNum = 1;
    deposit.CardUserPhone = "13800001111";
    deposit.DepositPresentBalance = 8;
    return made;
}

TEST_F(CardRemoteCallTest, ADepositTakesTheCentresDateAndANullReplyAsksForARetry)
{
    const auto firstDeposit = NewDeposit("A1", 50);
    model::TCardDeposit &deposit = *firstDeposit;
    // RemoteCardDeposit both returns the saved record and writes into its argument, which is why
    // deposit is not const here.
    const auto saved = RemoteCardDeposit(deposit);
    ASSERT_NE(saved, nullptr);
    EXPECT_DOUBLE_EQ(saved->DepositBalance, 100) << "the balance before the deposit";
    EXPECT_EQ(saved->CardUserPhone, "13800001111") << "copied from the input";
    EXPECT_DOUBLE_EQ(saved->DepositPresentBalance, 8);
    EXPECT_NE(deposit.DepositDate.Value(), 0) << "the centre's date copied back";
    EXPECT_DOUBLE_EQ(deposit.DepositDate.Value(), saved->DepositDate.Value());
    EXPECT_EQ(log.Count("INFO", "开始Corvid远程卡存款******3456"), 1);
    EXPECT_EQ(log.Count("INFO", "完成Corvid远程卡存款******3456"), 1);

    // This fault answers without a deposit and, having no AfterEffect, books nothing. The 5.00 of
    // A2 is therefore missing from the balance checked at the end.
    server.PlanFault("CardRPC.deposit", {TenantFault::Kind::ResultCode, 0, ""});
    const auto second = NewDeposit("A2", 5);
    try {
        RemoteCardDeposit(*second);
        ADD_FAILURE() << "a reply without a deposit was taken";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "卡存款保存失败，请重试！！！");
    }
    EXPECT_EQ(log.Count("ERROR", "原因返回card_deposit 为空，远程卡存款失败卡号[******3456],存款单据号[A2]"), 1);
    // The text is searched without a card number, so it counts the finish lines of A1 and A2
    // together.
    EXPECT_EQ(log.Count("INFO", "完成Corvid远程卡存款"), 2) << "the finish line also after the failure";

    model::TCardConsume consume;
    consume.ConsumeFid = "C1";
    consume.ConsumeCustNum = 17;
    consume.ConsumeMoney = 20;
    consume.ConsumePrintedNum = kPrinted;
    consume.ConsumeUuid = "U1";
    // The first consume meets the fault and throws. RemoteSaveCardConsume then sends the same
    // record, and only that one is booked.
    server.PlanFault("CardRPC.consume", {TenantFault::Kind::ResultCode, 0, ""});
    EXPECT_THROW(RemoteCardConsume(consume), std::exception);
    const auto paid = RemoteSaveCardConsume(consume);
    ASSERT_NE(paid, nullptr);
    EXPECT_EQ(paid->ConsumeUuid, "U1");
    // 100 at the start, plus 50 for A1, minus 20 for C1 gives 130. A booked A2 would have made it
    // 135, and a consume booked twice 110.
    EXPECT_DOUBLE_EQ(Balance(), 130);
    EXPECT_THAT(AllLines(), Not(HasSubstr(kPrinted)));
}

TEST_F(CardRemoteCallTest, TheRoutinesWriteTheirFinishLinesAlsoWhenTheCallFailed)
{
    // An empty password means the password is cleared. The start line is worded as a change either
    // way; only the finish line tells a clearing from a change.
    RemoteChangeCardPassword(17, "", 5, "张三");
    EXPECT_EQ(log.Count("INFO", "开始Corvid修改卡密码17"), 1);
    EXPECT_EQ(log.Count("INFO", "完成Corvid清空卡密码17"), 1);
    server.PlanFault("CardRPC.changePasswd", {TenantFault::Kind::ErrorWithCode, 500, "拒绝"});
    EXPECT_THROW(RemoteChangeCardPassword(17, "", 5, "张三"), std::exception);
    // The second finish line comes from the call that threw, so the line is written on the way out
    // whatever the result was.
    EXPECT_EQ(log.Count("INFO", "完成Corvid清空卡密码17"), 2);
    RemoteChangeCardPassword(17, "1234", 5, "张三");
    EXPECT_EQ(log.Count("INFO", "完成Corvid修改卡密码17"), 1);

    tenant().SetDataSet("cardLossDays", 15);
    EXPECT_EQ(RemoteGetCardLossDays(17), 15);
    EXPECT_EQ(log.Count("INFO", "完成Corvid读取挂失天数[17][15]"), 1);
    server.PlanFault("CardRPC.getCardLossDay", {TenantFault::Kind::ErrorWithCode, 500, "拒绝"});
    EXPECT_THROW(RemoteGetCardLossDays(17), std::exception);
    // The finish line of a failed read shows -1, which keeps it apart from a real count such as
    // the 15 above.
    EXPECT_EQ(log.Count("INFO", "完成Corvid读取挂失天数[17][-1]"), 1);

    model::TCardUser card;
    card.CardUserPrintedNum = "8800777777";
    // Unlike a deposit, an initialisation answered without a record gives back nullptr instead of
    // throwing, so a caller has to test the result.
    server.PlanFault("CardRPC.batchInit", {TenantFault::Kind::ResultCode, 0, ""});
    EXPECT_EQ(RemoteInitCard(card), nullptr) << "an empty array";
    const auto initialised = RemoteInitCard(card);
    ASSERT_NE(initialised, nullptr);
    EXPECT_EQ(initialised->CardUserPrintedNum, "8800777777");
    EXPECT_EQ(log.Count("INFO", "完成Corvid初始化会员卡******7777"), 2);

    std::string printed;
    RemoteGeneratePrintedNum(printed);
    ASSERT_FALSE(printed.empty());
    // The six stars replace the first six characters and substr(6) supplies the rest. This fits
    // the mask of the last four only when the generated number has ten characters.
    EXPECT_EQ(log.Count("INFO", "完成Corvid获取卡号：******" + printed.substr(6)), 1);
    EXPECT_THAT(AllLines(), Not(HasSubstr(printed)));
}

TEST_F(CardRemoteCallTest, AReplacementOrALossDropsTheCachedCardUser)
{
    model::TCardUser cached;
    cached.CardUserNum = 17;
    // Puts a copy in place by hand, so the read that follows can be answered without a call to the
    // centre.
    KeepMemcacheCardUser(cached);
    EXPECT_NE(RemoteReadMemcacheCardUser(17), nullptr);
    EXPECT_EQ(Calls("CardJsonRPC.readCardInMemcache"), 0u) << "the kept copy";

    model::TReplaceCard replace;
    replace.ReplaceCardFid = "R1";
    replace.ReplaceCardCustNum = 17;
    replace.ReplaceCardOldPrintedNum = kPrinted;
    replace.ReplaceCardNewPrintedNum = "8800654321";
    ASSERT_NE(RemoteReplaceCard(replace), nullptr);
    // The start line of a replacement shows the old card's ending, 3456, not the 4321 of the new
    // one.
    EXPECT_EQ(log.Count("INFO", "开始Corvid换卡******3456"), 1);
    RemoteReadMemcacheCardUser(17);
    EXPECT_EQ(Calls("CardJsonRPC.readCardInMemcache"), 1u) << "asked again after the replacement";

    // The card user is kept again so that the loss has something to drop. Without this step the
    // null check below would not show that the loss did it.
    KeepMemcacheCardUser(cached);
    model::TCardLoss loss;
    loss.CardLossFid = "L1";
    loss.CardUserNum = 17;
    loss.CardLossPrintedNum = "8800654321";
    ASSERT_NE(RemoteCardLoss(loss), nullptr);
    // Looks at the kept copy alone and asks nobody, whereas RemoteReadMemcacheCardUser would fetch
    // a new one and hide the drop.
    EXPECT_EQ(CachedMemcacheCardUser(17), nullptr);
    EXPECT_EQ(RemoteFindCardLosses(17)->Count(), 1);
    EXPECT_EQ(RemoteFindReplaceCards(17)->Count(), 1);
    // No deposit was made for this card, and the answer is an empty list, not a null pointer.
    EXPECT_EQ(RemoteFindCardDeposits(17)->Count(), 0);
}

TEST_F(CardRemoteCallTest, AGiftCardsLockIsReadByItsCardId)
{
    // the payment names the card by its id; its printed number is no code the centre reads by
    tenant().SetDataSet("giftCards", json::array({{{"cardId", "77"}, {"code", "331200000077"},
                                                   {"cardPrintedNum", "GP77"}, {"cardLocked", true}},
                                                  {{"cardId", "78"}, {"code", "331200000078"},
                                                   {"cardPrintedNum", "GP78"}, {"cardLocked", false}}}));
    // Only a record that says it is locked makes the check answer false. An unknown card and an
    // unreachable centre both count as unlocked. The closed case stands last because CloseCentre
    // is not undone between rounds.
    const struct
    {
        const char *what;
        std::int32_t id;
        bool closed;
        bool unlocked;
    } cases[] = {
        {"a locked card", 77, false, false},
        {"an unlocked card", 78, false, true},
        {"a card the centre does not know", 99, false, true},
        {"a centre that cannot be reached", 77, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.closed)
            CloseCentre();
        model::TPayment payment;
        payment.PaymentPayBy = "礼品卡";
        payment.PaymentCustNum = c.id;
        // For card 77 this gives GP77, the printed number in the data set. A lookup that used the
        // bill number would send that text, and the parameter check at the end would catch it.
        payment.PaymentBillNo = "GP" + std::to_string(c.id);
        EXPECT_EQ(params::IsGiftCardUnlocked(payment), c.unlocked);
    }
    const auto sent = server.JournalOf("CustomerRPC.readSimpleGiftCardById");
    ASSERT_FALSE(sent.empty());
    // The first journal entry belongs to the first case. A quoted "77" would fail here, although
    // the data set itself stores the id as text.
    EXPECT_EQ(sent.front().ParamsText, "[77]") << "the card id, as an integer";
}

TEST_F(CardRemoteCallTest, APrefetchedPointBalanceIsTakenOnceWithoutACall)
{
    // The prefetched 88 and the centre's 12 below differ, so each result tells which source
    // answered.
    services::rpc::SharedPointBalancePrefetch().Publish(17, 88);
    EXPECT_DOUBLE_EQ(RemoteReadPointBalance(17), 88);
    EXPECT_EQ(Calls("CardJsonRPC.getCardPointBalanceV2"), 0u);
    EXPECT_EQ(log.Count("INFO", "异步消息已读取会员积分17"), 1);
    tenant().SetDataSet("cardPointBalances", {{"17", 12}});
    EXPECT_DOUBLE_EQ(RemoteReadPointBalance(17), 12) << "taken once: the next read asks";
    EXPECT_EQ(Calls("CardJsonRPC.getCardPointBalanceV2"), 1u);
    EXPECT_EQ(log.Count("INFO", "完成RPC远程读取会员积分17"), 1);
}

// Covers the comparisons that decide whether a record read back is the one that was sent. They
// need no centre, so this test has no fixture.
TEST(CardRecordComparisons, TheCentresRecordIsTheOneSentWithinItsTolerances)
{
    model::TCardConsume a;
    a.ConsumeFid = "C1";
    a.ConsumeCustNum = 17;
    a.ConsumeMoney = 20;
    a.ConsumeDate = core::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    struct Case
    {
        int Minutes;
        int Seconds;
        double Money;
        bool Same;
    };
    // The time may differ by ten whole minutes: 10:59 still counts as ten and matches, 11:00 does
    // not. Money may differ by about a thousandth, so 20.0009 equals 20 and 20.002 does not.
    const Case cases[] = {
        {10, 0, 20, true}, {10, 59, 20, true}, {11, 0, 20, false}, {0, 0, 20.0009, true}, {0, 0, 20.002, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Minutes * 60 + c.Seconds);
        const auto copy = model::CloneOf(a);
        model::TCardConsume &b = *copy;
        b.ConsumeMoney = c.Money;
        b.ConsumeDate = core::EncodeDateTime(2026, 3, 2, 10, c.Minutes, c.Seconds, 0);
        EXPECT_EQ(SameCardConsume(&a, &b), c.Same);
        // Swapping the arguments must not change the answer, which a tolerance checked in one
        // direction only would fail.
        EXPECT_EQ(SameCardConsume(&b, &a), c.Same);
    }
    // A missing record is never the one sent.
    EXPECT_FALSE(SameCardConsume(&a, nullptr));

    const auto d = NewDeposit("A1", 50);
    const auto other = model::CloneOf(*d);
    EXPECT_TRUE(SameCardDeposit(d.get(), other.get()));
    other->ShiftTableNum = 2;
    EXPECT_FALSE(SameCardDeposit(d.get(), other.get())) << "another shift";

    model::TCardUser u;
    u.CardUserCustName = "王五";
    u.CardUserPassword = "1";
    const auto v = model::CloneOf(u);
    EXPECT_TRUE(SameCardUser(&u, v.get()));
    // Only the password now differs, so the profile comparison has to take it into account.
    v->CardUserPassword = "2";
    EXPECT_FALSE(SameCardUserProfile(&u, v.get()));
}

// A deposit "A1" of 50.00 on a card holding 100.00, saved with the one retry.
class StoredValueSaveTest : public CardRemoteCallTest
{
protected:
    // Hands SaveWithReadBack its four moving parts: how to post, how to read back by number, how
    // to tell that the record held is the one sent, and a sleeper that records pauses. The tests
    // steer it through planned faults and closeAfterFirstPost.
    TStoredValueResult<model::TCardDeposit> Save()
    {
        return SaveWithReadBack<model::TCardDeposit>(
            [&] { return RemoteCardDeposit(deposit); },
            [&] {
                // The centre is closed on entering the read-back, when the first post has already
                // arrived. Closing it earlier would lose the post as well. Later read-backs set
                // the same port again, which changes nothing.
                if (closeAfterFirstPost)
                    CloseCentre();
                return RemoteReadCardDeposit("4020", deposit.DepositFid);
            },
            [&](const model::TCardDeposit &held) { return SameCardDeposit(&held, &deposit); },
            sleeper, CardDepositSaveTexts());
    }
    // Each planned fault is used up by one call, in order, so `times` posts are lost and the next
    // one goes through. A 502 of this kind books nothing.
    void LoseBeforeBooking(int times)
    {
        for (int i = 0; i < times; ++i)
            server.PlanFault("CardRPC.deposit", {TenantFault::Kind::Http502});
    }

    // Must stay declared above the reference below: members are initialised in order of
    // declaration, and `deposit` binds to what this pointer holds.
    std::unique_ptr<model::TCardDeposit> owned = NewDeposit("A1", 50);
    model::TCardDeposit &deposit = *owned;
    testsupport::RecordingSleeper sleeper;
    bool closeAfterFirstPost = false;
};

TEST_F(StoredValueSaveTest, AReplyLostAfterBookingIsFoundByTheReadBackAndNotPostedAgain)
{
    // DropBeforeReply books the deposit and then drops the connection. To the till this looks the
    // same as a post that never arrived, so only the read-back can tell them apart.
    server.PlanFault("CardRPC.deposit", {TenantFault::Kind::DropBeforeReply});
    const auto result = Save();
    EXPECT_TRUE(result.Outcome.IsDone());
    ASSERT_NE(result.Record, nullptr);
    EXPECT_EQ(result.Record->DepositFid, "A1");
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 1u);
    // One pause of three seconds for one read-back. The sleeper records it, so the test does not
    // wait.
    EXPECT_EQ(sleeper.Pauses(), std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});
    // 100 plus 50, booked once; a second post that was booked too would give 200.
    EXPECT_DOUBLE_EQ(Balance(), 150);
    EXPECT_EQ(log.Count("INFO", "远程校验卡存款成功"), 1);
}

//! A deposit the read-back found is done with the centre's own number and money as its proof;
//! every post lost leaves it unknown with the first failure as its reason.
TEST_F(StoredValueSaveTest, ADepositsSaveAnswersTheOnePeerOutcomeWithItsProof)
{
    server.PlanFault("CardRPC.deposit", {TenantFault::Kind::DropBeforeReply});
    const std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &)> post =
        [](const model::TCardDeposit &d) {
            // RemoteCardDeposit writes into its argument while this callback gets a const record,
            // so a copy is sent.
            auto sent = model::CloneOf(d);
            return RemoteCardDeposit(*sent);
        };
    const std::function<std::unique_ptr<model::TCardDeposit>(const std::string &)> read =
        [](const std::string &fid) { return RemoteReadCardDeposit("4020", fid); };
    const auto done = SaveCardDepositWithReadBack(deposit, post, read, sleeper, CardDepositSaveTexts());
    ASSERT_TRUE(done.Outcome.IsDone());
    // The proof carries the number and amount under which the deposit was found, so a caller can
    // show what was booked.
    EXPECT_EQ(done.Outcome.Proof.Number, "A1");
    ASSERT_TRUE(done.Outcome.Proof.Amount.has_value());
    EXPECT_DOUBLE_EQ(*done.Outcome.Proof.Amount, 50);

    deposit.DepositFid = "A2";
    // Three losses use up the attempts. The same record is reused under the number A2, so the
    // read-back cannot find A1 by mistake.
    LoseBeforeBooking(3);
    const auto unknown = SaveCardDepositWithReadBack(deposit, post, read, sleeper, CardDepositSaveTexts());
    EXPECT_TRUE(unknown.Outcome.IsUnknown());
    EXPECT_THAT(unknown.Outcome.Reason, HasSubstr("502"));
    // An unknown result carries no record, so a caller must look at Outcome before using Record.
    EXPECT_EQ(unknown.Record, nullptr);
}

TEST_F(StoredValueSaveTest, AReplyLostBeforeBookingIsPostedOnceMoreAfterTheReadBack)
{
    LoseBeforeBooking(1);
    const auto result = Save();
    EXPECT_TRUE(result.Outcome.IsDone());
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 1u);
    // Post, read-back that finds nothing, post again. The balance of 150 shows that only the
    // second post was booked.
    EXPECT_EQ(Calls("CardRPC.deposit"), 2u);
    EXPECT_DOUBLE_EQ(Balance(), 150);
    EXPECT_EQ(log.Count("INFO", "开始第[2]次卡存款远程保存"), 1);
}

TEST_F(StoredValueSaveTest, AReadBackThatFailsPostsNothing)
{
    server.PlanFault("CardRPC.deposit", {TenantFault::Kind::DropBeforeReply});
    closeAfterFirstPost = true;
    const auto result = Save();
    EXPECT_TRUE(result.Outcome.IsUnknown());
    // Failing to read is not the same as reading that nothing is booked. A second post on a failed
    // read-back could charge the card twice.
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u) << "no second post";
    // Attempts two and three each pause and then try the read-back, which makes two pauses beside
    // the one post.
    EXPECT_EQ(sleeper.Pauses().size(), 2u);
    // Read from the fake centre's own state, so the closed client does not matter.
    EXPECT_DOUBLE_EQ(Balance(), 150) << "booked once";
    EXPECT_FALSE(result.Outcome.Reason.empty());
    // what failed were read-backs, which saved nothing: never logged as saves
    EXPECT_EQ(log.Count("ERROR", "远程保存失败"), 1) << "the first post only";
    EXPECT_EQ(log.Count("ERROR", "第[2]次远程校验卡存款失败："), 1);
    EXPECT_EQ(log.Count("ERROR", "第[3]次远程校验卡存款失败："), 1);
}

TEST_F(StoredValueSaveTest, EveryPostLostBeforeBookingLeavesTheOutcomeUnknownUnderOneNumber)
{
    LoseBeforeBooking(3);
    const auto result = Save();
    EXPECT_TRUE(result.Outcome.IsUnknown());
    const auto posts = server.JournalOf("CardRPC.deposit");
    ASSERT_EQ(posts.size(), 3u);
    // Each repeat goes out under the same number, which is what lets a read-back by number find
    // whichever post was booked.
    for (const auto &post : posts)
        EXPECT_EQ(post.Params[0]["depositFid"], "A1");
    // Post, read, post, read, post: nothing is read after the third post. Whether that one was
    // booked stays open, hence unknown instead of refused.
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 2u);
    EXPECT_DOUBLE_EQ(Balance(), 100);
    EXPECT_THAT(result.Outcome.Reason, HasSubstr("502"));
    EXPECT_EQ(log.Count("ERROR", "第[3]次卡存款远程保存失败："), 1);
}

//! A booking answered without its record (an error object of code 0, the centre's result code, a
//! cut or HTML body after the booking) proves nothing: it is read back, never taken as saved
//! nor as refused.
TEST_F(StoredValueSaveTest, AReplyWithoutTheRecordIsReadBackNeitherSavedNorRefused)
{
    for (const TenantFault::Kind kind : {TenantFault::Kind::ErrorCodeZero, TenantFault::Kind::ResultCode,
                                         TenantFault::Kind::CutBody, TenantFault::Kind::Html}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Each round needs its own number; a kind with the value 3 gives A13. With a shared number
        // the read-back would find the deposit of an earlier round.
        deposit.DepositFid = "A" + std::to_string(static_cast<int>(kind) + 10);
        // The four rounds add to one card, so balance and read count are compared with their
        // values at the start of the round.
        const double before = Balance();
        const std::size_t reads = Calls("CardRPC.readDeposit");
        TenantFault fault{kind};
        // Makes the centre book first and spoil the answer afterwards. Without it the deposit
        // would not be booked and the save would have to post again.
        fault.AfterEffect = true;
        server.PlanFault("CardRPC.deposit", fault);
        const auto result = Save();
        EXPECT_TRUE(result.Outcome.IsDone());
        ASSERT_NE(result.Record, nullptr);
        EXPECT_EQ(result.Record->DepositFid, deposit.DepositFid);
        EXPECT_EQ(Calls("CardRPC.readDeposit"), reads + 1);
        EXPECT_DOUBLE_EQ(Balance(), before + 50) << "booked once";
    }
}

//! A read-back answered without a record of its own (an error object of code 0, a result code)
//! is no "not booked": nothing is posted again on it.
TEST_F(StoredValueSaveTest, AReadBackWithoutItsRecordPostsNothing)
{
    server.PlanFault("CardRPC.deposit", {TenantFault::Kind::DropBeforeReply});
    server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::ErrorCodeZero});
    // Faults are used in the order planned: the first read-back gets the error object, the second
    // this result code. Taking either for an empty answer would trigger a second post on a booked
    // deposit.
    server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::ResultCode});
    const auto result = Save();
    EXPECT_TRUE(result.Outcome.IsUnknown());
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(Balance(), 150);
}

//! A refusal the read-back confirms (the centre holds nothing under the number) is raised after
//! one post; it is never posted again.
TEST_F(StoredValueSaveTest, ARefusalIsRaisedAfterOnePostAndItsReadBack)
{
    server.PlanFault("CardRPC.deposit", {TenantFault::Kind::ErrorWithCode, 500, "会员卡已挂失"});
    EXPECT_THAT([&] { Save(); }, ::testing::ThrowsMessage<std::exception>(HasSubstr("会员卡已挂失")));
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    // The refusal is raised only after this read-back has found nothing under the number; the next
    // test shows a refusal that hides a booking.
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 1u);
    EXPECT_DOUBLE_EQ(Balance(), 100);
}

//! A centre that booked the deposit and answered an error object in place of it: the read-back
//! finds it (done), or, failing, leaves the save unknown; never a refusal, never a second post.
TEST_F(StoredValueSaveTest, ARefusalBehindABookingIsNeverBelieved)
{
    for (const bool readBackFails : {false, true}) {
        SCOPED_TRACE(readBackFails ? "the read-backs fail" : "the read-back answers");
        deposit.DepositFid = readBackFails ? "A31" : "A30";
        const double before = Balance();
        const std::size_t posts = Calls("CardRPC.deposit");
        TenantFault refusal{TenantFault::Kind::ErrorWithCode, 500, "Read Timeout"};
        refusal.AfterEffect = true;
        server.PlanFault("CardRPC.deposit", refusal);
        // As many faults as there are attempts, so no read-back in this round can succeed. Any
        // left unused are cleared at the end of the round.
        if (readBackFails)
            for (int i = 0; i < kStoredValueAttempts; ++i)
                server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::Http502});
        // Declared outside the macro so that the result assigned inside EXPECT_NO_THROW can still
        // be checked below.
        TStoredValueResult<model::TCardDeposit> result;
        EXPECT_NO_THROW(result = Save());
        EXPECT_EQ(result.Outcome.IsDone(), !readBackFails);
        EXPECT_EQ(result.Outcome.IsUnknown(), readBackFails);
        EXPECT_EQ(Calls("CardRPC.deposit"), posts + 1) << "never posted again";
        EXPECT_DOUBLE_EQ(Balance(), before + 50) << "booked once";
        server.ClearFaults();
    }
}

} // namespace
} // namespace params::testing
