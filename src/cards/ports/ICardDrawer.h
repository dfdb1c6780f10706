// The cash drawer as the card screens open it: the drawer of the front-end settings, by its
// configured brand or port.
#pragma once

namespace cards {

class ICardDrawer
{
public:
    virtual ~ICardDrawer() = default;
    virtual void OpenCashDrawerByBrand() = 0;
};

} // namespace cards
