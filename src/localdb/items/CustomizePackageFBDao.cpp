/*
 * Stores customizable packages as a tree of three tables: a package, its groups, and each group's
 * item rows. Reading goes down the tree, with each level's Complete asking the DAO below for the
 * children. Saving writes the parent row first and copies its key into the children before they
 * are saved, so the keys held in child objects need not be set beforehand. Updating a group or
 * package replaces its children: the stored ones are deleted and those in memory inserted. The
 * three DAOs work on one connection, and their writes are separate statements on it.
 */
#include "localdb/items/CustomizePackageFBDao.h"

#include <utility>

namespace localdb {

using K = TParamKind;

namespace {

//! The engine's first row as a record of its class, or null.
template <class TRecord>
std::unique_ptr<TRecord> AsPackageRecord(std::unique_ptr<model::TROComplexType> row)
{
    // Ownership passes from the base pointer to the typed one, and a null row stays null. The cast
    // is unchecked, so TRecord must be the class whose kClassInfo the calling DAO's Table() was
    // given.
    return std::unique_ptr<TRecord>(static_cast<TRecord *>(row.release()));
}

// There is no group number in the condition, so one statement removes the item rows of all the
// package's groups. It matches on the detail table's own columns and does not need the group rows
// to be there.
const char *const kDetailsOfPackage =
    "DELETE FROM customize_package_group_detail WHERE system_book_code = :system_book_code AND "
    "customize_package_no = :customize_package_no";
const char *const kGroupsOfPackage =
    "DELETE FROM customize_package_group WHERE system_book_code = :system_book_code AND "
    "customize_package_no = :customize_package_no";

} // namespace

// --- Item rows -----------------------------------------------------------------------------

TCustomizePackageGroupDetailFBDao::TCustomizePackageGroupDetailFBDao(soci::session &connection,
                                                                     std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

const TDaoTable &TCustomizePackageGroupDetailFBDao::Table()
{
    // The key has four columns, with detail_num ahead of group_num. Detail numbers may repeat
    // across groups: detail 1 of group 1 and detail 1 of group 2 are two rows, but two details
    // numbered 1 in one group would share a key.
    static const TDaoTable table(
        "customize_package_group_detail",
        model::TCustomizePackageGroupDetail::kClassInfo,
        {
            // the tenant is part of the key: a package number may be another tenant's too
            {"system_book_code", "SystemBookCode", K::String, col::Key},
            {"customize_package_no", "CustomizePackageNo", K::String, col::Key | col::NoTrimWrite},
            {"detail_num", "DetailNum", K::Integer, col::Key},
            {"group_num", "GroupNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer},
            {"item_grade_num", "ItemGradeNum", K::Integer},
            {"package_price", "PackagePrice", K::Bcd},
        });
    return table;
}

// The key values go by position and must follow the key columns of Table(): book, package number,
// detail, group. The last two are both integers, so swapping them would still compile and would
// ask for a different row.
std::unique_ptr<model::TCustomizePackageGroupDetail>
TCustomizePackageGroupDetailFBDao::Read(const std::string &book, const std::string &packageNo,
                                        int detailNum, int groupNum)
{
    return AsPackageRecord<model::TCustomizePackageGroupDetail>(Table().Read(
        m_connection, {KeyValue(book), KeyValue(packageNo), KeyValue(detailNum), KeyValue(groupNum)}));
}

model::TCustomizePackageGroupDetail &
TCustomizePackageGroupDetailFBDao::Save(model::TCustomizePackageGroupDetail &detail)
{
    Table().Save(m_connection, detail);
    return detail;
}

void TCustomizePackageGroupDetailFBDao::Update(model::TCustomizePackageGroupDetail &detail)
{
    Table().Update(m_connection, detail);
}

void TCustomizePackageGroupDetailFBDao::SaveOrUpdate(model::TCustomizePackageGroupDetail &detail)
{
    if (Exists(detail.SystemBookCode, detail.CustomizePackageNo, detail.DetailNum, detail.GroupNum)) {
        // The guard lives until the end of this block, so it covers the update and not the insert
        // in the other branch.
        TUpdateMustFindRow mustFind(m_connection);
        Update(detail);
    } else {
        Save(detail);
    }
}

void TCustomizePackageGroupDetailFBDao::Delete(const model::TCustomizePackageGroupDetail &detail)
{
    Table().Delete(m_connection, detail);
}

// A null pointer is left alone. Read finishes before the old record is released, so the key fields
// passed from it stay valid during the query. If the row is gone, the caller's pointer becomes
// null.
void TCustomizePackageGroupDetailFBDao::Refresh(
    std::unique_ptr<model::TCustomizePackageGroupDetail> &detail)
{
    if (detail)
        detail = Read(detail->SystemBookCode, detail->CustomizePackageNo, detail->DetailNum,
                      detail->GroupNum);
}

bool TCustomizePackageGroupDetailFBDao::Exists(const std::string &book,
                                               const std::string &packageNo, int detailNum,
                                               int groupNum)
{
    return Table().Exists(
        m_connection, {KeyValue(book), KeyValue(packageNo), KeyValue(detailNum), KeyValue(groupNum)});
}

// Only the three key fields of the group are used. The package number is bound untrimmed because
// the column map writes it that way: a number stored as " P1" would not be matched by "P1". The
// condition sets no order for the rows.
std::unique_ptr<model::TCustomizePackageGroupDetailArray>
TCustomizePackageGroupDetailFBDao::FindByGroup(const model::TCustomizePackageGroup &group)
{
    return ToArray<model::TCustomizePackageGroupDetailArray, model::TCustomizePackageGroupDetail>(
        Table().FindWhere(m_connection,
                          "system_book_code = :system_book_code AND customize_package_no = "
                          ":customize_package_no AND group_num = :group_num",
                          {TextParam("system_book_code", group.SystemBookCode),
                           TextParam("customize_package_no", group.CustomizePackageNo, false),
                           IntegerParam("group_num", group.GroupNum)}));
}

// --- Groups --------------------------------------------------------------------------------

TCustomizePackageGroupFBDao::TCustomizePackageGroupFBDao(soci::session &connection,
                                                         std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
    , m_details(CoCustomizePackageGroupDetailFBDao::Create(connection, m_dbType))
{}

const TDaoTable &TCustomizePackageGroupFBDao::Table()
{
    static const TDaoTable table(
        "customize_package_group",
        model::TCustomizePackageGroup::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", K::String, col::Key},
            {"customize_package_no", "CustomizePackageNo", K::String, col::Key | col::NoTrimWrite},
            {"group_num", "GroupNum", K::Integer, col::Key},
            {"group_name", "GroupName", K::String, col::NoTrimWrite},
            {"purchase_quantity", "PurchaseQuantity", K::Integer},
        });
    return table;
}

void TCustomizePackageGroupFBDao::Complete(model::TCustomizePackageGroup &group)
{
    (void)group.SetGroupDetailList(m_details->FindByGroup(group));
}

// Inserts the group's item rows. The caller must have removed stored rows with the same keys
// first, as Update does; Save expects a new group.
void TCustomizePackageGroupFBDao::SaveDetails(model::TCustomizePackageGroup &group)
{
    // The list is looked at without being loaded: null means there is nothing to write, the same
    // as an empty list.
    const model::TCustomizePackageGroupDetailArray *details = group.PeekGroupDetailList();
    if (!details)
        return;
    for (int i = 0; i < details->Count(); ++i) {
        model::TCustomizePackageGroupDetail &detail = *(*details)[i];
        // The parent's key overwrites whatever the detail held, in the caller's own objects.
        // DetailNum is kept as given, so it must already be unique within the group.
        detail.SystemBookCode = group.SystemBookCode;
        detail.CustomizePackageNo = group.CustomizePackageNo;
        detail.GroupNum = group.GroupNum;
        m_details->Save(detail);
    }
}

std::unique_ptr<model::TCustomizePackageGroup>
TCustomizePackageGroupFBDao::Read(const std::string &book, const std::string &packageNo, int groupNum)
{
    auto group = AsPackageRecord<model::TCustomizePackageGroup>(
        Table().Read(m_connection, {KeyValue(book), KeyValue(packageNo), KeyValue(groupNum)}));
    // The item rows are fetched only for a group that was found; Complete needs its key fields.
    if (group)
        Complete(*group);
    return group;
}

model::TCustomizePackageGroup &TCustomizePackageGroupFBDao::Save(model::TCustomizePackageGroup &group)
{
    // The group row goes in before its details, so a parent exists by the time the children refer
    // to it.
    Table().Save(m_connection, group);
    SaveDetails(group);
    return group;
}

void TCustomizePackageGroupFBDao::Update(model::TCustomizePackageGroup &group)
{
    // Details are replaced, not compared. With details 1, 2 and 3 stored and 1 and 3 in memory,
    // all three are deleted and two inserted, so 2 is gone. A group whose list is null therefore
    // ends with no details: load the list before updating a group that should keep them.
    RunWrite(m_connection,
             "DELETE FROM customize_package_group_detail WHERE system_book_code = "
             ":system_book_code AND customize_package_no = :customize_package_no AND group_num = "
             ":group_num",
             {TextParam("system_book_code", group.SystemBookCode),
              TextParam("customize_package_no", group.CustomizePackageNo, false),
              IntegerParam("group_num", group.GroupNum)});
    Table().Update(m_connection, group);
    SaveDetails(group);
}

void TCustomizePackageGroupFBDao::SaveOrUpdate(model::TCustomizePackageGroup &group)
{
    if (Exists(group.SystemBookCode, group.CustomizePackageNo, group.GroupNum)) {
        // Update deletes and reinserts details besides changing the group row, and the guard is in
        // force for all of these steps.
        TUpdateMustFindRow mustFind(m_connection);
        Update(group);
    } else {
        Save(group);
    }
}

void TCustomizePackageGroupFBDao::Delete(const model::TCustomizePackageGroup &group)
{
    Table().Delete(m_connection, group);
}

// The whole group is read again with its item rows, so unsaved changes to either are dropped, and
// pointers into the old group or its details no longer hold. Null in stays null; a vanished row
// gives null.
void TCustomizePackageGroupFBDao::Refresh(std::unique_ptr<model::TCustomizePackageGroup> &group)
{
    if (group)
        group = Read(group->SystemBookCode, group->CustomizePackageNo, group->GroupNum);
}

bool TCustomizePackageGroupFBDao::Exists(const std::string &book, const std::string &packageNo,
                                         int groupNum)
{
    return Table().Exists(m_connection, {KeyValue(book), KeyValue(packageNo), KeyValue(groupNum)});
}

std::unique_ptr<model::TCustomizePackageGroupArray>
TCustomizePackageGroupFBDao::FindByPackage(const model::TCustomizePackage &package)
{
    auto groups = ToArray<model::TCustomizePackageGroupArray, model::TCustomizePackageGroup>(
        Table().FindWhere(m_connection,
                          "system_book_code = :system_book_code AND "
                          "customize_package_no = :customize_package_no",
                          {TextParam("system_book_code", package.SystemBookCode),
                           TextParam("customize_package_no", package.CustomizePackageNo, false)}));
    // One further query is run for each group: a package with three groups costs one query for the
    // groups and three for their details.
    for (int i = 0; i < groups->Count(); ++i)
        Complete(*(*groups)[i]);
    return groups;
}

// --- Packages ------------------------------------------------------------------------------

TCustomizePackageFBDao::TCustomizePackageFBDao(soci::session &connection,
                                               std::string dbType,
                                               std::shared_ptr<const core::IClock> clock)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
    , m_groups(CoCustomizePackageGroupFBDao::Create(connection, m_dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TCustomizePackageFBDao::Table()
{
    // The creation time keeps its date only; the audit time and the daily window their time.
    // The remark is the head office's: read, never written.
    static const TDaoTable table(
        "customize_package",
        model::TCustomizePackage::kClassInfo,
        {
            // the table's key is the tenant and the number: a number may be another tenant's too
            {"system_book_code", "SystemBookCode", K::String, col::Key},
            {"customize_package_no", "CustomizePackageNo", K::String, col::Key | col::NoTrimWrite},
            {"branch_num", "BranchNum", K::Integer},
            {"customize_package_name", "CustomizePackageName", K::String, col::NoTrimWrite},
            {"state_code", "StateCode", K::Integer},
            {"remark", "Remark", K::String, col::NotWritten},
            {"date_from", "DateFrom", K::Date},
            {"date_to", "DateTo", K::Date},
            {"time_from", "TimeFrom", K::DateTime},
            {"time_to", "TimeTo", K::DateTime},
            {"applied_branch_nums", "AppliedBranchNums", K::Memo, col::NoTrimWrite},
            {"creator", "Creator", K::String, col::NoTrimWrite},
            {"auditor", "Auditor", K::String, col::NoTrimWrite},
            {"create_time", "CreateTime", K::Date},
            {"audit_time", "AuditTime", K::DateTime},
            {"mon_actived", "MonActived", K::Boolean},
            {"tue_actived", "TueActived", K::Boolean},
            {"wed_actived", "WedActived", K::Boolean},
            {"thu_actived", "ThuActived", K::Boolean},
            {"fri_actived", "FriActived", K::Boolean},
            {"sat_actived", "SatActived", K::Boolean},
            {"sun_actived", "SunActived", K::Boolean},
        });
    return table;
}

void TCustomizePackageFBDao::Complete(model::TCustomizePackage &package)
{
    (void)package.SetGroupList(m_groups->FindByPackage(package));
}

// Inserts the groups under the package, each with its details. Like SaveDetails, it assumes no
// stored rows are in the way.
void TCustomizePackageFBDao::SaveGroups(model::TCustomizePackage &package)
{
    const model::TCustomizePackageGroupArray *groups = package.PeekGroupList();
    if (!groups)
        return;
    for (int i = 0; i < groups->Count(); ++i) {
        model::TCustomizePackageGroup &group = *(*groups)[i];
        // The key must be set before the group is saved, because the group's Save copies it on
        // into the details. That is how the package's book and number reach the lowest level.
        // GroupNum is left as given and must be unique within the package.
        group.SystemBookCode = package.SystemBookCode;
        group.CustomizePackageNo = package.CustomizePackageNo;
        m_groups->Save(group);
    }
}

// Clears both lower levels for one package, details before groups, so that no detail is left
// pointing at a deleted group between the two statements. The package row itself is left to the
// caller.
void TCustomizePackageFBDao::DeleteChildren(const std::string &book, const std::string &packageNo)
{
    // Both statements name the same two placeholders, so one parameter list serves them.
    const std::vector<TSqlParam> params{TextParam("system_book_code", book),
                                        TextParam("customize_package_no", packageNo)};
    RunWrite(m_connection, kDetailsOfPackage, params);
    RunWrite(m_connection, kGroupsOfPackage, params);
}

std::unique_ptr<model::TCustomizePackage> TCustomizePackageFBDao::Read(const std::string &book,
                                                                       const std::string &packageNo)
{
    auto package = AsPackageRecord<model::TCustomizePackage>(
        Table().Read(m_connection, {KeyValue(book), KeyValue(packageNo)}));
    // Completing the package loads the whole tree: its groups, and through the group DAO their
    // details.
    if (package)
        Complete(*package);
    return package;
}

model::TCustomizePackage &TCustomizePackageFBDao::Save(model::TCustomizePackage &package)
{
    Table().Save(m_connection, package);
    SaveGroups(package);
    return package;
}

// The children are cleared under the key the package holds now, and its row is found by that same
// key. This cannot renumber a package: after a change of number in memory, the rows under the old
// number would not be touched. As with a group, a null group list leaves the package without
// groups.
void TCustomizePackageFBDao::Update(model::TCustomizePackage &package)
{
    DeleteChildren(package.SystemBookCode, package.CustomizePackageNo);
    Table().Update(m_connection, package);
    SaveGroups(package);
}

void TCustomizePackageFBDao::SaveOrUpdate(model::TCustomizePackage &package)
{
    if (Exists(package.SystemBookCode, package.CustomizePackageNo)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(package);
    } else {
        Save(package);
    }
}

// The children go first, by explicit statements, so the package row is no longer referred to when
// it is deleted.
void TCustomizePackageFBDao::Delete(const model::TCustomizePackage &package)
{
    DeleteChildren(package.SystemBookCode, package.CustomizePackageNo);
    Table().Delete(m_connection, package);
}

void TCustomizePackageFBDao::Refresh(std::unique_ptr<model::TCustomizePackage> &package)
{
    if (package)
        package = Read(package->SystemBookCode, package->CustomizePackageNo);
}

// Counts rows by a condition of its own, so that the number is bound as given, which is how the
// column map writes it. SaveOrUpdate chooses between update and insert by this answer.
bool TCustomizePackageFBDao::Exists(const std::string &book, const std::string &packageNo)
{
    return Table().CountWhere(m_connection,
                              "system_book_code = :system_book_code AND "
                              "customize_package_no = :customize_package_no",
                              {TextParam("system_book_code", book),
                               TextParam("customize_package_no", packageNo, false)})
           >= 1;
}

// Empties the three tables for every book, not just one, working from the details up to the
// packages.
void TCustomizePackageFBDao::DeleteAll()
{
    RunWrite(m_connection, "DELETE FROM customize_package_group_detail", {});
    RunWrite(m_connection, "DELETE FROM customize_package_group", {});
    RunWrite(m_connection, "DELETE FROM customize_package", {});
}

// Returns complete packages, by descending number. The start date, the daily window and the
// weekday flags take no part in the condition; a row with no end date is not returned, since a
// comparison with NULL is never true in SQL.
std::unique_ptr<model::TCustomizePackageArray>
TCustomizePackageFBDao::FindValid(const std::string &book)
{
    // The time of day is cut off so that the last day counts in full: at 14:30 on 10 May the limit
    // is 10 May, and a package ending on 10 May still passes. The clock is never null here,
    // because the constructor puts in the system clock when given none.
    const core::TDateTime today = core::DateOf(m_clock->Now());
    auto packages = ToArray<model::TCustomizePackageArray, model::TCustomizePackage>(
        Table().FindWhere(m_connection,
                          "system_book_code = :system_book_code AND state_code = 3 AND "
                          "(date_to >= :DATE_TO) ORDER BY customize_package_no DESC",
                          {TextParam("system_book_code", book, false),
                           TSqlParam{"DATE_TO", today, TParamKind::Date}}));
    // Each package loads its groups and their details by separate queries: two packages of three
    // groups each take 1 + 2 + 6 = 9 queries.
    for (int i = 0; i < packages->Count(); ++i)
        Complete(*(*packages)[i]);
    return packages;
}

} // namespace localdb
