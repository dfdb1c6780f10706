/*
 * Reads the receipt template answers and the order data a template is filled with, and writes the
 * same records back as JSON. Every reader gives null for anything but an object, and the list
 * readers are built on them, so a list drops its unusable elements. Order data can be written in
 * two ways: as a value tree, or straight to indented ASCII text through a small writer that has to
 * produce what the JSON library would for that tree. A template context carries its order data as
 * JSON text inside a JSON string, so that text is parsed on reading and rendered again on writing.
 * A key added to the order data or its lines has to go into the reader and both writers.
 */
#include "services/json/receipt/MasfTemplateJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json::receipt {

namespace {

std::string MasfText(const TJsonValue *object, const char *key)
{
    return ReadText(Member(object, key));
}

bool MasfIsObject(const TJsonValue *object)
{
    return object != nullptr && object->is_object();
}

// Reads each element through T::FromJson, keeping the order. An element that gives null is
// skipped, so [{...}, 5, {...}] yields two items and an index in the result need not match the
// index in the JSON. Null or a value that is not an array yields an empty vector.
template <typename T>
std::vector<T> MasfReadArray(const TJsonValue *array)
{
    std::vector<T> items;
    if (!array || !array->is_array())
        return items;
    for (const TJsonValue &element : *array)
        if (auto item = T::FromJson(&element))
            items.push_back(std::move(*item));
    return items;
}

// The array reader for JSON that arrives as text. Text that gives no parsed value ends as an empty
// vector, the same result as an empty array, so a caller cannot tell the two apart.
template <typename T>
std::vector<T> MasfReadArrayText(std::string_view text)
{
    const std::shared_ptr<TJsonValue> parsed = ParseJsonLenient(text);
    return parsed ? MasfReadArray<T>(parsed.get()) : std::vector<T>();
}

template <typename T>
TJsonValue MasfWriteArray(const std::vector<T> &lines)
{
    // Starting from an explicit array makes an empty vector come out as [] and not as null.
    TJsonValue array = TJsonValue::array();
    for (const T &line : lines)
        array.push_back(line.ToJson());
    return array;
}

void MasfAppendUnicodeEscape(std::string &out, unsigned value)
{
    static const char *hex = "0123456789abcdef";
    // Six characters without a terminating zero, which is why the length is passed to append.
    const char escape[6] = {'\\',
                            'u',
                            hex[(value >> 12) & 0x0F],
                            hex[(value >> 8) & 0x0F],
                            hex[(value >> 4) & 0x0F],
                            hex[value & 0x0F]};
    out.append(escape, sizeof escape);
}

// True for bytes 0x80 to 0xBF, whose top two bits are 10.
bool MasfIsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Characters that stand unchanged in an ASCII JSON string. 0x7F is left out because the library
// escapes it too when it writes ASCII only.
bool MasfIsPlain(unsigned char c)
{
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

//! Appends `text` escaped as the JSON library escapes a string with every character outside
//! ASCII written as \uXXXX; false (with `out` partly written) on any byte sequence that is not
//! well-formed UTF-8, which the caller leaves to the library's own replacement rules.
bool MasfAppendEscapedUtf8(std::string &out, std::string_view text)
{
    const std::size_t size = text.size();
    std::size_t i = 0;
    // Each pass handles one run of plain characters or one character to escape, and moves `i` past
    // it. Copying whole runs keeps the common ASCII text to a single append.
    while (i < size) {
        std::size_t plain = i;
        while (plain < size && MasfIsPlain(static_cast<unsigned char>(text[plain])))
            ++plain;
        if (plain > i) {
            out.append(text.data() + i, plain - i);
            i = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            const char escape[2] = {'\\', static_cast<char>(c)};
            out.append(escape, 2);
            ++i;
            continue;
        }
        if (c < 0x20) {
            switch (c) {
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                MasfAppendUnicodeEscape(out, c);
                break;
            }
            ++i;
            continue;
        }
        if (c == 0x7F) {
            MasfAppendUnicodeEscape(out, c);
            ++i;
            continue;
        }
        // Well-formed sequences only: no overlong forms, no surrogates, nothing above U+10FFFF.
        unsigned codepoint = 0;
        std::size_t length = 0;
        // Bounds for the second byte only. Some lead bytes narrow them below, while the third and
        // fourth bytes may take the full continuation range.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // The lead byte gives the length and the top bits of the code point. 0xC0 and 0xC1 are
        // missing because they could only start overlong forms; they fall to the last branch along
        // with stray continuation bytes and 0xF5 upwards.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            codepoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codepoint = c & 0x0F;
            // After 0xE0 a second byte below 0xA0 would encode a value that fits in two bytes;
            // after 0xED one above 0x9F would land in the surrogates from U+D800.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codepoint = c & 0x07;
            // After 0xF0 a second byte below 0x90 would encode a value under U+10000; after 0xF4
            // one above 0x8F would pass U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the following bytes
        // are read.
        if (i + length > size)
            return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high)
            return false;
        codepoint = (codepoint << 6) | (second & 0x3F);
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (!MasfIsContinuation(next))
                return false;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        if (codepoint <= 0xFFFF) {
            MasfAppendUnicodeEscape(out, codepoint);
        } else {
            // The high and low surrogate. 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000
            // offset in the same addition: U+1F600 gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 + 0x200
            // = 0xDE00.
            MasfAppendUnicodeEscape(out, 0xD7C0 + (codepoint >> 10));
            MasfAppendUnicodeEscape(out, 0xDC00 + (codepoint & 0x3FF));
        }
        i += length;
    }
    return true;
}

// Appends `text` as a complete JSON string, quotes included. The own escaper handles well-formed
// text; anything else goes to the library, which puts the replacement character where bytes do not
// decode.
void MasfAppendString(std::string &out, std::string_view text)
{
    const std::size_t mark = out.size();
    out += '"';
    if (MasfAppendEscapedUtf8(out, text)) {
        out += '"';
        return;
    }
    // Takes back the opening quote and whatever was escaped before the bad byte, since dump writes
    // the whole string again with its own quotes.
    out.resize(mark);
    out += TJsonValue(std::string(text)).dump(-1, ' ', true, TJsonValue::error_handler_t::replace);
}

//! Writes indented JSON text straight into one string, byte for byte as IndentedAsciiJson
//! writes the same value tree: four spaces a level, ": " after a key, "[]" for an empty array.
class MasfIndentedText
{
public:
    // The reserve is only a starting capacity; the text may grow past it. The calls must nest
    // properly, each Begin with its own End, as the writer does not check that a closing bracket
    // matches the open one.
    explicit MasfIndentedText(std::size_t reserve) { m_out.reserve(reserve); }

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    //! `key` is one of this file's own plain ASCII names, so it needs no escaping.
    void Key(std::string_view key)
    {
        // Needs an open object, because the line break and comma depend on the innermost level.
        // The flag then tells a following Open to put its bracket on this line, after the colon.
        NextMember();
        m_out += '"';
        m_out.append(key);
        m_out.append("\": ", 3);
        m_afterKey = true;
    }
    void Text(std::string_view key, std::string_view value)
    {
        Key(key);
        // The value follows at once as a string, so the flag must not remain set; the next bracket
        // would otherwise be written without its line break.
        m_afterKey = false;
        MasfAppendString(m_out, value);
    }
    // Moves the text out, so it is the last call on a writer, made once every level is closed.
    std::string Take() { return std::move(m_out); }

private:
    // Starts a new line for a key or an array element, with a comma before it unless it is the
    // first of its level. At least one level must be open.
    void NextMember()
    {
        static constexpr std::string_view kBreak = ",\n                ";
        const std::size_t indent = 4 * m_empty.size();
        // Read before the next statement marks the level as filled; the other way round no member
        // would count as the first.
        const bool first = m_empty.back();
        m_empty.back() = false;
        // Comma, line break and indent are cut from one constant in a single append while the
        // depth fits. At one level the first member takes "\n" and four spaces, starting after the
        // comma, and a later one ",\n" and four spaces. Deeper levels are put together piece by
        // piece below.
        if (indent + 2 <= kBreak.size()) {
            m_out.append(kBreak.substr(first ? 1 : 0, indent + (first ? 1 : 2)));
            return;
        }
        if (!first)
            m_out += ',';
        m_out += '\n';
        m_out.append(indent, ' ');
    }
    void Open(char bracket)
    {
        // An array element starts on its own line. The outermost bracket has no level around it,
        // and a bracket after a key stays on the key's line.
        if (!m_afterKey && !m_empty.empty())
            NextMember();
        m_afterKey = false;
        m_out += bracket;
        m_empty.push_back(true);
    }
    void Close(char bracket)
    {
        const bool empty = m_empty.back();
        m_empty.pop_back();
        // A level without members closes directly, giving "[]" or "{}". Otherwise the level has
        // already been removed here, so the bracket lines up with the line that opened it: closing
        // an array inside the outermost object indents by four.
        if (!empty) {
            m_out += '\n';
            m_out.append(4 * m_empty.size(), ' ');
        }
        m_out += bracket;
    }

    std::string m_out;
    //! One entry a level open: true while it has no member yet.
    std::vector<bool> m_empty;
    // True between a key and the bracket of its value.
    bool m_afterKey = false;
};
} // namespace

// The library's own rendering, with four spaces a level, non-ASCII characters escaped and
// undecodable bytes replaced. MasfIndentedText has to follow any change to these settings.
std::string IndentedAsciiJson(const TJsonValue &value)
{
    return value.dump(4, ' ', true, TJsonValue::error_handler_t::replace);
}

std::unique_ptr<TMasfPosTemplate> TMasfPosTemplate::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TMasfPosTemplate>();
    result->ReportTemplateId = MasfText(object, "report_template_id");
    result->ReportTemplateThirdId = MasfText(object, "report_template_third_id");
    result->ReportTemplateContent = MasfText(object, "report_template_content");
    return result;
}

std::unique_ptr<TMasfPosTemplateResponse>
TMasfPosTemplateResponse::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TMasfPosTemplateResponse>();
    result->Code = ReadInt(Member(object, "code"));
    result->Message = MasfText(object, "message");
    // Data stays null when "data" is missing or no object, while the response itself is still
    // returned with its code and message. Callers must test Data before using it.
    result->Data = TMasfPosTemplate::FromJson(Member(object, "data"));
    return result;
}

// Keeps the template type as given; it is trimmed only when the request is written.
TMasfPosRequest TMasfPosRequest::Create(int branchNum, std::string templateType)
{
    TMasfPosRequest request;
    request.BranchNum = branchNum;
    request.ReportTemplateType = std::move(templateType);
    return request;
}

TJsonValue TMasfPosRequest::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["branch_num"] = BranchNum;
    object["report_template_type"] = TrimText(ReportTemplateType);
    return object;
}

std::unique_ptr<TMasfPosTemplateType> TMasfPosTemplateType::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TMasfPosTemplateType>();
    result->Code = MasfText(object, "code");
    result->Name = MasfText(object, "name");
    return result;
}

std::vector<TMasfPosTemplateType> TMasfPosTemplateType::FromJsonList(const TJsonValue *object)
{
    return MasfReadArray<TMasfPosTemplateType>(ListItems(object));
}

// For a bare array held as text, where FromJsonList starts from a parsed value.
std::vector<TMasfPosTemplateType> TMasfPosTemplateType::FromArrayText(std::string_view text)
{
    return MasfReadArrayText<TMasfPosTemplateType>(text);
}

std::unique_ptr<TOuterPaymentJson> TOuterPaymentJson::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TOuterPaymentJson>();
    result->PayTypeName = MasfText(object, "PayTypeName");
    result->PaymentReceiveMoney = MasfText(object, "PaymentReceiveMoney");
    return result;
}

// Takes the order data object, not the array itself, and finds the lines under "Payments".
std::vector<TOuterPaymentJson> TOuterPaymentJson::FromJsonArray(const TJsonValue *orderData)
{
    return MasfReadArray<TOuterPaymentJson>(Member(orderData, "Payments"));
}

TJsonValue TOuterPaymentJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["PayTypeName"] = TrimText(PayTypeName);
    object["PaymentReceiveMoney"] = TrimText(PaymentReceiveMoney);
    return object;
}

// Sets "Payments" on the caller's object, replacing an earlier value. An empty vector still writes
// the key, with [].
void TOuterPaymentJson::ToJsonArray(TJsonValue &orderData,
                                    const std::vector<TOuterPaymentJson> &lines)
{
    orderData["Payments"] = MasfWriteArray(lines);
}

std::unique_ptr<TOuterTableJson> TOuterTableJson::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TOuterTableJson>();
    result->OrderDetailStdPrice = MasfText(object, "OrderDetailStdPrice");
    result->OrderDetailAmount = MasfText(object, "OrderDetailAmount");
    result->ItemName = MasfText(object, "ItemName");
    result->OrderDetailPrice = MasfText(object, "OrderDetailPrice");
    result->OrderDetailMoney = MasfText(object, "OrderDetailMoney");
    return result;
}

std::vector<TOuterTableJson> TOuterTableJson::FromJsonArray(const TJsonValue *orderData)
{
    return MasfReadArray<TOuterTableJson>(Member(orderData, "OrderDetails"));
}

// Trims every field. TOuterJson::ToIndentedAsciiJson writes these lines itself with the same keys
// and trimming, so the two have to change together.
TJsonValue TOuterTableJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["OrderDetailStdPrice"] = TrimText(OrderDetailStdPrice);
    object["OrderDetailAmount"] = TrimText(OrderDetailAmount);
    object["ItemName"] = TrimText(ItemName);
    object["OrderDetailPrice"] = TrimText(OrderDetailPrice);
    object["OrderDetailMoney"] = TrimText(OrderDetailMoney);
    return object;
}

void TOuterTableJson::ToJsonArray(TJsonValue &orderData, const std::vector<TOuterTableJson> &lines)
{
    orderData["OrderDetails"] = MasfWriteArray(lines);
}

namespace {

//! The plain text keys of the order data in the order they are written; the two picture links
//! and the change follow them.
struct MasfOuterKey
{
    const char *key;
    std::string TOuterJson::*field;
};

// The indented text lists the keys in this order, so moving a row changes the output.
const MasfOuterKey kMasfOuterKeys[] = {
    {"OrderCardPhone", &TOuterJson::OrderCardPhone},
    {"BookName", &TOuterJson::BookName},
    {"CardPointBalance", &TOuterJson::CardPointBalance},
    {"OrderCardUser", &TOuterJson::OrderCardUser},
    {"CardBalanceMoney", &TOuterJson::CardBalanceMoney},
    {"CardPrintedNo", &TOuterJson::CardPrintedNo},
    {"CardPoint", &TOuterJson::CardPoint},
    {"OrderOprateDate", &TOuterJson::OrderOprateDate},
    {"BranchName", &TOuterJson::BranchName},
    {"BookCode", &TOuterJson::BookCode},
    {"OrderSoldBy", &TOuterJson::OrderSoldBy},
    {"BookLOGO", &TOuterJson::BookLOGO},
    {"PrintedTime", &TOuterJson::PrintedTime},
    {"BranchMemo", &TOuterJson::BranchMemo},
    {"BranchPhone", &TOuterJson::BranchPhone},
    {"BranchAddress", &TOuterJson::BranchAddress},
    {"BranchNum", &TOuterJson::BranchNum},
    {"TerminalId", &TOuterJson::TerminalId},
    {"OrderOperator", &TOuterJson::OrderOperator},
    {"OrderNo", &TOuterJson::OrderNo},
    {"OrderMemo", &TOuterJson::OrderMemo},
    {"OrderExternalNo", &TOuterJson::OrderExternalNo},
    {"OrderTotalMoney", &TOuterJson::OrderTotalMoney},
    {"OrderDetailItemCount", &TOuterJson::OrderDetailItemCount},
    {"OrderRound", &TOuterJson::OrderRound},
    {"OrderPaymentMoney", &TOuterJson::OrderPaymentMoney},
    {"OrderDiscount", &TOuterJson::OrderDiscount},
};

} // namespace

// Fills the order data from an object; missing lists stay distinguishable from empty ones.
std::unique_ptr<TOuterJson> TOuterJson::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TOuterJson>();
    for (const MasfOuterKey &row : kMasfOuterKeys)
        (*result).*row.field = MasfText(object, row.key);
    result->BranchLOGO = MasfText(object, "BranchLOGO");
    result->InvoiceLOGO = MasfText(object, "InvoiceLOGO");
    result->OrderChange = MasfText(object, "OrderChange");
    // The lists are set only when the member is really an array. An order with "Payments": []
    // therefore writes the empty array back, while one without the key writes none.
    if (const TJsonValue *payments = Member(object, "Payments"); payments && payments->is_array())
        result->Payments = TOuterPaymentJson::FromJsonArray(object);
    if (const TJsonValue *details = Member(object, "OrderDetails"); details && details->is_array())
        result->OrderDetails = TOuterTableJson::FromJsonArray(object);
    return result;
}

// Null both when the text cannot be parsed and when it holds something other than an object.
std::unique_ptr<TOuterJson> TOuterJson::FromJsonText(std::string_view text)
{
    const std::shared_ptr<TJsonValue> parsed = ParseJsonLenient(text);
    return parsed ? FromJson(parsed.get()) : nullptr;
}

// Writes the text directly, without building the value tree first. Its keys, conditions and
// trimming have to mirror ToJson.
std::string TOuterJson::ToIndentedAsciiJson() const
{
    const std::size_t lines = OrderDetails ? OrderDetails->size() : 0;
    // A size estimate that grows with the order lines, to save reallocations; it limits nothing.
    MasfIndentedText text(2048 + 320 * lines);
    text.BeginObject();
    for (const MasfOuterKey &row : kMasfOuterKeys)
        text.Text(row.key, this->*row.field);
    // An empty picture link leaves its key out altogether, unlike the plain keys, which are
    // written even when empty.
    if (!BranchLOGO.empty())
        text.Text("BranchLOGO", BranchLOGO);
    if (!InvoiceLOGO.empty())
        text.Text("InvoiceLOGO", InvoiceLOGO);
    text.Text("OrderChange", OrderChange);
    if (Payments) {
        text.Key("Payments");
        text.BeginArray();
        for (const TOuterPaymentJson &line : *Payments) {
            text.BeginObject();
            // The fields of the lines are trimmed, through views that need no copy, while the
            // order's own fields above are written as they are.
            text.Text("PayTypeName", TrimmedView(line.PayTypeName));
            text.Text("PaymentReceiveMoney", TrimmedView(line.PaymentReceiveMoney));
            text.EndObject();
        }
        text.EndArray();
    }
    if (OrderDetails) {
        text.Key("OrderDetails");
        text.BeginArray();
        for (const TOuterTableJson &line : *OrderDetails) {
            text.BeginObject();
            text.Text("OrderDetailStdPrice", TrimmedView(line.OrderDetailStdPrice));
            text.Text("OrderDetailAmount", TrimmedView(line.OrderDetailAmount));
            text.Text("ItemName", TrimmedView(line.ItemName));
            text.Text("OrderDetailPrice", TrimmedView(line.OrderDetailPrice));
            text.Text("OrderDetailMoney", TrimmedView(line.OrderDetailMoney));
            text.EndObject();
        }
        text.EndArray();
    }
    text.EndObject();
    return text.Take();
}

// The same content as a value tree, with the two lists added only when they are set.
TJsonValue TOuterJson::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    for (const MasfOuterKey &row : kMasfOuterKeys)
        object[row.key] = this->*row.field;
    if (!BranchLOGO.empty())
        object["BranchLOGO"] = BranchLOGO;
    if (!InvoiceLOGO.empty())
        object["InvoiceLOGO"] = InvoiceLOGO;
    object["OrderChange"] = OrderChange;
    if (Payments)
        TOuterPaymentJson::ToJsonArray(object, *Payments);
    if (OrderDetails)
        TOuterTableJson::ToJsonArray(object, *OrderDetails);
    return object;
}

std::unique_ptr<TDllMasfPosTemplateContext>
TDllMasfPosTemplateContext::FromJson(const TJsonValue *object)
{
    if (!MasfIsObject(object))
        return nullptr;
    auto result = std::make_unique<TDllMasfPosTemplateContext>();
    result->Img = MasfText(object, "img");
    result->Name = MasfText(object, "name");
    // The order data comes as text within the object. The raw text is kept and the parsed form put
    // beside it; if the text is empty or does not hold an object, Outer stays null and the context
    // is still returned.
    result->OuterJson = MasfText(object, "outerJson");
    if (!result->OuterJson.empty())
        result->Outer = TOuterJson::FromJsonText(result->OuterJson);
    result->Width = MasfText(object, "width");
    result->IsvId = MasfText(object, "isvId");
    result->Id = MasfText(object, "id");
    result->Command = MasfText(object, "command");
    result->IfFullImg = MasfText(object, "ifFullImg");
    return result;
}

std::vector<TDllMasfPosTemplateContext>
TDllMasfPosTemplateContext::FromJsonList(const TJsonValue *object)
{
    return MasfReadArray<TDllMasfPosTemplateContext>(ListItems(object));
}

std::unique_ptr<TDllMasfPosTemplateContext>
TDllMasfPosTemplateContext::FromJsonText(std::string_view text)
{
    const std::shared_ptr<TJsonValue> parsed = ParseJsonLenient(text);
    return parsed ? FromJson(parsed.get()) : nullptr;
}

std::vector<TDllMasfPosTemplateContext>
TDllMasfPosTemplateContext::FromArrayText(std::string_view text)
{
    return MasfReadArrayText<TDllMasfPosTemplateContext>(text);
}

// Writes "outerJson" from the parsed Outer, again as a JSON text inside a string, so a change to
// the order data has to be made in Outer to appear here. Without Outer the key is left out,
// whatever the raw OuterJson holds.
TJsonValue TDllMasfPosTemplateContext::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    object["img"] = TrimText(Img);
    object["name"] = TrimText(Name);
    object["width"] = TrimText(Width);
    object["isvId"] = TrimText(IsvId);
    object["id"] = TrimText(Id);
    object["command"] = TrimText(Command);
    object["ifFullImg"] = TrimText(IfFullImg);
    if (Outer)
        object["outerJson"] = Outer->ToIndentedAsciiJson();
    return object;
}

} // namespace services::json::receipt
