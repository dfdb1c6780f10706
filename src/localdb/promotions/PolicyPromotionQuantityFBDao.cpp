#include "localdb/promotions/PolicyPromotionQuantityFBDao.h"

#include "localdb/promotions/PolicyCommon.h"
#include "services/json/PolicyListJson.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TPolicyPromotionQuantityDetailFBDao::Table()
{
    static const TDaoTable table(
        "promotion_quantity_detail",
        model::TPolicyPromotionQuantityDetail::kClassInfo,
        {
            {"promotion_quantity_no", "PromotionQuantityNo", K::String, col::Key},
            {"promotion_quantity_detail_num", "PromotionQuantityDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"quantity_detail_std_price", "PromotionQuantityDetailStdPrice", K::Bcd},
            {"quantity_detail_special_price", "PromotionQuantityDetailSpecialPrice", K::Bcd},
            {"quantity_detail_min_amount", "PromotionQuantityDetailMinAmount", K::Bcd},
            {"promotion_quantity_detail_cost", "PromotionQuantityDetailCost", K::Bcd},
            {"promotion_quantity_detail_memo", "PromotionQuantityDetailMemo", K::String},
            {"item_grade_num", "ItemGradeNum", K::Int64, col::NullWhenNotPositive},
            {"quantity_detail_cancel", "PromotionQuantityDetailCancel", K::Boolean},
            {"QUANTITY_DETAIL_BILL_LIMIT", "PromotionQuantityDetailBillLimit", K::Bcd},
            {"quantity_detail_ladder_price1", "PromotionQuantityDetailLadderPrice1", K::Bcd},
            {"quantity_detail_ladder_price2", "PromotionQuantityDetailLadderPrice2", K::Bcd},
            {"quantity_detail_ladder_price3", "PromotionQuantityDetailLadderPrice3", K::Bcd},
        });
    return table;
}

std::unique_ptr<model::TPolicyPromotionQuantityDetailArray>
TPolicyPromotionQuantityDetailFBDao::FindByPolicy(const model::TPolicyPromotionQuantity &policy)
{
    return Rows(
        Table().FindWhere(Connection(),
                          "promotion_quantity_no = :promotion_quantity_no",
                          {TextParam("promotion_quantity_no", policy.PromotionQuantityNo, false)}));
}

TPolicyPromotionQuantityFBDao::TPolicyPromotionQuantityFBDao(soci::session &connection,
                                                             std::string dbType,
                                                             std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_lines(CoPolicyPromotionQuantityDetailFBDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TPolicyPromotionQuantityFBDao::Table()
{
    static const TDaoTable table(
        "policy_promotion_quantity",
        model::TPolicyPromotionQuantity::kClassInfo,
        {
            {"promotion_quantity_no", "PromotionQuantityNo", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"promotion_quantity_date_from", "PromotionQuantityDateFrom", K::Date},
            {"promotion_quantity_date_to", "PromotionQuantityDateTo", K::Date},
            {"promotion_quantity_time_from", "PromotionQuantityTimeFrom", K::DateTime, col::NullWhenZero},
            {"promotion_quantity_time_to", "PromotionQuantityTimeTo", K::DateTime, col::NullWhenZero},
            {"quantity_applied_branch", "PromotionQuantityAppliedBranch", K::Memo, col::NoTrimWrite},
            {"promotion_quantity_mon_actived", "PromotionQuantityMonActived", K::Boolean},
            {"promotion_quantity_tues_actived", "PromotionQuantityTuesActived", K::Boolean},
            {"promotion_quantity_wed_actived", "PromotionQuantityWedActived", K::Boolean},
            {"quantity_thurs_actived", "PromotionQuantityThursActived", K::Boolean},
            {"quantity_friday_actived", "PromotionQuantityFridayActived", K::Boolean},
            {"promotion_quantity_sat_actived", "PromotionQuantitySatActived", K::Boolean},
            {"promotion_quantity_sun_actived", "PromotionQuantitySunActived", K::Boolean},
            {"promotion_quantity", "PromotionQuantityState", K::State}, // its _state_code, _state_name
            {"promotion_quantity_create_time", "PromotionQuantityCreateTime", K::DateTime},
            {"promotion_quantity_creator", "PromotionQuantityCreator", K::String},
            {"promotion_quantity_audit_time", "PromotionQuantityAuditTime", K::DateTime, col::NullWhenZero},
            {"promotion_quantity_auditor", "PromotionQuantityAuditor", K::String},
            {"promotion_quantity_memo", "PromotionQuantityMemo", K::String},
            {"promotion_quantity_cancel_time",
             "PromotionQuantityCancelTime",
             K::DateTime,
             col::NullWhenZero},
            {"quantity_cancel_operator", "PromotionQuantityCancelOperator", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"promotion_quantity_type", "PromotionQuantityType", K::String, col::NoTrimWrite},
            {"promotion_quantity_card_only", "PromotionQuantityCardOnly", K::Boolean},
            {"promotion_quantity_card_type", "PromotionQuantityCardType", K::Memo, col::NoTrimWrite},
            {"promotion_quantity_min_amount", "PromotionQuantityMinAmount", K::Bcd},
            {"PROMOTION_QUANTITY_LEVEL_IDS", "PromotionQuantityLevelIds", K::String, col::NoTrimWrite},
            {"promotion_quantity_append", "PromotionQuantityAppend", K::Boolean},
            {"QUANTITY_LAST_EDIT_TIME",
             "PromotionQuantityLastEditTime",
             K::DateTime,
             col::NullWhenZero | col::NotRead},
            {"promotion_quantity_price_type", "PromotionQuantityPriceType", K::Integer},
            {"promotion_quantity_discount", "PromotionQuantityDiscount", K::Bcd},
            {"PROMOTION_QUANTITY_CARD_FOLD_UP", "PromotionQuantityCardFoldUp", K::Boolean},
            {"QUANTITY_ITEM_CATEGORY", "PromotionQuantityItemCategory", K::Memo, col::NoTrimWrite},
            {"QUANTITY_EXCEPT_ITEM", "PromotionQuantityExceptItem", K::Memo, col::NoTrimWrite},
            {"quantity_exception_day", "PromotionQuantityExceptionDay", K::String, col::NoTrimWrite},
            {"except_branch", "ExceptBranch", K::Boolean},
            {"item_policy_template_nos", "PosItemPolicyTemplateNos", K::String, col::NoTrimWrite},
            {"PROMOTION_QUANTITY_NAME", "PromotionQuantityName", K::String, col::NoTrimWrite},
            {"PROMOTION_QUANTITY_CARD_ONCE", "PromotionQuantityCardOnce", K::Boolean},
            {"LADDER_SPECIAL_PRICE", "PromotionQuantityLadderSpecialPrice", K::Boolean},
            {"PROMOTION_QUANTITY_LADDER", "LadderType", K::Memo, col::NoTrimWrite},
        });
    return table;
}

void TPolicyPromotionQuantityFBDao::BeforeWrite(model::TPolicyPromotionQuantity &policy, TWriteOp op)
{
    if (op == TWriteOp::Update)
        DeleteDetails(policy);
    promotions::BlankWhenEmpty(policy.PromotionQuantityAppliedBranch);
    promotions::BlankWhenEmpty(policy.PromotionQuantityCardType);
}

void TPolicyPromotionQuantityFBDao::WriteDetails(model::TPolicyPromotionQuantity &policy, TWriteOp)
{
    promotions::InsertLines(policy.PeekPromotionQuantityDetailArray(),
                            *m_lines,
                            [&](model::TPolicyPromotionQuantityDetail &line) {
                                line.PromotionQuantityNo = policy.PromotionQuantityNo;
                            });
}

void TPolicyPromotionQuantityFBDao::DeleteDetails(const model::TPolicyPromotionQuantity &policy)
{
    promotions::DeleteEachLine(*m_lines, policy);
}

void TPolicyPromotionQuantityFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(Connection(),
                                  TPolicyPromotionQuantityDetailFBDao::Table(),
                                  "promotion_quantity_no",
                                  "POLICY_PROMOTION_QUANTITY",
                                  book);
}

void TPolicyPromotionQuantityFBDao::Complete(model::TPolicyPromotionQuantity &policy)
{
    (void)policy.SetPromotionQuantityDetailArray(m_lines->FindByPolicy(policy));
    const std::string &no = policy.PromotionQuantityNo;
    const char *table = "policy_promotion_quantity";
    if (auto branches = promotions::AppliedBranchesFromText(policy.PromotionQuantityAppliedBranch,
                                                            {table, "quantity_applied_branch", no}))
        (void)policy.SetAppliedBranchArray(std::move(branches));
    if (auto types = promotions::CardTypesFromText(policy.PromotionQuantityCardType,
                                                   {table, "promotion_quantity_card_type", no}))
        (void)policy.SetCardTypeArray(std::move(types));
    if (auto items = promotions::ObjectItemsFromText(policy.PromotionQuantityExceptItem,
                                                     {table, "QUANTITY_EXCEPT_ITEM", no}))
        (void)policy.SetExceptItemNums(std::move(items));
    if (auto ladders = promotions::JsonListFromText(
            policy.LadderType, {table, "PROMOTION_QUANTITY_LADDER", no}, [](const std::string &t) {
                return services::json::TLadderJson::FromQuantityJsonText(t);
            }))
        (void)policy.SetLadderArray(std::move(ladders));
}

std::unique_ptr<model::TPolicyPromotionQuantityArray>
TPolicyPromotionQuantityFBDao::FindValidByBook(const std::string &book)
{
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND PROMOTION_QUANTITY_STATE_CODE = 3 AND "
        "(PROMOTION_QUANTITY_DATE_TO >= :DATE_TO) ORDER BY promotion_quantity_audit_time DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         TSqlParam{"DATE_TO", promotions::TodayOf(m_clock->Now()), TParamKind::Date}});
    return promotions::KeptRows<model::TPolicyPromotionQuantityArray, model::TPolicyPromotionQuantity>(
        std::move(rows),
        [](const model::TPolicyPromotionQuantity &) { return true; },
        [this](model::TPolicyPromotionQuantity &policy) { Complete(policy); });
}

core::TDateTime TPolicyPromotionQuantityFBDao::FindMaxLastEditTime(const std::string &book)
{
    return promotions::MaxOfBook(
        Connection(), "QUANTITY_LAST_EDIT_TIME", "POLICY_PROMOTION_QUANTITY", book);
}

} // namespace localdb
