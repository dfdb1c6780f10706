/*
 * Puts prices, totals, weights and change on one of several customer displays, chosen afresh at
 * each call from the Port and Brand strings of the settings passed in. Callers open the display,
 * then show or clear, then close, with the same settings each time, because a serial send needs
 * the port that opening left open. Each show routine is an if chain in which the first match wins,
 * and hands composed text to a helper for that device type. The serial helpers share one port
 * object; the other devices are reached through the library registry.
 */
#include "devices/drawer_display/PoleDisplay.h"

#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "params/retail/TextPadding.h"
#include "platform/ports/PortName.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace devices {

using namespace std::chrono_literals;

namespace {

// Port values refused by a whole, case-sensitive match before the search for "com" begins. A
// device missing here, such as WINTEC_CD100, is refused by that search instead, since its name
// holds no "com".
const char *const kNotSerial[] = {"OPOS",
                                  "OPOS2000",
                                  "OPOS600",
                                  "OPOS7200",
                                  "iSmart",
                                  "WINTEC_SCALC",
                                  "WINTEC_SCALC_V2",
                                  "BIZERBA",
                                  "DIGI_RM5800",
                                  "DIBAL CS-1000",
                                  "自定义"};

// 1234.5 becomes "1,234.50".
std::string Money(double value)
{
    return core::FormatFloat("#,##0.00", value);
}
// Three decimals, so 1.5 becomes "1.500".
std::string WeightText(double value)
{
    return core::FormatFloat("#,##0.000", value);
}
// No thousands comma: 1234.5 becomes "1234.50". It serves the displays that get a bare number
// without a caption.
std::string Plain(double value)
{
    return core::FormatFloat("0.00", value);
}
// A Chinese character counts as two bytes, so "总计: " already takes 6 of a 32-byte field.
std::string Pad(std::string_view text, std::size_t width)
{
    return params::PadTextRight(text, width);
}

//! The port number of a setting ("COM3" is 3, "COM12" is 12); `fallback` when it names none or
//! port 0.
int PortOf(const std::string &name, int fallback)
{
    // A missing number and port 0 both end in the fallback, so the result is positive whenever the
    // fallback is.
    const auto number = platform::PortNumber(name);
    return number && *number > 0 ? *number : fallback;
}

//! The amount command of the serial displays: ESC "QA", the money text, CR.
std::string AmountCommand(double value)
{
    // 12.5 goes out as ESC, Q, A, the text 12.50 and CR. From 1000 upwards the thousands comma is
    // part of the bytes sent.
    return "\x1b\x51\x41" + Money(value) + "\r";
}

std::string LampCommand(char lamp)
{
    // The std::string around the literal is needed: adding a char to a bare literal would move the
    // pointer instead of appending the byte.
    return std::string("\x1b\x73") + lamp;
}

} // namespace

bool IsSerialPoleDisplay(const config::TPoleDisplay &display)
{
    for (const char *key : kNotSerial)
        if (display.Port == key)
            return false;
    // Lowered in a copy, because the setting itself is compared case-sensitively elsewhere.
    std::string lower = display.Port;
    // The parameter is unsigned char because std::tolower is undefined for negative values, and a
    // Port with Chinese text has bytes above 0x7F.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(std::tolower(c));
    });
    // Matches at any position, so "COM3" and "com1" both count; an empty Port does not.
    return lower.find("com") != std::string::npos;
}

TLineDisplayText ComposeLineDisplayText(const model::TPosOrderDetail &line)
{
    TLineDisplayText text;
    text.Line0 = params::PadTextRight(line.OrderDetailItem, 25);
    // Four blanks and three columns of 7 make 25, the width of the row above. Quantity 1.5, price
    // 12 and money 18 give the columns "  1.500", "  12.00" and "  18.00", with no thousands comma
    // to use up a place.
    text.Line1 = "    " + params::PadTextLeft(core::FormatFloat("0.000", line.OrderDetailAmount), 7)
                 + params::PadTextLeft(core::FormatFloat("0.00", line.OrderDetailPrice), 7)
                 + params::PadTextLeft(core::FormatFloat("0.00", line.OrderDetailPaymentMoney), 7);
    return text;
}

// Called inside the job that LineDisplayTask starts. The text refers to the copy held by that
// job's closure, so it stays valid for the whole call.
void RunLineDisplayTask(TBK1LineDisplayLibrary display, const TLineDisplayText &text)
{
    display.LCDClearText();
    display.LCDDisplayTextAt(text.Line0, 0, 0);
    display.LCDDisplayTextAt(text.Line1, 1, 0);
}

// --- The serial display port ------------------------------------------------------------------

int TComDisplayPort::com_init(int port, int baudRate)
{
    // Whatever is thrown while resolving or opening ends as a log line and 0, so a display that
    // cannot be opened does not stop the caller.
    try {
        const std::string name = "COM" + std::to_string(port);
        const auto target = m_ports.Resolve(name);
        // A name that resolves to nothing, or to something other than a device, is refused before
        // the port is touched.
        if (!target || target->kind != platform::PortTarget::Kind::Device) {
            core::LogError("顾显端口无效: " + name);
            return 0;
        }
        platform::SerialSettings settings;
        settings.BaudRate = baudRate;
        m_port.Open(target->path, settings);
        // Reached only after a successful open, which re-arms the closed-port message in com_send.
        // After a failed open the flag keeps its value, so the message is not repeated.
        m_closedSendLogged = false;
        return 1;
    } catch (const std::exception &e) {
        core::LogError(std::string("顾显端口打开失败: ") + e.what());
        return 0;
    }
}

int TComDisplayPort::com_send(std::string_view bytes)
{
    if (!m_port.IsOpen()) {
        // Each amount shown makes two sends, so without the flag a closed port would add two log
        // lines per amount.
        if (!m_closedSendLogged)
            core::LogError("顾显端口未打开，顾显内容未显示");
        m_closedSendLogged = true;
        return 0;
    }
    try {
        // A failed write is logged each time, unlike a closed port, and the port is not closed
        // here, so the next send tries again.
        m_port.Write(bytes);
        return 1;
    } catch (const std::exception &e) {
        core::LogError(std::string("顾显写入失败: ") + e.what());
        return 0;
    }
}

// Answers 0 when nothing was open, so closing a plain serial display a second time reports false.
// An exception from Close is not caught here; ClearOrClose catches it for its own calls.
int TComDisplayPort::com_rest()
{
    if (!m_port.IsOpen())
        return 0;
    m_port.Close();
    return 1;
}

// --- The display ------------------------------------------------------------------------------

TPosDisplay::TPosDisplay(TPoleDisplayDevices devices)
    : m_devices(std::move(devices))
    , m_com(m_devices.Ports)
{
    // The older OPOS line display control exists for the whole run.
    m_devices.Libraries.LdcntLineDisplay().Create();
}

// The order of the tests matters. Named Port values come first, then the brands, and plain serial
// last: an HS_VG210A on "COM4" also passes IsSerialPoleDisplay and would otherwise be opened as a
// plain serial port. Nothing is returned, and a failed com_init shows only in the log, while an
// exception from a vendor library reaches the caller.
void TPosDisplay::OpenPosDisplay(const config::TPoleDisplay &d)
{
    if (!d.Enabled)
        return;
    VendorLibraryRegistry &libs = m_devices.Libraries;
    const std::string &port = d.Port;
    if (port == "OPOS") {
        TOposControl &control = libs.LdcntLineDisplay();
        control.Create();
        control.Open(d.DeviceName);
        control.ClaimDevice(0);
        control.ClearText();
        control.SetDeviceEnabled(true);
    } else if (port == "OPOS2000" || port == "OPOS7200" || port == "OPOS600") {
        // This control is created at opening and destroyed at closing, and the show routines ask
        // whether it exists before they write. When it cannot be created, opening ends here
        // without a message.
        TOposControl &control = libs.OposLineDisplay();
        if (!control.Exists() && !control.Create())
            return;
        control.Open(d.DeviceName);
        control.ClaimDevice(0);
        control.SetDeviceEnabled(true);
        control.ClearText();
    } else if (port == "DIGI_RM5800") {
        libs.BK1LineDisplay().ConnectLCDTo(3);
    } else if (port == "WINTEC_CD100") {
        // Port holds the type name for this display, so the port number comes from DeviceName:
        // "COM3" opens 3, a name without a number opens 5. It shares m_com with the plain serial
        // displays but runs at 9600 baud instead of 2400.
        m_com.com_init(PortOf(d.DeviceName, 5), 9600);
    } else if (port == "WINTEC_CD110") {
        libs.WinDisplay().OpenDComm(PortOf(d.DeviceName, 5));
    } else if (port == "ACS-A280") {
        libs.Tpd108().OpenTpd108Port(d.DeviceName, 2400);
    } else if (d.Brand == "HS_VG210A") {
        // These types are recognised by Brand, which leaves Port free for the port number: "COM3"
        // gives 3, and a Port without a number gives 4.
        libs.HSDisplay().HSOpenDComm(PortOf(d.Port, 4), 4);
        libs.HSDisplay().VG210A_Init();
    } else if (d.Brand == "HS_VC110") {
        libs.HSDisplay().HSOpenDComm(PortOf(d.Port, 2), 2);
        libs.HSDisplay().VC110_Init();
    } else if (IsSerialPoleDisplay(d)) {
        // "COM2" opens port 2; a Port that contains "com" but no number opens port 1.
        m_com.com_init(PortOf(d.Port, 1), 2400);
    }
}

// Enabled is not tested, unlike in ClearPosDisplay, so a display opened before it was switched off
// in the settings can still be closed.
bool TPosDisplay::ClosePosDisplay(const config::TPoleDisplay &d)
{
    return ClearOrClose(d, true);
}

bool TPosDisplay::ClearPosDisplay(const config::TPoleDisplay &d)
{
    if (!d.Enabled)
        return false;
    return ClearOrClose(d, false);
}

// The test order follows OpenPosDisplay in keeping plain serial last. False does not always mean a
// failure: the branches whose device call gives no answer used here return it too. An exception
// from any device is logged and also becomes false.
bool TPosDisplay::ClearOrClose(const config::TPoleDisplay &d, bool close)
{
    VendorLibraryRegistry &libs = m_devices.Libraries;
    const std::string &port = d.Port;
    try {
        if (close) {
            if (port == "OPOS") {
                // Closed but not destroyed, because this control is created once for the whole
                // run.
                libs.LdcntLineDisplay().Close();
                return true;
            }
            if (port == "OPOS2000" || port == "OPOS7200" || port == "OPOS600") {
                TOposControl &control = libs.OposLineDisplay();
                if (!control.Exists())
                    return false;
                // The text is cleared while the device is still enabled and claimed; then opening
                // is undone in reverse order, and destroying the control comes last.
                control.ClearText();
                control.SetDeviceEnabled(false);
                control.ReleaseDevice();
                control.Close();
                control.Destroy();
                return true;
            }
            if (port == "DIGI_RM5800")
                libs.BK1LineDisplay().DisConnectLCD();
            else if (port == "WINTEC_CD100")
                m_com.com_rest();
            else if (port == "ACS-A280")
                libs.Tpd108().CloseTpd108Port();
            else if (port == "WINTEC_CD110")
                libs.WinDisplay().CloseDComm();
            else if (d.Brand == "HS_VG210A" || d.Brand == "HS_VC110")
                libs.HSDisplay().HSCloseDComm();
            else if (IsSerialPoleDisplay(d))
                return m_com.com_rest() != 0;
            return false;
        }
        if (port == "OPOS") {
            libs.LdcntLineDisplay().ClearText();
        } else if (port == "OPOS2000" || port == "OPOS7200" || port == "OPOS600") {
            if (libs.OposLineDisplay().Exists())
                libs.OposLineDisplay().ClearText();
        } else if (port == "DIGI_RM5800") {
            libs.BK1LineDisplay().LCDClearText();
        } else if (port == "WINTEC_CD100") {
            // The result is kept before the pause. The pause holds up the calling thread for 200
            // ms whether or not the send worked.
            const bool sent = m_com.com_send("\x0c") != 0;
            m_devices.Sleeper.Sleep(200ms);
            return sent;
        } else if (port == "WINTEC_CD110") {
            libs.WinDisplay().ClearDisplay();
            m_devices.Sleeper.Sleep(200ms);
        } else if (d.Brand == "HS_VG210A") {
            libs.HSDisplay().VG210A_Cls();
        } else if (d.Brand == "HS_VC110") {
            libs.HSDisplay().VC110_Cls();
        } else if (port == "ACS-A280") {
            libs.Tpd108().ClearTpd108Display();
        } else if (IsSerialPoleDisplay(d)) {
            // ESC @ clears the plain serial displays, where the WINTEC_CD100 above takes a form
            // feed.
            return m_com.com_send("\x1b\x40") != 0;
        }
        return false;
    } catch (const std::exception &e) {
        // Both operations share this handler, so the prefix tells which of them failed.
        core::LogError(std::string(close ? "ClosePosDisplay ERROR: " : "ClearPosDisplay ERROR: ")
                       + e.what());
        return false;
    }
}

// --- Steps shared by the show routines --------------------------------------------------------

void TPosDisplay::LdcntRows(const std::string &row0, const std::string &row1, bool hasRow0)
{
    // The clear comes first, so a call without row 0 leaves the top row blank instead of showing
    // the previous text. ShowPosDisplayTotal uses it that way.
    TOposControl &control = m_devices.Libraries.LdcntLineDisplay();
    control.ClearText();
    if (hasRow0)
        control.DisplayTextAt(0, 0, row0, 0);
    control.DisplayTextAt(1, 0, row1, 0);
}

bool TPosDisplay::OposShown()
{
    return m_devices.Libraries.OposLineDisplay().Exists();
}

// The texts are written one after the other without positions, so each is padded to 20 bytes: the
// second then starts after a full field, and blanks overwrite the tail of longer earlier text when
// the display is not cleared. An empty second text still sends 20 blanks. Callers ask for the
// carriage return on OPOS2000 and not on OPOS600.
void TPosDisplay::OposLines(bool carriageReturn, bool clear, const std::string &first,
                            const std::string &second)
{
    TOposControl &control = m_devices.Libraries.OposLineDisplay();
    if (clear)
        control.ClearText();
    if (carriageReturn)
        control.DisplayText("\r", 0);
    control.DisplayText(Pad(first, 20), 0);
    control.DisplayText(Pad(second, 20), 0);
}

// Callers pass four fields padded to 32 bytes each. The text is captured by copy, but the control
// by reference, so the registry's control must outlive the job. Exists is asked again inside the
// job, because the display may be closed between starting the job and running it.
void TPosDisplay::Opos7200(const std::string &text)
{
    TOposControl &control = m_devices.Libraries.OposLineDisplay();
    m_devices.Jobs.Start("TOPOSlineDisplayThread", [&control, text] {
        if (control.Exists())
            control.DisplayText(text, 0);
    });
}

// The amount goes first, then the lamp that marks what kind of amount it is. WINTEC_CD100 callers
// pass a raw byte such as '\x02', plain serial callers a digit character such as '2'; the two are
// different bytes and cannot be swapped.
void TPosDisplay::ComAmount(double value, char lamp)
{
    m_com.com_send(AmountCommand(value));
    m_com.com_send(LampCommand(lamp));
}

// An empty second line is not sent, so row 2 stays blank after the clear.
void TPosDisplay::HsTwoLines(const std::string &line1, const std::string &line2)
{
    THSDisplayLibrary hs = m_devices.Libraries.HSDisplay();
    hs.VG210A_Cls();
    hs.VG210A_Display(1, line1);
    if (!line2.empty())
        hs.VG210A_Display(2, line2);
}

// Writes on the calling thread, unlike LineDisplayTask, which uses the same display from a job.
void TPosDisplay::DigiRows(const std::string &row0, const std::string &row1)
{
    TBK1LineDisplayLibrary bk1 = m_devices.Libraries.BK1LineDisplay();
    bk1.LCDClearText();
    if (!row0.empty())
        bk1.LCDDisplayTextAt(row0, 0, 0);
    bk1.LCDDisplayTextAt(row1, 1, 0);
}

// The two rows are composed here, before the job starts, so the job never reads the order line,
// which the caller may change or free meanwhile.
void TPosDisplay::LineDisplayTask(const model::TPosOrderDetail &line)
{
    m_devices.Jobs.Start("TLineDisplayTask",
                         [display = m_devices.Libraries.BK1LineDisplay(),
                          text = ComposeLineDisplayText(line)] {
                             RunLineDisplayTask(display, text);
                         });
}

// --- The show routines, each testing the types in its own order -------------------------------

void TPosDisplay::ShowPosDisplayPrice(const config::TPoleDisplay &d, double price)
{
    if (!d.Enabled)
        return;
    // Only plain serial displays without a Brand are served; with other settings the call shows
    // nothing. ShowPosDisplayPriceWeight and ShowPosDisplayMoneyWeight end here for displays they
    // have no branch for.
    if (d.Brand.empty() && IsSerialPoleDisplay(d))
        ComAmount(price, '1');
}

void TPosDisplay::ShowPosDisplayTotal(const config::TPoleDisplay &d, double total)
{
    if (!d.Enabled)
        return;
    VendorLibraryRegistry &libs = m_devices.Libraries;
    const std::string &port = d.Port;
    if (port == "OPOS") {
        // The first row is passed empty and skipped, so the total stands alone on the second row.
        LdcntRows("", "TOTAL: " + Money(total), false);
    } else if (port == "OPOS2000") {
        if (OposShown())
            OposLines(true, true, "TOTAL: " + Money(total), "");
    } else if (port == "OPOS600") {
        if (OposShown())
            OposLines(false, true, "TOTAL: " + Money(total), "");
    } else if (port == "OPOS7200") {
        // One field of 32 and 96 blanks keep the 128-byte layout of the other OPOS7200 texts and
        // blank out the fields that those fill.
        if (OposShown())
            Opos7200(Pad("总计: " + Money(total), 32) + Pad("", 96));
    } else if (port == "DIGI_RM5800") {
        libs.BK1LineDisplay().LCDClearText();
        libs.BK1LineDisplay().LCDDisplayTextAt("请您付款: " + Money(total), 1, 0);
    } else if (port == "WINTEC_CD100") {
        ComAmount(total, '\x02');
    } else if (port == "WINTEC_CD110") {
        libs.WinDisplay().DisplayStr(Plain(total), 0x30);
    } else if (d.Brand == "HS_VG210A") {
        HsTwoLines("请您付款: " + Money(total), "");
    } else if (d.Brand == "HS_VC110") {
        libs.HSDisplay().VC110_Display(3, Plain(total));
    } else if (port != "ACS-A280" && IsSerialPoleDisplay(d)) {
        ComAmount(total, '2');
    }
}

// The OPOS types and DIGI_RM5800 have no branch here; they get the change together with the paid
// amount in ShowPosDisplayPaidChange. Plain serial, WINTEC_CD100 and WINTEC_CD110 are the reverse
// and get it only here.
void TPosDisplay::ShowPosDisplayChange(const config::TPoleDisplay &d, double change)
{
    if (!d.Enabled)
        return;
    VendorLibraryRegistry &libs = m_devices.Libraries;
    const std::string &port = d.Port;
    if (port == "WINTEC_CD100") {
        ComAmount(change, '\x04');
    } else if (port == "WINTEC_CD110") {
        libs.WinDisplay().DisplayStr(Plain(change), 0x40);
    } else if (d.Brand == "HS_VG210A") {
        HsTwoLines("找零: " + Money(change), "");
    } else if (d.Brand == "HS_VC110") {
        libs.HSDisplay().VC110_Display(4, Plain(change));
    } else if (port == "ACS-A280") {
        libs.Tpd108().ShowTpd108Text(Plain(change), 4);
    } else if (IsSerialPoleDisplay(d)) {
        ComAmount(change, '4');
    }
}

// Displays with room for one number get one of the two amounts: WINTEC_CD100 and WINTEC_CD110 the
// money, ACS-A280 and HS_VC110 the total.
void TPosDisplay::ShowPosDisplayMoneyTotal(const config::TPoleDisplay &d,
                                           const model::TPosOrderDetail &line,
                                           double money,
                                           double total)
{
    if (!d.Enabled)
        return;
    VendorLibraryRegistry &libs = m_devices.Libraries;
    const std::string &port = d.Port;
    if (port == "OPOS") {
        LdcntRows("PRICE: " + Money(money), "TOTAL: " + Money(total), true);
    } else if (port == "OPOS2000" || port == "OPOS600") {
        if (OposShown())
            OposLines(port == "OPOS2000", false, "TOTAL: " + Money(total), "PRICE: " + Money(money));
    } else if (port == "OPOS7200") {
        if (OposShown())
            Opos7200(Pad("总计: " + Money(total), 32) + Pad("单价: " + Money(money), 32)
                     + Pad("", 32) + Pad(d.ScrollingIdleMessage, 32));
    } else if (port == "WINTEC_CD100") {
        ComAmount(money, '\x03');
    } else if (port == "WINTEC_CD110") {
        libs.WinDisplay().DisplayStr(Plain(money), 0x30);
    } else if (port == "ACS-A280") {
        libs.Tpd108().ShowTpd108Text(Plain(total), 2);
    } else if (d.Brand == "HS_VG210A") {
        HsTwoLines("金额:  " + Money(money), "总计:  " + Money(total));
    } else if (d.Brand == "HS_VC110") {
        libs.HSDisplay().VC110_Display(2, Plain(total));
    } else if (port == "DIGI_RM5800") {
        // The rows are made from the order line itself; money and total are not used for this
        // display.
        LineDisplayTask(line);
    } else {
        // Plain serial displays land here and get the total with lamp '2'.
        ShowPosDisplayTotal(d, total);
    }
}

void TPosDisplay::ShowPosDisplayPriceWeight(const config::TPoleDisplay &d,
                                            const model::TPosOrderDetail &line,
                                            double price,
                                            double weight)
{
    if (!d.Enabled)
        return;
    VendorLibraryRegistry &libs = m_devices.Libraries;
    const std::string &port = d.Port;
    if (port == "OPOS") {
        LdcntRows("PRICE : " + Money(price), "WEIGHT: " + WeightText(weight), true);
    } else if (port == "OPOS2000" || port == "OPOS600") {
        if (OposShown())
            OposLines(port == "OPOS2000", false, "WEIGHT: " + WeightText(weight),
                      "PRICE : " + Money(price));
    } else if (port == "OPOS7200") {
        if (OposShown())
            Opos7200(Pad("重量: " + WeightText(weight), 32) + Pad("单价: " + Money(price), 32)
                     + Pad("", 32) + Pad(d.ScrollingIdleMessage, 32));
    } else if (port == "ACS-A280") {
        libs.Tpd108().ShowTpd108Text(Plain(price), 1);
    } else if (port == "WINTEC_CD100") {
        ComAmount(price, '\x01');
    } else if (port == "WINTEC_CD110") {
        libs.WinDisplay().DisplayStr(Plain(price), 0x10);
    } else if (d.Brand == "HS_VG210A") {
        HsTwoLines("单价:  " + Money(price), "重量:  " + Money(weight));
    } else if (d.Brand == "HS_VC110") {
        libs.HSDisplay().VC110_Display(1, Plain(price));
    } else if (port == "DIGI_RM5800") {
        LineDisplayTask(line);
    } else {
        // Plain serial displays show the price alone; the weight is not sent to them.
        ShowPosDisplayPrice(d, price);
    }
}

void TPosDisplay::ShowPosDisplayMoneyWeight(const config::TPoleDisplay &d,
                                            const model::TPosOrderDetail &line,
                                            double money,
                                            double weight)
{
    if (!d.Enabled)
        return;
    VendorLibraryRegistry &libs = m_devices.Libraries;
    const std::string &port = d.Port;
    if (port == "OPOS") {
        LdcntRows("MONEY : " + Money(money), "WEIGHT: " + WeightText(weight), true);
    } else if (port == "OPOS2000" || port == "OPOS600") {
        if (OposShown())
            OposLines(port == "OPOS2000", false, "WEIGHT: " + WeightText(weight),
                      "MONEY : " + Money(money));
    } else if (port == "OPOS7200") {
        if (OposShown())
            Opos7200(Pad("重量: " + WeightText(weight), 32) + Pad("金额: " + Money(money), 32)
                     + Pad("", 32) + Pad(d.ScrollingIdleMessage, 32));
    } else if (port == "WINTEC_CD100") {
        ComAmount(money, '\x03');
    } else if (d.Brand == "HS_VG210A") {
        HsTwoLines("金额:  " + Money(money), "重量:  " + Money(weight));
    } else if (port == "ACS-A280") {
        libs.Tpd108().ShowTpd108Text(Plain(money), 0);
    } else if (d.Brand == "HS_VC110") {
        libs.HSDisplay().VC110_Display(1, Plain(money));
    } else if (port == "WINTEC_CD110") {
        libs.WinDisplay().DisplayStr(Plain(money), 0x30);
    } else if (port == "DIGI_RM5800") {
        // Shows the same rows as the other two line routines, so the item, quantity, price and
        // money appear together whichever of them is called.
        LineDisplayTask(line);
    } else {
        ShowPosDisplayPrice(d, money);
    }
}

// Displays without a branch here, plain serial among them, are left unchanged. ACS-A280 gets only
// the paid amount and HS_VC110 only the change.
void TPosDisplay::ShowPosDisplayPaidChange(const config::TPoleDisplay &d, TPaidChange amounts)
{
    if (!d.Enabled)
        return;
    VendorLibraryRegistry &libs = m_devices.Libraries;
    const std::string &port = d.Port;
    const std::string paid = Money(amounts.paid);
    const std::string change = Money(amounts.change);
    if (port == "OPOS") {
        LdcntRows("PAIDED: " + paid, "CHANGE: " + change, true);
    } else if (port == "OPOS2000" || port == "OPOS600") {
        // Clears first, unlike the price and weight texts for the same displays, which write over
        // what is there.
        if (OposShown())
            OposLines(port == "OPOS2000", true, "CHANGE: " + change, "PAIDED: " + paid);
    } else if (port == "OPOS7200") {
        if (OposShown())
            Opos7200(Pad("找零: " + change, 32) + Pad("付款: " + paid, 32) + Pad("", 32)
                     + Pad(d.ScrollingIdleMessage, 32));
    } else if (port == "DIGI_RM5800") {
        DigiRows("付款: " + paid, "找零: " + change);
    } else if (port == "ACS-A280") {
        libs.Tpd108().ShowTpd108Text(Plain(amounts.paid), 3);
    } else if (d.Brand == "HS_VC110") {
        libs.HSDisplay().VC110_Display(4, Plain(amounts.change));
    } else if (d.Brand == "HS_VG210A") {
        HsTwoLines("付款:  " + paid, "找零:  " + change);
    }
}

} // namespace devices
