#include "devices/vendor/VendorLibraryRegistry.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/cards/readers/CardLibraries.h"
#include "platform/SettingsFile.h"

namespace devices {

namespace {

struct LibraryDef
{
    const char *file;
    std::vector<std::string> entries;
    bool boundAtStart;
};

const std::vector<LibraryDef> &Libraries()
{
    static const std::vector<LibraryDef> defs = {
        // the pos_ad family: the scale calls, and each only the print entry points it offers
        {"pos_ad_dll.dll",
         {"OpenCashDrawerEx", "send_zero", "send_tare", "set_tare_bykey", "clear_tare", "read_standard",
          "OpenPrinter", "PrintTextByPaperWidth", "BeginPrint", "PrintBitmapFile"},
         true},
        {"wintec_pos_ad_dll.dll",
         {"OpenCashDrawerEx", "send_zero", "send_tare", "set_tare_bykey", "clear_tare", "read_standard",
          "PrintText", "BeginPrint", "PrintBitmapFile", "CutPaper"},
         true},
        {"digi_pos_ad_dll.dll",
         {"OpenCashDrawerEx", "send_zero", "send_tare", "set_tare_bykey", "clear_tare", "read_standard",
          "OpenPrinter", "ClosePrinterEx", "PrintText", "PrintBitmap", "CutPaper"},
         true},
        {"wintec_pos_ad_dll_s66.dll",
         {"OpenCashDrawerEx", "send_zero", "send_tare", "set_tare_bykey", "clear_tare", "read_standard",
          "PrintText", "BeginPrint", "PrintBitmapFile", "CutPaper"},
         false},
        {"pos_ad_freshstar.dll",
         {"OpenCashDrawerEx", "send_zero", "send_tare", "set_tare_bykey", "clear_tare", "read_standard",
          "PrintTextByPaperWidth", "BeginPrint", "PrintBitmapFile"},
         false},
        {"pos_ad_youan.dll", {"PrintTextByPaperWidth", "BeginPrint", "PrintBitmapFile"}, false},
        {"ZQDeviceSDK.dll",
         {"Prn_Connect", "Prn_PrinterInit", "Prn_PrintString", "Prn_PrintBarcode",
          "Prn_PrintBMP1B2A", "Prn_LineFeed", "Prn_SetLineSpacing"},
         false},
        {"ESC_SDK.dll", {"PrinterCreator", "PortOpen", "PrintImage", "DirectIO"}, false},
        {"PosLSeries.dll", {"OpenCashBox"}, true},
        {"NKSbalance.dll",
         {"Open_Cashbox", "ScalePort_open", "Scale_SetZero", "Scale_SetTare", "Scale_GetWeight",
          "ScalePort_close"},
         false},
        {"biz_opos_dll.dll",
         {"OpenDrawer", "KickoutDrawer", "InitScale", "InitPrinter", "InitCashDrawer",
          "CloseScale", "ClosePrinter", "CloseCashDrawer", "ZeroScale", "SetTare",
          "GetCurrentWeightAndState", "SetPrinterMode", "SetPaperType", "SetLabelLayout",
          "PrintBitmap", "DualPrinterPrintBitmap", "PrintTextFile", "DualPrinterPrintTextFile",
          "PrintImageOnLabel", "DualPrinterPrintImageOnLabel"},
         false},
        {"Naikesi.dll", {"ScalePort_send", "ScalePort_open", "ScalePort_close", "GET_WeightEX"}, false},
        {"WeighingModule.dll",
         {"ScalePort_open", "Set_Zero", "Set_Tare", "Get_Weight", "ScalePort_close",
          "Open_Cashbox"},
         false},
        {"pcboxdllv1.dll",
         {"pcbox_InitAndOpenComm", "pcbox_zero", "pcbox_tare", "pcbox_GetWeight",
          "pcbox_CloseComm"},
         false},
        {"POS_SDK.dll",
         {"POS_Port_OpenA", "POS_Control_CashDraw", "POS_Port_Close", "POS_Output_SendLocalFileA",
          "POS_Output_PrintFontStringA", "POS_Output_PrintBmpDirectA"},
         false},
        {"Cashdrawer.dll", {"HSInitCashDrawer", "HSOpenCashDrawer"}, true},
        {"BK1LineDisplay.dll",
         {"ConnectLCDTo", "LCDDisplayTextAt", "LCDClearText", "DisConnectLCD"},
         true},
        {"HSDisplay.dll",
         {"HSOpenDComm",
          "VG210A_Init",
          "VC110_Init",
          "VG210A_Display",
          "VC110_Display",
          "VG210A_Cls",
          "VC110_Cls",
          "HSCloseDComm"},
         true},
        {"TPD108DLL.dll", {"OpenComm", "CloseComm", "LED_ClearScreen", "LED_Display"}, false},
        {"WinDisplay.dll", {"OpenDComm", "DisplayStr", "ClearDisplay", "CloseDComm"}, true},
        {"lowscaleplette.dll",
         {"openport", "SetRecvHandle", "uCleart", "udeTare", "uFunction"},
         true},
        {"OPOS.CashDrawer",
         {"Open", "ClaimDevice", "DeviceEnabled", "OpenDrawer", "ReleaseDevice", "Close"},
         false},
        {"OPOS.LineDisplay",
         {"Open",
          "ClaimDevice",
          "DeviceEnabled",
          "DisplayText",
          "DisplayTextAt",
          "ClearText",
          "ReleaseDevice",
          "Close"},
         false},
        {"bankpos.dll", {"mispos"}, false},
        {"MisPos.dll", {"BankTrans"}, false},
        {"posinf.dll", {"bankall"}, false},
        {"Proxydll.dll", {"ccbDoTradeSingle"}, false},
        {"ChulianTrans.dll", {"ChulianTrans"}, false},
        // the Allinpay terminal software's objects and the 银联商务 control
        {"ALLINPAY.MisPos", {"TransProcess"}, false},
        {"TUmsocx", {"bankrequest", "Transact", "BankResponse"}, false},
        // the recognition libraries; the loader also resolves entry points nothing calls
        {"WmAceKG-x86.dll",
         {"Init", "SetCameraId", "GetScaleBitmap", "SaveScaleSetting", "GetScaleSetting",
          "AutoDetect", "SetFeedBack", "SetFeedBackMixed", "AutoDetectWithPic",
          "UploadSingleData", "CropPicture", "ReopenCamera", "SetCustomerCode", "UploadDatabase",
          "DownloadDatabase", "DownloadDatabaseAuto", "GetDownloadDatabaseSize",
          "DownloadDataByCustomerCode", "DownloadNewDataByCustomerCode", "ImportData",
          "ExportData", "ClearEmptyData", "Close", "SetNoRecommend", "SelectByName",
          "FreshChangeError", "UploadTrainedData", "DownloadTrainedData", "ClearTrainedData",
          "GetCustomerCode"},
         false},
        {"SnackDetectSolution.dll",
         {"_solution_init@24", "_solution_recognize@0", "_solution_weight_frame@4",
          "_solution_feedback@4", "_solution_set_camera_index@4",
          "_solution_enable_stock_manage@4", "_solution_start_product_launch@8",
          "_solution_end_product_launch@0", "_solution_insert_entry@4",
          "_solution_remove_entry@4", "_solution_set_spu_composite_img@12",
          "_solution_query_stock_result@8", "_solution_free_stock_result@4", "_solution_release@0",
          "_solution_start_product_launch@0", "_solution_remove_sku@4", "_solution_remove_spu@4"},
         false},
        {"iot_sdk.dll",
         {"iotsdk_transaction_fast_report", "iotsdk_payment_sign", "iotsdk_init",
          "iotsdk_set_iot_service_path", "iotsdk_is_online"},
         false},
        {"LDCNTLib.LineDisplay",
         {"Open",
          "ClaimDevice",
          "DeviceEnabled",
          "DisplayText",
          "DisplayTextAt",
          "ClearText",
          "Close"},
         false},
        // the contactless card readers' libraries
        {"dcrf32.dll", cards::DcRf32Entries(), true},
        {"mwrf32.dll", cards::MwRf32Entries(), true},
        // the PIN pad's library
        {"YLE900R_Api.dll", {"YLE900R_Open", "YLE900R_SetTimeOut", "YLE900R_GetPassWord", "YLE900R_Close"}, true},
        // the face-recognition access terminal's HTTP library
        {"AccessControl.dll",
         {"faceRecognition", "userInfo_record", "dev_init", "userInfo_delete", "faceDataRecord"},
         false},
        // the scale libraries of the models the till polls through their makers' libraries
        {"PS1DLL.dll",
         {"CreateComm", "openport", "GetWeight", "ClearZero", "Peelskin", "SendPrice"},
         true},
        {"ScalesSDK.dll",
         {"PRT_Open", "PRT_OPBoxProtocol", "PRT_GetResult", "PRT_Zero", "PRT_Tare"},
         true},
        {"SensorDll.dll", {"__Open", "__GetWeight", "__uCleart", "__udeTare"}, true},
        {"LF_ACS_C2.dll",
         {"read_standard_stdcall", "send_zero_stdcall", "send_tare_stdcall",
          "clear_tare_stdcall"},
         true},
        {"LF_ACS_C2_NEW.dll",
         {"read_standard_stdcall", "send_zero_stdcall", "send_tare_stdcall",
          "clear_tare_stdcall"},
         false},
        {"ZQEBSDK.dll",
         {"EB_Connect", "EB_GetWeight2", "EB_SetZero", "EB_SetNetWeight", "EB_ClearTare",
          "EB_Disconnect"},
         false},
        {"EHEScale.dll",
         {"etsa_init_normal", "etsa_get_flag_and_weight", "etsa_exit", "etsa_get_weight",
          "etsa_get_flags", "etsa_zero", "etsa_tare"},
         false},
        // the label-scale makers' libraries: bound at start, loaded per download, or once
        {"TransferEth.dll", {"Transfer_Ethernet_EX"}, true},
        {"AclasSDK.dll", {"AclasSDK_Initialize", "AclasSDK_GetDeviceInfo", "AclasSDK_ExecTaskA"}, true},
        {"SMScaleAPI.dll", {"ConnectScale", "SendLPlu", "CloseConnect"}, true},
        {"ACS_FBd200.dll", {"DownAllPLU"}, true},
        {"PBusDrv.dll", {"PBusTransferFile"}, false},
        {"rtscaledrv.dll", {"rtscaleConnectEx", "rtscaleTransferPLUCluster", "rtscaleDisConnectEx"}, false},
        {"JHScale.dll", {"JHScale_TxList"}, false},
        {"SyncSDK.dll",
         {"SDK_Initialize", "SDK_Finalize", "SDK_GetDeviceInfo", "SDK_ExecTaskA", "SDK_ExecTask",
          "SDK_ExecTaskW", "SDK_GetLastTaskError", "SDK_StopTask", "SDK_WaitForTask"},
         false},
        {"SXCOMDLL.dll", {"IsScaleOnline", "PLUTransferFunc"}, false},
        {"DhScalePluNet.dll", {"dhSendPluDefault"}, false},
        {"MTScaleAPI.dll", {"ExecuteTaskInFile"}, false},
        {"scsdll.dll", {"scSendPluAstra"}, false},
        {"Dibalscop.dll", {"DataSend", "ItemsSend"}, false},
        // the two-colour receipt printer's SDK; the first two entries are looked up only
        {"masf_pos_sdk.dll",
         {"get_pos_sdk_version", "set_token", "set_app_infos", "get_token", "get_template_type",
          "get_template_by_condition", "get_command", "print_to_driver", "get_error_msg"},
         false},
    };
    return defs;
}

const std::vector<std::string> &VendorRegistryEntriesOf(std::string_view file)
{
    for (const LibraryDef &def : Libraries())
        if (def.file == file)
            return def.entries;
    throw core::Exception("未知设备库 " + std::string(file));
}

} // namespace

struct VendorLibraryRegistry::Row
{
    const char *file;
    LoaderKind kind;
    bool sharedSlot;
    const char *message;
    //! EveryCallWithFileCheck: the file as configured, and the load and resolve texts ("%s":
    //! the reason).
    std::string path = {};
    const char *loadFailure = nullptr;
    const char *resolveFailure = nullptr;
    //! EveryCallWithFileCheck: every entry point must resolve; when false, a missing one stays
    //! unresolved (never called) and the library still loads.
    bool allEntries = true;
};

VendorLibraryRegistry::VendorLibraryRegistry(std::filesystem::path programDir,
                                             DeviceBackendRegistry &backends,
                                             core::IPrompt *prompt)
    : m_programDir(std::move(programDir))
    , m_prompt(prompt)
    , m_posSdk([&]() -> TVendorLibrary & {
        for (const LibraryDef &def : Libraries())
            m_libraries.emplace(
                def.file,
                std::make_unique<TVendorLibrary>(def.file, def.entries, backends.For(def.file)));
        return *m_libraries.at("POS_SDK.dll");
    }())
    , m_tpd108(*m_libraries.at("TPD108DLL.dll"))
    , m_zqPrinter(*m_libraries.at("ZQDeviceSDK.dll"))
    , m_escSdk(*m_libraries.at("ESC_SDK.dll"))
    , m_oposDrawer(*m_libraries.at("OPOS.CashDrawer"), "OPOS.CashDrawer")
    , m_oposDisplay(*m_libraries.at("OPOS.LineDisplay"), "OPOS.LineDisplay")
    , m_ldcntDisplay(*m_libraries.at("LDCNTLib.LineDisplay"), "LDCNTLib.LineDisplay")
{
    for (const LibraryDef &def : Libraries())
        if (def.boundAtStart && !m_libraries.at(def.file)->Bind(m_programDir / def.file))
            core::LogDebug(std::string("设备库未加载: ") + def.file);
}

TVendorLibrary &VendorLibraryRegistry::Library(std::string_view file)
{
    const auto it = m_libraries.find(file);
    if (it == m_libraries.end())
        throw core::Exception("未知设备库 " + std::string(file));
    return *it->second;
}

std::string VendorLibraryRegistry::SharedSlotHolder() const
{
    return m_sharedSlot;
}

void VendorLibraryRegistry::Message(const std::string &text, core::SystemIcon icon) const
{
    core::LogWarn(text);
    if (m_prompt)
        m_prompt->systemBox("提示", text, icon);
}

bool VendorLibraryRegistry::RunLoader(const Row &row)
{
    TVendorLibrary &lib = Library(row.file);
    const std::filesystem::path path = m_programDir / row.file;
    switch (row.kind) {
    case LoaderKind::EveryCall: {
        if (row.sharedSlot && !m_sharedSlot.empty() && m_sharedSlot != row.file)
            Library(m_sharedSlot).Unbind();
        const bool loaded = lib.Bind(path);
        if (row.sharedSlot)
            m_sharedSlot = loaded ? row.file : "";
        return loaded;
    }
    case LoaderKind::Once:
        // The shared slot taken by any of its libraries counts as loaded: nothing is done.
        if (row.sharedSlot ? !m_sharedSlot.empty() : lib.Loaded())
            return true;
        if (!lib.Bind(path)) {
            Message(row.message, core::SystemIcon::Error);
            return false;
        }
        if (row.sharedSlot)
            m_sharedSlot = row.file;
        return true;
    case LoaderKind::EveryCallWithFileCheck:
        return RunEveryCallWithFileCheck(row);
    case LoaderKind::OnceWithFileCheck:
        if (lib.Loaded())
            return true;
        if (!std::filesystem::exists(path)) {
            Message(row.message, core::SystemIcon::Warning);
            return false;
        }
        return lib.Bind(path);
    }
    return false;
}

bool VendorLibraryRegistry::RunEveryCallWithFileCheck(const Row &row)
{
    TVendorLibrary &lib = Library(row.file);
    // A name without folder is looked for in the program folder.
    std::filesystem::path path(row.path);
    if (!path.is_absolute())
        path = m_programDir / path;
    lib.Unbind();
    if (!std::filesystem::exists(path)) {
        Message(row.path + "不存在！", core::SystemIcon::Warning);
        return false;
    }
    std::string reason = "库文件无法加载";
    bool loaded = false;
    try {
        loaded = lib.Bind(path);
    } catch (const std::exception &e) {
        reason = e.what();
    }
    if (!loaded) {
        Message(core::Format(row.loadFailure, reason), core::SystemIcon::Error);
        return false;
    }
    if (!row.allEntries)
        return true;
    for (const std::string &entry : VendorRegistryEntriesOf(row.file))
        if (!lib.Resolved(entry)) {
            lib.Unbind();
            Message(core::Format(row.resolveFailure, "找不到入口" + entry), core::SystemIcon::Error);
            return false;
        }
    return true;
}

std::string VendorLibraryRegistry::BankLibraryFile(std::string_view key, std::string_view fallback) const
{
    const std::string value =
        platform::SettingsFile::InProgramDir(m_programDir).Read(std::string(key)).value_or("");
    return value.empty() ? std::string(fallback) : value;
}

bool VendorLibraryRegistry::LoadBankposLibrary()
{
    const std::string path = BankLibraryFile(bankfile::BankposKey, "C:\\gmc\\bankpos.dll");
    return RunLoader({"bankpos.dll", LoaderKind::EveryCallWithFileCheck, false,
                      nullptr, path, "bankpos.dll加载失败[%s]", "初始化bankpos建行接口失败[%s]"});
}
bool VendorLibraryRegistry::LoadMisPosLibrary()
{
    const std::string path = BankLibraryFile(bankfile::MisPosKey, "MisPos.dll");
    return RunLoader({"MisPos.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr, path,
                      "MisPos.dll加载失败[%s]", "初始化mispos建行接口失败[%s]"});
}
bool VendorLibraryRegistry::LoadPosinfLibrary()
{
    const std::string path = BankLibraryFile(bankfile::PosinfKey, "C:\\gmc\\posinf.dll");
    return RunLoader({"posinf.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr, path,
                      "posinf.dll加载失败[%s]", "初始化posinf建行接口失败[%s]"});
}
bool VendorLibraryRegistry::LoadProxydllLibrary()
{
    const std::string path = BankLibraryFile(bankfile::ProxydllKey, "Proxydll.dll");
    return RunLoader({"Proxydll.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr, path,
                      "Proxydll.dll加载失败[%s]", "初始化Proxydll浙江农信接口失败[%s]"});
}
bool VendorLibraryRegistry::LoadChulianLibrary()
{
    const std::string path = BankLibraryFile(bankfile::ChulianKey, "ChulianTrans.dll");
    return RunLoader({"ChulianTrans.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr,
                      path, "ChulianTrans.dll加载失败[%s]", "初始化ChulianTrans触联接口失败[%s]"});
}

bool VendorLibraryRegistry::LoadWmAceKGLibrary()
{
    return RunLoader({"WmAceKG-x86.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr,
                      "WmAceKG-x86.dll", "WmAceKG-x86.dll加载失败[%s]",
                      "初始化WmAceKG-x86接口失败[%s]", false});
}
bool VendorLibraryRegistry::LoadSnackDetectLibrary()
{
    return RunLoader({"SnackDetectSolution.dll", LoaderKind::EveryCallWithFileCheck, false,
                      nullptr, "SnackDetectSolution.dll", "SnackDetectSolution.dll加载失败[%s]",
                      "初始化SnackDetectSolution接口失败[%s]", false});
}
bool VendorLibraryRegistry::LoadIotSdkLibrary()
{
    return RunLoader({"iot_sdk.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr,
                      "iot_sdk.dll", "iot_sdk.dll加载失败[%s]", "初始化iot_sdk接口失败[%s]",
                      false});
}

bool VendorLibraryRegistry::LoadAccessControlLibrary()
{
    return RunLoader({"AccessControl.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr,
                      "AccessControl.dll", "AccessControl.dll加载失败[%s]",
                      "初始化AccessControl接口失败[%s]", false});
}

bool VendorLibraryRegistry::LoadMasfPosSdk()
{
    // Loaded once for the process; every entry point must resolve.
    if (Library("masf_pos_sdk.dll").Loaded())
        return true;
    return RunLoader({"masf_pos_sdk.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr,
                      "masf_pos_sdk.dll", "masf_pos_sdk.dll加载失败[%s]",
                      "初始化masf_pos_sdk接口失败[%s]"});
}

bool VendorLibraryRegistry::LoadBizOposDll()
{
    return RunLoader({"biz_opos_dll.dll", LoaderKind::EveryCall, true, nullptr});
}
bool VendorLibraryRegistry::LoadNaikesiDll()
{
    return RunLoader({"Naikesi.dll", LoaderKind::EveryCall, true, nullptr});
}
bool VendorLibraryRegistry::LoadWeighingModuleDll()
{
    return RunLoader({"WeighingModule.dll", LoaderKind::EveryCall, true, nullptr});
}
bool VendorLibraryRegistry::LoadPcboxDll()
{
    return RunLoader({"pcboxdllv1.dll", LoaderKind::Once, true, "pcboxdllv1.dll不存在"});
}
bool VendorLibraryRegistry::LoadPosSdkDll()
{
    return RunLoader({"POS_SDK.dll", LoaderKind::OnceWithFileCheck, false, "POS_SDK.dll不存在！"});
}
bool VendorLibraryRegistry::LoadWintecS66Dll()
{
    return RunLoader({"wintec_pos_ad_dll_s66.dll",
                      LoaderKind::OnceWithFileCheck,
                      false,
                      "wintec_pos_ad_dll_s66.dll不存在！"});
}
bool VendorLibraryRegistry::LoadNksBalanceDll()
{
    return RunLoader(
        {"NKSbalance.dll", LoaderKind::OnceWithFileCheck, false, "NKSbalance.dll不存在！"});
}
bool VendorLibraryRegistry::LoadTpd108Dll()
{
    return RunLoader(
        {"TPD108DLL.dll", LoaderKind::OnceWithFileCheck, false, "TPD108DLL.dll不存在！"});
}
bool VendorLibraryRegistry::LoadFreshStarDll()
{
    return RunLoader({"pos_ad_freshstar.dll",
                      LoaderKind::OnceWithFileCheck,
                      false,
                      "pos_ad_freshstar.dll不存在！"});
}

bool VendorLibraryRegistry::LoadZQEBSDK()
{
    return RunLoader({"ZQEBSDK.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr,
                      "ZQEBSDK.dll", "ZQEBSDK.dll加载失败[%s]", "初始化ZQEBSDK接口失败[%s]"});
}
bool VendorLibraryRegistry::LoadLfAcsC2New()
{
    // Loaded once for the process: a second call finds it loaded and does nothing.
    if (Library("LF_ACS_C2_NEW.dll").Loaded())
        return true;
    return RunLoader({"LF_ACS_C2_NEW.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr,
                      "LF_ACS_C2_NEW.dll", "LF_ACS_C2_NEW.dll加载失败[%s]",
                      "初始化LF_ACS_C2_NEW条码秤接口失败[%s]"});
}
bool VendorLibraryRegistry::LoadEHEScale()
{
    return RunLoader({"EHEScale.dll", LoaderKind::EveryCallWithFileCheck, false, nullptr,
                      "EHEScale.dll", "EHEScale.dll加载失败[%s]", "初始化EHEScale接口失败[%s]"});
}

bool VendorLibraryRegistry::LoadYouAnDll()
{
    return RunLoader(
        {"pos_ad_youan.dll", LoaderKind::OnceWithFileCheck, false, "pos_ad_youan.dll不存在！"});
}

bool VendorLibraryRegistry::LoadEscSdkDll()
{
    // Loaded already: false, as the callers expect (they do not read it at the sale tile).
    if (Library("ESC_SDK.dll").Loaded())
        return false;
    return RunLoader({"ESC_SDK.dll", LoaderKind::Once, false, "ESC_SDK.dll不存在"});
}

bool VendorLibraryRegistry::LoadZqDeviceSdkDll()
{
    // Checked and loaded on every call; a file that does not load answers false in silence.
    TVendorLibrary &lib = Library("ZQDeviceSDK.dll");
    const std::filesystem::path path = m_programDir / "ZQDeviceSDK.dll";
    if (!std::filesystem::exists(path)) {
        Message("ZQDeviceSDK.dll不存在！", core::SystemIcon::Warning);
        return false;
    }
    return lib.Bind(path);
}

// --- The label-scale libraries ---------------------------------------------------------------

bool VendorLibraryRegistry::RunLabelScaleLoader(const char *file,
                                                const char *loadFailure,
                                                const char *resolveFailure,
                                                std::initializer_list<const char *> called)
{
    // Every entry point is looked up; the library loads without those nothing calls, but one
    // that is called and missing fails the load.
    if (!RunLoader({file, LoaderKind::EveryCallWithFileCheck, false, nullptr, file, loadFailure,
                    resolveFailure, false}))
        return false;
    TVendorLibrary &lib = Library(file);
    for (const char *entry : called)
        if (!lib.Resolved(entry)) {
            lib.Unbind();
            Message(core::Format(resolveFailure, std::string("找不到入口") + entry),
                    core::SystemIcon::Error);
            return false;
        }
    return true;
}

bool VendorLibraryRegistry::LoadPBusDrv()
{
    return RunLabelScaleLoader("PBusDrv.dll", "PBusDrv.dll加载失败[%s]", "初始化失败[%s]",
                               {"PBusTransferFile"});
}
bool VendorLibraryRegistry::LoadRtScaleDrv()
{
    return RunLabelScaleLoader("rtscaledrv.dll", "rtscaledrv.dll加载失败[%s]",
                               "初始化RLS1000条码秤接口失败[%s]",
                               {"rtscaleConnectEx", "rtscaleTransferPLUCluster",
                                "rtscaleDisConnectEx"});
}
bool VendorLibraryRegistry::LoadJHScaleDll()
{
    return RunLabelScaleLoader("JHScale.dll", "JHScale.dll加载失败[%s]", "初始化JHScale接口失败[%s]",
                               {"JHScale_TxList"});
}
bool VendorLibraryRegistry::LoadSyncSdk()
{
    return RunLabelScaleLoader("SyncSDK.dll", "SyncSDK.dll加载失败[%s]", "初始化SyncSDK接口失败[%s]",
                               {"SDK_Initialize", "SDK_GetDeviceInfo", "SDK_ExecTaskA"});
}
bool VendorLibraryRegistry::LoadSxComDll()
{
    // Once per run: a loaded library is kept and answers at once.
    if (Library("SXCOMDLL.dll").Loaded())
        return true;
    return RunLabelScaleLoader("SXCOMDLL.dll", "SXCOMDLL.dll加载失败[%s]",
                               "初始化SCII800条码秤接口失败[%s]", {"PLUTransferFunc"});
}
bool VendorLibraryRegistry::LoadDhScalePluNetDll()
{
    return RunLoader({"DhScalePluNet.dll", LoaderKind::Once, false, "DhScalePluNet.dll不存在"});
}
bool VendorLibraryRegistry::LoadMtScaleApiDll()
{
    return RunLoader({"MTScaleAPI.dll", LoaderKind::Once, false, "MTScaleAPI.dll不存在"});
}
bool VendorLibraryRegistry::LoadScsDll()
{
    return RunLoader({"scsdll.dll", LoaderKind::Once, false, "scsdll.dll不存在"});
}
bool VendorLibraryRegistry::LoadDibalscopDll()
{
    return RunLoader({"Dibalscop.dll", LoaderKind::Once, false, "Dibalscop.dll不存在"});
}

// --- Wrapping operations ---------------------------------------------------------------------

void TPosSdkLibrary::EnsurePort()
{
    if (m_port <= 0)
        m_port = POS_Port_OpenA("LPT1", 1001, 0, "").value_or(0);
}

void TPosSdkLibrary::OpenAcsA280Drawer()
{
    EnsurePort();
    POS_Control_CashDraw(m_port, 1, 200, 200);
}

void TPosSdkLibrary::CloseAcsA280Port()
{
    if (m_port > 0)
        POS_Port_Close(m_port);
}

bool TTpd108Library::OpenTpd108Port(const std::string &port, int rate)
{
    if (m_open)
        return true;
    if (OpenComm(port, rate).value_or(0) != 0) {
        m_open = true;
        return true;
    }
    core::LogError("Error opening serial port");
    return false;
}

std::int64_t TTpd108Library::ShowTpd108Text(const std::string &text, int mode)
{
    if (!m_open)
        return 0;
    return LED_Display(text, mode).value_or(0);
}

void TTpd108Library::CloseTpd108Port()
{
    CloseComm();
    m_open = false;
}

bool TOposControl::Create()
{
    if (m_lib.Loaded())
        return true;
    return m_lib.Bind(m_path);
}

bool TZqPrinterLibrary::ConnectAtStart()
{
    m_handle = Prn_Connect("LPT1").value_or(0);
    Prn_PrinterInit(0);
    return m_handle != 0;
}

} // namespace devices
