// The tenant's member-centre parameters (coin wallet, card sharing between branches, outreach
// employees), kept by the head office as a JSON text in the tenant resource "CRM会员参数" and
// read through the card parameter service. Cached like the parameter getters: one look-up on
// a hit, the service asked once until the key is removed. User-interface thread only.
#pragma once

#include "model/settings.h"

#include <memory>
#include <string_view>

namespace core {
class IPrompt;
}

namespace params {

//! The cached record (shared with the cache); a new default record of the caller's, not
//! cached, when the stored text is empty or gives no record. Any failure shows the error box
//! "C_BOOK_RESOURCE_CRM_PARAM错误[<message>]" (caption "错误") and answers null; nothing is
//! cached then, so the next call asks again.
std::shared_ptr<const model::TPosPersistenceParam> GetCrmMemberParam(core::IPrompt &prompt);

//! The stored JSON text as a record; null when it is not JSON or gives no record.
std::unique_ptr<model::TPosPersistenceParam> ReadCrmMemberParamText(std::string_view text);

} // namespace params
