/*
 * Stores and reads roles, their grants and the two catalogues of rights through static table
 * descriptions, with hand-written SQL where a description is not enough. A role is read together
 * with its grants, so the role DAO calls the grant DAO on its own connection. The list of all
 * roles is also kept in the host's application cache; the role and grant DAOs drop it after their
 * writes, and FindByUserCached fills it again on demand. The factories hand out a DAO for Firebird
 * and null otherwise.
 */
#include "localdb/basedata/PrivilegeFBDaos.h"

#include "core/Exception.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "services/context/HostContext.h"

#include <soci/soci.h>

#include <ctime>

namespace localdb {

namespace {

//! The host's application cache, or null: no host means no cache.
services::ICacheContext *AppCache()
{
    // Host is called only after HasHost has confirmed one, so the DAOs also work in a process
    // without a host.
    return services::HasHost() ? &services::Host().CacheContext() : nullptr;
}

} // namespace

// Removes the whole cached role list, as the grants are held inside the roles and a change to one
// row makes the list stale. Without a host this does nothing. The next FindByUserCached call reads
// the list anew.
void DropRoleCache()
{
    if (services::ICacheContext *cache = AppCache())
        cache->RemoveCache(kRoleCacheName);
}

// --- grants ---------------------------------------------------------------------------------

const TDaoTable &TRolePrivilegeNewFBDao::Table()
{
    // The description is built once, on the first call, and shared by all users of the table. The
    // key is the pair of right and role, so a role has at most one row per right, and that row
    // holds its flags for the separate actions.
    static const TDaoTable table(
        "role_privilege_new",
        model::TRolePrivilegeNew::kClassInfo,
        {
            {"privilege_resource_key", "PrivilegeResourceKey", TParamKind::Integer, col::Key},
            {"system_role_num", "SystemRoleNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"role_query", "RoleQuery", TParamKind::Boolean},
            {"role_edit", "RoleEdit", TParamKind::Boolean},
            {"role_delete", "RoleDelete", TParamKind::Boolean},
            {"role_audit", "RoleAudit", TParamKind::Boolean},
            {"role_invalid", "RoleInvalid", TParamKind::Boolean},
            {"role_change_price", "RoleChangePrice", TParamKind::Boolean},
            {"role_print", "RolePrint", TParamKind::Boolean},
            {"role_export", "RoleExport", TParamKind::Boolean},
        });
    return table;
}

TRolePrivilegeNewFBDao::TRolePrivilegeNewFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TRolePrivilegeNew> TRolePrivilegeNewFBDao::Read(int rightKey, int roleNum)
{
    // The key values must follow the order of the key columns in Table: the right first, then the
    // role. Both are integers, so a swap would compile and read another row.
    return CastRecord<model::TRolePrivilegeNew>(
        Table().Read(m_connection, {std::int64_t{rightKey}, std::int64_t{roleNum}}));
}

const model::TRolePrivilegeNew &TRolePrivilegeNewFBDao::Save(const model::TRolePrivilegeNew &grant)
{
    Table().Save(m_connection, grant);
    // The cache is dropped after the statement. Dropped before it, a reader could refill the cache
    // with the old rows; and if the statement throws, the cache is left as it was.
    DropRoleCache();
    return grant;
}

void TRolePrivilegeNewFBDao::Update(const model::TRolePrivilegeNew &grant)
{
    Table().Update(m_connection, grant);
    DropRoleCache();
}

void TRolePrivilegeNewFBDao::SaveOrUpdate(const model::TRolePrivilegeNew &grant)
{
    if (Exists(grant.PrivilegeResourceKey, grant.SystemRoleNum)) {
        // The guard lives until the end of this branch, so it covers this one Update and not a
        // direct call of Update.
        TUpdateMustFindRow mustFind(m_connection);
        Update(grant);
    } else {
        Save(grant);
    }
}

void TRolePrivilegeNewFBDao::Delete(const model::TRolePrivilegeNew &grant)
{
    Table().Delete(m_connection, grant);
    DropRoleCache();
}

void TRolePrivilegeNewFBDao::Refresh(std::unique_ptr<model::TRolePrivilegeNew> &grant)
{
    if (!grant)
        return;
    // The key is taken from the old record before the assignment destroys it. Pointers to the old
    // record are invalid afterwards, and the caller has to check the new one for null if the row
    // may be gone.
    grant = Read(grant->PrivilegeResourceKey, grant->SystemRoleNum);
}

std::unique_ptr<model::TRolePrivilegeNewArray> TRolePrivilegeNewFBDao::FindBySystemRole(int roleNum)
{
    return ToArray<model::TRolePrivilegeNewArray, model::TRolePrivilegeNew>(
        Table().FindWhere(m_connection,
                          "system_role_num = :system_role_num",
                          {{"system_role_num", std::int64_t{roleNum}, TParamKind::Integer}}));
}

// Both parts of the key are compared, so the count is 1 for a stored grant and 0 otherwise.
bool TRolePrivilegeNewFBDao::Exists(int rightKey, int roleNum)
{
    return Table().CountWhere(
               m_connection,
               "privilege_resource_key = :privilege_resource_key AND system_role_num = "
               ":system_role_num",
               {{"privilege_resource_key", std::int64_t{rightKey}, TParamKind::Integer},
                {"system_role_num", std::int64_t{roleNum}, TParamKind::Integer}})
           == 1;
}

// The type name is compared exactly, so "Firebird" gives a DAO while "firebird" gives null. The
// DAO keeps a reference to the connection, which must outlive it.
std::shared_ptr<IRolePrivilegeNewDao> CoRolePrivilegeNewDao::Create(soci::session &connection,
                                                                    const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TRolePrivilegeNewFBDao>(connection, dbType);
    return nullptr;
}

// --- roles ----------------------------------------------------------------------------------

const TDaoTable &TSystemRoleFBDao::Table()
{
    // The edit time is marked as not read, so roles coming from this table lack it;
    // FindMaxLastEditTime asks for it with its own statement.
    static const TDaoTable table(
        "system_role",
        model::TSystemRole::kClassInfo,
        {
            {"system_role_num", "SystemRoleNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"system_role_name", "SystemRoleName", TParamKind::String},
            {"system_role_category", "SystemRoleCategory", TParamKind::String},
            {"system_role_del_tag", "SystemRoleDelTag", TParamKind::Boolean},
            {"system_role_last_edit_time",
             "SystemRoleLastEditTime",
             TParamKind::DateTime,
             col::NotRead},
        });
    return table;
}

TSystemRoleFBDao::TSystemRoleFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

// Turns raw rows into roles and attaches the grants with one query per role: 20 roles cost 20
// queries on top of the one that found them. This is the reason a cached list is worth keeping.
std::unique_ptr<model::TSystemRoleArray> TSystemRoleFBDao::WithGrants(TRecordList rows)
{
    auto roles = ToArray<model::TSystemRoleArray, model::TSystemRole>(std::move(rows));
    for (int i = 0; i < roles->Count(); ++i)
        roles->GetItems(i)->SetRolePrivilegeNews(
            FindRolePrivileges(roles->GetItems(i)->SystemRoleNum));
    return roles;
}

std::unique_ptr<model::TSystemRole> TSystemRoleFBDao::Read(int roleNum)
{
    auto role = CastRecord<model::TSystemRole>(Table().Read(m_connection, {std::int64_t{roleNum}}));
    // The check covers a role number without a row: the result is then null and no grants are
    // looked up.
    if (role)
        role->SetRolePrivilegeNews(FindRolePrivileges(role->SystemRoleNum));
    return role;
}

// Writes the role's own columns only. The grants it carries are stored by SaveRolePrivileges,
// which the caller has to call as well.
const model::TSystemRole &TSystemRoleFBDao::Save(const model::TSystemRole &role)
{
    Table().Save(m_connection, role);
    DropRoleCache();
    return role;
}

void TSystemRoleFBDao::Update(const model::TSystemRole &role)
{
    Table().Update(m_connection, role);
    DropRoleCache();
}

void TSystemRoleFBDao::SaveOrUpdate(const model::TSystemRole &role)
{
    // The choice rests on the role number alone, and the grants are left untouched in both
    // branches.
    if (Exists(role.SystemRoleNum)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(role);
    } else {
        Save(role);
    }
}

void TSystemRoleFBDao::Delete(const model::TSystemRole &role)
{
    // The grants go first, so no grant is left pointing at a role that is already deleted. These
    // are two statements, and the method opens no transaction of its own.
    DeleteRolePrivileges(role.SystemRoleNum);
    Table().Delete(m_connection, role);
    // DeleteRolePrivileges has dropped the cache already, but a reader may have refilled it while
    // the role row still existed, so it is dropped once more.
    DropRoleCache();
}

void TSystemRoleFBDao::Refresh(std::unique_ptr<model::TSystemRole> &role)
{
    if (!role)
        return;
    // The replacement is a full read, so the grants are fetched again too and changes made only in
    // memory are lost.
    role = Read(role->SystemRoleNum);
}

std::unique_ptr<model::TSystemRoleArray> TSystemRoleFBDao::FindAll()
{
    return WithGrants(Table().FindAll(m_connection));
}

bool TSystemRoleFBDao::Exists(int roleNum)
{
    return Table().CountWhere(m_connection,
                              "system_role_num = :system_role_num",
                              {{"system_role_num", std::int64_t{roleNum}, TParamKind::Integer}})
           == 1;
}

// The subquery with IN returns a role once even if several user_role rows link it to the user.
// Roles and grants come straight from the database, without the cache.
std::unique_ptr<model::TSystemRoleArray> TSystemRoleFBDao::FindByUser(int appUserNum)
{
    return WithGrants(Table().FindWhere(
        m_connection,
        "system_role_num IN (SELECT user_role.system_role_num FROM user_role WHERE "
        "user_role.app_user_num = :app_user_num)",
        {{"app_user_num", std::int64_t{appUserNum}, TParamKind::Integer}}));
}

// Splits the work in two: the user's role numbers are read from the database on every call, while
// the roles and grants behind them come from the cached list. A new user_role row therefore counts
// at once, whereas changed roles show after the cache has been dropped.
std::unique_ptr<model::TSystemRoleArray> TSystemRoleFBDao::FindByUserCached(int appUserNum)
{
    std::vector<int> roleNums = RunStatement(m_connection, [&] {
        std::vector<int> nums;
        // The bound variable is a named local because soci keeps a reference to it while the rows
        // are fetched. The numbers are copied out before the rowset ends, so the connection is
        // free for FindAll below.
        int user = appUserNum;
        soci::rowset<int> rows =
            (m_connection.prepare
                 << "SELECT SYSTEM_ROLE.SYSTEM_ROLE_NUM FROM SYSTEM_ROLE INNER JOIN USER_ROLE ON "
                    "SYSTEM_ROLE.SYSTEM_ROLE_NUM = USER_ROLE.SYSTEM_ROLE_NUM WHERE "
                    "(USER_ROLE.APP_USER_NUM = :APP_USER_NUM)",
             soci::use(user, "APP_USER_NUM"));
        for (int num : rows)
            nums.push_back(num);
        return nums;
    });

    // the cached list is shared: it is only read here, and copies are handed out
    std::shared_ptr<services::TCacheEntry> entry;
    // The variable all is a bare pointer into a list owned by either entry or uncached. Both
    // owners are declared at this level so that the list outlives the loops at the end.
    std::unique_ptr<model::TSystemRoleArray> uncached;
    const model::TSystemRoleArray *all = nullptr;
    if (services::ICacheContext *cache = AppCache()) {
        entry = cache->GetCache(kRoleCacheName);
        if (!entry) {
            // The list is held as the base array type that AddCache takes. It is moved into the
            // call, so it must not be used afterwards.
            std::unique_ptr<model::TROArray> fresh = FindAll();
            try {
                cache->AddCache(kRoleCacheName, std::move(fresh), -1, -1);
            } catch (const core::Exception &) {
                // another reader filled it in between; its list serves as well
            }
            // Asking the cache again covers both outcomes: the list just added, or the one another
            // reader put there first. It can still be null if a writer dropped the cache in
            // between.
            entry = cache->GetCache(kRoleCacheName);
        }
        // The cast is unchecked, so whatever is stored under this cache name has to be a role
        // array.
        if (entry)
            all = static_cast<const model::TSystemRoleArray *>(entry->GetData());
    }
    // Reached without a host or when the cache gave no entry; the list is then read for this call
    // alone and freed at its end.
    if (!all) {
        uncached = FindAll();
        all = uncached.get();
    }

    auto result = std::make_unique<model::TSystemRoleArray>();
    // The result follows the order of the user's role numbers. A number absent from the list is
    // skipped: with numbers 3 and 7 and only role 3 in the list, one role is returned. The inner
    // loop stops at the first match.
    for (int num : roleNums) {
        for (int i = 0; i < all->Count(); ++i) {
            const model::TSystemRole *role = all->GetItems(i);
            if (role && role->SystemRoleNum == num) {
                result->Add(CastRecord<model::TSystemRole>(role->Clone()));
                break;
            }
        }
    }
    return result;
}

std::unique_ptr<model::TRolePrivilegeNewArray> TSystemRoleFBDao::FindRolePrivileges(int roleNum)
{
    // The temporary DAO works on the same connection, so it also sees grants written earlier in a
    // transaction that is still open.
    return TRolePrivilegeNewFBDao(m_connection, m_dbType).FindBySystemRole(roleNum);
}

// Replaces the stored grants as a whole instead of comparing them: five stored rows and three in
// the role leave three, and a role without a list ends with none. Each grant is written with its
// own SystemRoleNum, so that number has to match the role, or the next delete by role will miss
// the row.
void TSystemRoleFBDao::SaveRolePrivileges(model::TSystemRole &role)
{
    DeleteRolePrivileges(role.SystemRoleNum);
    TRolePrivilegeNewFBDao grants(m_connection, m_dbType);
    if (const model::TRolePrivilegeNewArray *list = role.PeekRolePrivilegeNews())
        for (int i = 0; i < list->Count(); ++i)
            if (const model::TRolePrivilegeNew *grant = list->GetItems(i))
                grants.Save(*grant);
    DropRoleCache();
}

void TSystemRoleFBDao::DeleteRolePrivileges(int roleNum)
{
    // The condition names only the role half of the key, so one statement removes all of the
    // role's grants.
    TRolePrivilegeNewFBDao::Table().DeleteWhere(
        m_connection,
        "system_role_num = :system_role_num",
        {{"system_role_num", std::int64_t{roleNum}, TParamKind::Integer}});
    DropRoleCache();
}

core::TDateTime TSystemRoleFBDao::FindMaxLastEditTime(const std::string &bookCode)
{
    return RunStatement(m_connection, [&] {
        std::tm tm{};
        // MAX over no rows still returns one row, holding NULL. soci needs the indicator to report
        // that; without one it throws on a null value.
        soci::indicator ind = soci::i_null;
        std::string code = bookCode;
        m_connection << "SELECT MAX(system_role_last_edit_time) AS ITEM_LAST_EDIT_TIME FROM "
                        "system_role WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
            soci::into(tm, ind), soci::use(code, "SYSTEM_BOOK_CODE");
        // A book without roles, or with no edit time stored, gives the zero time.
        if (ind != soci::i_ok)
            return core::TDateTime();
        // The tm fields count years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        // There is no field for milliseconds, hence the final zero.
        return core::EncodeDateTime(
            tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
    });
}

std::shared_ptr<ISystemRoleFBDao> CoSystemRoleFBDao::Create(soci::session &connection,
                                                            const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TSystemRoleFBDao>(connection, dbType);
    return nullptr;
}

// --- current catalogue ----------------------------------------------------------------------

const TDaoTable &TPrivilegeResourceNewFBDao::Table()
{
    // The parent key points to another right and so arranges the catalogue as a tree. No column is
    // excluded from reading, so a right that was read can be written back whole.
    static const TDaoTable table(
        "privilege_resource_new",
        model::TPrivilegeResourceNew::kClassInfo,
        {
            {"privilege_resource_key", "PrivilegeResourceKey", TParamKind::Integer, col::Key},
            {"privilege_resource_name", "PrivilegeResourceName", TParamKind::String},
            {"privilege_resource_category", "PrivilegeResourceCategory", TParamKind::String},
            {"privilege_resource_product", "PrivilegeResourceProduct", TParamKind::String},
            {"privilege_resource_query", "PrivilegeResourceQuery", TParamKind::Boolean},
            {"privilege_resource_edit", "PrivilegeResourceEdit", TParamKind::Boolean},
            {"privilege_resource_delete", "PrivilegeResourceDelete", TParamKind::Boolean},
            {"privilege_resource_audit", "PrivilegeResourceAudit", TParamKind::Boolean},
            {"privilege_resource_invalid", "PrivilegeResourceInvalid", TParamKind::Boolean},
            {"privilege_resource_change_price",
             "PrivilegeResourceChangePrice",
             TParamKind::Boolean},
            {"privilege_resource_print", "PrivilegeResourcePrint", TParamKind::Boolean},
            {"privilege_resource_export", "PrivilegeResourceExport", TParamKind::Boolean},
            {"privilege_resource_parent_key", "PrivilegeResourceParentKey", TParamKind::Integer},
        });
    return table;
}

TPrivilegeResourceNewFBDao::TPrivilegeResourceNewFBDao(soci::session &connection,
                                                       std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TPrivilegeResourceNew> TPrivilegeResourceNewFBDao::Read(int key)
{
    return CastRecord<model::TPrivilegeResourceNew>(
        Table().Read(m_connection, {std::int64_t{key}}));
}

const model::TPrivilegeResourceNew &
TPrivilegeResourceNewFBDao::Save(const model::TPrivilegeResourceNew &right)
{
    // The role cache is left alone: the cached grants carry only the key of a right, not its name
    // or other catalogue columns.
    Table().Save(m_connection, right);
    return right;
}

void TPrivilegeResourceNewFBDao::Update(const model::TPrivilegeResourceNew &right)
{
    Table().Update(m_connection, right);
}

void TPrivilegeResourceNewFBDao::SaveOrUpdate(const model::TPrivilegeResourceNew &right)
{
    // Looks the key up first, so a repeated save of the same right updates its row instead of
    // inserting a second one.
    if (Exists(right.PrivilegeResourceKey)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(right);
    } else {
        Save(right);
    }
}

void TPrivilegeResourceNewFBDao::Delete(const model::TPrivilegeResourceNew &right)
{
    Table().Delete(m_connection, right);
}

void TPrivilegeResourceNewFBDao::Refresh(std::unique_ptr<model::TPrivilegeResourceNew> &right)
{
    if (!right)
        return;
    // The right is replaced by a new object, so references to the old one must not be kept across
    // this call.
    right = Read(right->PrivilegeResourceKey);
}

std::unique_ptr<model::TPrivilegeResourceNewArray> TPrivilegeResourceNewFBDao::FindAll()
{
    return ToArray<model::TPrivilegeResourceNewArray, model::TPrivilegeResourceNew>(
        Table().FindAll(m_connection));
}

bool TPrivilegeResourceNewFBDao::Exists(int key)
{
    return Table().CountWhere(m_connection,
                              "privilege_resource_key = :privilege_resource_key",
                              {{"privilege_resource_key", std::int64_t{key}, TParamKind::Integer}})
           == 1;
}

std::shared_ptr<IPrivilegeResourceNewDao>
CoPrivilegeResourceNewDao::Create(soci::session &connection, const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TPrivilegeResourceNewFBDao>(connection, dbType);
    return nullptr;
}

// --- earlier catalogue ----------------------------------------------------------------------

const TDaoTable &TPrivilegeResourceFBDao::Table()
{
    // Keys of the earlier catalogue are text, while those of the current one are integers, so a
    // key from one cannot be passed to the other.
    static const TDaoTable table(
        "privilege_resource",
        model::TPrivilegeResource::kClassInfo,
        {
            {"privilege_resource_key", "PrivilegeResourceKey", TParamKind::String, col::Key},
            {"privilege_resource_name", "PrivilegeResourceName", TParamKind::String},
            {"privilege_resource_category", "PrivilegeResourceCategory", TParamKind::String},
        });
    return table;
}

TPrivilegeResourceFBDao::TPrivilegeResourceFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TPrivilegeResource> TPrivilegeResourceFBDao::Read(const std::string &key)
{
    return CastRecord<model::TPrivilegeResource>(Table().Read(m_connection, {key}));
}

const model::TPrivilegeResource &
TPrivilegeResourceFBDao::Save(const model::TPrivilegeResource &right)
{
    Table().Save(m_connection, right);
    return right;
}

void TPrivilegeResourceFBDao::Update(const model::TPrivilegeResource &right)
{
    Table().Update(m_connection, right);
}

void TPrivilegeResourceFBDao::SaveOrUpdate(const model::TPrivilegeResource &right)
{
    // The key is compared as text. Changing the key of a record that was read therefore saves it
    // as another right, and the old row stays.
    if (Exists(right.PrivilegeResourceKey)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(right);
    } else {
        Save(right);
    }
}

void TPrivilegeResourceFBDao::Delete(const model::TPrivilegeResource &right)
{
    Table().Delete(m_connection, right);
}

void TPrivilegeResourceFBDao::Refresh(std::unique_ptr<model::TPrivilegeResource> &right)
{
    if (!right)
        return;
    // The key string is read from the old record, which stays alive until Read has returned and
    // the assignment replaces it.
    right = Read(right->PrivilegeResourceKey);
}

std::unique_ptr<model::TPrivilegeResourceArray> TPrivilegeResourceFBDao::FindAll()
{
    return ToArray<model::TPrivilegeResourceArray, model::TPrivilegeResource>(
        Table().FindAll(m_connection));
}

bool TPrivilegeResourceFBDao::Exists(const std::string &key)
{
    return Table().CountWhere(m_connection,
                              "privilege_resource_key = :privilege_resource_key",
                              {{"privilege_resource_key", key, TParamKind::String}})
           == 1;
}

// Finds only rights granted to the user directly in user_privilege. Rights that reach the user
// through a role are not included; FindByRole looks those up role by role.
std::unique_ptr<model::TPrivilegeResourceArray> TPrivilegeResourceFBDao::FindByUser(int appUserNum)
{
    return ToArray<model::TPrivilegeResourceArray, model::TPrivilegeResource>(Table().FindWhere(
        m_connection,
        "privilege_resource_key IN (SELECT user_privilege.privilege_resource_key FROM "
        "user_privilege WHERE user_privilege.app_user_num = :app_user_num)",
        {{"app_user_num", std::int64_t{appUserNum}, TParamKind::Integer}}));
}

// Uses role_privilege, the grant table matching the text keys of this catalogue, and not
// role_privilege_new, which the grant DAO above maintains. A role number without rows there
// matches nothing.
std::unique_ptr<model::TPrivilegeResourceArray> TPrivilegeResourceFBDao::FindByRole(int roleNum)
{
    return ToArray<model::TPrivilegeResourceArray, model::TPrivilegeResource>(Table().FindWhere(
        m_connection,
        "privilege_resource_key IN (SELECT role_privilege.privilege_resource_key FROM "
        "role_privilege WHERE role_privilege.system_role_num = :system_role_num)",
        {{"system_role_num", std::int64_t{roleNum}, TParamKind::Integer}}));
}

std::shared_ptr<IPrivilegeResourceFBDao> CoPrivilegeResourceFBDao::Create(soci::session &connection,
                                                                          const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TPrivilegeResourceFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
