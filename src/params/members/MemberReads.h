// The member reads of the till: each asks the member centre (IMemberCentre) with the till's
// book code and the customer-only flag, writes an information line before the request and one
// after it (also when it fails), and hands the member, or null, to the caller. The choice of
// the card user an operation may use sits beside them. User-interface thread only; each read
// blocks while the member centre answers, and its failure reaches the caller.
#pragma once

#include "model/cards.h"
#include "params/members/MemberCentre.h"

#include <memory>
#include <string>

namespace params {

//! purpose is only logged.
std::unique_ptr<TCustomerDTO> ReadMemberByCardUserNum(int cardUserNum, const std::string &purpose);
//! Null at once, without a request or a log line, for "" and "0".
std::unique_ptr<TCustomerDTO> ReadMemberById(const std::string &customerId);
std::unique_ptr<TCustomerDTO> ReadMemberByPhone(const std::string &phone);
TCustomerList ReadMembersByPhoneSuffix(const std::string &phoneSuffix);
std::unique_ptr<TCustomerDTO> ReadMemberByCardNo(const std::string &printedNum);
//! The payment code appears in the log with only its last four characters.
std::unique_ptr<TCustomerDTO> ReadMemberByPayCode(const std::string &payCode);
std::unique_ptr<TCustomerDTO> ReadMemberByOpenId(const std::string &openId);
std::unique_ptr<TCustomerDTO> ReadMemberByOpenIdGenerally(const std::string &openId);

//! The member's current card user unless it is recycled; else the first card user of its list
//! that is not recycled; else the current one as it is (possibly recycled, possibly null). The
//! card user belongs to the member.
const model::TCardUser *SelectUsableCardUser(const TCustomerDTO &member);

} // namespace params
