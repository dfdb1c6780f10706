// The sale screen on a real embedded database with the till's own order service: a shift open,
// sales settled with the tenders given and put on the screen, and money channels that answer as
// told. Shared by the reverse settlement and the returns of paid orders.
#pragma once

#include "LocalDbFixture.h"
#include "SaleFixture.h"
#include "config/PosConfig.h"
#include "calc/RecalcAdapters.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/ReverseJournal.h"
#include "params/money/ReversalJournal.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/retail/LocalLoginService.h"
#include "model/StateOps.h"
#include "params/lines/OrderRecalc.h"
#include "services/posorder.h"
#include "support/DeviceSettings.h"
#include "support/ReportingChild.h"

#include <soci/soci.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace sale::testing {

// A run of this binary in a process of its own on the folder of the test that started it: the
// folder, the shift, the order and the point it dies at come through the environment, what it
// does goes back on descriptor 3.
constexpr const char *kChildFolder = "TILL_REVERSE_CHILD_FOLDER";
constexpr const char *kChildShift = "TILL_REVERSE_CHILD_SHIFT";
constexpr const char *kChildOrder = "TILL_REVERSE_CHILD_ORDER";
constexpr const char *kChildKillAt = "TILL_REVERSE_CHILD_KILL_AT";

inline std::string FromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

inline void TellParent(const std::string &line)
{
    const std::string text = line + "\n";
    const ssize_t written = ::write(3, text.data(), text.size());
    (void)written;
}

//! Every channel answers as told and counts its calls.
class RecordingChannels final : public IReverseChannels
{
public:
    std::map<std::string, services::TPeerOutcome>
        Answers; // by channel: "银行卡", a tender, "partner", "card"
    std::map<std::string, int> Calls;
    bool LedgerRefunded = false;
    bool RefundDoneAtService = false;
    bool RefundReadBackFails = false;
    bool TerminalLogDone = false;
    int StateQueries = 0;
    std::vector<std::string> RefundNos;

    services::TPeerOutcome Answer(const std::string &channel)
    {
        ++Calls[channel];
        if (OnCall)
            OnCall(channel);
        const auto found = Answers.find(channel);
        return found == Answers.end() ? services::TPeerOutcome::Done({}) : found->second;
    }
    services::TPeerOutcome ReverseBankCard(model::TPosOrder &, const std::string &) override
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
    services::TPeerOutcome RefundOnline(model::TPosOrder &, const TReverseOnlineRefund &refund) override
    {
        return Answer(refund.Tender);
    }
    services::TPeerOutcome ReadBackOnlineRefund(const TReverseOnlineRefund &refund) override
    {
        ++StateQueries;
        if (RefundDoneAtService)
            return services::TPeerOutcome::Done({refund.RefundNo, {}, {}});
        return RefundReadBackFails ? services::TPeerOutcome::Unknown("回查超时")
                                   : services::TPeerOutcome::Refused("单据未退款");
    }
    bool IsOnlinePaymentRefunded(const model::TPosOrder &, const std::string &) override
    {
        return LedgerRefunded;
    }
    services::TPeerOutcome RefundPartner(model::TPosOrder &, model::TPayment &, EReversePartner) override
    {
        return Answer("partner");
    }
    services::TPeerOutcome RefundExchangeCard(model::TPosOrder &, bool) override { return Answer("次卡兑换"); }
    services::TPeerOutcome ReverseCardDebits(model::TPosOrder &order) override
    {
        if (OnCardDebits)
            OnCardDebits(order);
        return Answer("card");
    }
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
    //! What the card debits' reversal leaves in the order it is given.
    std::function<void(model::TPosOrder &order)> OnCardDebits;
};

class SettledOrderTest : public SaleTest
{
protected:
    SettledOrderTest()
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
        env.ReversePorts.JournalDir = folder;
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
    ~SettledOrderTest() override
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
    //! The channel's step: its stage in the money journal while the reversal is open ("done",
    //! "inFlight", "unknown"), "saved" once the stored reversal's record holds it, "" for none.
    std::string JournalState(const std::string &no, const std::string &channel)
    {
        const std::vector<params::TReversalStep> steps = Reversals().Find(no);
        if (const auto *step = params::FindReversalStep(steps, channel))
            return params::MoneyStageName(step->Stage);
        for (const localdb::TReverseJournalRow &row : localdb::TReverseJournal().Find(no))
            if (row.Channel == channel)
                return row.State;
        return {};
    }
    params::TReversalJournal Reversals() const { return params::TReversalJournal(folder); }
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

} // namespace sale::testing
