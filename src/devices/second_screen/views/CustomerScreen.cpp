#include "devices/second_screen/views/CustomerScreen.h"

#include "devices/second_screen/views/VideoPlayers.h"

#include <QtGlobal>

static void InitSecondScreenResources()
{
    // the pictures live in a static library: their registration must be referenced
    Q_INIT_RESOURCE(second_screen_pictures);
}

namespace devices::second_screen {

std::filesystem::path SecondScreenPromptPictures()
{
    static const bool registered = [] {
        InitSecondScreenResources();
        return true;
    }();
    (void)registered;
    return ":/second_screen";
}

TCustomerScreen::TCustomerScreen(TSecondScreenParts parts,
                                 TFrmShowScreen::TVendor vendor,
                                 core::IDispatcher &dispatcher,
                                 TPayCodeLimits limits)
    : m_fetcher(std::make_unique<TPayCodeFetcher>(dispatcher, std::move(limits)))
{
    parts.Decoder = &m_decoder;
    parts.PayCodes = m_fetcher.get();
    parts.PromptPictures = SecondScreenPromptPictures();
    parts.Player = nullptr;
    // The player is made when the screen first has a video to show: a till whose screen shows
    // pictures, or that has no decoders, never makes one.
    parts.MakePlayer = [this](std::string &whyNot) -> IVideoPlayer * {
        m_player = MakeVideoPlayer(m_window->VideoSurface(), whyNot);
        return m_player.get();
    };
    m_model = std::make_unique<TSecondScreenModel>(std::move(parts));
    m_window = std::make_unique<TFrmShowScreen>(*m_model, std::move(vendor));
    m_operations = std::make_unique<TCustomerScreenOperations>(*m_model, *m_window);
    m_window->OnRestore = [this] {
        m_operations->CustomerScreenHide();
        m_operations->CustomerScreenShow();
    };
    m_window->OnHide = [this] { m_operations->CustomerScreenHide(); };
}

TCustomerScreen::~TCustomerScreen()
{
    m_model->SetPlayer(nullptr);
    m_operations.reset();
    m_window.reset();
    m_player.reset();
}

} // namespace devices::second_screen
