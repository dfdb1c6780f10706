// The captions of the two weighing dialogs, as the cashier reads them.
#pragma once

namespace devices::weighing_texts {

// The serial weighing dialog.
inline constexpr const char *kComCaption = "电子秤读取重量";
inline constexpr const char *kPriceCaption = "单价(元/KG)";
inline constexpr const char *kWeightCaption = "重量(KG)";
inline constexpr const char *kMoneyCaption = "金额(元)";
inline constexpr const char *kStableLamp = "稳定";
inline constexpr const char *kNetLamp = "净重";
inline constexpr const char *kZeroLamp = "零位";

// The dialog of the default scale family.
inline constexpr const char *kLowCaption = "电子秤重量读取";
inline constexpr const char *kWeight = "重量";
inline constexpr const char *kMoney = "金额";
inline constexpr const char *kKg = "Kg";
inline constexpr const char *kTareIndicator = "去皮  ";
inline constexpr const char *kZeroIndicator = "归零  ";

// The buttons of both.
inline constexpr const char *kTare = "去皮";
inline constexpr const char *kZero = "归零";
inline constexpr const char *kOk = "确定";
inline constexpr const char *kCancel = "取消";

} // namespace devices::weighing_texts
