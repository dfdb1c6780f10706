// The times cards' fixture: the settling till's template database (book 1001, branch 7, the open
// shift of 2024-03-01) and the tenant server's times-card routes on loopback, card K1 of type T1
// at the centre; the sale screen of type T1 ("洗车卡", 100.00, five in stock) with its parts; and
// the sale over the card journal of the test folder and the till's own log table, the member
// known to the centre by phone.
#pragma once

#include "CheckoutFixture.h"
#include "LoopbackCaller.h"
#include "cards/timescard/TimesCardConsumptionModel.h"
#include "cards/timescard/TimesCardInput.h"
#include "cards/timescard/TimesCardPurchaseModel.h"
#include "checkout/settle/SettlementCommit.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/ExchangeCardLedger.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/cards/LocalCardUserService.h"
#include "model/runtime/CloneOf.h"
#include "params/money/MoneyJournal.h"
#include "services/json/JsonValueForms.h"
#include "services/rpc/MemberRpcService.h"
#include "support/DeviceFakes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cardstest {

namespace xc = fakecenter::exchange_cards;

// The printed number CardJson gives card K1; another id gets its own digits after the shared
// prefix, so K2 ends in 2. Tests type this number as the scanned barcode, and also check that it
// does not appear in the log.
inline constexpr const char *kBarcode = "550000000000001";

// Builds a card as the centre serves it, bought with 10 exchanges for 100, so one exchange is
// worth 10. A `dailyLimit` of -1 means no daily limit, in which case `today` has no effect on the
// card's use. The goods 100 and 200 are what the exchange screen lists as rows. The id needs at
// least one character, since `substr(1)` throws on an empty string.
inline nlohmann::json CardJson(const std::string &id, int left, int dailyLimit = -1, int today = 0)
{
    return {{"cardId", id},
            {"customerId", "C1"},
            {"cardTypeId", "T1"},
            {"cardTypeName", "洗车卡"},
            {"cardPrintedNum", id == "K1" ? kBarcode : "55000000000000" + id.substr(1)},
            {"phone", "13800000001"},
            {"stateCode", 1},
            {"stateName", "可用"},
            {"initTime", 10},
            {"balanceTime", left},
            {"dayExchangeTimeLimit", dailyLimit},
            {"exchangeDayTime", today},
            {"sellPrice", 100},
            {"itemNums", {{"javaClass", "java.util.ArrayList"}, {"list", {100, 200}}}},
            {"itemExchangeable", {{"list", {{{"itemNum", 100}}, {{"itemNum", 200}}}}}}};
}

// Goes through text because the test's JSON and the services' JSON value are different types. The
// result of FromJson is dereferenced unchecked, so `card` has to be a complete card object.
inline services::json::TExchangeCardDTO Dto(const nlohmann::json &card)
{
    const services::TJsonValue value = services::TJsonValue::parse(card.dump());
    return *services::json::TExchangeCardDTO::FromJson(&value);
}

// Ground for the exchange tests: real services talk over loopback to a centre inside the test, and
// the screen's side effects end in counters and vectors. A test makes a screen with Screen(),
// presses its OK, then compares three places: the card at the centre, the orders in the till's
// database and the recorded callbacks. The parts hold raw pointers and `this`, so no screen may
// outlive the fixture.
class TimesCardTest : public checkouttest::CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        state.Book = "1001";
        state.Branch = 7;
        server = std::make_unique<fakecenter::TenantServer>(center);
        server->Tenant("1001");
        // The caller below is built from the centre's port, so the start has to come first.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        member = services::rpc::CoMemberRpcService::Create(*callers);
        // Tests that need another balance add K1 again, which replaces this card: after
        // Screen(CardJson("K1", 5)) and three exchanges the centre holds 2, not 7.
        xc::AddCard(Tenant(), CardJson("K1", 10));
        commitParts = std::make_unique<checkout::SettlementParts>(CommitParts());
    }

    fakecenter::TenantState &Tenant() { return server->Tenant("1001"); }
    // Counts the requests that reached the method, refused ones and ones with a lost reply
    // included: a booking refused three times and then lost once reads 4. That makes it the proof
    // that nothing was sent twice.
    std::size_t Calls(const std::string &method) const { return server->JournalOf(method).size(); }

    cards::TimesCardInputParts InputParts()
    {
        cards::TimesCardInputParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Member = member.get();
        parts.BookCode = "1001";
        // Stands in for the choice dialog: it confirms at once without picking a card itself, and
        // `choices` shows whether the dialog was needed.
        parts.SelectExchangeCard = [this](cards::TimesCardChoiceModel &choice) {
            ++choices;
            return choice.Ok();
        };
        return parts;
    }

    // The parts of the exchange screen, with no journal set; a test about unknown outcomes sets
    // `Journal` itself. Settling runs the real commit, while upload, voucher and operation log are
    // only recorded.
    cards::TimesCardConsumptionParts Parts()
    {
        cards::TimesCardConsumptionParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Session = &state;
        parts.Member = member.get();
        parts.Orders = &orders;
        parts.StorehouseNum = 1;
        parts.MachineId = "MAC-1";
        parts.Settle = [this](model::TPosOrder &order) -> std::unique_ptr<model::TPosOrder> {
            // A planned failure comes before the commit, so nothing is written to the database,
            // and the null result tells the screen that the order is not settled. The counter
            // falls by one per attempt, so with 1 the second OK goes through.
            if (failSettlements > 0) {
                --failSettlements;
                prompt.message("支付失败：磁盘已满");
                return nullptr;
            }
            checkout::SettleRequest request;
            request.Print = false;
            auto result = checkout::SettlementCommit(*commitParts).Run(order, request);
            // Moves the saved order out to the caller; `result` ends with this call.
            return std::move(result.Saved);
        };
        parts.StartUpload = [this](model::TPosOrder &order) { uploads.push_back(order.OrderNo); };
        parts.PrintVoucher = [this](const model::TPosOrder &order, const services::json::TExchangeCardConsumeSaveDTO &use) {
            vouchers.push_back(use);
            voucherOrders.push_back(order.OrderNo);
        };
        // Recorded as "kind|memo|order number"; the amount is dropped, so no test can check it
        // here.
        parts.WriteOperationLog = [this](const std::string &kind, const std::string &memo, const std::string &orderNo,
                                         double) { operationLogs.push_back(kind + "|" + memo + "|" + orderNo); };
        return parts;
    }

    //! The screen of the card as the centre holds it too.
    cards::TimesCardConsumptionModel Screen(const nlohmann::json &card)
    {
        // The centre gets the same card before the screen opens, so both sides start from one
        // balance.
        xc::AddCard(Tenant(), card);
        return {Parts(), Dto(card)};
    }

    // Finds the row by its item number, so that tests do not depend on the order of the rows. A
    // missing item throws, which ends the test instead of setting a quantity on the wrong row.
    std::size_t RowOf(const cards::TimesCardConsumptionModel &screen, int itemNum)
    {
        for (std::size_t i = 0; i < screen.Rows().size(); ++i)
            if (screen.Rows()[i].Item->ItemNum == itemNum)
                return i;
        throw std::runtime_error("no row");
    }

    // Counts exchange orders in the till's order table, sale type 10. It stays at 0 while an order
    // is merely kept after a failed settlement, so it tells settled from waiting.
    long long SettledExchangeOrders()
    {
        return Scalar("SELECT COUNT(*) FROM pos_order WHERE order_sale_type = 10");
    }

    // Declared in the order they depend on each other, since members are destroyed in reverse: the
    // member service goes before the caller it was created over, and the server before the centre
    // it was built on.
    fakecenter::FakeCenter center;
    std::unique_ptr<fakecenter::TenantServer> server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<services::rpc::IMemberRpcService> member;
    std::unique_ptr<checkout::SettlementParts> commitParts;
    int choices = 0;
    // How many of the next settlements fail before the real commit runs again.
    int failSettlements = 0;
    std::vector<std::string> uploads;
    std::vector<services::json::TExchangeCardConsumeSaveDTO> vouchers;
    std::vector<std::string> voucherOrders;
    std::vector<std::string> operationLogs;
};

// Ground for selling a times card: the exchange fixture plus card type T1 with five in stock, a
// scripted online payment and a log kept in memory. Deliver() on the screen takes a number,
// reserves stock, takes the payment and books at the centre; the flags below decide how the
// payment ends, RefuseBookings how the booking does.
class TimesCardPurchaseTest : public TimesCardTest
{
protected:
    void SetUp() override
    {
        TimesCardTest::SetUp();
        xc::AddCardType(Tenant(), Type(), 5);
    }
    static nlohmann::json Type()
    {
        return {{"id", "T1"}, {"name", "洗车卡"}, {"enable", true}, {"allowOfflinePurchase", true},
                {"sellPrice", 100}, {"exchangeTime", 10}, {"dayExchangeTimeLimit", -1}, {"validDay", 365},
                {"channel", {{"list", {"OFFLINE"}}}}};
    }
    // Hides the exchange screen's Parts() of the base class, so a derived test that wants those
    // has to write TimesCardTest::Parts().
    cards::TimesCardPurchaseParts Parts()
    {
        cards::TimesCardPurchaseParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Session = &state;
        parts.Member = member.get();
        // Gives VL1, VL2 and so on. `numbers` therefore also tells how many sales were started.
        parts.NextLogNumber = [this] { return "VL" + std::to_string(++numbers); };
        parts.PayOnline = [this](const model::TVipCardUserLog &bill,
                                 const std::function<void(const std::string &payNo)> &calling) {
            // The pay number is handed over before any outcome exists, so the sale can note it
            // even when the outcome stays unknown.
            calling("PAY00001234");
            if (onCalling)
                onCalling();
            ++payments;
            paidBills.push_back(bill.VipCardUserLogFid);
            cards::TimesCardPayResult result;
            result.PayTypeName = codeTender;
            // Unknown is tested first and wins over `payOnline`, which is true by default.
            if (payUnknown)
                result.Outcome = services::TPeerOutcome::Unknown("支付结果未知");
            else if (payOnline)
                result.Outcome = services::TPeerOutcome::Done({"PAY00001234", bill.VipCardUserMoney, ""});
            else
                result.Outcome = services::TPeerOutcome::Refused("余额不足");
            return result;
        };
        // The callback gets just a reference, so the log is cloned to be read after the sale.
        parts.SaveLog = [this](const model::TVipCardUserLog &saved) { logs.push_back(model::CloneOf(saved)); };
        return parts;
    }
    cards::TimesCardPurchaseModel Screen()
    {
        auto customer = std::make_unique<model::TCustomerDTO>();
        customer->CustomerId = 1;
        // The blanks around the phone are deliberate: the saved log is expected to hold the number
        // without them.
        customer->Phone = " 13800000001 ";
        customer->Name = "李四";
        cards::TimesCardPurchaseModel screen(Parts(), std::move(customer));
        screen.Show();
        return screen;
    }
    static void Choose(cards::TimesCardPurchaseModel &screen, const std::string &tender)
    {
        // The type is chosen before the tender. A tender text that matches no entry leaves no
        // tender chosen, and Deliver then asks for one.
        screen.ChooseType(0);
        for (std::size_t i = 0; i < screen.Tenders().size(); ++i)
            if (screen.Tenders()[i] == tender)
                screen.ChooseTender(i);
    }

    //! The centre refuses the next bookings of a sale.
    void RefuseBookings(int count)
    {
        // One planned fault answers one booking. Three use up the tries of a sale paid online
        // within one Deliver; a cash sale is tried once.
        for (int i = 0; i < count; ++i)
            server->PlanFault("CustomerRPC.purchaseExchangeCard",
                              {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "维护中"});
    }
    //! The sales the centre holds.
    std::size_t Sales() { return Tenant().Ledger(xc::kExchangeLedger).Count("purchase"); }

    int numbers = 0;
    int payments = 0;
    bool payOnline = true;
    //! The payment's outcome is never learnt.
    bool payUnknown = false;
    //! The tender the customer's code names (empty: none read).
    std::string codeTender;
    //! Runs inside the payment, once the journal marked it.
    std::function<void()> onCalling;
    std::vector<std::string> paidBills;
    std::vector<std::unique_ptr<model::TVipCardUserLog>> logs;
};

//! The sales paid online over the card journal of the test folder and the till's own log
//! table, the member known to the centre by phone.
class TimesCardJournalTest : public TimesCardPurchaseTest
{
protected:
    // Gives the centre what a read-back needs: the member found by phone, and card K9 already held
    // by that member. A card bought later stands beside K9, so the read-back has to tell a new
    // card from an old one.
    void SetUp() override
    {
        TimesCardPurchaseTest::SetUp();
        Tenant().SetDataSet("members", nlohmann::json::array({{{"customerId", 1}, {"phone", "13800000001"}}}));
        nlohmann::json held = CardJson("K9", 3);
        held["customerId"] = "1";
        held["phone"] = "13800000001";
        xc::AddCard(Tenant(), held);
    }
    cards::TimesCardPurchaseParts JournalParts()
    {
        cards::TimesCardPurchaseParts parts = Parts();
        parts.Journal = &cardJournal;
        parts.Sleeper = &sleeper;
        // The log goes to the till's table, so tests count it with SavedLogs() and `logs` stays
        // empty. The pool is looked up when the callback runs, so it works after ReopenDatabase
        // has replaced it.
        parts.SaveLog = [this](const model::TVipCardUserLog &saved) {
            (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&saved);
        };
        return parts;
    }
    std::unique_ptr<cards::TimesCardPurchaseModel> JournalScreen()
    {
        auto customer = std::make_unique<model::TCustomerDTO>();
        customer->CustomerId = 1;
        customer->Phone = "13800000001";
        auto screen = std::make_unique<cards::TimesCardPurchaseModel>(JournalParts(), std::move(customer));
        screen->Show();
        return screen;
    }
    long long SavedLogs() { return Scalar("SELECT COUNT(*) FROM vip_card_user_log WHERE vip_card_user_type = '次卡购买'"); }
    //! The till started again: a new pool over the same database file.
    void ReopenDatabase()
    {
        // The shared pointer is cleared before its pool is destroyed, and the old pool is gone
        // before a new one opens the same file.
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        pool = std::make_unique<localdb::TShopDBPool>(settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        localdb::SetShopDBPool(pool.get());
    }
    //! A sale paid online whose bookings the centre refuses, on a screen then closed.
    void LeaveASaleUnbooked()
    {
        // The screen dies at the end of this method, so what remains of the sale is its journal
        // entry, its payment and its reservation. `cancel` is not checked here.
        auto screen = JournalScreen();
        Choose(*screen, "线上结算");
        RefuseBookings(3);
        bool cancel = false;
        prompt.Expect(testsupport::PromptKind::SystemBox, "次卡类型购买失败：500 : 维护中");
        EXPECT_FALSE(screen->Deliver(cancel));
        EXPECT_TRUE(screen->PendingBooking());
    }
    params::TMoneyResolution Resolve(params::TMoneyEntry &entry)
    {
        const auto save = [this](const model::TVipCardUserLog &saved) {
            (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&saved);
        };
        // Resolves without a payment read-back, which suits entries whose payment is already known
        // to be done.
        return cards::ResolveTimesCardEntry(entry, cardJournal, *member, save);
    }

    // Lies in the test's own folder, so it outlives the screens and the reopened database as a
    // file would outlive a restart.
    params::TMoneyJournal cardJournal{dir.Path()};
    testsupport::RecordingSleeper sleeper;
};

} // namespace cardstest
