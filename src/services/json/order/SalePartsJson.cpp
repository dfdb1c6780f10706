/*
 * Turns the kit lines, payments and invoice changes of a sale into JSON and reads them back,
 * driven by key tables instead of separate code per form. Kit lines and payments each have one
 * flagged row list, from which SelectRows takes the rows of the plain writer, the upload writer or
 * the reader; both invoice change tables share one list without flags. The flagged lists and the
 * tables are built on first use and stay read-only, so the getters can be called in any order. The
 * upload methods pass the upload table and the record to the general writer of the namespace, and
 * the batch request wraps such a list in its shop and shift data.
 */
#include "services/json/order/SalePartsJson.h"

#include "services/json/FormRows.h"
#include "services/json/OrderCodes.h"
#include "services/json/RowMakers.h"

#include <cmath>

namespace services::json {

using namespace rows;
using model::TInvoiceChange;
using model::TPayment;
using model::TPosOrderKitDetail;

namespace {

// The forms of one key table.
constexpr unsigned kPartPlain = 1;  // ToJson
// The flags are separate bits, so one row can belong to several forms at once; a further form
// would need the next free bit, 8.
constexpr unsigned kPartUpload = 2; // ToUploadJson
constexpr unsigned kPartRead = 4;   // FromJson
// Both writers but not the reader: for a key that is written under one spelling and read under
// another.
constexpr unsigned kPartBoth = kPartPlain | kPartUpload;
constexpr unsigned kPartAll = kPartPlain | kPartUpload | kPartRead;

// The upload form puts "itemGradeNum" right after "itemNum", and the producing date last.
const std::vector<TFormRow> &KitRows()
{
    // A key that sits at a different place in each form is listed twice, with flags that must not
    // overlap: "itemGradeNum" has kPartUpload near the top and kPartPlain | kPartRead near the
    // end. If the two shared a flag, that form would select the key twice. The opposite also
    // occurs: the upload form writes one field under two keys, so an OrderKitDetailAmount of 2
    // goes out as both "orderKitDetailAmount" and "orderKitDetailBaseAmount", and the append money
    // likewise doubles as the adjustment money.
    static const std::vector<TFormRow> rows = {
        {kPartAll, Trimmed("orderNo", "OrderNo")},
        {kPartAll, Int("orderDetailNum", "OrderDetailNum")},
        {kPartAll, Int("orderKitDetailNum", "OrderKitDetailNum")},
        {kPartAll, Int("itemNum", "ItemNum")},
        {kPartUpload, Int("itemGradeNum", "ItemGradeNum", TJsonWhen::NotZero)},
        {kPartAll, Text("specNum", "SpecNum")},
        {kPartAll, Trimmed("orderKitDetailItemName", "OrderKitDetailItemName")},
        {kPartAll, Trimmed("orderKitDetailDepartment", "OrderKitDetailDepartment")},
        {kPartAll, Money("orderKitDetailStdPrice", "OrderKitDetailStdPrice")},
        {kPartAll, Money("orderKitDetailPrice", "OrderKitDetailPrice")},
        {kPartAll, Money("orderKitDetailAmount", "OrderKitDetailAmount")},
        {kPartUpload, Money("orderKitDetailBaseAmount", "OrderKitDetailAmount")},
        {kPartAll, Money("orderKitDetailMoney", "OrderKitDetailMoney")},
        {kPartAll, Money("orderKitDetailAppendMoney", "OrderKitDetailAppendMoney")},
        {kPartUpload, Money("orderKitDetailAdjustmentMoney", "OrderKitDetailAppendMoney")},
        {kPartAll, Money("orderKitDetailDiscount", "OrderKitDetailDiscount")},
        {kPartAll, Money("orderKitDetailTax", "OrderKitDetailTax")},
        {kPartAll, Money("orderKitDetailPaymentMoney", "OrderKitDetailPaymentMoney")},
        {kPartAll, Int("orderKitDetailItemMatrixNum", "OrderKitDetailItemMatrixNum")},
        {kPartAll, Trimmed("orderKitDetailItemSerialNumber", "OrderKitDetailItemSerialNumber")},
        {kPartAll, Trimmed("orderKitDetailMemo", "OrderKitDetailMemo")},
        {kPartAll, Money("orderKitDetailCost", "OrderKitDetailCost")},
        {kPartAll, Money("orderKitDetailGrossProfit", "OrderKitDetailGrossProfit")},
        {kPartPlain | kPartRead,
         Date("orderKitDetailProducingDate", "OrderKitDetailProducingDate", TJsonWhen::NotZero)},
        {kPartAll, Trimmed("orderKitDetailLotNumber", "OrderKitDetailLotNumber")},
        {kPartAll, Trimmed("orderKitDetailBookCode", "OrderKitDetailBookCode")},
        {kPartAll, Int("orderKitDetailBranchNum", "OrderKitDetailBranchNum")},
        {kPartAll, Trimmed("orderKitDetailBizday", "OrderKitDetailBizday")},
        {kPartAll, Int("orderKitDetailOrderState", "OrderKitDetailOrderState")},
        {kPartAll, Int("orderKitDetailStateCode", "OrderKitDetailStateCode")},
        {kPartUpload,
         Computed("orderKitDetailState",
                  [](const TROComplexType &record, TJsonValue &object, bool) {
                      // The text is derived from the state code at the moment of writing, so the
                      // two cannot disagree in the upload. The row has no read function because
                      // kPartUpload rows are never selected for reading.
                      object["orderKitDetailState"] = PosOrderDetailStateCodeToText(
                          As<TPosOrderKitDetail>(record).OrderKitDetailStateCode);
                  })},
        {kPartAll, Money("orderKitDetailShareDiscount", "OrderKitDetailShareDiscount")},
        {kPartAll, Money("kitCouponSaleShareDiscount", "KitCouponSaleShareDiscount")},
        {kPartAll, Money("kitExchangeCardSaleShareDiscount", "KitExCardSaleShareDiscount")},
        {kPartAll, Trimmed("orderSource", "OrderSource")},
        {kPartPlain | kPartRead, Int("itemGradeNum", "ItemGradeNum", TJsonWhen::NotZero)},
        {kPartUpload,
         Date("orderKitDetailProducingDate", "OrderKitDetailProducingDate", TJsonWhen::NotZero)},
    };
    return rows;
}

// Trims only the stored text, so payBy must be given without surrounding blanks. A payment stored
// with padding still matches, while a partial text does not.
bool IsPayBy(const TPayment &payment, std::string_view payBy)
{
    return TrimText(payment.PaymentPayBy) == payBy;
}

// The writer's "paymentOnlineUnDiscount" and the reader's "paymentOnlineUndiscount" differ in
// one letter on purpose: each side speaks its peer's spelling.
const std::vector<TFormRow> &PaymentRows()
{
    // The flags decide the spelling and the place of some keys. PaymentOnlineUnDiscount has a
    // kPartBoth row for writing and a kPartRead row for reading, and "onlineUserId" comes after
    // "paymentFlag" in the upload but after "paymentTransactionNo" in the plain form. When adding
    // a key, choose both its flags and its position for each form.
    static const std::vector<TFormRow> rows = {
        {kPartAll, Trimmed("paymentNo", "PaymentNo")},
        {kPartAll, Trimmed("clientFid", "ClientFid", TJsonWhen::TrimmedNotEmpty)},
        {kPartAll, Trimmed("systemBookCode", "SystemBookCode")},
        {kPartAll, Int("branchNum", "BranchNum")},
        {kPartAll, Int("shiftTableNum", "ShiftTableNum")},
        {kPartAll, Trimmed("shiftTableBizday", "ShiftTableBizday")},
        {kPartAll, Trimmed("orderNo", "OrderNo")},
        {kPartAll, Date("paymentTime", "PaymentTime", TJsonWhen::NotZero)},
        {kPartAll, Trimmed("paymentPayBy", "PaymentPayBy")},
        {kPartAll, Money("paymentRound", "PaymentRound")},
        {kPartAll, Money("paymentReceive", "PaymentReceive")},
        {kPartAll, Money("paymentMoney", "PaymentMoney")},
        {kPartAll, Money("paymentChange", "PaymentChange")},
        {kPartAll, Money("paymentPaid", "PaymentPaid")},
        {kPartAll, Money("paymentBalance", "PaymentBalance")},
        {kPartAll, Trimmed("paymentBillNo", "PaymentBillNo")},
        {kPartAll, Trimmed("paymentMemo", "PaymentMemo")},
        {kPartAll, Trimmed("paymentAcctNo", "PaymentAcctNO")},
        {kPartAll, Trimmed("paymentAuditor", "PaymentAuditor")},
        {kPartAll, Trimmed("paymentMachine", "PaymentMachine")},
        {kPartAll, Int("paymentCustNum", "PaymentCustNum")},
        {kPartAll, Money("paymentCardBalance", "PaymentCardBalance")},
        {kPartAll, Money("paymentCardPresentBalance", "PaymentCardPresentBalance")},
        {kPartAll, Int("paymentConsumeCount", "PaymentConsumeCount")},
        {kPartAll, Bool("paymentFlag", "PaymentFlag")},
        {kPartUpload, Text("onlineUserId", "OnlineUserId")},
        {kPartAll, Date("paymentDate", "PaymentDate", TJsonWhen::NotZero)},
        {kPartAll, Date("paymentLastestDate", "PaymentLastestDate", TJsonWhen::NotZero)},
        {kPartAll, Int("accountBankNum", "AccountBankNum")},
        {kPartAll, Bool("paymentSynchFlag", "PaymentSynchFlag")},
        {kPartAll, Money("paymentPoint", "PaymentPoint")},
        {kPartAll,
         Computed(
             "consumeRevokeFlag",
             [](const TROComplexType &record, TJsonValue &object, bool) {
                 const auto &payment = As<TPayment>(record);
                 // A gift card payment is written with false whatever the record holds; other
                 // payments write their own flag. A flag of true on such a payment therefore does
                 // not survive being written and read back.
                 object["consumeRevokeFlag"] = payment.PaymentPayBy == "礼品卡"
                                                   ? false
                                                   : payment.ConsumeRevokeFlag;
             },
             [](const TJsonValue &object, TROComplexType &record) {
                 // Takes the flag as it stands in the JSON, without looking at the way of payment;
                 // the gift card rule applies to writing alone.
                 As<TPayment>(record).ConsumeRevokeFlag =
                     ReadBool(Member(&object, "consumeRevokeFlag"));
             })},
        {kPartBoth, Money("paymentOnlineUnDiscount", "PaymentOnlineUnDiscount")},
        {kPartRead, Money("paymentOnlineUndiscount", "PaymentOnlineUnDiscount")},
        {kPartAll, Money("paymentBuyerMoney", "PaymentBuyerMoney")},
        {kPartAll, Text("paymentTransactionNo", "PaymentTransactionNo")},
        {kPartPlain | kPartRead, Text("onlineUserId", "OnlineUserId")},
        {kPartAll,
         Computed(
             "paymentReceiptMoney",
             [](const TROComplexType &record, TJsonValue &object, bool) {
                 const auto &payment = As<TPayment>(record);
                 // An amount closer to zero than 0.0001 counts as not set, and the payment's own
                 // money is written in its place. With PaymentMoney 25.5, a receipt money of 0 is
                 // written as 25.5 and one of 20 stays 20. The absolute value keeps negative
                 // amounts: -5 is written as -5, not replaced.
                 const double money = std::fabs(payment.PaymentReceiptMoney) < 0.0001
                                          ? payment.PaymentMoney
                                          : payment.PaymentReceiptMoney;
                 object["paymentReceiptMoney"] = DoubleText(money);
             },
             [](const TJsonValue &object, TROComplexType &record) {
                 // The reader does not undo the writer's substitution: a record with receipt money
                 // 0 and money 25.5 comes back from its own JSON with receipt money 25.5.
                 As<TPayment>(record).PaymentReceiptMoney =
                     ReadDouble(Member(&object, "paymentReceiptMoney"));
             })},
        {kPartAll,
         Computed(
             "paymentPaycode",
             [](const TROComplexType &record, TJsonValue &object, bool) {
                 const auto &payment = As<TPayment>(record);
                 // For any other way of payment the key is left out altogether rather than written
                 // empty, so a missing "paymentPaycode" is a normal case for whoever reads the
                 // object.
                 if (IsPayBy(payment, "储值卡"))
                     object["paymentPaycode"] = payment.PaymentPaycode;
             },
             [](const TJsonValue &object, TROComplexType &record) {
                 // Reads the code for any way of payment, so it does not depend on "paymentPayBy"
                 // having been read into the record first.
                 As<TPayment>(record).PaymentPaycode = ReadText(Member(&object, "paymentPaycode"));
             })},
    };
    return rows;
}

// Returns a fresh list on each call, which each of the two tables takes for itself. No part flags
// are needed since the plain and upload forms write the same keys in the same order. The rows
// wrapped in WriteOnly, the money and "reSendFid", are written but not read back, so a change read
// from JSON does not get these two from it.
std::vector<TJsonKeyRow> InvoiceChangeRows()
{
    return {
        Trimmed("invoiceChangeNo", "InvoiceChangeNo"),
        Trimmed("systemBookCode", "SystemBookCode"),
        Int("branchNum", "BranchNum"),
        Int("shiftTableNum", "ShiftTableNum"),
        Trimmed("shiftTableBizday", "ShiftTableBizday"),
        Trimmed("orderNo", "OrderNo"),
        Trimmed("invoiceChangeContent", "InvoiceChangeContent"),
        Date("invoiceChangeDate", "InvoiceChangeDate", TJsonWhen::NotZero),
        Trimmed("invoiceChangeAuditor", "InvoiceChangeAuditor"),
        Trimmed("invoiceChangeMachine", "InvoiceChangeMachine"),
        WriteOnly(Money("invoiceChangeMoney", "InvoiceChangeMoney")),
        WriteOnly(Trimmed("reSendFid", "ReSendFid", TJsonWhen::TrimmedNotEmpty)),
    };
}

} // namespace

// The table is a function-local static: the language builds it once, even when several threads
// make the first call together, and the returned reference stays valid until the program ends. The
// two masks pick the rows to write and the rows to read from the same list.
const TJsonConverterDef &TPosOrderKitDetailJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPosOrderKitDetailJson",
                TPosOrderKitDetail::kClassInfo,
                model::TPosOrderKitDetailArray::kClassInfo,
                "com.tarvik.module.inventory.export.dto.PosOrderKitDetailDTO",
                SelectRows(KitRows(), kPartPlain, kPartRead));
    return def;
}

// The read mask of 0 selects no rows for reading, so this table serves the upload writer alone. It
// differs from Table() also in its Java class name and in the rows flagged for upload only.
const TJsonConverterDef &TPosOrderKitDetailJson::UploadTable()
{
    static const TJsonConverterDef def =
        MakeDef("TPosOrderKitDetailJson.Upload",
                TPosOrderKitDetail::kClassInfo,
                model::TPosOrderKitDetailArray::kClassInfo,
                "com.tarvik.module.order.dto.PosOrderKitDetailUploadPosDTO",
                SelectRows(KitRows(), kPartUpload, 0));
    return def;
}

// The json:: prefix names the namespace function that takes a table as its argument; a member
// function of the same name cannot hide it.
TJsonValue TPosOrderKitDetailJson::ToUploadJson(const TPosOrderKitDetail &kit, bool withJavaClass)
{
    return json::ToJson(UploadTable(), kit, withJavaClass);
}

// Writes the lines through the same table as the single form, so a change to the upload rows
// reaches both.
TJsonValue TPosOrderKitDetailJson::ToUploadJsonList(const model::TPosOrderKitDetailArray &kits,
                                                    bool withJavaClass)
{
    return json::ToJsonList(UploadTable(), &kits, withJavaClass);
}

// Writes the online undiscounted money as "paymentOnlineUnDiscount" but reads it from
// "paymentOnlineUndiscount". JSON written with this table and meant to be read back here needs
// SnapshotTable() for that amount.
const TJsonConverterDef &TPaymentJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TPaymentJson",
                                                 TPayment::kClassInfo,
                                                 model::TPaymentArray::kClassInfo,
                                                 "com.tarvik.module.inventory.export.dto.PaymentDTO",
                                                 SelectRows(PaymentRows(), kPartPlain, kPartRead));
    return def;
}

const TJsonConverterDef &TPaymentJson::UploadTable()
{
    static const TJsonConverterDef def = MakeDef("TPaymentJson.Upload",
                                                 TPayment::kClassInfo,
                                                 model::TPaymentArray::kClassInfo,
                                                 "com.tarvik.module.order.dto.PaymentUploadPosDTO",
                                                 SelectRows(PaymentRows(), kPartUpload, 0));
    return def;
}

// A reader for payments that this program wrote itself. It takes the same read rows as Table() and
// adds the writer's spelling for one of them. The write mask is 0 and the class name empty, as
// nothing is written with it.
const TJsonConverterDef &TPaymentJson::SnapshotTable()
{
    // The lambda runs once, during the initialization, so the rows can still be changed before the
    // table becomes const. It works on its own selection of the rows, and Table() keeps its single
    // spelling.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TPaymentJson.Snapshot",
                                      TPayment::kClassInfo,
                                      model::TPaymentArray::kClassInfo,
                                      {},
                                      SelectRows(PaymentRows(), 0, kPartRead));
        for (TJsonKeyRow &row : d.Rows) {
            // The row is found by its key text. If that key were renamed in PaymentRows() alone,
            // nothing would match, no error would be raised, and the amount would be missing after
            // a recovery. With the fallback set, a snapshot holding only "paymentOnlineUnDiscount"
            // with 3.5 still fills PaymentOnlineUnDiscount.
            if (row.Key == "paymentOnlineUndiscount")
                row.Fallback = "paymentOnlineUnDiscount";
        }
        return d;
    }();
    return def;
}

TJsonValue TPaymentJson::ToUploadJson(const TPayment &payment, bool withJavaClass)
{
    return json::ToJson(UploadTable(), payment, withJavaClass);
}

TJsonValue TPaymentJson::ToUploadJsonList(const model::TPaymentArray &payments, bool withJavaClass)
{
    return json::ToJsonList(UploadTable(), &payments, withJavaClass);
}

const TJsonConverterDef &TInvoiceChangeJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TInvoiceChangeJson",
                TInvoiceChange::kClassInfo,
                model::TInvoiceChangeArray::kClassInfo,
                "com.tarvik.module.inventory.export.dto.InvoiceChangeDTO",
                InvoiceChangeRows());
    return def;
}

// Uses the same rows as Table(), but TRowUse::WriteOnly makes the whole table write-only; the kit
// and payment upload tables reach this through a read mask of 0.
const TJsonConverterDef &TInvoiceChangeJson::UploadTable()
{
    static const TJsonConverterDef def =
        MakeDef("TInvoiceChangeJson.Upload",
                TInvoiceChange::kClassInfo,
                model::TInvoiceChangeArray::kClassInfo,
                "com.tarvik.module.order.dto.InvoiceChangeUploadPosDTO",
                InvoiceChangeRows(),
                TRowUse::WriteOnly);
    return def;
}

TJsonValue TInvoiceChangeJson::ToUploadJson(const TInvoiceChange &change, bool withJavaClass)
{
    return json::ToJson(UploadTable(), change, withJavaClass);
}

TJsonValue TInvoiceChangeJson::ToUploadJsonList(const model::TInvoiceChangeArray &changes,
                                                bool withJavaClass)
{
    return json::ToJsonList(UploadTable(), &changes, withJavaClass);
}

// Builds the request for several invoice changes of one shift. The rows also carry their own book
// code, branch and shift, and nothing here compares these with the arguments, so the caller must
// pass changes that belong to the shift it names.
TJsonValue TInvoiceChangeJson::ToBatchUploadJson(std::string_view systemBookCode,
                                                 int branchNum,
                                                 std::string_view terminalId,
                                                 std::string_view appUserCode,
                                                 std::string_view shiftTableBizday,
                                                 int shiftTableNum,
                                                 const model::TInvoiceChangeArray &changes,
                                                 bool withJavaClass)
{
    TJsonValue request = TJsonValue::object();
    // The views are copied into strings, so the request does not depend on the caller's buffers
    // after the return. The texts go in as given, without the trimming that the rows apply.
    request["systemBookCode"] = std::string(systemBookCode);
    request["branchNum"] = branchNum;
    request["terminalId"] = std::string(terminalId);
    request["appUserCode"] = std::string(appUserCode);
    request["shiftTableBizday"] = std::string(shiftTableBizday);
    request["shiftTableNum"] = shiftTableNum;
    // The key is set for an empty list too, so the caller decides whether a request without
    // changes is worth sending. withJavaClass affects only this list; the surrounding object gets
    // no class name here.
    request["invoiceChanges"] = ToUploadJsonList(changes, withJavaClass);
    return request;
}

} // namespace services::json
