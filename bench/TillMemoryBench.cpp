// The whole till's memory over a day, measured on the real program's run: the demo centre with
// 100,000 generated items runs as a process of its own (fakecenter --demo --items), and the
// till's program folder is brought to the demo as the run command does it.
//
// - an earlier run of the program (a child process of this benchmark) downloads the tenant's
//   data with the login's download key, so that the database holds the 100,000 items before
//   the day starts, as on a till that has run before;
// - the measured run, in this process: the program's own start-up and wiring, the login, the
//   sale tile, the item cache's fill after the login (waited for), a large order of 300 lines
//   (300 items scanned) paid in cash, then 500 cash sales of three lines each, all through the
//   sale screen's input box and the cash key's quick cash window, settled, printed and uploaded
//   as the program does them; each sale is an event of its own on the program's message loop,
//   as a cashier's keys are. The till runs with its function keys on, as the run command sets
//   it up.
//
// The counters are the process's resident set (VmRSS), its anonymous part (the heaps: what the
// allocator gives back shows there, while the mapped files' pages come and go with the
// machine's other work) and its peak (VmHWM) after the login, after the fill, after the large
// order (once the loop has done what its end left) and after the 500 sales, in MB, the
// allocator's heap in use and held at the same points, and the resident and heap bytes from the
// login to the filled cache per item.
// Goal: the whole till after 500 sales at most 300 MB. The first day's case downloads the
// catalogue at the login of the measured run itself (the till's first run), its peak under
// 350 MB. The sales' own counters: the large order's event, a small sale's event
// (the median, the 10th and 90th percentiles) and the day's wall time per sale with the loop's
// work between sales (the uploads marking the orders sent); goal: a sale back at 40-54 ms. And
// what giving the heap's free memory back costs once after the last sale ("trim_ms"), which a
// sale would pay if the till gave it back after every sale.
//
// Each day runs in a process of its own (this program started again), as the till's program
// runs once in its process: a case run after another in one process would hold what the other
// left (about 50 MB more at its login).
//
// Run: taskset -c 4,5 build/bench/bench_till_memory (about a minute). For a heap profile of
// what the till holds at a point, the day in this process:
// TILL_MEMORY_IN_PROCESS=1 TILL_MEMORY_EXIT_AT=fill|large|sales heaptrack <the bench> --benchmark_filter=<one case>.
// With TILL_MEMORY_KEEP_DEMO=<folder> the catalogue's download is kept in that folder and the
// next run starts from it (the tile's cases: only the centre is started again).
#include "OffscreenBenchMain.h"

#include "checkout/session/CheckoutEntries.h"
#include "checkout/views/TFrmCashPayment.h"
#include "config/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/prompt/IPrompt.h"
#include "platform/FreeHeap.h"
#include "fakecenter/TenantServerProcess.h"
#include "localdb/StatementsMade.h"
#include "model/sales.h"
#include "params/cache/ParamCache.h"
#include "params/items/ItemCache.h"
#include "params/retail/ListGetters.h"
#include "sale/SaleActions.h"
#include "sale/SaleScreenModel.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/ItemCacheFill.h"
#include "shell/LoginModel.h"
#include "shell/MainWindowModel.h"
#include "shell/ModuleRegistration.h"
#include "shell/ProgramRun.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/ShellStartupSteps.h"
#include "shell/Startup.h"
#include "shell/views/MainWindowView.h"
#include "shell/wiring/CheckoutWiring.h"
#include "shell/wiring/PaymentWiring.h"
#include "shell/wiring/ShellWiring.h"
#include "support/CashierTyping.h"
#include "support/TestPaths.h"
#include "ui/ProgressWindow.h"
#include "ui/QtPictureRecoder.h"
#include "ui/TillApplication.h"

#include <QApplication>
#include <nlohmann/json.hpp>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QInputDevice>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 100000;
constexpr int kSales = 500;
constexpr int kLinesPerSale = 3;
constexpr int kLargeOrderLines = 300;
constexpr const char *kPrepareArg = "--till-memory-prepare";
constexpr const char *kDayArg = "--till-memory-day";
constexpr const char *kNewDayQuestion = "选择了新的营业日之后，原来的营业日的数据将不允许操作！";

std::string ReadText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

//! The process's resident set and its peak, in bytes, from /proc/self/status.
struct TResident
{
    double Rss = 0;
    double Hwm = 0;
    //! The resident set's anonymous part (the heaps, the database engine's own memory, the
    //! threads' stacks), the rest being mapped files (the libraries, the fonts).
    double RssAnon = 0;
    //! The allocator's heap in use, and what it holds from the system (its arenas and mapped
    //! blocks): the difference is free memory the allocator keeps.
    double HeapInUse = 0;
    double HeapHeld = 0;
};

//! For a heap profiler: with TILL_MEMORY_EXIT_AT set to "fill", "large" or "sales" the process
//! ends at that point (std::exit, the stack as it is), so that what the till holds there is what
//! the profile shows as never freed.
void ExitHereIfAsked(const char *point)
{
    const char *at = std::getenv("TILL_MEMORY_EXIT_AT");
    if (at && std::strcmp(at, point) == 0)
        std::exit(0);
}

TResident Resident()
{
    TResident resident;
    const struct mallinfo2 heap = ::mallinfo2();
    resident.HeapInUse = static_cast<double>(heap.uordblks + heap.hblkhd);
    resident.HeapHeld = static_cast<double>(heap.arena + heap.hblkhd);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        const auto kb = [&line] { return std::strtod(line.c_str() + line.find(':') + 1, nullptr) * 1024.0; };
        if (line.rfind("VmRSS:", 0) == 0)
            resident.Rss = kb();
        else if (line.rfind("VmHWM:", 0) == 0)
            resident.Hwm = kb();
        else if (line.rfind("RssAnon:", 0) == 0)
            resident.RssAnon = kb();
    }
    return resident;
}

//! The cashier's prompt of an unattended day: every question confirmed, every input cancelled,
//! and each text shown kept, so that the run can tell a sale that met a message.
class TUnattendedPrompt final : public core::IPrompt
{
public:
    bool confirm(const std::string &text) override { return Keep(text), true; }
    void message(const std::string &text, bool) override { Keep(text); }
    void longMessage(const std::string &text, bool) override { Keep(text); }
    void timedMessage(const std::string &text, bool) override { Keep(text); }
    void closeOnly(const std::string &text) override { Keep(text); }
    void tip(const std::string &text) override { Keep(text); }
    bool orderConfirm(const std::string &text) override { return Keep(text), true; }
    bool orderTip(const std::string &text) override { return Keep(text), true; }
    int confirmThreeAnswers(const std::string &text) override { return Keep(text), 1; }
    int confirmThree(const std::string &text, const std::string &) override { return Keep(text), 1; }
    bool autoConfirm(const std::string &text) override { return Keep(text), true; }
    bool confirmWithVoice(const std::string &text) override { return Keep(text), true; }
    void systemBox(const std::string &caption, const std::string &text, core::SystemIcon) override
    {
        Keep(caption + ": " + text);
    }
    std::optional<std::string> inputCode(const std::string &title, const std::string &, bool) override
    {
        return Keep(title), std::nullopt;
    }
    std::optional<std::string> inputText(const std::string &title, const std::string &, bool) override
    {
        return Keep(title), std::nullopt;
    }
    std::optional<std::string> inputMemo(const std::string &title, const std::string &, int, bool) override
    {
        return Keep(title), std::nullopt;
    }
    std::optional<std::string> selectQuickMemo() override { return std::nullopt; }
    std::optional<double> inputNumber(double, const std::string &prompt, core::NumberKind) override
    {
        return Keep(prompt), std::nullopt;
    }
    std::optional<double> inputQuantity(double, const std::string &unit, double) override
    {
        return Keep(unit), std::nullopt;
    }
    std::optional<double> inputLimitedQuantity(double, const std::string &unit, double) override
    {
        return Keep(unit), std::nullopt;
    }
    std::optional<std::string> inputNumberString(const std::string &prompt, const std::string &, bool) override
    {
        return Keep(prompt), std::nullopt;
    }
    std::optional<core::TDateTime> inputDate(core::TDateTime) override { return std::nullopt; }
    std::optional<std::string> inputPassword(const std::string &prompt) override
    {
        return Keep(prompt), std::nullopt;
    }
    std::optional<double> inputNumeric(const std::string &caption, const std::string &, double) override
    {
        return Keep(caption), std::nullopt;
    }
    std::optional<std::string> chooseText(const std::vector<std::string> &) override { return std::nullopt; }
    std::optional<std::size_t> selectCombo(const std::vector<std::string> &) override { return std::nullopt; }
    std::optional<std::string> selectCustomerGroup() override { return std::nullopt; }
    std::unique_ptr<core::IProgress> progress(const std::string &title, int maximum) override
    {
        if (ShowsProgress)
            return std::make_unique<ui::ProgressHandle>(std::make_unique<ui::ProgressWindow>(title, maximum));
        struct TNoProgress final : core::IProgress
        {
            void set(int, const std::string &) override {}
            void close() override {}
        };
        return std::make_unique<TNoProgress>();
    }

    std::unique_ptr<core::IProgress> progressIfSlow(const std::string &title, int maximum) override
    {
        if (ShowsProgress)
            return std::make_unique<ui::SlowProgressHandle>(title, maximum);
        return progress(title, maximum);
    }

    std::vector<std::string> Shown;
    //! The program's own progress window for the operations that show one (a window on the
    //! screen, as the cashier sees it), in place of none.
    bool ShowsProgress = false;

private:
    void Keep(const std::string &text) { Shown.push_back(text); }
};

class TNoBoxes final : public shell::IStartupBoxes
{
public:
    void SystemBox(const std::string &caption, const std::string &text, shell::StartupIcon, bool) override
    {
        Shown.push_back(caption + ": " + text);
    }
    std::vector<std::string> Shown;
};

shell::TMainWindowView *MainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *view = dynamic_cast<shell::TMainWindowView *>(widget))
            return view;
    return nullptr;
}

using testsupport::Type;

//! Config.xml of the program folder in `home` pointed at the centre on `port` (by tillconfig).
void PointAtCentre(const fs::path &home, int port)
{
    const std::string tillconfig = "'" + testsupport::InBuild(TILLCONFIG_BIN) + "' '" + home.string() + "' "
                                   + std::to_string(port) + " >/dev/null";
    if (std::system(tillconfig.c_str()) != 0)
        throw std::runtime_error("tillconfig failed");
}

//! The program folder of a till brought to the demo as the run command does it: the demo till's
//! identity and signing key, plain HTTP, the receipt printer on LPT1 written to a file, and
//! Config.xml pointed at the centre on `port` (by tillconfig).
void BringToDemo(const fs::path &home, int port)
{
    fs::create_directories(home);
    core::WriteFileAtomically(home / "TillSettings.ini",
                              "TillBookCode=1001\nTillBranchNum=1\nTillSigningKey=00112233445566778899aabbccddeeff\n"
                              "TillCentreHttps=0\nPorts.LPT1="
                                  + (home / "receipts.prn").string() + "\n");
    core::WriteFileAtomically(home / "receipts.prn", "");
    PointAtCentre(home, port);
    std::string pos = ReadText(testsupport::InSource("PosConfig.xml"));
    const std::string printer = "<Printer LDN=\"\" PortName=\"\" WinName=\"\"";
    const auto at = pos.find(printer);
    if (at == std::string::npos)
        throw std::runtime_error("PosConfig.xml names no receipt printer");
    pos.replace(at, printer.size(), "<Printer LDN=\"\" PortName=\"\" WinName=\"LPT1\"");
    // the function keys on, as the run command sets the till up
    const std::string keysOff = "EnableShortcut=\"0\"";
    const auto keys = pos.find(keysOff);
    if (keys == std::string::npos)
        throw std::runtime_error("PosConfig.xml has no function-key switch");
    pos.replace(keys, keysOff.size(), "EnableShortcut=\"1\"");
    core::WriteFileAtomically(home / "PosConfig.xml", pos);
}

//! The number of the first generated item: the centre numbers them after the demo's own.
int FirstGeneratedItem()
{
    const nlohmann::json own = nlohmann::json::parse(ReadText(testsupport::InSource(FAKECENTER_DEMO_DIR "/posItems.json")));
    int last = 0;
    for (const nlohmann::json &item : own)
        last = std::max(last, item.at("itemNum").get<int>());
    return last + 1;
}

//! What the measured run saw.
//! The value `share` of the way up the sorted values (0.5: the median).
double Quantile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

double Median(std::vector<double> values)
{
    return Quantile(std::move(values), 0.5);
}

struct TDay
{
    TResident AfterLogin;
    TResident AfterFill;
    //! After the large order, at the next event of the loop.
    TResident AfterLarge;
    TResident AfterSales;
    int Items = 0;
    int Sold = 0;
    //! Each sale's event, in seconds: the three scans typed into the input box and the cash key
    //! to the order settled (stored, printed and queued for its upload).
    std::vector<double> SaleSeconds;
    //! The large order's event: its scans and the cash key to the order settled.
    double LargeSaleSeconds = 0;
    //! The heap's free memory given back to the system once after the last sale.
    double TrimSeconds = 0;
    //! From the first sale's event to the end of the last, the loop's work between them (the
    //! uploads marking the orders sent, their answers, timers) in it.
    double SalesSeconds = 0;
    std::string Failure;
};

//! Calls `settled` after every order the program's quick cash window settles; false when the
//! program wires none.
bool OnCashSale(shell::TShellStartupSteps &steps, std::function<void()> settled)
{
    shell::TTillCheckout *till = steps.Checkout();
    auto *entries = till ? dynamic_cast<checkout::CheckoutEntries *>(&till->Entry()) : nullptr;
    if (!entries || !entries->Roads().CashPayment)
        return false;
    auto &road = entries->Roads().CashPayment;
    const std::function<bool(std::unique_ptr<model::TPosOrder> &)> wired = road;
    road = [wired, settled = std::move(settled)](std::unique_ptr<model::TPosOrder> &order) {
        const bool paid = wired(order);
        if (paid && order)
            settled();
        return paid;
    };
    return true;
}

//! The cashier's day on the running main window: tile 1, the fill waited for, then the sales one
//! queued event after another; the loop ends after the last (or at a failure).
class TCashierDay
{
public:
    TCashierDay(shell::TShellStartupSteps &steps, TUnattendedPrompt &prompt, TDay &day)
        : m_steps(steps)
        , m_prompt(prompt)
        , m_day(day)
    {
    }

    //! Opens the sale screen and waits for the fill; false (the failure kept) when the program
    //! did not get there.
    bool Open()
    {
        shell::TMainWindowView *window = MainWindow();
        if (!window)
            return Fail("no main window");
        window->Model().PressKey("1");
        m_frame = dynamic_cast<shell::TSaleFrameAdapter *>(window->Model().ShowingSaleFrame());
        if (!m_frame)
            return Fail("tile 1 did not open the sale screen");
        m_frame->FinishItemCacheFill();
        m_day.AfterFill = Resident();
        ExitHereIfAsked("fill");
        if (const auto items = params::PeekCacheFilterPosItems())
            m_day.Items = items->Count();
        if (!OnCashSale(m_steps, [this] { ++m_day.Sold; }))
            return Fail("the program wires no quick cash window");
        // The cashier at the quick cash window: Enter takes the amount it offers, the amount
        // due; any other window is declined.
        m_cashier.setInterval(1);
        QObject::connect(&m_cashier, &QTimer::timeout, [] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            const bool cash = dynamic_cast<checkout::TFrmCashPayment *>(modal) != nullptr;
            QKeyEvent key(QEvent::KeyPress, cash ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal, &key);
        });
        m_first = FirstGeneratedItem();
        m_shownBefore = m_prompt.Shown.size();
        return true;
    }

    //! One sale of a few scanned lines paid in cash; the next is queued after it, and the loop
    //! ends after the last.
    void SellNext()
    {
        if (!m_largeSold)
            return SellLarge();
        if (m_order == 0) {
            m_day.AfterLarge = Resident();
            ExitHereIfAsked("large");
        }
        if (m_order == kSales) {
            m_day.SalesSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_salesStart).count();
            m_day.AfterSales = Resident();
            ExitHereIfAsked("sales");
            // what giving the heap back after every sale would cost each: once after the last
            const auto trimStart = std::chrono::steady_clock::now();
            platform::ReturnFreeHeap();
            m_day.TrimSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - trimStart).count();
            End();
            return;
        }
        const auto saleStart = std::chrono::steady_clock::now();
        if (m_order == 0)
            m_salesStart = saleStart;
        m_cashier.start();
        for (int line = 0; line < kLinesPerSale; ++line) {
            char barcode[24];
            std::snprintf(barcode, sizeof barcode, "69%08d", m_first + static_cast<int>(m_random() % kItems));
            Type(m_frame->Model(), barcode);
        }
        const int before = m_day.Sold;
        m_frame->Actions().Run("actCashPayment");
        m_cashier.stop();
        m_day.SaleSeconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - saleStart).count());
        ++m_order;
        if (m_day.Sold != before + 1)
            return NotSettled("sale " + std::to_string(m_order) + " was not settled");
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { SellNext(); }, Qt::QueuedConnection);
    }

private:
    //! The day's large order: 300 items scanned, each a line of its own, paid in cash; the small
    //! sales are queued after it.
    void SellLarge()
    {
        m_largeSold = true;
        const auto start = std::chrono::steady_clock::now();
        m_cashier.start();
        for (int line = 0; line < kLargeOrderLines; ++line) {
            char barcode[24];
            std::snprintf(barcode, sizeof barcode, "69%08d", m_first + line * (kItems / kLargeOrderLines) + 7);
            Type(m_frame->Model(), barcode);
        }
        const model::TPosOrder *order = m_frame->Model().PeekCurrentOrder();
        const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
        const int entered = lines ? lines->Count() : 0;
        const int before = m_day.Sold;
        m_frame->Actions().Run("actCashPayment");
        m_cashier.stop();
        m_day.LargeSaleSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (entered != kLargeOrderLines || m_day.Sold != before + 1)
            return NotSettled("the large order (" + std::to_string(entered) + " lines) was not settled");
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { SellNext(); }, Qt::QueuedConnection);
    }
    bool Fail(const std::string &failure)
    {
        m_day.Failure = failure;
        return false;
    }
    //! Ends the day at a sale that was not settled, with the last text the cashier was shown.
    void NotSettled(std::string failure)
    {
        if (m_prompt.Shown.size() > m_shownBefore)
            failure += ": " + m_prompt.Shown.back();
        Fail(failure);
        End();
    }
    void End()
    {
        if (m_steps.CloseMainWindowNow)
            m_steps.CloseMainWindowNow();
        else
            QCoreApplication::exit(0);
    }

    shell::TShellStartupSteps &m_steps;
    TUnattendedPrompt &m_prompt;
    TDay &m_day;
    shell::TSaleFrameAdapter *m_frame = nullptr;
    QTimer m_cashier;
    std::mt19937 m_random{20261230u};
    int m_first = 0;
    int m_order = 0;
    bool m_largeSold = false;
    std::size_t m_shownBefore = 0;
    std::chrono::steady_clock::time_point m_salesStart;
};

//! What the measured run does once the main window's loop runs: false (with the failure kept by
//! it) ends the loop with an error; it ends the loop itself when done.
using TStartDay = std::function<bool(shell::TShellStartupSteps &, TUnattendedPrompt &)>;

//! How the run's login goes: the login alone (the catalogue downloaded by an earlier run), the
//! download alone (the login then cancelled, which ends the run), or the first day's: the
//! download key, then the login in the same process.
enum class ELogin
{
    Login,
    DownloadOnly,
    DownloadThenLogin,
};

//! The program's own run in `home` against the centre (FRONTTILL_HOME set to it while it
//! runs): the login as `mode` says, to a new business day (its time in `loginSeconds`), then
//! `start` as the first event of the main window's loop.
int RunProgramDay(const fs::path &home, const fs::path &locks, ELogin mode, TDay &day, TStartDay start,
                  double *loginSeconds = nullptr)
{
    ::setenv("FRONTTILL_HOME", home.c_str(), 1);
    const shell::TModuleRegistration modules;
    const ui::TQtPictureRecoderRegistration pictureRecoder;
    shell::TAppContext context(config::AppPaths(home, testsupport::InBuild(FRONTTILL_BIN)));
    shell::SetAppContext(&context);
    TUnattendedPrompt prompt;
    TNoBoxes boxes;
    bool loggedIn = false;
    shell::TProgramRun run{prompt, boxes};
    run.Adjust = [&](shell::TShellStartupSteps &steps) {
        steps.LockDir = locks;
        // its own login, after the whole start
        steps.LoginDialogOver = nullptr;
        steps.LoginDialog = [&] {
            shell::TLoginModel login(shell::LoginEnvironment(steps, context, shell::ConstValues()));
            login.Show();
            if (mode != ELogin::Login)
                login.DownKey();
            // the download alone: the login cancelled, the program ends
            if (mode == ELogin::DownloadOnly)
                return false;
            login.UserText = "1001";
            login.PasswordText = "1234";
            login.SelectNewDay();
            const auto loginStart = std::chrono::steady_clock::now();
            login.Login();
            if (loginSeconds)
                *loginSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loginStart).count();
            loggedIn = login.Result == shell::LoginResult::Ok;
            // the fill starts after the login
            day.AfterLogin = Resident();
            return loggedIn;
        };
        // The program's own message loop, with the cashier's day queued on it: each sale one
        // event of its own, as a cashier's keys come, so that what the loop does between two
        // sales (deferred deletes, timers, the uploads' answers) is done as in the program.
        const std::function<int()> programLoop = steps.MessageLoop;
        steps.MessageLoop = [&, programLoop]() -> int {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    if (!start(steps, prompt))
                        QCoreApplication::exit(1);
                },
                Qt::QueuedConnection);
            const int code = programLoop ? programLoop() : 1;
            return day.Failure.empty() ? code : 1;
        };
    };
    const int exitCode = shell::RunProgram(context, {}, run);
    shell::SetAppContext(nullptr);
    if (!loggedIn && day.Failure.empty())
        day.Failure = "the login failed"
                      + (!prompt.Shown.empty() ? ": " + prompt.Shown.back()
                         : !boxes.Shown.empty() ? ": " + boxes.Shown.back()
                                                : std::string());
    return exitCode;
}

//! Whether a round's program ran its day: a failed one ends the bench with its failure, its
//! folder kept and named; a day that ran leaves nothing behind.
bool RoundRan(benchmark::State &state, const TDay &day, int exitCode, const fs::path &home)
{
    if (!day.Failure.empty() || exitCode != 0) {
        std::fprintf(stderr, "the run's folder: %s\n", home.c_str());
        state.SkipWithError(day.Failure.empty() ? "the program failed" : day.Failure.c_str());
        return false;
    }
    std::error_code ec;
    fs::remove_all(home.parent_path(), ec);
    return true;
}

//! The day of the memory's measure: the sale tile, the fill waited for and the day's sales,
//! measured into `day`.
int RunTill(const fs::path &home, const fs::path &locks, ELogin mode, TDay &day)
{
    std::unique_ptr<TCashierDay> cashier;
    return RunProgramDay(home, locks, mode, day, [&](shell::TShellStartupSteps &steps, TUnattendedPrompt &prompt) {
        cashier = std::make_unique<TCashierDay>(steps, prompt, day);
        if (!cashier->Open())
            return false;
        cashier->SellNext();
        return true;
    });
}

//! The earlier run that downloads the catalogue: this program again, in a process of its own,
//! so that nothing of the download stays in the measured process.
void PrepareInChild(const fs::path &home, const fs::path &locks)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(self.c_str(), self.c_str(), kPrepareArg, home.c_str(), locks.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the download run failed; see " + (home / "Logs" / "FrontTill.log").string());
}

//! What a day's run saw, written by the process that ran it for the one that started it: one
//! figure a line.
void WriteDay(const TDay &day, const fs::path &file)
{
    std::ofstream out(file);
    out.precision(17);
    for (const TResident *r : {&day.AfterLogin, &day.AfterFill, &day.AfterLarge, &day.AfterSales})
        out << r->Rss << ' ' << r->Hwm << ' ' << r->RssAnon << ' ' << r->HeapInUse << ' ' << r->HeapHeld << '\n';
    out << day.Items << ' ' << day.Sold << ' ' << day.SalesSeconds << ' ' << day.LargeSaleSeconds << ' '
        << day.TrimSeconds << ' ' << day.SaleSeconds.size() << '\n';
    for (const double seconds : day.SaleSeconds)
        out << seconds << '\n';
    out << day.Failure << '\n';
}

bool ReadDay(const fs::path &file, TDay &day)
{
    std::ifstream in(file);
    for (TResident *r : {&day.AfterLogin, &day.AfterFill, &day.AfterLarge, &day.AfterSales})
        in >> r->Rss >> r->Hwm >> r->RssAnon >> r->HeapInUse >> r->HeapHeld;
    std::size_t sales = 0;
    in >> day.Items >> day.Sold >> day.SalesSeconds >> day.LargeSaleSeconds >> day.TrimSeconds >> sales;
    day.SaleSeconds.resize(sales);
    for (double &seconds : day.SaleSeconds)
        in >> seconds;
    // a file cut short, or none, holds no figures
    if (!in)
        return false;
    in >> std::ws;
    std::getline(in, day.Failure);
    return true;
}

//! The day run by a process of its own, as a till's program runs once in its process: what an
//! earlier case left in this one (the database engine's, the program's statics) is not the
//! day's. With TILL_MEMORY_IN_PROCESS set (for a heap profiler of this process) it runs here.
int RunDayInChild(const fs::path &home, const fs::path &locks, bool firstDay, TDay &day)
{
    if (std::getenv("TILL_MEMORY_IN_PROCESS"))
        return RunTill(home, locks, firstDay ? ELogin::DownloadThenLogin : ELogin::Login, day);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path figures = home.parent_path() / "day-figures.txt";
    // an earlier day's figures are not this one's
    std::error_code removed;
    fs::remove(figures, removed);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(self.c_str(), self.c_str(), kDayArg, home.c_str(), locks.c_str(), firstDay ? "1" : "0",
                figures.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!ReadDay(figures, day) && day.Failure.empty())
        day.Failure = "the day's run left no figures";
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

//! The demo centre with the generated items on a port of its own, and a till's program folder
//! brought to it that has downloaded the catalogue and never logged in.
struct TDemoTill
{
    //! `downloaded`: the folder has downloaded the catalogue (by a run of its own); else it has
    //! never run. `keepable`: runs only on copies of the folder (FreshHome), which may be kept.
    explicit TDemoTill(int items = kItems, bool downloaded = true, bool keepable = false)
    {
        // TILL_MEMORY_KEEP_DEMO=<folder>: the downloaded folder is kept there (one per catalogue
        // size) and taken again by the next run, which then only starts the centre
        const char *keep = downloaded && keepable ? std::getenv("TILL_MEMORY_KEEP_DEMO") : nullptr;
        if (keep && *keep) {
            m_kept = true;
            root = fs::path(keep) / ("items-" + std::to_string(items));
            fs::create_directories(root);
        } else {
            std::string pattern = (fs::temp_directory_path() / "till-bench-memory-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                throw std::runtime_error("cannot create a temporary folder");
            root = pattern;
        }
        home = root / "home";
        locks = root / "locks";
        fs::create_directories(locks);
        const fs::path prepared = root / "prepared";
        const bool reuse = m_kept && fs::exists(prepared);
        try {
            port = fakecenter::FreePort();
            centre = std::make_unique<fakecenter::TTenantServerProcess>(
                testsupport::InBuild(FAKECENTER_BIN),
                std::vector<std::string>{"--demo", "--port", std::to_string(port), "--items", std::to_string(items),
                                         "--journal", (root / "fakecenter-journal.log").string()},
                port);
            // a catalogue of a million items takes the centre longer to generate than the
            // process's own wait
            for (int i = 0; i < 600 && !fakecenter::Accepts(port); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!fakecenter::Accepts(port))
                throw std::runtime_error("the demo centre did not start");
            if (reuse) {
                // the kept folder pointed at this run's centre
                PointAtCentre(home, port);
                return;
            }
            std::error_code cleared;
            fs::remove_all(home, cleared);
            BringToDemo(home, port);
            if (items > kItems) {
                // the download's pages of a million items are more than a till's default cap
                std::ofstream settings(home / "TillSettings.ini", std::ios::app);
                settings << "DownloadPageLimit=10000\n";
            }
            if (downloaded)
                PrepareInChild(home, locks);
            // a download that stored nothing (the centre gone) is not kept for the next run
            if (m_kept && fs::exists(home / "SHOPDATA_1001.FDB"))
                std::ofstream{prepared};
        } catch (...) {
            centre.reset();
            std::error_code ec;
            if (!m_kept)
                fs::remove_all(root, ec);
            throw;
        }
    }
    ~TDemoTill()
    {
        centre.reset();
        std::error_code ec;
        if (!m_kept)
            fs::remove_all(root, ec);
    }
    //! A copy of the prepared program folder, for a run that starts where the download left it
    //! (its single-instance lock in a folder of its own beside it: a run in this process keeps
    //! its lock until the process ends).
    fs::path FreshHome(int run) const
    {
        const fs::path copy = root / ("run" + std::to_string(run)) / "home";
        std::error_code ec;
        fs::remove_all(copy.parent_path(), ec);
        fs::create_directories(copy.parent_path() / "locks");
        fs::copy(home, copy, fs::copy_options::recursive);
        return copy;
    }

    fs::path root;
    fs::path home;
    fs::path locks;
    int port = 0;
    std::unique_ptr<fakecenter::TTenantServerProcess> centre;

private:
    bool m_kept = false;
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

//! What one run of the sale tile after the login saw, in seconds.
struct TTileRun
{
    double Login = 0;
    double Tile = 0;
    //! From the tile to the sale screen painted as it opens, before what it reads once shown.
    double Shown = 0;
    //! From the tile to the end of the first paint the window system asked of the sale screen
    //! (a window on a screen is painted once it is exposed, whatever the program painted
    //! before); 0 when none came before the fill's lists were shown.
    double Painted = 0;
    double Scan = 0;
    //! The longest turn of the event loop after the tile until the fill's lists are shown (the
    //! scan's among them).
    double LongestTurn = 0;
    //! The same without the scan made at once: the turns of the fill's end.
    double FillTurn = 0;
    //! From the tile to the fill's lists shown on the screen.
    double Filled = 0;
    std::size_t LabelTiles = 0;
    //! Once the fill's lists are shown: the first scan on them (the tile at once; the tile after
    //! the fill opened on them and its scan is the first) and the next.
    double FirstOnCache = 0;
    double Next = 0;
    //! The sale screen's layouts of the tile after it was first painted (TLayoutWatch): those of
    //! its event and those it left for the loop; and the time of the tile's last layout.
    std::size_t TileLayouts = 0;
    //! The statements the database engine made (and prepared) during the first scan on the
    //! filled cache, the next, and the last scan made.
    std::uint64_t FirstScanStatements = 0;
    std::uint64_t NextScanStatements = 0;
    std::uint64_t LastScanStatements = 0;
    //! Of those two scans and of the last one made, the screen thread's time on the processor
    //! and the rest of the scan's time, off it (waiting for the processor or for another
    //! thread): a first scan that does more than the next shows in its processor time, one held
    //! up by another thread or process on the core in the rest.
    double FirstOnCacheCpu = 0;
    double FirstOnCacheWait = 0;
    double NextCpu = 0;
    double NextWait = 0;
    double LastScanCpu = 0;
    double LastScanWait = 0;
    double LastLayout = 0;
};

//! The calling thread's time on the processor so far, in seconds.
double ThreadCpuSeconds()
{
    timespec cpu{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
}

//! Watches, without taking anything, for the first paint of a widget and its children after it
//! is armed: the time its paint began and the time the loop went on to anything else (the end
//! of that paint).
class TPaintWatch : public QObject
{
public:
    void Arm(QWidget *widget, std::chrono::steady_clock::time_point from)
    {
        m_widget = widget;
        m_from = from;
        m_painting = false;
        m_seen = false;
        m_painted = 0;
        QCoreApplication::instance()->installEventFilter(this);
    }
    void Disarm() { QCoreApplication::instance()->removeEventFilter(this); }
    //! Seconds from the arming to the paint's end; 0 when not yet painted.
    double Painted() const { return m_painted; }
    //! A repaint the program asked returned (its pixels handed to the window system): a paint
    //! of ours begun since the arming ends here, whatever events its widgets' paints sent.
    void RepaintReturned()
    {
        if (m_seen)
            m_painted = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_from).count();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_painted > 0 || !m_widget)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool ours = event->type() == QEvent::Paint && widget
                          && (widget == m_widget || m_widget->isAncestorOf(widget));
        if (ours)
            m_painting = m_seen = true;
        else if (m_painting)
            m_painted = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_from).count();
        return false;
    }

private:
    QWidget *m_widget = nullptr;
    std::chrono::steady_clock::time_point m_from;
    bool m_painting = false;
    bool m_seen = false;
    double m_painted = 0;
};

//! Watches, without taking anything, the layouts of a widget and its children after it is
//! armed: each turn of the loop that laid out one of them (its layout requests handled) counts
//! once, with its time from the arming. With TILL_BENCH_LAYOUT_TRACE=1 each laid-out widget is
//! printed with its time (where a layout came from).
class TLayoutWatch : public QObject
{
public:
    void Arm(QWidget *widget, std::chrono::steady_clock::time_point from)
    {
        m_widget = widget;
        m_from = from;
        m_times.clear();
        m_trace = std::getenv("TILL_BENCH_LAYOUT_TRACE") != nullptr;
        QCoreApplication::instance()->installEventFilter(this);
    }
    void Disarm() { QCoreApplication::instance()->removeEventFilter(this); }
    //! The layouts from `from` seconds after the arming on: the passes 2 ms or more apart count
    //! as two.
    std::size_t PassesFrom(double from) const
    {
        std::size_t passes = 0;
        double last = -1;
        for (const double at : m_times) {
            if (at < from)
                continue;
            if (last < 0 || at - last >= 0.002)
                ++passes;
            last = at;
        }
        return passes;
    }
    //! Seconds from the arming to the last layout; 0 without one.
    double Last() const { return m_times.empty() ? 0 : m_times.back(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::LayoutRequest || !m_widget)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != m_widget && !m_widget->isAncestorOf(widget)) || !widget->isVisible())
            return false;
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_from).count();
        m_times.push_back(at);
        if (m_trace)
            std::fprintf(stderr, "layout %.2f ms %s %s\n", at * 1e3, widget->metaObject()->className(),
                         widget->objectName().toUtf8().constData());
        return false;
    }

private:
    QWidget *m_widget = nullptr;
    std::chrono::steady_clock::time_point m_from;
    std::vector<double> m_times;
    bool m_trace = false;
};

//! With TILL_BENCH_PERF_CTL=<control fifo>,<ack fifo> (perf record --control=fifo:<control>,<ack>
//! -D -1) the profiler records only while the tile's event runs: `enable` true before the key,
//! false after it.
void ProfileTheTile(bool enable)
{
    static const char *control = std::getenv("TILL_BENCH_PERF_CTL");
    if (!control || !*control)
        return;
    const std::string both = control;
    const std::size_t comma = both.find(',');
    std::ofstream out(both.substr(0, comma));
    out << (enable ? "enable" : "disable") << std::endl;
    if (comma != std::string::npos) {
        std::ifstream ack(both.substr(comma + 1));
        std::string answer;
        std::getline(ack, answer);
    }
}

//! The cashier right after the login: tile 1 at once (or, the baseline, once the fill is in), a
//! generated item's barcode scanned at once, the loop's turns watched until the fill's lists are
//! shown.
class TTileAfterLogin
{
public:
    TTileAfterLogin(shell::TShellStartupSteps &steps, TDay &day, TTileRun &run, bool afterFill, int items,
                    int tileAfterMs)
        : m_steps(steps), m_day(day), m_run(run), m_afterFill(afterFill), m_items(items), m_tileAfterMs(tileAfterMs)
    {
    }

    bool Start()
    {
        m_window = MainWindow();
        if (!m_window)
            return Fail("no main window");
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout, [this] { Turn(); });
        if (!m_afterFill && m_tileAfterMs > 0) {
            // the cashier's tap a moment after the tile page shows
            QTimer::singleShot(m_tileAfterMs, [this] {
                if (!Open())
                    End(1);
            });
            return true;
        }
        if (!m_afterFill)
            return Open();
        m_last = std::chrono::steady_clock::now();
        m_probe.start();
        return true;
    }

private:
    //! The probe's tick: the time since the last one is the loop's longest turn so far.
    void Turn()
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_frame) {
            const double turn = std::chrono::duration<double>(now - m_last).count();
            m_run.LongestTurn = std::max(m_run.LongestTurn, turn);
            m_run.FillTurn = std::max(m_run.FillTurn, turn);
        }
        m_last = now;
        if (!m_frame) {
            // the baseline: tile 1 once the fill's lists are in
            if (!params::ItemCacheFilling() && params::PeekCacheFilterPosItems()) {
                m_probe.stop();
                if (!Open())
                    End(1);
            }
            return;
        }
        shell::TItemCacheFill *fill = m_frame->ItemCacheFill();
        if (fill && fill->Preparing())
            return;
        m_run.Filled = SecondsSince(m_tileAt);
        m_run.Painted = m_paints.Painted();
        m_paints.Disarm();
        m_layouts.Disarm();
        m_probe.stop();
        for (const sale::TTileCell &cell : m_frame->Model().CategoryGrid.Cells)
            if (cell.Kind == sale::ETileKind::Label)
                ++m_run.LabelTiles;
        // the first scan on the filled cache (the screen opened on it: the one made at once)
        // and the next, each of another item
        if (!m_afterFill && !ScanTimed(m_items / 3, 2, m_run.FirstOnCache))
            return End(1);
        m_run.FirstScanStatements = m_run.LastScanStatements;
        m_run.FirstOnCacheCpu = m_run.LastScanCpu;
        m_run.FirstOnCacheWait = m_run.LastScanWait;
        if (!ScanTimed(m_items / 4, m_afterFill ? 2 : 3, m_run.Next))
            return End(1);
        m_run.NextScanStatements = m_run.LastScanStatements;
        m_run.NextCpu = m_run.LastScanCpu;
        m_run.NextWait = m_run.LastScanWait;
        End(0);
    }

    //! A generated item's barcode scanned, its time into `seconds`; false when the order does not
    //! then hold `lines` lines.
    bool ScanTimed(int item, int lines, double &seconds)
    {
        char barcode[24];
        std::snprintf(barcode, sizeof barcode, "69%08d", FirstGeneratedItem() + item);
        const std::uint64_t statements = localdb::StatementsMade();
        const double cpuBefore = ThreadCpuSeconds();
        const auto scanAt = std::chrono::steady_clock::now();
        Type(m_frame->Model(), barcode);
        seconds = SecondsSince(scanAt);
        m_run.LastScanCpu = ThreadCpuSeconds() - cpuBefore;
        m_run.LastScanWait = std::max(0.0, seconds - m_run.LastScanCpu);
        m_run.LastScanStatements = localdb::StatementsMade() - statements;
        const model::TPosOrder *order = m_frame->Model().PeekCurrentOrder();
        const model::TPosOrderDetailArray *shown = order ? order->PeekPosOrderDetailArray() : nullptr;
        if (!shown || shown->Count() != lines)
            return Fail("the scan did not reach the order");
        return true;
    }

    bool Open()
    {
        // the sale screen painted as it opens (in a window on a screen), timed
        bool shown = false;
        auto *sale = dynamic_cast<shell::TSaleFrameAdapter *>(m_window->Model().SaleFrame());
        const std::function<void()> paint = sale ? sale->ShowNow() : nullptr;
        if (sale)
            sale->SetShowNow([this, &shown, paint] {
                if (paint)
                    paint();
                m_paints.RepaintReturned();
                m_run.Shown = SecondsSince(m_tileAt);
                shown = true;
            });
        ProfileTheTile(true);
        m_tileAt = std::chrono::steady_clock::now();
        // the sale screen's page: a paint of the tile page (the window's first, on its exposure)
        // is not the sale screen's
        QWidget *salePage = m_window->findChild<QWidget *>("tabPos");
        if (!salePage)
            return Fail("no sale screen page");
        m_paints.Arm(salePage, m_tileAt);
        m_layouts.Arm(salePage, m_tileAt);
        m_window->Model().PressKey("1");
        m_run.Tile = SecondsSince(m_tileAt);
        ProfileTheTile(false);
        // what the tile's event left to lay out is laid out now, before the scan: counted with
        // the tile's layouts after the screen was first painted (each a second layout)
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_run.TileLayouts = m_layouts.PassesFrom(m_run.Shown);
        m_run.LastLayout = m_layouts.Last();
        m_layouts.Disarm();
        // else it is painted once the tile's event is done
        if (!shown)
            m_run.Shown = m_run.Tile;
        if (sale)
            sale->SetShowNow(paint);

        m_frame = dynamic_cast<shell::TSaleFrameAdapter *>(m_window->Model().ShowingSaleFrame());
        if (!m_frame)
            return Fail("tile 1 did not open the sale screen");
        if (!ScanTimed(m_items / 2, 1, m_run.Scan))
            return false;
        m_run.LongestTurn = m_run.Scan;
        m_last = std::chrono::steady_clock::now();
        m_probe.start();
        return true;
    }

    bool Fail(const std::string &failure)
    {
        m_day.Failure = failure;
        return false;
    }
    void End(int code)
    {
        if (code == 0 && m_steps.CloseMainWindowNow)
            m_steps.CloseMainWindowNow();
        else
            QCoreApplication::exit(code);
    }

    shell::TShellStartupSteps &m_steps;
    TDay &m_day;
    TTileRun &m_run;
    bool m_afterFill;
    int m_items;
    int m_tileAfterMs;
    shell::TMainWindowView *m_window = nullptr;
    shell::TSaleFrameAdapter *m_frame = nullptr;
    QTimer m_probe;
    TPaintWatch m_paints;
    TLayoutWatch m_layouts;
    std::chrono::steady_clock::time_point m_tileAt;
    std::chrono::steady_clock::time_point m_last;
};

//! The real program logged in on a till whose catalogue holds 100,000 (or 1,000,000) generated
//! items beside the demo's own, then tile 1 "收银" and a scan. Arg 0: the tile pressed as the first event after the login, while the item cache
//! is filled (tile_after_ms 0), or a cashier's tap that long after the login (the tile page
//! shown, the item cache still filling); arg 1 (the baseline): the tile pressed once the fill is in. Each iteration is a
//! run of its own on a copy of the same downloaded program folder. The time is the tile's;
//! the counters are medians of the iterations: the login ("login_ms"), the tile, the sale screen
//! painted as it opens ("shown_ms": the tile's event goes on with what the screen reads once
//! shown), the end of the first paint of the sale screen's page after the tile that reached
//! the window system ("painted_ms": with TILL_BENCH_REAL_WINDOW=1 under an X server, e.g.
//! xvfb-run, the window just shown after the login is painted only once it is exposed, which
//! the offscreen platform leaves out; a paint of the tile page is not the sale screen's), the
//! scan that
//! follows it at once to its line on the order ("scan_ms"), the longest turn of the event loop
//! after the tile until the fill's lists are shown ("turn_ms"; "fill_turn_ms" without the scan
//! made at once), the time from the tile to then ("filled_ms")
//! and the label tiles then shown; then the first scan on the filled cache ("first_on_cache_ms":
//! after the fill, the scan that follows the tile) and the next ("next_scan_ms"); the sale
//! screen laid out again after its first paint ("relayouts": the tile's event's layouts and
//! those it left for the loop, laid out before the scan) and the time of the tile's last layout
//! ("last_layout_ms"); the database statements made (prepared) during the first scan on the
//! filled cache and the next ("first_scan_statements", "next_scan_statements": a first scan that
//! prepares what the next takes ready shows there), and of those two scans the screen thread's
//! time on the processor and the rest, off it ("first_on_cache_cpu_ms", "first_on_cache_wait_ms",
//! "next_scan_cpu_ms", "next_scan_wait_ms": a first scan's extra that is work of its own shows
//! in the first, one that another thread or process on the core held up in the second). Goals at once:
//! the screen laid out once, before its first paint (no relayout), shown within one frame (16 ms), the tile under 300 ms, the scan within 50 ms, no turn over 50 ms; the first scan on the filled
//! cache within 2x the next. The opening's progress is the program's own window (a second
//! window on the screen when it shows), as the cashier sees it; run on one core
//! (taskset -c N) under xvfb-run -s "-screen 0 1280x1024x24" for the figures of a real window.
void BM_SaleTileAfterTheLogin(benchmark::State &state)
{
    static std::unique_ptr<TDemoTill> demo;
    static int demoItems = 0;
    const bool afterFill = state.range(0) != 0;
    const int items = static_cast<int>(state.range(1));
    const int tileAfterMs = static_cast<int>(state.range(2));
    try {
        if (!demo || demoItems != items) {
            demo.reset();
            demo = std::make_unique<TDemoTill>(items, true, true);
            demoItems = items;
        }
        std::vector<double> login, tile, shown, painted, scan, turn, fillTurn, filled, first, next, layouts,
            lastLayout, firstStatements, nextStatements, firstCpu, firstWait, nextCpu, nextWait;
        std::size_t labels = 0;
        // every run's folder new in the process (a run's lock stays until the process ends)
        static int round = 0;
        for (auto _ : state) {
            const fs::path home = demo->FreshHome(round++);
            TDay day;
            TTileRun run;
            std::unique_ptr<TTileAfterLogin> cashier;
            const int exitCode = RunProgramDay(
                home, home.parent_path() / "locks", ELogin::Login, day,
                [&](shell::TShellStartupSteps &steps, TUnattendedPrompt &prompt) {
                    prompt.ShowsProgress = true;
                    cashier = std::make_unique<TTileAfterLogin>(steps, day, run, afterFill, items, tileAfterMs);
                    return cashier->Start();
                },
                &run.Login);
            if (!RoundRan(state, day, exitCode, home))
                break;
            state.SetIterationTime(run.Tile);
            login.push_back(run.Login * 1e3);
            tile.push_back(run.Tile * 1e3);
            shown.push_back(run.Shown * 1e3);
            painted.push_back(run.Painted * 1e3);
            scan.push_back(run.Scan * 1e3);
            turn.push_back(run.LongestTurn * 1e3);
            fillTurn.push_back(run.FillTurn * 1e3);
            filled.push_back(run.Filled * 1e3);
            first.push_back((afterFill ? run.Scan : run.FirstOnCache) * 1e3);
            next.push_back(run.Next * 1e3);
            layouts.push_back(static_cast<double>(run.TileLayouts));
            lastLayout.push_back(run.LastLayout * 1e3);
            firstStatements.push_back(static_cast<double>(run.FirstScanStatements));
            nextStatements.push_back(static_cast<double>(run.NextScanStatements));
            firstCpu.push_back(run.FirstOnCacheCpu * 1e3);
            firstWait.push_back(run.FirstOnCacheWait * 1e3);
            nextCpu.push_back(run.NextCpu * 1e3);
            nextWait.push_back(run.NextWait * 1e3);
            labels = run.LabelTiles;
            // each run's figures, for their ranges beside the medians
            std::fprintf(stderr,
                         "run items=%d after_fill=%d tile_after_ms=%d: login %.1f tile %.1f shown %.1f painted %.1f scan %.1f turn %.1f "
                         "fill_turn %.1f filled %.0f first_on_cache %.2f next %.2f ms (on the processor %.2f then %.2f, "
                         "off it %.2f then %.2f), %.0f relayouts, the last layout %.1f ms, statements %llu then %llu\n",
                         items, afterFill ? 1 : 0, tileAfterMs, login.back(), tile.back(), shown.back(), painted.back(),
                         scan.back(), turn.back(),
                         fillTurn.back(),
                         filled.back(), first.back(), next.back(), firstCpu.back(), nextCpu.back(), firstWait.back(),
                         nextWait.back(), layouts.back(), lastLayout.back(),
                         static_cast<unsigned long long>(run.FirstScanStatements),
                         static_cast<unsigned long long>(run.NextScanStatements));
        }
        state.counters["login_ms"] = Median(login);
        state.counters["tile_ms"] = Median(tile);
        state.counters["shown_ms"] = Median(shown);
        state.counters["painted_ms"] = Median(painted);
        state.counters["scan_ms"] = Median(scan);
        state.counters["turn_ms"] = Median(turn);
        state.counters["fill_turn_ms"] = Median(fillTurn);
        state.counters["filled_ms"] = Median(filled);
        state.counters["label_tiles"] = static_cast<double>(labels);
        state.counters["first_on_cache_ms"] = Median(first);
        state.counters["next_scan_ms"] = Median(next);
        state.counters["relayouts"] = Median(layouts);
        state.counters["last_layout_ms"] = Median(lastLayout);
        state.counters["first_scan_statements"] = Median(firstStatements);
        state.counters["next_scan_statements"] = Median(nextStatements);
        state.counters["first_on_cache_cpu_ms"] = Median(firstCpu);
        state.counters["first_on_cache_wait_ms"] = Median(firstWait);
        state.counters["next_scan_cpu_ms"] = Median(nextCpu);
        state.counters["next_scan_wait_ms"] = Median(nextWait);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_SaleTileAfterTheLogin)->ArgNames({"after_fill", "items", "tile_after_ms"})
    ->Args({0, 100000, 0})->Args({0, 100000, 200})->Args({1, 100000, 0})
    ->Args({0, 1000000, 0})->Args({0, 1000000, 200})->Args({1, 1000000, 0})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

//! What the sales typed at a scanner's pace saw.
struct TTypedSales
{
    int Sales = 0;
    //! Settled by their own keys: the Enter typed after the cash key took the quick cash window.
    int ByOwnKeys = 0;
    //! From each sale's first key to the sale settled, in seconds.
    std::vector<double> Settled;
};

//! The cashier at a scanner's pace on the running main window: tile 1, the fill waited for, then
//! each sale typed key by key, 1 ms apart, into the window as the window system queues them: a
//! barcode and its Enter, the cash key "+" and the Enter that takes the amount the quick cash
//! window offers. Typed on a thread of its own, so the keys wait in the program's queue while
//! the window is being built, as a fast cashier's do. A sale not settled 2 s after its last key
//! gets a second Enter, typed into the quick cash window itself, as the cashier would.
class TScannerPace
{
public:
    TScannerPace(shell::TShellStartupSteps &steps, TDay &day, TTypedSales &sales, int count)
        : m_steps(steps), m_day(day), m_sales(sales), m_count(count)
    {
    }
    ~TScannerPace()
    {
        if (m_typist.joinable())
            m_typist.join();
    }

    bool Start()
    {
        shell::TMainWindowView *window = MainWindow();
        if (!window)
            return Fail("no main window");
        window->Model().PressKey("1");
        auto *frame = dynamic_cast<shell::TSaleFrameAdapter *>(window->Model().ShowingSaleFrame());
        if (!frame)
            return Fail("tile 1 did not open the sale screen");
        frame->FinishItemCacheFill();
        if (!OnCashSale(m_steps, [this] {
                m_settledAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
                ++m_sold;
            }))
            return Fail("the program wires no quick cash window");
        m_windowHandle = window->windowHandle();
        // the keyboard device the typist's keys name, made here on the program's thread
        QInputDevice::primaryKeyboard();
        if (!m_windowHandle)
            return Fail("the main window has no window");
        // generated items under 50.00: a sale of one stays clear of the demo's offers on sales
        // over 100.00, whose windows would ask the cashier first
        const int first = FirstGeneratedItem();
        if (const auto items = params::PeekCacheFilterPosItems())
            for (int i = 0; i < items->Count(); ++i)
                if (const model::TPosItem *item = items->GetItems(i);
                    item && item->ItemNum >= first && item->ItemRegularPrice < 50)
                    m_barcodes.push_back("69" + item->ItemCode);
        if (m_barcodes.empty())
            return Fail("no generated item under 50.00");
        m_typist = std::thread([this] { Type(); });
        return true;
    }

private:
    //! A key pressed at `at`, stamped on the input system's clock with the time it was typed
    //! (a typist thread the loaded machine runs late posts it later, as a keyboard's event
    //! reaches a busy program later, and with its own stamp still: two keys 1 ms apart never
    //! share one).
    void Press(int key, const QString &text, std::chrono::steady_clock::time_point at)
    {
        auto *event = new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text);
        event->setTimestamp(
            kClockBase
            + static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(at - m_start).count()));
        QCoreApplication::postEvent(m_windowHandle, event);
    }
    //! The typist's thread: every key 1 ms after the one before.
    void Type()
    {
        m_start = std::chrono::steady_clock::now();
        auto next = m_start;
        std::mt19937 random(20270101u);
        for (int sale = 0; sale < m_count; ++sale) {
            const std::string &barcode = m_barcodes[random() % m_barcodes.size()];
            std::vector<std::pair<int, QString>> keys;
            for (const char *c = barcode.c_str(); *c; ++c)
                keys.emplace_back(Qt::Key_0 + (*c - '0'), QString(QChar(*c)));
            keys.emplace_back(Qt::Key_Return, "\r");
            keys.emplace_back(Qt::Key_Plus, "+");
            keys.emplace_back(Qt::Key_Return, "\r");
            const int before = m_sold.load();
            const auto firstKey = std::chrono::steady_clock::now();
            for (const auto &[key, text] : keys) {
                std::this_thread::sleep_until(next);
                Press(key, text, next);
                next += std::chrono::milliseconds(1);
            }
            const auto lastKey = std::chrono::steady_clock::now();
            bool own = WaitForSale(before, lastKey + std::chrono::seconds(2));
            if (!own) {
                // the cashier's second Enter, into the quick cash window
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [] {
                        if (auto *cash = dynamic_cast<checkout::TFrmCashPayment *>(QApplication::activeModalWidget())) {
                            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                            QApplication::sendEvent(cash->Amount(), &enter);
                        }
                    },
                    Qt::QueuedConnection);
                if (!WaitForSale(before, std::chrono::steady_clock::now() + std::chrono::seconds(5))) {
                    Finish("sale " + std::to_string(sale + 1) + " was not settled");
                    return;
                }
            }
            const std::chrono::steady_clock::time_point settled{
                std::chrono::steady_clock::duration(m_settledAt.load())};
            m_sales.Settled.push_back(std::chrono::duration<double>(settled - firstKey).count());
            ++m_sales.Sales;
            if (own)
                ++m_sales.ByOwnKeys;
            // the next sale's keys 1 ms after the settled one
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        }
        Finish("");
    }
    bool WaitForSale(int before, std::chrono::steady_clock::time_point until)
    {
        while (m_sold.load() == before) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Finish(std::string failure)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, failure] {
                if (!failure.empty()) {
                    // where the keys went
                    const QWidget *modal = QApplication::activeModalWidget();
                    shell::TMainWindowView *window = MainWindow();
                    const QWidget *focus = window ? window->focusWidget() : nullptr;
                    m_day.Failure = failure + " (window over the main one: " +
                                    (modal ? std::string(modal->metaObject()->className()) + " " + modal->objectName().toStdString() + " " +
                                                 modal->windowTitle().toStdString()
                                           : std::string("none")) +
                                    ", the main one's focus: " +
                                    (focus ? focus->objectName().toStdString() + " \"" +
                                                 (qobject_cast<const QLineEdit *>(focus)
                                                      ? qobject_cast<const QLineEdit *>(focus)->text().toStdString()
                                                      : std::string()) +
                                                 "\""
                                           : std::string("none")) +
                                    ")";
                }
                if (m_steps.CloseMainWindowNow)
                    m_steps.CloseMainWindowNow();
                else
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
    bool Fail(const std::string &failure)
    {
        m_day.Failure = failure;
        return false;
    }

    static constexpr std::uint64_t kClockBase = 10'000'000;
    shell::TShellStartupSteps &m_steps;
    TDay &m_day;
    TTypedSales &m_sales;
    int m_count;
    std::vector<std::string> m_barcodes;
    QWindow *m_windowHandle = nullptr;
    std::atomic<int> m_sold{0};
    std::atomic<std::chrono::steady_clock::rep> m_settledAt{0};
    std::chrono::steady_clock::time_point m_start;
    std::thread m_typist;
};

//! Sales typed at a scanner's or a fast cashier's pace, every key 1 ms after the one before,
//! into the real main window after the login (the demo catalogue with 1,000 generated items):
//! 30 cash sales of one scanned line each through the quick cash window, its Enter typed right
//! after the cash key. "own_keys" counts the sales settled by their own keys (goal: every one,
//! 30 of 30), "settled_ms" the median from a sale's first key to the sale settled (its p90
//! beside it). Run: build/bench/bench_till_memory --benchmark_filter=BM_SalesTypedAtAScannersPace
//! (about 10 s, a minute before the keys reach their windows: each sale then waits 2 s).
void BM_SalesTypedAtAScannersPace(benchmark::State &state)
{
    constexpr int kTypedSales = 30;
    try {
        static std::unique_ptr<TDemoTill> demo;
        if (!demo)
            demo = std::make_unique<TDemoTill>(1000, true, true);
        static int round = 1000;
        for (auto _ : state) {
            const fs::path home = demo->FreshHome(round++);
            TDay day;
            TTypedSales sales;
            std::unique_ptr<TScannerPace> cashier;
            const int exitCode = RunProgramDay(home, home.parent_path() / "locks", ELogin::Login, day,
                                               [&](shell::TShellStartupSteps &steps, TUnattendedPrompt &) {
                                                   cashier = std::make_unique<TScannerPace>(steps, day, sales, kTypedSales);
                                                   return cashier->Start();
                                               });
            cashier.reset();
            if (!RoundRan(state, day, exitCode, home))
                break;
            state.counters["sales"] = sales.Sales;
            state.counters["own_keys"] = sales.ByOwnKeys;
            state.counters["settled_ms"] = Median(sales.Settled) * 1000;
            state.counters["settled_p90_ms"] = Quantile(sales.Settled, 0.9) * 1000;
            std::fprintf(stderr, "typed at 1 ms apart: %d of %d sales settled by their own keys, settled %.1f ms after the first key (p90 %.1f)\n",
                         sales.ByOwnKeys, sales.Sales, Median(sales.Settled) * 1000, Quantile(sales.Settled, 0.9) * 1000);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_SalesTypedAtAScannersPace)->Unit(benchmark::kSecond)->Iterations(1);

//! Arg first_day 0: a day on a till that downloaded its catalogue on an earlier run; 1: the
//! till's first day, the download at the login and the day in the same process (the peak
//! "fill_hwm_MB" then holds the download's). Goals: the day's end at most 300 MB; the first
//! day's peak under 350 MB.
void BM_TillMemoryOverADay(benchmark::State &state)
{
    const bool firstDay = state.range(0) != 0;
    try {
        const TDemoTill demo(kItems, !firstDay);
        const fs::path &home = demo.home;
        const fs::path &locks = demo.locks;
        for (auto _ : state) {
            TDay day;
            const int exitCode = RunDayInChild(home, locks, firstDay, day);
            if (!day.Failure.empty() || exitCode != 0) {
                state.SkipWithError(day.Failure.empty() ? "the program failed" : day.Failure.c_str());
                break;
            }
            if (day.Items < kItems) {
                state.SkipWithError(("the item cache holds " + std::to_string(day.Items) + " items").c_str());
                break;
            }
            constexpr double kMB = 1024.0 * 1024.0;
            state.counters["login_rss_MB"] = day.AfterLogin.Rss / kMB;
            state.counters["login_anon_MB"] = day.AfterLogin.RssAnon / kMB;
            state.counters["login_heap_MB"] = day.AfterLogin.HeapInUse / kMB;
            state.counters["login_heap_held_MB"] = day.AfterLogin.HeapHeld / kMB;
            state.counters["fill_anon_MB"] = day.AfterFill.RssAnon / kMB;
            state.counters["fill_rss_MB"] = day.AfterFill.Rss / kMB;
            state.counters["fill_hwm_MB"] = day.AfterFill.Hwm / kMB;
            state.counters["large_rss_MB"] = day.AfterLarge.Rss / kMB;
            state.counters["large_anon_MB"] = day.AfterLarge.RssAnon / kMB;
            state.counters["large_heap_MB"] = day.AfterLarge.HeapInUse / kMB;
            state.counters["large_heap_held_MB"] = day.AfterLarge.HeapHeld / kMB;
            state.counters["large_sale_ms"] = day.LargeSaleSeconds * 1000;
            state.counters["trim_ms"] = day.TrimSeconds * 1000;
            state.counters["sales_rss_MB"] = day.AfterSales.Rss / kMB;
            state.counters["sales_anon_MB"] = day.AfterSales.RssAnon / kMB;
            state.counters["sales_hwm_MB"] = day.AfterSales.Hwm / kMB;
            state.counters["fill_heap_MB"] = day.AfterFill.HeapInUse / kMB;
            state.counters["fill_heap_held_MB"] = day.AfterFill.HeapHeld / kMB;
            state.counters["sales_heap_MB"] = day.AfterSales.HeapInUse / kMB;
            state.counters["sales_heap_held_MB"] = day.AfterSales.HeapHeld / kMB;
            // what the login's end to the filled item cache (the sale screen opened meanwhile)
            // added, per item
            state.counters["fill_bytes_per_item"] = (day.AfterFill.Rss - day.AfterLogin.Rss) / day.Items;
            state.counters["fill_heap_bytes_per_item"] =
                (day.AfterFill.HeapInUse - day.AfterLogin.HeapInUse) / day.Items;
            state.counters["items"] = day.Items;
            state.counters["sold"] = day.Sold;
            // a small cash sale (three scanned lines paid in cash), its event and its share of
            // the day's loop with the uploads
            state.counters["sale_ms"] = Median(day.SaleSeconds) * 1000;
            state.counters["sale_p10_ms"] = Quantile(day.SaleSeconds, 0.1) * 1000;
            state.counters["sale_p90_ms"] = Quantile(day.SaleSeconds, 0.9) * 1000;
            if (!day.SaleSeconds.empty())
                state.counters["sale_round_ms"] = day.SalesSeconds * 1000 / static_cast<double>(day.SaleSeconds.size());
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_TillMemoryOverADay)->ArgName("first_day")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Only this process is measured: a heap profiler preloaded into it stays out of the
    // processes it starts (the centre, the download run, the database tools).
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("DUMP_HEAPTRACK_OUTPUT");
    if (argc == 6 && std::strcmp(argv[1], kDayArg) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int qtArgc = 1;
        QApplication application(qtArgc, argv);
        TDay day;
        const int exitCode = RunTill(argv[2], argv[3], std::strcmp(argv[4], "1") == 0 ? ELogin::DownloadThenLogin : ELogin::Login, day);
        WriteDay(day, argv[5]);
        return exitCode;
    }
    if (argc == 4 && std::strcmp(argv[1], kPrepareArg) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int qtArgc = 1;
        QApplication application(qtArgc, argv);
        TDay day;
        const int exitCode = RunTill(argv[2], argv[3], ELogin::DownloadOnly, day);
        if (!day.Failure.empty())
            std::fprintf(stderr, "%s\n", day.Failure.c_str());
        return exitCode == 0 && day.Failure.empty() ? 0 : 1;
    }
    // the program's own application object, which notes the stamp of every input it takes
    return benchsupport::RunOffscreenBenchmarks<ui::TillApplication>(argc, argv);
}
