/*
 * Wraps the media module's player for the customer screen, if video can play at all.
 * MakeVideoPlayer asks VideoUnavailableReason first and goes on only when that text is empty. The
 * wrapper then checks each file before playing it and passes the inner player's events to its own
 * handlers.
 */
#include "devices/second_screen/views/VideoPlayers.h"

#include "core/Exception.h"
#include "devices/media/MediaModule.h"

#include <system_error>

namespace devices::second_screen {

namespace {

//! The media module's player, behind the check of the file.
class TModuleVideoPlayer final : public IVideoPlayer
{
public:
    explicit TModuleVideoPlayer(std::unique_ptr<IVideoPlayer> player)
        : m_player(std::move(player))
    {
        // The handler is read when the event fires, so it may be set after construction.
        m_player->OnFinished = [this] {
            if (OnFinished)
                OnFinished();
        };
        m_player->OnFailed = [this](const std::string &reason) {
            if (OnFailed)
                OnFailed(reason);
        };
    }

    void Play(const std::filesystem::path &file) override
    {
        // With the error code, a path that cannot be examined counts as missing instead of raising
        // a filesystem error.
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            throw core::Exception("文件不存在");
        m_player->Play(file);
    }
    void Stop() override { m_player->Stop(); }

private:
    std::unique_ptr<IVideoPlayer> m_player;
};

} // namespace

std::string VideoUnavailableReason()
{
    const media::TMediaModule *module = media::MediaModule();
    const int state = module ? module->VideoState() : kFrontTillMediaBuiltWithoutVideo;
    if (state == kFrontTillMediaPlaysVideo)
        return {};
    if (state == kFrontTillMediaNoVideoDecoders)
        return "未安装视频解码插件（GStreamer），副屏不播放视频";
    return "本程序未带视频播放，副屏不播放视频";
}

std::unique_ptr<IVideoPlayer> MakeVideoPlayer(QWidget *surface, std::string &whyNot)
{
    whyNot = VideoUnavailableReason();
    if (!whyNot.empty())
        return nullptr;
    // A null module yields a non-empty reason above, so the pointer is valid here.
    std::unique_ptr<IVideoPlayer> player(media::MediaModule()->VideoPlayer(surface));
    if (!player) {
        whyNot = "本程序未带视频播放，副屏不播放视频";
        return nullptr;
    }
    return std::make_unique<TModuleVideoPlayer>(std::move(player));
}

} // namespace devices::second_screen
