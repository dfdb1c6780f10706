// The online-order screen's parts over the sale tests' till session (book 4020, branch 5), with
// the signed client talking real HTTP to the tenant server's online-order platform on loopback:
// the tenant's branches 3, 5 and 7, a fixed clock on 2 March 2026 10:30, a recording customer
// screen and a file fetcher that serves what the test puts behind an address.
#pragma once

#include "LoopbackCaller.h"
#include "SaleFixture.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "fakecenter/tenant/TenantServer.h"
#include "platform/display/CustomerScreen.h"
#include "sale/online/OnlineOrderQueries.h"
#include "sale/online/OnlineOrderScreenModel.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <set>

namespace sale::testing {

// The same key goes into the tenant's omsParam data set and into the client's signing context, so
// both ends of the loopback sign alike; change it here and both follow.
inline constexpr const char *kOmsKey = "0123456789abcdef0123456789abcdef";

// Writes each override's call as a short text in the order it came, so a test can compare the
// whole sequence with ElementsAre. Any other customer-screen call falls to the base class and
// leaves no trace here.
class RecordingCustomerScreen final : public platform::display::TNoCustomerScreen
{
public:
    void CustomerScreenShowOrder(model::TPosOrder *order, bool, double) override
    {
        // A null order is recorded as "empty"; the tests read that entry as the screen being
        // cleared, for instance when a pay code is taken down.
        Calls.push_back(order ? "order" : "empty");
    }
    void CustomerScreenShowSupplementCode(const std::string &file, double amount) override
    {
        // The amount is fixed to two decimals, so 2.5 is recorded as "qr 2.50". The path is kept
        // apart in File because it lies in a temporary directory that differs from run to run.
        Calls.push_back("qr " + core::FormatFloat("0.00", amount));
        File = file;
    }
    std::vector<std::string> Calls;
    std::string File;
};

//! A pick-up order of branch 5 in status 18, in the platform's form.
inline nlohmann::json OmsOrder(const std::string &id, const std::string &number)
{
    // The defaults describe an order that branch 5 may hand out, and tests override single fields.
    // The share_code is the text "null", not a JSON null.
    return {{"id", id},
            {"display_order_id", number},
            {"platform", 58},
            {"platform_str", "美团"},
            {"shipping_type", 2},
            {"status", 18},
            {"refund_status", 4},
            {"kiv_store_id", 5},
            {"payment", 12.5},
            {"receiver_name", "李四"},
            {"receiver_phone", "13812345678"},
            {"created_at", "2026-03-02 09:00:00"},
            {"share_code", "null"},
            {"order_items", nlohmann::json::array()}};
}

class OnlineOrderTest : public SaleTest
{
protected:
    OnlineOrderTest()
        : server(center)
        , clock(std::string("2026-03-02 10:30:00"))
    {
        // The server must be started before the caller is built, since center.Port() is handed to
        // it on the next line.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        // The platform's clock on the till's: its hour windows count back from 10:30 that day.
        std::tm local{};
        // tm_year counts from 1900 and tm_mon from 0, so month 2 is March. With tm_isdst at -1,
        // mktime works out daylight saving itself.
        local.tm_year = 2026 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 2;
        local.tm_hour = 10;
        local.tm_min = 30;
        local.tm_isdst = -1;
        const auto target = std::chrono::system_clock::from_time_t(std::mktime(&local));
        // The offset is the distance from the real time to 10:30 on 2 March, negative once that
        // moment has passed. It must name the same moment as the FixedClock above, or the
        // platform's hour windows and the till's deadline checks would disagree.
        server.Tenant("4020").SetClockOffset(
            std::chrono::duration_cast<std::chrono::milliseconds>(target - std::chrono::system_clock::now()));
        server.Tenant("4020").SetDataSet("omsParam", {{"key", kOmsKey}, {"platform", "美团"}});
        services::oms::TOmsContext signing;
        signing.SigningKey = kOmsKey;
        signing.Clock = &clock;
        oms = services::oms::CoOMSRpcService::Create(*callers, signing);
        TOnlineOrderEnvFill(signing);
    }

    // Builds the query object. It hands over oms as a raw pointer, so the constructor calls it
    // last, when the service already exists.
    void TOnlineOrderEnvFill(const services::oms::TOmsContext &signing)
    {
        online::TOnlineOrderEnv look;
        look.BookCode = "4020";
        look.BranchNum = 5;
        look.Oms = oms.get();
        look.Signing = signing;
        look.Prompt = &prompt;
        look.IsTenantBranch = [](int store) { return store == 3 || store == 5 || store == 7; };
        // Gives texts such as "3|门店3", which the store-switch question shows in its brackets.
        look.BranchName = [](int store) { return std::to_string(store) + "|门店" + std::to_string(store); };
        look.UserName = [] { return std::string("张三"); };
        queries = std::make_unique<online::TOnlineOrderQueries>(std::move(look));
    }

    // Replaces the whole order set; StoredOrder then reads by the same index what the platform
    // holds now, changes made by calls included.
    void PutOrders(nlohmann::json orders) { server.Tenant("4020").SetDataSet("omsOrders", std::move(orders)); }
    nlohmann::json StoredOrder(std::size_t i) { return server.Tenant("4020").DataSet("omsOrders")[i]; }
    fakecenter::PeerLedger &Ledger() { return server.Tenant("4020").Ledger("oms"); }
    //! The query object of the last getOrder.
    nlohmann::json LastQuery() { return server.JournalOf("getOrder").back().Params[2]; }
    //! The query object of the last listing or find (the reads of one order by id left out).
    nlohmann::json LastListQuery()
    {
        // Searches from the newest call backwards, because opening an order after a listing adds a
        // read by id on top. Gives a JSON null if no listing was sent.
        const auto calls = server.JournalOf("getOrder");
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (!it->Params[2].contains("order_id"))
                return it->Params[2];
        return nullptr;
    }
    nlohmann::json QueryAt(std::size_t i) { return server.JournalOf("getOrder").at(i).Params[2]; }
    std::size_t Queries() { return server.JournalOf("getOrder").size(); }

    // Each call builds a fresh environment that a test may alter before handing it to a model. The
    // environments share the fixture's counters, prompt and customer screen and point into the
    // fixture, so no model may outlive it.
    online::TOnlineOrderScreenEnv ScreenEnv()
    {
        online::TOnlineOrderScreenEnv screenEnv;
        screenEnv.Queries = queries.get();
        screenEnv.Prompt = &prompt;
        screenEnv.CustomerScreen = &customer;
        screenEnv.StopVoiceReminder = [this] { ++reminderStops; };
        screenEnv.ClearOrder = [this] { ++clearOrders; };
        screenEnv.ResetOrderCounts = [this] { ++countResets; };
        screenEnv.FindItem = [this](int num) -> std::shared_ptr<const model::TPosItem> {
            const auto it = items.find(num);
            return it == items.end() ? nullptr : it->second;
        };
        screenEnv.UnitName = [](const model::TPosItem &item) { return item.ItemUnit; };
        screenEnv.FetchFile = [this](const std::string &url, const std::filesystem::path &file) {
            // The address is noted before the look-up, so a failed fetch is recorded too.
            fetched.push_back(url);
            const auto it = files.find(url);
            if (it == files.end())
                return false;
            // Binary mode keeps the picture's line-end bytes unchanged. The temporary stream
            // closes at the end of this statement, so the file is complete before true is
            // returned.
            std::ofstream(file, std::ios::binary) << it->second;
            return true;
        };
        screenEnv.ProgramDir = programDir.Path();
        return screenEnv;
    }

    // The order of the members matters: they are destroyed from the bottom up, so queries goes
    // before the oms it points to, oms before the callers, and the server before the center it was
    // built on.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    core::FixedClock clock;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<services::oms::IOMSRpcService> oms;
    std::unique_ptr<online::TOnlineOrderQueries> queries;
    RecordingCustomerScreen customer;
    testsupport::TempDir programDir;
    std::map<int, std::shared_ptr<model::TPosItem>> items;
    std::map<std::string, std::string> files;
    std::vector<std::string> fetched;
    int reminderStops = 0, clearOrders = 0, countResets = 0;
};

} // namespace sale::testing
