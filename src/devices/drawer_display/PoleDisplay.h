// The customer pole display: unit prices, totals, weights and the change, on whatever display
// the PoleDisplay section names. The plain serial displays (and the WINTEC_CD100) are driven
// here on the till's own serial port; the OPOS controls and the vendor displays get their texts
// composed here and go through their library seams. Texts are locale-free: money "#,##0.00",
// weights "#,##0.000", plain amounts "0.00"; widths count GBK bytes.
// Runs on the user-interface thread; the slow OPOS7200 and DIGI_RM5800 texts go out as jobs of
// their own with copies of their text.
#pragma once

#include "config/PosConfig.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/sales.h"
#include "platform/JobRunner.h"
#include "platform/Sleeper.h"
#include "platform/ports/PortMap.h"
#include "platform/ports/SerialPort.h"

#include <string>
#include <string_view>

namespace devices {

//! A plain serial display: any Port containing "com" (any case) that names no other device.
bool IsSerialPoleDisplay(const config::TPoleDisplay &display);

//! The display's line for an order line on the two 25-byte rows of the BK1 display: the item,
//! then four blanks and the quantity, price and money, 7 bytes each.
struct TLineDisplayText
{
    std::string Line0;
    std::string Line1;
};
TLineDisplayText ComposeLineDisplayText(const model::TPosOrderDetail &line);
//! Shows the two rows on the BK1 display (clear first).
void RunLineDisplayTask(TBK1LineDisplayLibrary display, const TLineDisplayText &text);

struct TPaidChange
{
    double paid = 0;
    double change = 0;
};

//! The serial port the display library of the plain serial displays kept: one port, opened by
//! com_init, written by com_send, closed by com_rest. Each answers nonzero on success. A send
//! while the port is not open reaches nobody: the first of them is logged, the rest until the
//! next open are not.
class TComDisplayPort
{
public:
    explicit TComDisplayPort(platform::PortMap ports)
        : m_ports(std::move(ports))
    {}
    int com_init(int port, int baudRate);
    int com_send(std::string_view bytes);
    int com_rest();
    bool IsOpen() const { return m_port.IsOpen(); }

private:
    platform::PortMap m_ports;
    platform::SerialPort m_port;
    bool m_closedSendLogged = false;
};

struct TPoleDisplayDevices
{
    VendorLibraryRegistry &Libraries;
    platform::PortMap Ports;
    platform::IJobRunner &Jobs;
    platform::ISleeper &Sleeper;
};

//! The one pole display of the till: the sale screen opens it and shows each line, the checkout
//! shows the amount due and the change on it, so both must hold the same object (a second one
//! would write through a port nobody opened).
class TPosDisplay
{
public:
    explicit TPosDisplay(TPoleDisplayDevices devices);

    void OpenPosDisplay(const config::TPoleDisplay &d);
    bool ClosePosDisplay(const config::TPoleDisplay &d);
    bool ClearPosDisplay(const config::TPoleDisplay &d);
    void ShowPosDisplayPrice(const config::TPoleDisplay &d, double price);
    void ShowPosDisplayTotal(const config::TPoleDisplay &d, double total);
    void ShowPosDisplayChange(const config::TPoleDisplay &d, double change);
    void ShowPosDisplayMoneyTotal(const config::TPoleDisplay &d,
                                  const model::TPosOrderDetail &line,
                                  double money,
                                  double total);
    void ShowPosDisplayPriceWeight(const config::TPoleDisplay &d,
                                   const model::TPosOrderDetail &line,
                                   double price,
                                   double weight);
    void ShowPosDisplayMoneyWeight(const config::TPoleDisplay &d,
                                   const model::TPosOrderDetail &line,
                                   double money,
                                   double weight);
    void ShowPosDisplayPaidChange(const config::TPoleDisplay &d, TPaidChange amounts);

    TComDisplayPort &ComPort() { return m_com; }

private:
    bool ClearOrClose(const config::TPoleDisplay &d, bool close);
    // The steps each display type takes.
    void LdcntRows(const std::string &row0, const std::string &row1, bool hasRow0);
    bool OposShown();
    void OposLines(bool carriageReturn, bool clear, const std::string &first,
                   const std::string &second);
    void Opos7200(const std::string &text);
    void ComAmount(double value, char lamp);
    void HsTwoLines(const std::string &line1, const std::string &line2);
    void DigiRows(const std::string &row0, const std::string &row1);
    void LineDisplayTask(const model::TPosOrderDetail &line);

    TPoleDisplayDevices m_devices;
    TComDisplayPort m_com;
};

} // namespace devices
