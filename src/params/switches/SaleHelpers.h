// The remaining sale-side helpers of the card and coupon screens: the short-video platform's
// coupon type, the order grid's column settings between PosConfig.xml and the touch layout's
// record, and the item look-up of the card screens.
#pragma once

#include "config/PosConfig.h"
#include "model/settings.h"
#include "params/items/ItemLookup.h"

#include <memory>

namespace params {

//! The "platformType" of the JSON text of the tenant's book resource "快手账号信息"; 1 when
//! the resource is missing, its text is no JSON object, or the value is 0 or below. Above 1,
//! platform coupon codes must first be exchanged for coupons in the mini program.
int GetKuaishouPlatformType();

//! The grid setting of PosConfig.xml as the touch layout's record: the grid name, and the
//! columns (when the stored setting has its column list) in order, their six fields copied.
std::unique_ptr<model::TGridCustomSetting>
GridSettingFromXml(const config::TGridCustomSettingXml &setting);
//! The record as PosConfig.xml's grid setting, with one column per ColSettings entry.
config::TGridCustomSettingXml GridSettingToXml(const model::TGridCustomSetting &setting);

//! The item of that number for the card screens: FindPosItemByNum.
TPosItemPtr FindPosItemForCard(int itemNum);

} // namespace params
