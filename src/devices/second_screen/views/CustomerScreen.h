// The customer screen put together once at start-up: the Qt picture decoder, the screen model,
// its window, the video player that renders into the window's video page (made when there is
// a video to show), the payment-code
// fetcher and the operations every other screen calls.
#pragma once

#include "devices/second_screen/CustomerScreenOperations.h"
#include "devices/second_screen/PayCodeFetcher.h"
#include "devices/second_screen/views/QtStillPictures.h"
#include "devices/second_screen/views/TFrmShowScreen.h"

#include <memory>

namespace devices::second_screen {

//! Makes the compiled-in prompt pictures readable (":/second_screen"); their folder.
std::filesystem::path SecondScreenPromptPictures();

class TCustomerScreen
{
public:
    //! The parts' decoder, player and payment-code fetcher are the screen's own (any given are
    //! replaced); the fetcher hands its pictures over through `dispatcher`, which outlives the
    //! screen. The window's double clicks hide and show it again, its hide key hides it.
    TCustomerScreen(TSecondScreenParts parts,
                    TFrmShowScreen::TVendor vendor,
                    core::IDispatcher &dispatcher,
                    TPayCodeLimits limits = {});
    ~TCustomerScreen();
    TCustomerScreen(const TCustomerScreen &) = delete;
    TCustomerScreen &operator=(const TCustomerScreen &) = delete;

    TSecondScreenModel &Model() { return *m_model; }
    TFrmShowScreen &Window() { return *m_window; }
    TCustomerScreenOperations &Operations() { return *m_operations; }
    //! True once the screen made its video player (it had a video to show and can play it).
    bool PlaysVideo() const { return m_player != nullptr; }

private:
    TQtStillDecoder m_decoder;
    std::unique_ptr<TPayCodeFetcher> m_fetcher;
    std::unique_ptr<TSecondScreenModel> m_model;
    std::unique_ptr<TFrmShowScreen> m_window;
    std::unique_ptr<IVideoPlayer> m_player;
    std::unique_ptr<TCustomerScreenOperations> m_operations;
};

} // namespace devices::second_screen
