#include "shell/wiring/PriceTagWiring.h"

#include "params/retail/DefaultPrinter.h"
#include "platform/SettingsFile.h"
#include "reports/pricetags/ChoosePriceTagDialog.h"

namespace shell {

TPriceTagPrintingWiring::TPriceTagPrintingWiring(const std::filesystem::path &programDir,
                                                 const platform::SettingsFile &settings,
                                                 bool testEnvironment,
                                                 platform::ISpooler &spooler,
                                                 core::IPrompt *prompt)
{
    if (prompt != nullptr)
        m_chooser = std::make_unique<reports::QtPriceTagChooser>(ui::DialogContext{}, *prompt);
    reports::PriceTagEnvironment env;
    env.programDir = programDir;
    env.addresses = reports::PriceTagAddresses::FromSettings(settings);
    env.testEnvironment = testEnvironment;
    env.defaultPrinterName = [&spooler] { return params::GetDefaultWindowsPrinterName(spooler); };
    env.chooser = m_chooser.get();
    m_printing = std::make_shared<reports::PriceTagPrinting>(std::move(env));
    params::SetPriceTagPrinting(m_printing);
}

TPriceTagPrintingWiring::~TPriceTagPrintingWiring()
{
    if (params::PriceTagPrinting() == m_printing)
        params::SetPriceTagPrinting(nullptr);
}

} // namespace shell
