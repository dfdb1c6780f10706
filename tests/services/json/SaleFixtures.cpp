/*
 * Builds the sale, shift and log records that converter tests work on, and compares two records
 * field by field. The builders return freshly made objects owned by the caller, so a test may
 * change its copy without affecting others. Sale and shift records are tied together by repeated
 * keys: tenant 4301, branch 5, shift 3 and day 20240501. The comparison walks the runtime field
 * tables of a class: Diff handles the plain fields and hands nested records and arrays to
 * DiffObjects, which calls Diff again for what they contain. Both append paths to one shared
 * output list.
 */
#include "SaleFixtures.h"

#include "model/StateOps.h"
#include "model/runtime/TText.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"

#include <cmath>

namespace services::json::testing {

using model::MakeState;

core::TDateTime At(const char *text)
{
    return core::StrToDateTime(text);
}

// Returns the value itself, so there is no pointer to keep alive as there is with a parsed reply
// held elsewhere.
TJsonValue J(const std::string &text)
{
    return TJsonValue::parse(text);
}

// Lists the top level alone; keys inside nested objects are not visited.
std::vector<std::string> Keys(const TJsonValue &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

// The amounts depend on each other. The goods lines make 10.5 + 30 = 40.5 in total, the discount
// of 4 leaves 36.5, and the payments of 16.5 and 20 cover exactly that. Change one figure and the
// others, as well as the expected objects in the tests, have to follow.
std::unique_ptr<model::TPosOrder> SettledSale()
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = "S0001";
    order->SystemBookCode = "4301";
    order->BranchNum = 5;
    order->ShiftTableNum = 3;
    order->ShiftTableBizDay = "20240501";
    order->StorehouseNum = 1;
    order->OrderDate = At("2024-05-01 09:30:00");
    order->OrderSoldBy = "1001";
    order->OrderOperator = "1001";
    order->OrderOperateTime = At("2024-05-01 09:31:00");
    order->OrderPrintedNum = "8800012345";
    // The blanks around the name belong to the stored value, so a converter that trims gives a
    // different text from one that copies.
    order->OrderCardUser = " 李四 ";
    order->OrderCardUserNum = 88;
    order->OrderCardType = 2;
    order->OrderCardTypeDesc = "金卡";
    order->OrderDiscountMoney = 4;
    order->OrderTotalMoney = 40.5;
    order->OrderPaymentMoney = 36.5;
    order->OrderTotalInvoice = 36.5;
    order->OrderTime = At("2024-05-01 09:31:00");
    order->OrderMachine = "002";
    order->OrderPayee = "1001";
    // The state name holds two steps joined by a bar and ends in a blank, which is also part of
    // the value.
    order->SetOrderState(MakeState(5, "制单|完成 "));
    order->OrderPoint = 3.65;
    order->OrderGrossProfit = 10.25;
    order->OrderSource = "POS";
    order->OrderCardPhone = "13800000000";
    order->OrderTimeChar = "0931";
    order->OrderStep = 5;
    order->DefaultPointMultiple = 1;
    order->CardBanlance = 80;
    order->OrderCardOpenId = "oCARD";

    // The pointers from here on are plain views: the arrays belong to the order, and each Add
    // returns a record held by its array.
    auto *lines = order->GetPosOrderDetailArray();
    auto *kitLine = lines->Add();
    kitLine->OrderNo = "S0001";
    kitLine->OrderDetailNum = 1;
    kitLine->ItemNum = 101;
    kitLine->OrderDetailType = "商品项目";
    kitLine->OrderDetailItem = "套餐A";
    kitLine->OrderDetailItemDepartment = "熟食";
    kitLine->OrderDetailStdPrice = 10.5;
    kitLine->OrderDetailPrice = 10.5;
    kitLine->OrderDetailAmount = 1;
    kitLine->OrderDetailMoney = 10.5;
    kitLine->OrderDetailPaymentMoney = 10.5;
    kitLine->SetOrderDetailState(MakeState(1, "销售"));
    kitLine->OrderDetailCost = 6;
    kitLine->OrderDetailMemberPrice = 10;
    kitLine->OrderDetailGrossProfit = 4.5;
    // The component repeats the parent's OrderDetailNum 1 and has its own number within the kit.
    // Its item is 201, not the kit's 101.
    auto *kit = kitLine->GetPosOrderKitDetailList()->Add();
    kit->OrderNo = "S0001";
    kit->OrderDetailNum = 1;
    kit->OrderKitDetailNum = 1;
    kit->ItemNum = 201;
    kit->OrderKitDetailItemName = "鸡腿";
    kit->OrderKitDetailDepartment = "熟食";
    kit->OrderKitDetailStdPrice = 10.5;
    kit->OrderKitDetailPrice = 10.5;
    kit->OrderKitDetailAmount = 1;
    kit->OrderKitDetailMoney = 10.5;
    kit->OrderKitDetailAppendMoney = 0.5;
    kit->OrderKitDetailPaymentMoney = 10.5;

    auto *bread = lines->Add();
    bread->OrderNo = "S0001";
    bread->OrderDetailNum = 2;
    bread->ItemNum = 102;
    // This is 2^32 + 1. Cut to 32 bits it would become 1, so a converter that narrows the grade
    // number shows up at once.
    bread->ItemGradeNum = 4294967297LL;
    bread->OrderDetailType = "商品项目";
    bread->OrderDetailItem = "面包";
    bread->OrderDetailItemDepartment = "烘焙";
    // Two pieces at 15 make 30; the discount of 4 leaves 26, which is the reduced price of 13
    // times two.
    bread->OrderDetailStdPrice = 15;
    bread->OrderDetailPrice = 13;
    bread->OrderDetailAmount = 2;
    bread->OrderDetailMoney = 30;
    bread->OrderDetailDiscount = 4;
    bread->OrderDetailPaymentMoney = 26;
    bread->SetOrderDetailState(MakeState(1, "销售"));
    bread->OrderDetailPolicyPromotionFlag = true;
    bread->OrderDetailPolicyFid = "PP-7";
    bread->OrderDetailMemberPrice = 0;
    bread->ExCardSaleShareDiscount = 1.5;
    bread->EmployeeNum = 7;
    bread->EmployeeName = "王五";

    // The coupon line has no item number, and its 2.00 is not part of the order total of 40.5,
    // which comes from the two goods lines alone.
    auto *coupon = lines->Add();
    coupon->OrderNo = "S0001";
    coupon->OrderDetailNum = 3;
    coupon->OrderDetailType = "消费券";
    coupon->OrderDetailItem = "满30减2";
    coupon->OrderDetailAmount = 1;
    coupon->OrderDetailMoney = 2;
    coupon->OrderDetailPaymentMoney = 2;
    coupon->OrderDetailOnlinePrice = 1.8;
    coupon->SetOrderDetailState(MakeState(1, "销售"));
    coupon->OrderDetailMemo = "美团团购";
    coupon->CouponPlatformType = "美团";
    // Padded with blanks like the card user's name, so trimming is visible here too.
    coupon->OrderDetailTicketUuid = " MT-778899 ";
    coupon->OrderDetailCouponDate = At("2024-05-01 09:30:30");
    coupon->OrderDetailAiInfo = "CT-9";
    coupon->CouponDetailVerificationCount = 1;

    // The cancelled coupon differs by state 8 and has no money set. It remains in the detail
    // array, so code that counts lines sees four.
    auto *cancelled = lines->Add();
    cancelled->OrderNo = "S0001";
    cancelled->OrderDetailNum = 4;
    cancelled->OrderDetailType = "消费券";
    cancelled->OrderDetailItem = "店铺券";
    cancelled->OrderDetailAmount = 1;
    cancelled->SetOrderDetailState(MakeState(8, "取消"));
    cancelled->OrderDetailTicketUuid = "IN-1";

    auto *payments = order->GetPaymentArray();
    auto *cash = payments->Add();
    cash->PaymentNo = "S0001-1";
    cash->SystemBookCode = "4301";
    cash->BranchNum = 5;
    cash->ShiftTableNum = 3;
    cash->ShiftTableBizday = "20240501";
    cash->OrderNo = "S0001";
    cash->PaymentTime = At("2024-05-01 09:31:00");
    cash->PaymentPayBy = "现金";
    // 20 received less 16.5 due gives the change of 3.5.
    cash->PaymentReceive = 20;
    cash->PaymentMoney = 16.5;
    cash->PaymentChange = 3.5;
    cash->PaymentMachine = "002";
    // Set on the cash payment and not on the card payment, so the two entries also differ in this
    // field.
    cash->PaymentOnlineUnDiscount = 1.25;
    auto *card = payments->Add();
    card->PaymentNo = "S0001-2";
    card->SystemBookCode = "4301";
    card->BranchNum = 5;
    card->ShiftTableNum = 3;
    card->ShiftTableBizday = "20240501";
    card->OrderNo = "S0001";
    card->PaymentTime = At("2024-05-01 09:31:00");
    // Card number, customer 88 and balance 80 repeat OrderPrintedNum, OrderCardUserNum and
    // CardBanlance of the order. Keep them equal when editing either side.
    card->PaymentPayBy = "储值卡";
    card->PaymentMoney = 20;
    card->PaymentReceiptMoney = 20;
    card->PaymentBillNo = "8800012345";
    card->PaymentCustNum = 88;
    card->PaymentCardBalance = 80;
    card->PaymentMachine = "002";
    card->PaymentPaycode = "6688123456781234";
    card->CardReadFrom = 1;

    // The changed amount equals OrderTotalInvoice, 36.5, and its time lies nine minutes after the
    // payments.
    auto *change = order->GetInvoiceChangeArray()->Add();
    change->InvoiceChangeNo = "IC001";
    change->SystemBookCode = "4301";
    change->BranchNum = 5;
    change->ShiftTableNum = 3;
    change->ShiftTableBizday = "20240501";
    change->OrderNo = "S0001";
    change->InvoiceChangeContent = "发票抬头变更";
    change->InvoiceChangeDate = At("2024-05-01 09:40:00");
    change->InvoiceChangeAuditor = "1001";
    change->InvoiceChangeMachine = "002";
    change->InvoiceChangeMoney = 36.5;
    change->ReSendFid = "RS-1";
    return order;
}

// Returns the shift record alone. The summaries and payment totals come from the two functions
// below and belong to it merely through the same tenant, branch, shift number and business day.
std::unique_ptr<model::TShiftTable> ClosedShift()
{
    auto shift = std::make_unique<model::TShiftTable>();
    shift->BookCode = "4301";
    shift->BranchNum = 5;
    shift->ShiftTableNum = 3;
    shift->ShiftTableBizday = "20240501";
    // Midnight of the day that ShiftTableBizday gives as text; the two must name the same day.
    shift->ShiftTableBizDate = At("2024-05-01 00:00:00");
    shift->ShiftTableStart = At("2024-05-01 08:00:00");
    shift->ShiftTableEnd = At("2024-05-01 18:00:00");
    shift->ShiftTableUserNum = 1;
    shift->ShiftTableUserCode = "1001";
    shift->ShiftTableUserName = " 张三 ";
    shift->ShiftTableClosed = true;
    shift->ShiftTableTerminalId = "T-02";
    // The cash and bank figures match the two rows of ShiftSummaries, 516.5 and 200.
    shift->ShiftTableActualMoney = 516.5;
    shift->ShiftTableActualBankMoney = 200;
    shift->ShiftTableStatus = 2;
    shift->ShiftTableErrorFlag = true;
    shift->ShiftTableCenterId = 9;
    return shift;
}

// One row for each amount, numbered from 1. Both rows repeat the shift-wide total of 716.5, which
// is 516.5 + 200.
std::unique_ptr<model::TShiftTableSummaryArray> ShiftSummaries()
{
    auto summaries = std::make_unique<model::TShiftTableSummaryArray>();
    int number = 1;
    for (double money : {516.5, 200.0}) {
        auto *summary = summaries->Add();
        summary->SystemBookCode = "4301";
        summary->BranchNum = 5;
        summary->ShiftTableNum = 3;
        summary->ShiftTableBizday = "20240501";
        summary->ShiftTableSummaryNum = number;
        // The first row has bank number 0 and the second has 12, so both a zero and a real
        // reference are covered.
        summary->AccountBankNum = number == 1 ? 0 : 12;
        summary->ShiftTableSummaryMoney = money;
        summary->ShiftTableSummaryCashier = "1001";
        summary->TotalPaymentCount = 40;
        summary->TotalPaymentMoney = 716.5;
        ++number;
    }
    return summaries;
}

// Splits the same 716.5 by payment type: 516.5 for the first type and 200 for the second. The
// numbers 1 and 2 follow the order of the type list.
std::unique_ptr<model::TShiftTablePaymentArray> ShiftPayments()
{
    auto payments = std::make_unique<model::TShiftTablePaymentArray>();
    int number = 1;
    for (const char *type : {"现金", "储值卡"}) {
        auto *payment = payments->Add();
        payment->SystemBookCode = "4301";
        payment->BranchNum = 5;
        payment->ShiftTableNum = 3;
        payment->ShiftTableBizday = "20240501";
        payment->ShiftTablePaymentNum = number;
        payment->ShiftTablePaymentType = type;
        payment->ShiftTablePaymentMoney = number == 1 ? 516.5 : 200;
        ++number;
    }
    return payments;
}

std::unique_ptr<model::TRetailPosLogArray> PosLogs()
{
    auto logs = std::make_unique<model::TRetailPosLogArray>();
    // The three arrays are read with the same index, so an added log needs an entry in each of
    // them and a higher loop limit. The first log lacks machine, day and shift together.
    const char *machines[] = {"", "002", "003"};
    const char *days[] = {"", "20240501", "20240501"};
    const int shifts[] = {0, 3, 4};
    for (int i = 0; i < 3; ++i) {
        auto *log = logs->Add();
        log->RetailPosLogId = "L" + std::to_string(i + 1);
        log->SystemBookCode = "4301";
        log->BranchNum = 5;
        log->RetailPosLogBizday = days[i];
        log->RetailPosLogOperator = "1001";
        log->RetailPosLogType = "改价";
        log->RetailPosLogItemNum = 102;
        log->RetailPosLogItemName = "面包";
        log->RetailPosLogShiftNum = shifts[i];
        log->RetailPosLogMachine = machines[i];
        log->RetailPosLogOrderNo = "S0001";
    }
    // Time, prices, amount and terminal id are filled in for the first log; the other two keep the
    // defaults of a new record.
    logs->GetItems(0)->RetailPosLogTime = At("2024-05-01 09:30:00");
    logs->GetItems(0)->RetailPosLogStdPrice = 1500000000;
    logs->GetItems(0)->RetailPosLogPrice = 12.5;
    logs->GetItems(0)->RetailPosLogAmount = 0.5;
    logs->GetItems(0)->PosMachineTerminalId = " T-02 ";
    return logs;
}

namespace {

using model::TFieldKind;
using model::TROClassInfo;
using model::TROFieldInfo;

// Declared ahead because Diff and DiffObjects call each other.
void Diff(const model::TROComplexType &a,
          const model::TROComplexType &b,
          const std::string &path,
          std::vector<std::string> &out);

// A record or array field: an absent one counts as a new, empty one.
void DiffObjects(const TROFieldInfo &field,
                 model::TROComplexType *a,
                 model::TROComplexType *b,
                 const std::string &path,
                 std::vector<std::string> &out)
{
    // Two absent objects are equal. Returning here also ends the recursion: creating empties for
    // both sides could go on without end for a class that contains its own kind.
    if (a == nullptr && b == nullptr)
        return;
    std::unique_ptr<model::TROComplexType> emptyA, emptyB;
    if (a == nullptr) {
        // The absent side has no object to ask for its class, so the class declared for the field
        // supplies the empty one.
        emptyA = field.DeclaredClass->Create();
        a = emptyA.get();
    }
    if (b == nullptr) {
        emptyB = field.DeclaredClass->Create();
        b = emptyB.get();
    }
    if (field.Kind == TFieldKind::Record) {
        Diff(*a, *b, path + ".", out);
        return;
    }
    // The cast relies on the field table: a kind other than Record reaches this point only as
    // Array.
    const auto &arrayA = static_cast<const model::TROArray &>(*a);
    const auto &arrayB = static_cast<const model::TROArray &>(*b);
    // Different lengths give one entry, such as "PaymentArray.Count", and the elements are not
    // compared, because a shifted list would report nearly everything.
    if (arrayA.Count() != arrayB.Count()) {
        out.push_back(path + ".Count");
        return;
    }
    for (int i = 0; i < arrayA.Count(); ++i) {
        const std::string at = path + "[" + std::to_string(i) + "].";
        // A slot may be empty. Two filled slots are compared in depth.
        if (arrayA.GetItemRef(i) && arrayB.GetItemRef(i))
            Diff(*arrayA.GetItemRef(i), *arrayB.GetItemRef(i), at, out);
        else if (arrayA.GetItemRef(i) != arrayB.GetItemRef(i))
            out.push_back(at);
    }
}

// Both records must be of the same class: the field table is taken from a and its accessors are
// applied to b as well.
void Diff(const model::TROComplexType &a,
          const model::TROComplexType &b,
          const std::string &prefix,
          std::vector<std::string> &out)
{
    // Access wants a modifiable object, hence the casts; the comparison itself only reads through
    // the pointers.
    auto &ma = const_cast<model::TROComplexType &>(a);
    auto &mb = const_cast<model::TROComplexType &>(b);
    // Goes from the record's own class up through its parents, so inherited fields are compared
    // too and are listed after the class's own.
    for (const TROClassInfo *c = &a.ClassInfo(); c != nullptr; c = c->Parent) {
        for (const TROFieldInfo &field : c->Fields) {
            const std::string path = prefix + field.Name;
            void *va = field.Access(ma);
            void *vb = field.Access(mb);
            bool same = true;
            // Access returns an untyped pointer, so each case must cast to the type that its kind
            // stands for. A new kind needs a case here, otherwise its fields would pass as equal.
            switch (field.Kind) {
            case TFieldKind::String:
                same = *static_cast<std::string *>(va) == *static_cast<std::string *>(vb);
                break;
            case TFieldKind::Text:
                same = *static_cast<model::TText *>(va) == *static_cast<model::TText *>(vb);
                break;
            case TFieldKind::Integer:
                same = *static_cast<std::int32_t *>(va) == *static_cast<std::int32_t *>(vb);
                break;
            case TFieldKind::Int64:
                same = *static_cast<std::int64_t *>(va) == *static_cast<std::int64_t *>(vb);
                break;
            case TFieldKind::Double:
                // Allows for rounding in binary fractions: 0.1 + 0.2 and 0.3 count as equal. A NaN
                // on either side makes the test false, so such a field is reported even when both
                // hold NaN.
                same = std::fabs(*static_cast<double *>(va) - *static_cast<double *>(vb)) < 1e-9;
                break;
            case TFieldKind::DateTime:
                same = core::SameDateTime(*static_cast<core::TDateTime *>(va),
                                          *static_cast<core::TDateTime *>(vb));
                break;
            case TFieldKind::Boolean:
                same = *static_cast<bool *>(va) == *static_cast<bool *>(vb);
                break;
            case TFieldKind::Binary: {
                const auto &sa = *static_cast<std::unique_ptr<model::TROBinaryMemoryStream> *>(va);
                const auto &sb = *static_cast<std::unique_ptr<model::TROBinaryMemoryStream> *>(vb);
                // An absent stream equals one without bytes, in line with how absent records and
                // arrays are treated.
                same = (sa ? sa->Bytes() : std::string()) == (sb ? sb->Bytes() : std::string());
                break;
            }
            case TFieldKind::Record:
            case TFieldKind::Array:
                // DiffObjects adds the paths it finds itself, so the containing field gets no
                // entry of its own.
                DiffObjects(field,
                            static_cast<std::unique_ptr<model::TROComplexType> *>(va)->get(),
                            static_cast<std::unique_ptr<model::TROComplexType> *>(vb)->get(),
                            path,
                            out);
                continue;
            }
            if (!same)
                out.push_back(path);
        }
    }
}

} // namespace

// Starts with an empty prefix, so paths begin at the record's own fields. An empty result means
// that no difference was found.
std::vector<std::string> DifferingFields(const model::TROComplexType &a,
                                         const model::TROComplexType &b)
{
    std::vector<std::string> out;
    Diff(a, b, "", out);
    return out;
}

} // namespace services::json::testing
