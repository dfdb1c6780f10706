// The promotion panel: three offerings of the vendor cycling every five seconds, and the QR code
// of the payment service once the store's merchant record is registered with the payment
// platform. A failed registration or picture-address request leaves the panel without a code;
// nothing of it is worth an error box. Qt-free; the borderless window renders it.
#pragma once

#include "core/prompt/IScheduler.h"
#include "services/allpay/AllpayRequests.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace shell::promote {

inline constexpr const char *kNotifyPath = "/tundraCloud/tarvik.tundra.all.pay.param";
//! The settings-file keys of the payment platform's host (and of its test host).
inline constexpr const char *kNotifyHostKey = "PromoteNotifyHost";
inline constexpr const char *kNotifyTestHostKey = "PromoteNotifyTestHost";
inline constexpr const char *kQrFileName = "PellowQCode.PNG";
inline constexpr int kPageIntervalMs = 5000;
inline constexpr const char *kShownColour = "$002436C7";
inline constexpr const char *kOtherColour = "$004B5CE8";

struct TPromotePage
{
    const char *Caption;
    const char *Picture;
};
inline constexpr std::array<TPromotePage, 3> kPromotePages = {
    TPromotePage{"Pellow零售移动端  ", "PellowMobile"}, TPromotePage{"Pellow支付", "PellowPay"},
    TPromotePage{"线上新零售系统", "PellowCobalt"}};

struct TRgb
{
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    friend bool operator==(const TRgb &, const TRgb &) = default;
};

//! A colour text of the platform's notation ("$00BBGGRR", or a decimal number of that value):
//! blue, green and red from the high byte down. Black for a text that is no colour.
TRgb ColourFromText(const std::string &text);

//! The book code padded with blanks on the left or cut to 4 bytes, then the branch "%.4d".
std::string MerchantSubId(const std::string &bookCode, int branchNum);

struct TPromotePanelEnv
{
    core::IScheduler *Scheduler = nullptr;
    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    //! The payment platform's host and test host (settings), and the test-environment flag.
    std::string NotifyHost;
    std::string NotifyTestHost;
    bool TestEnvironment = false;
    //! The merchant registration; answers the token, raises on failure.
    std::function<std::string(const services::allpay::TMerchantRegister &)> RegisterMerchant;
    //! The address of the QR picture for the token; raises "图片生成失败[%s]" on failure.
    std::function<std::string(const std::string &token, bool test)> PayImageUrl;
    //! Downloads the address into the file; true when the file is there.
    std::function<bool(const std::string &url, const std::filesystem::path &file)> Download;
    std::filesystem::path ProgramDir;
};

class TPromotePanelModel
{
public:
    explicit TPromotePanelModel(TPromotePanelEnv env);
    ~TPromotePanelModel();
    TPromotePanelModel(const TPromotePanelModel &) = delete;
    TPromotePanelModel &operator=(const TPromotePanelModel &) = delete;

    //! The opening: page 0, the page timer, the registration and the QR picture.
    void Show();
    //! The page timer's tick.
    void Tick();
    //! A click on a caption panel: its page at once; the next tick shows it once more.
    void ChooseCaption(int page);
    //! The close picture.
    void Close();

    //! The page whose picture and colours are shown.
    int ShownPage() const { return m_shown; }
    int Page() const { return m_page; }
    bool QrAvailable() const { return m_qrAvailable; }
    bool QrVisible() const { return m_qrVisible; }
    //! The QR picture beside the program.
    std::filesystem::path QrFile() const { return m_env.ProgramDir / kQrFileName; }
    //! The colour text of a caption panel for the page shown.
    std::string PanelColour(int panel) const { return panel == m_shown ? kShownColour : kOtherColour; }
    //! The request the registration sent (for the log and the tests).
    const services::allpay::TMerchantRegister &Register() const { return m_register; }

    std::function<void()> Changed;

private:
    void ShowPage(int page);
    void LoadQrCode();
    void Notify();

    TPromotePanelEnv m_env;
    int m_page = 0;
    int m_shown = 0;
    bool m_qrAvailable = false;
    bool m_qrLoaded = false;
    bool m_qrVisible = false;
    std::string m_token;
    services::allpay::TMerchantRegister m_register;
    core::IScheduler::TimerId m_timer = 0;
};

} // namespace shell::promote
