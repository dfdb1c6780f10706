// Reverse settlement of a settled order on a real embedded database with the till's own order
// service: the refusals that leave everything as it was, the channels given money back once each
// under the reversal journal (also across a failed anti-settlement, a restart of the pool and a
// lost reply), the record, the steps after it and the sale started again.
#include "LocalDbFixture.h"
#include "SaleFixture.h"
#include "calc/RecalcAdapters.h"
#include "config/PosConfig.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/ReverseJournal.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/retail/LocalLoginService.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/lines/OrderRecalc.h"
#include "services/posorder.h"
#include "support/DeviceSettings.h"
#include "support/ReportingChild.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace sale::testing {
namespace {

// A run of this binary in a process of its own on the folder of the test that started it: the
// folder, the shift, the order and the point it dies at come through the environment, what it
// does goes back on descriptor 3.
constexpr const char *kChildFolder = "TILL_REVERSE_CHILD_FOLDER";
constexpr const char *kChildShift = "TILL_REVERSE_CHILD_SHIFT";
constexpr const char *kChildOrder = "TILL_REVERSE_CHILD_ORDER";
constexpr const char *kChildKillAt = "TILL_REVERSE_CHILD_KILL_AT";

std::string FromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

void TellParent(const std::string &line)
{
    const std::string text = line + "\n";
    const ssize_t written = ::write(3, text.data(), text.size());
    (void)written;
}

//! Every channel answers as told and counts its calls.
class RecordingChannels final : public IReverseChannels
{
public:
    std::map<std::string, TReverseAnswer>
        Answers; // by channel: "银行卡", a tender, "partner", "card"
    std::map<std::string, int> Calls;
    bool LedgerRefunded = false;
    bool RefundDoneAtService = false;
    bool TerminalLogDone = false;
    int StateQueries = 0;
    std::vector<std::string> RefundNos;

    TReverseAnswer Answer(const std::string &channel)
    {
        ++Calls[channel];
        if (OnCall)
            OnCall(channel);
        const auto found = Answers.find(channel);
        return found == Answers.end() ? TReverseAnswer{EReverseOutcome::Done, ""} : found->second;
    }
    TReverseAnswer ReverseBankCard(model::TPosOrder &, const std::string &) override
    {
        return Answer("银行卡");
    }
    bool BankCardReversed(const model::TPosOrder &) override
    {
        ++StateQueries;
        return TerminalLogDone;
    }
    std::string NewRefundNo(const std::string &payNo) override
    {
        RefundNos.push_back(payNo + "-R" + std::to_string(RefundNos.size() + 1));
        return RefundNos.back();
    }
    TReverseAnswer RefundOnline(model::TPosOrder &, const TReverseOnlineRefund &refund) override
    {
        return Answer(refund.Tender);
    }
    bool OnlineRefundDone(const TReverseOnlineRefund &) override
    {
        ++StateQueries;
        return RefundDoneAtService;
    }
    bool IsOnlinePaymentRefunded(const model::TPosOrder &, const std::string &) override
    {
        return LedgerRefunded;
    }
    TReverseAnswer RefundPartner(model::TPosOrder &, model::TPayment &, EReversePartner) override
    {
        return Answer("partner");
    }
    TReverseAnswer RefundExchangeCard(model::TPosOrder &) override { return Answer("次卡兑换"); }
    bool ReverseCardDebits(model::TPosOrder &) override { return Answer("card").Done(); }
    bool RunRefund(const model::TPosOrder &, model::TPosOrder &refund, int &cardState) override
    {
        ++Calls["refund"];
        RefundRef = refund.OrderRefBillNo;
        cardState = RefundCardState;
        return true;
    }
    std::string RefundRef;
    int RefundCardState = 0;
    std::function<void(const std::string &channel)> OnCall;
};

class ReverseSettlementTest : public SaleTest
{
protected:
    ReverseSettlementTest()
    {
        const std::string childFolder = FromEnvironment(kChildFolder);
        if (childFolder.empty())
            folder = own.emplace().Path();
        else
            folder = childFolder;
        core::InitLogging(childFolder.empty() ? folder : folder / "child-log");
        if (childFolder.empty())
            std::filesystem::copy_file(localdbtest::TemplateDatabase(),
                                       folder / "SHOPDATA_1001.FDB");
        OpenPool();
        calc::RegisterOrderRecalculations();
        localdb::RegisterLocalOrderServices();
        localdb::RegisterLocalClass<services::IPaymentService, localdb::TLocalPaymentService>();
        if (childFolder.empty())
            MakeBookAndShift();
        else
            JoinShift(std::stoi(FromEnvironment(kChildShift)));
        state.Clock = [this] { return now; };
        InitChannelsAndItems();
    }
    void MakeBookAndShift()
    {
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('" + state.Book
             + "', '测试')");
        Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
             "branch_actived, branch_rdc) "
             "VALUES ('"
             + state.Book + "', " + std::to_string(state.Branch) + ", 'B1', '分店', -1, 0)");
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, "
             "storehouse_actived, storehouse_del_tag) VALUES (1, '"
             + state.Book + "', 'S1', '仓', -1, 0)");
        // the shift the orders are settled in, opened as the login opens one
        model::TShiftTable given;
        FillShift(given);
        std::unique_ptr<model::TShiftTable> opened =
            localdb::TLocalLoginService(pool.get()).NewShiftTable(&given);
        state.Shift = std::shared_ptr<const model::TShiftTable>(std::move(opened));
    }
    //! The shift the parent opened, as this process's login found it open.
    void JoinShift(int number)
    {
        auto shift = std::make_shared<model::TShiftTable>();
        FillShift(*shift);
        shift->ShiftTableNum = number;
        state.Shift = std::move(shift);
    }
    void FillShift(model::TShiftTable &given) const
    {
        given.BookCode = state.Book;
        given.BranchNum = state.Branch;
        given.ShiftTableBizday = "20260302";
        given.ShiftTableBizDate = core::EncodeDate(2026, 3, 2);
        given.ShiftTableUserNum = 7;
        given.ShiftTableUserCode = "0007";
        given.ShiftTableTerminalId = "T01";
    }
    void InitChannelsAndItems()
    {
        env.OrderService = [] { return localdb::GetPOSOrderService(false); };
        env.Reverse = &channels;
        env.OpenCashDrawer = [this] { ++drawer; };
        env.ReversePorts.CancelCoupons = [this](model::TPosOrder &) {
            post.push_back("coupons");
            if (couponsFail)
                throw std::runtime_error("券中心不可用");
        };
        env.ReversePorts.RevokeOrderMarketTickets = [this](model::TPosOrder &) {
            post.push_back("market");
        };
        env.ReversePorts.DeleteMemberOncePromotionKeys = [this](const model::TPosOrder &) {
            post.push_back("keys");
        };
        env.ReversePorts.ReversePointsToCustomer = [this](model::TPosOrder &) {
            post.push_back("points");
        };
        env.ReversePorts.StartAntiPosOrderUpload = [this](const model::TPosOrder &) {
            post.push_back("upload");
        };
        FreeItem(1, 30.00);
        FreeItem(2, 20.00);
        LogIn({"反结帐", "整单删除", "挂单"});
    }
    ~ReverseSettlementTest() override
    {
        model.reset();
        params::RegisterOrderRecalc(nullptr);
        localdb::UnregisterLocalService<services::IPaymentService>();
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        core::ShutdownLogging();
    }
    void OpenPool()
    {
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        pool = std::make_unique<localdb::TShopDBPool>(
            localdbtest::SettingsIn(folder),
            std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
        localdb::SetShopDBPool(pool.get());
    }
    //! A sale of 50.00 settled with the tenders given and put on the screen as the paid-order
    //! query puts it there; its number.
    std::string Settled(const std::vector<std::pair<std::string, double>> &tenders,
                        const std::function<void(model::TPosOrder &)> &edit = {})
    {
        Enter(1);
        Enter(2);
        model::TPosOrder &order = Model().CurrentOrder();
        auto payments = std::make_unique<model::TPaymentArray>();
        for (const auto &[type, money] : tenders) {
            model::TPayment *payment = payments->Add();
            payment->PaymentPayBy = type;
            payment->PaymentMoney = money;
            payment->PaymentReceive = money;
        }
        order.SetPaymentArray(std::move(payments));
        order.OrderPoint = 5;
        const auto shift = state.ActiveShift();
        order.SystemBookCode = shift->BookCode;
        order.BranchNum = shift->BranchNum;
        order.ShiftTableNum = shift->ShiftTableNum;
        order.ShiftTableBizDay = shift->ShiftTableBizday;
        for (int i = 0; i < order.GetPaymentArray()->Count(); ++i) {
            model::TPayment &payment = *order.GetPaymentArray()->GetItems(i);
            payment.SystemBookCode = shift->BookCode;
            payment.BranchNum = shift->BranchNum;
            payment.ShiftTableNum = shift->ShiftTableNum;
            payment.ShiftTableBizday = shift->ShiftTableBizday;
        }
        if (edit)
            edit(order);
        const std::unique_ptr<model::TPosOrder> stored = Service()->DoPayment(&order);
        Model().ReplaceCurrentOrder(Service()->Read(stored->OrderNo));
        return stored->OrderNo;
    }
    std::shared_ptr<services::IPOSOrderService> Service()
    {
        return localdb::GetPOSOrderService(false);
    }
    bool Completed(const std::string &no)
    {
        return model::StateContains(*Service()->Read(no)->PeekOrderState(),
                                    model::PosOrderStateCompleted());
    }
    std::string JournalState(const std::string &no, const std::string &channel)
    {
        const auto rows = localdb::TReverseJournal().Find(no);
        const localdb::TReverseJournalRow *row = localdb::FindReverseChannel(rows, channel);
        return row ? row->State : std::string();
    }
    int Scalar(const std::string &sql)
    {
        int value = 0;
        soci::session &db = pool->GetConnection();
        db << sql, soci::into(value);
        localdb::FinishAutoStatement(db, true);
        return value;
    }
    void Exec(const std::string &sql)
    {
        soci::session &db = pool->GetConnection();
        db << sql;
        localdb::FinishAutoStatement(db, true);
    }
    //! A till with the bank terminal, where a card payment is reversed there first.
    void BankTill()
    {
        auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        pos->MisAllinPay.Enabled = true;
        state.PosSettings = pos;
    }
    std::string SettledByCardAndWechat()
    {
        return Settled({{"微信支付", 30}, {"银联卡", 20}}, [](model::TPosOrder &o) {
            o.GetPaymentArray()->GetItems(1)->PaymentBillNo = "000123";
        });
    }
    struct ChildRun
    {
        std::string Report; // the lines it told
        int Signal = 0;     // what ended it, 0 when it exited
        std::string Output; // what it printed
    };
    //! The reversal of `no` run by this binary in a process of its own that dies at `killAt`;
    //! the database is the child's alone while it runs and reopened here after it.
    ChildRun RunChild(const std::string &no, const std::string &killAt)
    {
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        std::vector<std::string> all = {
            std::filesystem::read_symlink("/proc/self/exe").string(),
            "--gtest_filter=ReverseSettlementTest.DISABLED_ReversalInAProcessOfItsOwn",
            "--gtest_also_run_disabled_tests"};
        // a killed engine can leave its lock files taken: the child's are its own
        const std::filesystem::path locks = folder / ("child-locks-" + std::to_string(++children));
        std::filesystem::create_directories(locks);
        std::vector<std::string> environment =
            testsupport::EnvironmentWithout({"FIREBIRD_LOCK=", "GTEST_", "XML_OUTPUT_FILE="});
        environment.push_back("FIREBIRD_LOCK=" + locks.string());
        environment.push_back(std::string(kChildFolder) + "=" + folder.string());
        environment.push_back(std::string(kChildShift) + "="
                              + std::to_string(state.ActiveShift()->ShiftTableNum));
        environment.push_back(std::string(kChildOrder) + "=" + no);
        environment.push_back(std::string(kChildKillAt) + "=" + killAt);
        const std::string output = (locks / "output").string();
        const testsupport::ReportingChildRun child =
            testsupport::RunReportingChild(std::move(all), std::move(environment), {}, output);
        ChildRun run;
        run.Report = child.Report;
        run.Signal = WIFSIGNALED(child.Status) ? WTERMSIG(child.Status) : 0;
        std::ifstream printed(output);
        run.Output.assign(std::istreambuf_iterator<char>(printed), {});
        OpenPool();
        return run;
    }
    std::string Tip() { return Model().View().TipHtml; }
    std::vector<std::string> Messages() { return prompt.Texts(testsupport::PromptKind::Message); }

    std::optional<testsupport::TempDir> own; // none in a child: the folder is its parent's
    std::filesystem::path folder;
    std::unique_ptr<localdb::TShopDBPool> pool;
    testsupport::TScopedHost scopedHost{host};
    RecordingChannels channels;
    core::TDateTime now = core::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    int drawer = 0;
    int children = 0;
    bool couponsFail = false;
    std::vector<std::string> post;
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

    EXPECT_TRUE(channels.Calls.empty()) << "no channel was called";
    EXPECT_TRUE(Completed(no));
    EXPECT_TRUE(Completed(gift));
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
    prompt.Expect(testsupport::PromptKind::Message);
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls["银行卡"], 1);
    EXPECT_EQ(channels.Calls["微信支付"], 1);
    EXPECT_TRUE(Completed(no)) << "the order stays completed";
    EXPECT_EQ(JournalState(no, "银行卡"), localdb::kReverseDone);
    EXPECT_EQ(JournalState(no, "微信支付"), localdb::kReverseDone);
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("微信支付 30.00"), std::string::npos) << Messages().back();
    EXPECT_NE(Messages().back().find("银联卡 20.00"), std::string::npos) << Messages().back();
    EXPECT_NE(Messages().back().find("未确认退回：无"), std::string::npos) << Messages().back();

    // another action on the order is refused while its reversal is open
    prompt.ExpectMessage("单据[" + no + "]反结账未完成，请先完成反结账！");
    prompt.ExpectConfirm("是否继续反结账？").Answer(false);
    Model().ActVoidOrder();
    EXPECT_TRUE(Completed(no));

    // after a restart the reversal goes on without sending the refund again
    Exec("UPDATE shift_table SET shift_table_closed = 0");
    OpenPool();
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
    Model().ActUnPayment();
    EXPECT_EQ(channels.Calls["微信支付"], 1) << "refunded once";
    EXPECT_EQ(channels.Calls["银行卡"], 1) << "reversed once";
    EXPECT_FALSE(Completed(no));
    EXPECT_FALSE(localdb::TReverseJournal().IsUnfinished(no));
    EXPECT_TRUE(prompt.AllAnswered());
    // no payment code nor card reference in clear in the log
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("000123"), std::string::npos) << line;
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
    channels.Answers["微信支付"] = {EReverseOutcome::Unknown, "读取超时"};
    prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
    prompt.ExpectConfirm(kWechatConfirm).Answer(true);
    prompt.ExpectMessage("微信支付反结账撤销失败[读取超时]");
    Model().ActUnPayment();
    EXPECT_EQ(JournalState(no, "微信支付"), localdb::kReverseSent);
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

TEST_F(ReverseSettlementTest, PartnerRefusalsAndAMissingCardStopBeforeTheRecord)
{
    const std::string yorrel = Settled({{"-第三方支付", 50}});
    channels.Answers["partner"] = {EReverseOutcome::Failed, "余额不足"};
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

} // namespace
} // namespace sale::testing
