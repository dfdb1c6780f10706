// Reverse settlement of a settled order on a real embedded database with the till's own order
// service: the refusals that leave everything as it was, the channels given money back once each
// under the reversal journal (also across a failed anti-settlement, a restart of the pool and a
// lost reply), the record, the steps after it and the sale started again.
#include "LoopbackCaller.h"
#include "SettledOrderFixture.h"
#include "LoopbackCaller.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/RecalcAdapters.h"
#include "config/PosConfig.h"
#include "fakecenter/tenant/TenantServer.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/ReverseJournal.h"
#include "params/money/MoneyClosing.h"
#include "params/money/ReversalJournal.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/retail/LocalLoginService.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/lines/OrderRecalc.h"
#include "params/members/CardRemote.h"
#include "params/members/RpcMemberCentre.h"
#include "services/json/card/CardUserJson.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/posorder.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace sale::testing {
namespace {

class ReverseSettlementTest : public SettledOrderTest
{
};

constexpr const char *kWechatConfirm =
    "退款金额[30.00]\r\n原账单使用[微信支付]完成付款，系统将原路退回，是否继续？";

TEST_F(ReverseSettlementTest, ChecksRefuseBeforeAnyMoneyMovesAndLeaveTheOrderCompleted)
{
    const struct
    {
        const char *what;
        std::function<void(model::TPosOrder &)> edit;
        std::string tip;
    } cases[] = {
        {"another shift",
         [](model::TPosOrder &o) { o.ShiftTableNum += 1; },
         "不是本班次的订单，不能反结账！"},
        {"branch 2",
         [](model::TPosOrder &o) { o.BranchNum = 2; },
         "不是本班次的订单，不能反结账！"},
        {"refunded",
         [](model::TPosOrder &o) { o.OrderPaymentMoney = -5; },
         "该单据已退款，不允许反结账操作！"},
    };
    const std::string no = Settled({{"微信支付", 30}, {"现金", 20}});
    for (const auto &c : cases) {
        auto shown = Service()->Read(no);
        c.edit(*shown);
        Model().ReplaceCurrentOrder(std::move(shown));
        Model().ActUnPayment();
        EXPECT_EQ(Tip(), c.tip) << c.what;
    }
    // a platform coupon: refused an hour after the sale, passes before
    auto withCoupon = [&] {
        auto shown = Service()->Read(no);
        model::TPosOrderDetail *line = shown->GetPosOrderDetailArray()->Add();
        line->OrderDetailType = "消费券";
        line->OrderDetailMemo = "美团";
        line->OrderDetailTicketUuid = "MT-1";
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        shown->OrderTime = core::EncodeDateTime(2026, 3, 2, 9, 0, 0, 0);
        Model().ReplaceCurrentOrder(std::move(shown));
    };
    withCoupon();
    now = core::EncodeDateTime(2026, 3, 2, 10, 1, 0, 0);
    Model().ActUnPayment();
    EXPECT_EQ(Tip(), "该单据已超时无法反核销券，不允许退款！");
    withCoupon();
    now = core::EncodeDateTime(2026, 3, 2, 9, 59, 0, 0);
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(false);
    Model().ActUnPayment();
    EXPECT_TRUE(prompt.AllAnswered()) << "59 minutes pass";
    // a locked gift card and a 美团 coupon that cannot be cancelled
    env.ReversePorts.IsGiftCardUsable = [](const model::TPayment &) { return false; };
    env.ReversePorts.FindNonRefundableMeituanCoupon = [](const model::TPosOrder &) {
        return std::string("MT-77");
    };
    model.reset();
    const std::string gift = Settled({{"礼品卡", 50}});
    prompt.ExpectMessage("当前礼品卡已锁定，不允许反结账操作！");
    Model().ActUnPayment();
    Model().ReplaceCurrentOrder(Service()->Read(no));
    Model().ActUnPayment();
    EXPECT_EQ(Tip(), "美团：电子券[MT-77]不允许撤销！");

    // A refused transaction look-up leaves an empty new order: the cashier is told where to start.
    Model().ReplaceCurrentOrder(std::make_unique<model::TPosOrder>());
    prompt.ExpectMessage("请先使用【交易查询】定位已完成的单据，然后再操作【反结账】。");
    Model().ActUnPayment();

    EXPECT_TRUE(channels.Calls.empty()) << "no channel was called";
    EXPECT_TRUE(Completed(no));
    EXPECT_TRUE(Completed(gift));
    EXPECT_FALSE(Reversals().IsOpen(no));
    EXPECT_TRUE(localdb::TReverseJournal().Find(no).empty());
    EXPECT_FALSE(Model().CheckoutRunning()) << "the flag is released on every way out";
}

TEST_F(ReverseSettlementTest, AnOnlineAndCashSaleIsRefundedOnceRecordedAndSoldAgain)
{
    const std::string no = Settled({{"微信支付", 30}, {"现金", 20}});
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm(kWechatConfirm).Answer(true);
    prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(true);
    Model().ActUnPayment();

    EXPECT_EQ(channels.Calls["微信支付"], 1);
    EXPECT_EQ(drawer, 1) << "the drawer opens for the cash";
    const auto stored = Service()->Read(no);
    EXPECT_TRUE(model::StateContains(*stored->PeekOrderState(), model::PosOrderStateReversed()));
    EXPECT_FALSE(model::StateContains(*stored->PeekOrderState(), model::PosOrderStateCompleted()));
    const auto changes =
        localdb::CoInvoiceChangeFBDao::Create(pool->GetConnection(), "Firebird")->FindByOrderNo(no);
    ASSERT_EQ(changes->Count(), 1);
    EXPECT_NEAR(changes->GetItems(0)->InvoiceChangeMoney, 50, 1e-9);
    EXPECT_NE(changes->GetItems(0)->InvoiceChangeContent.find(no), std::string::npos)
        << "the order XML";
    EXPECT_EQ(JournalState(no, "微信支付"), localdb::kReverseSaved);
    EXPECT_EQ((std::vector<std::string>{"upload", "coupons", "market", "keys", "points"}), post);

    model::TPosOrder *again = Model().PeekCurrentOrder();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->OrderRefBillNo, no);
    EXPECT_TRUE(again->OrderNo.empty());
    EXPECT_TRUE(again->OrderPayNo.empty());
    EXPECT_TRUE(again->OrderExternalNo.empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_type = '反结账'"),
              1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_FALSE(Model().CheckoutRunning());
}

TEST_F(ReverseSettlementTest, TheSaleStartedAgainTotalsItsLinesWithoutTheReversedCardDiscount)
{
    // the card's payment discount took 0.26 off the first line; the reversal gives it back
    const std::string no = Settled({{"现金", 49.74}}, [](model::TPosOrder &order) {
        model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->GetItems(0);
        line.OrderDetailPrice = line.OrderDetailStdPrice - 0.26 / line.OrderDetailAmount;
        line.OrderDetailMemo = "[支付折扣0.26]";
        calc::RecalcPosOrderDetail(line, true);
        calc::RecalcPosOrder(order, true, 0);
    });
    ASSERT_NEAR(Service()->Read(no)->OrderPaymentMoney, 49.74, 1e-9);
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("反结账成功，是否重新结账？").Answer(true);
    Model().ActUnPayment();

    model::TPosOrder *again = Model().PeekCurrentOrder();
    ASSERT_NE(again, nullptr);
    double lines = 0;
    for (int i = 0; i < again->GetPosOrderDetailArray()->Count(); ++i)
        lines += again->GetPosOrderDetailArray()->GetItems(i)->OrderDetailPaymentMoney;
    EXPECT_NEAR(lines, 50, 1e-9) << "the lines are back at their prices";
    EXPECT_NEAR(again->OrderTotalMoney, 50, 1e-9);
    EXPECT_NEAR(again->OrderPaymentMoney, 50, 1e-9);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ReverseSettlementTest, TheSaleStartedAgainReadsACardAndMemberKnownOnlyByTheCardUserNumber)
{
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server(center);
    center.Start(0);
    params::testing::LoopbackCaller callers(center.Port());
    params::RegisterMemberCentre([&] { return params::CreateRpcMemberCentre(callers); });
    params::RegisterCardRemoteService([&] { return services::rpc::CoCardRemoteRpcService::Create(callers); });
    const nlohmann::json card = {{"cardUserNum", 4711}, {"cardUserPrintedNum", "8800047110"},
                                 {"cardUserCardType", 1}, {"cardUserCustName", "持卡人"}};
    server.Tenant(state.Book).SetDataSet(
        "members", nlohmann::json::array({{{"customerId", 9001}, {"level", 1}, {"point", 120}, {"phone", "13800001111"},
                                           {"cardUser", card}, {"cardUsers", {{"list", {card}}}}}}));
    auto crm = std::make_unique<model::TPosPersistenceParamArray>();
    crm->Add();
    PutList(params::cachekey::CrmMemberParam, std::move(crm));
    // The member was entered by phone: the sale knows the card user number only.
    const std::string no = Settled({{"现金", 50}}, [](model::TPosOrder &order) {
        order.InputCardType = 1;
        order.OrderCardUserNum = 4711;
        order.OrderPrintedNum.clear();
        order.CustomerId.clear();
    });
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("反结账成功，是否重新结账？").Answer(true);
    Model().ActUnPayment();
    params::RegisterCardRemoteService(nullptr);
    params::RegisterMemberCentre(nullptr);

    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(server.JournalOf("CardJsonRPC.readCardV2").size(), 1u);
    EXPECT_EQ(server.JournalOf("CustomerRPC.readByCardUserNumV2").size(), 1u);
    ASSERT_NE(Model().CardUser, nullptr);
    EXPECT_EQ(Model().CardUser->CardUserNum, 4711);
    ASSERT_NE(Model().Customer, nullptr);
    const model::TPosOrder &again = *Model().PeekCurrentOrder();
    EXPECT_EQ(again.CustomerId, "9001") << "the sale names its member again";
    EXPECT_EQ(again.CustomerLevel, 1);
    EXPECT_EQ(again.CardPoint, 120);
}

// A member card's sale started again after its reversal reads its card again, and the balance
// the card holds now is the one the new sale's receipt shows: the stored order keeps none. So
// does the same sale parked and recalled.
TEST_F(ReverseSettlementTest, TheSaleStartedAgainCarriesTheCardsBalanceAsReadAgain)
{
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server(center);
    center.Start(0);
    params::testing::LoopbackCaller callers(center.Port());
    params::RegisterCardRemoteService([&callers] { return services::rpc::CoCardRemoteRpcService::Create(callers); });
    const struct Unregister
    {
        ~Unregister() { params::RegisterCardRemoteService(nullptr); }
    } unregister;
    model::TCardUser card;
    card.SystemBookCode = state.Book;
    card.CardUserNum = 5001;
    card.CardUserPrintedNum = "8800000001";
    card.CardUserCardType = 1;
    card.SetCardUserState(model::MakeState(3, "初始化|启用"));
    card.GetCardBalance()->CardBalanceMoney = 300;
    server.Tenant(state.Book)
        .SetDataSet("cardUsers",
                    nlohmann::json::array({nlohmann::json::parse(services::json::TCardUserJson::ToJson(card, true).dump())}));

    Settled({{"现金", 50}}, [](model::TPosOrder &order) {
        order.OrderPrintedNum = "8800000001";
        order.OrderCardUserNum = 5001;
        order.CardBalance = 300;
    });
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("反结账成功，是否重新结账？").Answer(true);
    Model().ActUnPayment();

    model::TPosOrder *again = Model().PeekCurrentOrder();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->OrderPrintedNum, "8800000001");
    EXPECT_DOUBLE_EQ(again->CardBalance, 300);

    // parked and recalled, after money went onto the card meanwhile
    Model().ActSuspend();
    card.GetCardBalance()->CardBalanceMoney = 320;
    server.Tenant(state.Book)
        .SetDataSet("cardUsers",
                    nlohmann::json::array({nlohmann::json::parse(services::json::TCardUserJson::ToJson(card, true).dump())}));
    Model().ActSuspend();
    model::TPosOrder *recalled = Model().PeekCurrentOrder();
    ASSERT_NE(recalled, nullptr);
    EXPECT_EQ(recalled->OrderPrintedNum, "8800000001");
    EXPECT_DOUBLE_EQ(recalled->CardBalance, 320);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ReverseSettlementTest, APaymentRefundedAtTheServiceAlreadyIsNotSentAgain)
{
    channels.LedgerRefunded = true;
    const std::string no = Settled({{"微信支付", 30}, {"现金", 20}});
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls.count("微信支付"), 0u);
    EXPECT_EQ(Tip(), "单据已反结账，继续开始新的交易。");
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    bool logged = false;
    for (const std::string &line : log.Lines)
        logged |= line.find("原单据[" + no + "]已退款") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ReverseSettlementTest, AFailedRecordKeepsTheJournalAndTheNextRunRefundsNothingTwice)
{
    BankTill();
    const std::string no = SettledByCardAndWechat();
    // the anti-settlement fails: the shift is closed under the till's feet
    Exec("UPDATE shift_table SET shift_table_closed = -1");
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm(kWechatConfirm).Answer(true);
    // what went back and what did not, in the box that holds a long text
    prompt.Expect(testsupport::PromptKind::LongMessage);
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls["银行卡"], 1);
    EXPECT_EQ(channels.Calls["微信支付"], 1);
    EXPECT_TRUE(Completed(no)) << "the order stays completed";
    EXPECT_EQ(JournalState(no, "银行卡"), localdb::kReverseDone);
    EXPECT_EQ(JournalState(no, "微信支付"), localdb::kReverseDone);
    const std::vector<std::string> told = prompt.Texts(testsupport::PromptKind::LongMessage);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.back().find("微信支付 30.00"), std::string::npos) << told.back();
    EXPECT_NE(told.back().find("银联卡 20.00"), std::string::npos) << told.back();
    EXPECT_NE(told.back().find("未确认退回：无"), std::string::npos) << told.back();

    // another action on the order is refused while its reversal is open; not finishing it now
    // lets the order go from the screen, as it is stored
    prompt.ExpectMessage("单据[" + no + "]反结账未完成，请先完成反结账！");
    prompt.ExpectConfirm("是否继续反结账？").Answer(false);
    Model().ActVoidOrder();
    EXPECT_TRUE(Completed(no));
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "the cashier can go on selling";

    // after a restart the reversal goes on without sending the refund again (the order opened
    // again from the transaction query)
    Exec("UPDATE shift_table SET shift_table_closed = 0");
    OpenPool();
    Model().ReplaceCurrentOrder(Service()->Read(no));
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls["微信支付"], 1) << "refunded once";
    EXPECT_EQ(channels.Calls["银行卡"], 1) << "reversed once";
    EXPECT_FALSE(Completed(no));
    EXPECT_FALSE(Reversals().IsOpen(no));
    EXPECT_TRUE(prompt.AllAnswered());
    // no payment code nor card reference in clear in the log
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("000123"), std::string::npos) << line;
}

// The payment rows go with the anti-settlement: the journal keeps what each channel gave back,
// the bank-card void as the payment-code refund, under the slip it voided and its own trace.
TEST_F(ReverseSettlementTest, TheJournalKeepsTheReferencesOfTheVoidedSlipAndOfTheRefund)
{
    BankTill();
    const std::string no = SettledByCardAndWechat();
    channels.Answers["银行卡"] = services::TPeerOutcome::Done({"000456", {}, {}});
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm(kWechatConfirm).Answer(true);
    prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
    Model().ActUnPayment();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_FALSE(Completed(no));

    EXPECT_FALSE(Reversals().IsOpen(no)) << "the money journal's entry is finished";
    const auto rows = localdb::TReverseJournal().Find(no);
    auto channel = [&rows](const std::string &name) -> const localdb::TReverseJournalRow * {
        for (const localdb::TReverseJournalRow &row : rows)
            if (row.Channel == name)
                return &row;
        return nullptr;
    };
    const localdb::TReverseJournalRow *bank = channel("银行卡");
    const localdb::TReverseJournalRow *wechat = channel("微信支付");
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(wechat, nullptr);
    EXPECT_EQ(bank->State, localdb::kReverseSaved);
    EXPECT_EQ(bank->PayNo, "000123") << "the slip voided";
    EXPECT_EQ(bank->RefundRef, "000456") << "the void's own trace";
    EXPECT_NEAR(bank->Amount, 20, 1e-9);
    EXPECT_FALSE(wechat->PayNo.empty());
    EXPECT_FALSE(wechat->RefundRef.empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + no + "'"), 0)
        << "the payment rows are gone: the journal is the record";
}

int ChildLines(const std::string &report, const std::string &line)
{
    int count = 0;
    for (std::size_t at = 0; (at = report.find(line + "\n", at)) != std::string::npos; ++at)
        count += at == 0 || report[at - 1] == '\n';
    return count;
}

// The reversal the crash test starts in a process of its own; run alone it has nothing to do.
TEST_F(ReverseSettlementTest, DISABLED_ReversalInAProcessOfItsOwn)
{
    if (FromEnvironment(kChildFolder).empty())
        GTEST_SKIP() << "started by the crash test of the reversal only";
    BankTill();
    const std::string killAt = FromEnvironment(kChildKillAt);
    channels.OnCall = [](const std::string &channel) { TellParent("call " + channel); };
    env.ReversePorts.Reached = [&killAt](const std::string &point) {
        TellParent(point);
        if (point == killAt)
            ::kill(::getpid(), SIGKILL);
    };
    Model().ReplaceCurrentOrder(Service()->Read(FromEnvironment(kChildOrder)));
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm(kWechatConfirm).Answer(true);
    Model().ActUnPayment();
    TellParent("finished");
}

TEST_F(ReverseSettlementTest, AProcessKilledBetweenRefundsLeavesTheNextRunOnlyWhatWasNotSent)
{
    const struct
    {
        const char *killAt;
        int childWechat;  // the 微信 refunds the killed process sent
        bool wechatAsked; // the next run asks to refund it
    } cases[] = {
        {"reverse-done 银行卡", 0, true},
        {"reverse-done 微信支付", 1, false},
    };
    BankTill();
    for (const auto &c : cases) {
        model.reset();
        channels.Calls.clear();
        const std::string no = SettledByCardAndWechat();
        const ChildRun killed = RunChild(no, c.killAt);
        ASSERT_EQ(killed.Signal, SIGKILL) << c.killAt << "\n" << killed.Report << killed.Output;
        EXPECT_EQ(ChildLines(killed.Report, "call 银行卡"), 1) << c.killAt;
        EXPECT_EQ(ChildLines(killed.Report, "call 微信支付"), c.childWechat) << c.killAt;
        EXPECT_TRUE(Completed(no)) << c.killAt;
        EXPECT_EQ(JournalState(no, "银行卡"), localdb::kReverseDone) << c.killAt;
        EXPECT_EQ(JournalState(no, "微信支付"), c.childWechat ? localdb::kReverseDone : "")
            << c.killAt;

        // the order cannot be voided while its reversal is unfinished
        model.reset();
        Model().ReplaceCurrentOrder(Service()->Read(no));
        prompt.ExpectMessage("单据[" + no + "]反结账未完成，请先完成反结账！");
        prompt.ExpectConfirm("是否继续反结账？").Answer(false);
        Model().ActVoidOrder();
        EXPECT_TRUE(Completed(no)) << c.killAt;

        // the next run on the reopened database sends only what the killed one had not
        Model().ReplaceCurrentOrder(Service()->Read(no));
        prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
        if (c.wechatAsked)
            prompt.ExpectConfirm(kWechatConfirm).Answer(true);
        prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
        Model().ActUnPayment();
        EXPECT_EQ(channels.Calls.count("银行卡"), 0u) << c.killAt;
        EXPECT_EQ(ChildLines(killed.Report, "call 微信支付") + channels.Calls["微信支付"], 1)
            << c.killAt << ": refunded once over both runs";
        EXPECT_EQ(channels.StateQueries, 0) << c.killAt << ": nothing was left unanswered";
        EXPECT_FALSE(Completed(no)) << c.killAt;
        EXPECT_EQ(JournalState(no, "微信支付"), localdb::kReverseSaved) << c.killAt;
        EXPECT_TRUE(prompt.AllAnswered()) << c.killAt;
    }
}

TEST_F(ReverseSettlementTest, ALostReplyStaysSentAndTheServiceIsAskedBeforeAnyNewRefund)
{
    const std::string no = Settled({{"微信支付", 30}, {"现金", 20}});
    channels.Answers["微信支付"] = services::TPeerOutcome::Unknown("读取超时");
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm(kWechatConfirm).Answer(true);
    prompt.ExpectMessage("微信支付反结账撤销失败[读取超时]");
    Model().ActUnPayment();
    EXPECT_EQ(JournalState(no, "微信支付"), params::MoneyStageName(params::TMoneyStage::Unknown));
    EXPECT_TRUE(Completed(no));
    ASSERT_EQ(channels.RefundNos.size(), 1u);

    // the service has it done: the next run takes it as done and sends nothing
    channels.RefundDoneAtService = true;
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
    Model().ReplaceCurrentOrder(Service()->Read(no));
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls["微信支付"], 1);
    EXPECT_EQ(channels.StateQueries, 1);
    EXPECT_EQ(channels.RefundNos.size(), 1u) << "no new refund number";
    EXPECT_FALSE(Completed(no));
}

// A refund whose answer never came is sent again only once the payment service's read-back
// proves it was never booked; while the read-back cannot tell, the reversal stops and names it.
TEST_F(ReverseSettlementTest, AnUnansweredRefundIsNeverSentAgainWhileItsReadBackCannotTell)
{
    const std::string no = Settled({{"微信支付", 30}, {"现金", 20}});
    channels.Answers["微信支付"] = services::TPeerOutcome::Unknown("读取超时");
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm(kWechatConfirm).Answer(true);
    prompt.ExpectMessage("微信支付反结账撤销失败[读取超时]");
    Model().ActUnPayment();
    ASSERT_EQ(channels.RefundNos.size(), 1u);
    const std::string refundNo = channels.RefundNos[0];

    channels.RefundReadBackFails = true;
    Model().ReplaceCurrentOrder(Service()->Read(no));
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectMessage("微信支付退款[" + refundNo + "]金额[30.00]元结果未知，请勿重复退款，系统将再次核实。");
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls["微信支付"], 1) << "never sent again unread";
    EXPECT_TRUE(Completed(no));
    EXPECT_EQ(JournalState(no, "微信支付"), params::MoneyStageName(params::TMoneyStage::Unknown));

    // the read-back proves it never booked: sent again under the same number
    channels.RefundReadBackFails = false;
    channels.Answers.erase("微信支付");
    Model().ReplaceCurrentOrder(Service()->Read(no));
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls["微信支付"], 2);
    EXPECT_EQ(channels.RefundNos.size(), 1u) << "no new refund number";
    EXPECT_FALSE(Completed(no));
    EXPECT_TRUE(prompt.AllAnswered());
}

// A refund lost on its way and found given back by a manager ("资金已发生") while the service
// could not be asked: the reversal done again proves the step before the sale is reversed. Asked
// under its refund number, a service that holds it sends nothing again; one that does not show
// it (or cannot answer) has it sent again under the same number, which the service takes once,
// so a wrong finding never leaves the customer's money at the service while he pays the
// re-settled sale again.
TEST_F(ReverseSettlementTest, AStepFoundGivenBackByHandIsProvedBeforeTheSaleIsReversed)
{
    struct Case
    {
        const char *Name;
        bool HeldAtTheService; // the manager was right
        bool ReadBackFails;
        int Sends;             // the refund's sends in all
    };
    const Case cases[] = {
        {"found rightly", true, false, 1},
        {"found wrongly, the service answers", false, false, 2},
        {"found wrongly, the service's check cannot answer", false, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        channels.Calls.clear();
        channels.RefundNos.clear();
        channels.RefundDoneAtService = false;
        channels.RefundReadBackFails = false;
        const std::string no = Settled({{"微信支付", 30}, {"现金", 20}});
        channels.Answers["微信支付"] = services::TPeerOutcome::Unknown("读取超时");
        prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
        prompt.ExpectConfirm(kWechatConfirm).Answer(true);
        prompt.ExpectMessage("微信支付反结账撤销失败[读取超时]");
        Model().ReplaceCurrentOrder(Service()->Read(no));
        Model().ActUnPayment();
        ASSERT_EQ(channels.RefundNos.size(), 1u);

        // the manager finds it given back while the service's check cannot answer
        params::RegisterMoneyResolver(params::moneykind::kReversal,
                                      params::ReversalResolver(
                                          [](const std::string &, const std::string &) {
                                              return services::TPeerOutcome::Unknown("回查失败");
                                          },
                                          [this](const std::string &orderNo) {
                                              return params::OrderStoredReversed(*Service(), orderNo);
                                          }));
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(Reversals().Journal());
        ASSERT_EQ(open.size(), 1u);
        (void)params::CloseMoneyOpByHand(Reversals().Journal(), open.front(), params::EHandFinding::Moved, "店长王");
        params::UnregisterMoneyResolver(params::moneykind::kReversal);
        ASSERT_EQ(JournalState(no, "微信支付"), params::MoneyStageName(params::TMoneyStage::Done));

        channels.Answers.erase("微信支付");
        channels.RefundDoneAtService = c.HeldAtTheService;
        channels.RefundReadBackFails = c.ReadBackFails;
        Model().ReplaceCurrentOrder(Service()->Read(no));
        prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
        prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
        Model().ActUnPayment();
        EXPECT_EQ(channels.Calls["微信支付"], c.Sends);
        EXPECT_EQ(channels.RefundNos.size(), 1u) << "sent again only under its own number";
        EXPECT_FALSE(Completed(no)) << "reversed";
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// The till stopped after the anti-settlement stored the reversal and before its entry went: the
// entry is finished (the record written, the entry removed) by the login's resolver, which names
// it completed in the login's message, and by the next action on the order, and nothing is
// refused or refunded again.
TEST_F(ReverseSettlementTest, AnEntryLeftAfterTheStoredReversalIsFinishedWithoutRefundingAgain)
{
    const std::string no = Settled({{"微信支付", 30}, {"现金", 20}});
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm(kWechatConfirm).Answer(true);
    prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
    Model().ActUnPayment();
    ASSERT_FALSE(Completed(no));
    localdb::TReverseJournal().Forget({no});
    auto leaveEntry = [&] {
        Reversals().Open(no, "2026-03-02 10:00:00");
        Reversals().Mark(no, {"微信支付", "微信支付", "PAY-1", "R-1", 30, params::TMoneyStage::Done});
    };

    leaveEntry();
    params::RegisterMoneyResolver(params::moneykind::kReversal,
                                  params::ReversalResolver({}, [this](const std::string &orderNo) {
                                      return params::OrderStoredReversed(*Service(), orderNo);
                                  }));
    prompt.Expect(testsupport::PromptKind::LongMessage,
                  "以下操作已核实完成：\n[反结账退款]单号[" + no + "]金额[30.00]时间[2026-03-02 10:00:00]");
    const params::TMoneySummary summary = params::ResolveAllMoneyRoads(Reversals().Journal(), &prompt);
    params::UnregisterMoneyResolver(params::moneykind::kReversal);
    EXPECT_EQ(summary.Pending, 0) << summary.OpenText;
    EXPECT_EQ(summary.Completed.size(), 1u);
    EXPECT_FALSE(Reversals().IsOpen(no));
    EXPECT_EQ(JournalState(no, "微信支付"), localdb::kReverseSaved) << "the record is written";

    leaveEntry();
    Model().ReplaceCurrentOrder(Service()->Read(no));
    EXPECT_FALSE(Model().RefuseUnfinishedReversal(*Model().PeekCurrentOrder()));
    EXPECT_FALSE(Reversals().IsOpen(no));
    EXPECT_EQ(channels.Calls["微信支付"], 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ReverseSettlementTest, PartnerRefusalsAndAMissingCardStopBeforeTheRecord)
{
    const std::string yorrel = Settled({{"-第三方支付", 50}});
    channels.Answers["partner"] = services::TPeerOutcome::Refused("余额不足");
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectMessage("Yorrel支付退款失败：余额不足");
    Model().ActUnPayment();
    EXPECT_TRUE(Completed(yorrel));

    model.reset();
    const std::string card = Settled({{"储值卡", 50}}, [](model::TPosOrder &o) {
        o.GetPaymentArray()->GetItems(0)->PaymentAcctNO = "IC卡";
    });
    env.ReversePorts.CardReaderAnswers = [] { return false; };
    model.reset();
    Model().ReplaceCurrentOrder(Service()->Read(card));
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectMessage("当前账单存在会员卡支付，请核实原结账的会员卡是否放置正确！");
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls.count("card"), 0u);
    EXPECT_TRUE(Completed(card));
}

TEST_F(ReverseSettlementTest, AFailedStepAfterTheRecordLetsTheOthersRun)
{
    couponsFail = true;
    const std::string no = Settled({{"现金", 50}});
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("反结账成功，是否重新结账？").Answer(false);
    Model().ActUnPayment();
    EXPECT_EQ((std::vector<std::string>{"upload", "coupons", "market", "keys", "points"}), post);
    EXPECT_FALSE(Completed(no));
}

//! The reversal takes back from the member the points the sale earned, whatever its tenders and
//! whatever a channel's step leaves in the order (the card debits' reversal writes its own figure
//! there): the movement it posts and the stored reversal hold them below zero, once.
TEST_F(ReverseSettlementTest, TheReversalTakesBackThePointsTheSaleEarned)
{
    struct TCase
    {
        const char *Name;
        std::vector<std::pair<std::string, double>> Tenders;
        bool CardStepRewritesThePoints;
    };
    const TCase cases[] = {
        {"cash", {{"现金", 50}}, false},
        {"points and cash", {{"积分消费", 3}, {"现金", 47}}, false},
        {"stored-value card", {{"储值卡", 50}}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        channels.OnCardDebits = nullptr;
        if (c.CardStepRewritesThePoints)
            channels.OnCardDebits = [](model::TPosOrder &order) { order.OrderPoint = -order.OrderPoint; };
        std::vector<double> posted;
        env.ReversePorts.ReversePointsToCustomer = [&posted](model::TPosOrder &order) {
            posted.push_back(order.OrderPoint);
        };
        const std::string no = Settled(c.Tenders, [](model::TPosOrder &order) {
            order.CustomerId = "41";
            order.OrderPoint = 48;
        });
        const double settled = Service()->Read(no)->OrderPoint;
        ASSERT_GT(settled, 0.5);
        prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
        prompt.ExpectConfirm("反结账成功，是否重新结账？").Answer(false);
        Model().ActUnPayment();
        EXPECT_EQ(posted, std::vector<double>{-settled});
        EXPECT_DOUBLE_EQ(Service()->Read(no)->OrderPoint, -settled) << "the stored reversal";
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(ReverseSettlementTest, WithoutChannelsNothingMovesAndAsARefundTheRefundOrderIsRun)
{
    const std::string no = Settled({{"现金", 50}});
    env.Reverse = nullptr;
    model.reset();
    Model().ReplaceCurrentOrder(Service()->Read(no));
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectMessage("IReverseChannels接口尚未实现！");
    Model().ActUnPayment();
    EXPECT_TRUE(Completed(no));
    EXPECT_FALSE(Reversals().IsOpen(no));
    EXPECT_TRUE(localdb::TReverseJournal().Find(no).empty());

    env.Reverse = &channels;
    Sale().ReverseAsRefund = true;
    channels.RefundCardState = 2;
    model.reset();
    Model().ReplaceCurrentOrder(Service()->Read(no));
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("反结账成功，卡消费扣款失败，是否重新结账？").Answer(false);
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls["refund"], 1);
    EXPECT_EQ(channels.RefundRef, no);
    EXPECT_EQ(Tip(), "单据已反结账，继续开始新的交易。");
}

// A large order reversed gives the heap's free memory back once it has left the screen, the
// reversal's copy of it gone too; sold again it stays on the screen and gives nothing back, nor
// does a small order.
TEST_F(ReverseSettlementTest, ALargeOrderReversedGivesTheFreedMemoryBackWhenItLeavesTheScreen)
{
    constexpr int kLarge = TLargeOrderEndGuard::kLargeOrderLines;
    int givenBack = 0;
    Model().Env().ReturnFreeHeap = [&] {
        ++givenBack;
        EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "given back once the order was gone";
    };
    const struct
    {
        const char *What;
        int Lines;
        bool SoldAgain;
        int GivesBack;
    } cases[] = {
        {"a large order reversed", kLarge, false, 1},
        {"a large order reversed and sold again", kLarge, true, 0},
        {"a small order reversed", 2, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        givenBack = 0;
        Model().ReplaceCurrentOrder(nullptr);
        // the settled order's two lines after these
        for (int line = 2; line < c.Lines; ++line)
            Enter(1);
        Settled({{"现金", 50}});
        // (peeked: the screen's own order read would drop the settled one)
        ASSERT_EQ(Model().PeekCurrentOrder()->PeekPosOrderDetailArray()->Count(), c.Lines);
        prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
        prompt.ExpectConfirm("反结账成功，是否重新结账？").Answer(c.SoldAgain);
        Model().ActUnPayment();
        EXPECT_EQ(Model().PeekCurrentOrder() != nullptr, c.SoldAgain);
        EXPECT_EQ(givenBack, c.GivesBack);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

} // namespace
} // namespace sale::testing
