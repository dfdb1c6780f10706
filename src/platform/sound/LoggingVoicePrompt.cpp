/*
 * Writes a start and a finish line to the log in immediate succession, playing nothing.
 */
#include "platform/sound/IVoicePrompt.h"

#include "core/Logging.h"

namespace platform {

void TLoggingVoicePrompt::PlayVoicePrompt(const std::string &fileName)
{
    core::LogInfo("开始播放语音：" + fileName);
    core::LogInfo("完成播放语音：" + fileName);
}

} // namespace platform
