// Texts that the till's local services raise or write, and the names they
// interpret, kept in one place so that the local implementations and the
// screens that show or compare them use the same characters. The texts are
// the system's own: they are shown to cashiers and travel as they are.
#pragma once

#include <array>
#include <string_view>

namespace services {

// ---- Refusals -------------------------------------------------------------

//! Follows the local class name ("TLocalBranchService接口尚未实现！") when a
//! local service does not serve an operation; the generated refusal bases
//! raise it.
inline constexpr const char *kNotImplementedSuffix = "接口尚未实现！";

// ---- Sales orders (raised as ERemoteException by the local order service) --

//! `SaveOrUpdate` of an order whose stored state is completed and not reversed.
inline constexpr const char *kOrderAlreadySettled = "账单已结账，不允许重复结账！";
//! `SaveOrUpdateDetail` of a line that names no order.
inline constexpr const char *kOrderDetailWithoutOrderNo = "订单明细对应订单编号为空";
//! `AntiPay` of an order that is not completed: order number, state name.
inline constexpr const char *kAntiPayRefusedFormat = "订单[%s]当前状态为[%s]，不能做反结账操作";
//! `DoPayment` of an order that is not made, ordered or reversed: order
//! number, state name.
inline constexpr const char *kPaymentRefusedFormat = "订单[%s]状态为[%s]，不能做支付操作";
//! `DoVoid` of an order that already has payments: order number, state name.
inline constexpr const char *kVoidRefusedPaidFormat =
    "订单[%s]状态为[%s],已经产生支付记录，订单作废操作失败";
//! `DoVoid` of an order in a state that cannot be cancelled: order number,
//! state name.
inline constexpr const char *kVoidRefusedStateFormat = "订单[%s]状态为[%s]，订单作废操作失败";

// ---- Lines of the open stored-value-card payments ------------------------

//! One line of `FindCardUnPaid`: order number, unpaid amount.
inline constexpr const char *kCardUnPaidLineFormat = "单据号[%s]未扣款金额[%f]";
//! One line of `FindShiftCardUnPaid`: order number, card number, unpaid amount.
inline constexpr const char *kShiftCardUnPaidLineFormat = "单据号[%s]会员卡号[%s]未扣款金额[%f]";

// ---- Card users ------------------------------------------------------------

//! State code and state name of the card user that the local `LoadCardUser`
//! builds from the numbers it is given.
inline constexpr int kLocalCardUserStateCode = 3;
inline constexpr const char *kLocalCardUserStateName = "初始化|启用";

// ---- Downloaded sets and resources --------------------------------------

//! Appended to a set's item name to name the branch resource that holds the
//! digest of the set last stored.
inline constexpr const char *kDigestSuffix = "_DIGEST";
//! The branch's digest row, dropped whenever the branch record changes locally.
inline constexpr const char *kBranchDigestName = "分店_DIGEST";
//! The digest of the stored retail report templates.
inline constexpr const char *kRetailReportDigestName = "RetailReport_DIGEST";
//! What the synchronisation log records for a base-data download; the next
//! incremental download starts from the latest successful one.
inline constexpr const char *kBaseDataDownloadLogName = "本地分店基础资料下载";
//! Tenant resource holding the amount of unsettled deposits.
inline constexpr const char *kUnsettledDepositResource = "UN_SETTLEMENT_DEPOSIT";
//! Tenant and branch resources of the card programme's parameters.
inline constexpr const char *kCardParameterResource = "消费卡参数";
inline constexpr const char *kBranchCardParameterResource = "分店消费卡参数";
//! Tenant resources of the card types, the deposit gift rules and the goods
//! that points buy.
inline constexpr const char *kCardTypeResource = "消费卡类型";
inline constexpr const char *kDepositPresentResource = "存款金额赠送";
inline constexpr const char *kPointExchangeResource = "积分兑换物";

// ---- Kinds that the local card and order services write or select --------

//! Operation types of the point movements booked with a point consumption.
inline constexpr const char *kPointExchangeOperation = "积分兑换";
inline constexpr const char *kPointToDepositOperation = "积分转储值";
//! Card-user log types counted per shift: cards issued and cards recycled.
inline constexpr const char *kCardUserLogIssued = "发卡";
inline constexpr const char *kCardUserLogRecycled = "回收";
//! Paid-membership logs of this type (count-card purchases) are not uploaded.
inline constexpr const char *kCountCardPurchaseLogType = "次卡购买";
//! Type of the order lines that carry a coupon.
inline constexpr const char *kCouponLineType = "消费券";

// ---- Business-day document numbers ---------------------------------------

struct TBizdayKeyColumn
{
    std::string_view Table;
    std::string_view Column;
};

//! The document tables and number columns for which `GenerateBizdayKey` hands
//! out numbers. The local order service accepts no other pair: the names end
//! up in the statement that reads the last number.
inline constexpr std::array<TBizdayKeyColumn, 9> kBizdayKeyColumns = {{
    {"PRE_POS_ORDER", "ORDER_NO"},
    {"CARD_DEPOSIT", "DEPOSIT_FID"},
    {"CARD_CONSUME", "CONSUME_FID"},
    {"CONSUME_POINT", "CONSUME_POINT_FID"},
    {"REPLACE_CARD", "REPLACE_CARD_FID"},
    {"RELAT_CARD", "RELAT_CARD_FID"},
    {"OTHER_INOUT", "OTHER_INOUT_BILL_NO"},
    {"VIP_CARD_USER_LOG", "VIP_CARD_USER_LOG_FID"},
    {"CUST_COUPON_DEPOSIT", "DEPOSIT_ID"},
}};

//! True for one of the pairs above, compared exactly.
constexpr bool IsBizdayKeyColumn(std::string_view table, std::string_view column)
{
    for (const TBizdayKeyColumn &key : kBizdayKeyColumns) {
        if (key.Table == table && key.Column == column)
            return true;
    }
    return false;
}

// ---- Uploaded business bundles (`UpdateSynchFlag` of the synch service) ----

//! The bundle's item name tells which of its lists has been uploaded; any
//! other name marks nothing.
inline constexpr const char *kSynchBizPosOrders = "销售订单";
inline constexpr const char *kSynchBizPayments = "前台收款明细";
inline constexpr const char *kSynchBizInvoiceChanges = "前台反结帐记录";
inline constexpr const char *kSynchBizCardDeposits = "IC卡存款";
inline constexpr const char *kSynchBizCardConsumes = "IC卡消费";
inline constexpr const char *kSynchBizPointDetails = "积分明细";
inline constexpr const char *kSynchBizChangeWallet = "零钱包";

} // namespace services
