/*
 * Translates between the category names shown to the user and the report kinds used in code, by
 * scanning one fixed table from the top. The list of names comes from the same table, so a new row
 * there reaches all three functions.
 */
#include "reports/formats/ReportFormats.h"

#include "reports/templates/ReportKinds.h"

namespace reports {

namespace {

struct TCategory
{
    const char *Display;
    const char *Kind;
};

// Row order is display order. Both columns must stay free of duplicates, as a lookup stops at the
// first match.
const TCategory kCategories[] = {
    {"销售单", kind::PosOrder},
    {"卡储值", kind::CardDeposit},
    {"卡消费", kind::CardConsume},
    {"积分兑换", kind::PointExchange},
    {"标签", kind::OrderLabel},
    {"交班单", kind::ShiftTable},
    {"交班汇总单", kind::BizdayTotals},
    {"换卡报表", kind::ReplaceCard},
    {"其他收支", kind::OtherInOut},
    {"盘点单", kind::CheckOrder},
    {"报损单", kind::AdjustmentOrder},
    {"调出单", kind::TransferOutOrder},
    {"批发销售单", kind::WholesaleOrder},
    {"加工入库单报表", kind::ProcessingInOrder},
    {"会员续费", kind::VipCardRenew},
    {"会员退款", kind::VipCardRefund},
    {"在线订单", kind::OmsOrder},
};

} // namespace

const std::vector<std::string> &ReportCategoryNames()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const TCategory &category : kCategories)
            all.emplace_back(category.Display);
        return all;
    }();
    return names;
}

std::string ReportKindToDisplay(const std::string &kind)
{
    for (const TCategory &category : kCategories)
        if (kind == category.Kind)
            return category.Display;
    return kind;
}

std::string DisplayToReportKind(const std::string &display)
{
    for (const TCategory &category : kCategories)
        if (display == category.Display)
            return category.Kind;
    // An empty text matches no row and so comes back empty.
    return display;
}

} // namespace reports
