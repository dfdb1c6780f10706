/*
 * Prints receipts on serial and parallel printers as raw bytes. PrintComReport and PrintLptReport
 * export the report as text lines on the calling thread, replace barcode markers by printer
 * commands and submit a job to the queue of `devices`. The serial job, TCOMPrintThread, sends the
 * lines in paced blocks while holding the port's lock; the parallel job, RunDOSPrintThread, writes
 * them through a TDOSPrinterWrapper, which must be opened before the first line. A print that
 * fails inside its job is logged and shown, not raised.
 */
#include "devices/printing/PortReceipts.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "platform/ports/DeviceFile.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace devices {

namespace {

using namespace std::chrono_literals;

//! The feed line the paths append: CR, LF and two blanks.
const std::string kFeedLine = "\r\n  ";
constexpr auto kBusyWait = 500ms;
constexpr int kBusyWaits = 5;

std::string JoinLines(std::vector<std::string>::const_iterator from,
                      std::vector<std::string>::const_iterator to)
{
    std::string bytes;
    for (auto it = from; it != to; ++it) {
        bytes += *it;
        bytes += "\r\n";
    }
    return bytes;
}

// An export error is only logged; both callers take an empty list as nothing to print.
// `afterExport` may be empty and runs only after a successful export.
std::vector<std::string> ExportLines(platform::printing::IPrintableReport &report,
                                     const std::filesystem::path &programDir,
                                     const std::function<void()> &afterExport)
{
    std::vector<std::string> lines;
    try {
        lines = report.ExportTextLines(programDir / "pos.txt");
        if (afterExport)
            afterExport();
    } catch (const std::exception &e) {
        core::LogError(std::string("pos.txt打印文件生成失败") + e.what());
    }
    return lines;
}

void ShowFailure(PortPrintDevices &devices, const std::string &reason)
{
    if (devices.ShowFailure)
        devices.ShowFailure(ReceiptFailedMessage(reason));
}

bool PrintTrace(const PortPrintDevices &devices)
{
    return devices.PrintTrace && devices.PrintTrace();
}

} // namespace

std::string ReceiptFailedMessage(const std::string &reason)
{
    return core::Format(kReceiptFailedText, reason);
}

// Gives four lines: bar width, height, text position and the symbol itself, as ESC/POS commands.
std::vector<std::string> BarcodeCommandLines(const std::string &value,
                                             BarcodePath path,
                                             bool noCodeSet)
{
    // Counted before the code set prefix is added: on the serial path with a code set, a value of
    // 15 characters gets width 1 and height 150, one of 14 gets width 2 and height 100.
    const bool longValue = path == BarcodePath::Com && !noCodeSet && value.size() >= 15;
    std::vector<std::string> lines;
    lines.push_back(longValue ? std::string("\x1d\x77\x01", 3) : std::string("\x1d\x77\x02", 3));
    lines.push_back(longValue ? std::string("\x1d\x68\x96", 3) : std::string("\x1d\x68\x64", 3));
    lines.push_back(std::string("\x1d\x48\x02", 3));
    std::string symbol("\x1d\x6b\x49", 3);
    const std::string data = noCodeSet ? value : "{A" + value;
    // The count is one byte: a value too long for it is cut rather than sent malformed.
    const std::string sent = data.substr(0, 255);
    // The count covers the prefix: "123456" becomes "{A123456" with the count 8, and at most 253
    // bytes of a value fit beside the prefix.
    symbol += static_cast<char>(static_cast<unsigned char>(sent.size()));
    symbol += sent;
    lines.push_back(std::move(symbol));
    return lines;
}

// A marker is a line equal to `marker`, and the line after it is the barcode's value. A marker on
// the last line has no value and stays as it is.
void ReplaceBarcodeMarkers(std::vector<std::string> &lines,
                           const std::string &marker,
                           BarcodePath path)
{
    const bool noCodeSet = marker == "BARCODE_NK";
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != marker)
            continue;
        // Built before the erase, which removes the value line it reads.
        std::vector<std::string> commands = BarcodeCommandLines(lines[i + 1], path, noCodeSet);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                    lines.begin() + static_cast<std::ptrdiff_t>(i + 2));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), commands.begin(),
                     commands.end());
        i += commands.size() - 1;
    }
}

// A first line that names one of the two models chooses the cut and is taken out, so that it is
// not printed.
ComReceipt PrepareComReceipt(std::vector<std::string> lines)
{
    ComReceipt receipt;
    if (!lines.empty() && lines.front() == "TM-T81") {
        receipt.cut = ReceiptCut::TmT81;
        lines.erase(lines.begin());
    } else if (!lines.empty() && lines.front() == "YJY-T81") {
        receipt.cut = ReceiptCut::YjyT81;
        lines.erase(lines.begin());
    }
    ReplaceBarcodeMarkers(lines, "BARCODE", BarcodePath::Com);
    ReplaceBarcodeMarkers(lines, "BARCODE_NK", BarcodePath::Com);
    lines.push_back(kFeedLine);
    lines.push_back(kFeedLine);
    receipt.lines = std::move(lines);
    return receipt;
}

std::vector<std::string> PrepareLptReceipt(std::vector<std::string> lines)
{
    ReplaceBarcodeMarkers(lines, "BARCODE", BarcodePath::Lpt);
    lines.push_back(kFeedLine);
    lines.push_back(kFeedLine);
    return lines;
}

// --- serial ---------------------------------------------------------------------------------

TCOMPrintThread::TCOMPrintThread(PortPrintDevices &devices,
                                 config::TPrinter printer,
                                 ComReceipt receipt)
    : m_devices(devices)
    , m_printer(std::move(printer))
    , m_receipt(std::move(receipt))
{}

void TCOMPrintThread::Run()
{
    // The port's lock is the printing flag: a drawer kick or another job that holds it keeps
    // this receipt waiting, and nobody can send while this one does.
    std::unique_lock held = m_devices.Serial.TryLock();
    // Six tries with five waits between them: the job gives up after about 2.5 seconds.
    for (int waits = 0; !held.owns_lock(); ++waits) {
        if (waits == kBusyWaits) {
            const std::string text = "任务打印停止等待，放弃本次打印任务";
            core::LogInfo(text);
            ShowFailure(m_devices, text);
            return;
        }
        core::LogInfo("任务打印中，等待500毫秒");
        m_devices.Sleeper.Sleep(kBusyWait);
        held = m_devices.Serial.TryLock();
    }

    std::vector<std::string> &lines = m_receipt.lines;
    const std::size_t noted = lines.size();
    // A setting of 0 gives 10 and one of 50 gives 20. The lower bound also keeps the loop below
    // from running forever on blocks of 0 lines.
    const std::size_t chunk = static_cast<std::size_t>(std::clamp(m_printer.PageSize, 10, 20));
    const auto pause = std::chrono::milliseconds(std::max(m_printer.CacheTime, 300));
    TSerialControl *control = nullptr;
    bool done = false;
    try {
        control = &m_devices.Serial.Control(m_printer);
        std::size_t sent = 0;
        // Only full blocks go out here, each followed by the pause: 45 lines in blocks of 20 send
        // 20 and 20 and leave 5 for the rest.
        while (lines.size() - sent >= chunk) {
            const auto from = lines.begin() + static_cast<std::ptrdiff_t>(sent);
            control->Output(JoinLines(from, from + static_cast<std::ptrdiff_t>(chunk)));
            sent += chunk;
            m_devices.Sleeper.Sleep(pause);
        }
        std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(sent),
                                      lines.end());
        // Tests the whole receipt, its two feed lines included, against 20 and not against the
        // block size: 40 lines add a feed line, 30 lines do not.
        if (noted % 20 == 0)
            rest.push_back(kFeedLine);
        if (m_receipt.cut == ReceiptCut::TmT81) {
            rest.push_back(kFeedLine);
            rest.push_back(kFeedLine);
            rest.push_back(std::string("\x1b\x6d", 2));
        } else if (m_receipt.cut == ReceiptCut::YjyT81) {
            rest.push_back(kFeedLine);
            rest.push_back(kFeedLine);
            rest.push_back(std::string("\x1d\x56\x01", 3));
        }
        if (!rest.empty())
            control->Output(JoinLines(rest.begin(), rest.end()));
        core::LogInfo("打印任务已发生至COM口");
        done = true;
    } catch (const std::exception &e) {
        core::LogError(std::string("打印失败") + e.what());
        ShowFailure(m_devices, e.what());
    }
    if (control) {
        try {
            // What the printer answered is dropped. The output queue is emptied only after a
            // failure: after a good send it still holds the end of the receipt on its way to
            // the printer, which emptying it would throw away.
            if (!done)
                control->ClearOutBuffer();
            control->ClearInBuffer();
        } catch (const std::exception &e) {
            core::LogError(std::string("打印失败") + e.what());
        }
    }
}

void PrintComReport(PortPrintDevices &devices,
                    const config::TPrinter &printer,
                    platform::printing::IPrintableReport &report)
{
    std::vector<std::string> lines = ExportLines(report, devices.ProgramDir, {});
    // Tested before PrepareComReceipt, whose feed lines would make even an empty receipt
    // non-empty.
    if (lines.empty())
        return;
    try {
        auto job = std::make_shared<TCOMPrintThread>(devices, printer,
                                                     PrepareComReceipt(std::move(lines)));
        devices.Queue.Submit("COM小票", [job] { job->Run(); });
    } catch (const std::exception &e) {
        core::LogError(std::string("MSComm失败:") + e.what());
        ShowFailure(devices, e.what());
    }
}

// --- parallel -------------------------------------------------------------------------------

struct TDOSPrinterWrapper::Sink
{
    // Set for a device port, which is written to directly. For a spooler queue it is null, and the
    // text gathers in `bytes` until Close sends it as one job.
    std::unique_ptr<platform::DeviceFile> file;
    std::string queue;
    std::string bytes;

    void Write(std::string_view data)
    {
        if (file)
            file->Write(data);
        else
            bytes.append(data);
    }
};

TDOSPrinterWrapper::TDOSPrinterWrapper(std::string deviceName,
                                       const platform::PortMap &ports,
                                       platform::ISpooler *spooler)
    : m_deviceName(std::move(deviceName))
    , m_ports(ports)
    , m_spooler(spooler)
{}

TDOSPrinterWrapper::~TDOSPrinterWrapper()
{
    // Close can raise, and an exception leaving a destructor would end the program.
    try {
        Close();
    } catch (const std::exception &e) {
        core::LogError(std::string("LPT打印错误:") + e.what());
    }
}

void TDOSPrinterWrapper::Open()
{
    // Finishes what an earlier Open began. m_sink is set only at the very end, so after a failed
    // Open the wrapper is closed and WriteLine raises.
    Close();
    const std::optional<platform::PortTarget> target = m_ports.Resolve(m_deviceName);
    if (!target)
        throw core::EInOutError("打印机端口无效: " + m_deviceName);
    auto sink = std::make_unique<Sink>();
    if (target->kind == platform::PortTarget::Kind::Device) {
        sink->file = std::make_unique<platform::DeviceFile>(target->path);
    } else {
        if (!m_spooler)
            throw core::EInOutError("打印机端口无效: " + m_deviceName);
        sink->queue = target->path;
    }
    sink->Write(std::string("\x1b\x40\r\n", 4));
    m_sink = std::move(sink);
}

void TDOSPrinterWrapper::WriteLine(const std::string &text, bool newLine)
{
    if (!m_sink)
        throw core::EInOutError("打印机端口未打开: " + m_deviceName);
    // The length is given because the third byte is zero and would otherwise end the text. These
    // bytes go in front of every line.
    std::string bytes("\x1c\x21\x00", 3);
    bytes += text;
    if (newLine)
        bytes += "\r\n";
    m_sink->Write(bytes);
}

void TDOSPrinterWrapper::Close()
{
    if (!m_sink)
        return;
    // Taken out of m_sink first, so a job the spooler refused is not sent again by the destructor
    // or a second Close.
    std::unique_ptr<Sink> sink = std::move(m_sink);
    if (!sink->file && !sink->bytes.empty()
        && !m_spooler->PrintRaw(sink->queue, "pos", sink->bytes))
        throw core::EInOutError("打印队列拒绝打印: " + sink->queue);
}

void RunDOSPrintThread(PortPrintDevices &devices,
                       const std::string &deviceName,
                       const std::vector<std::string> &lines)
{
    core::LogDebug("开始LPT打印单据;");
    try {
        TDOSPrinterWrapper printer(deviceName, devices.Ports, devices.Spooler);
        printer.Open();
        for (const std::string &line : lines)
            printer.WriteLine(line, true);
        // Closed here and not left to the destructor, which would only log a refused job; the
        // catch below also shows it.
        printer.Close();
        core::LogDebug("完成LPT打印单据;");
    } catch (const std::exception &e) {
        core::LogError(std::string("LPT打印错误:") + e.what());
        ShowFailure(devices, e.what());
    }
}

namespace {

//! The LPT receipts' text export has been made (it is made on the first LPT receipt).
std::atomic<bool> lptExportMade{false};

} // namespace

void ResetLptTextExport()
{
    lptExportMade = false;
}

void PrintLptReport(PortPrintDevices &devices,
                    const config::TPrinter &printer,
                    platform::printing::IPrintableReport &report)
{
    const bool trace = PrintTrace(devices);
    // Read and set in one step. The flag decides only about the trace line; the text is exported
    // for every receipt.
    const bool firstExport = !lptExportMade.exchange(true);
    if (trace && firstExport)
        core::LogDebug("开始创建DOSFrxexpTXT");
    std::vector<std::string> lines = ExportLines(report, devices.ProgramDir, [trace] {
        if (trace) {
            core::LogDebug("AfrxReport导出DOSFrxexpTXT");
            core::LogDebug("完成加载DOSStrs");
        }
    });
    if (lines.empty())
        return;
    std::vector<std::string> receipt = PrepareLptReceipt(std::move(lines));
    core::LogDebug("生成LPT口打印文件");
    // `devices` is held by reference and must outlive the queued job; the name and the lines
    // belong to the job, and the report is no longer needed.
    devices.Queue.Submit("LPT小票",
                         [&devices, name = printer.WinName, receipt = std::move(receipt)] {
                             RunDOSPrintThread(devices, name, receipt);
                         });
}

} // namespace devices
