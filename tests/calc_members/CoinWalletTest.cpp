// The coin wallet's movements of a settled order: each posted once to the member centre on
// loopback and kept as a card change by the real card deposit service in an embedded database.
#include "CoinWalletFixture.h"
#include "localdb/cards/CardDepositFBDao.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace calc::testing {
namespace {

using ::testing::ElementsAre;
using fakecenter::TenantFault;
using nlohmann::json;

// These tests settle an order through the fixture and compare the records of a movement: the
// detail at the member centre, the card change row, the order's balance and the journal. The first
// two cover the normal course, where reversing flips the signs and change of 0.0005 is dropped
// while 0.01 counts. The other two cover failures: a refused post is tried three times and then
// stored as unsent, whereas one whose reply is lost goes out once and stays open in the journal.
// Server data and rows build up within a test, so later counts include earlier posts.
TEST_F(CoinWalletTest, ReverseSettlingPostsEachMovementWithTheOppositeSignOnce)
{
    WalletPayment(3);
    order.OrderCardChange = 0.40;
    Post(true);

    const json details = Details();
    ASSERT_EQ(details.size(), 2u);
    // The type keeps the direction of the original sale and the sign of the money carries the
    // reversal: a sale's payment of 3 would be DECREASE with -3, here it is DECREASE with +3.
    EXPECT_EQ(details[0]["type"], "DECREASE");
    EXPECT_DOUBLE_EQ(details[0]["money"].get<double>(), 3.0);
    // The R at the end keeps the reversal's bill number apart from the sale's own 5-0100.
    EXPECT_EQ(details[0]["billNum"], "5-0100R");
    EXPECT_EQ(details[0]["scene"], "CONSUME_REFUND_INCREASE");
    EXPECT_EQ(details[0]["memo"], "反结账存入");
    EXPECT_EQ(details[0]["shiftTableNum"], 3) << "the payment's shift";
    EXPECT_EQ(details[0]["javaClass"], "com.tarvik.module.pos.export.dto.CoinWalletDetailAddDTO");
    EXPECT_EQ(details[0]["machine"], "MAC-01");
    EXPECT_EQ(details[0]["operator"], "收银员");
    EXPECT_EQ(details[1]["type"], "INCREASE");
    // The change of 0.40 went into the wallet at the sale, so the reversal takes it out again
    // under the same INCREASE type.
    EXPECT_DOUBLE_EQ(details[1]["money"].get<double>(), -0.40);
    EXPECT_EQ(details[1]["memo"], "反结账取出");
    EXPECT_EQ(details[1]["shiftTableNum"], 2) << "the order's shift";
    EXPECT_FALSE(details[1].contains("scene"));
    EXPECT_THAT(Changes(), ElementsAre("取零钱包 3.00 1 CW 41 MAC-01", "存零钱包 -0.40 1 CW 41 MAC-01"));
    // Both movements reach the balance: 10 + 3 - 0.40 = 12.60, compared with a tolerance because
    // the sums are floating point.
    EXPECT_NEAR(order.CardChangeBalance, 10 + 3 - 0.40, 1e-9);
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(CoinWalletTest, ASaleTakesFromAndStoresIntoTheWalletAboveTheSmallestChange)
{
    struct Case
    {
        double change;
        std::size_t details;
    };
    // The counts are running totals. The first pass posts two payments and drops the 0.0005,
    // giving 2; the second has no payments and adds only the 0.01, giving 3.
    for (const Case c : {Case{0.0005, 2}, Case{0.01, 3}}) {
        SCOPED_TRACE(c.change);
        // Without this the second pass would post the first pass's payments again.
        order.GetPaymentArray()->Clear();
        if (c.details == 2) {
            WalletPayment(1.5);
            WalletPayment(2);
        }
        order.OrderCardChange = c.change;
        Post(false);
        ASSERT_EQ(Details().size(), c.details);
    }
    const json details = Details();
    EXPECT_DOUBLE_EQ(details[0]["money"].get<double>(), -1.5);
    EXPECT_EQ(details[0]["memo"], "支付取出");
    EXPECT_EQ(details[0]["billNum"], "5-0100");
    EXPECT_DOUBLE_EQ(details[2]["money"].get<double>(), 0.01);
    EXPECT_EQ(details[2]["memo"], "销售单存入");
    EXPECT_THAT(Changes(), ElementsAre("取零钱包 -1.50 1 CW 41 MAC-01", "取零钱包 -2.00 1 CW 41 MAC-01",
                                       "存零钱包 0.01 1 CW 41 MAC-01"));

    // No member, or a wallet the card keeps: nothing at all.
    const std::size_t before = Details().size();
    order.CustomerId = "0";
    Post(false);
    // The member is put back first, so that only the flag can explain why the second post sends
    // nothing.
    order.CustomerId = "41";
    // The fixture's list has the flag set to true, so it is removed before the list with false is
    // put in its place.
    host.RemoveCache(params::cachekey::CardParameter);
    auto parameters = std::make_unique<model::TCardParameterArray>();
    parameters->Add()->CardChangeMigrateToCustomer = false;
    PutList(params::cachekey::CardParameter, std::move(parameters));
    Post(false);
    EXPECT_EQ(Details().size(), before);
}

TEST_F(CoinWalletTest, AFailedPostIsRetriedAndKeptUnsentAndAFailedSaveNeverPostsTwice)
{
    // One fault is used up by each post, so three of them fail every attempt.
    for (int i = 0; i < 3; ++i)
        server.PlanFault("CustomerRPC.addCoinWalletDetail", {TenantFault::Kind::ErrorWithCode, 500, "会员中心维护"});
    order.OrderCardChange = 0.40;
    Post(false);
    EXPECT_EQ(server.JournalOf("CustomerRPC.addCoinWalletDetail").size(), 3u);
    EXPECT_EQ(log.Count("ERROR", "零钱包上传失败："), 1);
    EXPECT_EQ(log.Count("INFO", "开始第[2]次零钱包上传"), 1);
    EXPECT_EQ(log.Count("INFO", "开始第[3]次零钱包上传"), 1);
    EXPECT_EQ(log.Count("ERROR", "第[3]次零钱包上传："), 1);
    EXPECT_EQ(log.Count("ERROR", "单据[5-0100]零钱包[存零钱包 0.40]未能上传会员中心"), 1);
    // Three attempts have two waits between them; there is none after the last.
    EXPECT_THAT(sleeps, ElementsAre(500, 500));
    EXPECT_THAT(Changes(), ElementsAre("存零钱包 0.40 0 L2 41 MAC-01")) << "kept, not yet sent";
    EXPECT_DOUBLE_EQ(order.CardChangeBalance, 10) << "the member centre holds nothing";

    // The post succeeds, the save fails once: one detail, one card change, the balance moved.
    sleeps.clear();
    // A new number makes this a movement of its own beside the unsent one of 5-0100, which stays
    // in the database.
    order.OrderNo = "5-0101";
    saveFailures = 1;
    Post(false);
    EXPECT_EQ(Details().size(), 1u);
    // Three failed posts plus this one: repeating the save did not send the movement again.
    EXPECT_EQ(server.JournalOf("CustomerRPC.addCoinWalletDetail").size(), 4u);
    // The unsent row was stored first but is listed second, because the rows are sorted by fid.
    EXPECT_THAT(Changes(), ElementsAre("存零钱包 0.40 1 CW 41 MAC-01", "存零钱包 0.40 0 L2 41 MAC-01"));
    EXPECT_EQ(log.Count("INFO", "开始第[2]次零钱包保存"), 1);
    EXPECT_THAT(sleeps, ElementsAre(500));
    // Only the 0.40 the centre accepted is added; the unsent 0.40 of the first order is not.
    EXPECT_DOUBLE_EQ(order.CardChangeBalance, 10.40);
}

//! A post whose reply is lost (booked or not) may have moved the wallet, and the centre has no
//! read-back of a movement: it is never posted again; the movement stays in the journal under
//! its bill number with its amount, and the login names it.
TEST_F(CoinWalletTest, ALostReplyMovesTheWalletOnceAndTheMovementStaysNamed)
{
    for (const auto &[kind, booked] : std::vector<std::pair<TenantFault::Kind, bool>>{
             {TenantFault::Kind::DropBeforeReply, true}, {TenantFault::Kind::Http502, false},
             {TenantFault::Kind::CutBody, true}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Entries left open by the previous pass are removed, so that the single open entry
        // checked below belongs to this pass.
        for (const auto &file : journal.Files())
            std::filesystem::remove(file);
        const std::size_t posts = server.JournalOf("CustomerRPC.addCoinWalletDetail").size();
        const std::size_t held = Details().size();
        TenantFault fault{kind};
        // True lets the centre book the movement before the reply is lost; false loses it with
        // nothing booked.
        fault.AfterEffect = booked;
        server.PlanFault("CustomerRPC.addCoinWalletDetail", fault);
        // Each pass posts once, so the post count gives a fresh number every time: 5-020, 5-021,
        // 5-022.
        order.OrderNo = "5-02" + std::to_string(posts);
        order.OrderCardChange = 0.40;
        Post(false);
        EXPECT_EQ(server.JournalOf("CustomerRPC.addCoinWalletDetail").size(), posts + 1) << "posted once";
        EXPECT_EQ(Details().size(), held + (booked ? 1u : 0u)) << "the wallet moved at most once";
        const std::vector<params::TOpenMoneyOp> open = params::OpenMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        // The movement's type is part of the journal number, so the entry says which movement of
        // the order is open.
        EXPECT_EQ(open[0].DocumentNum, order.OrderNo + "-INCREASE");
        // The stage is the same whether or not the centre booked, since the till cannot tell the
        // two apart.
        EXPECT_EQ(open[0].Stage, params::TMoneyStage::Unknown);
        EXPECT_EQ(open[0].Money, std::optional<double>(0.40));
        EXPECT_NE(params::OpenMoneyOpsText(open).find("[零钱包]单号[" + order.OrderNo + "-INCREASE]金额[0.40]"),
                  std::string::npos);
    }
    // a post the centre answered leaves nothing open
    for (const auto &file : journal.Files())
        std::filesystem::remove(file);
    // No fault is planned now and the change is still 0.40, so a movement is really posted and its
    // entry must be closed by the reply.
    order.OrderNo = "5-0300";
    Post(false);
    EXPECT_TRUE(journal.Files().empty());
}

} // namespace
} // namespace calc::testing
