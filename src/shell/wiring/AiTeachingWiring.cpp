/*
 * Wraps the teaching form in a callback that completes a stored environment with the libraries'
 * engines at each call.
 */
#include "shell/wiring/AiTeachingWiring.h"

#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/teaching/views/TFrmTouchAiPosItem.h"
#include "platform/recognition/LibraryGrade.h"

#include <QApplication>

namespace shell {

// The callback owns its copy of the devices, but the libraries are only pointed to and must
// outlive it.
std::function<bool(const model::TPosItem &, const std::string &)> MakeAiItemCaptureForm(TAiTeachingDevices devices)
{
    return [devices = std::move(devices)](const model::TPosItem &item, const std::string &aiType) {
        if (!devices.Libraries || !devices.Form.Prompt)
            return false;
        // A fresh copy per call, so the stored form settings stay unchanged.
        devices::recognition::TAiPosItemEnv env = devices.Form;
        env.WmAce = &devices.Libraries->WmAce();
        env.SnackDetect = &devices.Libraries->SnackDetect();
        env.EngineVersion = [libraries = devices.Libraries] {
            return libraries->FileVersion(platform::recognition::kWmAceKGLibrary);
        };
        return devices::recognition::ShowAiPosItemForm(env, item, aiType, devices.Dialog,
                                                       QApplication::activeWindow());
    };
}

} // namespace shell
