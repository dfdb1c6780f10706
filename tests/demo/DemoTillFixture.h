// The demo till's test fixture: the demo centre on a free loopback port, a program folder
// brought to the demo as the run command does it, and the program's own run over the screen
// models (the real start-up, the login model with the download key, tile 1). Shared by the
// first-sale tests and the tour of the README.
#pragma once

#include "UiTestApp.h"

#include "cards/member/TFrmVipCustomerInput.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/quickcash/QuickCashModel.h"
#include "checkout/session/CheckoutEntries.h"
#include "checkout/OnlineKeyCashier.h"
#include "checkout/views/TFrmCashPayment.h"
#include "checkout/views/CouponItemDialogs.h"
#include "checkout/views/OtherInOutDialogs.h"
#include "params/layout/TouchLayout.h"
#include "sale/views/MoreActionsViews.h"
#include "sale/views/SaleFrameView.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"
#include "ui/ColumnSettingsView.h"
#include "services/checkorder.h"
#include <QComboBox>
#include "model/promotions.h"
#include "params/cache/ParamCacheKeys.h"
#include "services/payment.h"
#include "checkout/views/DiscountNumberDialog.h"
#include "checkout/views/HistoryWindows.h"
#include "checkout/views/RefundDialog.h"
#include "sale/views/ReturnViews.h"
#include "checkout/views/TFrmTouchPayment.h"
#include "core/AtomicFile.h"
#include "support/ProgramHome.h"
#include "core/Format.h"
#include "calc/OrderTotals.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "config/Config.h"
#include "config/PosConfig.h"
#include "devices/recognition/engines/SimulatedSnackDetect.h"
#include "fakecenter/BinaryEndpoint.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/sales.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "platform/MachineIdentity.h"
#include "platform/paybox/PaymentBox.h"
#include "reports/formats/ReportFormatViews.h"
#include "reports/templates/ChooseReportDialog.h"
#include "settings/views/TouchSetupDialog.h"
#include "shell/DailySync.h"
#include "shell/FeatureEntry.h"
#include "reports/shift/PaymentTotal.h"
#include "reports/shift/ShiftRecords.h"
#include "sale/SaleActions.h"
#include "sale/innerorder/InnerOrderMode.h"
#include "sale/views/InnerOrderViews.h"
#include "sale/SaleScreenModel.h"
#include "sale/views/RewardChoiceViews.h"
#include "services/posorder.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/LoginModel.h"
#include "shell/MainWindowModel.h"
#include "shell/ModuleRegistration.h"
#include "shell/ProgramRun.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/ShellStartupSteps.h"
#include "shell/Startup.h"
#include "shell/views/LoginView.h"
#include "shell/views/MainWindowView.h"
#include "shell/wiring/CheckoutWiring.h"
#include "shell/wiring/MessageLoopWait.h"
#include "shell/wiring/PaymentWiring.h"
#include "shell/wiring/ShellWiring.h"
#include "support/CashierTyping.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QPixmap>
#include <QShortcut>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <cmath>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>


namespace demotill {

using testsupport::TProgramHome;

inline constexpr const char *kBarcode = "6900000000014"; // 原味薯片, 5.20
// prefix 22, item code 00151 (红富士苹果, 33.70 the kilogram), 1.500 kg, check digit
inline constexpr const char *kWeightBarcode = "2200151015000";
inline constexpr const char *kNewDayQuestion = "选择了新的营业日之后，原来的营业日的数据将不允许操作！";

inline std::string Read(const std::filesystem::path &file)
{
    return core::ReadWholeFile(file).value_or("");
}

inline bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

//! Runs the message loop until the condition holds or about a minute has gone by.
inline bool WaitFor(const std::function<bool()> &condition)
{
    for (int i = 0; i < 3000; ++i) {
        if (condition())
            return true;
        shell::WaitWithMessageLoop(std::chrono::milliseconds(20));
    }
    return condition();
}

//! The start-up's system boxes, recorded (none is expected on this road).
class RecordingBoxes final : public shell::IStartupBoxes
{
public:
    void SystemBox(const std::string &caption, const std::string &text, shell::StartupIcon, bool) override
    {
        shown.push_back(caption + ": " + text);
    }
    std::vector<std::string> shown;
};

//! The folder as the run command leaves it: the identity of the demo till, the demo tenant's signing key,
//! plain HTTP, LPT1 to a file, Config.xml pointed at the centre and the order platform's key (by
//! tillconfig), PosConfig.xml with the receipt printer on LPT1, the tile keys on and the idle
//! lock after two minutes. With `devices`, also the simulated devices the run command sets up:
//! the simulators, the bank terminal, the drawer kicked through LPT1 and the pole display on
//! COM3 written to a file.
inline void BringToDemo(const std::filesystem::path &home, int port, bool devices = false)
{
    std::string settings = "TillBookCode=1001\nTillBranchNum=1\nTillSigningKey=5a0c3e1f7b9d2846a1c3e5f7092b4d6f\n"
                           "TillCentreHttps=0\nPorts.LPT1="
                           + (home / "receipts.prn").string() + "\n";
    // the partner chain's stored card at the demo centre, as the run command sets it
    settings += "QzqzCardHost=127.0.0.1:" + std::to_string(port) + "\nChainCardPhonePrefix=96\n";
    if (devices) {
        settings += "SimulateDevices=1\nPorts.COM3=" + (home / "pole-display.txt").string() + "\n";
        core::WriteFileAtomically(home / "pole-display.txt", "");
    }
    core::WriteFileAtomically(home / "TillSettings.ini", settings);
    core::WriteFileAtomically(home / "receipts.prn", "");
    const std::string tillconfig =
        "'" + testsupport::InBuild(TILLCONFIG_BIN) + "' '" + home.string() + "' " + std::to_string(port) + " >/dev/null";
    ASSERT_EQ(std::system(tillconfig.c_str()), 0);
    // the demo order platform's signing key, kept protected as the run command keeps it
    const std::string omsKey = "echo 00112233445566778899aabbccddeeff | '" + testsupport::InBuild(TILLCONFIG_BIN)
                               + "' '" + home.string() + "' --oms-key >/dev/null";
    ASSERT_EQ(std::system(omsKey.c_str()), 0);
    std::string pos = Read(testsupport::InSource("PosConfig.xml"));
    auto replace = [&pos](const std::string &from, const std::string &to) {
        const auto at = pos.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pos.replace(at, from.size(), to);
    };
    replace("<Printer LDN=\"\" PortName=\"\" WinName=\"\"", "<Printer LDN=\"\" PortName=\"\" WinName=\"LPT1\"");
    replace("EnableShortcut=\"0\"", "EnableShortcut=\"1\"");
    // the idle lock after two minutes without input
    replace("EnableScreenSaver=\"0\" IdleMinute=\"0\"", "EnableScreenSaver=\"1\" IdleMinute=\"2\"");
    // no card reader: member cards are typed or swiped
    replace("CardType=\"\" PasswdKeyType", "CardType=\"0000\" PasswdKeyType");
    // no tag printer: price tags go to PDF files in the folder
    replace("PriceTagWinName=\"\"", "PriceTagWinName=\"" + core::Utf8ToGbk(config::kPriceTagFileTarget) + "\"");
    if (devices) {
        // the drawer kicked with ESC p through the receipt printer's port
        replace("<CashDrawer Enabled=\"False\" TriggerCommand=\"\" Port=\"\"",
                "<CashDrawer Enabled=\"True\" TriggerCommand=\"27,112,48,16,60\" Port=\"LPT1\"");
        replace("<PoleDisplay Enabled=\"False\" Port=\"\"", "<PoleDisplay Enabled=\"True\" Port=\"COM3\"");
        replace("<MisAllinPay Enabled=\"False\"", "<MisAllinPay Enabled=\"True\"");
    }
    core::WriteFileAtomically(home / "PosConfig.xml", pos);
}

//! Saves a picture of the widget into the build tree.
inline void Screenshot(QWidget &widget, const std::string &name)
{
    QDir().mkpath(QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)));
    widget.grab().save(QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)) + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".png"));
}

inline shell::TMainWindowView *MainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *view = dynamic_cast<shell::TMainWindowView *>(widget))
            return view;
    return nullptr;
}

using testsupport::Type;

class DemoSaleTest : public ::testing::Test
{
protected:
    DemoSaleTest()
        : server(center)
        , binary(center)
    {
        uitest::EnsureApp();
        server.Tenant("1001");
        server.LoadDataFolder("1001", testsupport::InSource(FAKECENTER_DEMO_DIR), platform::MachineId());
        server.SetUnknownMethodReport([this](const std::string &method) {
            std::lock_guard lock(mutex);
            unknown.push_back(method);
        });
        server.SetJournalFile(home / "fakecenter-journal.log");
        // the receipt logo a receipt record may name
        center.Get("/receipt-logo.bmp", [this](const httplib::Request &, httplib::Response &res) {
            ++logoFetches;
            res.set_content("BM-demo-logo", "image/bmp");
        });
        port = center.Start(0);
    }
    ~DemoSaleTest() override { center.Stop(); }

    std::vector<std::string> Unknown()
    {
        std::lock_guard lock(mutex);
        return unknown;
    }

    //! What a test's body gets of the running demo till: the sale screen after tile 1.
    struct TDemoTill
    {
        shell::TAppContext &Context;
        testsupport::ScriptedPrompt &Prompt;
        shell::TMainWindowView &Window;
        shell::TSaleFrameAdapter &Frame;
        sale::TSaleScreenModel &Sale;
        shell::TTillCheckout &Till;
        checkout::CheckoutEntries &Entries;
    };

    //! The program's own run in the demo folder: the real start-up, the login model (the
    //! download key, the demo cashier 1001, the new business day), tile 1, then the body on
    //! the sale screen; the window closes after it. `pictures` saves the login and the tiles.
    void RunDemoTill(bool pictures, const std::function<void(TDemoTill &)> &body)
    {
        ASSERT_GT(port, 0);
        BringToDemo(home.Path(), port, simulatedDevices);
        ASSERT_FALSE(HasFailure());
        if (afterBringToDemo)
            afterBringToDemo();

        // the program folder is this run's own, as the run command gives the till its own: the
        // journals of money through a peer live there, and demo runs in parallel must not meet
        const TProgramHome programHome(home.Path());
        const shell::TModuleRegistration modules;
        auto clock = std::make_shared<core::FixedClock>(core::Now());
        shell::TAppContext context(config::AppPaths(home.Path(), testsupport::InBuild(FRONTTILL_BIN)), clock);
        shell::SetAppContext(&context);
        RecordingBoxes boxes;
        bool loggedIn = false;

        shell::TProgramRun run{prompt, boxes, clock};
        run.Adjust = [&](shell::TShellStartupSteps &steps) {
            steps.LockDir = locks.Path();
            if (adjustSteps)
                adjustSteps(steps);
            // its own login, after the whole start
            steps.LoginDialogOver = nullptr;
            steps.LoginDialog = [&] {
                shell::TLoginModel login(shell::LoginEnvironment(steps, context, shell::ConstValues()));
                login.Show();
                if (pictures) {
                    shell::TLoginView view(login, 1024, 768);
                    Screenshot(view, "login");
                    login.Changed = nullptr;
                }
                if (loginBeforeDownload) {
                    // A cashier who logs in before the first download: any window that comes
                    // up is declined and its class kept.
                    QTimer cashier;
                    cashier.setInterval(5);
                    QObject::connect(&cashier, &QTimer::timeout, [this] {
                        QWidget *modal = QApplication::activeModalWidget();
                        if (!modal)
                            return;
                        windowsBeforeDownload.insert(modal->objectName().toStdString());
                        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(modal, &escape);
                    });
                    cashier.start();
                    login.UserText = "1001";
                    login.PasswordText = "1234";
                    login.SelectNewDay();
                    prompt.ExpectMessage(loginBeforeDownloadMessage);
                    login.Login();
                    cashier.stop();
                    EXPECT_EQ(login.Result, shell::LoginResult::None);
                }
                // The download key ends with its result in front of the cashier: the whole
                // download's word, not its last step's.
                prompt.ExpectMessage(shell::kDownloadDoneText);
                login.DownKey();
                login.UserText = "1001";
                login.PasswordText = "1234";
                login.SelectNewDay();
                prompt.ExpectConfirm(kNewDayQuestion).Answer(true);
                login.Login();
                loggedIn = login.Result == shell::LoginResult::Ok;
                return loggedIn;
            };
            steps.MessageLoop = [&]() -> int {
                shell::TMainWindowView *window = MainWindow();
                if (!window) {
                    ADD_FAILURE() << "no main window";
                    return 1;
                }
                if (pictures)
                    Screenshot(*window, "tiles");
                shell::TMainWindowModel &main = window->Model();
                if (beforeSale)
                    beforeSale(steps);
                main.PressKey("1");
                auto *frame = dynamic_cast<shell::TSaleFrameAdapter *>(main.ShowingSaleFrame());
                if (!frame) {
                    ADD_FAILURE() << "tile 1 did not open the sale screen";
                    return 1;
                }
                // The tours sell on the filled item cache, as a cashier does a few seconds after
                // the login: the fill the login started is waited for.
                frame->FinishItemCacheFill();
                shell::TTillCheckout *till = steps.Checkout();
                auto *entries = till ? dynamic_cast<checkout::CheckoutEntries *>(&till->Entry()) : nullptr;
                if (!entries) {
                    ADD_FAILURE() << "no checkout entry";
                    return 1;
                }
                TDemoTill demo{context, prompt, *window, *frame, frame->Model(), *till, *entries};
                body(demo);
                return 0;
            };
        };
        const int exitCode = shell::RunProgram(context, {}, run);
        shell::SetAppContext(nullptr);
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
        ASSERT_TRUE(loggedIn) << Read(home / "Logs" / "FrontTill.log");
    }

    //! The program's quick cash road, keeping the number of each order it settles in `sold`;
    //! false, with a failure, when the program wires none.
    static bool KeepCashOrderNumbers(TDemoTill &demo, std::vector<std::string> &sold)
    {
        auto &road = demo.Entries.Roads().CashPayment;
        if (!road) {
            ADD_FAILURE() << "the program wires no quick cash window";
            return false;
        }
        const std::function<bool(std::unique_ptr<model::TPosOrder> &)> wired = road;
        road = [&sold, wired](std::unique_ptr<model::TPosOrder> &order) {
            const bool paid = wired(order);
            if (paid && order)
                sold.push_back(order->OrderNo);
            return paid;
        };
        return true;
    }

    //! The program's payment window road, keeping the number of each order it settles in
    //! `sold`; false, with a failure, when the program wires none.
    static bool KeepPaidOrderNumbers(TDemoTill &demo, std::vector<std::string> &sold)
    {
        auto &road = demo.Entries.Roads().TouchPayment;
        if (!road) {
            ADD_FAILURE() << "the program wires no payment window";
            return false;
        }
        const auto wired = road;
        road = [&sold, wired](std::unique_ptr<model::TPosOrder> &order, const std::string &start) {
            const bool paid = wired(order, start);
            if (paid && order)
                sold.push_back(order->OrderNo);
            return paid;
        };
        return true;
    }

    //! The cashier at whatever modal window shows, on the message loop's timer: `act` on each
    //! tick while one does. Started.
    static void AtEveryModal(QTimer &keys, std::function<void(QWidget *)> act)
    {
        keys.setInterval(5);
        QObject::connect(&keys, &QTimer::timeout, [act = std::move(act)] {
            if (QWidget *modal = QApplication::activeModalWidget())
                act(modal);
        });
        keys.start();
    }

    //! A key for the window at its turn of the message loop, as the keyboard gives it.
    static void PostKey(QWidget *to, Qt::Key key)
    {
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }

    //! One demo item sold through the quick cash window and uploaded; its number, empty (with a
    //! failure) when the sale was not settled or never reached the centre.
    std::string SellOneInCashAndUpload(TDemoTill &demo, std::vector<std::string> &sold)
    {
        if (!KeepCashOrderNumbers(demo, sold))
            return {};
        bool seen = false;
        QTimer cashier;
        AnswerCashWindow(cashier, seen, Qt::Key_Return, nullptr);
        Type(demo.Sale, kBarcode);
        EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        cashier.stop();
        if (sold.size() != 1u) {
            ADD_FAILURE() << "the sale was not settled: " << demo.Sale.View().TipHtml;
            return {};
        }
        const std::string orderNo = sold.front();
        if (!WaitFor([&] {
                auto stored = localdb::GetPOSOrderService(false)->Read(orderNo);
                return stored && stored->OrderSynchFlag;
            })) {
            ADD_FAILURE() << "the sale " << orderNo << " was not uploaded";
            return {};
        }
        return orderNo;
    }

    //! The tenant's merchant at the aggregated payment service is `appId` (its parameters at
    //! the till and at the service); the demo's tenders already hold 支付宝 and 微信支付.
    static void UseAllpay(fakecenter::TenantState &tenant, const char *appId, const char *secret)
    {
        tenant.SetDataSet("allpayParam", {{"AppID", appId}, {"Secret", secret}, {"levelSign", false}});
        SetBookResource(tenant, "支付聚合",
                        std::string("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<支付聚合><AppID>") + appId
                            + "</AppID><Secret>" + secret + "</Secret></支付聚合>");
    }

    //! The tenant resource `name` holds `param` (made when the tenant has none).
    static void SetBookResource(fakecenter::TenantState &tenant, const std::string &name, const std::string &param)
    {
        nlohmann::json resources = tenant.DataSet("bookResources");
        bool found = false;
        for (nlohmann::json &resource : resources)
            if (resource["bookResourceName"] == name) {
                resource["bookResourceParam"] = param;
                found = true;
            }
        if (!found)
            resources.push_back({{"systemBookCode", "1001"}, {"bookResourceName", name}, {"bookResourceParam", param}});
        tenant.SetDataSet("bookResources", resources);
    }

    //! The cashier at the history window on the message loop's timer: `act` on each tick while
    //! it shows; any other window is declined with Esc and its class kept in `others`. Started.
    static void AtHistoryWindow(QTimer &keys, std::set<std::string> &others,
                                std::function<void(checkout::TFrmTouchFindPosHistory *)> act)
    {
        AtWindow<checkout::TFrmTouchFindPosHistory>(keys, others, std::move(act));
    }

    //! The cashier at the modal window of class TWindow on the message loop's timer, as at the
    //! history window. Started.
    template <class TWindow>
    static void AtWindow(QTimer &keys, std::set<std::string> &others, std::function<void(TWindow *)> act)
    {
        keys.setInterval(5);
        QObject::connect(&keys, &QTimer::timeout, [&others, act = std::move(act)] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto *window = dynamic_cast<TWindow *>(modal);
            if (!window) {
                others.insert(typeid(*modal).name());
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(modal, &escape);
                return;
            }
            act(window);
        });
        keys.start();
    }

    //! The member key with the cashier at the member dialog: the phone panel (F7), the phone,
    //! Enter; false (with a failure) when the dialog never came up.
    static bool EnterMemberByPhone(TDemoTill &demo, const std::string &phone)
    {
        bool typed = false;
        QTimer cashierAtDialog;
        cashierAtDialog.setInterval(5);
        QObject::connect(&cashierAtDialog, &QTimer::timeout, [&typed, &phone] {
            auto *dialog = dynamic_cast<cards::TFrmVipCustomerInput *>(QApplication::activeModalWidget());
            if (!dialog || typed)
                return;
            typed = true;
            auto *edit = dialog->findChild<QLineEdit *>();
            QWidget *target = edit ? static_cast<QWidget *>(edit) : dialog;
            QTest::keyClick(target, Qt::Key_F7);
            QTest::keyClicks(target, QString::fromStdString(phone));
            QTest::keyClick(target, Qt::Key_Return);
        });
        cashierAtDialog.start();
        EXPECT_TRUE(demo.Frame.Actions().Run("actSelectIcUser"));
        cashierAtDialog.stop();
        EXPECT_TRUE(typed) << "the member key did not open the member dialog";
        return typed;
    }

    //! A new resource of the tenant that the role holds with every action.
    static void GrantResource(fakecenter::TenantState &tenant, int roleNum, int key, const std::string &name)
    {
        nlohmann::json resources = tenant.DataSet("privilegeResourceNews");
        nlohmann::json resource = resources.at(0);
        resource["privilegeResourceKey"] = key;
        resource["privilegeResourceName"] = name;
        resources.push_back(resource);
        tenant.SetDataSet("privilegeResourceNews", resources);
        nlohmann::json roles = tenant.DataSet("systemRoles");
        for (nlohmann::json &role : roles)
            if (role["systemRoleNum"] == roleNum) {
                nlohmann::json grant = role["rolePrivilegeNews"]["list"].at(0);
                grant["privilegeResourceKey"] = key;
                role["rolePrivilegeNews"]["list"].push_back(grant);
            }
        tenant.SetDataSet("systemRoles", roles);
    }

    //! The program's cash road kept, with the number of each order it settles written to
    //! `orderNo`; false when the program wires no cash road.
    static bool KeepCashSaleNo(TDemoTill &demo, std::string &orderNo)
    {
        auto &road = demo.Entries.Roads().CashPayment;
        if (!road)
            return false;
        const std::function<bool(std::unique_ptr<model::TPosOrder> &)> wired = road;
        road = [&orderNo, wired](std::unique_ptr<model::TPosOrder> &order) {
            const bool paid = wired(order);
            if (paid && order)
                orderNo = order->OrderNo;
            return paid;
        };
        return true;
    }

    //! The cashier at the modal windows of a checkout, on the message loop's timer: the quick
    //! cash window gets `key` once (`seen` says it came); any other window is declined with Esc
    //! and its class kept in `declined`.
    static void AnswerCashWindow(QTimer &cashier, bool &seen, Qt::Key key, const char *picture,
                                 std::set<std::string> *declined = nullptr)
    {
        cashier.setInterval(5);
        QObject::connect(&cashier, &QTimer::timeout, [&seen, key, picture, declined] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto *screen = dynamic_cast<checkout::TFrmCashPayment *>(modal);
            if (!screen) {
                if (declined)
                    declined->insert(dynamic_cast<sale::TRewardChoiceView *>(modal)
                                         ? "money reward choice"
                                         : typeid(*modal).name());
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(modal, &escape);
                return;
            }
            // one key: the window takes it at once
            if (seen)
                return;
            seen = true;
            if (picture)
                Screenshot(*screen, picture);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(screen, &press);
        });
        cashier.start();
    }

    testsupport::ScriptedPrompt prompt;
    //! The folder gets the simulated devices of the run command.
    bool simulatedDevices = false;
    //! The cashier logs in once before the download key; the login must answer with
    //! `loginBeforeDownloadMessage`. The windows that came up meanwhile (their object names,
    //! each declined with Esc) are kept in `windowsBeforeDownload`.
    bool loginBeforeDownload = false;
    std::string loginBeforeDownloadMessage;
    std::set<std::string> windowsBeforeDownload;
    //! Run after the folder is brought to the demo, before the program starts.
    std::function<void()> afterBringToDemo;
    //! Run on the start-up steps before the program starts.
    std::function<void(shell::TShellStartupSteps &)> adjustSteps;
    //! Run on the started till before tile 1 opens the sale screen.
    std::function<void(shell::TShellStartupSteps &)> beforeSale;

    testsupport::TempDir home;
    testsupport::TempDir locks;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    fakecenter::BinaryEndpoint binary;
    int port = 0;
    std::atomic<int> logoFetches{0};
    std::mutex mutex;
    std::vector<std::string> unknown;
};

} // namespace demotill
