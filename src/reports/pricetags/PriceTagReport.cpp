/*
 * Turns print items or order lines into price tags and sends them to a printer or a PDF file. Both
 * list entries expand their input to one row per copy and fill in the extras, then meet in
 * PrintExpanded, which settles the template and the printer and hands over to PrintPriceTags. The
 * form's data set supplies the rows while the report is prepared. QR pictures travel as files in
 * the program folder: the trace pictures are written before preparation, RCode.bmp while a row is
 * being read. The print entries return the number of tags, or 0 when nothing was printed.
 */
#include "reports/pricetags/PriceTagReport.h"

#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/pricetags/PriceTagVariables.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "platform/symbols/ZintSymbol.h"
#include "reports/engine/PictureExport.h"

#include <cmath>
#include <exception>
#include <system_error>

namespace reports {

namespace {

constexpr const char *kPriceTagTracePath = "/invoice/trace-items?systemBookCode=%s&orderNo=%s";

//! zint could not make the symbol (or the picture could not be written): the tag prints
//! without it.
bool PriceTagQrFailed()
{
    // Without a session there is no log to write to, and the false result alone carries the
    // failure.
    if (params::HasSession())
        params::Session().Log().LogError("ZintSymbol初始化失败");
    return false;
}

//! The override template as a format of its own; nothing when the file is not there.
std::unique_ptr<model::TPriceTag> PriceTagOverrideFormat(const std::filesystem::path &programDir)
{
    // With the error code a folder that cannot be looked at does not throw; it counts as having no
    // override, and the stored formats are used.
    std::error_code error;
    const std::filesystem::path file = programDir / kPriceTagOverrideFile;
    if (!std::filesystem::is_regular_file(file, error))
        return nullptr;
    auto format = std::make_unique<model::TPriceTag>();
    format->Name = kPriceTagOverrideFile;
    format->ReportFile = core::ReadWholeFile(file).value_or("");
    return format;
}

} // namespace

PriceTagAddresses PriceTagAddresses::FromSettings(const platform::SettingsFile &settings)
{
    PriceTagAddresses a;
    a.TraceHost = settings.Read("PriceTagTraceHost").value_or("");
    a.TraceHostAlt = settings.Read("PriceTagTraceHostAlt").value_or("");
    return a;
}

bool MakePriceTagQrPicture(const PriceTagEnvironment &env,
                           const params::TPosItemEx &item,
                           int mode,
                           int size)
{
    std::string text;
    std::string fileName;
    if (mode == 1) {
        // PosItem supplies the book code in the path and the number in the file name, so it is
        // checked before either is read.
        if (item.ZItemCode.empty() || !item.PosItem)
            return false;
        const std::string &host =
            env.testEnvironment ? env.addresses.TraceHost : env.addresses.TraceHostAlt;
        text = "https://" + host
               + core::Format(kPriceTagTracePath, item.PosItem->SystemBookCode, item.ZItemCode);
        // The name depends on the item number alone: item 17 gives 17.bmp, and copies of the same
        // tag write the same file again.
        fileName = std::to_string(item.PosItem->ItemNum) + ".bmp";
    } else {
        if (!item.Recording)
            return false;
        text = item.Recording->RecordingId;
        if (!item.Recording->RecordingItemBar.empty())
            text += "," + item.Recording->RecordingItemBar;
        if (text.empty())
            return false;
        // The name is fixed, so the picture of one row replaces that of the row before and has to
        // be used before the next one is written.
        fileName = "RCode.bmp";
    }
    if (!platform::symbols::MakeQrBitmapFileIn(env.programDir, text, fileName, size))
        return PriceTagQrFailed();
    return true;
}

// --- the data set ------------------------------------------------------------------------------

PriceTagDataSet::PriceTagDataSet(const PriceTagEnvironment &env,
                                 const params::TFRPriceTagPrintProcess &process,
                                 const params::TPosItemExList &items)
    : m_env(env)
    , m_process(process)
    , m_items(items)
{}

bool PriceTagDataSet::Eof() const
{
    // The size becomes an int before 1 is taken off: an empty list gives -1, so index 0 is already
    // past the end, where an unsigned 0 - 1 would wrap to a huge value. The negative check covers
    // Prior stepping back before the first row.
    return RecordIndex < 0 || RecordIndex > static_cast<int>(m_items.size()) - 1;
}

ReportValue PriceTagDataSet::Value(const std::string &field) const
{
    // Outside the rows the answer is an empty text; this also guards the index into the list
    // below.
    if (Eof())
        return std::string();
    const params::TPosItemEx &item = *m_items[static_cast<std::size_t>(RecordIndex)];
    if (field == "ZCODE") {
        // Reading the field writes the picture as a side effect. The result is not used, because
        // the field's own text is empty either way.
        MakePriceTagQrPicture(m_env, item, 0, 200);
        return std::string();
    }
    return m_process.GetVariableValue(field, item);
}

std::vector<std::string> PriceTagDataSet::DeclaredFields() const
{
    const auto names = params::DeclaredPriceTagFields();
    return {names.begin(), names.end()};
}

// --- the print form ----------------------------------------------------------------------------

TFrmRptPriceTag::TFrmRptPriceTag(const PriceTagEnvironment &env,
                                 const params::TFRPriceTagPrintProcess &process,
                                 const params::TPosItemExList &items)
    : PrintForm(kPriceTagKind)
    , m_dataSet(env, process, items)
{
    // The data set keeps references to the environment, the process and the items, so all three
    // must outlive the form.
    AddDataSet(m_dataSet);
    // This is the folder MakePriceTagQrPicture writes to; templates that name a picture by its
    // file name alone depend on the two staying the same.
    GetReport().SetPictureFolder(env.programDir);
}

std::string TFrmRptPriceTag::BuiltInTemplateText() const
{
    return ResourceText(":/reports/pricetags/PriceTag.xml");
}

// --- the print entries -------------------------------------------------------------------------

PriceTagPrinting::PriceTagPrinting(PriceTagEnvironment env)
    : m_env(std::move(env))
{}

int PriceTagPrinting::PrintPriceTagList(const params::TPosItemExList &items, bool includeHeadquarters)
{
    if (items.empty())
        return 0;
    // The extras are filled before any tag is cloned, so the look-ups see one entry per tag passed
    // in, not one per copy.
    params::FillPriceTagExtras(items, m_env.servers);
    // The extra copies go to the end of the list: A with Copies 2 and B with Copies 1 print as A,
    // B, A. Copies of 0 or 1 add nothing.
    params::TPosItemExList tags = items;
    for (const auto &item : items)
        for (int copy = 1; copy < item->Copies; ++copy)
            tags.push_back(item->Clone());
    return PrintExpanded(std::move(tags), includeHeadquarters);
}

int PriceTagPrinting::PrintOrderDetailPriceTags(const model::TPosOrderDetailArray &lines,
                                                bool includeHeadquarters)
{
    if (lines.Count() == 0)
        return 0;
    params::TPosItemExList tags;
    for (int i = 0; i < lines.Count(); ++i) {
        const model::TPosOrderDetail *line = lines.GetItems(i);
        // Amounts are cut down to whole tags: 2.7 gives two, while 0.5 or a negative amount gives
        // none and the line is skipped.
        const double whole = std::trunc(line->OrderDetailAmount);
        if (whole < 1)
            continue;
        // The item look-up comes first. Failing that, the item held by the line is cloned, so the
        // tag owns its item and does not depend on the line. A line with neither gets no tag.
        params::TPosItemPtr item = params::FindPosItemByNum(line->ItemNum);
        if (!item && line->PeekPosItem() != nullptr)
            item = std::shared_ptr<const model::TPosItem>(model::CloneOf(*line->PeekPosItem()));
        if (!item)
            continue;
        auto tag = std::make_shared<params::TPosItemEx>(item);
        tag->Copies = static_cast<int>(whole);
        tags.push_back(tag);
        // Here the copies follow their tag directly. The finished list goes straight to
        // PrintExpanded, since PrintPriceTagList would expand Copies a second time.
        for (int copy = 1; copy < tag->Copies; ++copy)
            tags.push_back(tag->Clone());
    }
    if (tags.empty())
        return 0;
    params::FillPriceTagExtras(tags, m_env.servers);
    return PrintExpanded(std::move(tags), includeHeadquarters);
}

int PriceTagPrinting::PrintExpanded(params::TPosItemExList tags, bool includeHeadquarters)
{
    params::ISessionState &session = params::Session();
    // `format` points into either `override` or `formats`, so both are declared at this level to
    // stay alive until the print is done.
    std::unique_ptr<model::TPriceTag> override = PriceTagOverrideFormat(m_env.programDir);
    std::unique_ptr<model::TPriceTagArray> formats;
    const model::TPriceTag *format = override.get();
    // An override file bypasses the stored lists and the choice dialog altogether.
    if (format == nullptr) {
        formats = LoadPriceTagFormats(includeHeadquarters, m_env.retailParams);
        // A missing list is told to the user here; an empty one is still a list and goes on to
        // ChoosePriceTag.
        if (!formats) {
            if (params::TCachedLists *lists = session.CachedLists())
                lists->Prompt().message(kNoPriceTagFormatText);
            return 0;
        }
        format = ChoosePriceTag(*formats, session.BranchNum(), m_env.chooser);
        if (format == nullptr)
            return 0;
    }
    const std::unique_ptr<params::TFRPriceTagPrintProcess> process =
        params::CreatePriceTagPrintProcess();
    model::TBarcodePrinterSetting printer;
    // An empty name is not handled here: PrintPriceTags tells the user and stops.
    if (const auto config = session.PosConfig())
        printer.PortParam = config->Printer.PriceTagWinName;
    return PrintPriceTags(format, *process, tags, printer);
}

int PriceTagPrinting::PrintPriceTags(const model::TPriceTag *format,
                                     params::TFRPriceTagPrintProcess &process,
                                     const params::TPosItemExList &items,
                                     const model::TBarcodePrinterSetting &printer)
{
    if (format == nullptr)
        return 0;
    params::ISessionState &session = params::Session();
    TFrmRptPriceTag form(m_env, process, items);
    Report &report = form.GetReport();
    // A format without template text leaves the report as the form set it up; a text that does not
    // load ends the print with 0.
    if (!format->ReportFile.empty()
        && !report.LoadFromText(format->ReportFile, kPriceTagKind, format->Name))
        return 0;
    // The trace pictures have to be on disk before Prepare draws the template. Results are
    // ignored, because a tag without a trace code or with a failed symbol still prints.
    for (const auto &item : items)
        MakePriceTagQrPicture(m_env, *item, 1, 200);
    if (printer.PortParam.empty()) {
        session.Log().LogWarn("打印价签：未设置价签打印机");
        Tell(kNoPriceTagPrinterText);
        return 0;
    }
    const std::string defaultPrinter = m_env.defaultPrinterName ? m_env.defaultPrinterName() : "";
    session.Log().LogInfo(
        core::Format("打印价签 驱动：%s, 默认：%s", printer.PortParam, defaultPrinter));
    report.SetPrinterName(printer.PortParam);
    PreparedReport prepared;
    try {
        prepared = report.Prepare();
    } catch (const std::exception &e) {
        // A template that cannot be prepared prints nothing; the cashier sees no tags come out.
        session.Log().LogWarn(core::Format("价签准备失败[%s]", e.what()));
        return 0;
    }
    // The file target is a reserved value of the printer name, so it is caught before the name is
    // handed to a printer.
    if (printer.PortParam == config::kPriceTagFileTarget)
        return PrintToFile(prepared) ? static_cast<int>(items.size()) : 0;
    // `prepared.copies` comes from the report and is separate from the items' Copies, which are
    // already rows of their own by now.
    const bool printed =
        m_env.printOn ? m_env.printOn(prepared, printer.PortParam)
                      : ReceiptPictureExport(m_env.programDir)
                            .PrintTo(prepared, printer.PortParam, prepared.copies);
    if (!printed)
        Tell(core::Format("价签打印机[%s]不可用，价签未打印！", printer.PortParam));
    return printed ? static_cast<int>(items.size()) : 0;
}

bool PriceTagPrinting::PrintToFile(const PreparedReport &prepared)
{
    const std::filesystem::path folder = m_env.programDir / "PriceTags";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // One file per print; a second print within the same second gets the next number.
    const std::string stamp = core::FormatDateTime("yyyymmddhhnnss", core::Now());
    std::filesystem::path file = folder / ("价签" + stamp + ".pdf");
    // The first free name ends the loop: after the plain stamp come _2, _3 and so on, so an
    // earlier file is not overwritten.
    for (int n = 2; std::filesystem::exists(file, error); ++n)
        file = folder / ("价签" + stamp + "_" + std::to_string(n) + ".pdf");
    if (!ReceiptPictureExport(m_env.programDir).ExportPdf(prepared, file)) {
        Tell(core::Format("价签文件无法写入：%s", file.string()));
        return false;
    }
    params::Session().Log().LogInfo(core::Format("价签已输出到文件：%s", file.string()));
    Tell(core::Format("价签已输出到文件：%s", file.string()));
    return true;
}

void PriceTagPrinting::Tell(const std::string &text) const
{
    // The environment's prompt comes first, then the session's; with neither, the text goes to the
    // log so that it is not lost.
    if (m_env.prompt) {
        m_env.prompt->message(text);
        return;
    }
    if (params::TCachedLists *lists = params::Session().CachedLists()) {
        lists->Prompt().message(text);
        return;
    }
    params::Session().Log().LogWarn(text);
}

} // namespace reports
