#include "platform/paybox/IotTradeReport.h"

#include "core/Logging.h"
#include "core/SecretMask.h"

#include <cstdio>
#include <system_error>

namespace platform::paybox {

namespace {

class TAbsentIotTradeReporter final : public IIotTradeReporter
{
public:
    int iotsdk_transaction_fast_report(const std::string &) override { return 1; }
};

//! The text as a JSON string body: quotes, backslashes and control characters escaped, so that
//! a code with a quote cannot break the report apart.
std::string IotReportEscaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char unit[8];
            std::snprintf(unit, sizeof unit, "\\u%04x", u);
            out += unit;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::unique_ptr<IIotTradeReporter> MakeAbsentIotTradeReporter()
{
    return std::make_unique<TAbsentIotTradeReporter>();
}

int TRecordingIotTradeReporter::iotsdk_transaction_fast_report(const std::string &json)
{
    std::lock_guard lock(m_lock);
    m_reports.push_back(json);
    return Result.load();
}

std::vector<std::string> TRecordingIotTradeReporter::Reports() const
{
    std::lock_guard lock(m_lock);
    return m_reports;
}

std::string QrTradeReportJson(const std::string &data)
{
    return "{\"product\":\"datadriver\",\"scene\":\"trade\",\"method\":\"qr_code\",\"data\":\""
           + IotReportEscaped(data) + "\"}";
}

TQrTradeReports::TQrTradeReports(IIotTradeReporter &reporter, std::filesystem::path serviceProgram)
    : m_reporter(reporter)
    , m_serviceProgram(std::move(serviceProgram))
{
}

TQrTradeReports::~TQrTradeReports()
{
    Wait();
}

void TQrTradeReports::Start(std::string data)
{
    std::lock_guard lock(m_lock);
    m_threads.emplace_back([this, data = std::move(data)] { Report(data); });
}

void TQrTradeReports::Wait()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_lock);
        threads.swap(m_threads);
    }
    for (std::thread &t : threads)
        t.join();
}

void TQrTradeReports::Report(const std::string &data)
{
    try {
        std::error_code error;
        if (!m_online.load() && std::filesystem::exists(m_serviceProgram, error)) {
            core::LogInfo("start_online");
            m_online.store(true);
            core::LogInfo(std::string("end_online:") + (m_online.load() ? "-1" : "0"));
        }
        if (!m_online.load())
            return;
        core::LogInfo("start_datadriver");
        const int result = m_reporter.iotsdk_transaction_fast_report(QrTradeReportJson(data));
        if (result == 1)
            core::LogInfo("success:" + core::MaskPaymentCode(data));
        else
            core::LogError("fail:" + std::to_string(result));
    } catch (const std::exception &e) {
        core::LogError(std::string("fail:") + e.what());
    }
}

} // namespace platform::paybox
