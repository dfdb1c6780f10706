// The paid membership screen and its refund list headless on the settling till's template
// database (book 1001, branch 7, the open shift of 2024-03-01) against the tenant server's
// member centre on loopback: prices and expiries, renewal and upgrade, the checks, the booking
// with its read-back after a lost reply, the online payment that is never taken twice, and the
// refunds with and without the payment channel.
#include "CardDebitFixture.h"
#include "ChannelRefunds.h"
#include "ScriptedOnlinePayments.h"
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

constexpr const char *kPhone = "13900001111";
constexpr std::int64_t kCustomer = 6000000001LL;

class CountingDrawer final : public cards::ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override { ++Opens; }
    int Opens = 0;
};

class RecordingCustomerScreen final : public platform::display::TNoCustomerScreen
{
public:
    void CustomerScreenShowOrder(model::TPosOrder *order, bool, double) override
    {
        Calls.push_back(order ? "order" : "empty order");
    }
    void CustomerScreenHidePayPrompt() override { Calls.push_back("pay prompt hidden"); }
    std::vector<std::string> Calls;
};

struct PriceCase
{
    const char *Name;
    cards::PaidPeriod Period;
    double Money;
};

TEST(PaidMembershipPriceTest, ThePriceFollowsThePriceTypeAndTheExpiryTheOldOneWhileItLasts)
{
    const PriceCase cases[] = {
        {"real price", {1, "年卡", 365, 9900, 7900, 0, "DEFAULT", ""}, 99.00},
        {"renewal price", {1, "年卡", 365, 9900, 7900, 0, "RENEWAL", ""}, 79.00},
        {"renewal without its price", {1, "年卡", 365, 9900, 0, 0, "RENEWAL", ""}, 99.00},
        {"repurchase price", {1, "年卡", 365, 9900, 0, 8800, "REPURCHASE", ""}, 88.00},
    };
    for (const PriceCase &c : cases)
        EXPECT_DOUBLE_EQ(cards::PeriodMoney(c.Period), c.Money) << c.Name;

    const core::TDateTime now = core::StrToDateTime("2024-03-01 09:30:15");
    const core::TDateTime nextMonth = core::StrToDateTime("2024-04-10 00:00:00");
    EXPECT_DOUBLE_EQ(cards::NewExpiry(nextMonth, 365, now).Value(), nextMonth.Value() + 365);
    const core::TDateTime expired = core::StrToDateTime("2024-02-01 00:00:00");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", cards::NewExpiry(expired, 365, now)), "2025-03-01");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", cards::NewExpiry(core::TDateTime(), 365, now)), "2025-03-01")
        << "a member without expiry: today plus the days";
}

class PaidMembershipTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        CardDebitTest::SetUp();
        Tenant().SetCustomerLevels(Json::array(
            {{{"levelId", "500"}, {"name", "普通会员"}, {"rank", 1}},
             {{"levelId", "501"},
              {"name", "优享会员"},
              {"rank", 2},
              {"needPay", true},
              {"purchaseChannel", 1},
              {"categories",
               {{"list",
                 Json::array({{{"id", 71}, {"kind", "ANNUAL"}, {"days", 365}, {"realPrice", 9900}},
                              {{"id", 72}, {"kind", "EXPERIENCE"}, {"days", 7}, {"realPrice", 100}},
                              {{"id", 73}, {"kind", "MONTH"}, {"days", 30}, {"realPrice", 990},
                               {"state", "DISABLED"}}})}}}}}));
        Tenant().AddMember({{"phone", kPhone}, {"customerId", kCustomer}, {"name", "李四"}, {"level", 500}});
    }

    static cards::PaidLevel Level(std::int64_t id, const char *name, int rank, bool paid)
    {
        cards::PaidLevel level;
        level.Id = id;
        level.Name = name;
        level.Rank = rank;
        level.NeedPay = paid;
        level.PurchaseChannel = paid ? 1 : 0;
        level.Periods = {{71, "年卡", 365, 9900, 0, 0, "DEFAULT", ""}};
        return level;
    }

    cards::PaidMemberTill Till() const
    {
        cards::PaidMemberTill till;
        till.BookCode = "1001";
        till.BranchNum = 7;
        till.BranchName = "七号店";
        till.Bizday = "20240301";
        till.ShiftNum = shiftNum;
        till.UserName = "张三";
        till.MachineId = "till-7";
        return till;
    }

    cards::PaidMembershipParts Parts()
    {
        cards::PaidMembershipParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &cardJournal;
        parts.Drawer = &drawer;
        parts.CustomerScreen = &customerScreen;
        parts.OnlinePayments = &payments;
        parts.Scheduler = &scheduler;
        parts.Dispatcher = &dispatcher;
        parts.RunUntil = [this](const std::function<bool()> &done) {
            cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
        };
        parts.MemberCentre = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        parts.Till = Till();
        parts.Levels = [] {
            return std::vector<cards::PaidLevel>{Level(500, "普通会员", 1, false), Level(501, "优享会员", 2, true)};
        };
        parts.CurrentLevel = [](std::int64_t id) -> std::optional<cards::PaidLevel> {
            if (id == 500)
                return Level(500, "普通会员", 1, false);
            if (id == 501)
                return Level(501, "优享会员", 2, true);
            return std::nullopt;
        };
        parts.Tenders = {"现金", "线上结算"};
        parts.IsOnlineTender = [](const std::string &tender) { return tender == "线上结算" || tender == "支付宝"; };
        parts.AccountBankNum = [](const std::string &) { return 0; };
        parts.NextLogKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("VIP_CARD_USER_LOG", "VIP_CARD_USER_LOG_FID", "1001", 7, bizday);
        };
        parts.SaveLog = [this](const model::TVipCardUserLog &entryLog) {
            (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&entryLog);
        };
        parts.PrintReceipt = [this](const model::TVipCardUserLog &entryLog) { printed.push_back(entryLog.VipCardUserType); };
        parts.BuildPayOrder = [](const model::TVipCardUserLog &entryLog, const std::string &, const std::string &) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = entryLog.VipCardUserLogFid + "Y";
            return order;
        };
        return parts;
    }

    std::unique_ptr<model::TCustomerDTO> Member(std::int64_t level, const char *deadline)
    {
        auto made = std::make_unique<model::TCustomerDTO>();
        made->Phone = kPhone;
        made->Name = "李四";
        made->CustomerId = kCustomer;
        made->Level = level;
        made->LevelDeadline = deadline ? core::StrToDateTime(deadline) : core::TDateTime();
        return made;
    }

    //! The screen of the member with the paid level and its yearly period chosen.
    std::unique_ptr<cards::PaidMembershipModel> Screen(std::int64_t level, const char *deadline,
                                                       const char *tender = "现金")
    {
        screenParts = Parts();
        auto screen = std::make_unique<cards::PaidMembershipModel>(screenParts, Member(level, deadline), "");
        screen->Show();
        if (screen->SelectedLevel() < 0)
            screen->SelectLevel(0);
        screen->SelectPeriod(0);
        const auto &tenders = screen->Tenders();
        screen->SelectTender(static_cast<int>(std::find(tenders.begin(), tenders.end(), tender) - tenders.begin()));
        return screen;
    }

    std::vector<std::string> PeriodKinds(const cards::PaidMembershipModel &screen) const
    {
        std::vector<std::string> kinds;
        for (const auto &period : screen.Periods())
            kinds.push_back(period.Kind);
        return kinds;
    }

    long long Logs(const std::string &type)
    {
        return Scalar("SELECT COUNT(*) FROM vip_card_user_log WHERE vip_card_user_type = '" + type + "'");
    }
    std::size_t Purchases() { return Tenant().Ledger("paidMembers").Count("purchase"); }

    params::TMoneyJournal cardJournal{dir.Path()};
    CountingDrawer drawer;
    RecordingCustomerScreen customerScreen;
    ScriptedOnlinePayments payments;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    std::vector<std::string> printed;
    cards::PaidMembershipParts screenParts;
};

TEST_F(PaidMembershipTest, AnUpgradeInCashIsBookedLoggedPrintedAndOpensTheDrawer)
{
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
    EXPECT_TRUE(cardJournal.Files().empty());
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
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", renewal->NewExpiryDate()), "2025-04-10");
    prompt.ExpectMessage("手机号码[13900001111]续费成功！");
    EXPECT_EQ(renewal->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(Logs("续卡"), 1);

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
    noPeriod->SelectLevel(0);
    prompt.ExpectMessage("请选择[周期]！");
    EXPECT_EQ(noPeriod->Deliver(), cards::PaidMembershipModel::Outcome::Stay);

    Fail("CustomerRPC.checkPurchase", "等级不允许购买", false);
    auto refused = Screen(500, nullptr, "线上结算");
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_EQ(refused->Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    EXPECT_THAT(prompt.Texts(PromptKind::SystemBox).back(), ::testing::HasSubstr("校验升级/续费错误！:"));
    EXPECT_TRUE(payments.codeAmounts.empty()) << "a refused purchase takes no money";
    EXPECT_EQ(Purchases(), 0u);

    screenParts = Parts();
    screenParts.Till.Rank11Rule = true;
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
    lost.What = TenantFault::Kind::DropBeforeReply;
    server.PlanFault("CustomerRPC.purchase", lost);
    auto screen = Screen(500, nullptr);
    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_EQ(Calls("CustomerRPC.purchase"), 1u) << "never sent again once the read-back found it";
    EXPECT_EQ(Calls("CustomerRPC.readPurchaseRecord"), 1u);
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
    Plan("CustomerRPC.purchase", GetParam().Kind, false);
    auto screen = Screen(500, nullptr);
    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(Purchases(), 1u);
    EXPECT_EQ(Calls("CustomerRPC.readPurchaseRecord"), 1u);
    const auto posts = server.JournalOf("CustomerRPC.purchase");
    ASSERT_GE(posts.size(), 1u);
    EXPECT_EQ(posts.front().Params.at(0).at("billNo"), posts.back().Params.at(0).at("billNo"));
    EXPECT_EQ(Logs("升级"), 1);
}

INSTANTIATE_TEST_SUITE_P(FaultTable, LostPurchaseReplyTest, ::testing::ValuesIn(LostReplies()), FaultRowName);

TEST_F(PaidMembershipTest, APaidOnlinePurchaseWhoseBookingFailsStaysPendingAndIsNeverPaidTwice)
{
    payments.answerAt = 5;
    payments.answer.Paid = true;
    payments.answer.HasReceived = true;
    payments.answer.Received = 99;
    payments.answer.PayBy = "支付宝";
    Fail("CustomerRPC.purchase", "会员中心繁忙", false, 3);
    auto screen = Screen(500, nullptr, "线上结算");
    prompt.Expect(PromptKind::SystemBox, "会员升级失败：500 : 会员中心繁忙").WithCaption("错误");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    EXPECT_TRUE(screen->PendingBooking());
    ASSERT_EQ(payments.starts.size(), 1u);
    ASSERT_EQ(cardJournal.Files().size(), 1u) << "the paid purchase is in the journal";
    EXPECT_EQ(params::TMoneyJournal::Read(cardJournal.Files()[0]).Stage, params::TMoneyStage::Done);
    EXPECT_EQ(customerScreen.Calls, std::vector<std::string>{"empty order"}) << "the wait ends with the empty order";

    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Ok);
    EXPECT_EQ(payments.starts.size(), 1u) << "the second F2 books, it does not pay again";
    EXPECT_EQ(payments.codeAmounts.size(), 1u);
    EXPECT_EQ(Purchases(), 1u);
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
    EXPECT_EQ(left.Stage, params::TMoneyStage::Unknown);
    EXPECT_FALSE(left.PaymentRef.empty());
    EXPECT_NE(asked[0].find("支付单[" + left.PaymentRef + "]"), std::string::npos) << "the question names the payment";

    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    const auto save = [this](const model::TVipCardUserLog &entryLog) {
        (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&entryLog);
    };
    for (const services::EHeld found : {services::EHeld::CannotTell, services::EHeld::Held}) {
        const auto readBack = [&](const params::TMoneyEntry &entry, std::string &) {
            EXPECT_EQ(entry.PaymentRef, left.PaymentRef);
            return found;
        };
        EXPECT_EQ(cards::ResolvePaidMemberEntry(left, cardJournal, *centre, save, readBack),
                  found == services::EHeld::Held ? params::TMoneyResolution::Done : params::TMoneyResolution::Pending);
        EXPECT_EQ(Purchases(), found == services::EHeld::Held ? 1u : 0u) << "booked once, when paid";
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PaidMembershipTest, TheJournalBooksAPurchaseAClosedScreenLeftOnce)
{
    Fail("CustomerRPC.purchase", "会员中心繁忙", false, 3);
    auto screen = Screen(500, nullptr);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_EQ(screen->Deliver(), cards::PaidMembershipModel::Outcome::Stay);
    screen->Close();
    ASSERT_EQ(cardJournal.Files().size(), 1u);

    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    const auto save = [this](const model::TVipCardUserLog &entryLog) {
        (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&entryLog);
    };
    for (int run = 0; run < 2; ++run) {
        for (const auto &file : cardJournal.Files()) {
            params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (cards::ResolvePaidMemberEntry(entry, cardJournal, *centre, save) == params::TMoneyResolution::Done)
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
    view.Periods()->setCurrentIndex(1);
    EXPECT_EQ(view.Money()->text(), QString("1.00")) << "a period chosen in the box is the model's";
    view.Periods()->setCurrentIndex(0);
    view.show();
    prompt.ExpectMessage("手机号码[13900001111]升级成功！");
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_FALSE(view.isVisible()) << "a booked purchase closes the screen";
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(Purchases(), 1u);
}

struct IcOpeningCase
{
    const char *Name;
    int CardState; //!< -1: no card on the reader
    bool CachedUser;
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
        testsupport::SimulatedSmartCard smart;
        if (c.CardState >= 0) {
            platform::TCardData data = IcCard(100);
            data.IssueData.State = c.CardState;
            smart.LayCard(data);
        }
        cards::PaidMemberIcParts ic;
        ic.Prompt = &prompt;
        ic.CardService = [&smart] { return smart.CreateCardService(); };
        ic.ReadMemcacheCardUser = [&](int num) { return c.CachedUser ? MakeCard(num, 100) : nullptr; };
        ic.ReadCardUser = [&](int num) {
            auto card = MakeCard(num, 100);
            card->CardUserPrintedNum = c.CentrePrinted;
            return card;
        };
        ic.CloudCheckCardUserState = [](std::unique_ptr<model::TCardUser> card) { return card != nullptr; };
        ic.ReadMember = [&](int) { return Member(c.MemberHasLevel ? 500 : 0, nullptr); };
        ic.RequirePhoneAndLevel = !c.AnyMember;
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

class PurchaseRefundTest : public PaidMembershipTest
{
protected:
    //! A purchase booked at the centre, paid with `tender` under `transactionNo`.
    void Bought(const char *billNo, double money, const char *tender, const char *transactionNo = "")
    {
        model::TCustomerRegister request;
        request.Phone = kPhone;
        request.CategoryId = 71;
        request.BillNo = billNo;
        request.ReceivedAmount = money;
        request.PaymentType = tender;
        request.TransactionNo = transactionNo;
        ASSERT_NE(member->Purchase("1001", request), nullptr);
    }

    cards::PurchaseRefundParts RefundParts()
    {
        cards::PurchaseRefundParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &cardJournal;
        parts.MemberCentre = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        parts.Till = Till();
        parts.FindLevel = [](std::int64_t id) -> std::optional<cards::PaidLevel> {
            if (id == 501)
                return Level(501, "优享会员", 2, true);
            return std::nullopt;
        };
        parts.IsOnlineTender = [](const std::string &tender) { return tender == "支付宝"; };
        parts.NextLogKey = Parts().NextLogKey;
        parts.SaveLog = Parts().SaveLog;
        parts.PrintReceipt = [this](const model::TVipCardUserLog &entryLog) { printed.push_back(entryLog.VipCardUserType); };
        parts.BuildRefundOrder = [](const model::TVipCardUserLog &, const std::string &orderNo) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = orderNo;
            return order;
        };
        parts.RefundOnline = [this](model::TPosOrder &order, const std::string &payType) {
            channelRefunds.push_back(order.OrderNo + "|" + payType);
            params::TTerminalAnswer answer;
            answer.Outcome = channelOutcome;
            answer.Message = channelOutcome == params::TerminalOutcome::Paid ? "" : "通道拒绝";
            return answer;
        };
        return parts;
    }

    std::unique_ptr<cards::PurchaseRefundModel> List()
    {
        listParts = RefundParts();
        listMember = Member(501, nullptr);
        auto list = std::make_unique<cards::PurchaseRefundModel>(listParts, *listMember);
        list->Show();
        return list;
    }

    std::size_t Refunds() { return Tenant().Ledger("paidMembers").Count("refund"); }

    cards::PurchaseRefundParts listParts;
    std::unique_ptr<model::TCustomerDTO> listMember;
    std::vector<std::string> channelRefunds;
    params::TerminalOutcome channelOutcome = params::TerminalOutcome::Paid;
};

TEST_F(PurchaseRefundTest, ACashPurchaseIsRefundedWithoutTheChannelAndLogsTheMoneyNegative)
{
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
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vip_card_user_log WHERE vip_card_user_type = '退款'"
                     " AND vip_card_user_money = -99"),
              1);
    EXPECT_EQ(printed, (std::vector<std::string>{"退款"}));
    EXPECT_TRUE(cardJournal.Files().empty());
}

TEST_F(PurchaseRefundTest, ANoughtRefundIsStillOfferedAndAMemberWithoutPurchasesSeesOneEmptyRow)
{
    auto none = List();
    ASSERT_EQ(none->Rows().size(), 1u);
    EXPECT_FALSE(none->Refund()) << "F2 on the empty row does nothing";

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
    Fail("CustomerRPC.refundPurchase", "会员中心繁忙", false, 3);
    auto list = List();
    prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "会员退款失败：500 : 会员中心繁忙").WithCaption("错误");
    EXPECT_FALSE(list->Refund());
    ASSERT_EQ(cardJournal.Files().size(), 1u);

    prompt.ExpectMessage("该付费会员记录的退款尚未完成登记，不能再次退款！");
    EXPECT_FALSE(list->Refund());
    EXPECT_EQ(channelRefunds.size(), 1u) << "never paid out twice";

    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog),
              params::TMoneyResolution::Done);
    cardJournal.Remove(entry);
    EXPECT_EQ(Refunds(), 1u);
    EXPECT_EQ(Logs("退款"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PurchaseRefundTest, AChannelRefusalEndsTheRefundWithTheCentresPurchaseAsItWas)
{
    Bought("L4", 99, "支付宝", "L4Y");
    channelOutcome = params::TerminalOutcome::Failed;
    auto list = List();
    prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "支付宝退款失败[通道拒绝]").WithCaption("提示");
    EXPECT_FALSE(list->Refund());
    EXPECT_EQ(Refunds(), 0u);
    EXPECT_EQ(Calls("CustomerRPC.refundPurchase"), 0u);
    EXPECT_TRUE(cardJournal.Files().empty());
}

TEST_F(PurchaseRefundTest, AChannelRefundOfUnknownOutcomeStaysPendingAndIsNeverSentAgain)
{
    Bought("L7", 99, "支付宝", "L7Y");
    channelOutcome = params::TerminalOutcome::Unknown;
    auto list = List();
    prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
    prompt.ExpectMessage("付费会员退款[]金额[99.00]结果获取异常，请到交易查询中确认结果！");
    EXPECT_FALSE(list->Refund());
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    EXPECT_EQ(Calls("CustomerRPC.refundPurchase"), 0u);

    prompt.ExpectMessage("该付费会员记录的退款尚未完成登记，不能再次退款！");
    EXPECT_FALSE(list->Refund());
    auto centre = services::rpc::CoMemberRpcService::Create(callers);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog),
              params::TMoneyResolution::Pending);
    EXPECT_EQ(channelRefunds.size(), 1u) << "sent once";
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
    const auto leaveUnanswered = [this](const char *bill) {
        Bought(bill, 99, "支付宝", (std::string(bill) + "Y").c_str());
        channelOutcome = params::TerminalOutcome::Unknown;
        auto list = List();
        listParts.RefundOnline = [this](model::TPosOrder &order, const std::string &payType) {
            channelRefunds.push_back(order.OrderNo);
            return cardstest::NumberedChannelRefund(order, payType, params::TerminalOutcome::Unknown);
        };
        list = std::make_unique<cards::PurchaseRefundModel>(listParts, *listMember);
        list->Show();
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
    answer = services::TPeerOutcome::Done({});
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog, readBack),
              params::TMoneyResolution::Done);
    cardJournal.Remove(entry);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], (std::pair<std::string, std::string>{"L8Y", "L8YA"}));
    EXPECT_EQ(Refunds(), 1u) << "the centre's cancel once";
    EXPECT_EQ(Logs("退款"), 1);

    leaveUnanswered("L9");
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    entry = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    answer = services::TPeerOutcome::Refused("单据未退款");
    EXPECT_EQ(cards::ResolvePaidMemberRefundEntry(entry, cardJournal, *centre, listParts.SaveLog, readBack),
              params::TMoneyResolution::Done);
    EXPECT_EQ(Refunds(), 1u) << "the purchase whose payout never happened stays as it was";
    EXPECT_EQ(Logs("退款"), 1);
    EXPECT_EQ(channelRefunds.size(), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PurchaseRefundTest, TheListShowsOneRowPerPurchaseAndRefundsTheSelectedOneWithF2)
{
    uitest::EnsureApp();
    Bought("L5", 99, "现金");
    Bought("L6", 50, "现金");
    auto list = List();
    ui::DialogContext dialog;
    cards::TFrmSelectRecords view(*list, dialog);
    ASSERT_EQ(view.Grid()->rowCount(), 2);
    EXPECT_EQ(view.Grid()->item(0, 3)->text(), QString("99.00"));
    view.show();
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(list->Selected(), 1);
    QTest::keyClick(view.Grid(), Qt::Key_Down);
    EXPECT_EQ(list->Selected(), 1) << "not past the last row";
    QTest::keyClick(view.Grid(), Qt::Key_Up);
    EXPECT_EQ(list->Selected(), 0) << "the grid's own keys move the selection too";
    QTest::keyClick(&view, Qt::Key_Down);
    prompt.ExpectConfirm("本次退款金额为50.00元，付款方式为现金, 确认要退款吗？").Answer(true);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(Refunds(), 1u);
}

} // namespace
} // namespace cardstest
