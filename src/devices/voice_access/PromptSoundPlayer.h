// The till's prompt sounds: thirteen sound files of the program folder, opened once as streams
// when the player is loaded and replayed by number (the sound threads) or by file name (the
// main window's online-order reminders and the checkout dialogs); a file the folder lacks is
// fetched when it is first played by name. A till without an audio output loads nothing and
// plays nothing. Streams live on the user-interface thread: plays
// asked from other threads are posted through the dispatcher.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "core/prompt/IScheduler.h"
#include "devices/voice_access/AudioOut.h"
#include "platform/sound/ISoundPlayer.h"
#include "platform/sound/IVoicePrompt.h"

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace devices::voice {

//! The prompt files by stream number.
inline constexpr std::array<const char *, 13> kPromptFiles = {
    "oms.mp3",
    "newomsordermix.mp3",
    "newomsorderSelf.mp3",
    "refundOrder.mp3",
    "abnormalOrder.mp3",
    "settleAllPayStart.mp3",
    "settleFailing.mp3",
    "settleSuccess.mp3",
    "CustomerAnalysis.MP3",
    "JoinWeCom.MP3",
    "JoinWeGroup.MP3",
    "JoinWeGroupAnCom.MP3",
    "JoinTamsilo.MP3",
};

//! The stream number of a prompt file; nothing for a name outside the table.
std::optional<std::uint32_t> PromptStreamOf(const std::string &fileName);

class TPromptSoundPlayer final : public platform::ISoundPlayer, public platform::IVoicePrompt
{
public:
    //! The output, the dispatcher and the scheduler must outlive the player.
    TPromptSoundPlayer(std::filesystem::path programDir,
                       IAudioOut &out,
                       core::IDispatcher &dispatcher,
                       core::IScheduler &scheduler,
                       std::chrono::milliseconds repeatInterval = std::chrono::milliseconds(2500));
    ~TPromptSoundPlayer() override;

    //! Opens the output and the streams (once); false with "Error initializing audio!" logged
    //! when there is no output. User-interface thread.
    bool LoadBassLibrary();
    bool Loaded() const { return m_loaded.load(); }

    //! From any thread: posts the play; answers whether the stream exists.
    bool ChannelPlay(std::uint32_t stream, bool restart) override;
    //! Plays the file once, and while KeepRepeating() holds again after each interval.
    //! User-interface thread.
    void PlayVoicePrompt(const std::string &fileName) override;

    //! Fetches a prompt file that the program folder lacks into it; true when it is there now.
    //! Asked when such a file is first played, once a file and run; its errors count as false.
    using FetchMissing = std::function<bool(const std::string &fileName)>;
    void SetFetchMissing(FetchMissing fetch) { m_fetchMissing = std::move(fetch); }

    //! Frees every stream, then the output (at exit). User-interface thread.
    void Free();

private:
    void PlayNow(std::uint32_t stream);
    bool HasStream(std::uint32_t stream) const;
    void NoteMissing(const std::string &fileName);
    //! The stream of a file missing when the streams were opened, fetched first; false when it
    //! cannot be had.
    bool FetchStream(std::uint32_t stream);

    std::filesystem::path m_programDir;
    IAudioOut &m_out;
    core::IDispatcher &m_dispatcher;
    core::IScheduler &m_scheduler;
    std::chrono::milliseconds m_repeatInterval;
    std::atomic<bool> m_loaded{false};
    bool m_opened = false;
    mutable std::mutex m_lock;
    std::array<std::uint32_t, kPromptFiles.size()> m_handles{};
    std::set<std::string> m_missingLogged;
    FetchMissing m_fetchMissing;
    std::set<std::uint32_t> m_fetchTried;
    std::optional<core::IScheduler::TimerId> m_repeatTimer;
    //! Cleared at destruction so a posted play that comes late does nothing.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace devices::voice
