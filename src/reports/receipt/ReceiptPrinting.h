// The entries that print the sales receipt, the online-order receipt, the client-order receipt
// and the short electronic receipt. Around the report they make the QR picture files templates
// show (trace page, e-invoice, electronic receipt, branch, the tenant's own invoice page),
// decide whether paper prints at all, and send the report to the brand printers or the named
// printer. A failed print of the checkout receipt is logged and shown, never passed on: the
// checkout it follows is done.
#pragma once

#include "config/PosConfig.h"
#include "platform/printing/IReceiptPrintedHook.h"
#include "reports/receipt/ReceiptDataSets.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace localdb {
class TReceiptFiguresStore;
}

namespace platform {
class SettingsFile;
}

namespace reports {

class IReceiptLookups;

//! The installation's web addresses the receipt links are built on (the program holds no host
//! names), under keys of the same names in the settings file beside the program.
struct ReceiptAddresses
{
    std::string TraceBaseUrl;
    std::string TraceBaseUrlAlt;
    std::string EInvoiceBaseUrl;
    std::string EInvoiceBaseUrlTest;
    std::string InvoicePortalBaseUrl;
    std::string InvoicePortalBaseUrlTest;
    std::string OwnInvoiceBaseUrl;

    static ReceiptAddresses FromSettings(const platform::SettingsFile &settings);
};

//! What the receipt entries use of the running till; the shell fills it at start-up.
struct ReceiptEnvironment
{
    IReceiptLookups *lookups = nullptr;
    ReceiptAddresses addresses;
    //! The shell's test-environment flag (the "Test" addresses).
    bool testEnvironment = false;
    //! The program folder: the picture files.
    std::filesystem::path programDir;
    //! The receipt printer section (PosConfig.xml) and the card printer section
    //! (ICCardConfig.xml) of the running settings.
    std::function<config::TPrinter()> receiptPrinter;
    std::function<config::TPrinter()> cardPrinter;
    //! The system's default printer (empty when none).
    std::function<std::string()> defaultPrinterName;
    //! Shows the auto-closing receipt failure message.
    std::function<void(const std::string &message)> showFailure;
    //! Posts the WeChat shopping receipt of an order paid with WeChat Pay; null posts none.
    platform::printing::IReceiptPrintedHook *receiptPrinted = nullptr;
    //! Where a member's receipt keeps the points and card balance it printed, for its reprints;
    //! null keeps none.
    localdb::TReceiptFiguresStore *memberFigures = nullptr;
};

//! The environment of this process (null clears it); it must outlive every print.
void SetReceiptEnvironment(ReceiptEnvironment *environment);
//! The environment set now; null when none.
ReceiptEnvironment *CurrentReceiptEnvironment();
//! core::Exception "小票打印环境尚未设置" before one is set.
ReceiptEnvironment &GetReceiptEnvironment();

//! The checkout receipt. A member's first print keeps its points and card balance; a reprint
//! (`OrderRePrintFlag`) shows those kept, the order read back holding neither. `suppressInvoiceLink` deletes an old invoice picture when the branch
//! prints none; `skipElectronicReceipt` prints the full receipt where the short electronic one
//! would print (refunds).
void PrintPosOrderReceipt(const model::TPosOrder *order,
                          bool suppressInvoiceLink,
                          bool skipElectronicReceipt);
//! The order's e-invoice address (its query values percent-encoded) written as the QR picture
//! "ZInvoice.bmp" beside the program, sized for the receipt printer; empty, with the warning
//! "开票二维码生成失败" logged, when no base address is configured or the picture could not be
//! made. The checkout receipt's own invoice code is made the same way.
std::string MakeInvoiceQrPicture(const model::TPosOrder &order);
//! The receipt of an online order with its discounts; printing errors reach the caller.
void PrintOmsOrderReceipt(const model::TPosOrder *order, const std::vector<OmsDiscount> &discounts);
//! The receipt of a client order; printing errors reach the caller.
void PrintClientOrderReceipt(const model::TPosOrder *order);
//! The short electronic receipt on the card printer, in picture mode, from the built-in
//! template; printing errors reach the caller.
void PrintElectronicReceipt(const model::TPosOrder *order);

} // namespace reports
