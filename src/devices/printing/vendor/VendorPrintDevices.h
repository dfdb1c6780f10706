// What the vendor receipt and label paths work with, and what they share: the work files beside
// the program, the picture tests, the blocks of lines they hand to the libraries and the way a
// library that cannot be had is reported. A path raises VendorPrintError when its library is
// absent or the connector is not connected; the dispatch logs it and shows the cashier the
// receipt failure message, so that nothing goes unprinted unnoticed.
#pragma once

#include "core/Exception.h"
#include "devices/printing/ReceiptPrintQueue.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "platform/printing/IPrintableReport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace devices {

//! The settings the vendor paths read, taken once per print.
struct VendorPrintSettings
{
    //! `Printer` `WinName` (BIZERBA_2PRINT chooses the dual-printer calls).
    std::string WinName;
    //! `SCalc` `SystemType` ("WINTEC_S66", "WINTEC_S66_NEW" add feed lines).
    std::string SystemType;
    std::string BookCode;
    //! The book code is in the tenant list `WintecFewerFeedTenants`.
    bool WintecFewerFeed = false;
    //! Book codes that sort at or after this one, as text, print Bizerba receipts without a print
    //! mode as text.
    std::string BizerbaTextFromBook = "4843";
    //! The folder whose pos.1.bmp and pos.text are cleared before an iSmart print; empty: none.
    std::filesystem::path ISmartSystemFolder;
};

struct VendorPrintDevices
{
    VendorLibraryRegistry &Libraries;
    std::filesystem::path ProgramDir;
    //! The DIGI_RM5800 print jobs run on it.
    ReceiptPrintQueue &Queue;
    std::function<VendorPrintSettings()> Settings;
    //! Sends one command line to the scale connector; false when it is not connected (nothing
    //! sent).
    std::function<bool(const std::string &command)> SendConnectorCommand;
};

//! A vendor path could not print: its library is absent or a call raised.
class VendorPrintError : public core::Exception
{
public:
    VendorPrintError(std::string library, const std::string &text)
        : core::Exception(text)
        , m_library(std::move(library))
    {}
    const std::string &Library() const { return m_library; }

private:
    std::string m_library;
};

//! Raises VendorPrintError unless the library is loaded.
void RequireLoaded(const TVendorLibrary &library);

//! The feed line of the paths: CR, LF and two blanks.
inline constexpr const char *kVendorFeedLine = "\r\n  ";
inline constexpr const char *kBarcodeMarkerLine = "BARCODE";

//! `count` feed lines.
std::vector<std::string> FeedLines(int count);
//! The lines joined with CR LF into one text.
std::string JoinBlock(const std::vector<std::string> &lines);

//! The first of the files (relative to the program folder) that exists; empty when none does.
std::filesystem::path FirstExisting(const std::filesystem::path &programDir,
                                    const std::vector<const char *> &files);

//! The receipt's text lines exported to pos.txt (GBK); an empty export logs WARN.
std::vector<std::string> ExportVendorLines(platform::printing::IPrintableReport &report,
                                           const std::filesystem::path &programDir,
                                           const char *brand);
//! The receipt's picture exported to pos.1.bmp; its path, or empty (logged WARN) when none was
//! written.
std::filesystem::path ExportVendorPicture(platform::printing::IPrintableReport &report,
                                          const std::filesystem::path &programDir,
                                          const char *brand);

//! The first "BARCODE" line that has a line after it, as the block before it and the value.
struct BarcodeSplit
{
    std::vector<std::string> block;
    std::string value;
};
//! Takes the block, the marker and its value off the front of `lines`; false when no marker
//! with a value is left.
bool TakeBarcodeBlock(std::vector<std::string> &lines, BarcodeSplit &split);

//! Draws the GBK value as BARCode.bmp in the program folder; its path, or empty when the
//! symbol could not be made (logged unless `logFailure` is false).
std::filesystem::path MakeVendorBarcode(const std::filesystem::path &programDir,
                                        const std::string &gbkValue,
                                        bool logFailure = true);

//! Deletes a work file; a file that cannot be deleted is logged.
void RemoveWorkFile(const std::filesystem::path &file);

} // namespace devices
