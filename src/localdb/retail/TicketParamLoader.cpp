/*
 * Builds the coupon parameters from two sources in turn: the stored coupon types, then the
 * tenant's document if no type was kept. Parsing is left to the two functions the caller supplies,
 * while deletion and branch filtering are decided here.
 */
#include "localdb/retail/TicketParamLoader.h"

#include "core/Exception.h"
#include "localdb/ShopDBPool.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/CouponTypeTicketFBDao.h"

#include <algorithm>

namespace localdb {

namespace {

bool AppliesToBranch(const model::TTicketParam &param, int branchNum)
{
    const model::TAppliedBranchArray *branches = param.PeekAppliedBranchArray();
    // A missing or empty list means no restriction, and so does an entry numbered 0. For branch 5,
    // the list {3, 7} gives false, {3, 0} gives true.
    if (!branches || branches->Count() == 0)
        return true;
    for (int i = 0; i < branches->Count(); ++i) {
        const model::TAppliedBranch *b = branches->GetItems(i);
        if (b && (b->AppliedBranchNum == 0 || b->AppliedBranchNum == branchNum))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<model::TTicketParamArray> LoadTicketParam(soci::session &session,
                                                          const std::string &bookCode,
                                                          const TTicketParamTill &till,
                                                          const TTicketParamSources &sources)
{
    // Both readers are required at once, even though the second is needed only for the fallback,
    // so an incomplete setup shows on the first call.
    if (!sources.FromJsonText || !sources.ReadDocument)
        throw core::Exception("消费券参数读取器尚未注册！");
    const std::string dbType = TShopDBPool::GetDBType();
    auto rows = CoCouponTypeTicketDao::Create(session, dbType)->FindAll();
    const bool byBranch =
        std::find(till.BranchFilterTenants.begin(), till.BranchFilterTenants.end(), till.TenantCode)
        != till.BranchFilterTenants.end();
    auto result = std::make_unique<model::TTicketParamArray>();
    // Walking backwards reverses the order: stored rows 1, 2, 3 are added as 3, 2, 1.
    for (int i = rows->Count() - 1; i >= 0; --i) {
        const model::TCouponTypeTicket *row = rows->GetItems(i);
        if (!row || row->CouponTypeValue.empty())
            continue;
        std::unique_ptr<model::TTicketParam> param = sources.FromJsonText(row->CouponTypeValue);
        if (!param || param->TicketDelete)
            continue;
        if (byBranch && !AppliesToBranch(*param, till.BranchNum))
            continue;
        result->Add(std::move(param));
    }
    // The fallback also runs when rows exist but all were skipped.
    if (result->Count() > 0)
        return result;
    auto document =
        CoBookResourceFBDao::Create(session, dbType)->Read(bookCode, kTicketParamDocument);
    if (!document)
        return result;
    auto parsed = sources.ReadDocument(document->BookResourceParam);
    // A document that cannot be parsed yields the empty array, so callers never receive null.
    return parsed ? std::move(parsed) : std::move(result);
}

} // namespace localdb
