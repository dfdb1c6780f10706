// The sale screen shown as the tests of its widgets use it.
#pragma once

#include "sale/SaleScreenModel.h"
#include "sale/views/SaleFrameView.h"

namespace sale::testing {

//! The screen entered and shown at the size given, ready to sell.
inline void ShowScreenToSell(TSaleScreenModel &model, SaleFrameView &view, int width = 1366, int height = 768)
{
    view.resize(width, height);
    model.EnterFrame();
    model.CanSell = true;
    view.show();
}

} // namespace sale::testing
