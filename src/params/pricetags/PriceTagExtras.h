// The texts of a price tag that the servers keep: the branch store matrix's three extension
// texts (from the cached branch attributes), the item's fifteen extension texts (business
// server) and its inspection report number (retail POS server). Asked once for all tags of a
// print, just before it.
#pragma once

#include "params/pricetags/PosItemEx.h"

#include <functional>
#include <memory>
#include <string>

namespace services {
class IBizJsonRpcService;
class IRetailPosRpcService;
} // namespace services

namespace params {

//! Who answers the two look-ups; an empty maker takes the host's client.
struct TPriceTagServers
{
    std::function<std::unique_ptr<services::IBizJsonRpcService>()> Biz;
    std::function<std::unique_ptr<services::IRetailPosRpcService>()> RetailPos;
};

//! The item numbers of the tags in their order, joined by "," (duplicates kept, no trailing
//! comma); a tag without an item is left out.
std::string JoinItemNums(const TPosItemExList &items);

//! Nothing for an empty list or while the till is offline. Otherwise, for the session's book
//! and branch: MatrixExtend1..3 from the item's store matrix when there is one; ItemExtend1..15
//! from the last row of the item's number the business server answers (a failure raises the
//! service's text to the caller, which ends the print); ZItemCode from the last report row of
//! the item's number (a failure is logged at WARN and the numbers stay empty).
void FillPriceTagExtras(const TPosItemExList &items, const TPriceTagServers &servers = {});

} // namespace params
