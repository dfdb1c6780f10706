// The data-access objects of roles and rights: system_role (with the roles of a user through
// user_role and each role's grants), role_privilege_new (the grants), privilege_resource_new
// (the current catalogue of rights) and privilege_resource (the earlier catalogue).
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"
#include "model/organisation.h"
#include "model/settings.h"

#include <memory>
#include <string>

namespace soci {
// A forward declaration is enough because this header uses the session by reference only.
class session;
}

namespace localdb {

//! The name of the application-cache entry holding every role.
inline constexpr const char *kRoleCacheName = "SYSTEM_ROLE";
//! Drops the cached roles, so that the next cached read sees what was just stored.
void DropRoleCache();

// A grant is identified by two numbers together, the right and the role, so neither is enough to
// read one. Results of Read and FindBySystemRole belong to the caller through their unique_ptr.
class IRolePrivilegeNewDao
{
public:
    // Virtual so that destroying an implementation through a pointer to this interface runs the
    // implementation's own destructor.
    virtual ~IRolePrivilegeNewDao() = default;
    // Both arguments are int, right first and role second, so a swapped call still compiles. Right
    // 12 of role 3 is asked for as Read(12, 3), and Exists keeps the same order.
    virtual std::unique_ptr<model::TRolePrivilegeNew> Read(int rightKey, int roleNum) = 0;
    // The result is a reference and not a new object. Copy it when the grant passed in is a
    // temporary or may be destroyed before the result is used.
    virtual const model::TRolePrivilegeNew &Save(const model::TRolePrivilegeNew &grant) = 0;
    virtual void Update(const model::TRolePrivilegeNew &grant) = 0;
    virtual void SaveOrUpdate(const model::TRolePrivilegeNew &grant) = 0;
    virtual void Delete(const model::TRolePrivilegeNew &grant) = 0;
    // Takes the owning pointer by reference, so the call can replace the object in it or empty it.
    // Raw pointers or references taken from the grant beforehand must not be used afterwards.
    virtual void Refresh(std::unique_ptr<model::TRolePrivilegeNew> &grant) = 0;
    virtual std::unique_ptr<model::TRolePrivilegeNewArray> FindBySystemRole(int roleNum) = 0;
    virtual bool Exists(int rightKey, int roleNum) = 0;
};

// Beyond construction, the concrete type adds only Table() to what the interface offers, so code
// that needs no table description can hold the interface.
class TRolePrivilegeNewFBDao final : public IRolePrivilegeNewDao
{
public:
    // The type string is taken by value and kept as a member, so the caller's string need not live
    // on; the session must.
    TRolePrivilegeNewFBDao(soci::session &connection, std::string dbType);
    std::unique_ptr<model::TRolePrivilegeNew> Read(int rightKey, int roleNum) override;
    const model::TRolePrivilegeNew &Save(const model::TRolePrivilegeNew &grant) override;
    void Update(const model::TRolePrivilegeNew &grant) override;
    void SaveOrUpdate(const model::TRolePrivilegeNew &grant) override;
    void Delete(const model::TRolePrivilegeNew &grant) override;
    void Refresh(std::unique_ptr<model::TRolePrivilegeNew> &grant) override;
    std::unique_ptr<model::TRolePrivilegeNewArray> FindBySystemRole(int roleNum) override;
    bool Exists(int rightKey, int roleNum) override;
    // Static, so the table description can be had without a session or a DAO object. The caller
    // gets a reference and does not own it.
    static const TDaoTable &Table();

private:
    // Not owned: the session has to outlive this object. A SOCI session serves one thread at a
    // time, so DAOs sharing a session share that limit. The reference member also rules out
    // assigning one DAO to another.
    soci::session &m_connection;
    std::string m_dbType;
};

class CoRolePrivilegeNewDao
{
public:
    // The shared_ptr keeps the DAO alive but not the session passed in, so holders have to let go
    // of it before the session is destroyed.
    static std::shared_ptr<IRolePrivilegeNewDao> Create(soci::session &connection,
                                                        const std::string &dbType);
};

// Roles can be read from two sources, the tables and the cached list of every role. After a change
// to roles or grants the two can differ until DropRoleCache is called, which matters to callers of
// FindByUserCached.
class ISystemRoleFBDao
{
public:
    virtual ~ISystemRoleFBDao() = default;
    //! The role with its grants, or null.
    virtual std::unique_ptr<model::TSystemRole> Read(int roleNum) = 0;
    // The role is const here, as in Update and Delete. SaveRolePrivileges takes a modifiable role
    // instead, so its argument may come back changed.
    virtual const model::TSystemRole &Save(const model::TSystemRole &role) = 0;
    virtual void Update(const model::TSystemRole &role) = 0;
    virtual void SaveOrUpdate(const model::TSystemRole &role) = 0;
    //! Removes the role's grants and the role (user_role rows naming it stay).
    virtual void Delete(const model::TSystemRole &role) = 0;
    virtual void Refresh(std::unique_ptr<model::TSystemRole> &role) = 0;
    virtual std::unique_ptr<model::TSystemRoleArray> FindAll() = 0;
    virtual bool Exists(int roleNum) = 0;
    //! The user's roles, each with its grants.
    virtual std::unique_ptr<model::TSystemRoleArray> FindByUser(int appUserNum) = 0;
    //! Copies of the user's roles taken from the cached list of every role.
    virtual std::unique_ptr<model::TSystemRoleArray> FindByUserCached(int appUserNum) = 0;
    // Works from the number alone, as DeleteRolePrivileges does, so the grants can be handled
    // without loading the role first.
    virtual std::unique_ptr<model::TRolePrivilegeNewArray> FindRolePrivileges(int roleNum) = 0;
    //! Replaces the role's grants by the role's RolePrivilegeNews.
    virtual void SaveRolePrivileges(model::TSystemRole &role) = 0;
    virtual void DeleteRolePrivileges(int roleNum) = 0;
    // The answer is a plain TDateTime and not a pointer, so a book without roles has to be
    // answered with some date value, never with null.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &bookCode) = 0;
};

class TSystemRoleFBDao final : public ISystemRoleFBDao
{
public:
    TSystemRoleFBDao(soci::session &connection, std::string dbType);
    std::unique_ptr<model::TSystemRole> Read(int roleNum) override;
    const model::TSystemRole &Save(const model::TSystemRole &role) override;
    void Update(const model::TSystemRole &role) override;
    void SaveOrUpdate(const model::TSystemRole &role) override;
    void Delete(const model::TSystemRole &role) override;
    void Refresh(std::unique_ptr<model::TSystemRole> &role) override;
    std::unique_ptr<model::TSystemRoleArray> FindAll() override;
    bool Exists(int roleNum) override;
    std::unique_ptr<model::TSystemRoleArray> FindByUser(int appUserNum) override;
    std::unique_ptr<model::TSystemRoleArray> FindByUserCached(int appUserNum) override;
    std::unique_ptr<model::TRolePrivilegeNewArray> FindRolePrivileges(int roleNum) override;
    void SaveRolePrivileges(model::TSystemRole &role) override;
    void DeleteRolePrivileges(int roleNum) override;
    core::TDateTime FindMaxLastEditTime(const std::string &bookCode) override;
    static const TDaoTable &Table();

private:
    // The step from raw rows to role objects with their grants. The rows come in by value, so this
    // method works on its own list, and the finished roles leave owned by the returned array.
    std::unique_ptr<model::TSystemRoleArray> WithGrants(TRecordList rows);

    soci::session &m_connection;
    std::string m_dbType;
};

class CoSystemRoleFBDao
{
public:
    static std::shared_ptr<ISystemRoleFBDao> Create(soci::session &connection,
                                                    const std::string &dbType);
};

// Rights have an int key here, the same type as rightKey in a grant, whereas the earlier catalogue
// uses string keys. Keys of the two catalogues are therefore not interchangeable.
class IPrivilegeResourceNewDao
{
public:
    virtual ~IPrivilegeResourceNewDao() = default;
    virtual std::unique_ptr<model::TPrivilegeResourceNew> Read(int key) = 0;
    virtual const model::TPrivilegeResourceNew &Save(const model::TPrivilegeResourceNew &right) = 0;
    virtual void Update(const model::TPrivilegeResourceNew &right) = 0;
    virtual void SaveOrUpdate(const model::TPrivilegeResourceNew &right) = 0;
    virtual void Delete(const model::TPrivilegeResourceNew &right) = 0;
    virtual void Refresh(std::unique_ptr<model::TPrivilegeResourceNew> &right) = 0;
    virtual std::unique_ptr<model::TPrivilegeResourceNewArray> FindAll() = 0;
    virtual bool Exists(int key) = 0;
};

class TPrivilegeResourceNewFBDao final : public IPrivilegeResourceNewDao
{
public:
    TPrivilegeResourceNewFBDao(soci::session &connection, std::string dbType);
    std::unique_ptr<model::TPrivilegeResourceNew> Read(int key) override;
    const model::TPrivilegeResourceNew &Save(const model::TPrivilegeResourceNew &right) override;
    void Update(const model::TPrivilegeResourceNew &right) override;
    void SaveOrUpdate(const model::TPrivilegeResourceNew &right) override;
    void Delete(const model::TPrivilegeResourceNew &right) override;
    void Refresh(std::unique_ptr<model::TPrivilegeResourceNew> &right) override;
    std::unique_ptr<model::TPrivilegeResourceNewArray> FindAll() override;
    bool Exists(int key) override;
    static const TDaoTable &Table();

private:
    // Borrowed like the session of the other DAOs here: it must stay alive for as long as this
    // object is used.
    soci::session &m_connection;
    std::string m_dbType;
};

class CoPrivilegeResourceNewDao
{
public:
    static std::shared_ptr<IPrivilegeResourceNewDao> Create(soci::session &connection,
                                                            const std::string &dbType);
};

class IPrivilegeResourceFBDao
{
public:
    virtual ~IPrivilegeResourceFBDao() = default;
    virtual std::unique_ptr<model::TPrivilegeResource> Read(const std::string &key) = 0;
    virtual const model::TPrivilegeResource &Save(const model::TPrivilegeResource &right) = 0;
    virtual void Update(const model::TPrivilegeResource &right) = 0;
    virtual void SaveOrUpdate(const model::TPrivilegeResource &right) = 0;
    virtual void Delete(const model::TPrivilegeResource &right) = 0;
    virtual void Refresh(std::unique_ptr<model::TPrivilegeResource> &right) = 0;
    virtual std::unique_ptr<model::TPrivilegeResourceArray> FindAll() = 0;
    virtual bool Exists(const std::string &key) = 0;
    // Takes a user number, while FindByRole takes a role number. Both are int, so only the method
    // name keeps them apart.
    virtual std::unique_ptr<model::TPrivilegeResourceArray> FindByUser(int appUserNum) = 0;
    virtual std::unique_ptr<model::TPrivilegeResourceArray> FindByRole(int roleNum) = 0;
};

class TPrivilegeResourceFBDao final : public IPrivilegeResourceFBDao
{
public:
    TPrivilegeResourceFBDao(soci::session &connection, std::string dbType);
    std::unique_ptr<model::TPrivilegeResource> Read(const std::string &key) override;
    const model::TPrivilegeResource &Save(const model::TPrivilegeResource &right) override;
    void Update(const model::TPrivilegeResource &right) override;
    void SaveOrUpdate(const model::TPrivilegeResource &right) override;
    void Delete(const model::TPrivilegeResource &right) override;
    void Refresh(std::unique_ptr<model::TPrivilegeResource> &right) override;
    std::unique_ptr<model::TPrivilegeResourceArray> FindAll() override;
    bool Exists(const std::string &key) override;
    std::unique_ptr<model::TPrivilegeResourceArray> FindByUser(int appUserNum) override;
    std::unique_ptr<model::TPrivilegeResourceArray> FindByRole(int roleNum) override;
    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoPrivilegeResourceFBDao
{
public:
    static std::shared_ptr<IPrivilegeResourceFBDao> Create(soci::session &connection,
                                                           const std::string &dbType);
};

} // namespace localdb
