// The sale's payment code on both payment services as rows of the table (the road itself in
// PayCodeRoad.h), and the older service's refusal that its read-back cannot check.
#include "PayCodeRoad.h"

namespace conformance {
namespace {

using salepay::ECashier;
using salepay::EService;
using salepay::PayCodeRoad;

//! The older service refuses a payment it never booked: its read-back cannot prove that (its
//! reply carries no flag for a payment not made), so the refusal is never believed. The payment
//! stays open and is named with its number and amount at every login, never settled as a sale,
//! until the cashier settles it.
TEST(LegacyPayCodeRow, ARefusalItsReadBackCannotCheckStaysOpenAndNamed)
{
    for (const ECashier cashier : {ECashier::Confirms, ECashier::GivesUp}) {
        SCOPED_TRACE(cashier == ECashier::Confirms ? "confirmed" : "given up");
        PayCodeRoad road(EService::Legacy, cashier);
        fakecenter::TenantFault refused{fakecenter::TenantFault::Kind::ErrorWithCode};
        refused.Code = 3;
        refused.Message = "余额不足";
        road.Centre().PlanFault(road.MoneyMethod(), refused);
        road.Run();
        for (int login = 0; login < 2; ++login) {
            const std::size_t told = road.Told().size();
            road.Login();
            const TRoadFacts facts = road.Facts();
            EXPECT_EQ(facts.Open, 1) << "login " << login;
            EXPECT_EQ(facts.CentreBookings, 0);
            EXPECT_EQ(facts.TillRecords, 0) << "never a sale";
            bool named = false;
            for (std::size_t i = told; i < road.Told().size(); ++i)
                named = named || road.Told()[i].find(road.AmountText()) != std::string::npos;
            EXPECT_TRUE(named) << "login " << login << ": " << ::testing::PrintToString(road.Told());
        }
    }
}

//! A till stopped right after it recorded the pay number, before it marked the order as waiting
//! for its read-back, leaves an entry no appeal points to: the login reads it back by its number
//! all the same. Never sent: closed; paid: given back where a reversal can be sent, else named
//! for a refund by hand; never sold, and no entry of it lies there unread.
TEST(PayCodeStops, APaymentStoppedBeforeItsAppealIsReadBackAtTheLogin)
{
    struct TCase
    {
        const char *Name;
        EService Service;
        bool WentOut;
        int CustomerPaid; // what the service holds paid once the login is done
        bool TillRecords; // the refund by hand the cashier was told of
    };
    for (const TCase &c : {TCase{"never sent", EService::Aggregated, false, 0, false},
                           TCase{"paid, given back", EService::Aggregated, true, 0, false},
                           TCase{"paid on the older service, refunded by hand", EService::Legacy, true, 1, true}}) {
        SCOPED_TRACE(c.Name);
        PayCodeRoad road(c.Service, ECashier::Confirms);
        road.LeaveStoppedAtItsNumber(c.WentOut);
        const std::size_t told = road.Told().size();
        road.Login();
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.Open, 0) << facts;
        EXPECT_EQ(facts.CentreBookings, c.CustomerPaid) << facts;
        EXPECT_EQ(facts.TillRecords, c.TillRecords ? 1 : 0) << facts;
        int inFlight = 0;
        const params::TMoneyJournal journal(road.ProgramDir());
        for (const std::filesystem::path &file : journal.FilesOf(params::moneykind::kOnlinePay))
            inFlight += params::TMoneyJournal::Read(file).Stage == params::TMoneyStage::InFlight ? 1 : 0;
        EXPECT_EQ(inFlight, 0) << "an entry of the payment lies there unread";
        if (c.WentOut) {
            bool named = false;
            for (std::size_t i = told; i < road.Told().size(); ++i)
                named = named || road.Told()[i].find(road.AmountText()) != std::string::npos;
            EXPECT_TRUE(named) << ::testing::PrintToString(road.Told());
        }
    }
}

const int kPayCodeRow = AddRow({"payCode",
                                {params::moneyroad::kOnlinePayments},
                                [] { return std::make_unique<PayCodeRoad>(EService::Aggregated, ECashier::Confirms); }});
const int kPayCodeGivenUpRow = AddRow({"payCodeGivenUpReversed",
                                       {params::moneyroad::kOnlinePayments},
                                       [] { return std::make_unique<PayCodeRoad>(EService::Aggregated, ECashier::GivesUp); }});
const int kPayCodeGivenUpUnreversedRow =
    AddRow({"payCodeGivenUpReversalUnanswered",
            {params::moneyroad::kOnlinePayments},
            [] { return std::make_unique<PayCodeRoad>(EService::Aggregated, ECashier::GivesUpReversalUnanswered); }});
const int kLegacyPayCodeRow = AddRow({"legacyPayCode",
                                      {params::moneyroad::kOnlinePayments},
                                      [] { return std::make_unique<PayCodeRoad>(EService::Legacy, ECashier::Confirms); }});
// the older service has no reversal: a payment given up is read back and, when it went through,
// refunded by hand
const int kLegacyPayCodeGivenUpRow =
    AddRow({"legacyPayCodeGivenUp",
            {params::moneyroad::kOnlinePayments},
            [] { return std::make_unique<PayCodeRoad>(EService::Legacy, ECashier::GivesUp); }});

} // namespace
} // namespace conformance
