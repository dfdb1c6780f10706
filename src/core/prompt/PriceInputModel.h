// The rules of the price dialog, without widgets: the value shown in its shortest form, a text
// that is no number emptying the box, and the 10,000,000 cap.
#pragma once

#include "core/FormatFloat.h"
#include "core/prompt/PromptTexts.h"

#include <cmath>
#include <string>

namespace core {

struct PriceCheck
{
    enum class Outcome { Accept, ClearBox, Refuse };
    Outcome outcome = Outcome::Accept;
    double value = 0;
    std::string message;
};

struct PriceInputModel
{
    static constexpr double kCap = 10000000.0;

    static std::string InitialText(double value) { return FloatToStr(value); }

    static PriceCheck Check(const std::string &text)
    {
        double value = 0;
        if (!TryStrToFloat(text, value) || !std::isfinite(value))
            return {PriceCheck::Outcome::ClearBox, 0, {}};
        if (value > kCap)
            return {PriceCheck::Outcome::Refuse, value, prompt_texts::kPriceUnreasonable};
        return {PriceCheck::Outcome::Accept, value, {}};
    }
};

} // namespace core
