// The vendor libraries and controls the drawer, display and weighing paths call, each with only
// the entry points the till uses. Every call answers the library's result, or nothing when it was
// not done (the library is not loaded or does not export the entry point). Texts are passed as
// the till holds them; a binding to a real library turns them into the library's code page.
#pragma once

#include "core/Codec.h"
#include "core/Gbk.h"
#include "devices/vendor/VendorLibrary.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>

namespace devices {

//! A text as the scale libraries take it: GBK bytes.
inline std::string VendorText(std::string_view text)
{
    const std::vector<std::uint8_t> bytes = core::StrToBytes(text);
    return std::string(bytes.begin(), bytes.end());
}
//! An 8-byte floating out-value.
inline double VendorDouble(const VendorBuffer &buffer)
{
    return std::bit_cast<double>(buffer.ReadInt64());
}
//! The size of the buffer a library copies a returned text into (a returned text longer than
//! this is cut); the entry point answers 0 when it returned no text.
inline constexpr std::size_t kVendorTextReturn = 64;

//! A file as the libraries take it: the full path in the system code page.
inline std::string VendorPath(const std::filesystem::path &path)
{
    return core::Utf8ToGbk(std::filesystem::absolute(path).string(), core::GbkMode::Lenient);
}

//! The pos_ad printer family (pos_ad_dll, pos_ad_freshstar, pos_ad_youan, wintec_pos_ad_dll,
//! wintec_pos_ad_dll_s66, digi_pos_ad_dll): the drawer and the print entry points. Texts are
//! GBK bytes; 240 is the answer "done" where it is tested.
class TPosAdLibrary
{
public:
    explicit TPosAdLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult OpenCashDrawerEx() { return m_lib.Invoke("OpenCashDrawerEx"); }
    VendorResult send_zero() { return m_lib.Invoke("send_zero"); }
    //! The Wintec libraries take a buffer of nine zero bytes.
    VendorResult send_tare(VendorBuffer &zeros) { return m_lib.Invoke("send_tare", {Lend(zeros)}); }
    VendorResult send_tare() { return m_lib.Invoke("send_tare"); }
    VendorResult send_tare(std::int64_t value) { return m_lib.Invoke("send_tare", {value}); }
    //! 240 when done; the same 17-byte buffer then goes to clear_tare.
    VendorResult set_tare_bykey(VendorBuffer &buffer)
    {
        return m_lib.Invoke("set_tare_bykey", {Lend(buffer)});
    }
    VendorResult clear_tare(VendorBuffer &buffer)
    {
        return m_lib.Invoke("clear_tare", {Lend(buffer)});
    }
    //! 240: byte 0 the flags (bit 0 stable, bit 1 zero, bit 2 net), the weight text from byte 1.
    VendorResult read_standard(VendorBuffer &reading)
    {
        return m_lib.Invoke("read_standard", {Lend(reading)});
    }
    VendorResult OpenPrinter() { return m_lib.Invoke("OpenPrinter"); }
    VendorResult ClosePrinterEx() { return m_lib.Invoke("ClosePrinterEx"); }
    VendorResult PrintText(const std::string &gbk, int value)
    {
        return m_lib.Invoke("PrintText", {gbk, std::int64_t{value}});
    }
    VendorResult PrintTextByPaperWidth(const std::string &gbk, int a, int b)
    {
        return m_lib.Invoke("PrintTextByPaperWidth", {gbk, std::int64_t{a}, std::int64_t{b}});
    }
    VendorResult BeginPrint(int code)
    {
        return m_lib.Invoke("BeginPrint", {std::int64_t{code}});
    }
    //! The Wintec libraries' form without a code.
    VendorResult BeginPrint() { return m_lib.Invoke("BeginPrint"); }
    VendorResult PrintBitmapFile(const std::filesystem::path &file, int value)
    {
        return m_lib.Invoke("PrintBitmapFile", {VendorPath(file), std::int64_t{value}});
    }
    VendorResult PrintBitmap(const std::filesystem::path &file)
    {
        return m_lib.Invoke("PrintBitmap", {VendorPath(file)});
    }
    VendorResult CutPaper(int value) { return m_lib.Invoke("CutPaper", {std::int64_t{value}}); }
    //! The DIGI library's form without an argument.
    VendorResult CutPaper() { return m_lib.Invoke("CutPaper"); }
    TVendorLibrary &Library() { return m_lib; }

private:
    TVendorLibrary &m_lib;
};

//! The ZQ_J7 printer library, with the printer handle connected at program start.
class TZqPrinterLibrary
{
public:
    explicit TZqPrinterLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult Prn_Connect(const std::string &port) { return m_lib.Invoke("Prn_Connect", {port}); }
    VendorResult Prn_PrinterInit(int value)
    {
        return m_lib.Invoke("Prn_PrinterInit", {std::int64_t{value}});
    }
    VendorResult Prn_PrintString(const std::string &gbk)
    {
        return m_lib.Invoke("Prn_PrintString", {m_handle, gbk});
    }
    VendorResult Prn_PrintBarcode(const std::string &value, int type, int height, int width, int hri)
    {
        return m_lib.Invoke("Prn_PrintBarcode",
                            {m_handle, value, std::int64_t{type}, std::int64_t{height},
                             std::int64_t{width}, std::int64_t{hri}});
    }
    VendorResult Prn_PrintBMP1B2A(const std::filesystem::path &file, int value)
    {
        return m_lib.Invoke("Prn_PrintBMP1B2A", {m_handle, VendorPath(file), std::int64_t{value}});
    }
    VendorResult Prn_LineFeed(int lines)
    {
        return m_lib.Invoke("Prn_LineFeed", {m_handle, std::int64_t{lines}});
    }
    VendorResult Prn_SetLineSpacing(int value)
    {
        return m_lib.Invoke("Prn_SetLineSpacing", {m_handle, std::int64_t{value}});
    }
    //! Prn_Connect("LPT1") keeps the handle, then Prn_PrinterInit(0); false without a handle.
    bool ConnectAtStart();
    std::int64_t Handle() const { return m_handle; }
    TVendorLibrary &Library() { return m_lib; }

private:
    TVendorLibrary &m_lib;
    std::int64_t m_handle = 0;
};

//! The TP806 label printer library, with the printer object kept for the process once created.
class TEscSdkLibrary
{
public:
    explicit TEscSdkLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! Creates the printer object; 0 = created (the object is kept then).
    VendorResult PrinterCreator(const std::string &model)
    {
        VendorBuffer object(8);
        const VendorResult result = m_lib.Invoke("PrinterCreator", {Lend(object), model});
        if (result && *result == 0) {
            m_printer = object.ReadInt64();
            m_created = true;
        }
        return result;
    }
    VendorResult PortOpen(const std::string &port)
    {
        return m_lib.Invoke("PortOpen", {m_printer, port});
    }
    VendorResult PrintImage(const std::filesystem::path &file)
    {
        return m_lib.Invoke("PrintImage", {m_printer, VendorPath(file)});
    }
    VendorResult DirectIO(const std::string &bytes)
    {
        return m_lib.Invoke("DirectIO",
                            {m_printer, bytes, static_cast<std::int64_t>(bytes.size()),
                             std::int64_t{0}, std::int64_t{0}, std::int64_t{0}});
    }
    bool Created() const { return m_created; }
    bool PortIsOpen() const { return m_portOpen; }
    void SetPortOpen(bool open) { m_portOpen = open; }
    TVendorLibrary &Library() { return m_lib; }

private:
    TVendorLibrary &m_lib;
    std::int64_t m_printer = 0;
    bool m_created = false;
    bool m_portOpen = false;
};

class TPosLSeriesLibrary
{
public:
    explicit TPosLSeriesLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult OpenCashBox() { return m_lib.Invoke("OpenCashBox"); }

private:
    TVendorLibrary &m_lib;
};

class TNksBalanceLibrary
{
public:
    explicit TNksBalanceLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult Open_Cashbox() { return m_lib.Invoke("Open_Cashbox"); }
    VendorResult ScalePort_open() { return m_lib.Invoke("ScalePort_open"); }
    VendorResult Scale_SetZero() { return m_lib.Invoke("Scale_SetZero"); }
    VendorResult Scale_SetTare(VendorBuffer &tare) { return m_lib.Invoke("Scale_SetTare", {Lend(tare)}); }
    //! 0: a reading; an 8-byte weight, then zero, net, stable and overload as 4-byte values.
    VendorResult Scale_GetWeight(VendorBuffer &weight,
                                 VendorBuffer &zero,
                                 VendorBuffer &net,
                                 VendorBuffer &stable,
                                 VendorBuffer &overload)
    {
        return m_lib.Invoke("Scale_GetWeight",
                            {Lend(weight), Lend(zero), Lend(net), Lend(stable), Lend(overload)});
    }

private:
    TVendorLibrary &m_lib;
};

class TBizOposLibrary
{
public:
    explicit TBizOposLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult OpenDrawer() { return m_lib.Invoke("OpenDrawer"); }
    VendorResult KickoutDrawer() { return m_lib.Invoke("KickoutDrawer"); }
    //! The scale, printer and drawer starts and closes; 0 is success.
    VendorResult Call(std::string_view entry) { return m_lib.Invoke(entry); }
    VendorResult ZeroScale() { return m_lib.Invoke("ZeroScale"); }
    VendorResult SetTare() { return m_lib.Invoke("SetTare"); }
    //! 0: a reading; an 8-byte weight and a 4-byte state.
    VendorResult GetCurrentWeightAndState(VendorBuffer &weight, VendorBuffer &state)
    {
        return m_lib.Invoke("GetCurrentWeightAndState", {Lend(weight), Lend(state)});
    }
    //! 1 the normal sale mode, 2 the barcode-scale mode.
    VendorResult SetPrinterMode(int mode)
    {
        return m_lib.Invoke("SetPrinterMode", {std::int64_t{mode}});
    }
    VendorResult SetPaperType(int type) { return m_lib.Invoke("SetPaperType", {std::int64_t{type}}); }
    VendorResult SetLabelLayout(const std::filesystem::path &file)
    {
        return m_lib.Invoke("SetLabelLayout", {VendorPath(file)});
    }
    //! The single-printer calls, or with `dual` those of the second printer.
    VendorResult PrintBitmap(const std::filesystem::path &file, bool dual = false)
    {
        return m_lib.Invoke(dual ? "DualPrinterPrintBitmap" : "PrintBitmap", {VendorPath(file)});
    }
    VendorResult PrintTextFile(const std::filesystem::path &file, int value, bool dual = false)
    {
        return m_lib.Invoke(dual ? "DualPrinterPrintTextFile" : "PrintTextFile",
                            {VendorPath(file), std::int64_t{value}});
    }
    VendorResult PrintImageOnLabel(const std::filesystem::path &file, bool dual = false)
    {
        return m_lib.Invoke(dual ? "DualPrinterPrintImageOnLabel" : "PrintImageOnLabel",
                            {VendorPath(file)});
    }
    TVendorLibrary &Library() { return m_lib; }

private:
    TVendorLibrary &m_lib;
};

class TNaikesiLibrary
{
public:
    explicit TNaikesiLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! 0xE4 zero, 0xE5 tare, 0xE8 open the drawer.
    VendorResult ScalePort_send(std::uint8_t command)
    {
        return m_lib.Invoke("ScalePort_send", {std::int64_t{command}});
    }
    VendorResult ScalePort_open(int port)
    {
        return m_lib.Invoke("ScalePort_open", {std::int64_t{port}});
    }
    VendorResult ScalePort_close() { return m_lib.Invoke("ScalePort_close"); }
    //! An 8-byte weight and a status byte.
    VendorResult GET_WeightEX(VendorBuffer &weight, VendorBuffer &status)
    {
        return m_lib.Invoke("GET_WeightEX", {Lend(weight), Lend(status)});
    }

private:
    TVendorLibrary &m_lib;
};

//! The ACS-A280 printer library, with the port it keeps for the process (shared by printing and
//! the drawer).
class TPosSdkLibrary
{
public:
    explicit TPosSdkLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult
    POS_Port_OpenA(const std::string &port, int baud, int flow, const std::string &params)
    {
        return m_lib.Invoke("POS_Port_OpenA",
                            {port, std::int64_t{baud}, std::int64_t{flow}, params});
    }
    VendorResult POS_Control_CashDraw(std::int64_t port, int pin, int on, int off)
    {
        return m_lib.Invoke("POS_Control_CashDraw",
                            {port, std::int64_t{pin}, std::int64_t{on}, std::int64_t{off}});
    }
    VendorResult POS_Port_Close(std::int64_t port)
    {
        return m_lib.Invoke("POS_Port_Close", {port});
    }
    VendorResult POS_Output_SendLocalFileA(const std::filesystem::path &file)
    {
        return m_lib.Invoke("POS_Output_SendLocalFileA", {m_port, VendorPath(file)});
    }
    VendorResult POS_Output_PrintFontStringA(const std::string &gbk)
    {
        return m_lib.Invoke("POS_Output_PrintFontStringA",
                            {m_port, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                             std::int64_t{0}, std::int64_t{0}, gbk});
    }
    VendorResult POS_Output_PrintBmpDirectA(const std::filesystem::path &file)
    {
        return m_lib.Invoke("POS_Output_PrintBmpDirectA", {m_port, VendorPath(file)});
    }
    //! Opens the port ("LPT1", 1001, 0, "") when it is not open yet; printing and the drawer
    //! share it.
    void EnsurePort();
    TVendorLibrary &Library() { return m_lib; }

    //! Opens the port on first use ("LPT1", 1001, 0, ""), then kicks the drawer.
    void OpenAcsA280Drawer();
    //! Closes the port when it was opened (the cashier leaves through the exit tile).
    void CloseAcsA280Port();
    std::int64_t PortHandle() const { return m_port; }

private:
    TVendorLibrary &m_lib;
    std::int64_t m_port = 0;
};

class TCashdrawerLibrary
{
public:
    explicit TCashdrawerLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult HSInitCashDrawer(int value)
    {
        return m_lib.Invoke("HSInitCashDrawer", {std::int64_t{value}});
    }
    VendorResult HSOpenCashDrawer(int value)
    {
        return m_lib.Invoke("HSOpenCashDrawer", {std::int64_t{value}});
    }

private:
    TVendorLibrary &m_lib;
};

class TBK1LineDisplayLibrary
{
public:
    explicit TBK1LineDisplayLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult ConnectLCDTo(int port)
    {
        return m_lib.Invoke("ConnectLCDTo", {std::int64_t{port}});
    }
    VendorResult LCDDisplayTextAt(const std::string &text, int row, int column)
    {
        return m_lib.Invoke("LCDDisplayTextAt",
                            {text,
                             static_cast<std::int64_t>(text.size()),
                             std::int64_t{row},
                             std::int64_t{column}});
    }
    VendorResult LCDClearText() { return m_lib.Invoke("LCDClearText"); }
    VendorResult DisConnectLCD() { return m_lib.Invoke("DisConnectLCD"); }

private:
    TVendorLibrary &m_lib;
};

class THSDisplayLibrary
{
public:
    explicit THSDisplayLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! kind 4 for the VG210A, 2 for the VC110.
    VendorResult HSOpenDComm(int port, int kind)
    {
        return m_lib.Invoke("HSOpenDComm", {std::int64_t{port}, std::int64_t{kind}});
    }
    VendorResult VG210A_Init() { return m_lib.Invoke("VG210A_Init"); }
    VendorResult VC110_Init() { return m_lib.Invoke("VC110_Init"); }
    VendorResult VG210A_Display(int line, const std::string &text)
    {
        return m_lib.Invoke("VG210A_Display", {std::int64_t{line}, text});
    }
    VendorResult VC110_Display(int kind, const std::string &text)
    {
        return m_lib.Invoke("VC110_Display", {std::int64_t{kind}, text});
    }
    VendorResult VG210A_Cls() { return m_lib.Invoke("VG210A_Cls"); }
    VendorResult VC110_Cls() { return m_lib.Invoke("VC110_Cls"); }
    VendorResult HSCloseDComm() { return m_lib.Invoke("HSCloseDComm"); }

private:
    TVendorLibrary &m_lib;
};

//! The ACS-A280 LED display, with its open flag.
class TTpd108Library
{
public:
    explicit TTpd108Library(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult OpenComm(const std::string &port, int rate)
    {
        return m_lib.Invoke("OpenComm", {port, std::int64_t{rate}});
    }
    VendorResult CloseComm() { return m_lib.Invoke("CloseComm"); }
    VendorResult LED_ClearScreen() { return m_lib.Invoke("LED_ClearScreen"); }
    VendorResult LED_Display(const std::string &text, int mode)
    {
        return m_lib.Invoke("LED_Display", {text, std::int64_t{mode}});
    }

    //! True at once when open; else opens it; a failure logs "Error opening serial port".
    bool OpenTpd108Port(const std::string &port, int rate);
    //! The display's answer while open, else 0.
    std::int64_t ShowTpd108Text(const std::string &text, int mode);
    void ClearTpd108Display() { LED_ClearScreen(); }
    void CloseTpd108Port();
    bool IsOpen() const { return m_open; }

private:
    TVendorLibrary &m_lib;
    bool m_open = false;
};

class TWinDisplayLibrary
{
public:
    explicit TWinDisplayLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult OpenDComm(int port)
    {
        return m_lib.Invoke("OpenDComm", {std::int64_t{port}, std::int64_t{0}});
    }
    VendorResult DisplayStr(const std::string &text, int lamp)
    {
        return m_lib.Invoke("DisplayStr",
                            {text, static_cast<std::int64_t>(text.size()), std::int64_t{lamp}});
    }
    VendorResult ClearDisplay() { return m_lib.Invoke("ClearDisplay"); }
    VendorResult CloseDComm() { return m_lib.Invoke("CloseDComm"); }

private:
    TVendorLibrary &m_lib;
};

//! An OPOS control (cash drawer, line display, the older LDCNTLib line display): created on
//! first use and kept, then opened, claimed and enabled.
class TOposControl
{
public:
    TOposControl(TVendorLibrary &lib, std::filesystem::path path)
        : m_lib(lib)
        , m_path(std::move(path))
    {}
    //! Creates the control when it does not exist yet; false when it cannot be had.
    bool Create();
    bool Exists() const { return m_lib.Loaded(); }
    //! Forgets the control (the display's close).
    void Destroy() { m_lib.Unbind(); }

    VendorResult Open(const std::string &deviceName) { return m_lib.Invoke("Open", {deviceName}); }
    VendorResult ClaimDevice(int timeout)
    {
        return m_lib.Invoke("ClaimDevice", {std::int64_t{timeout}});
    }
    VendorResult SetDeviceEnabled(bool on)
    {
        return m_lib.Invoke("DeviceEnabled", {std::int64_t{on ? 1 : 0}});
    }
    VendorResult ReleaseDevice() { return m_lib.Invoke("ReleaseDevice"); }
    VendorResult Close() { return m_lib.Invoke("Close"); }
    //! Cash drawer.
    VendorResult OpenDrawer() { return m_lib.Invoke("OpenDrawer"); }
    //! Line displays.
    VendorResult DisplayText(const std::string &text, int attribute)
    {
        return m_lib.Invoke("DisplayText", {text, std::int64_t{attribute}});
    }
    VendorResult DisplayTextAt(int row, int column, const std::string &text, int attribute)
    {
        return m_lib.Invoke(
            "DisplayTextAt",
            {std::int64_t{row}, std::int64_t{column}, text, std::int64_t{attribute}});
    }
    VendorResult ClearText() { return m_lib.Invoke("ClearText"); }

private:
    TVendorLibrary &m_lib;
    std::filesystem::path m_path;
};

class TWeighingModuleLibrary
{
public:
    explicit TWeighingModuleLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult ScalePort_open(int port, int baud)
    {
        return m_lib.Invoke("ScalePort_open", {std::int64_t{port}, std::int64_t{baud}});
    }
    VendorResult Set_Zero() { return m_lib.Invoke("Set_Zero"); }
    VendorResult Set_Tare() { return m_lib.Invoke("Set_Tare"); }
    //! A 14-byte buffer of blanks: byte 0 the status, bytes 1 to 6 the weight text.
    VendorResult Get_Weight(VendorBuffer &reading)
    {
        return m_lib.Invoke("Get_Weight", {Lend(reading)});
    }

private:
    TVendorLibrary &m_lib;
};

class TPcboxLibrary
{
public:
    explicit TPcboxLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult pcbox_InitAndOpenComm(int port)
    {
        return m_lib.Invoke("pcbox_InitAndOpenComm", {std::int64_t{port}});
    }
    VendorResult pcbox_zero() { return m_lib.Invoke("pcbox_zero"); }
    VendorResult pcbox_tare() { return m_lib.Invoke("pcbox_tare"); }
    //! 1: a reading, 3: none; five 4-byte values: grams, unused, stable, zero, net.
    VendorResult pcbox_GetWeight(VendorBuffer &grams,
                                 VendorBuffer &unused,
                                 VendorBuffer &stable,
                                 VendorBuffer &zero,
                                 VendorBuffer &net)
    {
        return m_lib.Invoke("pcbox_GetWeight",
                            {Lend(grams), Lend(unused), Lend(stable), Lend(zero), Lend(net)});
    }

private:
    TVendorLibrary &m_lib;
};

//! PS1DLL.dll. GetWeight returns a text: the binding copies it into the lent buffer and
//! answers 0 when there was none.
class TPs1Library
{
public:
    explicit TPs1Library(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult CreateComm() { return m_lib.Invoke("CreateComm"); }
    //! Non-zero when open.
    VendorResult openport(const std::string &port, int baud)
    {
        return m_lib.Invoke("openport", {VendorText(port), std::int64_t{baud}});
    }
    VendorResult GetWeight(VendorBuffer &text) { return m_lib.Invoke("GetWeight", {Lend(text)}); }
    VendorResult ClearZero() { return m_lib.Invoke("ClearZero"); }
    VendorResult Peelskin() { return m_lib.Invoke("Peelskin"); }
    //! Non-zero when the scale took the unit price.
    VendorResult SendPrice(double price) { return m_lib.Invoke("SendPrice", {price}); }

private:
    TVendorLibrary &m_lib;
};

//! SensorDll.dll, the OS scales; __GetWeight returns its text as PS1DLL's GetWeight does.
class TSensorLibrary
{
public:
    explicit TSensorLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult Open(const std::string &port, int baud)
    {
        return m_lib.Invoke("__Open", {VendorText(port), std::int64_t{baud}});
    }
    VendorResult GetWeight(VendorBuffer &text) { return m_lib.Invoke("__GetWeight", {Lend(text)}); }
    VendorResult uCleart() { return m_lib.Invoke("__uCleart"); }
    VendorResult udeTare() { return m_lib.Invoke("__udeTare"); }

private:
    TVendorLibrary &m_lib;
};

//! ScalesSDK.dll (HPRT_C_S1).
class TScalesSdkLibrary
{
public:
    explicit TScalesSdkLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult PRT_Open(const std::string &connection)
    {
        return m_lib.Invoke("PRT_Open", {VendorText(connection)});
    }
    VendorResult PRT_OPBoxProtocol() { return m_lib.Invoke("PRT_OPBoxProtocol"); }
    //! 1: the 100-byte buffer holds a zero-terminated result text.
    VendorResult PRT_GetResult(VendorBuffer &text)
    {
        return m_lib.Invoke("PRT_GetResult", {Lend(text)});
    }
    VendorResult PRT_Zero() { return m_lib.Invoke("PRT_Zero"); }
    VendorResult PRT_Tare() { return m_lib.Invoke("PRT_Tare"); }

private:
    TVendorLibrary &m_lib;
};

//! ZQEBSDK.dll (SMART-A180).
class TZqEbLibrary
{
public:
    explicit TZqEbLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! Non-zero when connected.
    VendorResult EB_Connect(const std::string &port, int baud)
    {
        return m_lib.Invoke("EB_Connect", {VendorText(port), std::int64_t{baud}});
    }
    //! Two 11-byte texts (weight, tare); 0 or above, −128 or −120 is a reading.
    VendorResult EB_GetWeight2(VendorBuffer &weight, VendorBuffer &tare)
    {
        return m_lib.Invoke("EB_GetWeight2", {Lend(weight), Lend(tare)});
    }
    VendorResult EB_SetZero() { return m_lib.Invoke("EB_SetZero"); }
    VendorResult EB_SetNetWeight() { return m_lib.Invoke("EB_SetNetWeight"); }
    VendorResult EB_ClearTare() { return m_lib.Invoke("EB_ClearTare"); }

private:
    TVendorLibrary &m_lib;
};

//! LF_ACS_C2.dll and LF_ACS_C2_NEW.dll (LONGFLY, LONGFLY_NEW).
class TLfAcsLibrary
{
public:
    explicit TLfAcsLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! 240: an 18-byte buffer, byte 0 the flags, bytes 1 to 8 the weight text.
    VendorResult read_standard_stdcall(VendorBuffer &reading)
    {
        return m_lib.Invoke("read_standard_stdcall", {Lend(reading)});
    }
    VendorResult send_zero_stdcall() { return m_lib.Invoke("send_zero_stdcall"); }
    VendorResult send_tare_stdcall(VendorBuffer &buffer)
    {
        return m_lib.Invoke("send_tare_stdcall", {Lend(buffer)});
    }

private:
    TVendorLibrary &m_lib;
};

//! EHEScale.dll (ETSA-15).
class TEheScaleLibrary
{
public:
    explicit TEheScaleLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    //! Negative on failure.
    VendorResult etsa_init_normal(const std::string &port)
    {
        return m_lib.Invoke("etsa_init_normal", {VendorText(port)});
    }
    //! Bits 0 to 23 grams, 24 overload, 25 stable, 26 zero, 28 net, 29 negative.
    VendorResult etsa_get_flag_and_weight() { return m_lib.Invoke("etsa_get_flag_and_weight"); }
    VendorResult etsa_zero() { return m_lib.Invoke("etsa_zero"); }
    VendorResult etsa_tare() { return m_lib.Invoke("etsa_tare"); }

private:
    TVendorLibrary &m_lib;
};

//! The default scale library: it handles the port and posts its readings as messages
//! (5125 to 5132) to the registered sink, from its own thread.
class TLowScalePletteLibrary
{
public:
    explicit TLowScalePletteLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult openport(const std::string &port, int baud)
    {
        return m_lib.Invoke("openport", {port, std::int64_t{baud}});
    }
    //! The sink is called on the library's thread: the caller hands the message on to the UI
    //! thread itself.
    bool SetRecvHandle(VendorCallback sink)
    {
        return m_lib.SetCallback("SetRecvHandle", std::move(sink));
    }
    VendorResult uCleart() { return m_lib.Invoke("uCleart"); }
    VendorResult udeTare() { return m_lib.Invoke("udeTare"); }
    VendorResult uFunction() { return m_lib.Invoke("uFunction"); }

private:
    TVendorLibrary &m_lib;
};

} // namespace devices
