/*
 * Reads business-scope templates from the till's database and swaps the stored set for a
 * downloaded one. A download is first compared by digest, and only a changed one opens the
 * transaction. Inside it the template rows are written first, then the detail table is emptied and
 * refilled through one prepared insert. The digest goes in last, so rows and digest belong to the
 * same download.
 */
#include "localdb/basedata/LocalManagementTemplateService.h"

#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/ManagementTemplateFBDao.h"
#include "model/runtime/CloneOf.h"
#include "model/sync.h"

#include <algorithm>

namespace localdb {

namespace {

//! Writes one template's details through the prepared insert, logging each batch of at most
//! kDetailBatch rows; the number of rows of the last batch.
std::size_t WriteTemplateDetails(TDaoTable::TWriter &inserts, const model::TManagementTemplate &templ)
{
    core::LogInfo("开始保存经营商品范围明细:" + templ.ManagementTemplateName);
    const model::TManagementTemplateDetailArray *details = templ.PeekManagementTemplateDetailArray();
    const int count = details ? details->Count() : 0;
    std::size_t batch = 0;
    for (int i = 0; i < count; ++i) {
        // A zero count marks the start of a batch, so its size is logged before its first row.
        // With 25000 details the sizes are 10001, 10001 and 4998.
        if (batch == 0) {
            const std::size_t size =
                std::min<std::size_t>(TLocalManagementTemplateService::kDetailBatch, count - i);
            core::LogInfo("开始保存经营范围明细:" + std::to_string(size));
        }
        inserts.Write(*details->GetItems(i));
        ++batch;
        if (batch == TLocalManagementTemplateService::kDetailBatch || i + 1 == count) {
            core::LogInfo("完成保存经营范围明细:" + std::to_string(batch));
            // The count returns to zero only when more rows follow, so the size of the last batch
            // survives the loop: 25000 details return 4998, and a template without details returns
            // 0.
            if (i + 1 < count)
                batch = 0;
        }
    }
    core::LogInfo("完成保存经营商品范围明细:" + templ.ManagementTemplateName + "; " + std::to_string(batch));
    return batch;
}

} // namespace

TLocalManagementTemplateService::TLocalManagementTemplateService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TManagementTemplate> TLocalManagementTemplateService::Read(std::int32_t AManagementTemplateNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoManagementTemplateDao::Create(pool.GetConnection(), pool.GetDBType())->Read(AManagementTemplateNum);
}

std::unique_ptr<model::TManagementTemplateDetailArray>
TLocalManagementTemplateService::ReadDetails(const std::string &, const std::string &)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoManagementTemplateDetailDao::Create(pool.GetConnection(), pool.GetDBType())->FindAll();
}

void TLocalManagementTemplateService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    TSynchDigest digest(session, *ASynchBasic);
    if (digest.Unchanged())
        return;
    auto templates = CoManagementTemplateDao::Create(session, pool.GetDBType());
    auto details = CoManagementTemplateDetailDao::Create(session, pool.GetDBType());
    const model::TManagementTemplateArray *list = ASynchBasic->PeekManagementTemplateList();
    const int count = list ? list->Count() : 0;
    WithTransaction(session, [&] {
        templates->DeleteBySystemBook(ASynchBasic->SystemBookCode);
        for (int i = 0; i < count; ++i) {
            // the row alone: its details are written below, after the table is emptied
            auto row = model::CloneOf(*list->GetItems(i));
            templates->SaveOrUpdate(*row);
        }
        // DeleteBySystemBook leaves the details alone, so they are removed here. This has to come
        // before the writer below, which only inserts and would meet the keys of the old rows.
        details->DeleteAll();
        TDaoTable::TWriter inserts(TManagementTemplateDetailFBDao::Table(), session, TDaoTable::TWriter::TMode::Insert);
        for (int i = 0; i < count; ++i)
            WriteTemplateDetails(inserts, *list->GetItems(i));
        // Stored inside the transaction: if a write above throws, the old digest stays and the
        // same download is applied again next time.
        digest.Store();
    });
}

} // namespace localdb
