#include "devices/voice_access/QtAudioOut.h"

#include "core/Logging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>

namespace devices::voice {

QtAudioOut::QtAudioOut(core::IDispatcher &dispatcher)
    : m_dispatcher(dispatcher)
{}

QtAudioOut::~QtAudioOut()
{
    Close();
}

bool QtAudioOut::HasDevice()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool QtAudioOut::Open()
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
                         if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) {
                             m_current = 0;
                             StartNext();
                         }
                     });
    m_open = true;
    return true;
}

std::uint32_t QtAudioOut::CreateStream(const std::filesystem::path &file)
{
    if (!m_open || !std::ifstream(file, std::ios::binary))
        return 0;
    const std::uint32_t handle = m_nextHandle++;
    m_streams.emplace(handle, file);
    return handle;
}

void QtAudioOut::StartNext()
{
    if (m_queue.empty() || !m_player)
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(m_streams.at(m_current).string())));
    m_player->play();
}

bool QtAudioOut::Play(std::uint32_t stream)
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

void QtAudioOut::FreeStream(std::uint32_t stream)
{
    if (stream == m_current && m_player) {
        m_player->stop();
        m_current = 0;
    }
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), stream), m_queue.end());
    m_streams.erase(stream);
}

void QtAudioOut::Close()
{
    m_queue.clear();
    m_streams.clear();
    m_current = 0;
    m_player.reset();
    m_output.reset();
    m_open = false;
}

bool QtAudioOut::PlayPcm(const std::vector<std::int16_t> &samples, int sampleRate)
{
    if (QCoreApplication::instance() == nullptr
        || QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Waiting here would stop the very thread the sound plays on.
        core::LogWarn("语音只能在语音线程播放");
        return false;
    }
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> sounded = done->get_future();
    auto bytes = std::make_shared<QByteArray>(reinterpret_cast<const char *>(samples.data()),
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
        QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink, done](QAudio::State state) {
            if (state == QAudio::IdleState || state == QAudio::StoppedState) {
                sink->disconnect();
                sink->stop();
                sink->deleteLater();
                done->set_value(true);
            }
        });
        sink->start(buffer);
    });
    // The user-interface thread may be busy ending the program (joining this very thread): the
    // wait gives up a little after the speech would have ended.
    const auto length = std::chrono::milliseconds(
        sampleRate > 0 ? static_cast<long long>(samples.size()) * 1000 / sampleRate : 0);
    if (sounded.wait_for(length + std::chrono::seconds(2)) != std::future_status::ready) {
        core::LogWarn("语音播放超时");
        return false;
    }
    return sounded.get();
}

} // namespace devices::voice
