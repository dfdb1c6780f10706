#include "services/json/paybox/IotOrderJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json::paybox {

TJsonValue TIotOrderDetail::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["item_name"] = ItemName;
    object["item_barcode"] = TrimText(ItemBarcode);
    object["item_price"] = ItemPrice;
    object["item_qty"] = ItemQty;
    return object;
}

TJsonValue TIotOrder::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["branch_num"] = BranchNum;
    object["branch_name"] = BranchName;
    object["order_no"] = TrimText(OrderNo);
    if (const std::string app = TrimText(AppId); !app.empty())
        object["app_id"] = app;
    object["order_date"] = OrderDate;
    object["shift_table_bizday"] = ShiftTableBizday;
    object["device_biztid"] = TrimText(DeviceBiztid);
    object["order_total_money"] = OrderTotalMoney;
    object["order_discount_money"] = OrderDiscountMoney;
    object["order_payment_money"] = OrderPaymentMoney;
    object["order_mgr_discount_money"] = OrderMgrDiscountMoney;
    object["payment_bill_no"] = TrimText(PaymentBillNo);
    if (Details) {
        TJsonValue list = TJsonValue::array();
        for (const TIotOrderDetail &line : *Details)
            list.push_back(line.ToJson());
        object["details"] = std::move(list);
    }
    return object;
}

} // namespace services::json::paybox
