// The vendor libraries and controls the drawer, display and weighing paths call, each with only
// the entry points the till uses. Every call answers the library's result, or nothing when it was
// not done (the library is not loaded or does not export the entry point). Texts are passed as
// the till holds them; a binding to a real library turns them into the library's code page.
#pragma once

#include "devices/vendor/VendorLibrary.h"

#include <cstdint>
#include <string>

namespace devices {

//! The drawer entry point of the pos_ad printer family (pos_ad_dll, pos_ad_freshstar,
//! wintec_pos_ad_dll, wintec_pos_ad_dll_s66, digi_pos_ad_dll).
class TPosAdLibrary
{
public:
    explicit TPosAdLibrary(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult OpenCashDrawerEx() { return m_lib.Invoke("OpenCashDrawerEx"); }

private:
    TVendorLibrary &m_lib;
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
