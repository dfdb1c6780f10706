// The points of a member's deposits and card consumption, the member centre's point settings,
// the checks of the points an order spends, and the member's balance as the till reads it.
//
// The member centre keeps the balance and its point settings; the till computes the points of
// each deposit and consumption before it records them. A point computation combines the rule's
// points per unit (the birthday value on the member's birthday) with the point promotion running
// for the member's level and the member's own multiple, capped by the member centre's maximum
// multiple, and rounds by the member centre's rounding mode when it has one.
//
// The point promotions live in the order calculation, above this layer: the start-up registers
// their look-up (RegisterPointPolicyMultiple); without one the multiple is 1.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "params/members/PointPostings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace params {

//! The rule types of the card screens.
namespace cardpointrule {
inline constexpr std::string_view kDeposit = "卡储值积分";
inline constexpr std::string_view kConsumption = "卡消费积分";
inline constexpr std::string_view kByCardType = "按卡类型积分";
} // namespace cardpointrule

// --- the point promotion of a level ---------------------------------------------------------

using TPointPolicyMultipleSource = std::function<double(const std::string &levelId)>;
//! Stores the look-up of the multiple of the point promotion in force for a level (null
//! withdraws it).
void RegisterPointPolicyMultiple(TPointPolicyMultipleSource source);
//! The registered look-up's answer; 1 without one.
double PointPolicyMultipleOf(const std::string &levelId);

// --- the member centre's point settings ----------------------------------------------------

//! The member centre's point rule: one "CustomerRPC.getConfig" per call; null on any failure
//! or without a rule in the reply. The record belongs to the caller.
std::unique_ptr<model::TPointDepositRule> GetPointDepositRule();
//! The member centre's maximum point multiple (0 or less: no cap). Kept process-wide: 0 at start,
//! read when ResetMaxPointMagnification marked it unread; a failed read gives 0 and is not kept.
double GetMaxPointMagnification();
//! Marks the maximum multiple unread (after the master-data download cleared the caches).
void ResetMaxPointMagnification();
//! Whether paying with points asks for the member's password; false without a rule.
bool IsPointPayPasswordNeeded();

// --- rules of a level or card type ---------------------------------------------------------

bool HasVipPointRule(std::int64_t levelId);
//! The level's rule exists and earns by card consumption.
bool IsCardConsumePointRule(std::int64_t levelId);
//! The birthday switch of the card type's own point rule when it has one, else of the sale
//! parameters.
bool IsPointBirthdayActive(int cardTypeCode);
//! The birthday points per unit of the card type's own point rule, else of the sale parameters.
double GetPointBirthdayProp(int cardTypeCode);

// --- points of a deposit and a consumption ---------------------------------------------------

//! The combined multiple of a computation: the larger of the promotion's multiple for the level
//! and `base`, joined with the member's multiple (+ D - 1 when either is 1, else + D), capped by
//! the member centre's maximum, never below 1 by accident (below 0.001 gives 1).
double CombinedPointMultiple(const std::string &levelId, double base, double memberMultiple);
//! The points of a deposit (negative for a refund); 0 without a level id or a rule.
double GetDepositProp(int cardTypeCode,
                      const std::string &levelId,
                      double memberMultiple,
                      double amount,
                      core::TDateTime birth);
//! The points of a card consumption; with the rule's item-point switch the item-point amount
//! counts in place of the amount when it is not larger.
double GetConsumeProp(int cardTypeCode,
                      const std::string &levelId,
                      core::TDateTime birth,
                      double amount,
                      double memberMultiple,
                      double itemPointAmount);

// --- an order's points and the member's balance ----------------------------------------------

//! The points of the order's stored-value card payments; 0 without a member.
double SumCardPaymentPoints(const model::TPosOrder &order);
//! False when a point payment ("积分消费" or "积分抵扣") spends more than its member holds: the
//! balance, read anew for each payment, minus the magnitude of its points below -0.0001.
bool CheckOrderPointBalance(const model::TPosOrder &order);
//! The member's points; 0 for "", "0", no member or a failed read ("read_point Error：" logged).
double ReadCustomerPoint(const std::string &customerId);
//! What ReadCardPoint answers when the card's points cannot be read.
inline constexpr double kCardPointUnreadable = -9999;
//! The card's points as the card service keeps them (the balance read ahead for the card when
//! there is one). A known card type without points answers 0 without reading and logs
//! "当前卡类型不支持积分无需读取-<card user number>"; a failed read is logged and answers
//! kCardPointUnreadable. Never raises.
double ReadCardPoint(int cardUserNum, int cardTypeCode);
//! Starts the background read of the card's point balance for the card screens: nothing for a
//! known card type without points, nor within a whole second of the last start (process-wide).
//! True when a read was started.
bool StartRemotePointRefresh(int cardUserNum, int cardTypeCode, const PointPostingPorts &ports,
                             const core::IClock &clock);

// --- the member centre's other settings --------------------------------------------------------

//! "CUSTOMER_USER_PROFILE": the profile fields a registration asks for; null when the reply has
//! none or the read failed (nothing is cached then).
std::shared_ptr<const model::TUserProfileArray> GetUserProfiles();
//! "CUSTOMER_ANALYSIS", kept as a one-element book resource "TRUE"/"FALSE"; false on failure
//! (nothing kept).
bool IsCustomerAnalysisEnabled();
//! The customer-analysis notices, asked anew at each call; null on failure or without them.
std::unique_ptr<model::TPosCustomerAnalyse> GetCustomerAnalyseConfig();

} // namespace params
