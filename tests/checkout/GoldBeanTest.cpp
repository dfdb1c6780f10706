// Gold beans at the partner platform's client and after the commit, against the tenant
// server's "giftclient" ledger: a sale with an unpaid "金豆" tender has its beans taken once
// and the bill number stored, also when the history settles it after its online payment;
// a refusal leaves the sale stored and tells the cashier.
#include "CheckoutFixture.h"
#include "OkPrompt.h"
#include "OnlinePayFixture.h"
#include "RecordedAppeal.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/history/SettleAbnormal.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/runtime/CloneOf.h"
#include "checkout/session/CheckoutSession.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/members/GoldBeans.h"
#include "params/money/MoneyJournal.h"
#include "services/rpc/GiftRpcService.h"
#include "shell/wiring/MemberPointsWiring.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using params::testing::OnlinePayTill;
using services::rpc::IGiftRpcService;

// Drives gold bean payments from a sale's tender to the fake platform's ledger and back into the
// stored order. BeanSale builds an order with an unpaid bean tender, Settle commits it and runs
// the registered slot, and StoredBeans reads back what the database then holds. Tests that settle
// must register the gold bean services first, because the fixture only prepares the server and the
// callers. The services and the tests' own money journal share the folder dir.Path(), which is how
// a test sees the payments left open.
class GoldBeanTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "张三";
        // This code comes back as user_code in the pay request the client test expects.
        user->AppUserCode = "c1";
        state.User = user;
    }

    GoldBeanTest()
        : server(center)
    {
        server.Tenant("4021");
        services::testing::StartServing(center);
        // The port is read after serving has started, so the till gets the one the centre listens
        // on.
        till.PointAt(center.Port());
        till.callers.Callers[services::TJsonCallerKind::Channel] = &till.centre;
    }
    // The resolver is kept by kind outside the fixture, while the gift factory the tests register
    // captures this. Taking it out here keeps a later test from reaching a fixture that is gone.
    ~GoldBeanTest() override { params::UnregisterMoneyResolver(params::kGoldBeanPayJournalKind); }

    // Builds a new client at each call and gives it to the caller; they all share till.callers.
    std::unique_ptr<IGiftRpcService> Gift() { return services::rpc::CoGiftRpcService::Create(till.callers); }
    fakecenter::PeerLedger &Ledger() { return server.Tenant("4021").Ledger("giftclient"); }

    //! A sale of 30: 5.00 in gold beans (500 beans of buyer "JD-BUYER-1", not taken yet), the
    //! rest in cash.
    std::unique_ptr<model::TPosOrder> BeanSale()
    {
        auto order = MakeOrder({{100, 30}});
        model::TPayment &beans = Pay(*order, "金豆", 5);
        beans.PaymentAcctNO = "JD-BUYER-1";
        beans.PaymentPoint = 500;
        // A balance equal to the tender's 5.00 means the beans are still to be taken; once they
        // are, the tests expect 0.
        beans.PaymentBalance = 5;
        Pay(*order, "现金", 25);
        // Totals are worked out last, when the item and both tenders (5 + 25 = 30) are in the
        // order.
        calc::RecalcPosOrder(*order, true, 0);
        return order;
    }

    const model::TPayment *StoredBeans(const std::string &orderNo)
    {
        // The order is read again from the database, so the checks see what was stored and not
        // what the session holds. The pointer returned belongs to this member: the next call
        // replaces the order and leaves an earlier pointer dangling. It is null when the order,
        // its payments or a bean tender is absent.
        stored = orders.Read(orderNo);
        if (!stored || !stored->PeekPaymentArray())
            return nullptr;
        for (int i = 0; i < stored->PeekPaymentArray()->Count(); ++i)
            if ((*stored->PeekPaymentArray())[i]->PaymentPayBy == "金豆")
                return (*stored->PeekPaymentArray())[i];
        return nullptr;
    }

    // The server is built from the centre, so the centre must stay declared before it.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    OnlinePayTill till;
    std::unique_ptr<model::TPosOrder> stored;
};

TEST_F(GoldBeanTest, TheClientPaysRefundsAndPreChecksWithThePlatformsAnswers)
{
    auto gift = Gift();
    model::TPosOrder order;
    order.OrderNo = "P2001";
    order.ShiftTableBizDay = "20240301";

    std::string bill;
    // The spaces around the buyer are deliberate: the request checked below must carry the account
    // without them.
    params::PayByJinDou(*gift, order, " JD-BUYER-1 ", bill, 500);
    EXPECT_EQ(bill, "JD1");
    const auto paid = Ledger().Find("payment", "P2001");
    ASSERT_TRUE(paid);
    // The ledger counts in hundredths: 500 beans give 500 x 100 = 50000. It is the bean count that
    // is booked, not the 5.00 they are worth in a sale.
    EXPECT_EQ(paid->Fen, 50000);
    const nlohmann::json sent = {{"pay_integral", 500.0},
                                 {"buyer_id", "JD-BUYER-1"},
                                 {"shop_name", params::Session().BranchName()},
                                 {"shop_code", params::Session().BranchNum()},
                                 {"user_code", "c1"},
                                 {"shift_table_biz_day", "20240301"},
                                 {"order_id", "P2001"}};
    // Comparing the dumped text also fixes the number's type: 500.0 prints with its decimal, where
    // an integer 500 would still compare equal as JSON. The keys are sorted by the library, so
    // their order in the list above doesn't matter.
    EXPECT_EQ(paid->Request.dump(), sent.dump());
    // The book code travels as the first positional parameter, outside the object compared above.
    EXPECT_EQ(server.JournalOf("payJinDou").at(0).Params.at(0), params::Session().BookCode());

    model::TPosOrder refund;
    refund.OrderNo = "R2001";
    std::string returned;
    params::RefundJinDou(*gift, refund, "JD-BUYER-1 ", "P2001", returned, 500);
    EXPECT_EQ(returned, "JR2");
    const auto booked = Ledger().Find("refund", "R2001");
    ASSERT_TRUE(booked);
    // The refund is booked under its own number, R2001, and the parent ties it to the payment it
    // gives back.
    EXPECT_EQ(booked->Parent, "P2001");
    EXPECT_EQ(booked->Request.at("shop_code"), params::Session().BranchNum()) << "an integer";
    EXPECT_EQ(booked->Request.at("buyer_id"), "JD-BUYER-1") << "trimmed";

    auto may = params::QueryVqdQualifications(*gift, order, "C-1", 12.5);
    ASSERT_TRUE(may);
    EXPECT_TRUE(may->DeductionAble);
    EXPECT_DOUBLE_EQ(may->DeductionMoney, 12.5);
    // Compared as raw text, which fixes the order of the keys as sent: the business day stands
    // before the money, unlike in a sorted dump.
    EXPECT_EQ(server.JournalOf("qualifications").at(0).ParamsText,
              "[\"" + params::Session().BookCode() + R"(",{"customer_id":"C-1","shift_biz_day":"20240301","money":12.5}])");

    // refusals: the platform's code and message, "error" left in the reference
    server.Tenant("4021").SetDataSet("qualifications", {{"code", 1}, {"message", "不可抵扣"}, {"success", false}});
    // A refused qualification comes back as null, whereas the pay and refund calls below raise an
    // exception.
    EXPECT_EQ(params::QueryVqdQualifications(*gift, order, "C-1", 12.5), nullptr);
    // One answer serves both payment and refund, so the two cases differ just in the client's own
    // wording.
    server.Tenant("4021").SetDataSet("jinDouAnswer", {{"code", 3}, {"message", "x"}});
    struct Case
    {
        const char *name;
        std::function<void(std::string &)> run;
        const char *text;
    };
    const std::vector<Case> cases = {
        {"pay", [&](std::string &out) { params::PayByJinDou(*gift, order, "JD-BUYER-1", out, 1); }, "金豆消费失败3: x"},
        {"refund", [&](std::string &out) { params::RefundJinDou(*gift, refund, "JD-BUYER-1", "P2001", out, 1); },
         "金豆退款失败3: x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value the client never writes, so the check after the call proves that the
        // failure replaced it.
        std::string out = "before";
        try {
            c.run(out);
            ADD_FAILURE() << "no failure raised";
        } catch (const std::exception &e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        EXPECT_EQ(out, "error");
    }
    // The one payment and the one refund from the successful calls; the refused ones added
    // nothing.
    EXPECT_EQ(Ledger().Entries().size(), 2u);
    EXPECT_NE(LogText().find("发起金豆支付："), std::string::npos);
    EXPECT_NE(LogText().find("金豆退款失败:x"), std::string::npos);
}

TEST_F(GoldBeanTest, AnUnpaidGoldBeanTenderIsTakenOnceAfterTheCommitAndARefusalLeavesTheSale)
{
    auto order = BeanSale();
    // Asked before the registration: the missing service is named. The same order gives an empty
    // name once the slot exists.
    EXPECT_EQ(services.MissingServiceFor(*order), "金豆支付") << "beans are never stored as paid without the slot";
    shell::RegisterGoldBeanServices(services, [this] { return Gift(); }, dir.Path());
    EXPECT_EQ(services.MissingServiceFor(*order), "");
    // Running the slot blindly a second time could take the beans twice, so it must not be marked
    // repeatable.
    EXPECT_FALSE(services.Find(checkout::service::PayJdBeans)->Repeatable);

    checkout::CheckoutSession session(std::move(order));
    ASSERT_EQ(Settle(session), checkout::SettleOutcome::Settled);
    // The order was moved into the session, so its number has to be read from there, after the
    // settlement.
    const std::string orderNo = session.Order().OrderNo;
    ASSERT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(Ledger().Find("payment", orderNo)->Fen, 50000);
    const model::TPayment *beans = StoredBeans(orderNo);
    ASSERT_NE(beans, nullptr);
    EXPECT_EQ(beans->PaymentBillNo, "JD1");
    EXPECT_NEAR(beans->PaymentBalance, 0, 1e-9);

    // the platform refuses: the sale stands, the cashier reads why, nothing is booked
    server.Tenant("4021").SetDataSet("jinDouAnswer", {{"code", 3}, {"message", "金豆余额不足"}});
    // The text has two layers: the slot's own prefix, then the client's message with the
    // platform's code 3 and its reason.
    prompt.ExpectMessage("金豆支付失败：金豆消费失败3: 金豆余额不足");
    checkout::CheckoutSession refused(BeanSale());
    EXPECT_EQ(Settle(refused), checkout::SettleOutcome::SettledWithWarning);
    EXPECT_TRUE(prompt.AllAnswered());
    // Both sales are stored, the refused one too, because the beans are asked for after the
    // commit.
    EXPECT_EQ(Orders(), 2);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    const model::TPayment *unpaid = StoredBeans(refused.Order().OrderNo);
    ASSERT_NE(unpaid, nullptr);
    EXPECT_NEAR(unpaid->PaymentBalance, 5, 1e-9) << "still to take";
}

TEST_F(GoldBeanTest, ATenderTypedWithItsMoneyOnlyIsRefusedBeforeTheyAreAsked)
{
    // a payment type named "金豆" taken by the other-tender keys: money, but no buyer and no beans
    shell::RegisterGoldBeanServices(services, [this] { return Gift(); }, dir.Path());
    const params::TMoneyJournal journal(dir.Path());
    // Either part missing is enough: no buyer and no beans, a blank buyer with 500 beans, or a
    // buyer with 0 beans. The single space shows that a blank account counts as none.
    for (const auto &[buyer, beans] : std::vector<std::pair<std::string, double>>{{"", 0}, {" ", 500}, {"JD-BUYER-1", 0}}) {
        SCOPED_TRACE("buyer [" + buyer + "] beans " + std::to_string(beans));
        auto order = BeanSale();
        for (int i = 0; i < order->PeekPaymentArray()->Count(); ++i)
            if ((*order->PeekPaymentArray())[i]->PaymentPayBy == "金豆") {
                (*order->PeekPaymentArray())[i]->PaymentAcctNO = buyer;
                (*order->PeekPaymentArray())[i]->PaymentPoint = beans;
            }
        prompt.ExpectMessage("金豆支付失败：未录入金豆买家账号或金豆数量");
        checkout::CheckoutSession session(std::move(order));
        EXPECT_EQ(Settle(session), checkout::SettleOutcome::SettledWithWarning);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(server.JournalOf("payJinDou").empty()) << "nothing asked of the platform";
        // The refusal comes before a journal entry is left, so no later login has a payment to ask
        // about.
        EXPECT_TRUE(journal.FilesOf(params::kGoldBeanPayJournalKind).empty()) << "nothing left open";
        const model::TPayment *unpaid = StoredBeans(session.Order().OrderNo);
        ASSERT_NE(unpaid, nullptr);
        EXPECT_NEAR(unpaid->PaymentBalance, 5, 1e-9) << "still to take";
    }
}

TEST_F(GoldBeanTest, TheHistoryTakesTheBeansOfASaleItSettlesOnce)
{
    localdb::RegisterLocalDbServices();
    shell::RegisterGoldBeanServices(services, [this] { return Gift(); }, dir.Path());
    // stored voided without payments; the beans and 25.00 online went to payment
    auto voided = BeanSale();
    // The stored order keeps no tender, so the beans settled later have to come from the snapshot
    // written below.
    voided->GetPaymentArray()->Clear();
    voided->SetOrderState(model::CopyState(model::PosOrderStateCancelled()));
    const std::string no = orders.SaveOrUpdate(voided.get())->OrderNo;
    auto sent = BeanSale();
    // The snapshot must carry the stored order's number, since the history finds it by that
    // number.
    sent->OrderNo = no;
    (*sent->GetPaymentArray()->GetItems(1)).PaymentPayBy = "微信支付";
    checkout::OrderSnapshotStore snapshots{dir.Path()};
    std::string error;
    ASSERT_TRUE(snapshots.Write(no, *sent, error)) << error;
    model::TPaymentArray temps;
    // The array needs a copy of its own, because sent still owns the original online tender.
    temps.Add(model::CloneOf(*(*sent->GetPaymentArray())[1]));
    (*temps.GetItems(0)).OrderNo = no;
    orders.SaveTempPayment(&temps, no);

    RecordedAppeal appeal;
    // The 25 equals the online tender alone; the other 5 of the 30 are the beans, taken during the
    // settlement.
    appeal.Pays(no, 25);
    const auto press = [&] {
        checkout::SettleAbnormalParts parts{prompt,  orders,   snapshots, appeal,  registry,
                                            devices, receipts, services,  journal};
        // The parts are moved into the settlement, so they are built anew at each press.
        checkout::SettleAbnormal settle(std::move(parts));
        // The order is read afresh, so a second press sees the state the first one stored. The
        // temporary lives until Paid returns, which is as long as the raw pointer is needed.
        return settle.Paid(orders.Read(no).get(), false);
    };
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(press());
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(Ledger().Find("payment", no)->Fen, 50000);
    const model::TPayment *beans = StoredBeans(no);
    ASSERT_NE(beans, nullptr);
    EXPECT_FALSE(beans->PaymentBillNo.empty());
    EXPECT_NEAR(beans->PaymentBalance, 0, 1e-9);

    // settled: a second press is refused before anything reaches the platform
    EXPECT_FALSE(press());
    EXPECT_EQ(Ledger().Count("payment"), 1u);
}

} // namespace
} // namespace checkouttest

namespace checkouttest {
namespace {

//! The platform answers no read-back of a payment: one whose reply was lost after it took the
//! beans, or before, stays open under the order's number. The cashier is told that number and the
//! amount, the order's next settlement sends nothing, and every login names it as one a person
//! checks at the platform; the till never sends it again by itself. One the platform answered
//! before the till stopped is stored paid by the login.
TEST_F(GoldBeanTest, APaymentWhoseReplyIsLostStaysOpenForAPersonAndIsNeverSentAgain)
{
    using K = fakecenter::TenantFault::Kind;
    shell::RegisterGoldBeanServices(services, [this] { return Gift(); }, dir.Path());
    const params::TMoneyJournal journal(dir.Path());
    for (const bool took : {true, false}) {
        SCOPED_TRACE(took ? "the platform took the beans" : "the request never arrived");
        // The server keeps its journal and ledger across both rounds, so the later checks count
        // from these starting values.
        const std::size_t sent = server.JournalOf("payJinDou").size();
        const std::size_t booked = Ledger().Count("payment");
        // With took the fault strikes after the beans are booked and the reply is dropped; without
        // it the 502 comes back and nothing is booked. The till can't tell the two apart and must
        // treat them alike.
        fakecenter::TenantFault lost{took ? K::DropBeforeReply : K::Http502};
        lost.AfterEffect = took;
        server.PlanFault("payJinDou", lost);
        checkout::CheckoutSession session(BeanSale());
        // The text isn't fixed here, because the order number in it is known only after the
        // settlement.
        prompt.Expect(testsupport::PromptKind::Message);
        EXPECT_EQ(Settle(session), checkout::SettleOutcome::SettledWithWarning);
        const std::string orderNo = session.Order().OrderNo;
        // The amount is the tender's money, 5.00, not its 500 beans.
        const std::string number = "单号[" + orderNo + "]金额[5.00]";
        EXPECT_NE(prompt.Shown().back().text.find("金豆支付" + number + "结果未知"), std::string::npos)
            << prompt.Shown().back().text;
        // With the fault gone a new send would succeed, so an unchanged journal below proves that
        // the till held back.
        server.ClearFaults();

        // the order settled again (its history): nothing goes out while the payment is open
        auto again = orders.Read(orderNo);
        // The slot is run directly on the order as stored, whose balance of 5 still asks for
        // beans.
        checkout::AfterCommitCall repeat{*again, nullptr, prompt};
        EXPECT_EQ(services.Find(checkout::service::PayJdBeans)->Run(repeat).Outcome, checkout::SlotOutcome::Failed);
        // Two logins show that telling the cashier doesn't close the entry: the second names it
        // again.
        for (int login = 0; login < 2; ++login) {
            OkPrompt cashier;
            params::ResolveAllMoneyRoads(journal, &cashier);
            ASSERT_FALSE(cashier.Shown().empty());
            const std::string text = cashier.Shown().back();
            EXPECT_NE(text.find("[金豆支付]" + number), std::string::npos) << text;
            EXPECT_NE(text.find("（系统无法自动核实，请核实后处理）"), std::string::npos) << text;
        }
        // One send in total for the settlement, the repeated slot and both logins.
        EXPECT_EQ(server.JournalOf("payJinDou").size(), sent + 1) << "never sent again by itself";
        EXPECT_EQ(Ledger().Count("payment"), booked + (took ? 1u : 0u));
        EXPECT_NEAR(StoredBeans(orderNo)->PaymentBalance, 5, 1e-9) << "not stored as paid unchecked";
        for (const auto &file : journal.FilesOf(params::kGoldBeanPayJournalKind))
            std::filesystem::remove(file); // checked by a person: the next sale starts clean
    }

    // the platform answered its bill and the till stopped before the tender was stored: the sale
    // is stored with its beans still to take (here by a refusal), the bill taken under its number
    server.Tenant("4021").SetDataSet("jinDouAnswer", {{"code", 3}, {"message", "金豆余额不足"}});
    prompt.Expect(testsupport::PromptKind::Message);
    checkout::CheckoutSession unpaid(BeanSale());
    EXPECT_EQ(Settle(unpaid), checkout::SettleOutcome::SettledWithWarning);
    // A null answer takes the refusal away, so the direct payment below gets a bill.
    server.Tenant("4021").SetDataSet("jinDouAnswer", nullptr);
    const std::string orderNo = unpaid.Order().OrderNo;
    EXPECT_TRUE(journal.FilesOf(params::kGoldBeanPayJournalKind).empty()) << "a refusal leaves nothing open";
    // This local hides the fixture's member of the same name, so the beans pointer taken from it
    // survives the later StoredBeans calls.
    auto stored = orders.Read(orderNo);
    model::TPayment *beans = nullptr;
    for (int i = 0; i < stored->GetPaymentArray()->Count(); ++i)
        if (stored->GetPaymentArray()->GetItems(i)->PaymentPayBy == "金豆")
            beans = stored->GetPaymentArray()->GetItems(i);
    ASSERT_NE(beans, nullptr);
    std::string bill;
    // The client is called past the slot, so the platform books the beans while the stored tender
    // keeps its balance of 5.
    params::PayByJinDou(*Gift(), *stored, beans->PaymentAcctNO, bill, beans->PaymentPoint);
    params::TMoneyEntry entry;
    entry.Kind = params::kGoldBeanPayJournalKind;
    entry.DocumentNum = orderNo;
    // Done together with the bill number is what lets the login finish the tender from the
    // journal, without asking the platform.
    entry.Stage = params::TMoneyStage::Done;
    entry.PaymentRef = bill;
    entry.Amount = 5;
    // The entry gets its own copy of the tender as it was before the payment.
    entry.Records.push_back(model::CloneOf(*beans));
    journal.Write(entry);
    OkPrompt cashier;
    params::ResolveAllMoneyRoads(journal, &cashier);
    // The finished entry is removed, and the stored tender now has the bill and a balance of 0.
    EXPECT_TRUE(journal.FilesOf(params::kGoldBeanPayJournalKind).empty());
    EXPECT_EQ(StoredBeans(orderNo)->PaymentBillNo, bill);
    EXPECT_NEAR(StoredBeans(orderNo)->PaymentBalance, 0, 1e-9);
}

} // namespace
} // namespace checkouttest
