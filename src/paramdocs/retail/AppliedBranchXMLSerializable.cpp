#include "paramdocs/retail/AppliedBranchXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocWriter.h"

namespace paramdocs {

const TFieldMap &TAppliedBranchXMLSerializable::Fields()
{
    static const TFieldMap map("AppliedBranch",
                               model::TAppliedBranch::kClassInfo,
                               {
                                   {"AppliedBranchNum", "AppliedBranchNum", TFieldKind::Integer, kTrimValue},
                                   {"AppliedBranchName", "AppliedBranchName", TFieldKind::String},
                               });
    return map;
}

std::unique_ptr<model::TAppliedBranchArray>
TAppliedBranchXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TAppliedBranchArray>(text, "AppliedBranch", DeserializeNode);
}

std::unique_ptr<model::TAppliedBranch> TAppliedBranchXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TAppliedBranch>(Fields(), node);
}

std::string TAppliedBranchXMLSerializable::Serialize(const model::TAppliedBranchArray &branches)
{
    TDocWriter writer("AppliedBranchArray");
    for (int i = 0; i < branches.Count(); ++i) {
        if (const model::TAppliedBranch *branch = branches.GetItems(i))
            SerializeNode(*branch, writer.Root());
    }
    return writer.Text();
}

void TAppliedBranchXMLSerializable::SerializeNode(const model::TAppliedBranch &branch,
                                                  pugi::xml_node parent)
{
    Fields().WriteChildren(parent.append_child("AppliedBranch"), branch);
}

} // namespace paramdocs
