// The tenant's reason lists that cashiers pick from (returns, presents, inner orders, card
// take-backs, quick memos), cached as the retail parameter service returns them, and the
// enabled views the pick lists show.
#pragma once

#include "model/settings.h"
#include "params/session/CachedLists.h"

#include <memory>
#include <string>
#include <vector>

namespace params {

//! Null when the service has no list; nothing is cached then.
std::shared_ptr<const model::TPosReasonArray> GetReturnReasons();
std::shared_ptr<const model::TPosReasonArray> GetPresentReasons();
std::shared_ptr<const model::TPosReasonArray> GetInnerOrderReasons();
std::shared_ptr<const model::TPosReasonArray> GetCardRevokeReasons();
std::shared_ptr<const model::TPosReasonArray> GetQuickMemos();

//! The enabled reasons of a list in their order: a new list over the cached records, which it
//! keeps alive; empty when there is no list.
using TReasonView = TRecordView<const model::TPosReason>;
TReasonView GetEnabledReturnReasons();
TReasonView GetEnabledPresentReasons();
TReasonView GetEnabledCardRevokeReasons();

//! The names a reason dialog offers under its label, in list order: the enabled return reasons
//! for exactly "前台退货原因", the card-return reasons for exactly "前台退卡原因", else the
//! present reasons (a label that differs by one blank falls back to these).
std::vector<std::string> ReasonNamesForLabel(const std::string &label);

} // namespace params
