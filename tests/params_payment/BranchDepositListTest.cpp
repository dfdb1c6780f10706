// The head office's deposit list read over HTTP from a loopback server: in the list, not in it,
// or not readable (no address, a missing text, an empty one), read at the first ask only, and
// the branch a card deposit paid to the head office's account keeps through it.
#include "fakecenter/FakeCenter.h"
#include "model/cards.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "params/payment/BranchDepositList.h"
#include "params/payment/PseudoOrders.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace params {
namespace {

TEST(BranchDepositListTest, TheListIsReadOnceAndAnswersOneTwoOrZero)
{
    fakecenter::FakeCenter server;
    std::atomic<int> reads{0};
    std::string text = "3, 7,12";
    server.Get(kBranchDepositListPath, [&](const httplib::Request &, httplib::Response &res) {
        ++reads;
        res.set_content(text, "text/plain");
    });
    server.Get("/Bramble/empty.txt", [&](const httplib::Request &, httplib::Response &res) {
        ++reads;
        res.set_content("  ", "text/plain");
    });
    services::testing::StartServing(server);
    const std::string base = server.BaseUrl();
    struct Case
    {
        const char *Name;
        std::string Address;
        int Branch;
        int Answer;
        int Reads;
    };
    const Case cases[] = {
        {"listed", base + kBranchDepositListPath, 7, 1, 1},
        {"not listed", base + kBranchDepositListPath, 1, 2, 1},
        {"not there", base + "/Bramble/missing.txt", 7, 0, 0},
        {"empty", base + "/Bramble/empty.txt", 7, 0, 1},
        {"no address", "", 7, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        reads = 0;
        TBranchDepositList list;
        list.Configure(c.Address);
        EXPECT_EQ(list.IsBranchInDepositList(c.Branch), c.Answer);
        text = "1,2,3,4,5,6,7,8";
        EXPECT_EQ(list.IsBranchInDepositList(c.Branch), c.Answer) << "kept for the run";
        EXPECT_EQ(reads, c.Reads);
        text = "3, 7,12";
    }

    // A deposit to the head office's account keeps a listed branch on its order.
    TBranchDepositList list;
    list.Configure(base + kBranchDepositListPath);
    TPseudoOrderTill till;
    till.BookCode = "4021";
    till.BranchNum = 12;
    auto allpay = std::make_shared<model::TAllpayParam>();
    allpay->PosDepositToCenterAccount = true;
    till.Allpay = allpay;
    till.DepositListTenant = true;
    till.BranchInDepositList = [&] { return list.IsBranchInDepositList(till.BranchNum); };
    model::TCardDeposit deposit;
    deposit.DepositFid = "4021D1";
    deposit.DepositCash = 200;
    deposit.DepositPaymentTypeName = "支付宝";
    const auto order = BuildCardDepositPayOrder(till, deposit, "c", "", "");
    EXPECT_EQ(order->BranchNum, 12);
    EXPECT_FALSE(order->PosDepositToCenterAccount);
    EXPECT_EQ(PseudoOrderPayment(*order).BranchNum, kCentreAccountBranch);
}

} // namespace
} // namespace params
