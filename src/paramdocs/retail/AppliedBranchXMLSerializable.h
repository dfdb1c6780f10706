// The applied-branch list: the branches a coupon, a payment type or a promotion applies to,
// one "AppliedBranch" element each with "AppliedBranchNum" and "AppliedBranchName". Kept in
// promotion and coupon columns and inside other documents; the till writes it too.
#pragma once

#include "model/promotions.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TAppliedBranchXMLSerializable
{
public:
    TAppliedBranchXMLSerializable() = delete;

    static std::unique_ptr<model::TAppliedBranchArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TAppliedBranch> DeserializeNode(pugi::xml_node node);
    //! Root "AppliedBranchArray", one "AppliedBranch" per entry in list order.
    static std::string Serialize(const model::TAppliedBranchArray &branches);
    static void SerializeNode(const model::TAppliedBranch &branch, pugi::xml_node parent);

    //! The number is read from its trimmed text.
    static const TFieldMap &Fields();
};

} // namespace paramdocs
