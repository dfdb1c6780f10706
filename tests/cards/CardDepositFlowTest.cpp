// The card deposit screen end to end on the settling till's template database (book 1001,
// branch 7, the open shift of 2024-03-01) against the tenant server's card ledger on loopback:
// a cash deposit on a magnetic card with the member centre's reply lost after or before the
// booking, or never given, and the journal that settles it at the next opening.
#include "CardDebitFixture.h"
#include "cards/deposit/CardDepositModel.h"
#include "cards/ports/ICardDrawer.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/members/CardOpJournal.h"
#include "params/members/CardOpResolvers.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "services/cards.h"

#include <filesystem>

namespace cardstest {
namespace {

class RecordingDrawer final : public cards::ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override { ++Opens; }
    int Opens = 0;
};

class CardDepositFlowTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        CardDebitTest::SetUp();
        auto types = std::make_unique<model::TCardTypeArray>();
        model::TCardType *type = types->Add();
        type->CardTypeCode = 1;
        type->CardTypeName = "金卡";
        type->CardTypeEnabled = true;
        type->DefaultPermanent = true;
        type->SupportDeposit = true;
        PutList(params::cachekey::CardTypes, std::move(types));
        auto tenders = std::make_unique<model::TPosPaymentTypeParamArray>();
        model::TPosPaymentTypeParam *cash = tenders->Add();
        cash->PaymentTypeName = "现金";
        cash->POSPaymentType = true;
        cash->POSCardPaymentType = true;
        PutList(params::cachekey::PosPaymentTypeParams, std::move(tenders));
        auto crm = std::make_unique<model::TPosPersistenceParamArray>();
        crm->Add();
        PutList(params::cachekey::CrmMemberParam, std::move(crm));
        PutList(params::cachekey::DepositPresents, std::make_unique<model::TDepositPresentArray>());
        auto parameter = std::make_unique<model::TCardParameterArray>();
        parameter->Add();
        PutList(params::cachekey::CardParameter, std::move(parameter));
        auto card = MakeCard(101, 100);
        card->CardUserDepositCount = 3;
        nlohmann::json served = nlohmann::json::parse(services::json::TCardUserJson::ToJson(*card, true).dump());
        Tenant().AddRecords("cardUsers", nlohmann::json::array({served}));
        fakecenter::cards::AddCard(Tenant(), served, 100);
        params::TCardOpServices resolving;
        resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        params::RegisterCardOpResolvers(resolving);
    }
    void TearDown() override
    {
        params::UnregisterCardOpResolver(params::cardop::kDeposit);
        params::UnregisterCardOpResolver(params::cardop::kReverseDeposit);
        params::UnregisterCardOpResolver(params::cardop::kConsume);
        CardDebitTest::TearDown();
    }

    cards::CardDepositParts DepositParts()
    {
        cards::CardDepositParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &journal;
        parts.Drawer = &drawer;
        parts.MachineId = "till-7";
        parts.ReadCardUser = [this](int num) { return remote->ReadCardV2("1001", num); };
        parts.ReadMember = [](int) { return std::unique_ptr<model::TCustomerDTO>(); };
        parts.RemoteDeposit = [this](const model::TCardDeposit &d) { return member->Deposit(d); };
        parts.RemoteReadDeposit = [this](const std::string &fid) { return member->ReadDeposit("1001", fid); };
        parts.NextDepositKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, bizday);
        };
        parts.SaveLocal = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            return localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
        };
        parts.PrintReceipt = [this](const model::TCardDeposit &d) { receipts.push_back(d.DepositFid); };
        parts.Checks.IsAccountCardEnabled = [] { return false; };
        parts.RunScreen = [this](cards::CardDepositModel &screen) {
            ++screens;
            if (!deposit)
                return 2;
            screen.SelectPaymentType("现金");
            EXPECT_EQ(screen.PaymentType(), "现金");
            screen.SetPaymentText("50");
            screen.Deposit();
            depositEnabled = screen.DepositEnabled();
            return screen.Result() == 1 ? 1 : 2;
        };
        return parts;
    }
    int Open() { return cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, DepositParts()); }
    long long LocalDeposits() { return Scalar("SELECT COUNT(*) FROM card_deposit"); }
    double Centre() { return fakecenter::cards::Balance(Tenant(), 101); }

    params::TCardOpJournal journal{dir.Path()};
    RecordingDrawer drawer;
    std::vector<std::string> receipts;
    bool deposit = true;
    bool depositEnabled = false;
    int screens = 0;
};

TEST_F(CardDepositFlowTest, AReplyLostAfterTheBookingIsReadBackAndNeverPostedTwice)
{
    Fail("CardRPC.deposit", "Read Timeout", true);
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(drawer.Opens, 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 1u);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_synch_flag <> 0"), 1);
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].substr(0, 1), "A");
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(CardDepositFlowTest, AReplyLostBeforeTheBookingIsPostedOnceMore)
{
    Fail("CardRPC.deposit", "Read Timeout", false);
    EXPECT_EQ(Open(), 1);
    const auto posts = server.JournalOf("CardRPC.deposit");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].Params.at(0).at("depositFid"), posts[1].Params.at(0).at("depositFid"));
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(CardDepositFlowTest, ACentreThatNeverAnswersLeavesTheDepositForTheNextOpening)
{
    Fail("CardRPC.deposit", "Read Timeout", false, 3);
    prompt.Expect(PromptKind::SystemBox, "会员卡远程存款异常，请核实卡内余额是否正确！").WithCaption("提示");
    EXPECT_EQ(Open(), 2);
    EXPECT_TRUE(depositEnabled);
    EXPECT_DOUBLE_EQ(Centre(), 100);
    EXPECT_EQ(LocalDeposits(), 0);
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TCardOpEntry pending = params::TCardOpJournal::Read(journal.Files().front());
    EXPECT_EQ(pending.Stage, params::TCardOpStage::Paid);
    const std::string number = server.JournalOf("CardRPC.deposit").front().Params.at(0).at("depositFid");
    EXPECT_EQ(pending.DocumentNum, number);

    // the next opening posts it once, under the same number, before the screen shows
    deposit = false;
    EXPECT_EQ(Open(), 2);
    const auto posts = server.JournalOf("CardRPC.deposit");
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts.back().Params.at(0).at("depositFid"), number);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(receipts.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDepositFlowTest, ASecondOpeningWhileTheScreenIsOpenAnswersTwo)
{
    deposit = false;
    cards::CardDepositParts parts = DepositParts();
    int inner = -1;
    parts.RunScreen = [&](cards::CardDepositModel &) {
        inner = cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, DepositParts());
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumElectronic, parts), 2);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(screens, 0) << "the inner call shows no screen";
}

} // namespace
} // namespace cardstest
