// The system-modal, topmost Yes/No box with a caption and an icon: the question a close or a
// print asks when the cashier must decide before anything goes on. The Qt prompt answers it
// with a real Yes/No box; a prompt without one asks its own confirm box with the same text.
#pragma once

#include "core/prompt/IPrompt.h"

#include <string>

namespace core {

enum class QuestionIcon { Question, Warning, Error };

class ISystemQuestion
{
public:
    virtual ~ISystemQuestion() = default;
    //! True on Yes; Esc and closing the box answer No.
    virtual bool systemQuestion(const std::string &caption, const std::string &text, QuestionIcon icon) = 0;
    //! The same with No preselected, for a question whose Yes cannot be undone.
    virtual bool systemQuestionNoPreselected(const std::string &caption, const std::string &text, QuestionIcon icon)
    {
        return systemQuestion(caption, text, icon);
    }
};

//! The prompt's Yes/No box when it has one, else its confirm box.
inline bool AskSystemQuestion(IPrompt &prompt,
                              const std::string &caption,
                              const std::string &text,
                              QuestionIcon icon,
                              bool noPreselected = false)
{
    if (auto *box = dynamic_cast<ISystemQuestion *>(&prompt))
        return noPreselected ? box->systemQuestionNoPreselected(caption, text, icon)
                             : box->systemQuestion(caption, text, icon);
    return prompt.confirm(text);
}

} // namespace core
