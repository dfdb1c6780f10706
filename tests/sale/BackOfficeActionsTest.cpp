// The sale screen's back-office, online and package actions over the sale tests' till: the
// checks before each screen, the reference number, the query keyboards, the storehouse change
// with its saves, the stock query's user-centre login with a typed password, the screen lock,
// assemble/split with its audit, the price adjustment with its download, the terminal items,
// the online-order screen and payment, and the package print from the order's lines.
#include "SaleFixture.h"

#include "model/ERemoteException.h"
#include "params/items/ItemCache.h"
#include "params/rights/RightsChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sale::testing {
namespace {

using testsupport::PromptKind;

//! Back-office screens that record what was opened and answer as told.
class RecordingBackOffice final : public IBackOfficeScreens
{
public:
    // Names of the screens in the order they were opened, one entry per call. Tests compare the
    // whole list, so a screen opened twice fails as surely as one not opened.
    std::vector<std::string> Opened;
    // The answer of most screens here: true for OK, false for a cancel. ShowCurrentShift and
    // OpenOnlineOrderByCode have fixed answers and take no notice of it.
    bool Ok = true;
    // Differs from storehouse 1, which the till starts with, so a change that took no effect shows
    // in the tests.
    int ChosenStorehouse = 4;
    std::vector<int> QueriedStorehouses;
    //! The details an assemble/split closes with (their amounts).
    std::vector<double> SplitAmounts;
    //! The items the terminal-item editor ends with.
    std::vector<int> TerminalItems;

    // The caller's number is written only on OK; on a cancel it keeps the value it came with.
    bool ShowChangeStorehouseForm(int &storehouseNum) override
    {
        Opened.push_back("ShowChangeStorehouseForm");
        if (Ok)
            storehouseNum = ChosenStorehouse;
        return Ok;
    }
    void ShowInventoryQueryForm(int storehouseNum) override
    {
        Opened.push_back("ShowInventoryQueryForm");
        // Holds the number handed to the query, which lets a test tell the till's own storehouse
        // from another.
        QueriedStorehouses.push_back(storehouseNum);
    }
    bool SelectTerminalItems(model::TPosItemArray &items) override
    {
        Opened.push_back("SelectTerminalItems");
        // The list is replaced even when Ok is false. A cancelled editor therefore still hands
        // back changed items, and the action has to discard them on the answer alone.
        items.Clear();
        for (int num : TerminalItems)
            items.Add()->ItemNum = num;
        return Ok;
    }
    bool OpenOnlineOrders(bool loadPending) override
    {
        // The flag goes into the recorded text, so a test that expects "OpenOnlineOrders(false)"
        // checks the argument as well as the call.
        Opened.push_back(loadPending ? "OpenOnlineOrders(true)" : "OpenOnlineOrders(false)");
        return Ok;
    }
    bool OpenOnlineOrderByCode(const std::string &) override { return false; }
    bool ShowElementPriceAdjustment(model::TElementPriceAdjustment &order) override
    {
        Opened.push_back("ShowElementPriceAdjustment");
        // Taken at the moment the screen opens, which shows that the creator is filled in
        // beforehand and not after the screen's answer.
        Adjustment = order.ElementPriceAdjustmentCreator;
        return Ok;
    }
    bool ShowAssembleSplitForm(model::TAssembleSplit &record) override
    {
        Opened.push_back("ShowAssembleSplitForm");
        // Adds one detail per amount, with nothing else set. An empty SplitAmounts leaves the
        // record's details as they came.
        for (double amount : SplitAmounts)
            record.GetAssembleSplitDetailList()->Add()->AssembleSplitDetailItemAmount = amount;
        return Ok;
    }
    bool ShowOtherInOutForm() override
    {
        Opened.push_back("ShowOtherInOutForm");
        return Ok;
    }
    bool ShowCurrentShift() override
    {
        Opened.push_back("ShowCurrentShift");
        return true;
    }
    std::string Adjustment;
};

//! The synchronisation steps asked for, in order.
class StepSync final : public ISyncProcess
{
public:
    // Each step is noted before its outcome, so a login that fails is still in the list.
    std::vector<std::string> Steps;
    bool LoginFails = false;
    bool RemoteLogin() override
    {
        Steps.push_back("RemoteLogin");
        if (LoginFails)
            throw core::Exception("同步服务器拒绝");
        return true;
    }
    void DownloadCardExceptions() override { Steps.push_back("DownloadCardExceptions"); }
    //! The set the next download hands back; null: nothing came back.
    std::unique_ptr<model::TSynchBasic> Set;
    // The set is moved out to the caller: one assignment of Set serves one download, and a second
    // one gets null unless the test fills it again.
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) override
    {
        Steps.push_back("DownloadByCommand(" + command + ")");
        return std::move(Set);
    }
    void EndSync() override { Steps.push_back("EndSync"); }
};

class BackOfficeActionsTest : public SaleTest
{
protected:
    // The callbacks capture this and read remoteFails, refusal and centreRights when they are
    // called, not here. A test can thus change the answer between two actions without wiring
    // anything again.
    BackOfficeActionsTest()
    {
        env.BackOffice = &screens;
        env.Sync = &sync;
        TBackOfficeRows &rows = env.BackOfficeRows;
        rows.UpdatePosMachineRemote = [this](const model::TPosMachine &machine) {
            // Noted before the throw, as in the other callbacks that can fail: the attempt is
            // visible in calls even when it is refused.
            calls.push_back("remote machine " + std::to_string(machine.StorehouseNum));
            if (remoteFails)
                throw core::Exception("连接失败");
        };
        rows.UpdatePosMachineLocal = [this](const model::TPosMachine &machine) {
            calls.push_back("local machine " + std::to_string(machine.StorehouseNum));
        };
        rows.SetTradeStorehouse = [this](int num) { calls.push_back("trade storehouse " + std::to_string(num)); };
        rows.SaveAssembleSplit = [this](const model::TAssembleSplit &record) {
            calls.push_back("save split");
            // A refusal of this save and of the price adjustment is thrown as ERemoteException;
            // the tests expect its text alone in the box. The package save throws a plain
            // core::Exception, and its test expects the text behind a prefix.
            if (!refusal.empty())
                throw model::ERemoteException("remote", refusal);
            return params::testing::Copy(record);
        };
        rows.AuditAssembleSplit = [this](const model::TAssembleSplit &record) {
            // The auditor's name is part of the entry, so the test also proves that the record was
            // signed before it was handed over for audit.
            calls.push_back("audit split by " + record.AssembleSplitAuditor);
            return params::testing::Copy(record);
        };
        rows.SaveAndAuditPriceAdjustment = [this](const model::TElementPriceAdjustment &) {
            calls.push_back("save adjustment");
            if (!refusal.empty())
                throw model::ERemoteException("remote", refusal);
        };
        rows.SavePosMachineItems = [this](const model::TPosItemArray &chosen) {
            calls.push_back("save terminal items " + std::to_string(chosen.Count()));
        };
        rows.ReadAppUser = [](int num) {
            auto user = std::make_unique<model::TAppUser>();
            user->AppUserNum = num;
            user->AppUserCode = "0007";
            // The code and name match what the tests look for: 0007 in the user-centre login.
            user->AppUserName = "张三";
            return user;
        };
        rows.UserCenterLogin = [this](const std::string &code, const std::string &password) {
            // The typed password is written to calls on purpose, as proof that it reached the
            // login unchanged. It is a different list from log.Lines, where the stock query test
            // demands that it does not appear.
            calls.push_back("user centre " + code + " " + password);
            if (!refusal.empty())
                throw core::Exception(refusal);
            auto user = std::make_unique<model::TAppUser>();
            user->AppUserCode = code;
            // The rights of the returned user come from centreRights alone, whatever the user
            // logged in at the till holds.
            testsupport::GrantRights(*user, centreRights);
            return user;
        };
        rows.SavePackageRemote = [this](const model::TPackageItem &package) {
            calls.push_back("save package remote");
            if (!refusal.empty())
                throw core::Exception(refusal);
            // Reached only when the save is accepted, so saved stays as it was after a refusal. It
            // keeps the package as sent, without the code that the answer below receives.
            saved = params::testing::Copy(package);
            auto answer = params::testing::Copy(package);
            // The code exists only in the answer. When the local save then records
            // "2900001000017", it was given the remote's answer and not the package that was sent.
            answer->PackageItemCode = "2900001000017";
            return answer;
        };
        rows.SavePackageLocal = [this](const model::TPackageItem &package) {
            calls.push_back("save package local " + package.PackageItemCode);
        };
        env.LockScreen = [this] { calls.push_back("lock"); };
    }

    //! The logged-in cashier holds every right of the resources (query, edit and audit).
    void LogInFully(const std::vector<std::string> &resources)
    {
        LogIn(resources);
        // The logged-in user is shared as const, so the rights are raised on a private copy, which
        // then takes its place.
        std::unique_ptr<model::TAppUser> user = params::testing::Copy(*state.User.Get());
        model::TSystemRoleArray *roles = user->GetSystemRoleList();
        for (int r = 0; r < roles->Count(); ++r) {
            model::TRolePrivilegeNewArray *rows = roles->GetItems(r)->GetRolePrivilegeNews();
            for (int i = 0; i < rows->Count(); ++i) {
                rows->GetItems(i)->RoleEdit = true;
                rows->GetItems(i)->RoleAudit = true;
            }
        }
        // The copy for the session has to be made before the list takes ownership two lines below;
        // after the move, user is null and could not be copied. Both places get the same rights,
        // as an own object each.
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }
    // Changes a copy of the settings and then swaps the pointer. Whoever still holds the former
    // settings object keeps seeing its old values.
    void WithPosConfig(const std::function<void(config::TRetailPosConfig &)> &change)
    {
        auto pos = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        change(*pos);
        state.PosSettings = pos;
    }

    RecordingBackOffice screens;
    StepSync sync;
    std::vector<std::string> calls;
    bool remoteFails = false;
    // Empty means that the saves and the login succeed. Any other text makes the split save, the
    // adjustment save, the user-centre login and the remote package save throw it.
    std::string refusal;
    std::vector<std::string> centreRights;
    // The last package accepted by the remote save; null until then. A test that prints twice
    // resets it in between, so the second check cannot pass on the first package.
    std::unique_ptr<model::TPackageItem> saved;
};

// --- reference number and the query keyboards ------------------------------------------------

TEST_F(BackOfficeActionsTest, TheReferenceNumberIsTypedOntoTheOrderAndACancelKeepsIt)
{
    prompt.Expect(PromptKind::InputCode, "请输入参考单据号：").Answer("CK-0042");
    Model().ActSetRefOrderNo();
    EXPECT_EQ(Model().CurrentOrder().OrderRefBillNo, "CK-0042");
    // The second prompt starts with CK-0042 already on the order; a cancel taken as an empty
    // answer would wipe it.
    prompt.Expect(PromptKind::InputCode, "请输入参考单据号：").Cancel();
    Model().ActSetRefOrderNo();
    EXPECT_EQ(Model().CurrentOrder().OrderRefBillNo, "CK-0042");
}

TEST_F(BackOfficeActionsTest, TheQueryKeyboardFollowsTheFilterTypeAndToggles)
{
    using K = TSaleScreenModel::EQueryKeyboard;
    struct Case
    {
        int FilterType;
        bool FullKeyboardTenant;
        K Shown;
    };
    // Filter type 1 opens the Chinese keyboard, 2 the numeric one and 0 the letters. Type 3 is
    // tried with the tenant on the full-keyboard list, and the list is emptied for the other
    // three.
    for (const Case &c : {Case{1, false, K::Chinese}, Case{2, false, K::Numeric}, Case{0, false, K::Letter},
                          Case{3, true, K::Full}}) {
        SCOPED_TRACE(c.FilterType);
        tenants.Set("FullKeyboardTenants", c.FullKeyboardTenant ? std::vector<std::string>{"4020"}
                                                                : std::vector<std::string>{});
        Model().ItemFilterType = c.FilterType;
        // Shown again for each case, so that the check below sees the action hide it and not a
        // state left by the case before.
        Model().KeypadVisible = true;
        Model().ActQueryItem();
        EXPECT_EQ(Model().QueryKeyboard, c.Shown);
        EXPECT_FALSE(Model().KeypadVisible) << "the bar-number panel makes way";
        EXPECT_TRUE(Model().View().InputSelected);
        // The same action closes an open keyboard. This also returns the model to None, from which
        // the next case starts.
        Model().ActQueryItem();
        EXPECT_EQ(Model().QueryKeyboard, K::None);
    }
    // In shortcut mode the query ends in a message; the keyboard was closed by the last case, and
    // None afterwards shows that it was not opened.
    WithPosConfig([](config::TRetailPosConfig &pos) { pos.PosOption.EnableShortcut = true; });
    prompt.ExpectMessage("快捷键模式下，不支持商品查询");
    Model().ActQueryItem();
    EXPECT_EQ(Model().QueryKeyboard, K::None);
}

// --- the storehouse of the sale --------------------------------------------------------------

TEST_F(BackOfficeActionsTest, TheStorehouseChangeIsRefusedWithoutTheSettingOrWithALine)
{
    Sale().CanChangeOutStorehouse = false;
    Model().ActChangeStorehouse();
    EXPECT_EQ(Model().View().TipHtml, "当前系统设置不能修改出货仓库。");
    // With the setting on, the only obstacle left is the line entered below, which tells the
    // second refusal apart from the first.
    Sale().CanChangeOutStorehouse = true;
    FreeItem(101, 5);
    Enter(101);
    Model().ActChangeStorehouse();
    EXPECT_EQ(Model().View().TipHtml, "当前已有业务发生，不能修改此次交易的仓库信息。");
    // Covers both attempts: neither refusal got as far as the choice of a storehouse.
    EXPECT_TRUE(screens.Opened.empty());
    EXPECT_EQ(Model().PosMachine()->StorehouseNum, 1);
}

TEST_F(BackOfficeActionsTest, AFailedRemoteSaveIsShownAndTheTillStillTakesTheStorehouse)
{
    Sale().CanChangeOutStorehouse = true;
    // The storehouse needs its name in the cached list, because the tip at the end shows 二号仓 and
    // the screen hands back only the number 4.
    auto houses = std::make_unique<model::TStorehouseArray>();
    model::TStorehouse *house = houses->Add();
    house->StorehouseNum = 4;
    house->StorehouseName = "二号仓";
    PutList(params::cachekey::Storehouses, std::move(houses));
    remoteFails = true;
    prompt.ExpectMessage("远程修改仓库失败");
    Model().ActChangeStorehouse();
    // the local save goes on after the remote one failed
    EXPECT_EQ(calls, (std::vector<std::string>{"remote machine 4", "local machine 4", "trade storehouse 4"}));
    EXPECT_EQ(Model().PosMachine()->StorehouseNum, 4);
    EXPECT_EQ(Model().View().TipHtml, "交易仓库更改为[二号仓]。");
    // a cancelled choice changes nothing
    calls.clear();
    // With Ok false the number is not written; no save of any kind may follow.
    screens.Ok = false;
    Model().ActChangeStorehouse();
    EXPECT_TRUE(calls.empty());
}

// --- the stock query and its user-centre login ------------------------------------------------

class StockQueryTest : public BackOfficeActionsTest
{
protected:
    StockQueryTest()
    {
        // Logged in without any right at the till, so a query that opens can owe it only to the
        // roles the user centre returns.
        LogIn({});
        auto resource = std::make_unique<model::TBookResourceArray>();
        resource->Add()->BookResourceParam = "TRUE";
        PutList("ENABLE_USER_CENTER_V2", std::move(resource));
    }
};

TEST_F(StockQueryTest, TheCashierTypesThePasswordAndTheCentresRolesDecide)
{
    // The right is granted at the centre only. The expected storehouse 1 is the till's own number.
    centreRights = {"库存查询"};
    prompt.Expect(PromptKind::InputPassword, "请输入密码：").Answer("s3cret-pw");
    Model().ActFindInventory();
    EXPECT_EQ(calls, (std::vector<std::string>{"user centre 0007 s3cret-pw"}));
    EXPECT_EQ(screens.QueriedStorehouses, (std::vector<int>{1}));
    // the password is kept nowhere after the call
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("s3cret-pw"), std::string::npos) << line;
    EXPECT_TRUE(state.ActiveUser()->AppUserPassword.empty());

    // without the right at the centre the query is refused
    calls.clear();
    // The login itself still succeeds here, but returns a user without the right. The size stays 1
    // from the first query, since QueriedStorehouses is not cleared.
    centreRights.clear();
    prompt.Expect(PromptKind::InputPassword).Answer("s3cret-pw");
    prompt.ExpectMessage("当前用户没有[库存查询][查询]权限");
    Model().ActFindInventory();
    EXPECT_EQ(screens.QueriedStorehouses.size(), 1u);
}

TEST_F(StockQueryTest, ACancelSendsNothingAndAFailedLoginIsShown)
{
    // Without a password there must be no login attempt: the callback notes even failed ones, so
    // an empty calls proves that none was made.
    prompt.Expect(PromptKind::InputPassword).Cancel();
    Model().ActFindInventory();
    EXPECT_TRUE(calls.empty());
    refusal = "用户中心不可用";
    prompt.Expect(PromptKind::InputPassword).Answer("pw");
    prompt.ExpectMessage("用户中心用户查询用户权限失败");
    Model().ActFindInventory();
    // The cashier sees only the general message; the cause given by the centre goes to the log,
    // once.
    EXPECT_EQ(log.Count("ERROR", "查询用户错误：用户中心不可用"), 1);
    EXPECT_TRUE(screens.QueriedStorehouses.empty());
}

// --- lock, other cash, shift statistics -------------------------------------------------------

TEST_F(BackOfficeActionsTest, FaceRecognitionLocksAtOnceOtherwiseTheCashierIsAsked)
{
    Branch(5).EnablePosFaceRec = false;
    // Repeated after each change of the branch's flag, so that the next look at the current branch
    // finds the new value.
    lists->DropCurrentBranch();
    prompt.ExpectConfirm("锁屏后只能由您亲自解锁，确定要锁屏吗？").Answer(false);
    Model().ActLockScreen();
    EXPECT_TRUE(calls.empty());
    prompt.ExpectConfirm("锁屏后只能由您亲自解锁，确定要锁屏吗？").Answer(true);
    Model().ActLockScreen();
    EXPECT_EQ(calls, std::vector<std::string>{"lock"});
    Branch(5).EnablePosFaceRec = true;
    lists->DropCurrentBranch();
    // No prompt is announced for this call. The second "lock" comes without a question, whereas
    // the first needed a yes.
    Model().ActLockScreen();
    EXPECT_EQ(calls, (std::vector<std::string>{"lock", "lock"}));
}

TEST_F(BackOfficeActionsTest, OtherCashAndTheShiftStatisticsNeedTheirRights)
{
    LogIn({"其他收支", "实时营业统计"});
    Model().ActOtherInout();
    Model().ActShiftCollect();
    EXPECT_EQ(screens.Opened, (std::vector<std::string>{"ShowOtherInOutForm", "ShowCurrentShift"}));
    // In practice mode each action shows a tip instead of its screen, hence two tips; the size
    // stays at the 2 screens opened before.
    state.Practice = true;
    prompt.Expect(PromptKind::Tip).Answer(true);
    prompt.Expect(PromptKind::Tip).Answer(true);
    Model().ActOtherInout();
    Model().ActShiftCollect();
    EXPECT_EQ(screens.Opened.size(), 2u);
}

// --- assemble and split -------------------------------------------------------------------------

TEST_F(BackOfficeActionsTest, AnAssembleSplitOfZeroQuantitiesIsSavedButNotAudited)
{
    LogInFully({"组合拆分"});
    // Every amount is 0, so the audit is turned down although the cashier says yes. The record is
    // saved by then, as the question comes after the save.
    screens.SplitAmounts = {0, 0};
    prompt.ExpectConfirm("是否现在审核？").Answer(true);
    prompt.Expect(PromptKind::Tip, "成分商品数量不能为0！");
    Model().ActAssembleSplit();
    EXPECT_EQ(calls, std::vector<std::string>{"save split"});

    calls.clear();
    // One amount other than 0 is enough: with 0 and 2 the audit goes through.
    screens.SplitAmounts = {0, 2};
    prompt.ExpectConfirm("是否现在审核？").Answer(true);
    Model().ActAssembleSplit();
    EXPECT_EQ(calls, (std::vector<std::string>{"save split", "audit split by 张三"}));

    calls.clear();
    // The save throws, so the audit question is not expected and "save split" is the only entry,
    // noted before the throw.
    refusal = "成分商品库存不足";
    prompt.Expect(PromptKind::SystemBox, "成分商品库存不足").WithCaption("提示");
    Model().ActAssembleSplit();
    EXPECT_EQ(calls, std::vector<std::string>{"save split"});
}

// --- the component price adjustment ------------------------------------------------------------

TEST_F(BackOfficeActionsTest, APriceAdjustmentNeedsTheTenantSwitchAndDownloadsAfterItsSave)
{
    LogInFully({"商品档案"});
    // An empty tenant list switches the function off even for a user with full rights: the screen
    // does not open.
    tenants.Set(config::tenantlist::CardPayDiscount, {});
    Model().ActPriceAdjustment();
    EXPECT_TRUE(screens.Opened.empty());

    tenants.Set(config::tenantlist::CardPayDiscount, {"4020"});
    refusal = "调价单已审核";
    prompt.Expect(PromptKind::SystemBox, "调价单已审核").WithCaption("提示");
    Model().ActPriceAdjustment();
    // The screen did open this time, with the creator's name filled in, and the refusal came from
    // the save after it.
    EXPECT_EQ(screens.Adjustment, "张三");
    EXPECT_TRUE(sync.Steps.empty()) << "a refused save downloads nothing";

    refusal.clear();
    FreeItem(101, 5);
    sync.Set = std::make_unique<model::TSynchBasic>();
    auto changed = std::make_unique<model::TPosItemArray>();
    model::TPosItem *repriced = changed->Add();
    // Starts as a full copy of the cached item, so the price is the one difference: 5 before, 4.5
    // in the download.
    repriced->Assign(&Cached(101));
    repriced->ItemRegularPrice = 4.5;
    // The set owns the list from here on, and the download hands the set over in turn; sync.Set is
    // null after the action.
    sync.Set->SetPosItemList(std::move(changed));
    Model().ActPriceAdjustment();
    EXPECT_EQ(sync.Steps, (std::vector<std::string>{"RemoteLogin", "DownloadByCommand(POS_ITEM)", "EndSync"}));
    ASSERT_TRUE(Model().Items);
    // Starts at 0, a price no item has here, so the check also fails when item 101 is missing from
    // the tiles.
    double shown = 0;
    for (int i = 0; i < Model().Items->Count(); ++i)
        if (Model().Items->GetItems(i)->ItemNum == 101)
            shown = Model().Items->GetItems(i)->ItemRegularPrice;
    EXPECT_DOUBLE_EQ(shown, 4.5) << "the tiles take the new price";

    sync.Steps.clear();
    // The login is the first step and throws, so neither a download nor EndSync follows; the set
    // used up by the run before is not missed.
    sync.LoginFails = true;
    prompt.Expect(PromptKind::SystemBox, "远程登录失败[同步服务器拒绝]！");
    Model().ActPriceAdjustment();
    EXPECT_EQ(sync.Steps, std::vector<std::string>{"RemoteLogin"});
}

// --- the terminal items -------------------------------------------------------------------------

TEST_F(BackOfficeActionsTest, TerminalItemsCancelledChangeNothingAndConfirmedAreStored)
{
    LogIn({"终端商品设置"});
    FreeItem(101, 5);
    FreeItem(102, 6);
    screens.TerminalItems = {101};
    // The editor hands back item 101 even on this cancel. Nothing saved and no terminal item in
    // the model shows that the answer decides, not the list.
    screens.Ok = false;
    Model().ActSetMachineItem();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(!Model().MachineItems || Model().MachineItems->Count() == 0);

    screens.Ok = true;
    Model().ActSetMachineItem();
    EXPECT_EQ(calls, std::vector<std::string>{"save terminal items 1"});
    ASSERT_TRUE(Model().MachineItems);
    ASSERT_EQ(Model().MachineItems->Count(), 1);
    EXPECT_EQ(Model().MachineItems->GetItems(0)->ItemNum, 101);
}

// --- online orders and online payment -----------------------------------------------------------

TEST_F(BackOfficeActionsTest, AfterTheOnlineOrdersTheScaleIsEnteredAgainAndTheCountCleared)
{
    Model().ShowOnlineOrderCount(3);
    // Compared against the count before the action, so entries made while the till was set up do
    // not matter.
    const int enters = scale.Enters;
    Model().ActOnlineOrder();
    EXPECT_EQ(screens.Opened, std::vector<std::string>{"OpenOnlineOrders(false)"});
    EXPECT_EQ(scale.Enters, enters + 1);
    // The cleared caption is two blanks, not an empty text.
    EXPECT_EQ(Model().View().OnlineOrderCaption, "  ");
}

TEST_F(BackOfficeActionsTest, OnlinePaymentWithoutAnEnabledOnlineTypeIsRefused)
{
    // A till with no online tender at all (only cash) has nothing to take an online payment.
    auto cashOnly = std::make_unique<model::TPosPaymentTypeParamArray>();
    cashOnly->Add()->PaymentTypeName = "现金";
    PutList(params::cachekey::PosPaymentTypeParams, std::move(cashOnly));
    prompt.ExpectMessage("线上支付方式未设置！");
    Model().ActAlipayPeyment();
    EXPECT_TRUE(Model().View().TipHtml.empty()) << "no checkout started";

    auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
    model::TPosPaymentTypeParam *online = types->Add();
    online->PaymentTypeName = "支付宝";
    // The type is an online one, but it is not enabled for sale orders; it is refused with the
    // same message as a till without any.
    online->POSOrderPaymentType = false;
    PutList(params::cachekey::PosPaymentTypeParams, std::move(types));
    prompt.ExpectMessage("线上支付方式未设置！");
    Model().ActAlipayPeyment();
    EXPECT_TRUE(Model().View().TipHtml.empty()) << "no checkout started";

    // with the type enabled for sale orders the checkout runs (and finds no lines to settle)
    auto enabled = std::make_unique<model::TPosPaymentTypeParamArray>();
    enabled->Add()->PaymentTypeName = "支付宝";
    enabled->GetItems(0)->POSOrderPaymentType = true;
    enabled->GetItems(0)->POSPaymentType = true;
    PutList(params::cachekey::PosPaymentTypeParams, std::move(enabled));
    Model().ActAlipayPeyment();
    // The order has no lines, so this tip of the checkout is the sign that the payment type was
    // accepted and the checkout reached.
    EXPECT_EQ(Model().View().TipHtml, "请输入销售单据后在结账，当前交易没有销售项目。");
}

// --- package print ------------------------------------------------------------------------------

class PackagePrintTest : public BackOfficeActionsTest
{
protected:
    PackagePrintTest()
    {
        LogIn({"包装打印"});
        FreeItem(101, 5);
        FreeItem(102, 6);
        FreeItem(103, 7);
        FreeItem(900, 30); // the package item
        // The chooser answers with item 900 in every test of this class, unless a test sets
        // another. It is free-standing from 101 to 103, which serve as the contents.
        dialogs.ChosenItem = &Cached(900);
    }
    void AskCount(double count)
    {
        prompt.Expect(PromptKind::InputNumeric, "请输入份数：").Answer(count);
    }
    // Item number and quantity of each detail of the saved package, in order. Empty when nothing
    // was saved, so tests can compare without a null check.
    std::vector<std::pair<int, double>> Details() const
    {
        std::vector<std::pair<int, double>> out;
        if (saved)
            for (int i = 0; i < saved->GetPackageItemDetails()->Count(); ++i)
                out.emplace_back(saved->GetPackageItemDetails()->GetItems(i)->ItemNum,
                                 saved->GetPackageItemDetails()->GetItems(i)->PackageItemDetailQty);
        return out;
    }
};

TEST_F(PackagePrintTest, EachLineSharesOutOverTheCountAndLinesOfOneItemMerge)
{
    // Three lines of 2 pieces over 2 packages give 1 piece of each per package, and two labels,
    // one per package.
    Enter(101, 2);
    Enter(102, 2);
    Enter(103, 2);
    AskCount(2);
    Model().ActZCodePayment();
    EXPECT_EQ(Details(), (std::vector<std::pair<int, double>>{{101, 1}, {102, 1}, {103, 1}}));
    EXPECT_EQ(labels.Labels, 2);
    EXPECT_EQ(calls.back(), "save package local 2900001000017");
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "the order is gone from the screen";

    // Without the reset, Details would still show the first package if the second save did not
    // happen.
    saved.reset();
    Enter(101, 1);
    Enter(102, 1);
    LineAt(1).ItemNum = 101; // a second line of the same item
    // Both lines are item 101 now: 1 + 1 = 2 pieces over 3 packages is one detail of 2/3.
    AskCount(3);
    Model().ActZCodePayment();
    ASSERT_EQ(Details().size(), 1u);
    EXPECT_DOUBLE_EQ(Details()[0].second, 2.0 / 3.0) << "never rounded";
}

TEST_F(PackagePrintTest, RefusalsSaveNothingAndPrintNothing)
{
    struct Case
    {
        const char *Name;
        double Count;
        int ExtraItem;
        const char *Message;
    };
    // Only the type is changed on the item, so the catalogue is put in place again before the
    // cases use it.
    FreeItem(104, 8).ItemType = 4; // a kit
    PutCatalogue();
    for (const Case &c : {Case{"a fraction below one", 0.9, 0, "份数输入不合法！"},
                          Case{"the package item itself", 1, 900, "包装明细不允许包含包装商品自身！"},
                          Case{"a kit", 1, 104, "包装明细不允许包含组合商品！"}}) {
        SCOPED_TRACE(c.Name);
        // A refusal keeps the order, so the lines of the case before would otherwise still be
        // there and LineAt(1) would hit the wrong line.
        Model().ReleaseCurrentOrder();
        Enter(101, 1);
        // Cases with an extra item get a second line, entered as 102 and then renumbered to the
        // forbidden item. The first case has 0 and is refused for its count alone, since 0.9 is
        // less than one package.
        if (c.ExtraItem) {
            Enter(102, 1);
            LineAt(1).ItemNum = c.ExtraItem;
        }
        AskCount(c.Count);
        prompt.ExpectMessage(c.Message);
        Model().ActZCodePayment();
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(labels.Labels, 0);
        EXPECT_NE(Model().PeekCurrentOrder(), nullptr);
    }
}

TEST_F(PackagePrintTest, WhileTheFillBuildsTheListTheChooserSaysTheItemsAreLoading)
{
    Enter(101, 1);
    {
        // The mark lasts for this block. Its end at the closing brace is what lets the second
        // attempt below find the items ready.
        const params::TItemCacheFillMark filling;
        prompt.ExpectMessage(params::kItemsLoadingText);
        Model().ActZCodePayment();
        EXPECT_EQ(std::count(dialogs.Calls.begin(), dialogs.Calls.end(), "SelectPosItem"), 0)
            << "no chooser opened on an empty list";
        EXPECT_EQ(labels.Labels, 0);
        EXPECT_NE(Model().PeekCurrentOrder(), nullptr);
    }
    // the list in, the chooser offers it and the package is made
    AskCount(1);
    Model().ActZCodePayment();
    // Calls are not cleared between the attempts, so a count of 1 belongs to the second one alone.
    EXPECT_EQ(std::count(dialogs.Calls.begin(), dialogs.Calls.end(), "SelectPosItem"), 1);
    EXPECT_EQ(labels.Labels, 1);
}

TEST_F(PackagePrintTest, AFailedSavePrintsNoLabelAndKeepsTheOrder)
{
    Enter(101, 1);
    refusal = "连接被拒绝";
    AskCount(1);
    prompt.Expect(PromptKind::SystemBox, "包装打印保存失败：连接被拒绝").WithCaption("提示");
    Model().ActZCodePayment();
    // The remote save comes before the printing; a label printed earlier would carry no valid
    // package code. The order stays, so the cashier can try again.
    EXPECT_EQ(labels.Labels, 0);
    EXPECT_NE(Model().PeekCurrentOrder(), nullptr);
}

TEST_F(PackagePrintTest, ABizerbaPrinterThatCannotSwitchStillPrintsTheLabels)
{
    WithPosConfig([](config::TRetailPosConfig &pos) { pos.Printer.LabelWinName = "BIZERBA"; });
    // Each switch fails, so one box appears for the switch before the labels and one for the
    // switch back after them.
    labels.SwitchFailure = "打印机未连接";
    Enter(101, 1);
    AskCount(3);
    prompt.Expect(PromptKind::SystemBox, "条码打印机切换失败：打印机未连接");
    prompt.Expect(PromptKind::SystemBox, "条码打印机切换失败：打印机未连接");
    Model().ActZCodePayment();
    EXPECT_EQ(labels.Labels, 3);
    // Both switches are attempted, on and then off, even though the first has failed; three labels
    // for a count of 3 are printed regardless.
    EXPECT_EQ(labels.Switches, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace sale::testing
