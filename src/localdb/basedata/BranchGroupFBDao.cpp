#include "localdb/basedata/BranchGroupFBDao.h"

#include "localdb/basedata/BaseDataCommon.h"

namespace localdb {

const TDaoTable &TBranchGroupFBDao::Table()
{
    static const TDaoTable table(
        "branch_group",
        model::TBranchGroup::kClassInfo,
        {
            {"branch_group_id", "BranchGroupId", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::NullWhenNotPositive},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"detail_branch_num", "DetailBranchNum", TParamKind::Integer},
            {"branch_group_type", "BranchGroupType", TParamKind::String},
            {"branch_group_name", "BranchGroupName", TParamKind::String},
        });
    return table;
}

const TDaoTable &TBranchGroupFBDao::DownloadTable()
{
    static const TDaoTable table(
        "branch_group",
        model::TBranchGroup::kClassInfo,
        {
            {"branch_group_id", "BranchGroupId", TParamKind::String, col::Key | col::NoTrimWrite},
            {"branch_num", "BranchNum", TParamKind::Integer},
            {"system_book_code", "SystemBookCode", TParamKind::String, col::NoTrimWrite},
            {"detail_branch_num", "DetailBranchNum", TParamKind::Integer},
            {"branch_group_type", "BranchGroupType", TParamKind::String, col::NoTrimWrite},
            {"branch_group_name", "BranchGroupName", TParamKind::String, col::NoTrimWrite},
        });
    return table;
}

TBranchGroupFBDao::TBranchGroupFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TBranchGroup> TBranchGroupFBDao::Read(const std::string &groupId)
{
    return CastRecord<model::TBranchGroup>(Table().Read(m_connection, {groupId}));
}

const model::TBranchGroup &TBranchGroupFBDao::Save(const model::TBranchGroup &group)
{
    Table().Save(m_connection, group);
    return group;
}

void TBranchGroupFBDao::Update(const model::TBranchGroup &group)
{
    Table().Update(m_connection, group);
}

void TBranchGroupFBDao::SaveOrUpdate(const model::TBranchGroup &group)
{
    if (Exists(group.BranchGroupId)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(group);
    } else {
        Save(group);
    }
}

void TBranchGroupFBDao::Delete(const model::TBranchGroup &group)
{
    Table().Delete(m_connection, group);
}

void TBranchGroupFBDao::Refresh(std::unique_ptr<model::TBranchGroup> &group)
{
    if (!group)
        return;
    group = Read(group->BranchGroupId);
}

std::unique_ptr<model::TBranchGroupArray> TBranchGroupFBDao::FindAll()
{
    return ToArray<model::TBranchGroupArray, model::TBranchGroup>(Table().FindAll(m_connection));
}

bool TBranchGroupFBDao::Exists(const std::string &groupId)
{
    return Table().CountWhere(m_connection,
                              "branch_group_id = :branch_group_id",
                              {{"branch_group_id", groupId, TParamKind::String}})
           == 1;
}

void TBranchGroupFBDao::DeleteBySystemBook(const std::string &bookCode)
{
    Table().DeleteWhere(m_connection,
                        "system_book_code = :system_book_code",
                        {{"system_book_code", bookCode, TParamKind::String}});
}

std::unique_ptr<model::TBranchGroupArray>
TBranchGroupFBDao::FindBySystemBook(const std::string &bookCode)
{
    return ToArray<model::TBranchGroupArray, model::TBranchGroup>(
        Table().FindWhere(m_connection,
                          "system_book_code = :system_book_code",
                          {{"system_book_code", bookCode, TParamKind::String}}));
}

std::shared_ptr<IBranchGroupFBDao> CoBranchGroupFBDao::Create(soci::session &connection,
                                                              const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TBranchGroupFBDao>(connection, dbType);
    return nullptr;
}

// --- regions --------------------------------------------------------------------------------

const TDaoTable &TBranchRegionFBDao::Table()
{
    static const TDaoTable table(
        "branch_region",
        model::TBranchRegion::kClassInfo,
        {
            {"branch_region_num", "BranchRegionNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"branch_region_code", "BranchRegionCode", TParamKind::String},
            {"branch_region_name", "BranchRegionName", TParamKind::String},
            {"parent_region_num", "ParentRegionNum", TParamKind::Integer},
        });
    return table;
}

TBranchRegionFBDao::TBranchRegionFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TBranchRegion> TBranchRegionFBDao::Read(int regionNum)
{
    return CastRecord<model::TBranchRegion>(Table().Read(m_connection, {std::int64_t{regionNum}}));
}

const model::TBranchRegion &TBranchRegionFBDao::Save(const model::TBranchRegion &region)
{
    Table().Save(m_connection, region);
    return region;
}

void TBranchRegionFBDao::Update(const model::TBranchRegion &region)
{
    Table().Update(m_connection, region);
}

void TBranchRegionFBDao::SaveOrUpdate(const model::TBranchRegion &region)
{
    if (Exists(region.BranchRegionNum)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(region);
    } else {
        Save(region);
    }
}

void TBranchRegionFBDao::Delete(const model::TBranchRegion &region)
{
    Table().Delete(m_connection, region);
}

void TBranchRegionFBDao::Refresh(std::unique_ptr<model::TBranchRegion> &region)
{
    if (!region)
        return;
    region = Read(region->BranchRegionNum);
}

std::unique_ptr<model::TBranchRegionArray> TBranchRegionFBDao::FindAll()
{
    return ToArray<model::TBranchRegionArray, model::TBranchRegion>(Table().FindAll(m_connection));
}

bool TBranchRegionFBDao::Exists(int regionNum)
{
    return Table().CountWhere(m_connection,
                              "branch_region_num = :branch_region_num",
                              {{"branch_region_num", std::int64_t{regionNum}, TParamKind::Integer}})
           == 1;
}

std::unique_ptr<model::TBranchRegionArray>
TBranchRegionFBDao::FindBySystemBook(const std::string &bookCode)
{
    return ToArray<model::TBranchRegionArray, model::TBranchRegion>(
        Table().FindWhere(m_connection,
                          "system_book_code = :system_book_code",
                          {{"system_book_code", bookCode, TParamKind::String, false}}));
}

std::shared_ptr<IBranchRegionFBDao> CoBranchRegionFBDao::Create(soci::session &connection,
                                                                const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TBranchRegionFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
