// The bank-card terminal tests: a till session of tenant 1001, branch 7, terminal "T1234567",
// cashier "88" 张三 on 2025-03-11, over a real embedded database copied from the template; every
// terminal library behind a simulator with a scripted terminal in its layout, the libraries
// loaded from files in the test's program folder, the check number fixed at 456, and a scripted
// prompt for the progress window and the loaders' boxes.
#pragma once

#include "LocalDbFixture.h"
#include "TillFixture.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "devices/bankterm/SimulatedTerminals.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "localdb/AutoCommit.h"
#include "localdb/payments/LocalPaymentService.h"
#include "params/session/SessionState.h"
#include "support/DeviceSettings.h"
#include "support/ScriptedPrompt.h"
#include "support/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bankterm::testing {

using devices::bankterm::TerminalLayout;
using devices::bankterm::TScriptedTerminal;
using devices::bankterm::TTerminalStep;

//! The library (or control) of each layout.
inline const char *LibraryOf(TerminalLayout layout)
{
    // These names are what the simulators are registered under, and for the layouts loaded from
    // files also the names of the files Terminal writes. The first two are objects and have no
    // file.
    switch (layout) {
    case TerminalLayout::Allinpay: return "ALLINPAY.MisPos";
    case TerminalLayout::UmsControl: return "TUmsocx";
    case TerminalLayout::Guiyang: return "posinf.dll";
    case TerminalLayout::Ccb: return "bankpos.dll";
    case TerminalLayout::Ningbo: return "MisPos.dll";
    case TerminalLayout::ZjRural: return "Proxydll.dll";
    case TerminalLayout::Chulian: return "ChulianTrans.dll";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new layout is not handled.
    return "";
}

// The text by which a run picks its terminal. Terminal stores it in the settings, and the tests
// pass the same text to RunOrder.
inline const char *PayTypeOf(TerminalLayout layout)
{
    switch (layout) {
    case TerminalLayout::Allinpay: return "通联商务";
    case TerminalLayout::UmsControl: return "银联商务";
    case TerminalLayout::Guiyang: return "贵阳银行";
    case TerminalLayout::Ccb: return "中国建行";
    case TerminalLayout::Ningbo: return "宁波建行";
    case TerminalLayout::ZjRural: return "浙江农信";
    case TerminalLayout::Chulian: return "触联天下";
    }
    return "";
}

//! Records what the settle would journal.
class RecordingHook final : public params::ITerminalRunHook
{
public:
    void BeforeFirstCall(const model::TPosOrder &order) override { Events.push_back("before:" + order.OrderNo); }
    // Adds ":no row" when the call is announced without a log row. A test that expects plain
    // "calling:2" therefore also proves that the row was there before the call.
    void CallStarting(const model::TPosOrder &, const params::TTerminalLine &line) override
    {
        Events.push_back("calling:" + std::to_string(line.PaymentIndex) + (line.LogId.empty() ? ":no row" : ""));
        StartedRows.push_back(line.LogId);
    }
    // A refused line is recorded by its index alone, since a call that charged nothing leaves no
    // trace number to keep.
    void CallRefused(const model::TPosOrder &, const params::TTerminalLine &line) override
    {
        Events.push_back("refused:" + std::to_string(line.PaymentIndex));
    }
    // Gives for example "charged:2:000001": the index of the payment in the order, then the trace
    // number the terminal answered with.
    void LineCharged(const model::TPosOrder &, const params::TTerminalLine &line) override
    {
        Events.push_back("charged:" + std::to_string(line.PaymentIndex) + ":" + line.TraceNo);
    }
    std::vector<std::string> Events;
    //! The log row each call was announced under.
    std::vector<std::string> StartedRows;
};

// SetUp works outward from the session state to the simulators, the library registry and the
// dispatch that uses them. A test then calls Terminal to put a scripted terminal behind one
// layout, runs the dispatch, and reads the outcome back through Requests for the calls, Trace for
// the order, and Rows, RowOf, Pending and RowCount for the log table.
class BankTermTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        state.Book = "1001";
        state.Branch = 7;
        state.Terminal = "T1234567";
        // With the clock held still, values made from the time can be compared exactly, such as
        // the reference number 20250311102030 in the Allinpay test.
        state.Clock = [] { return core::StrToDateTime("2025-03-11 10:20:30"); };
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserCode = "88";
        user->AppUserName = "张三";
        state.User = user;
        posSettings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        posSettings->MisAllinPay.Enabled = true;
        // The session and posSettings share one object, so a setting changed later, such as the
        // pay type in Terminal, reaches the session without being assigned again.
        state.PosSettings = posSettings;
        scope = std::make_unique<params::TScopedSession>(state);
        // Every layout gets its own simulator before the registry is built. The simulators are
        // also kept in sims, so that tests can script them and read their calls.
        for (const TerminalLayout layout : {TerminalLayout::Allinpay, TerminalLayout::UmsControl,
                                            TerminalLayout::Guiyang, TerminalLayout::Ccb, TerminalLayout::Ningbo,
                                            TerminalLayout::ZjRural, TerminalLayout::Chulian}) {
            auto sim = std::make_shared<devices::SimulatedBackend>();
            backends.Use(LibraryOf(layout), sim);
            sims[layout] = sim;
        }
        libraries = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        dispatch = std::make_unique<devices::bankterm::TBankTerminalDispatch>(devices::bankterm::TBankTerminalParts{
            *libraries, dir.Path(), &prompt, pool.get(),
            [this](model::TPosOrder &order, int kind, const std::string &payType, std::string &message) {
                // The member is looked up at each call, so a test may set online after SetUp.
                // While it is empty, an online payment is refused.
                return online ? online(order, kind, payType, message) : services::EPeerOutcome::Refused;
            },
            [] { return 456; }});
    }
    // Takes things down in the reverse order of their use: the dispatch before the registry it
    // works on, and the session before the base class closes the database.
    void TearDown() override
    {
        dispatch.reset();
        libraries.reset();
        terminals.clear();
        scope.reset();
        LocalDbTest::TearDown();
    }

    //! The terminal of a layout, its library present and loaded (rural credit with config.ini).
    TScriptedTerminal &Terminal(TerminalLayout layout, bool extendedUms = false)
    {
        auto terminal = std::make_unique<TScriptedTerminal>(layout, extendedUms);
        // The script is installed on the layout's own simulator, so the other layouts remain
        // without a terminal.
        terminal->Install(*sims.at(layout));
        terminals.push_back(std::move(terminal));
        posSettings->MisAllinPay.PayType = PayTypeOf(layout);
        // The two layouts served by objects need no file. The others are loaded from a path in the
        // settings, so the file and its entry must both exist before the load call.
        if (layout != TerminalLayout::Allinpay && layout != TerminalLayout::UmsControl) {
            const std::string file = dir.Path() / "lib" / LibraryOf(layout);
            std::filesystem::create_directories(dir.Path() / "lib");
            // The file only has to be there, because the simulator answers in its place. Its
            // content is never run.
            core::WriteFileAtomically(file, "MZ");
            platform::SettingsFile::InProgramDir(dir.Path()).Write(Key(layout), file);
            // This is EXPECT and not ASSERT because the method returns a value, and ASSERT works
            // only in functions that return void.
            EXPECT_TRUE(dispatch->LoadBankTerminalLibrary());
        }
        if (layout == TerminalLayout::ZjRural)
            core::WriteFileAtomically(dir / "config.ini", "[zjrcu]\n");
        // The reference stays valid when more terminals are added, because the vector holds
        // pointers and moves only those.
        return *terminals.back();
    }
    // Terminal asks for a key only for layouts loaded from files, so the default case stands for
    // Chulian alone.
    static const char *Key(TerminalLayout layout)
    {
        namespace f = devices::bankfile;
        switch (layout) {
        case TerminalLayout::Guiyang: return f::PosinfKey;
        case TerminalLayout::Ccb: return f::BankposKey;
        case TerminalLayout::Ningbo: return f::MisPosKey;
        case TerminalLayout::ZjRural: return f::ProxydllKey;
        default: return f::ChulianKey;
        }
    }

    //! The texts each call of the layout's library got (lent buffers up to their NUL).
    std::vector<std::vector<std::string>> Requests(TerminalLayout layout, const std::string &entry)
    {
        std::vector<std::vector<std::string>> calls;
        for (const devices::VendorCall &call : sims.at(layout)->Calls()) {
            if (call.entry != entry)
                continue;
            std::vector<std::string> texts;
            // An argument that is not text still takes its place as an empty string, so texts[3]
            // is always the fourth argument. The conversion from GBK changes byte counts, so fixed
            // positions in a text are reliable only while what stands before them is ASCII.
            for (const devices::VendorArg &arg : call.args)
                if (const auto *text = std::get_if<std::string>(&arg))
                    texts.push_back(core::GbkToUtf8(text->substr(0, text->find('\0')), core::GbkMode::Lenient));
                else
                    texts.emplace_back();
            calls.push_back(std::move(texts));
        }
        return calls;
    }

    //! Order 1001000123 of the open till with payments (tender, money, trace number).
    std::unique_ptr<model::TPosOrder> Order(const std::vector<std::tuple<std::string, double, std::string>> &lines)
    {
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = "1001000123";
        // This number reappears as TransCheck in the log rows, while OrderNo goes into Memo.
        order->OrderRefBillNo = "1001000100";
        order->OrderOperator = "张三";
        // An empty trace number makes a line unpaid and a filled one makes it already charged.
        // That is how a test chooses which lines a pay or a void will send.
        for (const auto &[tender, money, trace] : lines) {
            model::TPayment *payment = order->GetPaymentArray()->Add();
            payment->PaymentPayBy = tender;
            payment->PaymentMoney = money;
            payment->PaymentBillNo = trace;
        }
        return order;
    }
    static std::string Trace(const model::TPosOrder &order, int index)
    {
        return order.PeekPaymentArray()->GetItems(index)->PaymentBillNo;
    }

    //! The terminal log rows that are not held back from upload.
    std::vector<std::unique_ptr<model::TAllinpayLog>> Rows()
    {
        std::vector<std::unique_ptr<model::TAllinpayLog>> rows;
        auto all = localdb::TLocalPaymentService(pool.get()).FindUploadLogs("1001", 7);
        // The rows are cloned because the list owns its items and goes away at the end of the
        // method. Clone returns the base type, hence the cast back to the log type.
        for (int i = 0; i < all->Count(); ++i)
            rows.push_back(std::unique_ptr<model::TAllinpayLog>(
                static_cast<model::TAllinpayLog *>(all->GetItems(i)->Clone().release())));
        return rows;
    }
    //! The one completed row of that amount.
    std::unique_ptr<model::TAllinpayLog> RowOf(double amount)
    {
        std::unique_ptr<model::TAllinpayLog> found;
        // Amounts are doubles, so they are compared within 0.001. The sign counts: -100 finds a
        // void logged with a negative amount and not the payment of 100.
        for (auto &row : Rows())
            if (std::fabs(row->TransAmount - amount) < 0.001) {
                EXPECT_FALSE(found) << "two rows of " << amount;
                found = std::move(row);
            }
        EXPECT_TRUE(found) << "no row of " << amount;
        // A missing row has already failed the test above. The empty row returned then lets the
        // caller's remaining checks run without reading through a null pointer.
        return found ? std::move(found) : std::make_unique<model::TAllinpayLog>();
    }
    // Counts the whole table, with held rows included, so 0 proves that no call was logged at all.
    long long RowCount()
    {
        long long n = 0;
        Session() << "SELECT COUNT(*) FROM allinpay_log", soci::into(n);
        localdb::FinishAutoStatement(Session(), true);
        return n;
    }
    // The rows whose call has not ended yet. Asked from inside a simulated call it shows the row
    // of that call, and after a finished run it should be empty.
    std::vector<std::unique_ptr<model::TAllinpayLog>> Pending()
    {
        std::vector<std::unique_ptr<model::TAllinpayLog>> rows;
        auto all = localdb::TLocalPaymentService(pool.get()).FindPendingAllinpayLogs("1001", 7);
        for (int i = 0; i < all->Count(); ++i)
            rows.push_back(std::unique_ptr<model::TAllinpayLog>(
                static_cast<model::TAllinpayLog *>(all->GetItems(i)->Clone().release())));
        return rows;
    }

    testsupport::TestHost host;
    params::testing::LevelLog log;
    params::testing::TillSources sources;
    config::TTenantLists tenants;
    // The state is built with the four members above it, so they must stay declared before it.
    // Members are created in this order and destroyed in reverse.
    params::TSessionState state{host, log, sources, tenants};
    std::shared_ptr<config::TRetailPosConfig> posSettings;
    std::unique_ptr<params::TScopedSession> scope;
    testsupport::ScriptedPrompt prompt;
    devices::DeviceBackendRegistry backends;
    std::map<TerminalLayout, std::shared_ptr<devices::SimulatedBackend>> sims;
    std::unique_ptr<devices::VendorLibraryRegistry> libraries;
    std::unique_ptr<devices::bankterm::TBankTerminalDispatch> dispatch;
    std::vector<std::unique_ptr<TScriptedTerminal>> terminals;
    devices::bankterm::OnlineChannelPay online;
};

} // namespace bankterm::testing
