// A coupon of the coupon centre written off for a stored sale, or given back for its refund, under
// the till's own number and the money journal: the real coupon-centre calls against the tenant
// server on loopback, its faults in the transport's real forms, the written-off line stored by the
// real order service in an embedded database, and the login's one resolve over the journal.
#include "CouponJournalFixture.h"
#include "calc/coupons/CentreCoupons.h"
#include "calc/coupons/CouponWriteOff.h"
#include "params/money/MoneyClosing.h"
#include "model/StateOps.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <soci/soci.h>

#include <gmock/gmock.h>

namespace calc::testing {
namespace {

using nlohmann::json;
using K = fakecenter::TenantFault::Kind;

constexpr const char *kWriteOffNo = "5-0100/T1";
constexpr const char *kGiveBackNo = "5-0200/T1";

class CentreCouponsTest : public CouponJournalTest
{
protected:
    CentreCouponsTest()
    {
        model::TPosOrderDetail &line = CouponLine(order, "代金券", 5);
        line.OrderNo = order.OrderNo;
        line.OrderDetailNum = 1;
        line.OrderDetailTicketUuid = "u1";
        line.OrderDetailMemo = "T1";
        line.OrderDetailCouponState = 1;
        order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        for (const char *kind : {coupons::kCouponWriteOffJournalKind, coupons::kCouponGiveBackJournalKind})
            params::RegisterMoneyResolver(kind, [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                coupons::CouponWriteOffContext context = Context();
                return coupons::ResolveCentreCoupon(entry, j, context);
            });
    }
    ~CentreCouponsTest() override
    {
        params::UnregisterMoneyResolver(coupons::kCouponWriteOffJournalKind);
        params::UnregisterMoneyResolver(coupons::kCouponGiveBackJournalKind);
    }

    coupons::CouponWriteOffContext Context()
    {
        coupons::CouponWriteOffContext ctx{*platforms, *centre, *orders, cashier, clock, "4020", 5, {}, "五号店", {}};
        ctx.Wait = [this](std::chrono::milliseconds ms) { waits.push_back(static_cast<int>(ms.count())); };
        ctx.Journal = &journal;
        ctx.RecordGivenBack = [this](const model::TPosOrderDetail &line, const std::string &number) {
            givenBack.push_back(line.OrderDetailMemo + "@" + number);
        };
        return ctx;
    }
    //! The till's process ending where the road reaches `point` for the operation's number.
    struct Stopped
    {
    };
    coupons::CouponWriteOffContext StoppedAt(const std::string &point)
    {
        coupons::CouponWriteOffContext ctx = Context();
        ctx.Reached = [at = point + " " + kWriteOffNo](const std::string &reached) {
            if (reached == at)
                throw Stopped{};
        };
        return ctx;
    }
    bool WriteOff(bool retry = false)
    {
        coupons::CouponWriteOffContext ctx = Context();
        return coupons::WriteOffOrderCoupons(order, true, retry, true, "", ctx);
    }
    bool GiveBack()
    {
        coupons::CouponWriteOffContext ctx = Context();
        return coupons::WriteOffOrderCoupons(order, false, false, true, "5-0200", ctx);
    }
    void Ticket(int state, const std::string &orderNo = "")
    {
        json ticket = {{"printNum", "T1"}, {"stateCode", state}, {"value", 5}};
        if (!orderNo.empty())
            ticket["orderNo"] = orderNo;
        Tenant().SetDataSet("centreTickets", json::array({ticket}));
    }
    int TicketState() { return Tenant().DataSet("centreTickets")[0].value("stateCode", 0); }
    int StoredState()
    {
        int stored = -99;
        pool->GetConnection() << "SELECT order_detail_coupon_state FROM pos_order_detail WHERE order_no = '5-0100' "
                                 "AND order_detail_num = 1",
            soci::into(stored);
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        return stored;
    }
    std::size_t Moves(const std::string &kind) { return Tenant().Ledger("coupons").Count(kind); }

    std::vector<int> waits;
    std::vector<std::string> givenBack;
};

// Every answer that proves nothing is read back by the coupon's number before anything is sent
// again: the centre that wrote the coupon off is believed, the coupon is spent once, and the line is
// stored written off; one the centre never took goes again for the same bill.
TEST_F(CentreCouponsTest, AWriteOffWhoseAnswerProvesNothingIsReadBackBeforeItIsSentAgain)
{
    struct Case
    {
        const char *Name;
        K Kind;
        bool Booked;
        std::size_t Sends;
    };
    const Case cases[] = {
        {"closed before the reply", K::DropBeforeReply, true, 1},
        {"cut body", K::CutBody, true, 1},
        {"a 502 after booking", K::Http502, true, 1},
        {"an error object after booking", K::ErrorWithCode, true, 1},
        {"a result code after booking", K::ResultCode, true, 1},
        {"a 502 before booking", K::Http502, false, 2},
        {"closed mid reply", K::DropConnection, true, 1},
        {"an empty body after booking", K::EmptyBody, true, 1},
    };
    Store();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t sentBefore = Calls("BizJsonRPC.usedTicket");
        Tenant().Ledger("coupons").Clear();
        Ticket(1);
        order.GetPosOrderDetailArray()->GetItems(0)->OrderDetailCouponState = 1;
        pool->GetConnection() << "UPDATE pos_order_detail SET order_detail_coupon_state = 1";
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        Fault("BizJsonRPC.usedTicket", c.Kind, c.Booked);

        EXPECT_TRUE(WriteOff());
        EXPECT_EQ(Calls("BizJsonRPC.usedTicket") - sentBefore, c.Sends);
        EXPECT_EQ(Moves("writeOff"), 1u) << "spent once";
        EXPECT_EQ(TicketState(), 3);
        EXPECT_EQ(StoredState(), 0);
        EXPECT_TRUE(journal.Files().empty());
        for (const auto &sent : server.JournalOf("BizJsonRPC.usedTicket"))
            EXPECT_EQ(sent.Params[1]["orderNo"], "5-0100") << "the same bill on every send";
    }
}

// A refusal the read-back confirms stands: nothing spent, the line open for the shift close's second
// pass, the cashier sent to the transaction query; a refusal whose read-back cannot answer is not
// believed: kept unknown under its number, told with the coupon's value, and the login completes it.
TEST_F(CentreCouponsTest, ARefusalIsBelievedOnlyOnceTheCentreShowsTheCouponUnspent)
{
    Store();
    Ticket(1);
    fakecenter::TenantFault refusal;
    refusal.Message = "券已过期";
    server.PlanFault("BizJsonRPC.usedTicket", refusal);
    EXPECT_FALSE(WriteOff());
    EXPECT_EQ(Moves("writeOff"), 0u);
    EXPECT_EQ(StoredState(), 1);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(Shown("远程消费券[T1]使用失败，请到交易查询重新核销！", true));

    // the centre spends the coupon, answers an error object, and cannot be asked until the login
    Fault("BizJsonRPC.usedTicket", K::ErrorWithCode, true);
    Fault("BizJsonRPC.readTicketSendDetailByBarcode", K::Http502, false, 3);
    EXPECT_FALSE(WriteOff());
    EXPECT_EQ(Moves("writeOff"), 1u);
    EXPECT_EQ(StoredState(), 1);
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_TRUE(Shown("消费券[T1]核销结果未确认，单号[5-0100/T1]金额[5.00]"));

    // a second key on the same coupon while it is unknown asks first and sends nothing
    EXPECT_FALSE(WriteOff());
    EXPECT_EQ(Calls("BizJsonRPC.usedTicket"), 2u);

    // the login while the centre still cannot answer names it with its number and amount
    EXPECT_THAT(Login(), ::testing::HasSubstr("[消费券核销]单号[5-0100/T1]金额[5.00]"));
    EXPECT_EQ(journal.Files().size(), 1u);
    // once it answers, the coupon the centre spent for the sale is the sale's: stored written off
    const std::string told = Login();
    EXPECT_THAT(told, ::testing::HasSubstr("以下操作已核实完成：\n[消费券核销]单号[5-0100/T1]金额[5.00]"));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(StoredState(), 0);
    EXPECT_EQ(Calls("BizJsonRPC.usedTicket"), 2u);
    EXPECT_EQ(Moves("writeOff"), 1u);
}

// The shift close's second pass that finds the coupon spent by the sale stores the line and settles
// the write-off an earlier attempt left unknown: the login has nothing left to name.
TEST_F(CentreCouponsTest, TheShiftClosesSecondPassSettlesAWriteOffLeftUnknown)
{
    Store();
    Ticket(1);
    Fault("BizJsonRPC.usedTicket", K::DropBeforeReply, true);
    Fault("BizJsonRPC.readTicketSendDetailByBarcode", K::Http502, false);
    EXPECT_FALSE(WriteOff());
    ASSERT_EQ(journal.Files().size(), 1u);

    EXPECT_TRUE(WriteOff(true));
    EXPECT_EQ(StoredState(), 0);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(Login(), "");
    EXPECT_EQ(Calls("BizJsonRPC.usedTicket"), 1u);
}

// A stop inside the write-off leaves its entry in flight: the login reads it back, completes a
// coupon the centre spent for the sale, and sends under the same bill one it never took, but only
// for a sale the till still holds as sold.
TEST_F(CentreCouponsTest, TheLoginReadsBackAWriteOffAStopLeftAndSendsAgainOnlyForASaleStillSold)
{
    struct Case
    {
        const char *Name;
        bool Booked;
        bool Reversed;
        int Spent;
        int Stored;
    };
    const Case cases[] = {
        {"booked", true, false, 1, 0},
        {"not booked", false, false, 1, 0},
        {"not booked, the sale reversed since", false, true, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Tenant().Ledger("coupons").Clear();
        Ticket(1);
        order.GetPosOrderDetailArray()->GetItems(0)->OrderDetailCouponState = 1;
        order.SetOrderState(model::CopyState(c.Reversed ? model::PosOrderStateReversed() : model::PosOrderStateCompleted()));
        pool->GetConnection() << "DELETE FROM pos_order_detail";
        pool->GetConnection() << "DELETE FROM pos_order";
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        Store();
        coupons::CouponWriteOffContext ctx = StoppedAt(c.Booked ? "coupon-answered" : "coupon-sent");
        EXPECT_THROW(coupons::WriteOffOrderCoupons(order, true, false, true, "", ctx), Stopped);
        ASSERT_EQ(journal.Files().size(), 1u);

        (void)Login();
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_EQ(static_cast<int>(Moves("writeOff")), c.Spent);
        EXPECT_EQ(StoredState(), c.Stored);
    }
}

// A write-off or give-back the centre never took, found "资金已发生" by a manager while every
// read-back failed, is recorded at the till on his word; once the centre answers that it holds
// none, the next login sends it under its own number, keeps the till's one record, and names the
// difference once.
TEST_F(CentreCouponsTest, AFindingOfACouponMovedThatTheCentreNeverTookIsSentUnderItsNumberOnceItAnswers)
{
    struct Case
    {
        const char *Name;
        bool GiveBack;
    };
    for (const Case c : {Case{"the write-off", false}, Case{"the give-back", true}}) {
        SCOPED_TRACE(c.Name);
        const std::string number = c.GiveBack ? kGiveBackNo : kWriteOffNo;
        const std::string method = c.GiveBack ? "BizJsonRPC.antiUsedTicket" : "BizJsonRPC.usedTicket";
        Tenant().Ledger("coupons").Clear();
        givenBack.clear();
        server.ClearFaults();
        pool->GetConnection() << "DELETE FROM pos_order_detail";
        pool->GetConnection() << "DELETE FROM pos_order";
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        order.GetPosOrderDetailArray()->GetItems(0)->OrderDetailCouponState = c.GiveBack ? 0 : 1;
        Store();
        if (c.GiveBack) {
            // the refund the coupon goes back for, stored
            soci::session &session = pool->GetConnection();
            auto refund = model::CloneOf(order);
            refund->OrderNo = "5-0200";
            localdb::CoPosOrderFBDao::Create(session, "Firebird")->Insert(*refund);
            localdb::FinishAutoStatement(session, true);
        }
        Ticket(c.GiveBack ? 3 : 1, c.GiveBack ? "5-0100" : "");
        // lost on its way out, and every read-back failing until the centre answers
        Fault(method, K::Http502, false);
        Fault("BizJsonRPC.readTicketSendDetailByBarcode", K::Http502, false, 40);
        EXPECT_FALSE(c.GiveBack ? GiveBack() : WriteOff());
        (void)Login();
        ASSERT_EQ(journal.Files().size(), 1u);

        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile, params::EHandFinding::Moved, "店长王"),
                  params::EHandClosed::Closed);
        EXPECT_EQ(c.GiveBack ? givenBack.size() : static_cast<std::size_t>(StoredState() == 0), 1u)
            << "recorded at the till on his word";
        EXPECT_EQ(Moves(c.GiveBack ? "giveBack" : "writeOff"), 0u);

        server.ClearFaults();
        EXPECT_THAT(Login(), ::testing::AllOf(::testing::HasSubstr("以下操作经对方核实与人工核实结果不符"),
                                              ::testing::HasSubstr("单号[" + number + "]金额[5.00]"),
                                              ::testing::HasSubstr("[店长王]核实为资金已发生，对方核实为资金未发生"),
                                              // (nothing of the read-backs that failed before it)
                                              ::testing::Not(::testing::HasSubstr("无法查询"))));
        EXPECT_EQ(Moves(c.GiveBack ? "giveBack" : "writeOff"), 1u) << "sent under its number once the centre said it holds none";
        EXPECT_EQ(Calls(method), 2u);
        if (c.GiveBack)
            EXPECT_EQ(givenBack, (std::vector<std::string>{"T1@" + number})) << "the till's record kept once";
        else
            EXPECT_EQ(StoredState(), 0);
        EXPECT_EQ(Login(), "") << "named once";
        EXPECT_EQ(Calls(method), 2u);
    }
}

// A coupon the centre spent for a bill the till does not hold is no sale's: the login names it for
// the cashier to check, at every login, and records nothing.
TEST_F(CentreCouponsTest, ACouponSpentForABillTheTillDoesNotHoldIsNamedForTheCashierToCheck)
{
    Ticket(1);
    coupons::CouponWriteOffContext ctx = StoppedAt("coupon-answered");
    EXPECT_THROW(coupons::WriteOffOrderCoupons(order, true, false, true, "", ctx), Stopped);
    EXPECT_EQ(TicketState(), 3);
    for (int login = 0; login < 2; ++login) {
        const std::string told = Login();
        EXPECT_THAT(told, ::testing::HasSubstr("[消费券核销]单号[5-0100/T1]金额[5.00]")) << login;
        EXPECT_THAT(told, ::testing::HasSubstr("（系统无法自动核实，请核实后处理）")) << login;
        EXPECT_EQ(journal.Files().size(), 1u);
    }
}

// A reversal gives the coupon back under the sale's own number: one a stop left unsent goes again
// at the login once the till holds the sale reversed, and not while it still holds it as sold.
TEST_F(CentreCouponsTest, AReversalsGiveBackAStopLeftUnsentGoesAgainOnlyForASaleStoredReversed)
{
    for (const bool reversed : {true, false}) {
        SCOPED_TRACE(reversed ? "stored reversed" : "still sold");
        Tenant().Ledger("coupons").Clear();
        givenBack.clear();
        Ticket(3, "5-0100");
        order.SetOrderState(model::CopyState(reversed ? model::PosOrderStateReversed() : model::PosOrderStateCompleted()));
        pool->GetConnection() << "DELETE FROM pos_order_detail";
        pool->GetConnection() << "DELETE FROM pos_order";
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        Store();
        coupons::CouponWriteOffContext ctx = StoppedAt("coupon-sent");
        EXPECT_THROW(coupons::WriteOffOrderCoupons(order, false, false, false, "", ctx), Stopped);
        ASSERT_EQ(journal.FilesOf(coupons::kCouponGiveBackJournalKind).size(), 1u);

        (void)Login();
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_EQ(Moves("giveBack"), reversed ? 1u : 0u);
        EXPECT_EQ(TicketState(), reversed ? 1 : 3);
        EXPECT_EQ(givenBack.size(), reversed ? 1u : 0u);
    }
}

// The give-back under the refund's number: a lost reply read back (given back once, recorded once),
// a refusal the centre's coupon confirms (still spent by the sale: reported, nothing recorded), and
// one that cannot be read back kept under its number for the login.
TEST_F(CentreCouponsTest, AGiveBackIsReadBackByTheCouponAndTheBillItWasWrittenOffFor)
{
    Store();
    Ticket(3, "5-0100");
    Fault("BizJsonRPC.antiUsedTicket", K::DropBeforeReply, true);
    EXPECT_TRUE(GiveBack());
    EXPECT_EQ(Calls("BizJsonRPC.antiUsedTicket"), 1u);
    EXPECT_EQ(Moves("giveBack"), 1u);
    EXPECT_EQ(givenBack, (std::vector<std::string>{std::string("T1@") + kGiveBackNo}));
    EXPECT_TRUE(journal.Files().empty());

    givenBack.clear();
    Tenant().Ledger("coupons").Clear();
    Ticket(3, "5-0100");
    fakecenter::TenantFault refusal;
    refusal.Message = "券中心繁忙";
    server.PlanFault("BizJsonRPC.antiUsedTicket", refusal);
    EXPECT_FALSE(GiveBack());
    EXPECT_EQ(TicketState(), 3);
    EXPECT_TRUE(givenBack.empty());
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(Shown("远程消费券[T1]使用失败，请登录后台手工核销！", true));

    Fault("BizJsonRPC.antiUsedTicket", K::Http502, true);
    Fault("BizJsonRPC.readTicketSendDetailByBarcode", K::Http502, false, 2);
    EXPECT_FALSE(GiveBack());
    EXPECT_TRUE(Shown("消费券[T1]退回结果未确认，单号[5-0200/T1]金额[5.00]"));
    EXPECT_THAT(Login(), ::testing::HasSubstr("[消费券退回]单号[5-0200/T1]金额[5.00]"));
    EXPECT_THAT(Login(), ::testing::HasSubstr("以下操作已核实完成：\n[消费券退回]单号[5-0200/T1]金额[5.00]"));
    EXPECT_EQ(Moves("giveBack"), 1u);
    EXPECT_EQ(givenBack, (std::vector<std::string>{std::string("T1@") + kGiveBackNo}));
}

// A give-back (the refund's, or a reversal's under the sale's own number) of a coupon whose
// write-off is still open reads that write-off back before anything is sent: held, the write-off is
// settled (the line stored written off, its entry gone) and the coupon then given back; not held,
// nothing is given back and the write-off's entry closes; cannot tell, the give-back waits and the
// cashier is told the write-off's number and amount, and the login settles the write-off as held.
TEST_F(CentreCouponsTest, AGiveBackReadsTheCouponsOpenWriteOffBackBeforeItIsSent)
{
    struct Case
    {
        const char *Name;
        bool Booked;      //!< the centre wrote the coupon off behind the lost reply
        bool ReadFails;   //!< the give-back's read-back of the write-off cannot answer
        const char *GiveBackNo;
        bool LoseGiveBack; //!< the give-back's own reply lost after the centre gave it back
    };
    const Case cases[] = {
        {"a refund of a coupon the centre wrote off", true, false, "5-0200", true},
        {"a reversal of a coupon the centre wrote off", true, false, "", false},
        {"a refund of a coupon the centre never took", false, false, "5-0200", false},
        {"a reversal whose read-back cannot answer", true, true, "", false},
    };
    const testsupport::LogCapture log;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        server.ClearFaults();
        Tenant().Ledger("coupons").Clear();
        givenBack.clear();
        pool->GetConnection() << "DELETE FROM pos_order_detail";
        pool->GetConnection() << "DELETE FROM pos_order";
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        order.GetPosOrderDetailArray()->GetItems(0)->OrderDetailCouponState = 1;
        Store();
        Ticket(1);
        // the write-off's reply lost and its read-back unable to answer: kept unknown
        Fault("BizJsonRPC.usedTicket", c.Booked ? K::DropBeforeReply : K::Http502, c.Booked);
        Fault("BizJsonRPC.readTicketSendDetailByBarcode", K::Http502, false, 2);
        EXPECT_FALSE(WriteOff());
        server.ClearFaults();
        ASSERT_EQ(journal.FilesOf(coupons::kCouponWriteOffJournalKind).size(), 1u);
        const std::size_t sends = Calls("BizJsonRPC.antiUsedTicket");

        if (c.ReadFails)
            Fault("BizJsonRPC.readTicketSendDetailByBarcode", K::Http502, false, 2);
        if (c.LoseGiveBack)
            Fault("BizJsonRPC.antiUsedTicket", K::DropBeforeReply, true);
        coupons::CouponWriteOffContext ctx = Context();
        const bool done = coupons::WriteOffOrderCoupons(order, false, false, false, c.GiveBackNo, ctx);
        server.ClearFaults();
        if (c.ReadFails) {
            EXPECT_FALSE(done);
            EXPECT_EQ(Calls("BizJsonRPC.antiUsedTicket"), sends) << "given back before its write-off was read back";
            EXPECT_TRUE(Shown("消费券[T1]核销结果未确认，单号[5-0100/T1]金额[5.00]，暂不退回"));
            EXPECT_TRUE(journal.FilesOf(coupons::kCouponGiveBackJournalKind).empty());
            EXPECT_EQ(journal.FilesOf(coupons::kCouponWriteOffJournalKind).size(), 1u);
            EXPECT_THAT(Login(), ::testing::HasSubstr("[消费券核销]单号[5-0100/T1]金额[5.00]"));
            EXPECT_EQ(StoredState(), 0) << "the login settles the write-off the centre holds";
            EXPECT_TRUE(journal.Files().empty());
            continue;
        }
        EXPECT_TRUE(done);
        EXPECT_TRUE(journal.Files().empty()) << "the write-off left open behind its give-back";
        if (c.Booked) {
            EXPECT_EQ(StoredState(), 0) << "the write-off the centre held is stored written off";
            EXPECT_EQ(Calls("BizJsonRPC.antiUsedTicket"), sends + 1);
            EXPECT_EQ(Moves("giveBack"), 1u);
            EXPECT_EQ(TicketState(), 1);
            EXPECT_EQ(givenBack.size(), 1u);
        } else {
            EXPECT_EQ(Calls("BizJsonRPC.antiUsedTicket"), sends) << "a coupon never written off given back";
            EXPECT_EQ(Moves("writeOff"), 0u);
            EXPECT_TRUE(givenBack.empty());
        }
        // the login finds nothing of the write-off to report as unfinished
        EXPECT_THAT(Login(), ::testing::Not(::testing::HasSubstr("5-0100/T1")));
    }
    EXPECT_EQ(log.Count("券中心未完成"), 0u) << "a write-off the centre booked logged as unfinished";
    // each failure logged as what it was: the four write-offs' and the one give-back's
    EXPECT_EQ(log.Count("远程使用失败"), 4u);
    EXPECT_EQ(log.Count("消费券[T1]远程退回失败"), 1u);
}

// A write-off the centre holds whose line the till could not store (left done for the login to
// record) is recorded before its coupon is given back; while the record still cannot be kept the
// give-back waits, the cashier told the write-off's number and amount, so the line is never stored
// written off after the coupon went back. Once the store takes it, the login records the write-off
// and the give-back goes once.
TEST_F(CentreCouponsTest, AGiveBackWaitsWhileItsWriteOffsRecordCannotBeStored)
{
    const auto exec = [this](const std::string &sql) {
        pool->GetConnection() << sql;
        localdb::FinishAutoStatement(pool->GetConnection(), true);
    };
    Store();
    Ticket(1);
    exec("CREATE EXCEPTION test_coupon_refused 'refused by the test'");
    exec("CREATE TRIGGER test_coupon_fail FOR pos_order_detail BEFORE UPDATE AS BEGIN "
         "EXCEPTION test_coupon_refused; END");
    EXPECT_TRUE(WriteOff()) << "the centre holds the write-off";
    EXPECT_EQ(Moves("writeOff"), 1u);
    ASSERT_EQ(journal.FilesOf(coupons::kCouponWriteOffJournalKind).size(), 1u) << "left done for the login";
    EXPECT_EQ(StoredState(), 1);

    EXPECT_FALSE(GiveBack());
    EXPECT_EQ(Calls("BizJsonRPC.antiUsedTicket"), 0u) << "given back while its write-off is not recorded";
    EXPECT_EQ(TicketState(), 3);
    EXPECT_TRUE(Shown("消费券[T1]已核销，单号[5-0100/T1]金额[5.00]，本机核销记录未保存，暂不退回"));
    EXPECT_EQ(journal.FilesOf(coupons::kCouponWriteOffJournalKind).size(), 1u);
    EXPECT_TRUE(journal.FilesOf(coupons::kCouponGiveBackJournalKind).empty());

    exec("DROP TRIGGER test_coupon_fail");
    (void)Login();
    EXPECT_EQ(StoredState(), 0) << "the login records the write-off the centre holds";
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(GiveBack());
    EXPECT_EQ(Calls("BizJsonRPC.antiUsedTicket"), 1u);
    EXPECT_EQ(TicketState(), 1);
    EXPECT_EQ(givenBack, (std::vector<std::string>{std::string("T1@") + kGiveBackNo}));
    EXPECT_TRUE(journal.Files().empty());
}

} // namespace
} // namespace calc::testing
