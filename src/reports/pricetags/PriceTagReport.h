// Price tags on an ordinary printer: the tag data set over the print items, the tag print form
// with its built-in 80 x 40 mm template, the QR pictures the templates show, and the print
// entries the screens reach through params::PriceTagPrinting().
#pragma once

#include "params/pricetags/PriceTagExtras.h"
#include "params/pricetags/PriceTagPrintProcess.h"
#include "params/pricetags/PriceTagPrinting.h"
#include "reports/engine/PreparedReport.h"
#include "reports/pricetags/PriceTagFormats.h"
#include "reports/templates/PrintForm.h"

#include <filesystem>
#include <functional>
#include <string>

namespace core {
class IPrompt;
}

namespace platform {
class SettingsFile;
}

namespace reports {

inline constexpr const char *kPriceTagDataSetName = "frxsrdtstTag";
inline constexpr const char *kPriceTagKind = "PriceTag";
//! The template that overrides every stored format, under the program folder.
inline constexpr const char *kPriceTagOverrideFile = "report/PriceTag.fr3";

//! The hosts of the inspection-report trace page (the program holds no host name): settings
//! PriceTagTraceHost (the test environment's) and PriceTagTraceHostAlt of TillSettings.ini.
struct PriceTagAddresses
{
    std::string TraceHost;
    std::string TraceHostAlt;
    static PriceTagAddresses FromSettings(const platform::SettingsFile &settings);
};

//! What tag printing uses of the running till; the shell fills it at start-up.
struct PriceTagEnvironment
{
    //! The program folder: report/PriceTag.fr3 and the QR pictures.
    std::filesystem::path programDir;
    PriceTagAddresses addresses;
    //! The configured server address holds ":8099" (the first trace host then).
    bool testEnvironment = false;
    //! The system's default printer (empty when none).
    std::function<std::string()> defaultPrinterName;
    //! Hands the prepared tags to the named printer; true when it took them. Empty: the
    //! picture renderer on that system printer.
    std::function<bool(const PreparedReport &report, const std::string &printer)> printOn;
    //! The format lists; empty: the session's service.
    RetailParamsMaker retailParams;
    //! The extension look-ups; empty makers: the host's clients.
    params::TPriceTagServers servers;
    //! The format choice dialog; null: only a single format prints.
    IPriceTagChooser *chooser = nullptr;
    //! Where the tags went, or why none did; null: the session's prompt.
    core::IPrompt *prompt = nullptr;
};

//! Shown when no tag printer is chosen in the settings.
inline constexpr const char *kNoPriceTagPrinterText = "未设置价签打印机，请在[前台系统设置-打印机选项]中选择价签打印机！";

//! One QR picture file in the program folder. Mode 1: the item's trace address into
//! "<ItemNum>.bmp" (false, nothing touched, without ZItemCode). Mode 0: the trace record's
//! "<RecordingId>[,<RecordingItemBar>]" into RCode.bmp (false without a record or text). Size by
//! size pixels, 24-bit BMP; false with "ZintSymbol初始化失败" at ERROR when zint fails.
bool MakePriceTagQrPicture(const PriceTagEnvironment &env,
                           const params::TPosItemEx &item,
                           int mode,
                           int size);

//! frxsrdtstTag: one row per tag; "ZCODE" (exact) writes RCode.bmp and answers "", every other
//! name is the resolver's text.
class PriceTagDataSet final : public IReportDataSet
{
public:
    PriceTagDataSet(const PriceTagEnvironment &env,
                    const params::TFRPriceTagPrintProcess &process,
                    const params::TPosItemExList &items);
    const std::string &Name() const override { return m_name; }
    void First() override { RecordIndex = 0; }
    void Next() override { ++RecordIndex; }
    void Prior() override { --RecordIndex; }
    bool Eof() const override;
    ReportValue Value(const std::string &field) const override;
    std::vector<std::string> DeclaredFields() const override;

    int RecordIndex = 0;

private:
    std::string m_name = kPriceTagDataSetName;
    const PriceTagEnvironment &m_env;
    const params::TFRPriceTagPrintProcess &m_process;
    const params::TPosItemExList &m_items;
};

//! The tag print form: its data set and the built-in template.
class TFrmRptPriceTag final : public PrintForm
{
public:
    TFrmRptPriceTag(const PriceTagEnvironment &env,
                    const params::TFRPriceTagPrintProcess &process,
                    const params::TPosItemExList &items);
    PriceTagDataSet &DataSet() { return m_dataSet; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    PriceTagDataSet m_dataSet;
};

class PriceTagPrinting final : public params::IPriceTagPrinting
{
public:
    explicit PriceTagPrinting(PriceTagEnvironment env);

    int PrintPriceTagList(const params::TPosItemExList &items, bool includeHeadquarters) override;
    int PrintOrderDetailPriceTags(const model::TPosOrderDetailArray &lines,
                                  bool includeHeadquarters) override;
    int PrintPriceTags(const model::TPriceTag *format,
                       params::TFRPriceTagPrintProcess &process,
                       const params::TPosItemExList &items,
                       const model::TBarcodePrinterSetting &printer) override;

    const PriceTagEnvironment &Environment() const noexcept { return m_env; }

private:
    //! Completes the tags, chooses the format and prints.
    int PrintExpanded(params::TPosItemExList tags, bool includeHeadquarters);
    //! The tags as a PDF file in the program folder's "PriceTags"; true when written (and said).
    bool PrintToFile(const PreparedReport &prepared);
    void Tell(const std::string &text) const;

    PriceTagEnvironment m_env;
};

} // namespace reports
