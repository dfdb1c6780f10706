// Receipts on an ESC/POS printer at a serial port or at the parallel port. The report is
// exported to pos.txt in the program folder and read back as GBK lines; the "BARCODE" and
// "BARCODE_NK" marker lines become the printer's barcode commands, a first line "TM-T81" or
// "YJY-T81" chooses the cut command. The bytes then go out on a job of the receipt queue: the
// serial job sends chunks with pauses so that printers with small buffers keep up, the parallel
// job writes every line behind the printer's character-mode command.
#pragma once

#include "config/PosConfig.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/printing/ReceiptPrintQueue.h"
#include "platform/Sleeper.h"
#include "platform/ports/PortMap.h"
#include "platform/printing/IPrintableReport.h"
#include "platform/printing/ISpooler.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devices {

//! The message of a receipt that did not print; the cashier sees it closing by itself.
inline constexpr const char *kReceiptFailedText = "小票打印失败[%s]";
//! kReceiptFailedText with the reason.
std::string ReceiptFailedMessage(const std::string &reason);

enum class ReceiptCut { None = 0, TmT81 = 1, YjyT81 = 2 };

//! The serial receipt as its job sends it: the lines (GBK, without line ends) and the cut.
struct ComReceipt
{
    std::vector<std::string> lines;
    ReceiptCut cut = ReceiptCut::None;
};

enum class BarcodePath { Com, Lpt };

//! The command lines that print `value` as a barcode: bar width, height, text position, and the
//! symbol with the "{A" code set ("BARCODE"), or without it (`noCodeSet`, "BARCODE_NK").
std::vector<std::string> BarcodeCommandLines(const std::string &value,
                                             BarcodePath path,
                                             bool noCodeSet);
//! Replaces every `marker` line that has a line after it by the commands for that value; a
//! marker on the last line stays.
void ReplaceBarcodeMarkers(std::vector<std::string> &lines,
                           const std::string &marker,
                           BarcodePath path);
//! The serial receipt of the exported lines: the cut line taken off, the markers replaced, two
//! feed lines appended.
ComReceipt PrepareComReceipt(std::vector<std::string> lines);
//! The parallel receipt of the exported lines: the "BARCODE" markers replaced (one barcode size
//! for every length), two feed lines appended.
std::vector<std::string> PrepareLptReceipt(std::vector<std::string> lines);

//! What the port print paths work with; the shell makes one for the process.
struct PortPrintDevices
{
    TReceiptPrinterSerial &Serial;
    platform::PortMap Ports;
    //! Raw jobs of a parallel port mapped to a printer queue; null: none can be printed.
    platform::ISpooler *Spooler = nullptr;
    platform::ISleeper &Sleeper;
    ReceiptPrintQueue &Queue;
    std::filesystem::path ProgramDir;
    //! Shows the auto-closing failure message; may be called on the queue's thread.
    std::function<void(const std::string &message)> ShowFailure;
    //! The tenant's print-trace switch (the debug lines of the parallel path).
    std::function<bool()> PrintTrace;
};

//! Sends one serial receipt: waits (five times 500 ms) while another user holds the printer's
//! port, then writes the lines in chunks of `PageSize` (10 to 20) lines with a pause of
//! `CacheTime` (at least 300 ms) after each, the feed and the cut. The port's buffers are
//! cleared and the port released in every case.
class TCOMPrintThread
{
public:
    TCOMPrintThread(PortPrintDevices &devices, config::TPrinter printer, ComReceipt receipt);
    void Run();

private:
    PortPrintDevices &m_devices;
    config::TPrinter m_printer;
    ComReceipt m_receipt;
};

//! Exports the report, prepares the serial receipt and queues its job.
void PrintComReport(PortPrintDevices &devices,
                    const config::TPrinter &printer,
                    platform::printing::IPrintableReport &report);

//! The parallel printer as a device file (or the raw printer queue the port maps to): opened
//! with the initialise command, each line written behind FS ! 0.
class TDOSPrinterWrapper
{
public:
    TDOSPrinterWrapper(std::string deviceName,
                       const platform::PortMap &ports,
                       platform::ISpooler *spooler);
    ~TDOSPrinterWrapper();
    TDOSPrinterWrapper(const TDOSPrinterWrapper &) = delete;
    TDOSPrinterWrapper &operator=(const TDOSPrinterWrapper &) = delete;

    //! core::EInOutError when the port names no device or the device cannot be opened.
    void Open();
    void WriteLine(const std::string &text, bool newLine);
    //! Hands a queued port's bytes to its queue; harmless when not open.
    void Close();

private:
    struct Sink;
    std::string m_deviceName;
    const platform::PortMap &m_ports;
    platform::ISpooler *m_spooler;
    std::unique_ptr<Sink> m_sink;
};

//! Writes the lines on the parallel port named `deviceName`.
void RunDOSPrintThread(PortPrintDevices &devices,
                       const std::string &deviceName,
                       const std::vector<std::string> &lines);

//! Exports the report, prepares the parallel receipt and queues its job.
void PrintLptReport(PortPrintDevices &devices,
                    const config::TPrinter &printer,
                    platform::printing::IPrintableReport &report);
//! Forgets the LPT receipts' text export: the next LPT receipt makes it anew, with the export's
//! default settings.
void ResetLptTextExport();

} // namespace devices
