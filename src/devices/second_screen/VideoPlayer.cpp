/*
 * Records requested videos, comparing only the file name with Unplayable; a match raises before
 * the path reaches Played.
 */
#include "devices/second_screen/VideoPlayer.h"

#include "core/Exception.h"

#include <algorithm>

namespace devices::second_screen {

void TRecordingVideoPlayer::Play(const std::filesystem::path &file)
{
    if (std::find(Unplayable.begin(), Unplayable.end(), file.filename().string()) != Unplayable.end())
        throw core::Exception("不支持的视频格式");
    Played.push_back(file);
}

} // namespace devices::second_screen
