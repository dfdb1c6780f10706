// The customer screen put together once at start-up: the Qt picture decoder, the screen model,
// its window and the video player that renders into the window's video page.
#pragma once

#include "devices/second_screen/views/QtStillPictures.h"
#include "devices/second_screen/views/TFrmShowScreen.h"

#include <memory>

namespace devices::second_screen {

//! Makes the compiled-in prompt pictures readable (":/second_screen"); their folder.
std::filesystem::path SecondScreenPromptPictures();

class TCustomerScreen
{
public:
    //! The parts' decoder and player are the screen's own (any given are replaced).
    TCustomerScreen(TSecondScreenParts parts, TFrmShowScreen::TVendor vendor);
    ~TCustomerScreen();
    TCustomerScreen(const TCustomerScreen &) = delete;
    TCustomerScreen &operator=(const TCustomerScreen &) = delete;

    TSecondScreenModel &Model() { return *m_model; }
    TFrmShowScreen &Window() { return *m_window; }
    //! False when this build plays no video.
    bool PlaysVideo() const { return m_player != nullptr; }

private:
    TQtStillDecoder m_decoder;
    std::unique_ptr<TSecondScreenModel> m_model;
    std::unique_ptr<TFrmShowScreen> m_window;
    std::unique_ptr<IVideoPlayer> m_player;
};

} // namespace devices::second_screen
