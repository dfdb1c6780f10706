// The report kinds of the till's printouts: for each, the template file a technician may drop
// into the "report" folder of the program folder, the settings file whose printer section it
// prints on, and whether the brand printers add the receipt's picture files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reports {

enum class PrinterSection { PosConfig, ICCardConfig, GivenByCaller, DesignerOnly };
enum class PictureSwitch { Yes, No, OwnPath, None };

struct ReportKindInfo
{
    std::string kind;
    //! "report/PosOrder.fr3"; empty for a kind without one.
    std::string overrideFile;
    PrinterSection printer = PrinterSection::PosConfig;
    PictureSwitch pictures = PictureSwitch::No;
};

namespace kind {
inline constexpr const char *PosOrder = "POS单据报表";
inline constexpr const char *OmsOrder = "OMS订单";
inline constexpr const char *ClientOrder = "POS客户订单报表";
inline constexpr const char *OrderLabel = "POS商品标签格式";
inline constexpr const char *ShiftTable = "零售交班报表";
inline constexpr const char *CurrentShift = "当前班次销售情况报表";
inline constexpr const char *BizdayTotals = "营业日统计报表";
inline constexpr const char *CardDeposit = "电子钱包存款报表";
inline constexpr const char *CardConsume = "电子钱包消费报表";
inline constexpr const char *PointExchange = "积分兑换报表";
inline constexpr const char *ReplaceCard = "换卡报表";
inline constexpr const char *RelatCard = "续卡报表";
inline constexpr const char *OtherInOut = "其他收支报表";
inline constexpr const char *CheckOrder = "POS盘点单报表";
inline constexpr const char *AdjustmentOrder = "POS报损单报表";
inline constexpr const char *VipCardIssue = "优享会员发卡报表";
inline constexpr const char *VipCardRenew = "优享会员续卡报表";
inline constexpr const char *VipCardRefund = "优享会员退款报表";
inline constexpr const char *TransferOutOrder = "调出单报表";
inline constexpr const char *WholesaleOrder = "批发销售单报表";
inline constexpr const char *ProcessingInOrder = "加工入库单报表";
} // namespace kind

//! Every kind, in the order of the printouts.
const std::vector<ReportKindInfo> &ReportKinds();
//! Null for a kind the table does not hold.
const ReportKindInfo *FindReportKind(std::string_view kind);
//! The picture switch handed to the brand printers (false for a kind not in the table).
bool KindPrintsPictures(std::string_view kind);

} // namespace reports
