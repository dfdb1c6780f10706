// The sale paid by the customer scanning the till's code, on both payment services: the order's
// payment entry written under its pay number before the code is asked for, the code shown, the
// wait for the customer typed (paid with the service's proof; refused or cancelled; unknown when
// the wait ends without an answer, its reply is lost, or the till stops while the customer holds
// the code), the read-back by the pay number, and a code the till gave up closed at the service
// before "not paid" is believed, so that the customer cannot pay it afterwards. The facts are
// the customer's money at the payment service and the order the till holds.
#include "KillAfterWrite.h"
#include "SaleOnlinePayRoad.h"

#include "calc/OrderTotals.h"

namespace conformance::customerscan {
namespace {

using K = fakecenter::TenantFault::Kind;

using EService = EPayService;
//! What the customer holding the code does (the payment service's data set "qrCustomer").
enum class ECustomer { PaysAtTheWait, PaysAfterTheWait, NeverPays, Declines, PaysAfterTheReadBack };

const char *CustomerWord(ECustomer customer)
{
    switch (customer) {
    case ECustomer::PaysAtTheWait:
        return "atTheWait";
    case ECustomer::PaysAfterTheWait:
        return "afterTheWait";
    case ECustomer::NeverPays:
        return "never";
    case ECustomer::PaysAfterTheReadBack:
        return "afterTheReadBack";
    case ECustomer::Declines:
        break;
    }
    return "declines";
}

class CustomerScanRoad final : public SaleOnlinePayRoad
{
public:
    //! `modeThenSwitched`: once the payment is made, the till's mode becomes the payment code's
    //! (the cashier scans the buyer's code), so that everything after reads back by the mode the
    //! payment was made in or not at all.
    CustomerScanRoad(EService service, ECustomer customer, bool cashierConfirms = true, bool modeThenSwitched = false)
        : SaleOnlinePayRoad(service, params::kCustomerScanPayMode)
        , m_modeThenSwitched(modeThenSwitched)
    {
        m_cashier.OrderConfirms = cashierConfirms;
        ActsAs(customer);
    }

    void ActsAs(ECustomer customer)
    {
        server.Tenant(kBook).SetDataSet("qrCustomer", {{"pays", CustomerWord(customer)}});
    }

    std::string MoneyMethod() const override
    {
        return m_service == EService::Legacy ? "BizJsonRPC.qrPayByTypeV2" : "payRpc.prePayByQrcode";
    }
    std::string ReadBackMethod() const override
    {
        return m_service == EService::Legacy ? "BizJsonRPC.checkOnlinePay" : "payRpc.appeal";
    }
    std::string WaitMethod() const
    {
        return m_service == EService::Legacy ? "BizJsonRPC.waitToPayByType" : "payRpc.wait";
    }
    //! The code, and its closing once the till gave it up (a payment made with it given back).
    std::vector<std::string> MoneyCalls() const override
    {
        return {MoneyMethod(), m_service == EService::Legacy ? "BizJsonRPC.cancelPay" : "payRpc.reverse"};
    }
    //! The customer pays only once the till's first read-back found the code unpaid: the till
    //! stops while the customer holds the code, and that read-back is the login's.
    bool LetsTheCustomerPayLate() override
    {
        ActsAs(ECustomer::PaysAfterTheReadBack);
        m_stopsWhileTheCustomerHoldsTheCode = true;
        return true;
    }
    bool Meets(const TFaultCase &c) const override
    {
        // The road writes its entry in flight and, once the order waits for the service's word,
        // at stage Unknown, before the code is asked for; a payment made goes straight to the
        // commit, so it writes no Numbered or Done stage of its own, and no stage between the
        // sale stored and its records gone.
        if (c.Kind == ECaseKind::Stopped)
            return c.Stage == params::TMoneyStage::InFlight;
        return c.Kind != ECaseKind::PaymentReplyLost;
    }

    void Run() override
    {
        if (m_stopsWhileTheCustomerHoldsTheCode) {
            m_stopsWhileTheCustomerHoldsTheCode = false;
            TFaultCase stopped{"stopped while the customer holds the code", ECaseKind::Stopped};
            stopped.Stage = params::TMoneyStage::InFlight;
            stopped.Booked = true;
            LeaveStopped(stopped);
            SwitchTheModeIfAsked();
            return;
        }
        auto sale = MakeOrder({{100, kMoney}});
        calc::RecalcPosOrder(*sale, false, 0);
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        m_flow->PayOnline(std::move(sale), "支付宝", "", false,
                          [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        m_orderNos.push_back(m_flow->OrigOrderNo());
        if (m_killed)
            return; // killed: nothing after the send is acted on
        EXPECT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        if (got)
            m_result = got->Result;
        SwitchTheModeIfAsked();
    }
    //! Killed once the order waits for the service's word under its pay number (its entry's
    //! last write before the code is asked for): before the code went out, or, the code shown,
    //! while the customer holds it and pays, the wait's answer never acted on.
    void LeaveStopped(const TFaultCase &c) override
    {
        const auto waitsForTheService = [](const params::TMoneyEntry &entry) {
            return entry.Kind == params::moneykind::kOnlinePay && entry.Stage == params::TMoneyStage::Unknown;
        };
        const TKillAfterWrite kill(
            waitsForTheService, dir.Path() / "kept-journal",
            [this, &c] {
                m_killed = true;
                if (c.Booked)
                    {
                    // DropBeforeReply carries the call out: the customer pays, the answer is lost
                    server.PlanFault(WaitMethod(), {K::DropBeforeReply});
                }
            },
            !c.Booked);
        try {
            Run();
        } catch (const TTillKilled &) {
        }
        // the process ends here: nothing of the flow acts on what comes back
        m_flow.reset();
        if (c.Booked)
            EXPECT_TRUE(dispatcher.RunUntil([this] { return !m_payer.Running(); }, std::chrono::seconds(20)));
        ASSERT_TRUE(kill.LeaveTheFiles());
        server.ClearFaults();
        SwitchTheModeIfAsked();
    }
    //! The customer's money at the payment service is the payments it holds paid (one given back
    //! is not).
    TRoadFacts Facts() override
    {
        TRoadFacts facts = SaleOnlinePayRoad::Facts();
        facts.CustomerPayments = facts.CentreBookings;
        facts.CustomerFen = facts.CentreFen;
        return facts;
    }
    std::string AmountText() const override { return "12.50"; }
    std::string NumberText() const override { return m_orderNos.empty() ? std::string() : m_orderNos.front(); }

    int Result() const { return m_result; }
    //! The state of the payment service's record of the pay number ("prepay", "paid",
    //! "reversed"), and whether the code is closed for good.
    std::string CodeState()
    {
        const auto payment = Ledger().Find("payment", m_orderNos.front());
        return payment ? payment->State : std::string();
    }
    bool CodeClosed() { return Ledger().Find("reversal", m_orderNos.front()).has_value(); }
    //! The customer scans the code once more, long after: the service's wait for it.
    std::string CustomerScansAgain()
    {
        ActsAs(ECustomer::PaysAtTheWait);
        const params::TOnlinePayServices pay = till.Services();
        std::unique_ptr<services::json::TAlipayJsonResult> result;
        try {
            if (m_service == EService::Legacy)
                result = pay.Legacy.WaitToPayByType(kBook, kBranch, "支付宝", m_orderNos.front());
            else
                result = pay.Allpay()->PayByQrcode(services::allpay::testing::kAppId,
                                                   services::allpay::testing::kSecret, kBook, kBranch,
                                                   m_orderNos.front(), "支付宝", "", std::nullopt);
        } catch (const std::exception &e) {
            return e.what();
        }
        return result && result->TradeState ? "paid" : "not paid";
    }

    //! The service's log of the payment names another amount than the code was made for.
    void ServiceLogNames(long long fen) { m_logFen = fen; }

private:
    static constexpr double kMoney = 12.5;

    void SwitchTheModeIfAsked()
    {
        if (m_modeThenSwitched)
            till.alipayType.clear();
    }

    std::unique_ptr<checkout::OnlinePaymentFlow> MakeFlow()
    {
        checkout::OnlinePaymentFlowParts parts = FlowParts();
        parts.CustomerScans = true;
        parts.Reached = [this](const std::string &point, const std::string &orderNo) {
            if (point == "online-sending" && m_logFen)
                server.Tenant(kBook).SetDataSet("allpayLogFields", {{orderNo, {{"amount", *m_logFen}}}});
        };
        return std::make_unique<checkout::OnlinePaymentFlow>(std::move(parts));
    }

    bool m_killed = false;
    bool m_modeThenSwitched = false;
    bool m_stopsWhileTheCustomerHoldsTheCode = false;
    //! The amount the service's log of the payment names in place of the code's (none: the code's).
    std::optional<long long> m_logFen;
    std::unique_ptr<checkout::OnlinePaymentFlow> m_flow = MakeFlow();
    int m_result = 0;
};

const char *ServiceName(EService service)
{
    return service == EService::Legacy ? "older service" : "aggregated service";
}

//! What the login named: one text with the operation's number and amount.
bool LoginNamed(CustomerScanRoad &road, std::size_t from)
{
    for (const std::string &text : ShownSince(road.Told(), from))
        if (text.find(road.AmountText()) != std::string::npos && text.find("[" + road.NumberText() + "]") != std::string::npos)
            return true;
    return false;
}

//! A code the customer never pays, given up by the cashier when the wait ends without an
//! answer: closed at the service before the till takes another tender, so the customer's later
//! scan pays nothing; nothing is left open.
TEST(CustomerScanCode, ACodeTheCashierGaveUpIsClosedBeforeTheSaleGoesOn)
{
    for (const EService service : {EService::Aggregated, EService::Legacy}) {
        SCOPED_TRACE(ServiceName(service));
        CustomerScanRoad road(service, ECustomer::NeverPays, false);
        road.Run();
        EXPECT_EQ(road.Result(), checkout::kOnlinePayCancelled);
        EXPECT_TRUE(road.CodeClosed());
        EXPECT_EQ(road.CustomerScansAgain(), "not paid");
        road.Login();
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.Open, 0);
        EXPECT_EQ(facts.CustomerPayments, 0);
        EXPECT_EQ(facts.TillRecords, 0);
    }
}

//! The till stopped while the customer held the code: the login reads the payment back by its
//! pay number; one the customer has not paid is closed at the service before it is believed
//! unpaid, so a scan after the login takes nothing; one the customer paid becomes the sale.
TEST(CustomerScanCode, TheLoginClosesACodeTheCustomerStillHoldsBeforeItIsBelievedUnpaid)
{
    for (const EService service : {EService::Aggregated, EService::Legacy})
        for (const bool paid : {false, true}) {
            SCOPED_TRACE(::testing::Message() << ServiceName(service) << (paid ? ", paid after the stop" : ", unpaid"));
            CustomerScanRoad road(service, paid ? ECustomer::PaysAfterTheWait : ECustomer::NeverPays);
            TFaultCase stopped{"stopped", ECaseKind::Stopped};
            stopped.Stage = params::TMoneyStage::InFlight;
            stopped.Booked = true;
            road.LeaveStopped(stopped);
            EXPECT_EQ(road.CodeState(), "prepay") << "the customer holds the code";
            EXPECT_EQ(road.Facts().Open, 1);
            const std::size_t told = road.Told().size();
            road.Login();
            const TRoadFacts facts = road.Facts();
            EXPECT_EQ(facts.Open, 0);
            if (paid) {
                EXPECT_EQ(facts.CustomerPayments, 1);
                EXPECT_EQ(facts.TillRecords, 1) << "the payment the customer made is the sale";
                EXPECT_TRUE(LoginNamed(road, told)) << ::testing::PrintToString(road.Told());
            } else {
                EXPECT_TRUE(road.CodeClosed());
                EXPECT_EQ(road.CustomerScansAgain(), "not paid");
                EXPECT_EQ(road.Facts().CustomerPayments, 0);
                EXPECT_EQ(facts.TillRecords, 0);
            }
        }
}

//! The customer cancels on the phone: the wait's refusal is a refusal, read back and closed; the
//! sale is not paid and nothing stays open. A wait that ran out while the customer kept the code
//! and that the service cannot be asked about stays open, named at the login with its number and
//! amount, and is settled by the login once the service answers.
TEST(CustomerScanCode, TheWaitsEndIsTyped)
{
    for (const EService service : {EService::Aggregated, EService::Legacy}) {
        SCOPED_TRACE(ServiceName(service));
        {
            CustomerScanRoad declined(service, ECustomer::Declines);
            declined.Run();
            EXPECT_EQ(declined.Result(), checkout::kOnlinePayCancelled);
            EXPECT_TRUE(declined.CodeClosed());
            EXPECT_EQ(declined.Facts().Open, 0);
            EXPECT_EQ(declined.CustomerScansAgain(), "not paid");
        }
        CustomerScanRoad waited(service, ECustomer::PaysAfterTheWait, false);
        // the service cannot be asked: neither its read-back nor the code's closing answers
        for (const char *method : {"payRpc.appeal", "payRpc.reverse", "BizJsonRPC.checkOnlinePay", "BizJsonRPC.cancelPay"})
            for (int i = 0; i < 8; ++i)
                waited.Centre().PlanFault(method, {K::Http502});
        waited.Run();
        EXPECT_EQ(waited.Result(), checkout::kOnlinePayCancelled);
        EXPECT_EQ(waited.Facts().Open, 1) << "a wait that ended without an answer is not a refusal";
        std::size_t told = waited.Told().size();
        waited.Login();
        EXPECT_EQ(waited.Facts().Open, 1);
        EXPECT_TRUE(LoginNamed(waited, told)) << ::testing::PrintToString(waited.Told());
        waited.Centre().ClearFaults();
        told = waited.Told().size();
        waited.Login();
        const TRoadFacts facts = waited.Facts();
        EXPECT_EQ(facts.Open, 0);
        EXPECT_EQ(facts.CustomerPayments, facts.TillRecords) << "paid once for what the till holds";
        EXPECT_EQ(facts.CustomerFen, facts.TillFen);
    }
}

//! The customer pays and the wait's answer is lost in each of the transport's forms: unknown,
//! read back by the pay number on the cashier's word and settled once.
TEST(CustomerScanCode, AWaitWhoseAnswerIsLostIsReadBackAndSettledOnce)
{
    for (const EService service : {EService::Aggregated, EService::Legacy})
        for (const K form : {K::DropBeforeReply, K::DropConnection, K::CutBody, K::Html, K::EmptyBody, K::Http500,
                             K::Http502}) {
            SCOPED_TRACE(::testing::Message() << ServiceName(service) << ", form " << static_cast<int>(form));
            CustomerScanRoad road(service, ECustomer::PaysAtTheWait);
            fakecenter::TenantFault lost{form};
            lost.AfterEffect = true;
            road.Centre().PlanFault(road.WaitMethod(), lost);
            road.Run();
            EXPECT_EQ(road.Result(), checkout::kOnlinePayPaid);
            road.Login();
            const TRoadFacts facts = road.Facts();
            EXPECT_EQ(facts.Open, 0);
            EXPECT_EQ(facts.CustomerPayments, 1);
            EXPECT_EQ(facts.TillRecords, 1);
        }
}

//! The customer pays, and the service's log of the payment names another amount than the code
//! was made for: no proof of this sale. It is read back on the cashier's word, found paid with
//! another amount, and given back; the sale is not stored as paid.
TEST(CustomerScanCode, APaymentOfAnotherAmountIsNoProofOfTheSale)
{
    CustomerScanRoad road(EService::Aggregated, ECustomer::PaysAtTheWait);
    road.ServiceLogNames(100);
    road.Run();
    EXPECT_NE(road.Result(), checkout::kOnlinePayPaid);
    road.Login();
    const TRoadFacts facts = road.Facts();
    EXPECT_EQ(facts.TillRecords, 0) << "stored as paid on a log of another amount";
    EXPECT_EQ(facts.Open, 0);
    EXPECT_EQ(facts.CustomerPayments, 0) << "the customer's money given back";
}

//! The till stopped while the customer held the code, and the login's read-back found it unpaid:
//! a customer who pays right after that answer has his money given back by the code's closing,
//! and the login tells the cashier so, once, with the pay number and amount; a code nobody paid
//! is closed and tells of nothing given back.
TEST(CustomerScanCode, APaymentTheLoginGivesBackIsToldOnceWithItsNumberAndAmount)
{
    for (const bool paysLate : {true, false}) {
        SCOPED_TRACE(paysLate ? "paid right after the login read it unpaid" : "never paid");
        CustomerScanRoad road(EService::Aggregated, ECustomer::NeverPays);
        if (paysLate) {
            ASSERT_TRUE(road.LetsTheCustomerPayLate());
            road.Run();
        } else {
            TFaultCase stopped{"stopped", ECaseKind::Stopped};
            stopped.Stage = params::TMoneyStage::InFlight;
            stopped.Booked = true;
            road.LeaveStopped(stopped);
        }
        const std::size_t from = road.Told().size();
        road.Login();
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.Open, 0);
        EXPECT_EQ(facts.CustomerPayments, 0) << "the customer's money given back";
        EXPECT_EQ(facts.TillRecords, 0);
        EXPECT_EQ(road.CodeState(), "reversed");
        std::size_t named = 0;
        bool givenBack = false;
        for (const std::string &text : ShownSince(road.Told(), from)) {
            for (std::size_t at = text.find("[" + road.NumberText() + "]"); at != std::string::npos;
                 at = text.find("[" + road.NumberText() + "]", at + 1))
                ++named;
            givenBack = givenBack || text.find("[已放弃的顾客扫码付款已到账，已撤销退回顾客]单号[" + road.NumberText()
                                               + "]金额[" + road.AmountText() + "]")
                                         != std::string::npos;
        }
        EXPECT_EQ(givenBack, paysLate) << ::testing::PrintToString(ShownSince(road.Told(), from));
        EXPECT_EQ(named, paysLate ? 1u : 0u) << "named once";
    }
}

const int kCustomerScanRow = AddRow({"customerScan",
                                     {params::moneyroad::kOnlinePayments},
                                     [] { return std::make_unique<CustomerScanRoad>(EService::Aggregated, ECustomer::PaysAtTheWait); }});
// the wait ends without an answer and the customer pays after it: the cashier's read-back finds it
const int kCustomerScanAfterTheWaitRow =
    AddRow({"customerScanPaidAfterTheWait",
            {params::moneyroad::kOnlinePayments},
            [] { return std::make_unique<CustomerScanRoad>(EService::Aggregated, ECustomer::PaysAfterTheWait); }});
// paid by the customer's scan, the till's mode then switched to the payment code's: every read-back
// goes by the mode the payment was made in, its code closed before "not paid" is believed
const int kCustomerScanModeSwitchedRow =
    AddRow({"customerScanThenPaymentCodeMode",
            {params::moneyroad::kOnlinePayments},
            [] { return std::make_unique<CustomerScanRoad>(EService::Aggregated, ECustomer::PaysAtTheWait, true, true); }});
const int kLegacyCustomerScanRow = AddRow({"legacyCustomerScan",
                                           {params::moneyroad::kOnlinePayments},
                                           [] { return std::make_unique<CustomerScanRoad>(EService::Legacy, ECustomer::PaysAtTheWait); }});
const int kLegacyCustomerScanAfterTheWaitRow =
    AddRow({"legacyCustomerScanPaidAfterTheWait",
            {params::moneyroad::kOnlinePayments},
            [] { return std::make_unique<CustomerScanRoad>(EService::Legacy, ECustomer::PaysAfterTheWait); }});

} // namespace
} // namespace conformance::customerscan
