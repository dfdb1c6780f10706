// The order XML: a whole order through the text and back, the text forms the document must
// have, and the reader's tolerance and refusals.
#include "localdb/orders/OrderXml.h"

#include "core/Exception.h"
#include "core/Gbk.h"
#include "core/TDateTime.h"
#include "core/Codec.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <map>
#include <string>

namespace {

using localdb::TPosOrderHelper;

// Every scalar field of a record gets a value of its own, derived from its position and a
// seed, so that a field written into another's element shows up. Texts carry blanks and
// Chinese; times carry milliseconds.
void FillScalars(model::TROComplexType &record, int seed)
{
    const auto fields = record.ClassInfo().Fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const model::TROFieldInfo &field = fields[i];
        // The value follows from seed and position: seed 1 at index 0 gives 1001, seed 10 at index
        // 2 gives 10003. Distinct seeds keep the number ranges of two records apart while a record
        // has fewer than 1000 fields, and no number is ever zero.
        const int n = seed * 1000 + static_cast<int>(i) + 1;
        // Access hands back an untyped pointer to the member, so the cast in each case must name
        // exactly the C++ type that belongs to the field's Kind.
        void *slot = field.Access(record);
        switch (field.Kind) {
        // The blanks at both ends are there to be lost: the text form is trimmed, so "  商品名称1001 "
        // has to come back as "商品名称1001".
        case model::TFieldKind::String:
            *static_cast<std::string *>(slot) = "  商品名称" + std::to_string(n) + " ";
            break;
        // Positions 0, 3, 6 and so on turn negative, so the sign is tested too: with seed 1, index
        // 3 holds -1004 and index 4 holds 1005.
        case model::TFieldKind::Integer:
            *static_cast<std::int32_t *>(slot) = i % 3 == 0 ? -n : n;
            break;
        case model::TFieldKind::Int64:
            *static_cast<std::int64_t *>(slot) = n;
            break;
        // Odd positions are negative. The values are multiples of a quarter, which a double holds
        // exactly: n = 1001 at index 0 gives 1251.75, n = 1002 at index 1 gives -1253.
        case model::TFieldKind::Double:
            *static_cast<double *>(slot) = (i % 2 ? -1 : 1) * (n * 1.25 + 0.5);
            break;
        case model::TFieldKind::Boolean:
            *static_cast<bool *>(slot) = true;
            break;
        // A TDateTime counts days, so adding i moves the date and leaves the time of day: index 2
        // becomes 2 February 2024, 08:05:09.250.
        case model::TFieldKind::DateTime:
            *static_cast<core::TDateTime *>(slot) =
                core::EncodeDateTime(2024, 1, 31, 8, 5, 9, 250) + static_cast<double>(i);
            break;
        // Nested objects and lists are left alone here; SampleOrder creates and fills those it
        // needs.
        default:
            break;
        }
    }
}

// Compares a record read back with the one written: each scalar field either kept (texts
// trimmed, times to the whole second) or, having no element, at its initial value. Answers
// the number of fields kept.
int KeptFields(const model::TROComplexType &written, const model::TROComplexType &read)
{
    // Access wants a record it could change, hence the casts; this function only reads through
    // both references.
    auto &w = const_cast<model::TROComplexType &>(written);
    auto &r = const_cast<model::TROComplexType &>(read);
    // A newly created record of the same class supplies the initial values that fields without an
    // element must still have.
    std::unique_ptr<model::TROComplexType> fresh = written.ClassInfo().Create();
    int kept = 0;
    for (const model::TROFieldInfo &field : written.ClassInfo().Fields) {
        // Nested objects are not followed; ExpectSameOrder compares them one by one.
        if (field.IsObject())
            continue;
        bool same = false;
        if (field.Kind == model::TFieldKind::String) {
            same = *static_cast<std::string *>(field.Access(r))
                   == core::TrimControl(*static_cast<std::string *>(field.Access(w)));
        } else if (field.Kind == model::TFieldKind::DateTime) {
            // The text has no milliseconds, so the expected time is rebuilt from its parts with 0
            // in their place: 08:05:09.250 must come back as exactly 08:05:09.
            const core::DateTimeParts p =
                core::DecodeDateTime(*static_cast<core::TDateTime *>(field.Access(w)));
            same = *static_cast<core::TDateTime *>(field.Access(r))
                   == core::EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, 0);
        } else {
            // Numbers and Booleans are compared by their field text, which saves a cast for each
            // kind.
            same = r.FieldText(field) == w.FieldText(field);
        }
        // A field that differs is accepted only at its initial value. A value that came from
        // another field's element is neither, and fails here with the class and field name.
        if (same)
            ++kept;
        else
            EXPECT_EQ(r.FieldText(field), fresh->FieldText(field))
                << written.ClassName() << "." << field.Name << " neither kept nor initial";
    }
    return kept;
}

// Builds the order for the round trip: a state, a client order, two payments and two lines, of
// which only the first has kit lines, so a filled and an empty kit list are both covered. The
// seeds 1, 2, 10 to 11, 20 to 22 and 30 to 31 give each record its own numbers. Invoice changes
// are left out because the writer does not put them into the text.
std::unique_ptr<model::TPosOrder> SampleOrder()
{
    auto order = std::make_unique<model::TPosOrder>();
    FillScalars(*order, 1);
    order->SetOrderState(model::MakeState(5, "制单|完成"));
    auto client = std::make_unique<model::TClientOrder>();
    FillScalars(*client, 2);
    order->SetClientOrder(std::move(client));
    for (int l = 0; l < 2; ++l) {
        model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
        FillScalars(*line, 10 + l);
        line->SetOrderDetailState(model::MakeState(1 + l, l ? "赠送" : "销售"));
        if (l == 0)
            for (int k = 0; k < 3; ++k)
                FillScalars(*line->GetPosOrderKitDetailList()->Add(), 20 + k);
    }
    for (int p = 0; p < 2; ++p)
        FillScalars(*order->GetPaymentArray()->Add(), 30 + p);
    return order;
}

// Checks the whole tree, with KeptFields for the scalars of each record and direct checks for
// states and lists. The fixed counts pin the element tables: a field that loses or gains its
// element changes the count even when its value is plausible, so a change to a table needs a new
// number here. A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectSameOrder(const model::TPosOrder &written, const model::TPosOrder &read)
{
    // the number of fields each element table carries
    EXPECT_EQ(KeptFields(written, read), 37);
    ASSERT_NE(read.PeekOrderState(), nullptr);
    EXPECT_EQ(read.PeekOrderState()->Code, 5);
    EXPECT_EQ(read.PeekOrderState()->Name, "制单|完成");
    ASSERT_NE(read.PeekClientOrder(), nullptr);
    EXPECT_EQ(KeptFields(*written.PeekClientOrder(), *read.PeekClientOrder()), 9);
    ASSERT_EQ(read.PeekPosOrderDetailArray()->Count(), 2);
    for (int l = 0; l < 2; ++l) {
        const model::TPosOrderDetail &w = *written.PeekPosOrderDetailArray()->GetItems(l);
        const model::TPosOrderDetail &r = *read.PeekPosOrderDetailArray()->GetItems(l);
        EXPECT_EQ(KeptFields(w, r), 39) << "line " << l;
        EXPECT_EQ(r.PeekOrderDetailState()->Code, 1 + l);
        EXPECT_EQ(r.PeekOrderDetailState()->Name, l ? "赠送" : "销售");
        // The item object of a line has no part in the text, so the reader must leave it unset.
        EXPECT_EQ(r.PeekPosItem(), nullptr);
        const int kits = l == 0 ? 3 : 0;
        // The second line was written without kit lines, yet its list must exist and be empty
        // rather than be null.
        ASSERT_NE(r.PeekPosOrderKitDetailList(), nullptr);
        ASSERT_EQ(r.PeekPosOrderKitDetailList()->Count(), kits);
        for (int k = 0; k < kits; ++k)
            EXPECT_EQ(KeptFields(*w.PeekPosOrderKitDetailList()->GetItems(k),
                                 *r.PeekPosOrderKitDetailList()->GetItems(k)),
                      21);
    }
    ASSERT_EQ(read.PeekPaymentArray()->Count(), 2);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(KeptFields(*written.PeekPaymentArray()->GetItems(p),
                             *read.PeekPaymentArray()->GetItems(p)),
                  27);
    // No INVOICE_CHANGE_LIST was in the text, and the reader must not create an array for it.
    EXPECT_EQ(read.PeekInvoiceChangeArray(), nullptr);
}

TEST(OrderXmlTest, AWholeOrderSurvivesTheTextInMemoryAndAsGbkBytes)
{
    std::unique_ptr<model::TPosOrder> order = SampleOrder();
    const std::string xml = TPosOrderHelper::PosOrderToXml(*order);

    std::unique_ptr<model::TPosOrder> read = TPosOrderHelper::XmlToPosOrder(xml);
    ASSERT_NE(read, nullptr);
    ExpectSameOrder(*order, *read);
    // A check against a literal, independent of KeptFields: the order number is the first field,
    // so seed 1 gives it 1001, and its blanks are gone.
    EXPECT_EQ(read->OrderNo, "商品名称1001");

    // the bytes a file or the wire holds are GBK, matching the declaration
    const std::string bytes = core::Utf8ToGbk(xml);
    // The Chinese texts have other bytes in GBK than in UTF-8. Were both the same, the second pass
    // would merely repeat the first.
    ASSERT_NE(bytes, xml);
    // XmlToPosOrder takes the text in its in-memory encoding even though the declaration says GBK,
    // so bytes must pass through XmlFromGbkBytes first.
    std::unique_ptr<model::TPosOrder> fromBytes =
        TPosOrderHelper::XmlToPosOrder(TPosOrderHelper::XmlFromGbkBytes(bytes));
    ASSERT_NE(fromBytes, nullptr);
    ExpectSameOrder(*order, *fromBytes);
}

// the text of the first element of that name anywhere below `node`
std::string TextOf(const pugi::xml_node &node, const char *name)
{
    // find_node goes depth first and the name comparison respects case, which the lower-case
    // promotion type element depends on.
    const pugi::xml_node found = node.find_node(
        [&](const pugi::xml_node &n) { return std::string(n.name()) == name; });
    // A missing element would also yield an empty text below, so its presence is checked
    // separately; otherwise an expected "" could pass without the element.
    EXPECT_TRUE(found) << name;
    return found.text().get();
}

TEST(OrderXmlTest, TheDocumentHasItsDeclarationRootLineEndsAndTextForms)
{
    model::TPosOrder order;
    order.OrderNo = "  0010072024013100001 ";
    order.OrderDate = core::EncodeDateTime(2024, 1, 31, 8, 5, 9, 0);
    order.OrderPaymentMoney = 12.5;
    order.OrderTotalMoney = 0;
    // This and the 1E20 below force the exponent form, which must come out as "1E-6" and "1E20",
    // with a capital E, no plus sign and no padding zero.
    order.OrderRound = 1E-6;
    order.OrderDiscountMoney = -3;
    order.OrderMgrDiscountMoney = 1E20;
    order.OrderFlag = true;
    // Filled on purpose, to show that the writer leaves out invoice changes even when the order
    // has some.
    order.GetInvoiceChangeArray()->Add()->InvoiceChangeNo = "never written";
    model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
    line->OrderDetailPromotionType = 3;
    // This field is read but not written: its element must be missing from the text below, while
    // the reader test takes 2.5 from it.
    line->ExCardSaleShareDiscount = 4.5;

    const std::string xml = TPosOrderHelper::PosOrderToXml(order);
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<POS_ORDER_LIST>", 0), 0u)
        << xml.substr(0, 80);
    EXPECT_EQ(xml.substr(xml.size() - 2), "\r\n");
    for (std::size_t at = xml.find('\n'); at != std::string::npos; at = xml.find('\n', at + 1))
        EXPECT_EQ(xml[at - 1], '\r') << "a line not ended by CR LF at " << at;
    EXPECT_EQ(xml.find("INVOICE_CHANGE"), std::string::npos);
    EXPECT_EQ(xml.find("EX_CARD_SALE_SHARE_DISCOUNT"), std::string::npos);
    // The search respects case, so it can miss here while the lower-case element with the value 3
    // is found further down.
    EXPECT_EQ(xml.find("ORDER_DETAIL_PROMOTION_TYPE"), std::string::npos);

    pugi::xml_document doc;
    // load_string takes the text as UTF-8 whatever its declaration names, so no conversion is
    // needed.
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "POS_ORDER_LIST");
    const pugi::xml_node posOrder = root.child("POS_ORDER");
    EXPECT_EQ(std::distance(root.children().begin(), root.children().end()), 1);
    EXPECT_EQ(std::string(posOrder.first_child().name()), "ORDER_NO");

    // Unset fields are written too: a zero time is 30 December 1899 at midnight, and an order
    // without a state gets code 0 and an empty name.
    const std::map<std::string, std::string> expected = {
        {"ORDER_NO", "0010072024013100001"},
        {"ORDER_DATE", "20240131T08:05:09"},
        {"ORDER_OPERATE_TIME", "18991230T00:00:00"},
        {"ORDER_PAYMENT_MONEY", "12.5"},
        {"ORDER_TOTAL_MONEY", "0"},
        {"ORDER_ROUND", "1E-6"},
        {"ORDER_DISCOUNT_MONEY", "-3"},
        {"ORDER_MGR_DISCOUNT_MONEY", "1E20"},
        {"ORDER_FLAG", "1"},
        {"ORDER_STATE_CODE", "0"},
        {"ORDER_STATE_NAME", ""},
        {"CLIENT_ORDER_DATE", "18991230T00:00:00"},
        {"order_detail_promotion_type", "3"},
        {"ORDER_DETAIL_POLICY_PROMOTION_FLAG", "0"},
    };
    for (const auto &[element, text] : expected)
        EXPECT_EQ(TextOf(posOrder, element.c_str()), text) << element;

    // the client order and the lists are there though never set; an empty kit-line list too
    EXPECT_TRUE(posOrder.child("CLIENT_ORDER").child("CLIENT_ORDER_MEMO"));
    EXPECT_TRUE(posOrder.child("PAYMENT_LIST"));
    EXPECT_FALSE(posOrder.child("PAYMENT_LIST").first_child());
    const pugi::xml_node kits =
        posOrder.child("POS_ORDER_DETAIL_LIST").child("POS_ORDER_DETAIL").child(
            "POS_ORDER_KIT_DETAIL_LIST");
    EXPECT_TRUE(kits);
    EXPECT_FALSE(kits.first_child());
    // Pins the order of elements: the kit list stands among the line's scalar elements, before
    // this one, not at the end. A missing node would give an empty name and fail the check without
    // a crash.
    EXPECT_STREQ(kits.next_sibling().name(), "ORDER_DETAIL_ASSIST_AMOUNT");
}

// Wraps the orders in a root that is not the writer's POS_ORDER_LIST, so each use also shows that
// the root's name does not matter.
std::string Document(const std::string &orders)
{
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<ANY_ROOT>" + orders + "</ANY_ROOT>\r\n";
}

TEST(OrderXmlTest, TheReaderTakesWhatTheFormatAllowsAndSkipsTheRest)
{
    // Booleans in every form the reader accepts
    const std::pair<const char *, bool> booleans[] = {
        {"1", true}, {"-1", true}, {"true", true}, {"TRUE", true}, {"2", true},
        {"0", false}, {"false", false}, {" False ", false},
    };
    // Blanks and case are ignored, and a number other than 0 counts as true, so "2" and "-1" both
    // set the flag.
    for (const auto &[text, value] : booleans) {
        auto order = TPosOrderHelper::XmlToPosOrder(
            Document(std::string("<POS_ORDER><ORDER_FLAG>") + text + "</ORDER_FLAG></POS_ORDER>"));
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->OrderFlag, value) << text;
    }

    // two orders under any root; unknown elements skipped, a repeated one taken last; a
    // 19-character date is no date; the upper-case promotion type is not the element
    const std::string two = Document(
        "<POS_ORDER><ORDER_NO>第一</ORDER_NO><UNKNOWN>x</UNKNOWN>"
        "<ORDER_DATE>2024-01-31 08:05:09</ORDER_DATE><ORDER_MEMO>a</ORDER_MEMO>"
        "<ORDER_MEMO>b</ORDER_MEMO><ORDER_TIME></ORDER_TIME>"
        "<POS_ORDER_DETAIL_LIST><POS_ORDER_DETAIL><ORDER_DETAIL_NUM>1</ORDER_DETAIL_NUM>"
        "<ORDER_DETAIL_PROMOTION_TYPE>7</ORDER_DETAIL_PROMOTION_TYPE>"
        "<EX_CARD_SALE_SHARE_DISCOUNT>2.5</EX_CARD_SALE_SHARE_DISCOUNT></POS_ORDER_DETAIL>"
        "<OTHER/><POS_ORDER_DETAIL><order_detail_promotion_type>4</order_detail_promotion_type>"
        "</POS_ORDER_DETAIL></POS_ORDER_DETAIL_LIST></POS_ORDER>"
        "<NOT_AN_ORDER/>"
        "<POS_ORDER><ORDER_NO>第二</ORDER_NO></POS_ORDER>");
    auto orders = TPosOrderHelper::XmlToPosOrderArray(two);
    // The element NOT_AN_ORDER between the two orders must not be counted.
    ASSERT_EQ(orders->Count(), 2);
    EXPECT_EQ(orders->GetItems(1)->OrderNo, "第二");
    // Given several orders, the single-order call answers the first one.
    auto first = TPosOrderHelper::XmlToPosOrder(two);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->OrderNo, "第一");
    EXPECT_EQ(first->OrderMemo, "b");
    // The 19-character date and the empty ORDER_TIME leave the initial value without an error. A
    // text of the expected 17 characters with wrong content raises instead, as the last test
    // shows.
    EXPECT_EQ(first->OrderDate, core::TDateTime());
    EXPECT_EQ(first->OrderTime, core::TDateTime());
    ASSERT_EQ(first->PeekPosOrderDetailArray()->Count(), 2);
    EXPECT_EQ(first->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailPromotionType, 0);
    EXPECT_EQ(first->PeekPosOrderDetailArray()->GetItems(0)->ExCardSaleShareDiscount, 2.5);
    EXPECT_EQ(first->PeekPosOrderDetailArray()->GetItems(1)->OrderDetailPromotionType, 4);
    // no PAYMENT_LIST: no payments
    EXPECT_TRUE(!first->PeekPaymentArray() || first->PeekPaymentArray()->Count() == 0);

    // an empty text is no order and is not parsed; a root without orders neither
    EXPECT_EQ(TPosOrderHelper::XmlToPosOrder(""), nullptr);
    // Blanks and line ends alone count as empty and give null, whereas other text without an
    // element raises.
    EXPECT_EQ(TPosOrderHelper::XmlToPosOrder(" \r\n"), nullptr);
    EXPECT_EQ(TPosOrderHelper::XmlToPosOrder(Document("")), nullptr);

    // invoice changes are read with their shift tables
    auto withChanges = TPosOrderHelper::XmlToPosOrder(Document(
        "<POS_ORDER><INVOICE_CHANGE_LIST>"
        "<INVOICE_CHANGE><INVOICE_CHANGE_NO>IC1</INVOICE_CHANGE_NO><BRANCH_NUM>7</BRANCH_NUM>"
        "<INVOICE_CHANGE_DATE>20240131T08:05:09</INVOICE_CHANGE_DATE>"
        "<SHIFT_TABLE><SHIFT_TABLE_NUM>3</SHIFT_TABLE_NUM><SHIFT_TABLE_CLOSED>-1"
        "</SHIFT_TABLE_CLOSED></SHIFT_TABLE></INVOICE_CHANGE>"
        "<INVOICE_CHANGE><INVOICE_CHANGE_NO>IC2</INVOICE_CHANGE_NO></INVOICE_CHANGE>"
        "</INVOICE_CHANGE_LIST></POS_ORDER>"));
    ASSERT_NE(withChanges, nullptr);
    const model::TInvoiceChangeArray *changes = withChanges->PeekInvoiceChangeArray();
    ASSERT_NE(changes, nullptr);
    ASSERT_EQ(changes->Count(), 2);
    EXPECT_EQ(changes->GetItems(0)->InvoiceChangeNo, "IC1");
    EXPECT_EQ(changes->GetItems(0)->BranchNum, 7);
    EXPECT_EQ(changes->GetItems(0)->InvoiceChangeDate,
              core::EncodeDateTime(2024, 1, 31, 8, 5, 9, 0));
    ASSERT_NE(changes->GetItems(0)->PeekShiftTable(), nullptr);
    EXPECT_EQ(changes->GetItems(0)->PeekShiftTable()->ShiftTableNum, 3);
    // The closed flag arrives as "-1", which reads as true like any other nonzero number.
    EXPECT_TRUE(changes->GetItems(0)->PeekShiftTable()->ShiftTableClosed);
    // The second change has no SHIFT_TABLE element, so its shift table stays null instead of
    // becoming an empty object.
    EXPECT_EQ(changes->GetItems(1)->PeekShiftTable(), nullptr);
}

// Broken XML and unreadable values must raise the same exception type, so a caller needs one
// handler. Empty numbers and Booleans are refused, unlike empty dates. The three dates have the
// right length but hold a letter, 30 February and hour 25. The last case puts the empty value
// inside a payment: an error deep in a list must fail the whole read, not drop that payment.
TEST(OrderXmlTest, MalformedTextsAndValuesRaise)
{
    const std::string refused[] = {
        "<POS_ORDER_LIST><POS_ORDER>",                                      // not well-formed
        "not xml at all",                                                   // no element
        Document("<POS_ORDER><BRANCH_NUM></BRANCH_NUM></POS_ORDER>"),       // empty I
        Document("<POS_ORDER><BRANCH_NUM>7a</BRANCH_NUM></POS_ORDER>"),     // not a number
        Document("<POS_ORDER><ORDER_ROUND>abc</ORDER_ROUND></POS_ORDER>"),  // not a float
        Document("<POS_ORDER><ORDER_FLAG>yes</ORDER_FLAG></POS_ORDER>"),    // not a Boolean
        Document("<POS_ORDER><ORDER_FLAG></ORDER_FLAG></POS_ORDER>"),       // empty B
        Document("<POS_ORDER><ORDER_DATE>2024013xT08:05:09</ORDER_DATE></POS_ORDER>"),
        Document("<POS_ORDER><ORDER_DATE>20240230T08:05:09</ORDER_DATE></POS_ORDER>"),
        Document("<POS_ORDER><ORDER_DATE>20240131T25:05:09</ORDER_DATE></POS_ORDER>"),
        Document("<POS_ORDER><PAYMENT_LIST><PAYMENT><PAYMENT_MONEY/></PAYMENT></PAYMENT_LIST>"
                 "</POS_ORDER>"),
    };
    for (const std::string &text : refused) {
        // Both entry points are tried, since the single-order call must not turn an error into its
        // null answer for "no order".
        EXPECT_THROW(TPosOrderHelper::XmlToPosOrderArray(text), core::EConvertError) << text;
        EXPECT_THROW(TPosOrderHelper::XmlToPosOrder(text), core::EConvertError) << text;
    }
}

} // namespace
