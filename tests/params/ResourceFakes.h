// A branch resource service that keeps its row in memory and counts its calls, and a till
// session with it and the book resource fake of OrgFakes.h registered as the till's own
// services for a test's lifetime (the factories hand them out through the stored host).
#pragma once

#include "TillFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "services/organisation.h"

#include <map>
#include <string>
#include <utility>

namespace params::testing {

class FakeBranchResources final : public services::TLocalBranchResourceServiceBase
{
public:
    std::unique_ptr<model::TBranchResource> ReadBranchResource(const std::string &book,
                                                               std::int32_t branch,
                                                               const std::string &name) override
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
        localdb::RegisterLocalService<services::IBranchResourceService>([this] {
            return std::shared_ptr<services::IBranchResourceService>(Lend(branchResources));
        });
    }
    ~ResourceTillTest() override
    {
        localdb::UnregisterLocalService<services::IBookResourceService>();
        localdb::UnregisterLocalService<services::IBranchResourceService>();
    }

    testsupport::TScopedHost scopedHost{host};
    FakeBookResourceService books;
    FakeBranchResources branchResources;
};

} // namespace params::testing
