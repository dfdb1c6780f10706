// A sale frame for tests and benchmarks that stand in for the program's: the calls a stand-in
// rarely cares about (the main window's notices, the loss report, the lock countdown, the
// online indicator) are answered with nothing; a stand-in overrides what it records or needs.
#pragma once

#include "shell/ISaleFrame.h"

#include <string>

namespace testsupport {

class QuietSaleFrame : public shell::ISaleFrame
{
public:
    bool CheckoutRunning() const override { return false; }
    void EnterLossReportMode() override {}
    void ShowUnreadCount(int) override {}
    void ShowOnlineOrderCount(int) override {}
    void OpenOnlineOrders() override {}
    void ShowNewOrderMarquee() override {}
    void ShowAbcpServiceTip() override {}
    bool ShowCountdown(int) override { return false; }
    void HideCountdown() override {}
    void ReportPayBoxFailure(const std::string &) override {}
    void SetOnlineIndicator(bool) override {}
};

} // namespace testsupport
