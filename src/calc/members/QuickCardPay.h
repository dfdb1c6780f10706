// The member behind a customer's payment code, found before the online payment: identified by
// the payer's id (WeChat, Alipay) or the code itself (UnionPay), the member and the member's
// stored-value card go on the order and the order is priced for them; in the quick member-card
// payment the member's electronic card also pays what it can of the rest. Nothing here raises:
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

struct TPayCodeMemberPorts
{
    //! The aggregated service's payer id of a "微信支付" or "支付宝" pay code; "error" when the
    //! service failed, empty when it knows none.
    std::function<std::string(const std::string &payCode)> ReadBuyerId;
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
                                const TPayCodeMemberPorts &ports);

//! How IdentifyMemberByPayCode found the member.
enum class TIdentifiedBy { None = 0, PayerId = 1, Member = 2 };

//! True when the member of the pay code was put on the order (and the order priced for it).
//! Only for "微信支付", "支付宝" and "银联一码付" on an order without a member. `card` is a copy
//! of the card put on the order (null when none); `rank` the member level's rank (-1 when
//! nothing was looked at). `devicePayerId` is a payer id a device already read.
bool IdentifyMemberByPayCode(model::TPosOrder &order, const std::string &payCode, const std::string &tender,
                             std::unique_ptr<model::TCardUser> &card, TIdentifiedBy &identifiedBy, int &rank,
                             const std::string &devicePayerId, const TPayCodeMemberPorts &ports);

//! Adds an open "储值卡" payment of `money` from the electronic card (the card is debited after
//! the order is stored): shift fields, the card's numbers and "电子卡" as the recorded medium.
void AddQuickCardPayment(model::TPosOrder &order, const model::TCardUser &card, double money,
                         const std::string &machineId);
//! Puts the card on the order: holder, type, numbers, contacts, balances and the change flags.
void AttachCardToOrder(model::TPosOrder &order, const model::TCardUser &card);
//! The card's balance as read, kept on the order (`CardBalance`): what a member's receipt shows
//! when no card payment of the sale told the balance it left. Every road that puts a card on an
//! order, or reads the card of an order again (a recalled order, a sale started again after its
//! reversal), takes it from here, so no receipt prints the nothing a stored order carries.
void TakeCardBalance(model::TPosOrder &order, const model::TCardUser &card);
//! Puts the member on the order: name, phone, OpenId, id, level, points and, when the wallet
//! belongs to the member, the wallet's balance and switches.
void AttachMemberToOrder(model::TPosOrder &order, const model::TCustomerDTO &member, core::IPrompt *prompt);

} // namespace calc
