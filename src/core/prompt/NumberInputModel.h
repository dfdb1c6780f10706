// The rules of the number dialog, without widgets: the 10,000,000 cap, the maximum and the
// current quantity of a sale line (which may only grow unless the cashier holds the right to
// reduce it), the doubling key, the text mode with its required flag, and the unit title.
#pragma once

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/prompt/PromptTexts.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace core {

//! What OK does with the value in the box.
struct NumberCheck
{
    enum class Outcome { Accept, Refuse };
    Outcome outcome = Outcome::Accept;
    //! The message shown when refused (empty when the right check refused silently).
    std::string message;
    bool accepted() const noexcept { return outcome == Outcome::Accept; }
};

//! The title of the quantity dialogs and whether it is drawn in red.
struct UnitTitle
{
    std::string text;
    bool red = false;
};

class NumberInputModel
{
public:
    static constexpr double kCap = 10000000.0;
    static constexpr double kTolerance = 0.0001;

    //! Asks whether the cashier may reduce a line quantity (resource, action); it may open the
    //! supervisor's authorisation. Without one, reducing is refused.
    using RightCheck = std::function<bool(const std::string &, const std::string &)>;

    //! Number mode with `decimals` places (3 unless told), no maximum, no current quantity.
    static NumberInputModel Number(int decimals = 3) { return NumberInputModel(false, decimals); }
    //! Text mode: digits as text; required refuses an empty box.
    static NumberInputModel Text(bool required)
    {
        NumberInputModel model(true, 0);
        model.m_required = required;
        return model;
    }

    //! A maximum above 0 limits the value.
    void SetMaximum(double maximum) noexcept { m_maximum = maximum; }
    //! A current quantity above 0 may only grow, unless the right check grants reducing it.
    void SetCurrent(double current) noexcept { m_current = current; }
    void SetRightCheck(RightCheck check) { m_rightCheck = std::move(check); }

    bool TextMode() const noexcept { return m_textMode; }
    int Decimals() const noexcept { return m_decimals; }
    double Maximum() const noexcept { return m_maximum; }
    double Current() const noexcept { return m_current; }

    //! The number box's text for a value ("0.000" for 0 at 3 decimals).
    std::string FormatValue(double value) const
    {
        return FormatFloat(
            m_decimals > 0 ? "0." + std::string(static_cast<std::size_t>(m_decimals), '0') : "0",
            value);
    }
    //! The number box's value; an empty box is 0, a text that is no number gives nothing.
    static std::optional<double> ParseValue(const std::string &text)
    {
        std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            return 0.0;
        double value = 0;
        if (!TryStrToFloat(text, value) || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    //! Number and text boxes take backspace, Enter, "-", "." and the digits only.
    static bool AcceptsChar(char32_t ch) noexcept
    {
        return ch == 8 || ch == 13 || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9');
    }

    //! The doubling key.
    static double Doubled(double value) noexcept { return value * 2; }

    //! OK in number mode.
    NumberCheck CheckNumber(double value) const
    {
        if (value - kCap > kTolerance)
            return Refuse(Format(prompt_texts::kNumberTooLarge, value));
        const bool hasMaximum = m_maximum > kTolerance;
        const bool hasCurrent = m_current > kTolerance;
        if (hasMaximum && value - m_maximum > kTolerance)
            return Refuse(Format(prompt_texts::kOverMaximum, m_maximum));
        const bool reduces = hasCurrent && m_current - value > kTolerance;
        if (hasMaximum && reduces)
            return Refuse(Format(prompt_texts::kOnlyLarger, m_current));
        if (!reduces)
            return {};
        // No maximum and the line would shrink: only with the right.
        if (m_rightCheck
            && m_rightCheck(prompt_texts::kReduceQuantityResource,
                            prompt_texts::kReduceQuantityAction))
            return {};
        return Refuse({});
    }

    //! OK in text mode.
    NumberCheck CheckText(const std::string &text) const
    {
        if (m_required && text.empty())
            return Refuse(prompt_texts::kTextRequired);
        return {};
    }

    //! "商品单位：<unit>" for a unit ("斤" shown by the till's name for it, `jinName`), red for
    //! weights; the exchange-amount prompt alone; nothing without a unit.
    static std::optional<UnitTitle> QuantityTitle(const std::string &unit,
                                                  const std::string &jinName)
    {
        if (unit.empty())
            return std::nullopt;
        if (unit == prompt_texts::kExchangeAmountPrompt)
            return UnitTitle{unit, false};
        const std::string shown = unit == "斤" && !jinName.empty() ? jinName : unit;
        const bool red = shown == "斤" || shown == "公斤" || shown == "500g";
        return UnitTitle{prompt_texts::kUnitTitle + shown, red};
    }

private:
    NumberInputModel(bool textMode, int decimals)
        : m_textMode(textMode)
        , m_decimals(decimals)
    {}
    static NumberCheck Refuse(std::string message)
    {
        return {NumberCheck::Outcome::Refuse, std::move(message)};
    }

    bool m_textMode;
    int m_decimals;
    bool m_required = false;
    double m_maximum = 0;
    double m_current = 0;
    RightCheck m_rightCheck;
};

} // namespace core
