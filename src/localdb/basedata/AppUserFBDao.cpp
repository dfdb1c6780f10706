#include "localdb/basedata/AppUserFBDao.h"

#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/basedata/PrivilegeFBDaos.h"
#include "model/settings.h"
#include "model/state.h"
#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"

#include <soci/soci.h>

namespace localdb {

namespace {

constexpr unsigned kRaw = col::NoTrimWrite;

// The user's state is a nested record, which a column map cannot name; its two columns travel
// through two fields of TAppUser that have no column of their own (BranchRegionNum and
// ActionName), on a copy when writing and cleared again after reading.
std::unique_ptr<model::TAppUser> WithStateCarried(const model::TAppUser &user)
{
    auto copy = CastRecord<model::TAppUser>(user.Clone());
    const model::TState *state = user.PeekAppUserState();
    copy->BranchRegionNum = state ? state->Code : 0;
    copy->ActionName = state ? state->Name : std::string();
    return copy;
}

const char kActive[] = "(app_user_del_tag = 0 OR app_user_del_tag IS NULL) AND "
                       "app_user_state_code = 1 AND ((company_user_id IS NULL) OR "
                       "(company_user_id = :company_user_id))";

TSqlParam NoCompany()
{
    return {"company_user_id", std::string(), TParamKind::String, false};
}

const char kBranchUsers[] = "app_user_num IN (SELECT branch_user.app_user_num FROM branch_user "
                            "WHERE branch_user.system_book_code = :system_book_code AND "
                            "branch_user.branch_num = :branch_num)";

} // namespace

const TDaoTable &TAppUserFBDao::Table()
{
    static const TDaoTable table(
        "app_user",
        model::TAppUser::kClassInfo,
        {
            {"app_user_num", "AppUserNum", TParamKind::Integer, col::Key},
            {"system_book_code", "BookCode", TParamKind::String},
            {"app_user_code", "AppUserCode", TParamKind::String},
            {"app_user_name", "AppUserName", TParamKind::String},
            {"app_user_password", "AppUserPassword", TParamKind::String},
            {"app_user_cert", "AppUserCert", TParamKind::Memo},
            {"app_user_state_code", "BranchRegionNum", TParamKind::Integer},
            {"app_user_state_name", "ActionName", TParamKind::String},
            {"app_user_del_tag", "AppUserDelTag", TParamKind::Boolean},
            {"app_user_property", "AppUserProperty", TParamKind::Memo, kRaw},
            {"app_user_authorize_card", "AppUserAuthorizeCard", TParamKind::String, kRaw},
            {"app_user_pw_key", "AppUserPwKey", TParamKind::String, kRaw},
            {"app_user_phone", "AppUserPhone", TParamKind::String, kRaw},
            {"app_user_cashier", "AppUserCashier", TParamKind::Integer},
            {"app_user_department", "AppUserDepartment", TParamKind::String, kRaw | col::NotRead},
            {"oss_url", "OssUrl", TParamKind::String, kRaw},
            {"company_user_id", "CompanyUserId", TParamKind::String, kRaw},
            {"app_user_pos_type", "AppUserPosType", TParamKind::String, kRaw},
            {"app_user_max_discount", "AppUserMaxHandDiscount", TParamKind::Bcd},
        });
    return table;
}

TAppUserFBDao::TAppUserFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TAppUser> TAppUserFBDao::Complete(std::unique_ptr<model::TROComplexType> row,
                                                         TRoles roles)
{
    auto user = CastRecord<model::TAppUser>(std::move(row));
    if (!user)
        return user;
    auto state = std::make_unique<model::TState>();
    state->Code = user->BranchRegionNum;
    state->Name = user->ActionName;
    user->SetAppUserState(std::move(state));
    user->BranchRegionNum = 0;
    user->ActionName.clear();

    TSystemRoleFBDao roleDao(m_connection, m_dbType);
    user->SetSystemRoleList(roles == TRoles::Cached ? roleDao.FindByUserCached(user->AppUserNum)
                                                    : roleDao.FindByUser(user->AppUserNum));
    user->SetBranch(TBranchFBDao(m_connection, m_dbType, TillBranchNum()).FindUserBranch(*user));
    // A user without a property document works at the till without limits; a document the
    // reader refuses fails the read with the reader's error.
    if (user->AppUserProperty.empty()) {
        auto property = std::make_unique<model::TAppUserProperty>();
        property->FrontTILLUser = true;
        user->SetUserProperty(std::move(property));
    } else {
        user->SetUserProperty(
            paramdocs::TAppUserPropertyXMLSerializable::Deserialize(user->AppUserProperty));
    }
    return user;
}

std::unique_ptr<model::TAppUserArray> TAppUserFBDao::CompleteAll(TRecordList rows, TRoles roles)
{
    auto users = std::make_unique<model::TAppUserArray>();
    for (auto &row : rows)
        users->Add(Complete(std::move(row), roles));
    return users;
}

std::unique_ptr<model::TAppUser> TAppUserFBDao::Read(int appUserNum)
{
    return Complete(Table().Read(m_connection, {std::int64_t{appUserNum}}), TRoles::Joined);
}

std::unique_ptr<model::TAppUser>
TAppUserFBDao::FindByCode(const std::string &bookCode, int branchNum, const std::string &userCode)
{
    TRecordList rows = Table().FindWhere(
        m_connection,
        std::string("app_user_code = :app_user_code AND ") + kBranchUsers + " AND " + kActive,
        {{"app_user_code", userCode, TParamKind::String, false},
         {"system_book_code", bookCode, TParamKind::String, false},
         {"branch_num", std::int64_t{branchNum}, TParamKind::Integer},
         NoCompany()});
    if (rows.empty())
        return nullptr;
    return Complete(std::move(rows.front()), TRoles::Joined);
}

void TAppUserFBDao::DeleteRoles(int appUserNum)
{
    RunStatement(m_connection, [&] {
        int num = appUserNum;
        m_connection << "DELETE FROM user_role WHERE app_user_num = :app_user_num",
            soci::use(num, "app_user_num");
    });
}

void TAppUserFBDao::DeleteBranchLinks(const model::TAppUser &user)
{
    RunStatement(m_connection, [&] {
        int num = user.AppUserNum;
        std::string code = TrimBlanks(user.BookCode);
        m_connection << "DELETE FROM branch_user WHERE app_user_num = :app_user_num AND "
                        "system_book_code = :system_book_code",
            soci::use(num, "app_user_num"), soci::use(code, "system_book_code");
    });
}

void TAppUserFBDao::InsertRelations(const model::TAppUser &user)
{
    int num = user.AppUserNum;
    std::vector<int> roleNums;
    if (user.SystemRoleNum != 0) {
        roleNums.push_back(user.SystemRoleNum);
    } else if (const model::TSystemRoleArray *roles = user.PeekSystemRoleList()) {
        for (int i = 0; i < roles->Count(); ++i)
            if (const model::TSystemRole *role = roles->GetItems(i))
                roleNums.push_back(role->SystemRoleNum);
    }
    for (int roleNum : roleNums)
        RunStatement(m_connection, [&] {
            m_connection << "INSERT INTO user_role (app_user_num, system_role_num) "
                            "VALUES(:app_user_num, :system_role_num)",
                soci::use(num, "app_user_num"), soci::use(roleNum, "system_role_num");
        });

    std::string code;
    int branchNum = 0;
    soci::indicator linkInd = soci::i_ok;
    const model::TBranch *branch = user.PeekBranch();
    if (branch && branch->BranchNum != 0) {
        code = TrimBlanks(branch->BookCode);
        branchNum = branch->BranchNum;
    } else if (user.BranchNum != 0) {
        code = TrimBlanks(user.BookCode);
        branchNum = user.BranchNum;
    } else {
        // no branch to link: the table refuses the row, and the error goes to the caller
        linkInd = soci::i_null;
    }
    soci::indicator codeInd = linkInd;
    RunStatement(m_connection, [&] {
        m_connection << "INSERT INTO branch_user (app_user_num, system_book_code, branch_num) "
                        "VALUES(:app_user_num, :system_book_code, :branch_num)",
            soci::use(num, "app_user_num"), soci::use(code, codeInd, "system_book_code"),
            soci::use(branchNum, linkInd, "branch_num");
    });
}

const model::TAppUser &TAppUserFBDao::Save(const model::TAppUser &user)
{
    Table().Save(m_connection, *WithStateCarried(user));
    DeleteRoles(user.AppUserNum);
    InsertRelations(user);
    return user;
}

void TAppUserFBDao::Update(const model::TAppUser &user)
{
    UpdateUserOnly(user);
    DeleteRoles(user.AppUserNum);
    DeleteBranchLinks(user);
    InsertRelations(user);
}

void TAppUserFBDao::SaveOrUpdate(const model::TAppUser &user)
{
    if (Exists(user.AppUserNum)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(user);
    } else {
        Save(user);
    }
}

void TAppUserFBDao::Delete(const model::TAppUser &user)
{
    DeleteRoles(user.AppUserNum);
    DeleteBranchLinks(user);
    Table().Delete(m_connection, user);
}

void TAppUserFBDao::Refresh(std::unique_ptr<model::TAppUser> &user)
{
    if (!user)
        return;
    user = Read(user->AppUserNum);
}

std::unique_ptr<model::TAppUserArray> TAppUserFBDao::FindAll()
{
    return CompleteAll(Table().FindAll(m_connection), TRoles::Joined);
}

bool TAppUserFBDao::Exists(int appUserNum)
{
    return Table().CountWhere(m_connection,
                              "app_user_num = :app_user_num",
                              {{"app_user_num", std::int64_t{appUserNum}, TParamKind::Integer}})
           == 1;
}

std::unique_ptr<model::TAppUserArray> TAppUserFBDao::FindByBranch(const std::string &bookCode,
                                                                  int branchNum)
{
    return CompleteAll(
        Table().FindWhere(m_connection,
                          std::string(kBranchUsers) + " AND app_user_del_tag = :app_user_del_tag",
                          {{"system_book_code", bookCode, TParamKind::String, false},
                           {"branch_num", std::int64_t{branchNum}, TParamKind::Integer},
                           {"app_user_del_tag", false, TParamKind::Boolean}}),
        TRoles::Joined);
}

std::unique_ptr<model::TAppUserArray>
TAppUserFBDao::FindByBranchWithCachedRoles(const std::string &bookCode, int branchNum)
{
    return CompleteAll(
        Table().FindWhere(m_connection,
                          std::string(kBranchUsers) + " AND app_user_del_tag = :app_user_del_tag",
                          {{"system_book_code", bookCode, TParamKind::String, false},
                           {"branch_num", std::int64_t{branchNum}, TParamKind::Integer},
                           {"app_user_del_tag", false, TParamKind::Boolean}}),
        TRoles::Cached);
}

std::unique_ptr<model::TAppUserArray> TAppUserFBDao::FindBySystemBook(const std::string &bookCode)
{
    return CompleteAll(
        Table().FindWhere(m_connection,
                          "system_book_code = :system_book_code",
                          {{"system_book_code", bookCode, TParamKind::String, false}}),
        TRoles::Joined);
}

void TAppUserFBDao::ClearBeforeSynchronize()
{
    for (const char *sql :
         {"DELETE FROM USER_PRIVILEGE", "DELETE FROM USER_ROLE", "DELETE FROM BRANCH_USER"})
        RunStatement(m_connection, [&] { m_connection << sql; });
    RunStatement(m_connection, [&] {
        int deleted = -1;
        m_connection << "UPDATE app_user SET app_user_del_tag = :app_user_del_tag",
            soci::use(deleted, "app_user_del_tag");
    });
}

void TAppUserFBDao::UpdateUserOnly(const model::TAppUser &user)
{
    Table().Update(m_connection, *WithStateCarried(user));
}

void TAppUserFBDao::AddRelations(const model::TAppUser &user)
{
    InsertRelations(user);
}

std::vector<std::string> TAppUserFBDao::Numbers(const std::string &sql,
                                                const std::vector<TSqlParam> &params)
{
    return RunStatement(m_connection, [&] {
        std::vector<std::string> nums;
        // the only parameters here are the active-user values
        int state = 1;
        int deleted = 0;
        std::string company;
        if (params.empty()) {
            soci::rowset<int> rows = (m_connection.prepare << sql);
            for (int n : rows)
                nums.push_back(std::to_string(n));
        } else {
            soci::rowset<int> rows = (m_connection.prepare << sql,
                                      soci::use(state, "app_user_state_code"),
                                      soci::use(deleted, "app_user_del_tag"),
                                      soci::use(company, "company_user_id"));
            for (int n : rows)
                nums.push_back(std::to_string(n));
        }
        return nums;
    });
}

std::vector<std::string> TAppUserFBDao::FindAllNums()
{
    return Numbers("SELECT app_user_num FROM app_user ORDER BY app_user_num", {});
}

std::vector<std::string> TAppUserFBDao::FindActiveNums()
{
    return Numbers("SELECT app_user_num FROM app_user WHERE app_user_state_code = "
                   ":app_user_state_code AND app_user_del_tag = :app_user_del_tag AND "
                   "((company_user_id IS NULL) OR (company_user_id = :company_user_id)) ORDER BY "
                   "app_user_num",
                   {NoCompany()});
}

std::vector<std::string> TAppUserFBDao::FindNumsAndNames(const std::string &bookCode, int branchNum)
{
    return RunStatement(m_connection, [&] {
        std::vector<std::string> list;
        std::string code = bookCode;
        int branch = branchNum;
        soci::rowset<soci::row> rows =
            (m_connection.prepare << std::string("SELECT app_user_num, app_user_name FROM "
                                                 "app_user WHERE ")
                                         + kBranchUsers + " ORDER BY app_user_num",
             soci::use(code, "system_book_code"),
             soci::use(branch, "branch_num"));
        for (const soci::row &row : rows) {
            list.push_back(std::to_string(row.get<int>(0)));
            list.push_back(row.get_indicator(1) == soci::i_ok ? TrimBlanks(row.get<std::string>(1))
                                                              : std::string());
        }
        return list;
    });
}

std::unique_ptr<model::TAppUser> TAppUserFBDao::ReadAuthorizeCard(const std::string &bookCode,
                                                                  const std::string &card)
{
    TRecordList rows = Table().FindWhere(
        m_connection,
        std::string("app_user_authorize_card = :app_user_authorize_card AND system_book_code = "
                    ":system_book_code AND ")
            + kActive,
        {{"app_user_authorize_card", card, TParamKind::String, false},
         {"system_book_code", bookCode, TParamKind::String, false},
         NoCompany()});
    if (rows.empty())
        return nullptr;
    return Complete(std::move(rows.front()), TRoles::Joined);
}

void TAppUserFBDao::UpdatePassword(const model::TAppUser &user)
{
    RunStatement(m_connection, [&] {
        std::string password = TrimBlanks(user.AppUserPassword);
        std::string key = user.AppUserPwKey;
        int num = user.AppUserNum;
        m_connection << "UPDATE app_user SET app_user_password = :app_user_password, "
                        "app_user_pw_key = :app_user_pw_key WHERE app_user_num = :app_user_num",
            soci::use(password, "app_user_password"), soci::use(key, "app_user_pw_key"),
            soci::use(num, "app_user_num");
    });
}

std::shared_ptr<IAppUserFBDao> CoAppUserFBDao::Create(soci::session &connection,
                                                      const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TAppUserFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
