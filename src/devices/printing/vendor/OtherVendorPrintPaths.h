// Receipts on the other vendor printers: ZQ_J7, ACS-A280, BIZERBA (one printer or two), the
// DIBAL CS-1000 scale through the scale connector, and the DIGI RM5800 and RM5900 scales.
#pragma once

#include "devices/connector/DeviceConnector.h"
#include "devices/printing/vendor/VendorPrintDevices.h"

#include <string>
#include <vector>

namespace devices {

//! Text only, on the printer handle connected at program start; no cut.
void PrintZqJ7Report(VendorPrintDevices &devices,
                     platform::printing::IPrintableReport &report,
                     bool pictures);
//! On the port the drawer shares, opened on first use; no cut.
void PrintAcsA280Report(VendorPrintDevices &devices,
                        platform::printing::IPrintableReport &report,
                        const std::string &printMode);
//! The print mode of a Bizerba receipt: an empty mode prints text for book codes that sort at
//! or after `textFromBook`.
std::string BizerbaPrintMode(const std::string &printMode,
                             const std::string &bookCode,
                             const std::string &textFromBook);
void PrintBizerbaReport(VendorPrintDevices &devices,
                        platform::printing::IPrintableReport &report,
                        const std::string &printMode,
                        bool pictures);
//! The connector command that prints a text file on the DIBAL scale.
std::string DibalPrintCommand(const std::filesystem::path &textFile);
//! The command sender of the vendor paths on the scale connector: false when its socket is not
//! connected.
std::function<bool(const std::string &command)> ConnectorCommandSender(TClientDataModule &connector);
//! Exports pos.txt and sends its print command; the reply is not read.
void PrintDibalReport(VendorPrintDevices &devices, platform::printing::IPrintableReport &report);

//! The DIGI text receipt: its lines and seven lines of two blanks.
std::vector<std::string> DigiLines(std::vector<std::string> lines);

//! The DIGI_RM5800 text job: the header logo when present, every line, the close and the cut.
//! Errors are ignored.
class TDIGIPrintThread
{
public:
    TDIGIPrintThread(TPosAdLibrary library, std::filesystem::path logo, std::vector<std::string> lines);
    void Run();

private:
    TPosAdLibrary m_lib;
    std::filesystem::path m_logo;
    std::vector<std::string> m_lines;
};

//! The DIGI_RM5800 picture job, on a copy of the picture that it deletes when done. Errors are
//! ignored.
class TDIGIPrintBMPThread
{
public:
    TDIGIPrintBMPThread(TPosAdLibrary library, std::filesystem::path picture);
    void Run();

private:
    TPosAdLibrary m_lib;
    std::filesystem::path m_picture;
};

//! Queues the DIGI job and returns before it prints.
void PrintDigiRm5800Report(VendorPrintDevices &devices,
                           platform::printing::IPrintableReport &report,
                           const std::string &printMode);
//! Prints at once on the calling thread.
void PrintDigiRm5900Report(VendorPrintDevices &devices,
                           platform::printing::IPrintableReport &report,
                           const std::string &printMode);

} // namespace devices
