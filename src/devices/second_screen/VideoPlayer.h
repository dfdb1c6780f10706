// The second screen's video loop plays through this seam: a Qt Multimedia player on the till,
// a recording one in tests and where no player is built.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace devices::second_screen {

class IVideoPlayer
{
public:
    virtual ~IVideoPlayer() = default;
    //! Plays the file from its start; raises core::Exception with the reason when it cannot.
    virtual void Play(const std::filesystem::path &file) = 0;
    virtual void Stop() = 0;
    //! The screen listens here: the end of a file, and a failure found while playing.
    std::function<void()> OnFinished;
    std::function<void(const std::string &reason)> OnFailed;
};

//! Remembers what it was asked to play; files named in Unplayable raise instead.
class TRecordingVideoPlayer final : public IVideoPlayer
{
public:
    void Play(const std::filesystem::path &file) override;
    void Stop() override { ++Stops; }
    //! The file now playing ends (as the player reports it).
    void Finish()
    {
        if (OnFinished)
            OnFinished();
    }

    std::vector<std::filesystem::path> Played;
    std::vector<std::string> Unplayable; //!< file names (without folder) that fail
    int Stops = 0;
};

} // namespace devices::second_screen
