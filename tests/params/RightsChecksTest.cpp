/*
 * Tests the till's privilege checks and the operation logs it writes, both through free functions
 * that work on the current session. A check passes at once for a right the user holds; otherwise
 * it shows a refusal or, if the tenant allows it, asks the registered authorizer for another
 * user's consent. The log functions fill a record from the session's shift, user and terminal and
 * hand it to the registered payment service, where a recorder keeps it for the tests to read.
 * Authorizer and payment service are registered outside the fixture, so its destructor has to undo
 * both.
 */
#include "params/rights/RightsChecks.h"

#include "TillFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/StateOps.h"
#include "params/session/Privileges.h"
#include "services/payment.h"
#include "support/UserRights.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;

//! The payment service the logs are handed to: keeps a copy of every log.
class RecordingPaymentService final : public services::TLocalPaymentServiceBase
{
public:
    // A copy is kept because the pointer is the caller's and need not outlive the call.
    void SaveRetailPosLog(const model::TRetailPosLog *log) override { Logs.push_back(Copy(*log)); }
    std::vector<std::unique_ptr<model::TRetailPosLog>> Logs;
};

// Takes the place of the authorisation dialog. A null Answer, the initial state, means the dialog
// was cancelled; Asked notes each request as "resource/action" whatever the answer.
class ScriptedAuthorizer final : public IAuthorizer
{
public:
    std::shared_ptr<const model::TAppUser>
    RequestTempAuthorization(const std::string &resource, const std::string &action) override
    {
        Asked.push_back(resource + "/" + action);
        return Answer;
    }
    std::shared_ptr<const model::TAppUser> Answer;
    std::vector<std::string> Asked;
};

class RightsChecksTest : public TillTest
{
protected:
    RightsChecksTest()
    {
        state.Rights = &rights;
        LogIn("cashier");
        // The factory hands out the fixture's own recorder, so the logs written by the code under
        // test can be read through payments.
        localdb::RegisterLocalService<services::IPaymentService>([this] {
            return std::shared_ptr<services::IPaymentService>(payments);
        });
        state.MachineName = "收银机1";
        state.Terminal = "T-0001";
        auto shift = std::make_shared<model::TShiftTable>();
        shift->ShiftTableBizday = "20260302";
        shift->ShiftTableNum = 3;
        state.Shift = shift;
    }
    ~RightsChecksTest() override
    {
        localdb::UnregisterLocalService<services::IPaymentService>();
        // Without this, an authorizer from one test would still be there for the next, and the
        // case with no dialog registered could not be tested.
        RegisterAuthorizer(nullptr);
    }

    //! A user with one role that may open the drawer; the session's user has the same name.
    void LogIn(const std::string &code)
    {
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserNum = 7;
        user->AppUserCode = code;
        user->AppUserName = "收银员" + code;
        // The right is granted before the copy is made, so that the session's user and the one in
        // the cached list both carry it. They are two separate objects, and the original is moved
        // away only after the copy.
        testsupport::GrantRights(*user, {"打开钱箱"});
        state.User = std::shared_ptr<const model::TAppUser>(Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }

    // Expects exactly one log, so a test that writes several in turn clears Logs before each. The
    // returned reference ends with the next clear, which destroys the record.
    const model::TRetailPosLog &Only()
    {
        EXPECT_EQ(payments->Logs.size(), 1u);
        return *payments->Logs.back();
    }

    testsupport::TScopedHost scopedHost{host};
    TPrivileges rights{*lists, nullptr, false};
    std::shared_ptr<RecordingPaymentService> payments =
        std::make_shared<RecordingPaymentService>();
};

TEST_F(RightsChecksTest, GrantedRightsNeedNoDialog)
{
    std::string authoriser = "unchanged";
    EXPECT_TRUE(CheckPrivilege("打开钱箱", authoriser));
    // The user's role does not hold this right, yet the check passes without a message.
    EXPECT_TRUE(CheckPrivilege("插件查看", authoriser));
    EXPECT_EQ(authoriser, "unchanged");
    // This user has the same single right as the cashier and differs just in the code and the name
    // built from it. The checks for "整单删除" below therefore pass because of the code "admin".
    LogIn("admin");
    EXPECT_TRUE(CheckPrivilege("整单删除", authoriser));
    // Starts with a user in place to show that the check resets it. Null after a pass means that
    // nobody else had to authorise.
    std::shared_ptr<const model::TAppUser> user = std::make_shared<model::TAppUser>();
    EXPECT_TRUE(CheckPrivilegeUser("整单删除", user));
    EXPECT_EQ(user, nullptr) << "set to none first";
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(RightsChecksTest, ARefusedRightShowsItsResourceAndAction)
{
    auto authorizer = std::make_shared<ScriptedAuthorizer>();
    RegisterAuthorizer(authorizer);
    // The two messages are answered differently, and both checks still fail: the answer does not
    // change the refusal. The first also shows that a check without an action uses "查询".
    prompt.ExpectConfirm("当前用户没有[整单删除][查询]权限！").Answer(true);
    prompt.ExpectConfirm("当前用户没有[重打帐单][打印]权限！").Answer(false);
    std::string authoriser = "unchanged";
    EXPECT_FALSE(CheckPrivilege("整单删除", authoriser));
    EXPECT_FALSE(CheckPrivilege("重打帐单", authoriser, "打印"));
    EXPECT_TRUE(authorizer->Asked.empty()) << "authorisation is off";
}

TEST_F(RightsChecksTest, TheTemporaryAuthorisationWhenTheTenantAllowsIt)
{
    Sale().EnableUserAuthorization = true;
    std::string authoriser = "unchanged";

    // No authorisation dialog in the program yet: refused as without the option, one warning.
    prompt.ExpectConfirm("当前用户没有[整单删除][查询]权限！");
    // The option is on but no authorizer is registered yet, so the user sees the usual refusal and
    // the log gets a warning naming the right. The authoriser's name is left alone, as no one was
    // asked.
    EXPECT_FALSE(CheckPrivilege("整单删除", authoriser));
    EXPECT_EQ(log.Count("WARN", "整单删除"), 1);
    EXPECT_EQ(authoriser, "unchanged");

    auto authorizer = std::make_shared<ScriptedAuthorizer>();
    RegisterAuthorizer(authorizer);
    // From here on an authorizer is asked. Its null answer refuses without a message and empties
    // the name, in contrast to the case above.
    EXPECT_FALSE(CheckPrivilege("整单删除", authoriser)) << "cancelled: no further message";
    EXPECT_EQ(authoriser, "");
    auto supervisor = std::make_shared<model::TAppUser>();
    supervisor->AppUserName = "店长";
    authorizer->Answer = supervisor;
    EXPECT_TRUE(CheckPrivilege("整单删除", authoriser));
    EXPECT_EQ(authoriser, "店长");
    std::shared_ptr<const model::TAppUser> user;
    EXPECT_TRUE(CheckPrivilegeUser("修改卡密码", user, "编辑"));
    // This form gives back the authorising user itself, where CheckPrivilege gives the name.
    EXPECT_EQ(user, supervisor);
    // Three requests: "整单删除" once cancelled and once approved, then the card password with its own
    // action. The first check of the test is missing because it ran before the authorizer was
    // registered.
    EXPECT_EQ(authorizer->Asked,
              (std::vector<std::string>{"整单删除/查询", "整单删除/查询", "修改卡密码/编辑"}));
    EXPECT_TRUE(CheckPrivilege("打开钱箱", authoriser));
    EXPECT_EQ(authorizer->Asked.size(), 3u) << "a granted right asks nobody";
}

TEST_F(RightsChecksTest, AnOperationLogCarriesTheTillShiftAndUser)
{
    // Each number differs, so swapped arguments would show: 12 is the item, 8.5 the money, 1.5 the
    // second price, 77 the package and 2 the quantity.
    WriteRetailPosLog("整单取消", 12, "可乐", 8.5, "备注", "店长", "O-1", 1.5, 77, 2);
    const model::TRetailPosLog &entry = Only();
    EXPECT_EQ(entry.RetailPosLogId, "");
    EXPECT_EQ(entry.SystemBookCode, "4020");
    EXPECT_EQ(entry.BranchNum, 5);
    EXPECT_EQ(entry.RetailPosLogBizday, "20260302");
    EXPECT_EQ(entry.RetailPosLogShiftNum, 3);
    EXPECT_EQ(entry.RetailPosLogOperator, "收银员cashier");
    EXPECT_EQ(entry.RetailPosLogTime, now);
    EXPECT_EQ(entry.RetailPosLogType, "整单取消");
    EXPECT_EQ(entry.RetailPosLogItemNum, 12);
    EXPECT_EQ(entry.RetailPosLogItemName, "可乐");
    EXPECT_DOUBLE_EQ(entry.RetailPosLogMoney, 8.5);
    EXPECT_EQ(entry.RetailPosLogMemo, "备注");
    EXPECT_EQ(entry.RetailPosLogAuthorize, "店长");
    EXPECT_FALSE(entry.RetailPosLogSynchFlag);
    EXPECT_EQ(entry.RetailPosLogMachine, "收银机1");
    EXPECT_EQ(entry.RetailPosLogOrderNo, "O-1");
    EXPECT_DOUBLE_EQ(entry.RetailPosLogPrice2, 1.5);
    EXPECT_DOUBLE_EQ(entry.RetailPosLogAmount, 2);
    EXPECT_EQ(entry.PosItemPackageNum, 0) << "only package-box logs keep the package";
    EXPECT_EQ(entry.PosMachineTerminalId, "T-0001");

    // Each of the three log functions has to check practice mode, so each is called once. The
    // count stays at the one log written above.
    state.Practice = true;
    WriteRetailPosLog("整单取消", 12, "可乐", 8.5, "", "", "O-1", 0, 0, 1);
    WriteDepositChangeLog("修改存款金额", "发卡", "O-2", 100, 120);
    model::TPosOrderDetail line;
    WritePriceChangeLog(line, "", "O-3", 1, 0);
    EXPECT_EQ(payments->Logs.size(), 1u) << "practice mode writes nothing";

    state.Practice = false;
    // A till with no user and no shift still writes its log; the operator and business day stay
    // empty and the shift number is 0. Practice mode must be off again for this to be seen.
    state.User = nullptr;
    state.Shift = nullptr;
    WriteRetailPosLog("打开钱箱", 0, "", 0, "", "", "", 0, 0, 0);
    EXPECT_EQ(payments->Logs.back()->RetailPosLogOperator, "");
    EXPECT_EQ(payments->Logs.back()->RetailPosLogBizday, "");
    EXPECT_EQ(payments->Logs.back()->RetailPosLogShiftNum, 0);
}

// Some log types store something other than what they are given. "去皮" stores a quantity of 1 for
// both 3.5 and 0. "包装盒重量" moves its money, 0.35, into the quantity, drops the 9, stores no money
// and keeps package 88. "更改数量" takes a tiny quantity as zero: 0.00005 becomes 0, while -0.00011 is
// kept with its sign.
TEST_F(RightsChecksTest, QuantityRulesOfTheLogTypes)
{
    struct Case
    {
        const char *type;
        double money;
        double quantity;
        double storedMoney;
        double storedQuantity;
        int package;
    } cases[] = {
        {"去皮", 0, 3.5, 0, 1, 0},
        {"去皮", 0, 0, 0, 1, 0},
        {"包装盒重量", 0.35, 9, 0, 0.35, 88},
        {"更改数量", 0, 0.00005, 0, 0, 0},
        {"更改数量", 0, -0.00011, 0, -0.00011, 0},
    };
    for (const Case &c : cases) {
        payments->Logs.clear();
        WriteRetailPosLog(c.type, 1, "商品", c.money, "", "", "", 0, 88, c.quantity);
        const model::TRetailPosLog &entry = Only();
        EXPECT_DOUBLE_EQ(entry.RetailPosLogMoney, c.storedMoney) << c.type;
        EXPECT_DOUBLE_EQ(entry.RetailPosLogAmount, c.storedQuantity) << c.type << " " << c.quantity;
        EXPECT_EQ(entry.PosItemPackageNum, c.package) << c.type;
    }
}

TEST_F(RightsChecksTest, PriceDepositAndReturnLogs)
{
    model::TPosOrderDetail line;
    line.ItemNum = 9;
    line.OrderDetailItem = "牛奶";
    line.OrderDetailAmount = 2;
    // The money is the size of the price change times the quantity: 2.5 * 2 = 5 whether the price
    // falls from 12.5 to 10 or rises back. The direction shows in the two price fields and the
    // memo.
    for (auto [from, to] : {std::pair{12.5, 10.0}, std::pair{10.0, 12.5}}) {
        payments->Logs.clear();
        line.OrderDetailStdPrice = from;
        WritePriceChangeLog(line, "店长", "O-1", to, 3);
        const model::TRetailPosLog &entry = Only();
        EXPECT_EQ(entry.RetailPosLogType, "修改价格");
        EXPECT_DOUBLE_EQ(entry.RetailPosLogMoney, 5.0);
        EXPECT_DOUBLE_EQ(entry.RetailPosLogStdPrice, from);
        EXPECT_DOUBLE_EQ(entry.RetailPosLogPrice, to);
        EXPECT_DOUBLE_EQ(entry.RetailPosLogPrice2, 3);
        EXPECT_DOUBLE_EQ(entry.RetailPosLogAmount, 2);
        EXPECT_EQ(entry.RetailPosLogItemNum, 9);
        EXPECT_EQ(entry.RetailPosLogAuthorize, "店长");
    }
    // The memo is from the second pass, the rise from 10 to 12.5, and prints both prices with two
    // decimals.
    EXPECT_EQ(payments->Logs.back()->RetailPosLogMemo, "原单价10.00修改为现单价12.50");
    payments->Logs.clear();
    line.OrderDetailStdPrice = 12.5;
    WritePriceChangeLog(line, "", "O-1", 10, 0);
    EXPECT_EQ(Only().RetailPosLogMemo, "原单价12.50修改为现单价10.00");

    payments->Logs.clear();
    WriteDepositChangeLog("修改存款金额", "发卡", "D-1", 100, 120);
    const model::TRetailPosLog &deposit = Only();
    EXPECT_EQ(deposit.RetailPosLogMemo, "原存款金额100.00修改为现存款金额120.00");
    // The money is the new deposit of 120, not the difference of 20. The old amount survives in
    // the memo alone.
    EXPECT_DOUBLE_EQ(deposit.RetailPosLogMoney, 120);
    EXPECT_EQ(deposit.RetailPosLogItemNum, 0);
    EXPECT_EQ(deposit.RetailPosLogItemName, "发卡");
    EXPECT_DOUBLE_EQ(deposit.RetailPosLogAmount, 1);
    EXPECT_EQ(deposit.RetailPosLogOrderNo, "D-1");

    payments->Logs.clear();
    model::TPosOrder order;
    order.OrderNo = "R-1";
    order.OrderRefBillNo = "S-9";
    order.SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
    auto add = [&](const model::TState &lineState, double amount, double money) {
        model::TPosOrderDetail *l = order.PeekPosOrderDetailArray()->Add();
        // Count already includes the line just added, so the items are numbered from 101.
        l->ItemNum = 100 + order.PeekPosOrderDetailArray()->Count();
        l->OrderDetailItem = "商品";
        l->OrderDetailAuditor = "审核人";
        l->OrderDetailAmount = amount;
        l->OrderDetailPaymentMoney = money;
        l->SetOrderDetailState(model::CopyState(lineState));
    };
    // Of these four lines two are logged: the present line with a negative amount and the returned
    // line. The present line with amount 1 and the sale line leave no log.
    add(model::PosOrderDetailStatePresent(), -1, -3);
    add(model::PosOrderDetailStatePresent(), 1, 3);
    add(model::PosOrderDetailStateReturn(), -2, -8);
    add(model::PosOrderDetailStateSale(), 1, 5);
    WriteReturnLogs(&order);
    // A null order is accepted and writes nothing, so the count of 2 below comes from the order
    // alone.
    WriteReturnLogs(nullptr);
    ASSERT_EQ(payments->Logs.size(), 2u);
    const model::TRetailPosLog &present = *payments->Logs[0];
    EXPECT_EQ(present.RetailPosLogType, "退货");
    EXPECT_EQ(present.RetailPosLogItemNum, 101);
    // For the present line the money changes sign, from -3 to 3, while the quantity keeps its -1.
    // Compare the returned line below, whose -8 is stored unchanged.
    EXPECT_DOUBLE_EQ(present.RetailPosLogMoney, 3.0);
    EXPECT_DOUBLE_EQ(present.RetailPosLogAmount, -1);
    EXPECT_EQ(present.RetailPosLogMemo, "S-9");
    EXPECT_EQ(present.RetailPosLogAuthorize, "审核人");
    EXPECT_EQ(present.RetailPosLogOrderNo, "R-1");
    EXPECT_DOUBLE_EQ(payments->Logs[1]->RetailPosLogMoney, -8) << "a returned line as it is";
}

} // namespace
} // namespace params
