/*
 * Loads the vendor libraries of the configured scale at three moments: after the login, after
 * settings are saved anew and at the sale tile. Two tables pair configured names with a loader of
 * VendorLibraryRegistry, and the login and sale entry points walk them and call the loader of each
 * matching row. The loaders' answers are not looked at here, so a library that does not load
 * leaves the rows after it running. Bizerba has a second step that calls into the library its
 * login row loads, and for that reason it comes after the loop.
 */
#include "devices/DeviceStarts.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <string>
#include <string_view>
#include <vector>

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
    // An empty SystemType means that the row goes by CalcType alone.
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

void StartBizerba(const config::TSCalc &scale, VendorLibraryRegistry &libs, core::IPrompt *prompt,
                  const std::string &hotline)
{
    struct TInit
    {
        const char *Entry;
        const char *Log;
        const char *Device;
    };
    std::vector<TInit> entries = {{"InitScale", "Initialize bizerba scale:", "电子秤"}};
    if (scale.SystemType != "BIZERBA_XCA") {
        entries.push_back({"InitPrinter", "Initialize Printer:", "打印机"});
        entries.push_back({"InitCashDrawer", "Initialize CashDrawer:", "钱箱"});
    }
    core::LogInfo("Initialize bizerba Start.");
    for (const TInit &init : entries) {
        const VendorResult result = libs.BizOpos().Call(init.Entry);
        // A call that gives no result counts as 0: it is logged as 0 and shows no box.
        const int code = static_cast<int>(result.value_or(0));
        core::LogInfo(init.Log + std::to_string(code));
        if (code == 0)
            continue;
        // the driver's state is only put right by a restart: the cashier is told so, and where to call
        const std::string text = core::Format("初始化%s失败[%d]，请重新启动操作系统！\r\n如需帮助，请拨打客服热线%s。",
                                              std::string(init.Device), code, hotline);
        core::LogWarn(text);
        if (prompt)
            prompt->systemBox("提示", text, core::SystemIcon::Information);
    }
    core::LogInfo("Initialize bizerba End.");
}

} // namespace

void StartDevicesAfterLogin(const config::TSCalc &scale, VendorLibraryRegistry &libs, core::IPrompt *prompt,
                            const std::string &hotline)
{
    for (const TLoginStartRow &row : kLoginStartRows)
        if (row.CalcType == scale.CalcType)
            (libs.*row.Load)();
    if (scale.CalcType == "BIZERBA")
        StartBizerba(scale, libs, prompt, hotline);
}

void StartDevicesAfterNewSettings(const config::TSCalc &scale, VendorLibraryRegistry &libs)
{
    if (scale.CalcType == "LONGFLY_NEW")
        libs.LoadLfAcsC2New();
}

void StartSaleDevices(const config::TRetailPosConfig &pos, VendorLibraryRegistry &libs)
{
    const config::TSCalc &scale = pos.SCalc;
    // The loop goes on after a match, because a row can match by either name: CalcType
    // "LONGFLY_NEW" with SystemType "WINTEC_S66_NEW" loads the S66 library by the first row and
    // the LONGFLY_NEW library by the third. The test for an empty SystemType keeps a till without
    // a configured one from matching the rows that leave it out.
    for (const TSaleStartRow &row : kSaleStartRows)
        if (row.CalcType == scale.CalcType || (!row.SystemType.empty() && row.SystemType == scale.SystemType))
            (libs.*row.Load)();
    core::LogInfo("SystemType:" + scale.SystemType + ";CalcType:" + scale.CalcType
                  + "; Printer:" + pos.Printer.WinName + "; CashDraw:" + pos.CashDrawer.Port);
}

} // namespace devices
