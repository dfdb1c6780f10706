// Report format lists: one document per report kind ("报表列表", one "报表" per format), each
// format with its template, whether it is the kind's default, and the branches it applies to
// or prints no receipt at. The local report service reads and writes them as tenant and branch
// resources; the report manager exports and imports them as files.
//
// The template travels as Base64 of its bytes and is kept as those bytes, with no
// character-set conversion, so a template is byte-identical after a write and a read.
#pragma once

#include "model/reports.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TReportXMLSerializable
{
public:
    TReportXMLSerializable() = delete;
    //! The root's "报表" children whose file type is empty or contains "fr3" (letter case as
    //! written); other children and formats are skipped.
    static std::unique_ptr<model::TReportArray> Deserialize(const std::string &text);
    //! Every child of the root, whatever its file type; a child of another name than "报表"
    //! raises "系统找不到子节点[报表]".
    static std::unique_ptr<model::TReportArray> DeserializeDocument(pugi::xml_node root);
    static std::unique_ptr<model::TReport> DeserializeNode(pugi::xml_node node);
    //! Root "报表列表", one "报表" per format in array order.
    static std::string Serialize(const model::TReportArray &reports);
    //! The same document, for a caller that saves it as a file.
    static std::unique_ptr<pugi::xml_document> SerializeDocument(const model::TReportArray &reports);
    static void SerializeNode(const model::TReport &report, pugi::xml_node parent);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
