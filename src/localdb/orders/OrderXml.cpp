/*
 * Turns an order with its client order, lines, kit lines and payments into XML text and back. Each
 * element has a constexpr table of rows that pairs child names with record fields; on first use
 * the table is bound to the record's class info, which also checks the field kinds. Writing walks
 * the table in row order, reading walks the document and looks each child up, and both hand nested
 * elements to a callback of the element's helper, which recurses. Invoice changes are read but not
 * written. The parser is given UTF-8 text, so GBK input goes through XmlFromGbkBytes first.
 */
#include "localdb/orders/OrderXml.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/TDateTime.h"
#include "localdb/basedata/QorCommonHelper.h"
#include "model/runtime/TText.h"
#include "model/state.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <span>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace localdb {

namespace {

// How a field is written as the text of its element and read back.
enum class TKind : std::uint8_t {
    S,         // trimmed text
    I,         // decimal integer
    F,         // general floating form, "." as the point
    B,         // "1" / "0"; a number or True/False read
    D,         // yyyymmddThh:mm:ss
    StateCode, // the code of the field's TState
    StateName, // the name of the field's TState
    Nested,    // an element or list the helper writes and reads itself
};

// One line of an element's table as it stands in the source, by name only. The row order is the
// order of the written children, so moving a row changes the document.
struct TRow
{
    const char *Element;
    const char *Field; // null for nested elements
    TKind Kind;
    // False for an element that is accepted when read but left out when written.
    bool Written = true;
};

// A row after its field name has been looked up, so that writing and reading need no search by
// field name. Field stays null for Nested rows and must not be dereferenced for them.
struct TBoundRow
{
    const char *Element;
    const model::TROFieldInfo *Field;
    TKind Kind;
    bool Written;
};

// Case matters: order_detail_promotion_type in capitals would not match its row and would be
// skipped as unknown.
bool SameElement(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

// --- text forms ------------------------------------------------------------------------------

std::string Trimmed(const pugi::xml_node &node)
{
    return std::string(core::TrimControl(node.text().get()));
}

// Tries the text as a number first: "1" and "-1" are true, "0" is false. Text that is no number
// goes to ReadBooleanWord.
bool ReadBoolean(const std::string &text)
{
    double number = 0;
    if (core::TryStrToFloat(text, number))
        return number != 0;
    return ReadBooleanWord(text);
}

// Exactly 17 characters are a date and time (the characters between the parts are not
// looked at); any other length is the zero date.
core::TDateTime ReadDateTime(const std::string &text)
{
    // The length decides between zero and error: "2024-01-31 08:05:09" has 19 characters and gives
    // the zero date, while a 17-character text with a letter in a digit place raises
    // EConvertError.
    if (text.size() != 17)
        return core::TDateTime();
    // Reads one part as unsigned digits, so signs and blanks are refused. At most four digits are
    // asked for, so the int cannot overflow.
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                throw core::EConvertError("'" + text + "' is not a valid date and time");
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // In "20240131T08:05:09" the parts start at 0, 4, 6, 9, 12 and 15, which skips the T at 8 and
    // the colons at 11 and 14. Milliseconds are 0.
    const auto value = core::TryEncodeDateTime(number(0, 4), number(4, 2), number(6, 2),
                                               number(9, 2), number(12, 2), number(15, 2), 0);
    if (!value)
        throw core::EConvertError("'" + text + "' is not a valid date and time");
    return *value;
}

std::string WriteDateTime(core::TDateTime value)
{
    // nn stands for minutes, since mm is the month in this format, and the quoted T is copied as
    // it is. The result has the 17 characters that ReadDateTime requires.
    return core::FormatDateTime("yyyymmdd\"T\"hh:nn:ss", value);
}

// --- field access ----------------------------------------------------------------------------

template <typename T>
T &Member(model::TROComplexType &record, const model::TROFieldInfo &field)
{
    // Access gives an untyped address, so nothing here checks T. The callers rely on KindFits
    // having compared the field's kind with the row's when the table was bound.
    return *static_cast<T *>(field.Access(record));
}

// Gives the state or null; nothing is created, so writing an order leaves it as it was. The
// downcast holds because KindFits demands a declared class derived from TState.
model::TState *PeekState(model::TROComplexType &record, const model::TROFieldInfo &field)
{
    auto &slot = Member<std::unique_ptr<model::TROComplexType>>(record, field);
    return static_cast<model::TState *>(slot.get());
}

// A code row and a name row share one field, so whichever element comes first creates the state
// and the other completes the same object. The field's declared class makes it, so a derived state
// gets its own type.
model::TState &EnsureState(model::TROComplexType &record, const model::TROFieldInfo &field)
{
    auto &slot = Member<std::unique_ptr<model::TROComplexType>>(record, field);
    if (!slot)
        slot = field.DeclaredClass->Create();
    return static_cast<model::TState &>(*slot);
}

bool KindFits(TKind kind, const model::TROFieldInfo &field)
{
    using model::TFieldKind;
    switch (kind) {
    case TKind::S:
        return model::IsTextField(field);
    case TKind::I:
        return field.Kind == TFieldKind::Integer || field.Kind == TFieldKind::Int64;
    case TKind::F:
        return field.Kind == TFieldKind::Double;
    case TKind::B:
        return field.Kind == TFieldKind::Boolean;
    case TKind::D:
        return field.Kind == TFieldKind::DateTime;
    case TKind::StateCode:
    case TKind::StateName:
        return field.Kind == TFieldKind::Record && field.DeclaredClass
               && field.DeclaredClass->InheritsFrom(model::TState::kClassInfo);
    case TKind::Nested:
        return false;
    }
    return false;
}

// One element's table bound to its record class: the writer walks it in order, the reader
// looks a child's name up in it.
class TElementTable
{
public:
    // Resolves the field names once. The element names are kept as pointers, so the rows' strings
    // must outlive the table, as string literals do.
    TElementTable(const model::TROClassInfo &cls, std::span<const TRow> rows)
    {
        m_rows.reserve(rows.size());
        for (const TRow &row : rows) {
            const model::TROFieldInfo *field = nullptr;
            if (row.Kind != TKind::Nested) {
                field = cls.FindField(row.Field);
                // A misspelt field or wrong kind in a table stops at the first use of that
                // element, before any record is touched through a cast to the wrong type.
                if (!field || !KindFits(row.Kind, *field))
                    throw std::logic_error(std::string("order XML: ") + cls.Name + " has no field "
                                           + row.Field + " of the element's kind");
            }
            m_rows.push_back({row.Element, field, row.Kind, row.Written});
        }
    }

    template <typename Nested>
    void Write(const model::TROComplexType &source, pugi::xml_node node, Nested &&nested) const
    {
        // The cast is needed because Access takes a non-const record.
        auto &record = const_cast<model::TROComplexType &>(source); // read only
        for (const TBoundRow &row : m_rows) {
            if (!row.Written)
                continue;
            if (row.Kind == TKind::Nested) {
                // The callback gets just the element's name and must append that element itself at
                // this moment, or the children no longer follow the order of the rows.
                nested(row.Element);
                continue;
            }
            // The child is appended before its value is looked at, so empty texts, zeros and
            // missing states still give an element.
            pugi::xml_text text = node.append_child(row.Element).text();
            const model::TROFieldInfo &field = *row.Field;
            switch (row.Kind) {
            case TKind::S:
                text.set(std::string(core::TrimControl(model::FieldString(record, field))).c_str());
                break;
            case TKind::I:
                // The width must follow the field's kind: reading a 32-bit member as 64 bits would
                // take in the bytes behind it.
                text.set(core::IntToStr(field.Kind == model::TFieldKind::Int64
                                            ? Member<std::int64_t>(record, field)
                                            : Member<std::int32_t>(record, field))
                             .c_str());
                break;
            case TKind::F:
                text.set(core::FloatToStr(Member<double>(record, field)).c_str());
                break;
            case TKind::B:
                text.set(Member<bool>(record, field) ? "1" : "0");
                break;
            case TKind::D:
                text.set(WriteDateTime(Member<core::TDateTime>(record, field)).c_str());
                break;
            case TKind::StateCode: {
                const model::TState *state = PeekState(record, field);
                // A missing state is written as code 0 and, by its name row, as an empty name;
                // read back, that gives a state object with code 0 in place of null.
                text.set(core::IntToStr(state ? state->Code : 0).c_str());
                break;
            }
            case TKind::StateName: {
                const model::TState *state = PeekState(record, field);
                // The temporary string lives until the end of this statement, so its pointer is
                // still valid while set copies the text.
                text.set(state ? std::string(core::TrimControl(state->Name)).c_str() : "");
                break;
            }
            case TKind::Nested:
                break;
            }
        }
    }

    //! The row of an element name, compared exactly; null for an unknown child.
    const TBoundRow *Find(const pugi::xml_node &child) const
    {
        for (const TBoundRow &row : m_rows)
            if (SameElement(child, row.Element))
                return &row;
        return nullptr;
    }

    // Stores a child's text in the field of its row. Not for Nested rows, whose null Field would
    // be dereferenced at once; ReadElement sends those to its callback.
    static void Read(model::TROComplexType &record, const TBoundRow &row,
                     const pugi::xml_node &child)
    {
        const model::TROFieldInfo &field = *row.Field;
        const std::string text = Trimmed(child);
        switch (row.Kind) {
        case TKind::S:
            model::SetFieldString(record, field, text);
            break;
        case TKind::I:
            if (field.Kind == model::TFieldKind::Int64)
                Member<std::int64_t>(record, field) = core::StrToInt64(text);
            else
                Member<std::int32_t>(record, field) = core::StrToInt(text);
            break;
        case TKind::F:
            Member<double>(record, field) = core::StrToFloat(text);
            break;
        case TKind::B:
            Member<bool>(record, field) = ReadBoolean(text);
            break;
        case TKind::D:
            Member<core::TDateTime>(record, field) = ReadDateTime(text);
            break;
        case TKind::StateCode:
            EnsureState(record, field).Code = core::StrToInt(text);
            break;
        case TKind::StateName:
            EnsureState(record, field).Name = text;
            break;
        case TKind::Nested:
            break;
        }
    }

private:
    std::vector<TBoundRow> m_rows;
};

// Reads every child of `node` into a new record: table fields by the generic reader, the
// rest by `nested`, which answers nothing for an element it does not know either.
template <typename TRecord, typename Nested>
std::unique_ptr<TRecord> ReadElement(const TElementTable &table, const pugi::xml_node &node,
                                     Nested &&nested)
{
    // The record starts with its class's defaults, and a field whose element is absent keeps them.
    // If a conversion throws, the half-filled record is freed and the error reaches the caller.
    auto record = std::make_unique<TRecord>();
    // Walks the document, not the table, so children may come in any order and a repeated plain
    // element overwrites the earlier value. Text nodes between elements have an empty name and
    // match no row.
    for (const pugi::xml_node &child : node.children()) {
        const TBoundRow *row = table.Find(child);
        if (!row)
            continue;
        if (row->Kind == TKind::Nested)
            nested(*record, child);
        else
            TElementTable::Read(*record, *row, child);
    }
    return record;
}

// For elements without nested rows: the callback does nothing, so a Nested row added to such a
// table would be skipped silently.
template <typename TRecord>
std::unique_ptr<TRecord> ReadFlat(const TElementTable &table, const pugi::xml_node &node)
{
    return ReadElement<TRecord>(table, node, [](TRecord &, const pugi::xml_node &) {});
}

// The records of a list element: the children named `item`, in document order.
template <typename TArray, typename ReadItem>
void ReadList(TArray &array, const pugi::xml_node &list, const char *item, ReadItem &&read)
{
    // Children of another name are passed over. New records are added to what the array already
    // holds, so a second list element in the same parent extends the first.
    for (const pugi::xml_node &child : list.children(item))
        array.Add(read(child));
}

// The caller appends the list element, so a null array still leaves an empty element in the
// document. Null entries are skipped.
template <typename TArray, typename WriteItem>
void WriteList(const TArray *array, pugi::xml_node list, WriteItem &&write)
{
    if (!array)
        return;
    for (int i = 0; i < array->Count(); ++i)
        if (const auto *item = array->GetItems(i))
            write(*item, list);
}

// --- the element tables ----------------------------------------------------------------------

constexpr TRow kPosOrderRows[] = {
    {"ORDER_NO", "OrderNo", TKind::S},
    {"LAYAWAY_ORDER_NO", "LayawayOrderNo", TKind::S},
    {"CLIENT_FID", "ClientFid", TKind::S},
    {"STOREHOUSE_NUM", "StorehouseNum", TKind::I},
    {"SYSTEM_BOOK_CODE", "SystemBookCode", TKind::S},
    {"BRANCH_NUM", "BranchNum", TKind::I},
    {"SHIFT_TABLE_NUM", "ShiftTableNum", TKind::I},
    {"SHIFT_TABLE_BIZDAY", "ShiftTableBizDay", TKind::S},
    {"ORDER_DATE", "OrderDate", TKind::D},
    {"ORDER_SOLD_BY", "OrderSoldBy", TKind::S},
    {"ORDER_OPERATOR", "OrderOperator", TKind::S},
    {"ORDER_OPERATE_TIME", "OrderOperateTime", TKind::D},
    {"ORDER_FLAG", "OrderFlag", TKind::B},
    {"ORDER_PRINTED_NUM", "OrderPrintedNum", TKind::S},
    {"ORDER_CARD_USER", "OrderCardUser", TKind::S},
    {"ORDER_CARD_TYPE_DESC", "OrderCardTypeDesc", TKind::S},
    {"ORDER_DISCOUNT_MONEY", "OrderDiscountMoney", TKind::F},
    {"ORDER_MGR_DISCOUNT_MONEY", "OrderMgrDiscountMoney", TKind::F},
    {"ORDER_PAYMENT_MONEY", "OrderPaymentMoney", TKind::F},
    {"ORDER_STATE_CODE", "OrderState", TKind::StateCode},
    {"ORDER_STATE_NAME", "OrderState", TKind::StateName},
    {"ORDER_COMMISSION", "OrderCommission", TKind::F},
    {"ORDER_TOTAL_MONEY", "OrderTotalMoney", TKind::F},
    {"ORDER_ROUND", "OrderRound", TKind::F},
    {"ORDER_BALANCE", "OrderBalance", TKind::F},
    {"ORDER_TOTAL_INVOICE", "OrderTotalInvoice", TKind::F},
    {"ORDER_CHANGE", "OrderChange", TKind::F},
    {"ORDER_TIME", "OrderTime", TKind::D},
    {"ORDER_MACHINE", "OrderMachine", TKind::S},
    {"ORDER_CHANGE_AUDITOR", "OrderChangeAuditor", TKind::S},
    {"ORDER_CHANGE_TIME", "OrderChangeTime", TKind::D},
    {"ORDER_PAYEE", "OrderPayee", TKind::S},
    {"ORDER_MEMO", "OrderMemo", TKind::S},
    {"ORDER_POINT", "OrderPoint", TKind::F},
    {"ORDER_GROSS_PROFIT", "OrderGrossProfit", TKind::F},
    {"ORDER_COUPON_TOTAL_MONEY", "OrderCouponTotalMoney", TKind::F},
    {"ORDER_COUPON_PAYMENT_MONEY", "OrderCouponPaymentMoney", TKind::F},
    {"ORDER_CARD_TYPE", "OrderCardType", TKind::I},
    {"ORDER_CARD_USER_NUM", "OrderCardUserNum", TKind::I},
    {"CLIENT_ORDER", nullptr, TKind::Nested},
    {"POS_ORDER_DETAIL_LIST", nullptr, TKind::Nested},
    {"PAYMENT_LIST", nullptr, TKind::Nested},
    {"INVOICE_CHANGE_LIST", nullptr, TKind::Nested, false},
};

constexpr TRow kClientOrderRows[] = {
    {"ORDER_NO", "OrderNo", TKind::S},
    {"CLIENT_FID", "ClientFid", TKind::S},
    {"CLIENT_ORDER_PHONE", "ClientOrderPhone", TKind::S},
    {"CLIENT_ORDER_CLIENT_NAME", "ClientOrderClientName", TKind::S},
    {"CLIENT_ORDER_DATE", "ClientOrderDate", TKind::D},
    {"CLIENT_ORDER_PAID", "ClientOrderPaid", TKind::F},
    {"CLIENT_ORDER_BILL_TO", "ClientOrderBillTo", TKind::S},
    {"CLIENT_ORDER_SHIP_TO", "ClientOrderShipTo", TKind::S},
    {"CLIENT_ORDER_MEMO", "ClientOrderMemo", TKind::S},
};

// Element and field names differ in places, as with CUSTOMIZE_GROUP_NUM and
// CustomizePackageGroupNum, so neither can be derived from the other. ORDER_DETAIL_ASSIST_AMOUNT
// is written behind the kit lines, and EX_CARD_SALE_SHARE_DISCOUNT is read but not written, so a
// line written and read back has the default there.
constexpr TRow kPosOrderDetailRows[] = {
    {"ORDER_NO", "OrderNo", TKind::S},
    {"ORDER_DETAIL_NUM", "OrderDetailNum", TKind::I},
    {"ORDER_DETAIL_ITEM_MATRIX_NUM", "OrderDetailItemMatrixNum", TKind::I},
    {"ITEM_NUM", "ItemNum", TKind::I},
    {"ORDER_DETAIL_TYPE", "OrderDetailType", TKind::S},
    {"ORDER_DETAIL_ITEM", "OrderDetailItem", TKind::S},
    {"ORDER_DETAIL_ITEM_DEPARTMENT", "OrderDetailItemDepartment", TKind::S},
    {"ORDER_DETAIL_STD_PRICE", "OrderDetailStdPrice", TKind::F},
    {"ORDER_DETAIL_PRICE", "OrderDetailPrice", TKind::F},
    {"ORDER_DETAIL_AMOUNT", "OrderDetailAmount", TKind::F},
    {"ORDER_DETAIL_MONEY", "OrderDetailMoney", TKind::F},
    {"ORDER_DETAIL_APPEND_MONEY", "OrderDetailAppendMoney", TKind::F},
    {"ORDER_DETAIL_DISCOUNT", "OrderDetailDiscount", TKind::F},
    {"ORDER_DETAIL_TAX", "OrderDetailTax", TKind::F},
    {"ORDER_DETAIL_PAYMENT_MONEY", "OrderDetailPaymentMoney", TKind::F},
    {"ORDER_DETAIL_STATE_CODE", "OrderDetailState", TKind::StateCode},
    {"ORDER_DETAIL_STATE_NAME", "OrderDetailState", TKind::StateName},
    {"ORDER_DETAIL_AUDITOR", "OrderDetailAuditor", TKind::S},
    {"ORDER_DETAIL_MEMO", "OrderDetailMemo", TKind::S},
    {"ORDER_DETAIL_POLICY_PROMOTION_FLAG", "OrderDetailPolicyPromotionFlag", TKind::B},
    {"ORDER_DETAIL_POLICY_PROMOTION_QUANTITY_FLAG", "OrderDetailPolicyPromotionQuantityFlag",
     TKind::B},
    {"ORDER_DETAIL_POLICY_PROMOTION_MONEY_FLAG", "OrderDetailPolicyPromotionMoneyFlag", TKind::B},
    {"ORDER_DETAIL_POLICY_PRESENT_FLAG", "OrderDetailPolicyPresentFlag", TKind::B},
    {"ORDER_DETAIL_POLICY_FID", "OrderDetailPolicyFid", TKind::S},
    {"ORDER_DETAIL_POLICY_DETAIL_NUM", "OrderDetailPolicyDetailNum", TKind::I},
    {"ORDER_DETAIL_COST", "OrderDetailCost", TKind::F},
    {"ORDER_DETAIL_GROSS_PROFIT", "OrderDetailGrossProfit", TKind::F},
    {"ORDER_DETAIL_PRODUCING_DATE", "OrderDetailProducingDate", TKind::D},
    {"ORDER_DETAIL_LOT_NUMBER", "OrderDetailLotNumber", TKind::S},
    {"ORDER_DETAIL_TICKET_UUID", "OrderDetailTicketUuid", TKind::S},
    {"ORDER_DETAIL_COMMISSION", "OrderDetailCommission", TKind::F},
    // the one element name in lower case
    {"order_detail_promotion_type", "OrderDetailPromotionType", TKind::I},
    {"ORDER_DETAIL_SHARE_DISCOUNT", "OrderDetailShareDiscount", TKind::F},
    {"ORDER_DETAIL_MEMBER_PRICE", "OrderDetailMemberPrice", TKind::F},
    {"COUPON_SALE_SHARE_DISCOUNT", "CouponSaleShareDiscount", TKind::F},
    {"DISCOUNT_CODE_BARCODE", "DiscountCodeBarcode", TKind::S},
    {"POS_ITEM_PACKAGE_NAME", "PosItemPackageName", TKind::S},
    {"POS_ITEM_PACKAGE_WEIGHT", "PosItemPackageWeight", TKind::F},
    {"CUSTOMIZE_PACKAGE_NO", "CustomizePackageNo", TKind::S},
    {"CUSTOMIZE_GROUP_NUM", "CustomizePackageGroupNum", TKind::I},
    {"POS_ORDER_KIT_DETAIL_LIST", nullptr, TKind::Nested},
    {"ORDER_DETAIL_ASSIST_AMOUNT", "OrderDetailAssistAmount", TKind::F},
    {"EX_CARD_SALE_SHARE_DISCOUNT", "ExCardSaleShareDiscount", TKind::F, false},
};

// Each kit line repeats the order number and line number as plain fields; reading takes them from
// the text and does not compare them with the line around it.
constexpr TRow kPosOrderKitDetailRows[] = {
    {"ORDER_NO", "OrderNo", TKind::S},
    {"ORDER_DETAIL_NUM", "OrderDetailNum", TKind::I},
    {"ORDER_KIT_DETAIL_NUM", "OrderKitDetailNum", TKind::I},
    {"ITEM_NUM", "ItemNum", TKind::I},
    {"ORDER_KIT_DETAIL_ITEM_NAME", "OrderKitDetailItemName", TKind::S},
    {"ORDER_KIT_DETAIL_DEPARTMENT", "OrderKitDetailDepartment", TKind::S},
    {"ORDER_KIT_DETAIL_STD_PRICE", "OrderKitDetailStdPrice", TKind::F},
    {"ORDER_KIT_DETAIL_PRICE", "OrderKitDetailPrice", TKind::F},
    {"ORDER_KIT_DETAIL_AMOUNT", "OrderKitDetailAmount", TKind::F},
    {"ORDER_KIT_DETAIL_MONEY", "OrderKitDetailMoney", TKind::F},
    {"ORDER_KIT_DETAIL_APPEND_MONEY", "OrderKitDetailAppendMoney", TKind::F},
    {"ORDER_KIT_DETAIL_DISCOUNT", "OrderKitDetailDiscount", TKind::F},
    {"ORDER_KIT_DETAIL_TAX", "OrderKitDetailTax", TKind::F},
    {"ORDER_KIT_DETAIL_PAYMENT_MONEY", "OrderKitDetailPaymentMoney", TKind::F},
    {"ORDER_KIT_DETAIL_ITEM_MATRIX_NUM", "OrderKitDetailItemMatrixNum", TKind::I},
    {"ORDER_KIT_DETAIL_ITEM_SERIAL_NUMBER", "OrderKitDetailItemSerialNumber", TKind::S},
    {"ORDER_KIT_DETAIL_MEMO", "OrderKitDetailMemo", TKind::S},
    {"ORDER_KIT_DETAIL_COST", "OrderKitDetailCost", TKind::F},
    {"ORDER_KIT_DETAIL_GROSS_PROFIT", "OrderKitDetailGrossProfit", TKind::F},
    {"ORDER_KIT_DETAIL_PRODUCING_DATE", "OrderKitDetailProducingDate", TKind::D},
    {"ORDER_KIT_DETAIL_LOT_NUMBER", "OrderKitDetailLotNumber", TKind::S},
};

// Field names follow TPayment's own spelling, such as ShiftTableBizday where the order has
// ShiftTableBizDay. Element names such as PAYMENT_LASTEST_DATE must stay letter for letter, since
// Find compares them exactly.
constexpr TRow kPaymentRows[] = {
    {"SYSTEM_BOOK_CODE", "SystemBookCode", TKind::S},
    {"BRANCH_NUM", "BranchNum", TKind::I},
    {"SHIFT_TABLE_NUM", "ShiftTableNum", TKind::I},
    {"SHIFT_TABLE_BIZDAY", "ShiftTableBizday", TKind::S},
    {"ORDER_NO", "OrderNo", TKind::S},
    {"PAYMENT_NO", "PaymentNo", TKind::S},
    {"PAYMENT_TIME", "PaymentTime", TKind::D},
    {"PAYMENT_PAY_BY", "PaymentPayBy", TKind::S},
    {"PAYMENT_ROUND", "PaymentRound", TKind::F},
    {"PAYMENT_RECEIVE", "PaymentReceive", TKind::F},
    {"PAYMENT_MONEY", "PaymentMoney", TKind::F},
    {"PAYMENT_CHANGE", "PaymentChange", TKind::F},
    {"PAYMENT_PAID", "PaymentPaid", TKind::F},
    {"PAYMENT_BALANCE", "PaymentBalance", TKind::F},
    {"PAYMENT_BILL_NO", "PaymentBillNo", TKind::S},
    {"PAYMENT_MEMO", "PaymentMemo", TKind::S},
    {"PAYMENT_ACCT_NO", "PaymentAcctNO", TKind::S},
    {"PAYMENT_AUDITOR", "PaymentAuditor", TKind::S},
    {"PAYMENT_MACHINE", "PaymentMachine", TKind::S},
    {"PAYMENT_CUST_NUM", "PaymentCustNum", TKind::I},
    {"PAYMENT_CARD_BALANCE", "PaymentCardBalance", TKind::F},
    {"PAYMENT_CONSUME_COUNT", "PaymentConsumeCount", TKind::I},
    {"PAYMENT_FLAG", "PaymentFlag", TKind::B},
    {"PAYMENT_DATE", "PaymentDate", TKind::D},
    {"PAYMENT_LASTEST_DATE", "PaymentLastestDate", TKind::D},
    {"CLIENT_FID", "ClientFid", TKind::S},
    {"ACCOUNT_BANK_NUM", "AccountBankNum", TKind::I},
};

// The order's table marks INVOICE_CHANGE_LIST as not written, so these rows serve reading.
// SHIFT_TABLE is the single nested row, and TInvoiceChangeHelper::ReadNode relies on that.
constexpr TRow kInvoiceChangeRows[] = {
    {"INVOICE_CHANGE_NO", "InvoiceChangeNo", TKind::S},
    {"ORDER_NO", "OrderNo", TKind::S},
    {"SYSTEM_BOOK_CODE", "SystemBookCode", TKind::S},
    {"BRANCH_NUM", "BranchNum", TKind::I},
    {"SHIFT_TABLE_NUM", "ShiftTableNum", TKind::I},
    {"SHIFT_TABLE_BIZDAY", "ShiftTableBizday", TKind::S},
    {"INVOICE_CHANGE_CONTENT", "InvoiceChangeContent", TKind::S},
    {"INVOICE_CHANGE_DATE", "InvoiceChangeDate", TKind::D},
    {"INVOICE_CHANGE_AUDITOR", "InvoiceChangeAuditor", TKind::S},
    {"INVOICE_CHANGE_MACHINE", "InvoiceChangeMachine", TKind::S},
    {"SHIFT_TABLE", nullptr, TKind::Nested, false},
};

// Bound at the first call, so it does not depend on the order in which static objects of other
// source files are set up. The language makes this first initialisation thread-safe; if the
// binding throws, the next call tries again. The other tables below work the same way.
const TElementTable &PosOrderTable()
{
    static const TElementTable table(model::TPosOrder::kClassInfo, kPosOrderRows);
    return table;
}
const TElementTable &ClientOrderTable()
{
    static const TElementTable table(model::TClientOrder::kClassInfo, kClientOrderRows);
    return table;
}
const TElementTable &PosOrderDetailTable()
{
    static const TElementTable table(model::TPosOrderDetail::kClassInfo, kPosOrderDetailRows);
    return table;
}
const TElementTable &PosOrderKitDetailTable()
{
    static const TElementTable table(model::TPosOrderKitDetail::kClassInfo,
                                     kPosOrderKitDetailRows);
    return table;
}
const TElementTable &PaymentTable()
{
    static const TElementTable table(model::TPayment::kClassInfo, kPaymentRows);
    return table;
}
const TElementTable &InvoiceChangeTable()
{
    static const TElementTable table(model::TInvoiceChange::kClassInfo, kInvoiceChangeRows);
    return table;
}

// Names GBK although PosOrderToXml returns UTF-8: the bytes agree with the declaration once the
// text has been converted to GBK.
constexpr const char *kDeclaration = "<?xml version=\"1.0\" encoding=\"GBK\"?>";

} // namespace

// --- the order and its document --------------------------------------------------------------

std::string TPosOrderHelper::PosOrderToXml(const model::TPosOrder &order)
{
    pugi::xml_document doc;
    WriteNode(order, doc.append_child("POS_ORDER_LIST"));
    std::ostringstream out;
    // Raw format adds no indentation or line breaks. pugixml's own declaration is suppressed
    // because kDeclaration is put in front; otherwise the text would have two.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::string(kDeclaration) + "\r\n" + out.str() + "\r\n";
}

// Gives one record per POS_ORDER under the root, whose own name is not checked; the array may be
// empty. Broken XML, a text without a root element or a malformed date raises an error, and then
// no orders are returned.
std::unique_ptr<model::TPosOrderArray> TPosOrderHelper::XmlToPosOrderArray(std::string_view xml)
{
    pugi::xml_document doc;
    // in-memory text is UTF-8, whatever the declaration names
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw core::EConvertError(std::string("订单XML格式错误: ") + parsed.description()
                                  + " (offset " + std::to_string(parsed.offset) + ")");
    auto orders = std::make_unique<model::TPosOrderArray>();
    for (const pugi::xml_node &child : doc.document_element().children("POS_ORDER"))
        orders->Add(ReadNode(child));
    return orders;
}

std::unique_ptr<model::TPosOrder> TPosOrderHelper::XmlToPosOrder(std::string_view xml)
{
    // Blank input is answered with null before parsing, because XmlToPosOrderArray would raise on
    // it.
    if (core::TrimControl(xml).empty())
        return nullptr;
    std::unique_ptr<model::TPosOrderArray> orders = XmlToPosOrderArray(xml);
    if (orders->Count() == 0)
        return nullptr;
    // Takes the first order out of the array and passes its ownership to the caller; further
    // orders are freed with the array.
    return orders->ReleaseItem(0);
}

// To be called on GBK bytes before the parsing methods, which read UTF-8 whatever the declaration
// says. The declaration is plain ASCII, so it passes unchanged and still names GBK afterwards.
std::string TPosOrderHelper::XmlFromGbkBytes(std::string_view bytes)
{
    return core::GbkToUtf8(bytes);
}

pugi::xml_node TPosOrderHelper::WriteNode(const model::TPosOrder &order, pugi::xml_node parent)
{
    pugi::xml_node node = parent.append_child("POS_ORDER");
    // The callback runs during the walk, so the nested elements land where their rows stand, here
    // after the plain fields. A Nested row whose name is not tested here would write nothing.
    PosOrderTable().Write(order, node, [&](const char *element) {
        if (std::strcmp(element, "CLIENT_ORDER") == 0) {
            // An order without a client order still gets a full CLIENT_ORDER element with default
            // values, so reading it back gives a client order object where there was none.
            const model::TClientOrder none;
            const model::TClientOrder *client = order.PeekClientOrder();
            TClientOrderHelper::WriteNode(client ? *client : none, node);
        } else if (std::strcmp(element, "POS_ORDER_DETAIL_LIST") == 0) {
            WriteList(order.PeekPosOrderDetailArray(), node.append_child(element),
                      TPosOrderDetailHelper::WriteNode);
        } else if (std::strcmp(element, "PAYMENT_LIST") == 0) {
            WriteList(order.PeekPaymentArray(), node.append_child(element),
                      TPaymentHelper::WriteNode);
        }
    });
    return node;
}

std::unique_ptr<model::TPosOrder> TPosOrderHelper::ReadNode(const pugi::xml_node &node)
{
    // Reverses WriteNode except for what is marked as not written: invoice changes are taken in
    // here, but an order written and read back has lost them.
    return ReadElement<model::TPosOrder>(
        PosOrderTable(), node, [](model::TPosOrder &order, const pugi::xml_node &child) {
            if (SameElement(child, "CLIENT_ORDER"))
                order.SetClientOrder(TClientOrderHelper::ReadNode(child));
            else if (SameElement(child, "POS_ORDER_DETAIL_LIST"))
                ReadList(*order.GetPosOrderDetailArray(), child, "POS_ORDER_DETAIL",
                         TPosOrderDetailHelper::ReadNode);
            else if (SameElement(child, "PAYMENT_LIST"))
                ReadList(*order.GetPaymentArray(), child, "PAYMENT", TPaymentHelper::ReadNode);
            else if (SameElement(child, "INVOICE_CHANGE_LIST"))
                ReadList(*order.GetInvoiceChangeArray(), child, "INVOICE_CHANGE",
                         TInvoiceChangeHelper::ReadNode);
        });
}

// --- the element helpers ---------------------------------------------------------------------

pugi::xml_node TClientOrderHelper::WriteNode(const model::TClientOrder &client,
                                             pugi::xml_node parent)
{
    pugi::xml_node node = parent.append_child("CLIENT_ORDER");
    ClientOrderTable().Write(client, node, [](const char *) {});
    return node;
}

std::unique_ptr<model::TClientOrder> TClientOrderHelper::ReadNode(const pugi::xml_node &node)
{
    return ReadFlat<model::TClientOrder>(ClientOrderTable(), node);
}

pugi::xml_node TPosOrderDetailHelper::WriteNode(const model::TPosOrderDetail &line,
                                                pugi::xml_node parent)
{
    pugi::xml_node node = parent.append_child("POS_ORDER_DETAIL");
    // The callback does not test the name: the kit list is the single Nested row of this table,
    // and a second one would need a branch here and in ReadNode.
    PosOrderDetailTable().Write(line, node, [&](const char *element) {
        // written even when the line has no kit lines
        WriteList(line.PeekPosOrderKitDetailList(), node.append_child(element),
                  TPosOrderKitDetailHelper::WriteNode);
    });
    return node;
}

std::unique_ptr<model::TPosOrderDetail> TPosOrderDetailHelper::ReadNode(const pugi::xml_node &node)
{
    return ReadElement<model::TPosOrderDetail>(
        PosOrderDetailTable(), node, [](model::TPosOrderDetail &line, const pugi::xml_node &child) {
            ReadList(*line.GetPosOrderKitDetailList(), child, "POS_ORDER_KIT_DETAIL",
                     TPosOrderKitDetailHelper::ReadNode);
        });
}

pugi::xml_node TPosOrderKitDetailHelper::WriteNode(const model::TPosOrderKitDetail &kit,
                                                   pugi::xml_node parent)
{
    pugi::xml_node node = parent.append_child("POS_ORDER_KIT_DETAIL");
    PosOrderKitDetailTable().Write(kit, node, [](const char *) {});
    return node;
}

std::unique_ptr<model::TPosOrderKitDetail>
TPosOrderKitDetailHelper::ReadNode(const pugi::xml_node &node)
{
    return ReadFlat<model::TPosOrderKitDetail>(PosOrderKitDetailTable(), node);
}

pugi::xml_node TPaymentHelper::WriteNode(const model::TPayment &payment, pugi::xml_node parent)
{
    pugi::xml_node node = parent.append_child("PAYMENT");
    PaymentTable().Write(payment, node, [](const char *) {});
    return node;
}

std::unique_ptr<model::TPayment> TPaymentHelper::ReadNode(const pugi::xml_node &node)
{
    return ReadFlat<model::TPayment>(PaymentTable(), node);
}

std::unique_ptr<model::TInvoiceChange> TInvoiceChangeHelper::ReadNode(const pugi::xml_node &node)
{
    // The one Nested row is SHIFT_TABLE, so the child needs no name test before it is read as the
    // change's shift table.
    return ReadElement<model::TInvoiceChange>(
        InvoiceChangeTable(), node, [](model::TInvoiceChange &change, const pugi::xml_node &child) {
            change.SetShiftTable(TShiftTableHelper::ReadNode(child));
        });
}

} // namespace localdb
