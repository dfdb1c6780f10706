// The electronic coupon dialog's tests: the calculation's till session with the tenant server
// on loopback, coupon types for Meituan and Douyin codes, and the verifier's environment over
// the real member-centre and coupon-centre calls.
#pragma once

#include "CouponFixture.h"
#include "sale/coupons/CouponVerifier.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sale::coupons::testing {

using nlohmann::json;

// Joins the verifier to the tenant server: the two RPC clients are made once over the inherited
// callers, and the verifier's queries go through them. Tests load coupon answers with the JSON
// builders and read the server's journal to see what was asked.
class CouponEntryTest : public calc::testing::CouponTest
{
protected:
    CouponEntryTest()
    {
        platforms = services::rpc::CoPlatformCoupons::Create(*callers);
        issuers = services::rpc::CoCouponIssuers::Create(*callers);
        // These names must match the texts in the JSON below: the Meituan answer names its type in
        // ticketType, the Douyin detail in ticketMsg.
        Ticket("美团50元券").TicketCategory = "购物抵用券";
        Ticket("抖音次卡").TicketCategory = "购物抵用券";
        Ticket("储值券").TicketCategory = "会员卡储值券";
        PutTickets();
    }

    // The environment holds the fixture's addresses and lambdas that capture it, so it must not
    // outlive the test. The lambdas read their values when called: a later change of kuaishouMode
    // reaches a verifier that already exists.
    TCouponVerifierEnv VerifierEnv()
    {
        TCouponVerifierEnv env;
        env.Prompt = &prompt;
        env.Clock = &clock;
        env.BookCode = "4020";
        env.BranchNum = 5;
        env.Chooser = &chooser;
        env.KuaishouPlatformType = [this] { return kuaishouMode; };
        env.QueryTicket = [this](const std::string &code, const std::string &platform) {
            return platforms->QueryTicket("4020", 5, code, platform);
        };
        env.ReadMobileCoupon = [this](const std::string &code) {
            return issuers->ReadTicketSendDetailByBarcode("4020", code);
        };
        return env;
    }
    TCouponVerifier Verifier() { return TCouponVerifier(VerifierEnv()); }

    void Coupons(json list) { Tenant().SetDataSet("platformCoupons", std::move(list)); }
    //! A Meituan code answered with the named type.
    static json Meituan(const std::string &code, int count = 0)
    {
        return {{"code", code}, {"platform", "美团"}, {"ticketType", "美团50元券"}, {"ticketValue", 50},
                {"orderId", "O-" + code}, {"count", count}};
    }
    static json Douyin(const std::string &code, json details)
    {
        return {{"code", code}, {"platform", "抖音V2"}, {"details", std::move(details)}};
    }
    static json Detail(const std::string &orderId, int grouponType, int timeCount, bool usable = true)
    {
        return {{"ticketStatus", usable}, {"ticketMsg", "抖音次卡"}, {"ticketCode", "D-" + orderId},
                {"orderId", orderId},     {"grouponType", grouponType}, {"timeCount", timeCount}};
    }
    std::string LastTeamType() const
    {
        const auto calls = server.JournalOf("BizJsonRPC.queryTicket");
        return calls.empty() ? "<none>" : Text(calls.back().Params.at(0).at("teamType"));
    }
    static std::string Text(const json &value) { return value.is_string() ? value.get<std::string>() : ""; }

    // Plays a user who closes the choice without picking a row, whatever rows are offered.
    class NoChooser final : public calc::coupons::IThirdCouponChooser
    {
    public:
        std::optional<std::size_t> Choose(const std::vector<calc::coupons::TThirdCouponRow> &) override
        {
            return std::nullopt;
        }
    } chooser;
    std::unique_ptr<services::rpc::IPlatformCoupons> platforms;
    std::unique_ptr<services::rpc::ICouponIssuers> issuers;
    TCouponEntryState state;
    int kuaishouMode = 1;
};


} // namespace sale::coupons::testing
