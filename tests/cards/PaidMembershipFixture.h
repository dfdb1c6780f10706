// The paid membership screen's fixture: the settling till's template database (book 1001, branch
// 7, the open shift of 2024-03-01) against the tenant server's member centre on loopback, a
// member at the ordinary level and the paid level "优享会员" with its yearly period on sale, the
// card journal in the test folder, and the screen's parts over them.
#pragma once

#include "CardDebitFixture.h"
#include "ScriptedOnlinePayments.h"
#include "cards/membership/PaidMembershipModel.h"
#include "cards/membership/PurchaseRefundModel.h"
#include "cards/ports/ICardDrawer.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/TerminalAnswer.h"
#include "platform/display/CustomerScreen.h"

#include <algorithm>

namespace cardstest {

namespace paidmember {
constexpr const char *kPhone = "13900001111";
// The id is larger than 32 bits can hold (4294967295), so a step that cut it down would look for
// 1705032705 and miss the member.
constexpr std::int64_t kCustomer = 6000000001LL;
} // namespace paidmember

// Counts the openings, so a test can tell one opening from none or from two.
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
        // Just the presence of an order is noted, and a null order becomes "empty order". The
        // entries keep the sequence of the calls, which lets a test check that the prompt is
        // hidden after the empty order was shown.
        Calls.push_back(order ? "order" : "empty order");
    }
    void CustomerScreenHidePayPrompt() override { Calls.push_back("pay prompt hidden"); }
    std::vector<std::string> Calls;
};

class PaidMembershipTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the levels and the member are laid into the tenant
        // server. The member starts at the ordinary level 500, so buying level 501 is an upgrade.
        CardDebitTest::SetUp();
        // The centre's list is where the screen gets the 体验卡, as Level() below carries the yearly
        // period alone. Prices are in fen, so 9900 is 99.00 yuan. Period 73 is disabled and is
        // there to be left out.
        Tenant().SetCustomerLevels(nlohmann::json::array(
            {{{"levelId", "500"}, {"name", "普通会员"}, {"rank", 1}},
             {{"levelId", "501"},
              {"name", "优享会员"},
              {"rank", 2},
              {"needPay", true},
              {"purchaseChannel", 1},
              {"categories",
               {{"list",
                 nlohmann::json::array({{{"id", 71}, {"kind", "ANNUAL"}, {"days", 365}, {"realPrice", 9900}},
                              {{"id", 72}, {"kind", "EXPERIENCE"}, {"days", 7}, {"realPrice", 100}},
                              {{"id", 73}, {"kind", "MONTH"}, {"days", 30}, {"realPrice", 990},
                               {"state", "DISABLED"}}})}}}}}));
        Tenant().AddMember({{"phone", paidmember::kPhone}, {"customerId", paidmember::kCustomer}, {"name", "李四"}, {"level", 500}});
    }

    static cards::PaidLevel Level(std::int64_t id, const char *name, int rank, bool paid)
    {
        cards::PaidLevel level;
        level.Id = id;
        level.Name = name;
        level.Rank = rank;
        level.NeedPay = paid;
        level.PurchaseChannel = paid ? 1 : 0;
        // The fields after the days are the real, the renewal and the repurchase price in fen,
        // followed by the price type. Zero means that no such price is set, and the type DEFAULT
        // takes the real price, here 99.00.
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
        // Nearly everything here is a pointer to a fixture member or a lambda over this, so the
        // fakes stay shared between all screens of one test. Their counts and records therefore
        // add up over several screens.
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
        // The wait for an online payment is driven by the fixture's manual scheduler and queue
        // dispatcher, so that the scripted answer can arrive at a chosen moment.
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
        // The second tender is the general online one. The scripted answer may name the real
        // payer, such as 支付宝, which is why IsOnlineTender accepts both names.
        parts.Tenders = {"现金", "线上结算"};
        parts.IsOnlineTender = [](const std::string &tender) { return tender == "线上结算" || tender == "支付宝"; };
        parts.AccountBankNum = [](const std::string &) { return 0; };
        parts.NextLogKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("VIP_CARD_USER_LOG", "VIP_CARD_USER_LOG_FID", "1001", 7, bizday);
        };
        // The log goes into the till's real template database and not into a list, so Logs() and
        // the SQL checks see what was stored.
        parts.SaveLog = [this](const model::TVipCardUserLog &entryLog) {
            (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&entryLog);
        };
        parts.PrintReceipt = [this](const model::TVipCardUserLog &entryLog) { printed.push_back(entryLog.VipCardUserType); };
        parts.BuildPayOrder = [](const model::TVipCardUserLog &entryLog, const std::string &, const std::string &) {
            auto order = std::make_unique<model::TPosOrder>();
            // The payment order's number is the log's key followed by "Y". The online test relies
            // on this ending when it looks for the log row by its payment number.
            order->OrderNo = entryLog.VipCardUserLogFid + "Y";
            return order;
        };
        return parts;
    }

    std::unique_ptr<model::TCustomerDTO> Member(std::int64_t level, const char *deadline)
    {
        // A null deadline leaves the expiry at the default date. For a member already at the paid
        // level this means permanent validity; for an ordinary one it means that there is no old
        // expiry to extend.
        auto made = std::make_unique<model::TCustomerDTO>();
        made->Phone = paidmember::kPhone;
        made->Name = "李四";
        made->CustomerId = paidmember::kCustomer;
        made->Level = level;
        made->LevelDeadline = deadline ? core::StrToDateTime(deadline) : core::TDateTime();
        return made;
    }

    //! The screen of the member with the paid level and its yearly period chosen.
    std::unique_ptr<cards::PaidMembershipModel> Screen(std::int64_t level, const char *deadline,
                                                       const char *tender = "现金")
    {
        // The parts are kept in the fixture so that they last as long as the returned screen. Each
        // call overwrites them, so a test that needs other parts has to set them itself and build
        // the model by hand.
        screenParts = Parts();
        auto screen = std::make_unique<cards::PaidMembershipModel>(screenParts, Member(level, deadline), "");
        screen->Show();
        // A member already at the paid level finds it selected by Show(). For level 500, which is
        // not on sale, nothing is selected, so the first paid level is chosen here before its
        // period can be.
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
        // This counts rows in the till's database, while Purchases() counts bookings at the
        // centre. Tests compare both, because a purchase must leave one trace on each side.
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


//! The refund list of the member's purchases over the same centre, its channel refund scripted.
class PurchaseRefundTest : public PaidMembershipTest
{
protected:
    //! A purchase booked at the centre, paid with `tender` under `transactionNo`.
    void Bought(const char *billNo, double money, const char *tender, const char *transactionNo = "")
    {
        // The purchase goes straight to the centre, past the screen, so it leaves neither a log
        // nor a journal entry at the till. The ASSERT below ends this helper alone on failure, not
        // the test that called it.
        model::TCustomerRegister request;
        request.Phone = paidmember::kPhone;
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
        // Both lambdas are taken from a temporary parts object. That is sound because they capture
        // the fixture and not the temporary.
        parts.NextLogKey = Parts().NextLogKey;
        parts.SaveLog = Parts().SaveLog;
        parts.PrintReceipt = [this](const model::TVipCardUserLog &entryLog) { printed.push_back(entryLog.VipCardUserType); };
        parts.BuildRefundOrder = [](const model::TVipCardUserLog &, const std::string &orderNo) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = orderNo;
            return order;
        };
        // The refund number follows from the payment number: a purchase paid under L7Y is refunded
        // under L7YA. The expected messages and journal checks are built on this.
        parts.NewRefundNo = [](const std::string &payNo) { return payNo + "A"; };
        parts.RefundOnline = [this](model::TPosOrder &order, const std::string &payType, const std::string &refundNo) {
            channelRefunds.push_back(order.OrderNo + "|" + payType);
            channelRefundNumbers.push_back(refundNo);
            params::TTerminalAnswer answer;
            // The outcome is read at the time of the call, so a test may set channelOutcome after
            // the list was built. The text goes with a refusal or an unknown outcome and stays
            // empty for a payout that was done.
            answer.Outcome = channelOutcome;
            answer.Message = channelOutcome.IsDone() ? "" : "通道拒绝";
            return answer;
        };
        parts.ReadBackRefund = [this](const std::string &payNo, const std::string &refundNo) {
            refundReadBacks.push_back(payNo + "/" + refundNo);
            return refundReadBack;
        };
        return parts;
    }

    std::unique_ptr<cards::PurchaseRefundModel> List()
    {
        // Parts and member live in the fixture because the list is built over them. A further call
        // replaces both, so a test that overrides a lambda in listParts does so after List() and
        // then builds its own model.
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
    //! The refund numbers the channel was asked to refund under.
    std::vector<std::string> channelRefundNumbers;
    // By default the channel pays out and the read-back finds no refund; a test changes whichever
    // side it needs.
    services::TPeerOutcome channelOutcome = services::TPeerOutcome::Done({});
    //! The payment service's read-back of a refused payout, and what it was asked.
    services::TPeerOutcome refundReadBack = services::TPeerOutcome::Refused("单据未退款");
    std::vector<std::string> refundReadBacks;
};

} // namespace cardstest
