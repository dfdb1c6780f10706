#include "devices/DeviceStarts.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <string_view>

namespace devices {

namespace {

struct TLoginStartRow
{
    std::string_view CalcType;
    bool (VendorLibraryRegistry::*Load)();
};

// clang-format off
const TLoginStartRow kLoginStartRows[] = {
    {"SMART-A180", &VendorLibraryRegistry::LoadZQEBSDK},
    {"LONGFLY_NEW", &VendorLibraryRegistry::LoadLfAcsC2New},
    {"ETSA-15", &VendorLibraryRegistry::LoadEHEScale},
    {"NAIKESI", &VendorLibraryRegistry::LoadNaikesiDll},
    {"BIZERBA", &VendorLibraryRegistry::LoadBizOposDll},
};
// clang-format on

struct TSaleStartRow
{
    std::string_view CalcType;
    std::string_view SystemType;
    bool (VendorLibraryRegistry::*Load)();
};

// clang-format off
const TSaleStartRow kSaleStartRows[] = {
    {"WINTEC_SCALC_V2", "WINTEC_S66_NEW", &VendorLibraryRegistry::LoadWintecS66Dll},
    {"Star_iSmart", {}, &VendorLibraryRegistry::LoadFreshStarDll},
    {"LONGFLY_NEW", {}, &VendorLibraryRegistry::LoadLfAcsC2New},
};
// clang-format on

void StartBizerba(const config::TSCalc &scale, VendorLibraryRegistry &libs, core::IPrompt *prompt)
{
    std::vector<const char *> entries = {"InitScale"};
    if (scale.SystemType != "BIZERBA_XCA") {
        entries.push_back("InitPrinter");
        entries.push_back("InitCashDrawer");
    }
    for (const char *entry : entries) {
        const VendorResult result = libs.BizOpos().Call(entry);
        if (result.value_or(0) == 0)
            continue;
        const std::string text =
            core::Format("BIZERBA初始化失败[%s: %d]", std::string(entry), static_cast<int>(*result));
        core::LogWarn(text);
        if (prompt)
            prompt->message(text);
    }
}

} // namespace

void StartDevicesAfterLogin(const config::TSCalc &scale, VendorLibraryRegistry &libs, core::IPrompt *prompt)
{
    for (const TLoginStartRow &row : kLoginStartRows)
        if (row.CalcType == scale.CalcType)
            (libs.*row.Load)();
    if (scale.CalcType == "BIZERBA")
        StartBizerba(scale, libs, prompt);
}

void StartDevicesAfterNewSettings(const config::TSCalc &scale, VendorLibraryRegistry &libs)
{
    if (scale.CalcType == "LONGFLY_NEW")
        libs.LoadLfAcsC2New();
}

void StartSaleDevices(const config::TRetailPosConfig &pos, VendorLibraryRegistry &libs)
{
    const config::TSCalc &scale = pos.SCalc;
    for (const TSaleStartRow &row : kSaleStartRows)
        if (row.CalcType == scale.CalcType || (!row.SystemType.empty() && row.SystemType == scale.SystemType))
            (libs.*row.Load)();
    core::LogInfo("SystemType:" + scale.SystemType + ";CalcType:" + scale.CalcType
                  + "; Printer:" + pos.Printer.WinName + "; CashDraw:" + pos.CashDrawer.Port);
}

} // namespace devices
