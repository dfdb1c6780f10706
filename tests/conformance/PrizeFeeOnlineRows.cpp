// The prize exchange's added money paid with the customer's payment code: the payment goes to the
// payment service under the till's pay number, journalled in flight before its first byte; a reply
// lost, or a till stopped inside the call, leaves it open, and the login reads it back by that
// number before the exchange is booked (its record at the retail POS server, its income at the
// business server). The customer's money is what the payment service holds paid.
#include "MoneyRoadTable.h"

#include "CheckoutFixture.h"
#include "OkPrompt.h"
#include "OnlinePayFixture.h"
#include "PrizeExchangeFixture.h"
#include "ServicePayments.h"
#include "checkout/online/CustomerScanCode.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "model/runtime/CloneOf.h"
#include "core/prompt/PromptTexts.h"
#include "params/payment/OnlineChannel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace conformance {
namespace {

constexpr double kFeeMoney = 5;

//! The card screens' online payments where the customer scans the till's code: the code made at
//! the payment service, the payment worker's wait for the customer (answered at once), the appeal.
class ScanPayments final : public cards::ICardOnlinePayments
{
public:
    ScanPayments(params::testing::OnlinePayTill &till, core::IPrompt &prompt)
        : m_till(till)
        , m_prompt(prompt)
    {}
    std::optional<cards::TCardOnlinePayCode> InputOnlinePayCode(double) override
    {
        return cards::TCardOnlinePayCode{"", "支付宝"};
    }
    bool PaymentBoxConfigured() override { return false; }
    void ClosePaymentBoxPages() override {}
    std::string PaymentMode() override { return m_till.alipayType; }
    bool CreateCustomerScanCode(model::TPosOrder &order, const std::string &type) override
    {
        return checkout::CreateCustomerScanCode(m_till.Services(), m_prompt, m_devices, order, type);
    }
    bool PayPseudoOrderOnline(const model::TPosOrder &order, const std::string &type,
                              std::function<void(cards::TCardOnlinePayAnswer)> done, std::string &) override
    {
        checkout::TOnlinePayRequest request;
        request.Order = model::CloneOf(order);
        request.PayTypeName = type;
        request.Mode = m_till.alipayType;
        const checkout::TOnlinePayResult result = checkout::RunOnlinePayment(m_till.Services(), std::move(request), nullptr);
        cards::TCardOnlinePayAnswer answer;
        answer.Outcome = result.Outcome;
        answer.Paid = result.Success();
        answer.NotSent = result.NotSent;
        answer.Code = result.Code;
        answer.Message = result.Message;
        done(answer);
        return true;
    }
    //! The appeal is the payment code's: the till's own appeal at the service.
    cards::TCardOnlinePayAppeal QueryOnlinePayAppeal(const std::string &payNo, const std::string &operatorName) override
    {
        return m_appeals.QueryOnlinePayAppeal(payNo, operatorName);
    }

private:
    params::testing::OnlinePayTill &m_till;
    ServicePayments m_appeals{m_till};
    core::IPrompt &m_prompt;
    checkouttest::RecordingDevices m_devices;
};

//! An exchange of offer 1 with 5.00 added, paid by the customer's code.
class PrizeFeeOnlineRoad final : public cards::prizetest::PrizeExchangeTest, public IMoneyRoad
{
public:
    //! The fee paid by the customer's code, then its income document.
    std::vector<std::string> MoneyCalls() const override
    {
        if (m_customerScans)
            return {"payRpc.prePayByQrcode", "payRpc.reverse", "BizJsonRPC.saveAndAuditOtherInout"};
        return {"payRpc.payByBarcode", "BizJsonRPC.saveAndAuditOtherInout"};
    }
    //! `customerScans`: the customer scans the till's code for the fee (the mode "顾客扫码").
    explicit PrizeFeeOnlineRoad(bool customerScans = false)
        : service(pay)
        , scan(pay, cashier)
        , m_customerScans(customerScans)
    {
        Tenant().SetDataSet("allpayParam", {{"AppID", params::testing::kAppId},
                                            {"Secret", params::testing::kSecret},
                                            {"levelSign", false}});
        pay.PointAt(center.Port());
        offer = OfferOf(Offer(1, 11, 12, kFeeMoney, 1, 0));
        ports.Prompt = &cashier;
        ports.OnlinePayments = &service;
        if (m_customerScans) {
            pay.alipayType = params::kCustomerScanPayMode;
            ports.OnlinePayments = &scan;
            // the read-back by the mode the fee was paid in, as the till's wiring makes it
            ports.ReadBackPaymentMadeIn = [this](const std::string &payNo, const std::optional<std::string> &mode) {
                return pay.Queries().ReadBackPaymentMadeIn(payNo, mode, "");
            };
        }
        ports.BuildPayOrder = [this](const model::TOtherInout &doc, const std::string &payCode, const std::string &) {
            auto order = services::allpay::testing::PayOrder(doc.OtherInoutMoney);
            order->OrderNo = doc.OtherInoutBillNo + "Y";
            payNumbers.push_back(order->OrderNo);
            order->OrderSource = "POS其他收支";
            order->GetPaymentArray()->GetItems(0)->PaymentBillNo = payCode;
            return order;
        };
        ports.ReadBackPayment = [this](const std::string &payNo) { return pay.Queries().CheckOnlinePayResult(payNo); };
        ports.ReversePayment = [this](const std::string &payNo) { return pay.Queries().CloseCustomerScanCode(payNo, ""); };
        params::RegisterMoneyResolver(cards::kPrizeExchangeJournalKind,
                                      [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                          return cards::ResolvePrizeEntry(entry, j, ports);
                                      });
    }
    ~PrizeFeeOnlineRoad() override { params::UnregisterMoneyResolver(cards::kPrizeExchangeJournalKind); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override
    {
        return m_customerScans ? "payRpc.prePayByQrcode" : "payRpc.payByBarcode";
    }
    std::string ReadBackMethod() const override { return "payRpc.appeal"; }
    //! The customer scans, the wait's answer is lost, the cashier cannot say whether it went
    //! through, the login's read-back finds the code unpaid and the customer pays right after it.
    bool LetsTheCustomerPayLate() override { return CustomerScansAndPays("afterTheReadBack"); }
    bool LeavesTheCodePayable() override { return CustomerScansAndPays("afterTheWait"); }
    void TheCustomerPaysWhatHeStillCan() override
    {
        // any word on the number: a customer still paying has paid by then, a closed code is never paid
        for (const std::string &payNo : payNumbers)
            (void)pay.Queries().CheckOnlinePayResult(payNo);
    }
    //! The customer scans and pays as `pays` says ("qrCustomer"), the wait's answer lost and the
    //! cashier unable to say whether it went through.
    bool CustomerScansAndPays(const char *pays)
    {
        if (!m_customerScans)
            return false;
        Tenant().SetDataSet("qrCustomer", {{"pays", pays}});
        fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
        lost.AfterEffect = true;
        server.PlanFault("payRpc.wait", lost);
        cashier.Confirms = [](const std::string &text) {
            return text.find(core::prompt_texts::kPayResultUnknownQuestion) == std::string::npos;
        };
        return true;
    }
    bool Meets(const TFaultCase &c) const override
    {
        // the customer's scan meets the cases of the customer's code: the others are the payment
        // code's, whose road after the code is the same
        if (m_customerScans)
            return c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::CustomerPaysLate;
        // the payment's entry is first written in flight, before its first byte: no kill leaves
        // it only numbered
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Numbered;
    }

    //! Nothing listening where the till sends the fee's payment: it never leaves the till. (A reply
    //! cut while it is sent is this row's NotBookedClosedMidReply: the payment is its money call.)
    bool FaultsItsPayment(const TFaultCase &c) override
    {
        if (c.Kind != ECaseKind::PaymentNotSent)
            return false;
        pay.PointAt(services::testing::ClosedLoopbackPort());
        return true;
    }

    void Run() override { Exchange(ports); }
    void LeaveStopped(const TFaultCase &c) override
    {
        cards::PrizeExchangePorts stopped = ports;
        switch (c.Stage) {
        case params::TMoneyStage::InFlight:
            service.Stop = true;
            service.StopBooked = c.Booked;
            break;
        case params::TMoneyStage::Done:
            // paid; the till stops before the exchange record goes out
            stopped.UploadRecord = [](const model::TPosExchangeRecordPosDTO &) { throw TStopped{}; };
            break;
        default:
            // the record sent; the till stops before the income goes out
            stopped.SaveAndAudit = [](const model::TOtherInout &) -> std::unique_ptr<model::TOtherInout> {
                throw TStopped{};
            };
            break;
        }
        try {
            Exchange(stopped);
        } catch (const TStopped &) {
        }
        service.Stop = false;
        server.ClearFaults();
        toldFrom = cashier.Shown().size();
    }
    void Login() override
    {
        // an exchange whose payment is open is named by its pay number, the one it was asked under
        m_number = "B1";
        for (const auto &file : journal.FilesOf(cards::kPrizeExchangeJournalKind)) {
            const params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (cards::PrizeChannelOpen(entry) && !entry.PaymentRef.empty())
                m_number = entry.PaymentRef;
        }
        params::ResolveAllMoneyRoads(journal, &cashier);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        // the customer's money: what the payment service holds paid
        for (const fakecenter::PeerLedgerEntry &entry : Tenant().Ledger("allpay").EntriesOf("payment"))
            if (entry.State == "paid") {
                ++facts.CentreBookings;
                facts.CentreFen += entry.Fen;
            }
        // the exchange record and its income alike, else a disagreement
        int incomes = 0;
        for (const fakecenter::PeerLedgerEntry &doc : Tenant().Ledger("documents").EntriesOf("otherInout")) {
            const nlohmann::json &money = doc.Request.value("otherInoutMoney", nlohmann::json(0.0));
            ++incomes;
            facts.TillFen += std::llround((money.is_string() ? std::stod(money.get<std::string>()) : money.get<double>())
                                          * 100);
        }
        facts.TillRecords = static_cast<int>(Kept().size()) == incomes ? incomes : -1;
        // the income documents pending are among the journal's files
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return ShownSince(cashier.Shown(), toldFrom); }
    std::string AmountText() const override { return "5.00"; }
    //! The till starts again with the cashier scanning the buyer's code.
    void PayInAnotherMode() { pay.alipayType.clear(); }
    std::string NumberText() const override { return m_number; }

private:
    void Exchange(const cards::PrizeExchangePorts &with)
    {
        cards::PrizeExchangeRecordModel dialog(with, offer);
        dialog.SelectTender(1);
        (void)dialog.Confirm();
    }

    params::testing::OnlinePayTill pay;
    checkouttest::OkPrompt cashier;
    ServicePayments service;
    ScanPayments scan;
    bool m_customerScans = false;
    //! The pay numbers the fee went out under.
    std::vector<std::string> payNumbers;
    std::string m_number = "B1";
    cards::TPrizeOffer offer;
    std::size_t toldFrom = 0;
};

//! The customer's payment booked behind a lost reply, the cashier unable to confirm it, then a
//! power cut: the login reads it back by the pay number and books the exchange once, named as
//! completed with its number and amount; while the service cannot answer it stays named.
TEST(PrizeFeeOnlineRow, APaymentTakenBehindALostReplyIsBookedByTheLoginsReadBack)
{
    PrizeFeeOnlineRoad road;
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    road.Centre().PlanFault(road.MoneyMethod(), lost);
    // the cashier's appeal cannot answer either: the dialog closes with the payment open
    for (int i = 0; i < 4; ++i)
        road.Centre().PlanFault(road.ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
    road.Run();
    ASSERT_EQ(road.Facts().Open, 1);
    road.Login();
    EXPECT_EQ(road.Facts().Open, 1) << "the read-back cannot answer yet";
    road.Centre().ClearFaults();
    const std::size_t told = road.Told().size();
    road.Login();
    const TRoadFacts facts = road.Facts();
    EXPECT_EQ(facts.Open, 0);
    EXPECT_EQ(facts.CentreBookings, 1);
    EXPECT_EQ(facts.TillRecords, 1);
    EXPECT_EQ(facts.TillFen, 500);
    bool named = false;
    for (std::size_t i = told; i < road.Told().size(); ++i)
        // named by the pay number the cashier was told it would be checked under
        named = named || road.Told()[i].rfind("以下操作已核实完成：\n[奖品兑换]单号[B1Y]金额[5.00]", 0) == 0;
    EXPECT_TRUE(named) << ::testing::PrintToString(road.Told());
}

//! The fee paid by the customer's scan of the till's code, its wait's answer lost and the cashier
//! unable to say whether it went through; the till's mode changed before the login. The login
//! reads the payment back by the mode it was made in and closes the code it finds unpaid before
//! that is believed: the customer who pays right after is given the money back with the closing,
//! and nothing is left open.
TEST(PrizeFeeOnlineRow, ACodeTheCustomerStillHoldsIsClosedBeforeItIsBelievedUnpaid)
{
    PrizeFeeOnlineRoad road(true);
    ASSERT_TRUE(road.LetsTheCustomerPayLate());
    road.Run();
    ASSERT_EQ(road.Facts().Open, 1) << "the cashier could not say whether it went through";
    road.PayInAnotherMode();
    road.Login();
    const TRoadFacts facts = road.Facts();
    EXPECT_EQ(facts.Open, 0);
    EXPECT_EQ(facts.CentreBookings, 0) << "the customer paid a code the till believed unpaid";
    EXPECT_EQ(facts.TillRecords, 0);
}

const int kPrizeFeeOnlineRow = AddRow({"prizeFeeOnline",
                                       {cards::kPrizeExchangeJournalKind},
                                       [] { return std::make_unique<PrizeFeeOnlineRoad>(); }});
const int kPrizeFeeCustomerScanRow = AddRow({"prizeFeeCustomerScan",
                                             {cards::kPrizeExchangeJournalKind},
                                             [] { return std::make_unique<PrizeFeeOnlineRoad>(true); }});

} // namespace
} // namespace conformance
