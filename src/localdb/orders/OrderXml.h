// A whole sale order as one XML text: the order, its client order, lines with their kit
// lines, and payments (invoice changes are read, never written). It is what an
// anti-settlement keeps of the order as it stood, and what the sale screen keeps of an order
// being entered.
//
// The document is declared GBK but held as UTF-8 text in memory and in the database; the
// reader parses in-memory text as UTF-8 whatever the declaration says. Bytes that come as GBK
// from a file go through XmlFromGbkBytes first.
//
// Each element helper's fields are one table of (element, field, kind) rows, walked by one
// writer and one reader; only the nested elements are handled by hand.
#pragma once

#include "model/sales.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace localdb {

class TPosOrderHelper
{
public:
    //! The document: the GBK declaration, root POS_ORDER_LIST with one POS_ORDER, no
    //! indentation, lines ended by CR LF. The state, client order and lists are always
    //! written, empty when unset.
    static std::string PosOrderToXml(const model::TPosOrder &order);
    //! One order per POS_ORDER child of the root element, in document order. Malformed XML
    //! or a value that does not convert raises core::EConvertError.
    static std::unique_ptr<model::TPosOrderArray> XmlToPosOrderArray(std::string_view xml);
    //! The first order of the text; nothing for an empty text (not parsed) or a text without
    //! a POS_ORDER element.
    static std::unique_ptr<model::TPosOrder> XmlToPosOrder(std::string_view xml);
    //! UTF-8 text of document bytes read as GBK (a file written by another program).
    static std::string XmlFromGbkBytes(std::string_view bytes);

    static pugi::xml_node WriteNode(const model::TPosOrder &order, pugi::xml_node parent);
    static std::unique_ptr<model::TPosOrder> ReadNode(const pugi::xml_node &node);
};

class TClientOrderHelper
{
public:
    static pugi::xml_node WriteNode(const model::TClientOrder &client, pugi::xml_node parent);
    static std::unique_ptr<model::TClientOrder> ReadNode(const pugi::xml_node &node);
};

class TPosOrderDetailHelper
{
public:
    static pugi::xml_node WriteNode(const model::TPosOrderDetail &line, pugi::xml_node parent);
    static std::unique_ptr<model::TPosOrderDetail> ReadNode(const pugi::xml_node &node);
};

class TPosOrderKitDetailHelper
{
public:
    static pugi::xml_node WriteNode(const model::TPosOrderKitDetail &kit, pugi::xml_node parent);
    static std::unique_ptr<model::TPosOrderKitDetail> ReadNode(const pugi::xml_node &node);
};

class TPaymentHelper
{
public:
    static pugi::xml_node WriteNode(const model::TPayment &payment, pugi::xml_node parent);
    static std::unique_ptr<model::TPayment> ReadNode(const pugi::xml_node &node);
};

//! Invoice changes are only ever read from a document.
class TInvoiceChangeHelper
{
public:
    static std::unique_ptr<model::TInvoiceChange> ReadNode(const pugi::xml_node &node);
};

} // namespace localdb
