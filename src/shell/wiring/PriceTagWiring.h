// Price-tag printing of the running till: the report layer's print entries registered as the
// process's tag printing, with the program folder, the trace hosts and the default printer.
#pragma once

#include "reports/pricetags/PriceTagReport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace platform {
class ISpooler;
class SettingsFile;
} // namespace platform

namespace shell {

class TPriceTagPrintingWiring
{
public:
    //! Registers the tag printing; the spooler and the prompt outlive this object.
    TPriceTagPrintingWiring(const std::filesystem::path &programDir,
                            const platform::SettingsFile &settings,
                            bool testEnvironment,
                            platform::ISpooler &spooler,
                            core::IPrompt *prompt);
    //! Takes the registration back when it is still this object's.
    ~TPriceTagPrintingWiring();
    TPriceTagPrintingWiring(const TPriceTagPrintingWiring &) = delete;
    TPriceTagPrintingWiring &operator=(const TPriceTagPrintingWiring &) = delete;

    reports::PriceTagPrinting &Printing() { return *m_printing; }
    //! Hands the prepared tags to the named printer; true when it took them.
    using PrintHook =
        std::function<bool(const reports::PreparedReport &tags, const std::string &printer)>;
    //! Replaces the way to the printer (the system printer of that name, drawn by the picture
    //! renderer); empty goes back to it. A test writes the tags to a PDF file instead.
    void SetPrintHook(PrintHook hook) { m_printHook = std::move(hook); }
    //! The settings screen's "格式设计"; errors reach the caller.
    void DesignFormats();

private:
    core::IPrompt *m_prompt;
    //! UploadDesignedPriceTags of the settings file (on unless "0").
    bool m_uploadDesigned = true;
    PrintHook m_printHook;
    std::unique_ptr<reports::IPriceTagChooser> m_chooser;
    std::shared_ptr<reports::PriceTagPrinting> m_printing;
};

} // namespace shell
