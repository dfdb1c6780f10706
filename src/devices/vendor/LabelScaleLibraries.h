// The label-scale makers' libraries, each with only the entry points the scale families call.
// Texts go as GBK bytes, files as full paths in the system code page; device records are
// buffers of the sizes the libraries fill. Every call answers the library's result, or nothing
// when it was not done (the library is not loaded or does not export the entry point).
#pragma once

#include "devices/vendor/VendorLibraries.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace devices {

//! The device record AclasSDK_GetDeviceInfo fills.
inline constexpr std::size_t kAclasDeviceInfoSize = 256;
//! The device record SDK_GetDeviceInfo of SyncSDK.dll fills.
inline constexpr std::size_t kSyncSdkDeviceInfoSize = 292;
//! One Teraoka PLU record for SendLPlu.
inline constexpr std::size_t kSmPluRecordSize = 5284;
//! One Rongta cluster of four PLU records for rtscaleTransferPLUCluster.
inline constexpr std::size_t kRtScaleClusterSize = 272;
//! One Rongta PLU record inside the cluster.
inline constexpr std::size_t kRtScaleRecordSize = 68;

//! TransferEth.dll: the Toledo transfer, reading the job list it is given and the files it
//! names; bound at program start.
class TTransferEthLibrary
{
public:
    explicit TTransferEthLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult Transfer_Ethernet_EX(const std::string &configFile, int mode)
    {
        return m_lib.Invoke("Transfer_Ethernet_EX", {VendorText(configFile), std::int64_t{mode}});
    }
    TVendorLibrary &Library() { return m_lib; }

private:
    TVendorLibrary &m_lib;
};

//! AclasSDK.dll, bound at program start. The task runs in the library's background and reports
//! through the callback, from the library's thread.
class TAclasSdkLibrary
{
public:
    //! Status 0 finished, 1 progress, any other value an error code.
    using TaskCallback = std::function<void(int status, int position, int total)>;

    explicit TAclasSdkLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult AclasSDK_Initialize() { return m_lib.Invoke("AclasSDK_Initialize", {std::int64_t{0}}); }
    //! The first word of the record is non-zero when a scale answered at the address.
    VendorResult AclasSDK_GetDeviceInfo(VendorBuffer &info, std::uint32_t address)
    {
        return m_lib.Invoke("AclasSDK_GetDeviceInfo",
                            {Lend(info), std::int64_t{address}, std::int64_t{0}, std::int64_t{0}});
    }
    //! Words 1, 2 and 0 of the device record, then the PLU file.
    VendorResult AclasSDK_ExecTaskA(std::int32_t word1,
                                    std::int32_t word2,
                                    std::int32_t word0,
                                    const std::filesystem::path &file)
    {
        return m_lib.Invoke("AclasSDK_ExecTaskA",
                            {std::int64_t{word1}, std::int64_t{word2}, std::int64_t{word0},
                             std::int64_t{0}, std::int64_t{0}, VendorPath(file), std::int64_t{0}});
    }
    //! The callback's message is the status, its characters "position,total".
    bool SetTaskCallback(TaskCallback callback)
    {
        return m_lib.SetCallback("AclasSDK_ExecTaskA",
                                 [callback = std::move(callback)](int status, const std::string &chars) {
                                     int position = 0;
                                     int total = 0;
                                     const std::size_t comma = chars.find(',');
                                     try {
                                         if (comma != std::string::npos) {
                                             position = std::stoi(chars.substr(0, comma));
                                             total = std::stoi(chars.substr(comma + 1));
                                         }
                                     } catch (const std::exception &) {
                                         position = total = 0;
                                     }
                                     callback(status, position, total);
                                 });
    }

private:
    TVendorLibrary &m_lib;
};

//! SMScaleAPI.dll (Teraoka SM), bound at program start.
class TSmScaleLibrary
{
public:
    explicit TSmScaleLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! A handle above 0 when connected.
    VendorResult ConnectScale(const std::string &address, int port)
    {
        return m_lib.Invoke("ConnectScale", {VendorText(address), std::int64_t{port}});
    }
    //! 6 accepted, 225 not taken (go on), anything else: stop sending to this scale.
    VendorResult SendLPlu(std::int64_t handle, VendorBuffer &record)
    {
        return m_lib.Invoke("SendLPlu", {handle, Lend(record)});
    }
    VendorResult CloseConnect(std::int64_t handle) { return m_lib.Invoke("CloseConnect", {handle}); }

private:
    TVendorLibrary &m_lib;
};

//! PBusDrv.dll (Aclas LS6), loaded on every download.
class TPBusDrvLibrary
{
public:
    explicit TPBusDrvLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! Returns when the transfer to the scale has ended.
    VendorResult PBusTransferFile(const std::filesystem::path &fontFile,
                                  const std::filesystem::path &configFile,
                                  const std::string &address,
                                  const std::filesystem::path &pluFile)
    {
        return m_lib.Invoke("PBusTransferFile",
                            {VendorPath(fontFile), VendorPath(configFile), VendorText(address),
                             std::int64_t{0}, VendorPath(pluFile), std::int64_t{1}});
    }

private:
    TVendorLibrary &m_lib;
};

//! ACS_FBd200.dll (Taihang), bound at program start.
class TAcsFbLibrary
{
public:
    explicit TAcsFbLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! `kind` 1 "FBx秤", 2 "FBa秤", 3 otherwise; returns when the transfer has ended.
    VendorResult DownAllPLU(std::int64_t window,
                            int scaleNumber,
                            const std::string &address,
                            const std::filesystem::path &pluFile,
                            int kind)
    {
        return m_lib.Invoke("DownAllPLU",
                            {window, std::int64_t{scaleNumber}, VendorText(address),
                             VendorPath(pluFile), std::int64_t{0}, std::int64_t{44},
                             std::int64_t{1}, std::int64_t{kind}});
    }

private:
    TVendorLibrary &m_lib;
};

//! rtscaledrv.dll (Rongta RLS1000), loaded on every download.
class TRtScaleLibrary
{
public:
    explicit TRtScaleLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! Negative: not connected.
    VendorResult rtscaleConnectEx(const std::string &address)
    {
        return m_lib.Invoke("rtscaleConnectEx",
                            {std::string(".\\lfzk.dat"), std::string(".\\system.cfg"),
                             VendorText(address)});
    }
    //! Negative: a failure code. The records' two text fields are addresses in the maker's
    //! layout, which this process cannot place in their 32-bit fields: they stay zero in the
    //! cluster, and the texts follow it, name and item code of each slot in slot order.
    VendorResult rtscaleTransferPLUCluster(VendorBuffer &cluster, const std::vector<std::string> &texts)
    {
        std::vector<VendorArg> args{Lend(cluster)};
        for (const std::string &text : texts)
            args.emplace_back(VendorText(text));
        return m_lib.Invoke("rtscaleTransferPLUCluster", args);
    }
    VendorResult rtscaleDisConnectEx(const std::string &address)
    {
        return m_lib.Invoke("rtscaleDisConnectEx", {VendorText(address)});
    }

private:
    TVendorLibrary &m_lib;
};

//! SXCOMDLL.dll (Bizerba SC II 800), loaded once per run; its report goes to TransferLog.txt.
class TSxComLibrary
{
public:
    explicit TSxComLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult PLUTransferFunc() { return m_lib.Invoke("PLUTransferFunc"); }

private:
    TVendorLibrary &m_lib;
};

//! JHScale.dll (友声TM-30A), loaded on every download.
class TJhScaleLibrary
{
public:
    explicit TJhScaleLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! 0: the task ran.
    VendorResult JHScale_TxList() { return m_lib.Invoke("JHScale_TxList", {std::int64_t{0}, std::int64_t{0}}); }

private:
    TVendorLibrary &m_lib;
};

//! SyncSDK.dll (壹佳一C-L-115FE), loaded on every download.
class TSyncSdkLibrary
{
public:
    explicit TSyncSdkLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult SDK_Initialize() { return m_lib.Invoke("SDK_Initialize"); }
    //! The scale answered when the word at byte 16 or 20 of the record is non-zero.
    VendorResult SDK_GetDeviceInfo(VendorBuffer &info, std::uint32_t address)
    {
        return m_lib.Invoke("SDK_GetDeviceInfo", {Lend(info), std::int64_t{address}});
    }
    VendorResult SDK_ExecTaskA(std::int32_t word0, const std::filesystem::path &pluFile)
    {
        return m_lib.Invoke("SDK_ExecTaskA",
                            {std::int64_t{word0}, std::int64_t{0}, std::int64_t{18},
                             VendorPath(pluFile), std::int64_t{0}, std::int64_t{1234}});
    }

private:
    TVendorLibrary &m_lib;
};

//! DhScalePluNet.dll (大华TM-A), loaded once.
class TDhScalePluNetLibrary
{
public:
    explicit TDhScalePluNetLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! 0: sent.
    VendorResult dhSendPluDefault() { return m_lib.Invoke("dhSendPluDefault"); }

private:
    TVendorLibrary &m_lib;
};

//! MTScaleAPI.dll (MTScaleKey), loaded once.
class TMtScaleApiLibrary
{
public:
    explicit TMtScaleApiLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult ExecuteTaskInFile(const std::string &task,
                                   const std::filesystem::path &taskFile,
                                   const std::filesystem::path &resultFile)
    {
        return m_lib.Invoke("ExecuteTaskInFile",
                            {VendorText(task), VendorPath(taskFile), VendorPath(resultFile),
                             std::int64_t{1}});
    }

private:
    TVendorLibrary &m_lib;
};

//! scsdll.dll (石田BC8000L), loaded once.
class TScsLibrary
{
public:
    explicit TScsLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! The records joined by LF; the result is not read.
    VendorResult scSendPluAstra(const std::string &records, const std::string &address)
    {
        return m_lib.Invoke("scSendPluAstra",
                            {VendorText(records), VendorText(address), 7061.0, std::int64_t{-1}});
    }

private:
    TVendorLibrary &m_lib;
};

//! Dibalscop.dll (迪宝i585), loaded once.
class TDibalscopLibrary
{
public:
    explicit TDibalscopLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! The answer text goes into `answer` (a result of 0: no text); "OK" means that the items
    //! were sent to the scales of dibalscopScales.ini.
    VendorResult DataSend(VendorBuffer &answer) { return m_lib.Invoke("DataSend", {Lend(answer)}); }

private:
    TVendorLibrary &m_lib;
};

} // namespace devices
