// What a method of the tenant server's route table sees: the tenant that answers, the request,
// and the parts of a planned fault that the route itself carries out (a short page, a reply
// signed wrongly or not at all). The route groups that live in files of their own register
// themselves through the Add... functions below.
#pragma once

#include "fakecenter/JsonRpcEndpoint.h"
#include "fakecenter/tenant/TenantServer.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace fakecenter::routes {

//! Raised by a route: the reply becomes a JSON-RPC error of that code and message.
struct RouteError
{
    int Code;
    std::string Message;
};

struct Context
{
    TenantState &Tenant;
    const JsonRpcEndpoint::Request &Request;
    bool ShortPage = false;
    //! The reply signer signs with a wrong key (TenantFault::Kind::BadSign).
    bool BadSign = false;
    //! The reply leaves "sign" out (TenantFault::Kind::NoSign).
    bool NoSign = false;
    //! The centre books a card deposit or payment sent again under a number it holds
    //! (TenantServer::SetBooksRepeatedNumbers) instead of refusing it.
    bool BooksRepeatedNumbers = false;
};

//! The JSON helpers of every route: null for what is missing, "" and 0 for what is not a text
//! or a whole number (a decimal text reads as its number).
const nlohmann::json &Nil();
const nlohmann::json &At(const nlohmann::json &value, const std::string &key);
const nlohmann::json &Param(const JsonRpcEndpoint::Request &request, std::size_t index);
std::string Text(const nlohmann::json &value);
long long Integer(const nlohmann::json &value);
//! A number, or a decimal text as its number; 0 for anything else.
double Number(const nlohmann::json &value);

//! The whole reply body of one call.
using Route = std::function<nlohmann::json(Context &)>;

//! The aggregated payment service (the "payRpc" family, its Ruyi, merchant and TaoXianDa
//! methods) and the business server's online-payment and message methods.
void AddAllpayRoutes(std::map<std::string, Route> &routes);

//! The message board: received copies, sent messages and attachments (MessageBoardRoutes.cpp).
void AddMessageBoardRoutes(std::map<std::string, Route> &routes);

//! The member-card tenders' peers: the chain card's ledger "qzqz", the gift-card reads of the
//! gift-card server and of the member centre (CardTenderRoutes.cpp).
void AddCardTenderRoutes(std::map<std::string, Route> &routes);

//! The business server's open card lines of a shift (CardConsumeRoutes.cpp); the card debits
//! themselves are the card ledger's.
void AddCardConsumeRoutes(std::map<std::string, Route> &routes);

//! The member centre's stored-value card operations over the card ledger (CardLedgerRoutes.cpp).
void AddCardLedgerRoutes(std::map<std::string, Route> &routes);

//! The tenant proxy's server set, sale information and address look-ups
//! (TenantProxyRoutes.cpp).
void AddTenantProxyRoutes(std::map<std::string, Route> &routes);

//! The business server's logistics documents in the ledger "documents" (DocumentRoutes.cpp).
void AddDocumentRoutes(std::map<std::string, Route> &routes);

//! Stock per storehouse and item, storehouses and suppliers (StockRoutes.cpp).
void AddStockRoutes(std::map<std::string, Route> &routes);

//! The online-order platform: the orders "omsOrders" and their changes in the ledger "oms"
//! (OmsRoutes.cpp).
void AddOmsRoutes(std::map<std::string, Route> &routes);
//! Sets a stored order's weight-difference settlement to "complete" (the customer paid).
void CompleteOmsSettlement(TenantState &tenant, const std::string &orderId);

//! The member centre's paid membership: purchases by bill number and their refunds in the
//! ledger "paidMembers" (PaidMemberRoutes.cpp).
void AddPaidMemberRoutes(std::map<std::string, Route> &routes);

//! The tenant's own cards the member centre serves, the partner platform's gold-bean member and
//! its receipt templates (CustomCardRoutes.cpp).
void AddCustomCardRoutes(std::map<std::string, Route> &routes);

//! The member centre's times cards: types, sales, cards and their uses (ExchangeCardRoutes.cpp).
void AddExchangeCardRoutes(std::map<std::string, Route> &routes);
//! The member query and detail screens' member-centre and business-server answers
//! (MemberQueryRoutes.cpp).
void AddMemberQueryRoutes(std::map<std::string, Route> &routes);

} // namespace fakecenter::routes
