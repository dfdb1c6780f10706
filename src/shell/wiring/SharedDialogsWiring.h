// The dialogs that screens open through the parameter layer (the category choice, the column
// settings of a grid): the shell gives them their Qt views once at start-up.
#pragma once

namespace shell {

void WireSharedDialogs();

} // namespace shell
