// A till session for the item, line, switch and rights rules: book "4020", branch 5, the real
// named cache of TestHost (the tests put the item list under ("FILTER", "POS_ITEM") and the
// branch attributes under "STORE_MATRIX" themselves), fake item, store-matrix and sale-parameter
// services that count their calls, a fixed clock, a scripted prompt behind the cached lists and a
// log that records every line with its level.
#pragma once

#include "OrgFakes.h"
#include "SourceFakes.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "support/DeviceSettings.h"
#include "support/ScriptedPrompt.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace params::testing {

template <class T>
std::unique_ptr<T> Copy(const T &record)
{
    return std::unique_ptr<T>(static_cast<T *>(record.Clone().release()));
}

class FakeItemService final : public services::TLocalPOSItemServiceBase
{
public:
    std::unique_ptr<model::TPosItem> ReadItem(std::int32_t num) override
    {
        ++Reads;
        const auto it = Stored.find(num);
        return it == Stored.end() ? nullptr : Copy(*it->second);
    }
    std::unique_ptr<model::TPosItemArray> FindItemByBarcode(const std::string &book,
                                                            const std::string &code) override
    {
        ++BarcodeReads;
        Asked = book + "/" + code;
        return Copy(ByBarcode);
    }
    std::unique_ptr<model::TPosItemMatrix> ReadPosItemMatrix(std::int32_t num) override
    {
        ++MatrixReads;
        auto m = std::make_unique<model::TPosItemMatrix>();
        m->ItemNum = num;
        m->ItemExtend1 = "from the service";
        return m;
    }
    bool CheckInventory(const std::string &, std::int32_t) override
    {
        ++InventoryAsks;
        if (!InventoryError.empty())
            throw std::runtime_error(InventoryError);
        return InventoryAnswer;
    }
    bool CheckInventoryCount(const std::string &, std::int32_t) override
    {
        ++CountAsks;
        if (!InventoryError.empty())
            throw std::runtime_error(InventoryError);
        return CountAnswer;
    }
    void SavePosMachineItems(const std::string &book, const model::TPosItemArray *items) override
    {
        ++MachineItemSaves;
        Asked = book;
        SavedMachineItems = items ? Copy(*items) : nullptr;
    }
    //! The sellable list as a real item service stores it (tests on the embedded database);
    //! without one, the row is not served, as before.
    std::unique_ptr<model::TPosItemArray> FindValidBySystemBook(const std::string &book) override
    {
        return StoredList ? StoredList->FindValidBySystemBook(book)
                          : services::TLocalPOSItemServiceBase::FindValidBySystemBook(book);
    }
    std::unique_ptr<model::TCustomizePackageArray> FindCustomizePackage(const std::string &book) override
    {
        ++PackageReads;
        Asked = book;
        return Copy(Packages);
    }

    std::map<int, std::shared_ptr<model::TPosItem>> Stored;
    std::shared_ptr<services::IPOSItemService> StoredList;
    model::TPosItemArray ByBarcode;
    std::string Asked;
    std::string InventoryError;
    bool InventoryAnswer = false;
    bool CountAnswer = false;
    int Reads = 0;
    int BarcodeReads = 0;
    int MatrixReads = 0;
    int InventoryAsks = 0;
    int CountAsks = 0;
    std::unique_ptr<model::TPosItemArray> SavedMachineItems;
    model::TCustomizePackageArray Packages;
    int MachineItemSaves = 0;
    int PackageReads = 0;
};

class FakeStoreMatrixService final : public services::TLocalStoreMatrixServiceBase
{
public:
    std::unique_ptr<model::TStoreMatrix>
    FindByBranchAndItem(const std::string &book, std::int32_t branch, std::int32_t item) override
    {
        ++Reads;
        Asked.push_back(book + "/" + std::to_string(branch) + "/" + std::to_string(item));
        for (int i = 0; i < Stored.Count(); ++i)
            if (const model::TStoreMatrix *m = Stored[i];
                m->SystemBookCode == book && m->BranchNum == branch && m->ItemNum == item)
                return Copy(*m);
        return nullptr;
    }
    //! The branch's attributes as a real store-matrix service stores them (tests on the
    //! embedded database); without one, the row is not served, as before.
    std::unique_ptr<model::TStoreMatrixArray> FindBranchArray(const std::string &book,
                                                              std::int32_t branch) override
    {
        return StoredList ? StoredList->FindBranchArray(book, branch)
                          : services::TLocalStoreMatrixServiceBase::FindBranchArray(book, branch);
    }

    model::TStoreMatrixArray Stored;
    std::shared_ptr<services::IStoreMatrixService> StoredList;
    std::vector<std::string> Asked;
    int Reads = 0;
};

class FakeSaleParams final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosSaleParam> LoadPosSaleParam(const std::string &) override
    {
        return Copy(Sale);
    }
    std::unique_ptr<model::TPosItemArray> LoadPosItemSequence(const std::string &book,
                                                              std::int32_t branch) override
    {
        ++SequenceLoads;
        SequenceAsked = book + "/" + std::to_string(branch);
        return Copy(Sequences);
    }
    model::TPosSaleParam Sale;
    model::TPosItemArray Sequences;
    std::string SequenceAsked;
    int SequenceLoads = 0;
};

class TillSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override
    {
        return Lend(Retail);
    }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override
    {
        return Lend(Matrices);
    }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    std::shared_ptr<services::IPOSItemService> PosItemService() override { return Lend(Items); }

    FakeSaleParams Retail;
    FakeStoreMatrixService Matrices;
    FakeItemService Items;
};

//! Every line written, as "LEVEL text".
class LevelLog final : public services::ILogContext
{
public:
    void LogFatal(std::string_view t) override { Add("FATAL", t); }
    void LogError(std::string_view t) override { Add("ERROR", t); }
    void LogWarn(std::string_view t) override { Add("WARN", t); }
    void LogInfo(std::string_view t) override { Add("INFO", t); }
    void LogDebug(std::string_view t) override { Add("DEBUG", t); }
    void LogTrace(std::string_view t) override { Add("TRACE", t); }
    void LogSecond(std::string_view t) override { Add("SECOND", t); }
    //! The lines that start with the level and contain the text.
    int Count(const std::string &level, const std::string &text) const
    {
        int n = 0;
        for (const std::string &line : Lines)
            if (line.rfind(level + " ", 0) == 0 && line.find(text) != std::string::npos)
                ++n;
        return n;
    }
    std::vector<std::string> Lines;

private:
    void Add(const char *level, std::string_view t) { Lines.push_back(level + (" " + std::string(t))); }
};

class TillTest : public ::testing::Test
{
protected:
    TillTest()
    {
        state.Book = "4020";
        state.Branch = 5;
        state.Clock = [this] { return now; };
        SellAt(5);
        state.PosSettings = std::make_shared<config::TRetailPosConfig>(
            testsupport::TempDeviceSettings());
        prompt.SetRequireAllAnswered(true);
        AddBranch(org.Branches->Branches, 5, "五号店");
        AddBranch(org.Branches->Branches, 7, "七号店");
        AddBranch(org.Branches->Branches, 8, "配送中心", true, true);
        AddBranch(org.Branches->Branches, 99, "总部");
        // The branch's attributes and grade prices start empty, as start-up leaves them for a
        // branch that has none.
        host.AddCache(cachekey::StoreMatrix, std::make_unique<model::TStoreMatrixArray>(), -1, -1);
        host.AddCache(
            cachekey::BranchItemGrades, std::make_unique<model::TBranchItemGradeArray>(), -1, -1);
    }

    model::TBranch &Branch(int num)
    {
        for (int i = 0; i < org.Branches->Branches.Count(); ++i)
            if (org.Branches->Branches[i]->BranchNum == num)
                return *org.Branches->Branches[i];
        throw std::logic_error("no such branch");
    }
    //! The cached copy of a branch, as the rules see it.
    model::TBranch &CachedBranch(int num) { return *state.Lists->FindCacheBranch("4020", num); }
    //! The till sells at that branch; its current branch and the branch list are read anew.
    void SellAt(int branch)
    {
        host.RemoveCache("BRANCH");
        state.Branch = branch;
        lists = std::make_unique<TCachedLists>(host, org, prompt, "4020", branch);
        state.Lists = lists.get();
    }

    //! Puts the list into the cache as the till's sellable items (replacing one there).
    void PutItems(const model::TPosItemArray &items)
    {
        host.RemoveCache2("FILTER", "POS_ITEM");
        host.AddCache2("FILTER", "POS_ITEM", Copy(items), -1, -1);
    }
    void PutList(const char *key, std::unique_ptr<model::TROArray> list)
    {
        host.RemoveCache(key);
        host.AddCache(key, std::move(list), -1, -1);
    }
    //! The stored sale parameters; the cached copy is dropped, so the next read sees changes.
    model::TPosSaleParam &Sale()
    {
        host.RemoveCache(cachekey::PosSaleParam);
        return sources.Retail.Sale;
    }

    testsupport::TestHost host;
    LevelLog log;
    TillSources sources;
    config::TTenantLists tenants;
    FakeOrgFactory org;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TCachedLists> lists;
    TSessionState state{host, log, sources, tenants};
    TScopedSession scoped{state};
    core::TDateTime now = core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0); // a Monday
};

inline model::TPosItem *AddItem(model::TPosItemArray &list,
                                int num,
                                const std::string &code,
                                int type = 1,
                                std::vector<std::string> barcodes = {})
{
    model::TPosItem *item = list.Add();
    item->ItemNum = num;
    item->SystemBookCode = "4020";
    item->ItemCode = code;
    item->ItemName = "商品" + code;
    item->ItemType = type;
    item->ItemUnit = "个";
    if (!barcodes.empty()) {
        auto bars = std::make_unique<model::TItemBarArray>();
        for (const std::string &b : barcodes)
            bars->Add()->ItemBarCode = b;
        item->SetItemBarList(std::move(bars));
    }
    return item;
}

inline model::TPosItemGrade *
AddGrade(model::TPosItem &item, std::int64_t num, const std::string &barcode, int type = 0)
{
    model::TPosItemGradeArray *grades = item.PeekPosItemGradeList();
    if (!grades) {
        item.SetPosItemGradeList(std::make_unique<model::TPosItemGradeArray>());
        grades = item.PeekPosItemGradeList();
    }
    model::TPosItemGrade *grade = grades->Add();
    grade->ItemNum = item.ItemNum;
    grade->ItemGradeNum = num;
    grade->ItemGradeBarcode = barcode;
    grade->ItemGradeType = type;
    return grade;
}

inline model::TStoreMatrix *
AddMatrix(model::TStoreMatrixArray &list, int branch, int item, const std::string &book = "4020")
{
    model::TStoreMatrix *m = list.Add();
    m->SystemBookCode = book;
    m->BranchNum = branch;
    m->ItemNum = item;
    return m;
}

} // namespace params::testing
