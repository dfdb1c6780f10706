// The online-order screen as the program wires it, offscreen: the sale frame over the till's
// context, the main window's back-office screens with the online-order rows, the signed client
// on the host's order caller with the key of the till's settings file, and the tenant server's
// platform on loopback. A scanned code in the sale screen's input box opens the screen on that
// order; the main window's reminder opens it on the pending orders.
#include "calc/CalcSession.h"
#include "config/AppPaths.h"
#include "config/LocalSecret.h"
#include "core/AtomicFile.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/CachedLists.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/Privileges.h"
#include "params/session/SessionState.h"
#include "model/settings.h"
#include "platform/display/CustomerScreen.h"
#include "sale/views/OnlineOrderView.h"
#include "services/rpc/TenantFixture.h"
#include "shell/MainWindowModel.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/wiring/OnlineOrderWiring.h"
#include "support/ScriptedPrompt.h"
#include "support/UserRights.h"

#include "UiTestApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace shell {
namespace {

using nlohmann::json;

// The same key goes to both sides: protected into the till's settings file and plain into the
// tenant's omsParam data set. The two must agree for the signed calls to be answered.
constexpr const char *kKey = "0123456789abcdef0123456789abcdef";

// Builds one order as the tenant server stores it. The arguments are the fields the tests tell
// orders apart by; the rest is shared. Note that share_code is the four-letter text "null", not a
// JSON null.
json Order(const std::string &id, const std::string &number, int shipping, int status)
{
    return {{"id", id},
            {"display_order_id", number},
            {"platform", 58},
            {"platform_str", "美团"},
            {"shipping_type", shipping},
            {"status", status},
            {"refund_status", 4},
            {"kiv_store_id", 5},
            {"payment", 12.5},
            {"share_code", "null"}};
}

// Holds the whole wiring for one test. The members are declared in order of dependence, so they go
// in reverse: the online-order screens first, then the main window and the sale frame, and the
// rights and lists they read from after that.
class OnlineOrderWiringTest : public services::rpc::testing::TenantFixture
{
protected:
    OnlineOrderWiringTest()
    {
        uitest::EnsureApp();
        AimAtServer(THostServices::Caller::Order);
        // The key stands protected with the installation's key, as tillconfig --oms-key stores it.
        const config::LocalSecret secret(config::AppPaths(dir.Path(), dir / "FrontTill").LocalKeyFile());
        // The check two lines down makes sure the protected text does not contain the plain key,
        // so the wiring has to read it back through the installation's key file.
        const std::string stored = secret.Protect(kKey);
        core::WriteFileAtomically(dir / "TillSettings.ini", "OmsSigningKey=" + stored + "\n");
        EXPECT_EQ(stored.find(kKey), std::string::npos);
        server.Tenant(services::rpc::testing::kBook).SetDataSet("omsParam", {{"key", kKey}});
        // Two orders that differ in number, shipping type and status, so a row count of 1 in the
        // tests shows that the query picked one and left the other out.
        server.Tenant(services::rpc::testing::kBook)
            .SetDataSet("omsOrders", json::array({Order("A1", "N1001", 2, 18), Order("D1", "N2002", 3, 13)}));
        app.IsOnline = true;
        params::TSessionState &session = app.Session();
        session.Book = services::rpc::testing::kBook;
        session.Branch = 5;
        // The context and the cache each take ownership of a user through a unique_ptr, so one
        // object cannot serve both. The loop builds two alike, number 7 with the online-order
        // right: the first goes to the context, the second into the cache.
        for (int copy = 0; copy < 2; ++copy) {
            auto user = std::make_unique<model::TAppUser>();
            user->AppUserNum = 7;
            user->AppUserName = "张三";
            testsupport::GrantRights(*user, {"前台在线订单"});
            if (copy == 0) {
                app.SetActiveAppUser(std::move(user));
            } else {
                // The rights checks read the cashier of the cache.
                auto active = std::make_unique<model::TAppUserArray>();
                active->Add(std::move(user));
                host->CacheContext().AddCache(params::cachekey::ActiveAppUser, std::move(active), -1, -1);
            }
        }
        // The session is handed over as a bare global pointer, which the destructor has to take
        // back before the session itself goes.
        params::SetSession(&session);
        // The rights checks read the session's cached lists and the cashier's rights.
        lists = std::make_unique<params::TCachedLists>(host->CacheContext(), factory, prompt,
                                                       services::rpc::testing::kBook, 5);
        // The rights are built on the lists, so the lists must exist first. The session gets plain
        // pointers to both while the fixture keeps the ownership.
        rights = std::make_unique<params::TPrivileges>(*lists, nullptr, false);
        session.Lists = lists.get();
        session.Rights = rights.get();
        // The sale screen reads its sale parameters from the cache.
        auto saleParams = std::make_unique<model::TPosSaleParamArray>();
        // One parameter row with its default values is enough here; it has to be in the cache
        // before the sale frame is made.
        saleParams->Add();
        session.Cache().AddCache(params::cachekey::PosSaleParam, std::move(saleParams), -1, -1);

        sale = std::make_unique<TSaleFrameAdapter>(app);
        sale->SetPrompt(&prompt);
        // The frame is registered with the context before the main window is built, since the
        // reminder test reaches it through main->SaleFrame().
        app.RegisterFrame(sale.get());
        TMainWindowEnv window;
        window.Context = &app;
        window.Session = &session;
        window.Prompt = &prompt;
        main = std::make_unique<TMainWindowModel>(std::move(window));
        TOnlineOrderParts parts;
        parts.Host = host;
        parts.Context = &app;
        parts.Prompt = &prompt;
        parts.CustomerScreen = &customer;
        // Records the order number in place of printing, so a test can check both which receipt
        // came out and how many. It captures the fixture, which outlives the screens that hold it.
        parts.PrintReceipt = [this](const model::TPosOrder &order, const sale::online::TOmsReceiptDiscounts &) {
            printed.push_back(order.OrderNo);
        };
        screens = WireOnlineOrders(*main, parts);
    }

    // The body runs before the members are destroyed, so the session and the global pointer are
    // cleared while rights and lists still exist. Nothing is left pointing at them when they go.
    ~OnlineOrderWiringTest() override
    {
        app.Session().Rights = nullptr;
        app.Session().Lists = nullptr;
        params::SetSession(nullptr);
    }

    //! Reads the screen once it is shown modally, then closes it.
    void WhenTheScreenShows(std::string &number, int &rows)
    {
        // The modal screen blocks the caller in an event loop of its own, so the reading must be
        // set up beforehand. The timer fires inside that loop every 5 ms until the screen is
        // there. It writes through references, so number and rows must live until then.
        auto *poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &number, &rows] {
            // With no modal widget, or one of another type, the cast gives null and the next
            // timeout tries again.
            auto *screen = dynamic_cast<sale::TFrmOMSOnlineOrder *>(QApplication::activeModalWidget());
            if (!screen)
                return;
            number = screen->Field("edtOrderNo")->text().toStdString();
            rows = screen->OrderList()->rowCount();
            // The fields are read before the screen is closed; closing it ends the modal loop and
            // lets the blocked call in the test return.
            screen->done(2);
            // deleteLater only marks the timer for the event loop, so stopping it on the next line
            // still acts on a live object.
            poll->deleteLater();
            poll->stop();
        });
        poll->start();
    }

    testsupport::ScriptedPrompt prompt;
    params::TLocalFirstOrgFactory factory;
    std::unique_ptr<params::TCachedLists> lists;
    std::unique_ptr<params::TPrivileges> rights;
    platform::display::TNoCustomerScreen customer;
    std::unique_ptr<TSaleFrameAdapter> sale;
    std::unique_ptr<TMainWindowModel> main;
    std::unique_ptr<sale::IBackOfficeScreens> screens;
    std::vector<std::string> printed;
};

TEST_F(OnlineOrderWiringTest, AScannedCodeOpensTheScreenOnItsOrder)
{
    ASSERT_NE(screens, nullptr);
    std::string number;
    int rows = 0;
    WhenTheScreenShows(number, rows);
    sale->Model().MutableView().InputText = "N1001";
    // Key 13 is carriage return, the end of a scan. The call comes back after the screen has
    // closed, so number and rows are filled when they are checked next.
    EXPECT_TRUE(sale->Model().InputKeyPress(13));
    EXPECT_EQ(number, "N1001");
    // Two orders are stored, but the query carries the scanned number, so N2002 is not listed.
    EXPECT_EQ(rows, 1);
    const auto calls = server.JournalOf("getOrder");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().Params[2]["display_order_id"], "N1001");
    EXPECT_EQ(calls.front().Path, "/cobalt-server/rpc/order");
}

TEST_F(OnlineOrderWiringTest, TheReminderOpensThePendingOrders)
{
    std::string number;
    int rows = 0;
    WhenTheScreenShows(number, rows);
    // Goes through the main window's own view of the sale frame rather than the fixture's pointer,
    // so the link between the two is checked as well.
    main->SaleFrame()->OpenOnlineOrders();
    EXPECT_EQ(number, "N2002");
    EXPECT_EQ(rows, 1);
    // The state goes out as the text "2", not as a number. Of the two stored orders the answer
    // then holds just N2002, with status 13.
    EXPECT_EQ(server.JournalOf("getOrder").front().Params[2]["state"], "2");
}

} // namespace
} // namespace shell

namespace shell {
namespace {

TEST_F(OnlineOrderWiringTest, F2TakesAScannedPickupOrderOverAndPrintsItsReceiptOnce)
{
    json order = Order("A1", "N1001", 2, 18);
    // The base order has no goods, so the one item is added here: one piece at 12.5, which agrees
    // with the payment of 12.5 set by Order().
    order["platform"] = 80;
    order["deliverable"] = true;
    order["order_items"] = json::array({{{"id", 1}, {"kiv_item_id", ""}, {"num", 1}, {"title", "苹果"},
                                         {"refund_status", 4}, {"total_kiv_num", 1}, {"price", 12.5},
                                         {"total_fee", 12.5}}});
    server.Tenant(services::rpc::testing::kBook).SetDataSet("omsOrders", json::array({order}));
    // The receipt order's totals come from the till's calculation, set up as at start-up.
    calc::SetCalcSession(&app.CalcSession());
    prompt.ExpectMessage("订单核销成功！");
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto *screen = dynamic_cast<sale::TFrmOMSOnlineOrder *>(QApplication::activeModalWidget());
        if (!screen)
            return;
        // Stopped before the key is sent, unlike in WhenTheScreenShows: a timeout that came in
        // while F2 is being handled would find the screen again and send a second F2.
        poll->stop();
        poll->deleteLater();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        // sendEvent delivers at once and returns when the key has been handled, so the event can
        // live on the stack and the screen's state can be read right after.
        QApplication::sendEvent(screen, &press);
        // If the handling left the screen open it must be closed here, or the InputKeyPress below
        // would never return.
        if (screen->isVisible())
            screen->done(2);
    });
    poll->start();
    sale->Model().MutableView().InputText = "N1001";
    sale->Model().InputKeyPress(13);
    EXPECT_EQ(server.Tenant(services::rpc::testing::kBook).Ledger("oms").Count("verify"), 1u);
    // Comparing the whole list proves the count as well as the number: a second receipt would make
    // it two entries long. The order number is the prefix ZXDD_ followed by N1001.
    EXPECT_EQ(printed, std::vector<std::string>{"ZXDD_N1001"});
    // The calculation session is a global pointer into app, so it is cleared before the fixture
    // takes app down.
    calc::SetCalcSession(nullptr);
}

} // namespace
} // namespace shell
