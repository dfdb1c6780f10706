// The weighing dialogs' rules as the till's session gives them: the money rule from the device
// option and the sale parameters, the delete right of the logged-in cashier, and the tare entry
// in the operation log with the till's shift and user.
#include "TillFixture.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/live/LiveWeighing.h"
#include "ScaleFrames.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/session/Privileges.h"
#include "services/payment.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/UserRights.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

using params::testing::Copy;

// Stands in for the payment service and keeps a copy of each log entry, because the caller's entry
// need not outlive the call.
class RecordingPaymentService final : public services::TLocalPaymentServiceBase
{
public:
    void SaveRetailPosLog(const model::TRetailPosLog *log) override { Logs.push_back(Copy(*log)); }
    std::vector<std::unique_ptr<model::TRetailPosLog>> Logs;
};

// Sets up a till session with machine name, shift, cashier and rights, from which
// TWeighingRules::FromSession draws its rules. The payment service is registered for the life of
// the fixture.
class WeighingSessionTest : public params::testing::TillTest
{
protected:
    WeighingSessionTest()
    {
        state.Rights = &rights;
        state.MachineName = "收银机1";
        auto shift = std::make_shared<model::TShiftTable>();
        shift->ShiftTableBizday = "20260302";
        shift->ShiftTableNum = 3;
        state.Shift = shift;
        // Starts the cashier with a right other than deleting, so that a cancel is refused until a
        // test logs in again with the delete right.
        LogIn("盘点");
        // The factory captures the fixture and hands out the same recorder each time, so entries
        // collect in one place.
        localdb::RegisterLocalService<services::IPaymentService>(
            [this] { return std::shared_ptr<services::IPaymentService>(payments); });
    }
    // Without this the registered factory would outlive the fixture it points to.
    ~WeighingSessionTest() override { localdb::UnregisterLocalService<services::IPaymentService>(); }

    //! The cashier "cashier" with one role holding the query right of `resource`.
    void LogIn(const std::string &resource)
    {
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserNum = 7;
        user->AppUserCode = "cashier";
        user->AppUserName = "收银员甲";
        testsupport::GrantRights(*user, {resource});
        // The user is stored twice: as the session's user and in the ActiveAppUser list. The copy
        // has to be taken before the original is moved into the list below.
        state.User = std::shared_ptr<const model::TAppUser>(Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        // Calling LogIn again replaces the list, which changes the cashier's rights while a dialog
        // is open.
        PutList("ActiveAppUser", std::move(list));
    }

    //! A dialog of a scale whose reader comes later: it opens no port, so only the rules act.
    std::unique_ptr<TComCalcWeightModel> Dialog()
    {
        config::TSCalc scale;
        scale.CalcType = "TCS";
        // The dialog is given references to the fixture's devices, so it must not outlive the test
        // that made it.
        auto m = std::make_unique<TComCalcWeightModel>(
            TComCalcWeightDevices{comm1, ui, scheduler, prompt, beeper, sleeper},
            scale,
            TWeighingRules::FromSession());
        m->Price = 12.8;
        return m;
    }

    testsupport::TScopedHost scopedHost{host};
    params::TPrivileges rights{*lists, nullptr, false};
    std::shared_ptr<RecordingPaymentService> payments =
        std::make_shared<RecordingPaymentService>();
    TComm1Port comm1{platform::PortMap()};
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::RecordingBeeper beeper;
    testsupport::RecordingSleeper sleeper;
};

TEST_F(WeighingSessionTest, TheMoneyRuleOfAWeighingFollowsTheSaleParameters)
{
    auto settings = std::make_shared<config::TRetailPosConfig>(
        testsupport::TempDeviceSettings());
    state.PosSettings = settings;
    // 12.80 a kilogram, 1.234 kg: 15.7952 yuan.
    struct Case
    {
        int option;
        bool weighRound;
        bool toFen;
        const char *money;
    } cases[] = {
        {0, true, true, "15.80"},  // rounded half up to the jiao first
        {0, false, true, "15.79"}, // cut to the fen
        {0, false, false, "15.80"}, // not rounded, shown with two decimals
        {1, false, true, "15.79"}, // the till's option speaks only for label barcodes
        {2, true, true, "15.80"},
    };
    // The settings are changed before each new dialog is built. With 15.7952, rounding to the jiao
    // and plain display both give 15.80, so the 15.79 rows are the ones that show the cut to the
    // fen.
    for (const Case &c : cases) {
        settings->PosOption.BarEnableWeighRound = c.option;
        Sale().EnableWeighItemRound = c.weighRound;
        Sale().ItemRoundToFen = c.toFen;
        auto dialog = Dialog();
        dialog->ShowWeight("1.234");
        EXPECT_EQ(dialog->MoneyText, c.money)
            << "option " << c.option << " weigh-round " << c.weighRound << " fen " << c.toFen;
    }
}

TEST_F(WeighingSessionTest, CancelNeedsTheCashiersDeleteRightAndTareIsLogged)
{
    auto dialog = Dialog();
    dialog->CancelNeedsDeleteRight = true;
    prompt.ExpectMessage("当前用户没有[POS销售-删除]权限， 请和管理员联系！");
    dialog->Cancel();
    // None means that the dialog has not been closed; the refused cancel leaves it open.
    EXPECT_EQ(dialog->Result, DialogResult::None);
    // The same dialog now accepts the cancel, so the right is looked up at each attempt and not
    // remembered from the opening.
    LogIn("删除");
    EXPECT_TRUE(dialog->CloseQuery());
    dialog->Cancel();
    EXPECT_EQ(dialog->Result, DialogResult::Cancel);
    EXPECT_TRUE(prompt.AllAnswered());

    dialog->ShowWeight("1.234");
    dialog->Tare();
    ASSERT_EQ(payments->Logs.size(), 1u);
    const model::TRetailPosLog &entry = *payments->Logs.back();
    EXPECT_EQ(entry.RetailPosLogType, "去皮");
    // The entry has its weight in the money field: 1.234 is kilograms here, not yuan.
    EXPECT_DOUBLE_EQ(entry.RetailPosLogMoney, 1.234) << "the weight before taring";
    EXPECT_DOUBLE_EQ(entry.RetailPosLogAmount, 1);
    EXPECT_EQ(entry.RetailPosLogOperator, "收银员甲");
    // Operator, shift and machine come from the session state that the constructor and LogIn
    // filled, not from the dialog.
    EXPECT_EQ(entry.RetailPosLogShiftNum, 3);
    EXPECT_EQ(entry.RetailPosLogMachine, "收银机1");
    EXPECT_EQ(entry.SystemBookCode, "4020");
}

TEST_F(WeighingSessionTest, TheSaleScreensTareIsLoggedWithItsOrderNumber)
{
    auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    // The sale screen's weighing takes its scale from the device settings in the state, so these
    // must be set before TLiveWeighing is built.
    pos->SCalc.Enabled = true;
    pos->SCalc.CalcType = "VIVA";
    state.PosSettings = pos;
    core::FixedClock clock{now};
    testframes::RecordingScaleHost screen;
    screen.orderNo = "P0009";
    TLiveWeighing scale(TLiveWeighingDevices{comm1, state, prompt, beeper, scheduler, ui, clock, {}},
                        TWeighingRules::FromSession());
    // The host supplies the order number for the log entry and has to be attached before the tare.
    scale.SetHost(&screen);
    // Puts a weight on display first, because the tare logs what is shown at that moment.
    scale.ShowWeight("0.740");
    scale.Tare();
    ASSERT_EQ(payments->Logs.size(), 1u);
    const model::TRetailPosLog &entry = *payments->Logs.back();
    EXPECT_EQ(entry.RetailPosLogType, "去皮");
    EXPECT_EQ(entry.RetailPosLogOrderNo, "P0009");
    EXPECT_DOUBLE_EQ(entry.RetailPosLogMoney, 0.74) << "the weight before taring";
    EXPECT_EQ(entry.RetailPosLogOperator, "收银员甲");
}

} // namespace
} // namespace devices
