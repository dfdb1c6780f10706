// The texts of the shared touch dialogs, exactly as the cashier sees them.
#pragma once

namespace core::prompt_texts {

inline constexpr const char *kConfirmCaption = "提示框";
inline constexpr const char *kTipsDesign = "系统提示！";
inline constexpr const char *kOk = "确定";
inline constexpr const char *kCancel = "取消";
inline constexpr const char *kClose = "关闭";
inline constexpr const char *kClear = "清除";
inline constexpr const char *kHelp = "帮助";
//! The confirm box's question after an online payment whose result is unknown: 确定 has the
//! payment looked up again, the box's 关闭 leaves it unpaid.
inline constexpr const char *kPayResultUnknownQuestion = "支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！";

inline constexpr const char *kInputPrompt = "请输入：";
inline constexpr const char *kQuickMemo = "快捷备注";
inline constexpr const char *kEnglishIme = "英文(美国)";
//! The input-method chooser of a session that offers no input method beside English.
inline constexpr const char *kNoInputMethods = "本机没有安装中文输入法，只能使用英文输入。";
inline constexpr const char *kMemoTooLong = "已超过最大备注信息，请重新输入！";
inline constexpr const char *kQuickMemoCaption = "请选择快捷备注";
inline constexpr const char *kNoMemoChosen = "请选择备注信息！";

inline constexpr const char *kNumberCaption = "请输入";
inline constexpr const char *kNumberTooLarge = "请检查输入%.2f是否有误。";
inline constexpr const char *kOverMaximum = "最大录入数量%.3f，请修改数量！";
inline constexpr const char *kOnlyLarger = "只允许调整比%.3f大的数量！";
inline constexpr const char *kTextRequired = "请检查输入内容是否为空！";
inline constexpr const char *kUnitTitle = "商品单位：";
inline constexpr const char *kExchangeAmountPrompt = "请输入兑换金额";
inline constexpr const char *kReduceQuantityResource = "修改数量数量改小";
inline constexpr const char *kReduceQuantityAction = "查询";

inline constexpr const char *kDateCaption = "时间输入";
inline constexpr const char *kDateInvalid = "时间有误，请检测您的输入是否正确！";
inline constexpr const char *kDateBefore1900 = "时间输入不能早于1900年！";

inline constexpr const char *kPasswordCaption = "密码";
inline constexpr const char *kPasswordDesign = "新密码";
inline constexpr const char *kPasswordEmpty = "请输入密码！";

inline constexpr const char *kPriceCaptionDesign = "修改项目单价";
inline constexpr const char *kPricePromptDesign = "请输入项目单价";
inline constexpr const char *kPriceClearHint = "清除单价数值";
inline constexpr const char *kPriceUnreasonable = "您的输入不合理，请检查您的输入是否正确！";

inline constexpr const char *kChooseCaption = "请选择";
inline constexpr const char *kCustomerGroupCaption = "请选择客户群体";

inline constexpr const char *kErrorCaption = "错误";
inline constexpr const char *kInformationCaption = "提示";
inline constexpr const char *kWarningCaption = "警告";

} // namespace core::prompt_texts
