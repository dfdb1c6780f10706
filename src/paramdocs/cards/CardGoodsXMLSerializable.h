// Two card programme documents of the tenant, only read here: the deposit presents
// ("存款金额赠送", the present granted for a deposit within an amount range, a period and the
// card types, payment types and branches it applies to) and the point exchange goods
// ("积分兑换物", what members may take for points, and where). The item's key stands in an
// attribute, read before its children; the items of the three inner lists keep their fields
// in attributes too.
#pragma once

#include "model/cards.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TDepositPresentXMLSerializable
{
public:
    TDepositPresentXMLSerializable() = delete;
    //! The root's "存款金额赠送" children, in order.
    static std::unique_ptr<model::TDepositPresentArray> Deserialize(const std::string &text);
    //! "编号" as it stands (empty when absent). A "会员卡类型" item without "CardTypeCode"
    //! fails with the missing-value error, one whose code is no integer with the integer
    //! error; an "应用门店" item without "AppliedBranchNum" fails with the integer error of the
    //! empty text. The repeat kind ("周期") is kept only when "重复活动" is true.
    static std::unique_ptr<model::TDepositPresent> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

class TPointExchangeXMLSerializable
{
public:
    TPointExchangeXMLSerializable() = delete;
    //! The root's "积分兑换物" children, in order.
    static std::unique_ptr<model::TPointExchangeArray> Deserialize(const std::string &text);
    //! "物品编号" as it stands; the branch list as the deposit presents have it.
    static std::unique_ptr<model::TPointExchange> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
