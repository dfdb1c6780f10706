// The back-office documents against golden texts written from their key tables: the member
// order counts, so the texts are compared whole. The binary runs at UTC+8, so the fixture date
// 2024-01-02 08:00 is the instant 1704153600000.
#include "FieldCheck.h"
#include "core/TDateTime.h"
#include "services/json/RowMakers.h"
#include "services/json/logistics/AdjustmentOrderJson.h"
#include "services/json/logistics/AssembleSplitJson.h"
#include "services/json/logistics/InnerOrderJson.h"
#include "services/json/logistics/LogisticsReadersJson.h"
#include "services/json/logistics/PriceAdjustmentJson.h"
#include "services/json/logistics/ProcessingInOrderJson.h"
#include "services/json/logistics/ReceiveOrderJson.h"
#include "services/json/logistics/TransferOrderJson.h"
#include "services/json/logistics/WholesaleOrderJson.h"
#include "support/RecordFields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace services::json {
namespace {

using testing::ExpectFields;
using testing::Parse;

core::TDateTime FixtureDate()
{
    // Read as local time. In a zone other than UTC+8 this call would yield a different instant,
    // and each golden text with a "time" member would stop matching.
    return core::StrToDateTime("2024-01-02 08:00:00");
}

//! The golden text with the document's class first, as the writer puts it with the hint.
std::string Hinted(const std::string &golden, const std::string &javaClass)
{
    // Cutting the first character removes the opening brace, which the new prefix brings back:
    // {"a":1} with class C becomes {"javaClass":"C","a":1}. The golden text must have at least one
    // member, as the comma is always added, and must not name its own class yet, or the key would
    // appear twice.
    return R"({"javaClass":")" + javaClass + "\"," + golden.substr(1);
}

// The name is stored exactly as given, so a test can pass blanks around it and see whether the
// writer trims them. The caller receives ownership and passes it on to the order's state setter.
std::unique_ptr<model::TState> State(int code, const char *name)
{
    auto state = std::make_unique<model::TState>();
    state->Code = code;
    state->Name = name;
    return state;
}

// Only the number varies, because it decides whether a document writes its user: 5 gives an
// "appUser" member, 0 gives none even though the name is filled in.
std::unique_ptr<model::TAppUser> User(int number)
{
    auto user = std::make_unique<model::TAppUser>();
    user->AppUserNum = number;
    user->AppUserName = "张三";
    return user;
}

// Written without the hint, so the document itself has no class, while the date, the state, the
// line list, the line and the user have theirs. Amounts are texts with two decimals, such as
// "12.50", but counts and numbers of records are plain integers. The storehouse is 0 in the test
// and has no member here.
constexpr const char *kAdjustment =
    R"({"adjustmentOrderFid":"AD-1","systemBookCode":"4020","branchNum":3,)"
    R"("adjustmentOrderDate":{"javaClass":"java.util.Date","time":1704153600000},)"
    R"("adjustmentOrderCause":"","adjustmentOrderOperator":"","adjustmentOrderDirection":"",)"
    R"("adjustmentOrderMemo":"","state":{"javaClass":"com.tarvik.module.origin.export.State",)"
    R"("stateCode":2,"stateName":"审核"},"adjustmentOrderCreator":"","adjustmentOrderAuditor":"",)"
    R"("adjustmentOrderDepartment":"","adjustmentOrderTransferFlag":false,)"
    R"("adjustmentOrderMoney":"12.50","adjustmentOrderSaleMoney":"0.00",)"
    R"("adjustmentOrderDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.base.export.dto.AdjustmentOrderDetailDTO",)"
    R"("adjustmentOrderFid":"AD-1","adjustmentOrderDetailNum":0,"itemNum":7,)"
    R"("adjustmentOrderDetailItemName":"苹果","adjustmentOrderDetailItemSpec":"",)"
    R"("adjustmentOrderDetailItemUnit":"","adjustmentOrderDetailQty":"2.00",)"
    R"("adjustmentOrderDetailPrice":"0.00","adjustmentOrderDetailSubtotal":"0.00",)"
    R"("adjustmentOrderDetailTaxRate":"0.00","adjustmentOrderDetailMemo":"",)"
    R"("adjustmentOrderDetailItemMatrixNum":0,"adjustmentOrderDetailLotNumber":"",)"
    R"("adjustmentOrderDetailItemAssistQty":"0.00","adjustmentOrderDetailItemAssistUnit":"",)"
    R"("adjustmentOrderDetailUseUnit":"","adjustmentOrderDetailUseQty":"0.00",)"
    R"("adjustmentOrderDetailUsePrice":"0.00","adjustmentOrderDetailUseRate":"0.00",)"
    R"("adjustmentOrderDetailItemCode":"","adjustmentOrderDetailInventoryQty":"0.00",)"
    R"("adjustmentOrderDetailSalePrice":"0.00"}]},)"
    R"("appUser":{"javaClass":"com.tarvik.module.base.export.dto.AppUserDTO","appUserNum":5,)"
    R"("systemBookCode":"","appUserCode":"","appUserName":"张三","appUserPhone":"",)"
    R"("appUserSystem":"POS系统","branchNum":0}})";

// The auditor and the audit time appear under keys spelt with a capital O in "Order", although the
// record's properties are spelt Requestorder. The line's cost of 3.14159 is cut to four decimals,
// "3.1416", and the flag that the test sets comes out as a JSON true, not as text.
constexpr const char *kRequest =
    R"({"requestOrderFid":"RQ-1","systemBookCode":"","branchNum":0,"outSystemBookCode":"",)"
    R"("outBranchNum":0,"requestOrderProposer":"",)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("requestOrderMemo":"","requestOrderTransferFlag":false,"requestOrderCreator":"",)"
    R"("requestOrderAuditor":"王","requestOrderUuid":"","requestOrderTotalMoney":"0.00",)"
    R"("requestOrderDepartment":"","requestOrderAuditTime":{"javaClass":"java.util.Date",)"
    R"("time":1704153600000},"requestOrderPreMoney":"0.00",)"
    R"("requestOrderDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.wholesale.export.dto.RequestOrderDetailDTO",)"
    R"("requestOrderFid":"","requestOrderDetailNum":0,"itemNum":7,"requestOrderDetailItemName":"",)"
    R"("requestOrderDetailQty":"0.00","requestOrderDetailInventoryQty":"0.00",)"
    R"("requestOrderDetailCenterQty":"0.00","requestOrderDetailCustOrderQty":"0.00",)"
    R"("requestOrderDetailItemMatrixNum":0,"requestOrderDetailCost":"3.1416",)"
    R"("requestOrderDetailSubtotal":"0.00","requestOrderDetailItemUnit":"",)"
    R"("requestOrderDetailMemo":"","requestOrderDetailOutQty":"0.00",)"
    R"("requestOrderDetailPurchaseQty":"0.00","requestOrderDetailOutReceivedQty":"0.00",)"
    R"("requestOrderDetailPurchaseReceivedQty":"0.00","requestOrderDetailIgnore":true,)"
    R"("requestOrderDetailUseUnit":"","requestOrderDetailUseQty":"0.00",)"
    R"("requestOrderDetailUsePrice":"0.00","requestOrderDetailUseRate":"0.00",)"
    R"("requestOrderDetailAssistUnit":"","requestOrderDetailAssistQty":"0.00",)"
    R"("requestOrderDetailItemCode":"","requestOrderDetailItemSpec":"",)"
    R"("requestOrderDetailSalePrice":"0.00","requestOrderDetailPeriod":"",)"
    R"("requestOrderDetailInMoney":"0.00","requestOrderDetailOutMoney":"0.00",)"
    R"("requestOrderDetailOutUseQty":"0.00","requestOrderDetailOutReceivedUseQty":"0.00"}]}})";

// The form without the hint. It still names a class, one made for saving, and lists the applied
// branches as the numbers 4 and 11. The line's item sits inside "posVariantNum" and not at the top
// level of the line; there is no grade and no parent item, as the line has none. The level and the
// line's memo keep their blanks.
constexpr const char *kPriceAdjustmentSaved =
    R"({"javaClass":"com.tarvik.module.basic.dto.PriceAdjustmentSaveAndEffectivePosDTO",)"
    R"("priceAdjustmentFid":"PA-1","systemBookCode":"","branchNum":0,)"
    R"("priceAdjustmentAppliedBranch":{"javaClass":"java.util.ArrayList","list":[4,11]},)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("priceAdjustmentCreator":"","priceAdjustmentAuditor":"","priceAdjustmentMemo":"",)"
    R"("priceAdjustmentUuid":"","priceAdjustmentTranferFlag":false,)"
    R"("priceAdjustmentEffectiveFlag":false,"priceAdjustmentPriceFlag":false,)"
    R"("priceAdjustmentPrice2Flag":false,"priceAdjustmentPrice3Flag":false,)"
    R"("priceAdjustmentPrice4Flag":false,"priceAdjustmentMinPriceFlag":false,)"
    R"("priceAdjustmentLevel":" L1 ","storehouseNum":0,"priceAdjustmentReturnType":0,)"
    R"("priceAdjustmentDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.basic.dto.PriceAdjustmentDetailSaveAndEffectivePosDTO",)"
    R"("priceAdjustmentFid":"PA-1","adjustmentDetailNum":0,"adjustmentDetailOriCostPrice":"0.00",)"
    R"("adjustmentDetailCostPrice":"0.00","adjustmentDetailOriRegularPrice":"0.00",)"
    R"("adjustmentDetailRegularPrice":"6.50","adjustmentDetailOriMinPrice":"0.00",)"
    R"("adjustmentDetailMinPrice":"0.00","adjustmentDetailOriLevel2Price":"0.00",)"
    R"("adjustmentDetailLevel2Price":"0.00","adjustmentDetailOriLevel3Price":"0.00",)"
    R"("adjustmentDetailLevel3Price":"0.00","adjustmentDetailOriLevel4Price":"0.00",)"
    R"("adjustmentDetailLevel4Price":"0.00","adjustmentDetailStockPrice":"0.00",)"
    R"("adjustmentDetailMemo":" m ",)"
    R"("posVariantNum":{"javaClass":"com.tarvik.module.commons.dto.PosVariantNum","itemNum":8},)"
    R"("adjustmentDetailStock":"0.00"}]}})";

// The form with the hint. Compared with the saved form, the document and its lines name other
// classes and the applied branches are one trimmed text, "4,11". The graded line adds
// "itemGradeNum" inside the variant and "parentItemNum" beside it. The remaining members are the
// same in both, so a new key normally has to be added to both texts, at the same place.
constexpr const char *kPriceAdjustmentShown =
    R"({"javaClass":"com.tarvik.module.base.export.dto.PriceAdjustmentDTO",)"
    R"("priceAdjustmentFid":"PA-1","systemBookCode":"","branchNum":0,)"
    R"("priceAdjustmentAppliedBranch":"4,11",)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("priceAdjustmentCreator":"","priceAdjustmentAuditor":"","priceAdjustmentMemo":"",)"
    R"("priceAdjustmentUuid":"","priceAdjustmentTranferFlag":false,)"
    R"("priceAdjustmentEffectiveFlag":false,"priceAdjustmentPriceFlag":false,)"
    R"("priceAdjustmentPrice2Flag":false,"priceAdjustmentPrice3Flag":false,)"
    R"("priceAdjustmentPrice4Flag":false,"priceAdjustmentMinPriceFlag":false,)"
    R"("priceAdjustmentLevel":" L1 ","storehouseNum":0,"priceAdjustmentReturnType":0,)"
    R"("priceAdjustmentDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.base.export.dto.PriceAdjustmentDetailDTO",)"
    R"("priceAdjustmentFid":"PA-1","adjustmentDetailNum":0,"adjustmentDetailOriCostPrice":"0.00",)"
    R"("adjustmentDetailCostPrice":"0.00","adjustmentDetailOriRegularPrice":"0.00",)"
    R"("adjustmentDetailRegularPrice":"6.50","adjustmentDetailOriMinPrice":"0.00",)"
    R"("adjustmentDetailMinPrice":"0.00","adjustmentDetailOriLevel2Price":"0.00",)"
    R"("adjustmentDetailLevel2Price":"0.00","adjustmentDetailOriLevel3Price":"0.00",)"
    R"("adjustmentDetailLevel3Price":"0.00","adjustmentDetailOriLevel4Price":"0.00",)"
    R"("adjustmentDetailLevel4Price":"0.00","adjustmentDetailStockPrice":"0.00",)"
    R"("adjustmentDetailMemo":" m ",)"
    R"("posVariantNum":{"javaClass":"com.tarvik.module.commons.dto.PosVariantNum","itemNum":9,)"
    R"("itemGradeNum":2},"parentItemNum":9,"adjustmentDetailStock":"0.00"}]}})";

// The document leaves out its own number and its storehouse when they are empty and 0, yet it
// writes "inStorehouseNum":0, and the line writes its "outOrderFid" even when empty. The omission
// thus belongs to single members and is not a general rule for empty values.
constexpr const char *kTransferOut =
    R"({"javaClass":"com.tarvik.module.wholesale.export.dto.TransferOutOrderDTO",)"
    R"("systemBookCode":"","branchNum":0,"outSystemBookCode":"","outBranchNum":0,)"
    R"("outOrderOperator":"","state":{"javaClass":"com.tarvik.module.origin.export.State",)"
    R"("stateCode":0,"stateName":""},"outOrderMemo":"","outOrderTransferFlag":false,)"
    R"("outOrderCreator":"","outOrderAuditor":"","outOrderUuid":"","outOrderTotalMoney":"0.00",)"
    R"("outOrderDiscountMoney":"0.00","outOrderDueMoney":"0.00","outOrderPaidMoney":"0.00",)"
    R"("outOrderRefInBillNo":"","outOrderDepartment":"","outOrderOnlineFlag":false,)"
    R"("outOrderPrintCount":0,"outOrderRepealFlag":false,"outOrderBillNo":"","outOrderInnerBill":"",)"
    R"("inStorehouseNum":0,"outOrderPicker":"p","outOrderAntiFlag":false,"createAuditInOrder":true,)"
    R"("outOrderDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.wholesale.export.dto.OutOrderDetailDTO",)"
    R"("outOrderFid":"","outOrderDetailNum":0,"itemNum":3,"outOrderDetailItemName":"",)"
    R"("outOrderDetailQty":"0.00","outOrderDetailAssistQty":"0.00",)"
    R"("outOrderDetailInventoryAssistQty":"0.00","outOrderDetailInventoryQty":"0.00",)"
    R"("outOrderDetailCustOrderQty":"0.00","outOrderDetailItemMatrixNum":0,)"
    R"("outOrderDetailCost":"0.00","outOrderDetailSubtotal":"0.00","outOrderDetailItemUnit":"",)"
    R"("outOrderDetailItemAssistUnit":"","outOrderDetailMemo":"","outOrderDetailPrice":"0.00",)"
    R"("outOrderDetailSaleSubtotal":"0.00","outOrderDetailTaxRate":"0.00",)"
    R"("outOrderDetailLotNumber":"","outOrderDetailUseUnit":"","outOrderDetailUseQty":"0.00",)"
    R"("outOrderDetailUsePrice":"0.00","outOrderDetailUseRate":"0.00","outOrderDetailItemCode":"",)"
    R"("outOrderDetailItemSpec":"","outOrderDetailPeriod":"","outOrderDetailSalePrice":"0.00",)"
    R"("outOrderDetailInQty":"0.00","outOrderDetailInAssistQty":"0.00",)"
    R"("outOrderDetailPresentUseUnit":"","outOrderDetailPresentUseQty":"0.00",)"
    R"("outOrderDetailPresentBasicQty":"0.00","outOrderDetailPresentAssistQty":"0.00",)"
    R"("outOrderDetailInPresentQty":"0.00","outOrderDetailTare":"0.00",)"
    R"("outOrderDetailOtherFee":"0.00"}]}})";

// Unlike the outgoing transfer, this document writes an empty number and a storehouse of 0. It has
// no line member at all, because the test never asks the record for its line array.
constexpr const char *kTransferIn =
    R"({"javaClass":"com.tarvik.module.transfer.export.dto.TransferInOrderDTO","inOrderFid":"",)"
    R"("systemBookCode":"","branchNum":0,"storehouseNum":0,"inSystemBookCode":"","inBranchNum":0,)"
    R"("outOrderFid":"","inOrderOperator":"","inOrderMemo":"","inOrderDepartment":"",)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("inOrderTransferFlag":false,"inOrderCreator":"","inOrderAuditor":"","inOrderUuid":"",)"
    R"("inOrderTotalMoney":"0.00","inOrderDiscountMoney":"0.00","inOrderDueMoney":"0.00",)"
    R"("inOrderPaidMoney":"0.00","inOrderPrintCount":0})";

// Amounts are JSON numbers here, so zero is printed as 0.0 and not as "0.00". The whole text is
// compared, so keys such as "assembleSplitCreateor" have to match letter for letter. The line
// shows no assist unit although the test fills one in.
constexpr const char *kAssembleSplit =
    R"({"javaClass":"com.tarvik.module.inventory.export.dto.AssembleSplitDTO","itemNum":0,)"
    R"("branchNum":0,"systemBookCode":"","assembleSplitType":"",)"
    R"("assembleSplitDate":{"javaClass":"java.util.Date","time":1704153600000},)"
    R"("assembleSplitAmount":0.0,"assembleSplitPrice":0.0,"assembleSplitMemo":"",)"
    R"("assembleSplitCreateor":"","assembleSplitAuditor":"",)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("assembleSplitTransferFlag":false,"assembleSplitLotNumber":"",)"
    R"("assembleSplitAssistAmount":0.0,"assembleSplitDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.inventory.export.dto.AssembleSplitDetailDTO",)"
    R"("assembleSplitFid":"","assembleSplitDetailNum":0,"itemNum":0,)"
    R"("assembleSplitDetailItemCode":"","assembleSplitDetailItemName":"面",)"
    R"("assembleSplitDetailItemUnit":"","assembleSplitDetailItemAmount":2.5,)"
    R"("assembleSplitDetailItemPrice":0.0,"assembleSplitDetailItemSubtotal":0.0,)"
    R"("assembleSplitDetailMemo":"","assembleSplitDetailItemMatrixNum":0,)"
    R"("assembleSplitDetailLotNumber":"","assembleSplitDetailItemAssistAmount":0.0,)"
    R"("assembleSplitDetailUseUnit":"","assembleSplitDetailUseQty":0.0,)"
    R"("assembleSplitDetailUsePrice":0.0,"assembleSplitDetailUseRate":0.0,)"
    R"("assembleSplitDetailItemSpec":""}]}})";

// The document's class and the line's class come from different packages, transfer and inventory,
// so one cannot be derived from the other. There is no "supplier", as the order has no supplier
// number, and no "receiveOrderFid" at the top, although the line writes its own empty one.
constexpr const char *kReceive =
    R"({"javaClass":"com.tarvik.module.transfer.export.dto.ReceiveOrderDTO","purchaseOrderFid":"",)"
    R"("systemBookCode":"","branchNum":0,"storehouseNum":0,"receiveOrderOperator":"",)"
    R"("receiveOrderDepartment":"","receiveOrderMemo":"",)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("receiveOrderTransferFlag":false,"receiveOrderCreator":"","receiveOrderAuditor":"",)"
    R"("receiveOrderTotalMoney":0.0,"receiveOrderDiscountMoney":0.0,"receiveOrderDueMoney":0.0,)"
    R"("receiveOrderPaidMoney":0.0,"receiveOrderUuid":"","settlementBranchNum":0,)"
    R"("receiveOrderPresentMoney":0.0,"receiveOrderPrintCount":0,)"
    R"("receiveOrderDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.inventory.export.dto.ReceiveOrderDetailDTO",)"
    R"("receiveOrderFid":"","receiveOrderDetailNum":0,"itemNum":5,"receiveOrderDetailItemName":"",)"
    R"("receiveOrderDetailItemSpec":"","receiveOrderDetailItemUnit":"","receiveOrderDetailQty":0.0,)"
    R"("receiveOrderDetailCost":0.0,"receiveOrderDetailPresentCount":0.0,)"
    R"("receiveOrderDetailSubtotal":0.0,"receiveOrderDetailPrice":0.0,)"
    R"("receiveOrderDetailSaleSubtotal":0.0,"receiveOrderDetailProducingArea":"",)"
    R"("receiveOrderDetailMemo":"","receiveOrderDetailItemMatrixNum":0,)"
    R"("receiveOrderDetailNoTaxCost":0.0,"receiveOrderDetailLotNumber":"",)"
    R"("receiveOrderDetailAssistQty":0.0,"receiveOrderDetailItemAssistUnit":"",)"
    R"("receiveOrderDetailPresentCountAssist":0.0,"receiveOrderDetailUseUnit":"",)"
    R"("receiveOrderDetailUseQty":0.0,"receiveOrderDetailUsePrice":0.0,)"
    R"("receiveOrderDetailUseRate":0.0,"receiveOrderDetailItemCode":"",)"
    R"("receiveOrderDetailPresentUnit":"","receiveOrderDetailPresentUseQty":0.0,)"
    R"("receiveOrderDetailPeriod":"","receiveOrderDetailLastPrice":0.0,)"
    R"("receiveOrderDetailPurchaseQty":0.0,"receiveOrderDetailInventoryQty":0.0,)"
    R"("receiveOrderDetailInventoryAssistQty":0.0}]}})";

// The supplier is written in full, with its class and its empty members, even though nothing was
// set on the order. A receive order in the same state has no "supplier" member. No line list
// appears, as the test never touches the lines.
constexpr const char *kReturn =
    R"({"javaClass":"com.tarvik.module.transfer.export.dto.ReturnOrderDTO","returnOrderFid":"",)"
    R"("receiveOrderFid":"","supplier":{"javaClass":"com.tarvik.module.base.export.dto.SupplierDTO",)"
    R"("supplierNum":0,"systemBookCode":"","supplierCode":"","supplierName":"","supplierPin":"",)"
    R"("supplierKind":"","supplierBank":"","supplierBankAccount":"","supplierTaxNo":"",)"
    R"("supplierPhone":"","supplierFax":"","supplierPostcode":"","supplierAddr":"",)"
    R"("supplierLinkman":"","supplierLinktel":"","supplierSite":"","supplierEmail":"",)"
    R"("supplierActived":false,"supplierMemo":"","supplierFlag":false,"supplierDelTag":false,)"
    R"("supplierSettlementType":"","supplierSettlePeriod":0,"supplierSettleDayOfMonth":0,)"
    R"("branchNum":0,"supplierMethod":"","supplierShared":false,"supplierPurchasePeriod":0,)"
    R"("supplierPurchasePeriodUnit":""},"systemBookCode":"","branchNum":0,"storehouseNum":0,)"
    R"("returnOrderOperator":"","returnOrderMemo":"",)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("returnOrderCreator":"","returnOrderAuditor":"","returnOrderDepartment":"",)"
    R"("returnOrderTransferFlag":false,"returnOrderTotalMoney":0.0,"returnOrderDiscountMoney":0.0,)"
    R"("returnOrderDueMoney":0.0,"returnOrderPaidMoney":0.0,"returnOrderUuid":"",)"
    R"("settlementBranchNum":0,"returnOrderPresentMoney":0.0,"returnOrderPrintCount":0})";

// A number made of blanks is kept as an empty "wholesaleOrderFid", while a blank client has no
// member. The line's class is from the inventory package and the document's from the wholesale
// one. The client name and the line's commission are filled in by the test and missing here on
// purpose.
constexpr const char *kWholesale =
    R"({"javaClass":"com.tarvik.module.wholesale.export.dto.WholesaleOrderDTO",)"
    R"("wholesaleOrderFid":"","systemBookCode":"","branchNum":0,"wholesaleBookFid":"",)"
    R"("storehouseNum":0,"wholesaleOrderSeller":"","wholesaleOrderDepartment":"",)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("wholesaleOrderCreator":"","wholesaleOrderAuditor":"","wholesaleOrderMemo":"",)"
    R"("wholesaleOrderCommission":0.0,"wholesaleOrderTotalMoney":0.0,)"
    R"("wholesaleOrderDiscountMoney":0.0,"wholesaleOrderDueMoney":0.0,"wholesaleOrderPaidMoney":0.0,)"
    R"("wholesaleOrderUuid":"","wholesaleOrderTransferFlag":false,"wholesaleOrderPayType":"",)"
    R"("wholesaleOrderPayMoney":0.0,"accountBankNum":0,"wholesaleOrderPayDiscount":0.0,)"
    R"("wholesaleOrderPrintCount":0,"regionNum":0,"wholesaleOrderRepealFlag":false,)"
    R"("wholesaleOrderBillNo":"","wholesaleOrderPicker":"","wholesaleOrderAntiFlag":false,)"
    R"("wholesaleOrderDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.inventory.export.dto.WholesaleOrderDetailDTO",)"
    R"("wholesaleOrderFid":"","orderDetailNum":0,"itemNum":0,"orderDetailItemCode":"",)"
    R"("orderDetailItemName":"","orderDetailItemSpec":"","orderDetailItemUnit":"",)"
    R"("orderDetailItemAssistUnit":"","orderDetailQty":2.5,"orderDetailAssistQty":0.0,)"
    R"("orderDetailPresentQty":0.0,"orderDetailAssistPresentQty":0.0,"orderDetailPrice":0.0,)"
    R"("orderDetailMoney":0.0,"orderDetailCost":0.0,"orderDetailItemMatrixNum":0,)"
    R"("orderDetailLotNumber":"","orderDetailMemo":"","orderDetailInventoryQty":0.0,)"
    R"("orderDetailAssistInventoryQty":0.0,"orderDetailUseUnit":"","orderDetailUseQty":0.0,)"
    R"("orderDetailUsePrice":0.0,"orderDetailUseRate":0.0,"orderDetailSalePrice":0.0,)"
    R"("orderDetailPeriod":"","orderDetailPresentUnit":"","orderDetailPresentUseQty":0.0,)"
    R"("orderDetailBookQty":0.0,"orderDetailStdPrice":0.0}]}})";

// The document's memo has lost its blanks, but the line's name and memo still have theirs. The
// document's blank number is left out, whereas the line's "innerOrderFid" is written empty.
constexpr const char *kInner =
    R"({"javaClass":"com.tarvik.module.transfer.export.dto.InnerOrderDTO","systemBookCode":"",)"
    R"("branchNum":0,"outSystemBookCode":"","outBranchNum":0,)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("innerOrderMemo":"急","innerOrderTransferFlag":false,"innerOrderCreator":"",)"
    R"("innerOrderAuditor":"","innerOrderType":"","innerOrderReason":"","storehouseNum":0,)"
    R"("innerOrderDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.transfer.export.dto.InnerOrderDetailDTO",)"
    R"("innerOrderFid":"","innerOrderDetailNum":0,"itemNum":0,"innerOrderDetailMatrixNum":0,)"
    R"("innerOrderDetailCode":"","innerOrderDetailName":"苹果  ","innerOrderDetailSpec":"",)"
    R"("innerOrderDetailUnit":"","innerOrderDetailUseUnit":"","innerOrderDetailAssistUnit":"",)"
    R"("innerOrderDetailApproveMemo":"","innerOrderDetailMemo":" 加急 ",)"
    R"("innerOrderDetailLotNumber":"","innerOrderDetailUseQty":0.0,"innerOrderDetailUsePrice":0.0,)"
    R"("innerOrderDetailAuditUseQty":0.0,"innerOrderDetailMoney":0.0,"innerOrderDetailUseRate":0.0,)"
    R"("innerOrderDetailQty":0.0,"innerOrderDetailAuditQty":0.0}]}})";

// Prices are JSON numbers, in contrast to the texts of the ordinary price adjustment, and the item
// number stands directly in the line, without a variant object. The parent item is written; the
// grade is not, because it is 0.
constexpr const char *kElementPriceAdjustment =
    R"({"javaClass":"com.tarvik.module.custom.export.dto.ElementPriceAdjustmentDTO",)"
    R"("elementPriceAdjustmentFid":"EP-1","systemBookCode":"","branchNum":0,)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("elementPriceAdjustmentCreator":"","elementPriceAdjustmentAuditor":"",)"
    R"("elementPriceAdjustmentMemo":"","elementPriceAdjustmentLevel":"","storehouseNum":0,)"
    R"("elementPriceAdjustmentDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.custom.export.dto.ElementPriceAdjustmentDetailDTO",)"
    R"("elementPriceAdjustmentFid":"","adjustmentDetailNum":0,"itemNum":8,)"
    R"("adjustmentDetailCenterPrice":0.0,"adjustmentDetailOriCostPrice":0.0,)"
    R"("adjustmentDetailCostPrice":0.0,"adjustmentDetailOriRegularPrice":0.0,)"
    R"("adjustmentDetailRegularPrice":0.0,"adjustmentDetailOriMinPrice":0.0,)"
    R"("adjustmentDetailMinPrice":0.0,"adjustmentDetailOriLevel2Price":0.0,)"
    R"("adjustmentDetailLevel2Price":0.0,"adjustmentDetailOriLevel3Price":0.0,)"
    R"("adjustmentDetailLevel3Price":0.0,"adjustmentDetailOriLevel4Price":0.0,)"
    R"("adjustmentDetailLevel4Price":0.0,"adjustmentDetailStockPrice":0.0,)"
    R"("adjustmentDetailMemo":" m ","parentItemNum":9,"adjustmentDetailStock":0.0}]}})";

// The fresh document writes no number of its own, but the line has an empty
// "processingInOrderFid". The quantity 1.5 at the end is the only value set by the test, which
// shows that a fraction in this member is kept.
constexpr const char *kProcessingIn =
    R"({"javaClass":"com.tarvik.module.processing.export.dto.ProcessingInOrderDTO",)"
    R"("systemBookCode":"","branchNum":0,"storehouseNum":0,"processingInOrderCreator":"",)"
    R"("processingInOrderAuditor":"","processingInOrderLastEditor":"",)"
    R"("processingInOrderOperator":"","processingInOrderMemo":"",)"
    R"("state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""},)"
    R"("processingInOrderDetails":{"javaClass":"java.util.ArrayList",)"
    R"("list":[{"javaClass":"com.tarvik.module.processing.export.dto.ProcessingInOrderDetailDTO",)"
    R"("processingInOrderFid":"","processingInOrderDetailNum":0,"itemNum":0,"systemBookCode":"",)"
    R"("processingInOrderDetailItemCode":"","processingInOrderDetailItemName":"",)"
    R"("processingInOrderDetailItemSpec":"","processingInOrderDetailUseUnit":"",)"
    R"("processingInOrderDetailItemUnit":"","processingInOrderDetailAssistUnit":"",)"
    R"("processingInOrderDetailMemo":"","processingInOrderDetailLotNumber":"",)"
    R"("processingInOrderDetailQty":0.0,"processingInOrderDetailAssistQty":0.0,)"
    R"("processingInOrderDetailRate":0.0,"processingInOrderDetailPrice":0.0,)"
    R"("processingInOrderDetailMoney":0.0,"processingInOrderDetailUseQty":1.5}]}})";

// Writes one filled order with and without the hint, reads the golden text back, and then covers
// the cases with nothing to write or to read. The hint may change nothing but the class at the
// front: the second comparison builds its text from the first one.
TEST(LogisticsJson, AStockAdjustmentCarriesItsClassesInStateLinesAndUserEvenWithoutTheHint)
{
    model::TAdjustmentOrder order;
    order.AdjustmentOrderFid = " AD-1 ";
    order.SystemBookCode = "4020";
    order.BranchNum = 3;
    order.StorehouseNum = 0;
    order.AdjustmentOrderDate = FixtureDate();
    // The blanks around the state's name, like those around the order number and the item name,
    // are there to be trimmed. The golden text has none, so these values also test the writer's
    // trimming.
    order.SetAdjustmentOrderState(State(2, " 审核 "));
    order.AdjustmentOrderMoney = 12.5;
    model::TAdjustmentOrderDetail *line = order.GetAdjustmentOrderDetailList()->Add();
    line->AdjustmentOrderFid = "AD-1";
    line->ItemNum = 7;
    line->AdjustmentOrderDetailItemName = " 苹果 ";
    line->AdjustmentOrderDetailQty = 2;
    order.SetAppUser(User(5));

    EXPECT_EQ(TAdjustmentOrderJson::ToJson(order, false).dump(), kAdjustment);
    EXPECT_EQ(TAdjustmentOrderJson::ToJson(order, true).dump(),
              Hinted(kAdjustment, "com.tarvik.module.base.export.dto.AdjustmentOrderDTO"));

    // The branch is written only; lines replace the empty array; the user is never read.
    auto back = TAdjustmentOrderJson::FromJsonText(kAdjustment);
    ASSERT_TRUE(back);
    // The order was written with branch 3 and the golden text holds 3; 0 is the record's own
    // default, which proves that the reader passes the member over.
    EXPECT_EQ(back->BranchNum, 0);
    EXPECT_EQ(back->AdjustmentOrderFid, "AD-1");
    EXPECT_EQ(back->AdjustmentOrderDate, FixtureDate());
    EXPECT_EQ(back->GetAdjustmentOrderState()->Code, 2);
    EXPECT_EQ(back->GetAdjustmentOrderState()->Name, "审核");
    ASSERT_EQ(back->GetAdjustmentOrderDetailList()->Count(), 1);
    EXPECT_EQ(back->GetAdjustmentOrderDetailList()->GetItems(0)->AdjustmentOrderDetailItemName,
              "苹果");
    // Peek tells whether the record holds a user at all. A getter is no proof of that: on a fresh
    // order, the state and line getters already return something usable.
    EXPECT_EQ(back->PeekAppUser(), nullptr);

    // No user, or one without a number: no "appUser".
    model::TAdjustmentOrder bare;
    // The hint is on in these checks, so the members are missing because the record has no value
    // for them and not because the caller asked for a plain document.
    EXPECT_FALSE(TAdjustmentOrderJson::ToJson(bare, true).contains("appUser"));
    bare.SetAppUser(User(0));
    EXPECT_FALSE(TAdjustmentOrderJson::ToJson(bare, true).contains("appUser"));
    // An order whose line list was never asked for writes no line member. Had the list been
    // created, even without lines, the record would be in a different state, so this must stay
    // free of calls to the line getter.
    EXPECT_FALSE(TAdjustmentOrderJson::ToJson(bare, true).contains("adjustmentOrderDetails"));

    // A document without "state" keeps code 0 and an empty name, and an empty line array.
    auto empty = TAdjustmentOrderJson::FromJsonText(R"({"adjustmentOrderFid":"X"})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetAdjustmentOrderState()->Code, 0);
    EXPECT_EQ(empty->GetAdjustmentOrderState()->Name, "");
    // Checked with Peek first, since the getter hands out a list even on a new order and would
    // hide whether the reader had created one.
    ASSERT_NE(empty->PeekAdjustmentOrderDetailList(), nullptr);
    EXPECT_EQ(empty->PeekAdjustmentOrderDetailList()->Count(), 0);
}

// A badly typed member must not make the reader give up the document. Each one falls back on its
// own: a state that is text gives code 0, lines in a bare array instead of an object with "list"
// give no lines, an object gives the amount 0 and "x" the number 0. The order number 7 is
// converted to the text "7", as a number does have a text form.
TEST(LogisticsJson, MembersOfTheWrongKindReadAsTheirFormsDefault)
{
    auto order = TAdjustmentOrderJson::FromJsonText(
        R"({"state":"审核","adjustmentOrderDetails":[{"itemNum":1}],"adjustmentOrderMoney":{},)"
        R"("adjustmentOrderDate":"2024-01-02","adjustmentOrderFid":7,"storehouseNum":"x"})");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->GetAdjustmentOrderState()->Code, 0);
    EXPECT_EQ(order->GetAdjustmentOrderDetailList()->Count(), 0);
    EXPECT_EQ(order->AdjustmentOrderMoney, 0);
    EXPECT_EQ(order->AdjustmentOrderFid, "7");
    EXPECT_EQ(order->StorehouseNum, 0);
    // Here the outer object is right and the inner "list" is an object instead of an array. The
    // result is an existing but empty line array, not a null pointer and not one line made from
    // the object.
    auto transfer =
        TTransferInOrderJson::FromJsonText(R"({"inOrderDetails":{"list":{"itemNum":1}}})");
    ASSERT_TRUE(transfer);
    ASSERT_NE(transfer->PeekInOrderDetailArray(), nullptr);
    EXPECT_EQ(transfer->PeekInOrderDetailArray()->Count(), 0);
    // Only the root is treated strictly: text that parses but is not an object gives a null
    // pointer, so a caller can tell it from a document with nothing in it.
    EXPECT_EQ(TProcessingInOrderJson::FromJsonText("[1]"), nullptr);
}

TEST(LogisticsJson, ARequisitionWritesItsMisspeltPropertiesUnderTheServersKeys)
{
    model::TRequestOrder order;
    // The blank after the number and the one before the auditor are missing from the golden text,
    // so both ends are shown to be trimmed.
    order.RequestOrderFid = "RQ-1 ";
    order.RequestorderAuditor = " 王";
    order.RequestorderAuditTime = FixtureDate();
    model::TRequestOrderDetail *line = order.GetRequestOrderDetailArray()->Add();
    line->ItemNum = 7;
    line->RequestOrderDetailIgnore = true;
    line->RequestOrderDetailCost = 3.14159;
    EXPECT_EQ(TRequestOrderJson::ToJson(order, false).dump(), kRequest);
    // The same golden text with a class in front: the hint must not alter the order of the members
    // or the classes of the state, the date and the lines.
    EXPECT_EQ(TRequestOrderJson::ToJson(order, true).dump(),
              Hinted(kRequest, "com.tarvik.module.wholesale.export.dto.RequestOrderDTO"));

    auto back = TRequestOrderJson::FromJsonText(kRequest);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RequestorderAuditor, "王");
    EXPECT_EQ(back->RequestorderAuditTime, FixtureDate());
    ASSERT_EQ(back->GetRequestOrderDetailArray()->Count(), 1);
    // The round trip is not exact. The writer sends four decimals, so 3.14159 comes back as
    // 3.1416, and code that compares a read cost with the stored one has to allow for that.
    EXPECT_DOUBLE_EQ(back->GetRequestOrderDetailArray()->GetItems(0)->RequestOrderDetailCost,
                     3.1416);
}

// For this document the hint does more than add a class: it selects one of two layouts. The same
// record is written in both, with its line changed in between, and the reader is then given a text
// that mixes members of its own.
TEST(LogisticsJson, APriceAdjustmentIsWrittenInTheFormTheHintChooses)
{
    model::TPriceAdjustment adjustment;
    adjustment.PriceAdjustmentFid = "PA-1";
    adjustment.PriceAdjustmentAppliedBranch = " 4,11 ";
    // The branches are given twice, as text above and as records here, because the two layouts
    // show them differently: the numbers 4 and 11 without the hint, the trimmed text with it. Both
    // have to name the same branches.
    for (int branch : {4, 11})
        adjustment.GetAppliedBranchArray()->Add()->AppliedBranchNum = branch;
    adjustment.PriceAdjustmentLevel = " L1 ";
    model::TPriceAdjustmentDetail *line = adjustment.GetPriceAdjustmentDetailArray()->Add();
    line->PriceAdjustmentFid = "PA-1";
    line->ItemNum = 8;
    line->AdjustmentDetailMemo = " m ";
    line->AdjustmentDetailRegularPrice = 6.5;
    // This flag and the maximum price below get values other than their defaults, so if either
    // were written, the comparison would fail. Neither has a key in the two golden texts.
    line->AdjustmentDetailState = true;
    line->AdjustmentDetailMaxPrice = 9;
    EXPECT_EQ(TPriceAdjustmentJson::ToJson(adjustment, false).dump(), kPriceAdjustmentSaved);
    // A graded line of a variant item carries the grade in its variant and its parent.
    line->ItemNum = 9;
    // With item 9, grade 2 and parent 9, the line is written with "posVariantNum" holding itemNum
    // 9 and itemGradeNum 2, followed by "parentItemNum":9. The golden text without the hint was
    // compared before these three values were changed, so the order of the two steps matters.
    line->ItemGradeNum = 2;
    line->ParentItemNum = 9;
    EXPECT_EQ(TPriceAdjustmentJson::ToJson(adjustment, true).dump(), kPriceAdjustmentShown);

    // The applied branches read back as text; the item and grade of a line from the top level.
    const std::string shown =
        std::string(R"({"priceAdjustmentAppliedBranch":"4,11",)")
        + R"("priceAdjustmentInvalidTime":{"javaClass":"java.util.Date","time":1704153600000},)"
        + R"("priceAdjustmentDetails":{"list":[{"itemNum":8,"itemGradeNum":2,)"
        + R"("posVariantNum":{"itemNum":99}}]}})";
    // The line holds two item numbers, 8 at its top level and 99 in its variant, to prove which
    // one is used: the result must be 8. The invalid time is also read here, although neither
    // written layout contains it.
    auto back = TPriceAdjustmentJson::FromJsonText(shown);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PriceAdjustmentAppliedBranch, "4,11");
    EXPECT_EQ(back->PriceAdjustmentInvalidTime, FixtureDate());
    EXPECT_EQ(back->GetPriceAdjustmentState()->Code, 0);
    EXPECT_EQ(back->GetPriceAdjustmentState()->Name, "");
    ASSERT_EQ(back->GetPriceAdjustmentDetailArray()->Count(), 1);
    EXPECT_EQ(back->GetPriceAdjustmentDetailArray()->GetItems(0)->ItemNum, 8);
    EXPECT_EQ(back->GetPriceAdjustmentDetailArray()->GetItems(0)->ItemGradeNum, 2);

    // A null entry is skipped but an empty object still counts as a record, so three entries give
    // two adjustments and positions in the result can differ from those in the JSON. The parsed
    // value is destroyed at the end of this statement, so the records must hold copies and no
    // pointers into it.
    auto list = TPriceAdjustmentJson::FromJsonList(
        Parse(R"({"list":[{"priceAdjustmentFid":"A"},null,{}]})").get());
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItems(0)->PriceAdjustmentFid, "A");
}

TEST(LogisticsJson, TransferDocumentsAlwaysCarryTheirClassAndTheirLinesTheirs)
{
    model::TTransferOutOrder out;
    // The empty number and the storehouse of 0 are set explicitly, since the golden text depends
    // on them: both members are left out for exactly these values.
    out.OutOrderFid = "";
    out.StorehouseNum = 0;
    out.OutOrderPicker = " p ";
    out.CreateAuditInOrder = true;
    // Set only to show that it is not written; the golden text has no member for it, and the list
    // of uncarried properties at the end of this source names it too.
    out.OutOrderSaleMoney = 8;
    out.GetOutOrderDetailArray()->Add()->ItemNum = 3;
    // Both settings of the hint are held against one and the same text, because this document
    // names its class in either case.
    EXPECT_EQ(TTransferOutOrderJson::ToJson(out, false).dump(), kTransferOut);
    EXPECT_EQ(TTransferOutOrderJson::ToJson(out, true).dump(), kTransferOut);
    // The class of a line depends on who writes it. The list writer adds it even without the hint,
    // but a single line written without the hint has none.
    const TJsonValue lines = TOutOrderDetailJson::ToJsonList(*out.GetOutOrderDetailArray(), false);
    EXPECT_EQ(lines.at("list").at(0).at("javaClass"),
              "com.tarvik.module.wholesale.export.dto.OutOrderDetailDTO");
    EXPECT_FALSE(TOutOrderDetailJson::ToJson(*out.GetOutOrderDetailArray()->GetItems(0), false)
                     .contains("javaClass"));

    // The picker and the audit request are written, never read.
    auto back = TTransferOutOrderJson::FromJsonText(kTransferOut);
    ASSERT_TRUE(back);
    // The golden text has picker "p" and an audit request of true. Empty and false are therefore
    // the defaults of the new record, and a document that is read and written again loses both
    // values.
    EXPECT_EQ(back->OutOrderPicker, "");
    EXPECT_FALSE(back->CreateAuditInOrder);
    EXPECT_EQ(back->GetOutOrderDetailArray()->Count(), 1);
    // The list reader builds whole documents under the same keys as the single one, here from an
    // entry with nothing but its number.
    auto several =
        TTransferOutOrderJson::FromJsonList(Parse(R"({"list":[{"outOrderFid":"O1"}]})").get());
    ASSERT_EQ(several->Count(), 1);
    EXPECT_EQ(several->GetItems(0)->OutOrderFid, "O1");

    model::TTransferInOrder in;
    // Has no row in the table, so setting it must leave the text as it is for a fresh record.
    in.CenterTransferInRefCost = true;
    EXPECT_EQ(TTransferInOrderJson::ToJson(in, false).dump(), kTransferIn);
    EXPECT_EQ(TTransferInOrderJson::ToJson(in, true).dump(), kTransferIn);
    // The quantity arrives as the text "2.50" and is stored as the number 2.5. The line also
    // carries an "outOrderFid", a property of the record that its table has no row for.
    auto lineList = TInOrderDetailJson::FromJsonList(
        Parse(R"({"list":[{"inOrderDetailQty":"2.50","outOrderFid":"O1"}]})").get());
    ASSERT_EQ(lineList->Count(), 1);
    ExpectFields(*lineList->GetItems(0), {{"InOrderDetailQty", "2.5"}});
}

TEST(LogisticsJson, AnAssembleSplitLeavesOutABlankNumberStorehouseZeroAndTheAssistUnit)
{
    model::TAssembleSplit order;
    // Two blanks count as no number: the value is judged after trimming, and the member is then
    // left out instead of being written empty.
    order.AssembleSplitFid = "  ";
    order.StorehouseNum = 0;
    order.AssembleSplitDate = FixtureDate();
    model::TAssembleSplitDetail *line = order.GetAssembleSplitDetailList()->Add();
    line->AssembleSplitDetailItemName = " 面 ";
    line->AssembleSplitDetailItemAmount = 2.5;
    // This unit is missing from the golden line although it has a value here. It exists in the
    // record only, so a split that is sent and read back comes home without it.
    line->AssembleSplitDetailAssistUnit = "箱";
    EXPECT_EQ(TAssembleSplitJson::ToJson(order, false).dump(), kAssembleSplit);
    EXPECT_EQ(TAssembleSplitJson::ToJson(order, true).dump(), kAssembleSplit);

    // The name was trimmed when it was written, so it comes back without the blanks that it had in
    // the record. The amount 2.5 travels as a JSON number and needs no rounding.
    auto back = TAssembleSplitJson::FromJsonText(kAssembleSplit);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AssembleSplitDate, FixtureDate());
    ASSERT_EQ(back->GetAssembleSplitDetailList()->Count(), 1);
    ExpectFields(*back->GetAssembleSplitDetailList()->GetItems(0),
                 {{"AssembleSplitDetailItemName", "面"}, {"AssembleSplitDetailItemAmount", "2.5"}});
}

// The two documents treat their supplier differently. A receive order leaves the member out at
// number 0 and otherwise sends a short reference of class and number. A return order always sends
// the full supplier object. Both readers take the number out of the nested object.
TEST(LogisticsJson, ReceiveAndReturnOrdersNameTheirSupplierEachInItsOwnWay)
{
    model::TReceiveOrder receive;
    receive.GetReceiveOrderDetailArray()->Add()->ItemNum = 5;
    // The tax amount has no key, so the value 3 must not show up in the golden text for either
    // setting of the hint.
    receive.ReceiveOrderTaxMoney = 3;
    EXPECT_EQ(TReceiveOrderJson::ToJson(receive, false).dump(), kReceive);
    EXPECT_EQ(TReceiveOrderJson::ToJson(receive, true).dump(), kReceive);
    receive.SupplierNum = 6;
    // Supplier 6 becomes an object with just its class and its number. None of the empty name,
    // address or bank members seen in the return order may appear here.
    EXPECT_EQ(TReceiveOrderJson::ToJson(receive, false).at("supplier").dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.SupplierDTO","supplierNum":6})");
    EXPECT_EQ(TReceiveOrderJson::FromJsonText(R"({"supplier":{"supplierNum":6}})")->SupplierNum, 6);
    // Without a "supplier" member the number is 0, the same value that makes the writer leave the
    // member out, so the absence survives a round trip.
    EXPECT_EQ(TReceiveOrderJson::FromJsonText(R"({"receiveOrderFid":"R1"})")->SupplierNum, 0);

    model::TReturnOrder ret;
    // Nothing has been set on this record, so the full supplier object in the golden text does not
    // depend on a supplier number.
    EXPECT_EQ(TReturnOrderJson::ToJson(ret, false).dump(), kReturn);
    EXPECT_EQ(TReturnOrderJson::ToJson(ret, true).dump(), kReturn);
    auto back =
        TReturnOrderJson::FromJsonText(R"({"supplier":{"supplierNum":4,"supplierName":"x"}})");
    ASSERT_TRUE(back);
    // Only the number is checked, as the order keeps a supplier number. The missing line member
    // gives an empty list.
    EXPECT_EQ(back->SupplierNum, 4);
    EXPECT_EQ(back->GetReturnOrderDetailList()->Count(), 0);

    // The purchase date and deadline are read, never written back.
    auto supplier = TSupplierJson::FromJsonText(
        R"({"supplierNum":4,"supplierLinktel":"138","supplierPurchaseDate":{"javaClass":"java.util.Date","time":1704153600000},"supplierPurchaseDeadline":3})");
    ASSERT_TRUE(supplier);
    // The key "supplierLinktel" fills the property SupplierLinkTel, which differs in case, so the
    // two spellings are tied together by the table alone. The expected date goes through
    // DateTimeToStr, which keeps the text format of dates out of this test.
    ExpectFields(*supplier,
                 {{"SupplierNum", "4"},
                  {"SupplierLinkTel", "138"},
                  {"SupplierPurchaseDate", core::DateTimeToStr(FixtureDate())},
                  {"SupplierPurchaseDeadline", "3"}});
    // The supplier written here has both values set, so their absence comes from the writer and
    // not from an empty record. The telephone number is checked as well, to show that the other
    // members are still written.
    const TJsonValue written = TSupplierJson::ToJson(*supplier, false);
    EXPECT_FALSE(written.contains("supplierPurchaseDate"));
    EXPECT_FALSE(written.contains("supplierPurchaseDeadline"));
    EXPECT_EQ(written.at("supplierLinktel"), "138");
}

// Blank values are handled per member: the order number is sent as an empty text, but the client
// disappears. Treating both alike would break the golden text in one place or the other.
TEST(LogisticsJson, AWholesaleOrderWritesABlankNumberAsEmptyAndLeavesOutABlankClient)
{
    model::TWholesaleOrder order;
    order.WholesaleOrderFid = "   ";
    order.ClientFid = " ";
    // The client's name has no key. It is set so that the comparison would show it if it were ever
    // written.
    order.ClientName = "客户";
    model::TWholesaleOrderDetail *line = order.GetWholesaleOrderDetailArray()->Add();
    line->OrderDetailQty = 2.5;
    line->OrderDetailCommission = 1;
    EXPECT_EQ(TWholesaleOrderJson::ToJson(order, false).dump(), kWholesale);
    EXPECT_EQ(TWholesaleOrderJson::ToJson(order, true).dump(), kWholesale);

    // The commission can be read but is not written, even with the hint. The quantity in the same
    // line has a key in both directions, so the difference lies in the commission's own row.
    auto back = TWholesaleOrderDetailJson::FromJsonText(
        R"({"orderDetailCommission":2.5,"orderDetailQty":1})");
    ASSERT_TRUE(back);
    ExpectFields(*back, {{"OrderDetailCommission", "2.5"}, {"OrderDetailQty", "1"}});
    EXPECT_FALSE(TWholesaleOrderDetailJson::ToJson(*back, true).contains("orderDetailCommission"));
    order.ClientFid = " C1 ";
    // Once the client has a value, the member appears with its blanks removed. Together with the
    // golden text above, this covers both outcomes of the blank check.
    EXPECT_EQ(TWholesaleOrderJson::ToJson(order, false).at("clientFid"), "C1");
}

// Checks single members instead of a golden text. The first half writes a document whose optional
// values are blank or were never set, the second half fills the same record and expects those
// members to appear.
TEST(LogisticsJson, AnOtherInoutCarriesItsClassOnlyWhenAskedAndItsPartnersOnlyWhenSet)
{
    model::TOtherInout doc;
    doc.OtherInoutBillNo = "  ";
    doc.SystemBookCode = " 4020 ";
    doc.OtherInoutMoney = 12.5;
    doc.ClientFid = "  ";
    const TJsonValue bare = TOtherInoutJson::ToJson(doc, false);
    EXPECT_FALSE(bare.contains("javaClass"));
    // Looks at the first member to check the order as well: with no class and no bill number, the
    // book code has to lead.
    EXPECT_EQ(bare.begin().key(), "systemBookCode");
    EXPECT_EQ(bare.at("systemBookCode"), "4020");
    // The bill number and the client are blank, the other three were never set. Each needs its own
    // condition in the writer, hence the loop that names the key at fault.
    for (const char *absent : {"otherInoutBillNo", "supplierNum", "innerBranchNum", "clientFid",
                               "otherInoutDate"})
        EXPECT_FALSE(bare.contains(absent)) << absent;
    EXPECT_EQ(TOtherInoutJson::ToJson(doc, true).at("javaClass"),
              "com.tarvik.module.wholesale.export.dto.OtherInoutDTO");

    doc.OtherInoutBillNo = " B0002 ";
    doc.SupplierNum = 3;
    doc.InnerBranchNum = 7;
    doc.ClientFid = " C9 ";
    const TJsonValue full = TOtherInoutJson::ToJson(doc, false);
    // With a value, the bill number moves in front of the book code. Its place in the table is
    // therefore the first one, and the earlier result was due to its omission.
    EXPECT_EQ(full.begin().key(), "otherInoutBillNo");
    EXPECT_EQ(full.at("otherInoutBillNo"), "B0002");
    EXPECT_EQ(full.at("supplierNum"), 3);
    EXPECT_EQ(full.at("innerBranchNum"), 7);
    EXPECT_EQ(full.at("clientFid"), "C9");

    auto back = TOtherInoutJson::FromJsonText(
        R"({"otherInoutBillNo":"B0002","otherInoutMoney":12.5,"otherInoutFlag":true,)"
        R"("state":{"stateCode":3,"stateName":"审核"},"otherInoutPayNo":"P1"})");
    ASSERT_TRUE(back);
    // Field values are compared as texts: a true flag reads as "True", and a nested record shows
    // only its type name, "TState". That says nothing about its content, so the state's code is
    // checked separately below.
    ExpectFields(*back, {{"OtherInoutBillNo", "B0002"}, {"OtherInoutMoney", "12.5"},
                         {"OtherInoutFlag", "True"}, {"OtherInoutPayNo", "P1"}, {"OtherInoutState", "TState"}});
    EXPECT_EQ(back->GetOtherInoutState()->Code, 3);
}

// Trimming is decided member by member. The document's memo is cleaned, but the lines have to go
// out with the blanks they were stored with, in the name as well as in the memo.
TEST(LogisticsJson, AnInnerOrderLineKeepsItsBlanksWhileTheDocumentTrimsItsOwn)
{
    model::TInnerOrder order;
    order.InnerOrderFid = " ";
    order.InnerOrderMemo = " 急 ";
    // This approval memo and the line's assist quantity further down have values but no keys. The
    // golden text would reveal either of them if it were written.
    order.InnerOrderApproveMemo = "同意";
    model::TInnerOrderDetail *line = order.GetInnerOrderDetails()->Add();
    line->InnerOrderDetailName = "苹果  ";
    line->InnerOrderDetailMemo = " 加急 ";
    line->InnerOrderDetailAssistQty = 3;
    EXPECT_EQ(TInnerOrderJson::ToJson(order, false).dump(), kInner);
    EXPECT_EQ(TInnerOrderJson::ToJson(order, true).dump(), kInner);

    model::TInnerOrder bare;
    // A user is present but has number 0. The member must be missing even with the hint on, and
    // the line list too, because it was never created.
    bare.SetAppUser(User(0));
    const TJsonValue written = TInnerOrderJson::ToJson(bare, true);
    EXPECT_FALSE(written.contains("innerOrderDetails"));
    EXPECT_FALSE(written.contains("appUser"));
    bare.SetAppUser(User(5));
    // The reverse case: with number 5 the user is written although the hint is off, so the number
    // alone decides.
    EXPECT_EQ(TInnerOrderJson::ToJson(bare, false).at("appUser").at("appUserNum"), 5);
}

// These tables are tried from the reading side only. Texts are stored with the blanks that the
// server sends, unlike in most of the documents above, where the writer trims them.
TEST(LogisticsJson, TheReadOnlyRecordsTakeWhatTheServerSends)
{
    // Three entries for three forms of the line member: one with lines, one without the member,
    // and one where it is null. All three must become records, since a missing or null line list
    // does not make an entry invalid.
    auto requests = TPricetagRequestJson::FromJsonList(Parse(R"({"list":[
        {"pricetagRequestFid":" P1 ","state":{"stateCode":1,"stateName":" 新 "},
         "pricetagRequestAmount":"2.5","pricetagRequestDetails":{"list":[
            {"pricetagRequestFid":" P1 ","itemGradeNum":8589934593,"pricetagDetailMemo":" m ","pricetagDetailCopies":2}]}},
        {"pricetagRequestFid":"P2"},
        {"pricetagRequestFid":"P3","pricetagRequestDetails":null}]})")
                                                           .get());
    ASSERT_EQ(requests->Count(), 3);
    model::TPricetagRequest &first = *requests->GetItems(0);
    EXPECT_EQ(first.PricetagRequestFid, " P1 ");
    EXPECT_EQ(first.GetPricetagRequestState()->Code, 1);
    EXPECT_EQ(first.GetPricetagRequestState()->Name, " 新 ");
    EXPECT_DOUBLE_EQ(first.PricetagRequestAmount, 2.5);
    ASSERT_EQ(first.GetPricetagRequestDetailArray()->Count(), 1);
    // The grade number 8589934593 is 2^33 + 1, too large for 32 bits. A reader that narrowed it
    // would keep only the lowest bit and yield 1, so this value guards the 64-bit path.
    ExpectFields(*first.GetPricetagRequestDetailArray()->GetItems(0),
                 {{"PricetagRequestFid", " P1 "},
                  {"ItemGradeNum", "8589934593"},
                  {"PricetagDetailMemo", " m "},
                  {"PricetagDetailCopies", "2"}});
    for (int i : {1, 2}) {
        // For a missing and a null member alike, the reader must have created the array. Peek
        // shows this without creating one itself, and the assertion comes first because the count
        // is then read through the pointer.
        ASSERT_NE(requests->GetItems(i)->PeekPricetagRequestDetailArray(), nullptr) << i;
        EXPECT_EQ(requests->GetItems(i)->PeekPricetagRequestDetailArray()->Count(), 0) << i;
    }

    // The name and the price are in the text but belong to the properties that this table leaves
    // out. They must do no harm to the two members that are read.
    auto summary = TRptItemSaleSummaryJson::FromJsonText(
        R"({"itemNum":8,"itemSaleMoney":6.5,"itemName":"x","itemPrice":3})");
    ASSERT_TRUE(summary);
    ExpectFields(*summary, {{"ItemNum", "8"}, {"ItemSaleMoney", "6.5"}});

    auto supplier = TStoreItemSupplierJson::FromJsonText(
        R"({"supplierNum":3,"storeItemSupplierPri":2,"storeItemRefItemCode":" A ","storeItemSupplierCost":"1.5"})");
    ASSERT_TRUE(supplier);
    // The key ends in "Pri" and the property in "PRI", so matching by the same spelling would miss
    // it. The cost comes as text and is still stored as a number, while the item code keeps its
    // blanks.
    ExpectFields(*supplier,
                 {{"SupplierNum", "3"},
                  {"StoreItemSupplierPRI", "2"},
                  {"StoreItemRefItemCode", " A "},
                  {"StoreItemSupplierCost", "1.5"}});

    auto matrix = TDistributionCentreMatrixJson::FromJsonList(
        Parse(R"({"list":[{"itemNum":4,"dcmRecommended":true,"dcmRequestMultiple":6}]})").get());
    ASSERT_EQ(matrix->Count(), 1);
    // A JSON true is shown as "True" when a field is turned into text, so the expected value is
    // spelt in the record's way and not in JSON's.
    ExpectFields(*matrix->GetItems(0),
                 {{"ItemNum", "4"}, {"DcmRecommended", "True"}, {"DcmRequestMultiple", "6"}});

    auto records =
        TBranchItemRecoredJson::FromJsonList(Parse(R"({"list":[{"branchItemRecoredNum":"L-1",
        "itemNum":5,"storehouseNum":2,"branchItemRecoredInDate":"2024-01-02","branchItemRecoredUseRate":"12",
        "branchItemRecoredUseUnit":"箱"}]})")
                                                 .get());
    ASSERT_EQ(records->Count(), 1);
    // The date arrives as plain text here, not as an object with a "time" member, and has to come
    // out in the same form.
    ExpectFields(*records->GetItems(0),
                 {{"BranchItemRecoredNum", "L-1"},
                  {"ItemNum", "5"},
                  {"StorehouseNum", "2"},
                  {"BranchItemRecoredInDate", "2024-01-02"},
                  {"BranchItemRecoredUseRate", "12"},
                  {"BranchItemRecoredUseUnit", "箱"}});
    // A null pointer, as for a missing member, yields an empty list and not a null result, so
    // callers can ask for the count straight away.
    EXPECT_EQ(TBranchItemRecoredJson::FromJsonList(nullptr)->Count(), 0);
}

TEST(LogisticsJson, AnElementPriceAdjustmentSendsItsLinesWithTheirClassAndNoUserWithoutNumber)
{
    model::TElementPriceAdjustment adjustment;
    adjustment.ElementPriceAdjustmentFid = "EP-1 ";
    // Has a value but no key in the golden text, like the line's state flag below. The blank after
    // the order number, by contrast, tests that this text is trimmed.
    adjustment.GroupDetailList = "1,2";
    adjustment.SetAppUser(User(0));
    model::TElementPriceAdjustmentDetail *line =
        adjustment.GetElementPriceAdjustmentDetailArray()->Add();
    line->ItemNum = 8;
    // Grade 0 means that the line has none, and the member is left out. The same line is given
    // grade 4 further down to show the other outcome.
    line->ItemGradeNum = 0;
    line->ParentItemNum = 9;
    line->AdjustmentDetailMemo = " m ";
    line->AdjustmentDetailState = true;
    // The lines have their class here even without the hint, and so does the document; the setting
    // makes no difference to this text.
    EXPECT_EQ(TElementPriceAdjustmentJson::ToJson(adjustment, false).dump(),
              kElementPriceAdjustment);
    EXPECT_EQ(TElementPriceAdjustmentJson::ToJson(adjustment, true).dump(),
              kElementPriceAdjustment);

    const TJsonValue plainLine = TElementPriceAdjustmentDetailJson::ToJson(*line, false);
    EXPECT_FALSE(plainLine.contains("javaClass"));
    // In contrast to the outgoing transfer, neither the single line nor the list writer adds a
    // class without the hint. The class in the golden text therefore depends on how the document
    // writes its lines, and a change to the list writer alone could go unnoticed there.
    const TJsonValue plainList = TElementPriceAdjustmentDetailJson::ToJsonList(
        *adjustment.GetElementPriceAdjustmentDetailArray(), false);
    EXPECT_FALSE(plainList.at("list").at(0).contains("javaClass"));
    line->ItemGradeNum = 4;
    // The hint is still off, so the grade depends on its value and not on the form that was asked
    // for.
    EXPECT_EQ(TElementPriceAdjustmentDetailJson::ToJson(*line, false).at("itemGradeNum"), 4);

    model::TElementPriceAdjustment bare;
    // No line array was ever created in this record, so the member is missing and not an empty
    // list.
    EXPECT_FALSE(
        TElementPriceAdjustmentJson::ToJson(bare, true).contains("elementPriceAdjustmentDetails"));
}

// Follows the fractional quantity through writing and reading first, then sends a fully filled
// document through text and back. The second part walks the fields of the record's class
// description, so a property added later is covered without a change here, and fails if its table
// has no row for it.
TEST(LogisticsJson, AProcessingInOrderComesBackWholeWithItsFractionalUseQuantity)
{
    model::TProcessingInOrder fresh;
    fresh.GetProcessingInOrderDetailArray()->Add()->ProcessingInOrderDetailUseQty = 1.5;
    EXPECT_EQ(TProcessingInOrderJson::ToJson(fresh, false).dump(), kProcessingIn);
    EXPECT_EQ(TProcessingInOrderJson::ToJson(fresh, true).dump(), kProcessingIn);

    auto line =
        TProcessingInOrderDetailJson::FromJsonText(R"({"processingInOrderDetailUseQty":1.5})");
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->ProcessingInOrderDetailUseQty, 1.5);
    // Compared as a JSON number: a writer that turned it into the text "1.50" or rounded it to 2
    // would fail.
    EXPECT_EQ(
        TProcessingInOrderDetailJson::ToJson(*line, false).at("processingInOrderDetailUseQty"),
        1.5);
    // The quantity may also arrive as text, in which case "2" has to read as the number 2.
    EXPECT_DOUBLE_EQ(
        TProcessingInOrderDetailJson::FromJsonText(R"({"processingInOrderDetailUseQty":"2"})")
            ->ProcessingInOrderDetailUseQty,
        2);

    // Every field of the document and its lines set, texts with blanks around them.
    model::TProcessingInOrder order;
    testsupport::FillEveryField(order, 1, 0);
    // Puts one blank on either side of every text field, so that a value x becomes " x ". It works
    // on the record it is given and does not enter nested records or arrays, which is why the
    // lines are padded one by one and the state brings its own blanks.
    auto pad = [](model::TROComplexType &record) {
        for (const model::TROFieldInfo &field : record.ClassInfo().Fields) {
            // The kind has to be tested before the cast. Access gives an untyped pointer to the
            // field, and only for this kind does it point to a std::string; writing through it for
            // a number would overwrite other memory.
            if (field.Kind == model::TFieldKind::String)
                *static_cast<std::string *>(field.Access(record)) =
                    " " + record.FieldText(field) + " ";
        }
    };
    pad(order);
    // Set after the filling, so that the state has a known code and name whatever the filling put
    // there.
    order.SetProcessingInOrderState(State(3, " 审核 "));
    for (int seed : {2, 3}) {
        model::TProcessingInOrderDetail *filled = order.GetProcessingInOrderDetailArray()->Add();
        // The lines get the seeds 2 and 3 and the document 1, so that the three records are not
        // all filled from the same start.
        testsupport::FillEveryField(*filled, seed, 0);
        pad(*filled);
    }
    // Goes through the dumped text and not straight from one JSON value to a record, so what is
    // tested is what would really be sent, including the text form of numbers and dates.
    auto back =
        TProcessingInOrderJson::FromJsonText(TProcessingInOrderJson::ToJson(order, false).dump());
    ASSERT_TRUE(back);
    // A line's book code is the one text written as stored.
    auto expectSame = [](model::TROComplexType &sent,
                         model::TROComplexType &read,
                         const char *asStored) {
        for (const model::TROFieldInfo &field : sent.ClassInfo().Fields) {
            // Nested records and arrays would show little more than their type as text. The state
            // and the lines are compared on their own below.
            if (field.Kind == model::TFieldKind::Record || field.Kind == model::TFieldKind::Array)
                continue;
            std::string expected = sent.FieldText(field);
            // A text such as " x " is expected back as "x", unless the field is the one named by
            // the caller; that one must return with its blanks. Numbers, dates and flags are
            // compared without any change.
            if (field.Kind == model::TFieldKind::String && std::string(field.Name) != asStored)
                expected = TrimText(expected);
            EXPECT_EQ(read.FieldText(field), expected) << field.Name;
        }
    };
    expectSame(order, *back, "");
    EXPECT_EQ(back->GetProcessingInOrderState()->Code, 3);
    EXPECT_EQ(back->GetProcessingInOrderState()->Name, "审核");
    ASSERT_EQ(back->GetProcessingInOrderDetailArray()->Count(), 2);
    // Lines are compared by position, so the order of the lines has to survive as well. The count
    // was asserted before, which keeps the index within both arrays.
    for (int i = 0; i < 2; ++i)
        expectSame(*order.GetProcessingInOrderDetailArray()->GetItems(i),
                   *back->GetProcessingInOrderDetailArray()->GetItems(i),
                   "SystemBookCode");
}

// ---- what the tables leave out ----

//! Problems of a "not carried" list: a property the record does not have, or one a row names.
std::vector<std::string> NotCarriedProblems(const TJsonConverterDef &def,
                                            const std::vector<std::string> &properties)
{
    std::vector<std::string> problems;
    for (const std::string &property : properties) {
        // The name is first looked up among the record's own properties. Without this, a misspelt
        // entry in the list would match no row and pass forever without guarding anything.
        bool exists = false;
        for (const model::TROFieldInfo &field : def.RecordClass->Fields)
            exists = exists || property == field.Name;
        if (!exists)
            problems.push_back(def.Name + ": " + def.RecordClass->Name + " has no property "
                               + property);
        // All rows are searched, without stopping at the first match, so a property carried under
        // two keys is reported twice, each time with the key concerned.
        for (const TJsonKeyRow &row : def.Rows) {
            if (row.Property == property)
                problems.push_back(def.Name + " \"" + row.Key + "\" carries " + property);
        }
    }
    // An empty result means that every listed property exists and no row names it.
    return problems;
}

// Records which properties are kept from the servers on purpose. Adding a row for one of them
// makes this test fail, so the change has to be made in both places. It complements the golden
// texts, which notice an uncarried property only if a test gives it a value.
TEST(LogisticsJson, NoTableCarriesWhatItLeavesOut)
{
    // The tables are held by address and not copied, which works because Table returns a reference
    // to a definition that outlives this list.
    const std::vector<std::pair<const TJsonConverterDef *, std::vector<std::string>>> lists = {
        {&TRequestOrderJson::Table(), {"RequestAutoGenerOutOrder", "RequestIngoreLastRequest"}},
        {&TPriceAdjustmentDetailJson::Table(),
         {"AppliedBranchArray",
          "PriceAdjustmentEffectiveDate",
          "AdjustmentDetailState",
          "AdjustmentDetailOriMaxPrice",
          "AdjustmentDetailMaxPrice"}},
        {&TOutOrderDetailJson::Table(),
         {"ItemCategoryCode",
          "RequestOrderDetailQty",
          "RequestDate",
          "LastSupplierName",
          "OutOrderDetailStdPrice",
          "OutOrderDetailPolicyNo",
          "ItemStorePlace"}},
        {&TTransferOutOrderJson::Table(),
         {"RelatingRequestOrder",
          "RequestOrderArray",
          "HasTransferIn",
          "ItemCategoryCodes",
          "CopyOutOrderFid",
          "RequestOrderFids",
          "OutOrderSaleMoney",
          "OutOrderUseQty"}},
        {&TInOrderDetailJson::Table(), {"OutOrderFid"}},
        {&TTransferInOrderJson::Table(), {"CenterTransferInRefCost"}},
        {&TAssembleSplitDetailJson::Table(), {"AssembleSplitDetailAssistUnit"}},
        {&TReceiveOrderJson::Table(),
         {"CenterPurchaseNotReceiveMore", "AutoChangeItemCostPrice", "ReceiveOrderTaxMoney"}},
        {&TReceiveOrderDetailJson::Table(),
         {"ReceiveOrderDetailSalePrice", "ReceiveOrderDetailTaxMoney"}},
        {&TSupplierJson::Table(), {"SupplierPurchaseLastDate"}},
        {&TWholesaleOrderJson::Table(), {"CopyWholesaleOrderFid", "ClientName"}},
        {&TWholesaleOrderDetailJson::Table(), {"ItemStorePlace"}},
        {&TInnerOrderJson::Table(),
         {"InnerOrderApprovor",
          "InnerOrderApproveTime",
          "InnerOrderDealor",
          "InnerOrderDealTime",
          "InnerOrderApproveMemo"}},
        {&TInnerOrderDetailJson::Table(),
         {"InnerOrderDetailAssistQty", "InnerOrderDetailStockNum", "InnerOrderDetailStockName"}},
        {&TRptItemSaleSummaryJson::Table(),
         {"ItemCode",
          "ItemName",
          "ItemSpace",
          "ItemUnit",
          "ItemPrice",
          "ItemSaleCost",
          "ItemPresentAmount",
          "ItemPresentMoney",
          "ItemPresentCost",
          "ItemReturnAmount",
          "ItemReturnMoney",
          "ItemReturnCost",
          "BranchNum",
          "ItemCategory",
          "TotalAmonut",
          "TotalMoney",
          "ItemPresentAssistAmount",
          "ItemReturnAssistAmount",
          "ItemRetailSaleMoney"}},
        {&TElementPriceAdjustmentJson::Table(), {"GroupDetailList"}},
        {&TElementPriceAdjustmentDetailJson::Table(), {"AdjustmentDetailState"}},
    };
    // Expects an empty list of problems instead of a plain yes or no, so a failure prints each
    // offending property together with its table.
    for (const auto &[def, properties] : lists)
        EXPECT_THAT(NotCarriedProblems(*def, properties), ::testing::IsEmpty()) << def->Name;
}

// Tests the two checks themselves with a table that is wrong on purpose, since a check that finds
// nothing would look the same as a correct table. One row misspells its property, the other
// carries one that should be left out.
TEST(LogisticsJson, TheChecksFindAMisspeltPropertyAndACarriedLeftOutOne)
{
    TJsonConverterDef bad =
        rows::MakeDef("TBadElementJson",
                      model::TElementPriceAdjustment::kClassInfo,
                      "",
                      {rows::Trimmed("elementPriceAdjustmentFid", "ElementPriceAdjustmentFID"),
                       rows::Trimmed("groupDetailList", "GroupDetailList")});
    // Property names are matched with their case: ElementPriceAdjustmentFID is not
    // ElementPriceAdjustmentFid. The second row is no problem at this point, because
    // GroupDetailList does exist, and ElementsAre allows no further message.
    EXPECT_THAT(CheckKeyTable(bad),
                ::testing::ElementsAre(
                    "TBadElementJson \"elementPriceAdjustmentFid\": TElementPriceAdjustment "
                    "has no property ElementPriceAdjustmentFID"));
    // The first name exists but has a row, the second has an s too many and exists nowhere. Each
    // gives one message, in the order of the names passed in.
    EXPECT_THAT(NotCarriedProblems(bad, {"GroupDetailList", "GroupDetailLists"}),
                ::testing::ElementsAre(
                    "TBadElementJson \"groupDetailList\" carries GroupDetailList",
                    "TBadElementJson: TElementPriceAdjustment has no property GroupDetailLists"));
}

} // namespace
} // namespace services::json
