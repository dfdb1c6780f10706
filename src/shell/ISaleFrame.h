// What the main window asks of the sale frame. The sale screen's adapter implements it and is
// registered as a frame under kSaleFrameClass; the main window reaches it only through these
// operations (tile entry, broadcasts, heartbeat results, idle countdown, online-order counts).
#pragma once

#include "model/logistics.h"
#include "shell/BaseFrame.h"

#include <memory>

#include <string>

namespace model {
class TPosMachine;
class TSynchBasic;
} // namespace model

namespace shell {

//! The frame registry's key of the sale frame.
inline constexpr const char *kSaleFrameClass = "TFmeRetailPos";

class ISaleFrame : public TBaseFrame
{
public:
    std::string FrameClassName() const override { return kSaleFrameClass; }

    //! Sets the frame up for this till's machine (called on every opening of the sale screen).
    virtual void SetUpFrame(const model::TPosMachine &machine) = 0;
    //! True once SetUpFrame ran.
    virtual bool IsSetUp() const = 0;
    //! Loads a document (a stock-check order) with its mode text.
    virtual void LoadDocument(const std::string &orderFid, const std::string &modeText) = 0;
    //! Loads the stock-check order already read in full (the stock-check flow's own copy).
    virtual void LoadCheckOrder(std::unique_ptr<model::TCheckOrder> order, const std::string &modeText)
    {
        LoadDocument(order ? order->CheckOrderFid : std::string(), modeText);
    }
    //! Refreshes the item cache from a downloaded synchronisation set, or in full when null.
    virtual void RefreshItemCache(const model::TSynchBasic *set) = 0;
    //! The screen's opening on the item cache as the login or the last download filled it; a
    //! frame without a cache of its own reads the lists in full.
    virtual void UseItemCache() { RefreshItemCache(nullptr); }
    //! Reads once what the frame's opening reads of the database on the screen thread, so that
    //! the opening finds its statements prepared (the main window's idle moment after the login).
    virtual void ReadAhead() {}
    //! Starts the frame's own recognition engine (the "支付宝AI" engine).
    virtual void StartRecognition() = 0;
    //! True while the frame's checkout (payment) runs.
    virtual bool CheckoutRunning() const = 0;
    //! Loss-report mode for the next sale.
    virtual void EnterLossReportMode() = 0;

    virtual void ShowUnreadCount(int count) = 0;
    //! The count on the online-order button.
    virtual void ShowOnlineOrderCount(int total) = 0;
    virtual void OpenOnlineOrders() = 0;
    //! New online orders came in: the frame's reminder strip ("新订单提醒").
    virtual void ShowNewOrderMarquee() = 0;
    //! The payment box's card service does not answer: the strip asks the cashier to start it.
    virtual void ShowAbcpServiceTip() = 0;
    //! Shows one number of the idle countdown; true when the cashier touched it (cancel).
    virtual bool ShowCountdown(int number) = 0;
    virtual void HideCountdown() = 0;
    //! A failure of the payment box, shown on the frame.
    virtual void ReportPayBoxFailure(const std::string &text) = 0;
    //! The online/offline indicator pictures of the frame.
    virtual void SetOnlineIndicator(bool online) = 0;
};

} // namespace shell
