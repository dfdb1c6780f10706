// The settings screen's device and sound tests: the card reader and a card's physical number,
// the cash drawer, a spoken text and the online-order sound, and two hidden shortcuts (a
// remote-call test and the reset of the LPT receipt text). They try the devices with the values
// on the screen and store nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace config {
struct TCashDrawer;
}

namespace platform {
class ITextToSpeech;
}

namespace settings {

class TTouchSetupModel;

//! How the tests reach the till's devices and its player (each null: that test does nothing).
struct TSetupDeviceTests
{
    //! Opens the dcrf32 reader on the port, beeps twice and closes it; raises the reader's error.
    std::function<void(int port)> TestDcRfReader;
    std::function<void()> TestMWRfReader;
    //! Opens, beeps, reads the serial number of the card on the reader, beeps and closes.
    std::function<std::uint32_t(int port)> ReadDcRfSerialNo;
    std::function<std::uint32_t()> ReadMWRfSerialNo;
    //! Opens the drawer of the section as the till's drawer dispatch does: any OPOS drawer
    //! control left open is closed first, and the vendor library of a Bizerba or Wintec port
    //! is loaded before.
    std::function<void(const config::TCashDrawer &drawer)> OpenCashDrawer;
    //! Loads the text-to-speech library; false when it could not (its own box shown).
    std::function<bool()> LoadTtsSpeaker;
    platform::ITextToSpeech *Speech = nullptr;
    //! The main window's voice-prompt player (it follows the saved reminder options).
    std::function<void(const std::string &file)> PlayVoicePrompt;
    //! Drops the cached text export of the LPT receipt printing.
    std::function<void()> ResetLptTextExport;
};

namespace devicetests {

//! "测试读写器".
void TestReader(TTouchSetupModel &model);
//! "测试读卡".
void ReadCard(TTouchSetupModel &model);
//! "测试" of the cash-drawer page.
void TestCashDrawer(TTouchSetupModel &model);
//! "测试TTS语音".
void SpeakTest(TTouchSetupModel &model);
//! "测试Bass语音" and "测试Mp3语音".
void PlayOrderSound(TTouchSetupModel &model);
//! Ctrl+T.
void TestRpc(TTouchSetupModel &model);
//! Ctrl+Alt+Z.
void ResetLptText(TTouchSetupModel &model);

} // namespace devicetests
} // namespace settings
