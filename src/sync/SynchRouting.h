// Where a downloaded data set goes: one row per data-set name with the store that keeps it and
// whether this build has both its store and its download. A data set whose row is off is not
// fetched; its name is only reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace model {
class TSynchBasic;
}

namespace synch {

class ISyncHost;

struct TSynchRoute
{
    std::string Name;
    //! The store and the download of the set are in the build.
    bool Available = false;
    //! Stores the set (its digest given); null for the sets the download stores itself.
    std::function<void(model::TSynchBasic &set)> Store;
};

class TSynchRoutes
{
public:
    //! The routes of the build, storing through the local services of the factories.
    explicit TSynchRoutes(ISyncHost &host);

    //! The row of the name, or null.
    const TSynchRoute *Find(const std::string &name) const;
    //! The name has a row that is on.
    bool Available(const std::string &name) const;
    //! Puts a store in the row of the name (making one) and switches it on.
    void Replace(const std::string &name, std::function<void(model::TSynchBasic &)> store);
    //! Switches a row on or off (a row without a store stays a download-only row).
    void SetAvailable(const std::string &name, bool available);
    const std::vector<TSynchRoute> &Rows() const { return m_rows; }

private:
    TSynchRoute *FindRow(const std::string &name);
    std::vector<TSynchRoute> m_rows;
};

//! The scrolling caption of the customer display from the downloaded screens: the first screen
//! that applies to the branch (or to every branch) sets text, colour and whether it scrolls;
//! without one the caption is empty and fixed. Writes the till's device settings.
void ApplyScrollingCaption(const model::TSynchBasic &set, int branchNum);

//! The item labels of the download, three parts stored on their own, each only when its list
//! holds an entry and its digest differs from the stored one: the labels, their links to items
//! across the tenant, and their links to items at a branch.
void StoreItemLabels(const model::TSynchBasic &set, const std::string &book, int branchNum);

} // namespace synch
