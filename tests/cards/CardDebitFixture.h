// The card debits' tests: the settling till on the template database (book 1001, branch 7, the
// open shift of 2024-03-01), settled orders holding "储值卡" lines stored through the real local
// order service, and the member centre of the tenant server on loopback, whose ledger "card"
// books the consumptions. The debit parts use the till's own services over the real callers;
// only the member reads are left out (no member centre record: no points).
#pragma once

#include "CheckoutFixture.h"
#include "FaultTable.h"
#include "ScriptedDialogs.h"
#include "cards/debit/CardDebitModel.h"
#include "cards/debit/OrderCardDebits.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/CardLedger.h"
#include "fakecenter/tenant/TenantServer.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "localdb/cards/LocalCardConsumeService.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardOpResolvers.h"
#include "localdb/cards/LocalCardUserService.h"
#include "model/runtime/CloneOf.h"
#include "services/json/card/CardUserJson.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace cardstest {

//! The IC card of card user 101 on the simulated reader: balance 100, used 7 times.
inline platform::TCardData IcCard(double balance)
{
    platform::TCardData data;
    data.SerialNo = 0x1234101;
    data.CenterData.BookCode = 1001;
    data.CenterData.CardUserNum = 101;
    data.CenterData.PrintedNum = "6200000101";
    data.CenterData.CardType = 1;
    data.IssueData.State = platform::cardstate::Issued;
    data.CustData.CustName = "李四";
    data.CustData.Phone = "13900001111";
    data.TotalData.DepositCount = 1;
    data.TotalData.ConsumeCount = 7;
    data.PurseData.TotalDeposit = balance;
    data.PurseData.Balance = balance;
    return data;
}

using testsupport::PromptKind;

class DebitCallers final : public services::IJsonCallerProvider
{
public:
    explicit DebitCallers(std::shared_ptr<services::TJsonRpcIdentity> identity)
        : caller(std::move(identity))
    {}
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind, int) override { return caller; }
    services::TJsonCaller caller;
};

class CardDebitTest : public checkouttest::TenderTest
{
protected:
    CardDebitTest()
        : server(center)
        , identity(std::make_shared<services::TJsonRpcIdentity>())
        , callers(identity)
    {
        server.Tenant("1001");
        services::testing::StartServing(center);
        identity->SetCurrentBookCode("1001");
        callers.caller.Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.Path = "/tundraCenter/JSON-RPC";
            s.ReadTimeout = 20000;
        });
    }

    void SetUp() override
    {
        TenderTest::SetUp();
        state.Book = "1001";
        state.Branch = 7;
        PutCardType(0, true);
        member = services::rpc::CoMemberRpcService::Create(callers);
        remote = services::rpc::CoCardRemoteRpcService::Create(callers);
        biz = services::CoBizJsonRpcService::Create(callers);
        consumes = std::make_unique<localdb::TLocalCardConsumeService>(pool.get());
        cardUsers = std::make_unique<localdb::TLocalCardUserService>(pool.get());
    }

    //! Card type 1, enabled, with the minimum it must keep; permanent unless told; taking
    //! deposits when told.
    //! The till's tenders, each taking card deposits.
    void PutTenders(std::initializer_list<const char *> names)
    {
        auto tenders = std::make_unique<model::TPosPaymentTypeParamArray>();
        for (const char *name : names) {
            model::TPosPaymentTypeParam *tender = tenders->Add();
            tender->PaymentTypeName = name;
            tender->POSPaymentType = true;
            tender->POSCardPaymentType = true;
        }
        PutList(params::cachekey::PosPaymentTypeParams, std::move(tenders));
    }
    void PutCardType(double consumeLimit, bool permanent, bool supportDeposit = false)
    {
        auto types = std::make_unique<model::TCardTypeArray>();
        model::TCardType *type = types->Add();
        type->CardTypeCode = 1;
        type->CardTypeName = "金卡";
        type->CardTypeEnabled = true;
        type->DefaultPermanent = permanent;
        type->ConsumeLimit = consumeLimit;
        type->SupportDeposit = supportDeposit;
        PutList(params::cachekey::CardTypes, std::move(types));
    }

    //! A magnetic card the member centre knows: printed "6200000" + num (ten characters for
    //! three-digit numbers), balance and present balance, used `count` times.
    std::unique_ptr<model::TCardUser> MakeCard(int num, double balance, double present = 0, int count = 7)
    {
        auto made = std::make_unique<model::TCardUser>();
        model::TCardUser &card = *made;
        card.SystemBookCode = "1001";
        card.CardUserNum = num;
        card.CardUserPrintedNum = "6200000" + std::to_string(num);
        card.CardUserPhysicalNum = "PH" + std::to_string(num);
        card.CardUserCardType = 1;
        card.CardUserCustName = "李四";
        card.CardUserPhone = "13900001111";
        card.CardUserStorage = cards::kMediumMagnetic;
        card.CardUserConsumeCount = count;
        card.SetCardUserState(model::MakeState(3, "初始化|启用"));
        model::TCardBalance *b = card.GetCardBalance();
        b->CardUserNum = num;
        b->CardBalanceMoney = balance;
        b->CardBalancePresentMoney = present;
        b->CardBalanceTotalDeposit = balance;
        return made;
    }
    void ServeCard(std::unique_ptr<model::TCardUser> card)
    {
        nlohmann::json served = nlohmann::json::parse(services::json::TCardUserJson::ToJson(*card, true).dump());
        // the till never sends the present balance; the centre answers it
        served["cardBalance"]["cardBalancePresentMoney"] = card->GetCardBalance()->CardBalancePresentMoney;
        Tenant().AddRecords("cardUsers", nlohmann::json::array({served}));
    }

    //! A settled order of the open shift with one item line per amount and one "储值卡" line per
    //! card line (card user number, amount, medium), stored through the order service.
    std::unique_ptr<model::TPosOrder> Settled(const std::vector<double> &itemMoney,
                                              const std::vector<std::tuple<int, double, std::string>> &cardLines)
    {
        std::vector<std::pair<int, double>> lines;
        for (double money : itemMoney)
            lines.emplace_back(100, money);
        auto order = MakeOrder(lines);
        for (const auto &[num, money, medium] : cardLines) {
            model::TPayment &p = Pay(*order, cards::kStoredValueCard, money);
            p.PaymentCustNum = num;
            p.PaymentBillNo = "6200000" + std::to_string(num);
            p.PaymentAcctNO = medium;
            p.PaymentBalance = money;
            p.PaymentPaid = 0;
        }
        auto stored = orders.DoPayment(order.get());
        return orders.Read(stored->OrderNo);
    }
    static model::TPayment &Line(model::TPosOrder &order, int index = 0)
    {
        int seen = 0;
        model::TPaymentArray &payments = *order.GetPaymentArray();
        for (int i = 0; i < payments.Count(); ++i)
            if (payments[i]->PaymentPayBy == cards::kStoredValueCard && seen++ == index)
                return *payments[i];
        throw std::runtime_error("no card line");
    }
    //! The line as the database holds it now.
    std::unique_ptr<model::TPayment> StoredLine(const std::string &orderNo, int index = 0)
    {
        auto order = orders.Read(orderNo);
        return model::CloneOf(Line(*order, index));
    }

    cards::CardDebitParts Parts()
    {
        cards::CardDebitParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Orders = &orders;
        parts.Consumes = consumes.get();
        parts.CardUsers = cardUsers.get();
        parts.Member = member.get();
        parts.CardRemote = remote.get();
        parts.Biz = biz.get();
        parts.ReadCardUser = [this](int num) { return remote->ReadCardV2("1001", num); };
        parts.ReadMemberByCardUserNum = [](int) { return std::unique_ptr<model::TCustomerDTO>(); };
        parts.ReadMemberById = [](const std::string &) { return std::unique_ptr<model::TCustomerDTO>(); };
        parts.NewUuid = [this] { return "uuid-" + std::to_string(++uuids); };
        parts.DrawLuckyCustomer = [](model::TCardConsume &) {};
        parts.Journal = &debitJournal;
        return parts;
    }

    //! The order debits' parts over the till's orders and this centre, the debits by `debitor`.
    cards::OrderDebitParts OrderDebitPartsOf(cards::ICardDebitor &debitor, core::IPrompt &cashier)
    {
        cards::OrderDebitParts parts;
        parts.Prompt = &cashier;
        parts.Debitor = &debitor;
        parts.Orders = &orders;
        parts.CardRemote = remote.get();
        parts.Clock = clock.get();
        return parts;
    }

    fakecenter::TenantState &Tenant() { return server.Tenant("1001"); }
    fakecenter::PeerLedger &Ledger() { return Tenant().Ledger(fakecenter::cards::kCardLedger); }
    //! The login's one resolve over `loginJournal`; when `tells`, its one message names the operation's
    //! `number` and `amount`.
    void LoginTelling(const params::TMoneyJournal &loginJournal, bool tells, const std::string &number,
                      const std::string &amount)
    {
        if (tells)
            prompt.Expect(testsupport::PromptKind::LongMessage);
        params::ResolveAllMoneyRoads(loginJournal, &prompt);
        EXPECT_TRUE(prompt.AllAnswered());
        if (!tells)
            return;
        const auto told = prompt.Texts(testsupport::PromptKind::LongMessage);
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.back().find(number), std::string::npos) << told.back();
        EXPECT_NE(told.back().find(amount), std::string::npos) << told.back();
    }
    //! The card journal's resolvers' services over this centre and the till's deposits, with the
    //! read-back of a payment through `peer` (any other peer: cannot tell).
    params::TCardOpServices CardOpsReadingBack(const std::string &peer, params::TPaymentReadBack readBack)
    {
        params::TCardOpServices ops;
        ops.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        ops.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        ops.ReadBackPayment = [peer, readBack = std::move(readBack)](params::TMoneyEntry &entry, std::string &why) {
            return entry.Peer == peer ? readBack(entry, why) : services::EHeld::CannotTell;
        };
        return ops;
    }
    std::size_t Calls(const std::string &method) { return server.JournalOf(method).size(); }
    //! A fault for the next call of the method.
    void Fail(const std::string &method, const std::string &text, bool booked, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            fakecenter::TenantFault fault;
            fault.What = fakecenter::TenantFault::Kind::ErrorWithCode;
            fault.Code = 500;
            fault.Message = text;
            fault.AfterEffect = booked;
            server.PlanFault(method, fault);
        }
    }

    //! The next `times` calls of the method faulted by `kind`; `booked`: each is carried out
    //! first (only its reply replaced).
    void Plan(const std::string &method, fakecenter::TenantFault::Kind kind, bool booked, int times = 1)
    {
        PlanFaults(server, method, kind, booked, times);
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::shared_ptr<services::TJsonRpcIdentity> identity;
    DebitCallers callers;
    std::unique_ptr<services::rpc::IMemberRpcService> member;
    std::unique_ptr<services::rpc::ICardRemoteRpcService> remote;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    std::unique_ptr<localdb::TLocalCardConsumeService> consumes;
    std::unique_ptr<localdb::TLocalCardUserService> cardUsers;
    testsupport::RecordingSleeper sleeper;
    cards::CardDebitJournal debitJournal{dir.Path()};
    int uuids = 0;
};

} // namespace cardstest
