// The window the cashier waits in while an online payment runs ("进度显示"): what is being
// paid, a bar with its percentage, and the abort key ("中止") that the waiting flow enables
// after a while. Pressing it asks the flow to stop waiting; the flow then treats the payment as
// unknown and appeals it. An order the order service already holds as settled cannot be
// aborted. One window at a time: showing it again brings the same window back. The model
// never waits itself: its caller's timers move it.
#pragma once

#include "model/sales.h"

#include <functional>
#include <memory>
#include <string>

namespace checkout {

struct TOnlinePayProgressState
{
    bool Open = false;
    std::string Caption = "进度显示";
    std::string Title;
    std::string Waiting = "请稍候...";
    int Position = 0;
    int Maximum = 100;
    //! "%-3d%%" of the position's share; four blanks until a position is set.
    std::string Percent = "    ";
    bool AbortEnabled = false;
    std::string PayTypeName;
};

//! The window's widgets; called on the user-interface thread.
class IOnlinePayProgressView
{
public:
    virtual ~IOnlinePayProgressView() = default;
    //! Shows (or repaints) the window with the state, in front of the others.
    virtual void Render(const TOnlinePayProgressState &state) = 0;
    virtual void Hide() = 0;
};

class OnlinePayProgressModel
{
public:
    //! The stored order of a number (null: none).
    using TReadOrder = std::function<std::unique_ptr<model::TPosOrder>(const std::string &orderNo)>;

    explicit OnlinePayProgressModel(TReadOrder readOrder);

    void SetView(IOnlinePayProgressView *view) { m_view = view; }

    //! Opens the window (or brings it back) for the order: the abort request is cleared and
    //! the abort key disabled.
    void Show(const model::TPosOrder &order, const std::string &payTypeName, const std::string &title, int maximum);
    void Close();
    void EnableAbort();
    void DisableAbort();
    void SetPosition(int position);
    void SetTitle(const std::string &title);
    //! The cashier's "中止".
    void Abort();

    //! OnlinePayAbortRequested: the cashier asked the waiting flow to give up.
    bool AbortRequested() const { return m_abortRequested; }
    const TOnlinePayProgressState &State() const { return m_state; }

private:
    void Render();

    TReadOrder m_readOrder;
    IOnlinePayProgressView *m_view = nullptr;
    TOnlinePayProgressState m_state;
    std::string m_orderNo;
    std::string m_oriOrderNo;
    bool m_abortRequested = false;
};

} // namespace checkout
