/*
 * Drives the settings screen without drawing it: all state the user sees lives in m_controls, and
 * the rules here read and write it by control name. The constructor registers the controls and
 * sets their designed state, Create() fills the lists and then calls Refresh(), which reads the
 * till's settings and the layout into the controls. Show() and ShowConfig() come after that and
 * adjust what is visible. User actions enter through the User... methods, which store the change
 * first and then run the rule that depends on it. Work that can fail runs through
 * RunShowingErrors(), so its message reaches the prompt.
 */
#include "settings/TouchSetupModel.h"

#include "config/Config.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/categories/TopCategories.h"
#include "params/items/TillItems.h"
#include "params/layout/ActionSequences.h"
#include "params/layout/TouchLayout.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"
#include "platform/printing/ISpooler.h"
#include "settings/TouchSetupLayout.h"
#include "settings/paybox/PayBoxSetup.h"
#include "settings/quicksetup/QuickSetup.h"

#include <exception>
#include <map>

namespace settings {

namespace {

//! "设置显示商品类别": the tenant's stored choice ticked; on OK the ticked ones are stored for the
//! whole tenant (an empty choice gives the sale screen its ordinary category tiles back).
void ChooseShownCategories()
{
    // The selection works on clones, so ticking and unticking leaves the categories from
    // GetPosMachineCategories() as they are. They are replaced through SavePosMachineCategories(),
    // and that is skipped when the selection returns false.
    model::TPosItemCategoryArray chosen;
    for (const auto &category : params::GetPosMachineCategories())
        chosen.Add(model::CloneOf(*category));
    if (params::SelectTopItemCategories(chosen, 0))
        params::SavePosMachineCategories(chosen);
}

// Both ends are included: Numbered("COM", 1, 8) gives "COM1" to "COM8", eight names. A start above
// the end gives an empty list.
std::vector<std::string> Numbered(const std::string &prefix, int from, int to)
{
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// Keeps the order of the parts and does not remove duplicates, so the caller's order is what the
// user sees, and an installed printer named like a fixed entry is listed twice.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

//! The three actions that open the report-format manager.
const char *const kReportFormatActions[] = {"actDesignReport", "actDesignDetailReport", "actDesignAdjustReport"};

//! The repair area's buttons, one shown at a time with the text box.
const char *const kRepairButtons[] = {"btnSql", "btnOrder", "btnChangeOrder"};

// Compares text, not addresses, because one side is a std::string. UserClick() uses it to send all
// three actions to the same callback.
bool IsReportFormatAction(const std::string &name)
{
    for (const char *action : kReportFormatActions)
        if (name == action)
            return true;
    return false;
}

} // namespace

// The entries of the scale type box. ScaleTypeChanged() compares the chosen text with literals
// such as "BIZERBA" and "IND-231", and the stored setting is selected by the same text, so a
// changed spelling would drop that type into the general rule and miss settings saved under the
// old one.
const std::vector<std::string> &ScaleTypes()
{
    static const std::vector<std::string> types = {
        "DS1X",      "VIVA",       "PS1X",      "OS2X",        "OS2X_V2",   "iSmart",
        "Star_iSmart", "TScale",   "BIZERBA",   "TCS",         "WINTEC_SCALC", "WINTEC_SCALC_V2",
        "DIGI_SM",   "DIGI_RM5800", "ACS_15AB", "IND-231",     "RONGTA",    "HAOSHUN",
        "ZQ_J7",     "BARSIT-15A", "DS-781",    "HPRT_C_S1",   "ACS_PC",    "SMART-A180",
        "ETSA-15",   "GL-A622",    "ACS-A280",  "LONGFLY",     "LONGFLY_NEW", "ACS_G310",
        "ACS_G315",  "NAIKESI"};
    return types;
}

// Offered by both scale boxes, "cbbPlu" and "cbbPlu2". One further name, "顶尖LS6系列", is not listed
// here; loading adds it to the first box when the settings hold it.
const std::vector<std::string> &LabelScales()
{
    static const std::vector<std::string> scales = {
        "托利多",   "顶尖",   "太航",      "SM-110",     "SM-120",     "SM-110N",
        "大华TM-A", "容大RLS1000A", "碧彩SCII800", "耐克斯MDS", "石田BC8000", "石田BC8000L",
        "MTScaleKey", "友声TM-30A", "壹佳一C-L-115FE", "迪宝i585"};
    return scales;
}

// Suggestions rather than a closed set: the box is an editable list and is loaded with SetText(),
// so a command typed by hand can be shown again.
const std::vector<std::string> &DrawerCommands()
{
    static const std::vector<std::string> commands = {
        "",      "126,0,232,150,127", "27,112,48,16,60", "27,112,0,16,60", "FTCD1",        "FTCD11",
        "PARCash", "PARCash2",        "Open538DK1",      "Open538DK2",     "StandardCashS"};
    return commands;
}

// The order matters: the controls must exist before the layout pages and the recognition part
// receive them. m_env.Session is used without a check and must be set. No settings are read here,
// so Create() has to follow before the screen is of use.
TTouchSetupModel::TTouchSetupModel(TTouchSetupEnvironment environment)
    : m_env(std::move(environment))
{
    BuildControls();
    layout::TLayoutEnvironment pages;
    pages.Prompt = m_env.Prompt;
    // Decided once, for the book code the session has now. A later change of the book would not
    // reach the layout pages.
    pages.CardPayDiscount = m_env.Session->TenantLists().Contains(
        config::tenantlist::CardPayDiscount, m_env.Session->BookCode());
    // The layout sources are passed as functions, so each is read when the layout pages ask for it
    // and not while the model is being built.
    pages.MainActionSequence = [] { return params::GetMainActionSequence(); };
    pages.HeadOfficeLayout = [] { return params::GetCenterTouchFormStyle(); };
    pages.DefaultLayout = [] { return params::NewDefaultTouchFormStyle(); };
    pages.DefaultInputList = [] { return params::GetDefaultInputActionSequences(); };
    pages.DefaultCardList = [] { return params::GetDefaultCardActionSequences(); };
    m_layout = std::make_unique<layout::TLayoutPages>(m_controls, std::move(pages));
    // Receives the model while its constructor is still running, so at this point it can count on
    // m_env, m_controls and m_layout but not on loaded settings or a filled list.
    m_recognition = std::make_unique<recognition::TRecognitionSettings>(*this);
    // A button whose window is not supplied in the environment is hidden, since a click on it
    // would have nothing to run. "btnConfigPlu" and "btn3" share one callback and so appear or
    // vanish together.
    m_controls.SetVisible("btnDesignPriceTag", static_cast<bool>(m_env.ShowPriceTagDesigner));
    m_controls.SetVisible("btnConfigPlu", static_cast<bool>(m_env.ShowPluConfig));
    m_controls.SetVisible("btn3", static_cast<bool>(m_env.ShowPluConfig));
    m_controls.SetVisible("btnServiceDesk", static_cast<bool>(m_env.ShowServiceDesk));
    // The three report-format actions follow one callback. "actDesignAdjustReport", registered as
    // hidden, is therefore marked visible here when the callback is present.
    for (const char *action : kReportFormatActions)
        m_controls.SetVisible(action, static_cast<bool>(m_env.ShowReportFormats));
}

// Defined here and not in the header because destroying the objects held by std::unique_ptr needs
// their complete types.
TTouchSetupModel::~TTouchSetupModel() = default;

const std::vector<TSetupPage> &TTouchSetupModel::Pages()
{
    return SetupPages();
}

// Without a device the path is empty, so ProgramDir() / "Config.xml" becomes plain "Config.xml",
// looked up in the current directory.
std::filesystem::path TTouchSetupModel::ProgramDir() const
{
    return m_env.Device ? m_env.Device->ProgramDir : std::filesystem::path();
}

// Null until Refresh() has run for the first time, and set from then on. Holders share ownership,
// so a later Refresh() does not pull the configuration away from them.
std::shared_ptr<const config::TConfig> TTouchSetupModel::RunningConfig() const
{
    return m_running;
}

// The grade lives in the till's runtime state and not in this model. It is whatever SetAiLevel()
// stored last, for whichever of the two libraries was graded last.
int TTouchSetupModel::AiDllLevel() const
{
    return params::TillRuntime().AiDllLevel();
}

// Hidden does not mean unused: "chkEnableInvoice", for one, stays out of sight but still receives
// its stored value when settings are loaded. The other methods bring controls back one at a time,
// so a control added to this list needs a place that shows it when it is wanted.
void TTouchSetupModel::BuildControls()
{
    AddSetupControls(m_controls);
    // The form as it is designed, before anything is loaded.
    for (const char *hidden :
         {"chkEnableInvoice", "grpFinger", "chkUseVoice", "chkShowItemOutCategory", "edtAIServerUrl",
          "chkCardMode", "chkMainJin", "cbbMachine", "lbl30", "cbbBankPort", "lblCalcRate",
          "edtCalcRate", "lblSNCode", "edtSNCode", "grpItemShow", "tabAIType", "tabView",
          "tabOrderButtons", "chkShowPos", "chkSkuItem", "chkAutoRepairDb", "chkUseJinPrice",
          "chkOrderJin", "chkShowJin", "RzMemo", "btnSql", "btnOrder", "btnChangeOrder",
          "btnCutImage", "btnImportAi", "btnExportAi", "btnInitAiData", "btnDownloadAllAi",
          "btnDownloadNewAi", "btnUploadAi"})
        m_controls.SetVisible(hidden, false);
    // A start value that holds until the stored port number is loaded, and stays if reading the
    // settings fails.
    m_controls.SetText("edtPortNum", "2");
    for (const char *voice : {"gbOmsVoice", "gbSelfOrder", "gbReturn", "gbTrain", "chkShowPos"})
        m_controls.SetEnabled(voice, false);
}

// Must run before settings are loaded, because loading selects entries by their text. It is called
// from Create() and not from Refresh(), so the printer names are those present when the screen was
// created.
void TTouchSetupModel::FillLists()
{
    // Stays empty without a spooler, and the boxes then offer just their fixed entries.
    std::vector<std::string> printers;
    if (m_env.Spooler)
        printers = m_env.Spooler->Destinations();
    const std::vector<std::string> receiptBrands = {
        "iSmart",     "Star_iSmart", "BIZERBA", "BIZERBA_2PRINT", "WINTEC_SCALC", "WINTEC_SCALC_V2",
        "DIGI_RM5800", "DIGI_RM5900", "ZQ_J7",  "YOU_AN",         "ACS-A280"};
    // Installed printers come first. With two of them the box has 22 entries: 2 printers, 11
    // brands, COM1 to COM8 and LPT1. The COM names also matter to ReceiptPrinterChanged(), which
    // enables the serial settings for them.
    m_controls.SetEntries("cbbWindowsPrinter",
                          Join({printers, receiptBrands, Numbered("COM", 1, 8), {"LPT1"}}));
    // The empty entry at the end is how the user picks no label printer.
    m_controls.SetEntries("cbbLabelPrint",
                          Join({printers,
                                {"iSmart", "Star_iSmart", "BIZERBA", "BIZERBA_2PRINT", "WINTEC_SCALC",
                                 "WINTEC_SCALC_V2", ""}}));
    // The machine's printers (a PDF printer among them where one is installed), and the file
    // target that needs none.
    m_controls.SetEntries("cbbPriceTagPrint", Join({printers, {config::kPriceTagFileTarget, ""}}));
    m_controls.SetEntries("cbbPasswdKey", {"", "YLE900", "FIVERSTAR-902KU"});
    m_controls.SetEntries(
        "cbbCashPort",
        Join({Numbered("LPT", 1, 4), Numbered("COM", 1, 10), {"OPOS2000"}, printers,
              {"iSmart", "Star_iSmart", "TScale", "VANE CREST", "BIZERBA", "BIZERBA_XCA",
               "WINTEC_SCALC", "WINTEC_SCALC_V2", "DIGI_RM5800", "TSCALC_L15", "NAIKESI", "CL5000",
               "ELANDA", "ACS-A280"}}));
    m_controls.SetEntries("cbbCashCommand", DrawerCommands());
    m_controls.SetEntries("cbbSystemType", quicksetup::SystemTypes());
    // "自定义" is not a port but the choice of a second screen; DisplayPortChanged() compares with
    // exactly this text to bring up the position fields.
    m_controls.SetEntries(
        "cbbPolePort",
        Join({{"PRN", "USB"}, Numbered("LPT", 1, 4), Numbered("COM", 1, 10),
              {"OPOS", "OPOS2000", "OPOS600", "OPOS7200", "DIGI_RM5800", "WINTEC_CD100",
               "WINTEC_CD110", "ACS-A280", "自定义"}}));
    m_controls.SetEntries("cbbCalcPort",
                          Join({{"PRN", "USB"}, Numbered("LPT", 1, 4), Numbered("COM", 1, 15)}));
    m_controls.SetEntries("cbbCalcType", ScaleTypes());
    m_controls.SetEntries("cbbBankPort", Numbered("COM", 1, 15));
    m_controls.SetEntries("cbbPlu", LabelScales());
    m_controls.SetEntries("cbbPlu2", LabelScales());
    // "如意支付" makes the serial number field appear, and the first entry is what loading falls back
    // to, so both the spelling and the first place matter.
    m_controls.SetEntries("cbbAlipay", {"收银扫码", "顾客扫码", "如意支付"});
}

// Lists the ways a member deposit can be paid: fixed names in a fixed order, then the tenant's own
// tenders. If "现金" and "签单" are usable and "银联卡" is not, the list starts 现金, 线上结算, 签单, 会员卡储值券,
// 会员第三方券. Three of the names are offered without a check.
void TTouchSetupModel::FillPaymentTypes()
{
    const auto tenders = params::GetPosPaymentTypeParams();
    std::vector<std::string> names;
    const auto usable = [&](const char *name) {
        return params::IsPaymentTypeUsable(*tenders, name, 2);
    };
    if (usable("现金"))
        names.push_back("现金");
    if (usable("银联卡"))
        names.push_back("银联卡");
    names.push_back("线上结算");
    if (usable("签单"))
        names.push_back("签单");
    names.push_back("会员卡储值券");
    names.push_back("会员第三方券");
    for (int i = 0; i < tenders->Count(); ++i) {
        const model::TPosPaymentTypeParam &tender = *(*tenders)[i];
        // Built-in names are passed over because the fixed part above decides about the ones it
        // offers. The other tenders must pass both flags and both the till and branch tests;
        // failing one of the four leaves the tender out.
        if (!params::IsBuiltinPaymentTypeName(tender.PaymentTypeName) && tender.POSPaymentType
            && tender.POSCardPaymentType && params::PaymentTypeSupportsPos(tender)
            && params::PaymentTypeAppliesToBranch(tender))
            names.push_back(tender.PaymentTypeName);
    }
    m_controls.SetEntries("cbbPaymentType", std::move(names));
}

// To be called once after construction. It settles what the session's tenant lists, privileges and
// sale parameters allow, and leaves the loading to Refresh() at the end, since stored values can
// be selected only in lists that are already filled.
void TTouchSetupModel::Create()
{
    params::ISessionState &session = *m_env.Session;
    const std::string &book = session.BookCode();
    const config::TTenantLists &tenants = session.TenantLists();
    FillLists();
    // The disabled state is also a signal: loading checks it and then leaves the box unticked,
    // whatever the settings say.
    if (!params::GetPosSaleParam()->AutoCalcAfterWeightItem) {
        m_controls.SetChecked("chkContinuationWay", false);
        m_controls.SetEnabled("chkContinuationWay", false);
    }
    // Shows the group but just one of its three boxes, "chkGradeDirectShow". The two hidden ones
    // are still loaded with their stored values.
    m_controls.SetVisible("grpItemShow", true);
    m_controls.SetVisible("chkUnShowChildCategory", false);
    m_controls.SetVisible("chkGradeDirectShow", true);
    m_controls.SetVisible("chkUnShowZeroPrice", false);
    FillPaymentTypes();
    m_controls.SetEntries("cbbDiscount", {"折扣金额", "折扣率"});
    // The third provider depends on the tenant, one of two lists being enough. The texts are
    // compared literally when the settings are loaded and in Show(), so they must stay as they
    // are.
    std::vector<std::string> providers = {"PellowAI", "支付宝AI"};
    if (tenants.Contains(config::tenantlist::AnyCardType, book)
        || tenants.Contains(config::tenantlist::CardPayDiscount, book))
        providers.push_back("第四范式");
    m_controls.SetEntries("cbbAiType", std::move(providers));
    std::vector<std::string> showTypes = {"常规模式", "图片模式", "弹窗模式", "新常规模式"};
    // Without the privilege the mode is missing from the list, even though loading can translate a
    // stored "AI上新模式" to this name.
    if (session.HasPrivilege("AI上新", "查询"))
        showTypes.push_back("上新模式");
    m_controls.SetEntries("cbbAIShowType", std::move(showTypes));
    // Has to follow FillLists() in spirit but touches an entry list that comes from the layout
    // table, so it adds to the fixed choices instead of replacing them.
    if (tenants.Contains(config::tenantlist::MobileCoupon, book))
        m_controls.AddEntry("cbbCouponType", "中国移动券");
    // The result can be ignored, because a failed Refresh() has already told the user and disabled
    // the save button.
    Refresh();
}

// Reads everything again and can be called repeatedly. It returns false when the till's settings
// cannot be read; the controls then keep their earlier values and the layout pages are not
// reloaded.
bool TTouchSetupModel::Refresh()
{
    // Dropped first, so that a failed read below leaves no copy at all instead of the one from the
    // previous load.
    m_copy.reset();
    // Prefers the configuration the program is running with. If there is no callback, or it
    // returns null, Config.xml is read from the program directory, so m_running is set for
    // everything that follows.
    m_running = m_env.RunningConfig ? m_env.RunningConfig() : nullptr;
    if (!m_running)
        m_running = std::make_shared<const config::TConfig>(ProgramDir() / "Config.xml");
    try {
        m_copy = std::make_unique<config::TRetailPosConfig>(m_env.Device);
    } catch (const std::exception &e) {
        // Without a settings copy the screen offers only Cancel.
        m_controls.SetEnabled("btnSave", false);
        m_env.Prompt->message(e.what());
        return false;
    }
    // Needed when an earlier Refresh() failed and disabled the button.
    m_controls.SetEnabled("btnSave", true);
    LoadSettingsIntoControls();
    // The working layout: this till's layout as the sale screen has it, copied, so that an
    // edit the save makes reaches the shared one only through the store and the cache.
    try {
        m_working = model::CloneOf(*params::GetTouchFormStyle());
    } catch (const std::exception &e) {
        // A layout that cannot be read does not stop the screen: the message is shown and a new
        // default layout takes its place.
        m_env.Prompt->message(e.what());
        m_working = params::NewDefaultTouchFormStyle();
    }
    LoadLayoutPages();
    m_cameraPicture.clear();
    const std::string &book = m_env.Session->BookCode();
    const config::TTenantLists &tenants = m_env.Session->TenantLists();
    // Overrules the stored value that was just loaded: the box is ticked and locked. It applies to
    // listed tenants, and to others when the provider is PellowAI with a library of grade 2 or
    // more. At grade 1 an unlisted tenant keeps its stored choice. The grade comes from the
    // loading step, so this must stay after it.
    if (tenants.Contains(config::tenantlist::AiSkuDisplayTenants, book)
        || (AiDllLevel() >= 2 && m_controls.Value("cbbAiType") == "PellowAI")) {
        m_controls.SetChecked("chkSkuItem", true);
        m_controls.SetEnabled("chkSkuItem", false);
        if (tenants.Contains(config::tenantlist::AiDataInitTenants, book))
            m_controls.SetVisible("btnInitAiData", true);
    }
    return true;
}

std::string TTouchSetupModel::FileVersion(const std::string &library) const
{
    return m_env.FileVersion ? m_env.FileVersion(ProgramDir() / library) : "0.0.0.0";
}

void TTouchSetupModel::SetAiLevel(int level)
{
    params::TillRuntime().SetAiDllLevel(level);
}

// Grades one library by its version and stores the result in the till's runtime state. The two
// libraries have separate grading functions but share that one stored level, so the last call
// wins. The snack library is graded without a log line.
int TTouchSetupModel::GradeLibrary(const std::string &library, bool snack)
{
    const std::string version = FileVersion(library);
    const int level = snack ? GradeSnackDetectLevel(version) : GradeWmAceKGLevel(version);
    SetAiLevel(level);
    if (!snack)
        m_env.Session->Log().LogInfo(AiGradeLogLine(version, level));
    return level;
}

// Copies the stored settings into the controls. Values set here do not pass through UserSelect()
// or UserSetChecked(), so each rule that depends on a value must be called by hand after it. The
// place of such a call matters: some rules overwrite fields, and the stored value has to come
// either before or after accordingly.
void TTouchSetupModel::LoadSettingsIntoControls()
{
    if (!m_copy)
        return;
    const config::TRetailPosConfig &pos = *m_copy;
    // Relies on Refresh() having set m_running before calling this.
    const config::TConfig &cfg = *m_running;
    TSetupControls &c = m_controls;

    // 1. Receipt, label and price-tag printers.
    c.Select("cbbWindowsPrinter", pos.Printer.WinName);
    c.Select("cbbLabelPrint", pos.Printer.LabelWinName);
    c.Select("cbbPriceTagPrint", pos.Printer.PriceTagWinName);
    c.SetChecked("chkEnableInvoice", pos.Printer.EnableInvoice);
    c.SetChecked("chkCenterPrice", pos.Printer.PriceTagCenter);
    c.SetChecked("chkPrinterAuto", pos.Printer.Auto);
    c.SetNumber("edtBaudRate", pos.Printer.BaudRate);
    c.SetNumber("edtCacheTime", pos.Printer.CacheTime);
    // Enables or locks the baud rate and pause fields for the printer just selected; it does not
    // change their numbers.
    ReceiptPrinterChanged();

    // 2. Card reader.
    c.SetText("cmbReaderName", pos.Reader.Name);
    // ReaderPortTypeChanged() is not run for this value, because it would replace the stored port
    // number with "100" or "1".
    c.SetText("cmbPortType", pos.Reader.PortType);
    c.SetText("edtPortNum", std::to_string(pos.Reader.PortNum));
    c.SetChecked("chkCardDeliver", pos.Reader.CardDeliver);
    // A card type other than these three texts leaves the radio buttons as they are.
    if (pos.Reader.CardType == "Mifare1")
        c.SetChecked("rbContactLess", true);
    else if (pos.Reader.CardType == "4442")
        c.SetChecked("rbContact", true);
    else if (pos.Reader.CardType == "0000")
        c.SetChecked("rbNotCard", true);
    c.Select("cbbPasswdKey", pos.Reader.PasswdKeyType);

    // 3. Customer display and second screen.
    const config::TPoleDisplay &pole = pos.PoleDisplay;
    c.SetText("edtScrolling", pole.ScrollingIdleMessage);
    c.SetIndex("grpMessageFixed", pole.MessageFixed ? 1 : 0);
    c.SetText("edtDeviceName", pole.DeviceName);
    c.SetChecked("chkPoleEnable", pole.Enabled);
    c.Select("cbbPolePort", pole.Port);
    c.SetIndex("grpShowType", pole.ShowType);
    c.SetNumber("edtLeft", pole.SecondScreenLeft);
    c.SetNumber("edtTop", pole.SecondScreenTop);
    c.SetNumber("edtHeight", pole.SecondScreenHeight);
    c.SetNumber("edtWidth", pole.SecondScreenWidth);
    c.SetNumber("edtImageTime", pole.ImageTime);
    // A stored -1 is shown as 5 pictures; other counts are shown unchanged.
    c.SetNumber("edtShowAmount", pole.ImageCount == -1 ? 5 : pole.ImageCount);
    c.SetIndex("grpDisplay", pole.SecondScreenFixed ? 1 : 0);
    DisplayModeClicked();
    c.Select("cbbPortBrand", pole.Brand);
    // Comes after the device name was loaded. The rule suggests a name when the field is blank, so
    // a stored name is kept and an empty one is filled in to match the port.
    DisplayPortChanged();

    // 4. Cash drawer.
    c.SetText("cbbCashCommand", pos.CashDrawer.TriggerCommand);
    c.Select("cbbCashPort", pos.CashDrawer.Port);
    c.SetChecked("chkCashEnable", pos.CashDrawer.Enabled);

    // 5. Front-end options.
    const config::TPOSOption &opt = pos.PosOption;
    c.SetChecked("chkEnableScreenSaver", opt.EnableScreenSaver);
    c.SetChecked("chkUnShowChildCategory", opt.UnShowSubCategory);
    c.SetChecked("chkGradeDirectShow", opt.GradeDirectShow);
    c.SetChecked("chkUnShowZeroPrice", opt.UnShowZeroPrice);
    c.SetChecked("chkEnableShortcut", opt.EnableShortcut);
    c.SetChecked("chkShowAfterPayment", opt.EnableShowAfterPayment);
    c.SetChecked("chkShowItemOutCategory", opt.ShowItemOutCategory);
    c.SetChecked("chkTtsSpeak", opt.VoiceSpeak);
    c.SetChecked("chkTouch", opt.TouchSpeak);
    // Cleared first and filled again just when speech output is on. With speech off, a stored
    // announcement with amount 20 is shown as unticked with amount 0, in line with what
    // UserSetChecked() does when the user turns speech off.
    c.SetChecked("chkSettleVoice", false);
    c.SetNumber("edtDiscount", 0);
    ApplySettleVoiceEnables();
    if (c.Checked("chkTtsSpeak")) {
        c.SetChecked("chkSettleVoice", opt.DiscountVoice);
        c.SetNumber("edtDiscount", opt.DiscountMoney);
    }
    c.SetText("edtVRNShopNo", opt.VRNShopNo);
    c.SetText("edtVRNPosNo", opt.VRNPosNo);
    c.SetNumber("edtIdleMinute", opt.IdleMinute);
    // The setting is stored as text. Anything other than the first two names, an empty text
    // included, selects the third choice.
    c.SetIndex("grpCheckOrder", opt.CheckOrderType == "逐个商品盘点"   ? 0
                                : opt.CheckOrderType == "批量商品盘点" ? 1
                                                                       : 2);

    // 6. Voice reminders and the defaults of the member screens.
    c.SetChecked("chkEnableVoice", opt.VoiceEnable > 0);
    c.SetChecked("chkBass", opt.VoiceSoundType > 0);
    ApplyVoiceEnables();
    // Maps a stored count to one of the four choices: 0, 1 and 2 stay, while 3, 9 or -1 become 3,
    // the unlimited choice. This keeps the index inside the list for odd values.
    const auto countIndex = [](int count) { return count >= 0 && count <= 2 ? count : 3; };
    c.SetIndex("gbOmsVoice", countIndex(opt.VoiceCount));
    c.SetIndex("gbSelfOrder", countIndex(opt.SelfCount));
    c.SetIndex("gbReturn", countIndex(opt.ReturnCount));
    c.SetIndex("gbTrain", countIndex(opt.TrainCount));
    // 0 and 1 are used as the index directly; every other stored value selects "不启用" at index 2.
    c.SetIndex("gbBarRound",
               opt.BarEnableWeighRound == 0 || opt.BarEnableWeighRound == 1 ? opt.BarEnableWeighRound
                                                                              : 2);
    c.Select("cbbPaymentType", opt.DefaultDepositPay);
    c.Select("cbbDiscount", opt.DefaultDiscountType);
    c.Select("cbbCouponType", opt.DefaultCouponType);
    c.SetChecked("chkShowPos", opt.ForceShowPos);
    c.SetChecked("chkEnableOnline", opt.OnlineEnable);
    c.SetChecked("chkOpenAllPay", opt.OnlineOpenEnable);
    // Tenants of this list keep the option in a separate setting, ShowSpuItem, while the others
    // use YmShowSpuItem. Refresh() may still overrule the result.
    const bool anyCardType = m_env.Session->TenantLists().Contains(
        config::tenantlist::AnyCardType, m_env.Session->BookCode());
    c.SetChecked("chkSkuItem", anyCardType ? opt.ShowSpuItem : opt.YmShowSpuItem);
    // The jin display of the main screen, until the layout page rules it with its jin options.
    c.SetChecked("chkMainJin", opt.ShowJinUnit > 0);

    // 7. Electronic scale.
    const config::TSCalc &scale = pos.SCalc;
    c.Select("cbbCalcType", scale.CalcType);
    // Must run before the stored port, ticks and interval are set. For "BIZERBA" it sets the
    // interval to 100 and clears the port; with a stored interval of 250 and port COM3 the lines
    // below then put 250 and COM3 back. Run afterwards, it would wipe them.
    ScaleTypeChanged();
    c.Select("cbbCalcPort", scale.Port);
    c.SetChecked("chkEnableCalc", scale.Enabled);
    c.SetChecked("chkDirectShow", scale.DirectShow);
    c.SetChecked("chkDownPrice", scale.DownPrice);
    c.SetNumber("edtInterval", scale.Interval);
    // Without continuous weighing in the sale parameters the box stays off.
    if (c.Enabled("chkContinuationWay"))
        c.SetChecked("chkContinuationWay", scale.ContinuationWay);
    c.SetNumber("edtCalcRate", scale.BaudRate);

    // 8. Deposit presets; 9. fingerprint device.
    c.SetNumber("edtDeposit1", pos.DepostParam.DepositValue1);
    c.SetNumber("edtDeposit2", pos.DepostParam.DepositValue2);
    c.SetNumber("edtDeposit3", pos.DepostParam.DepositValue3);
    c.SetNumber("edtDeposit4", pos.DepostParam.DepositValue4);
    // Comes from the running configuration, not from the till's own settings copy like the values
    // above.
    c.SetChecked("chkEnableFinger", cfg.Finger.Enable);

    // 10. Bank terminal.
    const config::TMisAllinPay &bank = pos.MisAllinPay;
    c.SetChecked("chkEnableAllinpay", bank.Enabled);
    c.Select("cbbPosType", bank.PayType);
    // AMachine has two uses: a device model for "银联商务" and a serial port for "触联天下". The provider
    // decides which box is shown and receives it. Other providers leave the visibility as it was.
    if (c.Value("cbbPosType") == "银联商务") {
        c.SetVisible("cbbMachine", true);
        c.SetVisible("lbl30", false);
        c.SetVisible("cbbBankPort", false);
        c.Select("cbbMachine", bank.AMachine);
    } else if (c.Value("cbbPosType") == "触联天下") {
        c.SetVisible("cbbMachine", false);
        c.SetVisible("lbl30", true);
        c.SetVisible("cbbBankPort", true);
        c.Select("cbbBankPort", bank.AMachine);
    }
    c.Select("cbbMachine", bank.AMachine);
    c.Select("cbbAlipay", bank.AlipayType);
    ApplyAlipayType();
    // The serial number is loaded for this payment way alone; with another one the field is hidden
    // and keeps its text.
    if (bank.AlipayType == "如意支付")
        c.SetText("edtSNCode", bank.AlipaySn);
    // Covers an empty or unknown stored way. The first entry needs no serial number, so the
    // visibility set just above still fits.
    if (c.Index("cbbAlipay") < 0)
        c.SetIndex("cbbAlipay", 0);

    // 11. Till model; 12. the recognition library's grade.
    c.Select("cbbSystemType", scale.SystemType);
    // Graded on each load, whichever provider is set. Step 14 may replace the level, and steps 17
    // and 18 and the end of Refresh() work with what is stored then.
    GradeLibrary(kWmAceKGLibrary, false);

    // 13. Config.xml options.
    const config::TDBServer &db = cfg.DBServer;
    c.SetIndex("grpBack", db.DownLoadRate);
    c.SetNumber("edtSynchMinutes", db.AutoSynchMinutes);
    c.SetChecked("chkShowPosCollect", db.DownLoadPosCollect);
    c.SetIndex("grpItemQuery", db.ItemFilterType);
    c.SetChecked("chkUseVoice", db.EnableVoiceInput);
    c.SetChecked("chkBarQuery", db.EnableBarQuery);
    // Ticked for 0 and 1, unticked from 2 on, so a stored 0 means that the option is on.
    c.SetChecked("chkKitQueryItem", db.EnableKitItemQuery <= 1);
    c.SetText("edtAIServerUrl", db.AIServerUrl);
    c.SetChecked("chkAI", db.EnableAI);
    c.SetValue("cbbAiType", db.AIType);

    // 14. The payment platform's library grades instead for its provider.
    if (db.AIType == "支付宝AI")
        GradeLibrary(kSnackDetectLibrary, true);

    // 15. Recognition picture settings.
    c.SetNumber("edtAIX", db.AIX);
    c.SetNumber("edtAIY", db.AIY);
    c.SetNumber("edtAIWidth", db.AIWidth);
    c.SetNumber("edtAIHeight", db.AIHeight);
    c.SetNumber("edtWeight", db.AIWeight);
    c.SetNumber("edtReatWeigh", db.AIRepeatWeight);
    // Translates older stored mode names to the choices the box offers. Several old names lead to
    // "常规模式". The match is on the exact text, and a name that is not in the table, such as "弹窗模式",
    // is passed on unchanged.
    static const std::map<std::string, std::string> kShowTypes = {
        {"AI类别隐藏", "常规模式"},
        {"AI类型显示最前", "常规模式"},
        {"AI类型显示最后", "常规模式"},
        {"AIl类别(学习模式)", "常规模式"},
        {"AI图片模式", "图片模式"},
        {"AI上新模式", "上新模式"},
    };
    const auto shown = kShowTypes.find(db.AIShowType);
    c.SetValue("cbbAIShowType", shown == kShowTypes.end() ? db.AIShowType : shown->second);
    c.SetChecked("chkAIWeight", db.AIWeightEnable);
    // Stored from 0, shown from 1: camera 0 appears as "1" and camera 4 as "5", the last entry.
    c.SetValue("cbbCamera", std::to_string(db.AICamera + 1));

    // 16. Payment codes.
    c.SetIndex("grpWeixin", db.WeixinType);
    c.SetChecked("chkOnlinePay", db.OnlinePay > 0);
    c.SetValue("cbbWeiPort", db.WeixinPort);
    c.SetIndex("grpAlipayBc", db.AlipayBCType);

    // 17. The V3 package: shown ticked (and fixed) once requested or in use; only a till that
    // never asked for it, with a library of grade 1, may tick it.
    c.SetChecked("chkPellowV3", db.AINewVersion > 0 || AiDllLevel() > 1);
    // With a stored 0 and grade 1 the box is free; with a stored 1, or a library of grade 2, it is
    // ticked and locked.
    c.SetEnabled("chkPellowV3", db.AINewVersion == 0 && AiDllLevel() <= 1);
    if (AiDllLevel() > 1)
        c.SetVisible("btnRepairAi", false);

    // 18. The picture page by provider.
    c.SetVisible("tabAIType", false);
    c.SetCaption("btnDownAi", "下载AI dll");
    const std::string provider = c.Value("cbbAiType");
    if (provider == "支付宝AI") {
        c.SetVisible("tabAIType", true);
        c.SetVisible("btnReconnectCamera", false);
        c.SetVisible("btnRepairAi", false);
    } else if (provider == "第四范式") {
        c.SetVisible("tabAIType", true);
        c.SetCaption("btnDownAi", "检测AI更新");
    } else if (provider == "PellowAI") {
        c.SetVisible("tabAIType", true);
    }

    // 19. Label scales: the till's own choice, else the running configuration's.
    const config::TPluConfig &plu = pos.PluConfig;
    // An empty provider means that the till has made no choice of its own, and the running
    // configuration applies.
    const std::string first = plu.PluProvider.empty() ? cfg.HandyTerminal.PluProvider
                                                      : plu.PluProvider;
    c.Select("cbbPlu", first);
    // This name is not among LabelScales(), so selecting it fails the first time. It is added and
    // selected again, which keeps a till that uses it from showing an empty box. Other unknown
    // names are not added.
    if (c.Index("cbbPlu") < 0 && first == "顶尖LS6系列") {
        c.AddEntry("cbbPlu", first);
        c.Select("cbbPlu", first);
    }
    // Uses the same test as the name, so the scale and its download flag come from the same
    // source.
    c.SetChecked("chkAutoDownload",
                 plu.PluProvider.empty() ? cfg.HandyTerminal.AutoDownload : plu.AutoDownload);
    // The second scale decides for itself: the first can come from the till's settings while this
    // one comes from the running configuration.
    if (!plu.PluProvider2.empty()) {
        c.Select("cbbPlu2", plu.PluProvider2);
        c.SetChecked("chkAutoDownload2", plu.AutoDownload2);
    } else {
        c.Select("cbbPlu2", cfg.HandyTerminal.PluProvider2);
        c.SetChecked("chkAutoDownload2", cfg.HandyTerminal.AutoDownload2);
    }

    // 20. Card mode.
    c.SetChecked("chkCardMode", cfg.ViewStyle.CenterCardMode);
}

// Sets the opening state and expects loaded settings, since it reads the recognition boxes. It
// also calls Repair(), which throws when no prompt is available, and that exception is not caught
// here.
void TTouchSetupModel::Show()
{
    m_focus = "btnCancel";
    m_activePage = "tabHardware";
    m_activeHardwarePage = "tabCard";
    // In this branch the buttons that copy the head office's button lists and the head-office
    // price tag option are hidden.
    if (m_env.Session->BranchNum() == 99) {
        m_controls.SetVisible("btnCopyAction", false);
        m_controls.SetVisible("btnCopyActionDetail", false);
        m_controls.SetVisible("chkCenterPrice", false);
    }
    m_controls.SetVisible("chkShowPos", true);
    m_controls.SetVisible("chkSkuItem", true);
    // Hidden first so that a second Show() after a change of provider does not keep the buttons
    // from before.
    for (const char *button :
         {"btnImportAi", "btnExportAi", "btnDownloadAllAi", "btnDownloadNewAi", "btnUploadAi"})
        m_controls.SetVisible(button, false);
    if (m_controls.Checked("chkAI") && m_controls.Value("cbbAiType") == "PellowAI") {
        m_controls.SetVisible("btnImportAi", true);
        m_controls.SetVisible("btnExportAi", true);
        // Grades the library afresh instead of using the stored level, and stores the result
        // again. Import and export need no particular grade; the download and upload buttons need
        // a level above 1.
        if (GradeLibrary(kWmAceKGLibrary, false) > 1)
            for (const char *button : {"btnDownloadAllAi", "btnDownloadNewAi", "btnUploadAi"})
                m_controls.SetVisible(button, true);
    }
    // The automatic repair needs the database server's repair tools: the box says so while
    // they are missing.
    m_controls.SetVisible("chkAutoRepairDb", !Repair().RepairToolsFound());
}

// Adds the layout pages that start out hidden. It has to run after Show(), which would set the
// active page back to the hardware tab.
void TTouchSetupModel::ShowConfig()
{
    if (m_env.Session->BranchNum() == 99)
        m_controls.SetVisible("chkCardMode", true);
    m_controls.SetVisible("tabOrderButtons", true);
    m_controls.SetVisible("tabView", true);
    m_activePage = "tabView";
    for (const char *jin : {"chkUseJinPrice", "chkOrderJin", "chkShowJin", "chkMainJin"})
        m_controls.SetVisible(jin, true);
}

void TTouchSetupModel::TestRpc()
{
    devicetests::TestRpc(*this);
}

void TTouchSetupModel::ResetLptText()
{
    devicetests::ResetLptText(*this);
}

// Creates the repair tools on first use and keeps them. They are given the prompt itself and not a
// pointer, so a missing prompt must be caught before; callers inside RunShowingErrors() then
// simply do nothing.
repair::TRepairTools &TTouchSetupModel::Repair()
{
    if (!m_repair) {
        if (m_env.Prompt == nullptr)
            throw core::Exception("提示窗口不可用");
        m_repair = std::make_unique<repair::TRepairTools>(*m_env.Prompt, *m_env.Session, m_env.Repair);
    }
    return *m_repair;
}

// Shows the shared text box with one button. The box keeps its text when another button is chosen,
// and the button decides how that text is used: as a statement or as an order number.
void TTouchSetupModel::ShowRepairArea(const char *button)
{
    m_controls.SetVisible("RzMemo", true);
    // The string_view makes this a comparison of the text; comparing the two pointers would
    // compare addresses. The button name must not be null.
    for (const char *each : kRepairButtons)
        m_controls.SetVisible(each, std::string_view(each) == button);
}

// The first three actions just open the repair area, and the work starts when the user clicks the
// button shown there. The last three run at once. The action names are matched letter by letter,
// unusual spelling included, and an unknown one is ignored.
void TTouchSetupModel::RepairAction(const std::string &action)
{
    if (action == "actSqlExecute")
        ShowRepairArea("btnSql");
    else if (action == "actRepirOrderExecute")
        ShowRepairArea("btnOrder");
    else if (action == "actChangeOrderExecute")
        ShowRepairArea("btnChangeOrder");
    else if (action == "actAddOrderExecute")
        RunShowingErrors([this] { Repair().RepairDayKeys(params::TDayKeyRepair::OrdersAndPayments); });
    else if (action == "actAppKeyExecute")
        RunShowingErrors([this] { Repair().RepairDayKeys(params::TDayKeyRepair::CardDepositsAndConsumptions); });
    else if (action == "actRepairDateExecute")
        RunShowingErrors([this] { Repair().CheckRepairTools(); });
}

void TTouchSetupModel::ShowSystemType()
{
    m_controls.SetVisible("pnlType", true);
}

void TTouchSetupModel::LoadLayoutPages()
{
    // Gives the layout pages something to show even when no working layout was read, for example
    // after a failed Refresh().
    if (!m_working)
        m_working = params::NewDefaultTouchFormStyle();
    // The settings copy goes in as a pointer and is null when the settings could not be read.
    m_layout->LoadLayoutPages(m_copy.get(), *m_working);
}

// --- The user's changes -------------------------------------------------------------------

void TTouchSetupModel::UserSelect(const std::string &name, int index)
{
    // A locked control ignores the change, so a rule that disables a field is enforced here as
    // well as in the view. The other User... methods do the same.
    if (!m_controls.Enabled(name))
        return;
    // Stored before the rules run, because they take the new choice from the control and not from
    // a parameter. A name without a rule ends here.
    m_controls.SetIndex(name, index);
    if (name == "cmbPortType")
        ReaderPortTypeChanged();
    else if (name == "cbbWindowsPrinter")
        ReceiptPrinterChanged();
    else if (name == "cbbPolePort" || name == "cbbWeiPort")
        DisplayPortChanged();
    else if (name == "grpDisplay")
        DisplayModeClicked();
    else if (name == "cbbCalcType")
        ScaleTypeChanged();
    else if (name == "cbbPosType")
        BankTerminalKindChanged();
    else if (name == "cbbAlipay")
        ApplyAlipayType();
    else if (name == "cbbAiType")
        m_recognition->AiTypeChanged();
}

void TTouchSetupModel::UserSetText(const std::string &name, const std::string &text)
{
    if (!m_controls.Enabled(name))
        return;
    m_controls.SetText(name, text);
    // The port type is an editable list, so typing "USB" must have the same effect as picking it.
    if (name == "cmbPortType")
        ReaderPortTypeChanged();
}

void TTouchSetupModel::UserLeaveField(const std::string &name)
{
    // Reads the field as a number and writes it back, so that after typing it shows the value the
    // program will use. Fields of other kinds keep their text as typed.
    if (m_controls.Enabled(name) && m_controls.At(name).Kind == ControlKind::Number)
        m_controls.SetNumber(name, m_controls.Number(name));
}

// Stores the tick and then runs what depends on it. Some rules react to both directions, while the
// V3 package and the automatic repair react to ticking alone, since unticking has nothing to fetch
// or check.
void TTouchSetupModel::UserSetChecked(const std::string &name, bool checked)
{
    if (!m_controls.Enabled(name))
        return;
    m_controls.SetChecked(name, checked);
    if (name == "chkEnableCalc")
        ScaleSwitchClicked();
    else if (name == "chkEnableVoice" || name == "chkShowPos")
        ApplyVoiceEnables();
    else if (name == "chkTtsSpeak") {
        ApplySettleVoiceEnables();
        // Without speech there is no settlement announcement.
        if (!checked) {
            // Disabling the two fields would leave their old values in place, so they are cleared
            // too.
            m_controls.SetChecked("chkSettleVoice", false);
            m_controls.SetNumber("edtDiscount", 0);
        }
    } else if (name == "chkUseJinPrice")
        m_layout->UseJinPriceClicked();
    else if (name == "chkPellowV3" && checked)
        RunShowingErrors([this] { m_recognition->PellowV3Ticked(); });
    else if (name == "chkAutoRepairDb" && checked)
        RunShowingErrors([this] { Repair().CheckRepairTools(); });
    else if (name == "chkEnableShortcut" || name == "chkOnlinePay")
        m_layout->EnableShortcutClicked();
}

// Picks the function for the button and runs it at the end in one place, so every button reports
// errors alike. A name that matches nothing does nothing. Visibility is not checked here, which
// lets a key trigger an action that has no button on the screen.
void TTouchSetupModel::UserClick(const std::string &name)
{
    if (!m_controls.Enabled(name))
        return;
    std::function<void()> run;
    using layout::TGridId;
    layout::TLayoutPages &pages = *m_layout;
    // The functions hold a reference to the layout pages and live no longer than this call. In
    // Move() the flag true means up and false means down.
    const std::map<std::string, std::function<void()>> layoutButtons = {
        {"btnUp", [&pages] { pages.Move(TGridId::Action, true); }},
        {"btnDown", [&pages] { pages.Move(TGridId::Action, false); }},
        {"btnRestoreAction", [&pages] { pages.RestoreMainActions(); }},
        {"btnCopyAction", [&pages] { pages.CopyMainActions(); }},
        {"btnDetailDown", [&pages] { pages.AddOrderButton(); }},
        {"btnDetailUp", [&pages] { pages.RemoveOrderButton(); }},
        {"btnDetailUp1", [&pages] { pages.Move(TGridId::DetailAction, true); }},
        {"btnDetailDown1", [&pages] { pages.Move(TGridId::DetailAction, false); }},
        {"btnRestoreDetail", [&pages] { pages.RestoreOrderButtons(); }},
        {"btnCopyActionDetail", [&pages] { pages.CopyOrderButtons(); }},
        {"btnInputLast", [&pages] { pages.Move(TGridId::Input, true); }},
        {"btnInputNext", [&pages] { pages.Move(TGridId::Input, false); }},
        {"btnRestoreInput", [&pages] { pages.RestoreInputForm(); }},
        {"btnCopyInput", [&pages] { pages.CopyInputForm(); }},
        {"btnCardLast", [&pages] { pages.Move(TGridId::Card, true); }},
        {"btnCardNext", [&pages] { pages.Move(TGridId::Card, false); }},
        {"btnCopyScreen", [&pages] { pages.CopyScreen(); }},
        {"btnRestore",
         [this] {
             // A new default layout, then the pages again (the till's own section still rules
             // the values it holds).
             m_working = params::NewDefaultTouchFormStyle();
             LoadLayoutPages();
         }},
    };
    // The layout buttons are looked up first; the long chain below is reached for other names. A
    // callback missing from the environment makes its branch fail, so the click ends without
    // effect.
    if (const auto it = layoutButtons.find(name); it != layoutButtons.end())
        run = it->second;
    else if (name == "btnSetup")
        run = [this] { quicksetup::ApplyPreset(*this); };
    else if (name == "btnCategory")
        run = [] { ChooseShownCategories(); };
    else if (name == "btnAlipay")
        run = [this] { paybox::AlipayQuickSetup(*this); };
    else if (name == "btnSet")
        run = [this] { m_recognition->SetCameraAndRegion(); };
    else if (name == "btnCutImage")
        run = [this] { m_recognition->CutImage(); };
    else if (name == "btnDownAi")
        run = [this] { m_recognition->DownloadLibrary(); };
    else if (name == "btnExportAi")
        run = [this] { m_recognition->ExportData(); };
    else if (name == "btnImportAi")
        run = [this] { m_recognition->ImportData(); };
    else if (name == "btnReconnectCamera")
        run = [this] { m_recognition->ReconnectCamera(); };
    else if (name == "btnRepairAi")
        run = [this] { m_recognition->RepairData(); };
    else if (name == "btnDownloadAllAi")
        run = [this] { AiDataTools().DownloadAll(); };
    else if (name == "btnDownloadNewAi")
        run = [this] { AiDataTools().DownloadNew(); };
    else if (name == "btnUploadAi")
        run = [this] { AiDataTools().Upload(); };
    else if (name == "btnInitAiData")
        run = [this] { AiDataTools().InitDatabase(); };
    else if (name == "btnSql")
        run = [this] { Repair().RunStatement(m_controls.Text("RzMemo")); };
    else if (name == "btnOrder")
        run = [this] { Repair().RepairOrder(m_controls.Text("RzMemo")); };
    else if (name == "btnChangeOrder")
        run = [this] { Repair().RenumberOrder(m_controls.Text("RzMemo")); };
    else if (name == "btnValidateDb")
        run = [this] { Repair().ValidateDatabase(); };
    else if (name == "btnTestReader")
        run = [this] { devicetests::TestReader(*this); };
    else if (name == "btnReadCard")
        run = [this] { devicetests::ReadCard(*this); };
    else if (name == "btnTestCashdraw")
        run = [this] { devicetests::TestCashDrawer(*this); };
    else if (name == "btnVoice")
        run = [this] { devicetests::SpeakTest(*this); };
    else if (name == "btn4" || name == "btn5")
        run = [this] { devicetests::PlayOrderSound(*this); };
    else if (name == "btnDesignPriceTag" && m_env.ShowPriceTagDesigner)
        run = m_env.ShowPriceTagDesigner;
    else if (name == "btnServiceDesk" && m_env.ShowServiceDesk)
        run = m_env.ShowServiceDesk;
    else if (IsReportFormatAction(name) && m_env.ShowReportFormats)
        run = m_env.ShowReportFormats;
    else if ((name == "btnConfigPlu" || name == "btn3") && m_env.ShowPluConfig) {
        // Each button edits the scale list of its own family box, as the box shows it now.
        const int group = name == "btn3" ? 1 : 0;
        // The box is read when the function runs. "btn3" passes group 1 with the text of
        // "cbbPlu2", and "btnConfigPlu" passes group 0 with the text of "cbbPlu".
        run = [this, group] { m_env.ShowPluConfig(m_controls.Value(group == 1 ? "cbbPlu2" : "cbbPlu"), group); };
    }
    if (run)
        RunShowingErrors(run);
}

// Builds a new tool for each click, so it works with the configuration and book code of that
// moment. The functions passed at the end refer to this model, so the returned object must not
// outlive it; UserClick() uses it up within one statement.
recognition::TAiDataTools TTouchSetupModel::AiDataTools()
{
    recognition::TAiDataEnvironment env;
    env.Prompt = m_env.Prompt;
    env.BookCode = m_env.Session->BookCode();
    env.TenantLists = m_env.Session->TenantLists();
    env.ProgramDir = ProgramDir();
    env.Config = RunningConfig();
    env.FileVersion = m_env.FileVersion;
    env.WmAce = m_env.Recognition.WmAce;
    env.LoadWmAceKG = m_env.Recognition.LoadWmAceKG;
    // The privilege check captures the session pointer alone and so does not depend on the model.
    params::ISessionState *session = m_env.Session;
    env.HasPrivilege = [session](const std::string &module, const std::string &operation) {
        return session->HasPrivilege(module, operation);
    };
    env.Ports = m_env.AiData;
    return recognition::TAiDataTools(
        std::move(env), [this] { return m_recognition->EnsureAiEngineReady(); }, [this] { return AiDllLevel(); });
}

// Ends an action at its first exception and shows the text. Without a prompt the message is
// dropped. Exceptions not derived from std::exception pass through to the caller.
void TTouchSetupModel::RunShowingErrors(const std::function<void()> &run)
{
    try {
        run();
    } catch (const std::exception &e) {
        if (m_env.Prompt != nullptr)
            m_env.Prompt->message(e.what());
    }
}

// --- Rules --------------------------------------------------------------------------------

void TTouchSetupModel::ReaderPortTypeChanged()
{
    // Replaces the port number on every change: USB gives "100" and locks the field, any other
    // text gives "1" and lets the user edit it. The comparison is exact, so "usb" counts as not
    // USB.
    const bool usb = m_controls.Value("cmbPortType") == "USB";
    m_controls.SetText("edtPortNum", usb ? "100" : "1");
    m_controls.SetEnabled("edtPortNum", !usb);
}

void TTouchSetupModel::ReceiptPrinterChanged()
{
    // Looks for "COM" anywhere in the name: "COM3" enables the serial fields and "LPT1" locks
    // them. A Windows printer whose name contains these letters enables them too.
    const bool serial = m_controls.Value("cbbWindowsPrinter").find("COM") != std::string::npos;
    m_controls.SetEnabled("edtBaudRate", serial);
    m_controls.SetEnabled("edtCacheTime", serial);
}

void TTouchSetupModel::DisplayPortChanged()
{
    const std::string port = m_controls.Value("cbbPolePort");
    // The second screen and the line display exclude each other, so the position panel and the
    // display mode choice swap places.
    const bool secondScreen = port == "自定义";
    m_controls.SetVisible("pnlPosition", secondScreen);
    m_controls.SetVisible("grpShowType", !secondScreen);
    // A name that is already there wins, whether typed, loaded or suggested for an earlier port.
    // With a blank field, "WINTEC_CD110" fills in "COM4", and a port missing from the table leaves
    // it blank.
    if (!core::TrimControl(m_controls.Text("edtDeviceName")).empty())
        return;
    static const std::map<std::string, std::string> kDeviceNames = {
        {"OPOS2000", "FTLDSO"},    {"OPOS7200", "PARLineDisplay"}, {"OPOS600", "POSBANK_LD_SERIAL"},
        {"WINTEC_CD100", "COM5"}, {"ACS-A280", "COM1"},           {"WINTEC_CD110", "COM4"},
    };
    if (const auto it = kDeviceNames.find(port); it != kDeviceNames.end())
        m_controls.SetText("edtDeviceName", it->second);
}

void TTouchSetupModel::DisplayModeClicked()
{
    // Index 0 is "用户自定义", where the user gives the position; the other choice locks the four
    // fields but keeps their numbers.
    const bool custom = m_controls.Index("grpDisplay") == 0;
    for (const char *edit : {"edtLeft", "edtTop", "edtWidth", "edtHeight"})
        m_controls.SetEnabled(edit, custom);
}

// Sets which scale options the chosen type allows. It changes values as well as enabled states, so
// anything loaded from the settings must be written after it. An empty or unlisted type goes
// through the last branch, with the display ticked and locked and the unit price off.
void TTouchSetupModel::ScaleTypeChanged()
{
    TSetupControls &c = m_controls;
    const std::string type = c.Value("cbbCalcType");
    // Ticks the display option in each case. With false it does not touch the enabled state, so a
    // lock set by the type chosen before stays.
    const auto displayTicked = [&](bool disable) {
        c.SetChecked("chkDirectShow", true);
        if (disable)
            c.SetEnabled("chkDirectShow", false);
    };
    const auto noUnitPrice = [&] {
        c.SetChecked("chkDownPrice", false);
        c.SetEnabled("chkDownPrice", false);
    };
    // The one type where the box is unlocked without being ticked, so the user's or the stored
    // choice stands.
    if (type == "DS1X") {
        c.SetEnabled("chkDirectShow", true);
        noUnitPrice();
    } else if (type == "TScale" || type == "BIZERBA") {
        c.SetNumber("edtInterval", 100);
        displayTicked(false);
        noUnitPrice();
        if (type == "BIZERBA")
            c.ClearSelection("cbbCalcPort");
    } else if (type == "VIVA") {
        // The one type that lets the user send the unit price to the scale.
        displayTicked(true);
        c.SetEnabled("chkDownPrice", true);
    } else if (type == "DIGI_SM") {
        displayTicked(true);
        // Locks the box but leaves its tick, unlike noUnitPrice(), which also clears it.
        c.SetEnabled("chkDownPrice", false);
    } else {
        if (type == "TCS")
            c.SetNumber("edtInterval", 100);
        displayTicked(true);
        noUnitPrice();
    }
    // Three types have an adjustable baud rate. The field and its label are separate controls and
    // must be switched together.
    const bool baud = type == "IND-231" || type == "BARSIT-15A" || type == "SMART-A180";
    c.SetVisible("edtCalcRate", baud);
    c.SetVisible("lblCalcRate", baud);
}

// Runs the full type rule on ticking and on unticking, so it also resets what that rule resets:
// with "TScale" an interval of 250 goes back to 100.
void TTouchSetupModel::ScaleSwitchClicked()
{
    ScaleTypeChanged();
}

// The same visibility as in loading, but for all providers: one that is neither of the two hides
// all three controls. No value is selected here, so each box keeps its last entry.
void TTouchSetupModel::BankTerminalKindChanged()
{
    const std::string kind = m_controls.Value("cbbPosType");
    m_controls.SetVisible("cbbMachine", kind == "银联商务");
    m_controls.SetVisible("cbbBankPort", kind == "触联天下");
    m_controls.SetVisible("lbl30", kind == "触联天下");
}

// Locks the reminder counts and the scrolling reminder while order reminders are off. The choices
// themselves are kept and come back unchanged when the box is ticked again.
void TTouchSetupModel::ApplyVoiceEnables()
{
    const bool on = m_controls.Checked("chkEnableVoice");
    for (const char *voice : {"gbOmsVoice", "gbSelfOrder", "gbReturn", "gbTrain", "chkShowPos"})
        m_controls.SetEnabled(voice, on);
}

// Changes the enabled states alone. Clearing the values is left to the callers, because loading
// and a click by the user need it at different points.
void TTouchSetupModel::ApplySettleVoiceEnables()
{
    const bool on = m_controls.Checked("chkTtsSpeak");
    m_controls.SetEnabled("chkSettleVoice", on);
    m_controls.SetEnabled("edtDiscount", on);
}

// Shows the serial number field for "如意支付". Hiding it does not clear it, so a number typed before
// is still there when the user returns to this way.
void TTouchSetupModel::ApplyAlipayType()
{
    const bool sn = m_controls.Value("cbbAlipay") == "如意支付";
    m_controls.SetVisible("lblSNCode", sn);
    m_controls.SetVisible("edtSNCode", sn);
}

} // namespace settings
