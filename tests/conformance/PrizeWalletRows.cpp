// The prize exchange and its refund (the fee's other-income record at the business server, kept at
// the till too), the change wallet and the gift, farm and partner cards debited after the
// commit. The prize saves are journalled from the moment the cash is taken and read back by the
// till's numbers before anything is sent again; what the centre refused waits for the cashier on
// the prize screen.
#include "MoneyRoadTable.h"

#include "KillAfterWrite.h"

#include "CardDebitsFixture.h"
#include "CoinWalletFixture.h"
#include "LocalDbFixture.h"
#include "OkPrompt.h"
#include "PrizeExchangeFixture.h"
#include "localdb/inout/LocalOtherInoutService.h"
#include "localdb/retail/LocalLoginService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace conformance {
namespace {

//! The till's own database beside a fixture that has none: the template database with book 4020,
//! branch 5 and a shift of it open on 6 March 2026.
class PrizeTillDatabase final : public localdbtest::LocalDbTest
{
public:
    void TestBody() override {}
    int Open()
    {
        SetUp();
        for (const char *sql : {"INSERT INTO system_book (system_book_code, book_name) VALUES ('4020', '测试')",
                                "INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                                "branch_actived, branch_rdc) VALUES ('4020', 5, 'B5', '五号店', -1, 0)"}) {
            Session() << sql;
            localdb::FinishAutoStatement(Session(), true);
        }
        model::TShiftTable given;
        given.BookCode = "4020";
        given.BranchNum = 5;
        given.ShiftTableBizday = "20260306";
        given.ShiftTableBizDate = core::StrToDateTime("2026-03-06");
        given.ShiftTableUserNum = 1;
        given.ShiftTableUserCode = "c1";
        given.ShiftTableTerminalId = "T-5";
        return localdb::TLocalLoginService(pool.get()).NewShiftTable(&given)->ShiftTableNum;
    }
    void Close() { TearDown(); }
    localdb::TShopDBPool *Pool() { return pool.get(); }
    //! The count and the sum in fen of the fees the till keeps.
    std::pair<int, long long> Fees()
    {
        int count = 0;
        long long fen = 0;
        Session() << "SELECT COUNT(*), CAST(COALESCE(SUM(other_inout_money), 0) * 100 AS BIGINT) FROM other_inout",
            soci::into(count), soci::into(fen);
        localdb::FinishAutoStatement(Session(), true);
        return {count, fen};
    }
};

//! Where a stopped till's run is cut: the files it leaves are those of that moment.
enum class EPrizeKill { None, BeforeTheRecord, InsideTheIncomeNotSent, InsideTheIncomeBooked, AfterTheIncome };

//! The prize saves over the prize screens' fixture, with the fee kept at the till and the till
//! killable at each of its steps.
class PrizeRoadBase : public cards::prizetest::PrizeExchangeTest, public IMoneyRoad
{
public:
    PrizeRoadBase()
    {
        ports.Prompt = &cashier;
        // the fee is booked in the shift of the till's database
        ports.Till.ShiftTableNum = db.Open();
        ports.Till.LocalDataMode = true;
        // every call of a killed till fails: nothing of it reaches a server after the kill
        const auto upload = ports.UploadRecord;
        ports.UploadRecord = [this, upload](const model::TPosExchangeRecordPosDTO &record) {
            Alive(EPrizeKill::BeforeTheRecord);
            upload(record);
        };
        const auto readRecord = ports.ReadRecord;
        ports.ReadRecord = [this, readRecord](const std::string &number) {
            Alive(EPrizeKill::None);
            return readRecord(number);
        };
        const auto save = ports.SaveAndAudit;
        ports.SaveAndAudit = [this, save](const model::TOtherInout &doc) {
            Alive(EPrizeKill::InsideTheIncomeNotSent);
            auto saved = save(doc);
            Alive(EPrizeKill::InsideTheIncomeBooked);
            return saved;
        };
        const auto readIncome = ports.ReadIncome;
        ports.ReadIncome = [this, readIncome](const std::string &billNo) {
            Alive(EPrizeKill::None);
            return readIncome(billNo);
        };
        ports.SaveLocal = [this](const model::TOtherInout &doc) {
            Alive(EPrizeKill::AfterTheIncome);
            (void)localdb::TLocalOtherInoutService(db.Pool()).Save(&doc);
        };
        for (const char *kind : {cards::kPrizeExchangeJournalKind, cards::kPrizeRefundJournalKind})
            params::RegisterMoneyResolver(kind, [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                return cards::ResolvePrizeEntry(entry, j, ports);
            });
    }
    ~PrizeRoadBase() override
    {
        params::UnregisterMoneyResolver(cards::kPrizeExchangeJournalKind);
        params::UnregisterMoneyResolver(cards::kPrizeRefundJournalKind);
        db.Close();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "BizJsonRPC.saveAndAuditOtherInout"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.readOtherInout"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the prize saves are journalled first with the cash taken (stage done): there is no
        // stage before it that a kill could leave
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Numbered;
    }

    void LeaveStopped(const TFaultCase &c) override
    {
        switch (c.Stage) {
        case params::TMoneyStage::InFlight:
            killAt = c.Booked ? EPrizeKill::InsideTheIncomeBooked : EPrizeKill::InsideTheIncomeNotSent;
            break;
        case params::TMoneyStage::Central:
            killAt = EPrizeKill::AfterTheIncome;
            break;
        default:
            killAt = EPrizeKill::BeforeTheRecord;
            break;
        }
        static_cast<IMoneyRoad &>(*this).Run();
        // what the till had written when it was killed is what the next start finds
        for (const std::filesystem::path &folder : Folders()) {
            std::filesystem::remove_all(folder);
            if (std::filesystem::exists(Killed() / folder.filename()))
                std::filesystem::copy(Killed() / folder.filename(), folder, std::filesystem::copy_options::recursive);
        }
        killed = false;
        killAt = EPrizeKill::None;
        toldFrom = cashier.Shown().size();
    }
    void Login() override
    {
        params::ResolveAllMoneyRoads(journal, &cashier);
        // the cashier opens the prize screen again: it names what the centre refused, and the
        // cashier gives each up and hands the customer's money back
        cards::PrizeExchangeScreenModel screen(ports);
        screen.NameRefused();
        for (const cards::PrizeRefusedEntry &refused : screen.RefusedEntries())
            screen.GiveUpRefused(refused.Kind, refused.DocumentNum);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Tenant().Ledger("documents").EntriesOf("otherInout")) {
            ++facts.CentreBookings;
            const nlohmann::json &money = entry.Request.value("otherInoutMoney", nlohmann::json(0.0));
            facts.CentreFen += std::llround((money.is_string() ? std::stod(money.get<std::string>()) : money.get<double>())
                                            * 100);
        }
        std::tie(facts.TillRecords, facts.TillFen) = db.Fees();
        // the income documents pending are among the journal's files
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return ShownSince(cashier.Shown(), toldFrom); }
    std::string AmountText() const override { return "5.00"; }

protected:
    checkouttest::OkPrompt cashier;

private:
    //! A call of the till: refused once it was killed; the kill itself at its point.
    void Alive(EPrizeKill here)
    {
        if (killed)
            throw std::runtime_error("till stopped");
        if (here == EPrizeKill::None || here != killAt)
            return;
        std::filesystem::remove_all(Killed());
        std::filesystem::create_directories(Killed());
        for (const std::filesystem::path &folder : Folders())
            if (std::filesystem::exists(folder))
                std::filesystem::copy(folder, Killed() / folder.filename(), std::filesystem::copy_options::recursive);
        killed = true;
        throw std::runtime_error("till stopped");
    }
    std::vector<std::filesystem::path> Folders() const
    {
        // the income documents pending are entries of the same journal
        return {journal.Folder()};
    }
    std::filesystem::path Killed() const { return dir / "killed"; }

    PrizeTillDatabase db;
    EPrizeKill killAt = EPrizeKill::None;
    bool killed = false;
    std::size_t toldFrom = 0;
};

//! An exchange of offer 1 with 5.00 added, paid in cash.
class PrizeExchangeRoad final : public PrizeRoadBase
{
public:
    PrizeExchangeRoad() { offer = OfferOf(Offer(1, 11, 12, 5, 1, 0)); }

    void Run() override
    {
        cards::PrizeExchangeRecordModel dialog(ports, offer);
        // the cashier closes a dialog the centre did not let finish
        (void)dialog.Confirm();
    }

private:
    cards::TPrizeOffer offer;
};

//! The refund of a cash exchange of 5.00 recorded earlier today.
class PrizeRefundRoad final : public PrizeRoadBase
{
public:
    PrizeRefundRoad()
    {
        const auto sale = PrizeSale(5, "现金");
        sale->TillRecordNo = "B0";
        retail->UploadExchangeRecord("4020", *sale);
    }

    void Run() override
    {
        cards::PrizeExchangeScreenModel screen(ports);
        screen.ShowRecords();
        (void)screen.Refund(0);
    }
};

//! The fault of the centre's money call as a case plans it, for the cases a row leaves to a test
//! of its own.
fakecenter::TenantFault FaultOf(const TFaultCase &c)
{
    fakecenter::TenantFault fault{c.Transport};
    fault.AfterEffect = c.Kind != ECaseKind::LostBeforeBooking;
    if (c.Kind == ECaseKind::BookedBehindCode) {
        fault.What = fakecenter::TenantFault::Kind::ResultCode;
        fault.Code = 1;
    }
    return fault;
}

bool Named(IMoneyRoad &road, std::size_t from, const std::string &number)
{
    const std::vector<std::string> told = road.Told();
    for (std::size_t i = from; i < told.size(); ++i)
        if (told[i].find(number) != std::string::npos && told[i].find(road.AmountText()) != std::string::npos)
            return true;
    return false;
}

//! The member's 3.00 paid from the change wallet in a settled order, posted to the member centre
//! after the commit and kept as the till's card change.
class CoinWalletRoad final : public calc::testing::CoinWalletTest, public IMoneyRoad
{
public:
    CoinWalletRoad() { WalletPayment(3); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CustomerRPC.addCoinWalletDetail"; }
    //! None: the member centre cannot be asked for a movement.
    std::string ReadBackMethod() const override { return "CustomerRPC.readCoinWalletDetail"; }
    bool Meets(const TFaultCase &c) const override
    {
        // Every other case ends without proof (a reply lost, a result code in place of the
        // movement's number, a kill inside the post) and the member centre has no read-back of
        // a movement: such a movement stays open, named at every login and never posted again
        // by itself (checked below); the wallet keeps no stage before or after its post. A
        // refusal behind which the centre booked is met, and skipped by the table's list of the
        // roads that believe a refusal they cannot check.
        return c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::Refused
               || c.Kind == ECaseKind::RefusedAndTheReadBackCannotAnswer;
    }

    void Run() override { Post(false); }
    void LeaveStopped(const TFaultCase &c) override
    {
        fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::DropBeforeReply};
        fault.AfterEffect = c.Booked;
        server.PlanFault(MoneyMethod(), fault);
        Run();
        server.ClearFaults();
    }
    void Login() override { params::ResolveAllMoneyRoads(journal, &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const nlohmann::json &detail : Details()) {
            ++facts.CentreBookings;
            facts.CentreFen += std::llround(detail.value("money", 0.0) * 100);
        }
        soci::session &session = pool->GetConnection();
        session << "SELECT COUNT(*), CAST(COALESCE(SUM(card_change_money), 0) * 100 AS BIGINT) FROM card_change "
                   "WHERE card_change_synch_flag <> 0",
            soci::into(facts.TillRecords), soci::into(facts.TillFen);
        localdb::FinishAutoStatement(session, true);
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "3.00"; }
    std::size_t Posts() const { return server.JournalOf(MoneyMethod()).size(); }

private:
    checkouttest::OkPrompt cashier;
};

TEST(CoinWalletRow, AMovementWhoseReplyProvesNothingIsNamedAtEveryLoginAndNeverPostedAgain)
{
    for (const TFaultCase &c : AllCases()) {
        // the wallet has no read-back: its refusal is all it goes by (a booking behind an error
        // object the wallet answered is still lost to the till, the road not yet mended)
        if (c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::Refused || c.Kind == ECaseKind::Stopped
            || c.Kind == ECaseKind::RefusedAndTheReadBackCannotAnswer || c.Kind == ECaseKind::RefusedAfterItsSideMoved)
            continue;
        SCOPED_TRACE(c.Name);
        CoinWalletRoad road;
        road.Centre().PlanFault(road.MoneyMethod(), FaultOf(c));
        road.Run();
        for (int login = 0; login < 2; ++login) {
            const std::size_t told = road.Told().size();
            road.Login();
            const TRoadFacts facts = road.Facts();
            EXPECT_EQ(facts.Open, 1) << "login " << login;
            EXPECT_LE(facts.CentreBookings, 1);
            EXPECT_TRUE(Named(road, told, "5-0100-DECREASE")) << "login " << login << ": "
                                                              << ::testing::PrintToString(road.Told());
            road.Centre().ClearFaults();
        }
        EXPECT_EQ(road.Posts(), 1u) << "never posted again by itself";
    }
}

const int kCoinWalletRow = AddRow({"coinWallet",
                                   {params::kCoinWalletJournalKind},
                                   [] { return std::make_unique<CoinWalletRoad>(); }});
//! A settled order's 50.00 paid with the member centre's gift card 77, debited after the commit
//! and stored as paid.
class CardSystemPaymentRoad final : public calc::testing::CardDebitsTest, public IMoneyRoad
{
public:
    //! The card systems a settled order's cards are debited through, and their reversals.
    std::vector<std::string> MoneyCalls() const override
    {
        return {"CustomerRPC.saveGiftCardConsume",
                "CustomerRPC.crmCardConsume",
                "CustomRPC.vrnCardConsume",
                "CustomRPC.vrnCancelCardConsume"};
    }
    CardSystemPaymentRoad()
    {
        Tenant().SetDataSet("giftCards", nlohmann::json::array({{{"cardId", "77"}, {"balance", 80}}}));
        Tenant().SetDataSet("vrnCards", nlohmann::json::array({{{"card", "VRN-CARD-9"}, {"balance", 100}}}));
        params::RegisterMoneyResolver(calc::coupons::kCardSystemPaymentJournalKind,
                                      [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                          auto context = Context();
                                          return calc::coupons::ResolveCardSystemPayment(entry, j, context);
                                      });
    }
    ~CardSystemPaymentRoad() override { params::UnregisterMoneyResolver(calc::coupons::kCardSystemPaymentJournalKind); }
    void TestBody() override {}
    //! The payment: the gift card's, or a partner card's of 20.00.
    void PayWith(bool partner)
    {
        model::TPayment &card = partner ? Pay("Pomerin卡", "P4", 20) : Pay("礼品卡", "P1", 50);
        card.PaymentCustNum = partner ? 0 : 77;
        card.PaymentBillNo = "GC0001";
        card.PaymentMemo = "VRN-CARD-9";
        card.PaymentAcctNO = "ACC9";
        card.PaymentBalance = card.PaymentMoney;
        paymentNo = card.PaymentNo;
        Store();
    }

    //! The call's reply lost, after the card system booked it or before.
    void LoseReplyOf(const std::string &method, bool booked) { PlanTheKilledCall(server, method, booked); }

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CustomerRPC.saveGiftCardConsume"; }
    std::string ReadBackMethod() const override { return "CustomerRPC.findGiftCardConsumes"; }
    bool Meets(const TFaultCase &c) const override
    {
        // a refusal is tried again at the cashier's OK, as the till was built, and the plan's one
        // refusal is then followed by the debit; the payment's entry is in flight from its write
        // to its end, with no other stage
        if (c.Kind == ECaseKind::Refused)
            return false;
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    void Run() override
    {
        if (paymentNo.empty())
            PayWith(false);
        auto context = Context();
        (void)calc::coupons::DeductGiftCardPayments(order, false, context);
    }
    //! The till killed inside the card system's debit, right after the payment's entry was
    //! written in flight: the debit books or not, its reply and that run's read-backs lost.
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(
            calc::coupons::kCardSystemPaymentJournalKind, c, journal.Folder().parent_path() / "killed",
            [this] { static_cast<IMoneyRoad &>(*this).Run(); },
            [this](bool booked) { PlanTheKilledCall(server, MoneyMethod(), booked, ReadBackMethod()); }))
            << "the payment never wrote " << c.Name;
        server.ClearFaults();
    }
    void Login() override { params::ResolveAllMoneyRoads(journal, &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const nlohmann::json &consume : Tenant().DataSet("giftCardConsumes")) {
            ++facts.CentreBookings;
            facts.CentreFen += std::llround(consume.value("totalConsumeMoney", 0.0) * 100);
        }
        const double paid = StoredPaid(paymentNo);
        facts.TillRecords = paid > 0.001 ? 1 : 0;
        facts.TillFen = std::llround(std::max(paid, 0.0) * 100);
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "50.00"; }
    std::string NumberText() const override { return "P1"; }

private:
    calc::coupons::CardDebitContext Context()
    {
        return {*cards, *orders, cashier, clock, "4020", "五号店", "FRM", 9, "SHOP7", "POS9", false, &journal};
    }

    checkouttest::OkPrompt cashier;
    std::string paymentNo;
};

//! A partner card cannot be asked for a payment: one whose reply proves nothing stays open, is
//! named at every login with its number and amount, and is never sent again by itself.
TEST(CardSystemPaymentRow, APartnerCardPaymentWhoseReplyProvesNothingIsNamedAtEveryLoginAndNeverSentAgain)
{
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "booked" : "not booked");
        CardSystemPaymentRoad road;
        road.PayWith(true);
        road.LoseReplyOf("CustomRPC.vrnCardConsume", booked);
        road.Run();
        for (int login = 0; login < 2; ++login) {
            const std::size_t told = road.Told().size();
            road.Login();
            EXPECT_EQ(road.Facts().Open, 1) << "login " << login;
            bool named = false;
            for (std::size_t i = told; i < road.Told().size(); ++i)
                // named as the cashier's to check: the till cannot ask that card system
                named = named
                        || (road.Told()[i].find("单号[P4]金额[20.00]时间[") != std::string::npos
                            && road.Told()[i].find("（系统无法自动核实，请核实后处理）") != std::string::npos);
            EXPECT_TRUE(named) << "login " << login << ": " << ::testing::PrintToString(road.Told());
            road.Centre().ClearFaults();
        }
        EXPECT_EQ(road.Centre().JournalOf("CustomRPC.vrnCardConsume").size(), 1u) << "never sent again by itself";
    }
}

//! A gift-card payment left open by a lost reply whose read-back failed too: the next login reads it
//! back (booked: stored as paid; not booked: debited under the same numbers) and names it once, as
//! completed, with its number and amount.
TEST(CardSystemPaymentRow, AGiftCardPaymentTheLoginCompletesIsNamedOnceAsCompleted)
{
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "booked" : "not booked");
        CardSystemPaymentRoad road;
        road.PayWith(false);
        road.LoseReplyOf(road.MoneyMethod(), booked);
        for (int i = 0; i < 4; ++i)
            road.Centre().PlanFault(road.ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
        road.Run();
        road.Centre().ClearFaults();
        ASSERT_EQ(road.Facts().Open, 1);
        const std::size_t told = road.Told().size();
        road.Login();
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.Open, 0);
        EXPECT_EQ(facts.CentreBookings, 1);
        EXPECT_EQ(facts.TillFen, 5000);
        std::vector<std::string> named;
        for (std::size_t i = told; i < road.Told().size(); ++i)
            if (road.Told()[i].find("单号[P1]") != std::string::npos)
                named.push_back(road.Told()[i]);
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(road.Told());
        EXPECT_EQ(named[0].rfind("以下操作已核实完成：\n[礼品卡付款]单号[P1]金额[50.00]", 0), 0u) << named[0];
    }
}

const int kCardSystemPaymentRow = AddRow({"cardSystemPayment",
                                          {calc::coupons::kCardSystemPaymentJournalKind},
                                          [] { return std::make_unique<CardSystemPaymentRoad>(); }});
const int kPrizeExchangeRow = AddRow({"prizeExchange",
                                      {cards::kPrizeExchangeJournalKind},
                                      [] { return std::make_unique<PrizeExchangeRoad>(); }});
const int kPrizeRefundRow = AddRow({"prizeRefund",
                                    {cards::kPrizeRefundJournalKind},
                                    [] { return std::make_unique<PrizeRefundRoad>(); }});

} // namespace
} // namespace conformance
