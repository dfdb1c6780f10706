/*
 * Converts order lines between TPosOrderDetail records and JSON: the full line in both directions,
 * coupon details on reading, and item and coupon details for upload. Each of these forms is a
 * table of rows, built on first use and then shared. Plain rows tie a key to a field by name,
 * while Computed rows carry lambdas for derived values. Row order matters, because some later rows
 * overwrite keys that earlier ones wrote. The upload methods first fill in an unset coupon channel
 * on the line itself, and the refund form is made by filtering the output of the full form.
 */
#include "services/json/order/PosOrderDetailJson.h"

#include "core/Logging.h"
#include "model/StateOps.h"
#include "services/json/OrderCodes.h"
#include "services/json/RowMakers.h"
#include "services/json/TextLimits.h"
#include "services/json/order/SalePartsJson.h"

#include <cmath>

namespace services::json {

using namespace rows;
using model::TPosOrderDetail;

namespace {

// The limits work in different ways. A lot number is cut to its first 20 characters, while a uuid
// or serial number that fails its check is replaced by empty text, since a shortened one would be
// a different number.
constexpr std::size_t kLotNumberChars = 20;
constexpr std::size_t kTicketUuidChars = 50;
constexpr std::size_t kSerialNumberChars = 20;

// Spaces around the type do not matter here. The other coupon type, "次卡兑换", does not count as a
// coupon line, so it takes the ordinary branches in LineRows and AfterReadLine.
bool IsCouponLine(const TPosOrderDetail &line)
{
    return TrimText(line.OrderDetailType) == "消费券";
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// A line without a state gives 0, so it passes the test for state 8 in ToCouponUploadJsonList and
// goes up.
int StateCode(const TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state ? state->Code : 0;
}

// A line without a state counts as a sale in text form, although StateCode gives 0 and StateName
// an empty text for it. The item upload then carries 0, "" and "SALE" side by side.
std::string StateText(const TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state ? PosOrderDetailStateToText(*state) : "SALE";
}

std::string StateName(const TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state ? TrimText(state->Name) : std::string();
}

// Shared by the full line and the item upload. Writing trims before it cuts, so leading spaces do
// not use up the limit: two spaces and 25 characters give the first 20 of those 25. Reading
// applies no limit.
TJsonKeyRow LotNumberRow()
{
    return Computed(
        "orderDetailLotNumber",
        [](const TROComplexType &record, TJsonValue &object, bool) {
            object["orderDetailLotNumber"] =
                FirstChars(TrimText(As<TPosOrderDetail>(record).OrderDetailLotNumber),
                           kLotNumberChars);
        },
        [](const TJsonValue &object, TROComplexType &record) {
            As<TPosOrderDetail>(record).OrderDetailLotNumber =
                ReadText(Member(&object, "orderDetailLotNumber"));
        });
}

// A uuid of at most 50 characters goes up trimmed; when the memo holds `marker` the memo is
// written again as marker[uuid] and the serial number as "". A longer uuid goes up empty.
void WriteTicketUuid(const TPosOrderDetail &line,
                     TJsonValue &object,
                     const char *uuidKey,
                     const char *memoKey,
                     std::string_view marker)
{
    // The length is taken before trimming, so outer spaces count: 49 characters and two spaces
    // make 51, and the uuid goes up empty. Returning here leaves the memo and the serial number as
    // the earlier rows wrote them.
    if (CharCount(line.OrderDetailTicketUuid) > kTicketUuidChars) {
        object[uuidKey] = "";
        return;
    }
    const std::string uuid = TrimText(line.OrderDetailTicketUuid);
    object[uuidKey] = uuid;
    // The marker is looked for in the record's memo, not in the JSON. The memo's key is then
    // overwritten, which works only if this runs after the memo and serial number rows. With
    // marker "zudez" and uuid "A1" the memo becomes "zudez[A1]", and the rest of its text does not
    // go up.
    if (Contains(line.OrderDetailMemo, marker)) {
        object[memoKey] = std::string(marker) + "[" + uuid + "]";
        object["orderDetailItemSerialNumber"] = "";
    }
}

std::string LimitedSerialNumber(const TPosOrderDetail &line)
{
    // Counted after trimming, unlike the uuid above: 20 characters are kept, 21 give an empty
    // text.
    std::string serial = TrimText(line.OrderDetailItemSerialNumber);
    return CharCount(serial) > kSerialNumberChars ? std::string() : serial;
}

void ReadTextInto(const TJsonValue &object, const char *key, std::string &target)
{
    target = ReadText(Member(&object, key));
}

// The table for both directions. A Computed row with two lambdas writes and reads;
// "couponSaleMoney" and "couponTypeId" have only a writer, and AfterReadLine reads them back
// because they apply to coupon lines alone. When you add a row that replaces another row's key,
// put it after that row.
std::vector<TJsonKeyRow> LineRows()
{
    return {
        Trimmed("orderNo", "OrderNo"),
        Int("orderDetailNum", "OrderDetailNum"),
        Int("itemNum", "ItemNum", TJsonWhen::NotZero),
        Text("specNum", "SpecNum"),
        Trimmed("orderDetailType", "OrderDetailType"),
        Trimmed("orderDetailItem", "OrderDetailItem"),
        Trimmed("orderDetailItemDepartment", "OrderDetailItemDepartment"),
        Money("orderDetailStdPrice", "OrderDetailStdPrice"),
        Money("orderDetailPrice", "OrderDetailPrice"),
        Money("orderDetailAmount", "OrderDetailAmount"),
        Money("orderDetailMoney", "OrderDetailMoney"),
        Money("orderDetailAppendMoney", "OrderDetailAppendMoney"),
        Money("orderDetailDiscount", "OrderDetailDiscount"),
        Money("orderDetailTax", "OrderDetailTax"),
        Money("orderDetailPaymentMoney", "OrderDetailPaymentMoney"),
        StatePair("orderDetail", "OrderDetailState"),
        Trimmed("orderDetailAuditor", "OrderDetailAuditor"),
        Trimmed("orderDetailMemo", "OrderDetailMemo"),
        Int("orderDetailItemMatrixNum", "OrderDetailItemMatrixNum"),
        Trimmed("orderDetailItemSerialNumber", "OrderDetailItemSerialNumber"),
        ReadOnly(Money("orderDetailCommission", "OrderDetailCommission")),
        Bool("orderDetailPolicyPromotionFlag", "OrderDetailPolicyPromotionFlag"),
        Bool("orderDetailPolicyPromotionQuantityFlag", "OrderDetailPolicyPromotionQuantityFlag"),
        Bool("orderDetailPolicyPromotionMoneyFlag", "OrderDetailPolicyPromotionMoneyFlag"),
        Bool("orderDetailPolicyPresentFlag", "OrderDetailPolicyPresentFlag"),
        Bool("orderDetailPolicyDiscountFlag", "OrderDetailPolicyDiscountFlag"),
        Trimmed("orderDetailPolicyFid", "OrderDetailPolicyFid"),
        Int("orderDetailPolicyDetailNum", "OrderDetailPolicyDetailNum"),
        Trimmed("discountCodeBarcode", "DiscountCodeBarcode"),
        Money("orderDetailCost", "OrderDetailCost"),
        Money("orderDetailMemberPrice", "OrderDetailMemberPrice"),
        Money("orderDetailGrossProfit", "OrderDetailGrossProfit"),
        Int("customizePackageGroupNum", "CustomizePackageGroupNum"),
        Trimmed("couponPlatformType", "CouponPlatformType", TJsonWhen::TrimmedNotEmpty),
        Int("orderDetailPolicyFlag", "OrderDetailPolicyFlag", TJsonWhen::NotZero),
        Int("couponDetailVerificationChannel", "OrderDetailCouponChannel"),
        Date("couponDetailOperateDate", "OrderDetailCouponDate", TJsonWhen::NotZero),
        Date("orderDetailProducingDate", "OrderDetailProducingDate", TJsonWhen::NotZero),
        LotNumberRow(),
        Computed(
            "orderDetailTicketUuid",
            [](const TROComplexType &record, TJsonValue &object, bool) {
                // Must stay below the "orderDetailMemo" and "orderDetailItemSerialNumber" rows,
                // whose keys it may replace. The marker is not the one the two upload tables use.
                WriteTicketUuid(As<TPosOrderDetail>(record),
                                object,
                                "orderDetailTicketUuid",
                                "orderDetailMemo",
                                "zudez");
            },
            [](const TJsonValue &object, TROComplexType &record) {
                ReadTextInto(object,
                             "orderDetailTicketUuid",
                             As<TPosOrderDetail>(record).OrderDetailTicketUuid);
            }),
        Computed(
            "orderDetailDiscountFlag",
            [](const TROComplexType &record, TJsonValue &object, bool) {
                const auto &line = As<TPosOrderDetail>(record);
                // The key is left out for a coupon line even when the flag is set, so the flag of
                // such a line does not survive writing and reading back.
                if (!IsCouponLine(line) && line.OrderDetailDiscountFlag != 0)
                    object["orderDetailDiscountFlag"] = line.OrderDetailDiscountFlag;
            },
            [](const TJsonValue &object, TROComplexType &record) {
                As<TPosOrderDetail>(record).OrderDetailDiscountFlag =
                    ReadInt(Member(&object, "orderDetailDiscountFlag"));
            }),
        Computed(
            "customizePackageNo",
            [](const TROComplexType &record, TJsonValue &object, bool) {
                const auto &line = As<TPosOrderDetail>(record);
                // Leaving here also skips the serial number check below, so a coupon line's serial
                // number stays as the earlier rows left it, even above 20 characters.
                if (IsCouponLine(line))
                    return;
                object["customizePackageNo"] = TrimText(line.CustomizePackageNo);
                // This row also corrects the serial number that an earlier row wrote in full: a
                // trimmed length of 21 or more turns it into an empty text. It has to stay below
                // that row to have an effect.
                if (CharCount(TrimText(line.OrderDetailItemSerialNumber)) > kSerialNumberChars)
                    object["orderDetailItemSerialNumber"] = "";
            },
            [](const TJsonValue &object, TROComplexType &record) {
                ReadTextInto(object,
                             "customizePackageNo",
                             As<TPosOrderDetail>(record).CustomizePackageNo);
            }),
        Money("orderDetailOnlinePrice", "OrderDetailOnlinePrice"),
        Computed("couponSaleMoney",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     const auto &line = As<TPosOrderDetail>(record);
                     // A coupon line carries its online price twice, here and under
                     // "orderDetailOnlinePrice". AfterReadLine prefers this one when it is above
                     // 0.001.
                     if (IsCouponLine(line))
                         object["couponSaleMoney"] = DoubleText(line.OrderDetailOnlinePrice);
                 }),
        Computed("couponTypeId",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     const auto &line = As<TPosOrderDetail>(record);
                     // On coupon lines OrderDetailAiInfo holds the coupon's type id. CouponRows
                     // reads the same key into it and CouponUploadRows writes it from there, so
                     // the three tables must keep the same field.
                     if (IsCouponLine(line))
                         object["couponTypeId"] = line.OrderDetailAiInfo;
                 }),
        Money("orderDetailAssistAmount", "OrderDetailAssistAmount"),
        Int("orderDetailPromotionType", "OrderDetailPromotionType"),
        Bool("orderDetailManualChanged", "OrderDetailManualChanged"),
        Trimmed("orderDetailTicketActionId", "OrderDetailTicketActionId"),
        Trimmed("orderDetailBookCode", "SystemBookCode"),
        Int("orderDetailBranchNum", "BranchNum"),
        Trimmed("orderDetailBizday", "ShiftTableBizDay"),
        Int("orderDetailOrderState", "OrderStateCode"),
        Int64("itemGradeNum", "ItemGradeNum", TJsonWhen::NotZero),
        Bool("orderDetailFixedMoney", "OrderDetailFixedMoney"),
        Trimmed("orderDetailPackageBar", "OrderDetailPackageBar"),
        Trimmed("orderDetailOnlineUnit", "OrderDetailOnlineUnit"),
        Money("orderDetailOnlineQty", "OrderDetailOnlineQty"),
        Bool("orderDetailHasKit", "OrderDetailHasKit"),
        Trimmed("orderSource", "OrderSource"),
        Money("orderDetailShareDiscount", "OrderDetailShareDiscount"),
        WriteOnly(Money("actualValue", "ActualValue")),
        WriteOnly(Money("relateOrderRawMoney", "RelateOrderRawMoney")),
        Money("couponSaleShareDiscount", "CouponSaleShareDiscount"),
        Int("orderDetailCouponState", "OrderDetailCouponState"),
        Money("posItemPackageWeight", "PosItemPackageWeight"),
        Trimmed("posItemPackageName", "PosItemPackageName"),
        Money("exchangeCardSaleShareDiscount", "ExCardSaleShareDiscount"),
        Int("employeeNum", "EmployeeNum", TJsonWhen::AboveZero),
        Computed(
            "employeeName",
            [](const TROComplexType &record, TJsonValue &object, bool) {
                const auto &line = As<TPosOrderDetail>(record);
                // The same condition as on the "employeeNum" row above, so the number and the name
                // go out together or not at all.
                if (line.EmployeeNum > 0)
                    object["employeeName"] = TrimText(line.EmployeeName);
            },
            [](const TJsonValue &object, TROComplexType &record) {
                ReadTextInto(object, "employeeName", As<TPosOrderDetail>(record).EmployeeName);
            }),
        Trimmed("transactionNo", "TransactionNo", TJsonWhen::TrimmedNotEmpty),
        List("posOrderKitDetails", "PosOrderKitDetailList", TPosOrderKitDetailJson::Table()),
    };
}

// The reader's own steps: the member-price fallback, the state text and the coupon fields.
void AfterReadLine(const TJsonValue &object, TROComplexType &record)
{
    auto &line = As<TPosOrderDetail>(record);
    // A member price that is absent, zero or negative becomes the standard price: with a standard
    // price of 12.50, a member price of 0 is read as 12.50. The rows must have filled both prices
    // by now, which is why this is not a row of its own.
    if (line.OrderDetailMemberPrice < 0.0001)
        line.OrderDetailMemberPrice = line.OrderDetailStdPrice;
    const std::string stateText = ReadText(Member(&object, "orderDetailState"));
    // The text overrides the state that the rows have set. An empty text keeps theirs.
    if (!stateText.empty())
        line.SetOrderDetailState(TextToPosOrderDetailState(stateText));
    // Tests the type that the rows have just read, so this step cannot move ahead of them.
    if (IsCouponLine(line)) {
        const double saleMoney = ReadDouble(Member(&object, "couponSaleMoney"));
        // With an online price of 12 already read, a "couponSaleMoney" of 9.90 replaces it, while
        // an absent or zero one leaves the 12.
        if (saleMoney > 0.001)
            line.OrderDetailOnlinePrice = saleMoney;
        // Assigned without a test, unlike the price: when the key is absent, the field's earlier
        // content is not kept.
        line.OrderDetailAiInfo = ReadText(Member(&object, "couponTypeId"));
    }
}

// Maps a coupon detail onto the fields of an ordinary order line. "couponDetailPaymentMoney" is
// listed twice on purpose, as it fills both the payment money and the line's money. No unit price
// is among the keys; FromCouponJson works it out afterwards from the payment money and the amount.
std::vector<TJsonKeyRow> CouponRows()
{
    return {
        Text("orderNo", "OrderNo"),
        Int("couponDetailVerificationChannel", "OrderDetailCouponChannel"),
        Text("couponDetailMemo", "OrderDetailMemo"),
        Text("couponDetailUuid", "OrderDetailTicketUuid"),
        Int("itemNum", "ItemNum"),
        Money("couponDetailAmount", "OrderDetailAmount"),
        Date("couponDetailOperateDate", "OrderDetailCouponDate"),
        Money("couponDetailPaymentMoney", "OrderDetailPaymentMoney"),
        Money("couponDetailPaymentMoney", "OrderDetailMoney"),
        Money("couponDetailSaleMoney", "OrderDetailOnlinePrice"),
        Computed("couponDetailType",
                 {},
                 [](const TJsonValue &object, TROComplexType &record) {
                     // Any text other than exactly "EXCHANGE_CARD", an absent key included, makes
                     // the line a "消费券". The writer in CouponUploadRows maps both types back.
                     As<TPosOrderDetail>(record).OrderDetailType =
                         ReadText(Member(&object, "couponDetailType")) == "EXCHANGE_CARD"
                             ? "次卡兑换"
                             : "消费券";
                 }),
        Text("couponDetailName", "OrderDetailItem"),
        Computed("couponDetailState",
                 {},
                 [](const TJsonValue &object, TROComplexType &record) {
                     // Set even when the text is empty, unlike in AfterReadLine, so the state of a
                     // detail without this key is whatever the conversion gives for an empty text.
                     As<TPosOrderDetail>(record).SetOrderDetailState(
                         TextToPosOrderDetailState(ReadText(Member(&object, "couponDetailState"))));
                 }),
        Text("couponPlatformType", "CouponPlatformType"),
        Int("couponDetailVerificationCount", "CouponDetailVerificationCount"),
        Text("couponTypeId", "OrderDetailAiInfo"),
    };
}

// Changes the line itself, not only its JSON. A channel of 0 counts as not set and is worked out
// from the memo; another value is kept. It has to run before the JSON is built, because the
// channel rows just read the field.
void DeriveCouponChannel(TPosOrderDetail &line)
{
    if (line.OrderDetailCouponChannel == 0)
        line.OrderDetailCouponChannel = CouponChannelFromMemo(line.OrderDetailMemo);
}

// The lambda keeps the bare pointer and lives as long as the static table, so the key must be a
// string literal or something else that lasts until the program ends. The same holds for
// StateTextRow.
TJsonKeyRow StateCodeRow(const char *key)
{
    return Computed(key, [key](const TROComplexType &record, TJsonValue &object, bool) {
        object[key] = StateCode(As<TPosOrderDetail>(record));
    });
}

TJsonKeyRow StateTextRow(const char *key)
{
    return Computed(key, [key](const TROComplexType &record, TJsonValue &object, bool) {
        object[key] = StateText(As<TPosOrderDetail>(record));
    });
}

// The memo marker for both upload tables. A memo that contains it is rewritten by WriteTicketUuid
// as this text and the uuid in square brackets.
constexpr std::string_view kOnlineMall = "Quillon微商城";

// Used for writing alone. It differs from LineRows in that the state goes out under three keys,
// the serial number limit sits in the serial number's own row, and nothing depends on the coupon
// type, as ToUploadJsonList passes only "商品项目" lines. A field added to LineRows does not appear
// here by itself.
std::vector<TJsonKeyRow> ItemUploadRows()
{
    return {
        Trimmed("orderNo", "OrderNo"),
        Int("orderDetailNum", "OrderDetailNum"),
        Int("itemNum", "ItemNum", TJsonWhen::NotZero),
        Text("specNum", "SpecNum"),
        Trimmed("itemCategory", "ItemCategory"),
        Trimmed("itemCategoryCode", "ItemCategoryCode"),
        Trimmed("orderDetailType", "OrderDetailType"),
        Trimmed("orderDetailItem", "OrderDetailItem"),
        Trimmed("orderDetailItemDepartment", "OrderDetailItemDepartment"),
        Number("orderDetailStdPrice", "OrderDetailStdPrice"),
        Number("orderDetailPrice", "OrderDetailPrice"),
        Number("orderDetailAmount", "OrderDetailAmount"),
        Number("orderDetailMoney", "OrderDetailMoney"),
        Number("orderDetailAppendMoney", "OrderDetailAppendMoney"),
        Number("orderDetailDiscount", "OrderDetailDiscount"),
        Number("orderDetailTax", "OrderDetailTax"),
        Number("orderDetailPaymentMoney", "OrderDetailPaymentMoney"),
        StateCodeRow("orderDetailStateCode"),
        Computed("orderDetailStateName",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     object["orderDetailStateName"] = StateName(As<TPosOrderDetail>(record));
                 }),
        StateTextRow("orderDetailState"),
        Int("orderDetailOrderState", "OrderStateCode"),
        Trimmed("orderDetailAuditor", "OrderDetailAuditor"),
        Trimmed("orderDetailMemo", "OrderDetailMemo"),
        Int("orderDetailItemMatrixNum", "OrderDetailItemMatrixNum"),
        Computed("orderDetailItemSerialNumber",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     // The limit is applied at once here, but the ticket uuid row further down can
                     // still empty the key when the memo holds the marker.
                     object["orderDetailItemSerialNumber"] =
                         LimitedSerialNumber(As<TPosOrderDetail>(record));
                 }),
        Bool("orderDetailPolicyPromotionFlag", "OrderDetailPolicyPromotionFlag"),
        Bool("orderDetailPolicyPromotionQuantityFlag", "OrderDetailPolicyPromotionQuantityFlag"),
        Bool("orderDetailPolicyPromotionMoneyFlag", "OrderDetailPolicyPromotionMoneyFlag"),
        Bool("orderDetailPolicyPresentFlag", "OrderDetailPolicyPresentFlag"),
        Bool("orderDetailPolicyDiscountFlag", "OrderDetailPolicyDiscountFlag"),
        Trimmed("orderDetailPolicyFid", "OrderDetailPolicyFid"),
        Int("orderDetailPolicyDetailNum", "OrderDetailPolicyDetailNum"),
        Trimmed("discountCodeBarcode", "DiscountCodeBarcode"),
        Number("orderDetailCost", "OrderDetailCost"),
        Number("orderDetailMemberPrice", "OrderDetailMemberPrice"),
        Computed("orderDetailAdjustmentMoney",
                 [](const TROComplexType &, TJsonValue &object, bool) {
                     // No field of the line stands behind this key: it is 0 for every line,
                     // written as a floating-point number.
                     object["orderDetailAdjustmentMoney"] = 0.0;
                 }),
        Number("orderDetailGrossProfit", "OrderDetailGrossProfit"),
        Int("customizePackageGroupNum", "CustomizePackageGroupNum"),
        Trimmed("couponPlatformType", "CouponPlatformType", TJsonWhen::TrimmedNotEmpty),
        Int("couponDetailVerificationChannel", "OrderDetailCouponChannel"),
        Date("couponDetailOperateDate", "OrderDetailCouponDate", TJsonWhen::NotZero),
        Date("orderDetailProducingDate", "OrderDetailProducingDate", TJsonWhen::NotZero),
        LotNumberRow(),
        Computed("orderDetailTicketUuid",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     // Below the memo and serial number rows for the same reason as in LineRows,
                     // since it may replace what they wrote.
                     WriteTicketUuid(As<TPosOrderDetail>(record),
                                     object,
                                     "orderDetailTicketUuid",
                                     "orderDetailMemo",
                                     kOnlineMall);
                 }),
        Int("orderDetailDiscountFlag", "OrderDetailDiscountFlag", TJsonWhen::NotZero),
        Trimmed("customizePackageNo", "CustomizePackageNo"),
        Number("orderDetailOnlinePrice", "OrderDetailOnlinePrice"),
        Int("orderDetailPolicyFlag", "OrderDetailPolicyFlag", TJsonWhen::NotZero),
        Number("orderDetailAssistAmount", "OrderDetailAssistAmount"),
        Int("orderDetailPromotionType", "OrderDetailPromotionType"),
        Bool("orderDetailManualChanged", "OrderDetailManualChanged"),
        Trimmed("orderDetailTicketActionId", "OrderDetailTicketActionId"),
        Trimmed("orderDetailBookCode", "SystemBookCode"),
        Int("orderDetailBranchNum", "BranchNum"),
        Trimmed("orderDetailBizday", "ShiftTableBizDay"),
        Int64("itemGradeNum", "ItemGradeNum", TJsonWhen::NotZero),
        Bool("orderDetailFixedMoney", "OrderDetailFixedMoney"),
        Trimmed("orderDetailPackageBar", "OrderDetailPackageBar"),
        Trimmed("orderDetailOnlineUnit", "OrderDetailOnlineUnit"),
        Number("orderDetailOnlineQty", "OrderDetailOnlineQty"),
        Bool("orderDetailHasKit", "OrderDetailHasKit"),
        Trimmed("orderSource", "OrderSource"),
        Number("orderDetailShareDiscount", "OrderDetailShareDiscount"),
        Number("actualValue", "ActualValue"),
        Number("relateOrderRawMoney", "RelateOrderRawMoney"),
        Number("couponSaleShareDiscount", "CouponSaleShareDiscount"),
        Int("orderDetailCouponState", "OrderDetailCouponState"),
        Number("posItemPackageWeight", "PosItemPackageWeight"),
        Trimmed("posItemPackageName", "PosItemPackageName"),
        Number("exchangeCardSaleShareDiscount", "ExCardSaleShareDiscount"),
        Int("employeeNum", "EmployeeNum", TJsonWhen::AboveZero),
        Computed("employeeName",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     const auto &line = As<TPosOrderDetail>(record);
                     // Goes together with the "employeeNum" row, as in LineRows, but the name is
                     // written untrimmed here.
                     if (line.EmployeeNum > 0)
                         object["employeeName"] = line.EmployeeName;
                 }),
        Trimmed("transactionNo", "TransactionNo", TJsonWhen::TrimmedNotEmpty),
        List("posOrderKitDetails", "PosOrderKitDetailList", TPosOrderKitDetailJson::Table()),
    };
}

// The shift number and, for a coupon date of 0, the clock's time are filled in by the writer.
std::vector<TJsonKeyRow> CouponUploadRows()
{
    return {
        Trimmed("orderNo", "OrderNo"),
        Int("posCouponNum", "OrderDetailNum"),
        Computed("javaClass",
                 [](const TROComplexType &, TJsonValue &object, bool) {
                     // The class name is an ordinary row here, which fixes its place after
                     // "posCouponNum". The table's own class name is empty and its mode is Never,
                     // so the key is not written a second time.
                     object["javaClass"] = "com.tarvik.module.order.dto.PosCouponDetailUploadPosDTO";
                 }),
        Trimmed("systemBookCode", "SystemBookCode"),
        Int("branchNum", "BranchNum"),
        Trimmed("shiftTableBizday", "ShiftTableBizDay"),
        Computed("shiftTableNum",
                 [](const TROComplexType &, TJsonValue &object, bool) {
                     // The line has no shift number to offer. The 0 reserves the key's place, and
                     // ToCouponUploadJson puts the caller's number over it.
                     object["shiftTableNum"] = 0;
                 }),
        Computed("couponPlatformType",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     const std::string platform =
                         TrimText(As<TPosOrderDetail>(record).CouponPlatformType);
                     // A blank platform goes up as "内部券", so this key is present for every coupon,
                     // whereas the item upload leaves it out when blank.
                     object["couponPlatformType"] = platform.empty() ? "内部券" : platform;
                 }),
        Trimmed("couponDetailName", "OrderDetailItem"),
        Number("couponDetailAmount", "OrderDetailAmount"),
        Number("couponDetailPaymentMoney", "OrderDetailPaymentMoney"),
        Number("couponDetailSaleMoney", "OrderDetailOnlinePrice"),
        Trimmed("couponDetailMemo", "OrderDetailMemo"),
        Computed("couponDetailUuid",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     // Writes under the coupon's own uuid and memo keys, so it must follow the
                     // "couponDetailMemo" row. For a memo with the marker it also adds an empty
                     // "orderDetailItemSerialNumber", a key no other row of this table writes.
                     WriteTicketUuid(As<TPosOrderDetail>(record),
                                     object,
                                     "couponDetailUuid",
                                     "couponDetailMemo",
                                     kOnlineMall);
                 }),
        Int("couponDetailVerificationChannel", "OrderDetailCouponChannel"),
        Computed("couponDetailOperateDate",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     const auto &line = As<TPosOrderDetail>(record);
                     // A date of 0 is written as JSON null to keep the key's place.
                     // ToCouponUploadJson then replaces the null with the clock's time.
                     object["couponDetailOperateDate"] = line.OrderDetailCouponDate.Value() != 0
                                                             ? DateObject(line.OrderDetailCouponDate)
                                                             : TJsonValue();
                 }),
        Date("orderDetailProducingDate", "OrderDetailProducingDate", TJsonWhen::NotZero),
        Text("couponTypeId", "OrderDetailAiInfo"),
        Number("orderDetailShareDiscount", "OrderDetailShareDiscount"),
        Number("actualValue", "ActualValue"),
        Number("relateOrderRawMoney", "RelateOrderRawMoney"),
        StateCodeRow("couponDetailStateCode"),
        Int("couponDetailVerificationCount", "CouponDetailVerificationCount"),
        Computed("couponDetailType",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     const std::string &type = As<TPosOrderDetail>(record).OrderDetailType;
                     // The reverse of the mapping in CouponRows, compared without trimming. For
                     // another type neither branch applies and the key is left out.
                     if (type == "消费券")
                         object["couponDetailType"] = "COUPON";
                     else if (type == "次卡兑换")
                         object["couponDetailType"] = "EXCHANGE_CARD";
                 }),
        StateTextRow("couponDetailState"),
    };
}

// Binds a set of rows to the order line and its array class, so the four tables differ only in
// name, class name, rows and direction. FromCouponJson relies on this binding when it casts the
// record it gets back.
TJsonConverterDef LineDef(std::string name,
                          std::string javaClass,
                          std::vector<TJsonKeyRow> rows,
                          TRowUse use)
{
    return MakeDef(std::move(name),
                   TPosOrderDetail::kClassInfo,
                   model::TPosOrderDetailArray::kClassInfo,
                   std::move(javaClass),
                   std::move(rows),
                   use);
}

} // namespace

int CouponChannelFromMemo(std::string_view memo)
{
    return CouponPlatformNameToCode(memo);
}

const TJsonConverterDef &TPosOrderDetailJson::Table()
{
    // A local static is built on the first call, once even when several threads arrive together,
    // and the returned reference stays valid until the program ends. The other three tables are
    // built the same way.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = LineDef("TPosOrderDetailJson",
                                      "com.tarvik.module.inventory.export.dto.PosOrderDetailDTO",
                                      LineRows(),
                                      TRowUse::AsGiven);
        // Only this table gets the step after reading. Lines read through CouponTable have no
        // member-price fallback and keep their state and coupon fields exactly as the rows set
        // them.
        d.AfterRead = AfterReadLine;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TPosOrderDetailJson::CouponTable()
{
    // The class name is empty because this table is for reading only and writes no "javaClass".
    // Two of its rows also have an empty writer.
    static const TJsonConverterDef def =
        LineDef("TPosOrderDetailJson.Coupon", {}, CouponRows(), TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPosOrderDetailJson::UploadTable()
{
    static const TJsonConverterDef def =
        LineDef("TPosOrderDetailJson.Upload",
                "com.tarvik.module.order.dto.PosOrderDetailUploadPosDTO",
                ItemUploadRows(),
                TRowUse::WriteOnly);
    return def;
}

const TJsonConverterDef &TPosOrderDetailJson::CouponUploadTable()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = LineDef(
            "TPosOrderDetailJson.CouponUpload", {}, CouponUploadRows(), TRowUse::WriteOnly);
        // ToCouponUploadJson asks for the class name, but this mode leaves it to the table's own
        // "javaClass" row.
        d.JavaClassMode = TJavaClassMode::Never;
        return d;
    }();
    return def;
}

TJsonValue TPosOrderDetailJson::ToRefundJson(const TPosOrderDetail &line,
                                             std::string_view refundOrderNo,
                                             int refundBranchNum)
{
    // Starts from the full form without a class name and copies it key by key, so changes to
    // LineRows reach the refund as well. The class name is added during the copy because the place
    // of a key depends on when it is inserted.
    const TJsonValue plain = json::ToJson(Table(), line, false);
    const TJsonValue javaClass = Table().JavaClass;
    // "javaClass" follows "itemNum", or "orderDetailNum" when the line has no item number.
    const char *anchor = plain.contains("itemNum") ? "itemNum" : "orderDetailNum";
    TJsonValue refund = TJsonValue::object();
    for (const auto &[key, value] : plain.items()) {
        // These three keys are not part of a refund line. A key that must stay out of refunds has
        // to be added here, since everything else is copied.
        if (key == "specNum" || key == "transactionNo" || key == "posOrderKitDetails")
            continue;
        refund[key] = value;
        if (key == anchor)
            refund["javaClass"] = javaClass;
    }
    // 0 means that no branch was given, and the key is then left out.
    if (refundBranchNum != 0)
        refund["refundBranchNum"] = refundBranchNum;
    std::string orderNo = TrimText(refundOrderNo);
    // A blank argument falls back to the line's own order number: "  " with a line of order "A100"
    // gives "A100". When both are blank the key is left out.
    if (orderNo.empty())
        orderNo = TrimText(line.OrderNo);
    if (!orderNo.empty())
        refund["refundOrderNo"] = orderNo;
    return refund;
}

TJsonValue TPosOrderDetailJson::ToRefundJsonList(const model::TPosOrderDetailArray &lines,
                                                 std::string_view refundOrderNo,
                                                 int refundBranchNum)
{
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < lines.Count(); ++i) {
        // Empty slots in the array are skipped, so the list can hold fewer entries than Count().
        if (const TPosOrderDetail *line = lines.GetItems(i))
            items.push_back(ToRefundJson(*line, refundOrderNo, refundBranchNum));
    }
    return ListObject(std::move(items));
}

std::unique_ptr<TPosOrderDetail> TPosOrderDetailJson::FromCouponJson(const TJsonValue *object,
                                                                     int lineNumber)
{
    auto record = json::FromJson(CouponTable(), object);
    if (!record)
        return nullptr;
    // Takes over the record from the general reader. The cast is valid because CouponTable is
    // bound to TPosOrderDetail; binding it to another class would break this line.
    std::unique_ptr<TPosOrderDetail> line(static_cast<TPosOrderDetail *>(record.release()));
    // Guards the division below, which would give infinity or NaN for an amount of 0. Such a line
    // is kept with both prices at 0 and a warning is logged; the line number serves only that
    // message.
    if (std::fabs(line->OrderDetailAmount) < 1e-9) {
        line->OrderDetailPrice = 0;
        line->OrderDetailStdPrice = 0;
        core::LogWarn("消费券明细数量为0，单价记为0：单据[" + line->OrderNo + "]行["
                      + std::to_string(lineNumber) + "]");
    } else {
        // The unit price is the paid money over the amount: 30.00 paid for 3 gives 10.00. The
        // standard price is set to the same value, so the two do not differ on a coupon line.
        line->OrderDetailPrice = line->OrderDetailPaymentMoney / line->OrderDetailAmount;
        line->OrderDetailStdPrice = line->OrderDetailPrice;
    }
    return line;
}

std::unique_ptr<model::TPosOrderDetailArray> TPosOrderDetailJson::FromCouponJsonList(
    const TJsonValue *listObject)
{
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    if (const TJsonValue *items = ListItems(listObject)) {
        for (const TJsonValue &item : *items) {
            if (auto line = FromCouponJson(&item, lines->Count() + 1))
                lines->Add(std::move(line));
        }
    }
    return lines;
}

TJsonValue TPosOrderDetailJson::ToUploadJson(TPosOrderDetail &line, bool withJavaClass)
{
    // Must come before the conversion, which reads the channel from the line. This is also why the
    // line is not const: the derived channel stays on it after the call.
    DeriveCouponChannel(line);
    return json::ToJson(UploadTable(), line, withJavaClass);
}

TJsonValue TPosOrderDetailJson::ToUploadJsonList(model::TPosOrderDetailArray &lines,
                                                 bool withJavaClass)
{
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < lines.Count(); ++i) {
        TPosOrderDetail *line = lines.GetItems(i);
        // Only lines whose type is exactly "商品项目" go up as items; ToCouponUploadJsonList skips
        // those and looks at the rest. The null test has to come first.
        if (line != nullptr && line->OrderDetailType == "商品项目")
            items.push_back(ToUploadJson(*line, withJavaClass));
    }
    return ListObject(std::move(items));
}

TJsonValue TPosOrderDetailJson::ToCouponUploadJson(TPosOrderDetail &line,
                                                   int shiftTableNum,
                                                   const core::IClock &clock)
{
    DeriveCouponChannel(line);
    TJsonValue object = json::ToJson(CouponUploadTable(), line, true);
    // Replaces the 0 from the table. Assigning to an existing key keeps its place in the object.
    object["shiftTableNum"] = shiftTableNum;
    // The clock's time goes into the JSON alone and the line keeps its date of 0, so uploading the
    // same line again later carries a later time.
    if (line.OrderDetailCouponDate.Value() == 0)
        object["couponDetailOperateDate"] = DateObject(clock.Now());
    return object;
}

TJsonValue TPosOrderDetailJson::ToCouponUploadJsonList(model::TPosOrderDetailArray &lines,
                                                       int shiftTableNum,
                                                       const core::IClock &clock)
{
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < lines.Count(); ++i) {
        TPosOrderDetail *line = lines.GetItems(i);
        // The null test comes first because the other two read the line. Item lines are left to
        // ToUploadJsonList, and a line in state 8 appears in neither list unless it is an item
        // line.
        if (line == nullptr || line->OrderDetailType == "商品项目" || StateCode(*line) == 8)
            continue;
        // Both conditions must hold: a line with this memo text but a coupon state of 0 still goes
        // up. Skipped lines do not reach ToCouponUploadJson, so their channel is not filled in
        // here.
        if (Contains(line->OrderDetailMemo, "抖音V2") && line->OrderDetailCouponState > 0)
            continue;
        items.push_back(ToCouponUploadJson(*line, shiftTableNum, clock));
    }
    return ListObject(std::move(items));
}

} // namespace services::json
