/*
 * Reads payment types from XML, completing the plain field values with facts about which elements
 * were present. Deserialize walks the root's children and drops gift cards; DeserializeNode sets
 * defaults, reads the fields and nested lists, then evaluates the marks that ReadChildren returns.
 * The marks are tied to entries of the field map, so the map and the code after the reading must
 * be changed together.
 */
#include "paramdocs/retail/PosPaymentTypeParamXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"

namespace paramdocs {

namespace {

// Each mark is a bit of its own so that they can be combined: a type with both kinds of element
// yields 3. A further mark would have to be 4.
constexpr unsigned kDrawerElementRead = 1;
constexpr unsigned kSequenceRead = 2;
constexpr int kUnsortedSequence = 909;
constexpr const char *kGiftCard = "礼品卡";

} // namespace

const TFieldMap &TPosPaymentTypeParamXMLSerializable::Fields()
{
    static const TFieldMap map("PosPaymentType", model::TPosPaymentTypeParam::kClassInfo, {
        {"PaymentTypeCode", "PaymentTypeCode", TFieldKind::String},
        {"PaymentTypeName", "PaymentTypeName", TFieldKind::String},
        {"PaymentTypeMemo", "PaymentTypeMemo", TFieldKind::String},
        {"POSPaymentType", "POSPaymentType", TFieldKind::Boolean},
        {"PaymentNeedCheck", "PaymentNeedCheck", TFieldKind::Boolean},
        {"POSOrderPaymentType", "POSOrderPaymentType", TFieldKind::Boolean},
        {"POSCardPaymentType", "POSCardPaymentType", TFieldKind::Boolean},
        {"POSPaymentEqualSource", "POSPaymentEqualSource", TFieldKind::Boolean},
        {"PaymentTypeSequence", "PaymentTypeSequence", TFieldKind::Integer, kPlain, kSequenceRead},
        {"EnableEjectCashBox", "EnableEjectCashBox", TFieldKind::Boolean, kPlain, kDrawerElementRead},
        {"AutomaticDeduct", "AutomaticDeduct", TFieldKind::Boolean, kPlain, kDrawerElementRead},
        {"AllowOtherExpenses", "AllowOtherExpenses", TFieldKind::Boolean, kPlain, kDrawerElementRead},
    });
    return map;
}

std::unique_ptr<model::TPosPaymentTypeParamArray>
TPosPaymentTypeParamXMLSerializable::Deserialize(const std::string &text)
{
    // The list is walked by hand because the gift card test needs the finished object: the name is
    // compared after DeserializeNode has read it, and a dropped type is freed with its unique_ptr.
    const TDocument document(text);
    auto list = std::make_unique<model::TPosPaymentTypeParamArray>();
    for (pugi::xml_node child : ElementChildren(document.Root())) {
        if (!Named(child, "PosPaymentType"))
            continue;
        auto type = DeserializeNode(child);
        if (type->PaymentTypeName != kGiftCard)
            list->Add(std::move(type));
    }
    return list;
}

std::unique_ptr<model::TPosPaymentTypeParam>
TPosPaymentTypeParamXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto type = std::make_unique<model::TPosPaymentTypeParam>();
    // Defaults for types that lack these elements; they come before ReadChildren so that a value
    // in the document wins.
    type->POSPaymentType = true;
    type->POSOrderPaymentType = true;
    type->POSCardPaymentType = true;
    const unsigned marks = Fields().ReadChildren(node, *type, [&](pugi::xml_node child) {
        if (Named(child, "POSPaymentPosScene")) {
            // An empty "Scene" adds nothing: a list of scenes has no empty entries.
            std::string scenes;
            for (pugi::xml_node scene : ElementChildren(child)) {
                if (!Named(scene, "Scene"))
                    continue;
                // Trimming comes before the test, so a blank scene is dropped as well: " A ", ""
                // and "B" give "A,B", with no doubled or trailing comma.
                const std::string name = Trimmed(ElementText(scene));
                if (name.empty())
                    continue;
                if (!scenes.empty())
                    scenes += ",";
                scenes += name;
            }
            type->SupportPosTypes = scenes;
        } else if (Named(child, "AppliedBranchs")) {
            // Both branch lists use "AppliedBranch" for their entries; only the enclosing element
            // tells applied from excluded branches.
            AppendItems(child, "AppliedBranch", *type->GetAppliedBranchs(),
                        TAppliedBranchXMLSerializable::DeserializeNode);
        } else if (Named(child, "ExcludeBranches")) {
            AppendItems(child, "AppliedBranch", *type->GetExcludeBranchs(),
                        TAppliedBranchXMLSerializable::DeserializeNode);
        }
    });
    // Presence counts here, not the value: a type whose only such element is AutomaticDeduct set
    // to false still gets EnableOpenCashDraw true. With none of the three elements the flag keeps
    // its constructed value.
    if (marks & kDrawerElementRead)
        type->EnableOpenCashDraw = true;
    // The mark tells a missing sequence from one that was given. Without the element the type gets
    // 909 and EnableSortSequence false; with a sequence of 5 it keeps 5 and gets true.
    if (!(marks & kSequenceRead))
        type->PaymentTypeSequence = kUnsortedSequence;
    type->EnableSortSequence = (marks & kSequenceRead) != 0;
    return type;
}

} // namespace paramdocs
