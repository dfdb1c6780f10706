// The payment client's context of the running till: the session's tenant, branch and tenant
// lists, the outside account of the till's own POS machine record, and the application's
// refund numbers.
#include "TillFixture.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/allpay/RefundNumbers.h"

namespace params::testing {
namespace {

class TillAllpayContextTest : public TillTest
{
protected:
    void PutMachines(const std::string &terminalId, const std::string &outAccount)
    {
        auto machines = std::make_unique<model::TPosMachineArray>();
        model::TPosMachine *machine = machines->Add();
        machine->PosMachineTerminalId = terminalId;
        machine->OutAccountId = outAccount;
        PutList(cachekey::BranchPosMachines, std::move(machines));
    }
    services::allpay::TRefundNumbers refunds;
};

TEST_F(TillAllpayContextTest, TheTillsOwnMachineGivesTheOutsideAccount)
{
    state.Terminal = "MAC-1";
    PutMachines("MAC-1", "ACC-9");
    const services::allpay::TAllpayContext context = TillAllpayContext(refunds);
    EXPECT_EQ(context.TillBookCode, "4020");
    EXPECT_EQ(context.TillBranchNum, 5);
    EXPECT_EQ(context.OutAccountId, "ACC-9");
    EXPECT_EQ(context.TenantLists, &tenants);
    EXPECT_EQ(context.RefundNumbers, &refunds);

    // Another machine's account is not this till's.
    PutMachines("MAC-2", "ACC-2");
    EXPECT_EQ(TillAllpayContext(refunds).OutAccountId, "");
}

} // namespace
} // namespace params::testing
