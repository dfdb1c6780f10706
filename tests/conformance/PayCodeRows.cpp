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
