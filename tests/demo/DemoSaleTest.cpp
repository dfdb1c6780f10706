// The first sale of a new cashier on the demo till, end to end in this process and headless
// through the screen models: the demo centre on a free loopback port, a program folder brought
// to the demo as the run command does it (LPT1 written to a file), the program's own run with
// the real start-up, the login model (the download key, a demo cashier, the new business day),
// tile 1, the input box (one barcode twice, one weight barcode), the cash key through the quick
// cash window the program wires (Enter takes the amount due) and the settlement, and the
// background upload on its pool. The clock is
// injected; the test waits on conditions with the message loop running, never on a sleep.
#include "DemoTillFixture.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "support/PtyPair.h"
#include "ui/TFrmReasonDialog.h"

#include <QLineEdit>

namespace {

using namespace demotill;

TEST_F(DemoSaleTest, ANewCashierDownloadsTheDemoAndSellsOneOrderInCash)
{
    checkout::TSilentSpeechPrompt speech;
    std::string orderNo;
    double orderMoney = 0;
    bool sold = false;

    RunDemoTill(true, [&](TDemoTill &demo) {
        // The cash key's road as the program wires it (the quick cash screen); only an
        // unwired road is filled here, with the screen's model driven directly.
        checkout::SettleJournal journal(demo.Context.Paths().ProgramDir());
        shell::TCheckoutReceipts receipts;
        auto &road = demo.Entries.Roads().CashPayment;
        const bool programRoad = static_cast<bool>(road);
        if (!road) {
            road = [&](std::unique_ptr<model::TPosOrder> &order) {
                std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
                checkout::QuickCashParts parts{prompt,  demo.Context.CheckoutRegistry(), demo.Till.Devices(),
                                               receipts, demo.Context.AfterCommitServices(), journal,
                                               *orders,  speech,                      demo.Context.Paths().ProgramDir()};
                parts.MachineId = [&demo] { return demo.Context.TerminalMachineId; };
                checkout::QuickCashModel screen(std::move(parts), std::move(order));
                screen.Show();
                screen.AmountChanged(core::Format("%.2f", screen.Order().OrderPaymentMoney));
                screen.Settle();
                screen.Close();
                order = screen.TakeOrder();
                return screen.Result() == checkout::QuickCashResult::Ok && order;
            };
        }
        const std::function<bool(std::unique_ptr<model::TPosOrder> &)> wired = road;
        road = [&, wired](std::unique_ptr<model::TPosOrder> &order) {
            const bool paid = wired(order);
            if (paid && order) {
                orderNo = order->OrderNo;
                orderMoney = order->OrderPaymentMoney;
            }
            return paid;
        };
        // The cashier at the quick cash window: Enter takes the amount it offers, the
        // amount due.
        bool cashWindowSeen = false;
        QTimer cashier;
        AnswerCashWindow(cashier, cashWindowSeen, Qt::Key_Return, "quick-cash");

        Type(demo.Sale, kBarcode);
        Type(demo.Sale, kBarcode);
        Type(demo.Sale, kWeightBarcode);
        Screenshot(demo.Window, "sale-lines");
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        if (programRoad) {
            EXPECT_TRUE(cashWindowSeen) << "the cash key did not open the quick cash window";
        }
        sold = !orderNo.empty();
        Screenshot(demo.Window, "sale-settled");

        // The window's bottom line names the logged-in till's branch and tenant.
        EXPECT_EQ(demo.Window.Model().BottomText(), "门店：演示门店(演示连锁)     收银员：收银员一");

        // The sale screen after the sale: an empty order and the settled tip.
        EXPECT_TRUE(demo.Sale.View().Rows.empty());
        EXPECT_TRUE(Contains(demo.Sale.View().TipHtml, core::Format("%.2f", orderMoney))) << demo.Sale.View().TipHtml;

        // The order in the local database: completed, the merged line of two, the weighed
        // line, one cash payment of the order's money.
        std::unique_ptr<model::TPosOrder> stored = localdb::GetPOSOrderService(false)->Read(orderNo);
        if (!stored) {
            ADD_FAILURE() << "order " << orderNo << " not stored";
            return;
        }
        EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
        model::TPosOrderDetailArray &lines = *stored->GetPosOrderDetailArray();
        EXPECT_EQ(lines.Count(), 2);
        if (lines.Count() == 2) {
            EXPECT_EQ(lines.GetItems(0)->ItemNum, 1);
            EXPECT_NEAR(lines.GetItems(0)->OrderDetailAmount, 2, 0.0001);
            EXPECT_EQ(lines.GetItems(1)->ItemNum, 151);
            EXPECT_NEAR(lines.GetItems(1)->OrderDetailAmount, 1.5, 0.0001);
        }
        model::TPaymentArray &payments = *stored->GetPaymentArray();
        EXPECT_EQ(payments.Count(), 1);
        if (payments.Count() == 1) {
            EXPECT_EQ(payments.GetItems(0)->PaymentPayBy, "现金");
            EXPECT_NEAR(payments.GetItems(0)->PaymentMoney, stored->OrderPaymentMoney, 0.001);
        }
        EXPECT_NEAR(stored->OrderPaymentMoney, orderMoney, 0.001);

        // The background upload reaches the centre and marks the order sent.
        EXPECT_TRUE(WaitFor([&] { return !server.JournalOf("PosOrderRPC.uploadPosOrder").empty(); }));
        EXPECT_TRUE(WaitFor([&] {
            auto again = localdb::GetPOSOrderService(false)->Read(orderNo);
            return again && again->OrderSynchFlag;
        }));
        // The receipt reaches the file of LPT1.
        EXPECT_TRUE(WaitFor([&] {
            return Contains(core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient), "演示门店");
        }));

        // The shift's figures count the sale.
        const model::TShiftTable *shift = demo.Context.ActiveShiftTable();
        if (shift) {
            const reports::TShiftRecords records =
                reports::ReadShiftRecords(reports::TShiftRecordsProfile::CloseScreen, *shift);
            const auto totals = reports::BuildTotals(reports::TShiftRecordsProfile::CloseScreen, records);
            EXPECT_EQ(totals->OrderCount, 1);
            const reports::TPaymentSum *cash = totals->OrderPayments.Find("现金");
            EXPECT_NEAR(cash ? cash->Amount : 0, orderMoney, 0.001);
            EXPECT_NEAR(totals->CashTotal, orderMoney, 0.001);
        } else {
            ADD_FAILURE() << "no active shift";
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(sold) << Read(home / "Logs" / "FrontTill.log");

    EXPECT_EQ(server.JournalOf("PosOrderRPC.uploadPosOrder").size(), 1u);
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();

    const std::string receipt = core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient);
    EXPECT_TRUE(Contains(receipt, "演示门店")) << receipt;
    EXPECT_TRUE(Contains(receipt, orderNo)) << receipt;
    EXPECT_TRUE(Contains(receipt, "原味薯片")) << receipt;
    EXPECT_TRUE(Contains(receipt, "红富士苹果")) << receipt;
    EXPECT_TRUE(Contains(receipt, core::Format("%.2f", orderMoney))) << receipt;
    EXPECT_TRUE(Contains(receipt, "现金")) << receipt;
    // the demo's data downloads whole: its member levels have their discount type
    EXPECT_FALSE(Contains(Read(home / "Logs" / "FrontTill.log"), "discount_type 为空"));
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// A customer's order is parked ("挂单") while the next customer's is sold in cash, then taken up
// again and sold: both orders are stored completed and each reaches the centre once.
// A new cashier who logs in before the first download: the till has no storehouse to register
// itself with, so no registration comes up; the login says to download, and after the download
// the same cashier logs in and sells.
TEST_F(DemoSaleTest, ALoginBeforeTheFirstDownloadAsksForTheDownloadAndTheNextLoginSells)
{
    loginBeforeDownload = true;
    loginBeforeDownloadMessage = "系统找不到POS机, 请重新下载数据！";
    std::vector<std::string> sold;
    RunDemoTill(false, [&](TDemoTill &demo) { EXPECT_FALSE(SellOneInCashAndUpload(demo, sold).empty()); });
    EXPECT_TRUE(windowsBeforeDownload.empty()) << *windowsBeforeDownload.begin();
    EXPECT_TRUE(server.JournalOf("BizJsonRPC.issuePosMachineSequence").empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DemoSaleTest, AParkedOrderWaitsForTheNextSaleAndIsThenRecalledAndSold)
{
    std::vector<std::string> sold;
    RunDemoTill(false, [&](TDemoTill &demo) {
        if (!KeepCashOrderNumbers(demo, sold))
            return;
        auto payInCash = [&] {
            bool seen = false;
            QTimer cashier;
            AnswerCashWindow(cashier, seen, Qt::Key_Return, nullptr);
            EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
            cashier.stop();
            EXPECT_TRUE(seen) << "the cash key did not open the quick cash window";
        };
        auto suspendCaption = [&] {
            for (const sale::TButtonBinding &button : demo.Sale.View().Buttons.Main)
                if (button.Action == "actSuspend")
                    return button.Caption;
            return std::string("-");
        };

        Type(demo.Sale, kBarcode);
        Type(demo.Sale, kWeightBarcode);
        // An online payment the checkout still waits to hear about stays listed under its own
        // order when the sale is parked: only its appeal, reversal or settlement resolves it.
        demo.Context.CheckoutRegistry().SetPendingAppealOrderNo("P-PENDING");
        EXPECT_TRUE(demo.Frame.Actions().Run("actSuspend"));
        EXPECT_EQ(demo.Sale.PeekCurrentOrder(), nullptr) << demo.Sale.View().TipHtml;
        EXPECT_TRUE(demo.Context.CheckoutRegistry().IsPendingAppeal("P-PENDING"));
        demo.Context.CheckoutRegistry().ClearPendingAppealOrderNo("P-PENDING");
        EXPECT_EQ(suspendCaption(), "挂单(1)");

        Type(demo.Sale, kBarcode);
        payInCash();
        ASSERT_EQ(sold.size(), 1u) << demo.Sale.View().TipHtml;

        EXPECT_TRUE(demo.Frame.Actions().Run("actSuspend"));
        const model::TPosOrder *recalled = demo.Sale.PeekCurrentOrder();
        ASSERT_NE(recalled, nullptr) << demo.Sale.View().TipHtml;
        EXPECT_EQ(recalled->PeekPosOrderDetailArray()->Count(), 2);
        payInCash();
        ASSERT_EQ(sold.size(), 2u) << demo.Sale.View().TipHtml;
        EXPECT_EQ(suspendCaption(), "挂单") << "nothing is parked any more";

        // Two parked orders: the held-order window the program wires offers them, the first is
        // taken up and voided, then the last one comes back without a choice and is voided.
        for (int i = 0; i < 2; ++i) {
            Type(demo.Sale, kBarcode);
            EXPECT_TRUE(demo.Frame.Actions().Run("actSuspend"));
        }
        EXPECT_EQ(suspendCaption(), "挂单(2)");
        bool chosen = false;
        QTimer chooser;
        chooser.setInterval(5);
        QObject::connect(&chooser, &QTimer::timeout, [&chosen] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QStringLiteral("TFrmTouchUnpaidOrder") || chosen)
                return;
            if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnOk"))) {
                chosen = true;
                ok->click();
            }
        });
        chooser.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actSuspend"));
        chooser.stop();
        EXPECT_TRUE(chosen) << "the held-order window did not open";
        ASSERT_NE(demo.Sale.PeekCurrentOrder(), nullptr) << demo.Sale.View().TipHtml;
        for (int i = 0; i < 2; ++i) {
            demo.Prompt.ExpectConfirm("确认整单删除？").Answer(true);
            EXPECT_TRUE(demo.Frame.Actions().Run("actVoidOrder"));
            EXPECT_EQ(demo.Sale.PeekCurrentOrder(), nullptr) << demo.Sale.View().TipHtml;
            if (i == 0) {
                EXPECT_EQ(suspendCaption(), "挂单(1)");
                EXPECT_TRUE(demo.Frame.Actions().Run("actSuspend"));
                ASSERT_NE(demo.Sale.PeekCurrentOrder(), nullptr) << demo.Sale.View().TipHtml;
            }
        }
        EXPECT_EQ(suspendCaption(), "挂单");

        for (const std::string &orderNo : sold) {
            const auto stored = localdb::GetPOSOrderService(false)->Read(orderNo);
            ASSERT_NE(stored, nullptr) << orderNo;
            EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted())) << orderNo;
        }
        EXPECT_TRUE(WaitFor([&] { return server.JournalOf("PosOrderRPC.uploadPosOrder").size() >= 2; }));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(server.JournalOf("PosOrderRPC.uploadPosOrder").size(), 2u);
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// A coupon of the demo tenant's coupon centre, scanned into the input box of the real sale
// screen, joins the order as one coupon line; the sale is settled in cash and the coupon is
// written off at the centre once.
TEST_F(DemoSaleTest, AScannedCentreCouponJoinsTheCashSaleAndIsWrittenOffOnce)
{
    static constexpr const char *kCoupon = "9000000000000123"; // "90" and 16 digits: a coupon code
    const std::int64_t validUntil = core::DateTimeToUnixMillis(core::IncDay(core::Now(), 30), true);
    afterBringToDemo = [this, validUntil] {
        // the demo's coupon type 演示两元券; a coupon of it that is good for another thirty days
        fakecenter::TenantState &tenant = server.Tenant("1001");
        tenant.SetDataSet("effectTickets",
                          nlohmann::json::array({{{"ticketSendDetailPrintNum", kCoupon},
                                                  {"ticketSendDetailType", "演示两元券"},
                                                  {"ticketSendDetailValue", 2},
                                                  {"ticketSendDetailUuid", "U-DEMO-1"},
                                                  {"state", {{"stateCode", 1}, {"stateName", "启用"}}}}}));
        tenant.SetDataSet("centreTickets", nlohmann::json::array({{{"printNum", kCoupon},
                                                                   {"type", "演示两元券"},
                                                                   {"value", 2},
                                                                   {"uuid", "U-DEMO-1"},
                                                                   {"stateCode", 1},
                                                                   {"stateName", "启用"},
                                                                   {"validDateMs", validUntil}}}));
    };
    std::string orderNo;
    RunDemoTill(false, [&](TDemoTill &demo) {
        auto &road = demo.Entries.Roads().CashPayment;
        if (!road) {
            ADD_FAILURE() << "the program wires no quick cash window";
            return;
        }
        const std::function<bool(std::unique_ptr<model::TPosOrder> &)> wired = road;
        road = [&, wired](std::unique_ptr<model::TPosOrder> &order) {
            const bool paid = wired(order);
            if (paid && order)
                orderNo = order->OrderNo;
            return paid;
        };
        Type(demo.Sale, kBarcode);
        Type(demo.Sale, kCoupon);
        const model::TPosOrder *order = demo.Sale.PeekCurrentOrder();
        ASSERT_NE(order, nullptr);
        ASSERT_EQ(order->PeekPosOrderDetailArray()->Count(), 2) << demo.Sale.View().TipHtml;
        const model::TPosOrderDetail &coupon = *order->PeekPosOrderDetailArray()->GetItems(1);
        EXPECT_EQ(coupon.OrderDetailType, "消费券");
        EXPECT_EQ(coupon.OrderDetailMemo, kCoupon);
        EXPECT_NEAR(order->OrderPaymentMoney, 5.20 - 2, 0.001);
        bool seen = false;
        QTimer cashier;
        AnswerCashWindow(cashier, seen, Qt::Key_Return, nullptr);
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        EXPECT_TRUE(seen) << "the cash key did not open the quick cash window";
        ASSERT_FALSE(orderNo.empty()) << demo.Sale.View().TipHtml;
        const auto stored = localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(stored, nullptr);
        int couponLines = 0;
        for (int i = 0; i < stored->GetPosOrderDetailArray()->Count(); ++i)
            couponLines += stored->GetPosOrderDetailArray()->GetItems(i)->OrderDetailType == "消费券" ? 1 : 0;
        EXPECT_EQ(couponLines, 1);
        EXPECT_TRUE(WaitFor([&] { return !server.JournalOf("BizJsonRPC.usedTicket").empty(); }));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(server.JournalOf("BizJsonRPC.usedTicket").size(), 1u);
    EXPECT_EQ(server.Tenant("1001").DataSet("centreTickets").at(0).value("stateCode", 0), 3) << "written off";
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The demo merchant takes online payments: the payment window's F4 with the buyer's code
// scanned into the pay-code dialog, and a code scanned into the sale screen's input box, both
// reach the till's one online settlement, pay at the demo centre's payment service, and store
// and print the sale.
TEST_F(DemoSaleTest, TheOnlineKeyAndAScannedCodePayTheSaleAtThePaymentService)
{
    constexpr const char *kAppId = "demo-app";
    constexpr const char *kSecret = "0123456789abcdef0123456789abcdef";
    constexpr const char *kCode = "287654321098765432";
    fakecenter::TenantState &tenant = server.Tenant("1001");
    UseAllpay(tenant, kAppId, kSecret);

    std::vector<std::string> paidOrders;
    RunDemoTill(false, [&](TDemoTill &demo) {
        checkouttest::OnlineKeyCashier cashier(kCode);

        auto sellAndPay = [&](const std::function<void()> &pay) {
            const std::size_t before = tenant.Ledger("allpay").Count("payment");
            Type(demo.Sale, kBarcode);
            pay();
            EXPECT_TRUE(WaitFor([&] { return tenant.Ledger("allpay").Count("payment") == before + 1; }));
            EXPECT_TRUE(demo.Sale.View().Rows.empty()) << "the sale screen starts a new order";
        };
        // the payment window's online key
        sellAndPay([&] { EXPECT_TRUE(demo.Frame.Actions().Run("actPayment")); });
        EXPECT_TRUE(cashier.Pressed) << "the payment window never came up";
        EXPECT_TRUE(cashier.Scanned) << "the pay-code dialog never came up";
        // the code scanned into the sale screen's input box
        sellAndPay([&] {
            demo.Sale.MutableView().InputText = kCode;
            demo.Sale.Checkout(5);
        });
        cashier.Stop();

        for (const fakecenter::PeerLedgerEntry &entry : tenant.Ledger("allpay").EntriesOf("payment"))
            paidOrders.push_back(entry.Key);
        for (const std::string &no : paidOrders) {
            std::unique_ptr<model::TPosOrder> stored = localdb::GetPOSOrderService(false)->Read(no);
            if (!stored) {
                ADD_FAILURE() << "order " << no << " not stored";
                continue;
            }
            EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
            ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
            EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentPayBy, "支付宝");
            EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentAcctNO, "POS消费");
        }
        // each receipt job writes the file of LPT1 anew: the last sale's receipt is there, and
        // the log names both receipts printed
        ASSERT_EQ(paidOrders.size(), 2u);
        EXPECT_TRUE(WaitFor([&] {
            return Contains(core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient), paidOrders[1]);
        }));
        const std::string log = Read(home / "Logs" / "FrontTill.log");
        for (const std::string &no : paidOrders)
            EXPECT_TRUE(Contains(log, "完成打印默认小票" + no)) << no;
    });
    EXPECT_EQ(paidOrders.size(), 2u);
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The demo's promotions on its items: the special price of 腰果 (38.50, 30.00 in the promotion),
// the members-only price of 夏威夷果 refused without a member (49.60 stays), and the
// over-quantity price of 牛肉干 once the third is scanned (53.30, 48.00 from three), as the sale
// screen prices them and as the order reaches the quick cash window, which is left with Esc.
TEST_F(DemoSaleTest, TheDemoPromotionsPriceTheirItemsAndTheMembersOnlyPriceWantsAMember)
{
    struct Case
    {
        const char *Barcode;
        int Scans;
        int Item;
        double Amount;
        double AtEntry;
        double AtCheckout;
        const char *What;
    };
    const Case cases[] = {
        {"6900000000106", 1, 10, 1, 30.00, 30.00, "special price"},
        {"6900000000137", 1, 13, 1, 49.60, 49.60, "members only, no member"},
        {"6900000000144", 3, 14, 3, 48.00, 48.00, "over-quantity price from three"},
    };
    auto priceOf = [](const model::TPosOrder &order, int item, double &amount) {
        const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
        for (int i = 0; lines && i < lines->Count(); ++i)
            if (lines->GetItems(i)->ItemNum == item) {
                amount = lines->GetItems(i)->OrderDetailAmount;
                return lines->GetItems(i)->OrderDetailPrice;
            }
        return -1.0;
    };
    std::unique_ptr<model::TPosOrder> handed;
    std::set<std::string> declined;
    RunDemoTill(false, [&](TDemoTill &demo) {
        for (const Case &c : cases)
            for (int i = 0; i < c.Scans; ++i)
                Type(demo.Sale, c.Barcode);
        const model::TPosOrder *order = demo.Sale.PeekCurrentOrder();
        if (!order) {
            ADD_FAILURE() << "no order after the scans: " << demo.Sale.View().TipHtml;
            return;
        }
        for (const Case &c : cases) {
            double amount = 0;
            EXPECT_NEAR(priceOf(*order, c.Item, amount), c.AtEntry, 0.001) << c.What << ", at entry";
            EXPECT_NEAR(amount, c.Amount, 0.0001) << c.What;
        }

        auto &road = demo.Entries.Roads().CashPayment;
        if (!road) {
            ADD_FAILURE() << "the program wires no quick cash window";
            return;
        }
        const std::function<bool(std::unique_ptr<model::TPosOrder> &)> wired = road;
        road = [&, wired](std::unique_ptr<model::TPosOrder> &toPay) {
            handed = model::CloneOf(*toPay);
            return wired(toPay);
        };
        // The order passes the money threshold (100.00): the reward's choice is offered, and
        // declined.
        bool seen = false;
        QTimer cashier;
        AnswerCashWindow(cashier, seen, Qt::Key_Escape, nullptr, &declined);
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        EXPECT_TRUE(seen) << "the cash key did not open the quick cash window";
        EXPECT_EQ(demo.Sale.View().TipHtml, "收款结账取消。");
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(handed, nullptr) << Read(home / "Logs" / "FrontTill.log");
    for (const Case &c : cases) {
        double amount = 0;
        EXPECT_NEAR(priceOf(*handed, c.Item, amount), c.AtCheckout, 0.001) << c.What << ", at checkout";
    }
    EXPECT_EQ(declined, (std::set<std::string>{"money reward choice"}));
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}


// A sale with one weighed line the payment platform's engine recognised, on a till with that
// engine (a simulated one behind its libraries): the cash key's road settles it as before, and
// after the commit the engine's count of the line's session reaches the centre once.
TEST_F(DemoSaleTest, ARecognisedWeighedLineIsReportedOnceAfterTheCashSale)
{
    checkout::TSilentSpeechPrompt speech;
    auto engine = std::make_shared<devices::recognition::SimulatedSnackDetect>();
    engine->StockResult({{{"S-E2E", {{1, "151"}}}}, 0});
    afterBringToDemo = [this] {
        config::TConfig config(home / "Config.xml");
        config.LoadFromFile(home / "Config.xml");
        config.DBServer.EnableAI = true;
        config.DBServer.AIType = "支付宝AI";
        config.DBServer.AIClient = "AI-E2E";
        config.Save();
        // the vendor libraries behind simulators, as the demo's devices run without hardware
        core::WriteFileAtomically(home / "TillSettings.ini", Read(home / "TillSettings.ini") + "SimulateDevices=1\n");
        core::WriteFileAtomically(home / platform::recognition::kSnackDetectLibrary, "MZ");
        core::WriteFileAtomically(home / platform::recognition::kIotSdkLibrary, "MZ");
    };
    beforeSale = [engine](shell::TShellStartupSteps &steps) {
        shell::TDeviceModule *module = steps.Devices();
        ASSERT_NE(module, nullptr);
        module->Recognition().InstallSnackDetect(engine);
    };
    std::string orderNo;
    int aiLine = 0;

    RunDemoTill(false, [&](TDemoTill &demo) {
        ASSERT_TRUE(KeepCashSaleNo(demo, orderNo)) << "the program wires the cash key's road";
        bool cashWindowSeen = false;
        QTimer cashier;
        AnswerCashWindow(cashier, cashWindowSeen, Qt::Key_Return, nullptr);

        Type(demo.Sale, kBarcode);
        Type(demo.Sale, kWeightBarcode);
        model::TPosOrderDetailArray &lines = *demo.Sale.CurrentOrder().GetPosOrderDetailArray();
        ASSERT_EQ(lines.Count(), 2);
        // the engine's session of the weighed line, as its recognition leaves it on the line
        lines.GetItems(1)->OrderDetailAiInfo = "S-E2E";
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        EXPECT_TRUE(cashWindowSeen);
        ASSERT_FALSE(orderNo.empty()) << "not settled";
        // the stored order keeps the session on its weighed line
        std::unique_ptr<model::TPosOrder> stored = localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(stored, nullptr);
        for (int i = 0; i < stored->GetPosOrderDetailArray()->Count(); ++i)
            if (const model::TPosOrderDetail *line = stored->GetPosOrderDetailArray()->GetItems(i);
                line->OrderDetailAiInfo == "S-E2E")
                aiLine = line->OrderDetailNum;
        EXPECT_GT(aiLine, 0);

        EXPECT_TRUE(WaitFor([&] { return !server.JournalOf("PosAiRecordRPC.batchsave").empty(); }));
        EXPECT_TRUE(WaitFor([&] { return !server.JournalOf("PosOrderRPC.uploadPosOrder").empty(); }));
        EXPECT_TRUE(WaitFor([&] {
            return Contains(core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient), "红富士苹果");
        }));
    });
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(server.JournalOf("PosAiRecordRPC.batchsave").size(), 1u);
    const nlohmann::json reported = server.Tenant("1001").DataSet("aiRecordCalls");
    ASSERT_EQ(reported.size(), 1u) << reported.dump();
    ASSERT_EQ(reported[0].size(), 1u) << reported.dump();
    const nlohmann::json &record = reported[0][0];
    EXPECT_EQ(record["orderNo"], orderNo);
    EXPECT_EQ(record["orderDetailNum"], aiLine);
    EXPECT_EQ(record["itemNum"], 151);
    EXPECT_EQ(record["skuItemNum"], 151);
    EXPECT_EQ(record["weightSessionId"], "S-E2E");
    EXPECT_EQ(record["posAiSerialNum"], "AI-E2E");
    EXPECT_NEAR(record["spuWeight"].get<double>(), 1.5, 0.0001);
    std::size_t queries = 0;
    for (const std::string &call : engine->Calls())
        queries += call.rfind("query_stock_result", 0) == 0 ? 1 : 0;
    EXPECT_EQ(queries, 1u) << "the slot ran once";
    EXPECT_EQ(engine->FreedStockResults(), 1);

    // the sale itself as without recognition: one upload, the receipt with both lines
    EXPECT_EQ(server.JournalOf("PosOrderRPC.uploadPosOrder").size(), 1u);
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    const std::string receipt = core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient);
    EXPECT_TRUE(Contains(receipt, orderNo)) << receipt;
    EXPECT_TRUE(Contains(receipt, "原味薯片")) << receipt;
    EXPECT_TRUE(Contains(receipt, "红富士苹果")) << receipt;
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The report-format manager from the settings screen on the demo till: Ctrl+D opens it, the
// receipt kind's second record is made the branch format and the next cash sale prints it from
// report/PosOrder.fr3; removing the branch format brings the stored default back (chosen at the
// receipt's choice dialog), whose read fetches the receipt logo once; after the kind's cache is
// dropped, as a download does, the next receipt fetches it once more and the one after none.
TEST_F(DemoSaleTest, TheBranchFormatSetInTheSettingsScreenPrintsTheNextCashSales)
{
    const std::string logoUrl = "http://127.0.0.1:" + std::to_string(port) + "/receipt-logo.bmp";
    fakecenter::TenantState &tenant = server.Tenant("1001");
    // the demo cashier may open the settings screen
    nlohmann::json resources = tenant.DataSet("privilegeResourceNews");
    nlohmann::json setting = resources.at(0);
    setting["privilegeResourceKey"] = 99;
    setting["privilegeResourceName"] = "前台系统设置";
    resources.push_back(setting);
    tenant.SetDataSet("privilegeResourceNews", resources);
    nlohmann::json roles = tenant.DataSet("systemRoles");
    for (nlohmann::json &role : roles)
        if (role["systemRoleNum"] == 1) {
            nlohmann::json right = role["rolePrivilegeNews"]["list"].at(0);
            right["privilegeResourceKey"] = 99;
            role["rolePrivilegeNews"]["list"].push_back(right);
        }
    tenant.SetDataSet("systemRoles", roles);
    // two receipt formats of the tenant: the default names the logo
    model::TReportArray formats;
    for (const char *name : {"门店小票", "备用格式"}) {
        model::TReport *record = formats.Add();
        record->ReportName = name;
        record->ReportDefault = std::string(name) == "门店小票";
        record->ReportQRCode = record->ReportDefault ? logoUrl : "";
        record->ReportFile = std::string("<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle>"
                                         "<Row><Text width=\"*\">")
                             + name + "[frxsrdtstOrder.\"单据号\"]</Text></Row></ReportTitle></TillReport>";
    }

    std::vector<std::string> printed;
    RunDemoTill(false, [&](TDemoTill &demo) {
        // the formats stored on the till as the report download stores them
        localdb::GetReportService()->SaveReportSet(&formats, "POS单据报表", "1001", demo.Context.Identity().BranchNumber());
        demo.Context.CacheContext().RemoveCache("POS单据报表");
        // The settings screen, Ctrl+D, the receipt category, the action on `row`, and out again.
        const auto pinOrUnpin = [&](int row) {
            enum class Step { Settings, Manager, Closing, Done } step = Step::Settings;
            QTimer driver;
            driver.setInterval(5);
            QObject::connect(&driver, &QTimer::timeout, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (auto *setup = dynamic_cast<settings::TTouchSetupDialog *>(modal)) {
                    if (step == Step::Manager)
                        return; // Ctrl+D is on its way
                    // posted: the manager's own loop runs after this tick has returned
                    QApplication::postEvent(setup, new QKeyEvent(QEvent::KeyPress,
                                                                 step == Step::Settings ? Qt::Key_D : Qt::Key_Escape,
                                                                 step == Step::Settings ? Qt::ControlModifier
                                                                                        : Qt::NoModifier));
                    step = step == Step::Settings ? Step::Manager : Step::Done;
                } else if (auto *manager = dynamic_cast<reports::TFrmPOSReportManage *>(modal)) {
                    if (step != Step::Manager)
                        return;
                    step = Step::Closing;
                    manager->Categories()->setCurrentRow(0);
                    EXPECT_EQ(ui::S(manager->Categories()->currentItem()->text()), "销售单");
                    EXPECT_EQ(manager->Grid()->rowCount(), 2);
                    manager->Grid()->setCurrentCell(row, 1);
                    manager->findChild<QPushButton *>("actSetReport")->click();
                    manager->reject();
                }
            });
            driver.start();
            shell::RunFeatureEntry(shell::feature::kSettings);
            driver.stop();
            EXPECT_EQ(step, Step::Done);
        };
        // A cash sale of one item; the receipt's one line as it reached LPT1.
        const auto sell = [&] {
            std::string orderNo;
            auto &road = demo.Entries.Roads().CashPayment;
            const std::function<bool(std::unique_ptr<model::TPosOrder> &)> wired = road;
            road = [&, wired](std::unique_ptr<model::TPosOrder> &order) {
                const bool paid = wired(order);
                if (paid && order)
                    orderNo = order->OrderNo;
                return paid;
            };
            core::WriteFileAtomically(home / "receipts.prn", "");
            QTimer cashier;
            cashier.setInterval(5);
            QWidget *answered = nullptr;
            QObject::connect(&cashier, &QTimer::timeout, [&answered] {
                QWidget *modal = QApplication::activeModalWidget();
                if (modal == answered)
                    return; // one key for each window
                answered = modal;
                // Enter takes the amount due at the quick cash window, and the preselected
                // default at the receipt's choice dialog
                // (posted, as the receipt's dialog opens inside the cash window's settlement)
                const bool choice = dynamic_cast<reports::TFrmChooseReport *>(modal) != nullptr;
                if (choice || dynamic_cast<checkout::TFrmCashPayment *>(modal))
                    QApplication::postEvent(modal, new QKeyEvent(QEvent::KeyPress, choice ? Qt::Key_F2 : Qt::Key_Return,
                                                                 Qt::NoModifier));
            });
            cashier.start();
            Type(demo.Sale, kBarcode);
            EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
            cashier.stop();
            road = wired;
            EXPECT_FALSE(orderNo.empty());
            EXPECT_TRUE(WaitFor([&] { return Contains(core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient), orderNo); }));
            printed.push_back(core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient));
            return orderNo;
        };
        const std::filesystem::path pinned = home / "report" / "PosOrder.fr3";

        prompt.Expect(testsupport::PromptKind::SystemBox, "设置门店格式成功！").WithCaption("导出提示");
        pinOrUnpin(1);
        EXPECT_TRUE(std::filesystem::exists(pinned));
        const std::string first = sell();
        EXPECT_TRUE(Contains(printed.back(), "备用格式" + first)) << "from the branch format file: " << printed.back();
        EXPECT_EQ(logoFetches, 0) << "the records were never read";

        pinOrUnpin(0);
        EXPECT_FALSE(std::filesystem::exists(pinned)) << "取消门店格式";
        const std::string second = sell();
        EXPECT_TRUE(Contains(printed.back(), "门店小票" + second)) << "the stored default again: " << printed.back();
        EXPECT_EQ(logoFetches, 1);
        EXPECT_EQ(Read(home / "BLOGO.bmp"), "BM-demo-logo");

        demo.Context.CacheContext().RemoveCache("POS单据报表");
        sell();
        EXPECT_EQ(logoFetches, 2) << "the records read anew";
        sell();
        EXPECT_EQ(logoFetches, 2) << "from the cache";
    });
    EXPECT_EQ(printed.size(), 4u);
    EXPECT_TRUE(prompt.AllAnswered());
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// An item coupon bought on Meituan for 原味薯片, redeemed from the sale screen's item-coupon entry
// through the program's wiring: the dialog opens, the scanned code is ticked and settled as an
// order of its own, and the dialog waits empty for the next code.
TEST_F(DemoSaleTest, AMeituanItemCouponIsSettledAsAnOrderOfItsOwnFromTheSaleScreen)
{
    server.Tenant("1001").SetDataSet(
        "platformCoupons",
        nlohmann::json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "薯片券"}, {"ticketValue", 5.2}}}));
    std::string orderNo;
    RunDemoTill(false, [&](TDemoTill &demo) {
        auto coupons = std::make_unique<model::TTicketParamArray>();
        model::TTicketParam *coupon = coupons->Add();
        coupon->TicketName = coupon->TicketCode = "薯片券";
        coupon->TicketCategory = "商品券";
        coupon->TicketItemOffsetAmount = 1;
        coupon->GetPosItems()->Add()->ItemNum = 1;
        demo.Context.CacheContext().RemoveCache(params::cachekey::TicketParams);
        demo.Context.CacheContext().AddCache(params::cachekey::TicketParams, std::move(coupons), -1, -1);
        ASSERT_NE(demo.Sale.Env().Payments, nullptr);

        bool shown = false;
        bool emptyAfter = false;
        QTimer cashier;
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            auto *dialog = dynamic_cast<checkout::TFrmCouponItemInput *>(QApplication::activeModalWidget());
            if (!dialog || shown)
                return;
            shown = true;
            dialog->findChild<QPushButton *>("pnlMT")->click();
            dialog->Edit()->setText("MT1");
            dialog->EnterCode();
            if (dialog->Coupons()->rowCount() == 1) {
                dialog->Coupons()->item(0, 0)->setCheckState(Qt::Checked);
                EXPECT_EQ(dialog->Lines()->rowCount(), 1);
                dialog->Settle();
                emptyAfter = dialog->Coupons()->rowCount() == 0 && dialog->Lines()->rowCount() == 0
                             && dialog->isVisible();
            } else {
                ADD_FAILURE() << "the code gave no row";
            }
            dialog->CloseDialog();
        });
        cashier.start();
        EXPECT_FALSE(demo.Sale.Env().Payments->ShowCouponItemInputForm()) << "the dialog closes only by cancel";
        cashier.stop();
        EXPECT_TRUE(shown) << "the item-coupon dialog never came up";
        EXPECT_TRUE(emptyAfter) << "the dialog is not empty and open after the settlement";

        const auto consumed = server.JournalOf("BizJsonRPC.consumeTicket");
        EXPECT_EQ(consumed.size(), 1u);
        const nlohmann::json stored = server.Tenant("1001").DataSet("platformCoupons");
        orderNo = stored.empty() ? "" : stored[0].value("relateOrderNo", "");
        std::unique_ptr<model::TPosOrder> order =
            orderNo.empty() ? nullptr : localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(order, nullptr) << "the redeemed coupon names no stored order";
        EXPECT_TRUE(model::StateContains(*order->GetOrderState(), model::PosOrderStateCompleted()));
        ASSERT_EQ(order->GetPaymentArray()->Count(), 1);
        EXPECT_EQ(order->GetPaymentArray()->GetItems(0)->PaymentPayBy, "现金");
        EXPECT_NEAR(order->GetPaymentArray()->GetItems(0)->PaymentMoney, 0, 0.001);
        EXPECT_TRUE(WaitFor([&] {
            return Contains(core::GbkToUtf8(Read(home / "receipts.prn"), core::GbkMode::Lenient), orderNo);
        }));
    });
    EXPECT_FALSE(orderNo.empty());
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The demo cashier notes the order, and the demo manager grants a manager discount on the payment
// window: two items, "整单备注" with a memo, "结算", F3 with 2.00 authorised by 店长 (8001), cash.
// The stored order carries the memo and the discount, one "经理折扣" operation log names the
// manager, and the centre holds the upload once.
TEST_F(DemoSaleTest, TheOrderMemoAndAManagerDiscountByTheDemoManagerReachTheStoredOrder)
{
    // The manager alone holds the discount right, and another user may authorise it.
    fakecenter::TenantState &tenant = server.Tenant("1001");
    GrantResource(tenant, 2, 90, "经理折扣");
    nlohmann::json params = tenant.DataSet("bookResources");
    for (nlohmann::json &param : params)
        if (param["bookResourceName"] == "零售前台销售参数") {
            std::string text = param["bookResourceParam"].get<std::string>();
            text.replace(text.find("</零售前台销售参数>"), std::string::npos,
                         "  <EnableUserAuthorization>-1</EnableUserAuthorization>\n</零售前台销售参数>");
            param["bookResourceParam"] = text;
        }
    tenant.SetDataSet("bookResources", params);

    std::string orderNo;
    RunDemoTill(false, [&](TDemoTill &demo) {
        auto &road = demo.Entries.Roads().TouchPayment;
        if (!road) {
            ADD_FAILURE() << "the program wires no payment window";
            return;
        }
        const auto wired = road;
        road = [&, wired](std::unique_ptr<model::TPosOrder> &order, const std::string &start) {
            const bool paid = wired(order, start);
            if (paid && order)
                orderNo = order->OrderNo;
            return paid;
        };
        Type(demo.Sale, kBarcode);
        Type(demo.Sale, "6900000000021");
        demo.Prompt.Expect(testsupport::PromptKind::InputMemo, "请输入整单备注：").Answer("请开发票");
        EXPECT_TRUE(demo.Frame.Actions().Run("actOrderMemo"));

        // The cashier and the manager at the modal windows, on the message loop's timer.
        bool discounted = false, authorised = false, cash = false, settled = false;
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
                const auto *label = screen->findChild<QLabel *>(QStringLiteral("lblMgrDiscount"));
                if (!discounted) {
                    discounted = true;
                    post(screen, Qt::Key_F3);
                } else if (!cash && label && label->text() == "2.00") {
                    cash = true;
                    post(screen, Qt::Key_Home);
                } else if (cash && !settled && screen->Grid()->item(0, 1)
                           && screen->Grid()->item(0, 1)->text() == QString::fromUtf8("现金")) {
                    settled = true;
                    post(screen, Qt::Key_F8);
                }
            } else if (auto *number = dynamic_cast<checkout::TFrmDiscountNumberInput *>(modal)) {
                number->Edit()->setText("2");
                post(number->Edit(), Qt::Key_Return);
            } else if (modal->objectName() == QStringLiteral("FrmTempAuthorize")) {
                if (authorised)
                    return;
                for (QPushButton *button : modal->findChildren<QPushButton *>())
                    if (button->text() == QString::fromUtf8("店长")) {
                        authorised = true;
                        button->click();
                        auto *password = modal->findChild<QLineEdit *>(QStringLiteral("edtPassword"));
                        QTest::keyClicks(password, "8888");
                        post(password, Qt::Key_Return);
                    }
            } else if (modal->objectName() == QStringLiteral("CashInputDlg")) {
                post(modal, Qt::Key_Return);
            } else {
                declined.insert(modal->objectName().toStdString() + "/" + typeid(*modal).name());
                post(modal, Qt::Key_Escape);
            }
        });
        cashier.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actPayment"));
        cashier.stop();
        EXPECT_TRUE(authorised) << "the manager was never asked";
        EXPECT_TRUE(settled) << "the payment window was not settled";
        EXPECT_TRUE(declined.empty()) << *declined.begin();
        ASSERT_FALSE(orderNo.empty()) << demo.Sale.View().TipHtml;

        const auto stored = localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(stored, nullptr) << orderNo;
        EXPECT_EQ(stored->OrderMemo, "请开发票");
        EXPECT_NEAR(stored->OrderMgrDiscountMoney, 2, 1e-9);
        // The operation logs wait on the till for their upload.
        const auto logs = localdb::GetPaymentService(false)->FindUpLoadPosLogs("1001", 1);
        ASSERT_NE(logs, nullptr);
        std::vector<const model::TRetailPosLog *> discounts;
        for (int i = 0; i < logs->Count(); ++i)
            if (logs->GetItems(i)->RetailPosLogType == "经理折扣")
                discounts.push_back(logs->GetItems(i));
        ASSERT_EQ(discounts.size(), 1u);
        EXPECT_EQ(discounts[0]->RetailPosLogAuthorize, "店长");
        EXPECT_NEAR(discounts[0]->RetailPosLogMoney, 2, 1e-9);
        EXPECT_TRUE(WaitFor([&] { return server.JournalOf("PosOrderRPC.uploadPosOrder").size() >= 1; }));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(server.JournalOf("PosOrderRPC.uploadPosOrder").size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}


TEST_F(DemoSaleTest, AnInnerRequisitionFromTheReturnTileIsSubmittedOnceToTheTenantServer)
{
    // The demo cashier may make and audit requisitions; the tenant's items may go back.
    fakecenter::TenantState &tenant = server.Tenant("1001");
    GrantResource(tenant, 1, 91, "内部申请单");
    tenant.SetDataSet("findPosTransferReturnFlag",
                      {{"javaClass", "java.util.ArrayList"}, {"list", nlohmann::json::array({{{"itemBranchReturn", true}}})}});

    RunDemoTill(false, [&](TDemoTill &demo) {
        // The cashier closes the info dialog the entry into the mode opens, and any other window.
        int infoDialogs = 0;
        std::set<std::string> others;
        QTimer cashier;
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (dynamic_cast<sale::TInnerBranchDialog *>(modal))
                ++infoDialogs;
            else
                others.insert(typeid(*modal).name());
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal, &escape);
        });
        cashier.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actInnerOrder"));
        EXPECT_TRUE(demo.Context.Session().LossReport) << "the return tile opened the sale screen as a requisition";
        EXPECT_EQ(infoDialogs, 1);

        demo.Sale.InnerOrder().Info = {99, "破损", "R1", "演示"};
        Type(demo.Sale, kBarcode);
        ASSERT_EQ(demo.Sale.View().Rows.size(), 1u);
        prompt.ExpectMessage("订单提交成功！");
        EXPECT_TRUE(demo.Frame.Actions().Run("actInnerOrder"));
        cashier.stop();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(others.empty()) << *others.begin();

        fakecenter::PeerLedger &documents = tenant.Ledger("documents");
        ASSERT_EQ(documents.Count("inner"), 1u);
        const auto order = documents.EntriesOf("inner").front();
        EXPECT_EQ(order.State, "audited");
        EXPECT_EQ(order.Request["outBranchNum"], 99);
        EXPECT_EQ(server.JournalOf("InnerOrderRpc.saveOrUpdateAll").size(), 1u);
        EXPECT_TRUE(demo.Sale.View().Rows.empty()) << "the view is cleared after the submit";
        demo.Context.Session().LossReport = false;
    });
}

// The sale screen's "其他" opens the more-actions panel with the layout's entries from the 13th
// on; the back-office row of the other cash income opens the dialog, whose amount pad takes
// 12.50; the cash income is saved at the tenant server and in the local database, and the
// drawer opens once.
TEST_F(DemoSaleTest, TheOtherKeysPanelAndACashIncomeSavedAtTheServerAndLocally)
{
    afterBringToDemo = [this] {
        std::string pos = Read(home / "PosConfig.xml");
        const std::string from = "<CashDrawer Enabled=\"False\" TriggerCommand=\"\" Port=\"\"";
        const auto at = pos.find(from);
        ASSERT_NE(at, std::string::npos);
        pos.replace(at, from.size(), "<CashDrawer Enabled=\"True\" TriggerCommand=\"\" Port=\"LPT1\"");
        core::WriteFileAtomically(home / "PosConfig.xml", pos);
    };
    RunDemoTill(false, [&](TDemoTill &demo) {
        // the panel: the sequence's entries from the 13th on, closed with Esc
        std::vector<std::string> bound;
        bool panelShown = false;
        QTimer cashier;
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            auto *panel = dynamic_cast<sale::TFrmTouchMoreAction *>(QApplication::activeModalWidget());
            if (!panel || panelShown)
                return;
            panelShown = true;
            for (int i = 0; i < sale::kMoreActionButtons; ++i)
                if (!panel->ActionButton(i)->text().isEmpty())
                    bound.push_back(panel->ActionButton(i)->text().toStdString());
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(panel, &escape);
        });
        cashier.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actOtherAction"));
        cashier.stop();
        EXPECT_TRUE(panelShown) << "the more-actions panel never came up";
        const auto sequence = params::GetMainActionSequence();
        std::size_t expected = 0;
        for (int i = sale::kFirstPanelEntry - 1; sequence && i < sequence->Count() && i < sale::kFirstPanelEntry - 1 + sale::kMoreActionButtons; ++i)
            expected += sale::FindActionByFunctionName(sequence->GetItems(i)->ActionName).Action != nullptr
                        || sale::FindSaleAction(sequence->GetItems(i)->ActionName) != nullptr;
        EXPECT_EQ(expected, static_cast<std::size_t>(sale::kMoreActionButtons)) << "the demo fills the panel";
        EXPECT_EQ(bound.size(), expected);

        // the other cash income: a fee item, cash for other in/out, 12.50 on the pad
        auto fees = std::make_unique<model::TFeeItemArray>();
        model::TFeeItem *rent = fees->Add();
        rent->FeeItemName = "房租";
        rent->FeeItemEnable = true;
        demo.Context.CacheContext().RemoveCache(params::cachekey::FeeItems);
        demo.Context.CacheContext().AddCache(params::cachekey::FeeItems, std::move(fees), -1, -1);
        auto tenders = std::make_unique<model::TPosPaymentTypeParamArray>();
        model::TPosPaymentTypeParam *cash = tenders->Add();
        cash->PaymentTypeName = "现金";
        cash->POSPaymentType = cash->POSOrderPaymentType = cash->AllowOtherExpenses = true;
        demo.Context.CacheContext().RemoveCache(params::cachekey::PosPaymentTypeParams);
        demo.Context.CacheContext().AddCache(params::cachekey::PosPaymentTypeParams, std::move(tenders), -1, -1);
        const auto drawers = [&] {
            const std::string text = Read(home / "Logs" / "FrontTill.log");
            std::size_t n = 0;
            for (std::size_t at = text.find("] 打开钱箱\n"); at != std::string::npos; at = text.find("] 打开钱箱\n", at + 1))
                ++n;
            return n;
        };
        const std::size_t drawersBefore = drawers();

        bool padShown = false;
        bool padAsked = false;
        bool okPressed = false;
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *pad = dynamic_cast<checkout::TFrmSpecialNumberInput *>(modal)) {
                padShown = true;
                pad->Edit()->setText("12.5");
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(pad, &enter);
                return;
            }
            auto *dialog = dynamic_cast<checkout::TFrmTouchOtherInOut *>(modal);
            if (!dialog || okPressed)
                return;
            if (!padShown) {
                // the pad runs a loop of its own: opened outside this tick
                if (!padAsked)
                    QTimer::singleShot(0, dialog, [dialog] { QTest::mouseClick(dialog->Money(), Qt::LeftButton); });
                padAsked = true;
                return;
            }
            const int cashLine = dialog->PaymentTypes()->findText(QStringLiteral("现金"));
            dialog->PaymentTypes()->setCurrentIndex(cashLine);
            emit dialog->PaymentTypes()->activated(cashLine);
            okPressed = true;
            dialog->OkButton()->click();
        });
        panelShown = true;
        cashier.start();
        // the branch prints the other in/out report: the cashier declines
        prompt.Expect(testsupport::PromptKind::Confirm, "是否需要打印单据？").Answer(false);
        const bool saved = demo.Sale.Env().BackOffice && demo.Sale.Env().BackOffice->ShowOtherInOutForm();
        cashier.stop();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(padShown) << "the amount pad never came up";
        EXPECT_TRUE(saved);

        fakecenter::PeerLedger &documents = server.Tenant("1001").Ledger("documents");
        EXPECT_EQ(documents.Count("otherInout"), 1u);
        const auto shift = demo.Context.Session().ActiveShift();
        ASSERT_TRUE(shift);
        const auto copies = localdb::GetOtherInoutService(false)->FindByShiftTable(
            "1001", demo.Context.Session().BranchNum(), shift->ShiftTableBizday, shift->ShiftTableNum);
        ASSERT_TRUE(copies);
        ASSERT_EQ(copies->Count(), 1);
        EXPECT_DOUBLE_EQ(copies->GetItems(0)->OtherInoutMoney, 12.5);
        EXPECT_EQ(copies->GetItems(0)->OtherInoutKind, "房租");
        EXPECT_EQ(copies->GetItems(0)->OtherInoutPaymentType, "现金");
        EXPECT_FALSE(copies->GetItems(0)->OtherInoutBillNo.empty());
        EXPECT_EQ(drawers(), drawersBefore + 1);
    });
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The transaction history from the sale screen's payment port as the program wires it: after a
// cash sale it opens on that sale, F3 reprints it once through the receipt port and F2 hands the
// order back to be looked at (kind 0).
TEST_F(DemoSaleTest, TheHistoryOpensOnTheLastSaleReprintsItWithF3AndHandsItBackWithF2)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    GrantResource(tenant, 1, 92, "交易查询");
    GrantResource(tenant, 1, 93, "重打帐单");

    RunDemoTill(false, [&](TDemoTill &demo) {
        const auto printed = [this](const std::string &orderNo) {
            const std::string log = Read(home / "Logs" / "FrontTill.log");
            const std::string line = "完成打印默认小票" + orderNo + ",";
            int count = 0;
            for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
                ++count;
            return count;
        };
        std::string soldNo;
        ASSERT_TRUE(KeepCashSaleNo(demo, soldNo)) << "the cash key has no road";
        bool cashWindowSeen = false;
        QTimer cashier;
        AnswerCashWindow(cashier, cashWindowSeen, Qt::Key_Return, nullptr);
        Type(demo.Sale, kBarcode);
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        ASSERT_FALSE(soldNo.empty()) << "the sale was not settled";
        EXPECT_TRUE(WaitFor([&] { return printed(soldNo) == 1; }));

        // The cashier at the history window: F3 once it shows, F2 once the reprint is logged
        // (or after ten seconds, so a missing reprint fails instead of hanging).
        std::string shownNo;
        int step = 0;
        int ticks = 0;
        std::set<std::string> others;
        QTimer keys;
        AtHistoryWindow(keys, others, [&](checkout::TFrmTouchFindPosHistory *window) {
            if (step == 0) {
                shownNo = static_cast<QLineEdit *>(window->Control("edtPosOrder"))->text().toStdString();
                QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
                QApplication::sendEvent(window, &f3);
                step = 1;
                return;
            }
            if (step == 1 && (printed(soldNo) >= 2 || ++ticks > 2000)) {
                QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
                QApplication::sendEvent(window, &f2);
                step = 2;
            }
        });
        std::unique_ptr<model::TPosOrder> order;
        int kind = -1;
        std::string orderNo;
        sale::IPaymentScreens *payments = demo.Sale.Env().Payments;
        ASSERT_NE(payments, nullptr);
        const bool chosen = payments->ShowFindPosHistory(order, kind, orderNo);
        keys.stop();

        EXPECT_TRUE(others.empty()) << *others.begin();
        EXPECT_EQ(shownNo, soldNo);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(orderNo, soldNo);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->OrderNo, soldNo);
        EXPECT_EQ(printed(soldNo), 2) << "one reprint besides the sale's receipt";
    });
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// A cash sale of the demo, located again and reverse-settled by a cashier who holds the right:
// the stored order turns reversed, its anti-settlement record goes up to the tenant server once
// and the sale screen starts a new order when the cashier does not settle again.
TEST_F(DemoSaleTest, ACashSaleIsReverseSettledAndItsRecordGoesUpOnce)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    GrantResource(tenant, 1, 92, "反结帐");

    std::vector<std::string> sold;
    std::string orderNo;
    RunDemoTill(false, [&](TDemoTill &demo) {
        orderNo = SellOneInCashAndUpload(demo, sold);
        if (orderNo.empty())
            return;

        // the order located again, as the order query leaves it on the sale screen
        demo.Sale.ReplaceCurrentOrder(localdb::GetPOSOrderService(false)->Read(orderNo));
        prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
        prompt.ExpectConfirm("反结账成功，是否重新结账？").Answer(false);
        EXPECT_TRUE(demo.Frame.Actions().Run("actUnPayment"));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(demo.Sale.PeekCurrentOrder(), nullptr) << demo.Sale.View().TipHtml;

        const std::unique_ptr<model::TPosOrder> reversed =
            localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(reversed, nullptr);
        EXPECT_TRUE(
            model::StateContains(*reversed->GetOrderState(), model::PosOrderStateReversed()));
        EXPECT_FALSE(
            model::StateContains(*reversed->GetOrderState(), model::PosOrderStateCompleted()));
        EXPECT_TRUE(WaitFor(
            [&] { return !server.JournalOf("PosSynchJsonRPC.synchronizeAntiPosOrder").empty(); }));
        EXPECT_TRUE(WaitFor([&] {
            auto again = localdb::GetPOSOrderService(false)->Read(orderNo);
            return again && again->OrderSynchFlag;
        }));
    });
    ASSERT_FALSE(orderNo.empty());
    EXPECT_EQ(server.JournalOf("PosSynchJsonRPC.synchronizeAntiPosOrder").size(), 1u);
    EXPECT_TRUE(Contains(Read(home / "Logs" / "FrontTill.log"), "反结账"));
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// A sale paid by a scanned code at the payment service, reverse-settled: the cashier agrees to
// the refund the original way, the payment service refunds the payment once and the stored
// order turns reversed.
TEST_F(DemoSaleTest, AnOnlineSaleIsReverseSettledWithOneRefundAtThePaymentService)
{
    constexpr const char *kCode = "287654321098765432";
    fakecenter::TenantState &tenant = server.Tenant("1001");
    UseAllpay(tenant, "demo-app", "0123456789abcdef0123456789abcdef");
    GrantResource(tenant, 1, 92, "反结帐");

    RunDemoTill(false, [&](TDemoTill &demo) {
        checkouttest::OnlineKeyCashier cashier(kCode);
        Type(demo.Sale, kBarcode);
        demo.Sale.MutableView().InputText = kCode;
        demo.Sale.Checkout(5);
        ASSERT_TRUE(WaitFor([&] { return tenant.Ledger("allpay").Count("payment") == 1; }));
        cashier.Stop();
        const std::string orderNo = tenant.Ledger("allpay").EntriesOf("payment").front().Key;
        std::unique_ptr<model::TPosOrder> stored =
            localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(stored, nullptr) << orderNo;
        const double money = stored->OrderPaymentMoney;

        demo.Sale.ReplaceCurrentOrder(std::move(stored));
        prompt.ExpectConfirm("是否反结账当前订单？").Answer(true);
        prompt
            .ExpectConfirm(core::Format(
                "退款金额[%.2f]\r\n原账单使用[支付宝]完成付款，系统将原路退回，是否继续？", money))
            .Answer(true);
        prompt.ExpectConfirm("账单已取消，线上支付款项已退回，是否重新结账？").Answer(false);
        EXPECT_TRUE(demo.Frame.Actions().Run("actUnPayment"));
        EXPECT_TRUE(prompt.AllAnswered());

        fakecenter::PeerLedger &allpay = tenant.Ledger("allpay");
        ASSERT_EQ(allpay.Count("refund"), 1u);
        EXPECT_EQ(allpay.EntriesOf("refund").front().Parent, orderNo);
        const std::unique_ptr<model::TPosOrder> reversed =
            localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(reversed, nullptr);
        EXPECT_TRUE(
            model::StateContains(*reversed->GetOrderState(), model::PosOrderStateReversed()));
        EXPECT_TRUE(WaitFor(
            [&] { return !server.JournalOf("PosSynchJsonRPC.synchronizeAntiPosOrder").empty(); }));
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// A cash sale of the demo returned whole from the transaction query: the history window hands
// the sale over for a return (F7), every line is taken back (F8, F2), and the cash key refunds it
// along the sale's own route in the refund dialog (F2). The refund order is stored with the
// sale's number, reaches the tenant server once, and the sale cannot be returned again.
TEST_F(DemoSaleTest, ACashSaleIsReturnedFromTheQueryAndRefundedAlongItsRoute)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    UseAllpay(tenant, "demo-app", "0123456789abcdef0123456789abcdef");
    GrantResource(tenant, 1, 92, "交易查询");
    GrantResource(tenant, 1, 94, "退货");

    std::vector<std::string> sold;
    std::string orderNo;
    RunDemoTill(false, [&](TDemoTill &demo) {
        orderNo = SellOneInCashAndUpload(demo, sold);
        if (orderNo.empty())
            return;

        // The cashier's keys in each window as it shows; any other window is closed.
        std::vector<std::string> windows;
        std::set<std::string> others;
        QTimer keys;
        keys.setInterval(5);
        QObject::connect(&keys, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto press = [modal](Qt::Key key) {
                QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(modal, &event);
            };
            if (dynamic_cast<checkout::TFrmTouchFindPosHistory *>(modal)) {
                windows.push_back("history");
                press(Qt::Key_F7);
            } else if (dynamic_cast<sale::TFrmTouchSelectReturnOrder *>(modal)) {
                if (!windows.empty() && windows.back() == "lines")
                    return; // the posted F2 has not run yet
                windows.push_back("lines");
                press(Qt::Key_F8);
                // F2 asks the return reason in a window of its own: posted, so that this timer
                // answers that window too
                QCoreApplication::postEvent(modal, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
            } else if (auto *reason = dynamic_cast<ui::TFrmReasonDialog *>(modal)) {
                windows.push_back("reason");
                reason->Combo()->setCurrentIndex(0);
                reason->PressOk();
            } else if (dynamic_cast<checkout::TFrmRefund *>(modal)) {
                windows.push_back("refund");
                press(Qt::Key_F2);
            } else {
                others.insert(typeid(*modal).name());
                press(Qt::Key_Escape);
            }
        });
        keys.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actQueryPaidOrder"));
        ASSERT_TRUE(demo.Sale.ReturnMode) << demo.Sale.View().TipHtml;
        EXPECT_EQ(demo.Sale.CurrentOrder().OrderRefBillNo, orderNo);
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        keys.stop();
        EXPECT_TRUE(others.empty()) << *others.begin();
        EXPECT_EQ(windows, (std::vector<std::string>{"history", "lines", "reason", "refund"}));
        EXPECT_EQ(demo.Sale.PeekCurrentOrder(), nullptr) << demo.Sale.View().TipHtml;
        EXPECT_FALSE(demo.Sale.ReturnMode);

        const params::ISessionState &session = demo.Context.Session();
        EXPECT_TRUE(localdb::GetPOSOrderService(false)->CheckByRefBill(session.BookCode(), session.BranchNum(),
                                                                       orderNo))
            << "a second return of the sale is refused";
        EXPECT_TRUE(WaitFor([&] { return server.JournalOf("PosOrderRPC.uploadPosOrder").size() >= 2; }));
    });
    ASSERT_FALSE(orderNo.empty());
    const auto uploads = server.JournalOf("PosOrderRPC.uploadPosOrder");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_TRUE(Contains(uploads.back().ParamsText, orderNo)) << "the refund names the sale";
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// A member of the demo tenant is entered with "会员卡": the member dialog takes the member's phone,
// the members-only price reaches its line and the label names the member; the cash sale goes up
// once with the member on it.
TEST_F(DemoSaleTest, TheMemberKeyEntersAMemberByPhoneAndTheCashSaleCarriesIt)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    GrantResource(tenant, 1, 94, "收银界面允许会员录入");
    tenant.AddMember({{"phone", "13912345678"}, {"customerId", 7001}, {"name", "演示会员"}, {"level", 3},
                      {"point", 120}});
    tenant.SetCustomerLevels(nlohmann::json::array({{{"levelId", "3"}, {"name", "银卡"}, {"rank", 1}}}));
    std::string label;
    double memberPrice = 0;
    std::vector<std::string> sold;
    RunDemoTill(false, [&](TDemoTill &demo) {
        Type(demo.Sale, "6900000000137");
        EnterMemberByPhone(demo, "13912345678");
        const model::TPosOrder *order = demo.Sale.PeekCurrentOrder();
        if (!order || order->PeekPosOrderDetailArray() == nullptr || order->PeekPosOrderDetailArray()->Count() != 1) {
            ADD_FAILURE() << "no one-line order: " << demo.Sale.View().TipHtml;
            return;
        }
        EXPECT_EQ(order->CustomerId, "7001");
        memberPrice = order->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailPrice;
        label = demo.Sale.View().CardLabel;

        if (!KeepCashOrderNumbers(demo, sold))
            return;
        bool seen = false;
        QTimer cashier;
        AnswerCashWindow(cashier, seen, Qt::Key_Return, nullptr);
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        EXPECT_TRUE(seen) << "the cash key did not open the quick cash window";
        EXPECT_TRUE(WaitFor([&] { return !server.JournalOf("PosOrderRPC.uploadPosOrder").empty(); }));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(memberPrice, 45.00, 0.001) << "the members-only price";
    EXPECT_EQ(label, "[银卡][120分]");
    ASSERT_EQ(sold.size(), 1u) << Read(home / "Logs" / "FrontTill.log");
    const auto uploads = server.JournalOf("PosOrderRPC.uploadPosOrder");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads.front().Params.dump().find("\"customerId\":\"7001\""), std::string::npos)
        << uploads.front().Params.dump().substr(0, 2000);
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

TEST_F(DemoSaleTest, AVoidedOnlineSaleIsSettledFromTheHistoryOnceThePaymentServiceHoldsItsPayment)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    UseAllpay(tenant, "demo-app", "0123456789abcdef0123456789abcdef");
    GrantResource(tenant, 1, 92, "交易查询");
    GrantResource(tenant, 1, 93, "重打帐单");

    RunDemoTill(false, [&](TDemoTill &demo) {
        // The sale the till stopped waiting for: stored voided, its online payment pending, and
        // the payment service booked it after all.
        Type(demo.Sale, kBarcode);
        std::unique_ptr<model::TPosOrder> voided = model::CloneOf(demo.Sale.CurrentOrder());
        calc::RecalcPosOrder(*voided, true, 0);
        voided->SetOrderState(model::CopyState(model::PosOrderStateCancelled()));
        const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
        const std::string no = orders->SaveOrUpdate(voided.get())->OrderNo;
        const double money = voided->OrderPaymentMoney;
        model::TPaymentArray temps;
        model::TPayment *pending = temps.Add();
        pending->OrderNo = no;
        pending->PaymentNo = no + "-T";
        pending->PaymentPayBy = "支付宝";
        pending->PaymentMoney = pending->PaymentReceive = pending->PaymentPaid = money;
        pending->PaymentTime = voided->OrderDate;
        pending->SystemBookCode = voided->SystemBookCode;
        pending->BranchNum = voided->BranchNum;
        pending->ShiftTableNum = voided->ShiftTableNum;
        pending->ShiftTableBizday = voided->ShiftTableBizDay;
        orders->SaveTempPayment(&temps, no);
        fakecenter::PeerLedgerEntry paid;
        paid.Kind = "payment";
        paid.Key = no;
        paid.Fen = static_cast<long long>(std::llround(money * 100));
        paid.State = "paid";
        paid.Request = {{"operator", voided->OrderOperator}};
        paid.PayType = "支付宝条码支付";
        ASSERT_TRUE(tenant.Ledger("allpay").Add(paid));

        // the cashier presses "已收款" on the order the history opens on
        std::string caption;
        std::set<std::string> others;
        QTimer keys;
        AtHistoryWindow(keys, others, [&](checkout::TFrmTouchFindPosHistory *window) {
            if (!caption.empty())
                return;
            auto *button = static_cast<QPushButton *>(window->Control("btnPaid"));
            caption = button->isVisibleTo(window) ? button->text().toStdString() : std::string("(hidden)");
            if (caption == "已收款")
                button->click();
        });
        demo.Prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
        std::unique_ptr<model::TPosOrder> order;
        int kind = -1;
        std::string orderNo;
        sale::IPaymentScreens *payments = demo.Sale.Env().Payments;
        ASSERT_NE(payments, nullptr);
        EXPECT_FALSE(payments->ShowFindPosHistory(order, kind, orderNo)) << "closed with cancel";
        keys.stop();
        EXPECT_TRUE(demo.Prompt.AllAnswered());
        EXPECT_TRUE(others.empty()) << *others.begin();
        EXPECT_EQ(caption, "已收款");

        const std::unique_ptr<model::TPosOrder> stored = orders->Read(no);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
        EXPECT_FALSE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCancelled()));
        ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
        EXPECT_EQ((*stored->GetPaymentArray())[0]->PaymentBillNo, no);
        EXPECT_EQ(tenant.Ledger("allpay").Count("payment"), 1u) << "nothing paid again";
        const std::string line = "完成打印默认小票" + no + ",";
        EXPECT_TRUE(WaitFor([&] { return Read(home / "Logs" / "FrontTill.log").find(line) != std::string::npos; }));
        const std::string log = Read(home / "Logs" / "FrontTill.log");
        EXPECT_EQ(log.find(line), log.rfind(line)) << "printed once";
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The recovery of an abnormal order whose online payment went through, with a platform coupon
// on the order: it redeems the coupon and settles the sale, as the transaction history does,
// never refusing a sale whose money was taken.
TEST_F(DemoSaleTest, TheRecoveryRedeemsThePlatformCouponOfAnOrderWhosePaymentWentThrough)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    UseAllpay(tenant, "demo-app", "0123456789abcdef0123456789abcdef");
    tenant.SetDataSet("platformCoupons", nlohmann::json::array({{{"code", "MT-R1"}, {"platform", "美团"}}}));

    RunDemoTill(false, [&](TDemoTill &demo) {
        Type(demo.Sale, kBarcode);
        std::unique_ptr<model::TPosOrder> sent = model::CloneOf(demo.Sale.CurrentOrder());
        model::TPosOrderDetail *coupon = sent->GetPosOrderDetailArray()->Add();
        coupon->OrderDetailType = "消费券";
        coupon->OrderDetailItem = "美团券";
        coupon->OrderDetailLotNumber = "现金券";
        coupon->OrderDetailMemo = "美团";
        coupon->OrderDetailTicketUuid = "MT-R1";
        coupon->OrderDetailOnlineUnit = "MT-ORDER";
        coupon->OrderDetailCouponState = 1;
        coupon->OrderDetailAmount = 1;
        coupon->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        sent->OrderCouponDate = sent->OrderDate;
        calc::RecalcPosOrder(*sent, true, 0);
        const double money = sent->OrderPaymentMoney;
        ASSERT_GT(money, 0.0);
        // stored voided, as the online settlement leaves a sale it stopped waiting for
        std::unique_ptr<model::TPosOrder> voidedCopy = model::CloneOf(*sent);
        voidedCopy->SetOrderState(model::CopyState(model::PosOrderStateCancelled()));
        const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
        const std::string no = orders->SaveOrUpdate(voidedCopy.get())->OrderNo;
        sent->OrderNo = no;
        model::TPayment *online = sent->GetPaymentArray()->Add();
        online->OrderNo = no;
        online->PaymentPayBy = "支付宝";
        online->PaymentMoney = online->PaymentReceive = online->PaymentPaid = money;
        online->PaymentTime = sent->OrderDate;
        online->SystemBookCode = sent->SystemBookCode;
        online->BranchNum = sent->BranchNum;
        online->ShiftTableNum = sent->ShiftTableNum;
        online->ShiftTableBizday = sent->ShiftTableBizDay;
        // the till's records of the payment: the snapshot and the pending appeal
        std::string error;
        ASSERT_TRUE(checkout::OrderSnapshotStore(home.Path()).Write(no, *sent, error)) << error;
        fakecenter::PeerLedgerEntry paid;
        paid.Kind = "payment";
        paid.Key = no;
        paid.Fen = static_cast<long long>(std::llround(money * 100));
        paid.State = "paid";
        paid.Request = {{"operator", sent->OrderOperator}};
        paid.PayType = "支付宝条码支付";
        ASSERT_TRUE(tenant.Ledger("allpay").Add(paid));

        demo.Prompt.Expect(testsupport::PromptKind::OrderConfirm).Answer(true);
        demo.Prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
        sale::IPaymentScreens *payments = demo.Sale.Env().Payments;
        ASSERT_NE(payments, nullptr);
        std::unique_ptr<model::TPosOrder> voided = orders->Read(no);
        ASSERT_NE(voided, nullptr);
        EXPECT_TRUE(payments->RecoverAbnormalOrder(*voided, true)) << Read(home / "Logs" / "FrontTill.log");
        EXPECT_TRUE(demo.Prompt.AllAnswered());
        for (const auto &shown : demo.Prompt.Shown())
            EXPECT_EQ(shown.text.find("暂不支持结算"), std::string::npos) << shown.text;

        const std::unique_ptr<model::TPosOrder> stored = orders->Read(no);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
        EXPECT_EQ(server.JournalOf("BizJsonRPC.consumeTicket").size(), 1u) << "the coupon redeemed once";
        EXPECT_EQ(tenant.Ledger("allpay").Count("payment"), 1u) << "nothing paid again";
    });
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// A mistyped package code (the demo's package prefix is "99") is read from the demo centre,
// which knows no such package: the cashier gets the package entry's own refusal with the typed
// text selected for correction, and the centre was asked by a method it serves.
TEST_F(DemoSaleTest, AnUnknownPackageCodeIsRefusedWithItsTextSelected)
{
    RunDemoTill(false, [&](TDemoTill &demo) {
        demo.Prompt.ExpectMessage("包装条码输入有误！");
        Type(demo.Sale, "999999");
        EXPECT_TRUE(demo.Prompt.AllAnswered());
        EXPECT_EQ(demo.Sale.View().InputText, "999999");
        EXPECT_TRUE(demo.Sale.View().InputSelected);
        EXPECT_TRUE(demo.Sale.PeekCurrentOrder() == nullptr ||
                    demo.Sale.PeekCurrentOrder()->PeekPosOrderDetailArray() == nullptr ||
                    demo.Sale.PeekCurrentOrder()->PeekPosOrderDetailArray()->Count() == 0);
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(server.JournalOf("PackageItemRPC.readPackageItem").size(), 1u);
    EXPECT_EQ(server.JournalOf("PackageItemRPC.readPackageItem")[0].ParamsText, R"([{"packageItemCode":"999999"}])");
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
}

// A printed discount code of rate 0.8 for 原味薯片, downloaded with the demo's master data: the
// code, then that item, then another, then cash. Only the line after the code is discounted,
// and the sale reaches the centre once.
TEST_F(DemoSaleTest, ADiscountCodeDiscountsTheNextItemOnlyAndTheSaleGoesUpOnce)
{
    afterBringToDemo = [this] {
        fakecenter::TenantState &tenant = server.Tenant("1001");
        nlohmann::json resources = tenant.DataSet("bookResources");
        for (nlohmann::json &resource : resources)
            if (resource.value("bookResourceName", "") == "零售前台销售参数") {
                std::string param = resource.value("bookResourceParam", "");
                const std::string end = "</零售前台销售参数>";
                param.insert(param.find(end), "  <discountCodeIdentifier>77</discountCodeIdentifier>\n");
                resource["bookResourceParam"] = param;
            }
        tenant.SetDataSet("bookResources", resources);
        const core::TDateTime today = core::DateOf(core::Now());
        auto at = [](core::TDateTime t) { return nlohmann::json{{"time", core::DateTimeToUnixMillis(t, true)}}; };
        tenant.SetDataSet(
            "discountCodes",
            nlohmann::json::array({{{"discountCodeNo", "D1"},
                                    {"systemBookCode", "1001"},
                                    {"discountCodeBarcode", "770001"},
                                    {"discountCodeStatus", 1},
                                    {"discountCodeDateFrom", at(core::IncDay(today, -1))},
                                    {"discountCodeDateTo", at(core::IncDay(today, 30))},
                                    {"discountCodeTimeFrom", at(today)},
                                    {"discountCodeTimeTo", at(today + core::EncodeTime(23, 59, 59, 0).Value())},
                                    {"discountCodeDiscount", 0.8},
                                    {"discountCodeType", "按促销价参与"},
                                    {"discountCodeAssignedType", "商品项目"},
                                    {"discountCodeDetails",
                                     {{"javaClass", "java.util.ArrayList"},
                                      {"list", nlohmann::json::array({{{"discountCodeNo", "D1"}, {"itemNum", 1}}})}}}}}));
    };
    std::string orderNo;
    RunDemoTill(false, [&](TDemoTill &demo) {
        std::vector<std::string> sold;
        if (!KeepCashOrderNumbers(demo, sold))
            return;
        Type(demo.Sale, "770001");
        EXPECT_TRUE(Contains(demo.Sale.View().TipHtml, "已录入折扣码，请录入商品!")) << demo.Sale.View().TipHtml;
        Type(demo.Sale, kBarcode);
        Type(demo.Sale, "6900000000021");
        bool seen = false;
        QTimer cashier;
        AnswerCashWindow(cashier, seen, Qt::Key_Return, nullptr);
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        ASSERT_EQ(sold.size(), 1u) << demo.Sale.View().TipHtml;
        orderNo = sold.front();
        const auto stored = localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(stored, nullptr);
        const model::TPosOrderDetailArray &lines = *stored->GetPosOrderDetailArray();
        ASSERT_EQ(lines.Count(), 2);
        EXPECT_EQ(lines.GetItems(0)->DiscountCodeBarcode, "770001");
        EXPECT_NEAR(lines.GetItems(0)->OrderDetailPaymentMoney, 4.16, 0.001);
        EXPECT_EQ(lines.GetItems(1)->DiscountCodeBarcode, "");
        EXPECT_NEAR(lines.GetItems(1)->OrderDetailPaymentMoney, 8.90, 0.001);
        EXPECT_NEAR(stored->OrderPaymentMoney, 13.06, 0.001);
        EXPECT_TRUE(WaitFor([&] { return !server.JournalOf("PosOrderRPC.uploadPosOrder").empty(); }));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(server.JournalOf("PosOrderRPC.uploadPosOrder").size(), 1u);
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// Two demo items and "包装打印" for one package of 芝士玉米棒: the package is saved at the tenant
// server, its one label carries the barcode the server gave it, the order the first item stored
// is voided, and the barcode typed again brings the package back as a line of the package item.
TEST_F(DemoSaleTest, APackagePrintSavesThePackageAtTheServerPrintsItsBarcodeAndVoidsTheOrder)
{
    afterBringToDemo = [this] {
        fakecenter::TenantState &tenant = server.Tenant("1001");
        GrantResource(tenant, 1, 1414, "包装打印");
        nlohmann::json resources = tenant.DataSet("bookResources");
        for (nlohmann::json &resource : resources)
            if (resource.value("bookResourceName", "") == "零售前台销售参数") {
                std::string param = resource.value("bookResourceParam", "");
                const std::string off = "<AutoFirstItemCreateOrder>0</AutoFirstItemCreateOrder>";
                const auto at = param.find(off);
                ASSERT_NE(at, std::string::npos);
                param.replace(at, off.size(), "<AutoFirstItemCreateOrder>1</AutoFirstItemCreateOrder>");
                resource["bookResourceParam"] = param;
            }
        tenant.SetDataSet("bookResources", resources);
    };
    // The labels the program's printer is handed, passed on to it.
    struct RecordingLabels final : sale::ILabelPrinter
    {
        sale::ILabelPrinter *Wired = nullptr;
        std::vector<std::string> Barcodes;
        void PrintItemLabel(const model::TPosOrderDetail &line, int copies) override
        {
            for (int i = 0; i < copies; ++i)
                Barcodes.push_back(line.OrderDetailPackageBar);
            if (Wired)
                Wired->PrintItemLabel(line, copies);
        }
        void SwitchPrinterMode(bool labels) override
        {
            if (Wired)
                Wired->SwitchPrinterMode(labels);
        }
    };
    RunDemoTill(false, [&](TDemoTill &demo) {
        Type(demo.Sale, kBarcode);
        Type(demo.Sale, "6900000000021");
        ASSERT_NE(demo.Sale.PeekCurrentOrder(), nullptr);
        const std::string orderNo = demo.Sale.PeekCurrentOrder()->OrderNo;
        ASSERT_FALSE(orderNo.empty()) << "the first item did not store the order";

        RecordingLabels labels;
        labels.Wired = demo.Sale.Env().LabelPrinter;
        demo.Sale.Env().LabelPrinter = &labels;

        // The cashier picks 芝士玉米棒 in the item chooser; any other window is declined.
        bool chosen = false;
        std::set<std::string> others;
        QTimer cashier;
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto *grid = modal->findChild<QTableWidget *>();
            if (!grid || modal->windowTitle() != QStringLiteral("商品选择")) {
                others.insert(typeid(*modal).name());
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(modal, &escape);
                return;
            }
            if (chosen)
                return;
            int row = -1;
            for (int r = 0; r < grid->rowCount() && row < 0; ++r)
                if (grid->item(r, 1) && grid->item(r, 1)->text() == QStringLiteral("芝士玉米棒"))
                    row = r;
            if (row < 0) {
                // never left waiting: the chooser without the item is closed
                others.insert("chooser without 芝士玉米棒");
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(modal, &escape);
                return;
            }
            grid->setCurrentCell(row, 1);
            for (QPushButton *button : modal->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("确定(F2)")) {
                    chosen = true;
                    button->click();
                }
        });
        cashier.start();
        prompt.Expect(testsupport::PromptKind::InputNumeric, "请输入份数：").Answer(1);
        EXPECT_TRUE(demo.Frame.Actions().Run("actZCodePayment"));
        cashier.stop();
        EXPECT_EQ(demo.Sale.View().TipHtml, "预包装打印完成，请撕离条码粘贴到商品上。");
        demo.Sale.Env().LabelPrinter = labels.Wired;
        EXPECT_TRUE(chosen) << "the item chooser never came up";
        EXPECT_TRUE(others.empty()) << *others.begin();
        EXPECT_TRUE(prompt.AllAnswered());

        // saved once at the server, with both items, one of each per package
        ASSERT_EQ(server.JournalOf("PackageItemRPC.savePackageItem").size(), 1u);
        fakecenter::TenantState &tenant = server.Tenant("1001");
        ASSERT_EQ(tenant.StoredCount("packageItems"), 1u);
        ASSERT_EQ(labels.Barcodes.size(), 1u);
        const std::string code = labels.Barcodes.front();
        const nlohmann::json package = tenant.StoredOne("packageItems", code);
        ASSERT_FALSE(package.is_null()) << "the label's barcode is not the server's: " << code;
        EXPECT_EQ(package["itemNum"], 5);
        EXPECT_EQ(package["branchNum"], demo.Context.Session().BranchNum());

        // the order is voided and gone from the screen; the package stands in the till's own data
        EXPECT_EQ(demo.Sale.PeekCurrentOrder(), nullptr);
        const auto stored = localdb::GetPOSOrderService(false)->Read(orderNo);
        ASSERT_NE(stored, nullptr);
        ASSERT_NE(stored->PeekOrderState(), nullptr);
        EXPECT_TRUE(model::StateContains(*stored->PeekOrderState(), model::PosOrderStateCancelled()))
            << stored->PeekOrderState()->Name;
        const auto local = localdb::GetPOSItemService()->FindPackageItem("1001", demo.Context.Session().BranchNum(), code);
        ASSERT_NE(local, nullptr);
        ASSERT_NE(local->PeekPackageItemDetails(), nullptr);
        EXPECT_EQ(local->PeekPackageItemDetails()->Count(), 2);

        // the barcode read back: one line of the package item
        demo.Sale.MutableView().InputText = code;
        EXPECT_TRUE(demo.Frame.Actions().Run("actFindByPackageItem"));
        ASSERT_NE(demo.Sale.PeekCurrentOrder(), nullptr);
        const model::TPosOrderDetailArray *lines = demo.Sale.PeekCurrentOrder()->PeekPosOrderDetailArray();
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(lines->Count(), 1);
        EXPECT_EQ(lines->GetItems(0)->ItemNum, 5);
        EXPECT_EQ(lines->GetItems(0)->OrderDetailPackageBar, code);
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

} // namespace

namespace {

//! The real sale frame the main window hosts (the view has no meta-object of its own, so it is
//! found by its type, not by findChild).
sale::SaleFrameView *SaleView(QWidget &window)
{
    for (QWidget *widget : window.findChildren<QWidget *>())
        if (auto *view = dynamic_cast<sale::SaleFrameView *>(widget))
            return view;
    return nullptr;
}

// The demo till runs with shortcuts on (its PosConfig.xml has EnableShortcut): entering the real
// sale frame binds F1 to the help, F12 to leaving and the layout's own shortcuts; F1 shows the
// help listing them; F12 leaves the screen and takes every key away with it.
TEST_F(DemoSaleTest, TheSaleFrameBindsItsShortcutsWhileShownAndTheHelpListsTheLayouts)
{
    // The demo layout gives the payment key F2; the void key becomes Ctrl+Alt+V here.
    nlohmann::json resources = server.Tenant("1001").DataSet("branchResources");
    for (nlohmann::json &resource : resources)
        if (resource["branchResourceName"] == "触摸屏界面布局") {
            std::string layout = resource["branchResourceParam"].get<std::string>();
            const auto at = layout.find("ActionName=\"整单取消\" ActionOrder=\"");
            ASSERT_NE(at, std::string::npos);
            const std::string key = "ActionShortCut=\"";
            const auto from = layout.find(key, at) + key.size();
            layout.replace(from, layout.find('"', from) - from, "Ctrl+Alt+V");
            resource["branchResourceParam"] = layout;
        }
    server.Tenant("1001").SetDataSet("branchResources", resources);

    RunDemoTill(false, [&](TDemoTill &demo) {
        demo.Window.show();
        demo.Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&demo.Window));
        QApplication::processEvents();
        sale::SaleFrameView *frame = SaleView(demo.Window);
        ASSERT_NE(frame, nullptr) << "tile 1 shows the real sale frame";
        std::set<std::string> bound;
        for (QShortcut *shortcut : frame->findChildren<QShortcut *>())
            bound.insert(shortcut->key().toString(QKeySequence::PortableText).toStdString() + " "
                         + shortcut->objectName().toStdString());
        for (const char *expected : {"F1 actShortcut", "F12 actExit", "F2 actPayment", "Ctrl+Alt+V actVoidOrder"})
            EXPECT_EQ(bound.count(expected), 1u) << expected;

        prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
        frame->InputBox()->setFocus();
        QTest::keyClick(frame->InputBox(), Qt::Key_F1);
        ASSERT_FALSE(prompt.Shown().empty());
        const std::string help = prompt.Shown().back().text;
        EXPECT_TRUE(Contains(help, "[快捷键(大小写敏感)]")) << help;
        EXPECT_TRUE(Contains(help, core::Format("%-20s -- %-10s", std::string("结算"), std::string("F2")))) << help;
        EXPECT_TRUE(Contains(help, "Ctrl+Alt+V")) << help;

        QTest::keyClick(frame->InputBox(), Qt::Key_F12);
        QApplication::processEvents();
        EXPECT_NE(demo.Window.Model().ActivePage(), shell::kPosPage) << "F12 left the sale screen";
        EXPECT_TRUE(frame->findChildren<QShortcut *>().isEmpty()) << "leaving removes every key, F12 too";
        EXPECT_TRUE(demo.Sale.View().Shortcuts.empty());
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The NFC payment box of the demo till (a simulated one, Config.xml AlipayBCType 3) types what it
// scans into the till as keys: the code lands in the real input box and RouteInput takes it as
// the item it names. The box's own report of the same scan reaches the sale screen too, and is
// not entered a second time.
TEST_F(DemoSaleTest, AScanOnThePaymentBoxLandsInTheInputBoxOnceAndIsRoutedAsAnItem)
{
    platform::paybox::TSimulatedPaymentBox *box = nullptr;
    afterBringToDemo = [this] {
        std::string config = Read(home / "Config.xml");
        const auto at = config.find("AlipayBCType=\"0\"");
        ASSERT_NE(at, std::string::npos);
        config.replace(at, 16, "AlipayBCType=\"3\"");
        core::WriteFileAtomically(home / "Config.xml", config);
    };
    adjustSteps = [&box](shell::TShellStartupSteps &steps) {
        steps.PaymentBoxDevice = [&box]() -> std::unique_ptr<platform::paybox::IPaymentBox> {
            auto simulated = std::make_unique<platform::paybox::TSimulatedPaymentBox>();
            box = simulated.get();
            return simulated;
        };
    };
    RunDemoTill(false, [&](TDemoTill &demo) {
        ASSERT_NE(box, nullptr) << "the program made its box with the simulated device";
        params::TSaleSharedFlags &flags = demo.Context.Session().Memos().SaleFlags;
        ASSERT_TRUE(WaitFor([&] { return flags.PayBoxConnected.load(); })) << "the box started";
        demo.Window.show();
        demo.Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&demo.Window));
        sale::SaleFrameView *frame = SaleView(demo.Window);
        ASSERT_NE(frame, nullptr);
        // The box shows the empty order: its page gives the scan a way back.
        demo.Sale.RefreshOrderView(nullptr);
        box->Drain();
        ASSERT_FALSE(box->CallsOf("abcp_start_service").empty());

        // The box types the code and Enter into the focused input box, and reports the scan.
        frame->InputBox()->setFocus();
        QTest::keyClicks(frame->InputBox(), QString::fromLatin1(kBarcode));
        QTest::keyClick(frame->InputBox(), Qt::Key_Return);
        box->DeliverEvent(1000, std::string(R"({"result":{"code":1000,"extInfo":"{\"barCode\":\")") + kBarcode
                                    + R"(\",\"openResult\":1,\"alipayUid\":\"2088demo\"}"}})");
        box->Drain();
        QApplication::processEvents();
        EXPECT_TRUE(WaitFor([&] {
            QApplication::processEvents();
            return demo.Sale.PeekCurrentOrder() != nullptr;
        }));
        ASSERT_NE(demo.Sale.PeekCurrentOrder(), nullptr) << demo.Sale.View().TipHtml;
        const model::TPosOrderDetailArray *lines = demo.Sale.PeekCurrentOrder()->PeekPosOrderDetailArray();
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(lines->Count(), 1);
        EXPECT_EQ(lines->GetItems(0)->OrderDetailItem, "原味薯片");
        EXPECT_NEAR(lines->GetItems(0)->OrderDetailAmount, 1, 0.0001) << "the scan is entered once";
        EXPECT_TRUE(frame->InputBox()->text().isEmpty()) << "the box is ready for the next code";
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

//! Every branch-1 record of the demo tenant moved to the head office 99 (its users, machine,
//! storehouse, prices, labels and layout), so that the demo till runs as the head office of a
//! tenant with two branches; the branch list itself is left as it is.
void MoveDemoTenantToHeadOffice(fakecenter::TenantState &tenant)
{
    const std::function<void(nlohmann::json &)> rebranch = [&rebranch](nlohmann::json &value) {
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it)
                if (it.key() == "branchNum" && it.value() == 1)
                    it.value() = 99;
                else
                    rebranch(it.value());
        } else if (value.is_array()) {
            for (nlohmann::json &element : value)
                rebranch(element);
        }
    };
    for (const auto &entry : std::filesystem::directory_iterator(testsupport::InSource(FAKECENTER_DEMO_DIR))) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".json" || name == "branchs" || name == "tenant")
            continue;
        nlohmann::json set = tenant.DataSet(name);
        rebranch(set);
        if (name == "posMachines") {
            for (nlohmann::json &machine : set)
                tenant.AddMachine(machine);
        } else {
            tenant.SetDataSet(name, set);
        }
    }
    tenant.SetBranchNum(99);
}

//! The line grid's column titled `title`; -1 when it has none.
int LineGridColumn(const QTableWidget &grid, const QString &title)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        if (const QTableWidgetItem *header = grid.horizontalHeaderItem(c); header && header->text().trimmed() == title)
            return c;
    return -1;
}

// At the head office of a tenant with two branches, Ctrl+Alt+D on the real sale frame opens the
// shared column dialog "列定制" over the line grid's columns; unticking "优惠金额" and OK hides
// it on the grid, stores the layout locally and sends it to the tenant server as the branch's
// "触摸屏界面布局", and the sale screen opened again shows the same columns.
TEST_F(DemoSaleTest, CtrlAltDHidesALineGridColumnThatTheCentreHoldsAndTheNextSaleScreenShows)
{
    MoveDemoTenantToHeadOffice(server.Tenant("1001"));
    afterBringToDemo = [this] {
        std::string settings = Read(home / "TillSettings.ini");
        const auto at = settings.find("TillBranchNum=1\n");
        ASSERT_NE(at, std::string::npos);
        settings.replace(at, 16, "TillBranchNum=99\n");
        core::WriteFileAtomically(home / "TillSettings.ini", settings);
    };
    const QString hidden = QStringLiteral("优惠金额");
    RunDemoTill(false, [&](TDemoTill &demo) {
        ASSERT_EQ(demo.Context.Session().BranchNum(), 99);
        demo.Window.show();
        demo.Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&demo.Window));
        QApplication::processEvents();
        sale::SaleFrameView *frame = SaleView(demo.Window);
        ASSERT_NE(frame, nullptr);
        const int column = LineGridColumn(*frame->OrderGrid(), hidden);
        ASSERT_GE(column, 0) << "the line grid shows 优惠金额";
        ASSERT_FALSE(frame->OrderGrid()->isColumnHidden(column));
        std::vector<bool> shownBefore;
        for (int c = 0; c < frame->OrderGrid()->columnCount(); ++c)
            shownBefore.push_back(!frame->OrderGrid()->isColumnHidden(c));
        const std::size_t savesBefore = server.JournalOf("BranchResourceRPC.saveBranchResource").size();

        // The cashier unticks 优惠金额 in the dialog and presses 确定; any other window is
        // declined and named.
        bool seen = false;
        std::set<std::string> others;
        QTimer cashier;
        AtWindow<ui::TFrmSetupColVisable>(cashier, others, [&](ui::TFrmSetupColVisable *dialog) {
            if (seen)
                return;
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("列定制"));
            EXPECT_FALSE(dialog->RestoreButton()->isVisibleTo(dialog)) << "the sale screen's form does not restore";
            QTableWidget &rows = *dialog->Grid();
            bool unticked = false;
            for (int r = 0; r < rows.rowCount(); ++r)
                if (rows.item(r, 1) && rows.item(r, 1)->text() == hidden) {
                    ASSERT_EQ(rows.item(r, 0)->checkState(), Qt::Checked);
                    rows.item(r, 0)->setCheckState(Qt::Unchecked);
                    unticked = true;
                }
            EXPECT_TRUE(unticked) << "the dialog lists 优惠金额";
            dialog->OkButton()->click();
        });
        frame->InputBox()->setFocus();
        QTest::keyClick(frame->InputBox(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        cashier.stop();
        ASSERT_TRUE(seen) << "Ctrl+Alt+D opened no column dialog";
        EXPECT_TRUE(others.empty()) << *others.begin();

        const auto expectSameColumns = [&](const char *when) {
            QTableWidget &grid = *frame->OrderGrid();
            ASSERT_EQ(grid.columnCount(), static_cast<int>(shownBefore.size())) << when;
            for (int c = 0; c < grid.columnCount(); ++c)
                EXPECT_EQ(!grid.isColumnHidden(c), c == column ? false : static_cast<bool>(shownBefore[c]))
                    << when << ": column " << c;
        };
        expectSameColumns("after OK");

        // The head office's layout went to the tenant server, which now hands it out.
        EXPECT_EQ(server.JournalOf("BranchResourceRPC.saveBranchResource").size(), savesBefore + 1);
        std::string central;
        for (const nlohmann::json &resource : server.Tenant("1001").DataSet("branchResources"))
            if (resource["branchNum"] == 99 && resource["branchResourceName"] == "触摸屏界面布局")
                central = resource["branchResourceParam"].get<std::string>();
        ASSERT_FALSE(central.empty()) << "fakecenter holds no layout of the head office";
        const auto style = paramdocs::TTouchFormStyleXMLSerializable::Deserialize("1001", central);
        ASSERT_TRUE(style);
        const model::TGridCustomSetting *grid = style->PeekNewOrderDetailGridSetting();
        ASSERT_NE(grid, nullptr) << central;
        const model::TColumnCustomSettingArray *columns = grid->PeekColSettings();
        ASSERT_NE(columns, nullptr) << central;
        bool found = false;
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->GetItems(i)->ColName == hidden.toStdString()) {
                found = true;
                EXPECT_FALSE(columns->GetItems(i)->ColVisable) << central;
            } else {
                EXPECT_TRUE(columns->GetItems(i)->ColVisable) << columns->GetItems(i)->ColName;
            }
        EXPECT_TRUE(found) << central;

        // Leaving and opening the sale screen again shows the same columns.
        demo.Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&demo.Window));
        frame->InputBox()->setFocus();
        QTest::keyClick(frame->InputBox(), Qt::Key_F12);
        QApplication::processEvents();
        ASSERT_NE(demo.Window.Model().ActivePage(), shell::kPosPage) << "F12 left the sale screen";
        demo.Window.Model().PressKey("1");
        QApplication::processEvents();
        ASSERT_EQ(demo.Window.Model().ActivePage(), shell::kPosPage);
        frame = SaleView(demo.Window);
        ASSERT_NE(frame, nullptr);
        expectSameColumns("opened again");
        EXPECT_TRUE(prompt.AllAnswered());
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Unknown().empty()) << Unknown().front();
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

// The customer's pole display on a serial line (a pseudo-terminal pair on COM3) through the
// program's own devices: the sale screen opens it and shows the line, the quick cash window shows
// the amount due when it opens and the change after the settle, on the same open port.
TEST_F(DemoSaleTest, ThePoleDisplayShowsTheAmountDueAtTheCashWindowAndTheChangeAfterTheSettle)
{
    using namespace std::chrono_literals;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    afterBringToDemo = [this, &pty] {
        core::WriteFileAtomically(home / "TillSettings.ini",
                                  Read(home / "TillSettings.ini") + "Ports.COM3=" + pty.Near().string() + "\n");
        std::string pos = Read(home / "PosConfig.xml");
        const std::string off = "<PoleDisplay Enabled=\"False\" Port=\"\"";
        const auto at = pos.find(off);
        ASSERT_NE(at, std::string::npos);
        pos.replace(at, off.size(), "<PoleDisplay Enabled=\"True\" Port=\"COM3\"");
        core::WriteFileAtomically(home / "PosConfig.xml", pos);
    };
    const std::string dueCommand = "\x1b\x51\x41" "5.20\r\x1b\x73\x32";
    const std::string changeCommand = "\x1b\x51\x41" "4.80\r\x1b\x73\x34";
    std::string atOpen;
    std::string afterSettle;
    std::string orderNo;

    RunDemoTill(false, [&](TDemoTill &demo) {
        ASSERT_TRUE(KeepCashSaleNo(demo, orderNo)) << "the program wires the cash key's road";
        Type(demo.Sale, kBarcode);
        EXPECT_NE(pty.FarReadFor(300ms).find(dueCommand), std::string::npos) << "the sale screen shows the line";

        // The cashier at the cash window: what the display got when it opened, then 10.00 handed
        // over and Enter.
        bool seen = false;
        QTimer cashier;
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&] {
            auto *screen = dynamic_cast<checkout::TFrmCashPayment *>(QApplication::activeModalWidget());
            if (!screen || seen)
                return;
            seen = true;
            atOpen = pty.FarReadFor(200ms);
            if (auto *amount = screen->findChild<QLineEdit *>(QStringLiteral("edtCash")))
                amount->setText(QStringLiteral("10"));
            // one Enter: the window takes it at once
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(screen, &press);
        });
        cashier.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        EXPECT_TRUE(seen);
        afterSettle = pty.FarReadFor(300ms);
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(orderNo.empty()) << "not settled";
    EXPECT_EQ(atOpen, dueCommand) << "the amount due when the cash window opens";
    EXPECT_NE(afterSettle.find(changeCommand), std::string::npos) << "the change after the settle";
    EXPECT_FALSE(Contains(Read(home / "Logs" / "FrontTill.log"), "顾显端口未打开"));
    if (HasFailure())
        std::cout << Read(home / "Logs" / "FrontTill.log") << std::endl;
}

} // namespace
