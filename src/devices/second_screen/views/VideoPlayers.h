// The video players the customer screen can use: Qt Multimedia's, from the media module, when
// the build has it and the machine decodes video, else none (the screen then stays in picture
// mode).
#pragma once

#include "devices/second_screen/VideoPlayer.h"

#include <memory>
#include <string>

class QWidget;

namespace devices::second_screen {

//! Why this machine plays no video, in the till's words; empty when it can. Without the media
//! framework's decoders (the GStreamer plugins) a Qt player must not be made: making one then
//! brings the process down.
std::string VideoUnavailableReason();

//! A player that renders into the surface (the screen's video page); null when this build or
//! this machine plays no video (`whyNot` then says why).
std::unique_ptr<IVideoPlayer> MakeVideoPlayer(QWidget *surface, std::string &whyNot);

} // namespace devices::second_screen
