// The cashier's typing at the sale screen's input box, for tests and benchmarks that drive the
// screen's model without its widgets.
#pragma once

#include "sale/SaleScreenModel.h"

#include <string>

namespace testsupport {

//! What the cashier types into the input box, key by key as the box's key filter hands them on,
//! then Enter.
inline void Type(sale::TSaleScreenModel &sale, const std::string &text)
{
    std::string box;
    for (char c : text) {
        sale.MutableView().InputText = box;
        if (!sale.InputKeyPress(static_cast<char32_t>(c))) {
            box += c;
            sale.InputChanged(box);
        }
    }
    sale.MutableView().InputText = box;
    sale.InputKeyPress(13);
}

} // namespace testsupport
