/*
 * Holds the fixed table that ties a report kind to its override file, printer section and picture
 * switch, and the lookups over it. Both lookups go through the one static table, so a pointer
 * handed out stays valid until the process ends.
 */
#include "reports/templates/ReportKinds.h"

namespace reports {

const std::vector<ReportKindInfo> &ReportKinds()
{
    using P = PrinterSection;
    using S = PictureSwitch;
    // Built on the first call. Kinds may share a file: PosOrder, OmsOrder and ClientOrder all name
    // report/PosOrder.fr3. An empty name means the kind has no override file to look for.
    static const std::vector<ReportKindInfo> kinds = {
        {kind::PosOrder, "report/PosOrder.fr3", P::PosConfig, S::Yes},
        {kind::OmsOrder, "report/PosOrder.fr3", P::PosConfig, S::Yes},
        {kind::ClientOrder, "report/PosOrder.fr3", P::PosConfig, S::Yes},
        {kind::OrderLabel, "report/PosOrderDetail.fr3", P::PosConfig, S::OwnPath},
        {kind::ShiftTable, "report/ShiftTable.fr3", P::PosConfig, S::No},
        {kind::CurrentShift, "report/CurrentShift.fr3", P::PosConfig, S::No},
        {kind::BizdayTotals, "report/ShiftTableList.fr3", P::PosConfig, S::No},
        {kind::CardDeposit, "report/CardDeposit.fr3", P::ICCardConfig, S::Yes},
        {kind::CardConsume, "report/CardConsume.fr3", P::ICCardConfig, S::Yes},
        {kind::PointExchange, "report/ConsumePoint.fr3", P::ICCardConfig, S::No},
        {kind::ReplaceCard, "report/ReplaceCard.fr3", P::ICCardConfig, S::No},
        {"优享会员续卡报表", "", P::ICCardConfig, S::Yes},
        {"优享会员退款报表", "", P::ICCardConfig, S::Yes},
        {"POS盘点单报表", "", P::PosConfig, S::No},
        {kind::OtherInOut, "", P::PosConfig, S::No},
        {"调出单报表", "report/TransferOutOrder.fr3", P::GivenByCaller, S::No},
        {"消费卡会员明细报表", "", P::DesignerOnly, S::None},
        {"POS报损单报表", "", P::DesignerOnly, S::None},
        {"批发销售单报表", "", P::DesignerOnly, S::None},
        {"优享会员发卡报表", "", P::DesignerOnly, S::None},
        {"加工入库单报表", "", P::DesignerOnly, S::None},
    };
    return kinds;
}

// A linear search for the exact name; the first matching row wins.
const ReportKindInfo *FindReportKind(std::string_view kind)
{
    for (const ReportKindInfo &info : ReportKinds())
        if (info.kind == kind)
            return &info;
    return nullptr;
}

bool KindPrintsPictures(std::string_view kind)
{
    const ReportKindInfo *info = FindReportKind(kind);
    // Only Yes counts: OrderLabel is OwnPath, so it answers false just as a No or None row does.
    return info != nullptr && info->pictures == PictureSwitch::Yes;
}

} // namespace reports
