// The till's side of the payment box: the start-up (load, initialise), the page requests of
// the screens with the app id and service code of the box mode, the biz tid, and the box's
// answers, which come on the library's thread and reach the till on the user-interface thread
// through the dispatcher. There they set the box state, are logged, and what a customer did on
// the box (a scanned code, a card) reaches the screen that listens as an event, never as keys.
#pragma once

#include "platform/paybox/PaymentBox.h"
#include "services/json/paybox/PayBoxJson.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IDispatcher;
}
namespace model {
class TPosOrder;
}
namespace params {
class TSaleSharedFlags;
}

namespace checkout::box {

//! What a customer did on the box, as the screens receive it.
struct TBoxEvent
{
    //! "1000" on success, else "0".
    std::string Code;
    std::string BarCode;
    std::string AlipayUid;
    //! The box's result JSON text as it came.
    std::string ResultJson;
    //! The box also typed the code into the till as keyboard input: a screen that reads its
    //! input from the keyboard must not take it a second time.
    bool TypedByBox = false;
};

struct TPaymentBoxEnv
{
    platform::paybox::IPaymentBox *Box = nullptr;
    platform::paybox::TPaymentBoxState *State = nullptr;
    //! Whether the box is ready and its biz tid.
    params::TSaleSharedFlags *Flags = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    //! Config.xml AlipayBCType: 0 none, 1, 2 (BC) or 3 (NFC).
    int Mode = 0;
    services::json::paybox::TBoxContext Context;
    //! Where the box library is expected (the program folder).
    std::filesystem::path ProgramDir;
    //! Tells the cashier (on the user-interface thread) that the box failed to start.
    std::function<void(const std::string &text)> TellCashier;
    //! A fresh request id; by default 32 hex digits.
    std::function<std::string()> NewRequestId;
};

class TPaymentBoxLink
{
public:
    explicit TPaymentBoxLink(TPaymentBoxEnv env);
    ~TPaymentBoxLink();
    TPaymentBoxLink(const TPaymentBoxLink &) = delete;
    TPaymentBoxLink &operator=(const TPaymentBoxLink &) = delete;

    int Mode() const { return m_env.Mode; }
    const services::json::paybox::TBoxContext &Context() const { return m_env.Context; }
    //! The box answered its initialisation with success.
    bool Ready() const;
    std::string BizTid() const;

    //! The window show's steps: in modes 2 and 3 load the library (mode 3 copies it in from the
    //! platform folder first), then initialise it. Mode 0 and 1 load nothing. False when a box of
    //! mode 2 or 3 could not be loaded.
    bool StartUp();
    //! The front page (mode 2, box ready).
    void ShowFacade();
    //! The sale screen's redraw: the order (null or without lines: the pages closed); in mode
    //! 3 the NFC cashier page, closed when nothing is due. Nothing while the box is not ready.
    void ShowOrder(const model::TPosOrder *order);
    //! Asks the box for its biz tid once while none is known.
    void RequestBizTid();
    //! Sends a page request with the app id and service code of the mode. `failPrefix` starts
    //! the log line of a failed result. Nothing while the box is not ready.
    void Send(const services::json::paybox::TBpaasRequest &request, const std::string &failPrefix = "start_result:fail:");

    //! The screen that receives the box's events (null: nobody).
    void SetEventListener(std::function<void(const TBoxEvent &event)> listener);
    //! Who receives the events while no payment dialog waits for them (the sale screen); null:
    //! nobody.
    void SetIdleListener(std::function<void(const TBoxEvent &event)> listener);
    //! Hands an event nobody waited for to the idle listener; false when there is none.
    bool OfferToIdle(const TBoxEvent &event);

private:
    struct Alive;
    //! What the library's callbacks keep: runs a call on the user-interface thread while the
    //! link lives.
    struct TPoster
    {
        std::weak_ptr<Alive> Life;
        core::IDispatcher *Dispatcher;
        void operator()(std::function<void()> call) const;
    };
    TPoster Poster() const;
    void OnInitEvent(const platform::paybox::TBoxAnswer &answer);
    void OnServiceEvent(const platform::paybox::TBoxAnswer &answer, const std::string &resultJson);
    std::string RequestId() const;

    TPaymentBoxEnv m_env;
    std::shared_ptr<Alive> m_alive;
    std::function<void(const TBoxEvent &)> m_listener;
    std::function<void(const TBoxEvent &)> m_idleListener;
    bool m_bizTidAsked = false;
    bool m_nfcCashierShown = false;
};

//! "<prefix><code> sub_code:<subCode> msg:<message>".
std::string BoxFailureText(const std::string &prefix, const platform::paybox::TBoxAnswer &answer);

} // namespace checkout::box
