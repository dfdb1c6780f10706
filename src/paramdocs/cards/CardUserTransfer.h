// The card user transfer text of the card downloads: a column dump of the head office's card
// user table, one "CARD_USER" element per card user under a root of any name, its children
// named after the columns (upper case; the three revoke columns in lower case) and at most one
// "CARD_BALANCE". Every value is trimmed before it is converted, except
// "card_user_revoke_shop". A number or Boolean that does not convert (an empty one included)
// ends the whole read with its conversion error; a date-time that is not 17 characters reads 0.
// Only read here.
#pragma once

#include "model/cards.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TCardUserHelper
{
public:
    TCardUserHelper() = delete;
    //! The "CARD_USER" children of the root, in document order.
    static std::unique_ptr<model::TCardUserArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TCardUser> DeserializeNode(pugi::xml_node node);
    //! The column elements (the state and the balance are read apart).
    static const TFieldMap &Fields();
};

class TCardBalanceHelper
{
public:
    TCardBalanceHelper() = delete;
    static std::unique_ptr<model::TCardBalance> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
