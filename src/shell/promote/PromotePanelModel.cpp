#include "shell/promote/PromotePanelModel.h"

#include "core/Format.h"
#include "core/Logging.h"

#include <charconv>

namespace shell::promote {

TRgb ColourFromText(const std::string &text)
{
    std::uint32_t value = 0;
    const char *begin = text.data();
    const char *end = text.data() + text.size();
    std::from_chars_result read{};
    if (!text.empty() && text[0] == '$')
        read = std::from_chars(begin + 1, end, value, 16);
    else
        read = std::from_chars(begin, end, value, 10);
    if (read.ec != std::errc() || read.ptr != end)
        return {};
    return TRgb{static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

std::string MerchantSubId(const std::string &bookCode, int branchNum)
{
    std::string head = bookCode.size() >= 4 ? bookCode.substr(0, 4) : std::string(4 - bookCode.size(), ' ') + bookCode;
    return head + core::Format("%.4d", branchNum);
}

TPromotePanelModel::TPromotePanelModel(TPromotePanelEnv env)
    : m_env(std::move(env))
{
}

TPromotePanelModel::~TPromotePanelModel()
{
    Close();
}

void TPromotePanelModel::Show()
{
    ShowPage(0);
    m_page = 0;
    if (m_env.Scheduler && m_timer == 0)
        m_timer = m_env.Scheduler->Every(std::chrono::milliseconds(kPageIntervalMs), [this] { Tick(); });

    m_register.UserId = m_env.BookCode;
    m_register.OutSubId = MerchantSubId(m_env.BookCode, m_env.BranchNum);
    m_register.OutSubName = m_env.BranchName;
    std::string host = m_env.TestEnvironment ? m_env.NotifyTestHost : m_env.NotifyHost;
    if (!host.empty() && host.find("://") == std::string::npos)
        host = "https://" + host;
    m_register.NotifyUrl = host + kNotifyPath;
    try {
        if (!m_env.RegisterMerchant)
            throw std::runtime_error("no payment service");
        m_token = m_env.RegisterMerchant(m_register);
        m_qrAvailable = true;
    } catch (const std::exception &e) {
        m_qrAvailable = false;
        core::LogWarn(std::string("Pellow支付注册失败：") + e.what());
        Notify();
        return;
    }
    LoadQrCode();
    Notify();
}

void TPromotePanelModel::LoadQrCode()
{
    std::string address;
    try {
        if (m_env.PayImageUrl)
            address = m_env.PayImageUrl(m_token, m_env.TestEnvironment);
    } catch (const std::exception &e) {
        // The panel stays open without a code, as after a failed registration.
        core::LogError(e.what());
        m_qrAvailable = false;
        return;
    }
    if (address.empty() || !m_env.Download) {
        m_qrAvailable = false;
        return;
    }
    m_qrLoaded = m_env.Download(address, QrFile());
    m_qrAvailable = m_qrLoaded;
    m_qrVisible = m_qrAvailable && m_shown == 1;
}

void TPromotePanelModel::ShowPage(int page)
{
    m_shown = page;
    m_qrVisible = page == 1 && m_qrAvailable;
    Notify();
}

void TPromotePanelModel::Tick()
{
    if (m_page > 2)
        m_page = 0;
    ShowPage(m_page);
    ++m_page;
}

void TPromotePanelModel::ChooseCaption(int page)
{
    if (page < 0 || page > 2)
        return;
    ShowPage(page);
    m_page = page;
}

void TPromotePanelModel::Close()
{
    if (m_timer != 0 && m_env.Scheduler)
        m_env.Scheduler->Cancel(m_timer);
    m_timer = 0;
}

void TPromotePanelModel::Notify()
{
    if (Changed)
        Changed();
}

} // namespace shell::promote
