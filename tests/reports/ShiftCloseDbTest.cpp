// The shift close on the real local database: a shift of branch 7 with settled cash sales and
// held sales, closed through the till's own services by the reconciliation screen's "交班" and
// by the login's automatic close. The ports outside the report layer (the business server's
// checks, the payment channel, the sync, the exit) are small recording fakes; the payment's
// answer comes from a real second thread through a queued dispatcher, and a fixed clock drives
// the wait.
#include "ShiftSessionDbTest.h"
#include "OrgFakes.h"
#include "calc/CalcSession.h"
#include "core/Format.h"
#include "core/prompt/IDispatcher.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlinePayQueries.h"
#include "reports/shift/CloseCash.h"
#include "reports/shift/ShiftCloseSequence.h"
#include "reports/shift/ShiftIncomeJournal.h"
#include "services/json/order/PosOrderJson.h"

#include <deque>
#include <map>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace retailtest {
namespace {

using testsupport::PromptKind;

const char kShiftCloseDay[] = "20261214";

class QueueDispatcher final : public core::IDispatcher
{
public:
    void Post(std::function<void()> call) override
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(std::move(call));
    }
    void Drain()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(m_lock);
            calls.swap(m_calls);
        }
        for (auto &call : calls)
            call();
    }

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_calls;
};

struct FakeNegativeStock final : reports::INegativeStockCheck
{
    bool HasNegativeStock(const std::string &, int, int) override
    {
        ++calls;
        if (!error.empty())
            throw std::runtime_error(error);
        return answer;
    }
    bool answer = false;
    std::string error;
    int calls = 0;
};

struct FakeErrorMark final : reports::IShiftErrorMark
{
    void MarkShiftErrorFlag(const model::TShiftTable &shift) override
    {
        ++calls;
        flagged = shift.ShiftTableErrorFlag;
        if (!error.empty())
            throw std::runtime_error(error);
    }
    int calls = 0;
    bool flagged = false;
    std::string error;
};

struct FakePayQuery final : reports::IOnlinePayQuery
{
    reports::TOnlinePayAppeal
    QueryOnlinePayAppeal(const std::string &payNo, const model::TPosOrder &, const std::string &) override
    {
        // as the till's queries do: by the till's mode of the moment
        return Appealed(payNo, std::optional<std::string>(mode));
    }
    //! A payment the customer may still pay (made by the customer's scan, or in a mode nobody
    //! kept) has its code closed at the service before its "not paid" is believed.
    reports::TOnlinePayAppeal QueryOnlinePayAppealMadeIn(const std::string &payNo, const model::TPosOrder &,
                                                         const std::string &,
                                                         const std::optional<std::string> &madeIn) override
    {
        return Appealed(payNo, madeIn);
    }
    reports::TOnlinePayAppeal Appealed(const std::string &payNo, const std::optional<std::string> &madeIn)
    {
        payNos.push_back(payNo);
        if (!appeal.Outcome.IsDone() && params::CustomerMayStillPay(madeIn))
            closed.push_back(payNo);
        return appeal;
    }
    bool QueryOnlinePayOrder(const model::TPosOrder &, const std::string &) override { return refunded; }
    services::TPeerOutcome CheckOnlinePayResult(const std::string &payNo) override
    {
        checked.push_back(payNo);
        return check;
    }
    std::string PaymentMode() override { return mode; }
    reports::TOnlinePayAppeal appeal;
    bool refunded = false;
    services::TPeerOutcome check = services::TPeerOutcome::Unknown("结果未知");
    std::string mode;
    std::vector<std::string> payNos;
    std::vector<std::string> checked;
    //! The codes closed before "not paid" was believed.
    std::vector<std::string> closed;
};

//! The shift income: the answer comes from a second thread, or never.
struct FakeIncome final : reports::IShiftIncomePayment
{
    std::optional<PayCode> InputOnlinePayCode(double amount) override
    {
        asked = amount;
        return PayCode{"28123456", "银联一码付(扫码)"};
    }
    std::unique_ptr<model::TPosOrder>
    BuildShiftIncomeOrder(const model::TShiftTable &, const std::string &type, const std::string &) override
    {
        payType = type;
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = "INCOME" + std::to_string(++built);
        return order;
    }
    bool Start(const model::TPosOrder &, const std::string &, std::function<void(reports::TOnlinePayResult)> done,
               std::string &) override
    {
        ++starts;
        if (answer)
            std::thread([done, result = *answer] { done(result); }).join();
        return true;
    }
    std::optional<reports::TOnlinePayResult> answer;
    double asked = 0.0;
    std::string payType;
    int built = 0;
    int starts = 0;
};

struct FakeCards final : reports::ICardRededuct
{
    std::optional<reports::TCardConsumeRecord>
    ReadRemoteCardConsume(const std::string &, const std::string &paymentNo, int cardUser) override
    {
        asked.push_back(paymentNo + "/" + std::to_string(cardUser));
        return consume;
    }
    bool ShowCardConsumeForm(model::TPosOrder &) override { return ++forms, false; }
    std::optional<reports::TCardConsumeRecord> consume;
    std::vector<std::string> asked;
    int forms = 0;
};

//! The snapshot files of unfinished sales, by order number.
struct FakeSnapshots final : reports::IOrderSnapshots
{
    std::string ReadSnapshot(const std::string &orderNo) override
    {
        const auto found = files.find(orderNo);
        return found == files.end() ? std::string() : found->second;
    }
    void DeleteSnapshot(const std::string &orderNo) override { files.erase(orderNo); }
    std::string OpenOnlinePaymentsText() override { return open; }
    std::map<std::string, std::string> files;
    //! What the till says of the online payments still open.
    std::string open;
};

//! The bank terminal: each call takes the next scripted answer (true, false with a reason,
//! or a raised error).
struct FakeTerminal final : reports::IBankTerminal
{
    bool PayAmountByBankTerminal(const std::string &code, int kind, double amount, const std::string &type,
                                 std::string &error) override
    {
        calls.push_back(code + "/" + std::to_string(kind) + "/" + core::Format("%.2f", amount) + "/" + type);
        const std::string next = answers.empty() ? "ok" : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (next == "raise")
            throw std::runtime_error("设备未连接");
        if (next == "ok")
            return true;
        error = next;
        return false;
    }
    std::deque<std::string> answers;
    std::vector<std::string> calls;
};

struct FakeDrawer final : reports::ICashDrawer
{
    void OpenCashDrawer() override { ++opens; }
    int opens = 0;
};

struct FakeSync final : reports::IDataSync
{
    bool SyncData(bool uploadOnly) override
    {
        ++calls;
        EXPECT_TRUE(uploadOnly);
        if (answers.empty())
            return true;
        const bool next = answers.front();
        answers.pop_front();
        return next;
    }
    std::deque<bool> answers;
    int calls = 0;
};

struct FakeExit final : reports::IAppExit
{
    void ExitAfterShiftClose() override { ++exits; }
    int exits = 0;
};

class ShiftCloseDbTest : public ShiftSessionDbTest
{
protected:
    void SetUp() override
    {
        ShiftSessionDbTest::SetUp();
        LogIn({"收银对帐", "交班打印", "整单删除"});
        SetMachineSequence(2);
        auto branch = std::make_unique<model::TBranch>();
        branch->BookCode = "1001";
        branch->BranchNum = 7;
        branchRecord = branch.get();
        org.Branches->Branches.Add(std::move(branch));
        OpenShift(1);
        ports.NegativeStock = &negative;
        ports.ErrorMark = &mark;
        ports.PayQuery = &query;
        ports.ShiftIncome = &income;
        ports.CardRededuct = &cards;
        ports.Drawer = &drawer;
        ports.Sync = &sync;
        ports.Exit = &exit;
        ports.Dispatcher = &dispatcher;
        ports.Journal = &journal;
    }

    void OpenShift(int num) { OpenCashierShift(shift, num, kShiftCloseDay); }

    //! A completed sale of the shift with one payment.
    void SeedPaidSale(const std::string &orderNo, const std::string &payBy, double amount, int stateCode = 5,
                      const char *stateName = "制单|完成")
    {
        Exec("INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
             "order_operate_time, order_flag, order_discount_money, order_commission, "
             "order_total_money, order_payment_money, order_round, order_balance, "
             "order_total_invoice, order_change, order_time, order_machine, order_payee, "
             "order_state_code, order_state_name) VALUES ('" + orderNo + "', 1, '1001', 7, "
             + std::to_string(shift.ShiftTableNum) + ", '" + kShiftCloseDay
             + "', '2026-12-14 10:00:00', 'U1', 'U1', '2026-12-14 10:00:00', 0, 0, 0, "
             + core::Format("%.2f", amount) + ", " + core::Format("%.2f", amount)
             + ", 0, 0, 0, 0, '2026-12-14 10:00:00', 'T-1', 'U1', " + std::to_string(stateCode) + ", '"
             + stateName + "')");
        if (!payBy.empty())
            SeedPayment(*Payment(orderNo, payBy, amount));
    }

    //! A payment "P<order>" of the sale in the open shift.
    std::unique_ptr<model::TPayment>
    Payment(const std::string &orderNo, const std::string &payBy, double amount) const
    {
        auto payment = std::make_unique<model::TPayment>();
        payment->PaymentNo = "P" + orderNo;
        payment->OrderNo = orderNo;
        payment->SystemBookCode = "1001";
        payment->BranchNum = 7;
        payment->ShiftTableNum = shift.ShiftTableNum;
        payment->ShiftTableBizday = kShiftCloseDay;
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = amount;
        return payment;
    }
    void SeedPayment(model::TPayment &payment)
    {
        localdb::CoPaymentFBDao::Create(Session(), "Firebird")->Insert(payment);
    }

    void SeedHeldSale(const std::string &orderNo, double storedPayment = 0.0)
    {
        SeedPaidSale(orderNo, "", 8.0, 1, "制单");
        if (storedPayment > 0.0)
            SeedPayment(*Payment(orderNo, "现金", storedPayment));
    }

    std::unique_ptr<reports::CloseCashModel> Screen()
    {
        auto model = std::make_unique<reports::CloseCashModel>(prompt, shift, true, &lookups, &sequence);
        model->show();
        EXPECT_TRUE(model->CountCompleted());
        return model;
    }

    bool ShiftClosed(int num)
    {
        return Scalar("SELECT COUNT(*) FROM shift_table WHERE shift_table_num = " + std::to_string(num)
                      + " AND shift_table_closed <> 0")
               == 1;
    }
    long long OrderState(const std::string &orderNo)
    {
        return Scalar("SELECT order_state_code FROM pos_order WHERE order_no = '" + orderNo + "'");
    }
    long long Logs(const std::string &type, const std::string &memo)
    {
        return Scalar("SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_type = '" + type
                      + "' AND retail_pos_log_memo = '" + memo + "'");
    }
    //! The counted cash of 160.00 is paid in online at the close, through the fixture's ports; the
    //! wait ticks once a second on a fixed clock, the posted answers run between ticks (`shown`:
    //! the countdown after each tick).
    void PayTheCountedCashOnline(std::vector<int> *shown = nullptr)
    {
        sources.Retail.Sale.ShiftEndNeedInputActualCash = true;
        branchRecord->PosShiftEnableOnlineCash = true;
        sequence.Ports() = ports;
        sequence.InputClosedCash = [](core::IPrompt &, model::TShiftTable &s, double) {
            s.ShiftTableActualMoney = 160.0;
            return true;
        };
        sequence.RunWait = [this, shown](reports::ShiftIncomeWait &wait) {
            const core::TDateTime start = session.Now();
            for (int second = 0; !wait.Done() && second < 200; ++second) {
                dispatcher.Drain();
                wait.tick(start + second / 86400.0);
                if (shown)
                    shown->push_back(wait.Remaining());
            }
        };
    }
    //! The question of the shift's cash whose payment no read-back can tell, and what 关闭 tells.
    static std::string OpenQuestion(const std::string &payNo, double amount = 160.0)
    {
        return core::Format(reports::kPayOpenQuestionFormat, payNo, amount);
    }
    static std::string KeptOpen(const std::string &payNo, double amount = 160.0)
    {
        return core::Format(reports::kPayOpenKeptFormat, payNo, amount);
    }
    //! The operation log's rows "支付结果调整" of the order with that memo (a prefix where `starting`),
    //! authorised by that person, of the amount.
    long long Adjustments(const std::string &orderNo, const std::string &memo, const std::string &by,
                          double amount = 160.0, bool starting = false)
    {
        return Scalar("SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_type = '支付结果调整'"
                      " AND retail_pos_log_order_no = '" + orderNo + "' AND retail_pos_log_authorize = '" + by
                      + "' AND retail_pos_log_memo " + (starting ? "STARTING WITH '" : "= '") + memo
                      + "' AND retail_pos_log_money = " + core::Format("%.2f", amount));
    }
    //! While it lives, the login's resolve reads the shift's cash back as the close does.
    struct TIncomeReadBack
    {
        ~TIncomeReadBack() { params::UnregisterMoneyResolver(reports::kShiftIncomeJournalKind); }
    };
    [[nodiscard]] TIncomeReadBack ReadTheCashBackAtTheLogin()
    {
        reports::RegisterShiftIncomeRecovery(
            {[this](const std::string &payNo) { return query.CheckOnlinePayResult(payNo); }, reports::LocalShiftClosed});
        return {};
    }
    //! The scripted answers of the two end messages of a local, online close.
    void ExpectEnd(bool uploaded = true)
    {
        if (!uploaded)
            prompt.ExpectMessage(reports::kOfflineUploadText);
        prompt.ExpectMessage(reports::kRestartText);
    }

    model::TShiftTable shift;
    model::TBranch *branchRecord = nullptr;
    FakeNegativeStock negative;
    FakeErrorMark mark;
    FakePayQuery query;
    FakeIncome income;
    FakeCards cards;
    FakeDrawer drawer;
    FakeSync sync;
    FakeExit exit;
    QueueDispatcher dispatcher;
    params::TMoneyJournal journal{dir.Path()};
    calc::TCalcSession calcSession;
    calc::TScopedCalcSession scopedCalc{calcSession};
    reports::TShiftClosePorts ports;
    reports::ShiftCloseSequence sequence{reports::TShiftClosePorts{}};
};

TEST_F(ShiftCloseDbTest, TheCloseVoidsHeldSalesClosesPrintsSynchronisesAndEndsOnce)
{
    SeedPaidSale("S1", "现金", 10.0);
    SeedPaidSale("S2", "现金", 20.0);
    SeedPaidSale("S3", "银联卡", 30.0);
    SeedHeldSale("H1");
    sequence.Ports() = ports;
    sync.answers = {false, true};
    auto model = Screen();

    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.ExpectConfirm(core::Format(reports::kHeldVoidFormat, 1)).Answer(true);
    ExpectEnd();
    model->close();

    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(ShiftClosed(1));
    EXPECT_EQ(OrderState("H1") & 16, 16) << "the held sale is cancelled";
    EXPECT_EQ(OrderState("S1"), 5);
    EXPECT_EQ(Logs("整单取消", reports::kHeldVoidMemo), 0) << "a held sale without lines logs nothing";
    EXPECT_EQ(Figure(PrintedText(), "POS单据数:"), "3");
    EXPECT_EQ(drawer.opens, 1);
    EXPECT_EQ(sync.calls, 2) << "a second upload after the first answered false";
    EXPECT_EQ(exit.exits, 1);
    EXPECT_TRUE(model->Closed());
    EXPECT_FALSE(model->Busy());
    EXPECT_EQ(negative.calls, 0) << "the branch does not ask for the check";

    // A second close of the same shift is refused by the close itself and changes nothing.
    const long long summaries = Scalar("SELECT COUNT(*) FROM retail_pos_log");
    auto again = Screen();
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::Message);
    again->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM retail_pos_log"), summaries);
    EXPECT_EQ(print.dispatch.calls.size(), 1u);
    EXPECT_EQ(exit.exits, 1);
    EXPECT_FALSE(again->Closed());
}

TEST_F(ShiftCloseDbTest, RefusalsStopBeforeTheCloseAndLeaveTheShiftOpen)
{
    SeedPaidSale("S1", "现金", 10.0);
    branchRecord->NegativeInventoryNoShiftClosed = true;
    struct Case
    {
        const char *name;
        bool negativeStock;
        const char *checkError;
        std::function<void(testsupport::ScriptedPrompt &)> script;
    };
    const Case cases[] = {
        {"negative stock refuses at once", true, "",
         [](auto &p) { p.ExpectMessage(reports::kNegativeStockRefusal); }},
        {"a failing check is shown", false, "库存服务不可用",
         [](auto &p) { p.ExpectMessage("库存服务不可用"); }},
        {"the cashier declines the close", false, "",
         [](auto &p) { p.ExpectConfirm(reports::kCloseQuestion).Answer(false); }},
    };
    sequence.Ports() = ports;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        negative.answer = c.negativeStock;
        negative.error = c.checkError;
        auto model = Screen();
        c.script(prompt);
        model->close();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_FALSE(ShiftClosed(1));
        EXPECT_FALSE(model->Busy());
        EXPECT_FALSE(model->Closed());
        EXPECT_EQ(drawer.opens, 0);
        EXPECT_EQ(exit.exits, 0);
    }
    EXPECT_EQ(negative.calls, 3);
}

TEST_F(ShiftCloseDbTest, HeldSalesStayAreRefusedOrStopTheClose)
{
    SeedPaidSale("S1", "现金", 10.0);
    SeedHeldSale("H1");
    sequence.Ports() = ports;

    // Without the right and without a supervisor the close stops, the sale held.
    LogIn({"收银对帐", "交班打印"});
    auto model = Screen();
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.ExpectMessage(core::Format(reports::kHeldNeedsRightFormat, 1));
    prompt.Expect(PromptKind::Confirm, "当前用户没有[整单删除][查询]权限！").Answer(true);
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(OrderState("H1"), 1);
    EXPECT_FALSE(ShiftClosed(1));

    // A held sale that already received money is never voided.
    LogIn({"收银对帐", "交班打印", "整单删除"});
    SeedHeldSale("H2", 5.0);
    model = Screen();
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::Message, core::Format(reports::kHeldPaidFormat, std::string("H2")));
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(OrderState("H1"), 1) << "no held sale is voided";
    EXPECT_EQ(OrderState("H2"), 1);
    EXPECT_FALSE(ShiftClosed(1));

    // With the parameter they stay for the next shift and the close goes on.
    Exec("DELETE FROM payment WHERE order_no = 'H2'");
    sources.Retail.Sale.PosCloseAllowPlaceOrder = true;
    host.RemoveCache("零售前台销售参数");
    model = Screen();
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.ExpectConfirm(core::Format(reports::kHeldKeptFormat, 2)).Answer(true);
    ExpectEnd();
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(OrderState("H1"), 1);
    EXPECT_EQ(OrderState("H2"), 1);
    EXPECT_TRUE(ShiftClosed(1));
    EXPECT_EQ(exit.exits, 1);
}

TEST_F(ShiftCloseDbTest, AFailedCloseIsShownAndRetriedAFailedPrintStillEnds)
{
    SeedPaidSale("S1", "现金", 10.0);
    sequence.Ports() = ports;
    auto model = Screen();
    Exec("CREATE EXCEPTION e_close_test '账户余额表不可写'");
    Exec("CREATE TRIGGER t_close_test FOR shift_table BEFORE UPDATE AS BEGIN EXCEPTION "
         "e_close_test; END");
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::Message);
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_FALSE(ShiftClosed(1));
    EXPECT_EQ(exit.exits, 0);

    Exec("DROP TRIGGER t_close_test");
    print.service->failure = "报表服务不可用"; // the print fails after the close
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::Message);
    ExpectEnd();
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(ShiftClosed(1));
    EXPECT_EQ(exit.exits, 1);
    EXPECT_TRUE(model->Closed());
}

TEST_F(ShiftCloseDbTest, TheEndMessagesFollowTheDataModeAndTheUpload)
{
    struct Case
    {
        const char *name;
        bool local;
        bool online;
        std::deque<bool> uploads;
        std::vector<std::string> messages;
        int syncCalls;
    };
    const std::vector<Case> cases = {
        {"uploaded at once", true, true, {true}, {reports::kRestartText}, 1},
        {"second try uploads", true, true, {false, true}, {reports::kRestartText}, 2},
        {"upload failed twice is told", true, true, {false, false},
         {reports::kOfflineUploadText, reports::kRestartText}, 2},
        {"offline", true, false, {}, {reports::kOfflineUploadText, reports::kRestartText}, 0},
        {"not local", false, true, {}, {reports::kRemoteCloseDoneText}, 0},
    };
    sequence.Ports() = ports;
    int num = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (num > 1)
            OpenShift(num);
        SeedPaidSale("S" + std::to_string(num), "现金", 10.0);
        session.LocalData = c.local;
        session.Online = c.online;
        sync.answers = c.uploads;
        sync.calls = 0;
        auto model = Screen();
        prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
        for (const std::string &text : c.messages)
            prompt.ExpectMessage(text);
        model->close();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(ShiftClosed(num));
        EXPECT_EQ(sync.calls, c.syncCalls);
        EXPECT_EQ(exit.exits, num);
        ++num;
    }
}

//! The counted cash, paid in online: each case scripts the payment's answer and the cashier.
TEST_F(ShiftCloseDbTest, TheOnlineShiftIncomeWaitsForItsAnswerAndNeverPaysTwice)
{
    SeedPaidSale("S1", "现金", 160.0);
    std::vector<int> shown;
    PayTheCountedCashOnline(&shown);

    using R = reports::TOnlinePayResult;
    using O = services::TPeerOutcome;
    struct Case
    {
        const char *name;
        std::optional<R> answer;
        O check; //!< the read-back's answer
        std::optional<bool> cashierSaysPaid;
        std::string failure; //!< the message of a definite failure
        bool closes;
        bool flagged;
    };
    const std::vector<Case> cases = {
        {"paid", R{true, "", ""}, O::Refused("单据未支付"), std::nullopt, "", true, false},
        {"a refusal the read-back proves", R{false, "余额不足", "500"}, O::Refused("单据未支付"), std::nullopt,
         "支付失败：余额不足", false, false},
        // a refusal is read back before it is believed: a service that booked took the money
        {"a refusal the read-back finds paid", R{false, "余额不足", "500"}, O::Done({}), std::nullopt, "", true, true},
        {"a refusal the read-back cannot tell is unknown", R{false, "余额不足", "500"}, O::Unknown("查询失败"), true, "",
         true, true},
        {"12003 paid per the check", R{false, "处理中", "12003"}, O::Done({}), std::nullopt, "", true, true},
        // the worker's typed open outcome (a lost reply), whatever its text
        {"unknown result confirmed", R{false, "交易超时", "", true}, O::Unknown("查询失败"), true, "", true, true},
        {"an open outcome proven not paid is a failure", R{false, "交易超时", "", true}, O::Refused("单据未支付"),
         std::nullopt, "支付失败：交易超时", false, false},
        {"no answer is an open outcome", std::nullopt, O::Unknown("查询失败"), true, "", true, true},
        // the customer may still be confirming: a log without the payment proves nothing yet
        {"12003 not paid yet is asked, never failed", R{false, "处理中", "12003"}, O::Refused("单据未支付"), false, "",
         false, false},
    };
    int num = 1;
    bool reuse = true; // the shift of the last case is still open
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!reuse) {
            OpenShift(num);
            SeedPaidSale("S" + std::to_string(num), "现金", 160.0);
        }
        reuse = false;
        income.answer = c.answer;
        query.check = c.check;
        mark.calls = 0;
        shown.clear();
        auto model = Screen();
        prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
        // the question names the payment about to go out; 关闭 says why the shift stays open
        const std::string payNo = "INCOME" + std::to_string(income.built + 1);
        if (c.cashierSaysPaid)
            prompt.Expect(PromptKind::OrderConfirm, OpenQuestion(payNo)).Answer(*c.cashierSaysPaid);
        if (c.cashierSaysPaid == false)
            prompt.ExpectMessage(KeptOpen(payNo));
        if (!c.failure.empty())
            prompt.ExpectMessage(c.failure);
        if (c.closes)
            ExpectEnd();
        model->close();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(ShiftClosed(num), c.closes);
        EXPECT_EQ(mark.calls, c.flagged ? 1 : 0);
        EXPECT_EQ(income.payType, "银联一码付");
        EXPECT_DOUBLE_EQ(income.asked, 160.0);
        if (!c.answer) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), 60);
            EXPECT_EQ(shown.size(), 60u + 1u + 71u + 1u) << "60 counted seconds, then 71 more";
        }
        // a case that stopped leaves its shift open for the next one
        if (c.closes)
            ++num;
        else
            reuse = true;
    }

    // An open outcome the cashier did not accept (the shift of the last case): the next press
    // asks about that payment and starts none, and the failing server mark stops the close.
    ASSERT_TRUE(reuse);
    income.answer.reset();
    query.check = services::TPeerOutcome::Unknown("查询失败");
    const int starts = income.starts;
    const std::string payNo = "INCOME" + std::to_string(income.built);
    auto model = Screen();
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::OrderConfirm, OpenQuestion(payNo)).Answer(false);
    prompt.ExpectMessage(KeptOpen(payNo));
    model->close();
    mark.error = "远程服务不可用";
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::OrderConfirm, OpenQuestion(payNo)).Answer(true);
    prompt.ExpectMessage("远程服务不可用");
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(income.starts, starts) << "no second payment";
    EXPECT_TRUE(mark.flagged);
    EXPECT_FALSE(ShiftClosed(num));
}

// Without the till's payment query the close cannot tell the mode its shift's cash is paid in:
// the payment's entry keeps none, so that a later read-back treats it as a code the customer may
// still pay (closed before "not paid" is believed), never as a mode that proves it.
TEST_F(ShiftCloseDbTest, TheShiftIncomePaidWithoutAPayQueryKeepsNoPayMode)
{
    SeedPaidSale("S1", "现金", 160.0);
    ports.PayQuery = nullptr;
    PayTheCountedCashOnline();
    income.answer.reset();
    auto model = Screen();
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::OrderConfirm, OpenQuestion("INCOME1")).Answer(false);
    prompt.ExpectMessage(KeptOpen("INCOME1"));
    model->close();
    EXPECT_FALSE(ShiftClosed(1));
    const std::vector<std::filesystem::path> files = journal.Files();
    ASSERT_EQ(files.size(), 1u) << "the payment stays open under its number";
    EXPECT_EQ(params::PayModeOf(params::TMoneyJournal::Read(files.front())), std::nullopt);
}

// The cashier's 确定 on a payment no read-back can tell is a finding like a manager's: kept on the
// payment's entry with the cashier's name and logged, and the shift closes on it. The payment is
// still read back at the login, and the till follows what the service answers: paid, named done
// once; not paid, the shift's cash is not counted paid online, which is named once with the
// number, the amount and who found it paid and kept in the operation log; still no answer, named
// open with who found it, and never put to a manager while its read-back may answer.
TEST_F(ShiftCloseDbTest, TheCashiersWordIsAFindingTheLaterReadBackChecks)
{
    PayTheCountedCashOnline();
    // the login's resolve reads the payment back as the close does
    const TIncomeReadBack readBack = ReadTheCashBackAtTheLogin();

    using O = services::TPeerOutcome;
    struct Case
    {
        const char *name;
        O later; //!< the login's read-back
        const char *told;
        bool notCounted; //!< the shift's cash is not counted paid online
        bool stays;
    };
    const Case cases[] = {
        {"the service finds it paid", O::Done({}), "以下操作已核实完成：", false, false},
        {"the service finds it not paid", O::Refused("单据未支付"), "以下操作已核实完成：", true, false},
        {"the service still cannot tell", O::Unknown("查询失败"), "结果尚未确认", false, true},
    };
    const std::string cashier = "收银员甲";
    int num = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (num > 1)
            OpenShift(num);
        SeedPaidSale("S" + std::to_string(num), "现金", 160.0);
        income.answer.reset();
        query.check = O::Unknown("查询失败");
        const std::string payNo = "INCOME" + std::to_string(income.built + 1);
        auto model = Screen();
        prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
        prompt.Expect(PromptKind::OrderConfirm, OpenQuestion(payNo)).Answer(true);
        ExpectEnd();
        model->close();
        ASSERT_TRUE(prompt.AllAnswered());
        ASSERT_TRUE(ShiftClosed(num));

        // his word kept on the payment's entry with his name, taken by the road, and logged
        const std::optional<params::TMoneyEntry> kept = reports::FindShiftIncomeEntry(journal, shift);
        ASSERT_TRUE(kept);
        const std::vector<params::THandFinding> findings = params::HandFindingsOf(*kept);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings.front().Found, services::EHeld::Held);
        EXPECT_EQ(findings.front().By, cashier);
        EXPECT_TRUE(findings.front().Answered);
        EXPECT_EQ(Adjustments(payNo, "核实未完成资金操作[交班现金收入]单号[" + payNo + "]金额[160.00]", cashier, 160.0, true),
                  1);
        EXPECT_TRUE(params::HandClosableMoneyOps(journal).empty()) << "put to a manager while it is read back";

        query.check = c.later;
        prompt.Expect(PromptKind::LongMessage);
        params::ResolveAllMoneyRoads(journal, &prompt);
        ASSERT_TRUE(prompt.AllAnswered());
        const std::string told = prompt.Shown().back().text;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("[交班现金收入]单号[" + payNo + "]班次[" + kShiftCloseDay + "-" + std::to_string(num)
                            + "]金额[160.00]"),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find(core::Format(reports::kShiftIncomeNotCountedNoteFormat, cashier)) != std::string::npos,
                  c.notCounted)
            << told;
        if (c.stays)
            EXPECT_NE(told.find(core::Format(reports::kShiftIncomeFoundPaidFormat, cashier)), std::string::npos) << told;
        const std::string notCounted = core::Format(reports::kShiftIncomeNotCountedLogFormat, cashier);
        EXPECT_EQ(Adjustments(payNo, notCounted, cashier), c.notCounted ? 1 : 0);
        EXPECT_EQ(reports::FindShiftIncomeEntry(journal, shift).has_value(), c.stays);

        // the difference is named once: the next login says nothing more of a payment settled
        const std::size_t shown = prompt.Shown().size();
        if (c.stays)
            prompt.Expect(PromptKind::LongMessage);
        params::ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(prompt.Shown().size(), shown + (c.stays ? 1u : 0u));
        EXPECT_EQ(Adjustments(payNo, notCounted, cashier), c.notCounted ? 1 : 0);
        EXPECT_EQ(income.starts, num) << "paid again";
        ++num;
    }
}

// The shift's cash found paid by a manager (the closing by hand) while the service could not
// tell is kept for the shift's close on his word; his finding stands only until the service
// answers. Paid: the close takes it and nothing is named. Not paid: the till follows the service,
// the entry goes (the close asks for the cash again), and the login names it once with who found
// it, in the operation log too. Still no answer: it stays, read back at the next login.
TEST_F(ShiftCloseDbTest, AManagersFindingThatTheShiftsCashWasPaidStandsUntilTheServiceAnswers)
{
    PayTheCountedCashOnline();
    const TIncomeReadBack readBack = ReadTheCashBackAtTheLogin();
    using O = services::TPeerOutcome;
    struct Case
    {
        const char *name;
        O later;  //!< the login's read-back once he found it paid
        bool kept; //!< kept for the close
        bool named;
    };
    const Case cases[] = {
        {"the service finds it paid", O::Done({}), true, false},
        {"the service finds it not paid", O::Refused("单据未支付"), false, true},
        {"the service still cannot tell", O::Unknown("查询失败"), true, false},
    };
    int num = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (num > 1)
            OpenShift(num);
        SeedPaidSale("S" + std::to_string(num), "现金", 160.0);
        income.answer.reset();
        query.check = O::Unknown("查询失败");
        const std::string payNo = "INCOME" + std::to_string(income.built + 1);
        auto model = Screen();
        prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
        prompt.Expect(PromptKind::OrderConfirm, OpenQuestion(payNo)).Answer(false);
        prompt.ExpectMessage(KeptOpen(payNo));
        model->close();
        ASSERT_TRUE(prompt.AllAnswered());
        ASSERT_FALSE(ShiftClosed(num));

        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front(), params::EHandFinding::Moved, "店长王"),
                  params::EHandClosed::FindingKept);
        ASSERT_TRUE(reports::FindShiftIncomeEntry(journal, shift)) << "kept for the close on his word";

        query.check = c.later;
        if (c.named)
            prompt.Expect(PromptKind::LongMessage);
        params::ResolveAllMoneyRoads(journal, &prompt);
        ASSERT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(reports::FindShiftIncomeEntry(journal, shift).has_value(), c.kept);
        const std::string notPaid = core::Format(reports::kShiftIncomeNotPaidLogFormat, "店长王");
        EXPECT_EQ(Adjustments(payNo, notPaid, "店长王"), c.named ? 1 : 0);
        if (c.named) {
            const std::string told = prompt.Shown().back().text;
            EXPECT_NE(told.find("[交班现金收入]单号[" + payNo + "]"), std::string::npos) << told;
            EXPECT_NE(told.find(core::Format(reports::kShiftIncomeNotPaidNoteFormat, "店长王")), std::string::npos)
                << told;
        }
        // read back again at the next login only while the service has not answered
        const std::size_t asked = query.checked.size();
        params::ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_TRUE(prompt.AllAnswered()) << "named once";
        EXPECT_EQ(query.checked.size() - asked, c.later.IsUnknown() ? 1u : 0u);
        EXPECT_EQ(Adjustments(payNo, notPaid, "店长王"), c.named ? 1 : 0);
        EXPECT_EQ(income.starts, num) << "paid again";
        // the next case on a shift of its own
        for (const std::filesystem::path &file : journal.Files())
            std::filesystem::remove(file);
        Exec("UPDATE shift_table SET shift_table_closed = 1 WHERE shift_table_num = " + std::to_string(num));
        ++num;
    }
}

TEST_F(ShiftCloseDbTest, AnAppealedSaleIsSettledIntoTheClosedShift)
{
    SeedPaidSale("S1", "现金", 10.0);
    SeedPaidSale("A1", "", 25.0, 17, "制单|取消");
    model::TPaymentArray temp;
    auto payment = std::make_unique<model::TPayment>();
    payment->PaymentNo = "TA1";
    payment->OrderNo = "A1";
    payment->SystemBookCode = "1001";
    payment->BranchNum = 7;
    payment->ShiftTableNum = 1;
    payment->ShiftTableBizday = kShiftCloseDay;
    payment->PaymentPayBy = "微信支付";
    payment->PaymentMoney = 25.0;
    temp.Add(std::move(payment));
    localdb::TLocalPosOrderService().SaveTempPayment(&temp, "A1");
    query.appeal.Outcome = services::TPeerOutcome::Done({});
    query.appeal.Paid = 25.0;
    query.appeal.Received = 24.5;
    query.appeal.TransactionNo = "TX1";
    sequence.Ports() = ports;

    auto model = Screen();
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    ExpectEnd();
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(query.payNos, (std::vector<std::string>{"A1"}));
    EXPECT_EQ(OrderState("A1") & 4, 4) << "settled";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = 'A1' AND shift_table_num = 1"), 1);
    EXPECT_EQ(Logs("支付结果调整", "收银员交班确认调整为支付成功"), 1);
    EXPECT_EQ(Figure(PrintedText(), "POS单据数:"), "2") << "the appealed sale is in the closed figures";
    EXPECT_TRUE(ShiftClosed(1));
}

TEST_F(ShiftCloseDbTest, TheAutomaticCloseVoidsClosesAndPrintsWithoutDialogs)
{
    SeedPaidSale("S1", "现金", 10.0);
    SeedHeldSale("H1");
    SeedHeldSale("H2", 5.0);
    LogIn({});
    sequence.Ports() = ports;
    sequence.AutoCloseShift(shift, prompt);

    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_FALSE(prompt.Shown().empty());
    EXPECT_EQ(prompt.Shown().front().kind, PromptKind::Progress);
    EXPECT_NE((prompt.Shown().front().caption + prompt.Shown().front().text)
                  .find("正在执行收银[张三]班次[20261214-1]自动交班"),
              std::string::npos);
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_TRUE(ShiftClosed(1));
    EXPECT_EQ(OrderState("H1") & 16, 16);
    EXPECT_EQ(OrderState("H2"), 1) << "a held sale with money stays held";
    EXPECT_EQ(print.dispatch.calls.size(), 1u) << "printed without a rights test";
    EXPECT_EQ(drawer.opens, 0);
    EXPECT_EQ(sync.calls, 0);
    EXPECT_EQ(exit.exits, 0);
    EXPECT_NE(LogText().find(core::Format(reports::kHeldPaidFormat, std::string("H2"))), std::string::npos);
}

TEST_F(ShiftCloseDbTest, AFailedCardDebitIsCompletedOrAskedAndPendingDebitsAreAsked)
{
    SeedPaidSale("C1", "", 20.0);
    auto payment = Payment("C1", "储值卡", 20.0);
    payment->PaymentAcctNO = "磁条卡";
    payment->PaymentCustNum = 9;
    payment->PaymentBalance = 20.0;
    SeedPayment(*payment);
    sequence.Ports() = ports;

    // The card system has a consumption of another amount: the cashier is asked to debit
    // again, declines, and the pending debit's box stops the close.
    cards.consume = reports::TCardConsumeRecord{19.0, 50.0, 0.0, 1, false};
    auto model = Screen();
    prompt.ExpectConfirm(core::Format(reports::kRedeductQuestionFormat, std::string("C1"))).Answer(false);
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::Confirm).Answer(false); // the topmost Yes/No box
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(cards.asked, (std::vector<std::string>{"PC1/9"}));
    EXPECT_EQ(cards.forms, 0);
    EXPECT_FALSE(ShiftClosed(1));
    const auto &box = prompt.Shown().back();
    EXPECT_EQ(box.text.rfind("当前班次存在未扣款记录，是否继续交班？\r\n", 0), 0u) << box.text;

    // The debit did happen: the payment is completed and nothing is pending any more.
    cards.consume = reports::TCardConsumeRecord{20.0, 50.0, 2.0, 3, false};
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    ExpectEnd();
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE payment_no = 'PC1' AND ABS(payment_balance) < 0.001"), 1);
    EXPECT_TRUE(ShiftClosed(1));
}

TEST_F(ShiftCloseDbTest, TheCloseNamesEveryOnlinePaymentStillOpenBeforeItGoesOn)
{
    FakeSnapshots snapshots;
    snapshots.open = "以下线上支付结果未确认，顾客可能已付款，请核实顾客手机的支付记录后到交易查询中处理：\r\n单号：P1 金额12.50元";
    ports.Snapshots = &snapshots;
    sequence.Ports() = ports;
    auto model = Screen();

    // The cashier stops at the box to check the customer's payment first.
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::Confirm).Answer(false);
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_FALSE(ShiftClosed(1));
    EXPECT_EQ(prompt.Shown().back().text, core::Format(reports::kOpenOnlinePaymentsFormat, snapshots.open));
    EXPECT_NE(prompt.Shown().back().text.find("核实完成后将计入届时的当前班次"), std::string::npos)
        << "the cashier learns where their money goes";

    // Told, the cashier closes the shift all the same.
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    prompt.Expect(PromptKind::Confirm).Answer(true);
    ExpectEnd();
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(ShiftClosed(1));
}

//! The appeal over sales whose saved copy is a snapshot file: the pay number sent, which
//! answers settle the sale and how.
//! The online tender a sale of the shift `num` waits for its channel's word with (its one-sided
//! payment).
void SeedOnlineTender(const std::string &no, int num, const char *payBy, double money)
{
    model::TPaymentArray temp;
    model::TPayment &tender = *temp.Add();
    tender.PaymentNo = "T" + no;
    tender.OrderNo = no;
    tender.SystemBookCode = "1001";
    tender.BranchNum = 7;
    tender.ShiftTableNum = num;
    tender.ShiftTableBizday = kShiftCloseDay;
    tender.PaymentPayBy = payBy;
    tender.PaymentMoney = money;
    localdb::TLocalPosOrderService().SaveTempPayment(&temp, no);
}

TEST_F(ShiftCloseDbTest, OneSidedPaymentsAreAppealedByTheChannelsAnswer)
{
    FakeSnapshots snapshots;
    ports.Snapshots = &snapshots;
    struct Case
    {
        const char *name;
        const char *payNo;     //!< the saved sale's pay number
        double paymentMoney;
        reports::TOnlinePayAppeal appeal;
        bool returned;         //!< every item line of the saved sale is returned
        const char *asked;     //!< the pay number the channel is asked about ("" none)
        bool settled;
        double onlineDiscount;
    };
    auto appeal = [](double paid, double received, const char *status = "") {
        reports::TOnlinePayAppeal a;
        a.Paid = paid;
        a.Received = received;
        a.Outcome = *status ? services::TPeerOutcome::Unknown(status) : services::TPeerOutcome::Done({});
        a.TransactionNo = "TX";
        return a;
    };
    const Case cases[] = {
        {"short pay number is appended", "AB", 10.0, appeal(10.0, 10.0), false, "A1AB", true, 0.0},
        {"long pay number stands alone", "ABCDEFG", 10.0, appeal(10.0, 10.0), false, "ABCDEFG", true, 0.0},
        {"a status skips the sale", "AB", 10.0, appeal(10.0, 10.0, "订单不存在"), false, "A3AB", false, 0.0},
        {"another paid amount skips it", "AB", 10.0, appeal(10.5, 10.5), false, "A4AB", false, 0.0},
        {"the received shortfall is online discount", "AB", 10.0, appeal(10.0, 9.5), false, "A5AB", true, 0.5},
        {"a return not refunded is skipped", "AB", 10.0, appeal(10.0, 10.0), true, "", false, 0.0},
    };
    int num = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (num > 1)
            OpenShift(num);
        const std::string no = "A" + std::to_string(num);
        SeedPaidSale(no, "", c.paymentMoney, 17, "制单|取消");
        SeedOnlineTender(no, num, "微信支付", c.paymentMoney);

        model::TPosOrder saved;
        saved.OrderNo = no;
        saved.SystemBookCode = "1001";
        saved.BranchNum = 7;
        saved.StorehouseNum = 1;
        saved.ShiftTableNum = num;
        saved.ShiftTableBizDay = kShiftCloseDay;
        saved.OrderPayNo = c.payNo;
        saved.OrderSoldBy = saved.OrderOperator = saved.OrderPayee = "U1";
        saved.OrderDate = saved.OrderOperateTime = saved.OrderTime =
            core::EncodeDateTime(2026, 12, 14, 10, 0, 0, 0);
        saved.OrderMachine = "T-1";
        saved.SetOrderState(model::MakeState(17, "制单|取消"));
        model::TPosOrderDetail &line = *saved.GetPosOrderDetailArray()->Add();
        line.OrderNo = no;
        line.ItemNum = 1;
        line.OrderDetailType = "商品项目";
        line.OrderDetailItem = "苹果";
        line.OrderDetailPrice = c.paymentMoney;
        line.OrderDetailStdPrice = c.paymentMoney;
        line.OrderDetailAmount = 1;
        line.OrderDetailMoney = c.paymentMoney;
        line.OrderDetailPaymentMoney = c.paymentMoney;
        line.SetOrderDetailState(model::MakeState(c.returned ? 4 : 1, c.returned ? "退货" : "销售"));
        model::TPayment &paid = *saved.GetPaymentArray()->Add();
        paid.OrderNo = no;
        paid.SystemBookCode = "1001";
        paid.BranchNum = 7;
        paid.ShiftTableNum = num;
        paid.ShiftTableBizday = kShiftCloseDay;
        paid.PaymentPayBy = "微信支付";
        paid.PaymentMoney = c.paymentMoney;
        snapshots.files[no] = services::json::TPosOrderJson::ToJson(saved, false).dump();

        query.appeal = c.appeal;
        query.payNos.clear();
        const bool changed = reports::AppealOneSidedPayments(shift, ports);
        EXPECT_EQ(changed, c.settled);
        EXPECT_EQ(query.payNos, c.asked[0] ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
        EXPECT_EQ(OrderState(no) & 4, c.settled ? 4 : 0);
        EXPECT_EQ(snapshots.files.count(no), c.settled ? 0u : 1u) << "a settled sale's snapshot goes";
        if (c.settled) {
            EXPECT_EQ(Scalar("SELECT CAST(order_online_discount * 100 AS INTEGER) FROM pos_order WHERE "
                             "order_no = '" + no + "'"),
                      static_cast<long long>(c.onlineDiscount * 100 + 0.5));
        }
        ++num;
    }
}

//! A one-sided sale is appealed by the mode its payment was made in, as its entry keeps it, not
//! by the till's mode at the close: a code the customer scans, the till switched to the payment
//! code since, is closed before its "not paid" is believed (the customer could pay it after the
//! close, the money in no record); one made by the payment code is not, the till switched to the
//! customer's scan since; an entry that kept no mode (an older till's) is closed too.
TEST_F(ShiftCloseDbTest, OneSidedPaymentsAreAppealedByTheModeTheyWereMadeIn)
{
    FakeSnapshots snapshots;
    ports.Snapshots = &snapshots;
    struct Case
    {
        const char *name;
        std::optional<std::string> madeIn; //!< the mode the sale's entry keeps (none: none kept)
        const char *tillModeNow;
        bool closed;
    };
    const Case cases[] = {
        {"customer's scan, the till on the payment code now", std::string(params::kCustomerScanPayMode), "", true},
        {"payment code, the till on the customer's scan now", std::string(), params::kCustomerScanPayMode, false},
        {"an older till's entry, no mode kept", std::nullopt, "", true},
    };
    int num = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (num > 1)
            OpenShift(num);
        const std::string no = "M" + std::to_string(num);
        SeedPaidSale(no, "", 10.0, 17, "制单|取消");
        SeedOnlineTender(no, num, "支付宝", 10.0);
        // the sale's online payment entry, as the sale wrote it before its first byte
        params::TMoneyEntry entry;
        entry.Kind = params::moneykind::kOnlinePay;
        entry.DocumentNum = entry.PaymentRef = no;
        entry.Stage = params::TMoneyStage::Unknown;
        entry.Amount = 10.0;
        if (c.madeIn)
            params::KeepPayMode(entry, *c.madeIn);
        journal.Write(entry);

        query.mode = c.tillModeNow;
        query.appeal = {};
        query.appeal.Outcome = services::TPeerOutcome::Refused("未支付");
        query.payNos.clear();
        query.closed.clear();
        EXPECT_FALSE(reports::AppealOneSidedPayments(shift, ports));
        EXPECT_EQ(query.payNos, std::vector<std::string>{no});
        EXPECT_EQ(query.closed, c.closed ? std::vector<std::string>{no} : std::vector<std::string>{});
        journal.Remove(entry);
        ++num;
    }
}

TEST_F(ShiftCloseDbTest, CountedCashAndTheBankSettlementFollowTheSettings)
{
    SeedPaidSale("S1", "现金", 160.0);
    FakeTerminal terminal;
    ports.BankTerminal = &terminal;
    sequence.Ports() = ports;
    sources.Retail.Sale.ShiftEndNeedInputActualCash = true;
    branchRecord->PosShiftAutomaticallyCash = true;
    std::vector<double> expected;
    bool countOk = false;
    sequence.InputClosedCash = [&](core::IPrompt &, model::TShiftTable &, double cash) {
        expected.push_back(cash);
        return countOk;
    };

    // Cancelling the counted cash logs the drawer's opening and stops.
    auto model = Screen();
    prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
    model->close();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(expected, (std::vector<double>{160.0})) << "the expected cash pre-fills the box";
    EXPECT_EQ(Logs("打开钱箱", reports::kDrawerCancelMemo), 1);
    EXPECT_FALSE(ShiftClosed(1));

    // The bank settlement: skipped for two bank types, retried on Yes, skipped on No, and an
    // unreachable terminal stops the close.
    countOk = true;
    auto posSettings = std::make_shared<config::TRetailPosConfig>(*session.PosConfig());
    posSettings->MisAllinPay.Enabled = true;
    struct Case
    {
        const char *type;
        std::deque<std::string> answers;
        std::vector<bool> retries; //!< the cashier's answers to the retry box
        bool stops;
        std::size_t calls;
    };
    const std::vector<Case> cases = {
        {"浙江农信", {}, {}, false, 0},
        {"触联天下", {}, {}, false, 0},
        {"通联商务", {"卡机忙", "ok"}, {true}, false, 2},
        {"通联商务", {"卡机忙"}, {false}, false, 1},
        {"通联商务", {"raise"}, {}, true, 1},
    };
    int num = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        if (num > 1) {
            OpenShift(num);
            SeedPaidSale("S" + std::to_string(num), "现金", 160.0);
        }
        posSettings->MisAllinPay.PayType = c.type;
        session.PosSettings = posSettings;
        terminal.answers = c.answers;
        terminal.calls.clear();
        model = Screen();
        prompt.ExpectConfirm(reports::kCloseQuestion).Answer(true);
        for (bool retry : c.retries)
            prompt.ExpectConfirm(core::Format(reports::kBankRetryFormat, std::string("卡机忙"))).Answer(retry);
        if (c.stops)
            prompt.Expect(PromptKind::SystemBox, core::Format(reports::kBankDeviceFormat, std::string("设备未连接")))
                .WithCaption("提示");
        else
            ExpectEnd();
        model->close();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(terminal.calls.size(), c.calls);
        if (!terminal.calls.empty()) {
            EXPECT_EQ(terminal.calls.front(), std::string("01/14/0.01/") + c.type);
        }
        EXPECT_EQ(ShiftClosed(num), !c.stops);
        if (!c.stops)
            ++num;
    }
}

// Before his finding of the shift's cash paid online the manager is told what each one does:
// paid, counted for its shift and never paid again at the close (found unpaid later: paid anew
// before the close, not counted paid online after it); not paid, kept open until the
// payment service's own read-back answers.
TEST(ShiftIncomeFindingTest, TheChooserSaysWhatEachFindingDoesToTheShiftsCash)
{
    params::TMoneyEntry entry;
    entry.Kind = reports::kShiftIncomeJournalKind;
    EXPECT_EQ(params::HandFindingEffectText(entry, params::EHandFinding::Moved),
              "按已支付处理：该笔现金收入计入其班次，交班时不再重新支付；支付平台可查询后再次核实，未支付时交班前重新收取，已交班的不计入线上收款。");
    EXPECT_EQ(params::HandFindingEffectText(entry, params::EHandFinding::NotMoved),
              params::kNotMovedWaitsForItsReadBackText);
}

} // namespace
} // namespace retailtest
