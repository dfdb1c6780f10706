/*
 * Holds the state of a number dialog with two modes: choosing a mode resets the edit text, and Ok
 * reads the text it is given under the mode chosen last. Value() and IsRate() change together and
 * only when Ok accepts, so a refused text leaves the earlier result in place.
 */
#include "checkout/tender/DiscountNumberDialogModel.h"

#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/PromptTexts.h"

#include <cmath>
#include <utility>

namespace checkout {

DiscountNumberDialogModel::DiscountNumberDialogModel(double value,
                                                     std::string defaultType,
                                                     bool shortcuts,
                                                     core::IPrompt &prompt)
    : m_defaultType(std::move(defaultType))
    , m_shortcuts(shortcuts)
    , m_prompt(prompt)
    , m_edit(core::FloatToStr(value))
    , m_value(value)
{}

void DiscountNumberDialogModel::Show()
{
    ChooseMoney();
    if (m_defaultType == kRateMode)
        ChooseRate();
}

void DiscountNumberDialogModel::ChooseMoney()
{
    m_rate = false;
    m_edit = "0";
}

void DiscountNumberDialogModel::ChooseRate()
{
    m_rate = true;
    m_edit = "100";
}

bool DiscountNumberDialogModel::Ok(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const std::string trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    double number = 0;
    if (!core::TryStrToFloat(trimmed, number) || !std::isfinite(number)) {
        m_prompt.message(core::prompt_texts::kPriceUnreasonable);
        return false;
    }
    // The text is kept as typed, blanks included; only the parse uses the trimmed copy.
    m_edit = text;
    m_isRate = m_rate;
    // The range is left to the caller: 120 in rate mode gives 1.2.
    m_value = m_rate ? number / 100 : number;
    return true;
}

} // namespace checkout
