// The member-side records of card-type upgrades and customer coupon campaigns: the upgrade
// task a card user has pending (read, and written back with its class name whatever the
// caller asks), and the coupon campaigns with their detail rows (read only; the campaign's
// state object fills two plain properties).
#pragma once

#include "model/cards.h"
#include "services/json/JsonConverter.h"

namespace services::json {

class TCardUserUpgradeJson
    : public TTableJsonConverter<TCardUserUpgradeJson, model::TCardUserUpgrade, model::TCardUserUpgradeArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TCustCouponActionDetailJson
    : public TTableJsonConverter<TCustCouponActionDetailJson, model::TCustCouponActionDetail,
                                 model::TCustCouponActionDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! "details" holds the detail rows; the applied branches and card types are not read.
class TCustCouponActionJson
    : public TTableJsonConverter<TCustCouponActionJson, model::TCustCouponAction, model::TCustCouponActionArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
