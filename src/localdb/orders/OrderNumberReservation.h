// The numbers of an order drawn before it is settled, so that the settlement journal holds the
// order under the number it will be stored under: the order number from the business day's
// counter of the order table (as storing a new order draws it, drawn again while an order
// holds it) and the external number, in a transaction of their own. A number drawn for a
// settlement that then fails is not used again.
#pragma once

namespace model {
class TPosOrder;
}

namespace localdb {

class TShopDBPool;

//! Gives the order what it lacks of its order number and external number; the numbers it has
//! are kept. The pool given, else the process-wide one.
void ReserveOrderNumbers(model::TPosOrder &order, TShopDBPool *pool = nullptr);

} // namespace localdb
