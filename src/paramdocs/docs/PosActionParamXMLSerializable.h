// The conditions of a market action (the action_condition text of a gift action): the money
// threshold, the participation limits, and the items, categories, branches, card types and
// member levels the action applies to. Lower-case element names joined by underscores directly
// under the root; six list elements carry one item element per entry.
#pragma once

#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <memory>
#include <string>

namespace paramdocs {

class TPosActionParamXMLSerializable
{
public:
    TPosActionParamXMLSerializable() = delete;
    //! A new record (no defaults): texts trimmed, numbers and switches converted from the text
    //! as it stands (an empty one is a conversion error and nothing is handed out); list
    //! elements append their entries, a list given twice appends to the same list; other
    //! elements are skipped. `ObjectMaps` is not part of the document.
    static std::unique_ptr<model::TPosActionParam> Deserialize(const std::string &text);
    //! The simple elements of the root.
    static const TFieldMap &Fields();
    //! The children of an "apply_branch", "apply_card_user_type" and "apply_level" entry.
    static const TFieldMap &BranchFields();
    static const TFieldMap &CardTypeFields();
    static const TFieldMap &LevelFields();
};

} // namespace paramdocs
