// Book and branch resource services that keep their rows in memory and count their calls,
// registered as the till's own services for a test's lifetime (the factories hand them out
// through the stored host).
#pragma once

#include "TillFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "services/organisation.h"

#include <map>
#include <string>
#include <utility>

namespace params::testing {

class FakeBookResources final : public services::TLocalBookResourceServiceBase
{
public:
    std::unique_ptr<model::TBookResource> Read(const std::string &book, const std::string &name) override
    {
        ++Reads;
        const auto it = Texts.find({book, name});
        if (it == Texts.end())
            return nullptr;
        auto row = std::make_unique<model::TBookResource>();
        row->BookCode = book;
        row->BookResourceName = name;
        row->BookResourceParam = it->second;
        return row;
    }
    std::unique_ptr<model::TBookResource> SaveOrUpdate(const model::TBookResource *row) override
    {
        ++Saves;
        Texts[{row->BookCode, row->BookResourceName}] = row->BookResourceParam;
        return Copy(*row);
    }
    void Put(const std::string &name, const std::string &text) { Texts[{"4020", name}] = text; }
    //! The stored texts by (book, resource name).
    std::map<std::pair<std::string, std::string>, std::string> Texts;
    int Reads = 0;
    int Saves = 0;
};

class FakeBranchResources final : public services::TLocalBranchResourceServiceBase
{
public:
    std::unique_ptr<model::TBranchResource>
    ReadBranchResource(const std::string &book, std::int32_t branch, const std::string &name) override
    {
        ++Reads;
        Asked = book + "/" + std::to_string(branch) + "/" + name;
        return Stored ? Copy(*Stored) : nullptr;
    }
    std::unique_ptr<model::TBranchResource> Stored;
    std::string Asked;
    int Reads = 0;
};

//! The till session of TillTest with the two resource services registered.
class ResourceTillTest : public TillTest
{
protected:
    ResourceTillTest()
    {
        localdb::RegisterLocalService<services::IBookResourceService>(
            [this] { return std::shared_ptr<services::IBookResourceService>(Lend(books)); });
        localdb::RegisterLocalService<services::IBranchResourceService>(
            [this] { return std::shared_ptr<services::IBranchResourceService>(Lend(branchResources)); });
    }
    ~ResourceTillTest() override
    {
        localdb::UnregisterLocalService<services::IBookResourceService>();
        localdb::UnregisterLocalService<services::IBranchResourceService>();
    }

    testsupport::TScopedHost scopedHost{host};
    FakeBookResources books;
    FakeBranchResources branchResources;
};

} // namespace params::testing
