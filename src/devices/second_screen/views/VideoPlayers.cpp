#include "devices/second_screen/views/VideoPlayers.h"

#include "core/Exception.h"

#include <QWidget>

#ifdef TILL_HAS_QT_MULTIMEDIA
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#endif

#include <system_error>

namespace devices::second_screen {

#ifdef TILL_HAS_QT_MULTIMEDIA
namespace {

//! Qt Multimedia in place of the filter graph: one file at a time in a video widget on the
//! page, the end and the failures reported to the screen.
class TQtVideoPlayer final : public IVideoPlayer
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
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            throw core::Exception("文件不存在");
        m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        m_player->play();
    }
    void Stop() override { m_player->stop(); }

private:
    QVideoWidget *m_widget;
    QMediaPlayer *m_player;
};

} // namespace
#endif

std::string VideoUnavailableReason()
{
#ifdef TILL_HAS_QT_MULTIMEDIA
    // The framework lists no decodable format when its plugins are missing; a player made then
    // builds its pipeline from elements that do not exist.
    if (QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty())
        return "未安装视频解码插件（GStreamer），副屏不播放视频";
    return {};
#else
    return "本程序未带视频播放，副屏不播放视频";
#endif
}

std::unique_ptr<IVideoPlayer> MakeVideoPlayer([[maybe_unused]] QWidget *surface, std::string &whyNot)
{
    whyNot = VideoUnavailableReason();
    if (!whyNot.empty())
        return nullptr;
#ifdef TILL_HAS_QT_MULTIMEDIA
    return std::make_unique<TQtVideoPlayer>(surface);
#else
    return nullptr;
#endif
}

} // namespace devices::second_screen
