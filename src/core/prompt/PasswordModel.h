// The password dialog's rule, without widgets: a blank entry is refused; otherwise OK returns
// the text exactly as typed, blanks included.
#pragma once

#include "core/prompt/PromptTexts.h"

#include <optional>
#include <string>

namespace core {

struct PasswordModel
{
    //! The refusal text, or nothing when OK may close with `text`.
    static std::optional<std::string> CheckOk(const std::string &text)
    {
        if (text.find_first_not_of(" \t") == std::string::npos)
            return std::string(prompt_texts::kPasswordEmpty);
        return std::nullopt;
    }
};

} // namespace core
