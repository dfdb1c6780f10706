// The quick member-card payment behind a WeChat payment code: when the payer is a member, the
// member and the member's electronic stored-value card are put on the order and the card pays
// what it can of the rest, before the online payment takes the remainder. Nothing here raises:
// every refusal or failure is a log line, and the online payment goes on as it would have.
#pragma once

#include "model/cards.h"
#include "model/sales.h"

#include "model/memberdto.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}

namespace calc {

struct TQuickCardPayPorts
{
    //! The WeChat OpenId behind the pay code; empty when there is none.
    std::function<std::string(const std::string &payCode)> ReadOpenId;
    //! The electronic card of an OpenId; null when none.
    std::function<std::unique_ptr<model::TCardUser>(const std::string &openId)> ReadCardByOpenId;
    //! The till's machine identifier the card payment carries.
    std::string MachineId;
    //! Asks for the member centre's wallet switch; null: only the member's own switch counts.
    core::IPrompt *Prompt = nullptr;
};

//! True when a member card was put on the order or a card payment added. Only for a
//! non-empty code and the tender "微信支付".
bool QuickCardPayByWechatOpenId(model::TPosOrder &order, const std::string &payCode, const std::string &tender,
                                const TQuickCardPayPorts &ports);

//! Puts the card on the order: holder, type, numbers, contacts, balances and the change flags.
void AttachCardToOrder(model::TPosOrder &order, const model::TCardUser &card);
//! Puts the member on the order: name, phone, OpenId, id, level, points and, when the wallet
//! belongs to the member, the wallet's balance and switches.
void AttachMemberToOrder(model::TPosOrder &order, const model::TCustomerDTO &member, core::IPrompt *prompt);

} // namespace calc
