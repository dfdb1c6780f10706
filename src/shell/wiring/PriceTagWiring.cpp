/*
 * Builds the price-tag printing object from the settings, the spooler and the prompt, and
 * registers it for the process in the constructor; the destructor undoes that. Prints go through
 * the environment's printOn callback, and the format design works on the same environment.
 */
#include "shell/wiring/PriceTagWiring.h"

#include "params/retail/DefaultPrinter.h"
#include "platform/SettingsFile.h"
#include "reports/engine/PictureExport.h"
#include "reports/pricetags/ChoosePriceTagDialog.h"
#include "reports/pricetags/PriceTagDesign.h"
#include "reports/pricetags/PriceTagTemplateEditor.h"

namespace shell {

// UploadDesignedPriceTags counts as on when the key is missing or holds anything but "0". Without
// a prompt there is no chooser, and the environment gets a null one.
TPriceTagPrintingWiring::TPriceTagPrintingWiring(const std::filesystem::path &programDir,
                                                 const platform::SettingsFile &settings,
                                                 bool testEnvironment,
                                                 platform::ISpooler &spooler,
                                                 core::IPrompt *prompt)
    : m_prompt(prompt)
    , m_uploadDesigned(settings.Read("UploadDesignedPriceTags").value_or("1") != "0")
{
    if (prompt != nullptr)
        m_chooser = std::make_unique<reports::QtPriceTagChooser>(ui::DialogContext{}, *prompt);
    reports::PriceTagEnvironment env;
    env.programDir = programDir;
    env.addresses = reports::PriceTagAddresses::FromSettings(settings);
    env.testEnvironment = testEnvironment;
    env.defaultPrinterName = [&spooler] { return params::GetDefaultWindowsPrinterName(spooler); };
    env.chooser = m_chooser.get();
    env.prompt = prompt;
    // The hook is looked up at each print, so SetPrintHook also works after registration. The
    // callback uses this object, which is therefore not copyable.
    env.printOn = [this, programDir](const reports::PreparedReport &tags,
                                     const std::string &printer) {
        if (m_printHook)
            return m_printHook(tags, printer);
        return reports::ReceiptPictureExport(programDir).PrintTo(tags, printer, tags.copies);
    };
    m_printing = std::make_shared<reports::PriceTagPrinting>(std::move(env));
    params::SetPriceTagPrinting(m_printing);
}

// Without a prompt the editor callback stays empty, since it needs one to dereference.
void TPriceTagPrintingWiring::DesignFormats()
{
    reports::PriceTagDesignParts parts;
    parts.uploadDesigned = m_uploadDesigned;
    if (m_prompt != nullptr)
        parts.editor = [this](const std::string &text) {
            return reports::PriceTagTemplateEditor::Edit(
                ui::DialogContext{}, text, *m_prompt, m_printing->Environment());
        };
    reports::DesignPriceTagFormats(m_printing->Environment(), parts);
}

TPriceTagPrintingWiring::~TPriceTagPrintingWiring()
{
    // If another object has registered since, its printing stays in place; clearing without this
    // comparison would remove it.
    if (params::PriceTagPrinting() == m_printing)
        params::SetPriceTagPrinting(nullptr);
}

} // namespace shell
