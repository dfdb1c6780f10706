// The coin wallet's movements of a settled order against the member centre on loopback (book
// 4020, branch 5, the wallet kept with the member), the card changes kept by the real card
// deposit service in an embedded database, and the money journal in a folder of its own.
#pragma once

#include "LocalDbFixture.h"
#include "PostingFixture.h"
#include "core/Format.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CoinWallet.h"
#include "support/TempDir.h"

#include <soci/soci.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace calc::testing {

// Each test gets its own database copy, a pool and card deposit service over it, and a member
// client built on the inherited caller. Post hands the shared order to PostOrderCoinWallet with
// ports that join these pieces: saves pass through a lambda that can be told to fail, and waits
// are recorded instead of slept. The outcome is then read from two sides, Details for what the
// member centre holds and Changes for what the database holds. A test fills in the order before
// Post and may change it between posts.
class CoinWalletTest : public PostingTest
{
protected:
    CoinWalletTest()
    {
        // The copy lies in a temporary folder, so rows stored by one test cannot show up in
        // another's Changes().
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), db / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(db.Path()),
                                                      std::make_unique<localdb::TBookInfoFile>(db / "BookInfo"));
        deposits = std::make_unique<localdb::TLocalCardDepositService>(pool.get(), shared);
        members = services::rpc::CoMemberRpcService::Create(*callers);
        auto parameters = std::make_unique<model::TCardParameterArray>();
        // The tests that expect movements depend on this flag: with it false, Post sends the
        // member centre nothing.
        parameters->Add()->CardChangeMigrateToCustomer = true;
        PutList(params::cachekey::CardParameter, std::move(parameters));
        order.OrderNo = "5-0100";
        order.CustomerId = "41";
        order.OrderPayee = "收银员";
        order.ShiftTableNum = 2;
        order.ShiftTableBizDay = "20260302";
        order.CardChangeBalance = 10;
    }
    ~CoinWalletTest() override
    {
        // The service was given the pool's raw pointer, so it goes before the pool; both are gone
        // before the folder holding the database is removed.
        deposits.reset();
        pool.reset();
    }

    void Post(bool reverse)
    {
        params::CoinWalletPorts ports{*members,
                                      [this](const model::TCardChange &change) {
                                          // The throw comes before SaveCardChange, so a failed
                                          // attempt stores no row. With saveFailures at 1, the
                                          // first save fails and the next one stores.
                                          if (saveFailures > 0) {
                                              --saveFailures;
                                              throw std::runtime_error("数据库忙");
                                          }
                                          deposits->SaveCardChange(&change);
                                      },
                                      "MAC-01", clock,
                                      [this](std::chrono::milliseconds d) { sleeps.push_back(d.count()); }, &journal};
        params::PostOrderCoinWallet(order, reverse, ports);
    }
    void WalletPayment(double money)
    {
        model::TPayment &p = Pay(order, "零钱包", money);
        // Shift and day differ from the order's (2 and 20260302), so a test can tell which of the
        // two a movement carries.
        p.ShiftTableNum = 3;
        p.ShiftTableBizday = "20260301";
    }
    nlohmann::json Details() { return Tenant().DataSet("coinWalletDetails"); }
    //! The stored card changes as "type money synch fid", in the order stored.
    std::vector<std::string> Changes()
    {
        std::vector<std::string> rows;
        soci::session &session = pool->GetConnection();
        // Sorting is by fid text: a fid starting with CW is listed before one starting with L2,
        // even if it was stored later.
        soci::rowset<soci::row> found = session.prepare
                                        << "SELECT card_change_type, card_change_money, card_change_synch_flag, "
                                           "card_change_fid, customer_id, card_change_machine FROM card_change "
                                           "ORDER BY card_change_fid";
        // Only the first two characters of the fid are kept; in the tests they tell a sent change
        // (CW) from one kept unsent (L2).
        for (const soci::row &r : found)
            rows.push_back(core::Format("%s %.2f %d %s %s %s", r.get<std::string>(0), r.get<double>(1),
                                        r.get<int>(2) != 0 ? 1 : 0, r.get<std::string>(3).substr(0, 2),
                                        r.get<std::string>(4), r.get<std::string>(5)));
        return rows;
    }

    testsupport::TempDir db;
    std::shared_ptr<core::FixedClock> shared = std::make_shared<core::FixedClock>(now);
    std::unique_ptr<localdb::TShopDBPool> pool;
    std::unique_ptr<localdb::TLocalCardDepositService> deposits;
    std::unique_ptr<services::rpc::IMemberRpcService> members;
    model::TPosOrder order;
    int saveFailures = 0;
    // Milliseconds of each wait asked for, in order; empty means that no attempt was repeated.
    std::vector<long> sleeps;
    testsupport::TempDir programDir;
    // Must stay below programDir, whose path it takes while the members are initialised in
    // declaration order.
    params::TMoneyJournal journal{programDir.Path()};
};

} // namespace calc::testing
