// The sign-bill client choice the card screens open: the business server's client list. Without
// one the card screens offer no "签单".
#pragma once

#include "model/sales.h"

#include <memory>

namespace cards {

class IPosClientPicker
{
public:
    virtual ~IPosClientPicker() = default;
    //! The chosen client; null when the cashier cancelled.
    virtual std::unique_ptr<model::TPosClient> SelectPosClient() = 0;
};

//! The picker set for the run; null while there is none.
IPosClientPicker *PosClientPicker();
void RegisterPosClientPicker(IPosClientPicker *picker);

} // namespace cards
