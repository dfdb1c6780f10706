// The sale paid at the till's Ruyi device as rows of the table: the payment goes out through the
// aggregated service under the order's own number, with the device's serial and no buyer's code,
// its lost reply read back by that number's appeal (the service keeps the device's payments as it
// keeps the others), a payment given up reversed under the same number, and the pending one read
// back by the login's one resolve; the facts are the customer's money at the payment service and
// the sale the till holds.
#include "PayCodeRoad.h"

namespace conformance {
namespace {

using salepay::ECashier;
using salepay::EService;
using salepay::PayCodeRoad;

const int kRuyiPayRow = AddRow({"ruyiPay",
                                {params::moneyroad::kOnlinePayments},
                                [] { return std::make_unique<PayCodeRoad>(EService::Ruyi, ECashier::Confirms); }});
const int kRuyiPayGivenUpRow = AddRow({"ruyiPayGivenUpReversed",
                                       {params::moneyroad::kOnlinePayments},
                                       [] { return std::make_unique<PayCodeRoad>(EService::Ruyi, ECashier::GivesUp); }});
const int kRuyiPayGivenUpUnreversedRow =
    AddRow({"ruyiPayGivenUpReversalUnanswered",
            {params::moneyroad::kOnlinePayments},
            [] { return std::make_unique<PayCodeRoad>(EService::Ruyi, ECashier::GivesUpReversalUnanswered); }});

} // namespace
} // namespace conformance
