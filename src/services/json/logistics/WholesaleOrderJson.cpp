/*
 * Describes how wholesale orders, their lines and other cash in/out documents are turned into JSON
 * and back. Each Table function fills one definition with rows that pair a JSON key with a
 * property name, and the shared converter base works from that definition, so there is no
 * hand-written code per field. The order definition embeds the line definition, so a change to a
 * line row also changes what orders read and write. Definitions are built on first use and stay
 * constant afterwards, so they hold no data of any single document.
 */
#include "services/json/logistics/WholesaleOrderJson.h"

#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

// Keys and property names are plain strings, so the compiler does not check them against the model
// class; a rename in the model has to be repeated here by hand. The commission row is wrapped in
// ReadOnly, which lets a received value reach the property while the key stays out of what is
// sent. The array's class info is handed over beside the line's own because lines travel as a list
// inside an order.
const TJsonConverterDef &TWholesaleOrderDetailJson::Table()
{
    // The lambda allows settings to be changed after MakeDef and before the result becomes const.
    // A local static is initialised once, on the first call, and C++ makes other threads wait
    // until that is done. Later calls return the same object, so its address may be kept.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TWholesaleOrderDetailJson",
                    model::TWholesaleOrderDetail::kClassInfo,
                    model::TWholesaleOrderDetailArray::kClassInfo,
                    "com.tarvik.module.inventory.export.dto.WholesaleOrderDetailDTO",
                    DatesWhenSet({
                        Trimmed("wholesaleOrderFid", "WholesaleOrderFid"),
                        Int("orderDetailNum", "OrderDetailNum"),
                        Int("itemNum", "ItemNum"),
                        Trimmed("orderDetailItemCode", "OrderDetailItemCode"),
                        Trimmed("orderDetailItemName", "OrderDetailItemName"),
                        Trimmed("orderDetailItemSpec", "OrderDetailItemSpec"),
                        Trimmed("orderDetailItemUnit", "OrderDetailItemUnit"),
                        Trimmed("orderDetailItemAssistUnit", "OrderDetailItemAssistUnit"),
                        Number("orderDetailQty", "OrderDetailQty"),
                        Number("orderDetailAssistQty", "OrderDetailAssistQty"),
                        Number("orderDetailPresentQty", "OrderDetailPresentQty"),
                        Number("orderDetailAssistPresentQty", "OrderDetailAssistPresentQty"),
                        Number("orderDetailPrice", "OrderDetailPrice"),
                        Number("orderDetailMoney", "OrderDetailMoney"),
                        Number("orderDetailCost", "OrderDetailCost"),
                        Int("orderDetailItemMatrixNum", "OrderDetailItemMatrixNum"),
                        ReadOnly(Number("orderDetailCommission", "OrderDetailCommission")),
                        Date("orderDetailProductingDate", "OrderDetailProductingDate"),
                        Trimmed("orderDetailLotNumber", "OrderDetailLotNumber"),
                        Trimmed("orderDetailMemo", "OrderDetailMemo"),
                        Number("orderDetailInventoryQty", "OrderDetailInventoryQty"),
                        Number("orderDetailAssistInventoryQty", "OrderDetailAssistInventoryQty"),
                        Trimmed("orderDetailUseUnit", "OrderDetailUseUnit"),
                        Number("orderDetailUseQty", "OrderDetailUseQty"),
                        Number("orderDetailUsePrice", "OrderDetailUsePrice"),
                        Number("orderDetailUseRate", "OrderDetailUseRate"),
                        Number("orderDetailSalePrice", "OrderDetailSalePrice"),
                        Trimmed("orderDetailPeriod", "OrderDetailPeriod"),
                        Trimmed("orderDetailPresentUnit", "OrderDetailPresentUnit"),
                        Number("orderDetailPresentUseQty", "OrderDetailPresentUseQty"),
                        Number("orderDetailBookQty", "OrderDetailBookQty"),
                        Number("orderDetailStdPrice", "OrderDetailStdPrice"),
                    }));
        // With Always the line names its server class whatever the caller asks for.
        d.JavaClassMode = TJavaClassMode::Always;
        // Whether a line names its class does not depend on the caller's hint, given the mode
        // above, so the list has no need to hand the hint down.
        d.ListPassesHint = false;
        return d;
    }();
    return def;
}

// Two keys are conditional in different ways. The order's own fid is left out when it is empty,
// while the client is tested after trimming, so a client of three spaces is left out as well. The
// state key is shorter than its property, WholesaleOrderState, so a search for the property's
// spelling will not find it in the JSON.
const TJsonConverterDef &TWholesaleOrderJson::Table()
{
    // Building this definition calls the line's Table(), so the line definition is complete first
    // and, as statics are destroyed in reverse order, also outlives this one. The dependency must
    // stay one-way: a line table that asked for the order table in turn would re-enter an
    // initialisation still in progress, which is undefined in C++.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TWholesaleOrderJson",
            model::TWholesaleOrder::kClassInfo,
            "com.tarvik.module.wholesale.export.dto.WholesaleOrderDTO",
            DatesWhenSet({
                Trimmed("wholesaleOrderFid", "WholesaleOrderFid", TJsonWhen::NotEmpty),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Trimmed("clientFid", "ClientFid", TJsonWhen::TrimmedNotEmpty),
                Trimmed("wholesaleBookFid", "WholesaleBookFid"),
                Int("storehouseNum", "StorehouseNum"),
                Date("wholesaleOrderDate", "WholesaleOrderDate"),
                Date("wholesaleOrderPaymentDate", "WholesaleOrderPaymentDate"),
                Trimmed("wholesaleOrderSeller", "WholesaleOrderSeller"),
                Trimmed("wholesaleOrderDepartment", "WholesaleOrderDepartment"),
                DocumentState("state", "WholesaleOrderState"),
                Date("wholesaleOrderCreateTime", "WholesaleOrderCreateTime"),
                Trimmed("wholesaleOrderCreator", "WholesaleOrderCreator"),
                Date("wholesaleOrderAuditTime", "WholesaleOrderAuditTime"),
                Trimmed("wholesaleOrderAuditor", "WholesaleOrderAuditor"),
                Trimmed("wholesaleOrderMemo", "WholesaleOrderMemo"),
                Number("wholesaleOrderCommission", "WholesaleOrderCommission"),
                Number("wholesaleOrderTotalMoney", "WholesaleOrderTotalMoney"),
                Number("wholesaleOrderDiscountMoney", "WholesaleOrderDiscountMoney"),
                Number("wholesaleOrderDueMoney", "WholesaleOrderDueMoney"),
                Number("wholesaleOrderPaidMoney", "WholesaleOrderPaidMoney"),
                Date("wholesaleOrderLastestPaymentDate", "WholesaleOrderLastestPaymentDate"),
                Trimmed("wholesaleOrderUuid", "WholesaleOrderUuid"),
                Bool("wholesaleOrderTransferFlag", "WholesaleOrderTransferFlag"),
                Date("wholesaleOrderSendTime", "WholesaleOrderSendTime"),
                Date("wholesaleOrderPickingTime", "WholesaleOrderPickingTime"),
                Trimmed("wholesaleOrderPayType", "WholesaleOrderPayType"),
                Number("wholesaleOrderPayMoney", "WholesaleOrderPayMoney"),
                Int("accountBankNum", "AccountBankNum"),
                Number("wholesaleOrderPayDiscount", "WholesaleOrderPayDiscount"),
                Int("wholesaleOrderPrintCount", "WholesaleOrderPrintCount"),
                Int("regionNum", "RegionNum"),
                Bool("wholesaleOrderRepealFlag", "WholesaleOrderRepealFlag"),
                Trimmed("wholesaleOrderBillNo", "WholesaleOrderBillNo"),
                Trimmed("wholesaleOrderPicker", "WholesaleOrderPicker"),
                Bool("wholesaleOrderAntiFlag", "WholesaleOrderAntiFlag"),
                List("wholesaleOrderDetails",
                     "WholesaleOrderDetailArray",
                     TWholesaleOrderDetailJson::Table()),
                BriefAppUser<model::TWholesaleOrder>(),
            }));
        // This is set apart from the line's own mode. Both are Always, and changing just one would
        // make the order and its lines differ in when they name their class.
        d.JavaClassMode = TJavaClassMode::Always;
        // One definition serves all orders, so the hook is given a pointer to the getter and not
        // an array; the lines can then be fetched from whichever order has just been read.
        d.AfterRead = KeepLines(&model::TWholesaleOrder::GetWholesaleOrderDetailArray);
        return d;
    }();
    return def;
}

// The three partner keys are tested separately. With supplier 0, inner branch 12 and a blank
// client, only innerBranchNum goes out of the three. A partner number of 0 therefore means "not
// set" and cannot be sent as a value.
const TJsonConverterDef &TOtherInoutJson::Table()
{
    static const TJsonConverterDef def = [] {
        // DatesWhenSet takes the whole row list, so a date row added later has to go inside its
        // braces to be handled like the others.
        TJsonConverterDef d = MakeDef(
            "TOtherInoutJson",
            model::TOtherInout::kClassInfo,
            "com.tarvik.module.wholesale.export.dto.OtherInoutDTO",
            DatesWhenSet({
                Trimmed("otherInoutBillNo", "OtherInoutBillNo", TJsonWhen::TrimmedNotEmpty),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Bool("otherInoutFlag", "OtherInoutFlag"),
                Trimmed("otherInoutKind", "OtherInoutKind"),
                Trimmed("otherInoutDepartment", "OtherInoutDepartment"),
                Date("otherInoutDate", "OtherInoutDate"),
                Trimmed("otherInoutPaymentType", "OtherInoutPaymentType"),
                Number("otherInoutMoney", "OtherInoutMoney"),
                Trimmed("otherInoutOperator", "OtherInoutOperator"),
                Trimmed("otherInoutRefBill", "OtherInoutRefBill"),
                Trimmed("otherInoutCreator", "OtherInoutCreator"),
                Date("otherInoutCreateTime", "OtherInoutCreateTime"),
                Trimmed("otherInoutAuditMan", "OtherInoutAuditMan"),
                Date("otherInoutAuditTime", "OtherInoutAuditTime"),
                DocumentState("state", "OtherInoutState"),
                Trimmed("otherInoutMemo", "OtherInoutMemo"),
                Int("accountBankNum", "AccountBankNum"),
                Bool("otherInoutSyncFlag", "OtherInoutSyncFlag"),
                Int("otherInoutShiftTableNum", "OtherInoutShiftTableNum"),
                Trimmed("otherInoutBizday", "OtherInoutBizday"),
                Trimmed("otherInoutMachine", "OtherInoutMachine"),
                Trimmed("otherInoutPayNo", "OtherInoutPayNo"),
                Int("supplierNum", "SupplierNum", TJsonWhen::NotZero),
                Int("innerBranchNum", "InnerBranchNum", TJsonWhen::NotZero),
                Trimmed("clientFid", "ClientFid", TJsonWhen::TrimmedNotEmpty),
                Number("otherInoutDueMoney", "OtherInoutDueMoney"),
                Number("otherInoutDiscountMoney", "OtherInoutDiscountMoney"),
                Number("otherInoutPaidMoney", "OtherInoutPaidMoney"),
                Date("otherInoutLastPaymentDate", "OtherInoutLastPaymentDate"),
            }));
        // The class name goes out only on request here, so a caller whose receiver needs it has to
        // ask.
        d.JavaClassMode = TJavaClassMode::WhenAsked;
        return d;
    }();
    return def;
}

} // namespace services::json
