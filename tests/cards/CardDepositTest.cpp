// The card deposit's gate and the IC totals repair over a till session (book 4020, branch 5):
// the repair against the tenant server's card service on loopback with a simulated card on the
// reader, the deposit checks with the card type, parameters and remote sums they read.
#include "CardParamFakes.h"
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "cards/common/DepositPaymentTypes.h"
#include "cards/deposit/DepositChecks.h"
#include "cards/deposit/DepositGiftChoice.h"
#include "cards/ports/ICardDrawer.h"
#include "cards/deposit/IcTotalsRepair.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/members/CardRemote.h"
#include "services/json/card/CardUserJson.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "support/SimulatedSmartCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace cards {
namespace {

using json = nlohmann::json;
using testsupport::PromptKind;

// Runs the repair and the deposit checks against a till whose surroundings are all in-process: a
// fake center with a tenant server, card parameters in memory and a simulated reader. The
// constructor starts the center and registers the services; a test then lays a card, sets the
// central card user, queues the prompts it expects and calls the code under test. Tests steer the
// till through the shared state, parameters and prompt, which are read at call time, so a change
// between two calls takes effect on the second.
class CardDepositTest : public params::testing::TillTest
{
protected:
    CardDepositTest()
        : server(center)
        , smart(&state)
    {
        center.Start(0);
        // The caller is built after the center has started because it needs the port the center is
        // listening on. The factory registered next dereferences this pointer only when a service
        // is asked for.
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        model::TCardType *type = parameters.Types.Add();
        type->CardTypeCode = 1;
        type->CardTypeName = "金卡";
        type->CardTypeEnabled = true;
        // Card users of this type have no deadline to observe, so tests with an unset deadline
        // pass without a prompt. The deadline test switches this off.
        type->DefaultPermanent = true;
        state.Online = true;
    }
    ~CardDepositTest() override
    {
        // Both registrations refer to members of this fixture, the factory by capturing this, so
        // they are withdrawn before those members are destroyed.
        localdb::UnregisterLocalService<services::ICardParameterService>();
        params::RegisterCardRemoteService(nullptr);
    }

    // A reference into the registered parameters, so a test can change the type in place, for
    // example set DepositBasic to 50, before it runs a check.
    model::TCardType &Type() { return *parameters.Types.GetItems(0); }
    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }

    //! Card user 17 ("P17", serial 4711) on the reader with its purse.
    platform::TCardData IcCard(double balance, double deposit, double consume)
    {
        // Serial 4711, number 17 and "P17" are the identity that CentralCard serves, so the two
        // count as the same card. The purse is taken as given without checking that deposit minus
        // consumption equals the balance, which lets tests lay chips that disagree with
        // themselves.
        platform::TCardData data;
        data.SerialNo = 4711;
        data.CenterData.CardUserNum = 17;
        data.CenterData.PrintedNum = "P17";
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Issued;
        data.PurseData.Balance = balance;
        data.PurseData.TotalDeposit = deposit;
        data.PurseData.TotalConsume = consume;
        return data;
    }
    //! An enabled card user of type 1, printed "P" + its number.
    static void FillCardUser(model::TCardUser &card, int num, const std::string &physical, const std::string &storage)
    {
        card.SystemBookCode = "4020";
        card.CardUserNum = num;
        card.CardUserPrintedNum = "P" + std::to_string(num);
        card.CardUserPhysicalNum = physical;
        card.CardUserCardType = 1;
        card.CardUserStorage = storage;
        card.SetCardUserState(model::MakeState(3, "初始化|启用"));
    }
    void CentralCard(double balance, double deposit, double consume)
    {
        model::TCardUser card;
        FillCardUser(card, 17, "4711", "IC卡");
        // The user goes through the production serialiser, then its balance is replaced by
        // hand-written fields, so the central totals are exactly the arguments. Note that the
        // balance comes first here and in IcCard.
        json served = json::parse(services::json::TCardUserJson::ToJson(card, true).dump());
        served["cardBalance"] = {{"cardUserNum", 17},
                                 {"cardBalanceMoney", balance},
                                 {"cardBalanceTotalDeposit", deposit},
                                 {"cardBalanceTotalConsume", consume}};
        Tenant().SetDataSet("cardUsers", json::array({served}));
    }
    //! "现金" and "银联卡"; the names given open the drawer, and with any given the tenders
    //! control it.
    void PutPaymentTypes(const std::vector<std::string> &opening)
    {
        auto list = std::make_unique<model::TPosPaymentTypeParamArray>();
        for (const char *name : {"现金", "银联卡"}) {
            model::TPosPaymentTypeParam *t = list->Add();
            t->PaymentTypeName = name;
            // Both tenders get this flag as soon as one name is given, while the eject flag goes
            // only to the named ones. With {"现金"}, 银联卡 is therefore controlled but does not open
            // the drawer; with an empty list neither controls it.
            t->EnableOpenCashDraw = !opening.empty();
            t->EnableEjectCashBox = std::find(opening.begin(), opening.end(), name) != opening.end();
        }
        // The drawer test calls this twice, so the earlier list is dropped before the new one is
        // put in.
        host.RemoveCache(params::cachekey::PosPaymentTypeParams);
        PutList(params::cachekey::PosPaymentTypeParams, std::move(list));
    }
    void PutTicketParams(const model::TTicketParamArray &params)
    {
        host.RemoveCache(params::cachekey::TicketParams);
        // A copy goes into the cache, so the caller keeps its own array.
        PutList(params::cachekey::TicketParams, params::testing::Copy(params));
    }
    IcTotalsRepairParts RepairParts()
    {
        IcTotalsRepairParts parts;
        parts.Prompt = &prompt;
        // Each call makes a new card service over the same simulated reader. ReadCardUser stays
        // unset, so the repair reads the user from the tenant server unless a test supplies its
        // own reader.
        parts.CardService = [this] { return smart.CreateCardService(); };
        return parts;
    }

    testsupport::TScopedHost scopedHost{host};
    // Declared before server, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    params::testing::FakeCardParameters parameters;
    testsupport::SimulatedSmartCard smart;
};

// --- IC totals repair --------------------------------------------------------------------------

TEST_F(CardDepositTest, TotalsRepairTakesTheFirstRuleThatFitsAndWritesOnlyTheTotals)
{
    struct Purse
    {
        // The order is deposit, consumption, balance, unlike IcCard and CentralCard, which take
        // the balance first. The loop therefore passes the fields by name.
        double TotalDeposit, TotalConsume, Balance;
    };
    struct Case
    {
        const char *name;
        Purse card;
        Purse centre;
        const char *told;
        double deposit;
        double consume;
    };
    // The balances must agree before a rule applies. {300, 150, 100} against {300, 200, 100}
    // shares the deposit, so consumption becomes 200. With both totals off, the central pair is
    // taken only if it explains the balance: 400 - 300 = 100 does, 400 - 250 = 150 does not. In
    // the last row the center adds up, yet 90 against 100 is refused. The last two numbers of a
    // row are what the chip must hold afterwards; on a refusal they are its old totals.
    const Case cases[] = {
        {"same deposit: consumption follows", {300, 150, 100}, {300, 200, 100}, "修复成功！", 300, 200},
        {"same consumption: deposit follows", {250, 200, 100}, {300, 200, 100}, "修复成功！", 300, 200},
        {"both off, centre consistent", {250, 120, 100}, {400, 300, 100}, "修复成功！", 400, 300},
        {"both off, centre inconsistent", {250, 120, 100}, {400, 250, 100},
         "修复失败，系统中存款金额和消费金额的差额和余额不一致！", 250, 120},
        {"balance differs", {250, 120, 90}, {300, 200, 100},
         "修复失败，卡内余额和系统余额不一致，请先核对后做相应处理", 250, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::TCardData card = IcCard(c.card.Balance, c.card.TotalDeposit, c.card.TotalConsume);
        // The reader is emptied first so that the card of the previous case is not still lying
        // there.
        smart.Field().RemoveCards();
        smart.LayCard(card);
        CentralCard(c.centre.Balance, c.centre.TotalDeposit, c.centre.TotalConsume);
        prompt.Expect(PromptKind::SystemBox, c.told).WithCaption("提示");
        RepairIcCardTotals(card, RepairParts());
        // The chip is read back through a new service, so the assertions see what was really
        // written and not the card data passed in.
        const platform::TPurseData written = smart.CreateCardService()->ReadCardData(false).PurseData;
        EXPECT_DOUBLE_EQ(written.TotalDeposit, c.deposit);
        EXPECT_DOUBLE_EQ(written.TotalConsume, c.consume);
        EXPECT_DOUBLE_EQ(written.Balance, c.card.Balance) << "the balance is never written";
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDepositTest, TotalsRepairOfflineInLocalDataModeReadsAndWritesNothing)
{
    state.Online = false;
    // The totals are those of the repairable case with both off (400 - 300 = 100), so being
    // offline is the only thing that can stop the repair here.
    state.LocalData = true;
    const platform::TCardData card = IcCard(100, 250, 120);
    smart.LayCard(card);
    CentralCard(100, 400, 300);
    // The count is taken after the card is laid, so anything the set-up wrote is not held against
    // the repair.
    const auto writes = smart.Field().Count("write");
    prompt.Expect(PromptKind::SystemBox, "当前系统【脱机】状态，请【联机】后再进行修复！");
    EXPECT_EQ(RepairIcCardTotals(card, RepairParts()), IcTotalsRepairOutcome::Offline);
    EXPECT_TRUE(server.JournalOf("CardJsonRPC.readCardV2").empty());
    EXPECT_EQ(smart.Field().Count("write"), writes);
}

TEST_F(CardDepositTest, TotalsRepairRefusesACardSwappedOnTheReaderAndAFailedRead)
{
    platform::TCardData read = IcCard(100, 250, 120);
    platform::TCardData other = read;
    // Only the serial differs. The totals would be repairable, so an untouched deposit of 250
    // shows that the identity check comes before any write.
    other.SerialNo = 4712;
    smart.LayCard(other);
    CentralCard(100, 400, 300);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(RepairIcCardTotals(read, RepairParts()), IcTotalsRepairOutcome::OtherCard);
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->ReadCardData(false).PurseData.TotalDeposit, 250);

    IcTotalsRepairParts failing = RepairParts();
    // Card 4712 is still on the reader, yet the outcome expected is ReadFailed and not OtherCard.
    // The central user is thus read before the card on the reader is compared.
    failing.ReadCardUser = [](int) -> std::unique_ptr<model::TCardUser> { throw std::runtime_error("Read Timeout"); };
    prompt.Expect(PromptKind::SystemBox, "远程读取会员卡失败[Read Timeout]。");
    EXPECT_EQ(RepairIcCardTotals(read, failing), IcTotalsRepairOutcome::ReadFailed);
    EXPECT_TRUE(prompt.AllAnswered());
}

// --- deposit checks ----------------------------------------------------------------------------

class DepositChecksTest : public CardDepositTest
{
protected:
    // Sets up a deposit that passes as it stands: a magnetic card with a balance of 100, paid 100
    // in cash. Each test changes only what it is about. The callbacks capture this and read the
    // fields when called, so parameters and sums can change between two calls of Check.
    DepositChecksTest()
    {
        FillCardUser(card, 21, "PH21", "磁条卡");
        card.GetCardBalance()->CardBalanceMoney = 100;
        input.Medium = "磁条卡";
        input.CardUser = &card;
        input.Payment = 100;
        input.Credited = 100;
        input.PaymentType = "现金";
        parts.Prompt = &prompt;
        parts.Clock = &fixed;
        // Grants every request and records the resource, so a test can tell whether a refusal came
        // before or after the privilege was asked for.
        parts.CheckPrivilege = [this](const std::string &resource, const std::string &) {
            asked.push_back(resource);
            return true;
        };
        parts.IsAccountCardEnabled = [] { return false; };
        parts.BranchCardParam = [this] { return branchParam; };
        parts.CardParameter = [this] { return cardParam; };
        parts.PosClientParam = [this] { return clientParam; };
        parts.SumUnsettledDeposits = [this] {
            ++sums;
            if (sumFails)
                throw std::runtime_error("未结算存款额度读取失败");
            return unsettled;
        };
    }
    DepositCheckResult Check() { return CheckDepositInput(input, parts); }

    model::TCardUser card;
    DepositCheckInput input;
    DepositCheckParts parts;
    // Fixed at 10:30 in the morning, which lets the deadline test tell a comparison of days from
    // one of times.
    core::FixedClock fixed{core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0)};
    std::vector<std::string> asked;
    std::shared_ptr<model::TBranchCardParam> branchParam = std::make_shared<model::TBranchCardParam>();
    std::shared_ptr<model::TCardParameter> cardParam = std::make_shared<model::TCardParameter>();
    std::shared_ptr<model::TPosClientParam> clientParam = std::make_shared<model::TPosClientParam>();
    double unsettled = 0;
    bool sumFails = false;
    int sums = 0;
};

TEST_F(DepositChecksTest, AmountsAndMultiplesFollowTheirBoundsAndTolerances)
{
    // 99999 is no multiple of 50 either, but the message expected concerns the credited amount, so
    // the bounds are checked before the multiple. 160 leaves 10 over and is refused. 150.5 shows
    // that the fraction counts: cut to 150 it would pass.
    Type().DepositBasic = 50;
    struct Case
    {
        double payment;
        double credited;
        const char *refusal; // nullptr: passes
        const char *focus;
    };
    const Case cases[] = {
        {100000, 100000, "付款金额输入不合法，请重新输入！", depositfield::Payment},
        {99999, 100000, "存款金额输入不合法，请重新输入！", depositfield::Credited},
        {150, 150, nullptr, ""},
        {160, 160, "付款金额必须是[50]的倍数！", depositfield::Payment},
        {150.5, 150.5, "付款金额必须是[50]的倍数！", depositfield::Payment},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payment);
        input.Payment = c.payment;
        input.Credited = c.credited;
        // A prompt is queued only for rows that refuse; the passing row must get through without
        // one.
        if (c.refusal)
            prompt.ExpectMessage(c.refusal);
        const DepositCheckResult result = Check();
        EXPECT_EQ(result.Passed, c.refusal == nullptr);
        EXPECT_EQ(result.Focus, c.focus);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DepositChecksTest, APaymentOfNoneOfTheMultipleDependsOnTheTenant)
{
    Type().DepositBasic = 50;
    // Zero divides evenly by 50, so the plain multiple rule would accept it. Whether at least one
    // whole multiple is required depends on two tenant lists, and being in either is enough to
    // refuse.
    input.Payment = 0;
    input.Credited = 20;
    prompt.ExpectMessage("付款金额必须是[50]的倍数！");
    EXPECT_FALSE(Check()) << "4020 keeps deposits of at least one multiple";
    // Emptying the list takes 4020 out of the first rule, and the same input passes. Entering it
    // in the second list below brings the refusal back.
    tenants.Set(config::tenantlist::DepositCashRule, {});
    EXPECT_TRUE(Check());
    tenants.Set(config::tenantlist::DepositMultipleMinimum, {"4020"});
    prompt.ExpectMessage("付款金额必须是[50]的倍数！");
    EXPECT_FALSE(Check());
}

TEST_F(DepositChecksTest, AReverseDepositStaysWithinTheBalance)
{
    // A reverse deposit is compared by its absolute value: 100.02 exceeds the balance of 100. The
    // refusal must come before the privilege is asked for, hence the empty list.
    input.Payment = -100.02;
    input.Credited = -100.02;
    prompt.ExpectMessage("反存款金额不能大于卡内余额：反存款金额[100.02] > 卡内余额[100.00]");
    EXPECT_EQ(Check().Focus, depositfield::Payment);
    EXPECT_TRUE(asked.empty());

    // Exactly the balance is still allowed. It takes the operator's confirmation and the reverse
    // deposit privilege, which is asked for once.
    input.Payment = -100;
    input.Credited = -100;
    prompt.ExpectConfirm("如果[存款金额]或[发票金额]小于0，系统将对消费卡做反存款操作！是否继续？").Answer(true);
    EXPECT_TRUE(Check());
    EXPECT_EQ(asked, std::vector<std::string>{"消费卡反存款"});
}

TEST_F(DepositChecksTest, TheDeadlineWarnsAMonthAheadAndRefusesAfterItsDay)
{
    Type().DefaultPermanent = false;
    card.CardUserDeadline = core::IncDay(fixed.Now(), 30);
    prompt.ExpectMessage("当前消费卡用户剩余有效时间[30]天，请注意及时续卡！");
    EXPECT_TRUE(Check());
    // This is only eleven and a half hours before the fixed clock but on the previous day, so it
    // is refused. Midnight of the current day, also already past at 10:30, passes with 0 days
    // left. Calendar days decide, not the time of day.
    card.CardUserDeadline = core::EncodeDateTime(2026, 3, 1, 23, 0, 0, 0);
    prompt.ExpectMessage("当前消费卡用户已过有效期，不能继续使用！");
    EXPECT_FALSE(Check());
    card.CardUserDeadline = core::EncodeDateTime(2026, 3, 2, 0, 0, 0, 0);
    prompt.ExpectMessage("当前消费卡用户剩余有效时间[0]天，请注意及时续卡！");
    EXPECT_TRUE(Check()) << "the deadline day itself still counts";
}

TEST_F(DepositChecksTest, IcTotalsThatDisagreeAreRefusedWhateverTheRepairAnswer)
{
    // 250 - 120 = 130 against a balance of 100, so the chip contradicts itself.
    const platform::TCardData chip = IcCard(100, 250, 120);
    input.Medium = "IC卡";
    input.CardData = &chip;
    input.CardUser = nullptr;
    // The user returned by LoadCardUser has to carry the chip's numbers, otherwise the check for a
    // replaced card would refuse the deposit instead.
    card.CardUserNum = 17;
    card.CardUserPrintedNum = "P17";
    card.CardUserPhysicalNum = "4711";
    parts.LoadCardUser = [this](int, const std::string &, const std::string &) {
        return params::testing::Copy(card);
    };
    int repairs = 0;
    parts.RepairIcCardTotals = [&repairs](const platform::TCardData &) { ++repairs; };
    const char *question = "会员卡内存款金额和消费金额的差额和卡内余额不一致，是否修复？";
    // Answering yes runs the repair once, but the deposit is refused all the same: the check goes
    // by the data read before the repair, so the card has to be read again first.
    for (bool repair : {true, false}) {
        prompt.ExpectConfirm(question).Answer(repair);
        EXPECT_FALSE(Check());
    }
    EXPECT_EQ(repairs, 1);

    // 250 - 150 = 100 matches the balance, so the deposit passes without a question.
    const platform::TCardData sound = IcCard(100, 250, 150);
    input.CardData = &sound;
    EXPECT_TRUE(Check());
}

TEST_F(DepositChecksTest, TheCardUserMustBeIssuedUnlockedAndNotReplaced)
{
    card.SetCardUserState(model::MakeState(2, "初始化"));
    prompt.ExpectMessage("当前消费卡状态为[初始化]，不能存款！");
    EXPECT_FALSE(Check());
    card.SetCardUserState(model::MakeState(3, "初始化|启用"));
    card.CardUserLocked = true;
    prompt.ExpectMessage("消费卡[P21]存在异常意外:[此卡已被中心锁定]");
    EXPECT_FALSE(Check());

    // The totals agree here, so they cannot cause the refusal. The chip says 17, "P17" and 4711
    // while the loaded user has 21, "P21" and "PH21", which is taken as an old card after a
    // replacement.
    const platform::TCardData chip = IcCard(100, 250, 150);
    input.Medium = "IC卡";
    input.CardData = &chip;
    card.CardUserLocked = false;
    parts.LoadCardUser = [this](int, const std::string &, const std::string &) {
        return params::testing::Copy(card); // still the old card's numbers
    };
    prompt.ExpectMessage("该用户已换新卡，旧卡不允许使用！");
    EXPECT_FALSE(Check());
    // With a chip the loaded user counts: no user found is refused although input.CardUser still
    // points to one.
    parts.LoadCardUser = [](int, const std::string &, const std::string &) { return nullptr; };
    prompt.ExpectMessage("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
    EXPECT_FALSE(Check());
}

TEST_F(DepositChecksTest, SignBillCreditFollowsTheClientAndTheClientParameter)
{
    model::TPosClient client;
    client.ClientCreditEnable = true;
    client.ClientBalance = 500;
    input.PaymentType = "签单";
    input.Payment = 600;
    input.Credited = 600;
    prompt.ExpectMessage("签单请先选择客户！");
    EXPECT_FALSE(Check());
    input.Client = &client;

    // The client's own setting is looked at first. With 2, 600 over a limit of 500 is refused
    // outright; with 0 the decision passes to the client parameter.
    client.ClientCreditRemindType = 2;
    prompt.ExpectMessage("签单总累计金额[600.00]不能超过信用额度[500.00]！");
    EXPECT_EQ(Check().Focus, depositfield::Payment);

    client.ClientCreditRemindType = 0;
    // With 3 the till lets the excess through without a prompt; with 2, below, it asks for the
    // password.
    clientParam->CreditControlType = 3;
    EXPECT_TRUE(Check());

    clientParam->CreditControlType = 2;
    clientParam->CreditControlPW = "8888";
    prompt.Expect(PromptKind::InputPassword, "请输入超额密码").Answer("1234");
    prompt.ExpectMessage("密码错误！");
    EXPECT_FALSE(Check());
    prompt.Expect(PromptKind::InputPassword, "请输入超额密码").Answer("8888");
    EXPECT_TRUE(Check());
    // The configured password was also typed in once, so neither the parameter nor the answer may
    // have reached the log.
    for (const auto &line : log.Lines)
        EXPECT_EQ(line.find("8888"), std::string::npos) << line;

    // The parameter still demands a password, but only the confirmation is expected, so a non-zero
    // setting of the client takes precedence over it.
    client.ClientCreditRemindType = 1;
    prompt.ExpectConfirm("签单总累计金额[600.00]已超过信用额度[500.00]，是否继续！").Answer(false);
    EXPECT_FALSE(Check());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DepositChecksTest, UnsettledDepositsThatCannotBeReadRefuseTheDeposit)
{
    branchParam->DepositUnSettlementLimit = 1000;
    // The new payment is added to the unsettled sum before the comparison: 950 + 40 = 990 stays
    // under 1000, 950 + 60 = 1010 does not.
    unsettled = 950;
    input.Payment = 40;
    input.Credited = 40;
    EXPECT_TRUE(Check());
    input.Payment = 60;
    input.Credited = 60;
    prompt.ExpectMessage("当前终端未结算存款金额超过限额[1000.00]，请联系总部进行结算！");
    EXPECT_FALSE(Check());

    // A sum that cannot be read must not count as zero, so the deposit is refused with the network
    // message.
    sumFails = true;
    prompt.ExpectMessage("当前网络不通畅，请在联机情况下存款！");
    EXPECT_FALSE(Check());

    // the account card: offline refuses before anything is asked of the server
    sumFails = false;
    parts.IsAccountCardEnabled = [] { return true; };
    int reads = 0;
    // Counts the reads and returns 1000 through the comma operator, so the test can show that the
    // offline refusal made none.
    parts.ReadCardBranchMoney = [&reads] { return ++reads, 1000.0; };
    state.Online = false;
    prompt.ExpectMessage("当前网络不通畅，请在联机情况下存款！");
    EXPECT_FALSE(Check());
    EXPECT_EQ(reads, 0);
    state.Online = true;
    // The payment is still 60 and the unsettled sum 950, which was over the limit above. With the
    // account card enabled the deposit passes, so that limit is not applied and the branch money
    // is read instead.
    EXPECT_TRUE(Check());
    EXPECT_EQ(reads, 1);
}

// --- deposit gifts -----------------------------------------------------------------------------

class DepositGiftTest : public CardDepositTest
{
protected:
    // The offer starts without any gift; a test switches on the kinds it needs. No level has a
    // name, and coupons show unless their name is in hiddenCoupons, so the till's coupon
    // parameters play no part by default.
    DepositGiftTest()
    {
        offer.CustomerActionId = "act-1";
        offer.DepositGiftOptional = true;
        parts.Prompt = &prompt;
        parts.LevelName = [](const std::string &) { return std::optional<std::string>(); };
        parts.CouponShownHere = [this](const model::TCouponDetail &coupon) {
            return hiddenCoupons.count(coupon.CouponName) == 0;
        };
    }
    void AddCoupon(const std::string &name, int amount = 1)
    {
        model::TCouponDetail *coupon = offer.GetCouponDetails()->Add();
        coupon->CouponName = name;
        coupon->CouponAmount = amount;
        // Set along with the detail, because the list of gifts gets its coupon row from the offer
        // and not from a test.
        offer.HasCoupons = true;
    }

    model::TOptionalDepositDTO offer;
    DepositGiftParts parts;
    std::set<std::string> hiddenCoupons;
};

TEST_F(DepositGiftTest, TheBonusOfAProportionIsShownToTheFen)
{
    offer.EnableGiftMoney = true;
    // A percentage of the deposit: 5 % of 500 is 25, shown with two decimals.
    offer.Proportion = 5;
    DepositGiftModel choice(offer, 500, parts);
    ASSERT_EQ(choice.Gifts().size(), 1u);
    EXPECT_EQ(choice.Gifts()[0].Text, "赠金￥ 25.00");
}

TEST_F(DepositGiftTest, MoreKindsThanAllowedAreRefusedAndNothingTickedAsks)
{
    offer.EnableGiftMoney = true;
    offer.GiftMoney = 10;
    offer.EnableGiftPoint = true;
    offer.GiftPoint = 100;
    offer.EnableGiftGrowthValue = true;
    offer.GiftGrowthValue = 5;
    offer.DepositGiftNum = 2;
    DepositGiftModel choice(offer, 300, parts);
    EXPECT_EQ(choice.ChoiceCaption(), "任选2项");
    // Ticking a third kind is accepted although two are allowed; the limit is enforced in Confirm.
    for (std::size_t i = 0; i < 3; ++i)
        choice.TickGift(i, true);
    prompt.ExpectMessage("已选择[3]项目，最多可选择2项目！");
    EXPECT_FALSE(choice.Confirm());
    // The rows stand in the order money, points, growth value, so this drops the growth value.
    // That is why the result holds 10 and 100 but 0 growth.
    choice.TickGift(2, false);
    EXPECT_TRUE(choice.Confirm());
    auto gift = choice.TakeResult();
    EXPECT_DOUBLE_EQ(gift->PresentMoney, 10);
    EXPECT_EQ(gift->PointValue, 100);
    EXPECT_EQ(gift->GrowthValue, 0);

    // Ticking nothing is not an error but needs confirmation; answering no keeps the choice open.
    DepositGiftModel none(offer, 300, parts);
    prompt.ExpectConfirm("还有赠送内容可选，确定完成储值吗?").Answer(false);
    EXPECT_FALSE(none.Confirm());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DepositGiftTest, CouponsAllGivenTickTogetherAndNoneAlone)
{
    AddCoupon("满100减10");
    AddCoupon("满200减30");
    // As many coupons as are offered may be taken, so the single ones offer no choice and follow
    // their row. Both together count as one kind of gift, which fits the limit of 1 set next.
    offer.DepositCouponNum = 2;
    offer.DepositGiftNum = 1;
    DepositGiftModel choice(offer, 300, parts);
    ASSERT_EQ(choice.Gifts().size(), 1u);
    EXPECT_EQ(choice.Gifts()[0].Text, "消费券任选2种");
    choice.TickCoupon(0, true);
    EXPECT_FALSE(choice.Coupons()[0].Ticked) << "not before the coupon row is ticked";
    choice.TickGift(0, true);
    EXPECT_TRUE(choice.Coupons()[0].Ticked);
    EXPECT_TRUE(choice.Coupons()[1].Ticked);
    choice.TickCoupon(1, false);
    EXPECT_TRUE(choice.Coupons()[1].Ticked) << "all are given: none can be left out";
    ASSERT_TRUE(choice.Confirm());
    EXPECT_EQ(choice.TakeResult()->PeekCouponList()->Count(), 2);
    choice.TickGift(0, false);
    EXPECT_FALSE(choice.Coupons()[0].Ticked);
}

TEST_F(DepositGiftTest, ACouponOfOtherBranchesOnlyIsNotListedOneWithoutAParameterIs)
{
    parts.CouponShownHere = nullptr; // the till's own rule over the coupon parameters
    model::TTicketParamArray params;
    model::TTicketParam *elsewhere = params.Add();
    elsewhere->TicketName = "别店券";
    // The till is branch 5, so a coupon applied only to branch 8 is hidden, while branch number 0
    // stands for all branches.
    elsewhere->GetAppliedBranchArray()->Add()->AppliedBranchNum = 8;
    model::TTicketParam *everywhere = params.Add();
    everywhere->TicketName = "通用券";
    everywhere->GetAppliedBranchArray()->Add()->AppliedBranchNum = 0;
    PutTicketParams(params);
    AddCoupon("别店券");
    AddCoupon("通用券");
    AddCoupon("无参数券");
    offer.DepositCouponNum = 1;
    // Filled supplies the rule cleared above, which reads the cached parameters. The parameters
    // therefore have to be in the cache before the model is built.
    DepositGiftModel choice(offer, 300, parts.Filled());
    std::vector<std::string> names;
    for (const auto &row : choice.Coupons())
        names.push_back(row.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"通用券", "无参数券"}));
}

// --- payment types and the drawer --------------------------------------------------------------

class RecordingCardDrawer final : public ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override
    {
        // Counted before the throw, so a failed attempt counts as well.
        ++Opens;
        if (Fails)
            throw std::runtime_error("钱箱端口打开失败");
    }
    int Opens = 0;
    bool Fails = false;
};

TEST_F(CardDepositTest, DepositPaymentTypesFollowTheirSequenceThenTheCouponAndPartnerEntries)
{
    model::TPosPaymentTypeParamArray tenders;
    const auto add = [&](const char *name, int sequence) {
        model::TPosPaymentTypeParam *t = tenders.Add();
        t->PaymentTypeName = name;
        t->PaymentTypeSequence = sequence;
        t->POSPaymentType = true;
        t->POSCardPaymentType = true;
        return t;
    };
    // Added out of order on purpose: the list must follow the sequence numbers 1 to 4, not the
    // order of entry. The coupon and partner entries come after them.
    add("签单", 1);
    add("现金", 3);
    add("银联卡", 2);
    add("微信记账", 4);
    host.RemoveCache(params::cachekey::PosPaymentTypeParams);
    PutList(params::cachekey::PosPaymentTypeParams, params::testing::Copy(tenders));
    DepositPaymentTypeOptions options;
    options.MisAllinPayEnabled = true;
    options.MisAllinPayType = "触联天下";
    options.DefaultDepositPay = "银联卡";
    DepositPaymentTypeList list = BuildDepositPaymentTypes(tenders, options);
    EXPECT_EQ(list.Names, (std::vector<std::string>{"签单", "银联卡", "现金", "微信记账", "会员卡储值券", "会员第三方券",
                                                    "触联线上结算", "触联预付卡支付", "触联一卡通支付"}));
    EXPECT_EQ(list.Names[list.Selected], "银联卡");

    // Each switch removes its own entries: cash, sign bill, the third-party coupon and the three
    // partner entries. The stored-value coupon stays. 支票 is not in the list, so the selection
    // falls back to the first entry.
    options.NoCash = true;
    options.SignBill = false;
    options.PlatformCoupons = false;
    options.MisAllinPayEnabled = false;
    options.DefaultDepositPay = "支票";
    list = BuildDepositPaymentTypes(tenders, options);
    EXPECT_EQ(list.Names, (std::vector<std::string>{"银联卡", "微信记账", "会员卡储值券"}));
    EXPECT_EQ(list.Selected, 0u);
}

TEST_F(CardDepositTest, TheDrawerRulesOverTheTendersThatControlIt)
{
    RecordingCardDrawer drawer;
    PutPaymentTypes({});
    EXPECT_TRUE(OpenCashDrawerFor(DrawerRule::Standard, "银联卡", drawer)) << "no tender controls it: always";
    EXPECT_FALSE(OpenCashDrawerFor(DrawerRule::OnlyControlled, "现金", drawer));
    EXPECT_FALSE(OpenCashDrawerFor(DrawerRule::Never, "现金", drawer));
    PutPaymentTypes({"现金"});
    EXPECT_TRUE(OpenCashDrawerFor(DrawerRule::Standard, "现金", drawer));
    EXPECT_FALSE(OpenCashDrawerFor(DrawerRule::Standard, "银联卡", drawer));
    EXPECT_TRUE(OpenCashDrawerFor(DrawerRule::OnlyControlled, "现金", drawer));
    // The three successful calls above; the refused ones must not have touched the drawer.
    EXPECT_EQ(drawer.Opens, 3);
    drawer.Fails = true;
    EXPECT_FALSE(OpenCashDrawerFor(DrawerRule::Standard, "现金", drawer)) << "a failing drawer is logged only";

    DepositRunDrawer run(true);
    drawer.Fails = false;
    // The failed attempt was counted too, so the counter starts again before the run.
    drawer.Opens = 0;
    run.Deposited("现金", drawer);
    run.Deposited("现金", drawer);
    EXPECT_EQ(drawer.Opens, 1) << "once a run";
    run.Start();
    // The first deposit decides for the whole run. 银联卡 does not open the drawer, so the cash
    // deposit after it leaves it shut, and the count stays at 1 from the earlier run.
    run.Deposited("银联卡", drawer);
    run.Deposited("现金", drawer);
    EXPECT_EQ(drawer.Opens, 1) << "a run begun otherwise keeps it shut";
}

} // namespace
} // namespace cards
