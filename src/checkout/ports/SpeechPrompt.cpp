/*
 * Writes the prompt text to the log and speaks nothing.
 */
#include "checkout/ports/ISpeechPrompt.h"

#include "core/Logging.h"

namespace checkout {

void TLogOnlySpeechPrompt::Speak(const std::string &text)
{
    core::LogInfo("语音提示（未接语音）：" + text);
}

} // namespace checkout
