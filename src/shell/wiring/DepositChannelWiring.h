// The card deposit screen's channels that run on the till's own services: the stored-value
// coupons of the member programme and the sign-bill client choice.
#pragma once

#include "cards/common/StoredValueCoupon.h"
#include "cards/ports/IPosClientPicker.h"

#include <functional>

namespace core {
class IPrompt;
}

namespace shell {

//! The stored-value coupons over the till's centre callers and database; the PIN pad is the
//! caller's.
cards::StoredValueCouponParts TillStoredValueCoupons();

//! The business server's client list ("选择客户"); the chosen client is kept in the till's
//! client table.
class TTillPosClientPicker final : public cards::IPosClientPicker
{
public:
    //! `prompt` gives the till's prompt of the moment (null: no choice is offered).
    explicit TTillPosClientPicker(std::function<core::IPrompt *()> prompt)
        : m_prompt(std::move(prompt))
    {}
    std::unique_ptr<model::TPosClient> SelectPosClient() override;

private:
    std::function<core::IPrompt *()> m_prompt;
};

//! Registers the till's client choice for the card screens' "签单".
void WirePosClientPicker(std::function<core::IPrompt *()> prompt);

} // namespace shell
