// The movements the till posts after a member's sale: a partner programme's point deduction
// (or its refund) and a coin-wallet movement. Written only.
#pragma once

#include "model/cards.h"
#include "model/memberdto.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! "branch_num" (only when not 0), then "customer_id", "operator", "pos_order_no",
//! "order_no", "shift_biz_day" (trimmed, each only when not empty) and "money" (always).
class TVqdPointRequestJson
{
public:
    static TJsonValue ToJson(const model::TVqdPointRequest &request);
};

//! "javaClass" (when asked), "branchNum", "shiftTableNum", "shiftTableBizday", "type",
//! "createdAt" (always, also 0), "memo", "operator", "machine", "billNum", "money",
//! "customerId", and "scene" only when it is not empty.
class TCoinWalletDetailJson
{
public:
    static TJsonValue ToJson(const model::TCoinWalletDetail &detail, bool withJavaClass);
};

//! A prize exchange for the retail POS server: "javaClass", "shiftTableBizday", "shiftTableNum"
//! (text), "itemNum", "itemGradeNum" (when not 0), "exchangeItemNum", "exchangeItemGradeNum"
//! (when not 0), "storehouseNum", "posExchangeNo", "paymentType", "paymentTransactionNo",
//! "refundRecordFid", "recordOperator", the amounts and the regular price as money texts
//! ("12.50"), and "cardUserNum" (when not 0); texts as they are.
class TPosExchangeRecordPosDTOJson
{
public:
    static TJsonValue ToJson(const model::TPosExchangeRecordPosDTO &record);
};

} // namespace services::json
