#include "settings/paybox/PayBoxSetup.h"

#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "settings/TouchSetupModel.h"

#include <string>

namespace settings::paybox {

void AlipayQuickSetup(TTouchSetupModel &model)
{
    core::IPrompt &prompt = *model.Environment().Prompt;
    const int mode = model.Controls().Index("grpAlipayBc");
    if (mode != 1 && mode != 3) {
        prompt.message("请选择蜻蜓BC互动模式！");
        return;
    }
    // Installing it would mean starting a downloaded Windows installer.
    prompt.message(kIotClientUnsupported);
}

void InstallAlipayIotClient(int mode)
{
    core::LogInfo(std::string(mode == 3 ? "NFC模式：" : "蜻蜓BC互动：") + kIotClientUnsupported);
}

} // namespace settings::paybox
