/*
 * Maps prompt names and numbers to output handles and plays them. LoadBassLibrary has to succeed
 * first; before that both ways of playing do nothing. ChannelPlay only checks the number and posts
 * the play, while PlayVoicePrompt plays at once, may fetch an absent file and starts the repeat
 * timer. Both end in PlayNow, which reads the handle table that m_lock guards.
 */
#include "devices/voice_access/PromptSoundPlayer.h"

#include "core/Logging.h"

namespace devices::voice {

std::optional<std::uint32_t> PromptStreamOf(const std::string &fileName)
{
    // The match is exact, letter case included: "JoinWeCom.MP3" gives 9, "JoinWeCom.mp3" gives
    // nothing.
    for (std::uint32_t i = 0; i < kPromptFiles.size(); ++i)
        if (fileName == kPromptFiles[i])
            return i;
    return std::nullopt;
}

TPromptSoundPlayer::TPromptSoundPlayer(std::filesystem::path programDir,
                                       IAudioOut &out,
                                       core::IDispatcher &dispatcher,
                                       core::IScheduler &scheduler,
                                       std::chrono::milliseconds repeatInterval)
    : m_programDir(std::filesystem::absolute(std::move(programDir)))
    , m_out(out)
    , m_dispatcher(dispatcher)
    , m_scheduler(scheduler)
    , m_repeatInterval(repeatInterval)
{}

TPromptSoundPlayer::~TPromptSoundPlayer()
{
    *m_alive = false;
    Free();
}

bool TPromptSoundPlayer::LoadBassLibrary()
{
    if (m_loaded)
        return true;
    if (!m_out.Open()) {
        core::LogError("Error initializing audio!");
        return false;
    }
    m_opened = true;
    {
        std::lock_guard lock(m_lock);
        // A file that cannot be opened leaves handle 0 and the load still succeeds;
        // PlayVoicePrompt may fetch that file later.
        for (std::size_t i = 0; i < kPromptFiles.size(); ++i)
            m_handles[i] = m_out.CreateStream(m_programDir / kPromptFiles[i]);
    }
    m_loaded = true;
    return true;
}

bool TPromptSoundPlayer::HasStream(std::uint32_t stream) const
{
    std::lock_guard lock(m_lock);
    return stream < m_handles.size() && m_handles[stream] != 0;
}

void TPromptSoundPlayer::PlayNow(std::uint32_t stream)
{
    // The handle is copied out so that the lock is not held during Play. It stays 0 for a number
    // out of range, an absent file or a freed stream, so a play that arrives after Free is silent.
    std::uint32_t handle = 0;
    {
        std::lock_guard lock(m_lock);
        if (stream < m_handles.size())
            handle = m_handles[stream];
    }
    if (handle != 0)
        m_out.Play(handle);
}

bool TPromptSoundPlayer::ChannelPlay(std::uint32_t stream, bool)
{
    // The restart flag is always honoured by the output: a prompt asked again starts over.
    if (!m_loaded || !HasStream(stream))
        return false;
    // The task keeps its own reference to the flag, so it can test it after the player is gone,
    // before touching any member.
    m_dispatcher.Post([this, stream, alive = m_alive] {
        if (*alive)
            PlayNow(stream);
    });
    return true;
}

void TPromptSoundPlayer::NoteMissing(const std::string &fileName)
{
    std::lock_guard lock(m_lock);
    if (m_missingLogged.insert(fileName).second)
        core::LogWarn("语音文件不存在：" + (m_programDir / fileName).string());
}

bool TPromptSoundPlayer::FetchStream(std::uint32_t stream)
{
    // The number is marked before the attempt, so a failed fetch is not repeated at the next
    // reminder. With no fetcher set nothing is marked, and one set later still gets its try.
    if (!m_fetchMissing || !m_fetchTried.insert(stream).second)
        return false;
    const std::string fileName = kPromptFiles[stream];
    bool fetched = false;
    try {
        fetched = m_fetchMissing(fileName);
    } catch (const std::exception &e) {
        core::LogWarn("语音文件下载失败：" + fileName + " " + e.what());
    }
    if (!fetched)
        return false;
    const std::uint32_t handle = m_out.CreateStream(m_programDir / fileName);
    std::lock_guard lock(m_lock);
    m_handles[stream] = handle;
    return handle != 0;
}

void TPromptSoundPlayer::PlayVoicePrompt(const std::string &fileName)
{
    if (!m_loaded)
        return;
    const auto stream = PromptStreamOf(fileName);
    if (!stream || (!HasStream(*stream) && !FetchStream(*stream))) {
        NoteMissing(fileName);
        return;
    }
    PlayNow(*stream);
    if (!KeepRepeating())
        return;
    // One reminder repeats at a time: a new one takes the place of the old.
    if (m_repeatTimer)
        m_scheduler.Cancel(*m_repeatTimer);
    const std::uint32_t number = *stream;
    m_repeatTimer = m_scheduler.Every(m_repeatInterval, [this, number] {
        // The condition is asked again before each repeat, so the reminder ends itself at the
        // first tick after it stops holding.
        if (!KeepRepeating()) {
            if (m_repeatTimer)
                m_scheduler.Cancel(*m_repeatTimer);
            m_repeatTimer.reset();
            return;
        }
        PlayNow(number);
    });
}

void TPromptSoundPlayer::Free()
{
    // The timer goes first, even when no output was opened, so no tick asks for a stream that is
    // being freed.
    if (m_repeatTimer) {
        m_scheduler.Cancel(*m_repeatTimer);
        m_repeatTimer.reset();
    }
    if (!m_opened)
        return;
    m_loaded = false;
    {
        std::lock_guard lock(m_lock);
        for (std::uint32_t &handle : m_handles)
            if (handle != 0) {
                m_out.FreeStream(handle);
                handle = 0;
            }
    }
    m_out.Close();
    m_opened = false;
}

} // namespace devices::voice
