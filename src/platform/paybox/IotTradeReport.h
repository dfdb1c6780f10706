// The report of a code payment's trade to the payment platform's IoT service, which may run on
// the same PC. Each report runs on a short-lived thread of its own so that the checkout never
// waits for it; it is sent only once the service program has been found. The platform's SDK is a
// Windows component: on this platform the reporter is absent and sends nothing.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::paybox {

//! The SDK's fast report: one JSON text in, 1 = success.
class IIotTradeReporter
{
public:
    virtual ~IIotTradeReporter() = default;
    virtual int iotsdk_transaction_fast_report(const std::string &json) = 0;
};

//! Sends nothing and answers success.
std::unique_ptr<IIotTradeReporter> MakeAbsentIotTradeReporter();

//! Records every report and answers `Result`.
class TRecordingIotTradeReporter final : public IIotTradeReporter
{
public:
    std::atomic<int> Result{1};
    int iotsdk_transaction_fast_report(const std::string &json) override;
    std::vector<std::string> Reports() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_reports;
};

//! The report's JSON text around the trade data (the data written as a JSON string).
std::string QrTradeReportJson(const std::string &data);

//! Starts the reports. `serviceProgram` is where the IoT service program lives (a setting).
class TQrTradeReports
{
public:
    TQrTradeReports(IIotTradeReporter &reporter, std::filesystem::path serviceProgram);
    //! Waits for the reports still running.
    ~TQrTradeReports();
    TQrTradeReports(const TQrTradeReports &) = delete;
    TQrTradeReports &operator=(const TQrTradeReports &) = delete;

    //! Starts one report of `data` on its own thread and returns at once.
    void Start(std::string data);
    //! Waits for every report started so far (the tests and the exit).
    void Wait();
    //! Set once the service program has been found; never reset.
    bool IotServiceOnline() const { return m_online.load(); }

private:
    void Report(const std::string &data);

    IIotTradeReporter &m_reporter;
    std::filesystem::path m_serviceProgram;
    std::atomic<bool> m_online{false};
    std::mutex m_lock;
    std::vector<std::thread> m_threads;
};

} // namespace platform::paybox
