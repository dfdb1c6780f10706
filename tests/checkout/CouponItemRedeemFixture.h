// The item-coupon redemption over the real embedded database, order service and settlement
// core, with the tenant server on loopback for the platform's calls and the services after the
// commit counted.
#pragma once

#include "CheckoutFixture.h"
#include "LoopbackCaller.h"
#include "checkout/coupons/CouponItemRedeemModel.h"
#include "checkout/coupons/TouchSelectItemModel.h"
#include "checkout/settle/SettlementCommit.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <nlohmann/json.hpp>

#include <map>

namespace checkouttest {

class CouponItemRedeemTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        // The session of the template database's book and branch, which hold the open shift.
        state.Book = "1001";
        state.Branch = 7;
        server = std::make_unique<fakecenter::TenantServer>(center);
        server->Tenant("1001");
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        remote = services::rpc::CoPlatformCoupons::Create(*callers);
        redemption = std::make_unique<calc::coupons::PlatformRedemptionContext>(
            calc::coupons::PlatformRedemptionContext{*remote, prompt, *clock, "1001", 7, false, {}});
        redemption->OperationLog = [](const std::string &, const std::string &, const std::string &,
                                      const std::string &) {};
        // The services of the till after a commit, counted (their own tests check what they do).
        for (const char *name : {checkout::service::WriteOffOrderCoupons, checkout::service::SendConsumeMarketTickets,
                                 checkout::service::StartPosOrderUpload})
            services.Register(
                name,
                [this, name](checkout::AfterCommitCall &) {
                    ++ran[name];
                    return checkout::SlotResult{};
                },
                false);
        commitParts = std::make_unique<checkout::SettlementParts>(CommitParts());
    }

    checkout::TCouponItemRedeemEnv Env(const std::string &platforms = "美团,口碑,抖音,快手,支付宝")
    {
        checkout::TCouponItemRedeemEnv env;
        env.Prompt = &prompt;
        env.Clock = clock.get();
        env.Session = &state;
        env.Remote = remote.get();
        env.ThirdPartyPlatforms = platforms;
        env.KuaishouAccountMode = [this] { return kuaishouMode; };
        env.StorehouseNum = 1;
        env.Orders = &orders;
        env.CommitParts = commitParts.get();
        env.Redemption = redemption.get();
        env.ChooseItems = [this](const model::TTicketParam &, const std::string &)
            -> std::unique_ptr<model::TPosOrderDetailArray> { ++choices; return nullptr; };
        return env;
    }
    //! The dialog shown, the Meituan code entered and its one row ticked.
    static void TickMeituanCode(checkout::TCouponItemRedeemModel &dialog, const std::string &code)
    {
        dialog.Show();
        dialog.FunctionKey(6);
        dialog.EditText = code;
        dialog.EnterCode();
        dialog.ClickCheckBox(0, true);
    }
    void Coupons(const nlohmann::json &list) { server->Tenant("1001").SetDataSet("platformCoupons", list); }
    std::size_t Calls(const std::string &method) const { return server->JournalOf(method).size(); }

    fakecenter::FakeCenter center;
    std::unique_ptr<fakecenter::TenantServer> server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<services::rpc::IPlatformCoupons> remote;
    std::unique_ptr<calc::coupons::PlatformRedemptionContext> redemption;
    std::unique_ptr<checkout::SettlementParts> commitParts;
    std::map<std::string, int> ran;
    int kuaishouMode = 0;
    int choices = 0;
};

} // namespace checkouttest
