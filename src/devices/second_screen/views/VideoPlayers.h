// The video players the customer screen can use: Qt Multimedia when the build has it, else none
// (the screen then stays in picture mode).
#pragma once

#include "devices/second_screen/VideoPlayer.h"

#include <memory>

class QWidget;

namespace devices::second_screen {

//! A player that renders into the surface (the screen's video page); null when this build
//! plays no video.
std::unique_ptr<IVideoPlayer> MakeVideoPlayer(QWidget *surface);

} // namespace devices::second_screen
