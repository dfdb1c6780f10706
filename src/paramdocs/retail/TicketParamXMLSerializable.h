// The coupon parameters document ("消费券参数"): one "消费券" per coupon kind with its face
// value, limits, exclusions, and the categories, items, branches and platforms it applies
// to. Written by the head office, only read here.
#pragma once

#include "model/promotions.h"
#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TTicketParamXMLSerializable
{
public:
    TTicketParamXMLSerializable() = delete;
    static std::unique_ptr<model::TTicketParamArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TTicketParam> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
    //! The platform entries: "平台信息" and the two "平台券…取值类型" kinds.
    static const TFieldMap &PlatformFields();
    static const TFieldMap &PlatformValueFields();
};

//! A coupon's category ("商品类别" inside "商品类别列表"), with its discount and items.
class TDiscountCategoryXMLSerializable
{
public:
    TDiscountCategoryXMLSerializable() = delete;
    static std::unique_ptr<model::TDiscountCategory> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
    static const TFieldMap &CategoryFields();
};

} // namespace paramdocs
