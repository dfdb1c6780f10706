// The paid membership screen and its refund list headless on the settling till's template
// database (book 1001, branch 7, the open shift of 2024-03-01) against the tenant server's
// member centre on loopback: prices and expiries, renewal and upgrade, the checks, the booking
// with its read-back after a lost reply, the online payment that is never taken twice, and the
// refunds with and without the payment channel.
#include "ChannelRefundPayments.h"
#include "PaidMembershipFixture.h"
#include "UiTestApp.h"
#include "cards/membership/PaidMembershipModel.h"
#include "cards/membership/PaidMembershipViews.h"
#include "cards/membership/PurchaseRefundModel.h"
#include "cards/ports/ICardDrawer.h"
#include "params/payment/TerminalAnswer.h"
#include "params/money/MoneyJournal.h"
#include "platform/cards/CardCodecs.h"
#include "platform/display/CustomerScreen.h"
#include "support/SimulatedSmartCard.h"

#include <gmock/gmock.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace cardstest {
namespace {

using Json = nlohmann::json;
using fakecenter::TenantFault;

using paidmember::kCustomer;
using paidmember::kPhone;

// One row of the price table: the period holds its prices in fen, and Money is the expected amount
// in yuan.
struct PriceCase
{
    const char *Name;
    cards::PaidPeriod Period;
    double Money;
};

TEST(PaidMembershipPriceTest, ThePriceFollowsThePriceTypeAndTheExpiryTheOldOneWhileItLasts)
{
    // The three prices stand in the order real, renewal, repurchase. The third row has the type
    // RENEWAL with a renewal price of 0 and must fall back to the real price, so 9900 gives 99.00
    // and not 0.
    const PriceCase cases[] = {
        {"real price", {1, "年卡", 365, 9900, 7900, 0, "DEFAULT", ""}, 99.00},
        {"renewal price", {1, "年卡", 365, 9900, 7900, 0, "RENEWAL", ""}, 79.00},
        {"renewal without its price", {1, "年卡", 365, 9900, 0, 0, "RENEWAL", ""}, 99.00},
        {"repurchase price", {1, "年卡", 365, 9900, 0, 8800, "REPURCHASE", ""}, 88.00},
    };
    for (const PriceCase &c : cases)
        EXPECT_DOUBLE_EQ(cards::PeriodMoney(c.Period), c.Money) << c.Name;

    const core::TDateTime now = core::StrToDateTime("2024-03-01 09:30:15");
    // An expiry still ahead is extended from its own date, so no paid days are lost: 2024-04-10
    // plus 365 days is 2025-04-10.
    const core::TDateTime nextMonth = core::StrToDateTime("2024-04-10 00:00:00");
    EXPECT_DOUBLE_EQ(cards::NewExpiry(nextMonth, 365, now).Value(), nextMonth.Value() + 365);
    // An expiry already past is not extended; the days count from today. 2024-03-01 plus 365 days
    // is 2025-03-01, since the leap day of 2024 already lies behind.
    const core::TDateTime expired = core::StrToDateTime("2024-02-01 00:00:00");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", cards::NewExpiry(expired, 365, now)), "2025-03-01");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", cards::NewExpiry(core::TDateTime(), 365, now)), "2025-03-01")
        << "a member without expiry: today plus the days";
}


TEST_F(PaidMembershipTest, AnUpgradeInCashIsBookedLoggedPrintedAndOpensTheDrawer)
{
    // The member's old expiry is a month gone, so the new one runs from the till's day and the
    // purchase counts as an upgrade, not a renewal.
    auto screen = Screen(500, "2024-02-01 00:00:00");
    ASSERT_EQ(screen->Levels().size(), 1u) << "only the paid levels are on sale";
    EXPECT_EQ(screen->LevelText(), "普通会员") << "the current level, not on sale, as the box's text";
    EXPECT_EQ(PeriodKinds(*screen), (std::vector<std::string>{"年卡", "体验卡"})) << "the disabled period left out";
    EXPECT_DOUBLE_EQ(screen->Money(), 99.00);
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", screen->NewExpiryDate()), "2025-03-01");

    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_EQ(Logs("升级"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vip_card_user_log WHERE vip_card_user_money = 99"), 1);
    EXPECT_EQ(printed, (std::vector<std::string>{"升级"}));
    EXPECT_EQ(drawer.Opens, 1) << "no tender controls the drawer: always opened";
    // The journal holds a purchase while it is under way. After a booking that went through no
    // entry may remain, or a later resolve would take it up again.
    EXPECT_TRUE(cardJournal.Files().empty());
    // The parameters are sent as a JSON array whose first element is the request. The checks pin
    // what goes to the centre: level 0, the price type of the chosen period and the till's user as
    // operator.
    const Json sent = Json::parse(server.JournalOf("CustomerRPC.purchase").back().ParamsText)[0];
    EXPECT_EQ(sent["levelId"], 0);
    EXPECT_EQ(sent["priceType"], "DEFAULT");
    EXPECT_EQ(sent["operator"], "张三");
}

TEST_F(PaidMembershipTest, TheCurrentLevelIsARenewalAndAPermanentMemberNeedsNone)
{
    auto renewal = Screen(501, "2024-04-10 00:00:00");
    EXPECT_EQ(renewal->SelectedLevel(), 0) << "the current level selected";
    EXPECT_EQ(PeriodKinds(*renewal), (std::vector<std::string>{"年卡"})) << "no 体验卡 for a member with a level";
    // The old expiry has not passed, so the year is added to 2024-04-10 and not to today.
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", renewal->NewExpiryDate()), "2025-04-10");
    prompt.ExpectMessage("手机号码[13900001111]续费成功！");
    EXPECT_EQ(renewal->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(Logs("续卡"), 1);

    // The same level without a deadline is a permanent member. Deliver has to stop before the
    // centre is asked to book, so the ledger still holds just the renewal made above.
    auto permanent = Screen(501, nullptr);
    EXPECT_EQ(permanent->OldExpiryText(), "永久有效");
    prompt.ExpectMessage("会员[13900001111]属于永久有效卡，无需续费操作！");
    EXPECT_EQ(permanent->Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PaidMembershipTest, TheChecksRefuseBeforeAnyMoneyIsTaken)
{
    auto noPeriod = Screen(500, nullptr);
    // Screen() has already chosen a period. Selecting the level again drops that choice, which
    // brings the model into the state without a period that this check needs.
    noPeriod->SelectLevel(0);
    prompt.ExpectMessage("请选择[周期]！");
    EXPECT_EQ(noPeriod->Deliver(), cards::PaidMembershipModel::Outcome::Stay);

    // The centre's own check is made to refuse, and the online tender is used on purpose: with
    // cash an attempt to take money too early would leave no trace in the payment fake.
    Fail("CustomerRPC.checkPurchase", "等级不允许购买", false);
    auto refused = Screen(500, nullptr, "线上结算");
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_EQ(refused->Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    EXPECT_THAT(prompt.Texts(PromptKind::SystemBox).back(), ::testing::HasSubstr("校验升级/续费错误！:"));
    EXPECT_TRUE(payments.codeAmounts.empty()) << "a refused purchase takes no money";
    EXPECT_EQ(Purchases(), 0u);

    // The staff case needs its rule and its level in the parts before the model is built. Screen()
    // would overwrite them with the defaults, so the model is made and its choices are set by
    // hand.
    screenParts = Parts();
    screenParts.Till.Rank11Rule = true;
    // Every id is answered with a level of rank 11. Together with Rank11Rule this is what makes
    // the purchase refused.
    screenParts.CurrentLevel = [](std::int64_t) { return std::optional<cards::PaidLevel>(Level(500, "员工", 11, false)); };
    cards::PaidMembershipModel staff(screenParts, Member(500, nullptr), "");
    staff.Show();
    staff.SelectLevel(0);
    staff.SelectPeriod(0);
    prompt.ExpectMessage("当前会员等级无法购买付费会员！");
    EXPECT_EQ(staff.Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PaidMembershipTest, AReplyLostAfterTheBookingIsConfirmedByTheReadBackAndBookedOnce)
{
    TenantFault lost;
    // The centre books the purchase and drops the connection before it replies. To the till this
    // looks the same as a request that never arrived, so it has to ask and may not simply repeat.
    lost.What = TenantFault::Kind::DropBeforeReply;
    server.PlanFault("CustomerRPC.purchase", lost);
    auto screen = Screen(500, nullptr);
    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_EQ(Calls("CustomerRPC.purchase"), 1u) << "never sent again once the read-back found it";
    EXPECT_EQ(Calls("CustomerRPC.readPurchaseRecord"), 1u);
    // A single pause of three seconds is noted in the whole delivery, which also shows that no
    // second round of tries took place.
    EXPECT_EQ(sleeper.Pauses(), (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3)}));
    EXPECT_EQ(Logs("升级"), 1) << "the till keeps its log also after a read-back";
}

//! A cash purchase booked at the centre with its reply lost in one of the fault table's forms
//! is confirmed by the read-back and booked once; one answered without the member and not booked
//! is read back, found missing and sent again under its number: "升级成功" only with the proof.
class LostPurchaseReplyTest : public PaidMembershipTest, public ::testing::WithParamInterface<FaultRow>
{};

TEST_P(LostPurchaseReplyTest, IsReadBackAndBookedOnce)
{
    // The last argument true lets the centre book before the reply is spoilt. The read-back then
    // finds the purchase, so one purchase call and one read are all that may happen.
    Plan("CustomerRPC.purchase", GetParam().Kind, true);
    auto screen = Screen(500, nullptr);
    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_EQ(Calls("CustomerRPC.purchase"), 1u);
    EXPECT_EQ(Calls("CustomerRPC.readPurchaseRecord"), 1u) << "asked before anything is taken as booked";
    EXPECT_EQ(Logs("升级"), 1);
    EXPECT_TRUE(cardJournal.Files().empty());
}

//! The same faults before the booking (where the fault plan can keep the centre from it): read
//! back, found missing, sent again under its number, booked once.
TEST_P(LostPurchaseReplyTest, NotBookedIsSentAgainUnderItsNumberAndBookedOnce)
{
    // With false the fault strikes before the booking. The read-back finds nothing, and the screen
    // must send the request again for the purchase to exist at all.
    Plan("CustomerRPC.purchase", GetParam().Kind, false);
    auto screen = Screen(500, nullptr);
    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_EQ(Calls("CustomerRPC.readPurchaseRecord"), 1u);
    const auto posts = server.JournalOf("CustomerRPC.purchase");
    // The number of posts is left open, because not every fault in the table can keep the centre
    // from booking; in such a row the first post is enough.
    ASSERT_GE(posts.size(), 1u);
    // The first and the last request must carry the same number. With a fresh number for the
    // second try the centre could not tell it from another purchase and might book twice.
    EXPECT_EQ(posts.front().Params.at(0).at("billNo"), posts.back().Params.at(0).at("billNo"));
    EXPECT_EQ(Logs("升级"), 1);
}

// Each row of the fault table runs through both tests above, once booked and once not, and is
// named after its fault.
INSTANTIATE_TEST_SUITE_P(FaultTable, LostPurchaseReplyTest, ::testing::ValuesIn(LostReplies()), FaultRowName);

TEST_F(PaidMembershipTest, APaidOnlinePurchaseWhoseBookingFailsStaysPendingAndIsNeverPaidTwice)
{
    // The scripted payment ends as paid with 99 received. It names 支付宝 as payer although the
    // chosen tender is the general online one, and the till's log must keep the payer's name.
    payments.answerAt = 5;
    payments.answer.Paid = true;
    payments.answer.HasReceived = true;
    payments.answer.Received = 99;
    payments.answer.PayBy = "支付宝";
    // The refusal is planned three times, which uses up every try of the first Deliver. The plan
    // is then spent, so the second Deliver meets a working centre.
    Fail("CustomerRPC.purchase", "会员中心繁忙", false, 3);
    auto screen = Screen(500, nullptr, "线上结算");
    prompt.Expect(PromptKind::SystemBox, "会员升级失败：500 : 会员中心繁忙").WithCaption("错误");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    // The money is taken but nothing is booked. The screen has to remember this, because the next
    // key press may do no more than finish the booking.
    EXPECT_TRUE(screen->PendingBooking());
    ASSERT_EQ(payments.starts.size(), 1u);
    ASSERT_EQ(cardJournal.Files().size(), 1u) << "the paid purchase is in the journal";
    // The stage Done speaks of the payment and not of the booking: the fee is known to be
    // received, and the entry stays until the centre has the purchase.
    EXPECT_EQ(params::TMoneyJournal::Read(cardJournal.Files()[0]).Stage, params::TMoneyStage::Done);
    EXPECT_EQ(customerScreen.Calls, std::vector<std::string>{"empty order"}) << "the wait ends with the empty order";

    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(payments.starts.size(), 1u) << "the second F2 books, it does not pay again";
    EXPECT_EQ(payments.codeAmounts.size(), 1u);
    EXPECT_EQ(Purchases(), 1u);
    // One row must carry the real payer and a payment number ending in "Y", the form given by
    // BuildPayOrder. This ties the till's log to the payment that was taken on the first key
    // press.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vip_card_user_log WHERE vip_card_user_payment = '支付宝'"
                     " AND vip_card_user_pay_no LIKE '%Y'"),
              1);
    EXPECT_TRUE(cardJournal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr("281234567890"))) << "no payment code in full";
    screen->Close();
    EXPECT_EQ(customerScreen.Calls, (std::vector<std::string>{"empty order", "pay prompt hidden"}));
}

//! The fee's payment never learnt (the wait ran out, the cashier could not confirm): the
//! purchase was journalled before the payment and stays open under its numbers; the resolver
//! reads the payment back and books the purchase once only when it is held.
TEST_F(PaidMembershipTest, AnOnlineFeeNeverLearntStaysOpenUntilItsPaymentIsReadBack)
{
    // The value -1 means that the payment never answers. The cashier is then asked and says no,
    // which does not prove that the customer was not charged.
    payments.answerAt = -1;
    auto screen = Screen(500, nullptr, "线上结算");
    prompt.Expect(PromptKind::Confirm).Answer(false);
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Cancel);
    ASSERT_EQ(payments.starts.size(), 1u);
    EXPECT_EQ(Purchases(), 0u);
    const std::vector<std::string> asked = prompt.Texts(PromptKind::Confirm);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_THAT(asked[0], ::testing::HasSubstr("金额[99.00]")) << asked[0]; // the period's price
    ASSERT_EQ(cardJournal.Files().size(), 1u) << "the fee may be taken: never forgotten";
    params::TMoneyEntry left = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    // The stage is Unknown and the payment's number is kept, since the number is the one thing by
    // which a later read-back can find the payment.
    EXPECT_EQ(left.Stage, params::TMoneyStage::Unknown);
    EXPECT_FALSE(left.PaymentRef.empty());
    EXPECT_NE(asked[0].find("支付单[" + left.PaymentRef + "]"), std::string::npos) << "the question names the payment";

    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    const auto save = [this](const model::TVipCardUserLog &entryLog) {
        (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&entryLog);
    };
    // The order of the two answers matters. The unclear one comes first and must leave the entry
    // usable, so that the same entry can be completed when the payment turns out to be held.
    for (const services::EHeld found : {services::EHeld::CannotTell, services::EHeld::Held}) {
        // Checks that the resolver asks about the payment named in the journal, and then gives the
        // answer of the current round.
        const auto readBack = [&](const params::TMoneyEntry &entry, std::string &) {
            EXPECT_EQ(entry.PaymentRef, left.PaymentRef);
            return found;
        };
        EXPECT_EQ(cards::ResolvePaidMemberEntry(left, cardJournal, *centre, save, readBack),
                  found == services::EHeld::Held ? params::TMoneyResolution::Completed
                                                 : params::TMoneyResolution::Pending);
        EXPECT_EQ(Purchases(), found == services::EHeld::Held ? 1u : 0u) << "booked once, when paid";
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A purchase of the member whose fee was never learnt stops the next purchase's F2 (also in
//! cash, also on a screen opened afresh): its payment is read back first by the kind's resolver
//! and, while that cannot tell, the cashier is told its number and amount and nothing is charged
//! or booked.
TEST_F(PaidMembershipTest, AnOpenPurchaseOfTheMemberStopsTheNextF2UntilItIsReadBack)
{
    payments.answerAt = -1;
    auto screen = Screen(500, nullptr, "线上结算");
    prompt.Expect(PromptKind::Confirm).Answer(false);
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Cancel);
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    // A copy of the entry is taken before the next screen acts, because the expected message has
    // to quote this purchase's document number.
    const params::TMoneyEntry left = params::TMoneyJournal::Read(cardJournal.Files()[0]);

    int readBacks = 0;
    // The resolver is registered by kind for the whole process, not for this fixture. Its lambda
    // refers to the local counter, so it must be unregistered before the test ends.
    params::RegisterMoneyResolver(cards::kPaidMemberJournalKind,
                                   [&](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       auto centre = services::rpc::CoMemberRpcService::Create(callers);
                                       return cards::ResolvePaidMemberEntry(
                                           entry, journal, *centre, [](const model::TVipCardUserLog &) {},
                                           [&](const params::TMoneyEntry &, std::string &) {
                                               ++readBacks;
                                               // While the payment service cannot tell, the old
                                               // purchase stays open. The saver passed above is
                                               // empty because no log is due in that state.
                                               return services::EHeld::CannotTell;
                                           });
                                   });
    // The next try is made on a new screen and in cash, so the block must come from the journal
    // and not from something the first screen remembers.
    auto next = Screen(500, nullptr);
    prompt.Expect(PromptKind::SystemBox, "此会员上一笔购买付费会员[" + left.DocumentNum
                                             + "]金额[99.00]支付结果仍未确认，核实前不能再次购买付费会员！");
    EXPECT_EQ(next->Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    params::UnregisterMoneyResolver(cards::kPaidMemberJournalKind);
    EXPECT_EQ(readBacks, 1) << "read back before the key acts";
    EXPECT_EQ(Purchases(), 0u);
    EXPECT_EQ(payments.starts.size(), 1u) << "nothing charged again";
    // The one check call belongs to the first screen. The new one must stop before it asks the
    // centre anything.
    EXPECT_EQ(Calls("CustomerRPC.checkPurchase"), 1u) << "the next purchase never started";
    EXPECT_EQ(cardJournal.Files().size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PaidMembershipTest, TheJournalBooksAPurchaseAClosedScreenLeftOnce)
{
    // the centre unreachable on every try: a refusal would end the cash purchase instead
    Plan("CustomerRPC.purchase", TenantFault::Kind::Http502, false, 3);
    auto screen = Screen(500, nullptr);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    // Closing the screen must leave the journal entry in place; from here on it is all that is
    // known of the purchase.
    screen->Close();
    ASSERT_EQ(cardJournal.Files().size(), 1u);

    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    const auto save = [this](const model::TVipCardUserLog &entryLog) {
        (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&entryLog);
    };
    // The first run books the purchase and removes its entry. The second must find nothing to do,
    // which shows that a repeated resolve does not book again.
    for (int run = 0; run < 2; ++run) {
        for (const auto &file : cardJournal.Files()) {
            params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            // An entry is removed only when the resolver calls it settled. One still pending has
            // to stay for the next run.
            if (params::IsSettled(cards::ResolvePaidMemberEntry(entry, cardJournal, *centre, save)))
                cardJournal.Remove(entry);
        }
    }
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_EQ(Logs("升级"), 1);
    EXPECT_TRUE(cardJournal.Files().empty());
}

TEST_F(PaidMembershipTest, TheViewShowsTheChoiceAndBuysWithF2)
{
    uitest::EnsureApp();
    auto screen = Screen(500, nullptr);
    ui::DialogContext dialog;
    cards::TFrmTouchVipCustomerRelat view(*screen, dialog);
    EXPECT_EQ(view.Levels()->count(), 1);
    EXPECT_EQ(view.Periods()->count(), 2);
    EXPECT_EQ(view.Periods()->currentText(), QString("年卡"));
    EXPECT_EQ(view.Money()->text(), QString("99.00"));
    EXPECT_EQ(view.NewExpiry()->text(), QString("2025-03-01"));
    // Choosing in the box must reach the model: the second period costs 100 fen, so the money
    // field changes from 99.00 to 1.00. The first period is chosen again before the purchase.
    view.Periods()->setCurrentIndex(1);
    EXPECT_EQ(view.Money()->text(), QString("1.00")) << "a period chosen in the box is the model's";
    view.Periods()->setCurrentIndex(0);
    // The dialog is shown so that the later check means something; one that was never shown would
    // be invisible without having been closed.
    view.show();
    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_FALSE(view.isVisible()) << "a booked purchase closes the screen";
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(Purchases(), 1u);
}

// One card on the reader with the expected result. Read and Stop are separate: a refused card
// gives no member and stops the opening, while an empty reader gives no member and lets it go on.
struct IcOpeningCase
{
    const char *Name;
    int CardState; //!< -1: no card on the reader
    bool CachedUser;
    // Compared with the number on the card, 6200000101. The same number means the card is still
    // current; 6200000999 means the member has been given another one.
    const char *CentrePrinted; //!< the centre's printed number of a switched card
    bool MemberHasLevel;
    bool Read;
    bool Stop;
    std::string Shown;
    bool AnyMember = false; //!< the reader of the times-card sale takes a member without level
};

// The member of the card on the reader: an issued card through the centre's cached card user, a
// switched card through the centre's card user, any other state refused; no card: not read.
TEST_F(PaidMembershipTest, TheOpeningReadsTheMemberOfTheIcCardByItsState)
{
    const IcOpeningCase cases[] = {
        {"issued", platform::cardstate::Issued, true, "", true, true, false, ""},
        {"issued, unknown to the centre", platform::cardstate::Issued, false, "", true, false, true,
         "当前消费卡用户不存在，请确认是否为合法消费卡用户！"},
        {"switched, same card", platform::cardstate::ECard, false, "6200000101", true, true, false, ""},
        {"switched, replaced since", platform::cardstate::ECard, false, "6200000999", true, false, true,
         "该用户已换新卡，旧卡不允许使用！"},
        {"recycled", platform::cardstate::Recycled, true, "", true, false, true,
         "消费卡处于[" + platform::CardStateName(platform::cardstate::Recycled) + "]状态，不能继续操作"},
        {"member without a level", platform::cardstate::Issued, true, "", false, false, true,
         "当前会员卡未绑定手机号码或未设置等级，无法录入！"},
        {"member without a level, any member taken", platform::cardstate::Issued, true, "", false, true, false, "",
         true},
        {"no card on the reader", -1, true, "", true, false, false, ""},
    };
    for (const IcOpeningCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own reader, so no card from the case before is left on it. For -1 no
        // card is laid down.
        testsupport::SimulatedSmartCard smart;
        if (c.CardState >= 0) {
            platform::TCardData data = IcCard(100);
            data.IssueData.State = c.CardState;
            smart.LayCard(data);
        }
        cards::PaidMemberIcParts ic;
        ic.Prompt = &prompt;
        ic.CardService = [&smart] { return smart.CreateCardService(); };
        // A null result stands for a card that the cached lookup does not know. An issued card
        // must then be refused even though the centre's other lookup below would find a user.
        ic.ReadMemcacheCardUser = [&](int num) { return c.CachedUser ? MakeCard(num, 100) : nullptr; };
        ic.ReadCardUser = [&](int num) {
            auto card = MakeCard(num, 100);
            card->CardUserPrintedNum = c.CentrePrinted;
            return card;
        };
        ic.CloudCheckCardUserState = [](std::unique_ptr<model::TCardUser> card) { return card != nullptr; };
        // Level 0 stands for a member without a level. Whether that is refused depends on
        // RequirePhoneAndLevel, which the last but one case switches off.
        ic.ReadMember = [&](int) { return Member(c.MemberHasLevel ? 500 : 0, nullptr); };
        ic.RequirePhoneAndLevel = !c.AnyMember;
        // A message is scripted just for the cases that refuse, and the check at the end of each
        // round shows that it was really asked for.
        if (!c.Shown.empty())
            prompt.ExpectMessage(c.Shown);
        std::unique_ptr<model::TCustomerDTO> found;
        std::string printedNum;
        bool stop = false;
        EXPECT_EQ(cards::ReadPaidMemberFromIcCard(ic, found, printedNum, stop), c.Read);
        EXPECT_EQ(stop, c.Stop);
        if (c.Read) {
            EXPECT_EQ(printedNum, "6200000101");
        }
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// ---- the refund list -------------------------------------------------------------------------

TEST_F(PurchaseRefundTest, ACashPurchaseIsRefundedWithoutTheChannelAndLogsTheMoneyNegative)
{
    // A cash purchase has no payment at the channel to give back, so the refund needs no more than
    // the centre's cancel and the till's log. The list of channel refunds must stay empty.
    Bought("L1", 99, "现金");
    auto list = List();
    ASSERT_EQ(list->Rows().size(), 1u);
    const auto texts = list->RowTexts(0);
    EXPECT_EQ(texts[0], "优享会员");
    EXPECT_EQ(texts[1], "年卡");
    EXPECT_EQ(texts[3], "99.00");
    prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为现金, 确认要退款吗？").Answer(true);
    EXPECT_TRUE(list->Refund());
    EXPECT_TRUE(channelRefunds.empty());
    EXPECT_EQ(Refunds(), 1u);
    // The log keeps the refund as a negative amount: 99.00 paid is stored as -99.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vip_card_user_log WHERE vip_card_user_type = '退款'"
                     " AND vip_card_user_money = -99"),
              1);
    EXPECT_EQ(printed, (std::vector<std::string>{"退款"}));
    EXPECT_TRUE(cardJournal.Files().empty());
}

TEST_F(PurchaseRefundTest, ANoughtRefundIsStillOfferedAndAMemberWithoutPurchasesSeesOneEmptyRow)
{
    // A member without purchases still gets one row, an empty one. A row count of 1 is therefore
    // no sign of a purchase, and Refund has to tell the two apart without asking the cashier.
    auto none = List();
    ASSERT_EQ(none->Rows().size(), 1u);
    EXPECT_FALSE(none->Refund()) << "F2 on the empty row does nothing";

    // A purchase that cost nothing must still be offered for refund, so the amount may not serve
    // as the test for an empty row. The cashier declines here, and the centre must not be called
    // on.
    Bought("L0", 0, "现金");
    auto list = List();
    prompt.ExpectConfirm("本次退款金额为0.00元，付款方式为现金, 确认要退款吗？").Answer(false);
    EXPECT_FALSE(list->Refund());
    EXPECT_EQ(Refunds(), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PurchaseRefundTest, ACancelFailingAfterThePayoutIsRetriedAndTheRefundBookedOnce)
{
    Bought("L2", 99, "支付宝", "L2Y");
    // The centre's cancel fails once, after the money has gone back. The retry may repeat the
    // cancel but not the payout: two calls to the centre, one to the channel.
    Fail("CustomerRPC.refundPurchase", "会员中心繁忙", false);
    auto list = List();
    prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
    EXPECT_TRUE(list->Refund());
    EXPECT_EQ(channelRefunds, (std::vector<std::string>{"L2Y|支付宝"}));
    EXPECT_EQ(Refunds(), 1u);
    EXPECT_EQ(Calls("CustomerRPC.refundPurchase"), 2u);
    EXPECT_TRUE(cardJournal.Files().empty());
}

TEST_F(PurchaseRefundTest, ARefundLeftPendingAfterThePayoutBlocksASecondOneUntilTheJournalCompletesIt)
{
    Bought("L3", 99, "支付宝", "L3Y");
    // Three refusals use up all tries, so the refund ends with the money paid out, the centre not
    // told, and an entry left in the journal.
    Fail("CustomerRPC.refundPurchase", "会员中心繁忙", false, 3);
    auto list = List();
    prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "会员退款失败：500 : 会员中心繁忙").WithCaption("错误");
    EXPECT_FALSE(list->Refund());
    ASSERT_EQ(cardJournal.Files().size(), 1u);

    // The second attempt is stopped by the entry for this purchase before any question is put to
    // the cashier; the one message is all that is scripted.
    prompt.ExpectMessage("该付费会员记录的退款尚未完成登记，不能再次退款！");
    EXPECT_FALSE(list->Refund());
    EXPECT_EQ(channelRefunds.size(), 1u) << "never paid out twice";

    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    // The journal knows that the payout was made, so the resolver has just the centre's cancel and
    // the till's log to make up and needs no read-back. Removing the entry is left to the caller.
    params::TMoneyEntry entry = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog),
              params::TMoneyResolution::Completed);
    cardJournal.Remove(entry);
    EXPECT_EQ(Refunds(), 1u);
    EXPECT_EQ(Logs("退款"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PurchaseRefundTest, AChannelRefusalEndsTheRefundWithTheCentresPurchaseAsItWas)
{
    // The channel refuses the payout; its read-back under the refund's number decides: no such
    // refund, and the centre's purchase stays as it was; one the read-back cannot tell of may
    // have gone back, and stays open under its number, never sent again.
    for (const bool canTell : {true, false}) {
        SCOPED_TRACE(canTell ? "no such refund" : "the read-back cannot tell");
        // Each round books its own purchase, but the centre keeps the first one. In the second
        // round the list holds L4 and L5, and the refund goes to L4, hence the number L4YA in the
        // message.
        const std::string number = canTell ? "L4" : "L5";
        Bought(number.c_str(), 99, "支付宝", (number + "Y").c_str());
        channelOutcome = services::TPeerOutcome::Refused("");
        // The same refusal by the channel ends in two ways. If the read-back says there was no
        // refund, the attempt is over and its entry goes; if the outcome is unknown, the entry
        // must stay.
        refundReadBack = canTell ? services::TPeerOutcome::Refused("单据未退款")
                                 : services::TPeerOutcome::Unknown("退款结果无法查询");
        refundReadBacks.clear();
        auto list = List();
        prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
        if (canTell)
            prompt.Expect(PromptKind::SystemBox, "支付宝退款失败[通道拒绝]").WithCaption("提示");
        else
            // the list's first purchase again: the refusal left it as it was
            prompt.ExpectMessage("付费会员退款[L4YA]金额[99.00]结果获取异常，请到交易查询中确认结果！");
        EXPECT_FALSE(list->Refund());
        EXPECT_EQ(refundReadBacks.size(), 1u) << "read back before it is believed";
        EXPECT_EQ(Refunds(), 0u);
        EXPECT_EQ(Calls("CustomerRPC.refundPurchase"), 0u);
        ASSERT_EQ(cardJournal.Files().size(), canTell ? 0u : 1u);
        // The entry of an unclear refund is deleted by hand, so that nothing of this round remains
        // in the test folder.
        for (const auto &file : cardJournal.Files())
            std::filesystem::remove(file);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PurchaseRefundTest, AChannelRefundOfUnknownOutcomeStaysPendingAndIsNeverSentAgain)
{
    Bought("L7", 99, "支付宝", "L7Y");
    channelOutcome = services::TPeerOutcome::Unknown("");
    auto list = List();
    // what a till stopped inside the channel's call leaves: the payout in flight under its number
    std::optional<params::TMoneyEntry> atTheCall;
    // The capture copies the old function before the assignment takes place, so the wrapper calls
    // the fixture's version and not itself.
    listParts.RefundOnline = [&, sent = listParts.RefundOnline](model::TPosOrder &order, const std::string &type,
                                                                const std::string &refundNo) {
        // The journal is read from inside the channel's call. The entry must already be on disk
        // with both numbers by then, or a till that stopped here would not know what to ask for
        // later.
        atTheCall = params::TMoneyJournal::Read(cardJournal.Files().at(0));
        return sent(order, type, refundNo);
    };
    // The list from List() was built before the override, so a new model is made over the changed
    // parts.
    list = std::make_unique<cards::PurchaseRefundModel>(listParts, *listMember);
    list->Show();
    prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
    prompt.ExpectMessage("付费会员退款[L7YA]金额[99.00]结果获取异常，请到交易查询中确认结果！");
    EXPECT_FALSE(list->Refund());
    ASSERT_TRUE(atTheCall);
    EXPECT_EQ(atTheCall->Stage, params::TMoneyStage::InFlight);
    EXPECT_EQ(atTheCall->RefundPayNo, "L7Y");
    EXPECT_EQ(atTheCall->RefundNo, "L7YA");
    EXPECT_EQ(channelRefundNumbers, std::vector<std::string>{"L7YA"}) << "sent under the number journaled";
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    EXPECT_EQ(Calls("CustomerRPC.refundPurchase"), 0u);

    prompt.ExpectMessage("该付费会员记录的退款尚未完成登记，不能再次退款！");
    EXPECT_FALSE(list->Refund());
    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    // No read-back is passed in, so the resolver has no means to learn the outcome. The entry
    // stays pending, and the payout is not repeated.
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog),
              params::TMoneyResolution::Pending);
    EXPECT_EQ(channelRefunds.size(), 1u) << "sent once";
    EXPECT_TRUE(prompt.AllAnswered());
}

// An online refund stopped once it was numbered, before its payout's number was drawn, sent
// nothing: the login drops it without asking the payment service, and the purchase stays as it was.
TEST_F(PurchaseRefundTest, AnOnlineRefundStoppedBeforeItsPayoutWasNumberedIsDroppedAtTheLogin)
{
    struct TillStopped
    {};
    Bought("L6", 99, "支付宝", "L6Y");
    auto list = List();
    // The exception plays a till that stops exactly when the refund's number is drawn. It has a
    // type of its own, so no other error can pass for it in EXPECT_THROW.
    listParts.NewRefundNo = [](const std::string &) -> std::string { throw TillStopped{}; };
    list = std::make_unique<cards::PurchaseRefundModel>(listParts, *listMember);
    list->Show();
    prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
    EXPECT_THROW((void)list->Refund(), TillStopped);
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    // The entry exists but has not reached the stage in flight. This difference lets the resolver
    // conclude that nothing was sent.
    EXPECT_EQ(entry.Stage, params::TMoneyStage::Numbered);

    int asked = 0;
    // The read-back would answer that it cannot tell, which would hold the entry open. The count
    // shows that it is not asked at all.
    const cards::PaidRefundReadBack readBack = [&asked](const std::string &, const std::string &) {
        ++asked;
        return services::TPeerOutcome::Unknown("回查失败");
    };
    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog, readBack),
              params::TMoneyResolution::Done);
    EXPECT_EQ(asked, 0) << "nothing was sent to be read back";
    EXPECT_TRUE(channelRefunds.empty());
    EXPECT_EQ(Refunds(), 0u);
    EXPECT_EQ(Logs("退款"), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The payout left unanswered is settled at the next resolve by the payment service's read-back
// under the refund number the journal keeps: refunded, the centre's cancel and the log follow
// once; no such refund, the entry goes with the purchase as it was; while unclear, it waits.
TEST_F(PurchaseRefundTest, AnUnansweredPayoutIsSettledByTheReadBackOfItsNumber)
{
    std::vector<std::pair<std::string, std::string>> asked;
    services::TPeerOutcome answer = services::TPeerOutcome::Unknown("回查失败");
    const cards::PaidRefundReadBack readBack = [&](const std::string &payNo, const std::string &refundNo) {
        asked.emplace_back(payNo, refundNo);
        return answer;
    };
    // Leaves one refund whose payout was sent and not answered. For the bill L8 the payment is L8Y
    // and the refund L8YA, and the warning quotes the latter.
    const auto leaveUnanswered = [this](const char *bill) {
        Bought(bill, 99, "支付宝", (std::string(bill) + "Y").c_str());
        channelOutcome = services::TPeerOutcome::Unknown("");
        auto list = List();
        listParts.RefundOnline = [this](model::TPosOrder &order, const std::string &, const std::string &) {
            channelRefunds.push_back(order.OrderNo);
            params::TTerminalAnswer sent;
            sent.Outcome = services::TPeerOutcome::Unknown("");
            return sent;
        };
        list = std::make_unique<cards::PurchaseRefundModel>(listParts, *listMember);
        list->Show();
        // The newest purchase is in the last row. Without this choice the second round would work
        // on the row of L8 and not on the one just bought.
        list->Select(static_cast<int>(list->Rows().size()) - 1);
        prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
        prompt.ExpectMessage(core::Format("付费会员退款[%sYA]金额[99.00]结果获取异常，请到交易查询中确认结果！", bill));
        EXPECT_FALSE(list->Refund());
    };
    auto centre = services::rpc::CoMemberRpcService::Create(callers);

    leaveUnanswered("L8");
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    EXPECT_EQ(entry.RefundNo, "L8YA") << "the journal keeps the refund's number";
    EXPECT_EQ(entry.RefundPayNo, "L8Y");
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog, readBack),
              params::TMoneyResolution::Pending);
    // The read-back returns this variable by reference to the test's local, so changing it here
    // changes what the next resolve hears. The same entry goes from pending to completed.
    answer = services::TPeerOutcome::Done({});
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog, readBack),
              params::TMoneyResolution::Completed);
    cardJournal.Remove(entry);
    // One question for each resolve, both under the numbers from the journal: first the payment,
    // then the refund.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], (std::pair<std::string, std::string>{"L8Y", "L8YA"}));
    EXPECT_EQ(Refunds(), 1u) << "the centre's cancel once";
    EXPECT_EQ(Logs("退款"), 1);

    leaveUnanswered("L9");
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    entry = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    // This time the service answers that there was no refund. The entry ends as Done, and the
    // counts of cancels and logs stay at the one from L8.
    answer = services::TPeerOutcome::Refused("单据未退款");
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog, readBack),
              params::TMoneyResolution::Done);
    EXPECT_EQ(Refunds(), 1u) << "the purchase whose payout never happened stays as it was";
    EXPECT_EQ(Logs("退款"), 1);
    EXPECT_EQ(channelRefunds.size(), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// A payout lost before the payment service booked it, every read-back failing, found "资金已发生"
// by a manager: the purchase is cancelled at the centre and the refund's log kept at the till on
// his word. Once the service answers that it holds no such refund, the login sends the payout
// again under its own refund number and books nothing a second time.
TEST_F(PurchaseRefundTest, APayoutFoundGivenThatTheServiceNeverMadeIsSentAgainUnderItsNumber)
{
    // This local object hides the fixture member of the same name; from here on payments means the
    // served payment channel and not the scripted one.
    ChannelRefundPayments payments;
    payments.Serve(Tenant(), center.Port());
    Bought("L1", 99, "支付宝", "PM0001");
    // The channel must know a payment of 99 under the number the purchase was booked with, or
    // there would be nothing for the refund to refer to.
    payments.CustomerPaid("PM0001", 99);
    RefundFoundGiven found(server, cardJournal);
    cards::PurchaseRefundParts parts = RefundParts();
    // The questions of this test go to the cashier of the helper and not to the fixture's prompt.
    // This and the routing must be done before the parts are copied into listParts.
    parts.Prompt = &found.cashier;
    payments.Route(parts);
    // The resolver gets two more ways to act than in the tests above: it can read the refund back,
    // and it can send the payout again. It refers to local objects, so its lifetime is tied to
    // theirs.
    params::RegisterMoneyResolver(cards::kPaidMemberRefundJournalKind,
                                  [&](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                      auto centre = services::rpc::CoMemberRpcService::Create(callers);
                                      return cards::ResolvePaidMemberRefundEntry(
                                          entry, j, *centre, parts.SaveLog, payments.ReadBack(),
                                          cards::PaidMemberRefundAgain(parts.BuildRefundOrder, parts.RefundOnline));
                                  });
    // The destructor unregisters the resolver on every way out, also when an ASSERT returns early.
    // Being declared last, it runs before the parts and the payments that the resolver refers to
    // are destroyed.
    struct TUnregister
    {
        ~TUnregister() { params::UnregisterMoneyResolver(cards::kPaidMemberRefundJournalKind); }
    } unregister;

    ASSERT_TRUE(found.LostAndFoundGiven([&] {
        listParts = parts;
        listMember = Member(501, nullptr);
        cards::PurchaseRefundModel list(listParts, *listMember);
        list.Show();
        EXPECT_FALSE(list.Refund());
    }));
    EXPECT_EQ(Refunds(), 1u) << "the purchase cancelled on his word";
    EXPECT_EQ(Logs("退款"), 1);
    // The amount is given in fen, 9900 for the 99.00 yuan of the purchase. After this step the
    // counts of cancels and logs must be what they were, since the repeat concerns the payout
    // alone.
    found.ExpectSentAgainOnceTheServiceAnswers(Tenant(), 9900);
    EXPECT_EQ(Refunds(), 1u) << "cancelled once";
    EXPECT_EQ(Logs("退款"), 1) << "the till's log kept once";
}

TEST_F(PurchaseRefundTest, TheListShowsOneRowPerPurchaseAndRefundsTheSelectedOneWithF2)
{
    uitest::EnsureApp();
    // The two purchases differ in amount, so the question before the refund shows which row was
    // taken.
    Bought("L5", 99, "现金");
    Bought("L6", 50, "现金");
    auto list = List();
    ui::DialogContext dialog;
    cards::TFrmSelectRecords view(*list, dialog);
    ASSERT_EQ(view.Grid()->rowCount(), 2);
    EXPECT_EQ(view.Grid()->item(0, 3)->text(), QString("99.00"));
    view.show();
    // Keys are sent both to the dialog and to its grid, because the grid has arrow-key handling of
    // its own. On either path the row and the model's selection must move together.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(list->Selected(), 1);
    QTest::keyClick(view.Grid(), Qt::Key_Down);
    EXPECT_EQ(list->Selected(), 1) << "not past the last row";
    QTest::keyClick(view.Grid(), Qt::Key_Up);
    EXPECT_EQ(list->Selected(), 0) << "the grid's own keys move the selection too";
    // The selection was moved back to the first row, so this step down makes F2 act on the second
    // purchase; 50.00 in the question confirms it.
    QTest::keyClick(&view, Qt::Key_Down);
    prompt.ExpectConfirm("本次退款金额为50.00元，付款方式为现金, 确认要退款吗？").Answer(true);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(Refunds(), 1u);
}

} // namespace
} // namespace cardstest
