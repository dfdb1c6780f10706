// The till's vendor libraries, process-wide: which are bound at program start, the loaders of
// those loaded from the program folder when the settings name their device, and the one handle
// slot that biz_opos_dll.dll, Naikesi.dll, WeighingModule.dll and pcboxdllv1.dll share (at most
// one of them is loaded at a time). Loaders run on the user-interface thread; their messages go
// through IPrompt's system box, caption "提示". Libraries stay loaded until the process ends.
#pragma once

#include "core/prompt/IPrompt.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/LabelScaleLibraries.h"
#include "devices/vendor/VendorLibraries.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace devices {

//! How a loader gets its library.
enum class LoaderKind {
    EveryCall,         //!< loads again on each call; a failure answers false without a message
    Once,              //!< loads once; a failure shows the loader's message (error icon)
    OnceWithFileCheck, //!< loads once; a missing file shows the message (warning icon)
    //! loads again on each call; a missing file shows the first text (warning icon), a load
    //! that fails the second and an entry point that cannot be resolved the third (error icon)
    EveryCallWithFileCheck,
};

//! The settings keys of the bank-terminal libraries' files (a full path, or a name in the
//! program folder); the defaults are where the terminal software installs them.
namespace bankfile {
inline constexpr const char *BankposKey = "BankposDll";
inline constexpr const char *MisPosKey = "MisPosDll";
inline constexpr const char *PosinfKey = "PosinfDll";
inline constexpr const char *ProxydllKey = "ProxyDll";
inline constexpr const char *ChulianKey = "ChulianDll";
} // namespace bankfile

class VendorLibraryRegistry
{
public:
    //! Binds the libraries the program starts with. `prompt` may be null (no messages shown).
    VendorLibraryRegistry(std::filesystem::path programDir,
                          DeviceBackendRegistry &backends,
                          core::IPrompt *prompt);

    bool LoadBizOposDll();
    bool LoadNaikesiDll();
    bool LoadWeighingModuleDll();
    bool LoadPcboxDll();
    bool LoadPosSdkDll();
    bool LoadWintecS66Dll();
    bool LoadNksBalanceDll();
    bool LoadTpd108Dll();
    bool LoadFreshStarDll();
    //! The scale libraries loaded after login for their model: ZQEBSDK.dll and EHEScale.dll
    //! again on every call, LF_ACS_C2_NEW.dll once; a missing file shows "<file>不存在！".
    bool LoadZQEBSDK();
    bool LoadLfAcsC2New();
    bool LoadEHEScale();
    bool LoadYouAnDll();
    //! Loads ESC_SDK.dll once; false also when it was loaded before.
    bool LoadEscSdkDll();
    //! Loads ZQDeviceSDK.dll again on every call, after checking the file.
    bool LoadZqDeviceSdkDll();

    //! The bank-terminal libraries, loaded again at every entry to the sale screen.
    bool LoadBankposLibrary();
    bool LoadMisPosLibrary();
    bool LoadPosinfLibrary();
    bool LoadProxydllLibrary();
    bool LoadChulianLibrary();
    //! The recognition libraries from the program folder ("WmAceKG-x86.dll",
    //! "SnackDetectSolution.dll", "iot_sdk.dll"), loaded again on each call; an entry point the
    //! file lacks stays unresolved and the library still loads.
    bool LoadWmAceKGLibrary();
    bool LoadSnackDetectLibrary();
    bool LoadIotSdkLibrary();
    //! The face terminal's library from the program folder, loaded again on each call; an
    //! entry point the file lacks stays unresolved.
    bool LoadAccessControlLibrary();
    //! The two-colour receipt printer's SDK from the program folder, loaded once per process
    //! after checking the file ("masf_pos_sdk.dll不存在！"); a load that fails and an entry
    //! point that cannot be resolved show their texts (error icon).
    bool LoadMasfPosSdk();
    //! The label-scale libraries loaded for a download. PBusDrv.dll, rtscaledrv.dll,
    //! JHScale.dll and SyncSDK.dll load again on every call after checking the file
    //! ("<file>不存在！", "<file>加载失败[%s]", then the library's own initialisation text);
    //! SXCOMDLL.dll the same way once per run; the last four once ("<file>不存在").
    bool LoadPBusDrv();
    bool LoadRtScaleDrv();
    bool LoadJHScaleDll();
    bool LoadSyncSdk();
    bool LoadSxComDll();
    bool LoadDhScalePluNetDll();
    bool LoadMtScaleApiDll();
    bool LoadScsDll();
    bool LoadDibalscopDll();
    //! The file a bank-terminal library is loaded from, as configured (the text its messages
    //! show): the settings key's value, else the default.
    std::string BankLibraryFile(std::string_view key, std::string_view fallback) const;

    //! The library of a file or control name; core::Exception for a name the till does not use.
    TVendorLibrary &Library(std::string_view file);
    //! The library holding the shared slot, empty when none.
    std::string SharedSlotHolder() const;

    TPosAdLibrary PosAd(std::string_view file) { return TPosAdLibrary(Library(file)); }
    TPosLSeriesLibrary PosLSeries() { return TPosLSeriesLibrary(Library("PosLSeries.dll")); }
    TNksBalanceLibrary NksBalance() { return TNksBalanceLibrary(Library("NKSbalance.dll")); }
    TBizOposLibrary BizOpos() { return TBizOposLibrary(Library("biz_opos_dll.dll")); }
    TNaikesiLibrary Naikesi() { return TNaikesiLibrary(Library("Naikesi.dll")); }
    TCashdrawerLibrary Cashdrawer() { return TCashdrawerLibrary(Library("Cashdrawer.dll")); }
    TBK1LineDisplayLibrary BK1LineDisplay()
    {
        return TBK1LineDisplayLibrary(Library("BK1LineDisplay.dll"));
    }
    THSDisplayLibrary HSDisplay() { return THSDisplayLibrary(Library("HSDisplay.dll")); }
    TWinDisplayLibrary WinDisplay() { return TWinDisplayLibrary(Library("WinDisplay.dll")); }
    TWeighingModuleLibrary WeighingModule()
    {
        return TWeighingModuleLibrary(Library("WeighingModule.dll"));
    }
    TPcboxLibrary Pcbox() { return TPcboxLibrary(Library("pcboxdllv1.dll")); }
    TPs1Library Ps1() { return TPs1Library(Library("PS1DLL.dll")); }
    TSensorLibrary Sensor() { return TSensorLibrary(Library("SensorDll.dll")); }
    TScalesSdkLibrary ScalesSdk() { return TScalesSdkLibrary(Library("ScalesSDK.dll")); }
    TZqEbLibrary ZqEb() { return TZqEbLibrary(Library("ZQEBSDK.dll")); }
    //! LF_ACS_C2_NEW.dll for "LONGFLY_NEW", LF_ACS_C2.dll otherwise.
    TLfAcsLibrary LfAcs(bool newLibrary)
    {
        return TLfAcsLibrary(Library(newLibrary ? "LF_ACS_C2_NEW.dll" : "LF_ACS_C2.dll"));
    }
    TEheScaleLibrary EheScale() { return TEheScaleLibrary(Library("EHEScale.dll")); }
    //! The OS scale library is opened at most once per process (both screens share it).
    bool SensorOpened() const { return m_sensorOpened; }
    void SetSensorOpened() { m_sensorOpened = true; }
    TLowScalePletteLibrary LowScalePlette()
    {
        return TLowScalePletteLibrary(Library("lowscaleplette.dll"));
    }
    TTransferEthLibrary TransferEth() { return TTransferEthLibrary(Library("TransferEth.dll")); }
    TAclasSdkLibrary AclasSdk() { return TAclasSdkLibrary(Library("AclasSDK.dll")); }
    TSmScaleLibrary SmScale() { return TSmScaleLibrary(Library("SMScaleAPI.dll")); }
    TAcsFbLibrary AcsFb() { return TAcsFbLibrary(Library("ACS_FBd200.dll")); }
    TPBusDrvLibrary PBusDrv() { return TPBusDrvLibrary(Library("PBusDrv.dll")); }
    TRtScaleLibrary RtScale() { return TRtScaleLibrary(Library("rtscaledrv.dll")); }
    TJhScaleLibrary JhScale() { return TJhScaleLibrary(Library("JHScale.dll")); }
    TSyncSdkLibrary SyncSdk() { return TSyncSdkLibrary(Library("SyncSDK.dll")); }
    TSxComLibrary SxCom() { return TSxComLibrary(Library("SXCOMDLL.dll")); }
    TDhScalePluNetLibrary DhScalePluNet()
    {
        return TDhScalePluNetLibrary(Library("DhScalePluNet.dll"));
    }
    TMtScaleApiLibrary MtScaleApi() { return TMtScaleApiLibrary(Library("MTScaleAPI.dll")); }
    TScsLibrary Scs() { return TScsLibrary(Library("scsdll.dll")); }
    TDibalscopLibrary Dibalscop() { return TDibalscopLibrary(Library("Dibalscop.dll")); }
    //! These keep state for the process (the ACS-A280 port, the TPD108 open flag, the controls).
    TPosSdkLibrary &PosSdk() { return m_posSdk; }
    TTpd108Library &Tpd108() { return m_tpd108; }
    TZqPrinterLibrary &ZqPrinter() { return m_zqPrinter; }
    TEscSdkLibrary &EscSdk() { return m_escSdk; }
    TOposControl &OposCashDrawer() { return m_oposDrawer; }
    TOposControl &OposLineDisplay() { return m_oposDisplay; }
    TOposControl &LdcntLineDisplay() { return m_ldcntDisplay; }

private:
    struct Row;
    bool RunLoader(const Row &row);
    bool RunEveryCallWithFileCheck(const Row &row);
    bool RunLabelScaleLoader(const char *file,
                             const char *loadFailure,
                             const char *resolveFailure,
                             std::initializer_list<const char *> called);
    void Message(const std::string &text, core::SystemIcon icon) const;

    std::filesystem::path m_programDir;
    core::IPrompt *m_prompt;
    std::map<std::string, std::unique_ptr<TVendorLibrary>, std::less<>> m_libraries;
    std::string m_sharedSlot;
    bool m_sensorOpened = false;
    TPosSdkLibrary m_posSdk;
    TTpd108Library m_tpd108;
    TZqPrinterLibrary m_zqPrinter;
    TEscSdkLibrary m_escSdk;
    TOposControl m_oposDrawer;
    TOposControl m_oposDisplay;
    TOposControl m_ldcntDisplay;
};

} // namespace devices
