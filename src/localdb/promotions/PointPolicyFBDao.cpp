#include "localdb/promotions/PointPolicyFBDao.h"

#include "core/DateUtils.h"
#include "localdb/promotions/PolicyCommon.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TPointPolicyDetailFBDao::Table()
{
    static const TDaoTable table("point_policy_detail",
                                 model::TPointPolicyDetail::kClassInfo,
                                 {
                                     {"point_policy_id", "PointPolicyId", K::String, col::Key},
                                     {"item_num", "ItemNum", K::Integer, col::Key},
                                 });
    return table;
}

std::unique_ptr<model::TPointPolicyDetailArray>
TPointPolicyDetailFBDao::FindByPolicy(const model::TPointPolicy &policy)
{
    return Rows(Table().FindWhere(Connection(),
                                  "point_policy_id = :point_policy_id",
                                  {TextParam("point_policy_id", policy.PointPolicyId, false)}));
}

std::unique_ptr<model::TPointPolicyDetailArray>
TPointPolicyDetailFBDao::FindByItem(const model::TPosItem &item)
{
    return Rows(Table().FindWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)}));
}

void TPointPolicyDetailFBDao::DeleteByPolicy(const model::TPointPolicy &policy)
{
    Table().DeleteWhere(Connection(),
                        "point_policy_id = :point_policy_id",
                        {TextParam("point_policy_id", policy.PointPolicyId)});
}

TPointPolicyFBDao::TPointPolicyFBDao(soci::session &connection,
                                     std::string dbType,
                                     std::shared_ptr<const core::IClock> clock)
    : Base(connection, std::move(dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TPointPolicyFBDao::Table()
{
    static const TDaoTable table(
        "point_policy",
        model::TPointPolicy::kClassInfo,
        {
            {"point_policy_id", "PointPolicyId", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"point_policy_name", "PointPolicyName", K::String},
            {"point_policy_date_from", "PointPolicyDateFrom", K::Date},
            {"point_policy_date_to", "PointPolicyDateTo", K::Date},
            {"point_policy_time_from", "PointPolicyTimeFrom", K::DateTime, col::NullWhenZero},
            {"point_policy_time_to", "PointPolicyTimeTo", K::DateTime, col::NullWhenZero},
            {"point_policy_mon_actived", "PointPolicyMonActived", K::Boolean},
            {"point_policy_tues_actived", "PointPolicyTuesActived", K::Boolean},
            {"point_policy_wed_actived", "PointPolicyWedActived", K::Boolean},
            {"point_policy_thurs_actived", "PointPolicyThursActived", K::Boolean},
            {"point_policy_friday_actived", "PointPolicyFridayActived", K::Boolean},
            {"point_policy_sat_actived", "PointPolicySatActived", K::Boolean},
            {"point_policy_sun_actived", "PointPolicySunActived", K::Boolean},
            {"point_policy_multiple", "PointPolicyMultiple", K::Bcd},
            {"point_policy_creator", "PointPolicyCreator", K::String},
            {"point_policy_status", "PointPolicyStatus", K::Boolean},
            {"point_policy_all_item", "PointPolicyAllItem", K::Boolean},
            {"point_policy_type", "PointPolicyType", K::String},
            {"point_policy_applied_branch", "PointPolicyAppliedBranch", K::Memo, col::NoTrimWrite},
            {"point_policy_repeat_type", "PointPolicyRepeatType", K::String, col::NoTrimWrite},
            {"point_policy_repeat_end", "PointPolicyRepeatEnd", K::Date},
            {"POINT_POLICY_LEVEL_IDS", "PointPolicyLevelIds", K::String, col::NoTrimWrite},
            {"point_policy_item_category", "PointPolicyItemCategory", K::Memo, col::NoTrimWrite},
            {"point_policy_last_edit_time", "PointPolicyLastEditTime", K::DateTime, col::NullWhenZero},
        });
    return table;
}

std::shared_ptr<IPointPolicyDetailFBDao> TPointPolicyFBDao::NewItemRows()
{
    return CoPointPolicyDetailFBDao::Create(Connection(), DBType());
}

void TPointPolicyFBDao::BeforeWrite(model::TPointPolicy &policy, TWriteOp)
{
    promotions::BlankWhenEmpty(policy.PointPolicyAppliedBranch);
}

void TPointPolicyFBDao::WriteDetails(model::TPointPolicy &policy, TWriteOp)
{
    ReplaceDetails(policy);
}

void TPointPolicyFBDao::ReplaceDetails(model::TPointPolicy &policy)
{
    auto rows = NewItemRows();
    rows->DeleteByPolicy(policy);
    promotions::InsertLines(policy.PeekPointPolicyDetails(), *rows, [&](model::TPointPolicyDetail &row) {
        row.PointPolicyId = policy.PointPolicyId;
    });
}

void TPointPolicyFBDao::DeleteDetails(const model::TPointPolicy &policy)
{
    NewItemRows()->DeleteByPolicy(policy);
}

void TPointPolicyFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(
        Connection(), TPointPolicyDetailFBDao::Table(), "point_policy_id", "point_policy", book);
}

void TPointPolicyFBDao::Complete(model::TPointPolicy &policy)
{
    if (auto branches = promotions::AppliedBranchesFromText(
            policy.PointPolicyAppliedBranch,
            {"point_policy", "point_policy_applied_branch", policy.PointPolicyId}))
        (void)policy.SetAppliedBranchArray(std::move(branches));
    (void)policy.SetPointPolicyDetails(NewItemRows()->FindByPolicy(policy));
}

std::unique_ptr<model::TPointPolicyArray> TPointPolicyFBDao::FindValidByBook(const std::string &book)
{
    const core::TDateTime now = m_clock->Now();
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POINT_POLICY_STATUS = :POINT_POLICY_STATUS AND "
        "((POINT_POLICY_DATE_TO >= :DATE_TO) OR ((point_policy_repeat_type is not null) and "
        "(point_policy_repeat_type <> ''))) ORDER BY POINT_POLICY_LAST_EDIT_TIME DESC "
        ",POINT_POLICY_ID DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         IntegerParam("POINT_POLICY_STATUS", -1), // enabled
         TSqlParam{"DATE_TO", promotions::TodayOf(now), TParamKind::Date}});
    return promotions::KeptRows<model::TPointPolicyArray, model::TPointPolicy>(
        std::move(rows),
        [&](const model::TPointPolicy &policy) {
            return core::IsPolicyPeriodValid({policy.PointPolicyRepeatType,
                                              policy.PointPolicyDateFrom,
                                              policy.PointPolicyDateTo,
                                              policy.PointPolicyRepeatEnd,
                                              core::TDateTime()},
                                             now);
        },
        [this](model::TPointPolicy &policy) { Complete(policy); });
}

} // namespace localdb
