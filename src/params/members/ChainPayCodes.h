// The payment codes of a partner chain's card programme: a code beginning with the phone-member
// prefix names a member by phone, one beginning with the card-member prefix a stored card by its
// printed number. The chain's "readMember" resolves the code; a phone member pays with an
// electronic card user made for the sale (number -2), a card member with the stored card.
#pragma once

#include "model/cards.h"
#include "params/members/MemberCentre.h"
#include "services/json/card/QzqMmemberJson.h"

#include <functional>
#include <memory>
#include <string>

namespace services::rpc {
class IGiftRpcService;
}

namespace params {

//! The two prefixes, settings of the till (two letters each).
struct TChainPayCodePrefixes
{
    std::string Phone = "HM";
    std::string Printed = "LM";
};

//! Sets the process's prefixes; an empty prefix keeps its default.
void SetChainPayCodePrefixes(const TChainPayCodePrefixes &prefixes);
TChainPayCodePrefixes ChainPayCodePrefixes();

//! A code longer than 11 characters beginning with either prefix.
bool IsChainPayCode(const std::string &code);

//! The chain's service (null: the host's gift service).
void RegisterChainCardService(std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> make);

//! The electronic card user a phone member of the chain pays with.
std::unique_ptr<model::TCardUser> BuildChainPayCodeCardUser(const services::json::TQzqMmember &member);

//! The card user of a chain code: the built one of a phone member, the stored card of a card
//! member (recycled cards ignored; several of one printed number refused); null for none or
//! another code. The service's error passes through.
std::unique_ptr<model::TCardUser> ReadCardUserByChainPayCode(const std::string &code);

//! The member of a chain code: a phone member with the built card user as its card user, a
//! card member by the printed number; null for none or another code.
std::unique_ptr<TCustomerDTO> ReadMemberByChainPayCode(const std::string &code);

} // namespace params
