// The till's application object: every event the program dispatches passes its guard. An
// exception that leaves an event handler (a key's or a button's slot, a timer, a paint) does not
// end the till: it is logged with the object and the event it came from, the event counts as
// not handled, and the cashier is told in the till's words once the handler has unwound. The
// stamp of each input event is kept on the way (LastInputStamp).
#pragma once

#include <QApplication>

#include <functional>
#include <memory>
#include <string>

namespace ui {

class TNativeKeys;

//! What the cashier reads after an event handler failed; the detail is in the log.
inline constexpr const char *kEventHandlerFailedText = "操作出错，未能完成，请重试！详细信息已记入日志。";

class TillApplication final : public QApplication
{
public:
    TillApplication(int &argc, char **argv);
    ~TillApplication() override;

    //! Shows the cashier a message (the till's message box); unset: the failure is only logged.
    std::function<void(const std::string &text)> TellCashier;

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void Failed(QObject *receiver, QEvent *event, const std::string &what);

    //! A message already waits to be shown: failures in a row are told once.
    bool m_telling = false;
    //! On X: the keys the toolkit would drop while a window is being opened.
    std::unique_ptr<TNativeKeys> m_nativeKeys;
};

} // namespace ui
