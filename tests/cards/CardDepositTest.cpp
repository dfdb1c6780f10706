// The card deposit's gate and the IC totals repair over a till session (book 4020, branch 5):
// the repair against the tenant server's card service on loopback with a simulated card on the
// reader, the deposit checks with the card type, parameters and remote sums they read.
#include "CardParamFakes.h"
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "cards/deposit/DepositChecks.h"
#include "cards/deposit/IcTotalsRepair.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "params/members/CardRemote.h"
#include "services/json/card/CardUserJson.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "support/SimulatedSmartCard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace cards {
namespace {

using json = nlohmann::json;
using testsupport::PromptKind;

class CardDepositTest : public params::testing::TillTest
{
protected:
    CardDepositTest()
        : server(center)
        , smart(&state)
    {
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        model::TCardType *type = parameters.Types.Add();
        type->CardTypeCode = 1;
        type->CardTypeName = "金卡";
        type->CardTypeEnabled = true;
        type->DefaultPermanent = true;
        state.Online = true;
    }
    ~CardDepositTest() override
    {
        localdb::UnregisterLocalService<services::ICardParameterService>();
        params::RegisterCardRemoteService(nullptr);
    }

    model::TCardType &Type() { return *parameters.Types.GetItems(0); }
    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }

    //! Card user 17 ("P17", serial 4711) on the reader with its purse.
    platform::TCardData IcCard(double balance, double deposit, double consume)
    {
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
    void CentralCard(double balance, double deposit, double consume)
    {
        model::TCardUser card;
        card.SystemBookCode = "4020";
        card.CardUserNum = 17;
        card.CardUserPrintedNum = "P17";
        card.CardUserPhysicalNum = "4711";
        card.CardUserCardType = 1;
        card.CardUserStorage = "IC卡";
        card.SetCardUserState(model::MakeState(3, "初始化|启用"));
        json served = json::parse(services::json::TCardUserJson::ToJson(card, true).dump());
        served["cardBalance"] = {{"cardUserNum", 17},
                                 {"cardBalanceMoney", balance},
                                 {"cardBalanceTotalDeposit", deposit},
                                 {"cardBalanceTotalConsume", consume}};
        Tenant().SetDataSet("cardUsers", json::array({served}));
    }
    IcTotalsRepairParts RepairParts()
    {
        IcTotalsRepairParts parts;
        parts.Prompt = &prompt;
        parts.CardService = [this] { return smart.CreateCardService(); };
        return parts;
    }

    testsupport::TScopedHost scopedHost{host};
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
        smart.Field().RemoveCards();
        smart.LayCard(card);
        CentralCard(c.centre.Balance, c.centre.TotalDeposit, c.centre.TotalConsume);
        prompt.Expect(PromptKind::SystemBox, c.told).WithCaption("提示");
        RepairIcCardTotals(card, RepairParts());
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
    state.LocalData = true;
    const platform::TCardData card = IcCard(100, 250, 120);
    smart.LayCard(card);
    CentralCard(100, 400, 300);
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
    other.SerialNo = 4712;
    smart.LayCard(other);
    CentralCard(100, 400, 300);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(RepairIcCardTotals(read, RepairParts()), IcTotalsRepairOutcome::OtherCard);
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->ReadCardData(false).PurseData.TotalDeposit, 250);

    IcTotalsRepairParts failing = RepairParts();
    failing.ReadCardUser = [](int) -> std::unique_ptr<model::TCardUser> { throw std::runtime_error("Read Timeout"); };
    prompt.Expect(PromptKind::SystemBox, "远程读取会员卡失败[Read Timeout]。");
    EXPECT_EQ(RepairIcCardTotals(read, failing), IcTotalsRepairOutcome::ReadFailed);
    EXPECT_TRUE(prompt.AllAnswered());
}

// --- deposit checks ----------------------------------------------------------------------------

class DepositChecksTest : public CardDepositTest
{
protected:
    DepositChecksTest()
    {
        card.SystemBookCode = "4020";
        card.CardUserNum = 21;
        card.CardUserPrintedNum = "P21";
        card.CardUserPhysicalNum = "PH21";
        card.CardUserCardType = 1;
        card.CardUserStorage = "磁条卡";
        card.SetCardUserState(model::MakeState(3, "初始化|启用"));
        card.GetCardBalance()->CardBalanceMoney = 100;
        input.Medium = "磁条卡";
        input.CardUser = &card;
        input.Payment = 100;
        input.Credited = 100;
        input.PaymentType = "现金";
        parts.Prompt = &prompt;
        parts.Clock = &fixed;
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
    input.Payment = 0;
    input.Credited = 20;
    prompt.ExpectMessage("付款金额必须是[50]的倍数！");
    EXPECT_FALSE(Check()) << "4020 keeps deposits of at least one multiple";
    tenants.Set(config::tenantlist::DepositCashRule, {});
    EXPECT_TRUE(Check());
    tenants.Set(config::tenantlist::DepositMultipleMinimum, {"4020"});
    prompt.ExpectMessage("付款金额必须是[50]的倍数！");
    EXPECT_FALSE(Check());
}

TEST_F(DepositChecksTest, AReverseDepositStaysWithinTheBalance)
{
    input.Payment = -100.02;
    input.Credited = -100.02;
    prompt.ExpectMessage("反存款金额不能大于卡内余额：反存款金额[100.02] > 卡内余额[100.00]");
    EXPECT_EQ(Check().Focus, depositfield::Payment);
    EXPECT_TRUE(asked.empty());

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
    card.CardUserDeadline = core::EncodeDateTime(2026, 3, 1, 23, 0, 0, 0);
    prompt.ExpectMessage("当前消费卡用户已过有效期，不能继续使用！");
    EXPECT_FALSE(Check());
    card.CardUserDeadline = core::EncodeDateTime(2026, 3, 2, 0, 0, 0, 0);
    prompt.ExpectMessage("当前消费卡用户剩余有效时间[0]天，请注意及时续卡！");
    EXPECT_TRUE(Check()) << "the deadline day itself still counts";
}

TEST_F(DepositChecksTest, IcTotalsThatDisagreeAreRefusedWhateverTheRepairAnswer)
{
    const platform::TCardData chip = IcCard(100, 250, 120);
    input.Medium = "IC卡";
    input.CardData = &chip;
    input.CardUser = nullptr;
    card.CardUserNum = 17;
    card.CardUserPrintedNum = "P17";
    card.CardUserPhysicalNum = "4711";
    parts.LoadCardUser = [this](int, const std::string &, const std::string &) {
        return params::testing::Copy(card);
    };
    int repairs = 0;
    parts.RepairIcCardTotals = [&repairs](const platform::TCardData &) { ++repairs; };
    const char *question = "会员卡内存款金额和消费金额的差额和卡内余额不一致，是否修复？";
    for (bool repair : {true, false}) {
        prompt.ExpectConfirm(question).Answer(repair);
        EXPECT_FALSE(Check());
    }
    EXPECT_EQ(repairs, 1);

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

    const platform::TCardData chip = IcCard(100, 250, 150);
    input.Medium = "IC卡";
    input.CardData = &chip;
    card.CardUserLocked = false;
    parts.LoadCardUser = [this](int, const std::string &, const std::string &) {
        return params::testing::Copy(card); // still the old card's numbers
    };
    prompt.ExpectMessage("该用户已换新卡，旧卡不允许使用！");
    EXPECT_FALSE(Check());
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

    client.ClientCreditRemindType = 2;
    prompt.ExpectMessage("签单总累计金额[600.00]不能超过信用额度[500.00]！");
    EXPECT_EQ(Check().Focus, depositfield::Payment);

    client.ClientCreditRemindType = 0;
    clientParam->CreditControlType = 3;
    EXPECT_TRUE(Check());

    clientParam->CreditControlType = 2;
    clientParam->CreditControlPW = "8888";
    prompt.Expect(PromptKind::InputPassword, "请输入超额密码").Answer("1234");
    prompt.ExpectMessage("密码错误！");
    EXPECT_FALSE(Check());
    prompt.Expect(PromptKind::InputPassword, "请输入超额密码").Answer("8888");
    EXPECT_TRUE(Check());
    for (const auto &line : log.Lines)
        EXPECT_EQ(line.find("8888"), std::string::npos) << line;

    client.ClientCreditRemindType = 1;
    prompt.ExpectConfirm("签单总累计金额[600.00]已超过信用额度[500.00]，是否继续！").Answer(false);
    EXPECT_FALSE(Check());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DepositChecksTest, UnsettledDepositsThatCannotBeReadRefuseTheDeposit)
{
    branchParam->DepositUnSettlementLimit = 1000;
    unsettled = 950;
    input.Payment = 40;
    input.Credited = 40;
    EXPECT_TRUE(Check());
    input.Payment = 60;
    input.Credited = 60;
    prompt.ExpectMessage("当前终端未结算存款金额超过限额[1000.00]，请联系总部进行结算！");
    EXPECT_FALSE(Check());

    sumFails = true;
    prompt.ExpectMessage("当前网络不通畅，请在联机情况下存款！");
    EXPECT_FALSE(Check());

    // the account card: offline refuses before anything is asked of the server
    sumFails = false;
    parts.IsAccountCardEnabled = [] { return true; };
    int reads = 0;
    parts.ReadCardBranchMoney = [&reads] { return ++reads, 1000.0; };
    state.Online = false;
    prompt.ExpectMessage("当前网络不通畅，请在联机情况下存款！");
    EXPECT_FALSE(Check());
    EXPECT_EQ(reads, 0);
    state.Online = true;
    EXPECT_TRUE(Check());
    EXPECT_EQ(reads, 1);
}

} // namespace
} // namespace cards
