// The order the till uploads to the payment platform's device service after a box-mode sale:
// the branch, the order's numbers and money, the box's terminal id and the item lines.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <optional>
#include <string>
#include <vector>

namespace services::json::paybox {

struct TIotOrderDetail : TBaseJsonObject
{
    std::string ItemName;
    std::string ItemBarcode;
    double ItemPrice = 0;
    double ItemQty = 0;

    TJsonValue ToJson() const;
};

struct TIotOrder : TBaseJsonObject
{
    int BranchNum = 0;
    std::string BranchName;
    std::string OrderNo;
    std::string AppId;
    //! "yyyy-mm-dd HH:nn:ss", written as it is.
    std::string OrderDate;
    std::string ShiftTableBizday;
    std::string DeviceBiztid;
    double OrderTotalMoney = 0;
    double OrderDiscountMoney = 0;
    double OrderPaymentMoney = 0;
    double OrderMgrDiscountMoney = 0;
    std::string PaymentBillNo;
    //! Not written when unset; an empty list writes an empty array.
    std::optional<std::vector<TIotOrderDetail>> Details;

    TJsonValue ToJson() const;
};

} // namespace services::json::paybox
