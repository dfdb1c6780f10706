// The checkout of a return in return mode on the real embedded database: the refusals of the
// sale's payments, the times-card shares, the route back along the sale's payments or as a sale,
// the sale's coupons read at the member centre on loopback, and the three ends of the refund.
#include "SettledOrderFixture.h"

#include "LoopbackCaller.h"
#include "fakecenter/tenant/TenantServer.h"
#include "calc/Predicates.h"
#include "core/FormatFloat.h"
#include "model/runtime/CloneOf.h"
#include "sale/ReturnSettlement.h"
#include "sale/returns/ReturnModels.h"
#include "params/members/MemberCentre.h"
#include "params/members/RpcMemberCentre.h"
#include "services/json/order/PosOrderJson.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sale::testing {
namespace {

//! The refund dialog refunds or cancels as told and keeps what it was given.
class RefundScreens final : public SilentPayments
{
public:
    // Answers CanRefundToOriginal. True sends the checkout to ShowRefund, false sends it to
    // ShowCashPayment, which is how a test picks the route of the return.
    bool Original = true;
    bool Refunds = true;
    int RefundsShown = 0;
    int CashShown = 0;
    bool ReturnCoupons = false;
    // Both are deep copies, since a completed refund frees the current order and the tests read
    // these only after the checkout has returned. Coupons is null when the dialog got no coupon
    // list at all, which differs from the empty list that several tests expect.
    std::unique_ptr<model::TPosOrderDetailArray> Coupons;
    std::unique_ptr<model::TPosOrder> Refund;

    bool CanRefundToOriginal(const model::TPosOrder &, const model::TPosOrder &) override { return Original; }
    bool ShowRefund(const model::TPosOrder &,
                    model::TPosOrder &refund,
                    const model::TPosOrderDetailArray *couponLines,
                    bool returnCoupons) override
    {
        ++RefundsShown;
        Coupons = couponLines ? model::CloneOf(*couponLines) : nullptr;
        ReturnCoupons = returnCoupons;
        Refund = model::CloneOf(refund);
        return Refunds;
    }
    bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &) override
    {
        // Counts the call and reports the payment as not made, so the return is still the current
        // order after the cash screen.
        ++CashShown;
        return false;
    }
};

// Puts a return checkout between a real database and a loopback member centre. A test settles a
// sale with Settled, brings it back with StartReturn, queues the prompts it expects, runs
// CashPaymentAction and then reads what RefundScreens kept.
class ReturnSettlementTest : public SettledOrderTest
{
protected:
    ReturnSettlementTest() : server(center), settlement(Model())
    {
        LogIn({"退货"});
        server.Tenant(state.Book);
        // Port 0 lets the system choose a free port, so Port() has a usable value only after
        // Start. The callers are therefore built after this line, and the issuers after the
        // callers they work through.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        issuers = services::rpc::CoCouponIssuers::Create(*callers);
        Model().Env().Payments = &screens;
        Model().Env().ReturnSettlement = &settlement;
        Model().Env().Coupons.Issuers = [this] { return issuers; };
        // Off by default, so prices are not shared out unless a test turns it on before it settles
        // its sale.
        Sale().EnableDiscountShare = false;
        // The cashier ticks the rows given, at the quantities given (0: the whole line).
        dialogs.PickReturnLines = [this](const model::TPosOrder &paid, std::unique_ptr<model::TPosOrder> &out) {
            // Stands in for the dialog by driving the real selection model: Prepare first, then
            // tick rows and set quantities. picks is read through this at the time of the call, so
            // each test can choose its own rows after the fixture is built.
            SelectReturnLinesModel lines(prompt, nullptr, paid);
            lines.Prepare();
            for (const auto &[row, amount] : picks) {
                lines.SetChecked(row, true);
                if (amount > 0)
                    lines.SetQuantity(row, amount);
            }
            // A selection the model does not accept counts as a cancelled dialog: out is left
            // alone and false goes back to the caller.
            if (!lines.Ok())
                return false;
            out = lines.TakeResult();
            return true;
        };
    }
    //! The settled sale of `no` in return mode with the rows picked.
    void StartReturn(const std::string &no, std::vector<std::pair<std::size_t, double>> rows = {{0, 0}, {1, 0}})
    {
        // The rows have to be in place before the load, because the line picker reads them. The
        // default picks rows 0 and 1 whole, which is the whole goods part of the test sales.
        picks = std::move(rows);
        Model().ReplaceCurrentOrder(nullptr);
        Model().LoadReturnSourceOrder(Service()->Read(no));
        // An ASSERT in a helper ends only the helper; the test body runs on, and the tip printed
        // here tells why the return did not start.
        ASSERT_TRUE(Model().ReturnMode) << Tip();
    }
    //! A coupon line of the sale.
    static model::TPosOrderDetail &AddCoupon(model::TPosOrder &order, const std::string &name,
                                             const std::string &uuid, const std::string &memo)
    {
        // The uuid and the memo decide how the checkout treats the coupon. A memo such as 抖音V2 or
        // 美团 marks a platform coupon, an empty memo with a uuid is looked up at the member centre,
        // and an empty uuid is a paper coupon without number. The reference returned points into
        // the order's own array.
        model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->Add();
        line.OrderDetailType = "消费券";
        line.OrderDetailItem = name;
        line.OrderDetailTicketUuid = uuid;
        line.OrderDetailMemo = memo;
        line.OrderDetailAmount = 1;
        line.OrderDetailCouponState = 1;
        line.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        return line;
    }
    //! A coupon of the member centre valid until `days` from now.
    nlohmann::json CentreCoupon(const std::string &uuid, const std::string &printNum, double days)
    {
        // TDateTime counts in days, so now + 10 is ten days ahead and now - 2 is already expired.
        // The end date is sent as Unix milliseconds reckoned from the session clock, not from the
        // machine's.
        return {{"uuid", uuid}, {"printNum", printNum}, {"stateCode", 1}, {"stateName", "未使用"},
                {"validDateMs", core::DateTimeToUnixMillis(now + days, true)}};
    }
    // Counts coupon lines along with the goods, so an unchanged count also shows that no coupon
    // line was added to the return.
    int LineCount() { return Model().CurrentOrder().GetPosOrderDetailArray()->Count(); }
    //! The sale's coupons as a sale leaves them that never stamped a coupon date.
    void UndateSaleCoupons()
    {
        // Works on the model's OriginalOrder, so it must follow StartReturn. It clears the date on
        // all lines, goods included, which gives later checks a known zero to compare with.
        model::TPosOrderDetailArray &lines = *Model().OriginalOrder->GetPosOrderDetailArray();
        for (int i = 0; i < lines.Count(); ++i)
            lines[i]->OrderDetailCouponDate = core::TDateTime(0);
    }

    // Declaration order matters here: server is built on center, and issuers and callers are
    // destroyed in the reverse order, so the issuers go before the callers they use.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::shared_ptr<services::rpc::ICouponIssuers> issuers;
    RefundScreens screens;
    TReturnSettlement settlement;
    std::vector<std::pair<std::size_t, double>> picks;
};

// Runs each refusal through the full checkout and checks that neither screen opened and that the
// return is still there with the same number of lines.
TEST_F(ReturnSettlementTest, TheSalePaymentsRefuseAndTheReturnStaysAsItWas)
{
    struct Case
    {
        const char *Name;
        // Payment name and amount. The amounts of each case add up to 50, so the cases differ only
        // in how the sale was paid, in its coupon and in the rows returned.
        std::vector<std::pair<std::string, double>> Tenders;
        bool MeituanCoupon;
        bool Partial;
        const char *Message;
    };
    const Case cases[] = {
        {"locked gift card", {{"礼品卡", 50}}, false, false, "当前礼品卡已锁定，无法退货！"},
        {"抖音惠享卡", {{"现金", 20}, {"抖音惠享卡", 30}}, false, false, "当前单据存在抖音惠享卡，无法退货！"},
        {"points, partial", {{"积分消费", 50}}, false, true, "积分消费支付方式不支持部分退货！"},
        {"美团 coupon, partial", {{"现金", 50}}, true, true, "使用第三方券不支持部分退货！"},
    };
    // Stays in force for all cases, but only the first one pays with 礼品卡, so only there does the
    // answer lead to the expected message.
    Model().Env().ReversePorts.IsGiftCardUsable = [](const model::TPayment &) { return false; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Model().ReplaceCurrentOrder(nullptr);
        // A refused return leaves return mode on, as checked at the end of the loop, so it has to
        // be switched off before the next sale is settled.
        Model().ReturnMode = false;
        // The screens are shared by all cases, so the count is compared with its value at the
        // start of this case.
        const int shown = screens.RefundsShown;
        const std::string no = Settled(c.Tenders, [&](model::TPosOrder &o) {
            if (c.MeituanCoupon)
                AddCoupon(o, "美团券", "MT-1", "美团");
        });
        // A partial case returns row 0 only; the others return both rows.
        StartReturn(no, c.Partial ? std::vector<std::pair<std::size_t, double>>{{0, 0}}
                                  : std::vector<std::pair<std::size_t, double>>{{0, 0}, {1, 0}});
        const int lines = LineCount();
        prompt.ExpectMessage(c.Message);
        Model().CashPaymentAction();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(screens.RefundsShown, shown);
        EXPECT_EQ(screens.CashShown, 0);
        ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
        EXPECT_TRUE(Model().ReturnMode);
        EXPECT_EQ(LineCount(), lines);
    }
}

// Takes one sale through three ends in a row. The later steps build on the earlier ones: the
// cancelled return stays open and is the one that then goes to the cash screen, and the dialog
// counts run on.
TEST_F(ReturnSettlementTest, RefundedCancelledOrPaidAsASale)
{
    // refunded: the tip with the three amounts, the order freed, return mode over
    const std::string no = Settled({{"现金", 50}});
    StartReturn(no);
    Model().CashPaymentAction();
    ASSERT_EQ(screens.RefundsShown, 1);
    EXPECT_EQ(screens.Refund->OrderRefBillNo, no);
    EXPECT_FALSE(screens.ReturnCoupons);
    EXPECT_EQ(screens.Coupons->Count(), 0);
    EXPECT_NE(Tip().find("应收金额["), std::string::npos) << Tip();
    EXPECT_NE(Tip().find("完成支付。"), std::string::npos);
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_TRUE(Model().View().WeighTotalText.empty());

    // cancelled: the order from before the checkout and the refund total in the weighing panel
    StartReturn(no);
    screens.Refunds = false;
    // Taken before the checkout, so the text in the panel is compared with a figure the checkout
    // had no hand in.
    const double total = calc::SumReturnPaymentMoney(Model().CurrentOrder());
    Model().CashPaymentAction();
    EXPECT_EQ(screens.RefundsShown, 2);
    EXPECT_EQ(Tip(), "收款结账取消。");
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(LineCount(), 2);
    EXPECT_TRUE(Model().ReturnMode);
    EXPECT_EQ(Model().View().WeighTotalText, core::FormatFloat("#,##0.00", total));
    // Without this a total of zero would let the comparison above pass on a meaningless 0.00.
    EXPECT_NE(std::fabs(total), 0);

    // not along the sale's route: paid through the cash screen as a sale
    screens.Original = false;
    Model().CashPaymentAction();
    EXPECT_EQ(screens.RefundsShown, 2);
    EXPECT_EQ(screens.CashShown, 1);
}

// With discount sharing on but apportioning waived, the lines of a whole return must carry the
// amounts of the original sale and be marked as not to be recalculated.
TEST_F(ReturnSettlementTest, AWholeReturnGetsTheSalePricesBack)
{
    Sale().EnableDiscountShare = true;
    const std::string no = Settled({{"现金", 50}});
    StartReturn(no);
    // Set by hand after the load. In the look-up tests the same flag comes from confirming the
    // return of a sale the server does not hold.
    Model().ReturnWithoutApportioning = true;
    Model().CashPaymentAction();
    ASSERT_EQ(screens.RefundsShown, 1);
    const model::TPosOrder &refund = *screens.Refund;
    EXPECT_FALSE(refund.IgnoreShareDiscount) << "the till's own copy cannot share discounts out";
    for (int i = 0; i < refund.PeekPosOrderDetailArray()->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*refund.PeekPosOrderDetailArray())[i];
        EXPECT_TRUE(line.OrderDetailNotNeedCalc);
        EXPECT_NEAR(line.OrderDetailPaymentMoney, line.OrderDetailOriPaymentMoney, 1e-9);
        EXPECT_NEAR(line.OrderDetailStdPrice, line.OrderDetailMemberPrice, 1e-9);
    }
}

// Four coupons take four ways: one the centre knows, one of a platform, one paper coupon without
// number and one the centre does not know. The first three reach the dialog and the refund order,
// the last reaches neither.
TEST_F(ReturnSettlementTest, TheSaleCouponsGoBackWithAWholeReturn)
{
    // Only KIV-1 is stored at the centre, so the look-up of KIV-404 finds nothing there. With ten
    // days left KIV-1 can still be given back.
    server.Tenant(state.Book).SetDataSet("centreTickets",
                                         nlohmann::json::array({CentreCoupon("KIV-1", "P0001", 10)}));
    const std::string no = Settled({{"现金", 45}}, [](model::TPosOrder &o) {
        AddCoupon(o, "代金券", "KIV-1", "");
        AddCoupon(o, "抖音券", "DY-1", "抖音V2");
        AddCoupon(o, "纸质券", "", "");
        AddCoupon(o, "未知券", "KIV-404", "");
    });
    StartReturn(no);
    // With the dates cleared, the date found on the platform coupon further down can only come
    // from the checkout.
    UndateSaleCoupons();
    // The message speaks of 2 coupons while the dialog gets 3 lines, so the two counts must not be
    // taken for the same figure.
    prompt.ExpectMessage("系统退款将退消费券2张！");
    Model().CashPaymentAction();
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(screens.RefundsShown, 1) << ::testing::PrintToString(Messages());
    // the paper coupon without number makes the dialog give coupons back; the unknown one is left out
    EXPECT_TRUE(screens.ReturnCoupons);
    ASSERT_EQ(screens.Coupons->Count(), 3);
    EXPECT_EQ((*screens.Coupons)[0]->OrderDetailItem, "代金券");
    EXPECT_EQ((*screens.Coupons)[1]->OrderDetailItem, "抖音券");
    EXPECT_EQ((*screens.Coupons)[1]->OrderDetailCouponDate, now) << "a platform coupon is dated now";
    EXPECT_EQ((*screens.Coupons)[2]->OrderDetailItem, "纸质券");
    // the refund order carries them in return state
    int returned = 0;
    for (int i = 0; i < screens.Refund->PeekPosOrderDetailArray()->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*screens.Refund->PeekPosOrderDetailArray())[i];
        if (line.OrderDetailType == "消费券") {
            ++returned;
            EXPECT_TRUE(model::StateContains(*line.PeekOrderDetailState(), model::PosOrderDetailStateReturn()));
            // The returned coupon lines are new lines of the refund: they carry no order number
            // and no line number from the sale.
            EXPECT_TRUE(line.OrderNo.empty());
            EXPECT_EQ(line.OrderDetailNum, 0);
        }
    }
    EXPECT_EQ(returned, 3);
}

// One expired coupon is enough to hold back all of them: the platform coupon is not returned
// either, both names appear in the message, and the coupon money goes back as manager discount.
TEST_F(ReturnSettlementTest, AnExpiredMemberCouponRefundsNoCouponButTheManagerDiscount)
{
    server.Tenant(state.Book).SetDataSet("centreTickets",
                                         nlohmann::json::array({CentreCoupon("KIV-OLD", "P0002", -2)}));
    const std::string no = Settled({{"现金", 45}}, [](model::TPosOrder &o) {
        AddCoupon(o, "满减券", "KIV-OLD", "");
        AddCoupon(o, "抖音券", "DY-2", "抖音V2");
        // The source of the 5.00 in the message and of the -5 in the refund; the sign turns
        // because the money goes back.
        o.OrderCouponTotalMoney = 5;
    });
    StartReturn(no);
    prompt.ExpectMessage("[满减券,抖音券]将按照经理折扣退回[5.00]金额！");
    Model().CashPaymentAction();
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(screens.RefundsShown, 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(screens.Coupons->Count(), 0);
    EXPECT_NEAR(screens.Refund->OrderMgrDiscountMoney, -5, 1e-9);
}

// The platform coupon comes first and the centre's coupon second, so a date written to the sale
// before the centre was asked would show up in the final loop.
TEST_F(ReturnSettlementTest, AMemberCentreFailureEndsTheCheckoutWithBothOrdersAsTheyWere)
{
    const std::string no = Settled({{"现金", 45}}, [](model::TPosOrder &o) {
        AddCoupon(o, "抖音券", "DY-3", "抖音V2");
        AddCoupon(o, "代金券", "KIV-2", "");
    });
    StartReturn(no);
    UndateSaleCoupons();
    const int lines = LineCount();
    // Stopped only after the return is loaded, so the checkout is the step that meets the dead
    // centre.
    center.Stop();
    // Only the kind of prompt is expected; the wording of the failure is left open.
    prompt.Expect(testsupport::PromptKind::Message);
    Model().CashPaymentAction();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(screens.RefundsShown, 0);
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(LineCount(), lines) << "no coupon line came into the return";
    EXPECT_TRUE(Model().ReturnMode);
    const model::TPosOrderDetailArray &sale = *Model().OriginalOrder->PeekPosOrderDetailArray();
    for (int i = 0; i < sale.Count(); ++i)
        EXPECT_EQ(sale[i]->OrderDetailCouponDate, core::TDateTime(0)) << "the sale's coupons stay undated";
}

//! A times-card sale of 3 units (90.00, shares 6.00 and 3.00 over two kit lines) and its
//! return of `amount` units, put on the screen by hand.
class TimesCardReturnTest : public ReturnSettlementTest
{
protected:
    void Put(double amount)
    {
        // Builds both orders in memory without the database or the picker. The return line starts
        // with the figures of all 3 units whatever amount is, so any scaling seen later was done
        // by SettleReturn.
        timesCardSale = std::make_unique<model::TPosOrder>();
        timesCardSale->OrderSaleType = 10;
        timesCardSale->OrderPaymentMoney = 90;
        model::TPosOrderDetail &soldLine = *timesCardSale->GetPosOrderDetailArray()->Add();
        soldLine.OrderDetailType = "商品项目";
        soldLine.OrderDetailAmount = 3;
        soldLine.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        auto returned = std::make_unique<model::TPosOrder>();
        model::TPosOrderDetail &line = *returned->GetPosOrderDetailArray()->Add();
        line.OrderDetailType = "商品项目";
        line.OrderDetailAmount = amount;
        line.OrderDetailOriAmount = 3;
        line.OrderDetailOriPaymentMoney = 90;
        line.OrderDetailPaymentMoney = 90;
        line.ExCardSaleShareDiscount = 6;
        line.OrderDetailShareDiscount = 3;
        line.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
        auto item = std::make_unique<model::TPosItem>();
        item->ItemType = 4;
        line.SetPosItem(std::move(item));
        // Two kit lines of equal amount, so an even split of the line's shares can be checked:
        // each should take half.
        for (int k = 0; k < 2; ++k) {
            model::TPosOrderKitDetail &kit = *line.GetPosOrderKitDetailList()->Add();
            kit.ItemNum = 100 + k;
            kit.OrderKitDetailAmount = 1;
        }
        // The model takes over the return, while the sale is passed as a plain pointer and stays
        // owned by timesCardSale. Return mode is set by hand because nothing was loaded.
        Model().ReplaceCurrentOrder(std::move(returned));
        Model().OriginalOrder = timesCardSale.get();
        Model().ReturnMode = true;
    }
    // Looks the line up in the current order on each call, so it needs a current order with at
    // least one line.
    model::TPosOrderDetail &Line() { return *Model().CurrentOrder().GetPosOrderDetailArray()->GetItems(0); }

    std::unique_ptr<model::TPosOrder> timesCardSale;
};

// 1.5 of 3 units is refused before any figure is touched: the payment is still 90 and the refund
// dialog never opened.
TEST_F(TimesCardReturnTest, AFractionIsRefusedAndTheLineStaysAsItWas)
{
    Put(1.5);
    prompt.ExpectMessage("次卡单据明细商品只能整数退款，不支持小数退货处理！");
    EXPECT_EQ(settlement.SettleReturn(Model().CurrentOrder(), 1), EReturnSettled::Refused);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_NEAR(Line().OrderDetailPaymentMoney, 90, 1e-9);
    EXPECT_EQ(screens.RefundsShown, 0);
}

// The factor is 2/3: 90 becomes 60, or 30 a unit, the card share 6 becomes 4 and the discount
// share 3 becomes 2. The discount share also turns negative in the return, while the card share
// keeps its sign.
TEST_F(TimesCardReturnTest, TwoOfThreeUnitsTakeTwoThirdsOfTheLineAndItsKitShares)
{
    Put(2);
    // Ends the checkout as cancelled, so the return is still the current order and Line() can read
    // the scaled figures.
    screens.Refunds = false;
    EXPECT_EQ(settlement.SettleReturn(Model().CurrentOrder(), 1), EReturnSettled::Cancelled);
    const model::TPosOrderDetail &line = Line();
    EXPECT_NEAR(line.OrderDetailPaymentMoney, 60, 1e-9);
    EXPECT_NEAR(line.OrderDetailMoney, 60, 1e-9);
    EXPECT_NEAR(line.OrderDetailPrice, 30, 1e-9);
    EXPECT_NEAR(line.OrderDetailStdPrice, 30, 1e-9);
    EXPECT_NEAR(line.OrderDetailDiscount, 0, 1e-9);
    EXPECT_NEAR(line.ExCardSaleShareDiscount, 4, 1e-9);
    EXPECT_NEAR(line.OrderDetailShareDiscount, -2, 1e-9);
    const model::TPosOrderKitDetailArray &kits = *line.PeekPosOrderKitDetailList();
    double exCard = 0, share = 0;
    for (int k = 0; k < kits.Count(); ++k) {
        exCard += kits[k]->KitExCardSaleShareDiscount;
        share += kits[k]->OrderKitDetailShareDiscount;
        // The whole line has a discount share of 2 in size, so no single kit may hold more than
        // that. Together with the sum below it rules out large shares of opposite sign that merely
        // cancel out.
        EXPECT_LE(std::fabs(kits[k]->OrderKitDetailShareDiscount), 2 + 1e-9) << "kit " << k;
    }
    // Half of the line for each of the two kits: 4 / 2 = 2 and -2 / 2 = -1.
    EXPECT_NEAR(kits[0]->KitExCardSaleShareDiscount, 2, 1e-9);
    EXPECT_NEAR(kits[0]->OrderKitDetailShareDiscount, -1, 1e-9);
    EXPECT_NEAR(exCard, 4, 1e-9);
    EXPECT_NEAR(share, -2, 1e-9);
}

//! The return action's look-ups at the business server of the tenant server on loopback, over
//! the sales it holds as uploaded.
class ReturnLookupsTest : public ReturnSettlementTest
{
protected:
    // The base constructor has already run, so callers exists when the service is created on it.
    ReturnLookupsTest() : biz(services::CoBizJsonRpcService::Create(*callers))
    {
        // These tests go through the return action instead of StartReturn, so the rows are chosen
        // here: both, whole.
        picks = {{0, 0}, {1, 0}};
        // A reference, so the functions assigned below land in the model's own environment.
        TReturnLookups &lookups = Model().Env().ReturnLookups;
        lookups.FindOrderByPhone = [this](const std::string &book, int branch, const std::string &phone,
                                          core::TDateTime from, core::TDateTime to) {
            return biz->FindOrderByPhone(book, branch, phone, from, to);
        };
        lookups.FindOrderByExternalNoV2 = [this](const std::string &book, int branch, const std::string &external,
                                                 core::TDateTime from, core::TDateTime to) {
            return biz->FindOrderByExternalNoV2(book, branch, external, from, to);
        };
        lookups.RemoteReadPosOrder = [this](const std::string &book, const std::string &orderNo) {
            return services::rpc::CoKivRetailRpcService::Create(*callers)->ReadPosOrder(book, orderNo);
        };
    }
    //! The settled sale `no` as the server holds it once uploaded, sold `daysAgo` days ago.
    void Upload(const std::string &no, double daysAgo, const std::string &phone, const std::string &external = "",
                const std::string &soldBy = "")
    {
        // Reads the sale from the till and turns it into a JSON document whose fields can be
        // overwritten. The phone, external number and time are changed in the server's copy only,
        // so a sale found by them was found at the server.
        std::unique_ptr<model::TPosOrder> order = Service()->Read(no);
        nlohmann::json document = nlohmann::json::parse(services::json::TPosOrderJson::ToJson(*order, true).dump());
        if (!soldBy.empty())
            document["orderSoldBy"] = soldBy;
        // Phone and external number are overwritten even when empty, unlike the seller above,
        // which keeps the sale's own value then.
        document["orderCardPhone"] = phone;
        document["orderExternalNo"] = external;
        document["orderTime"] = {{"javaClass", "java.util.Date"},
                                 {"time", core::DateTimeToUnixMillis(now - daysAgo, true)}};
        server.Tenant(state.Book).Store(fakecenter::stored::kOrders, no, std::move(document));
    }
    void TypeIntoReturn(const std::string &number)
    {
        // Starts from a clean till, queues the number as the answer to the number dialog and then
        // runs the action. The queue must be filled first, since the action asks for the number
        // while it runs.
        Model().ReplaceCurrentOrder(nullptr);
        Model().ReturnMode = false;
        dialogs.ReturnOrderNos.push_back(number);
        Model().ActReturnOrderDetail();
    }

    std::unique_ptr<services::IBizJsonRpcService> biz;
};

// Goes through a sale too old, one within the window, a platform number and a dead server, in that
// order. The documents stay at the server between the steps.
TEST_F(ReturnLookupsTest, APhoneFindsTheCustomersSaleOfTheLastThirtyDaysAtTheServer)
{
    const std::string old = Settled({{"现金", 50}});
    // One day outside the 30-day window, so the phone matches but the sale must not be found.
    Upload(old, 31, "13800001111");
    TypeIntoReturn("13800001111");
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_EQ(Tip(), "提示：找不到此笔交易。-- 13800001111");
    // In the request the start of the window is parameter 2 and its end parameter 3, which differs
    // from their places in the look-up function's argument list.
    const nlohmann::json asked = server.JournalOf("BizJsonRPC.findOrderByPhone").back().Params;
    EXPECT_EQ(asked[3]["time"], core::DateTimeToUnixMillis(now, true)) << "the window ends at the session clock";
    EXPECT_EQ(asked[2]["time"], core::DateTimeToUnixMillis(now - 30, true));

    Model().ReplaceCurrentOrder(nullptr);
    const std::string recent = Settled({{"现金", 50}});
    // The sale of 31 days ago has the same phone and is still stored, so getting this one back
    // shows the window at work.
    Upload(recent, 20, "13800001111");
    TypeIntoReturn("13800001111");
    ASSERT_TRUE(Model().ReturnMode) << Tip();
    EXPECT_EQ(Model().CurrentOrder().OrderRefBillNo, recent);

    // a platform number the till does not hold is read at the server
    Model().ReplaceCurrentOrder(nullptr);
    Model().ReturnMode = false;
    const std::string platform = Settled({{"现金", 50}});
    Upload(platform, 2, "", "MT88AB");
    TypeIntoReturn("MT88AB");
    ASSERT_TRUE(Model().ReturnMode) << Tip();
    EXPECT_EQ(Model().CurrentOrder().OrderRefBillNo, platform);

    // a server that does not answer finds nothing, and the phone stays out of the log
    center.Stop();
    TypeIntoReturn("13800001111");
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_EQ(Tip(), "提示：找不到此笔交易。-- 13800001111");
    // Looks through the log of the whole test, so the successful look-up is covered as well as the
    // failed ones.
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("13800001111"), std::string::npos) << line;
}

TEST_F(ReturnLookupsTest, AMemberTheCentreCannotReadByIdIsReadByTheCardNumber)
{
    // The registration is made through a free function and captures this fixture, so it is taken
    // back with nullptr right after the load. The checks that could end the test early come after
    // that.
    params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
    server.Tenant(state.Book).SetDataSet(
        "members", nlohmann::json::array({{{"customerId", "C1"},
                                           {"point", 120},
                                           {"cardUser", {{"cardUserPrintedNum", "8800012345"}}}}}));
    // Makes the read by customer id fail with HTTP 500, which leaves the printed card number as
    // the way to the member.
    server.PlanFault("CustomerRPC.readV2", fakecenter::TenantFault{fakecenter::TenantFault::Kind::Http500});
    const std::string no = Settled({{"现金", 50}}, [](model::TPosOrder &o) {
        o.CustomerId = "C1";
        o.OrderPrintedNum = "8800012345";
    });
    StartReturn(no);
    params::RegisterMemberCentre(nullptr);
    // Exactly one read by card number: the fallback was used and not repeated. The 120 points
    // below can then only come from the centre's record.
    EXPECT_EQ(server.JournalOf("CustomerRPC.readByPrintV2").size(), 1u);
    ASSERT_NE(Model().Customer, nullptr);
    EXPECT_EQ(Model().CurrentOrder().CustomerId, "C1");
    EXPECT_EQ(Model().CurrentOrder().CardPoint, 120);
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("8800012345"), std::string::npos) << line;
}

// With sharing on, the return depends on whether the server holds the sale. If it does, its copy
// is used without a question; if not, the cashier is asked whether to go on without apportioning.
TEST_F(ReturnLookupsTest, WithSharedDiscountsAnUploadedSaleReturnsFromTheServerCopyAndOneKeptBackAsks)
{
    Sale().EnableDiscountShare = true;
    const std::string uploaded = Settled({{"现金", 50}});
    // The seller is changed in the uploaded document only, which tells the server's copy from the
    // till's own.
    Upload(uploaded, 1, "", "", "总部导购");
    TypeIntoReturn(uploaded);
    ASSERT_TRUE(Model().ReturnMode) << Tip();
    EXPECT_EQ(Model().CurrentOrder().OrderSoldBy, "总部导购") << "the server's copy is returned";
    EXPECT_FALSE(Model().ReturnWithoutApportioning);

    Model().ReplaceCurrentOrder(nullptr);
    Model().ReturnMode = false;
    const std::string keptBack = Settled({{"现金", 50}});
    // This sale is never uploaded. Declining must leave the till out of return mode with an empty
    // order.
    prompt.ExpectConfirm("订单未上传，无法分摊抹零，四舍五入以及经理折扣到商品，是否继续退货?").Answer(false);
    TypeIntoReturn(keptBack);
    EXPECT_FALSE(Model().ReturnMode);
    EXPECT_EQ(Model().CurrentOrder().GetPosOrderDetailArray()->Count(), 0);
    // The question is expected a second time for the same number: the earlier refusal is not
    // remembered, and this time the return goes ahead with the flag set.
    prompt.ExpectConfirm("订单未上传，无法分摊抹零，四舍五入以及经理折扣到商品，是否继续退货?").Answer(true);
    TypeIntoReturn(keptBack);
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_TRUE(Model().ReturnMode) << Tip();
    EXPECT_EQ(Model().CurrentOrder().OrderRefBillNo, keptBack);
    EXPECT_TRUE(Model().ReturnWithoutApportioning);
}

} // namespace
} // namespace sale::testing
