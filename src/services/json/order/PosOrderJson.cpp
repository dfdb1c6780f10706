#include "services/json/order/PosOrderJson.h"

#include "core/Logging.h"
#include "model/StateOps.h"
#include "services/json/FormRows.h"
#include "services/json/OrderCodes.h"
#include "services/json/RowMakers.h"
#include "services/json/TextLimits.h"
#include "services/json/order/PosOrderDetailJson.h"
#include "services/json/order/SalePartsJson.h"

#include <cmath>
#include <set>

namespace services::json {

using namespace rows;
using model::TPayment;
using model::TPosOrder;
using model::TPosOrderDetail;

namespace {

// The forms of the order's key table.
constexpr unsigned kOrderPlain = 1;     // ToJson
constexpr unsigned kOrderUpload = 2;    // ToUploadJson
constexpr unsigned kOrderRead = 4;      // FromJson
constexpr unsigned kOrderResult = 8;    // FromResult, beyond FromJson
constexpr unsigned kOrderSnapshot = 16; // FromSnapshotText, beyond FromJson
constexpr unsigned kOrderBoth = kOrderPlain | kOrderUpload;
constexpr unsigned kOrderAll = kOrderPlain | kOrderUpload | kOrderRead;

constexpr std::size_t kOpenIdChars = 32;

int StateCode(const TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state ? state->Code : 0;
}

// A row the upload writer fills from its arguments after the table is written; the table
// only gives it its place.
TJsonKeyRow Placeholder(const char *key)
{
    return Computed(key, [key](const TROComplexType &, TJsonValue &object, bool) {
        object[key] = nullptr;
    });
}

TJsonKeyRow Constant(const char *key, TJsonValue value)
{
    return Computed(key, [key, value](const TROComplexType &, TJsonValue &object, bool) {
        object[key] = value;
    });
}

// An integer number of the plain form: 1 when below 1.
TJsonKeyRow AtLeastOne(const char *key, std::int32_t TPosOrder::*field)
{
    return Computed(
        key,
        [key, field](const TROComplexType &record, TJsonValue &object, bool) {
            const std::int32_t value = As<TPosOrder>(record).*field;
            object[key] = value < 1 ? 1 : value;
        },
        [key, field](const TJsonValue &object, TROComplexType &record) {
            As<TPosOrder>(record).*field = ReadInt(Member(&object, key));
        });
}

// The same number as the upload form's text.
TJsonKeyRow AsText(const char *key, std::int32_t TPosOrder::*field, std::string (*toText)(int))
{
    return Computed(key, [key, field, toText](const TROComplexType &record, TJsonValue &object, bool) {
        object[key] = toText(As<TPosOrder>(record).*field);
    });
}

// Server orders carry the number as its text; an integer member gives 1.
TJsonKeyRow FromText(const char *key, std::int32_t TPosOrder::*field, int (*fromText)(std::string_view))
{
    return Computed(key, {}, [key, field, fromText](const TJsonValue &object, TROComplexType &record) {
        As<TPosOrder>(record).*field = fromText(ReadText(Member(&object, key)));
    });
}

TJsonKeyRow StateNameRow()
{
    return Computed("orderStateName", [](const TROComplexType &record, TJsonValue &object, bool) {
        const model::TState *state = As<TPosOrder>(record).PeekOrderState();
        object["orderStateName"] = state ? TrimText(state->Name) : std::string();
    });
}

void AppendCouponLines(const TJsonValue &object, TROComplexType &record)
{
    const TJsonValue *coupons = Member(&object, "posCouponDetails");
    if (IsNil(coupons))
        return;
    auto &order = As<TPosOrder>(record);
    model::TPosOrderDetailArray *lines = order.GetPosOrderDetailArray();
    const TJsonValue *items = ListItems(coupons);
    if (items == nullptr)
        return;
    for (const TJsonValue &item : *items) {
        const int number = lines->Count() + 1;
        auto line = TPosOrderDetailJson::FromCouponJson(&item, number);
        if (!line)
            continue;
        line->OrderNo = order.OrderNo;
        line->OrderDetailNum = number;
        lines->Add(std::move(line));
    }
}

const std::vector<TFormRow> &OrderRows()
{
    static const std::vector<TFormRow> rows = {
        {kOrderAll, Trimmed("orderNo", "OrderNo")},
        {kOrderAll, Trimmed("layawayOrderNo", "LayawayOrderNo", TJsonWhen::TrimmedNotEmpty)},
        {kOrderAll, Trimmed("clientFid", "ClientFid", TJsonWhen::TrimmedNotEmpty)},
        {kOrderAll, Int("storehouseNum", "StorehouseNum")},
        {kOrderAll, Trimmed("systemBookCode", "SystemBookCode")},
        {kOrderAll, Int("branchNum", "BranchNum")},
        {kOrderAll, Int("shiftTableNum", "ShiftTableNum")},
        {kOrderAll, Trimmed("shiftTableBizday", "ShiftTableBizDay")},
        {kOrderAll, Date("orderDate", "OrderDate", TJsonWhen::NotZero)},
        {kOrderAll, Trimmed("orderSoldBy", "OrderSoldBy")},
        {kOrderAll, Int("employeeNum", "EmployeeNum", TJsonWhen::AboveZero)},
        {kOrderAll, Trimmed("orderOperator", "OrderOperator")},
        {kOrderAll, Date("orderOperateTime", "OrderOperateTime")},
        {kOrderAll, Bool("orderFlag", "OrderFlag")},
        {kOrderAll, Trimmed("orderPrintedNum", "OrderPrintedNum")},
        {kOrderUpload, Placeholder("orderInternalCouponFlag")},
        {kOrderUpload, Placeholder("orderExternalCouponFlag")},
        {kOrderAll, Trimmed("orderCardUser", "OrderCardUser")},
        {kOrderUpload, Constant("orderMachineType", "BRAMBLE")},
        {kOrderAll, Int("orderCardUserNum", "OrderCardUserNum")},
        {kOrderAll, Int("orderCardType", "OrderCardType")},
        {kOrderAll, Trimmed("orderCardTypeDesc", "OrderCardTypeDesc")},
        {kOrderAll, Money("orderDiscountMoney", "OrderDiscountMoney")},
        {kOrderAll, Money("orderCommission", "OrderCommission")},
        {kOrderAll, Money("orderTotalMoney", "OrderTotalMoney")},
        {kOrderAll, Money("orderPaymentMoney", "OrderPaymentMoney")},
        {kOrderAll, Money("orderRound", "OrderRound")},
        {kOrderAll, Money("orderBalance", "OrderBalance")},
        {kOrderAll, Money("orderTotalInvoice", "OrderTotalInvoice")},
        {kOrderAll, Money("orderChange", "OrderChange")},
        {kOrderBoth | kOrderSnapshot,
         Money("totalExchangeCardSaleShareDiscount", "TotalExchangeCardSaleShareDiscount")},
        {kOrderUpload, Constant("orderPostFee", DoubleText(0))},
        {kOrderAll, Date("orderTime", "OrderTime")},
        {kOrderAll, Trimmed("orderMachine", "OrderMachine")},
        {kOrderUpload, Placeholder("anti")},
        {kOrderUpload, Placeholder("returnOrder")},
        {kOrderUpload, Placeholder("branchName")},
        {kOrderAll, Trimmed("orderChangeAuditor", "OrderChangeAuditor")},
        {kOrderAll, Date("orderChangeTime", "OrderChangeTime", TJsonWhen::NotZero)},
        {kOrderAll, Trimmed("orderPayee", "OrderPayee")},
        {kOrderBoth,
         Computed("orderStateCode",
                  [](const TROComplexType &record, TJsonValue &object, bool) {
                      object["orderStateCode"] = StateCode(As<TPosOrder>(record));
                  })},
        {kOrderRead, ReadOnly(StatePair("order", "OrderState"))},
        {kOrderUpload, StateNameRow()},
        {kOrderUpload,
         Computed("orderState",
                  [](const TROComplexType &record, TJsonValue &object, bool) {
                      const model::TState *state = As<TPosOrder>(record).PeekOrderState();
                      object["orderState"] = PosOrderStateToText(state ? *state
                                                                       : *model::MakeState(0, {}));
                  })},
        {kOrderResult,
         Computed("orderState",
                  {},
                  [](const TJsonValue &object, TROComplexType &record) {
                      const std::string text = ReadText(Member(&object, "orderState"));
                      if (!text.empty())
                          As<TPosOrder>(record).SetOrderState(TextToPosOrderState(text));
                  })},
        {kOrderPlain | kOrderSnapshot,
         AtLeastOne("orderSaleChannel", &TPosOrder::OrderSaleChannel)},
        {kOrderUpload,
         AsText("orderSaleChannel", &TPosOrder::OrderSaleChannel, OrderSaleChannelToText)},
        {kOrderResult,
         FromText("orderSaleChannel", &TPosOrder::OrderSaleChannel, TextToOrderSaleChannel)},
        {kOrderPlain | kOrderRead, AtLeastOne("orderSaleType", &TPosOrder::OrderSaleType)},
        {kOrderUpload, AsText("orderSaleType", &TPosOrder::OrderSaleType, OrderSaleTypeToText)},
        {kOrderResult,
         Computed("orderSaleType",
                  {},
                  [](const TJsonValue &object, TROComplexType &record) {
                      auto &order = As<TPosOrder>(record);
                      const std::string text = ReadText(Member(&object, "orderSaleType"));
                      if (order.OrderSaleType == 0 && !text.empty())
                          order.OrderSaleType = TextToOrderSaleType(text);
                  })},
        {kOrderPlain | kOrderSnapshot,
         AtLeastOne("orderTransactionType", &TPosOrder::OrderTransactionType)},
        {kOrderUpload,
         AsText("orderTransactionType", &TPosOrder::OrderTransactionType, OrderTransactionTypeToText)},
        {kOrderResult,
         FromText("orderTransactionType",
                  &TPosOrder::OrderTransactionType,
                  TextToOrderTransactionType)},
        {kOrderPlain, StateNameRow()},
        {kOrderAll, Trimmed("orderMemo", "OrderMemo")},
        {kOrderAll, Trimmed("orderRefBillno", "OrderRefBillNo")},
        {kOrderAll, Money("orderPoint", "OrderPoint")},
        {kOrderAll, Money("orderGrossProfit", "OrderGrossProfit")},
        {kOrderAll, Money("orderMgrDiscountMoney", "OrderMgrDiscountMoney")},
        {kOrderAll, Money("orderCouponTotalMoney", "OrderCouponTotalMoney")},
        {kOrderAll, Money("orderCouponPaymentMoney", "OrderCouponPaymentMoney")},
        {kOrderAll, Bool("orderSynchFlag", "OrderSynchFlag")},
        {kOrderAll, Trimmed("orderSource", "OrderSource")},
        {kOrderAll, Trimmed("orderUserGroup", "OrderUserGroup")},
        {kOrderAll, Trimmed("orderCardPhone", "OrderCardPhone")},
        {kOrderAll, Money("orderPromotionDiscountMoney", "OrderPromotionDiscountMoney")},
        {kOrderAll, Trimmed("orderExternalNo", "OrderExternalNo")},
        {kOrderAll, Int("orderDetailItemCount", "OrderDetailItemCount")},
        {kOrderAll, Trimmed("orderTimeChar", "OrderTimeChar")},
        {kOrderAll, Bool("orderStockFlag", "OrderStockFlag")},
        {kOrderAll, Money("orderCardChange", "OrderCardChange")},
        {kOrderAll, Money("orderTaxMoney", "OrderTaxMoney")},
        {kOrderAll, Money("orderOnlineDiscount", "OrderOnlineDiscount")},
        {kOrderAll, Text("orderPayNo", "OrderPayNo")},
        {kOrderBoth | kOrderSnapshot, Int("orderStep", "OrderStep")},
        {kOrderAll, Money("defaultPointMultiple", "DefaultPointMultiple")},
        {kOrderPlain | kOrderSnapshot, Bool("ignoreShareDiscount", "IgnoreShareDiscount")},
        {kOrderUpload, Constant("ignoreShareDiscount", true)},
        {kOrderAll, Money("orderMemberDiscount", "OrderMemberDiscount")},
        {kOrderAll, Money("orderClientDiscount", "OrderClientDiscount")},
        {kOrderAll, Money("discountCodeDiscount", "DiscountCodeDiscount")},
        {kOrderAll, Money("orderPresentDiscount", "OrderPresentDiscount")},
        {kOrderAll, Money("manualChangedMoney", "ManualChangedMoney")},
        {kOrderAll, Money("orderBuyerReceive", "OrderBuyerReceive")},
        {kOrderBoth | kOrderSnapshot,
         Money("orderLimitTimePolicyBarcodeDiscount", "OrderLimitTimePolicyBarcodeDiscount")},
        {kOrderAll, Money("customizePackageDiscount", "CustomizePackageDiscount")},
        {kOrderAll, Money("totalCouponSaleShareDiscount", "TotalCouponSaleShareDiscount")},
        {kOrderAll, Money("orderChangePriceCodeDiscount", "OrderChangePriceDiscount")},
        {kOrderBoth, WriteOnly(Int64("levelId", "CustomerLevel", TJsonWhen::NotZero))},
        {kOrderAll, Int64("orderCustomerLevelTypeId", "CustomerLevel", TJsonWhen::NotZero)},
        {kOrderAll,
         Computed(
             "orderCustomerLevelTypeName",
             [](const TROComplexType &record, TJsonValue &object, bool) {
                 const auto &order = As<TPosOrder>(record);
                 if (order.CustomerLevel != 0)
                     object["orderCustomerLevelTypeName"] = order.CustomerLevelName;
             },
             [](const TJsonValue &object, TROComplexType &record) {
                 As<TPosOrder>(record).CustomerLevelName =
                     ReadText(Member(&object, "orderCustomerLevelTypeName"));
             })},
        {kOrderAll, Text("transactionNo", "TransactionNo", TJsonWhen::NotEmpty)},
        {kOrderAll, Text("alipayUserId", "AlipayUserId", TJsonWhen::NotEmpty)},
        {kOrderBoth, WriteOnly(Text("customerId", "CustomerId", TJsonWhen::NotEmpty))},
        {kOrderAll,
         WithFallback(Text("orderCustomerId", "CustomerId", TJsonWhen::NotEmpty), "customerId")},
        {kOrderAll,
         Computed(
             "openId",
             [](const TROComplexType &record, TJsonValue &object, bool) {
                 const auto &order = As<TPosOrder>(record);
                 if (!order.OpenId.empty())
                     object["openId"] = LastChars(order.OpenId, kOpenIdChars);
             },
             [](const TJsonValue &object, TROComplexType &record) {
                 As<TPosOrder>(record).OpenId = ReadText(Member(&object, "openId"));
             })},
        {kOrderBoth | kOrderSnapshot,
         Trimmed("reSendFid", "ReSendFid", TJsonWhen::TrimmedNotEmpty)},
        {kOrderPlain | kOrderRead,
         List("posOrderDetails", "PosOrderDetailArray", TPosOrderDetailJson::Table())},
        {kOrderUpload, Placeholder("posOrderDetails")},
        {kOrderUpload, Placeholder("posCouponDetails")},
        {kOrderResult, Computed("posCouponDetails", {}, AppendCouponLines)},
        {kOrderPlain | kOrderRead, List("payments", "PaymentArray", TPaymentJson::Table())},
        {kOrderUpload, List("payments", "PaymentArray", TPaymentJson::UploadTable())},
        {kOrderPlain | kOrderRead,
         List("invoiceChanges", "InvoiceChangeArray", TInvoiceChangeJson::Table())},
        {kOrderUpload,
         List("invoiceChanges", "InvoiceChangeArray", TInvoiceChangeJson::UploadTable())},
    };
    return rows;
}

TJsonConverterDef OrderDef(std::string name, std::string javaClass, std::vector<TJsonKeyRow> rows)
{
    return MakeDef(std::move(name),
                   TPosOrder::kClassInfo,
                   model::TPosOrderArray::kClassInfo,
                   std::move(javaClass),
                   std::move(rows));
}

bool ContainsText(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The external coupon text of a platform coupon's memo; empty for an own coupon.
std::string PlatformCouponText(std::string_view memo)
{
    static constexpr std::pair<std::string_view, std::string_view> kPlatforms[] = {
        {"抖音", "抖音券"},
        {"快手", "快手券"},
        {"美团", "美团券"},
        {"支付宝", "支付宝券"},
        {"口碑", "口碑券"},
    };
    for (const auto &[part, text] : kPlatforms) {
        if (ContainsText(memo, part))
            return std::string(text);
    }
    return {};
}

bool HasPromotionFlag(const TPosOrderDetail &line)
{
    return line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyPromotionQuantityFlag
           || line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag
           || line.OrderDetailPolicyDiscountFlag || line.OrderDetailPolicyFlag == 6
           || line.OrderDetailPolicyFlag == 7;
}

// A customised package line or a line of a special discount kind (flag above 8) takes no part
// in the client and member discount sums.
bool SkipsCustomerDiscount(const TPosOrderDetail &line)
{
    return (!line.CustomizePackageNo.empty() && line.CustomizePackageGroupNum != 0)
           || line.OrderDetailDiscountFlag > 8;
}

// Copies the order's fields into the line and its kit lines.
void CopyOrderIntoLine(const TPosOrder &order, TPosOrderDetail &line)
{
    const int orderState = StateCode(order);
    line.SystemBookCode = order.SystemBookCode;
    line.BranchNum = order.BranchNum;
    line.ShiftTableBizDay = order.ShiftTableBizDay;
    line.OrderSource = order.OrderSource;
    line.OrderStateCode = orderState;
    const model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList();
    line.OrderDetailHasKit = kits != nullptr && kits->Count() > 0;
    if (kits == nullptr)
        return;
    const model::TState *lineState = line.PeekOrderDetailState();
    for (int k = 0; k < kits->Count(); ++k) {
        model::TPosOrderKitDetail *kit = kits->GetItems(k);
        if (kit == nullptr)
            continue;
        kit->OrderKitDetailBookCode = order.SystemBookCode;
        kit->OrderKitDetailBranchNum = order.BranchNum;
        kit->OrderKitDetailBizday = order.ShiftTableBizDay;
        kit->OrderKitDetailOrderState = orderState;
        kit->OrderKitDetailStateCode = lineState ? lineState->Code : 0;
        kit->OrderSource = order.OrderSource;
    }
}

void Recalculate(TPosOrder &order, TPosOrderJson::TCouponFlags *coupons)
{
    order.OrderDetailItemCount = 0;
    order.OrderPromotionDiscountMoney = 0;
    order.OrderMemberDiscount = 0;
    order.OrderPresentDiscount = 0;
    order.OrderClientDiscount = 0;
    order.ManualChangedMoney = 0;
    order.TotalExchangeCardSaleShareDiscount = 0;
    order.OrderLimitTimePolicyBarcodeDiscount = 0;

    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    std::set<std::string> soldItems;
    const int count = lines ? lines->Count() : 0;
    for (int i = 0; i < count; ++i) {
        TPosOrderDetail *line = lines->GetItems(i);
        if (line == nullptr)
            continue;
        CopyOrderIntoLine(order, *line);
        order.TotalExchangeCardSaleShareDiscount += line->ExCardSaleShareDiscount;

        if (coupons != nullptr && line->OrderDetailType == "消费券") {
            const std::string platform = PlatformCouponText(line->OrderDetailMemo);
            if (platform.empty()) {
                coupons->Internal |= 1;
            } else {
                coupons->Internal |= 2;
                coupons->External = platform;
            }
            continue;
        }

        const model::TState *state = line->PeekOrderDetailState();
        const int c = state ? state->Code : 0;
        const double d = line->OrderDetailDiscount;
        const double s = c == 4 ? -1.0 : 1.0;
        if (c == 2)
            order.OrderPresentDiscount += d;
        if (c == 1 || c == 4) {
            if (line->OrderDetailManualChanged) {
                if (!line->DiscountCodeBarcode.empty())
                    continue;
                order.ManualChangedMoney += s * d;
            } else if (line->OrderDetailDiscountFlag == 10) {
                order.OrderLimitTimePolicyBarcodeDiscount += s * d;
            } else if (HasPromotionFlag(*line)) {
                order.OrderPromotionDiscountMoney += s * d;
            } else if (!order.ClientFid.empty()) {
                if (SkipsCustomerDiscount(*line))
                    continue;
                order.OrderClientDiscount += s * d;
            } else if (order.OrderCardUserNum != 0 || !order.CustomerId.empty()) {
                if (SkipsCustomerDiscount(*line))
                    continue;
                order.OrderMemberDiscount += s * d;
            }
        }
        if (c == 1
            && soldItems.insert(std::to_string(line->ItemNum) + "_"
                                + std::to_string(line->ItemGradeNum))
                   .second)
            ++order.OrderDetailItemCount;
    }
    if (coupons != nullptr
        && (order.OrderTransactionType == 2 || order.OrderTransactionType == 3))
        order.TotalExchangeCardSaleShareDiscount = -order.TotalExchangeCardSaleShareDiscount;
}

bool SamePayBy(const TPayment &payment, std::string_view payBy)
{
    return payment.PaymentPayBy == payBy;
}

} // namespace

const TJsonConverterDef &TPosOrderJson::Table()
{
    static const TJsonConverterDef def =
        OrderDef("TPosOrderJson",
                 "com.tarvik.module.inventory.export.dto.PosOrderDTO",
                 SelectRows(OrderRows(), kOrderPlain, kOrderRead));
    return def;
}

const TJsonConverterDef &TPosOrderJson::UploadTable()
{
    static const TJsonConverterDef def =
        OrderDef("TPosOrderJson.Upload",
                 "com.tarvik.module.order.dto.PosOrderUploadPosDTO",
                 SelectRows(OrderRows(), kOrderUpload, 0));
    return def;
}

const TJsonConverterDef &TPosOrderJson::ResultTable()
{
    static const TJsonConverterDef def =
        OrderDef("TPosOrderJson.Result", {}, SelectRows(OrderRows(), 0, kOrderRead | kOrderResult));
    return def;
}

const TJsonConverterDef &TPosOrderJson::SnapshotTable()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = OrderDef(
            "TPosOrderJson.Snapshot", {}, SelectRows(OrderRows(), 0, kOrderRead | kOrderSnapshot));
        for (TJsonKeyRow &row : d.Rows) {
            if (row.Key == "payments")
                row.Nested = &TPaymentJson::SnapshotTable();
        }
        return d;
    }();
    return def;
}

void TPosOrderJson::RecalculateOrderSums(TPosOrder &order)
{
    Recalculate(order, nullptr);
}

TPosOrderJson::TCouponFlags TPosOrderJson::RecalculateUploadSums(TPosOrder &order)
{
    TCouponFlags flags;
    Recalculate(order, &flags);
    return flags;
}

void TPosOrderJson::CheckPaymentBizdays(const TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (payments == nullptr)
        return;
    for (int i = 0; i < payments->Count(); ++i) {
        const TPayment *payment = payments->GetItems(i);
        if (payment != nullptr && payment->ShiftTableBizday != order.ShiftTableBizDay)
            core::LogInfo("PosOrder[" + order.OrderNo + "]营业日[" + order.ShiftTableBizDay
                          + "]跟Payment营业日[" + payment->ShiftTableBizday + "]。");
    }
}

TJsonValue TPosOrderJson::ToJson(TPosOrder &order, bool withJavaClass)
{
    RecalculateOrderSums(order);
    CheckPaymentBizdays(order);
    return json::ToJson(Table(), order, withJavaClass);
}

TJsonValue TPosOrderJson::ToJsonList(model::TPosOrderArray &orders, bool withJavaClass)
{
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < orders.Count(); ++i) {
        if (TPosOrder *order = orders.GetItems(i))
            items.push_back(ToJson(*order, withJavaClass));
    }
    return ListObject(std::move(items));
}

TJsonValue TPosOrderJson::ToUploadJson(TPosOrder &order,
                                       std::string_view branchName,
                                       bool withJavaClass,
                                       bool returnOrder,
                                       bool anti,
                                       const core::IClock &clock)
{
    const TCouponFlags coupons = RecalculateUploadSums(order);
    CheckPaymentBizdays(order);
    TJsonValue object = json::ToJson(UploadTable(), order, withJavaClass);
    object["orderInternalCouponFlag"] = coupons.Internal;
    object["orderExternalCouponFlag"] = coupons.External;
    object["anti"] = anti;
    object["returnOrder"] = returnOrder;
    if (branchName.empty())
        object.erase("branchName");
    else
        object["branchName"] = TrimText(branchName);
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (lines != nullptr && lines->Count() > 0) {
        object["posOrderDetails"] = TPosOrderDetailJson::ToUploadJsonList(*lines, true);
        object["posCouponDetails"] =
            TPosOrderDetailJson::ToCouponUploadJsonList(*lines, order.ShiftTableNum, clock);
    } else {
        object.erase("posOrderDetails");
        object.erase("posCouponDetails");
    }
    return object;
}

TJsonValue TPosOrderJson::ToBatchUploadJson(std::string_view systemBookCode,
                                            int branchNum,
                                            std::string_view branchName,
                                            std::string_view shiftTableBizday,
                                            int shiftTableNum,
                                            std::string_view userCode,
                                            std::string_view terminalId,
                                            model::TPosOrderArray &orders,
                                            bool withJavaClass,
                                            const core::IClock &clock)
{
    TJsonValue request = TJsonValue::object();
    request["systemBookCode"] = std::string(systemBookCode);
    request["branchNum"] = branchNum;
    request["terminalId"] = std::string(terminalId);
    request["userCode"] = std::string(userCode);
    request["shiftTableBizday"] = std::string(shiftTableBizday);
    request["shiftTableNum"] = shiftTableNum;
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < orders.Count(); ++i) {
        TPosOrder *order = orders.GetItems(i);
        if (order == nullptr)
            continue;
        const bool returnOrder = order->OrderPaymentMoney < -0.0001;
        const bool anti = (StateCode(*order) & 16) != 0;
        items.push_back(ToUploadJson(*order, branchName, withJavaClass, returnOrder, anti, clock));
    }
    request["posOrders"] = ListObject(std::move(items));
    return request;
}

TJsonValue TPosOrderJson::ToOrderUploadJson(std::string_view systemBookCode,
                                            int branchNum,
                                            std::string_view shiftTableBizday,
                                            int shiftTableNum,
                                            std::string_view branchName,
                                            TPosOrder &order,
                                            bool withJavaClass,
                                            bool returnOrder,
                                            bool anti,
                                            const core::IClock &clock)
{
    TJsonValue request = TJsonValue::object();
    request["systemBookCode"] = std::string(systemBookCode);
    request["branchNum"] = branchNum;
    request["shiftTableBizday"] = std::string(shiftTableBizday);
    request["shiftTableNum"] = shiftTableNum;
    request["posOrder"] = ToUploadJson(order, branchName, withJavaClass, returnOrder, anti, clock);
    return request;
}

TJsonValue TPosOrderJson::ToEvaluationUploadJson(const TPosOrder &order, const core::IClock &clock)
{
    TJsonValue evaluation = TJsonValue::object();
    evaluation["javaClass"] = "com.tarvik.module.order.dto.PosOrderEvaluationUploadDTO";
    evaluation["orderEvaluationStarScore"] = order.OrderEvaluationStarScore;
    evaluation["orderEvaluationScore"] = order.OrderEvaluationScore;
    evaluation["orderEvaluationTime"] = DateObject(clock.Now());
    evaluation["orderCompletionTime"] = DateObject(order.OrderTime);
    evaluation["orderNo"] = TrimText(order.OrderNo);
    evaluation["orderSaleChannel"] = OrderSaleChannelToText(order.OrderSaleChannel);
    evaluation["orderSaleType"] = OrderSaleTypeToText(order.OrderSaleType);
    if (!order.CustomerId.empty()) {
        evaluation["customerId"] = order.CustomerId;
        evaluation["customerNickname"] = TrimText(order.OrderCardUser);
        evaluation["customerPhone"] = TrimText(order.OrderCardPhone);
    }
    TJsonValue request = TJsonValue::object();
    request["systemBookCode"] = TrimText(order.SystemBookCode);
    request["branchNum"] = order.BranchNum;
    request["shiftTableNum"] = order.ShiftTableNum;
    request["shiftTableBizday"] = TrimText(order.ShiftTableBizDay);
    request["posOrderEvaluations"] = ListObject(TJsonValue::array({std::move(evaluation)}));
    return request;
}

TJsonValue TPosOrderJson::ToPayRemindJson(std::string_view bookName,
                                          std::string_view branchName,
                                          TPosOrder &order,
                                          bool remind,
                                          bool anti,
                                          bool returnOrder,
                                          bool withJavaClass,
                                          const config::TTenantLists &tenantLists)
{
    // 1. The last stored-value payment of the order's own card.
    double consumeMoney = 0;
    int readFrom = 0;
    bool cardPaid = false;
    if (const model::TPaymentArray *payments = order.PeekPaymentArray()) {
        for (int i = 0; i < payments->Count(); ++i) {
            const TPayment *payment = payments->GetItems(i);
            if (payment != nullptr && SamePayBy(*payment, "储值卡")
                && payment->PaymentCustNum == order.OrderCardUserNum) {
                consumeMoney = payment->PaymentMoney;
                readFrom = payment->CardReadFrom;
                cardPaid = true;
            }
        }
    }
    // 2.
    TJsonValue object = TJsonValue::object();
    if (withJavaClass)
        object["javaClass"] = "com.tarvik.module.cpp.export.dto.PayRemindDTO";
    object["bookName"] = TrimText(bookName);
    object["branchName"] = TrimText(branchName);
    object["posOrder"] = ToJson(order, withJavaClass);
    // 3.
    if (anti) {
        object["anti"] = true;
        readFrom = 0;
    }
    if (returnOrder)
        object["returnOrder"] = true;
    // 4.
    if (order.OrderCardUserNum != 0) {
        if (!(returnOrder && std::fabs(consumeMoney) < 0.001))
            object["cardUser"] = ToCardUserJson(order, withJavaClass);
        object["consumeMoney"] = DoubleText(consumeMoney);
        object["consumeBalance"] = DoubleText(order.CardBanlance);
        object["remindType"] = remind ? (cardPaid ? 0 : 1) : 2;
    }
    // 5.
    object["needRefresh"] = readFrom == 2;
    // 6.
    if (tenantLists.Contains(config::tenantlist::UploadIwm, TrimText(order.SystemBookCode)))
        object["uploadIWM"] = true;
    return object;
}

TJsonValue TPosOrderJson::ToCardUserJson(const TPosOrder &order, bool withJavaClass)
{
    TJsonValue object = TJsonValue::object();
    if (withJavaClass)
        object["javaClass"] = "com.tarvik.module.base.export.dto.CardUserDTO";
    object["cardUserNum"] = order.OrderCardUserNum;
    object["cardUserCardType"] = order.OrderCardType;
    object["cardUserPrintedNum"] = TrimText(order.OrderPrintedNum);
    object["CardUserCustName"] = TrimText(order.OrderCardUser);
    object["cardUserOpenId"] = TrimText(order.OrderCardOpenId);
    object["cardUserAlipayNo"] = TrimText(order.OrderCardAlipayNo);
    return object;
}

std::unique_ptr<TPosOrder> TPosOrderJson::FromResult(const TJsonValue *reply)
{
    auto record = json::FromJson(ResultTable(), Member(reply, "result"));
    return std::unique_ptr<TPosOrder>(static_cast<TPosOrder *>(record.release()));
}

std::unique_ptr<TPosOrder> TPosOrderJson::FromSnapshotText(std::string_view text)
{
    const auto value = ParseJsonLenient(text);
    auto record = json::FromJson(SnapshotTable(), value.get());
    return std::unique_ptr<TPosOrder>(static_cast<TPosOrder *>(record.release()));
}

} // namespace services::json
