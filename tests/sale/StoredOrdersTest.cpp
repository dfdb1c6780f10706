// Suspending, recalling, voiding and reopening orders on a real embedded database with the
// till's own order service: what is stored, what survives a restart of the pool, the limits of
// the shift's suspended orders, the refusals, the suspended-order caption, and the operation
// logs written.
#include "SaleFixture.h"
#include "UiTestApp.h"
#include "sale/SaleActions.h"
#include "SaleScreenShown.h"
#include <QLabel>

#include "LocalDbFixture.h"
#include "calc/RecalcAdapters.h"
#include "params/lines/OrderRecalc.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/stock/LocalStoreItemClientService.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/payments/LocalPaymentService.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/money/MoneyJournal.h"
#include "params/rights/RightsChecks.h"
#include "services/posorder.h"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>

namespace sale::testing {
namespace {

//! The recovery and pending-payment rows of the payment screens, recorded.
class RecoveryPayments final : public SilentPayments
{
public:
    bool Settles = false;
    int Recoveries = 0;
    int PendingCleared = 0;
    bool RecoverAbnormalOrder(model::TPosOrder &, bool recheck) override
    {
        EXPECT_TRUE(recheck);
        ++Recoveries;
        return Settles;
    }
    void ClearPendingOnlinePayment() override { ++PendingCleared; }
};

//! The held-order choice takes the order at `Pick` of the list, read afresh; none: a cancel.
class HeldOrderDialogs final : public ISaleDialogs
{
public:
    std::optional<int> Pick;
    int Choices = 0;
    //! Changes the order read, as if the store held it so.
    std::function<void(model::TPosOrder &)> Edit;
    std::unique_ptr<model::TItemMatrix> SelectItemMatrix(const model::TPosItem &) override { return nullptr; }
    std::optional<double> ReadScaleWeight(double) override { return std::nullopt; }
    std::optional<std::string> ChooseSerialNumber(const model::TPosItem &, int) override { return std::nullopt; }
    std::unique_ptr<model::TPosItemPackage> ChoosePosItemPackage(const model::TPosItem &) override { return nullptr; }
    //! The item the item chooser answers with; null: a cancel.
    const model::TPosItem *ChosenItem = nullptr;
    const model::TPosItem *SelectPosItem(const std::vector<const model::TPosItem *> &) override { return ChosenItem; }
    //! How many orders the last choice listed.
    int Listed = 0;
    std::unique_ptr<model::TPosOrder> SelectHeldOrder(const model::TPosOrderArray &orders) override
    {
        ++Choices;
        Listed = orders.Count();
        if (!Pick || *Pick >= orders.Count())
            return nullptr;
        auto order = localdb::GetPOSOrderService(false)->Read(orders.GetItems(*Pick)->OrderNo);
        if (order && Edit)
            Edit(*order);
        return order;
    }
};

//! A supervisor who authorises with his own suspension limit.
class LimitAuthorizer final : public params::IAuthorizer
{
public:
    int Limit = 3;
    int Asked = 0;
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &, const std::string &) override
    {
        ++Asked;
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "主管";
        user->GetUserProperty()->UserMaxOrderNumber = Limit;
        return user;
    }
};

class StoredOrdersTest : public SaleTest
{
protected:
    StoredOrdersTest()
    {
        core::InitLogging(dir.Path());
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        OpenPool();
        soci::session &db = pool->GetConnection();
        db << "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
              "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '4020', 'S1', "
              "'仓', -1, 0)";
        localdb::FinishAutoStatement(db, true);
        calc::RegisterOrderRecalculations();
        localdb::RegisterLocalOrderServices();
        localdb::RegisterLocalClass<services::IPaymentService, localdb::TLocalPaymentService>();
        env.OrderService = [] { return localdb::GetPOSOrderService(false); };
        env.Payments = &payments;
        env.Dialogs = &held;
        FreeItem(1, 12.50);
        FreeItem(2, 30.00);
        LogIn({"挂单", "整单删除", "打开钱箱"});
        Model().MutableView().Buttons = DesignButtons();
    }
    ~StoredOrdersTest() override
    {
        model.reset();
        params::RegisterAuthorizer(nullptr);
        params::RegisterOrderRecalc(nullptr);
        localdb::UnregisterLocalService<services::IPaymentService>();
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        core::ShutdownLogging();
    }
    void OpenPool()
    {
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(dir.Path()),
                                                      std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        localdb::SetShopDBPool(pool.get());
    }
    //! The buttons as the design binds them.
    TSaleViewState &View() { return Model().MutableView(); }
    std::string Caption()
    {
        for (const TButtonBinding &b : View().Buttons.Main)
            if (b.Action == "actSuspend")
                return b.Caption;
        return "-";
    }
    std::string Tip() { return Model().View().TipHtml; }
    //! An order of three lines: 2 x 12.50 and 30.00 as separate lines.
    void ThreeLines()
    {
        Enter(1);
        Enter(1);
        Enter(2);
    }
    std::unique_ptr<model::TPosOrderArray> Unpaid()
    {
        return localdb::GetPOSOrderService(false)->FindUnpaid("4020", 5, false, 3, "20260302");
    }
    int Rows(const std::string &where)
    {
        int count = 0;
        soci::session &db = pool->GetConnection();
        db << "SELECT COUNT(*) FROM retail_pos_log WHERE " + where, soci::into(count);
        localdb::FinishAutoStatement(db, true);
        return count;
    }
    void SetLimit(int limit)
    {
        auto user = std::make_shared<model::TAppUser>();
        user->Assign(state.User.Get().get());
        user->GetUserProperty()->UserMaxOrderNumber = limit;
        state.User = std::shared_ptr<const model::TAppUser>(user);
    }
    //! A coupon line with the platform, coupon state and channel.
    model::TPosOrderDetail &CouponLine(const std::string &memo, int couponState, int channel)
    {
        model::TPosOrderDetail *line = Lines().Add();
        line->OrderDetailType = "消费券";
        line->ItemNum = 0;
        line->OrderDetailMemo = memo;
        line->OrderDetailCouponState = couponState;
        line->OrderDetailCouponChannel = channel;
        line->OrderDetailTicketUuid = "T-" + memo;
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        return *line;
    }

    testsupport::TempDir dir;
    std::unique_ptr<localdb::TShopDBPool> pool;
    testsupport::TScopedHost scopedHost{host};
    RecoveryPayments payments;
    HeldOrderDialogs held;
};

// A large order suspended leaves the screen: the heap's free memory goes back to the system then,
// as after a large sale; a small one gives nothing back.
TEST_F(StoredOrdersTest, ASuspendedLargeOrderGivesTheFreedMemoryBack)
{
    constexpr int kLarge = TLargeOrderEndGuard::kLargeOrderLines;
    int givenBack = 0;
    Model().Env().ReturnFreeHeap = [&] {
        ++givenBack;
        EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "given back once the order was gone";
    };
    for (int num = 3; num < kLarge + 3; ++num)
        FreeItem(num, 1.0);
    for (const int lines : {3, kLarge}) {
        SCOPED_TRACE(lines);
        givenBack = 0;
        for (int line = 0; line < lines; ++line)
            Enter(line + 3);
        Model().ActSuspend();
        EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "the order left the screen";
        EXPECT_EQ(givenBack, lines >= kLarge ? 1 : 0);
    }
}

TEST_F(StoredOrdersTest, ASuspendedOrderSurvivesARestartAndComesBackWhole)
{
    ThreeLines();
    model::TPosOrder &order = Model().CurrentOrder();
    order.OrderCardUser = "李四";
    order.OrderCardPhone = "13800000000";
    order.InputCardType = 1;
    order.CustomerLevel = 3;
    const double money = order.OrderPaymentMoney;
    Model().RefreshSuspendCount();
    EXPECT_EQ(Caption(), "挂单");

    Model().ActSuspend();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "the order left the screen";
    EXPECT_EQ(Caption(), "挂单(1)");
    EXPECT_EQ(Rows("retail_pos_log_type = '挂单'"), 1);
    EXPECT_GE(payments.PendingCleared, 1);

    OpenPool();
    const auto unpaid = Unpaid();
    ASSERT_EQ(unpaid->Count(), 1);
    const std::string number = unpaid->GetItems(0)->OrderNo;
    EXPECT_EQ(Tip(), "单据[" + number + "]挂单，开始新的交易。");
    const model::TPosOrderDetailArray *listed = unpaid->GetItems(0)->PeekPosOrderDetailArray();
    EXPECT_TRUE(!listed || listed->Count() == 0) << "listed without lines";

    Model().ActSuspend();
    model::TPosOrder *recalled = Model().PeekCurrentOrder();
    ASSERT_NE(recalled, nullptr);
    EXPECT_EQ(recalled->OrderNo, number);
    EXPECT_EQ(recalled->PeekPosOrderDetailArray()->Count(), 3);
    EXPECT_NEAR(recalled->OrderPaymentMoney, money, 1e-9);
    EXPECT_EQ(recalled->OrderCardUser, "李四");
    EXPECT_EQ(recalled->CustomerLevel, 3);
    EXPECT_EQ(recalled->OrderOperator, "张三");
    EXPECT_EQ(Model().RememberedPhone, "13800000000") << "the phone key comes back for a phone entry";
    EXPECT_EQ(Caption(), "挂单") << "the recalled order is served, not parked";

    // Suspended again: the same row.
    Model().ActSuspend();
    EXPECT_EQ(Unpaid()->Count(), 1);
    EXPECT_EQ(Unpaid()->GetItems(0)->OrderNo, number);
    EXPECT_EQ(Caption(), "挂单(1)") << "parked again";

    // Recalled and voided: cancelled with the cashier as payee, the caption empty.
    Model().ActSuspend();
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Tip(), "已取消单据[" + number + "]，继续开始新的交易。");
    EXPECT_EQ(Caption(), "挂单");
    const auto voided = localdb::GetPOSOrderService(false)->Read(number);
    ASSERT_NE(voided, nullptr);
    EXPECT_TRUE(model::StateContains(*voided->PeekOrderState(), model::PosOrderStateCancelled()));
    EXPECT_EQ(voided->OrderPayee, "张三");
    EXPECT_EQ(Rows("retail_pos_log_type = '整单取消'"), 1);
    EXPECT_EQ(payments.Recoveries, 3) << "each recall and the void ask the recovery first";
}

// An order kept stored while a times card use of its number is unknown at the centre is not a
// suspended order: it is neither counted nor listed, F3 names it with its number while nothing
// else is parked and never brings it onto the screen to be sold; once its use is settled it is an
// unpaid order like any other.
TEST_F(StoredOrdersTest, AnOrderKeptWhileItsMoneyIsOpenIsNeitherCountedNorRecalled)
{
    env.ProgramFolder = dir.Path().string();
    model.reset();
    Model().MutableView().Buttons = DesignButtons();
    ThreeLines();
    Model().ActSuspend();
    ASSERT_EQ(Unpaid()->Count(), 1);
    const std::string kept = Unpaid()->GetItems(0)->OrderNo;
    // the times card screen's entry of the use whose reply was lost, under the order's number
    const params::TMoneyJournal journal(dir.Path());
    params::TMoneyEntry use;
    use.Kind = "timesCardConsume";
    use.KindText = "次卡兑换";
    use.DocumentNum = kept;
    use.Peer = "member centre";
    use.Stage = params::TMoneyStage::Unknown;
    use.Amount = 55.00;
    use.Time = "2026-03-02 10:15:00";
    journal.Write(use);

    Model().RefreshSuspendCount();
    EXPECT_EQ(Caption(), "挂单") << "a kept order is not counted";
    prompt.ExpectMessage("单据[" + kept + "]的[次卡兑换][55.00]元结果正在核实，核实完成前不能解挂。");
    Model().ActSuspend();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "the kept order was recalled to be sold";
    EXPECT_TRUE(prompt.AllAnswered());

    // another order parked beside it: only that one is listed and recalled
    Enter(2);
    Model().ActSuspend();
    ASSERT_EQ(Unpaid()->Count(), 2);
    EXPECT_EQ(Caption(), "挂单(1)");
    Model().ActSuspend();
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_NE(Model().PeekCurrentOrder()->OrderNo, kept);
    EXPECT_EQ(held.Choices, 0) << "one order to recall: no choice offered";
    Model().ActSuspend();

    // the use settled: the order is unpaid like any other
    journal.Remove(use);
    Model().RefreshSuspendCount();
    EXPECT_EQ(Caption(), "挂单(2)");
}

TEST_F(StoredOrdersTest, TheUsersLimitOfSuspendedOrders)
{
    SetLimit(2);
    for (int i = 0; i < 2; ++i) {
        Enter(1);
        Model().ActSuspend();
    }
    ASSERT_EQ(Unpaid()->Count(), 2);

    // A third new order is refused, and the caption is not refreshed.
    Enter(2);
    View().Buttons.Main[1].Caption = "X";
    Model().ActSuspend();
    EXPECT_EQ(Tip(), "用户允许最大挂单数量为[2]，不能挂单。");
    EXPECT_EQ(Caption(), "X");
    EXPECT_EQ(Unpaid()->Count(), 2);
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr) << "the order stays on the screen";

    // A recalled one suspended again does not count against itself.
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    held.Pick = 0;
    Model().ActSuspend();
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(held.Choices, 1) << "two suspended orders are chosen from the list";
    Model().ActSuspend();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Unpaid()->Count(), 2);

    // With the authorisation on, a supervisor whose own limit is 3 lets the third one pass.
    Sale().EnableUserAuthorization = true;
    auto authorizer = std::make_shared<LimitAuthorizer>();
    params::RegisterAuthorizer(authorizer);
    Enter(2);
    prompt.ExpectConfirm("用户允许最大挂单数量为[2]，是否继续其他用户授权？").Answer(true);
    Model().ActSuspend();
    EXPECT_EQ(authorizer->Asked, 1);
    EXPECT_EQ(Unpaid()->Count(), 3);
    EXPECT_EQ(Rows("retail_pos_log_type = '挂单' AND retail_pos_log_authorize = '主管'"), 1);

    // At the supervisor's own limit the supervisor cannot help either.
    Enter(2);
    prompt.ExpectConfirm("用户允许最大挂单数量为[2]，是否继续其他用户授权？").Answer(true);
    Model().ActSuspend();
    EXPECT_EQ(Tip(), "用户允许最大挂单数量为[3]，不能挂单。");
    EXPECT_EQ(Unpaid()->Count(), 3);
}

// Orders held in another shift or on another business day belong to that shift: they take no
// place under this shift's limit, are not in its count nor in its recall list.
// The sale screen opened is shown as soon as its layout, keys and tiles are set: the suspended
// orders are counted on the suspend key after that, while the cashier already sees the screen.
TEST_F(StoredOrdersTest, TheOpenedScreenIsShownBeforeTheSuspendedOrdersAreCounted)
{
    ThreeLines();
    Model().ActSuspend();
    ASSERT_EQ(Unpaid()->Count(), 1);
    std::vector<std::string> shown;
    Model().EnterFrame([&] { shown.push_back(Caption()); });
    ASSERT_EQ(shown.size(), 1u) << "the screen is shown once as it opens";
    EXPECT_EQ(shown[0], "挂单") << "shown before the count";
    EXPECT_EQ(Caption(), "挂单(1)") << "counted once shown";
}

TEST_F(StoredOrdersTest, OnlyThisShiftsSuspendedOrdersAreCountedListedAndRecalled)
{
    for (int i = 0; i < 4; ++i) {
        Enter(1);
        Model().ActSuspend();
    }
    SetLimit(2);
    soci::session &db = pool->GetConnection();
    db << "UPDATE pos_order SET shift_table_num = 2 WHERE order_no = (SELECT MIN(order_no) FROM pos_order)";
    db << "UPDATE pos_order SET shift_table_bizday = '20260301' WHERE order_no = "
          "(SELECT MAX(order_no) FROM pos_order)";
    localdb::FinishAutoStatement(db, true);
    ASSERT_EQ(Unpaid()->Count(), 2);
    Model().RefreshSuspendCount();
    EXPECT_NE(Caption().find("(2)"), std::string::npos) << Caption();

    // The two of this shift are at the limit; recalling lists only them.
    Enter(2);
    Model().ActSuspend();
    EXPECT_EQ(Tip(), "用户允许最大挂单数量为[2]，不能挂单。");
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    held.Pick = 1;
    Model().ActSuspend();
    EXPECT_EQ(held.Listed, 2);
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);

    // With the recalled one voided, the last one of this shift comes back without a choice.
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    Model().ActSuspend();
    EXPECT_EQ(held.Choices, 1);
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Model().PeekCurrentOrder()->ShiftTableNum, 3);
    EXPECT_EQ(Model().PeekCurrentOrder()->ShiftTableBizDay, "20260302");
}

TEST_F(StoredOrdersTest, RefusalsLeaveTheOrderAndTheStoreAsTheyWere)
{
    // Nothing stored and nothing on the screen.
    Model().ActSuspend();
    EXPECT_EQ(Tip(), "当前系统没有暂存的单据。");

    // Only cancelled lines.
    Enter(1);
    LineAt(0).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    prompt.ExpectMessage("没有录入商品不允许挂单！");
    Model().ActSuspend();
    EXPECT_EQ(Unpaid()->Count(), 0);
    LineAt(0).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));

    // An active platform coupon.
    model::TPosOrderDetail &coupon = CouponLine("美团", 0, 2);
    prompt.ExpectMessage("存在第三方券，不允许挂单。");
    Model().ActSuspend();
    EXPECT_EQ(Unpaid()->Count(), 0);
    coupon.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));

    // A salesman is needed and none is chosen.
    PutList(params::cachekey::Employee, std::make_unique<model::TEmployeeArray>());
    Sale().HangOrderNeedSaleman = true;
    Model().ActSuspend();
    EXPECT_EQ(Tip(), "请输入销售员，销售员不能为空。");
    EXPECT_EQ(Unpaid()->Count(), 0);
    Sale().HangOrderNeedSaleman = false;

    // A tenant that confirms each suspension, and the cashier says no.
    tenants.Set(config::tenantlist::SuspendConfirmTenants, {"4020"});
    prompt.ExpectConfirm("当前订单是否挂单处理？").Answer(false);
    Model().ActSuspend();
    EXPECT_EQ(Unpaid()->Count(), 0);
    prompt.ExpectConfirm("当前订单是否挂单处理？").Answer(true);
    Model().ActSuspend();
    EXPECT_EQ(Unpaid()->Count(), 1);
    tenants.Set(config::tenantlist::SuspendConfirmTenants, {});
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActSuspend();
    Model().ActVoidOrder();
    Enter(1);

    // A stored copy that another screen settled already.
    Model().ActSuspend();
    const std::string number = Unpaid()->GetItems(0)->OrderNo;
    Model().ActSuspend();
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    soci::session &db = pool->GetConnection();
    db << "UPDATE pos_order SET order_state_code = 4 WHERE order_no = :n", soci::use(number);
    localdb::FinishAutoStatement(db, true);
    Model().ActSuspend();
    EXPECT_EQ(Tip(), "单据[" + number + "]已结账，不能挂单。");
    EXPECT_NE(Model().PeekCurrentOrder(), nullptr);
}

TEST_F(StoredOrdersTest, AFailedSaveKeepsTheOrderAsItWas)
{
    // A reverse-settled order sold again, whose row the store refuses (its storehouse is not
    // stored): the copy lost its number for the save, the screen's order keeps everything.
    Enter(1);
    Enter(2);
    model::TPosOrder &order = Model().CurrentOrder();
    order.OrderNo = "P1001";
    order.SetOrderState(model::MakeState(9, "制单|反结账"));
    order.StorehouseNum = 2;
    prompt.Expect(testsupport::PromptKind::Message);
    Model().ActSuspend();
    const std::vector<std::string> shown = prompt.Texts(testsupport::PromptKind::Message);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().rfind("交易暂存失败：", 0), 0u) << shown.back();
    ASSERT_EQ(Model().PeekCurrentOrder(), &order);
    EXPECT_EQ(order.OrderNo, "P1001");
    EXPECT_EQ(order.PeekOrderState()->Code, 9);
    EXPECT_EQ(order.PeekPosOrderDetailArray()->Count(), 2);
    EXPECT_EQ(Unpaid()->Count(), 0);
    EXPECT_EQ(Rows("retail_pos_log_type = '挂单'"), 0);
}

TEST_F(StoredOrdersTest, TheBusinessDayOfARecalledOrder)
{
    for (int i = 0; i < 2; ++i) {
        Enter(1);
        Model().ActSuspend();
    }
    held.Pick = 0;
    // The chosen order as another till's later shift left it.
    held.Edit = [](model::TPosOrder &order) {
        order.ShiftTableBizDay = "20260303";
        order.ShiftTableNum = 1;
    };
    Model().ActSuspend();
    EXPECT_EQ(Tip(), "您登录营业日不正确，请交班后重新选择营业日");
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);

    // An earlier day is taken into this shift.
    held.Edit = [](model::TPosOrder &order) {
        order.ShiftTableBizDay = "20260301";
        order.ShiftTableNum = 1;
    };
    Model().ActSuspend();
    model::TPosOrder *recalled = Model().PeekCurrentOrder();
    ASSERT_NE(recalled, nullptr);
    EXPECT_EQ(recalled->ShiftTableBizDay, "20260302");
    EXPECT_EQ(recalled->ShiftTableNum, 3);
}

TEST_F(StoredOrdersTest, RecallDropsSpentCouponLinesAndKeepsWaitingPlatformCoupons)
{
    Enter(2);
    Model().ActSuspend();
    const std::string number = Unpaid()->GetItems(0)->OrderNo;
    // Coupon lines stored with the order (as a checkout that stopped after the redemption).
    auto stored = localdb::GetPOSOrderService(false)->Read(number);
    model::TPosOrderDetailArray *lines = stored->PeekPosOrderDetailArray();
    for (auto [memo, couponState, channel] : {std::tuple{"满减券", 0, 0}, std::tuple{"美团", 0, 2}}) {
        model::TPosOrderDetail *line = lines->Add();
        line->OrderDetailType = "消费券";
        line->ItemNum = 0;
        line->OrderDetailMemo = memo;
        line->OrderDetailCouponState = couponState;
        line->OrderDetailCouponChannel = channel;
        line->OrderDetailMoney = line->OrderDetailPaymentMoney = -5;
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    }
    localdb::GetPOSOrderService(false)->SaveOrUpdate(stored.get());
    ASSERT_EQ(localdb::GetPOSOrderService(false)->Read(number)->PeekPosOrderDetailArray()->Count(), 3);

    stored = localdb::GetPOSOrderService(false)->Read(number);
    stored->InputCardType = 4;
    stored->OrderPrintedNum = "8800001";
    stored->OrderCardPhone = "13800000000";
    localdb::GetPOSOrderService(false)->SaveOrUpdate(stored.get());

    Model().RememberedPhone = "13900000000";
    Model().ActSuspend();
    model::TPosOrder *recalled = Model().PeekCurrentOrder();
    ASSERT_NE(recalled, nullptr);
    EXPECT_EQ(Model().RememberedCard, "8800001") << "the card key comes back for a card entry";
    EXPECT_TRUE(Model().RememberedPhone.empty());
    bool cardRead = false;
    for (const std::string &line : log.Lines) {
        EXPECT_EQ(line.find("8800001"), std::string::npos) << "the card number in clear: " << line;
        cardRead |= line.find("0001") != std::string::npos;
    }
    EXPECT_TRUE(cardRead) << "the card read again is logged by its last digits";
    ASSERT_EQ(recalled->PeekPosOrderDetailArray()->Count(), 2);
    EXPECT_EQ(recalled->PeekPosOrderDetailArray()->GetItems(1)->OrderDetailMemo, "美团");
}

TEST_F(StoredOrdersTest, VoidByTheOrdersState)
{
    // Never stored: dropped without a database write.
    Enter(1);
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Unpaid()->Count(), 0);
    EXPECT_EQ(payments.Recoveries, 0);

    // A reverse-settled order sold again (9) is released without a right.
    LogIn({});
    Enter(1);
    Model().CurrentOrder().OrderNo = "P1001";
    Model().CurrentOrder().SetOrderState(model::MakeState(9, "制单|反结账"));
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);

    // A stored order with a used platform coupon and no temporary payment stays.
    LogIn({"挂单", "整单删除"});
    Enter(1);
    Model().ActSuspend();
    Model().ActSuspend();
    CouponLine("美团", 0, 2);
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    prompt.ExpectMessage("第三方券已核销，请先去删除第三方券！");
    Model().ActVoidOrder();
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    Lines().Delete(Lines().Count() - 1);

    // A recovery that settles the order frees it; nothing is cancelled.
    payments.Settles = true;
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Unpaid()->Count(), 1) << "the recovery settles it, not the void";
    bool logged = false;
    for (const std::string &line : log.Lines)
        logged |= line == "INFO 申述单边账成功";
    EXPECT_TRUE(logged);
}

TEST_F(StoredOrdersTest, TheDrawerKeyNeedsItsRight)
{
    int opened = 0;
    Model().Env().OpenCashDrawer = [&opened] { ++opened; };
    LogIn({});
    prompt.ExpectConfirm("当前用户没有[打开钱箱][查询]权限！");
    Model().ActOpenDrawer();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Rows("retail_pos_log_type = '打开钱箱'"), 0);

    LogIn({"打开钱箱"});
    Model().ActOpenDrawer();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Rows("retail_pos_log_type = '打开钱箱' AND retail_pos_log_memo = '手工打开钱箱' "
                   "AND retail_pos_log_money = 0"),
              1);
}

TEST_F(StoredOrdersTest, ReopeningAStoredOrderResetsOrKeepsItsPrices)
{
    Enter(1, 2);
    model::TPosOrderDetail &promoted = LineAt(0);
    promoted.OrderDetailStdPrice = 10;
    promoted.OrderDetailPrice = 8;
    promoted.OrderDetailMoney = promoted.OrderDetailPaymentMoney = 16;
    promoted.OrderDetailDiscount = 4;
    promoted.OrderDetailMemo = "促销特价:春季";
    // A line of a policy discount, for a client whose level price is 9.00.
    localdb::RegisterLocalStoreItemClientService();
    struct Unregister
    {
        ~Unregister() { localdb::UnregisterLocalStoreItemClientService(); }
    } unregister;
    model::TPosItem &item = FreeItem(3, 10);
    item.ItemLevel2Price = 9;
    PutCatalogue();
    soci::session &db = pool->GetConnection();
    db << "INSERT INTO pos_client (client_fid, system_book_code, branch_num, client_name, client_pinyin, "
          "client_phone, client_usual_discount, client_price_level, client_acct_no, client_credit_limit, "
          "client_tax1_exemption, client_tax2_exemption, client_flag, client_del_tag) VALUES ('C1', '4020', 5, "
          "'客户C1', 'kh', '1', 1, 2, 'AC1', 0, 0, 0, 0, 0)";
    localdb::FinishAutoStatement(db, true);
    Enter(3, 2);
    model::TPosOrderDetail &policy = LineAt(1);
    policy.OrderDetailPrice = 8;
    policy.OrderDetailMoney = policy.OrderDetailPaymentMoney = 16;
    policy.OrderDetailDiscount = 4;
    policy.OrderDetailPolicyDiscountFlag = true;
    policy.OrderDetailPolicyFid = "PD-1";
    Model().CurrentOrder().ClientFid = "C1";
    CouponLine("满减券", 0, 0);
    auto paid = std::make_unique<model::TPaymentArray>();
    paid->Add()->PaymentPayBy = "现金";
    Model().CurrentOrder().SetPaymentArray(std::move(paid));
    Model().ActSuspend();
    const std::string number = Unpaid()->GetItems(0)->OrderNo;

    // Kept: nothing of the lines changes.
    Model().ReopenStoredOrder(number, true);
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_TRUE(Model().PeekCurrentOrder()->OrderNo.empty()) << "a new sale";
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 8, 1e-9);
    EXPECT_EQ(LineAt(0).OrderDetailMemo, "促销特价:春季");
    EXPECT_EQ(Model().PeekCurrentOrder()->PeekPaymentArray()->Count(), 0) << "no payment stays";

    EXPECT_NEAR(LineAt(1).OrderDetailPrice, 8, 1e-9);
    EXPECT_TRUE(LineAt(1).OrderDetailPolicyDiscountFlag);

    // Reset: the promotion line at its standard price, the policy line at the client's price,
    // no discount, no memo; coupon lines go for the tenant switch.
    tenants.Set(config::tenantlist::ThirdPartyPayment, {"4020"});
    Model().ReopenStoredOrder(number, false);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 10, 1e-9);
    EXPECT_NEAR(LineAt(0).OrderDetailPaymentMoney, 20, 1e-9);
    EXPECT_NEAR(LineAt(0).OrderDetailDiscount, 0, 1e-9);
    EXPECT_TRUE(LineAt(0).OrderDetailMemo.empty());
    EXPECT_NEAR(LineAt(1).OrderDetailPrice, 9, 1e-9);
    EXPECT_NEAR(LineAt(1).OrderDetailPaymentMoney, 18, 1e-9);
    EXPECT_FALSE(LineAt(1).OrderDetailPolicyDiscountFlag);

    // A number that is not stored changes nothing.
    model::TPosOrder *before = Model().PeekCurrentOrder();
    Model().ReopenStoredOrder("P-NONE", false);
    EXPECT_EQ(Model().PeekCurrentOrder(), before);
}

TEST_F(StoredOrdersTest, APackagePrintOfASuspendedOrderVoidsItWithItsMemo)
{
    LogIn({"挂单", "包装打印"});
    FreeItem(900, 30);
    held.ChosenItem = &Cached(900);
    TBackOfficeRows &rows = Model().Env().BackOfficeRows;
    rows.SavePackageRemote = [](const model::TPackageItem &package) {
        auto saved = model::CloneOf(package);
        saved->PackageItemCode = "2900001000017";
        return saved;
    };
    // the package goes into the till's own item data
    localdb::RegisterLocalClass<services::IPOSItemService, localdb::TLocalPOSItemService>();
    ThreeLines();
    Model().ActSuspend();
    held.Pick = 0;
    Model().ActSuspend();
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    const std::string number = Model().PeekCurrentOrder()->OrderNo;
    Model().RefreshSuspendCount();
    EXPECT_EQ(Caption(), "挂单") << "the recalled order, still stored, is served, not parked";

    prompt.Expect(PromptKind::InputNumeric, "请输入份数：").Answer(1);
    Model().ActZCodePayment();
    const auto package = localdb::GetAppPOSItemService(false)->FindPackageItem("4020", 5, "2900001000017");
    localdb::UnregisterLocalService<services::IPOSItemService>();
    ASSERT_NE(package, nullptr) << "the till reads its own package back by the barcode";
    ASSERT_NE(package->PeekPackageItemDetails(), nullptr);
    EXPECT_EQ(package->PeekPackageItemDetails()->Count(), 2) << "two lines of one item merged";
    EXPECT_EQ(labels.Labels, 1);
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Unpaid()->Count(), 0) << "the suspended order is no longer listed";
    EXPECT_EQ(Caption(), "挂单");
    const auto stored = localdb::GetPOSOrderService(false)->Read(number);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->OrderMemo, "包装打印");
}

} // namespace
} // namespace sale::testing

namespace sale::testing {
namespace {

// The tip line on the screen: after a line is removed it no longer names the line's entry, and
// after a recall it no longer says the order was suspended; the screen's default tip stands.
TEST_F(StoredOrdersTest, TheTipLineAfterADeleteOrARecallNoLongerTellsWhatCameBefore)
{
    uitest::EnsureApp();
    LogIn({"挂单", "删除"});
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view, 1024);
    const auto *tip = view.findChild<QLabel *>(QStringLiteral("lblPosTips"));
    ASSERT_NE(tip, nullptr);
    const auto shown = [tip] { return tip->text().toStdString(); };
    const std::string defaultTip = "前台操作时，请注意提示信息";

    ThreeLines();
    Model().ShowTip("商品[一号商品]");
    View().SelectedRow = 2;
    Model().ActRemoveOrderDetail();
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_EQ(shown().find("一号商品"), std::string::npos) << shown();
    EXPECT_NE(shown().find(defaultTip), std::string::npos) << shown();

    Model().ActSuspend();
    ASSERT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_NE(shown().find("挂单，开始新的交易。"), std::string::npos) << shown();
    Model().ActSuspend();
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(shown().find("挂单，开始新的交易。"), std::string::npos) << "the recalled order is served: " << shown();
    EXPECT_NE(shown().find(defaultTip), std::string::npos) << shown();
}

} // namespace
} // namespace sale::testing
