// The sale screen's teaching form of a new item over the devices library: the engines of the
// recognition libraries, the camera rectangle of Config.xml, the program folder and the retail
// POS server's client for the display picture.
#pragma once

#include "devices/recognition/teaching/AiPosItemModel.h"
#include "model/items.h"
#include "ui/DialogContext.h"

#include <functional>
#include <string>

namespace devices::recognition {
class TRecognitionLibraries;
}

namespace shell {

struct TAiTeachingDevices
{
    devices::recognition::TRecognitionLibraries *Libraries = nullptr;
    //! The form's prompt, scheduler, folder, tenant and camera rectangle; its engines and the
    //! engine's version come from the libraries.
    devices::recognition::TAiPosItemEnv Form;
    ui::DialogContext Dialog;
};

//! The teaching form run modally for an item and an engine type; true when it closed with OK.
//! Nothing is shown (false) without libraries or a prompt.
std::function<bool(const model::TPosItem &, const std::string &aiType)> MakeAiItemCaptureForm(TAiTeachingDevices devices);

} // namespace shell
