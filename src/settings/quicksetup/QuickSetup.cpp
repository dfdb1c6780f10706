#include "settings/quicksetup/QuickSetup.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/prompt/IPrompt.h"
#include "settings/TouchSetupModel.h"

#include <QFile>

#include <charconv>
#include <filesystem>
#include <map>

namespace settings::quicksetup {

namespace {

namespace fs = std::filesystem;

// A dash leaves the control as it is.
constexpr const char *D = "-";

//! Receipt printer and customer display of a model.
struct TDisplayPreset
{
    const char *Printer;
    const char *Baud;
    const char *Auto;
    const char *Pole;
    const char *Port;
    //! The device name the port cell names (null: the name is emptied).
    const char *Device;
    const char *Left, *Width, *Height;
    const char *Panel; //!< "shown", "hidden" or a dash
    const char *Mode;  //!< "用户自定义", "系统自适应" or a dash
};

//! Cash drawer and electronic scale of a model ("none": no entry; "" as a command: emptied).
struct TDrawerPreset
{
    const char *Cash;
    const char *CashPort;
    const char *Command;
    const char *ScalePort;
    const char *Interval;
    const char *ScaleType;
};

struct TPreset
{
    const char *Model;
    TDisplayPreset Display;
    TDrawerPreset Drawer;
};

const char *const on = "on";
const char *const off = "off";
const char *const shown = "shown";
const char *const hidden = "hidden";
const char *const fit = "系统自适应";
const char *const user = "用户自定义";
const char *const own = "自定义";
const char *const none = "none";

// clang-format off
const TPreset kPresets[] = {
    {"ACS_PC", {"XP-58", "0", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "XP-58", "27,112,48,16,60", "COM2", "200", "ACS_PC"}},
    {"BARSIT-15A", {"POS58 Printer", "0", on, on, own, nullptr, "-1024", "1024", "768", shown, fit}, {off, "COM4", "126,0,232,150,127", "COM2", "150", "BARSIT-15A"}},
    {"BIZERBA_KHII800", {"BIZERBA_2PRINT", "0", D, on, own, nullptr, "800", "800", "600", D, fit}, {on, "BIZERBA", "", none, "100", "BIZERBA"}},
    {"BIZERBA_XC100", {"BIZERBA", "0", D, on, own, nullptr, "1024", "800", "480", shown, fit}, {on, "BIZERBA", "", none, "100", "BIZERBA"}},
    {"BIZERBA_XC800", {"BIZERBA", "0", D, on, own, nullptr, "1366", "800", "480", shown, fit}, {on, "BIZERBA", "", none, "100", "BIZERBA"}},
    {"BIZERBA_XCA", {D, "0", D, on, own, nullptr, "1366", "1366", "768", shown, fit}, {on, "BIZERBA_XCA", "", none, "100", "BIZERBA"}},
    {"BPS_RF_1500", {"COM3", "115200", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "COM3", "27,112,48,16,60", "COM2", "100", "ZQ_J7"}},
    {"CL5000", {"COM2", "9600", D, on, "COM4", nullptr, "1024", "1024", "768", hidden, D}, {on, "CL5000", "", "COM1", "100", "CL5000"}},
    {"CT_85", {"POS58 Printer", "9600", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "POS58 Printer", "27,112,48,16,60", "COM1", "100", "ACS_15AB"}},
    {"CWT-715", {"POS58", "0", on, on, own, nullptr, "1024", "1366", "768", shown, user}, {on, "LPT1", "27,112,0,16,60", "COM1", "200", "OS2X"}},
    {"DIGI_RM5800_12", {"DIGI_RM5800", "9600", D, on, own, nullptr, "1024", "800", "480", shown, fit}, {on, "DIGI_RM5800", "", "COM1", "100", "DIGI_RM5800"}},
    {"DIGI_RM5800_15", {"DIGI_RM5800", "9600", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "DIGI_RM5800", "", "COM1", "100", "DIGI_RM5800"}},
    {"DIGI_RM5900", {"DIGI_RM5900", "9600", D, on, own, nullptr, "1024", "800", "480", shown, fit}, {on, "DIGI_RM5800", "", "COM1", "100", "DIGI_RM5800"}},
    {"EH_100", {"POS58", "0", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "LPT1", "27,112,0,16,60", "COM1", "200", "OS2X"}},
    {"EH_200", {"POS58", "0", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "LPT1", "27,112,0,16,60", none, "80", "ACS_L"}},
    {"ZEZUDAZI_ZUV", {"iSmart", "0", D, on, own, nullptr, "1920", "1920", "1080", shown, fit}, {on, "iSmart", "", none, "100", "iSmart"}},
    {"DEDIRAZO", {"iSmart", "0", D, on, own, nullptr, "1920", "1920", "1080", shown, fit}, {on, "iSmart", "", none, "100", "iSmart"}},
    {"FRESHSTAR", {"Star_iSmart", "0", D, on, own, nullptr, "1920", "1920", "1080", shown, fit}, {on, "Star_iSmart", "", none, "100", "Star_iSmart"}},
    {"HAOSHUN", {"58mm Series Printer", "0", on, on, own, nullptr, "1024", "800", "600", shown, fit}, {off, "58mm Series Printer", "27,112,48,16,60", "COM4", "150", "HAOSHUN"}},
    {"HISENSE-HT618E", {"PM281-K", "0", on, on, own, nullptr, "1366", "1366", "768", shown, fit}, {on, "CL5000", "", "COM4", "200", "HPRT_C_S1"}},
    {"HUIHONG-TECH", {"iSmart", "0", D, on, own, nullptr, "800", "800", "600", shown, fit}, {on, "iSmart", "", none, "100", "iSmart"}},
    {"INT-X2-A", {"POS58", "0", on, on, own, nullptr, "1920", "1920", "1080", shown, user}, {on, "POS58", "27,112,48,16,60", "COM2", "100", "OS2X"}},
    {"ISMART_EVO", {"iSmart", "0", D, on, own, nullptr, "800", "800", "600", shown, fit}, {on, "iSmart", "", none, "100", "iSmart"}},
    {"LiangTeng-A280", {"ACS-A280", "0", on, on, own, nullptr, "1920", "1920", "1080", shown, fit}, {on, "ACS-A280", "", "COM2", "100", "ACS-A280"}},
    {"LONGFLY", {"POS58 Driver", "9600", D, on, own, nullptr, "1366", "1366", "768", shown, fit}, {on, "POS58 Driver", "27,112,48,16,60", "COM2", "100", "LONGFLY"}},
    {"LONGFLY_C6", {"POS58", "9600", D, on, own, nullptr, "1366", "1366", "768", hidden, D}, {on, "POS58", "27,112,48,16,60", "COM2", "100", "LONGFLY"}},
    {"NAIKESI", {"COM3", "9600", D, on, own, nullptr, "1280", "640", "480", shown, fit}, {on, "NAIKESI", "", "COM2", "100", "NAIKESI"}},
    {"NAIKESI_ACS", {"COM3", "9600", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "COM4", "27,112,48,16,60", "COM2", "100", "NAIKESI_ACS"}},
    {"ONEPLUSONE", {"WINTEC_SCALC", "0", on, on, own, nullptr, "1366", "1366", "768", shown, fit}, {off, "WINTEC_SCALC", "", "COM2", "200", "HPRT_C_S1"}},
    {"PAR2000", {D, D, D, on, "OPOS2000", nullptr, "0", "0", "0", D, D}, {on, "OPOS2000", "27,112,48,16,60", D, D, D}},
    {"PAR500", {D, D, D, on, "OPOS2000", "FTLDSO", "0", "0", "0", D, D}, {on, "OPOS2000", "FTCD1", D, D, D}},
    {"PAR600", {D, D, D, on, "OPOS600", "POSBANK_LD_SERIAL", "0", "0", "0", D, D}, {on, "OPOS2000", "StandardCashS", D, D, D}},
    {"PAR7200", {D, D, D, on, "OPOS7200", "PARLineDisplay", "0", "0", "0", D, D}, {on, "OPOS2000", "PARCash", D, D, D}},
    {"QSB_T11", {"POS80", "0", on, on, own, nullptr, "1920", "1366", "768", shown, user}, {on, "POS80", "27,112,48,16,60", "COM2", "100", "ZQ_J7"}},
    {"RB_1900", {"COM3", "9600", D, on, own, nullptr, "1024", "1024", "600", shown, fit}, {on, "COM3", "27,112,0,16,60", "COM2", "150", "RB_1900"}},
    {"RONGTA", {"RONGTA 58mm Series Printer", "0", D, on, own, nullptr, "1024", "1024", "768", hidden, fit}, {on, "RONGTA 58mm Series Printer", "27,112,0,32,33", "COM2", "150", "RONGTA"}},
    {"RONGTA_Y1", {"RONGTA 58mm Series Printer", "0", D, on, own, nullptr, "1024", "1024", "768", hidden, fit}, {on, "RONGTA 58mm Series Printer", "27,112,0,32,33", "COM4", "150", "RONGTA"}},
    {"DERUV_U12", {"Printer AB-RP58", "9600", D, on, own, nullptr, "0", "0", "0", shown, fit}, {on, "Printer AB-RP58", "27,112,48,16,60", "COM2", "50", "ZQ_J7"}},
    {"TCS_1530", {"XP-58", "0", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "XP-58", "27,112,48,16,60", none, "100", "TCS"}},
    {"TSCALC_L10", {"COM4", "115200", D, on, own, nullptr, "1280", "1280", "768", shown, fit}, {on, "TScale", "", "COM3", "100", "TScale"}},
    {"TSCALC_L15", {"COM4", "115200", D, on, own, nullptr, "1366", "1366", "768", shown, fit}, {on, "TSCALC_L15", "", "COM3", "100", "TScale"}},
    {"TSCALC_L15_N_OLD", {"58mm Printer Driver", "115200", D, on, own, nullptr, "1366", "1366", "768", shown, fit}, {on, "58mm Printer Driver", "27,112,48,16,60", "COM1", "100", "TScale"}},
    {"TSX4", {"Aclas Printer", "0", D, off, own, nullptr, "0", "0", "0", hidden, fit}, {off, D, "", "COM1", "100", "OS2X"}},
    {"VANECREST", {D, D, D, D, D, nullptr, D, D, D, D, D}, {on, "VANE CREST", "Open538DK1", D, D, D}},
    {"VTOP_15T", {"VTPOS58", "0", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "VTPOS58", "27,112,0,16,60", "COM1", "200", "OS2X"}},
    {"WINTEC_S210", {"WINTEC_SCALC", "0", D, on, own, nullptr, "1366", "1280", "800", shown, fit}, {on, "WINTEC_SCALC", "", none, "150", "WINTEC_SCALC"}},
    {"WINTEC_S220", {"WINTEC_SCALC", "0", D, on, own, nullptr, "1366", "1280", "800", shown, fit}, {on, "WINTEC_SCALC", "", none, "150", "WINTEC_SCALC"}},
    {"WINTEC_S313", {"COM5", "38400", D, on, own, nullptr, "1280", "1280", "800", shown, fit}, {on, "VANE CREST", "OpenS313DK", "COM2", "100", "TScale"}},
    {"WINTEC_S363", {"WINTEC_SCALC", "0", D, on, own, nullptr, "1366", "1366", "768", shown, fit}, {on, "WINTEC_SCALC", "", none, "100", "WINTEC_SCALC"}},
    {"WINTEC_S373", {"WINTEC_SCALC", "0", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "WINTEC_SCALC", "", none, "150", "WINTEC_SCALC"}},
    {"WINTEC_S66_NEW", {"WINTEC_SCALC_V2", "0", D, on, own, nullptr, "1024", "1024", "768", shown, fit}, {on, "WINTEC_SCALC_V2", "", none, "150", "WINTEC_SCALC_V2"}},
    {"YIHENG_ETSA_15", {"LPT1", "0", on, on, own, nullptr, "1920", "1920", "1080", shown, user}, {on, "LPT1", "27,112,48,16,60", "COM1", "100", "ETSA-15"}},
    {"ZQ_J7", {"Printer AB-RP58", "9600", D, on, own, nullptr, "0", "0", "0", shown, fit}, {on, "Printer AB-RP58", "27,112,48,16,60", "COM2", "50", "ZQ_J7"}},
    {"ZQ_T22", {"LPT1", "9600", D, on, own, nullptr, "0", "0", "0", shown, fit}, {on, "LPT1", "27,112,48,16,60", "COM2", "50", "ZQ_J7"}},
};
// clang-format on

//! A vendor library of a model and where the maker's server has it.
struct TLibrary
{
    const char *File;
    const char *Path;
};
const TLibrary kFreshStar = {"pos_ad_freshstar.dll", "/devices/TOLEDO_FRESH_STAR/pos_ad_freshstar.dll"};
const TLibrary kPosSdk = {"POS_SDK.dll", "/devices/TOLEDO_FRESH_STAR/POS_SDK.dll"};
const TLibrary kWintecS66 = {"wintec_pos_ad_dll_s66.dll", "/Bramble/resources/wintec_pos_ad_dll_s66.dll"};
const TLibrary kHuihong = {"huih_pos_ad_dll.dll", "/Bramble/resources/huih_pos_ad_dll.dll"};
constexpr const char *kLinkedLibrary = "pos_ad_dll.dll";

//! The built-in scale-POS templates by model.
const std::map<std::string, const char *> &Templates()
{
    static const std::map<std::string, const char *> templates = {
        {"WINTEC_S210", "WintecScalePOS_S210"},
        {"WINTEC_S220", "WintecScalePOS_S220"},
        {"WINTEC_S373", "WintecScalePOS_S373"},
        {"WINTEC_S66_NEW", "WintecScalePOS_S66"},
    };
    return templates;
}

bool Dash(const char *cell)
{
    return cell == nullptr || std::string(cell) == D;
}

long long Number(const char *cell)
{
    long long value = 0;
    const std::string text(cell);
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

class TApplier
{
public:
    explicit TApplier(TTouchSetupModel &model) : m_model(model), m_c(model.Controls()) {}

    //! The entry of exactly that text, else none (not even the text kept for the save).
    void Pick(const char *name, const char *value)
    {
        if (Dash(value))
            return;
        const auto &entries = m_c.At(name).Entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == value) {
                m_c.SetIndex(name, static_cast<int>(i));
                return;
            }
        m_c.ClearSelection(name);
    }
    //! The entry of exactly that text; a value this machine does not offer (a printer that is not
    //! installed) keeps the current entry and is noted under `what` for the manager.
    void PickOrKeep(const char *name, const char *value, const char *what)
    {
        if (Dash(value))
            return;
        const auto &entries = m_c.At(name).Entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == value) {
                m_c.SetIndex(name, static_cast<int>(i));
                return;
            }
        m_notApplied.push_back(std::string(what) + "[" + value + "]");
    }
    //! The preset values that were not applied, in the screen's words; empty when all were.
    std::string NotApplied() const
    {
        if (m_notApplied.empty())
            return {};
        std::string text = "本机没有以下预设设备，已保留当前设置：";
        for (std::size_t i = 0; i < m_notApplied.size(); ++i)
            text += (i ? "、" : "") + m_notApplied[i];
        return text;
    }
    //! A check box as a user's click would set it: its rule runs only when it changes.
    void Tick(const char *name, bool checked)
    {
        if (m_c.Checked(name) == checked)
            return;
        m_c.SetChecked(name, checked);
        if (std::string(name) == "chkEnableCalc")
            m_model.ScaleSwitchClicked();
    }
    void Tick(const char *name, const char *cell)
    {
        if (!Dash(cell))
            Tick(name, std::string(cell) == on);
    }
    void Set(const char *name, const char *cell)
    {
        if (!Dash(cell))
            m_c.SetNumber(name, Number(cell));
    }

    void Display(const TDisplayPreset &p)
    {
        PickOrKeep("cbbWindowsPrinter", p.Printer, "小票打印机");
        Set("edtBaudRate", p.Baud);
        Tick("chkPrinterAuto", p.Auto);
        Tick("chkPoleEnable", p.Pole);
        if (!Dash(p.Port)) {
            Pick("cbbPolePort", p.Port);
            m_c.SetText("edtDeviceName", p.Device ? p.Device : "");
        }
        if (!Dash(p.Left)) {
            Set("edtLeft", p.Left);
            m_c.SetNumber("edtTop", 0);
            Set("edtWidth", p.Width);
            Set("edtHeight", p.Height);
        }
        if (!Dash(p.Panel))
            m_c.SetVisible("pnlPosition", std::string(p.Panel) == shown);
        if (!Dash(p.Mode)) {
            const int mode = std::string(p.Mode) == fit ? 1 : 0;
            if (m_c.Index("grpDisplay") != mode) {
                m_c.SetIndex("grpDisplay", mode);
                m_model.DisplayModeClicked();
            }
        }
    }

    void Drawer(const std::string &model, const TDrawerPreset &p)
    {
        if (model == "CL5000")
            Pick("cbbPortBrand", "HS_VG210A");
        Tick("chkCashEnable", p.Cash);
        PickOrKeep("cbbCashPort", p.CashPort, "钱箱端口");
        if (!Dash(p.Command)) {
            if (model == "TSCALC_L10" || model == "TSCALC_L15")
                m_c.SetIndex("cbbCashCommand", 0);
            else
                m_c.SetText("cbbCashCommand", p.Command);
        }
        if (Dash(p.ScaleType))
            return;
        Tick("chkEnableCalc", true);
        if (std::string(p.ScalePort) == none)
            m_c.ClearSelection("cbbCalcPort");
        else
            Pick("cbbCalcPort", p.ScalePort);
        Set("edtInterval", p.Interval);
        if (model == "BARSIT-15A")
            m_c.SetNumber("edtCalcRate", 4800);
        Pick("cbbCalcType", p.ScaleType);
        if (model == "NAIKESI_ACS") {
            m_c.SetNumber("edtCalcRate", 9600);
            m_c.SetVisible("edtCalcRate", true);
        }
        Tick("chkDirectShow", true);
        Tick("chkDownPrice", false);
        Tick("chkContinuationWay", false);
        if (model == "BARSIT-15A") {
            m_c.SetNumber("edtCalcRate", 4800);
            m_c.SetVisible("edtCalcRate", true);
            m_c.SetVisible("lblCalcRate", true);
        }
    }

private:
    TTouchSetupModel &m_model;
    TSetupControls &m_c;
    std::vector<std::string> m_notApplied;
};

//! Fetches a library that is missing; false when it was there already. A refused or failed
//! fetch raises its text and leaves any old file as it was.
bool FetchWhenMissing(TTouchSetupModel &model, const TLibrary &library)
{
    if (fs::exists(model.ProgramDir() / library.File))
        return false;
    const auto &fetch = model.Environment().FetchLibrary;
    std::string error;
    if (!fetch)
        throw core::Exception(std::string(library.File) + "无法下载：未配置下载");
    if (!fetch(library.File, library.Path, error))
        throw core::Exception(error.empty() ? std::string(library.File) + "下载失败" : error);
    return true;
}

void WriteTemplate(TTouchSetupModel &model, const char *resource)
{
    QFile file(QStringLiteral(":/settings/quicksetup/") + QString::fromLatin1(resource) + ".xml");
    if (!file.open(QIODevice::ReadOnly))
        throw core::Exception(std::string("找不到资源") + resource);
    const QByteArray bytes = file.readAll();
    core::WriteFileAtomically(model.ProgramDir() / "WintecScalePOS.XML",
                              std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void Done(TTouchSetupModel &model)
{
    model.Environment().Prompt->message("设置完成");
}

//! The file step of the models that have one; raises a fetch's or a write's error after the
//! clean-up message that the model shows in every case.
void FileStep(TTouchSetupModel &model, const std::string &name)
{
    const fs::path dir = model.ProgramDir();
    if (const auto it = Templates().find(name); it != Templates().end())
        WriteTemplate(model, it->second);
    if (name == "WINTEC_S66_NEW") {
        Done(model);
        return;
    }
    const auto fetchThenDone = [&model](const TLibrary &library) {
        bool fetched = false;
        try {
            fetched = FetchWhenMissing(model, library);
        } catch (...) {
            Done(model);
            throw;
        }
        if (fetched)
            Done(model);
    };
    if (name == "FRESHSTAR")
        fetchThenDone(kFreshStar);
    else if (name == "LiangTeng-A280")
        fetchThenDone(kPosSdk);
    else if (name == "HUIHONG-TECH") {
        if (fs::exists(dir / kHuihong.File)) {
            // The machine's own build of the linked library replaces the standard one.
            std::error_code ignored;
            fs::remove(dir / kLinkedLibrary, ignored);
            fs::rename(dir / kHuihong.File, dir / kLinkedLibrary, ignored);
            Done(model);
        } else {
            try {
                FetchWhenMissing(model, kHuihong);
            } catch (...) {
                Done(model);
                throw;
            }
            Done(model);
        }
    }
}

} // namespace

const std::vector<std::string> &SystemTypes()
{
    static const std::vector<std::string> types = {
        "",           "ACS_PC",        "BARSIT-15A",     "BIZERBA_KHII800", "BIZERBA_XC100",
        "BIZERBA_XC800", "BIZERBA_XCA", "BPS_RF_1500",    "CL5000",          "CT_85",
        "CWT-715",    "DIGI_RM5800_12", "DIGI_RM5800_15", "DIGI_RM5900",     "EH_100",
        "EH_200",     "ZEZUDAZI_ZUV",  "DEDIRAZO",       "FRESHSTAR",       "HAOSHUN",
        "HISENSE-HT618E", "HUIHONG-TECH", "INT-X2-A",     "ISMART_EVO",      "LiangTeng-A280",
        "LONGFLY",    "LONGFLY_C6",    "NAIKESI",        "NAIKESI_ACS",     "ONEPLUSONE",
        "PAR2000",    "PAR500",        "PAR600",         "PAR7200",         "QSB_T11",
        "RB_1900",    "RONGTA",        "RONGTA_Y1",      "DERUV_U12",       "TCS_1530",
        "TSCALC_L10", "TSCALC_L15",    "TSCALC_L15_N_OLD", "TSX4",          "VANECREST",
        "VTOP_15T",   "WINTEC_S210",   "WINTEC_S220",    "WINTEC_S313",     "WINTEC_S363",
        "WINTEC_S373", "WINTEC_S66",   "WINTEC_S66_NEW", "YIHENG_ETSA_15",  "ZQ_J7",
        "ZQ_T22"};
    return types;
}

void ApplyPreset(TTouchSetupModel &model)
{
    const std::string name = model.Controls().Value("cbbSystemType");
    const TPreset *preset = nullptr;
    for (const TPreset &row : kPresets)
        if (name == row.Model)
            preset = &row;
    if (!preset)
        return;
    // The S66 library first: without it nothing changes.
    if (name == "WINTEC_S66_NEW")
        FetchWhenMissing(model, kWintecS66);
    TApplier apply(model);
    apply.Display(preset->Display);
    apply.Drawer(name, preset->Drawer);
    // Emptying the receipt printer or the drawer's port would leave the till without receipts
    // after the save: the current ones stay, and the manager is told which preset values were
    // not applied.
    if (const std::string notApplied = apply.NotApplied(); !notApplied.empty())
        model.Environment().Prompt->message(notApplied);
    FileStep(model, name);
}

} // namespace settings::quicksetup
