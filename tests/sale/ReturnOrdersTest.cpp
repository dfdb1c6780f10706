// The return of a paid order from the return action, on the real embedded database: the number
// forms and their look-ups at the till and at the server, the question for an order the server
// does not hold, the checks that refuse a return, and the lines picked coming in return mode.
#include "LoopbackCaller.h"
#include "SettledOrderFixture.h"

#include "fakecenter/tenant/TenantServer.h"
#include "model/runtime/CloneOf.h"
#include "params/rights/RightsChecks.h"
#include "services/retail/BizJsonRpcService.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

//! The history dialog answers the order and use it is given; no order: the typed number only.
class HistoryPayments final : public SilentPayments
{
public:
    // Called at each query, so the model gets an order object of its own to take over.
    std::function<std::unique_ptr<model::TPosOrder>()> Found;
    // What the cashier wants done with the order: in these tests 0 takes it over, 1 returns it and
    // 2 copies it into a new sale.
    int Use = 0;
    std::string Typed;
    bool RecoverAbnormalOrder(model::TPosOrder &, bool) override { return false; }
    void ClearPendingOnlinePayment() override {}
    // Never acts as cancelled. If an order is found its own number is reported, and Typed counts
    // only without one.
    bool ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo) override
    {
        order = Found ? Found() : nullptr;
        kind = Use;
        orderNo = order ? order->OrderNo : Typed;
        return true;
    }
};

// Settles real sales in the till's database and sends them back through the return action or the
// history query, with the choice of lines scripted.
class ReturnOrdersTest : public SettledOrderTest
{
protected:
    ReturnOrdersTest()
    {
        LogIn({"退货", "客户订单查看"});
        Model().Env().Payments = &history;
        // Switched off so that an order number is answered from the till's own database; tests
        // about the server's copy turn it on.
        Sale().EnableDiscountShare = false;
        // The cashier takes every line but the last one back.
        dialogs.PickReturnLines = [](const model::TPosOrder &paid, std::unique_ptr<model::TPosOrder> &out) {
            // Works on a clone, because the paid order itself must stay whole as the original.
            out = model::CloneOf(paid);
            model::TPosOrderDetailArray &lines = *out->GetPosOrderDetailArray();
            // An order with a single line is kept as it is, so the choice never comes out empty.
            // The sales settled here have two lines, which leaves one.
            if (lines.Count() > 1)
                lines.Delete(lines.Count() - 1);
            return true;
        };
    }
    //! Types the number into the return action of an empty screen.
    void ReturnByNumber(const std::string &number)
    {
        // The action treats a screen with lines differently, so it is emptied before a number can
        // be asked for.
        Model().ReplaceCurrentOrder(nullptr);
        dialogs.ReturnOrderNos.push_back(number);
        Model().ActReturnOrderDetail();
    }
    bool TipHas(const std::string &text) { return Tip().find(text) != std::string::npos; }
    std::unique_ptr<model::TPosOrder> Stored(const std::string &no) { return Service()->Read(no); }
    //! Opens the transaction query on an empty screen with the order and use the dialog answers.
    void Query(const std::string &no, int use)
    {
        Model().ReplaceCurrentOrder(nullptr);
        // Reset so that the mode seen afterwards is the outcome of this query and not of an
        // earlier one.
        Model().ReturnMode = false;
        // The number is captured by value, since the callback lives on in the dialog after this
        // method has returned.
        history.Found = [this, no]() { return no.empty() ? nullptr : Stored(no); };
        history.Use = use;
        Model().ActQueryPaidOrder();
    }

    HistoryPayments history;
};

TEST_F(ReturnOrdersTest, AnOrderNumberLoadsThePickedLinesInReturnMode)
{
    const std::string no = Settled({{"现金", 50}}, [](model::TPosOrder &o) {
        o.CustomerId = "";
        o.OrderSoldBy = "小王";
    });
    ReturnByNumber(no);
    ASSERT_TRUE(Model().ReturnMode) << Tip();
    const model::TPosOrder &current = Model().CurrentOrder();
    // This reference ties the refund to its sale, and the check for an earlier return looks for
    // it.
    EXPECT_EQ(current.OrderRefBillNo, no);
    EXPECT_EQ(current.PeekPosOrderDetailArray()->Count(), 1);
    EXPECT_EQ(current.OrderSoldBy, "小王");
    // The money of the whole sale, although just one of its two lines is coming back.
    EXPECT_NEAR(current.OrderOriPaymentMoney, 50, 1e-9);
    ASSERT_NE(Model().OriginalOrder, nullptr);
    // The order as it was paid is kept beside the one on the screen.
    EXPECT_EQ(Model().OriginalOrder->OrderNo, no);
    EXPECT_TRUE(TipHas("提示：单据号：" + no + " 交易时间："));
}

//! An order whose reversal gave money back and is not finished (its refund made at the service)
//! is not returned besides it, by its number or from the query: the cashier is sent to the
//! reversal, which finishes it.
TEST_F(ReturnOrdersTest, AnOrderWhoseReversalIsOpenIsSentToItsReversal)
{
    const std::string no = Settled({{"微信支付", 30}, {"现金", 20}});
    Reversals().Open(no, "2026-03-02 10:00:00", 20);
    // The 30 paid by WeChat are marked as given back while the reversal stays open, so a return
    // now could refund the same money twice.
    Reversals().Mark(no, {"微信支付", "微信支付", "PAY1", "PAY1-R1", 30, params::TMoneyStage::Done});
    const std::string told = "单据[" + no + "]反结账未完成，请先完成反结账！";
    prompt.ExpectMessage(told);
    ReturnByNumber(no);
    EXPECT_FALSE(Model().ReturnMode);
    // The query has to refuse with the same words as the typed number.
    prompt.ExpectMessage(told);
    Query(no, 1);
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_TRUE(prompt.AllAnswered());
    // Being refused must not close or change the reversal, since the cashier still has to finish
    // it.
    EXPECT_TRUE(Reversals().IsOpen(no));
}

TEST_F(ReturnOrdersTest, CancellingTheLineChoiceChangesNothing)
{
    const std::string no = Settled({{"现金", 50}});
    // Without a scripted choice the line dialog counts as cancelled.
    dialogs.PickReturnLines = nullptr;
    ReturnByNumber(no);
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_EQ(Model().CurrentOrder().PeekPosOrderDetailArray()->Count(), 0);
    EXPECT_EQ(Model().OriginalOrder, nullptr);
}

TEST_F(ReturnOrdersTest, NumberFormsAskTheTillThenTheServerAndNothingFoundIsATip)
{
    const std::string no = Settled({{"现金", 50}});
    // Records which look-up was asked and with what number, so a wrong or additional request shows
    // up as well.
    std::vector<std::string> asked;
    core::TDateTime from, to;
    env.ReturnLookups.FindOrderByPhone = [&](const std::string &, int, const std::string &phone, core::TDateTime f,
                                             core::TDateTime t) {
        asked.push_back("phone " + phone);
        from = f;
        to = t;
        auto found = std::make_unique<model::TPosOrderArray>();
        found->Add(Stored(no));
        return found;
    };
    env.ReturnLookups.FindOrderByExternalNoV2 = [&](const std::string &, int, const std::string &external,
                                                    core::TDateTime, core::TDateTime) {
        asked.push_back("external " + external);
        return std::make_unique<model::TPosOrderArray>();
    };
    env.ReturnLookups.RemoteReadPosOrder = [&](const std::string &, const std::string &number) {
        asked.push_back("remote " + number);
        return std::unique_ptr<model::TPosOrder>();
    };
    // The model has its own set of look-ups, so filling the fixture's set has no effect until it
    // is assigned here.
    Model().Env().ReturnLookups = env.ReturnLookups;

    ReturnByNumber("13800001111");
    EXPECT_TRUE(Model().ReturnMode) << Tip();
    // Eleven digits are taken for a phone number, and no other look-up is tried once an order is
    // found.
    EXPECT_EQ(asked, std::vector<std::string>{"phone 13800001111"});
    EXPECT_DOUBLE_EQ(to.Value(), now.Value());
    // Times count in days, so the phone search reaches back 30 days from now.
    EXPECT_DOUBLE_EQ(from.Value(), now.Value() - 30);

    // Letters mixed with digits go out as an external number in upper case, a number starting with
    // the book code goes to the server, and T0099 is asked nowhere beyond the till.
    const struct
    {
        std::string Typed;
        std::vector<std::string> Asked;
    } missing[] = {
        {"ab12cd", {"external AB12CD"}},
        {state.Book + "999", {"remote " + state.Book + "999"}},
        {"T0099", {}},
    };
    for (const auto &c : missing) {
        SCOPED_TRACE(c.Typed);
        asked.clear();
        Model().ReplaceCurrentOrder(nullptr);
        Model().ReturnMode = false;
        ReturnByNumber(c.Typed);
        EXPECT_FALSE(Model().ReturnMode);
        EXPECT_EQ(asked, c.Asked);
        // The tip repeats the number as it was typed, so ab12cd appears in lower case although
        // AB12CD was searched.
        EXPECT_TRUE(TipHas("提示：找不到此笔交易。-- " + c.Typed));
    }

    // A server that fails finds nothing.
    Model().Env().ReturnLookups.FindOrderByPhone = [](const std::string &, int, const std::string &, core::TDateTime,
                                                      core::TDateTime) -> std::unique_ptr<model::TPosOrderArray> {
        // The exception must end in the look-up: the cashier sees the ordinary tip for an order
        // not found.
        throw std::runtime_error("连接服务器失败");
    };
    ReturnByNumber("13800001111");
    EXPECT_TRUE(TipHas("提示：找不到此笔交易。-- 13800001111"));
}

TEST_F(ReturnOrdersTest, AnOrderTheServerDoesNotHoldAsksBeforeTheReturnGoesOn)
{
    const std::string no = Settled({{"现金", 50}});
    Sale().EnableDiscountShare = true;
    // The server is reached but has no such order, which is a different case from a server that
    // fails.
    Model().Env().ReturnLookups.RemoteReadPosOrder = [](const std::string &, const std::string &) {
        return std::unique_ptr<model::TPosOrder>();
    };
    const char *question = "订单未上传，无法分摊抹零，四舍五入以及经理折扣到商品，是否继续退货?";
    prompt.ExpectConfirm(question).Answer(false);
    ReturnByNumber(no);
    EXPECT_FALSE(Model().ReturnMode);
    // Answering no leaves the screen as empty as before, although the order had been found at the
    // till.
    EXPECT_EQ(Model().CurrentOrder().PeekPosOrderDetailArray()->Count(), 0);

    prompt.ExpectConfirm(question).Answer(true);
    ReturnByNumber(no);
    EXPECT_TRUE(Model().ReturnMode);
    // The consent is remembered on the model, because the refund then goes on without the shared
    // discounts.
    EXPECT_TRUE(Model().ReturnWithoutApportioning);
}

TEST_F(ReturnOrdersTest, ChecksRefuseInTheirOrderAndLeaveTheScreenEmpty)
{
    const std::string no = Settled({{"现金", 50}});
    // A refund already settled against the first sale.
    const std::string returned = Settled({{"现金", 50}});
    // This order refers to the first by its number, which makes the first one already returned.
    Settled({{"现金", 50}}, [&](model::TPosOrder &o) { o.OrderRefBillNo = returned; });
    Model().ReplaceCurrentOrder(nullptr);
    // Read by the look-up through a reference, so one case can switch the server's answer after
    // the look-up is installed.
    bool serverRefunded = false;
    Model().Env().ReturnLookups.CheckPosOrderByRefBillNo = [&](const std::string &, const std::string &) {
        return serverRefunded;
    };
    // Each Edit changes one thing on a copy of the same returnable order, so the refusal can come
    // from that change alone. Message marks the refusal that comes as a message box instead of a
    // tip.
    const struct
    {
        const char *What;
        std::function<void(model::TPosOrder &)> Edit;
        std::string Tip;
        bool Message = false;
    } cases[] = {
        {"made", [](model::TPosOrder &o) { o.SetOrderState(model::CopyState(model::PosOrderStateMade())); },
         "当前单据状态为[制单]，不允许退款！"},
        {"another branch", [](model::TPosOrder &o) { o.BranchNum += 1; }, "非本店单据，不允许退款！"},
        {"a refund", [](model::TPosOrder &o) {
             o.GetPosOrderDetailArray()->GetItems(0)->SetOrderDetailState(
                 model::CopyState(model::PosOrderDetailStateReturn()));
         }, "退货单不允许再次退货！"},
        {"already returned", [&](model::TPosOrder &o) { o.OrderNo = returned; }, "该单据已退货，不能重复退货！"},
        {"platform order", [](model::TPosOrder &o) { o.OrderSource = "美团外卖", o.OrderMachine.clear(); },
         "线上订单不允许在前台退货，请联系总部处理或让顾客线上申请退款！", true},
        {"server refund", [&](model::TPosOrder &) { serverRefunded = true; }, "该单据终端已退货，不能重复退货！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        serverRefunded = false;
        // Shared because the look-up below is kept in a std::function, whose captures must be
        // copyable.
        std::shared_ptr<model::TPosOrder> shown(Stored(no));
        c.Edit(*shown);
        // The server's copy is the one checked.
        Sale().EnableDiscountShare = true;
        Model().Env().ReturnLookups.RemoteReadPosOrder = [shown](const std::string &, const std::string &) {
            // Each read hands out a new clone, since the caller becomes the owner of what it gets.
            return model::CloneOf(*shown);
        };
        if (c.Message)
            prompt.ExpectMessage(c.Tip);
        // Cleared so that the tip of the case before cannot pass for this one.
        Model().ShowTip("");
        ReturnByNumber(no);
        EXPECT_FALSE(Model().ReturnMode);
        if (!c.Message) {
            EXPECT_TRUE(TipHas(c.Tip)) << Tip();
        }
        EXPECT_EQ(Model().CurrentOrder().PeekPosOrderDetailArray()->Count(), 0);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

//! A supervisor who grants or refuses, counting the rights he is asked for.
class CountingAuthorizer final : public params::IAuthorizer
{
public:
    bool Grants = true;
    std::vector<std::string> Asked;
    // Returning null means the supervisor refused; a user means the right is lent in that user's
    // name. The request is recorded either way.
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &resource,
                                                                    const std::string &action) override
    {
        Asked.push_back(resource + "/" + action);
        if (!Grants)
            return nullptr;
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "主管";
        return user;
    }
};

//! The tenant server on loopback that the return's server check asks.
struct ReturnCheckServer
{
    // Connects the model's refund check to a real service call over loopback. The look-up keeps
    // this, so the object must stay where it is for as long as the model may check an order.
    ReturnCheckServer(const std::string &book, TSaleScreenModel &model)
    {
        Server.Tenant(book);
        Center.Start(0);
        // The port is chosen at Start because 0 was asked for, so the caller can only be made
        // afterwards.
        Callers = std::make_unique<params::testing::LoopbackCaller>(Center.Port());
        model.Env().ReturnLookups.CheckPosOrderByRefBillNo = [this](const std::string &b, const std::string &no) {
            return services::CoBizJsonRpcService::Create(*Callers)->CheckPosOrderByRefBillNo(b, no);
        };
    }
    fakecenter::FakeCenter Center;
    // Holds a reference to Center and so has to be declared after it.
    fakecenter::TenantServer Server{Center};
    std::unique_ptr<params::testing::LoopbackCaller> Callers;
};

TEST_F(ReturnOrdersTest, AReturnTheServerCannotCheckWaitsForASupervisor)
{
    const std::string no = Settled({{"现金", 50}});
    ReturnCheckServer checks(state.Book, Model());
    fakecenter::TenantServer &server = checks.Server;
    auto supervisor = std::make_shared<CountingAuthorizer>();
    const std::string told = "无法在服务器核对单据[" + no + "]是否已在其他终端退货，需授权后才能退货！";
    const std::string granted = "单据[" + no + "]未能在服务器核对是否已退货，由[主管]授权退货";
    using Fault = fakecenter::TenantFault::Kind;
    // Fault and Offline are the two ways the check can fail, Authorizer says whether this till has
    // anyone to ask, and Returns is the expected outcome.
    const struct
    {
        const char *What;
        std::optional<Fault> Fault;
        bool Offline;
        bool Authorizer;
        bool Grants;
        bool Returns;
    } cases[] = {
        {"the server answers", std::nullopt, false, true, true, true},
        {"a 502, granted", Fault::Http502, false, true, true, true},
        {"a closed connection, refused", Fault::DropConnection, false, true, false, false},
        {"offline, granted", std::nullopt, true, true, true, true},
        {"a 502 and no authorisation at this till", Fault::Http502, false, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Fault)
            server.PlanFault("BizJsonRPC.checkPosOrderByRefBillNo", fakecenter::TenantFault{*c.Fault});
        state.Online = !c.Offline;
        supervisor->Asked.clear();
        supervisor->Grants = c.Grants;
        // The registration is global to the process. Null stands for a till where nobody can
        // authorise, and there the return is refused even though Grants is true.
        params::RegisterAuthorizer(c.Authorizer ? supervisor : nullptr);
        const bool checkable = !c.Fault && !c.Offline;
        if (!checkable)
            prompt.ExpectMessage(told);
        // The log is counted per case, so the lines of earlier cases have to go.
        log.Lines.clear();
        Model().ShowTip("");
        Model().ReturnMode = false;
        ReturnByNumber(no);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(Model().ReturnMode, c.Returns) << Tip();
        // A cashier with the return right needs no supervisor while the server answers; the
        // request comes just when the check was impossible, and then once.
        EXPECT_EQ(supervisor->Asked, checkable || !c.Authorizer ? std::vector<std::string>{}
                                                                : std::vector<std::string>{"退货/查询"});
        // A return let through unchecked leaves exactly one warning naming the order and the
        // supervisor, and a refused one leaves none.
        EXPECT_EQ(log.Count("WARN", granted), checkable || !c.Returns ? 0 : 1);
        if (!c.Returns) {
            EXPECT_TRUE(TipHas("单据[" + no + "]未经授权，不能退货！")) << Tip();
            EXPECT_EQ(Model().CurrentOrder().PeekPosOrderDetailArray()->Count(), 0);
        }
    }
    // Unregistered again, or the next test in this process would find a supervisor it did not set
    // up.
    params::RegisterAuthorizer(nullptr);
    state.Online = true;
}

TEST_F(ReturnOrdersTest, ACashierWithoutTheReturnRightAsksTheSupervisorOnceWhateverTheServerSays)
{
    // The lines are picked in the real dialog, whose OK wants the return right: a supervisor who
    // lent it because the server could not check the order is not asked again there.
    const std::string no = Settled({{"现金", 50}});
    // The return right is missing here, so it has to be lent even when the server can check the
    // order.
    LogIn({"客户订单查看"});
    Sale().EnableUserAuthorization = true;
    ReturnCheckServer checks(state.Book, Model());
    fakecenter::TenantServer &server = checks.Server;
    dialogs.PickReturnLines = [this](const model::TPosOrder &paid, std::unique_ptr<model::TPosOrder> &out) {
        // The name of the supervisor who already agreed is passed on; without it OK would ask for
        // the same right a second time.
        SelectReturnLinesModel lines(prompt, nullptr, paid, dialogs.ReturnAuthoriser);
        lines.Prepare();
        lines.All();
        if (!lines.Ok())
            return false;
        out = lines.TakeResult();
        return true;
    };
    auto supervisor = std::make_shared<CountingAuthorizer>();
    params::RegisterAuthorizer(supervisor);
    for (const bool serverAnswers : {true, false}) {
        SCOPED_TRACE(serverAnswers ? "the server answers" : "a 502");
        if (!serverAnswers) {
            server.PlanFault("BizJsonRPC.checkPosOrderByRefBillNo",
                             fakecenter::TenantFault{fakecenter::TenantFault::Kind::Http502});
            // The message about the server still appears, but it must not lead to a second request
            // beside the one for the missing right.
            prompt.ExpectMessage("无法在服务器核对单据[" + no + "]是否已在其他终端退货，需授权后才能退货！");
        }
        supervisor->Asked.clear();
        Model().ReturnMode = false;
        ReturnByNumber(no);
        EXPECT_TRUE(prompt.AllAnswered());
        ASSERT_TRUE(Model().ReturnMode) << Tip();
        // One request in both rounds: the right lent for the return also covers the order that
        // could not be checked.
        EXPECT_EQ(supervisor->Asked, std::vector<std::string>{"退货/查询"});
        const model::TPosOrderDetailArray &lines = *Model().CurrentOrder().PeekPosOrderDetailArray();
        ASSERT_GT(lines.Count(), 0);
        for (int i = 0; i < lines.Count(); ++i)
            EXPECT_EQ(lines.GetItems(i)->OrderDetailAuditor, "主管") << "the supervisor is the line's auditor";
    }
    params::RegisterAuthorizer(nullptr);
}

TEST_F(ReturnOrdersTest, TheQueryTakesOverReturnsOrCopiesTheOrderFound)
{
    const std::string no = Settled({{"现金", 50}});
    // A line on the screen counts as business under way, and a query would replace it.
    Enter(1);
    Model().ActQueryPaidOrder();
    EXPECT_TRUE(TipHas("提示：当前已有业务发生，不能进行历史交易查询操作。"));

    // The dialog gives back a number without an order, and the tip has to name that number.
    history.Typed = "NOPE1";
    Query("", 0);
    EXPECT_TRUE(TipHas("提示：找不到此笔交易。-- NOPE1"));

    Query(no, 1);
    EXPECT_TRUE(Model().ReturnMode) << Tip();
    EXPECT_EQ(Model().CurrentOrder().OrderRefBillNo, no);

    Query(no, 2);
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_TRUE(Model().CurrentOrder().OrderNo.empty()) << "a copy is a new sale";
    // A copy takes both lines, as the line choice belongs to returns; the scripted choice would
    // have left one.
    EXPECT_EQ(Model().CurrentOrder().PeekPosOrderDetailArray()->Count(), 2);
}

TEST_F(ReturnOrdersTest, ATakenOverOrderSoldAgainLosesItsNumber)
{
    const std::string no = Settled({{"现金", 50}});
    Query(no, 0);
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Model().PeekCurrentOrder()->OrderNo, no) << "a completed order keeps its number";
    EXPECT_TRUE(TipHas("提示：单据号：" + no + " 交易时间："));

    history.Found = [this, no]() {
        std::unique_ptr<model::TPosOrder> again = Stored(no);
        // The order comes back as one reopened by a reversal, to be settled again, and so it may
        // not keep the number of the finished sale.
        again->SetOrderState(model::MakeState(9, "制单|反结账"));
        return again;
    };
    history.Use = 0;
    // Done by hand instead of through Query, which would replace the altered order with the stored
    // one.
    Model().ReplaceCurrentOrder(nullptr);
    Model().ActQueryPaidOrder();
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_TRUE(Model().PeekCurrentOrder()->OrderNo.empty());
    // The old number is gone from the order but still shown, so the cashier knows which sale was
    // taken over.
    EXPECT_TRUE(TipHas("提示：单据号：" + no));
}

TEST_F(ReturnOrdersTest, AQueryRefusesAPlatformCouponSaleAfterOneHourTheReturnActionAfterTwo)
{
    const std::string no = Settled({{"现金", 50}}, [](model::TPosOrder &o) {
        model::TPosOrderDetail *coupon = o.GetPosOrderDetailArray()->Add();
        coupon->OrderDetailType = "消费券";
        coupon->OrderDetailItem = "美团券";
        coupon->OrderDetailTicketUuid = "U-1";
        coupon->OrderDetailMemo = "美团";
        coupon->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    });
    // Read from the stored order, because the limits are measured from its own time and not from
    // the start of the test.
    const core::TDateTime soldAt = Stored(no)->OrderTime;
    const char *late = "该单据已超时无法反核销券，不允许退款！";
    // Minutes as a fraction of a day: 90 minutes is past the one hour of the query and within the
    // two hours of the return action, so the two paths must differ.
    now = soldAt + 90.0 / (24 * 60);
    Query(no, 1);
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_TRUE(TipHas(late)) << Tip();
    ReturnByNumber(no);
    EXPECT_TRUE(Model().ReturnMode) << Tip();

    // One minute past two hours, where the return action refuses as well.
    now = soldAt + 121.0 / (24 * 60);
    Model().ReturnMode = false;
    ReturnByNumber(no);
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_TRUE(TipHas(late)) << Tip();
}

TEST_F(ReturnOrdersTest, ARefundOnlyMadeAndAMeituanCouponThatCannotGoBackRefuseInBothPaths)
{
    const std::string pending = Settled({{"现金", 50}});
    // a refund of it made at the till and never settled
    Model().ReplaceCurrentOrder(nullptr);
    Enter(1);
    model::TPosOrder &made = Model().CurrentOrder();
    // The unpaid refund gets the keys of the active shift by hand, since it is saved directly
    // without going through settlement.
    const auto shift = state.ActiveShift();
    made.SystemBookCode = shift->BookCode;
    made.BranchNum = shift->BranchNum;
    made.ShiftTableNum = shift->ShiftTableNum;
    made.ShiftTableBizDay = shift->ShiftTableBizday;
    // The link to the sale is what makes this saved order a return in progress; it blocks a second
    // one although no money has moved.
    made.OrderRefBillNo = pending;
    ASSERT_NE(Service()->SaveOrUpdate(&made), nullptr);
    Model().ReplaceCurrentOrder(nullptr);
    const std::string kept = Settled({{"现金", 50}});
    // Gives the number of a coupon that cannot go back, or an empty string if there is none, so
    // the other order passes this check.
    Model().Env().ReversePorts.FindNonRefundableMeituanCoupon = [kept](const model::TPosOrder &order) {
        return order.OrderNo == kept ? std::string("MT-0001") : std::string();
    };
    const struct
    {
        std::string No;
        const char *Tip;
    } cases[] = {
        {pending, "该单据正在退货，请到交易查询中处理！"},
        {kept, "美团：电子券[MT-0001]不允许退款！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Tip);
        Model().ShowTip("");
        ReturnByNumber(c.No);
        EXPECT_FALSE(Model().ReturnMode);
        EXPECT_TRUE(TipHas(c.Tip)) << Tip();
        // Cleared between the two paths, so the query has to produce the refusal itself.
        Model().ShowTip("");
        Query(c.No, 1);
        EXPECT_FALSE(Model().ReturnMode);
        EXPECT_TRUE(TipHas(c.Tip)) << Tip();
    }
}

TEST_F(ReturnOrdersTest, ClientOrdersNeedAClientAndShowTheServiceRefusal)
{
    Model().ReplaceCurrentOrder(nullptr);
    Model().ActClientOrder();
    EXPECT_TRUE(TipHas("请先选择客户，然后客查看客户订单。"));

    auto client = std::make_unique<model::TPosClient>();
    client->ClientFid = "C1";
    client->ClientName = "大客户";
    Model().CurrentOrder().SetPosClient(std::move(client));
    // No wording is given, so any message satisfies it; the checks below merely ask that it is not
    // empty.
    prompt.Expect(PromptKind::Message);
    Model().ActClientOrder();
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_FALSE(Messages().empty());
    EXPECT_FALSE(Messages().back().empty());
    // A refused request must not leave parts of a client order on the screen.
    EXPECT_EQ(Model().CurrentOrder().PeekPosOrderDetailArray()->Count(), 0);
}

} // namespace
} // namespace sale::testing
