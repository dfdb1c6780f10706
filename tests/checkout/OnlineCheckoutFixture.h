// The online payments of the checkout against the tenant server's payment service and its
// ledger on loopback, over the template database of the checkout tests: the merchant of tenant
// 4021 (the payment client's tests' merchant), the till's callers of the payment, centre and
// partner paths pointed at one fake centre, and the log checked for the secret and whole pay
// codes when the test ends.
#pragma once

#include "CheckoutFixture.h"
#include "OnlinePayFixture.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "fakecenter/tenant/TenantServer.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace checkouttest {

using namespace services::allpay::testing;

//! The customer screen's pay rows, as "prompt:<type>/<amount>", "qr:<url>/<type>/<amount>" and
//! "state:<text>"; the rest does nothing.
class PayScreenDevices final : public checkout::ICheckoutDevices
{
public:
    void OpenCashDrawer() override {}
    void ShowTotal(double) override {}
    void ShowChange(double) override {}
    void ShowPaidChange(double, double) override {}
    void ShowCustomerScreenPayPrompt(const std::string &payType, double amount) override
    {
        Calls.push_back(core::Format("prompt:%s/%.2f", payType, amount));
    }
    void ShowCustomerScreenPayQr(const std::string &url, const std::string &payType, double amount) override
    {
        Calls.push_back(core::Format("qr:%s/%s/%.2f", url, payType, amount));
    }
    void ShowCustomerScreenPayState(const std::string &text) override { Calls.push_back("state:" + text); }
    std::vector<std::string> Calls;
};

//! The payment service's appeal through the till's own queries.
class LedgerAppeal final : public checkout::IOnlinePayAppeal
{
public:
    explicit LedgerAppeal(params::testing::OnlinePayTill &till)
        : m_till(till)
    {}
    checkout::OnlinePayAppealAnswer QueryOnlinePayAppeal(const std::string &payNo, const std::string &op) override
    {
        const params::TOnlinePayAppealResult r = m_till.Queries().QueryOnlinePayAppeal(payNo, op, false, {});
        return {r.Amount, r.ReceiptAmount, r.StatusText, r.TransactionNo, r.ChannelName};
    }

private:
    params::testing::OnlinePayTill &m_till;
};

class OnlineCheckoutTest : public CheckoutTest
{
protected:
    OnlineCheckoutTest()
        : server(center)
    {
        server.Tenant("4021").SetDataSet("allpayParam",
                                         {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.callers.Callers[services::TJsonCallerKind::Channel] = &till.centre;
    }

    void TearDown() override
    {
        EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr(kSecret)));
        EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr(kPayCode)));
        CheckoutTest::TearDown();
    }

    fakecenter::PeerLedger &Ledger() { return server.Tenant("4021").Ledger("allpay"); }
    std::size_t Calls(const std::string &method) const { return server.JournalOf(method).size(); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    params::testing::OnlinePayTill till;
};

} // namespace checkouttest
