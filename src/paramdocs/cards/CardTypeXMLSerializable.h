// The card programme documents of the head office: card types ("消费卡类型", the code in the
// attribute "编号"), their point ranges, the card type lists and discount ladders that travel
// inside promotion columns, the card parameters ("消费卡参数") and the branch card parameters
// ("分店消费卡参数"). Only read here.
#pragma once

#include "model/cards.h"
#include "model/promotions.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TCardTypeXMLSerializable
{
public:
    TCardTypeXMLSerializable() = delete;
    static std::unique_ptr<model::TCardTypeArray> Deserialize(const std::string &text);
    //! With the card-type defaults; "编号" is required.
    static std::unique_ptr<model::TCardType> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
    //! The "AppliedBranch" entries of a card type (the number from its text as it stands).
    static const TFieldMap &BranchFields();
};

//! Only the code and the name; every other field keeps a new record's zero value.
class TCardTypeAbbrXMLSerializable
{
public:
    TCardTypeAbbrXMLSerializable() = delete;
    static std::unique_ptr<model::TCardTypeArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TCardType> DeserializeNode(pugi::xml_node node);
};

class TPointRangeXMLSerializable
{
public:
    TPointRangeXMLSerializable() = delete;
    static std::unique_ptr<model::TPointRange> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

class TLadderTypeXMLSerializable
{
public:
    TLadderTypeXMLSerializable() = delete;
    static std::unique_ptr<model::TLadderArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TLadder> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

class TCardParaXMLSerializable
{
public:
    TCardParaXMLSerializable() = delete;
    static std::unique_ptr<model::TCardParameter> Deserialize(const std::string &text);
    static const TFieldMap &Fields();
};

class TBranchCardParaXMLSerializable
{
public:
    TBranchCardParaXMLSerializable() = delete;
    static std::unique_ptr<model::TBranchCardParam> Deserialize(const std::string &text);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
