#include "localdb/promotions/PolicyPromotionMoneyFBDao.h"

#include "localdb/promotions/PolicyCommon.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TPolicyPromotionMoneyDetailFBDao::Table()
{
    static const TDaoTable table(
        "policy_promotion_money_detail",
        model::TPolicyPromotionMoneyDetail::kClassInfo,
        {
            {"promotion_money_no", "PromotionMoneyNo", K::String, col::Key},
            {"promotion_money_detail_num", "PromotionMoneyDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"money_detail_special_price", "PromotionMoneyDetailSpecialPrice", K::Bcd},
            {"money_detail_amount_limit", "PromotionMoneyDetailAmountLimit", K::Bcd},
            {"promotion_money_detail_memo", "PromotionMoneyDetailMemo", K::String},
            {"item_grade_num", "ItemGradeNum", K::Int64, col::NullWhenNotPositive},
            {"promotion_money_detail_cancel", "PromotionMoneyDetailCancel", K::Boolean},
        });
    return table;
}

std::unique_ptr<model::TPolicyPromotionMoneyDetailArray>
TPolicyPromotionMoneyDetailFBDao::FindByPolicy(const model::TPolicyPromotionMoney &policy)
{
    return Rows(Table().FindWhere(Connection(),
                                  "promotion_money_no = :promotion_money_no",
                                  {TextParam("promotion_money_no", policy.PromotionMoneyNo, false)}));
}

TPolicyPromotionMoneyFBDao::TPolicyPromotionMoneyFBDao(soci::session &connection,
                                                       std::string dbType,
                                                       std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_lines(CoPolicyPromotionMoneyDetailFBDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TPolicyPromotionMoneyFBDao::Table()
{
    static const TDaoTable table(
        "policy_promotion_money",
        model::TPolicyPromotionMoney::kClassInfo,
        {
            {"promotion_money_no", "PromotionMoneyNo", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"promotion_money_date_from", "PromotionMoneyDateFrom", K::Date},
            {"promotion_money_date_to", "PromotionMoneyDateTo", K::Date},
            {"promotion_money_time_from", "PromotionMoneyTimeFrom", K::DateTime, col::NullWhenZero},
            {"promotion_money_time_to", "PromotionMoneyTimeTo", K::DateTime, col::NullWhenZero},
            {"promotion_money_bill_money", "PromotionMoneyBillMoney", K::Bcd},
            {"promotion_money_applied_branch", "PromotionMoneyAppliedBranch", K::Memo, col::NoTrimWrite},
            {"promotion_money_mon_actived", "PromotionMoneyMonActived", K::Boolean},
            {"promotion_money_tues_actived", "PromotionMoneyTuesActived", K::Boolean},
            {"promotion_money_wed_actived", "PromotionMoneyWedActived", K::Boolean},
            {"promotion_money_thurs_actived", "PromotionMoneyThursActived", K::Boolean},
            {"promotion_money_friday_actived", "PromotionMoneyFriDayActived", K::Boolean},
            {"promotion_money_sat_actived", "PromotionMoneySatActived", K::Boolean},
            {"promotion_money_sun_actived", "PromotionMoneySunActived", K::Boolean},
            {"promotion_money_creator", "PromotionMoneyCreator", K::String},
            {"promotion_money_create_time", "PromotionMoneyCreateTime", K::DateTime},
            {"promotion_money_auditor", "PromotionMoneyAuditor", K::String},
            {"promotion_money_audit_time", "PromotionMoneyAuditTime", K::DateTime, col::NullWhenZero},
            {"promotion_money", "PromotionMoneyState", K::State}, // its _state_code, _state_name
            {"promotion_money_memo", "PromotionMoneyMemo", K::String},
            {"promotion_item_count", "PromotionItemCount", K::Integer},
            {"promotion_money_cancel_time", "PromotionMoneyCancelTime", K::DateTime, col::NullWhenZero},
            {"promotion_money_cancel_operator", "PromotionMoneyCancelOperator", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"policy_promotion_items", "PromotionMoneyItems", K::Memo, col::NoTrimWrite},
            {"PROMOTION_MONEY_CARD_ONLY", "PromotionMoneyCardOnly", K::Boolean},
            {"PROMOTION_MONEY_CARD_TYPE", "PromotionMoneyCardType", K::Memo, col::NoTrimWrite},
            {"promotion_money_append", "PromotionMoneyAppend", K::Boolean},
            {"promotion_money_assigned_type", "PromotionMoneyAssignedType", K::String, col::NoTrimWrite},
            {"promotion_money_category", "PromotionMoneyAssignedCategory", K::Memo, col::NoTrimWrite},
            {"PROMOTION_MONEY_LEVEL_IDS", "PromotionMoneyLevelIds", K::String, col::NoTrimWrite},
            {"PROMOTION_MONEY_LAST_EDIT_TIME",
             "PromotionMoneyLastEditTime",
             K::DateTime,
             col::NullWhenZero | col::NotRead},
            {"promotion_money_price_type", "PromotionMoneyPriceType", K::Integer},
            {"promotion_money_discount", "PromotionMoneyDiscount", K::Bcd},
            {"promotion_money_total_limit", "PromotionMoneyTotalLimit", K::Integer},
            {"promotion_money_max_kind", "PromotionMoneyMaxKind", K::Bcd},
            {"PROMOTION_MONEY_CARD_ONCE", "PromotionMoneyCardOnce", K::Boolean},
            {"promotion_money_branch_limit", "PromotionMoneyBranchLimit", K::Integer},
            {"promotion_money_exception_day", "PromotionMoneyExceptionDay", K::String, col::NoTrimWrite},
            {"POLICY_ITEM_NO_IN", "PolicyItemNoIn", K::Boolean},
            {"except_branch", "ExceptBranch", K::Boolean},
            {"item_policy_template_nos", "PosItemPolicyTemplateNos", K::String, col::NoTrimWrite},
            {"PROMOTION_MONEY_NAME", "PromotionMoneyName", K::String, col::NoTrimWrite},
        });
    return table;
}

void TPolicyPromotionMoneyFBDao::BeforeWrite(model::TPolicyPromotionMoney &policy, TWriteOp op)
{
    if (op == TWriteOp::Update)
        DeleteDetails(policy);
    promotions::BlankWhenEmpty(policy.PromotionMoneyAppliedBranch);
    promotions::BlankWhenEmpty(policy.PromotionMoneyCardType);
}

void TPolicyPromotionMoneyFBDao::WriteDetails(model::TPolicyPromotionMoney &policy, TWriteOp)
{
    promotions::InsertLines(policy.PeekPromotionMoneyDetailArray(),
                            *m_lines,
                            [&](model::TPolicyPromotionMoneyDetail &line) {
                                line.PromotionMoneyNo = policy.PromotionMoneyNo;
                            });
}

void TPolicyPromotionMoneyFBDao::DeleteDetails(const model::TPolicyPromotionMoney &policy)
{
    promotions::DeleteEachLine(*m_lines, policy);
}

void TPolicyPromotionMoneyFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(Connection(),
                                  TPolicyPromotionMoneyDetailFBDao::Table(),
                                  "promotion_money_no",
                                  "policy_promotion_money",
                                  book);
}

void TPolicyPromotionMoneyFBDao::Complete(model::TPolicyPromotionMoney &policy)
{
    (void)policy.SetPromotionMoneyDetailArray(m_lines->FindByPolicy(policy));
    const std::string &no = policy.PromotionMoneyNo;
    const char *table = "policy_promotion_money";
    if (auto branches = promotions::AppliedBranchesFromText(
            policy.PromotionMoneyAppliedBranch, {table, "promotion_money_applied_branch", no}))
        (void)policy.SetAppliedBranchArray(std::move(branches));
    if (auto types = promotions::CardTypesFromText(policy.PromotionMoneyCardType,
                                                   {table, "PROMOTION_MONEY_CARD_TYPE", no}))
        (void)policy.SetCardTypeArray(std::move(types));
    if (auto items = promotions::PosItemsFromText(policy.PromotionMoneyItems,
                                                  {table, "policy_promotion_items", no}))
        (void)policy.SetPosItemArray(std::move(items));
}

std::unique_ptr<model::TPolicyPromotionMoneyArray>
TPolicyPromotionMoneyFBDao::FindValidByBook(const std::string &book)
{
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND PROMOTION_MONEY_STATE_CODE = 3 AND "
        "(PROMOTION_MONEY_DATE_TO >= :DATE_TO) ORDER BY PROMOTION_MONEY_BILL_MONEY DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         TSqlParam{"DATE_TO", promotions::TodayOf(m_clock->Now()), TParamKind::Date}});
    return promotions::KeptRows<model::TPolicyPromotionMoneyArray, model::TPolicyPromotionMoney>(
        std::move(rows),
        [](const model::TPolicyPromotionMoney &) { return true; },
        [this](model::TPolicyPromotionMoney &policy) { Complete(policy); });
}

core::TDateTime TPolicyPromotionMoneyFBDao::FindMaxLastEditTime(const std::string &book)
{
    return promotions::MaxOfBook(
        Connection(), "PROMOTION_MONEY_LAST_EDIT_TIME", "policy_promotion_money", book);
}

} // namespace localdb
