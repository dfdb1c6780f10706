// A till's start to the login, measured on the real program: each run is the program
// started in a program folder of its own, against the tenant server on loopback, and ended
// by the login (no screen: the login counts as cancelled, and the program ends).
//
// - first start of a fresh till: no database file, the template beside the program;
// - the same without the template (the program hard-linked into a folder of its own, so
//   that no template lies beside it): the database made from the script and upgraded;
// - warm start: the database present, every step recorded; measured without the database
//   check (the program finds no gfix: the PATH it is given holds none) and with it;
// - the database check of a normal day (validation only) on the warm start's database,
//   beside a bare "gfix -v -full" of the same file (on a busy machine compare them with
//   --benchmark_repetitions=4 --benchmark_enable_random_interleaving=true), and the two
//   taken in turns within each iteration, with their ratio;
// - warm starts with and without the tenant's server set (the proxy on loopback, or none
//   configured), in the same run; a start whose set is unchanged rewrites neither Config.xml
//   nor AutoUpdateClient.ini;
// - the warm start beside its floor, a bare widget window that attaches the same database, in
//   turns within each iteration: the start with the check, without it, and the floor;
// - the copy of the template alone;
// - the warm start with the check on a database holding a catalogue of 100,000 items;
// - the start to the login window on an X server, beside its floor on the same server.
#include "config/DefaultValueConfig.h"
#include "fakecenter/TenantServerProcess.h"
#include "localdb/FbDatabase.h"
#include "platform/MachineIdentity.h"
#include "platform/process/RunAndCapture.h"
#include "shell/dbrepair/StartupDatabaseCheck.h"
#include "support/XServer.h"

#include <xcb/xcb.h>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <poll.h>
#include <csignal>
#include <cstdint>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path &file, const std::string &text)
{
    std::ofstream(file, std::ios::binary) << text;
}

void Replace(std::string &text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("Config.xml lacks " + from);
    text.replace(at, from.size(), to);
}

//! Everything the runs share: a scratch folder, the tenant server, the configuration that
//! points at it, and the program without a template beside it.
class TBench
{
public:
    TBench()
    {
        std::string pattern = (fs::temp_directory_path() / "till-bench-startup-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_root = pattern;
        fs::create_directories(m_root / "locks");
        fs::create_directories(m_root / "data");
        WriteFile(m_root / "data" / "posMachines.json",
                  R"([{"systemBookCode":"1001","branchNum":3,"posMachineNum":2,)"
                  R"("posMachineName":"POS2","storehouseNum":4,"posMachineSequence":2,)"
                  R"("posMachineTerminalId":")"
                      + platform::MachineId() + R"("}])");
        const int port = fakecenter::FreePort();
        m_port = port;
        // the tenant proxy's answers: the set names the servers the start already uses
        WriteFile(m_root / "data" / "tenantProxy.json",
                  R"({"signingKey":"bench-key","saleInfo":{"phone":"4001234567"},)"
                  R"("systemBookProxy":{"bookProxyId":"1","bookProxyName":"bench",)"
                  R"("bookProxyPosPort":)" + std::to_string(port) + R"(,)"
                  R"("bookProxyMeadowGatewayUrl":"127.0.0.1:)" + std::to_string(port) + R"(",)"
                  R"("bookProxyUpdateServer":"127.0.0.1","bookProxyUpdatePortStart":8090,)"
                  R"("bookProxyUpdatePortEnd":8091,"bookProxyUpdateChannel":"BENCH"}})");
        m_server = std::make_unique<fakecenter::TTenantServerProcess>(FAKECENTER_BIN, "1001",
                                                                      m_root / "data", port);
        if (!fakecenter::Accepts(port))
            throw std::runtime_error("the tenant server did not start");

        // an unregistered start writes the default Config.xml and makes no database
        const fs::path scratch = m_root / "scratch";
        fs::create_directories(scratch);
        Run(FRONTTILL_BIN, scratch);
        m_config = ReadFile(scratch / "Config.xml");
        const std::string at = std::to_string(port);
        Replace(m_config, "TargetUrl=\"http://localhost:30000/Bin\"",
                "TargetUrl=\"http://127.0.0.1:" + at + "/Bin\"");
        Replace(m_config, "PayPort=\"80\"", "PayPort=\"" + at + "\"");
        Replace(m_config, "KivRetailIp=\"\"", "KivRetailIp=\"127.0.0.1:" + at + "\"");

        // the program in a folder without the template
        fs::create_directories(m_root / "bare");
        m_bare = m_root / "bare" / "FrontTill";
        std::error_code ec;
        fs::create_hard_link(FRONTTILL_BIN, m_bare, ec);
        if (ec)
            fs::copy_file(FRONTTILL_BIN, m_bare);
    }
    ~TBench()
    {
        m_server.reset();
        // TILL_STARTUP_BENCH_KEEP=1 keeps the folders (their logs show where a start went)
        if (const char *keep = std::getenv("TILL_STARTUP_BENCH_KEEP"); keep && *keep == '1') {
            std::fprintf(stderr, "kept %s\n", m_root.c_str());
            return;
        }
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    //! A new program folder of a registered till that has not started yet; with the server
    //! set, its tenant proxy is the tenant server.
    fs::path NewHome(bool serverSet = false)
    {
        const fs::path home = m_root / ("home" + std::to_string(m_homes++));
        fs::create_directories(home);
        WriteFile(home / "Config.xml", m_config);
        std::string settings = "TillBookCode=1001\nTillBranchNum=3\nTillCentreHttps=0\n";
        if (serverSet)
            settings += "TillSigningKey=bench-key\nTenantProxyHost=127.0.0.1:" + std::to_string(m_port) + "\n";
        WriteFile(home / "TillSettings.ini", settings);
        return home;
    }

    //! Runs the program in `home` to its end; its output goes nowhere. Without `withCheck`
    //! the program's PATH holds no database tools, so its database check validates nothing.
    void Run(const fs::path &program, const fs::path &home, bool withCheck = true) const
    {
        Spawn(program, {}, home, withCheck);
    }

    //! Runs `program` with `args` as the till's program is run in `home`, to its end.
    void Spawn(const fs::path &program,
               const std::vector<std::string> &args,
               const fs::path &home,
               bool withCheck = true) const
    {
        Wait(Start(program, args, home, withCheck), home);
    }

    //! Waits for the program started in `home` to end; fails when it did not end with 0.
    static void Wait(pid_t pid, const fs::path &home)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("the program failed in " + home.string());
    }

    //! Starts `program` with `args` as the till's program is run in `home` (without a screen,
    //! or on the X server `display`); answers its process.
    pid_t Start(const fs::path &program,
                const std::vector<std::string> &args,
                const fs::path &home,
                bool withCheck = true,
                const std::string &display = {}) const
    {
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("FRONTTILL_HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0
                && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0
                && (withCheck || entry.rfind("PATH=", 0) != 0))
                env.push_back(entry);
        }
        if (!withCheck)
            env.push_back("PATH=" + (m_root / "notools").string());
        env.push_back("FRONTTILL_HOME=" + home.string());
        env.push_back("XDG_RUNTIME_DIR=" + (m_root / "locks").string());
        if (display.empty()) {
            env.push_back("QT_QPA_PLATFORM=offscreen");
        } else {
            env.push_back("QT_QPA_PLATFORM=xcb");
            env.push_back("DISPLAY=" + display);
        }
        std::vector<char *> envp;
        for (std::string &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = program.string();
        std::vector<std::string> words = args;
        std::vector<char *> argv{path.data()};
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int failed =
            ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            throw std::runtime_error("cannot start " + path);
        return pid;
    }

    //! Runs one start in `home` and answers its wall time; fails when it did not reach the
    //! login.
    double TimedRun(const fs::path &program, const fs::path &home, bool withCheck = true) const
    {
        const auto start = std::chrono::steady_clock::now();
        Run(program, home, withCheck);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (ReadFile(home / "Logs" / "FrontTill.log").find("用户退出系统") == std::string::npos)
            throw std::runtime_error("the start did not reach the login in " + home.string());
        return took.count();
    }

    const fs::path &Bare() const { return m_bare; }
    const fs::path &Root() const { return m_root; }

private:
    fs::path m_root;
    fs::path m_bare;
    std::string m_config;
    std::unique_ptr<fakecenter::TTenantServerProcess> m_server;
    int m_homes = 0;
    int m_port = 0;
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

const fs::path kTemplate = fs::path(FRONTTILL_BIN).parent_path() / "FrontTill.template.fdb";

//! Seconds `body` took.
template <class Body>
double SecondsOf(Body &&body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Body>
void Measured(benchmark::State &state, Body &&body)
{
    try {
        for (auto _ : state)
            state.SetIterationTime(body());
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

//! The first start of a fresh till, the template beside the program.
void BM_FirstStartFromTemplate(benchmark::State &state)
{
    if (!fs::exists(kTemplate)) {
        state.SkipWithError("no template beside the program");
        return;
    }
    Measured(state, [] { return Bench().TimedRun(FRONTTILL_BIN, Bench().NewHome()); });
}
BENCHMARK(BM_FirstStartFromTemplate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

//! The first start without a template: the database made from the script, every step run.
void BM_FirstStartWithoutTemplate(benchmark::State &state)
{
    Measured(state, [] { return Bench().TimedRun(Bench().Bare(), Bench().NewHome()); });
}
BENCHMARK(BM_FirstStartWithoutTemplate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

//! A later start: the database present, every step recorded; without the database check.
void BM_WarmStart(benchmark::State &state)
{
    try {
        const fs::path home = Bench().NewHome();
        Bench().Run(FRONTTILL_BIN, home, false);
        Measured(state, [&] { return Bench().TimedRun(FRONTTILL_BIN, home, false); });
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_WarmStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

//! The same with the database check of a normal day (the validation).
void BM_WarmStartWithCheck(benchmark::State &state)
{
    try {
        const fs::path home = Bench().NewHome();
        Bench().Run(FRONTTILL_BIN, home);
        Measured(state, [&] { return Bench().TimedRun(FRONTTILL_BIN, home); });
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_WarmStartWithCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

//! The warm start to the login against its floor, taken in turns within each iteration so that
//! all see the same machine: the floor is a bare widget window that attaches the same database
//! file through the same embedded engine and ends ("bare_ms"); beside it the warm start without
//! the database check ("rest_ms": all the start does besides the validation) and with it (the
//! time). "start_x_bare" and "rest_x_bare" are the ratios of the sums; "check_ms" is what the
//! validation adds. Goal: rest_x_bare within 1.5. On one core of a loaded machine:
//! taskset -c 3 build/bench/bench_startup --benchmark_filter=BesideBareWindow
void BM_WarmStartBesideBareWindow(benchmark::State &state)
{
    try {
        const fs::path home = Bench().NewHome();
        Bench().Run(FRONTTILL_BIN, home);
        const std::vector<std::string> database{(home / "SHOPDATA_1001.FDB").string()};
        const auto bare = [&] { Bench().Spawn(BARE_WINDOW_BIN, database, home); };
        // one untimed round: the files of all three are in the page cache before the first
        bare();
        Bench().TimedRun(FRONTTILL_BIN, home, false);
        double bareSum = 0;
        double restSum = 0;
        double startSum = 0;
        Measured(state, [&] {
            bareSum += SecondsOf(bare);
            restSum += Bench().TimedRun(FRONTTILL_BIN, home, false);
            const double took = Bench().TimedRun(FRONTTILL_BIN, home);
            startSum += took;
            return took;
        });
        state.counters["bare_ms"] =
            benchmark::Counter(bareSum * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["rest_ms"] =
            benchmark::Counter(restSum * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["check_ms"] =
            benchmark::Counter((startSum - restSum) * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["start_x_bare"] = bareSum > 0 ? startSum / bareSum : 0;
        state.counters["rest_x_bare"] = bareSum > 0 ? restSum / bareSum : 0;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_WarmStartBesideBareWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

//! Runs the script (written to `input`) with isql-fb on the database; answers what it printed.
std::string RunIsql(const fs::path &database, const fs::path &input, const std::string &script)
{
    WriteFile(input, script);
    const std::string command = "isql-fb -q -user SYSDBA -password any '" + database.string() + "' -i '"
                                + input.string() + "' 2>&1";
    std::string output;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}

//! The database of a till that sells from a catalogue of `items` items, each with its store
//! row: the rows written by isql-fb into the tenant's database the first start made.
void FillCatalogue(const fs::path &home, int items)
{
    const fs::path database = home / "SHOPDATA_1001.FDB";
    if (!fs::exists(database))
        throw std::runtime_error("the first start made no database in " + home.string());
    const std::string n = std::to_string(items);
    const std::string script =
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN\n"
        "  WHILE (i <= " + n + ") DO BEGIN\n"
        "    INSERT INTO pos_item (item_num, system_book_code, item_code, item_barcode, item_name,\n"
        "      store_item_pinyin, item_type, item_unit, item_department, item_category, item_regular_price,\n"
        "      item_level2_price, item_level3_price, item_level4_price, store_item_in_tax, store_item_out_tax,\n"
        "      store_item_flag, item_pos_change_price_flag, item_min_price, item_del_tag)\n"
        "    VALUES (:i, '1001', 'C' || :i, '690' || LPAD(:i, 10, '0'), '商品' || :i, 'SP' || :i, 1, '个',\n"
        "      '食品', '01', 2 + MOD(:i, 97) * 0.5, 0, 0, 0, 13, 13, 1, 0, 0, 0);\n"
        "    INSERT INTO store_matrix (item_num, system_book_code, branch_num, store_matrix_base_stock,\n"
        "      store_matrix_reorder_point, store_matrix_reorder_qty, store_matrix_cust_order_qty,\n"
        "      store_matrix_price_enabled) VALUES (:i, '1001', 3, 0, 0, 0, 0, 0);\n"
        "    i = i + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n"
        "SELECT COUNT(*) FROM pos_item;\n";
    const std::string output = RunIsql(database, home / "fill-catalogue.sql", script);
    if (output.find(n) == std::string::npos)
        throw std::runtime_error("the catalogue was not written: " + output);
}

//! A day of `orders` cash sales in the till's database, as a till holds them after a day's
//! trade: today's shift with the orders, five lines and a payment each, written by isql-fb.
void FillSalesDay(const fs::path &home, int orders)
{
    const fs::path database = home / "SHOPDATA_1001.FDB";
    const std::time_t now = std::time(nullptr);
    char bizday[16];
    std::strftime(bizday, sizeof bizday, "%Y%m%d", std::localtime(&now));
    const std::string day = std::string("'") + bizday + "'";
    const std::string script =
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE o INTEGER = 0; DECLARE l INTEGER; DECLARE ono VARCHAR(30); BEGIN\n"
        "  UPDATE OR INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')\n"
        "    MATCHING (system_book_code);\n"
        "  UPDATE OR INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name,\n"
        "    branch_actived, branch_rdc) VALUES ('1001', 3, '3', '门店', 1, 0) MATCHING (system_book_code, branch_num);\n"
        "  UPDATE OR INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, storehouse_name,\n"
        "    storehouse_actived, storehouse_del_tag) VALUES (4, '1001', '4', '仓库', 1, 0) MATCHING (storehouse_num);\n"
        "  INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, shift_table_bizday,\n"
        "    shift_table_biz_date, shift_table_start, shift_table_user_num, shift_table_user_code,\n"
        "    shift_table_user_name, shift_table_closed, shift_table_synchronized, shift_table_need_carry,\n"
        "    shift_table_carried, shift_table_terminal_id) VALUES ('1001', 3, 1, " + day + ",\n"
        "    CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 1, 'c1', '收银员', 0, 0, 0, 0, 'T-1');\n"
        "  WHILE (o < " + std::to_string(orders) + ") DO BEGIN\n"
        "    ono = 'S1-' || LPAD(o, 6, '0');\n"
        "    INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, shift_table_num,\n"
        "      shift_table_bizday, order_date, order_sold_by, order_operator, order_operate_time, order_flag,\n"
        "      order_discount_money, order_commission, order_total_money, order_payment_money, order_round,\n"
        "      order_balance, order_total_invoice, order_change, order_time, order_machine, order_payee,\n"
        "      order_state_code, order_state_name) VALUES (:ono, 4, '1001', 3, 1, " + day + ",\n"
        "      CURRENT_TIMESTAMP, 'U1', 'U1', CURRENT_TIMESTAMP, 0, 0, 0, 20, 20, 0, 0, 0, 0,\n"
        "      CURRENT_TIMESTAMP, 'T-1', 'U1', 5, 'bench');\n"
        "    l = 1;\n"
        "    WHILE (l <= 5) DO BEGIN\n"
        "      INSERT INTO pos_order_detail (order_no, order_detail_num, item_num, order_detail_type,\n"
        "        order_detail_item, order_detail_std_price, order_detail_price, order_detail_amount,\n"
        "        order_detail_money, order_detail_append_money, order_detail_tax, order_detail_payment_money,\n"
        "        order_detail_state_code, order_detail_state_name) VALUES (:ono, :l, MOD(:o * 5 + :l, 100000) + 1,\n"
        "        '商品', '商品', 4, 4, 1, 4, 0, 0, 4, 5, 'bench');\n"
        "      l = l + 1;\n"
        "    END\n"
        "    INSERT INTO payment (payment_no, system_book_code, branch_num, shift_table_num, shift_table_bizday,\n"
        "      order_no, payment_time, payment_pay_by, payment_round, payment_receive, payment_money,\n"
        "      payment_change, payment_paid, payment_balance, payment_machine) VALUES (:ono || '-0', '1001', 3,\n"
        "      1, " + day + ", :ono, CURRENT_TIMESTAMP, '现金', 0, 20, 20, 0, 1, 0, 'T-1');\n"
        "    o = o + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n"
        "SELECT COUNT(*) FROM pos_order;\n";
    const std::string output = RunIsql(database, home / "fill-sales-day.sql", script);
    if (output.find(std::to_string(orders)) == std::string::npos)
        throw std::runtime_error("the sales day was not written: " + output);
}

//! The warm start with the check on a till whose database holds 100,000 items. Goal: < 300 ms.
void BM_WarmStartWithCheckOn100kItems(benchmark::State &state)
{
    try {
        const fs::path home = Bench().NewHome();
        Bench().Run(FRONTTILL_BIN, home);
        FillCatalogue(home, 100000);
        Bench().Run(FRONTTILL_BIN, home);
        Measured(state, [&] { return Bench().TimedRun(FRONTTILL_BIN, home); });
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_WarmStartWithCheckOn100kItems)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

//! The same warm start on 100,000 items and a day of 500 sales, taken in turns within each
//! iteration: the normal start (the page-level check; the time) against the start after a run
//! that did not end cleanly, whose running mark brings the full validation every start ran
//! before ("full_ms", the baseline). Goal: the normal start under 300 ms in every run.
void BM_WarmStartPageCheckBesideFullOn100kItems(benchmark::State &state)
{
    try {
        const fs::path home = Bench().NewHome();
        Bench().Run(FRONTTILL_BIN, home);
        FillCatalogue(home, 100000);
        FillSalesDay(home, 500);
        Bench().Run(FRONTTILL_BIN, home);
        double fullSum = 0;
        double slowest = 0;
        Measured(state, [&] {
            {
                config::TDefaultValueConfig values(home, "TundraConfig.xml");
                values.SetValue("RUNNING", "TRUE");
                values.Save();
            }
            fullSum += Bench().TimedRun(FRONTTILL_BIN, home);
            {
                // the start that ends at the login leaves the mark as it found it
                config::TDefaultValueConfig values(home, "TundraConfig.xml");
                values.SetValue("RUNNING", "");
                values.Save();
            }
            const double took = Bench().TimedRun(FRONTTILL_BIN, home);
            slowest = std::max(slowest, took);
            return took;
        });
        state.counters["full_ms"] = benchmark::Counter(fullSum * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["slowest_ms"] = slowest * 1e3;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_WarmStartPageCheckBesideFullOn100kItems)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

//! The till's own POS machine in its database, as its first download leaves it, and the day's
//! shift its own, waiting for its upload: the start's server check then finds its record, asks
//! the tenant server for its token and synchronises (the open shift's data generated and
//! uploaded), as a registered till's start does.
void RecordTillMachine(const fs::path &home)
{
    const std::string script =
        "UPDATE OR INSERT INTO pos_machine (system_book_code, branch_num, pos_machine_num, storehouse_num,\n"
        "  pos_machine_name, pos_machine_terminal_id) VALUES ('1001', 3, 2, 4, 'POS2', '"
        + platform::MachineId() + "') MATCHING (system_book_code, branch_num, pos_machine_num);\n"
        // the day's shift waits for its upload, as the login leaves a shift it opened
        "UPDATE shift_table SET shift_table_need_carry = 1, shift_table_terminal_id = '" + platform::MachineId() + "';\n"
        "COMMIT;\n"
        "SELECT COUNT(*) FROM pos_machine;\n";
    const std::string output = RunIsql(home / "SHOPDATA_1001.FDB", home / "record-machine.sql", script);
    if (output.find('1') == std::string::npos)
        throw std::runtime_error("the till's machine was not written: " + output);
}

//! The windows an X server maps, as a client of that server sees them: the top-level windows'
//! maps and their names (WM_NAME).
class TMappedWindows
{
public:
    explicit TMappedWindows(const std::string &display)
        : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("cannot reach the X server " + display);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~TMappedWindows() { xcb_disconnect(m_connection); }
    TMappedWindows(const TMappedWindows &) = delete;
    TMappedWindows &operator=(const TMappedWindows &) = delete;

    //! Forgets the maps so far.
    void Drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    //! Waits until a window named `name` is mapped; false when none was within `limit`.
    bool WaitForMapped(const std::string &name, std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
                std::free(event);
                if (mapped && NameOf(window) == name)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&wait, 1, static_cast<int>(left.count()));
        }
    }

private:
    std::string NameOf(xcb_window_t window)
    {
        const xcb_get_property_cookie_t asked = xcb_get_property(
            m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, asked, nullptr);
        if (!reply)
            return {};
        const std::string name(static_cast<const char *>(xcb_get_property_value(reply)),
                               static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return name;
    }

    xcb_connection_t *m_connection;
};

//! The load average of the last minute.
double LoadNow()
{
    double load = 0;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

//! The start to the login window as the cashier sees it, on an X server of its own (Xvfb):
//! the real program with the database check on, on a till registered with the tenant server
//! (its start goes online and uploads its open shift), whose database holds 100,000 items and
//! a day of 500 sales. The time runs from the program's start to its login window mapped on
//! the screen (the window named "="); the program is then told to end (SIGTERM: the login
//! counts as cancelled) and "ended_ms" is its whole run, the start behind the window included.
//! Taken in turns with its floor, a bare widget window that attaches the same database on the
//! same server, to that program's end ("bare_ms"); "start_x_bare" is the ratio of the sums,
//! "load" the machine's load average when the case began. No check may be left cut off: the
//! check's running mark is gone after each run. Goal: start_x_bare within 1.5. On one core of
//! a loaded machine: taskset -c 3 build/bench/bench_startup --benchmark_filter=LoginWindow
void BM_StartToTheLoginWindowBesideBareWindow(benchmark::State &state)
{
    try {
        const std::string xvfb = testsupport::FindOnPath("Xvfb");
        if (xvfb.empty()) {
            state.SkipWithError(testsupport::kNoXvfb);
            return;
        }
        const fs::path home = Bench().NewHome();
        Bench().Run(FRONTTILL_BIN, home);
        FillCatalogue(home, 100000);
        FillSalesDay(home, 500);
        RecordTillMachine(home);
        Bench().Run(FRONTTILL_BIN, home);
        const testsupport::XServer server(xvfb, "1366x768x24", (Bench().Root() / "xvfb.log").string());
        if (server.Display().empty())
            throw std::runtime_error("the X server did not start");
        TMappedWindows windows(server.Display());
        const std::vector<std::string> database{(home / "SHOPDATA_1001.FDB").string()};
        const auto bare = [&] {
            Bench().Wait(Bench().Start(BARE_WINDOW_BIN, database, home, true, server.Display()), home);
        };
        double ended = 0;
        const auto start = [&] {
            windows.Drain();
            const auto begun = std::chrono::steady_clock::now();
            const pid_t till = Bench().Start(FRONTTILL_BIN, {}, home, true, server.Display());
            const bool shown = windows.WaitForMapped("=", std::chrono::seconds(30));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begun;
            ::kill(till, SIGTERM);
            Bench().Wait(till, home);
            ended += std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
            if (!shown)
                throw std::runtime_error("no login window in " + home.string());
            if (fs::exists(home / "FBRepairing.txt"))
                throw std::runtime_error("a database check was cut off in " + home.string());
            return took.count();
        };
        // one untimed round: the files of both are in the page cache before the first
        bare();
        start();
        ended = 0;
        const double load = LoadNow();
        double bareSum = 0;
        double startSum = 0;
        Measured(state, [&] {
            bareSum += SecondsOf(bare);
            const double took = start();
            startSum += took;
            return took;
        });
        state.counters["bare_ms"] = benchmark::Counter(bareSum * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["ended_ms"] = benchmark::Counter(ended * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["start_x_bare"] = bareSum > 0 ? startSum / bareSum : 0;
        state.counters["load"] = load;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_StartToTheLoginWindowBesideBareWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

//! The program folder of a till that started once: its database and FBRepair.ini (defaults:
//! a normal day validates only).
const fs::path &CheckedHome()
{
    static const fs::path home = [] {
        const fs::path made = Bench().NewHome();
        Bench().Run(FRONTTILL_BIN, made);
        if (!fs::exists(made / "SHOPDATA_1001.FDB"))
            throw std::runtime_error("the start made no database in " + made.string());
        return made;
    }();
    return home;
}

//! The database check of a normal day on the checked home, as the start runs it.
class TDatabaseCheck
{
public:
    TDatabaseCheck()
        : m_home(CheckedHome())
        , m_tools(m_home, "masterkey")
    {
        if (!m_tools.ToolsFound())
            throw std::runtime_error("gfix and gbak are not installed");
    }
    void operator()()
    {
        shell::dbrepair::TRepairParts parts;
        parts.ProgramDir = m_home;
        parts.DbName = "1001";
        parts.Tools = &m_tools;
        parts.Clock = &m_clock;
        const std::string result = shell::dbrepair::TStartupDatabaseCheck(std::move(parts)).Run();
        if (!result.empty() || fs::exists(m_home / "FBRepairing.txt"))
            throw std::runtime_error("the check did more than validate: " + result);
    }

private:
    const fs::path &m_home;
    shell::dbrepair::GbakGfixTools m_tools;
    const core::SystemClock m_clock;
};

//! A bare "gfix -v -full" of the checked home's database file.
class TBareValidation
{
public:
    TBareValidation()
    {
        const fs::path &home = CheckedHome();
        const std::optional<fs::path> gfix = shell::dbrepair::FindTool("gfix", home);
        if (!gfix)
            throw std::runtime_error("gfix is not installed");
        m_request.Program = *gfix;
        m_request.Args = {"-v", "-full", (home / "SHOPDATA_1001.FDB").string()};
        m_request.Environment = platform::EnvironmentWith({}, {"ISC_USER=sysdba"});
    }
    void operator()() const
    {
        const platform::TCaptureResult run = platform::RunAndCapture(m_request);
        if (!run.Succeeded())
            throw std::runtime_error("gfix failed: " + run.Output);
    }

private:
    platform::TCaptureRequest m_request;
};

//! The database check of a normal day, as the start runs it.
void BM_DatabaseCheck(benchmark::State &state)
{
    try {
        TDatabaseCheck check;
        Measured(state, [&] { return SecondsOf(check); });
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_DatabaseCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

//! A bare "gfix -v -full" of the same file.
void BM_BareGfixValidation(benchmark::State &state)
{
    try {
        const TBareValidation bare;
        Measured(state, [&] { return SecondsOf(bare); });
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_BareGfixValidation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

//! The two above taken in turns within each iteration, so that both see the same machine: the
//! time is the check's, "bare_ms" the bare validation's and "check_x_bare" the ratio of the
//! sums. One untimed pair first, so that neither pays for the first attach after the program
//! that made the file.
void BM_DatabaseCheckBesideBareGfix(benchmark::State &state)
{
    try {
        TDatabaseCheck check;
        const TBareValidation bare;
        bare();
        check();
        double bareSum = 0;
        double checkSum = 0;
        for (auto _ : state) {
            bareSum += SecondsOf(bare);
            const double took = SecondsOf(check);
            checkSum += took;
            state.SetIterationTime(took);
        }
        state.counters["bare_ms"] =
            benchmark::Counter(bareSum * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["check_x_bare"] = bareSum > 0 ? checkSum / bareSum : 0;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_DatabaseCheckBesideBareGfix)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

//! Warm starts with the server set asked of the tenant proxy on loopback, and the same starts
//! with no proxy configured: the first should stay within 1.1 times the second. After the
//! first start the set is unchanged, so neither Config.xml nor AutoUpdateClient.ini is written.
void WarmStartServerSet(benchmark::State &state, bool serverSet)
{
    try {
        const fs::path home = Bench().NewHome(serverSet);
        Bench().Run(FRONTTILL_BIN, home);
        const auto config = fs::last_write_time(home / "Config.xml");
        const bool updates = fs::exists(home / "AutoUpdateClient.ini");
        const auto updateTime = updates ? fs::last_write_time(home / "AutoUpdateClient.ini") : config;
        if (serverSet && !updates)
            throw std::runtime_error("the server set prepared no AutoUpdateClient.ini");
        Measured(state, [&] {
            const double took = Bench().TimedRun(FRONTTILL_BIN, home);
            if (fs::last_write_time(home / "Config.xml") != config
                || (updates && fs::last_write_time(home / "AutoUpdateClient.ini") != updateTime))
                throw std::runtime_error("an unchanged server set rewrote a file");
            return took;
        });
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
void BM_WarmStartWithServerSet(benchmark::State &state)
{
    WarmStartServerSet(state, true);
}
void BM_WarmStartWithoutServerSet(benchmark::State &state)
{
    WarmStartServerSet(state, false);
}
BENCHMARK(BM_WarmStartWithServerSet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_WarmStartWithoutServerSet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

//! The copy of the template alone, into a new file of the data folder.
void BM_CopyTemplate(benchmark::State &state)
{
    int round = 0;
    Measured(state, [&] {
        const fs::path target = Bench().Root() / ("copy" + std::to_string(round++) + ".FDB");
        const auto start = std::chrono::steady_clock::now();
        localdb::CopyDatabaseFile(kTemplate, target);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fs::remove(target);
        return took.count();
    });
}
BENCHMARK(BM_CopyTemplate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace
