// The member-card tenders' tests: the checkout tests' till with the member centre, the card
// service and the gift-card server of its tenant on loopback, a scripted card identification
// and scripted member-card rows, and the cashier at the five card dialogs.
#pragma once

#include "LoopbackCaller.h"
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/cards/CardTenderCommon.h"
#include "checkout/cards/GiftCardInputModel.h"
#include "checkout/cards/ICCardInputModel.h"
#include "checkout/cards/PointInputModel.h"
#include "checkout/cards/WalletInputModels.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/members/CardRemote.h"
#include "params/members/RpcMemberCentre.h"
#include "params/session/Privileges.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/MemberRpcService.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <string>
#include <vector>

namespace checkouttest {

// Both ends must share this key: SetUp hands it to the gift-card client and also stores it as the
// tenant's giftCardSignKey. A change to one side alone would leave the two with different keys.
inline constexpr const char *kGiftSignKey = "0123456789abcdef0123456789abcdef01234567";

//! The cashier at the card dialogs: each takes the queued texts in turn until OK closes it
//! ("<esc>" cancels, "#revoke" ticks the revoke box, "#money" the money mode); when they run
//! out the dialog is cancelled. Records what each showed.
class ScriptedCardDialogs final : public checkout::ICardTenderDialogs
{
public:
    bool ShowICCardInput(checkout::TICCardInputDlg &model) override
    {
        // The text is recorded before any typing starts, so Shown holds what the dialog offered on
        // opening, not what the script made of it. The prefix tells the dialogs apart when one
        // test opens several.
        Shown.push_back("iccard:" + model.DueText() + "/" + model.CardBalanceText() + "/"
                        + model.EditText());
        return Type(model, Texts);
    }
    bool ShowCardChangeInput(checkout::CardChangeInputModel &model) override
    {
        Shown.push_back("cardwallet:" + model.NumberText() + "/" + model.WalletText() + "/"
                        + model.EditText());
        return Type(model, Texts);
    }
    bool ShowCustomerChangeInput(checkout::CustomerChangeInputModel &model) override
    {
        Shown.push_back("memberwallet:" + model.NameText() + "/" + model.WalletText() + "/"
                        + model.EditText());
        return Type(model, Texts);
    }
    bool ShowGiftCardInput(checkout::GiftCardInputModel &model) override
    {
        // The version is part of the prefix, so an entry also tells which kind of gift card the
        // model was read as.
        Shown.push_back("gift" + std::to_string(model.Version()) + ":" + model.PrintedNumText()
                        + "/" + model.BalanceText() + "/" + model.EditText());
        return Type(model, Texts);
    }
    bool ShowPointInput(checkout::PointInputModel &model) override
    {
        Shown.push_back("points:" + model.PointBalanceText() + "/" + model.EditText() + "/"
                        + model.OtherSideText());
        return Type(model, Texts);
    }
    // One queue serves all the dialogs. Texts left over when a dialog closes stay here and go to
    // the next one, so a test queues them in the order the dialogs open.
    std::deque<std::string> Texts;
    std::vector<std::string> Shown;

private:
    // Feeds texts to the model's Ok until one closes it. With a card of 50.00 and a minimum of
    // 5.00, the texts "80" and "45.00" mean one refusal and then a closing OK. The result is true
    // only after such an OK; "<esc>" and an empty queue both give false.
    template <class Model>
    static bool Type(Model &model, std::deque<std::string> &texts)
    {
        while (!texts.empty()) {
            const std::string text = texts.front();
            // The text leaves the queue before it is looked at, so an "<esc>" is used up too and
            // does not cancel the next dialog as well.
            texts.pop_front();
            if (text == "<esc>")
                return false;
            // The check is compiled for the card dialog's model alone, so the other models need no
            // SetRevoke. In their dialogs "#revoke" would reach Ok as if it were an amount.
            if constexpr (std::is_same_v<Model, checkout::TICCardInputDlg>)
                if (text == "#revoke") {
                    model.SetRevoke(true);
                    continue;
                }
            if constexpr (std::is_same_v<Model, checkout::PointInputModel>)
                if (text == "#money") {
                    model.SetMoneyMode(true);
                    continue;
                }
            // Any answer other than Closed counts as a refusal and the loop goes on with the next
            // text, as a cashier would correct the amount.
            if (model.Ok(text) == checkout::AmountOk::Closed)
                return true;
        }
        // Running out of texts ends the dialog instead of waiting, so a script that is too short
        // shows up as a cancelled tender and not as a hanging test.
        return false;
    }
};

// Wires the card tenders to real RPC clients that talk to a fake centre over loopback, while card
// reading and member input are scripted. Tests put data in through Tenant() and the Put helpers,
// queue cards in identified, and afterwards look at requests, passwordsAsked and the dialogs'
// Shown.
class CardTenderTest : public TenderTest
{
protected:
    CardTenderTest()
        : server(center)
    {}

    void SetUp() override
    {
        TenderTest::SetUp();
        // The state only borrows the address of this member, so TearDown has to take it back
        // before the fixture is destroyed.
        state.Rights = &rights;
        GrantCashier({"消费卡消费", "退卡消费"});
        server.Tenant(params::Session().BookCode());
        // Port 0 leaves the choice of a free port to the system. The real number is known only
        // after the start, which is why the caller is built afterwards from center.Port().
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        // The factories capture this fixture and use callers whenever they run, so they may stay
        // registered only while the fixture lives.
        params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
        params::RegisterCardRemoteService(
            [this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        PutCardType(5);
        // From here to PackagePromotions the lists are present but empty, so a test starts without
        // point rules, levels, discounts or promotions from them and puts in what it needs.
        PutList(params::cachekey::VipPointRules, std::make_unique<model::TVipPointRuleArray>());
        PutList(params::cachekey::CustomerLevels, std::make_unique<model::TCustomerLevelArray>());
        PutList(params::cachekey::PromotionSpecialPrices,
                std::make_unique<model::TPolicyPromotionArray>());
        PutList(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>());
        PutList(params::cachekey::QuantityPromotions,
                std::make_unique<model::TPolicyPromotionQuantityArray>());
        PutList(params::cachekey::VipLevelOffices,
                std::make_unique<model::TVipLevelOfflineArray>());
        PutList(params::cachekey::PackagePromotions,
                std::make_unique<model::TPolicyPackageArray>());
        PutCrmMemberParam(false, "");
        giftServer = services::rpc::CoCardSystems::Create(*callers, kGiftSignKey, *clock);
        members = services::rpc::CoMemberRpcService::Create(*callers);
        Tenant().SetDataSet("giftCardSignKey", kGiftSignKey);

        // The hooks read and write the fixture's inputKind at the time of the call, so a test can
        // change it after SetUp. A reset sets it to None and it stays so until the test sets it
        // again.
        ports.LastCardInputKind = [this] { return inputKind; };
        ports.ResetLastCardInputKind = [this] { inputKind = checkout::CardInputKind::None; };
        // Every password is accepted and only noted. A test of a refused password has to replace
        // this hook.
        ports.VerifyCardPassword = [this](const std::string &password) {
            passwordsAsked.push_back(password);
            return true;
        };
        parts =
            std::make_unique<checkout::CardTenderParts>(checkout::CardTenderParts{prompt, ports});
        parts->Identify = [this](const checkout::CardIdentifyRequest &request) {
            // The request is noted before the queue is checked, so a call that finds no card
            // waiting is recorded too. An entry reads medium, printed number and card number,
            // parted by bars.
            requests.push_back(request.Medium + "|" + request.PrintedNum + "|"
                               + std::to_string(request.CardUserNum));
            if (identified.empty())
                return checkout::IdentifiedCard{};
            // The card is moved out because it owns its CardUser, and it must be taken before
            // pop_front destroys the element.
            checkout::IdentifiedCard answer = std::move(identified.front());
            identified.pop_front();
            return answer;
        };
        parts->MachineId = [] { return std::string("MAC-1"); };
        // These are borrowed pointers. giftServer and members are declared before parts, so they
        // are destroyed after it and the pointers hold for as long as parts exists.
        parts->GiftServer = giftServer.get();
        parts->Members = members.get();
    }

    void TearDown() override
    {
        // The registered factories outlast the test unless they are cleared, and would then reach
        // into a destroyed fixture.
        params::RegisterCardRemoteService(nullptr);
        params::RegisterMemberCentre(nullptr);
        state.Rights = nullptr;
        TenderTest::TearDown();
    }

    // Makes a cashier with exactly these rights the current user, both in the state and in the
    // ActiveAppUser list. A second call replaces the first, so a shorter list takes rights away.
    void GrantCashier(const std::vector<std::string> &rightsGiven)
    {
        auto user = CashierWithRights(rightsGiven);
        // The state gets its own copy, and it must be made before the move below, after which user
        // is null.
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }

    //! Card type 1 "金卡" with its minimum balance.
    void PutCardType(double minimum)
    {
        auto types = std::make_unique<model::TCardTypeArray>();
        model::TCardType *type = types->Add();
        type->CardTypeCode = 1;
        type->CardTypeName = "金卡";
        // The minimum has to remain on the card: with 5, a card of 50.00 can pay at most 45.00.
        type->ConsumeLimit = minimum;
        PutList(params::cachekey::CardTypes, std::move(types));
    }

    // Uses the same book code as SetUp, so data set here lands in the tenant that the clients of
    // this session talk to, even while the centre is running.
    fakecenter::TenantState &Tenant() { return server.Tenant(params::Session().BookCode()); }

    //! An order of one line of item 100 (10.00 each) worth `money`, totalled.
    std::unique_ptr<model::TPosOrder> Bill(double money)
    {
        auto sale = MakeOrder({{100, money}});
        model::TPosOrderDetail &line = *sale->GetPosOrderDetailArray()->GetItems(0);
        // The amount here is the quantity: Bill(80) gives 8 pieces at 10.00, and Bill(25) gives
        // 2.5.
        line.OrderDetailAmount = money / 10;
        line.OrderDetailPrice = 10;
        line.OrderDetailStdPrice = 10;
        // The line was changed by hand after MakeOrder, so the totals must be worked out again
        // before a tender reads them.
        calc::RecalcPosOrder(*sale, true, 0);
        return sale;
    }

    //! The gift-card server's card "880011223344" (balance 25.00) of the code "GC1234567890".
    void PutGiftServerCard()
    {
        Tenant().SetDataSet("giftServerCards",
                            {{{"code", "GC1234567890"},
                              {"id", "77"},
                              {"number", "880011223344"},
                              {"balance", "25.00"},
                              {"title", "百货礼品卡"}}});
    }
    //! The member centre's gift card "990012345678" of the code "331234567890123", with more
    //! fields of its record.
    void PutMemberGiftCard(double balance, const nlohmann::json &more = nlohmann::json::object())
    {
        nlohmann::json card = {{"code", "331234567890123"},
                               {"cardId", 501},
                               {"customerId", "C-9"},
                               {"cardTypeId", "T1"},
                               {"cardTypeName", "会员礼品卡"},
                               {"cardPrintedNum", "990012345678"},
                               {"stateCode", 1},
                               {"balance", balance}};
        // Fields in more win over the ones above, including the balance passed as a parameter; new
        // names are added.
        card.update(more);
        // The array is spelled out because plain braces round a single json value may be taken as
        // a copy of it instead of a list of one.
        Tenant().SetDataSet("giftCards", nlohmann::json::array({card}));
    }

    //! The member input dialog answers a member of that level, points and wallet.
    void MemberInput(int point, std::int64_t level, double wallet = 0)
    {
        // The values are captured by copy, as the hook runs long after this call has returned.
        // Each run makes a fresh member and leaves the card argument untouched.
        ports.InputVipCustomer = [=](std::unique_ptr<model::TCardUser> &,
                                     std::unique_ptr<model::TCustomerDTO> &member,
                                     const std::string &) {
            member = std::make_unique<model::TCustomerDTO>();
            member->CustomerId = 6000000021LL;
            member->Name = "李四";
            member->Phone = "13800001111";
            member->Level = level;
            member->Point = point;
            member->CoinWalletBalance = wallet;
            return true;
        };
    }

    //! An identified magnetic card of type 1.
    static checkout::IdentifiedCard Card(int number,
                                         const std::string &printed,
                                         double balance,
                                         double change = 0,
                                         const std::string &password = {})
    {
        // Builds the answer for the identified queue. Balance is what the card itself holds and
        // change is its wallet, so Card(21, "P21", 0, 4.20) is an empty card with 4.20 in the
        // wallet.
        checkout::IdentifiedCard card;
        card.Result = checkout::IdentifiedCard::Outcome::Identified;
        card.WorkMedium = "磁条卡";
        card.AcctMedium = "磁条卡";
        card.CardUser = std::make_unique<model::TCardUser>();
        card.CardUser->CardUserNum = number;
        card.CardUser->CardUserPrintedNum = printed;
        card.CardUser->CardUserCardType = 1;
        card.CardUser->CardUserCustName = "李四";
        card.CardUser->GetCardBalance()->CardBalanceMoney = balance;
        card.CardUser->GetCardBalance()->CardChangeMoney = change;
        // The balance stands both in the card record and in the answer itself; the two are kept
        // equal here.
        card.Balance = balance;
        card.PrintedNum = printed;
        card.Password = password;
        return card;
    }

    // This dereferences lists while the fixture is being constructed, so the base class must have
    // it ready before any SetUp runs.
    params::TPrivileges rights{*lists, nullptr, false};
    // The centre is declared before the server because the server is constructed from it.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<services::rpc::ICardSystems> giftServer;
    std::unique_ptr<services::rpc::IMemberRpcService> members;
    checkout::TCardTenderPorts ports;
    std::unique_ptr<checkout::CardTenderParts> parts;
    std::deque<checkout::IdentifiedCard> identified;
    std::vector<std::string> requests;
    // Starts as a typed card number; a test for another way of input sets it before the tender
    // runs.
    checkout::CardInputKind inputKind = checkout::CardInputKind::CardNumber;
    std::vector<std::string> passwordsAsked;
    ScriptedCardDialogs cardDialogs;
};

} // namespace checkouttest
