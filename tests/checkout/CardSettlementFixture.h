// The card settlement's tests: the checkout till on the template database with one enabled card
// type, the member-card screens' ports scripted (the card input hands over the card the test
// laid, the debit succeeds, fails, reverses the stored order or raises), the card users the
// server knows, a chip card on the simulated reader, and the card-debit service registered.
#pragma once

#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/cards/CardConsumeSlot.h"
#include "checkout/cards/CardIdentification.h"
#include "checkout/cards/CardSettlementFlow.h"
#include "model/cards.h"
#include "params/session/Privileges.h"
#include "support/SimulatedSmartCard.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace checkouttest {

// Prepares a till for card settlement: parameter lists are filled, the card ports and reads become
// lambdas answering from fixture fields, and the card-debit service is registered over the same
// ports. A test puts a card on the server with ServerCard, hands it to the card input with
// TypeCard or builds chip data with ChipCard, then settles with PayByCard or identifies with
// Identify. The lambdas log their calls in counters and vectors that the test reads afterwards.
// SetUp must have run first, and ServerCard must come before TypeCard for the same number.
inline constexpr const char *kCardPassword = "pw-7731";

// Succeed clears the payment's balance; Book reports that the debit must be made up later; Reverse
// cancels the stored order before failing; Raise throws. The port looks at the mode on each debit,
// so a test may change it between two sales.
enum class DebitMode { Succeed, Book, Reverse, Raise };

// The lambdas capture the fixture itself, not values, so a change to debitMode, passwordAnswer or
// configuredMedium made between two payments is seen by the next call.
class CardSettlementFixtureTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        state.Book = "1001";
        state.Branch = 7;
        for (const char *key : {params::cachekey::PosMachineItems})
            PutList(key, std::make_unique<model::TPosItemArray>());
        PutList(params::cachekey::ItemSpecs, std::make_unique<model::TItemSpecArray>());
        // The promotion lists from here on are empty, so no promotion alters a price and bills are
        // easy to predict: three lines of 10 make 30.00.
        PutList(params::cachekey::QuantityPromotions,
                std::make_unique<model::TPolicyPromotionQuantityArray>());
        PutList(params::cachekey::TimeslotPromotions,
                std::make_unique<model::TPolicyTimeslotArray>());
        PutList(params::cachekey::MoneyPromotions,
                std::make_unique<model::TPolicyPromotionMoneyArray>());
        PutList(params::cachekey::PackagePromotions,
                std::make_unique<model::TPolicyPackageArray>());
        PutList(params::cachekey::PresentPromotions,
                std::make_unique<model::TPolicyPresentArray>());
        PutList(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>());
        PutList(params::cachekey::PromotionSpecialPrices,
                std::make_unique<model::TPolicyPromotionArray>());
        PutCrmMemberParam(false, "");
        // With a minimum of 0 the whole balance is usable; a card with 20.00 can pay 20.00.
        PutCardType(0);
        Sale().RoundType = "四舍五入";
        Sale().RoundTo = "分";

        // With no card laid the input answers false, as if the cashier had cancelled. Otherwise it
        // hands out a copy, so what the settlement does to the card touches neither typed nor
        // server.
        ports.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &) {
            ++inputs;
            if (!typed)
                return false;
            card = params::testing::Copy(*typed);
            return true;
        };
        ports.LastCardInputKind = [this] { return inputKind; };
        // typed survives a reset but the input kind does not, which is why tests call TypeCard
        // again before the next sale.
        ports.ResetLastCardInputKind = [this] { inputKind = checkout::CardInputKind::None; };
        ports.ShowCardConsumeForm = [this](model::TPosOrder &,
                                           const checkout::TCardConsumeFlags &) {
            ++forms;
            return true;
        };
        ports.DebitReadCardPayment = [this](model::TPosOrder &order,
                                            model::TPayment &payment,
                                            const platform::TCardData *data,
                                            const model::TCardUser &card,
                                            const std::string &medium) {
            // Recorded before the mode is looked at, so failed and raising debits count too. Card
            // 5 paying 30.00 gives "5:30.00:磁条卡", and ":chip" is added when chip data came along.
            debits.push_back(core::Format("%d:%.2f:%s%s",
                                          card.CardUserNum,
                                          payment.PaymentMoney,
                                          medium,
                                          data ? ":chip" : ""));
            switch (debitMode) {
            case DebitMode::Succeed:
                payment.PaymentBalance = 0;
                return true;
            case DebitMode::Book:
                prompt.message(checkout::kLaterCardDebitText);
                return false;
            case DebitMode::Reverse: {
                auto change = std::make_unique<model::TInvoiceChange>();
                change->SystemBookCode = "1001";
                change->BranchNum = 7;
                change->ShiftTableNum = shiftNum;
                change->ShiftTableBizday = "20240301";
                change->InvoiceChangeAuditor = "张三";
                change->InvoiceChangeMachine = "MAC-1";
                // The stored order is reversed before the failure is reported, so the settlement
                // comes back to a sale that no longer counts. AntiPay gets a plain pointer; change
                // is still owned here.
                orders.AntiPay(&order, change.get());
                prompt.message("卡结算消费卡扣款失败，请重新结账！");
                return false;
            }
            case DebitMode::Raise:
                throw std::runtime_error("读写器无响应");
            }
            return false;
        };
        ports.VerifyCardPassword = [this](const std::string &password) {
            passwords.push_back(password);
            return passwordAnswer;
        };
        // The service receives callbacks, not the ports themselves, so a port that a test empties
        // or fills later is noticed at the next call. The second callback reads the stored order
        // by its number.
        checkout::RegisterCardConsumeSlot(
            services,
            {[this] { return &ports; }, [this](const std::string &no) { return orders.Read(no); }});

        reads.ConfiguredMedium = [this] { return configuredMedium; };
        // An unknown number gives null, and a known card is handed out as a copy. The read is
        // counted in both cases.
        reads.ReadCardUser = [this](int num) -> std::unique_ptr<model::TCardUser> {
            ++serverReads;
            const auto it = server.find(num);
            return it == server.end() ? nullptr : params::testing::Copy(*it->second);
        };
        // Goes through ReadCardUser, so these loads are counted in serverReads as well.
        reads.LoadCardUser = [this](int num, const std::string &, const std::string &) {
            return reads.ReadCardUser(num);
        };
        reads.ReadMemcache = [](int) { return std::unique_ptr<model::TCardUser>(); };
        reads.CardService = [this] {
            ++readerUses;
            return smart.CreateCardService();
        };
        reads.EnableIcOnline = [] { return false; };
        reads.CloudCheck = [](std::unique_ptr<model::TCardUser>,
                              const platform::TCardData &,
                              core::IPrompt &) { return true; };
    }

    //! Card type 1, enabled and without a deadline, with the minimum it must keep.
    void PutCardType(double consumeLimit)
    {
        auto types = std::make_unique<model::TCardTypeArray>();
        model::TCardType *type = types->Add();
        type->CardTypeCode = 1;
        type->CardTypeName = "金卡";
        type->CardTypeEnabled = true;
        type->DefaultPermanent = true;
        type->ConsumeLimit = consumeLimit;
        PutList(params::cachekey::CardTypes, std::move(types));
    }
    //! The card parameter as `fill` leaves it.
    template <class Fill>
    void SetCardParameter(Fill fill)
    {
        // Starts from a new parameter each time, so a setting made by an earlier call does not
        // carry over unless fill sets it again.
        auto list = std::make_unique<model::TCardParameterArray>();
        fill(*list->Add());
        PutList(params::cachekey::CardParameter, std::move(list));
    }

    //! A magnetic card the server knows: printed "62000000" + num, balance, used once.
    model::TCardUser &ServerCard(int num, double balance, const std::string &storage = "磁条卡")
    {
        auto card = std::make_unique<model::TCardUser>();
        card->SystemBookCode = "1001";
        card->CardUserNum = num;
        // The number is appended without padding: 5 gives "620000005", 31 gives "6200000031", and
        // -2 gives "62000000-2".
        card->CardUserPrintedNum = "62000000" + std::to_string(num);
        card->CardUserPhysicalNum = "PH" + std::to_string(num);
        card->CardUserCardType = 1;
        card->CardUserCustName = "李四";
        card->CardUserPhone = "13900001111";
        card->CardUserStorage = storage;
        card->CardUserPassword = kCardPassword;
        // Both counts at 1 make this a card that has been used. A test that sets them to 0 gets a
        // card that cannot take a return.
        card->CardUserDepositCount = 1;
        card->CardUserConsumeCount = 1;
        card->SetCardUserState(model::MakeState(3, "初始化|启用"));
        model::TCardBalance *b = card->GetCardBalance();
        b->CardUserNum = num;
        b->CardBalanceMoney = balance;
        b->CardBalanceTotalDeposit = balance;
        // The reference is taken before the pointer moves into the map. It stays valid because the
        // card itself does not move, but a later ServerCard with the same number replaces the card
        // and leaves the reference dangling.
        model::TCardUser &kept = *card;
        server[num] = std::move(card);
        return kept;
    }
    //! The card the card input dialog hands over.
    void TypeCard(int num)
    {
        // Takes a copy at this moment, so changes to the server's card must be made before this
        // call. at() throws when ServerCard has not put the number there.
        typed = params::testing::Copy(*server.at(num));
        inputKind = checkout::CardInputKind::CardNumber;
    }
    //! A chip card of card user `num` on the reader.
    platform::TCardData ChipCard(int num, int cardState, double balance)
    {
        // Only builds the data; the test lays it on the reader with smart.LayCard.
        platform::TCardData data;
        data.SerialNo = 0x1234000 + static_cast<std::uint32_t>(num);
        data.CenterData.BookCode = 1001;
        data.CenterData.CardUserNum = num;
        data.CenterData.PrintedNum = "62000000" + std::to_string(num);
        data.CenterData.CardType = 1;
        data.IssueData.State = cardState;
        data.IssueData.BranchNum = 0;
        data.TotalData.DepositCount = 1;
        data.TotalData.ConsumeCount = 1;
        data.PurseData.TotalDeposit = balance;
        data.PurseData.Balance = balance;
        return data;
    }

    //! The cashier 张三 holds the rights named (and only those).
    void GrantCashier(const std::vector<std::string> &resources)
    {
        state.Rights = &rights;
        auto user = CashierWithRights(resources);
        // The user is copied into the session before the original is moved into the cached list,
        // since the move leaves user empty. Both places then hold the same rights.
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto users = std::make_unique<model::TAppUserArray>();
        users->Add(std::move(user));
        PutList("ActiveAppUser", std::move(users));
    }
    void TearDown() override
    {
        // rights is a member of this class and is destroyed before the base's state, so the
        // session must let go of the pointer first.
        state.Rights = nullptr;
        TenderTest::TearDown();
    }

    std::unique_ptr<model::TPosOrder> Order(const std::vector<std::pair<int, double>> &lines)
    {
        auto order = MakeOrder(lines);
        // The settlement reads the order's totals, so they are worked out before the order is
        // handed over.
        calc::RecalcPosOrder(*order, true, 0);
        return order;
    }
    checkout::CardSettlementParts FlowParts()
    {
        checkout::CardSettlementParts parts{CommitParts(), ports, reads};
        parts.ReadMember = [this](const model::TCardUser &) {
            return member ? params::testing::Copy(*member) : nullptr;
        };
        return parts;
    }
    // Answers 1 when the sale is settled and stored, 0 when nothing was settled, and -1 when the
    // rest of the bill is left to other tenders. A new flow is built for each call.
    int PayByCard(model::TPosOrder &order, const std::string &medium = "")
    {
        checkout::CardSettlementFlow flow(FlowParts(), order);
        return flow.PayByCard(medium);
    }
    checkout::CardIdentified Identify(checkout::CardIdentifyCaller caller,
                                      model::TPosOrder &order,
                                      const std::string &medium,
                                      const std::string &printed = {},
                                      int num = 0)
    {
        checkout::CardIdentifyParts parts{ports, prompt, reads};
        // The restart is recorded as "medium|printed|num" and not carried out. Its answer 7 cannot
        // be mistaken for the 1, 0 or -1 of a settlement.
        parts.Restart = [this](const std::string &m, const std::string &p, int n) {
            restarts.push_back(m + "|" + p + "|" + std::to_string(n));
            return 7;
        };
        return checkout::IdentifyCard(
            checkout::CardIdentifyPolicyOf(caller), parts, order, medium, printed, num);
    }

    checkout::TCardTenderPorts ports;
    checkout::CardIdentifyReads reads;
    std::map<int, std::unique_ptr<model::TCardUser>> server;
    std::unique_ptr<model::TCardUser> typed;
    std::unique_ptr<model::TCustomerDTO> member;
    checkout::CardInputKind inputKind = checkout::CardInputKind::None;
    std::string configuredMedium = "磁条卡";
    DebitMode debitMode = DebitMode::Succeed;
    bool passwordAnswer = true;
    std::vector<std::string> debits;
    std::vector<std::string> passwords;
    std::vector<std::string> restarts;
    int inputs = 0;
    int forms = 0;
    int serverReads = 0;
    int readerUses = 0;
    testsupport::SimulatedSmartCard smart{&state};
    // lists is dereferenced while the fixture is being constructed, before SetUp runs, so the base
    // must already hold it by then.
    params::TPrivileges rights{*lists, nullptr, false};
};

} // namespace checkouttest
