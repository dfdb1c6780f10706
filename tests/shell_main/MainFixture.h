// The main window's till: tenant 1001, branch 7 on a real embedded database with its machine
// and storehouses, a clock that stands still, a scripted prompt, a recording sale frame and
// feature entries, the manual scheduler, and a tenant server on loopback for the heartbeat and
// the online-order counts.
#pragma once

#include "RetailTest.h"
#include "core/prompt/IDispatcher.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/PosMachineFBDao.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "platform/sound/IVoicePrompt.h"
#include "shell/AppContext.h"
#include "shell/CommonRpcService.h"
#include "shell/FeatureEntry.h"
#include "shell/HostServices.h"
#include "shell/ISaleFrame.h"
#include "shell/MainTimers.h"
#include "shell/MainWindowModel.h"
#include "shell/PostLoginHooks.h"
#include "shell/Startup.h"
#include "shell/SyncEngines.h"
#include "shell/HostFixture.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace shell::maintest {

using testsupport::PromptKind;

//! The sale frame as the main window sees it: every call recorded.
class RecordingSaleFrame final : public ISaleFrame
{
public:
    // The base version runs first, so "init" enters the log only after it has returned without
    // throwing.
    void InitFrame() override
    {
        ISaleFrame::InitFrame();
        calls.push_back("init");
    }
    void EnterFrame() override { calls.push_back("enter"); }
    // Keeps nothing of the machine but its storehouse: a machine with StorehouseNum 3 leaves
    // "setup 3". It also turns setUp on, which IsSetUp answers from then on; tests may set the
    // flag directly to skip this call.
    void SetUpFrame(const model::TPosMachine &machine) override
    {
        setUp = true;
        calls.push_back("setup " + std::to_string(machine.StorehouseNum));
    }
    bool IsSetUp() const override { return setUp; }
    void LoadDocument(const std::string &fid, const std::string &mode) override
    {
        calls.push_back("load " + fid + " " + mode);
    }
    // A null set means the whole cache and is logged as "refresh all" without touching the prices.
    // A set that carries no item list is logged as "refresh set" and stores no price either,
    // because the loop tests the list before counting it.
    void RefreshItemCache(const model::TSynchBasic *set) override
    {
        calls.push_back(set ? "refresh set" : "refresh all");
        const model::TPosItemArray *items = set ? set->PeekPosItemList() : nullptr;
        // Prices pile up over several refreshes, and a later price for the same item number
        // replaces the earlier one.
        for (int i = 0; items && i < items->Count(); ++i)
            refreshedPrices[(*items)[i]->ItemNum] = (*items)[i]->ItemRegularPrice;
    }
    void StartRecognition() override { calls.push_back("recognition"); }
    bool CheckoutRunning() const override { return checkout; }
    void EnterLossReportMode() override { calls.push_back("loss report"); }
    // Overwrites the last count, unlike the online-order totals below, which are kept as a list so
    // that a test can check each step.
    void ShowUnreadCount(int count) override { unread = count; }
    void ShowOnlineOrderCount(int total) override { onlineOrders.push_back(total); }
    void OpenOnlineOrders() override { calls.push_back("online orders"); }
    void ShowNewOrderMarquee() override { calls.push_back("new order marquee"); }
    void ShowAbcpServiceTip() override { calls.push_back("abcp tip"); }
    // Answers true when the number shown equals touchAt, as if the cashier had touched the screen
    // then. The number is stored first, so the touched one is still in the list: touchAt 8 gives
    // 10, 9, 8.
    bool ShowCountdown(int number) override
    {
        countdown.push_back(number);
        return number == touchAt;
    }
    void HideCountdown() override { calls.push_back("hide countdown"); }
    // The text goes into the log bare, so a test compares with the message itself.
    void ReportPayBoxFailure(const std::string &text) override { calls.push_back(text); }
    void SetOnlineIndicator(bool online) override { indicator = online; }

    bool setUp = false;
    bool checkout = false;
    bool indicator = false;
    // -1 tells "no count has reached the frame" apart from a real count of 0.
    int unread = -1;
    // The countdowns in the timer tests run from 10 down to 1, so the default 0 matches none of
    // them and means nobody touches.
    int touchAt = 0;
    std::vector<int> countdown;
    std::vector<int> onlineOrders;
    std::vector<std::string> calls;
    //! The regular prices of the items handed to the item cache, by item number.
    std::map<std::int64_t, double> refreshedPrices;
};

//! Records what it plays.
class RecordingVoice final : public platform::IVoicePrompt
{
public:
    void PlayVoicePrompt(const std::string &fileName) override { played.push_back(fileName); }
    std::vector<std::string> played;
};

//! The data-sync engines of a broadcast: the download by command succeeds, the login may be
//! refused, or the download raises.
class RecordingEngines final : public ISyncEngines
{
public:
    core::TDateTime LastDownload(const std::string &, int, const std::string &) override
    {
        return core::TDateTime(0);
    }
    // The progress callback is dropped, so no test sees progress through these engines.
    bool Start(Progress) override
    {
        calls.push_back("start");
        return true;
    }
    void Finish() override { calls.push_back("finish"); }
    bool UploadShift(const model::TShiftTable &) override { return true; }
    void MarkForReupload(const model::TShiftTable &) override {}
    void DownloadUnsettledCardDeposits() override {}
    void DownloadMaxKeys() override {}
    void DownloadBaseData(bool) override {}
    bool NegativeStockBranch() override { return false; }
    void DownloadBusinessSummaries() override {}
    void DownloadNegativeStockInventories() override {}
    void DownloadSecondScreenPictures(bool) override {}
    // The attempt is logged even when it is refused; a refused run is told from an accepted one by
    // the missing "download" entry after it.
    bool RemoteLogin() override
    {
        calls.push_back("login");
        return !refuseLogin;
    }
    // The order matters: the call is logged, then the hook runs, then the failure is raised. A
    // download that fails is therefore still logged and still seen by the hook while it is under
    // way. On success the set is new and empty.
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) override
    {
        calls.push_back("download " + command);
        if (duringDownload)
            duringDownload(command);
        // This text comes back inside the brackets of the error message that the timer tests
        // expect.
        if (raises)
            throw std::runtime_error("连接中断");
        return std::make_unique<model::TSynchBasic>();
    }
    // Both switches are read at the moment of the call, so a test can change them between two runs
    // on the same engines.
    bool refuseLogin = false;
    bool raises = false;
    std::vector<std::string> calls;
    //! Runs inside each download, while the broadcast is being applied.
    std::function<void(const std::string &command)> duringDownload;
};

//! Records its exit instead of ending the test.
class RecordingProcess final : public IProcessControl
{
public:
    void Terminate() override {}
    // Unlike a real exit this returns, so the code behind the call runs on and several exits can
    // pile up; a test with more than one case clears the list in between.
    void ExitNow(int code) override { exits.push_back(code); }
    bool StartProgram(const std::string &, const std::string &, bool) override { return false; }
    bool FileExists(const std::string &) const override { return false; }
    void DeleteFile(const std::string &) override {}
    void Wait(int) override {}
    std::string ProgramFileName() const override { return "FrontTill"; }
    std::vector<int> exits;
};

//! Services whose business-server calls go to the tenant server on a loopback port.
inline THostServices &TenantServerHost(shell::testing::HostFixture &hosts, int port)
{
    config::TClientBizServer section;
    section.SynchIP = "127.0.0.1";
    THostServices &host = hosts.MakeHost(section);
    // Redirects the Sync caller alone; the other callers keep the settings MakeHost gave them.
    host.CallerOf(THostServices::Caller::Sync).Update([&](services::TJsonCallerSettings &s) {
        s.Host = "127.0.0.1";
        s.Port = port;
        s.GzipRequest = false;
        // A path that is already set is kept; the default goes in only where there is none.
        if (s.Path.empty())
            s.Path = "/corvid-pos/JSON-RPC";
    });
    return host;
}

// Base of the main window tests. The context exists from SetUp on, while the model is built on
// demand by Model() and the timers by the derived tests, because each test first adjusts the
// environment they are built from.
class MainTest : public retailtest::RetailTest
{
protected:
    void SetUp() override
    {
        // The base has to come first: the clock, the directory and the database session used below
        // belong to it.
        RetailTest::SetUp();
        clock->Set(core::StrToDateTime("2024-03-05 09:30:00"));
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalStoreHouseService();
        context = std::make_unique<TAppContext>(
            config::AppPaths(dir.Path(), dir.Path() / "FrontTill"), clock);
        // The context receives the address of a fixture member, and TearDown destroys the context
        // while that member still exists.
        context->RegisterFrame(&frame);
        context->IsOnline = true;
        // The same id stands in the session below and in the row AddMachine writes, so the till
        // and its machine record match.
        context->TerminalMachineId = "T-1";
        params::TSessionState &s = context->Session();
        s.Book = "1001";
        s.Branch = 7;
        s.BranchNameText = "七号店";
        s.Terminal = "T-1";
        // The session asks the fixture's clock at each call, so moving that clock moves the
        // session's time with it.
        s.Clock = [this] { return clock->Now(); };
        AddStorehouse(3, true, false);
        AddMachine(3);
        // Entries and hooks are registered outside the context and would outlast it, so they are
        // cleared both before and after each test.
        ClearFeatureEntries();
        ClearPostLoginHooks();
    }

    void TearDown() override
    {
        // Tear-down goes from user to used: the timers are built on the model, and the model holds
        // raw pointers to the context and its session.
        timers.reset();
        model.reset();
        ClearFeatureEntries();
        ClearPostLoginHooks();
        context.reset();
        localdb::UnregisterLocalStoreHouseService();
        localdb::UnregisterLocalDbServices();
        RetailTest::TearDown();
    }

    // Empties the table before it saves, so there is one machine afterwards however often this is
    // called; a second call with another number simply changes the storehouse.
    void AddMachine(int storehouse)
    {
        Exec("DELETE FROM pos_machine");
        model::TPosMachine m;
        m.SystemBookCode = "1001";
        m.BranchNum = 7;
        m.PosMachineNum = 1;
        m.PosMachineName = "收银机1";
        m.PosMachineTerminalId = "T-1";
        m.PosMachineEnabled = true;
        m.StorehouseNum = storehouse;
        localdb::TPosMachineFBDao(Session(), "Firebird").Save(m);
        localdb::FinishAutoStatement(Session(), true);
    }

    // Flags are stored as -1 for true and 0 for false. AddStorehouse(3, true, false) writes code
    // 'S3', name '仓库3', actived -1 and del_tag 0.
    void AddStorehouse(int num, bool active, bool deleted)
    {
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES ("
             + std::to_string(num) + ", '1001', 'S" + std::to_string(num) + "', '仓库"
             + std::to_string(num) + "', " + (active ? "-1" : "0") + ", "
             + (deleted ? "-1" : "0") + ")");
    }

    // Reads the row itself rather than the model's copy, so a change that was not written to the
    // database shows up. Number 1 is the one AddMachine gives.
    long long StoredStorehouse()
    {
        return Scalar("SELECT storehouse_num FROM pos_machine WHERE pos_machine_num = 1");
    }

    // Only the name varies; the number stays 6, which the heartbeat and message tests rely on. The
    // context takes ownership.
    void SetUser(const std::string &name)
    {
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserNum = 6;
        user->AppUserCode = "c6";
        user->AppUserName = name;
        context->SetActiveAppUser(std::move(user));
    }

    // Expects the day as yyyymmdd and fills the text and the date from it, so the two agree:
    // "20240305" becomes 5 March 2024.
    void SetShift(const std::string &bizday)
    {
        auto shift = std::make_unique<model::TShiftTable>();
        shift->ShiftTableNum = 1;
        shift->ShiftTableBizday = bizday;
        shift->ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        context->SetActiveShiftTable(std::move(shift));
    }

    // Returns a fresh environment by value, which a test may change before handing it to Model().
    // Its pointers and callbacks lead back into this fixture, so it must not outlive the test.
    TMainWindowEnv Env()
    {
        TMainWindowEnv env;
        env.Context = context.get();
        env.Session = &context->Session();
        env.Prompt = &prompt;
        env.Process = &process;
        env.Clock = clock;
        env.Options.TenantName = "测试";
        // Queries the database at each call, so storehouses added after the model was built are
        // found too.
        env.Storehouses = [] {
            std::shared_ptr<const model::TStorehouseArray> all =
                localdb::TLocalStoreHouseService().FindAllStorehouse("1001");
            return all;
        };
        env.SaveMachineRemote = [this](const model::TPosMachine &m) {
            // Recorded before the failure is raised, so a refused remote save still counts as an
            // attempt.
            remoteSaves.push_back(m.StorehouseNum);
            if (remoteFails)
                throw std::runtime_error("远程服务不可用");
        };
        // These callbacks write to the same list as the entries registered by Entry(), which makes
        // the order between them visible.
        env.CloseWindow = [this] { calls.push_back("close window"); };
        env.StopIdleTimer = [this] { calls.push_back("idle off"); };
        env.StopRecognition = [this] { calls.push_back("release recognition"); };
        env.CloseLocalDatabase = [this] { calls.push_back("close database"); };
        return env;
    }

    // Replaces the model of an earlier call, whose reference is then dead. Timers built on the old
    // model have to be reset first.
    TMainWindowModel &Model(TMainWindowEnv env)
    {
        model = std::make_unique<TMainWindowModel>(std::move(env));
        return *model;
    }
    TMainWindowModel &Model() { return Model(Env()); }

    //! Registers an entry that records its call and answers `answer`.
    void Entry(const std::string &name, int answer = 1)
    {
        RegisterFeatureEntry(name, [this, name, answer](const FeatureCall &call) {
            // An argument of 0 is left out: the log holds the bare name for 0 and the name
            // followed by " 3" for 3.
            calls.push_back(name + (call.Argument ? " " + std::to_string(call.Argument) : ""));
            return answer;
        });
    }

    //! The texts of the messages shown, in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        // Other prompt kinds, such as system boxes, are passed over here and have to be checked on
        // the prompt itself.
        for (const auto &r : prompt.Shown())
            if (r.kind == PromptKind::Message || r.kind == PromptKind::CloseOnly)
                out.push_back(r.text);
        return out;
    }

    std::unique_ptr<TAppContext> context;
    RecordingSaleFrame frame;
    testsupport::ScriptedPrompt prompt;
    RecordingProcess process;
    std::unique_ptr<TMainWindowModel> model;
    // Declared after the model and the context, so even plain member destruction ends the timers
    // first.
    std::unique_ptr<TMainTimers> timers;
    std::vector<int> remoteSaves;
    bool remoteFails = false;
    std::vector<std::string> calls;
};

} // namespace shell::maintest
