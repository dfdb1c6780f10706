// The entries of the till's media module (libFrontTillMedia.so, QtMediaModule.cpp), which the
// program opens on the first sound or video (MediaModule.h). Both sides include this header;
// the types passed are the program's interfaces, whose members are all in their headers.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "devices/second_screen/VideoPlayer.h"
#include "devices/voice_access/AudioOut.h"

class QWidget;

extern "C" {

enum : int {
    kFrontTillMediaPlaysVideo = 0,
    kFrontTillMediaNoVideoDecoders = 1, //!< the framework lists no format it decodes
    kFrontTillMediaBuiltWithoutVideo = 2,
};

//! The application's audio output (Qt Multimedia's default output); `warn` takes what the
//! output has to say for the till's log. The dispatcher must outlive the output.
devices::voice::IAudioOut *FrontTillMediaAudioOut(core::IDispatcher &dispatcher,
                                                  void (*warn)(const char *text));

//! True when the machine has a default audio output.
bool FrontTillMediaHasAudioDevice();

//! Whether the module can play video (one of the values below). Without the media framework's
//! decoders (the GStreamer plugins) a player must not be made: making one then brings the
//! process down.
int FrontTillMediaVideoState();

//! A player that renders into the surface; null when the module was built without video.
devices::second_screen::IVideoPlayer *FrontTillMediaVideoPlayer(QWidget *surface);
}
