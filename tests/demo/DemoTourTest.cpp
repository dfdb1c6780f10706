// The README's tour of the demo, road by road, on the demo centre loaded from its checked-in
// folder and the program's own run over the screen models (the real start-up, the login of a
// demo cashier, tile 1): each road's key is on the layout, its right is held (or offered to the
// manager's authorisation), its data is there, and it ends as the tour says. A later change to
// the till or the demo data that closes a road fails here.
#include "DemoTillFixture.h"

#include "cards/timescard/TimesCardViews.h"
#include "devices/second_screen/ScreenImages.h"
#include "devices/second_screen/views/QtStillPictures.h"
#include "fakecenter/tenant/CardLedger.h"
#include "localdb/retail/LocalSystemImageService.h"
#include "fakecenter/tenant/ExchangeCardLedger.h"
#include "params/members/MemberPoints.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/Privileges.h"
#include "services/upload/UploadJobs.h"
#include "sale/MoreActionsModel.h"
#include "sale/views/OnlineOrderView.h"
#include "sale/views/PriceTagViews.h"
#include "sale/views/StockCheckViews.h"
#include "shell/MainTimers.h"
#include "shell/lock/views/LockScreenView.h"
#include "shell/messages/MessageCentreModel.h"
#include "ui/TFrmReasonDialog.h"
#include "cards/prizes/PrizeViews.h"
#include "params/items/ItemLookup.h"
#include "params/members/CardLookups.h"
#include "reports/pricetags/ChoosePriceTagDialog.h"
#include "settings/selfcheck/ServiceDeskDialog.h"

#include "checkout/views/TenderInputDialogs.h"
#include "sale/views/AssembleSplitView.h"
#include "sale/views/SaleChoiceViews.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QRadioButton>

namespace {

using namespace demotill;

using DemoTourTest = DemoSaleTest;

constexpr const char *kWeChatCode = "134567890123456789";

// The sale screen's actions the tour names, each reachable on the screen, on the "其他" panel,
// by a shortcut or on the line buttons.
constexpr const char *kTourActions[] = {
    "actPayment",       "actCashPayment",   "actCardPayment",  "actSuspend",        "actVoidOrder",
    "actQueryItem",     "actQueryPaidOrder", "actUnPayment",    "actCoupon",
    "actSelectSaleman", "actOtherAction",   "actDeliverCard",  "actCardDeposit",    "actCardQuery",
    "actSelectClient",  "actCardReplace",   "actInitCard",     "actCardRevoke",     "actCardRelat",
    "actConsumePoint",  "actOpenDrawer",    "actOtherInout",   "actItemCoupon",     "actPriceTag",
    "actDownPlu",       "actAssembleSplit", "actInnerOrder",   "actCheckOrder",     "actOnlineOrder",
    "actFindInventory", "actShiftCollect",  "actLabelPrint",   "actOrderMemo",      "actZCodePayment",
    "actRemoveOrderDetail", "actPresentOrderDetail", "actReturnOrderDetail", "actChangeAmount",
    "actModifyPrice"};

// The rights of the tour's roads: the cashier's own, and the manager's that a cashier is offered
// the temporary authorisation for.
constexpr const char *kCashierRights[] = {"前台销售", "删除", "修改数量", "挂单", "整单删除", "打开钱箱",
                                          "交易查询", "重打帐单", "交班打印", "收银对帐", "收银界面允许会员录入",
                                          "消费卡存款", "前台在线订单", "其他收支", "盘点单新增", "前台价签打印"};
constexpr const char *kManagerRights[] = {"修改单价", "经理折扣", "反结帐", "退货", "前台系统设置",
                                          "库存调整", "差异处理", "组合拆分", "内部申请单", "条码秤模式"};

TEST_F(DemoTourTest, EveryKeyOfTheTourIsReachableItsRightHeldOrAuthorisedAndACouponScans)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        // the twelve keys of the screen, each bound to an action of the screen
        std::set<std::string> reachable;
        const sale::TScreenButtons &buttons = demo.Sale.View().Buttons;
        for (std::size_t k = 0; k < buttons.Main.size(); ++k) {
            EXPECT_FALSE(buttons.Main[k].Action.empty()) << "main key " << k + 1;
            EXPECT_TRUE(buttons.Main[k].Visible) << "main key " << k + 1;
            reachable.insert(buttons.Main[k].Action);
        }
        for (const sale::TButtonBinding &button : buttons.Detail)
            if (button.Visible)
                reachable.insert(button.Action);
        // the "其他" panel: twenty keys, each bound
        sale::MoreActionsModel panel(demo.Frame.MoreActionsEnv());
        for (const sale::TMoreActionButton &button : panel.Buttons()) {
            EXPECT_FALSE(button.ActionName.empty()) << button.Caption;
            reachable.insert(button.ActionName);
        }
        // the shortcuts, F1 lists them
        bool help = false;
        for (const sale::TShortcutBinding &shortcut : demo.Sale.View().Shortcuts) {
            reachable.insert(shortcut.Action);
            help = help || (shortcut.Key == "F1" && shortcut.Action == "actShortcut");
        }
        EXPECT_TRUE(help);
        const auto sequence = params::GetMainActionSequence();
        ASSERT_NE(sequence, nullptr);
        for (int i = 0; i < sequence->Count(); ++i) {
            const model::TActionSequence *entry = sequence->GetItems(i);
            const sale::TFunctionBinding bound = sale::FindActionByFunctionName(entry->ActionName);
            ASSERT_NE(bound.Action, nullptr) << entry->ActionName;
            // entries after the panel's are reached by their shortcut alone (one character: typed
            // into the empty input box)
            if (i >= sale::kFirstPanelEntry - 1 + sale::kMoreActionButtons) {
                EXPECT_FALSE(entry->ActionShortCut.empty()) << entry->ActionName;
            }
        }
        for (const char *action : kTourActions)
            EXPECT_EQ(reachable.count(action), 1u) << action;
        // "会员卡": the member entry of the member centre, or the card member's
        EXPECT_EQ(reachable.count("actSelectIcUser") + reachable.count("actVipCardUserInput"), 1u);

        // the rights: the cashier holds the everyday ones, not the manager's; the manager holds
        // both, may take a price down to a factor of it, and is offered for the authorisation
        params::TSessionState &session = demo.Context.Session();
        ASSERT_NE(session.Rights, nullptr);
        const auto sale = params::GetPosSaleParam();
        ASSERT_NE(sale, nullptr);
        EXPECT_TRUE(sale->EnableUserAuthorization);
        for (const char *right : kCashierRights)
            EXPECT_TRUE(session.HasPrivilege(right, "查询")) << right;
        for (const char *right : kManagerRights)
            EXPECT_FALSE(session.HasPrivilege(right, "查询")) << right;
        const std::shared_ptr<model::TAppUser> manager = session.Rights->GetActiveCloneAppUser(3);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->AppUserCode, "8001");
        for (const char *right : kCashierRights)
            EXPECT_TRUE(session.Rights->AppUserHasPrivilege(*manager, right, "查询")) << right;
        for (const char *right : kManagerRights)
            EXPECT_TRUE(session.Rights->AppUserHasPrivilege(*manager, right, "查询")) << right;
        EXPECT_GT(manager->AppUserMaxHandDiscount, 0.0);
        EXPECT_LT(manager->AppUserMaxHandDiscount, 1.0);
        const auto cashier = session.ActiveUser();
        ASSERT_NE(cashier, nullptr);
        EXPECT_GT(cashier->AppUserMaxHandDiscount, manager->AppUserMaxHandDiscount);
        EXPECT_LT(cashier->AppUserMaxHandDiscount, 1.0);

        // the tenders of the payment window
        const auto tenders = params::GetPosPaymentTypeParams();
        ASSERT_NE(tenders, nullptr);
        for (const char *tender : {"现金", "银联卡", "储值卡", "微信支付", "支付宝", "代金券", "积分消费"})
            EXPECT_TRUE(params::IsPaymentTypeUsable(*tenders, tender, 1)) << tender;
        // the members' points of a sale: both levels earn by the tenant's point rule, and the
        // member centre turns 100 points into a yuan at the payment ("积分消费")
        EXPECT_TRUE(params::HasVipPointRule(3));
        EXPECT_TRUE(params::HasVipPointRule(4));
        const auto pointRule = params::GetPointDepositRule();
        ASSERT_NE(pointRule, nullptr);
        EXPECT_EQ(pointRule->PointValue, 100);
        EXPECT_DOUBLE_EQ(pointRule->MoneyValue, 1.0);

        // a coupon of the demo's coupon centre scanned after an item: its line takes 2.00 off
        Type(demo.Sale, kBarcode);
        Type(demo.Sale, "9000000000000202");
        const model::TPosOrder *order = demo.Sale.PeekCurrentOrder();
        ASSERT_NE(order, nullptr) << demo.Sale.View().TipHtml;
        ASSERT_EQ(order->PeekPosOrderDetailArray()->Count(), 2) << demo.Sale.View().TipHtml;
        EXPECT_EQ(demo.Sale.View().Summary.Payable, "3.20");
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// A bank card sale on the simulated terminal through the payment window (PgUp, the amount, F8)
// and a sale paid by a WeChat code through the aggregated payment: both are stored with their
// tender, and the receipt file holds both receipts one after the other.
TEST_F(DemoTourTest, ABankCardSaleOnTheSimulatedTerminalAndAWeChatCodeSaleLandInTheReceiptFile)
{
    simulatedDevices = true;
    fakecenter::TenantState &tenant = server.Tenant("1001");
    std::vector<std::string> sold;
    RunDemoTill(false, [&](TDemoTill &demo) {
        ASSERT_TRUE(KeepPaidOrderNumbers(demo, sold));

        Type(demo.Sale, kBarcode);
        bool card = false, settled = false;
        std::set<std::string> declined;
        QTimer cashier;
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            const auto post = [](QWidget *to, Qt::Key key) {
                QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            };
            if (auto *screen = dynamic_cast<checkout::TFrmTouchPayment *>(modal)) {
                if (!declined.empty()) {
                    post(screen, Qt::Key_F12); // a window the road does not know: leave, and fail
                } else if (!card) {
                    card = true;
                    post(screen, Qt::Key_PageUp);
                } else if (!settled && screen->Grid()->item(0, 1)
                           && screen->Grid()->item(0, 1)->text() == QString::fromUtf8("银联卡")) {
                    settled = true;
                    post(screen, Qt::Key_F8);
                }
            } else if (modal->objectName() == QStringLiteral("BankCardInputDlg")) {
                post(modal, Qt::Key_Return);
            } else {
                declined.insert(modal->objectName().toStdString() + "/" + typeid(*modal).name());
                post(modal, Qt::Key_Escape);
            }
        });
        cashier.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actPayment"));
        cashier.stop();
        EXPECT_TRUE(settled) << "the bank card was not taken";
        EXPECT_TRUE(declined.empty()) << *declined.begin();
        ASSERT_EQ(sold.size(), 1u) << demo.Sale.View().TipHtml;

        const std::size_t before = tenant.Ledger("allpay").Count("payment");
        checkouttest::OnlineKeyCashier online(kWeChatCode);
        Type(demo.Sale, "6900000000021");
        EXPECT_TRUE(demo.Frame.Actions().Run("actPayment"));
        EXPECT_TRUE(WaitFor([&] { return tenant.Ledger("allpay").Count("payment") == before + 1; }));
        online.Stop();
        ASSERT_EQ(sold.size(), 2u) << demo.Sale.View().TipHtml;

        const std::pair<std::size_t, const char *> tenders[] = {{0, "银联卡"}, {1, "微信支付"}};
        for (const auto &[n, tender] : tenders) {
            const auto stored = localdb::GetPOSOrderService(false)->Read(sold[n]);
            ASSERT_NE(stored, nullptr) << sold[n];
            EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
            ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
            EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentPayBy, tender);
        }
        // both receipts, the first before the second
        EXPECT_TRUE(WaitFor([&] {
            const std::string receipts = core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient);
            const auto first = receipts.find(sold[0]);
            return first != std::string::npos && receipts.find(sold[1], first) != std::string::npos;
        })) << core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient);
        EXPECT_TRUE(Contains(Read(home / "Logs" / "FrontTill.log"), "银行卡操作成功"));
        EXPECT_FALSE(Read(home / "pole-display.txt").empty()) << "the pole display writes its file";
        // a cash sale kicks the drawer: its ESC p command goes through the receipt printer's port
        Type(demo.Sale, kBarcode);
        {
            bool seen = false;
            QTimer cash;
            AnswerCashWindow(cash, seen, Qt::Key_Return, nullptr);
            EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
            EXPECT_TRUE(seen);
        }
        EXPECT_TRUE(WaitFor([&] { return Contains(Read(home / "receipts.prn"), "\x1b\x70\x30\x10\x3c"); }));
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The demo member found by phone in the member dialog: the member and the members' price reach
// the order; the member's card is in the centre's card ledger with its money; the online orders
// can be taken over and the pick-up order ticked; the new-order count waits for the reminder.
TEST_F(DemoTourTest, TheDemoMemberHisCardAndTheOnlineOrdersAreThere)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(tenant, 5001), 200.0);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(tenant, 5002), 35.5);
    int pickups = 0;
    for (const nlohmann::json &order : tenant.DataSet("omsOrders")) {
        EXPECT_TRUE(order.value("deliverable", false)) << order.dump();
        const std::string number = order.value("display_order_id", "");
        EXPECT_TRUE(number.find("me") != std::string::npos || number.find("we") != std::string::npos) << number;
        pickups += order.value("shipping_type", 0) == 2 && order.value("status", 0) == 18;
    }
    EXPECT_EQ(pickups, 1);
    EXPECT_EQ(tenant.OrderCountResult().value("newOrderCount", 0), 1);

    RunDemoTill(false, [&](TDemoTill &demo) {
        Type(demo.Sale, "6900000000137");
        EnterMemberByPhone(demo, "13900000001");
        const model::TPosOrder *order = demo.Sale.PeekCurrentOrder();
        ASSERT_NE(order, nullptr) << demo.Sale.View().TipHtml;
        EXPECT_EQ(order->CustomerId, "5001");
        ASSERT_EQ(order->PeekPosOrderDetailArray()->Count(), 1);
        EXPECT_NEAR(order->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailPrice, 45.00, 0.001);
        EXPECT_TRUE(Contains(demo.Sale.View().CardLabel, "银卡")) << demo.Sale.View().CardLabel;
        EXPECT_TRUE(Contains(demo.Sale.View().TipHtml, "储值会员卡")) << demo.Sale.View().TipHtml;
        // the card service answers the points each card holds (the card replacement's
        // success names them)
        EXPECT_DOUBLE_EQ(params::ReadCardPoint(5002, 1), 120);
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

//! What the cashier met paying by a card in the payment window.
struct TCardPayment
{
    bool Typed = false;
    bool Debited = false;
    //! The card-number button stands apart from the phone's.
    bool Separate = false;
    std::set<std::string> Declined;
    //! The orders the payment window stored.
    std::vector<std::string> Sold;
};

//! The cashier pays the order by a card: "储值卡" (End) in the payment window, the code typed on
//! the card input's panel (`panel`; its first one when null), "确定" on the card's window, and F8
//! settles.
template <class Till>
TCardPayment PayByCard(Till &demo, const char *panel, const QString &code)
{
    TCardPayment met;
    auto &road = demo.Entries.Roads().TouchPayment;
    if (!road) {
        ADD_FAILURE() << "the program wires no payment window";
        return met;
    }
    const auto wired = road;
    road = [&met, wired](std::unique_ptr<model::TPosOrder> &order, const std::string &start) {
        const bool paid = wired(order, start);
        if (paid && order)
            met.Sold.push_back(order->OrderNo);
        return paid;
    };
    bool asked = false;
    QTimer cashier;
    cashier.setInterval(5);
    QObject::connect(&cashier, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        const auto post = [](QWidget *to, Qt::Key key) {
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        };
        if (dynamic_cast<checkout::TFrmTouchPayment *>(modal)) {
            // the card pays the whole amount: F8 settles
            post(modal, !asked ? Qt::Key_End : met.Debited ? Qt::Key_F8 : Qt::Key_Escape);
            asked = true;
        } else if (modal->objectName() == QStringLiteral("FrmCardUserInput") && !met.Typed) {
            met.Typed = true;
            auto *number = modal->findChild<QPushButton *>(QStringLiteral("pnlCardNo"));
            auto *phone = modal->findChild<QPushButton *>(QStringLiteral("pnlPhone"));
            met.Separate = number && phone && number->isVisible() && number->x() != phone->x();
            if (panel)
                if (auto *button = modal->findChild<QPushButton *>(QString::fromLatin1(panel)))
                    button->click();
            QWidget *edit = modal->findChild<QLineEdit *>();
            QTest::keyClicks(edit ? edit : modal, code);
            QTest::keyClick(edit ? edit : modal, Qt::Key_Return);
        } else if (modal->objectName() == QStringLiteral("ICCardInputDlg") && !met.Debited) {
            met.Debited = true;
            if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnOK")))
                ok->click();
        } else {
            met.Declined.insert(modal->objectName().toStdString() + "/" + typeid(*modal).name());
            post(modal, Qt::Key_Escape);
        }
    });
    cashier.start();
    EXPECT_TRUE(demo.Frame.Actions().Run("actPayment"));
    cashier.stop();
    road = wired;
    return met;
}

// A stored-value card sale on a till without a card reader: "储值卡" (End) in the payment
// window asks for the card, its number is typed on the card-number panel (its own button, not
// under another), the debit window takes the due amount and the centre's ledger books it.
TEST_F(DemoTourTest, AStoredValueCardSaleTakesTheTypedCardNumberAndTheCentreBooksIt)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    RunDemoTill(false, [&](TDemoTill &demo) {
        Type(demo.Sale, kBarcode);
        const TCardPayment met = PayByCard(demo, nullptr, QStringLiteral("8800000001"));
        EXPECT_TRUE(met.Typed && met.Debited) << "the card was not asked for and debited";
        EXPECT_TRUE(met.Separate) << "the card-number button is hidden under another";
        EXPECT_TRUE(met.Declined.empty()) << *met.Declined.begin();
        ASSERT_EQ(met.Sold.size(), 1u) << demo.Sale.View().TipHtml;
        const auto stored = localdb::GetPOSOrderService(false)->Read(met.Sold[0]);
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
        const model::TPayment &payment = *stored->GetPaymentArray()->GetItems(0);
        EXPECT_EQ(payment.PaymentPayBy, "储值卡");
        // the members' price: 5.20 at 95 %
        EXPECT_NEAR(payment.PaymentMoney, 4.94, 0.001);
        EXPECT_NEAR(fakecenter::cards::Balance(tenant, 5001), 200.0 - 4.94, 0.001);
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The partner chain's stored card (Zinnow) of the demo tenant: "储值卡" (End), the chain member's
// code typed on the pay-code panel, the chain's card window takes the due amount; the chain's
// service (the demo centre, the till's setting) is paid after the commit under the sale's number,
// and a reply lost on the way is read back in the chain's pay log: paid once, the tender stored
// paid, the receipt showing the card's balance after it.
TEST_F(DemoTourTest, AZinnowCardPaysAtTheChainOnceUnderTheSalesNumberWhenItsReplyIsLost)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    server.PlanFault("commonPay", lost);
    RunDemoTill(false, [&](TDemoTill &demo) {
        Type(demo.Sale, kBarcode);
        const TCardPayment met = PayByCard(demo, "pnlBCode", QStringLiteral("960000000001"));
        EXPECT_TRUE(met.Typed && met.Debited) << "the chain's card was not asked for and debited";
        EXPECT_TRUE(met.Declined.empty()) << *met.Declined.begin();
        ASSERT_EQ(met.Sold.size(), 1u) << demo.Sale.View().TipHtml;
        const auto stored = localdb::GetPOSOrderService(false)->Read(met.Sold[0]);
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
        const model::TPayment &payment = *stored->GetPaymentArray()->GetItems(0);
        EXPECT_EQ(payment.PaymentPayBy, "Zinnow储值卡");
        EXPECT_NEAR(payment.PaymentMoney, 5.20, 0.001);
        EXPECT_NEAR(payment.PaymentBalance, 0, 0.001) << "the tender is stored paid";
        const auto payments = tenant.Ledger("qzqz").EntriesOf("payment");
        ASSERT_EQ(payments.size(), 1u) << "paid once";
        EXPECT_EQ(payments[0].Key, met.Sold[0]) << "under the sale's number";
        EXPECT_EQ(payments[0].Fen, 520);
        EXPECT_NEAR(tenant.DataSet("qzqzCards").at(0).at("balance").get<double>(), 94.80, 0.001);
        // the receipt shows the card's balance after the payment, as the chain's pay log told it
        EXPECT_TRUE(WaitFor([&] {
            return Contains(core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient), met.Sold[0]);
        }));
        const std::string receipt = core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient);
        EXPECT_TRUE(Contains(receipt, "卡内余额:94.80")) << receipt;
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The times cards: 张晓明's water card scanned into the input box opens its goods; two bottles
// taken use two exchanges at the centre and settle as a sale of the shift. The same member buys
// a second card of the type for cash on "次卡购买" (Ctrl+7), and the centre books it.
TEST_F(DemoTourTest, TheMembersTimesCardTakesTwoBottlesAndASecondCardIsBoughtForCash)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    ASSERT_EQ(fakecenter::exchange_cards::Card(tenant, "XC-DEMO-1").value("balanceTime", 0), 8);
    RunDemoTill(false, [&](TDemoTill &demo) {
        bool chosen = false;
        std::set<std::string> others;
        QTimer cashier;
        AtWindow<cards::TFrmTouchExchangeConsume>(cashier, others, [&](cards::TFrmTouchExchangeConsume *screen) {
            if (chosen) {
                screen->reject();
                return;
            }
            chosen = true;
            auto *grid = screen->findChild<QTableWidget *>(QStringLiteral("asgPosItem"));
            ASSERT_NE(grid, nullptr);
            ASSERT_EQ(grid->rowCount(), 3) << "the card's three waters";
            EXPECT_EQ(grid->item(1, 1)->text(), QString::fromUtf8("矿泉水550ml"));
            EXPECT_LE(grid->columnViewportPosition(5) + grid->columnWidth(5), grid->viewport()->width())
                << "the quantity to tap is out of view";
            for (int row = 0; row < grid->rowCount(); ++row) {
                const QTableWidgetItem *barcode = grid->item(row, 3);
                ASSERT_NE(barcode, nullptr);
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(barcode->text()) + 6, grid->columnWidth(3))
                    << "the barcode is cut: " << barcode->text().toStdString();
            }
            demo.Prompt.Expect(testsupport::PromptKind::InputNumber, "数量").Answer(2);
            emit grid->cellClicked(1, 5);
            demo.Prompt.ExpectConfirm("次卡[饮用水十次卡]确定兑换2次吗").Answer(true);
            demo.Prompt.ExpectMessage("兑换成功");
            screen->Ok();
        });
        Type(demo.Sale, "550000000000001");
        cashier.stop();
        EXPECT_TRUE(chosen) << "the card's code opened no goods";
        EXPECT_TRUE(others.empty()) << *others.begin();
        EXPECT_TRUE(demo.Prompt.AllAnswered());
        EXPECT_EQ(fakecenter::exchange_cards::Card(tenant, "XC-DEMO-1").value("balanceTime", 0), 6);
        const auto used = tenant.Ledger(fakecenter::exchange_cards::kExchangeLedger).EntriesOf("consume");
        ASSERT_EQ(used.size(), 1u);
        const auto order = localdb::GetPOSOrderService(false)->Read(used[0].Key);
        ASSERT_NE(order, nullptr) << "the exchange is a sale of the till";
        EXPECT_TRUE(model::StateContains(*order->GetOrderState(), model::PosOrderStateCompleted()));
        ASSERT_EQ(order->GetPaymentArray()->Count(), 1);
        EXPECT_EQ(order->GetPaymentArray()->GetItems(0)->PaymentPayBy, "次卡兑换");
        services::upload::RegisteredUploadJobs()->WaitIdle();
        std::size_t sent = 0;
        for (const auto &call : server.JournalOf("PosOrderRPC.uploadPosOrder"))
            sent += call.Params[0]["posOrder"].value("orderNo", std::string()) == used[0].Key ? 1 : 0;
        EXPECT_EQ(sent, 1u) << "the exchange's order goes up once";

        // the purchase, for the member on the order
        EnterMemberByPhone(demo, "13900000001");
        bool sold = false;
        std::set<std::string> declined;
        QTimer seller;
        AtWindow<cards::TFrmVipExchangeCard>(seller, declined, [&](cards::TFrmVipExchangeCard *screen) {
            if (sold) {
                screen->reject(); // a sale that did not close the screen: leave, and fail below
                return;
            }
            sold = true;
            EXPECT_EQ(screen->Field("edtPhone")->text(), QString("13900000001"));
            EXPECT_EQ(screen->Field("edtAmount")->text(), QString("1")) << "the card the member holds";
            ASSERT_EQ(screen->Types()->itemText(0), QString::fromUtf8("饮用水十次卡"));
            screen->Types()->setCurrentIndex(0);
            const int cash = screen->Tenders()->findText(QString::fromUtf8("现金"));
            ASSERT_GE(cash, 0);
            screen->Tenders()->setCurrentIndex(cash);
            demo.Prompt.ExpectMessage("次卡类型[饮用水十次卡]购买成功！");
            screen->Deliver();
        });
        EXPECT_TRUE(demo.Frame.Actions().Run("actBuyExchangeCard"));
        seller.stop();
        EXPECT_TRUE(sold) << "次卡购买 opened no sale";
        EXPECT_TRUE(declined.empty()) << *declined.begin();
        EXPECT_EQ(tenant.Ledger(fakecenter::exchange_cards::kExchangeLedger).Count("purchase"), 1u);
        EXPECT_TRUE(demo.Prompt.AllAnswered());
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The pick-up order by its five-digit print code: refused on the tab the screen opens on
// (待发货), where only a whole order number is taken, and found on "待自提"; "取货结算" (F2)
// writes it off and its receipt totals the order's goods.
TEST_F(DemoTourTest, ThePickUpOrdersPrintCodeFindsItOnThePickUpTabAndItsReceiptTotalsIt)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        bool searched = false;
        std::string found;
        std::set<std::string> others;
        QTimer cashier;
        AtWindow<sale::TFrmOMSOnlineOrder>(cashier, others, [&](sale::TFrmOMSOnlineOrder *screen) {
            if (searched) {
                screen->done(QDialog::Rejected); // still open after leaving: fail below
                return;
            }
            searched = true;
            // on tab 全部 the whole order number finds the order
            screen->Input()->setText(QStringLiteral("me100001"));
            screen->Find();
            std::string whole;
            for (int r = 0; r < screen->OrderList()->rowCount(); ++r)
                if (QTableWidgetItem *number = screen->OrderList()->item(r, 1))
                    whole += number->text().toStdString() + ";";
            EXPECT_TRUE(Contains(whole, "me100001")) << whole;
            demo.Prompt.Expect(testsupport::PromptKind::SystemBox, "请输入完整的取货订单号！");
            screen->Input()->setText(QStringLiteral("12345"));
            screen->Find();
            screen->ClickTab(2);
            screen->Input()->setText(QStringLiteral("12345"));
            screen->Find();
            for (int r = 0; r < screen->OrderList()->rowCount(); ++r)
                if (QTableWidgetItem *number = screen->OrderList()->item(r, 1))
                    found += number->text().toStdString() + ";";
            demo.Prompt.ExpectMessage("订单核销成功！");
            QKeyEvent settle(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
            QApplication::sendEvent(screen, &settle);
        });
        EXPECT_TRUE(demo.Frame.Actions().Run("actOnlineOrder"));
        cashier.stop();
        EXPECT_TRUE(searched) << "在线订单 opened no screen";
        EXPECT_TRUE(others.empty()) << *others.begin();
        EXPECT_TRUE(demo.Prompt.AllAnswered());
        EXPECT_TRUE(Contains(found, "me100001")) << found;
        // two 原味薯片 at 5.20
        EXPECT_TRUE(WaitFor([&] {
            return Contains(core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient), "合计:10.40");
        })) << core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient);
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// Price tags from a source document: "价签打印" lists no items, "选择单据" → "调价单" → "查询"
// finds the demo's price adjustment, its three items come over, "打印" offers the branch's two
// formats and the tags go to a PDF file of the folder (the demo till has no tag printer).
TEST_F(DemoTourTest, PriceTagsOfTheDemosAdjustmentGoToAPdfFile)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        enum class Step { List, Orders, Print, Printing, Done } step = Step::List;
        int lines = -1, waited = 0;
        std::vector<std::string> formats;
        std::string left;
        QTimer cashier;
        cashier.setInterval(5);
        // a click that opens a window is queued: the window's own loop runs this timer again
        const auto click = [](QWidget *in, const char *text) {
            for (QPushButton *b : in->findChildren<QPushButton *>())
                if (b->text() == QString::fromUtf8(text)) {
                    QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
                    return;
                }
            ADD_FAILURE() << "no button " << text;
        };
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto *list = dynamic_cast<sale::TPriceTagListDialog *>(modal)) {
                if (step == Step::List) {
                    step = Step::Orders;
                    click(list, "选择单据");
                } else if (step == Step::Print) {
                    step = Step::Printing;
                    lines = 0;
                    for (int r = 0; r < list->Grid()->rowCount(); ++r)
                        for (int c = 0; c < list->Grid()->columnCount(); ++c)
                            if (QTableWidgetItem *cell = list->Grid()->item(r, c))
                                lines += cell->text() == QString::fromUtf8("原味薯片")
                                         || cell->text() == QString::fromUtf8("番茄味薯片")
                                         || cell->text() == QString::fromUtf8("黄瓜味薯片");
                    demo.Prompt.Expect(testsupport::PromptKind::Message);
                    click(list, "打印");
                } else if (step == Step::Printing && ++waited < 50) {
                    return; // the queued click may not have run yet
                } else {
                    list->reject();
                }
            } else if (auto *orders = dynamic_cast<sale::TPriceTagOrderDialog *>(modal)) {
                for (QRadioButton *kind : orders->findChildren<QRadioButton *>())
                    if (kind->text() == QString::fromUtf8("调价单"))
                        kind->click();
                for (QPushButton *query : orders->findChildren<QPushButton *>())
                    if (query->text() == QString::fromUtf8("查询"))
                        query->click();
                auto *grid = orders->findChild<QTableWidget *>(QStringLiteral("asgOrder"));
                if (grid && grid->item(0, 1) && grid->item(0, 1)->text() == QStringLiteral("TJ0001"))
                    emit grid->cellClicked(0, 1);
                step = Step::Print;
                orders->Confirm();
                if (orders->isVisible())
                    orders->reject();
            } else if (auto *choice = dynamic_cast<reports::TFrmChoosePriceTag *>(modal)) {
                formats = choice->Model().Names();
                step = Step::Done;
                choice->Choose();
            } else {
                left = typeid(*modal).name();
                QCoreApplication::postEvent(modal, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
        });
        cashier.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actPriceTag"));
        cashier.stop();
        EXPECT_TRUE(left.empty()) << left;
        EXPECT_EQ(lines, 3) << "the adjustment's three items";
        EXPECT_EQ(formats, (std::vector<std::string>{"[门店]门店标准价签", "[门店]门店促销价签"}));
        EXPECT_TRUE(demo.Prompt.AllAnswered());
        const auto said = demo.Prompt.Texts(testsupport::PromptKind::Message);
        EXPECT_TRUE(!said.empty() && Contains(said.back(), "价签已输出到文件：")) << (said.empty() ? "" : said.back());
        std::size_t files = 0;
        std::error_code error;
        for (const auto &file : std::filesystem::directory_iterator(home / "PriceTags", error))
            files += file.path().extension() == ".pdf" && std::filesystem::file_size(file.path()) > 0;
        EXPECT_EQ(files, 1u);
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// "库存查询": an item's barcode typed and queried, its line clicked: the stock of the demo's
// storehouse.
TEST_F(DemoTourTest, TheStockQueryAnswersTheItemsStock)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        std::string stock;
        bool asked = false;
        std::set<std::string> others;
        QTimer cashier;
        AtWindow<sale::TStockQueryDialog>(cashier, others, [&](sale::TStockQueryDialog *screen) {
            if (!asked) {
                asked = true;
                // by barcode, and by the name's search code (its pinyin initials)
                for (const char *text : {kBarcode, "ywsp"}) {
                    screen->SearchBox()->setText(QString::fromLatin1(text));
                    screen->Query();
                    const QTableWidgetItem *name = screen->Grid()->item(0, 2);
                    if (screen->Grid()->rowCount() != 1 || !name)
                        continue;
                    screen->ClickLine(0);
                    stock += name->text().toStdString() + " " + screen->StockBox()->text().toStdString() + ";";
                }
            }
            screen->reject();
        });
        EXPECT_TRUE(demo.Frame.Actions().Run("actFindInventory"));
        cashier.stop();
        EXPECT_TRUE(asked) << "库存查询 opened no screen";
        EXPECT_TRUE(others.empty()) << *others.begin();
        // 原味薯片 holds 12 in the storehouse
        EXPECT_EQ(stock, "原味薯片 12.00;原味薯片 12.00;");
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// Tile 6 "留言": the store manager's three messages in the cashier's inbox, unread.
TEST_F(DemoTourTest, TheMessageCentreHoldsTheManagersMessages)
{
    std::vector<std::string> subjects;
    bool unread = true;
    beforeSale = [&](shell::TShellStartupSteps &) {
        // the main timers find the centre first: the message centre is an online road
        ASSERT_TRUE(WaitFor([] { return shell::AppContext() && shell::AppContext()->IsOnline.load(); }));
        shell::TMainWindowModel &main = MainWindow()->Model();
        main.PressKey("6");
        auto *centre = dynamic_cast<shell::messages::TMessageCentreModel *>(main.HostedFrame());
        ASSERT_NE(centre, nullptr) << "tile 6 opened no message centre";
        for (const shell::messages::TFolderRow &row : centre->Folder(shell::messages::TCentrePage::Inbox).Rows()) {
            subjects.push_back(row.Subject);
            unread = unread && !row.Read;
        }
        centre->Exit();
    };
    RunDemoTill(false, [&](TDemoTill &) {});
    ASSERT_EQ(subjects.size(), 3u);
    for (const char *subject : {"本周促销安排", "交班提醒", "次卡上新"})
        EXPECT_TRUE(std::any_of(subjects.begin(), subjects.end(),
                                [subject](const std::string &shown) { return Contains(shown, subject); }))
            << subject;
    EXPECT_TRUE(unread);
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// Tile 5 "设置", "系统设置检测": the demo tenant's proxy answers its server set (signed with the
// tenant's key the run command gives the till), and every server of the till's files is the one
// the set names.
TEST_F(DemoTourTest, TheSelfCheckOfTheSettingsFindsTheTenantsServerSet)
{
    GrantResource(server.Tenant("1001"), 1, 99, "前台系统设置");
    std::string shown;
    RunDemoTill(false, [&](TDemoTill &) {
        enum class Step { Settings, Desk, Checked, Done } step = Step::Settings;
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *setup = dynamic_cast<settings::TTouchSetupDialog *>(modal)) {
                if (step == Step::Desk)
                    return; // the click is on its way
                // queued: the self-check's own loop runs after this tick has returned
                if (step == Step::Settings)
                    QMetaObject::invokeMethod(setup->Control("btnServiceDesk"), "click", Qt::QueuedConnection);
                else
                    QApplication::postEvent(setup, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                step = step == Step::Settings ? Step::Desk : Step::Done;
            } else if (auto *desk = dynamic_cast<settings::selfcheck::TServiceDeskDialog *>(modal)) {
                if (step != Step::Desk)
                    return; // F12 is on its way
                step = Step::Checked;
                QTest::keyClick(desk, Qt::Key_F2);
                shown = ui::S(desk->Tips()->toPlainText());
                Screenshot(*desk, "service-desk");
                QApplication::postEvent(desk, new QKeyEvent(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier));
            }
        });
        driver.start();
        shell::RunFeatureEntry(shell::feature::kSettings);
        driver.stop();
        EXPECT_EQ(step, Step::Done);
    });
    EXPECT_EQ(shown,
              "归属服务器名称：演示中心\n\n【通过】校验服务器地址\n\n【通过】校验服务器支付端口\n\n"
              "【通过】校验同步服务器\n\n【通过】校验会员卡服务器\n\n【通过】自动更新路径\n");
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// "退货" (a) on a line: the cashier lacks the right and the manager authorises it; the demo asks
// for a return reason, offers the enabled ones only, and the chosen one is the line's memo.
TEST_F(DemoTourTest, AReturnedLineIsAuthorisedAndTakesItsReason)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        Type(demo.Sale, kBarcode);
        bool authorised = false;
        std::vector<std::string> offered;
        std::set<std::string> declined;
        QTimer cashier;
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (modal->objectName() == QStringLiteral("FrmTempAuthorize")) {
                if (authorised)
                    return;
                for (QPushButton *button : modal->findChildren<QPushButton *>())
                    if (button->text() == QString::fromUtf8("店长")) {
                        authorised = true;
                        button->click();
                        auto *password = modal->findChild<QLineEdit *>(QStringLiteral("edtPassword"));
                        QTest::keyClicks(password, "8888");
                        QCoreApplication::postEvent(password,
                                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                    }
            } else if (auto *reason = dynamic_cast<ui::TFrmReasonDialog *>(modal)) {
                for (int i = 0; i < reason->Combo()->count(); ++i)
                    offered.push_back(reason->Combo()->itemText(i).toStdString());
                reason->Combo()->setCurrentIndex(0);
                reason->PressOk();
            } else {
                declined.insert(typeid(*modal).name());
                QCoreApplication::postEvent(modal, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
        });
        cashier.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actReturnOrderDetail"));
        cashier.stop();
        EXPECT_TRUE(authorised) << "the manager was never asked";
        EXPECT_TRUE(declined.empty()) << *declined.begin();
        EXPECT_EQ(offered, (std::vector<std::string>{"质量问题", "顾客不想要了", "价格有误"}));
        const model::TPosOrder *order = demo.Sale.PeekCurrentOrder();
        ASSERT_NE(order, nullptr);
        ASSERT_EQ(order->PeekPosOrderDetailArray()->Count(), 1);
        const model::TPosOrderDetail &line = *order->PeekPosOrderDetailArray()->GetItems(0);
        EXPECT_TRUE(model::StateContains(*line.PeekOrderDetailState(), model::PosOrderDetailStateReturn()))
            << demo.Sale.View().TipHtml;
        EXPECT_EQ(line.OrderDetailMemo, "质量问题");
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// The goods of "积分兑换" are downloaded with their points, and "兑奖" (Ctrl+8) shows the store's
// prize activity as a tile.
TEST_F(DemoTourTest, ThePointGoodsAndThePrizeActivityAreThere)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        const auto goods = params::GetPointExchanges();
        ASSERT_NE(goods, nullptr);
        ASSERT_EQ(goods->Count(), 2);
        EXPECT_EQ(goods->GetItems(0)->GoodsName, "纯净水550ml");
        EXPECT_DOUBLE_EQ(goods->GetItems(0)->GoodsPoint, 100);

        std::size_t tiles = 0;
        bool shown = false;
        std::set<std::string> others;
        QTimer cashier;
        AtWindow<cards::TFrmPosExchangeActivity>(cashier, others, [&](cards::TFrmPosExchangeActivity *screen) {
            if (!shown)
                for (int r = 0; r < screen->TileGrid()->rowCount(); ++r)
                    for (int c = 0; c < screen->TileGrid()->columnCount(); ++c)
                        tiles += screen->TileGrid()->cellWidget(r, c) != nullptr
                                 || (screen->TileGrid()->item(r, c) && !screen->TileGrid()->item(r, c)->text().isEmpty());
            shown = true;
            screen->reject();
        });
        EXPECT_TRUE(demo.Frame.Actions().Run("actPosExchange"));
        cashier.stop();
        EXPECT_TRUE(shown) << "兑奖 opened no screen";
        EXPECT_TRUE(others.empty()) << *others.begin();
        EXPECT_EQ(tiles, 1u);
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// The kit 零食大礼包 sells as one line at its own price, carrying its three components.
TEST_F(DemoTourTest, TheKitSellsAsOneLineWithItsComponents)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        Type(demo.Sale, "6900000003015");
        const model::TPosOrder *order = demo.Sale.PeekCurrentOrder();
        ASSERT_NE(order, nullptr) << demo.Sale.View().TipHtml;
        ASSERT_EQ(order->PeekPosOrderDetailArray()->Count(), 1);
        const model::TPosOrderDetail &line = *order->PeekPosOrderDetailArray()->GetItems(0);
        EXPECT_EQ(line.OrderDetailItem, "零食大礼包");
        EXPECT_NEAR(line.OrderDetailPrice, 29.90, 0.001);
        const auto kit = params::FindPosItemByNum(line.ItemNum);
        ASSERT_NE(kit, nullptr);
        const model::TPosItemKitArray *parts = kit->PeekPOSItemKitList();
        ASSERT_NE(parts, nullptr);
        std::vector<std::pair<int, double>> held;
        for (int i = 0; i < parts->Count(); ++i)
            held.emplace_back(parts->GetItems(i)->KitItemNum, parts->GetItems(i)->PosItemKitAmount);
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, (std::vector<std::pair<int, double>>{{1, 2}, {2, 1}, {3, 1}}));
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// The idle lock: the demo folder's settings lock the till after its idle minutes; the lock screen
// lists the demo's new items and today's special prices, and only the logged-in cashier's
// password opens it again.
TEST_F(DemoTourTest, TheIdleTillLocksWithTheNewItemsAndSpecialPricesAndTheCashiersPasswordOpensIt)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        const auto settings = config::GetRetailPosConfig();
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->PosOption.EnableScreenSaver);
        EXPECT_GT(settings->PosOption.IdleMinute, 0);
        shell::TMainTimers *timers = demo.Window.Timers();
        ASSERT_NE(timers, nullptr);
        EXPECT_TRUE(timers->IdleRunning());
        EXPECT_EQ(timers->IdleInterval(), std::chrono::minutes(settings->PosOption.IdleMinute));

        // what the countdown's end opens
        std::string reminders, user;
        QTimer cashier;
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            auto *lock = dynamic_cast<shell::lock::TFrmLockScreen *>(QApplication::activeModalWidget());
            if (!lock || !lock->isVisible())
                return;
            reminders = lock->ReminderLabel()->text().toStdString();
            user = lock->UserLabel()->text().toStdString();
            QTest::mouseClick(lock->UnlockLink(), Qt::LeftButton);
        });
        prompt.Expect(testsupport::PromptKind::InputPassword, "请输入密码").Answer("0000");
        prompt.ExpectMessage("密码不正确！");
        prompt.Expect(testsupport::PromptKind::InputPassword, "请输入密码").Answer("1234");
        cashier.start();
        EXPECT_EQ(shell::RunFeatureEntry(shell::feature::kLockScreen), 1);
        cashier.stop();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(user, "锁屏帐号：1001");
        for (const char *line : {"新品提醒  00115|白桃味气泡水", "特价促销  00010|腰果"})
            EXPECT_TRUE(Contains(reminders, line)) << line << " in\n" << reminders;
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// The second screen's pictures: the login's download fetches the demo centre's three pictures
// into "photo" and stores their records; the customer screen's carousel takes all three, each
// to be shown today.
TEST_F(DemoTourTest, TheSecondScreensPicturesAreDownloadedAndTheCarouselTakesThem)
{
    RunDemoTill(false, [&](TDemoTill &) {
        const std::filesystem::path photo = home.Path() / "photo";
        const std::filesystem::path served = std::filesystem::path(testsupport::InSource(FAKECENTER_DEMO_DIR)) / "pictures";
        const std::vector<std::string> names = {"AD001.png", "AD002.png", "AD003.png"};
        for (const std::string &name : names) {
            const std::string fetched = Read(photo / name);
            EXPECT_FALSE(fetched.empty()) << name;
            EXPECT_TRUE(fetched == Read(served / name)) << name << " is not the centre's picture";
        }
        devices::second_screen::TQtStillDecoder decoder;
        const devices::second_screen::TCarouselImages carousel = devices::second_screen::LoadCarouselImages(
            photo, decoder, [](const std::string &book, int rows) {
                return localdb::TLocalSystemImageService().FindRecent(book, rows);
            });
        ASSERT_EQ(carousel.Files.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(carousel.Files[i].filename().string(), names[i]);
            EXPECT_NE(carousel.Pictures[i], nullptr) << names[i];
        }
        ASSERT_EQ(carousel.Records->Count(), 3);
        const core::TDateTime now = core::Now();
        EXPECT_TRUE(devices::second_screen::HasActiveImage(*carousel.Records, now));
        for (int i = 0; i < carousel.Records->Count(); ++i)
            EXPECT_TRUE(devices::second_screen::CanShowThisTurn(*carousel.Records->GetItems(i), now))
                << carousel.Records->GetItems(i)->SystemImageId;
    });
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// The demo's nut box, an item stocked by lot that the store assembles (组合拆分): the cashier
// keys its lot and production date by hand, a line's lot and date in the grid, the memo through
// its "..."; the order goes up to the tenant server carrying them, and is audited.
TEST_F(DemoTourTest, TheNutBoxIsAssembledWithItsLotAndDateTypedByHandAndTheCentreKeepsThem)
{
    // the store's cashier makes the orders (the demo gives the right to its manager)
    GrantResource(server.Tenant("1001"), 1, 901, "组合拆分");
    RunDemoTill(false, [&](TDemoTill &demo) {
        std::set<std::string> others;
        bool filled = false;
        // the item chooser opens inside the order's tap, while the order's timer is still at
        // work: a timer of its own takes its 确定
        QTimer chooser;
        AtEveryModal(chooser, [](QWidget *modal) {
            if (dynamic_cast<sale::TAssembleSplitDialog *>(modal))
                return;
            for (QPushButton *button : modal->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("确定(F2)")) {
                    button->click();
                    return;
                }
        });
        QTimer cashier;
        AtEveryModal(cashier, [&](QWidget *modal) {
            if (auto *order = dynamic_cast<sale::TAssembleSplitDialog *>(modal)) {
                if (filled)
                    return;
                filled = true;
                prompt.Expect(testsupport::PromptKind::InputText, "请输入商品名称、速记码、代码进行“模糊查找”：")
                    .Answer("jglh");
                prompt.ExpectConfirm(
                          "商品项目[坚果礼盒]为手工指定批次项目，选是将选择原有批号，选否请手工输入批号和生产日期！")
                    .Answer(false);
                // the item chooser comes up inside this tap: its 确定 is taken on the next tick
                QTest::mouseClick(order->ItemEdit(), Qt::LeftButton);
                EXPECT_EQ(order->ItemEdit()->text(), QStringLiteral("坚果礼盒"));
                QTest::keyClicks(order->LotEdit(), "JG20261228");
                order->ProduceEdit()->setDate(QDate(2026, 12, 28));
                prompt.Expect(testsupport::PromptKind::InputText, "请输入备注说明：").Answer("演示组合");
                order->findChild<QToolButton *>(QStringLiteral("btnString"))->click();
                QTableWidget &grid = *order->Grid();
                int nuts = -1;
                for (int row = 0; row < grid.rowCount(); ++row)
                    if (grid.item(row, 2) && grid.item(row, 2)->text().startsWith(QStringLiteral("开心果")))
                        nuts = row;
                EXPECT_GE(nuts, 0) << "no line of 开心果";
                if (nuts >= 0) {
                    grid.setCurrentCell(nuts, sale::TAssembleSplitModel::kColLot);
                    grid.editItem(grid.item(nuts, sale::TAssembleSplitModel::kColLot));
                    for (QLineEdit *lot : grid.viewport()->findChildren<QLineEdit *>())
                        if (lot->isVisible()) {
                            QTest::keyClicks(lot, "KX01");
                            QTest::keyClick(lot, Qt::Key_Return);
                        }
                    for (int i = 0; i < 3; ++i)
                        QCoreApplication::processEvents();
                }
                // Enter in the quantity: an assembly's header sums its lines
                QTest::keyClick(order->QuantityEdit(), Qt::Key_Return);
                EXPECT_EQ(order->QuantityEdit()->text(), QStringLiteral("3.000"));
                prompt.ExpectConfirm("是否现在审核？").Answer(true);
                order->PressOk();
                if (order->isVisible())
                    order->reject(); // refused: the failure is the test's, not a till left waiting
                return;
            }
            others.insert(typeid(*modal).name());
            PostKey(modal, Qt::Key_Escape);
        });
        EXPECT_TRUE(demo.Frame.Actions().Run("actAssembleSplit"));
        cashier.stop();
        chooser.stop();
        EXPECT_TRUE(filled) << "组合拆分 opened no order";
        EXPECT_TRUE(others.empty()) << *others.begin();
        EXPECT_TRUE(prompt.AllAnswered());
    });
    const auto saved = server.JournalOf("BizJsonRPC.saveOrUpdateAssembleSplitV2");
    ASSERT_EQ(saved.size(), 1u);
    const nlohmann::json &order = saved.front().Params.at(1);
    EXPECT_EQ(order["assembleSplitType"], "组合");
    EXPECT_EQ(order["itemNum"], 302);
    EXPECT_EQ(order["assembleSplitLotNumber"], "JG20261228");
    EXPECT_EQ(order["assembleSplitMemo"], "演示组合");
    const core::TDateTime produced = core::EncodeDate(2026, 12, 28);
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", core::UnixMillisToDateTime(
                                                       order["assembleSplitProducingDate"]["time"].get<long long>(), true)),
              core::FormatDateTime("yyyy-mm-dd", produced));
    std::set<std::string> lots;
    for (const nlohmann::json &line : order["assembleSplitDetails"]["list"])
        lots.insert(line.value("assembleSplitDetailLotNumber", std::string()));
    EXPECT_TRUE(lots.count("KX01")) << order.dump();
    EXPECT_EQ(server.JournalOf("BizJsonRPC.auditAssembleSplitV2").size(), 1u);
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// The demo's client on signed credit: chosen for the sale, the payment screen's 签单 opens the
// credit dialog with the client's limit and the centre's open signed total; when the centre's
// read of that total fails, the box says so before the dialog shows 0.00, and the sale is still
// signed for.
TEST_F(DemoTourTest, TheCreditClientSignsForASaleAndAFailedReadOfItsSignedTotalIsSaid)
{
    std::vector<std::string> sold;
    RunDemoTill(false, [&](TDemoTill &demo) {
        ASSERT_TRUE(KeepPaidOrderNumbers(demo, sold));
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(fails ? "the read fails" : "the read answers");
            // the client, from the client chooser of the "其他" panel
            bool chosen = false;
            {
                QTimer keys;
                std::set<std::string> others;
                AtWindow<sale::TPosClientChoiceDialog>(keys, others, [&](sale::TPosClientChoiceDialog *chooser) {
                    if (chosen)
                        return;
                    chosen = true;
                    chooser->SearchBox()->setText(QStringLiteral("K03"));
                    chooser->Search();
                    chooser->Choose(0);
                });
                EXPECT_TRUE(demo.Frame.Actions().Run("actSelectClient"));
                EXPECT_TRUE(others.empty()) << *others.begin();
            }
            ASSERT_TRUE(chosen);
            Type(demo.Sale, kBarcode);
            ASSERT_NE(demo.Sale.PeekCurrentOrder(), nullptr);
            ASSERT_EQ(demo.Sale.PeekCurrentOrder()->ClientFid, "C0003") << demo.Sale.View().TipHtml;
            if (fails) {
                server.PlanFault("BizJsonRPC.findUnClearData", {fakecenter::TenantFault::Kind::Http502});
                prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
            }
            std::string total, credit;
            bool signedFor = false, settled = false;
            std::set<std::string> declined;
            QTimer cashier;
            AtEveryModal(cashier, [&](QWidget *modal) {
                if (auto *screen = dynamic_cast<checkout::TFrmTouchPayment *>(modal)) {
                    const QTableWidgetItem *tender = screen->Grid()->item(0, 1);
                    if (!declined.empty())
                        PostKey(screen, Qt::Key_F12);
                    else if (!signedFor) {
                        signedFor = true;
                        PostKey(screen, Qt::Key_PageDown);
                    } else if (!settled && tender && tender->text() == QStringLiteral("签单")) {
                        settled = true;
                        PostKey(screen, Qt::Key_F8);
                    }
                } else if (auto *sign = dynamic_cast<checkout::TTouchSignInputDlg *>(modal)) {
                    if (total.empty()) {
                        total = sign->SignTotal()->text().toStdString();
                        credit = sign->Credit()->text().toStdString();
                        PostKey(sign, Qt::Key_F2);
                    }
                } else {
                    declined.insert(modal->objectName().toStdString() + "/" + typeid(*modal).name());
                    PostKey(modal, Qt::Key_Escape);
                }
            });
            EXPECT_TRUE(demo.Frame.Actions().Run("actPayment"));
            cashier.stop();
            EXPECT_TRUE(declined.empty()) << *declined.begin();
            EXPECT_TRUE(settled) << "the sale was not signed for";
            EXPECT_EQ(credit, "2000.00");
            EXPECT_EQ(total, fails ? "0.00" : "356.80");
            EXPECT_TRUE(prompt.AllAnswered());
            if (fails) {
                ASSERT_FALSE(prompt.Texts(testsupport::PromptKind::SystemBox).empty());
                const std::string box = prompt.Texts(testsupport::PromptKind::SystemBox).back();
                EXPECT_EQ(box.rfind("远程读取累计签单错误，请手工核对！\r\n[", 0), 0u) << box;
                EXPECT_TRUE(box.ends_with("]！")) << box;
            }
        }
        ASSERT_EQ(sold.size(), 2u);
        for (const std::string &orderNo : sold) {
            const auto stored = localdb::GetPOSOrderService(false)->Read(orderNo);
            ASSERT_NE(stored, nullptr) << orderNo;
            ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
            EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentPayBy, "签单");
            EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->ClientFid, "C0003");
        }
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

} // namespace
