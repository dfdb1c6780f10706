// The card deposit screen on the settling till's template database (book 1001, branch 7, the
// open shift of 2024-03-01) against the tenant server's card ledger on loopback: card 101 with
// 100.00, the deposit screen's parts over the real clients and the till's database, the card
// journal's resolvers, and the member programme's stored-value coupons paying a deposit.
#pragma once

#include "CardDebitFixture.h"
#include "StoredValueCouponFixture.h"
#include "cards/common/StoredValueCoupon.h"
#include "cards/deposit/CardDepositModel.h"
#include "cards/ports/ICardDrawer.h"
#include "cards/ports/ICardPaymentChannels.h"
#include "fakecenter/tenant/CardLedger.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "support/SimulatedSmartCard.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cardstest {

class RecordingDrawer final : public cards::ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override { ++Opens; }
    int Opens = 0;
};

// Drives the real deposit form with no window: DepositParts() supplies the ports, its RunScreen
// callback plays the cashier, and the members below hold what the cashier does and what came of
// it. A test sets the members, opens the form, then compares the tenant ledger, the till's table
// and the journal.
class CardDepositFlowTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        CardDebitTest::SetUp();
        // The base goes first, because the calls from here on use the tenant, clients and pool
        // that it provides.
        PutCardType(0, true, true);
        PutTenders({"现金", "银联卡", "农信支付宝", "触联预付卡支付", "支付宝"});
        auto crm = std::make_unique<model::TPosPersistenceParamArray>();
        crm->Add();
        PutList(params::cachekey::CrmMemberParam, std::move(crm));
        PutList(params::cachekey::DepositPresents, std::make_unique<model::TDepositPresentArray>());
        auto parameter = std::make_unique<model::TCardParameterArray>();
        parameter->Add();
        PutList(params::cachekey::CardParameter, std::move(parameter));
        auto card = MakeCard(101, 100);
        // Has to be set before the card is serialised, since the tenant only gets the JSON made
        // from it.
        card->CardUserDepositCount = 3;
        nlohmann::json served = nlohmann::json::parse(services::json::TCardUserJson::ToJson(*card, true).dump());
        Tenant().AddRecords("cardUsers", nlohmann::json::array({served}));
        // The same JSON goes to the card records and to the ledger, so both describe one card; the
        // 100 here is the opening balance that Centre() reports.
        fakecenter::cards::AddCard(Tenant(), served, 100);
        params::TCardOpServices resolving;
        // Both factories capture this fixture and build a service on each call, so they must not
        // be called once the fixture is gone; TearDown() unregisters them.
        resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        params::RegisterCardOpResolvers(resolving);
    }
    void TearDown() override
    {
        // Removed before the base tears down, while the pool and clients that the factories use
        // still exist.
        params::UnregisterMoneyResolver(params::cardop::kDeposit);
        params::UnregisterMoneyResolver(params::cardop::kReverseDeposit);
        params::UnregisterMoneyResolver(params::cardop::kConsume);
        CardDebitTest::TearDown();
    }

    cards::CardDepositParts DepositParts()
    {
        // Each call builds a new set, so a test may change its copy freely. The pointers and
        // callbacks still lead back to the fixture, so every set shares one journal, drawer and
        // receipt list and must not outlive the test.
        cards::CardDepositParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &journal;
        parts.Drawer = &drawer;
        parts.MachineId = "till-7";
        parts.LockDir = Locks();
        parts.ReadCardUser = [this](int num) { return remote->ReadCardV2("1001", num); };
        // No member is found for any number, so the deposit runs without one.
        parts.ReadMember = [](int) { return std::unique_ptr<model::TCustomerDTO>(); };
        parts.RemoteDeposit = [this](const model::TCardDeposit &d) { return member->Deposit(d); };
        parts.RemoteReadDeposit = [this](const std::string &fid) { return member->ReadDeposit("1001", fid); };
        parts.NextDepositKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, bizday);
        };
        parts.SaveLocal = [this](const model::TCardDeposit &d) {
            // The deposit arrives const while the service is handed a pointer, so it works on a
            // clone that lives until the call returns.
            auto stored = model::CloneOf(d);
            return localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
        };
        parts.PrintReceipt = [this](const model::TCardDeposit &d) { receipts.push_back(d.DepositFid); };
        parts.Checks.IsAccountCardEnabled = [] { return false; };
        // Reads the fixture's members when the screen runs, not when the parts are built, so a
        // test can still change them after DepositParts().
        parts.RunScreen = [this](cards::CardDepositModel &screen) {
            ++screens;
            // With deposit false the cashier leaves without touching the model, and depositEnabled
            // keeps its earlier value.
            if (!deposit)
                return 2;
            screen.SelectPaymentType(paymentType);
            // Catches a payment type the model did not take up, which would otherwise let the test
            // go on with a different one.
            EXPECT_EQ(screen.PaymentType(), paymentType);
            screen.SetPaymentText("50");
            screen.Deposit();
            // Copied out here because the model is only reachable inside this callback.
            depositEnabled = screen.DepositEnabled();
            return screen.Result() == 1 ? 1 : 2;
        };
        return parts;
    }
    //! A deposit of 50 by `type` at `terminal`, the bank-card setting naming `terminalType`; a
    //! failure of `channel` is retried when `retry`.
    int OpenAtTerminal(cards::ICardPaymentChannels &terminal, const std::string &type, const std::string &terminalType,
                       const std::string &channel, bool retry)
    {
        // Stays set after the call, so a later Open() in the same test pays by this type too.
        paymentType = type;
        cards::CardDepositParts parts = DepositParts();
        parts.Channels = &terminal;
        parts.MisAllinPayEnabled = true;
        parts.MisAllinPayType = terminalType;
        // Queued before the form opens, as the question comes up while the form is running. The
        // whole text counts, so `channel` must be the name shown to the cashier and the terminal
        // must fail with 读卡超时.
        prompt.Expect(PromptKind::Confirm, channel + "支付失败[读卡超时]\r\n点击“是”将进行重试，点击“否”将自动退出。")
            .Answer(retry);
        return cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts);
    }
    int Open() { return cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, DepositParts()); }
    //! The IC card of card user 101 (balance 100) on `smart`'s reader, checked at the till
    //! only; the uploads started go to `uploads`.
    void ReadIcCards(cards::CardDepositParts &parts, testsupport::SimulatedSmartCard &smart,
                     std::vector<std::string> &uploads)
    {
        // `smart` and `uploads` are captured by reference, so both must outlive `parts`.
        parts.CardService = [&smart] { return smart.CreateCardService(); };
        parts.LoadCardUser = [this](int num, const std::string &, const std::string &) {
            auto card = MakeCard(num, 100);
            card->CardUserStorage = cards::kMediumIc;
            // The serial of IcCard(100) in decimal, so the record agrees with a card on the reader
            // that comes from the same helper.
            card->CardUserPhysicalNum = std::to_string(IcCard(100).SerialNo);
            return card;
        };
        parts.ReadMemcacheCardUser = [](int) { return std::unique_ptr<model::TCardUser>(); };
        parts.CloudCheckCardUser = [](std::unique_ptr<model::TCardUser>, const platform::TIcCardData &) {
            return true;
        };
        // Only notes the deposit's key; no upload runs.
        parts.StartIcUpload = [&uploads](const model::TCardDeposit &d) { uploads.push_back(d.DepositFid); };
    }
    // Counts the rows of every card and state, so it suits tests that start with an empty table.
    long long LocalDeposits() { return Scalar("SELECT COUNT(*) FROM card_deposit"); }
    std::filesystem::path Locks() const { return dir.Path() / "locks"; }
    // The tenant ledger's balance, not the till's: 100 after SetUp(), 150 once a deposit of 50 is
    // credited.
    double Centre() { return fakecenter::cards::Balance(Tenant(), 101); }

    // `dir` belongs to a base class, so it is already constructed when this initialiser runs.
    params::TMoneyJournal journal{dir.Path()};
    RecordingDrawer drawer;
    std::vector<std::string> receipts;
    std::unique_ptr<services::rpc::ICouponIssuers> issuers;
    std::string paymentType = "现金";
    bool deposit = true;
    bool depositEnabled = false;
    // Counted only by the RunScreen of DepositParts(); a test that replaces that callback leaves
    // it unchanged.
    int screens = 0;
};

// Adds coupons served by the tenant to the deposit flow: Serve() places them, DepositWith() pays
// with one, and Held() reads the same data set back to show what became of it.
class StoredValueCouponDepositTest : public CardDepositFlowTest
{
protected:
    void SetUp() override
    {
        CardDepositFlowTest::SetUp();
        PutList(params::cachekey::TicketParams, StoredValueCouponTypes());
        // the login reads a deposit whose coupon write-off may have moved back by the coupon
        params::RegisterCardOpResolvers(CardOpsReadingBack(
            params::cardpeer::kStoredValueCoupon, [this](params::TMoneyEntry &entry, std::string &why) {
                return cards::ReadBackDepositCoupon(entry, CouponParts(), why);
            }));
    }
    static std::unique_ptr<model::TTicketSendDetail> Coupon(const std::string &print, double value, double price)
    {
        return EnabledCoupon(print, value, price);
    }
    static nlohmann::json AsJson(const model::TTicketSendDetail &coupon) { return CouponAsJson(coupon); }
    void Serve(const std::vector<nlohmann::json> &coupons)
    {
        Tenant().SetDataSet("effectTickets", nlohmann::json(coupons));
    }
    nlohmann::json Held(const std::string &print)
    {
        // A coupon without a print number compares as an empty string; the first match wins.
        for (const nlohmann::json &coupon : Tenant().DataSet("effectTickets"))
            if (coupon.value("ticketSendDetailPrintNum", "") == print)
                return coupon;
        // Becomes a JSON null, which callers test with is_null().
        return nullptr;
    }
    // Throws when the coupon is not held, because at() does not accept a JSON null.
    int HeldState(const std::string &print) { return Held(print).at("state").at("stateCode").get<int>(); }
    cards::StoredValueCouponParts CouponParts()
    {
        cards::StoredValueCouponParts parts = TillCouponParts(callers, pool.get(), clock);
        parts.VerifyPassword = [this](const std::string &password) {
            // Recorded before the answer, so refused passwords are listed too.
            passwords.push_back(password);
            return passwordOk;
        };
        return parts;
    }
    //! A "会员卡储值券" deposit with `code` typed into the reference.
    int DepositWith(const std::string &code, const cards::StoredValueCouponParts &coupons)
    {
        cards::CardDepositParts parts = DepositParts();
        parts.StoredValueCoupons = coupons;
        // Replaces the cashier of DepositParts(): no amount is typed, only the code, so the
        // amounts shown come from the model. `code` is captured by value.
        parts.RunScreen = [this, code](cards::CardDepositModel &screen) {
            screen.SelectPaymentType("会员卡储值券");
            screen.SetBillRef(code);
            screen.Deposit();
            depositEnabled = screen.DepositEnabled();
            // Payment and credited amounts joined by a bar, so one comparison checks both.
            shownAmounts = screen.PaymentText() + "|" + screen.CreditedText();
            return screen.Result() == 1 ? 1 : 2;
        };
        return cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts);
    }
    int DepositWith(const std::string &code) { return DepositWith(code, CouponParts()); }
    //! Nothing was credited, booked or written off: the coupon kept its state.
    void ExpectNothingTaken(const std::string &print, int stateCode = 1)
    {
        EXPECT_DOUBLE_EQ(Centre(), 100);
        EXPECT_EQ(LocalDeposits(), 0);
        EXPECT_EQ(Calls("CardRPC.deposit"), 0u);
        // Lets a test use a code that was never served, for which HeldState() would throw.
        if (!Held(print).is_null()) {
            EXPECT_EQ(HeldState(print), stateCode) << "the coupon is as it was";
        }
        EXPECT_TRUE(journal.Files().empty());
        // Starts out false, so true also proves that the screen ran and left the deposit action
        // available.
        EXPECT_TRUE(depositEnabled);
    }

    std::vector<std::string> passwords;
    bool passwordOk = true;
    std::string shownAmounts;
};

} // namespace cardstest
