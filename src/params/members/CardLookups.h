// The card programme lists every member rule reads again and again: card types, the card
// parameter document, deposit presents, point-exchange goods, the offline member levels and
// the member centre's customer levels. Each getter keeps its list in the session's cache (one
// look-up on a hit, the source asked once on a miss, kept until the key is removed); the
// finders walk a cached list and take the first match; the small per-card-type answers the
// card screens and the calculation ask sit on top. User-interface thread only.
//
// A failing getter shows the error box "<name>错误[<message>]" (caption "错误", topmost) on
// the prompt of the session's cached lists (logged at ERROR when there are none) and answers
// its default, so the caller goes on.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"

#include <cstdint>
#include <memory>
#include <string>

namespace params {

// --- cached getters ------------------------------------------------------------------------

//! "消费卡类型" from the card parameter service; null on failure.
std::shared_ptr<const model::TCardTypeArray> GetCardTypes();
//! "消费卡参数" (cached as a one-element list); a new default record, not cached, when none is
//! stored; null on failure. With a card-payment-discount tenant, the record's
//! EnableCardPayDiscount set and a promotion in force that disables payment discounts, the
//! record handed out is a copy whose CardConsumeDiscountType is "储值卡类型"; the cached
//! record itself is never changed.
std::shared_ptr<const model::TCardParameter> GetCardParameter();
//! The cached "消费卡参数" record as stored, read once; a failure is thrown, not shown (the
//! item cache's fill reads it ahead of the first line, whose member price looks at it).
std::shared_ptr<const model::TCardParameter> ReadCardParameter();
//! "存款金额赠送"; null on failure.
std::shared_ptr<const model::TDepositPresentArray> GetDepositPresent();
//! "积分兑换物"; on failure a new empty list that is not cached (the next call asks again).
std::shared_ptr<const model::TPointExchangeArray> GetPointExchanges();
//! "VIP_LEVEL_OFFICE" from the local offline VIP level service (always local); null on failure.
std::shared_ptr<const model::TVipLevelOfflineArray> GetVipLevelOffices();
//! "VIP_POINT_RULE" from the local VIP point rule service (always local), each rule with the
//! categories of its content; null on failure.
std::shared_ptr<const model::TVipPointRuleArray> GetVipPointRules();
//! "CUSTOMER_LEVEL" from the member centre (IMemberCentre::FindCustomerLevels), cached as
//! returned; its failure passes through.
std::shared_ptr<const model::TCustomerLevelArray> GetCustomerLevels();
//! "GIFT_CARD_TYPE" from the member centre (always remote, IMemberCentre::FindGiftCardTypes),
//! cached as returned; its failure passes through.
std::shared_ptr<const model::TGiftCardTypeArray> GetGiftCardTypes();

// --- finders: first match of the cached list, null when none --------------------------------

//! Shares the cached list; null when the list is null or holds no such type.
std::shared_ptr<const model::TCardType> FindCardType(int cardTypeCode);
std::shared_ptr<const model::TDepositPresent> FindDepositPresent(const std::string &presentCode);
//! By the decimal text of VipLevelOfflineId; an error shows "FindVipLevelOffline错误[%s]".
std::shared_ptr<const model::TVipLevelOffline> FindVipLevelOffline(const std::string &idText);
//! By the decimal text of RuleId; an error shows "FindVipPointRule错误[%s]".
std::shared_ptr<const model::TVipPointRule> FindVipPointRule(const std::string &idText);
//! The rule of the offline VIP level of that id; null when the level or its rule is absent. An
//! error shows "FindVipPointRuleByCustomerLevel错误[%s]".
std::shared_ptr<const model::TVipPointRule> FindVipPointRuleByCustomerLevel(const std::string &levelIdText);
//! By the decimal text of CustomerLevelId.
std::shared_ptr<const model::TCustomerLevel> FindCustomerLevel(const std::string &idText);
//! By CardTypeId.
std::shared_ptr<const model::TGiftCardType> FindGiftCardType(const std::string &cardTypeId);

// --- per-card-type answers (an unknown code or a null list answers as "unknown") -----------

bool IsCardTypeSupportPoint(int cardTypeCode);
bool IsCardTypeSupportDeposit(int cardTypeCode);
bool IsCardTypeEnabled(int cardTypeCode);
bool IsCardTypePosDeliverEnabled(int cardTypeCode);
bool IsCardTypeWithDeadline(int cardTypeCode);
std::string GetCardTypeName(int cardTypeCode);
//! Expiry of a new card of the type from start; 0 for an unknown type.
core::TDateTime GetCardDefaultDate(int cardTypeCode, core::TDateTime start);
double GetCardConsumeLimit(int cardTypeCode);
double GetCardDepositBasic(int cardTypeCode);
double GetDepositTerminalLimit();
double GetCardTypeDepositTerminalLimit(int cardTypeCode);
double GetCardTypeDepositLimit(int cardTypeCode);
double GetCardBalanceLimit();
double GetCardTypeBalanceLimit(int cardTypeCode);
bool IsCardTypeAppliedToBranch(int cardTypeCode);
//! Whether a card issued at that branch may be used at the till's branch: issuing branch 0,
//! -2 for the wildcard-card-type tenants and beyond +-1,000,000 always; an unknown type never;
//! a type delivered by its own branch only there; else everywhere when the member centre
//! shares cards between branches; else not at a branch the type does not apply to; else at
//! the issuing branch and within the till's card-sharing group.
bool IsCardUsableInBranch(int issuingBranch, int cardTypeCode);
//! The same for a given using branch.
bool IsCardUsableAtBranch(int issuingBranch, int usingBranch, int cardTypeCode);

// --- card parameter switches and code texts ------------------------------------------------

bool IsCardChangeMigrateToCustomer();
bool IsCardChangeEnabled();
bool IsCardReaderInputOnly();
//! "EMPTY" when deposits go through WeChat, else "".
std::string GetDepositWxMark();
std::string GetDepositSourceName(int code);
std::string GetConsumeSourceName(int code);
//! "[原卡号=<old printed>|新卡号=<new printed>]".
std::string FormatReplaceCardText(const model::TReplaceCard &replacement);

// --- cards by printed number ----------------------------------------------------------------
// Each reads the tenant's cards of the printed number from the card service; recycled cards
// never count. The service's error passes through.

//! A card user is recycled when its state has the recycled bit (8).
bool IsCardUserRecycled(const model::TCardUser &card);
//! A copy of the one card; of several, the first, unless `strict` is not empty: then
//! "相同表面卡号存在多张会员卡，请先核实！" is raised. Null for none.
std::unique_ptr<model::TCardUser> FindCardUserByPrintedNum(const std::string &printedNum, const std::string &strict);
//! A copy of the first card whose physical number is the one given; null for none.
std::unique_ptr<model::TCardUser> FindCardUserByPrintedNumPhysical(const std::string &printedNum,
                                                                   const std::string &physicalNum);
//! The card of a printed number as the card screens read it. With a physical number, a card
//! counts when its physical number is that one or its own printed number, and finding none
//! raises "卡[%s]物理卡号校验失败，可能已换新卡，建议回收此卡！" (the card may have been
//! replaced). Several raise "相同表面卡号存在多张会员卡，请先核实！" when `mode` is not empty,
//! else the first is taken. Unless `mode` is "挂单重新读取卡", a card that is not an electronic
//! card raises "卡[%s]非电子卡，查询无效！": a physical card is read on the reader, not by number.
std::unique_ptr<model::TCardUser> ReadCardUserByPrintedNum(const std::string &printedNum,
                                                           const std::string &physicalNum,
                                                           const std::string &mode);
//! False when one of ' | " (in that order) occurs in the card user's texts; `found` is then the
//! character. The card issue and customer screens refuse such input.
bool CheckCardUserTextChars(const model::TCardUser &card, std::string &found);

// --- card records in date order (ascending: -1, 0, 1) ----------------------------------------

int CompareCardDepositByDate(const model::TCardDeposit &a, const model::TCardDeposit &b);
int CompareCardConsumeByDate(const model::TCardConsume &a, const model::TCardConsume &b);
int CompareConsumePointByDate(const model::TConsumePoint &a, const model::TConsumePoint &b);
int CompareReplaceCardByTime(const model::TReplaceCard &a, const model::TReplaceCard &b);
int CompareRelatCardByTime(const model::TRelatCard &a, const model::TRelatCard &b);
int CompareCardLossByTime(const model::TCardLoss &a, const model::TCardLoss &b);
int CompareCardUserRegisterByDate(const model::TCardUserRegister &a, const model::TCardUserRegister &b);
int CompareCardUserLogByTime(const model::TCardUserLog &a, const model::TCardUserLog &b);

// --- printed card numbers and names ----------------------------------------------------------

//! Exactly three middle characters hidden: of L characters, the first (L - 3) / 2, "***", then
//! the rest after them (one more on the right for an even L); up to three characters give
//! "***", an empty text stays empty.
std::string MaskMiddleThree(const std::string &text);
//! Card numbers and phones are masked on the customer screen too: the sale parameter
//! ApplyOnAssistScreen is on, or neither OnlyUsePrintTips nor ApplyOnMainScreen is.
bool IsMaskOnAssistScreen();
//! The first character of the text (a whole Chinese character); empty for an empty text.
std::string GetLeadingChar(const std::string &text);

} // namespace params
