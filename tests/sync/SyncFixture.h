// The download engine's test bed: a host that records what the engine tells it, the tenant
// server on loopback behind the till's real clients, and a fresh database with every local
// store of the build registered, as the program registers them.
#pragma once

#include "../services/rpc/TenantFixture.h"
#include "LocalDbFixture.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"
#include "sync/LocalRetailDataProcess.h"

#include <soci/soci.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace synchtest {

using services::rpc::testing::kBook;

//! The bytes of a file; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path &file)
{
    // A stream that failed to open yields no characters, so a missing file and an empty one give
    // the same answer; a test that must tell them apart has to ask the file system. Binary mode
    // keeps line ends as they are stored.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

//! Writes the file, its folders made first.
inline void WriteFile(const std::filesystem::path &file, const std::string &text)
{
    // Folders that already exist are accepted, so repeated writes into one folder work. The stream
    // below is a temporary: it replaces any earlier content and is closed at the end of its
    // statement, so the text can be read back at once.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

//! The started till over the test's database: the shell's context of the book and branch 3
//! in a program folder of its own, and its start-up steps at a fixed clock.
struct StartedTill
{
    // The body runs when all four members exist, so it only fills in what their constructors could
    // not take: the identity, the clock and the net folder.
    StartedTill()
    {
        config::TTillIdentity till;
        till.BookCode = kBook;
        till.BranchNum = "3";
        context.SetIdentity(till);
        // The same instant as RecordingHost's clock, so times made by the start-up steps and by
        // the engine can be compared in one test.
        steps.Clock = std::make_shared<core::FixedClock>("2024-03-01 09:00:00");
        steps.NetRoot = programDir / "net";
    }

    // The order of these members matters. The context takes its paths from the folder and the
    // steps take the context and the values, so each must be declared after what it uses;
    // destruction runs backwards and the folder goes last.
    testsupport::TempDir programDir;
    shell::TAppContext context{config::AppPaths(programDir.Path(), programDir / "FrontTill")};
    shell::TConstValues values;
    shell::TShellStartupSteps steps{context, values};
};

//! A host that records what the engine tells it.
class RecordingHost final : public synch::ISyncHost
{
public:
    // Branch 3 and machine MAC1 agree with what DownloadFixture registers at the tenant server and
    // with the machineIds list below; change them together.
    RecordingHost()
    {
        till.BookCode = kBook;
        till.BranchNum = 3;
        till.MachineId = "MAC1";
        till.TerminalId = "TERM-9";
        till.SyncAddress = "sync.example:8080";
        till.ClientVersion = "5.0.1";
        till.SynchVersion = "9.9.9.9";
        till.FirebirdVersion = "9.9.9.9";
    }
    // Each report is kept twice under the same index: Progress(40, "x") adds "40 x" to progress
    // and 40 to positions, so a test can compare whole messages or just check how the numbers run.
    void Progress(int position, const std::string &text) override
    {
        progress.push_back(std::to_string(position) + " " + text);
        positions.push_back(position);
    }
    void PumpMessages() override
    {
        // Counted before the hook runs, so a hook reading pumps sees 1 in the first call. The hook
        // is optional, and calling an empty std::function would throw, hence the test before it.
        ++pumps;
        if (onPump)
            onPump();
    }
    // Clock, Till and TenantLists hand out references to the host's own members: the host must
    // outlive whoever keeps them, and a later change by the test shows through them.
    const core::IClock &Clock() const override { return clock; }
    const synch::TSyncTill &Till() const override { return till; }
    const config::TTenantLists &TenantLists() const override { return lists; }
    double DepositUnSettlementLimit() override { return depositLimit; }
    void SetNegativeStockMode(int mode) override { negativeStockMode = mode; }
    void DropCurrentBranch() override { ++branchDrops; }
    std::shared_ptr<const model::TBranch> FindCachedBranch(int branchNum) override
    {
        // find is used rather than the index operator, which would add an empty entry for each
        // number asked. A number that the test did not put in gives null, meaning not cached.
        const auto it = cachedBranches.find(branchNum);
        return it == cachedBranches.end() ? nullptr : it->second;
    }
    // The mark is only noted, in call order. The cached branches, items and regions stay as the
    // test set them.
    void MarkCachedAnswersUnread(synch::TCachedAnswers which) override { marks.push_back(which); }
    synch::TTillMachine TillMachine() override { return machine; }
    // Unlike the calls that are merely counted, this one is kept and answered: the next
    // TillMachine call returns what was set here.
    void SetTillMachine(const synch::TTillMachine &m) override { machine = m; }
    std::vector<std::string> LocalMachineIds() override { return machineIds; }
    bool EnableIcOnline() override { return icOnline; }
    void DropPaymentParams() override { ++paymentParamDrops; }
    std::shared_ptr<const model::TPosItem> FindCachedPosItem(int itemNum) override
    {
        const auto it = cachedItems.find(itemNum);
        return it == cachedItems.end() ? nullptr : it->second;
    }
    std::shared_ptr<const model::TBranch> CurrentBranch() override { return currentBranch; }
    std::shared_ptr<const model::TBranchRegionArray> CachedBranchRegions() override { return regions; }
    synch::TScreenSize MainScreenSize() override { return screen; }
    void ScreenImagesChanged() override { ++screenImageChanges; }

    synch::TSyncTill till;
    core::FixedClock clock{"2024-03-01 09:00:00"};
    config::TTenantLists lists;
    double depositLimit = 0;
    int negativeStockMode = 0;
    int pumps = 0;
    int branchDrops = 0;
    std::function<void()> onPump;
    std::vector<std::string> progress;
    std::vector<int> positions;
    std::vector<synch::TCachedAnswers> marks;
    std::map<int, std::shared_ptr<const model::TBranch>> cachedBranches;
    synch::TTillMachine machine;
    std::vector<std::string> machineIds{"MAC1"};
    bool icOnline = false;
    int paymentParamDrops = 0;
    std::map<int, std::shared_ptr<const model::TPosItem>> cachedItems;
    std::shared_ptr<const model::TBranch> currentBranch;
    std::shared_ptr<const model::TBranchRegionArray> regions;
    synch::TScreenSize screen{1024, 768};
    int screenImageChanges = 0;
};

//! The tenant server, the till's clients and a fresh database with the build's stores.
class DownloadFixture : public services::rpc::testing::TenantFixture
{
protected:
    // The clients are built from the base fixture's host, which exists by now because a base class
    // is constructed before the members of the derived one.
    DownloadFixture()
        : retail(services::CoRetailPosRpcService::Create(*host))
        , synchClient(services::rpc::CoSynchRpcService::Create(*host))
        , member(services::rpc::CoMemberRpcService::Create(*host))
        , biz(services::CoBizJsonRpcService::Create(*host))
    {
        settings = localdbtest::SettingsIn(dbDir.Path());
        // Each test works on its own copy of the template, so rows written by one test are not
        // seen by the next. The copy must be in place before the pool opens a connection, which
        // first happens further down.
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dbDir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(
            settings, std::make_unique<localdb::TBookInfoFile>(dbDir / "BookInfo"));
        // The pool pointer, the registered services and the device settings set here are shared by
        // the whole process, so the destructor has to take back each of them.
        localdb::SetShopDBPool(pool.get());
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalItemServices();
        localdb::RegisterLocalStoreMatrixServices();
        localdb::RegisterLocalPromotionServices();
        localdb::RegisterLocalCouponServices();
        localdb::RegisterLocalStoreHouseService();
        auto device = std::make_shared<config::TDeviceSettingsContext>();
        device->ProgramDir = dbDir.Path();
        device->BookCode = kBook;
        config::SetDeviceSettingsContext(device);
        // the till's own tenant and branch are stored before its first download
        model::TSystemBook book;
        book.BookCode = kBook;
        book.BookName = "测试";
        localdb::TSystemBookFBDao(pool->GetConnection(), "Firebird").Save(book);
        model::TBranch branch;
        branch.BookCode = kBook;
        branch.BranchNum = 3;
        branch.BranchCode = "B3";
        branch.BranchName = "三店";
        branch.BranchActived = true;
        localdb::TBranchFBDao(pool->GetConnection(), "Firebird", 3).Save(branch);
        // The server is told the same branch and machine as the local database and the fake host,
        // so that the three sides describe one till.
        server.Tenant(kBook).SetBranchNum(3);
        server.Tenant(kBook).AddMachine({{"posMachineTerminalId", "MAC1"}, {"branchNum", 3}});
    }
    // Undoes the constructor in reverse order. The pool itself is destroyed only after this body,
    // so the shared pointer is cleared while the pool still lives and is never left pointing at a
    // freed one.
    ~DownloadFixture() override
    {
        config::SetDeviceSettingsContext(nullptr);
        localdb::UnregisterLocalStoreHouseService();
        localdb::UnregisterLocalCouponServices();
        localdb::UnregisterLocalPromotionServices();
        localdb::UnregisterLocalStoreMatrixServices();
        localdb::UnregisterLocalItemServices();
        localdb::UnregisterLocalDbServices();
        localdb::SetShopDBPool(nullptr);
    }

    //! The tenant's book and the till's branch, as a whole download asks for them.
    void SetBookAndBranch()
    {
        // The book name differs from the "测试" stored by the constructor, so reading the row back
        // shows whether the download replaced it.
        fakecenter::TenantState &tenant = server.Tenant(kBook);
        tenant.SetDataSet("systemBook", {{"systemBookCode", kBook}, {"bookName", "测试账套"}});
        tenant.SetDataSet("branchs",
                          nlohmann::json::array({{{"systemBookCode", kBook},
                                                  {"branchNum", 3},
                                                  {"branchCode", "B3"},
                                                  {"branchName", "三店"},
                                                  {"branchActived", true}}}));
    }

    synch::TLocalRetailDataProcess Engine()
    {
        // Each call builds a new engine over the same fakeHost, so the recorded progress and
        // counters add up over several runs. The clients go in as raw pointers and stay owned by
        // the fixture.
        return synch::TLocalRetailDataProcess(
            fakeHost,
            {retail.get(), synchClient.get(), nullptr, nullptr, member.get(), biz.get(), urlText, nullptr, nullptr, {}});
    }

    //! The methods called so far, in order, without the login and key calls.
    std::vector<std::string> Calls() const
    {
        // The loop copies the journal as it stands, repeats included, and filters nothing itself.
        std::vector<std::string> calls;
        for (const auto &entry : server.Journal())
            calls.push_back(entry.Method);
        return calls;
    }
    int CallsOf(const std::string &method) const
    {
        return static_cast<int>(server.JournalOf(method).size());
    }
    soci::session &Session() { return pool->GetConnection(); }
    int Rows(const std::string &table)
    {
        // A table name cannot be a bound parameter, so it is joined into the statement; pass
        // literal names only.
        int count = 0;
        Session() << "SELECT COUNT(*) FROM " + table, soci::into(count);
        return count;
    }

    RecordingHost fakeHost;
    std::unique_ptr<services::IRetailPosRpcService> retail;
    std::unique_ptr<services::rpc::ISynchRpcService> synchClient;
    std::unique_ptr<services::rpc::IMemberRpcService> member;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    // Answers every address with an empty text. A test that needs content replaces this function
    // before it calls Engine.
    std::function<std::string(const std::string &)> urlText = [](const std::string &) {
        return std::string();
    };
    // Declared before the pool, so the pool and its connections are destroyed before the folder
    // that holds the database file.
    testsupport::TempDir dbDir;
    localdb::TShopDBSettings settings;
    std::unique_ptr<localdb::TShopDBPool> pool;
};

} // namespace synchtest
