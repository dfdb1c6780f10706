/*
 * Runs the device tests with the values now on the settings screen. Each test takes what it needs
 * from the model: the controls or settings, the device functions in its environment and the prompt
 * for messages. The two card reader tests share ReaderOnScreen, which turns the controls into a
 * reader family and a port. Device functions may be unset, so each is tested before it is called.
 */
#include "settings/tests/DeviceTests.h"

#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "params/rights/RightsChecks.h"
#include "platform/sound/ITextToSpeech.h"
#include "settings/TouchSetupModel.h"

#include <charconv>

namespace settings::devicetests {

namespace {

// DcRf readers are called with a port, MwRf readers without one.
enum class TReaderFamily { None, DcRf, MwRf };

//! The reader family under test and its port; None when no device is touched.
TReaderFamily ReaderOnScreen(const TSetupControls &c, int &port)
{
    if (!c.Checked("rbContactLess"))
        return TReaderFamily::None;
    const std::string name = c.Value("cmbReaderName");
    if (name == "D3-U") {
        if (c.Value("cmbPortType") == "USB") {
            port = 100;
        } else {
            const std::string &text = c.Text("edtPortNum");
            // The whole text must be one integer within the range of int. "12" gives 12; "12a"
            // stops at the letter and throws, as do " 12", "+12" and an empty text, since
            // from_chars skips neither blanks nor a plus sign.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                throw core::Exception("'" + text + "' is not a valid integer value");
        }
        return TReaderFamily::DcRf;
    }
    // The port is left as the caller set it, because this family does not use one.
    if (name == "RF-U010")
        return TReaderFamily::MwRf;
    return TReaderFamily::None;
}

const TSetupDeviceTests &Ports(const TTouchSetupModel &model)
{
    return model.Environment().DeviceTests;
}

} // namespace

// A bad port text or a reader error leaves as an exception, so the closing message is not reached
// after either.
void TestReader(TTouchSetupModel &model)
{
    const TSetupDeviceTests &ports = Ports(model);
    int port = 0;
    switch (ReaderOnScreen(model.Controls(), port)) {
    case TReaderFamily::DcRf:
        if (ports.TestDcRfReader)
            ports.TestDcRfReader(port);
        break;
    case TReaderFamily::MwRf:
        if (ports.TestMWRfReader)
            ports.TestMWRfReader();
        break;
    case TReaderFamily::None:
        break;
    }
    model.Environment().Prompt->tip("[读写器]测试成功");
}

void ReadCard(TTouchSetupModel &model)
{
    const TSetupDeviceTests &ports = Ports(model);
    core::IPrompt &prompt = *model.Environment().Prompt;
    // Stays empty when no reader was asked, which keeps that case apart from a serial number of 0:
    // the 0 is shown, the empty value shows nothing.
    std::optional<std::uint32_t> serial;
    // ReaderOnScreen runs inside the try as well, so a bad port text ends in the same message as a
    // failed read.
    try {
        int port = 0;
        switch (ReaderOnScreen(model.Controls(), port)) {
        case TReaderFamily::DcRf:
            if (ports.ReadDcRfSerialNo)
                serial = ports.ReadDcRfSerialNo(port);
            break;
        case TReaderFamily::MwRf:
            if (ports.ReadMWRfSerialNo)
                serial = ports.ReadMWRfSerialNo();
            break;
        case TReaderFamily::None:
            break;
        }
    } catch (const std::exception &) {
        prompt.message("卡片读取失败，请检查卡片是否放置正确。");
        return;
    }
    if (serial)
        prompt.systemBox("提示", core::Format("当前物理卡号为：%s", std::to_string(*serial)),
                         core::SystemIcon::Information);
}

void TestCashDrawer(TTouchSetupModel &model)
{
    const TSetupControls &c = model.Controls();
    core::IPrompt &prompt = *model.Environment().Prompt;
    std::string authoriser;
    // The right is checked before anything else, and the authoriser's name is kept for the log
    // entry below.
    if (!params::CheckPrivilege("打开钱箱", authoriser, "查询"))
        return;
    if (!c.Checked("chkCashEnable")) {
        prompt.message("您没有启用钱箱");
        return;
    }
    // A negative index means no port is chosen. Throwing here comes before the log entry and the
    // drawer call, so neither happens.
    if (c.Index("cbbCashPort") < 0)
        throw core::Exception("List index out of bounds (-1)");
    // A temporary section filled from the screen, so an unsaved port or command can be tried.
    config::TCashDrawer drawer;
    drawer.Enabled = true;
    drawer.Port = c.Value("cbbCashPort");
    drawer.TriggerCommand = c.Text("cbbCashCommand");
    // Logged before the drawer is opened, so the entry exists even when opening fails.
    params::WriteRetailPosLog("打开钱箱", 0, "", 0, "手工打开钱箱", authoriser, "", 0, 0, 0);
    if (const auto &open = Ports(model).OpenCashDrawer)
        open(drawer);
}

void SpeakTest(TTouchSetupModel &model)
{
    const TSetupDeviceTests &ports = Ports(model);
    // The order matters: the library is loaded only when there is a speaker to use it.
    if (!ports.LoadTtsSpeaker || !ports.Speech || !ports.LoadTtsSpeaker())
        return;
    ports.Speech->Speak("测试语音,微信支付100元");
}

void PlayOrderSound(TTouchSetupModel &model)
{
    if (const auto &play = Ports(model).PlayVoicePrompt)
        play("oms.mp3");
}

void TestRpc(TTouchSetupModel &model)
{
    model.Environment().Prompt->systemBox("提示", "请求RPC结束", core::SystemIcon::Information);
}

void ResetLptText(TTouchSetupModel &model)
{
    const config::TRetailPosConfig *settings = model.SettingsCopy();
    // The search is case-sensitive and matches anywhere in the name: "LPT1" goes on, "lpt1"
    // returns without a message.
    if (!settings || settings->Printer.WinName.find("LPT") == std::string::npos)
        return;
    if (const auto &reset = Ports(model).ResetLptTextExport)
        reset();
    model.Environment().Prompt->message("已清空LPTDOSFrxexpTXT 数据格式，请重新打印处理！");
}

} // namespace settings::devicetests
