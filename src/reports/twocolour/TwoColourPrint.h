// The checkout receipt on the two-colour receipt printer: the order goes as JSON data to the
// printer maker's SDK, which renders it with the template stored for the till and sends the
// command text to the printer driver. The SDK's work runs as one job per receipt on the receipt
// output's print queue, never on the checkout's thread; a job that fails logs its reason and
// posts a tip so that the cashier can print again. A receipt never disappears: without a stored
// template, or without the SDK in this process, the normal receipt prints.
#pragma once

#include "reports/receipt/ReceiptLines.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::printing {
class IMasfPosSdk;
}
namespace services::json::receipt {
struct TDllMasfPosTemplateContext;
}

namespace reports::twocolour {

//! What the two-colour receipt uses of the running till; the shell fills it at start-up.
struct TwoColourEnvironment
{
    //! The SDK binding; null: no SDK in this process.
    platform::printing::IMasfPosSdk *Sdk = nullptr;
    //! Queues a named job on the receipt output's print queue and returns at once.
    std::function<void(std::string name, std::function<void()> job)> Submit;
    //! Posts a failed job's tip to the user-interface thread without waiting for it; null: none.
    std::function<void(const std::string &text)> PostTip;
    //! The receipt printer's WinName (PosConfig.xml).
    std::function<std::string()> PrinterName;
    //! The installation's SDK account (TillSettings.ini MasfAppId, MasfAppSecret) and the shell's
    //! test-environment flag.
    std::string AppId;
    std::string AppSecret;
    bool TestEnvironment = false;
};

//! The settings keys of the SDK account; there are no built-in values.
inline constexpr const char *kMasfAppIdKey = "MasfAppId";
inline constexpr const char *kMasfAppSecretKey = "MasfAppSecret";

//! The environment of this process (null clears it); it must outlive every print job.
void SetTwoColourEnvironment(TwoColourEnvironment *environment);
TwoColourEnvironment *CurrentTwoColourEnvironment();

//! The print lines of the two-colour data: as the receipt's, except that "消费券" lines whose lot
//! number is "消费折扣券" are left out.
RecordList<model::TPosOrderDetail> BuildTwoColourLines(const model::TPosOrder &order, bool merge);

//! The receipt's two-colour step for a tenant of the card-type switch: true when the order went
//! to the two-colour printer (a job is queued); false when the normal receipt must print (the
//! branch does not use the template service, no template is stored, or the SDK is not loaded).
bool PrintTwoColourIfChosen(const model::TPosOrder &order, bool suppressInvoiceLink);

//! Builds the data of the order and queues its print job with the template's id.
void PrintTwoColourReceipt(const model::TPosOrder &order,
                           bool suppressInvoiceLink,
                           const services::json::receipt::TDllMasfPosTemplateContext &templ);

//! One receipt's print through the SDK: the command text of the template and data (once more
//! with the large buffer when the SDK asks for it), the paper cut, then the driver.
class TBrelkReportService
{
public:
    TBrelkReportService(std::string printerName, std::string data, std::string templateId);
    //! Runs the print; answers the failure text ("" when it printed).
    std::string Run(platform::printing::IMasfPosSdk &sdk) const;

private:
    std::string m_printerName;
    std::string m_data;
    std::string m_templateId;
};

} // namespace reports::twocolour
