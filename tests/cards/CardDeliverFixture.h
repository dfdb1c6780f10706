// The card issue screen on the settling till's template database (book 1001, branch 7, the open
// shift of 2024-03-01) against the tenant server's member centre and card ledger on loopback:
// the card types, the cashier's rights, the issue's and its first deposit's parts over the real
// clients, and a magnetic card issued with its first deposit.
#pragma once

#include "CardDebitFixture.h"
#include "cards/issue/CardDeliverModel.h"
#include "cards/ports/ICardDrawer.h"
#include "config/TenantLists.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/money/MoneyJournal.h"
#include "params/session/Privileges.h"
#include "support/SimulatedSmartCard.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cardstest {

// Drawer that only counts how often it was asked to open, so a test can tell from Opens whether a
// deposit reached that step.
class IssueDrawer final : public cards::ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override { ++Opens; }
    int Opens = 0;
};

// Drives the issue screen without a window. A test serves a card at the centre, sets
// electronicText and fill, then hands Parts() to the form; fill acts as the cashier when the form
// runs the screen. Receipts, wallet switches, drawer openings and dialog counts are collected in
// the fields for checking afterwards.
class CardDeliverTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        // The base is set up first here and torn down last in TearDown, so what this class
        // installs is removed while the base still stands.
        CardDebitTest::SetUp();
        PutCardType(0, true, true);
        PutTenders({"现金", "银联卡"});
        auto crm = std::make_unique<model::TPosPersistenceParamArray>();
        crm->Add();
        PutList(params::cachekey::CrmMemberParam, std::move(crm));
        PutList(params::cachekey::DepositPresents, std::make_unique<model::TDepositPresentArray>());
        auto parameter = std::make_unique<model::TCardParameterArray>();
        parameter->Add()->PosRegCustomerDeliverCard = true;
        PutList(params::cachekey::CardParameter, std::move(parameter));
        // the cashier holds every right (issue, deposit, changing the credited amount)
        state.Rights = &rights;
        auto admin = std::make_unique<model::TAppUser>();
        admin->AppUserCode = "admin";
        admin->AppUserName = "张三";
        auto users = std::make_unique<model::TAppUserArray>();
        users->Add(std::move(admin));
        PutList("ActiveAppUser", std::move(users));
        // Both registrations are factories that build a client per call and capture this fixture,
        // so they must not outlive it.
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(callers); });
        params::RegisterCardMemberService([this] { return services::rpc::CoMemberRpcService::Create(callers); });
    }
    void TearDown() override
    {
        params::RegisterCardRemoteService(nullptr);
        params::RegisterCardMemberService(nullptr);
        // The pointer leads to the rights member of this object, which is destroyed before the
        // base class members.
        state.Rights = nullptr;
        CardDebitTest::TearDown();
    }
    //! Card type 1 deliverable at the till, with a deposit multiple and a single deposit limit.
    void Deliverable(double multiple = 0, double limit = 0)
    {
        auto types = std::make_unique<model::TCardTypeArray>();
        model::TCardType *type = types->Add();
        type->CardTypeCode = 1;
        type->CardTypeName = "金卡";
        type->CardTypeEnabled = true;
        type->DefaultPermanent = true;
        type->SupportDeposit = true;
        type->EnablePosDeliverCard = true;
        type->DepositBasic = multiple;
        type->DepositLimit = limit;
                PutList(params::cachekey::CardTypes, std::move(types));
    }
    //! A blank IC card initialised at the centre as card user 301.
    platform::TCardData Blank(double balance)
    {
        platform::TCardData data;
        data.SerialNo = 0x3010301;
        data.CenterData.BookCode = 1001;
        // The number and the printed number agree: 301 gives 6200000301, the pattern ReadyToIssue
        // uses as well. Only the card's own data is made here; a test that needs the centre to
        // know it must also serve 301.
        data.CenterData.CardUserNum = 301;
        data.CenterData.PrintedNum = "6200000301";
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Initialised;
        data.PurseData.Balance = balance;
        return data;
    }
    void ServeInitialised(int num, const std::string &storage, bool locked = false)
    {
        ServeInState(num, storage, 1, "初始化", locked);
    }
    //! The centre's card user of that number in the state given ("启用": issued).
    void ServeInState(int num, const std::string &storage, int code, const char *state, bool locked = false)
    {
        auto card = MakeCard(num, 0);
        card->CardUserLocked = locked;
        card->CardUserStorage = storage;
        // Name and phone are emptied so that a holder found later came from the issue, not from
        // the prepared card.
        card->CardUserCustName.clear();
        card->CardUserPhone.clear();
        card->SetCardUserState(model::MakeState(code, state));
        // The card goes through the program's own JSON writer and is parsed again, and the one
        // result feeds both the member records and the card ledger, so the two cannot disagree
        // about it.
        const nlohmann::json served = nlohmann::json::parse(services::json::TCardUserJson::ToJson(*card, true).dump());
        Tenant().AddRecords("cardUsers", nlohmann::json::array({served}));
        fakecenter::cards::AddCard(Tenant(), served, 0);
    }

    //! Magnetic card `num` initialised at the centre, typed as its number, and the screen filled
    //! for its member with `paid` paid (none when empty) and F2 pressed.
    void ReadyToIssue(int num, const std::string &paid = "")
    {
        Deliverable();
        ServeInitialised(num, cards::kMediumMagnetic);
        // The number is appended without padding: 321 gives 6200000321, while 45 would give a
        // shorter number.
        electronicText = "6200000" + std::to_string(num);
        electronicKind = 2;
        // The amount is captured by value because the function runs later, from RunScreen, when
        // the caller's string may be gone. With an empty amount SetPaymentText is not called at
        // all.
        fill = [paid](cards::CardDeliverModel &screen) {
            screen.UserName = "李四";
            screen.Phone = "13900001111";
            if (!paid.empty())
                screen.SetPaymentText(paid);
            screen.Deliver();
        };
    }

    //! The card programme asks a new member's phone for an SMS code.
    void CheckSmsCodes()
    {
        auto parameter = std::make_unique<model::TCardParameterArray>();
        model::TCardParameter *on = parameter->Add();
        // This is a whole new parameter record under the key SetUp used, so the right to issue at
        // the till has to be switched on again beside the SMS check.
        on->PosRegCustomerDeliverCard = true;
        on->CardRegisterEnableSmsCheck = true;
        PutList(params::cachekey::CardParameter, std::move(parameter));
    }
    //! The read-back of an issue over the real card service.
    cards::IssueReadBack IssueReads()
    {
        cards::IssueReadBack reads;
        reads.FindCardsByPhone = [this](const std::string &phone) { return remote->FindCardsByPhoneV2("1001", phone); };
        reads.FindCardUserRegisters = [this](int num) { return remote->FindCardUserRegistersV2("1001", num); };
        return reads;
    }
    // Builds a new set on each call. The functions read the fixture's fields when they are called,
    // so electronicText or fill may still change after Parts() returns, but the set must not be
    // used once the fixture is gone.
    cards::CardDeliverParts Parts()
    {
        cards::CardDeliverParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Journal = &journal;
        parts.DefaultMedium = cards::kMediumIc;
        parts.CardService = [this] { return smart.CreateCardService(); };
        parts.InputCrmOnlineCard = [this](std::string &text, int &kind) {
            // Counted before the empty check, so a cancelled dialog counts too. Cancelling leaves
            // text and kind untouched.
            ++electronicDialogs;
            if (electronicText.empty())
                return false;
            text = electronicText;
            kind = electronicKind;
            return true;
        };
        // Both dialogs share one answer and one counter, so electronicDialogs does not tell which
        // was shown.
        parts.InputOnlineCard = parts.InputCrmOnlineCard;
        parts.ReadCardUserByPrintedNum = [](const std::string &printed, const std::string &) {
            return params::FindCardUserByPrintedNum(printed, "");
        };
        // No phone belongs to an existing member unless a test replaces this function.
        parts.ReadMemberByPhone = [](const std::string &) { return std::unique_ptr<model::TCustomerDTO>(); };
        parts.ReadCardUser = [this](int num) { return remote->ReadCardV2("1001", num); };
        parts.DeliverCard = [this](const model::TCardUser &card, const model::TCardUserRegister &issue) {
            return member->DeliverToCustomer("1001", card, issue, false);
        };
        parts.FindCardUser = [this](const std::string &printed, const std::string &) {
            // A printed number must be entered in printedToNum to be found: with 6200000321 mapped
            // to 321 card 321 is read, otherwise number 0 is asked for. The count check keeps the
            // lookup from adding an entry.
            auto found = remote->ReadCardV2("1001", printedToNum.count(printed) ? printedToNum[printed] : 0);
            return found;
        };
        parts.IssueReads = IssueReads();
        parts.ReadMemberByCardUserNum = [](int) { return std::unique_ptr<model::TCustomerDTO>(); };
        // Records the id with its direction, so switching wallet A on and then off leaves "A+" and
        // "A-".
        parts.SetCoinWallet = [this](const std::string &id, bool on) { wallets.push_back(id + (on ? "+" : "-")); };
        cards::CardDepositParts &d = parts.Deposit;
        d.Prompt = &prompt;
        d.Clock = clock.get();
        d.Sleeper = &sleeper;
        d.Journal = &journal;
        d.Drawer = &drawer;
        d.MachineId = "till-7";
        // Copies the function assigned above, so that assignment must come first. A test that
        // later replaces parts.CardService has to replace this one too.
        d.CardService = parts.CardService;
        d.RemoteDeposit = [this](const model::TCardDeposit &dep) { return member->Deposit(dep); };
        d.RemoteReadDeposit = [this](const std::string &fid) { return member->ReadDeposit("1001", fid); };
        d.NextDepositKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, bizday);
        };
        d.SaveLocal = [this](const model::TCardDeposit &dep) {
            // The deposit arrives const, so the local service is given a copy, and anything it
            // changes stays out of the caller's object.
            auto stored = model::CloneOf(dep);
            return localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
        };
        d.PrintReceipt = [this](const model::TCardDeposit &dep) { receipts.push_back(dep.DepositFid); };
        d.Checks.IsAccountCardEnabled = [] { return false; };
        // Without fill the screen ends with 2, as if closed without issuing. Otherwise only a
        // screen result of 1 is passed on as 1, and any other becomes 2.
        parts.RunScreen = [this](cards::CardDeliverModel &screen) {
            ++screens;
            if (!fill)
                return 2;
            fill(screen);
            return screen.Result() == 1 ? 1 : 2;
        };
        return parts;
    }

    // These initialisers run before SetUp, so lists must already be set when the base class is
    // constructed.
    params::TPrivileges rights{*lists, nullptr, false};
    params::TMoneyJournal journal{dir.Path()};
    testsupport::SimulatedSmartCard smart{&state};
    IssueDrawer drawer;
    std::map<std::string, int> printedToNum;
    std::vector<std::string> receipts;
    std::vector<std::string> wallets;
    std::function<void(cards::CardDeliverModel &)> fill;
    std::string electronicText;
    int electronicKind = 0;
    int electronicDialogs = 0;
    int screens = 0;
};

// Issues magnetic card 321 with a first deposit and counts the deposits stored locally.
class DeliverDepositTest : public CardDeliverTest
{
protected:
    int IssueWith(const std::string &paid, const std::string &credited)
    {
        Deliverable();
        ServeInitialised(321, cards::kMediumMagnetic);
        electronicText = "6200000321";
        electronicKind = 2;
        fill = [=](cards::CardDeliverModel &screen) {
            screen.UserName = "李四";
            screen.Phone = "13900001111";
            screen.SetPaymentText(paid);
            // An empty credited amount leaves the screen's own figure: "100" with "" sets only the
            // payment, "100" with "120" sets both, the credited amount last.
            if (!credited.empty())
                screen.SetCreditedText(credited);
            screen.Deliver();
        };
        return cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, Parts());
    }
    // Counts every row of the table, whatever the card, so rows from an earlier issue in the same
    // test are included.
    long long Deposits() { return Scalar("SELECT COUNT(*) FROM card_deposit"); }
};

} // namespace cardstest
