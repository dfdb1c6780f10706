#include "devices/second_screen/views/CustomerScreen.h"

#include "devices/second_screen/views/VideoPlayers.h"

namespace devices::second_screen {

TCustomerScreen::TCustomerScreen(TSecondScreenParts parts, TFrmShowScreen::TVendor vendor)
{
    parts.Decoder = &m_decoder;
    parts.Player = nullptr;
    m_model = std::make_unique<TSecondScreenModel>(std::move(parts));
    m_window = std::make_unique<TFrmShowScreen>(*m_model, std::move(vendor));
    m_player = MakeVideoPlayer(m_window->VideoSurface());
    m_model->SetPlayer(m_player.get());
}

TCustomerScreen::~TCustomerScreen()
{
    m_model->SetPlayer(nullptr);
    m_window.reset();
    m_player.reset();
}

} // namespace devices::second_screen
