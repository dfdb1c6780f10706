/*
 * Keeps local copies of the member levels and point rules and rewrites them when a downloaded list
 * differs from the last one stored. Both synchronise methods pass their list and a callback that
 * replaces the rows to ReplaceWhenChanged, which compares digests and runs the callback in a
 * transaction. Levels and rules use separate digest names, so a change in one does not cause a
 * rewrite of the other.
 */
#include "localdb/cards/LocalVipLevelOfflineService.h"

#include "core/Base64.h"
#include "core/Digest.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/VipLevelOfflineFBDao.h"
#include "localdb/cards/VipPointRuleFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROStreamSerializer.h"

#include <functional>

namespace localdb {

namespace {

//! The digest-guarded replacement of one tenant's rows: nothing when the list is empty or
//! equal to the one stored last; else the rows, then the digest, in one transaction.
void ReplaceWhenChanged(TShopDBPool &pool,
                        const std::string &bookCode,
                        int branchNum,
                        const char *digestName,
                        const model::TROComplexType &list,
                        int count,
                        const std::function<void(soci::session &)> &replace)
{
    // An empty download therefore cannot clear the stored rows; they stay until a list with at
    // least one element arrives.
    if (count == 0)
        return;
    soci::session &session = pool.GetConnection();
    // The digest is read here and written below under the same book, branch and name; these must
    // stay alike or the comparison would look at a different entry.
    const std::string digest = TLocalVipLevelOfflineService::ListDigest(list);
    if (retail::ReadDigest(session, bookCode, branchNum, digestName).Text == digest)
        return;
    // Rows and digest commit together. If an insert throws, the old digest remains too, so the
    // next call with the same list tries again instead of taking it as stored.
    WithTransaction(session, [&] {
        replace(session);
        retail::WriteDigest(session, bookCode, branchNum, digestName, digest);
    });
}

} // namespace

TLocalVipLevelOfflineService::TLocalVipLevelOfflineService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::string TLocalVipLevelOfflineService::ListDigest(const model::TROComplexType &list)
{
    // The digest covers the serialised bytes, so a change to the serialiser or to the arguments of
    // WriteArrayValue that alters them makes stored digests differ, and the next download rewrites
    // the rows even if its content is the same.
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer serializer(stream);
    serializer.WriteArrayValue("test", &list, list.ClassInfo(), -1);
    return core::EncodeBase64Str(core::Md5Bytes(stream.Bytes()));
}

std::unique_ptr<model::TVipLevelOfflineArray>
TLocalVipLevelOfflineService::FindAll(const std::string &)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return TVipLevelOfflineFBDao(pool.GetConnection(), TShopDBPool::GetDBType()).FindAll();
}

void TLocalVipLevelOfflineService::Synchronize(
    const std::string &ASystemBookCode,
    std::int32_t ABranchNum,
    const model::TVipLevelOfflineArray *AVipLevelOfflineArray)
{
    if (!AVipLevelOfflineArray)
        return;
    const auto &levels = *AVipLevelOfflineArray;
    // The callback captures by reference, which holds because ReplaceWhenChanged runs it before
    // returning.
    ReplaceWhenChanged(
        PoolOrDefault(m_pool), ASystemBookCode, ABranchNum, kLevelDigestName, levels,
        levels.Count(), [&](soci::session &session) {
            TVipLevelOfflineFBDao dao(session, TShopDBPool::GetDBType());
            dao.DeleteByBook(ASystemBookCode);
            for (int i = 0; i < levels.Count(); ++i) {
                // The default goes into a clone, while the digest was taken from the list as
                // received. The same list with an empty DiscountType therefore matches its stored
                // digest next time and is skipped, with no second log entry.
                auto copy = levels.GetItems(i)->Clone();
                auto &level = static_cast<model::TVipLevelOffline &>(*copy);
                if (level.DiscountType.empty()) {
                    core::LogError("level：" + std::to_string(level.VipLevelOfflineId)
                                   + " discount_type 为空！");
                    level.DiscountType = kDefaultDiscountType;
                }
                dao.Insert(level);
            }
        });
}

void TLocalVipLevelOfflineService::SynchronizeVipPointRule(
    const std::string &ASystemBookCode,
    std::int32_t ABranchNum,
    const model::TVipPointRuleArray *AVipPointRuleArray)
{
    if (!AVipPointRuleArray)
        return;
    const auto &rules = *AVipPointRuleArray;
    ReplaceWhenChanged(PoolOrDefault(m_pool), ASystemBookCode, ABranchNum, kRuleDigestName, rules,
                       rules.Count(), [&](soci::session &session) {
                           TVipPointRuleFBDao dao(session, TShopDBPool::GetDBType());
                           // The book's old rules go first, in the same transaction as the
                           // inserts, so a rule absent from the new list disappears and a failure
                           // brings the old ones back.
                           dao.DeleteByBook(ASystemBookCode);
                           for (int i = 0; i < rules.Count(); ++i) {
                               auto copy = rules.GetItems(i)->Clone();
                               dao.Insert(static_cast<model::TVipPointRule &>(*copy));
                           }
                       });
}

} // namespace localdb
