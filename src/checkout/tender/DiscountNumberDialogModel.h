// The discount number dialog of the manager discount ("请输入") without widgets: a money mode
// ("折扣金额", in 元, starting at 0) and a rate mode ("折扣率", in %, starting at 100), the mode
// the till's settings open with, and OK on the edit's text (a blank edit keeps the dialog open).
#pragma once

#include <string>

namespace core {
class IPrompt;
}

namespace checkout {

class DiscountNumberDialogModel
{
public:
    static constexpr const char *kCaption = "请输入";
    static constexpr const char *kMoneyMode = "折扣金额";
    static constexpr const char *kRateMode = "折扣率";
    static constexpr const char *kMoneyUnit = "元";
    static constexpr const char *kRateUnit = "%";
    //! The touch pad is enabled this long after the dialog shows.
    static constexpr int kPadDelayMs = 200;

    //! `value` the number the edit starts from; `defaultType` PosConfig.xml's DefaultDiscountType
    //! ("折扣金额", "折扣率" or anything else: money); `shortcuts` the till's shortcut switch.
    DiscountNumberDialogModel(double value, std::string defaultType, bool shortcuts, core::IPrompt &prompt);

    //! The show step: money mode, then the configured mode.
    void Show();
    //! A click on the mode panels.
    void ChooseMoney();
    void ChooseRate();
    //! OK on the edit's text: false while it is blank (nothing said) or no number (refused);
    //! true with Value() and IsRate() set.
    bool Ok(const std::string &text);

    bool RateMode() const noexcept { return m_rate; }
    const char *Unit() const noexcept { return m_rate ? kRateUnit : kMoneyUnit; }
    //! What the edit shows (the view selects and focuses it after every change of mode).
    const std::string &EditText() const noexcept { return m_edit; }
    std::string OkCaption() const { return m_shortcuts ? "确定(Enter)" : "确定"; }
    std::string CancelCaption() const { return m_shortcuts ? "取消(ESC)" : "取消"; }
    //! The chosen discount: money, or a rate as a fraction (85 typed is 0.85).
    double Value() const noexcept { return m_value; }
    bool IsRate() const noexcept { return m_isRate; }

private:
    std::string m_defaultType;
    bool m_shortcuts;
    core::IPrompt &m_prompt;
    bool m_rate = false;
    std::string m_edit;
    double m_value;
    bool m_isRate = false;
};

} // namespace checkout
