// The data-sync screen's test bed: the shift fixture's database and tenant server, shifts of the
// till's branch stored through the real table object, and a screen host that makes real engines
// on the tenant server and records what the screen asks of the rest of the till.
#pragma once

#include "ShiftFixture.h"
#include "localdb/basedata/LocalAppUserService.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "shell/CommonRpcService.h"
#include "support/ScriptedPrompt.h"
#include "sync/LocalSyncDataProcess.h"
#include "sync/screens/DataSyncHost.h"
#include "sync/screens/DataSyncModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace synchtest {

using testsupport::PromptKind;

//! The fixture's recording host with the progress of one engine going to the screen.
class ScreenSyncHost final : public synch::ISyncHost
{
public:
    // Keeps a reference to the inner host, which therefore has to outlive this object. The
    // callback is moved in and may be empty.
    ScreenSyncHost(RecordingHost &inner, synch::screens::IDataSyncHost::Progress progress)
        : m_inner(inner)
        , m_progress(std::move(progress))
    {}
    // The recording host is told first, so a step is noted there even when the screen's callback
    // throws. An empty callback is skipped, since calling an empty std::function throws.
    void Progress(int position, const std::string &text) override
    {
        m_inner.Progress(position, text);
        if (m_progress)
            m_progress(position, text);
    }
    void PumpMessages() override { m_inner.PumpMessages(); }
    const core::IClock &Clock() const override { return m_inner.Clock(); }
    const synch::TSyncTill &Till() const override { return m_inner.Till(); }
    // A fixed answer that does not come from the inner host. It is the code AddShift stores as the
    // shift's user.
    std::string ActiveUserCode() override { return "U1"; }
    const config::TTenantLists &TenantLists() const override { return m_inner.TenantLists(); }
    double DepositUnSettlementLimit() override { return m_inner.DepositUnSettlementLimit(); }
    void SetNegativeStockMode(int mode) override { m_inner.SetNegativeStockMode(mode); }
    void DropCurrentBranch() override { m_inner.DropCurrentBranch(); }
    std::shared_ptr<const model::TBranch> FindCachedBranch(int branchNum) override
    {
        return m_inner.FindCachedBranch(branchNum);
    }
    void MarkCachedAnswersUnread(synch::TCachedAnswers which) override { m_inner.MarkCachedAnswersUnread(which); }
    synch::TTillMachine TillMachine() override { return m_inner.TillMachine(); }
    void SetTillMachine(const synch::TTillMachine &machine) override { m_inner.SetTillMachine(machine); }
    std::vector<std::string> LocalMachineIds() override { return m_inner.LocalMachineIds(); }

private:
    RecordingHost &m_inner;
    synch::screens::IDataSyncHost::Progress m_progress;
};

//! The screen's host over the fixture: real engines, recorded calls.
class RecordingDataSyncHost final : public synch::screens::IDataSyncHost
{
public:
    //! What makes an engine; the fixture sets them.
    std::function<std::shared_ptr<synch::TLocalRetailDataProcess>(Progress)> makeRetail;
    std::function<std::shared_ptr<synch::TLocalSyncDataProcess>(Progress)> makeSync;
    // Not owned. It has to be set before Clock() is called; the fixture's constructor points it at
    // fakeHost.
    RecordingHost *syncHost = nullptr;

    const core::IClock &Clock() const override { return syncHost->Clock(); }
    std::string BookCode() const override { return kBook; }
    int BranchNum() const override { return 3; }
    std::shared_ptr<const model::TAppUser> ActiveUser() override { return user; }
    // The name is noted before the move because `u` is empty afterwards. A null user is not
    // accepted, as its name is read at once. Whoever still holds the earlier user through a shared
    // pointer keeps it.
    void SetActiveUser(std::unique_ptr<model::TAppUser> u) override
    {
        calls.push_back("set user " + u->AppUserName);
        user = std::move(u);
    }
    // Reads through the real local service and not from a canned answer, so a refresh after a
    // download sees the rows that download has written.
    std::unique_ptr<model::TAppUser> ReadAppUser(int appUserNum) override
    {
        return localdb::TLocalAppUserService().ReadAppUser(appUserNum);
    }
    std::shared_ptr<const model::TShiftTable> ActiveShift() override { return shift; }
    bool IsShortcutEnabled() override { return shortcuts; }
    bool DownLoadPosCollect() override { return posCollect; }
    bool AssistScreenShowBranchImage() override { return branchImages; }
    int NegativeStockMode() override { return negativeStockMode; }
    bool BranchChecksInventory() override { return checksInventory; }
    bool BranchChecksInventoryCount() override { return checksCount; }
    std::string AllInPayIP() override { return "10.0.0.8"; }
    // The call is noted before the engine is made, so the log shows the request even if making it
    // throws. `makeRetail` has to be set by then.
    std::shared_ptr<synch::TLocalRetailDataProcess> NewRetailEngine(Progress progress) override
    {
        calls.push_back("retail engine");
        return makeRetail(std::move(progress));
    }
    std::shared_ptr<synch::TLocalSyncDataProcess> NewSyncDataProcess(Progress progress) override
    {
        calls.push_back("sync process");
        return makeSync(std::move(progress));
    }
    // With `pictureFailure` set the call is noted and then throws that text; otherwise the result
    // is `picturesComplete`. Throwing and returning false are thus two separate outcomes a test
    // can choose.
    bool DownloadItemPictures(synch::TLocalSyncDataProcess &) override
    {
        calls.push_back("item pictures");
        if (pictureFailure)
            throw core::Exception(pictureFailure);
        return picturesComplete;
    }
    void DownloadAssistScreenImages(synch::TLocalRetailDataProcess &, bool showBranchImages) override
    {
        calls.push_back(std::string("second-screen pictures") + (showBranchImages ? " with branch" : ""));
    }
    void SetAssistScreenImagesChanged() override { calls.push_back("second screen reloads"); }
    // Noted before the throw, so a failed refresh still shows up in `calls` and can be told from
    // one that was not tried.
    void ResetCache() override
    {
        calls.push_back("reset cache");
        if (cacheFailure)
            throw core::Exception(cacheFailure);
    }
    void DropCurrentBranch() override { calls.push_back("drop branch"); }
    void ReloadItemCache() override { calls.push_back("reload items"); }
    void ReloadStoreMatrix() override { calls.push_back("reload store matrix"); }
    void DropAuthoriserUsers() override { calls.push_back("drop authoriser users"); }
    void ClearCardShareBranches() override { calls.push_back("clear card sharing"); }
    void ClearBroadcastRunning() override { calls.push_back("clear broadcast mark"); }
    void AutoDownloadScalePlu() override { calls.push_back("scale plu"); }
    // Throws on every call, so a refresh that reaches this step has to carry on past the error to
    // make its later calls.
    void DownloadAiData() override
    {
        calls.push_back("ai data");
        throw core::Exception("识别服务未启动");
    }
    void ExitProgram() override { calls.push_back("exit"); }
    std::string DownloadReportFormats() override
    {
        calls.push_back("report formats");
        return reportFormatsFailure;
    }
    //! Why the fake report-format download fails; empty: it succeeds.
    std::string reportFormatsFailure;
    void StartRemoteAssistance() override { calls.push_back("remote assistance"); }
    // The hook runs before the call returns, which lets a test act while the model is still
    // waiting for the ping screen.
    void ShowRpcPing() override
    {
        calls.push_back("ping screen");
        if (duringPing)
            duringPing();
    }
    // The clock moves before the echo is made, so a caller that reads the time on both sides of
    // this call sees at least `echoMs` pass. With 0 the clock is left alone and `clock` is not
    // touched.
    void EchoTime() override
    {
        if (echoMs)
            clock->Advance(echoMs);
        echo();
    }
    // Counted before the hook runs, so a pump whose hook throws is counted too.
    void PumpMessages() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }

    //! The calls of one kind, in order.
    bool Called(const std::string &call) const
    {
        // Tells whether the exact text was noted at least once, whatever its place. "second-screen
        // pictures" does not match the entry that ends in " with branch"; to check the order,
        // compare `calls` itself.
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    std::shared_ptr<const model::TAppUser> user;
    std::shared_ptr<const model::TShiftTable> shift;
    bool shortcuts = false;
    bool posCollect = false;
    bool branchImages = false;
    int negativeStockMode = 0;
    bool checksInventory = false;
    bool checksCount = true;
    bool picturesComplete = true;
    // Null means no failure; a text makes DownloadItemPictures throw with it. Only the pointer is
    // kept, so the text has to live until the call, as a string literal does.
    const char *pictureFailure = nullptr;
    const char *cacheFailure = nullptr;
    //! The echo: the retail server's, by default.
    std::function<void()> echo;
    //! Milliseconds the clock moves during an echo.
    int echoMs = 0;
    // The clock that Clock() hands out through `syncHost`, here in its concrete type so that
    // EchoTime can move it. The fixture sets both from fakeHost; pointing them at different clocks
    // would hide the echo's duration from the model.
    core::FixedClock *clock = nullptr;
    std::function<void()> onPump;
    std::function<void()> duringPing;
    int pumps = 0;
    // Notes of the recorded calls in the order they came. Pumps are left out and counted in
    // `pumps`, so the number of repaints does not disturb a comparison of this list.
    std::vector<std::string> calls;
};

// Each engine made here gets a host of its own, while the database, the server and fakeHost are
// shared, so one engine's work is seen by the next. The model is made on first use, which leaves a
// test time to store shifts and set the host's flags.
class DataSyncFixture : public ShiftFixture
{
protected:
    DataSyncFixture()
        : common(shell::CoCommonRpcService::Create(*host))
    {
        localdb::retail::TRetailState state;
        // The deleter does nothing because the clock belongs to fakeHost; a normal shared pointer
        // would delete an object it does not own.
        state.Clock = std::shared_ptr<const core::IClock>(&fakeHost.clock, [](const core::IClock *) {});
        localdb::retail::ConfigureRetailState(state);
        screenHost.syncHost = &fakeHost;
        screenHost.clock = &fakeHost.clock;
        // Looks up `common` when the echo is made, not here. A test can put another function in
        // its place to make the echo fail or answer differently.
        screenHost.echo = [this] { common->EchoTime(); };
        screenHost.makeRetail = [this](synch::screens::IDataSyncHost::Progress progress) {
            return Made<synch::TLocalRetailDataProcess>(
                std::move(progress),
                synch::TRetailDataServices{retail.get(), synchClient.get(), nullptr, nullptr, member.get(),
                                           biz.get(), urlText, upload.get(), nullptr, {}});
        };
        screenHost.makeSync = [this](synch::screens::IDataSyncHost::Progress progress) {
            return Made<synch::TLocalSyncDataProcess>(
                std::move(progress), synch::TSyncDataServices{retail.get(), synchClient.get(), nullptr});
        };
        prompt.SetRequireAllAnswered(true);
    }
    // Puts an empty state back, since the one set in the constructor points at fakeHost's clock,
    // which goes away with the fixture.
    ~DataSyncFixture() override { localdb::retail::ConfigureRetailState({}); }

    //! An engine over a host of its own that reports to `progress`; the host goes with it.
    template <class Engine, class Services>
    std::shared_ptr<Engine> Made(synch::screens::IDataSyncHost::Progress progress, Services services)
    {
        // A host for each engine keeps the progress of one apart from that of another, though all
        // of them record into the same fakeHost.
        auto engineHost = std::make_shared<ScreenSyncHost>(fakeHost, std::move(progress));
        auto engine = std::make_shared<Engine>(*engineHost, std::move(services));
        // The engine was given its host by reference, so the two have to live equally long. The
        // returned pointer's deleter holds both and lets go of the engine first; the explicit
        // resets fix that order, and `mutable` is what allows them.
        return std::shared_ptr<Engine>(engine.get(), [engine, engineHost](Engine *) mutable {
            engine.reset();
            engineHost.reset();
        });
    }

    //! A shift of the till's branch, stored.
    model::TShiftTable &AddShift(int num,
                                 const std::string &bizday,
                                 bool closed,
                                 bool synchronised = false,
                                 bool needCarry = true)
    {
        auto s = std::make_unique<model::TShiftTable>();
        s->BookCode = kBook;
        s->BranchNum = 3;
        s->ShiftTableNum = num;
        s->ShiftTableBizday = bizday;
        // `bizday` has to be eight digits, yyyymmdd, because the start time is cut from the same
        // text: "20240301" becomes "2024-03-01 08:00:00".
        s->ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        s->ShiftTableStart = core::StrToDateTime(bizday.substr(0, 4) + "-" + bizday.substr(4, 2) + "-"
                                                 + bizday.substr(6, 2) + " 08:00:00");
        // Times count in days, so 0.25 is six hours and a closed shift runs from 08:00 to 14:00.
        // An open one keeps the default end.
        if (closed)
            s->ShiftTableEnd = s->ShiftTableStart + 0.25;
        s->ShiftTableUserNum = 1;
        s->ShiftTableUserCode = "U1";
        s->ShiftTableUserName = "收银员";
        s->ShiftTableTerminalId = "MAC1";
        s->ShiftTableClosed = closed;
        s->ShiftTableSynchronized = synchronised;
        s->ShiftTableNeedCarry = needCarry;
        localdb::TShiftTableFBDao(Session(), "Firebird").Save(*s);
        shifts.push_back(std::move(s));
        // The reference stays good when more shifts are added, because the vector holds pointers
        // and only those move. The object keeps the values it was saved with; use Reread to see
        // what the model has done to the row.
        return *shifts.back();
    }

    // Finds the row by book, branch, number and business day, so those four have to be as they are
    // stored.
    std::unique_ptr<model::TShiftTable> Reread(const model::TShiftTable &s)
    {
        return localdb::TShiftTableFBDao(Session(), "Firebird")
            .Read(s.BookCode, s.BranchNum, s.ShiftTableNum, s.ShiftTableBizday);
    }

    //! The shift records the server holds: "bizday-number".
    std::vector<std::string> ServerShifts() const
    {
        // Built from the journal of upload calls, so a shift sent twice is listed twice. A record
        // without the two fields shows up as "-0" and does not throw.
        std::vector<std::string> out;
        for (const auto &entry : server.JournalOf("ShiftTableRPC.upload")) {
            const nlohmann::json &shift = entry.Params[0];
            out.push_back(shift.value("shiftTableBizday", std::string()) + "-"
                          + std::to_string(shift.value("shiftTableNum", 0)));
        }
        return out;
    }

    // After `model.reset()` the next call makes a fresh model on the same host and prompt, as if
    // the screen were opened again.
    synch::screens::DataSyncModel &Model()
    {
        if (!model)
            model = std::make_unique<synch::screens::DataSyncModel>(screenHost, prompt);
        return *model;
    }

    testsupport::ScriptedPrompt prompt;
    RecordingDataSyncHost screenHost;
    std::unique_ptr<shell::ICommonRpcService> common;
    std::vector<std::unique_ptr<model::TShiftTable>> shifts;
    // Declared last and so destroyed first, before the prompt and the screen host it was made
    // with.
    std::unique_ptr<synch::screens::DataSyncModel> model;
};

} // namespace synchtest
