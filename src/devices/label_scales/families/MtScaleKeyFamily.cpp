/*
 * Turns the download's records into the XML files of one task in the task folder, then has the
 * maker's library run that task once for every scale of the job. Generate writes the files and
 * Transfer runs them; the task ID and the "nothing to send" flag pass between them in members, so
 * Generate must come first. Writing the item file also fills a list of the records written, and
 * promotions are matched against that list, so no special price names a PLU number the item file
 * lacks. The Mt...Text functions only build strings, and Generate decides which of them reach the
 * disk.
 */
#include "devices/label_scales/families/MtScaleKeyFamily.h"

#include "calc/promotions/Applicability.h"
#include "config/TenantLists.h"
#include "core/AtomicFile.h"
#include "core/DecimalText.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <filesystem>
#include <utility>

namespace devices::label_scales {

namespace {

constexpr const char *kMtScaleApiAbsentText = "MTScaleAPI.dll未加载，无法传输到条码秤";
constexpr const char *kMtXmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// Ends each line with CRLF, as the head does, so a file has one kind of line ending throughout.
void MtLine(std::string &out, std::string_view line)
{
    out.append(line).append("\r\n");
}

//! The text of SpecialPrice.xml; empty when no promotion has a target. `count` gets the
//! targets written.
std::string MtSpecialPriceText(const model::TPolicyPromotionArray &promotions,
                               const TPosItemPluList &written,
                               core::TDateTime now,
                               int &count)
{
    // Stays empty until the first promotion with a target. Generate reads an empty result as "no
    // special prices", so the head must not be written any earlier.
    std::string out;
    count = 0;
    for (int c = 0; c < promotions.Count(); ++c) {
        const model::TPolicyPromotion *p = promotions.GetItems(c);
        if (!p || !MtPromotionRunsToday(*p, now))
            continue;
        // A promotion whose items were not written gives no targets and no SpecialPrice element at
        // all.
        const std::vector<TMtSpecialTarget> targets = MtPromotionTargets(*p, written);
        if (targets.empty())
            continue;
        if (out.empty()) {
            out = kMtXmlHead;
            MtLine(out, "<Data>");
        }
        MtLine(out, "<SpecialPrice>");
        // Both numbers come from the position in the promotion array, not from a running count:
        // the third promotion gets ID 3 and the name SpecialPrice2 even when the first two were
        // skipped.
        MtLine(out, core::Format("<ID>%d</ID>", c + 1));
        MtLine(out, core::Format("<Name>SpecialPrice%d</Name>", c));
        MtLine(out,
               "<StartDate>" + core::FormatDateTime("yyyy-mm-dd", p->PolicyPromotionDateFrom)
                   + "</StartDate>");
        MtLine(out,
               "<EndDate>" + core::FormatDateTime("yyyy-mm-dd", p->PolicyPromotionDateTo)
                   + "</EndDate>");
        // The hours go out as the promotion has them, because MtPromotionRunsToday lets it through
        // at any hour of the day. In these patterns "nn" stands for the minutes.
        MtLine(out,
               "<StartTime>" + core::FormatDateTime("hh:nn:ss", p->PolicyPromotionTimeFrom)
                   + "</StartTime>");
        MtLine(out,
               "<EndTime>" + core::FormatDateTime("hh:nn:ss", p->PolicyPromotionTimeTo)
                   + "</EndTime>");
        for (const TMtSpecialTarget &t : targets) {
            MtLine(out, "<Target>");
            MtLine(out, "<PLU>" + MtXmlText(t.Plu) + "</PLU>");
            MtLine(out, "<DepartmentID>0</DepartmentID>");
            MtLine(out, "<Value>" + core::FixedText(t.Price, 2, false) + "</Value>");
            MtLine(out, "</Target>");
        }
        MtLine(out, "</SpecialPrice>");
        // Counts targets, not promotions: two promotions with three and four targets give 7.
        count += static_cast<int>(targets.size());
    }
    // Closes the root element only if the loop opened it.
    if (!out.empty())
        MtLine(out, "</Data>");
    return out;
}

// Numbers the scales from 1 in the order of the job, with the same number as DeviceID and ScaleNo.
// They all name the same command file, so every scale gets the same items and special prices.
std::string MtDeviceListText(const std::vector<TMTPlu> &scales)
{
    std::string out = kMtXmlHead;
    MtLine(out, "<Devices>");
    for (std::size_t i = 0; i < scales.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        MtLine(out, "<Scale>");
        MtLine(out, core::Format("<DeviceID>%d</DeviceID>", n));
        MtLine(out, core::Format("<ScaleNo>%d</ScaleNo>", n));
        MtLine(out, "<ScaleType>I15</ScaleType>");
        MtLine(out, "<ConnectType>Network</ConnectType>");
        MtLine(out, "<ConnectParams>");
        // The address stands inside quotation marks, hence the attribute form of the escaping: a
        // bare quotation mark in it would end the attribute early.
        MtLine(out,
               "<NetworkParams Type=\"Network\" Address=\"" + MtXmlText(scales[i].PluIp, true)
                   + "\" Port=\"3001\" />");
        MtLine(out, "</ConnectParams>");
        MtLine(out, "<DecimalDigits>2</DecimalDigits>");
        MtLine(out, "<DataFile>Command1.xml</DataFile>");
        MtLine(out, "</Scale>");
    }
    MtLine(out, "</Devices>");
    return out;
}

// The task ID goes in unescaped because Generate makes it of digits alone. The output path is
// escaped, since a folder name may hold an ampersand.
std::string MtTaskText(const std::string &taskId, const std::string &outputFile)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    MtLine(out, "<MTTask>");
    MtLine(out, "<TaskID>" + taskId + "</TaskID>");
    MtLine(out, "<TaskType>0</TaskType>");
    MtLine(out, "<TaskAction>123</TaskAction>");
    MtLine(out, "<DataFile>DeviceList.xml</DataFile>");
    MtLine(out, "<OutputFile>" + MtXmlText(outputFile) + "</OutputFile>");
    MtLine(out, "</MTTask>");
    return out;
}

// Writes the item command and the special-price command in every case; `specialPrices` only
// selects the form of the second. It must be true exactly when this run wrote SpecialPrice.xml,
// because that form names the file.
std::string MtCommandText(const std::string &taskId, bool specialPrices)
{
    std::string out = kMtXmlHead;
    MtLine(out, "<Commands>");
    MtLine(out, "<Command>");
    MtLine(out, "<CommandText>Item</CommandText>");
    MtLine(out, "<CommandID>" + taskId + "</CommandID>");
    MtLine(out, "<Control>Update</Control>");
    // The item command does not ask for clearing, while both forms of the special-price command
    // do: the special prices are replaced as a whole at each download.
    MtLine(out, "<ClearData>false</ClearData>");
    MtLine(out, "<DataFile>Data1.xml</DataFile>");
    MtLine(out, "</Command>");
    MtLine(out, "<Command>");
    MtLine(out, "<CommandText>SpecialPrice</CommandText>");
    // The suffix keeps the two command IDs apart: a task ID of 14 digits gives a second command ID
    // of 16 digits.
    MtLine(out, "<CommandID>" + taskId + "01</CommandID>");
    if (specialPrices) {
        MtLine(out, "<Control>Update</Control>");
        MtLine(out, "<ClearData>true</ClearData>");
        MtLine(out, "<DataFile>SpecialPrice.xml</DataFile>");
    } else {
        // An older SpecialPrice.xml may still lie there: the task deletes instead of reading it.
        MtLine(out, "<Control>DeleteAll</Control>");
        MtLine(out, "<ClearData>true</ClearData>");
        MtLine(out, "<DataFile></DataFile>");
    }
    MtLine(out, "</Command>");
    MtLine(out, "</Commands>");
    return out;
}

// Holds the state of one download between Generate and Transfer; each Generate sets it anew.
class MtScaleKeyFamily final : public IPluFamily
{
public:
    explicit MtScaleKeyFamily(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    bool SpecialPricesInRecords() const override { return false; }
    // An empty answer lets the download go on. Otherwise it ends here, before Generate has touched
    // the task files.
    std::string Prepare(TPluJob &job) override
    {
        return PluLoadLibrary(
            job.Env, &VendorLibraryRegistry::LoadMtScaleApiDll, kMtScaleApiAbsentText);
    }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        TPluDownloadEnv &env = job.Env;
        const std::filesystem::path folder = env.Paths.File(kMtScaleFolder);
        // An existing folder is no error. If the folder cannot be made this throws, and none of
        // the files below is written.
        std::filesystem::create_directories(folder);
        // The promotions go whenever the switch is on, whatever the barcode layout.
        const std::unique_ptr<model::TPolicyPromotionArray> promotions =
            params::GetPosSaleParam()->PolicyDownloadToScale
                ? PluBranchPromotions(env, job.Branch)
                : std::make_unique<model::TPolicyPromotionArray>();

        // Every record is written: no record, no item file.
        m_nothing = records.empty();
        // Returns before any file is written or the task ID is renewed, so the files of an earlier
        // download remain. Transfer checks the flag and does not run that old task.
        if (m_nothing) {
            core::LogInfo(kMtScaleNothingText);
            return {};
        }
        const auto file = [&folder](const char *name) { return folder / name; };
        TPosItemPluList written;
        // Must come before the special prices: this call fills `written`, in which the promotions
        // look for their PLU numbers.
        SaveMtScaleData(file("Data1.xml"), records, written);
        std::vector<std::string> names{"MTScaleXML/Data1.xml"};

        int targets = 0;
        // The branch's promotions may come back null, which is treated like having none.
        const std::string special =
            promotions ? MtSpecialPriceText(*promotions, written, PluFamilyNow(env), targets)
                       : std::string();
        // With no special prices an older file is neither overwritten nor removed. The second
        // command then names no data file, which keeps the old prices out of this task.
        if (!special.empty()) {
            SaveTextUtf8Bom(file("SpecialPrice.xml"), special);
            names.push_back("MTScaleXML/SpecialPrice.xml");
            core::LogWarn(core::Format("下发促销特价商品数[%d]", targets));
        }

        // Made once and kept, since Task.xml, both commands and the library call in Transfer must
        // carry the same ID. The time to the second gives 14 digits.
        m_taskId = core::FormatDateTime("yyyymmddhhnnss", PluFamilyNow(env));
        const std::filesystem::path absolute = std::filesystem::absolute(folder);
        SaveTextUtf8Bom(file("DeviceList.xml"), MtDeviceListText(job.Scales));
        // Transfer passes the library the same absolute TaskResult.xml path, so the path in the
        // task and the one in the call have to stay equal.
        SaveTextUtf8Bom(file("Task.xml"),
                        MtTaskText(m_taskId, (absolute / "TaskResult.xml").string()));
        // `!special.empty()` is the very condition under which SpecialPrice.xml was saved above,
        // which keeps the command and the folder in step.
        SaveTextUtf8Bom(file("Command1.xml"), MtCommandText(m_taskId, !special.empty()));
        names.insert(
            names.end(),
            {"MTScaleXML/DeviceList.xml", "MTScaleXML/Task.xml", "MTScaleXML/Command1.xml"});
        return names;
    }
    // Runs the task once and applies its single answer to all outcomes: either every scale becomes
    // sent or the refusal goes to every scale. There is no result per scale to read here.
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        if (m_nothing)
            return {{}, kMtScaleNothingText, {}};
        TPluDownloadEnv &env = job.Env;
        // Without the registry there is no library to call; the answer carries the text and the
        // outcomes stay as they were.
        if (!env.Libraries)
            return {{}, kMtScaleApiAbsentText, {}};
        const std::filesystem::path folder =
            std::filesystem::absolute(env.Paths.File(kMtScaleFolder));
        PluFamilyProgress progress(env, "开始下发条码秤");
        progress.Set(10, "开始下发条码秤");
        PluFamilyWait(env);
        // The library reads the task and the files it names and sends to every listed scale.
        const VendorResult result = env.Libraries->MtScaleApi().ExecuteTaskInFile(
            m_taskId, folder / "Task.xml", folder / "TaskResult.xml");
        core::LogInfo(core::Format("ExecuteTaskInFile - %d", result.value_or(0)));
        progress.Set(100, "下发条码秤完成");
        PluFamilyWait(env, std::chrono::milliseconds(1000));
        // No value means the call gave no answer: the text of the absent library is returned and
        // no outcome is changed.
        if (!result) {
            progress.Close();
            return {{}, kMtScaleApiAbsentText, {}};
        }
        // Only 1 counts as success. Any other code, 0 included, is shown to the operator and put
        // into the reason of each scale not yet sent.
        if (*result != 1) {
            PluRefusedForAll(
                env, progress, outcomes, core::Format("ExecuteTaskInFile - %d", *result));
            return {};
        }
        progress.Close();
        core::LogInfo("MTScaleKey完成传输到条码秤");
        for (PluScaleOutcome &o : outcomes)
            o.State = PluScaleState::Sent;
        return {};
    }
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    // A reference, not a copy: the family description must outlive this object.
    const PluFamilyInfo &m_info;
    bool m_nothing = false;
    std::string m_taskId;
};

} // namespace

// Keeps duplicates: the same item and grade written twice makes two entries, and both become
// targets of a promotion for all items or for a category.
void TPosItemPluList::AddPosItemPlu(int itemNum, std::int64_t gradeNum, std::string plu)
{
    m_entries.push_back({itemNum, gradeNum, std::move(plu)});
}

// Searches from the front and compares both numbers, so grade 0 matches only an entry written
// without a grade. The pointer leads into the vector and may dangle after the next AddPosItemPlu.
const TPosItemPlu *TPosItemPluList::FindPosItemPlu(int itemNum, std::int64_t gradeNum) const
{
    for (const TPosItemPlu &e : m_entries)
        if (e.ItemNum == itemNum && e.ItemGradeNum == gradeNum)
            return &e;
    return nullptr;
}

std::string MtXmlText(std::string_view text, bool attribute)
{
    std::string out;
    AppendMtXmlText(out, text, attribute);
    return out;
}

// Copies the stretch up to the next special character in one piece, then its replacement, and goes
// on behind it. "a<b&" gives "a", "&lt;", "b", "&amp;". The text is read once and the output never
// again, so the ampersand of a replacement is not escaped a second time.
void AppendMtXmlText(std::string &out, std::string_view text, bool attribute)
{
    const char *const escaped = attribute ? "&<>\"" : "&<>";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = text.find_first_of(escaped, at);
        const std::size_t plain = next == std::string_view::npos ? text.size() : next;
        out.append(text.data() + at, plain - at);
        // No special character is left. When the text ends in one, the loop condition stops
        // instead, as `at` then equals the size.
        if (plain == text.size())
            break;
        switch (text[plain]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // Only the quotation mark can arrive here, being the one other character searched for; a
        // character added to `escaped` needs its own case.
        default:
            out += "&quot;";
        }
        at = plain + 1;
    }
}

// Appends piece by piece to the caller's text instead of building strings for each item, which
// matters with very many records. PLU number, code, name and label come from data and are escaped;
// the rest is fixed text or a formatted number.
void WriteMtScaleItem(std::string &out,
                      const std::string &plu,
                      const std::string &code,
                      const std::string &name,
                      const std::string &label,
                      bool weighed,
                      double price)
{
    out.append("<Item>\r\n<PLU>");
    AppendMtXmlText(out, plu);
    out.append("</PLU>\r\n<AlternativeItemIDs>\r\n<AlternativeItemID>");
    AppendMtXmlText(out, code);
    out.append("</AlternativeItemID>\r\n</AlternativeItemIDs>\r\n<Descriptions>\r\n");
    out.append("<Description ID=\"0\" Language=\"zho\" Type=\"ItemName\" Index=\"0\">");
    AppendMtXmlText(out, name);
    out.append("</Description>\r\n");
    out.append("<Description ID=\"1\" Language=\"zho\" Type=\"ExtraText\" />\r\n");
    out.append("</Descriptions>\r\n<ItemPrices>\r\n<ItemPrice Index=\"0\" UnitOfMeasureCode=\"");
    // The unit tells the scale how the price counts: per kilogram for weighed goods, per piece
    // otherwise.
    out.append(weighed ? "KGM" : "PCS");
    out.append("\" UnitDes=\"\" PriceOverrideFlag=\"false\" DiscountFlag=\"false\" Quantity=\"0\" "
               "Currency=\"CNY\">");
    out.append(core::FixedText(price, 2, false)).append("</ItemPrice>\r\n</ItemPrices>\r\n");
    out.append("<LabelFormats>\r\n<LabelFormatID Index=\"0\">");
    // A record without a label number gets label format 1.
    if (label.empty())
        out += '1';
    else
        AppendMtXmlText(out, label);
    out.append("</LabelFormatID>\r\n</LabelFormats>\r\n</Item>\r\n");
}

void SaveMtScaleData(const std::filesystem::path &file,
                     const std::vector<PluRecord> &records,
                     TPosItemPluList &written)
{
    // Handed to the file a block at a time, each ending after an item.
    constexpr std::size_t kBlockBytes = 1 << 20;
    // The new content takes the place of the old file only at Commit. Leaving this function early,
    // by an exception for example, never reaches it.
    core::TAtomicFileWriter out(file);
    std::string block;
    // The size is tested after an item is appended, so a block runs over the limit by part of an
    // item; the extra 4096 bytes usually spare a reallocation.
    block.reserve(kBlockBytes + 4096);
    // The byte-order mark is put in by hand and once only, because this text bypasses
    // SaveTextUtf8Bom, which the other files go through.
    block.append("\xEF\xBB\xBF").append(kMtXmlHead);
    MtLine(block, "<Data>");
    for (const PluRecord &r : records) {
        // Listed with the same PLU number that goes into the file, so the special prices later
        // refer to exactly what the scale receives.
        written.AddPosItemPlu(r.ItemNum, r.GradeNum, r.PluNumber);
        WriteMtScaleItem(block, r.PluNumber, r.Code, r.Name, r.Label, r.Weighed, r.Price);
        if (block.size() >= kBlockBytes) {
            out.Write(block);
            block.clear();
        }
    }
    // The last block holds at least this closing line, so the final Write is needed even when the
    // loop has just emptied the block.
    MtLine(block, "</Data>");
    out.Write(block);
    out.Commit();
}

// Rules promotions out by category and by the card-only mark first, then by date and weekday. The
// categories are compared as exact texts, so any other category passes on to the date test.
bool MtPromotionRunsToday(const model::TPolicyPromotion &p, core::TDateTime now)
{
    const std::string &category = p.PolicyPromotionCategory;
    if (category == "批发促销特价" || category == "配送超量特价" || category == "采购促销特价")
        return false;
    if (p.PolicyPromotionCardOnly)
        return false;
    // Valid today and active on today's weekday, whatever the hour: the scale keeps the time
    // window itself.
    const params::ISessionState &session = params::Session();
    const calc::TPolicyNow today = calc::TPolicyNow::At(
        now,
        session.TenantLists().Contains(config::tenantlist::PeriodWindowAlt, session.BookCode()));
    // Only this local copy of the terms is widened to the whole day. A promotion from 20:00 to
    // 22:00 thus passes in a download at 09:00, and its own times still reach the file.
    calc::TPolicyTerms terms = calc::TermsOf(p);
    terms.TimeFrom = core::TDateTime();
    terms.TimeTo = core::EncodeTime(23, 59, 59, 999);
    return calc::IsPolicyRunningAnyDay(terms, today);
}

// Takes one of two ways. A promotion for all items or for categories walks the records written and
// ignores its detail lines; any other walks its detail lines and looks each one up among the
// records.
std::vector<TMtSpecialTarget> MtPromotionTargets(const model::TPolicyPromotion &p,
                                                 const TPosItemPluList &written)
{
    std::vector<TMtSpecialTarget> targets;
    const double discount = p.PolicyPromotionDiscount;
    if (p.PolicyPromotionAll || !p.PolicyPromotionItemCategory.empty()) {
        const bool all = p.PolicyPromotionAll;
        for (const TPosItemPlu &e : written.Entries()) {
            // Excluded items drop out first, even when the promotion covers all items.
            if (calc::IsItemInPolicyItems(
                    p.PeekExceptItemNums(), p.PosItemPolicyTemplateNos, e.ItemNum, e.ItemGradeNum))
                continue;
            const params::TPosItemPtr item = params::FindPosItemByNum(e.ItemNum);
            if (!item || !params::IsItemDiscountAllowed(*item, e.ItemGradeNum))
                continue;
            if (!all
                && !calc::CommaListContains(p.PolicyPromotionItemCategory, item->ItemCategoryCode))
                continue;
            // The discount is a factor on the level 1 price of the grade: 10.00 with 0.8 gives
            // 8.00.
            targets.push_back(
                {e.Plu, params::GetItemLevelPrice(*item, 1, e.ItemGradeNum) * discount});
        }
        return targets;
    }
    // The detail array may be null, in which case no target results.
    const model::TPolicyPromotionDetailArray *details = p.PeekPolicyPromotionDetailArray();
    for (int i = 0; details && i < details->Count(); ++i) {
        const model::TPolicyPromotionDetail *d = details->GetItems(i);
        if (!d)
            continue;
        // An item that was not written has no PLU number in this download, so its line is passed
        // over.
        const TPosItemPlu *e = written.FindPosItemPlu(d->ItemNum, d->ItemGradeNum);
        if (!e)
            continue;
        // Only a factor strictly between 0 and 1 is a discount. With 0 or 1 the line's own special
        // price applies; with 0.85 a level 1 price of 20.00 gives 17.00.
        if (discount <= 0 || discount >= 1) {
            targets.push_back({e->Plu, d->PolicyPromotionDetailSpecialPrice});
            continue;
        }
        const params::TPosItemPtr item = params::FindPosItemByNum(d->ItemNum);
        // If the item cannot be found there is no price to discount, and the special price of the
        // line takes its place.
        targets.push_back({e->Plu,
                           item ? params::GetItemLevelPrice(*item, 1, d->ItemGradeNum) * discount
                                : d->PolicyPromotionDetailSpecialPrice});
    }
    return targets;
}

std::unique_ptr<IPluFamily> MakeMtScaleKeyFamily(const PluFamilyInfo &info)
{
    return std::make_unique<MtScaleKeyFamily>(info);
}

} // namespace devices::label_scales
