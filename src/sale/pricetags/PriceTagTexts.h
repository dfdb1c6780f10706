// The texts of the price-tag screens and of the component-item price adjustment order, as the
// cashier sees them.
#pragma once

namespace sale::pricetagtext {

// --- shared by the scan boxes ------------------------------------------------------------------
inline constexpr const char *kEmptyBarcode = "商品条码为空，请检查您的输入是否正确！";
// Names both code and barcode, while the text below names the barcode alone, so the two suit
// different inputs. Each holds one %s and needs exactly one string argument.
inline constexpr const char *kNotFoundByCode = "商品[%s]不存在， 请确认输入的代码/条码是否正确！";
inline constexpr const char *kNotFoundByBarcode = "商品[%s]不存在， 请确认输入的条码是否正确！";
inline constexpr const char *kNoItem = "商品[%s]不存在！";
inline constexpr const char *kNoPriceTag = "商品[%s]不允许打印价签！";

// --- source orders ("选择单据") ----------------------------------------------------------------
inline constexpr const char *kOrderCaption = "选择单据";
inline constexpr const char *kKindTransferOut = "总部调出单";
inline constexpr const char *kKindRequest = "价签申请单";
inline constexpr const char *kKindPromotion = "促销特价单";
// This label is also the tail of kKindHeadOfficeAdjustment and of kAdjustmentCaption, so a
// substring search for it would match those as well. Compare whole texts, and not with == on two
// pointers, which compares addresses.
inline constexpr const char *kKindAdjustment = "调价单";
inline constexpr const char *kKindHeadOfficeAdjustment = "总部调价单";
inline constexpr const char *kTimeToday = "当天";
// The span is spelled in words, 三 for three days, so no digit can be parsed back out of the label.
inline constexpr const char *kTimeThreeDays = "前三天";
inline constexpr const char *kTimeSevenDays = "前七天";
inline constexpr const char *kTimeFifteenDays = "前十五天";
inline constexpr const char *kKeywordPrompt = "请输入关键字过滤：";
inline constexpr const char *kChooseOrderToPrint = "请选择对应的单据打印！";
inline constexpr const char *kOneOrderOnly = "当前功能仅支持单条打印！";
inline constexpr const char *kConfirmPromotionPrint = "当前选中促销单据[%s],是否要打印？";
inline constexpr const char *kConfirmAdjustmentPrint = "当前选中调价单据[%s],是否要打印？";
inline constexpr const char *kNoTagLines = "当前选中的单据无有效价签商品明细数据！";
inline constexpr const char *kLineType = "商品项目";

// --- direct print ("价签打印" of one document) --------------------------------------------------
inline constexpr const char *kPrintCaption = "价签打印";
inline constexpr const char *kNotInList = "商品[%s]未存在列表中！";
inline constexpr const char *kCopiesPrompt = "请输入打印份数：";
inline constexpr const char *kFooter = "合计";
// Takes two strings, and their order matters: "A" then "B" gives "A(B)". A single argument would
// leave the second %s without a value.
inline constexpr const char *kMatrixName = "%s(%s)";

// --- print list --------------------------------------------------------------------------------
inline constexpr const char *kAlreadyListed = "商品[%s]已存在列表中！";
inline constexpr const char *kConfirmClear = "确定要清空所有商品？";
// Same words as kCopiesPrompt but without the closing colon, so the two are not equal as strings.
inline constexpr const char *kSetCopiesPrompt = "请输入打印份数";
inline constexpr const char *kKeyPrompt = "请输入关键字：";
inline constexpr const char *kNewItemMark = "【新品】";
inline constexpr const char *kWithPolicy = "有促销特价商品";
inline constexpr const char *kWithoutPolicy = "无促销特价商品";

// --- component-item price adjustment -----------------------------------------------------------
inline constexpr const char *kAdjustmentCaption = "成分商品调价单";
inline constexpr const char *kRuleCaption = "成分商品调价规则(仅适用成分商品)";
inline constexpr const char *kImportStart = "开始导入商品";
inline constexpr const char *kImporting = "正在导入商品%s";
inline constexpr const char *kMadeKitRefused = "制单组合商品[%s]不允许当前门店调价！";
inline constexpr const char *kNeedsMadeKit = "成分商品[%s]调价必须指定新制单组合商品！";
inline constexpr const char *kWrongMadeKit = "成分商品[%s]调价指定制单组合商品不正确，请重新选择！";
inline constexpr const char *kNoLines = "该单没有明细，无法保存！";
inline constexpr const char *kNoPriceKind = "请勾选调整价格类型！";
// This text and the next four differ in the price they name; each has one %s for the item.
inline constexpr const char *kBadRegular = "商品[%s]标准售价不合法";
inline constexpr const char *kBadMin = "商品[%s]最低售价不合法";
inline constexpr const char *kBadLevel2 = "商品[%s]售价2不合法";
inline constexpr const char *kBadLevel3 = "商品[%s]售价3不合法";
inline constexpr const char *kBadLevel4 = "商品[%s]售价4不合法";
inline constexpr const char *kMinAboveRegular = "商品[%s]最低售价设置有误，不能大于标准售价";
inline constexpr const char *kMinAboveLevel2 = "商品[%s]最低售价设置有误，不能大于售价2";
inline constexpr const char *kMinAboveLevel3 = "商品[%s]最低售价设置有误，不能大于售价3";
inline constexpr const char *kMinAboveLevel4 = "商品[%s]最低售价设置有误，不能大于售价4";
inline constexpr const char *kBadRule = "请输入有效的调整规则！";
inline constexpr const char *kChooseMadeKit = "请选择制单组合商品！";

} // namespace sale::pricetagtext
