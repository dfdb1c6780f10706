// The till's media module, opened on the first sound or video instead of at the program's
// start: Qt Multimedia and the two dozen libraries it brings (the sound server's client, the
// codecs, Qt Network, Kerberos, ...) were a sixth of the start to the login window, though
// nothing sounds or plays before it. The module lies beside the program; a program elsewhere
// (a test) finds it through its run path.
#pragma once

#include "devices/media/MediaModuleEntries.h"

namespace devices::media {

//! The module's file name.
inline constexpr const char *kModuleName = "libFrontTillMedia.so";

struct TMediaModule
{
    decltype(&::FrontTillMediaAudioOut) AudioOut = nullptr;
    decltype(&::FrontTillMediaHasAudioDevice) HasAudioDevice = nullptr;
    decltype(&::FrontTillMediaVideoState) VideoState = nullptr;
    decltype(&::FrontTillMediaVideoPlayer) VideoPlayer = nullptr;
};

//! The module, opened at the first call from any thread; null when it or one of its entries
//! cannot be had (said once in the log). The till then has no sound and no video, as on a
//! machine without an audio output or decoders.
const TMediaModule *MediaModule();

} // namespace devices::media
