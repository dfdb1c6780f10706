// Local services that serve lists a test builds and count how often they are asked.
#pragma once

#include "params/session/CachedLists.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace params::testing {

// Clone returns an owner of the base type, so the copy is released and wrapped again as TArray.
// The cast is unchecked and relies on Clone producing the list's own type. The caller owns the
// result and can keep or change it without touching the test's list.
template <class TArray>
std::unique_ptr<TArray> CopyOf(const TArray &list)
{
    return std::unique_ptr<TArray>(static_cast<TArray *>(list.Clone().release()));
}

// Serves branches and groups from lists the test fills. Each method has its own counter, so a test
// can tell a full list load from a single read.
class FakeBranchService final : public services::TLocalBranchServiceBase
{
public:
    // Counts before it throws, so failed loads are included. The book is noted in LastBook but
    // doesn't filter: the whole list comes back for any book.
    std::unique_ptr<model::TBranchArray> FindBySystemBookCode(const std::string &book) override
    {
        ++BranchLoads;
        LastBook = book;
        if (!Error.empty())
            throw std::runtime_error(Error);
        return CopyOf(Branches);
    }
    std::unique_ptr<model::TBranchGroupArray> FindBranchGroup(const std::string &) override
    {
        ++GroupLoads;
        return CopyOf(Groups);
    }
    // Unlike the list load, this matches the book code as well as the number. A branch made by
    // AddBranch is found only under book 4020; otherwise the result is null. With duplicates the
    // first one wins.
    std::unique_ptr<model::TBranch> ReadBranch(const std::string &book, std::int32_t num) override
    {
        ++ReadLoads;
        for (int i = 0; i < Branches.Count(); ++i)
            if (Branches[i]->BookCode == book && Branches[i]->BranchNum == num)
                return std::unique_ptr<model::TBranch>(
                    static_cast<model::TBranch *>(Branches[i]->Clone().release()));
        return nullptr;
    }

    model::TBranchArray Branches;
    model::TBranchGroupArray Groups;
    // While not empty, FindBySystemBookCode throws it as a runtime_error; groups and single reads
    // are not affected.
    std::string Error;
    std::string LastBook;
    int BranchLoads = 0;
    int GroupLoads = 0;
    int ReadLoads = 0;
};

// Keeps parameters by name alone, so what SaveOrUpdate stores is what the next Read returns,
// whatever book either was given.
class FakeBookResourceService final : public services::TLocalBookResourceServiceBase
{
public:
    std::unique_ptr<model::TBookResource> Read(const std::string &book,
                                               const std::string &name) override
    {
        ++Loads;
        if (!Error.empty())
            throw std::runtime_error(Error);
        // Uses find because operator[] would add an empty parameter for an unknown name, and the
        // next read would then return a record instead of null.
        auto it = Params.find(name);
        if (it == Params.end())
            return nullptr;
        auto r = std::make_unique<model::TBookResource>();
        r->BookCode = book;
        r->BookResourceName = name;
        r->BookResourceParam = it->second;
        return r;
    }
    // The row must not be null, as it is read without a check. An existing parameter is
    // overwritten, and the caller gets a copy of the row. Error has no effect on saving.
    std::unique_ptr<model::TBookResource> SaveOrUpdate(const model::TBookResource *row) override
    {
        ++Saves;
        Params[row->BookResourceName] = row->BookResourceParam;
        SavedBook = row->BookCode;
        return std::unique_ptr<model::TBookResource>(
            static_cast<model::TBookResource *>(row->Clone().release()));
    }
    std::map<std::string, std::string> Params;
    std::string Error;
    std::string SavedBook;
    int Loads = 0;
    int Saves = 0;
};

class FakeAppUserService final : public services::TLocalAppUserServiceBase
{
public:
    std::unique_ptr<model::TAppUserArray> FindBySystemBookCode(const std::string &) override
    {
        ++ListLoads;
        return CopyOf(Users);
    }
    // Searches the same Users list as the full load but counts apart, so a test can see which way
    // a user was fetched. An unknown number gives null.
    std::unique_ptr<model::TAppUser> ReadAppUser(std::int32_t num) override
    {
        ++ReadLoads;
        for (int i = 0; i < Users.Count(); ++i)
            if (Users[i]->AppUserNum == num)
                return std::unique_ptr<model::TAppUser>(
                    static_cast<model::TAppUser *>(Users[i]->Clone().release()));
        return nullptr;
    }
    model::TAppUserArray Users;
    int ListLoads = 0;
    int ReadLoads = 0;
};

class FakePrivilegeService final : public services::TLocalPrivilegeServiceBase
{
public:
    std::unique_ptr<model::TPrivilegeResourceNewArray> FindNewAll() override
    {
        ++Loads;
        return CopyOf(Catalogue);
    }
    model::TPrivilegeResourceNewArray Catalogue;
    int Loads = 0;
};

// Fails from the start, because Error has a text by default; a test that wants banks must clear it
// and fill Stored.
class FakeAccountBankService final : public services::TLocalAccountBankServiceBase
{
public:
    std::unique_ptr<model::TAccountBankArray> FindBySystemBookCode(const std::string &) override
    {
        ++Loads;
        if (!Error.empty())
            throw std::runtime_error(Error);
        return CopyOf(Stored);
    }
    model::TAccountBankArray Stored;
    //! Empty: the stored banks are served.
    std::string Error = "数据库连接失败";
    // Includes the loads that failed, so repeated attempts after an error can be counted.
    int Loads = 0;
};

// Hands out the same service objects on every call, so counters add up over a whole test. The
// services with nothing behind them here come back as null pointers.
class FakeOrgFactory final : public IOrgServiceFactory
{
public:
    std::shared_ptr<services::IAppUserService> AppUserService() override { return Users; }
    std::shared_ptr<services::IEmployeeService> EmployeeService() override { return nullptr; }
    std::shared_ptr<services::IBranchService> BranchService() override { return Branches; }
    std::shared_ptr<services::IBranchRegionService> BranchRegionService() override
    {
        return nullptr;
    }
    std::shared_ptr<services::IAccountBankService> AccountBankService() override { return Banks; }
    std::shared_ptr<services::ICardParameterService> CardParameterService() override
    {
        return nullptr;
    }
    std::shared_ptr<services::IManagementTemplateService> ManagementTemplateService() override
    {
        return nullptr;
    }
    std::shared_ptr<services::IBookResourceService> BookResourceService() override
    {
        return Resources;
    }
    std::shared_ptr<services::IPrivilegeResourceService> PrivilegeResourceService() override
    {
        return Privileges;
    }

    // Declared with their concrete types so that a test can fill the lists and read the counters,
    // which the service interfaces don't offer.
    std::shared_ptr<FakeBranchService> Branches = std::make_shared<FakeBranchService>();
    std::shared_ptr<FakeBookResourceService> Resources =
        std::make_shared<FakeBookResourceService>();
    std::shared_ptr<FakeAppUserService> Users = std::make_shared<FakeAppUserService>();
    std::shared_ptr<FakePrivilegeService> Privileges = std::make_shared<FakePrivilegeService>();
    std::shared_ptr<FakeAccountBankService> Banks = std::make_shared<FakeAccountBankService>();
};

// The list owns the returned branch; the pointer is for setting further fields. Defaults give an
// active branch that is no RDC.
inline model::TBranch *AddBranch(model::TBranchArray &list,
                                 int num,
                                 const std::string &name,
                                 bool active = true,
                                 bool rdc = false)
{
    model::TBranch *b = list.Add();
    b->BookCode = "4020";
    b->BranchNum = num;
    b->BranchName = name;
    b->BranchActived = active;
    b->BranchRDC = rdc;
    return b;
}

// One row links one BranchNum to one DetailBranchNum, so a group with several detail branches
// takes several calls with the same type and branchNum.
inline void AddGroup(model::TBranchGroupArray &list,
                     const std::string &type,
                     int branchNum,
                     int detailNum,
                     const std::string &name = "G")
{
    model::TBranchGroup *g = list.Add();
    g->BranchGroupType = type;
    g->BranchNum = branchNum;
    g->DetailBranchNum = detailNum;
    g->SystemBookCode = "4020";
    g->BranchGroupName = name;
}

} // namespace params::testing
