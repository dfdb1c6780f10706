// The member label of the sale screen (the text beside the member button) and the tip that
// names the chosen card: one table of cases, each a format and the figures it shows, so that
// recall, reopening a stored order, the reverse settlement and member entry show a member the
// same way.
#pragma once

#include <string>

namespace model {
class TCardParameter;
class TCardUser;
class TCustomerDTO;
class TPosOrder;
class TPosPersistenceParam;
}

namespace sale {

//! The label for the order's stored-value card and member record (either may be null; neither:
//! empty). The card parameters decide whether the card's details are hidden, whether the
//! change wallet is on the card or held by the member and whether the card change is shown; the
//! member-centre parameters whether the member's wallet is shown.
std::string CardLabelText(const model::TPosOrder &order,
                          const model::TCardUser *cardUser,
                          const model::TCustomerDTO *customer,
                          const model::TCardParameter *cardParams,
                          const model::TPosPersistenceParam *crmParams);

//! "选择[<card type>][<card holder, else printed number>]".
std::string CardChosenTip(const model::TPosOrder &order);

} // namespace sale
