// The till's media module (libFrontTillMedia.so): the audio output of the prompts and the
// speech, and the customer screen's video player, on Qt Multimedia. The program opens it on
// the first sound or video (MediaModule.h). It uses nothing of the program's code (it is linked
// with --no-undefined): the interfaces it implements are whole in their headers, and what it
// has to say for the log goes through the function it is given.
#include "devices/media/MediaModuleEntries.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>

#ifdef TILL_HAS_QT_MULTIMEDIA_WIDGETS
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QWidget>
#endif

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <memory>

namespace {

using devices::voice::IAudioOut;

//! Qt Multimedia's default output. Its objects live on the user-interface thread; PlayPcm,
//! called from the speaking threads, posts its playing there and waits until it has sounded.
class TQtAudioOut final : public IAudioOut
{
public:
    TQtAudioOut(core::IDispatcher &dispatcher, void (*warn)(const char *))
        : m_dispatcher(dispatcher)
        , m_warn(warn)
    {}
    ~TQtAudioOut() override { Close(); }

    bool Open() override
    {
        if (m_open)
            return true;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        m_output = std::make_unique<QAudioOutput>(device);
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(),
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia
                                 || status == QMediaPlayer::InvalidMedia) {
                                 m_current = 0;
                                 StartNext();
                             }
                         });
        m_open = true;
        return true;
    }

    std::uint32_t CreateStream(const std::filesystem::path &file) override
    {
        if (!m_open || !std::ifstream(file, std::ios::binary))
            return 0;
        const std::uint32_t handle = m_nextHandle++;
        m_streams.emplace(handle, file);
        return handle;
    }

    bool Play(std::uint32_t stream) override
    {
        if (!m_open || m_streams.count(stream) == 0)
            return false;
        if (stream == m_current) {
            m_player->setPosition(0);
            m_player->play();
            return true;
        }
        if (std::find(m_queue.begin(), m_queue.end(), stream) == m_queue.end())
            m_queue.push_back(stream);
        if (m_current == 0)
            StartNext();
        return true;
    }

    void FreeStream(std::uint32_t stream) override
    {
        if (stream == m_current && m_player) {
            m_player->stop();
            m_current = 0;
        }
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), stream), m_queue.end());
        m_streams.erase(stream);
    }

    void Close() override
    {
        m_queue.clear();
        m_streams.clear();
        m_current = 0;
        m_player.reset();
        m_output.reset();
        m_open = false;
    }

    bool PlayPcm(const std::vector<std::int16_t> &samples, int sampleRate) override
    {
        if (QCoreApplication::instance() == nullptr
            || QThread::currentThread() == QCoreApplication::instance()->thread()) {
            // Waiting here would stop the very thread the sound plays on.
            m_warn("语音只能在语音线程播放");
            return false;
        }
        auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> sounded = done->get_future();
        auto bytes = std::make_shared<QByteArray>(
            reinterpret_cast<const char *>(samples.data()),
            static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)));
        m_dispatcher.Post([done, bytes, sampleRate] {
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            if (device.isNull()) {
                done->set_value(false);
                return;
            }
            QAudioFormat format;
            format.setSampleRate(sampleRate);
            format.setChannelCount(1);
            format.setSampleFormat(QAudioFormat::Int16);
            auto *sink = new QAudioSink(device, format);
            auto *buffer = new QBuffer(sink);
            buffer->setData(*bytes);
            buffer->open(QIODevice::ReadOnly);
            QObject::connect(sink, &QAudioSink::stateChanged, sink,
                             [sink, done](QAudio::State state) {
                                 if (state == QAudio::IdleState || state == QAudio::StoppedState) {
                                     sink->disconnect();
                                     sink->stop();
                                     sink->deleteLater();
                                     done->set_value(true);
                                 }
                             });
            sink->start(buffer);
        });
        // The user-interface thread may be busy ending the program (joining this very thread):
        // the wait gives up a little after the speech would have ended.
        const auto length = std::chrono::milliseconds(
            sampleRate > 0 ? static_cast<long long>(samples.size()) * 1000 / sampleRate : 0);
        if (sounded.wait_for(length + std::chrono::seconds(2)) != std::future_status::ready) {
            m_warn("语音播放超时");
            return false;
        }
        return sounded.get();
    }

private:
    void StartNext()
    {
        if (m_queue.empty() || !m_player)
            return;
        m_current = m_queue.front();
        m_queue.pop_front();
        m_player->setSource(
            QUrl::fromLocalFile(QString::fromStdString(m_streams.at(m_current).string())));
        m_player->play();
    }

    core::IDispatcher &m_dispatcher;
    void (*m_warn)(const char *);
    bool m_open = false;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::map<std::uint32_t, std::filesystem::path> m_streams;
    std::uint32_t m_nextHandle = 1;
    std::uint32_t m_current = 0;
    std::deque<std::uint32_t> m_queue;
};

#ifdef TILL_HAS_QT_MULTIMEDIA_WIDGETS
//! Qt Multimedia in place of the filter graph: one file at a time in a video widget on the
//! page, the end and the failures reported to the screen. The program checks the file first.
class TQtVideoPlayer final : public devices::second_screen::IVideoPlayer
{
public:
    explicit TQtVideoPlayer(QWidget *surface)
        : m_widget(new QVideoWidget(surface))
        , m_player(new QMediaPlayer(surface))
    {
        if (!surface->layout()) {
            auto *layout = new QVBoxLayout(surface);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        surface->layout()->addWidget(m_widget);
        m_player->setVideoOutput(m_widget);
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia && OnFinished)
                                 OnFinished();
                         });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [this](QMediaPlayer::Error, const QString &text) {
                             if (OnFailed)
                                 OnFailed(text.toStdString());
                         });
    }

    void Play(const std::filesystem::path &file) override
    {
        m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        m_player->play();
    }
    void Stop() override { m_player->stop(); }

private:
    QVideoWidget *m_widget;
    QMediaPlayer *m_player;
};
#endif

} // namespace

extern "C" {

__attribute__((visibility("default"))) devices::voice::IAudioOut *
FrontTillMediaAudioOut(core::IDispatcher &dispatcher, void (*warn)(const char *text))
{
    return new TQtAudioOut(dispatcher, warn);
}

__attribute__((visibility("default"))) bool FrontTillMediaHasAudioDevice()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

__attribute__((visibility("default"))) int FrontTillMediaVideoState()
{
#ifdef TILL_HAS_QT_MULTIMEDIA_WIDGETS
    // The framework lists no decodable format when its plugins are missing; a player made then
    // builds its pipeline from elements that do not exist.
    return QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty()
               ? kFrontTillMediaNoVideoDecoders
               : kFrontTillMediaPlaysVideo;
#else
    return kFrontTillMediaBuiltWithoutVideo;
#endif
}

__attribute__((visibility("default"))) devices::second_screen::IVideoPlayer *
FrontTillMediaVideoPlayer([[maybe_unused]] QWidget *surface)
{
#ifdef TILL_HAS_QT_MULTIMEDIA_WIDGETS
    return new TQtVideoPlayer(surface);
#else
    return nullptr;
#endif
}
}
