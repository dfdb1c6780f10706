// The cashier at the online key's modal windows, on the message loop's timer: F4 once on the
// payment window, the buyer's code once into the pay-code dialog. The key is posted, so it runs
// in the window's own loop and the timer stays free for the dialog the key opens.
#pragma once

#include "checkout/views/PayCodeDialog.h"
#include "checkout/views/TFrmTouchPayment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <string>

namespace checkouttest {

class OnlineKeyCashier
{
public:
    explicit OnlineKeyCashier(std::string code)
        : m_code(std::move(code))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }

    bool Pressed = false;
    bool Scanned = false;
    std::string PayCodeTitle;

private:
    void Look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *screen = dynamic_cast<checkout::TFrmTouchPayment *>(modal)) {
            if (!Pressed) {
                Pressed = true;
                QCoreApplication::postEvent(screen, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier));
            }
        } else if (auto *dialog = dynamic_cast<checkout::TFrmAlipayInput *>(modal)) {
            if (!Scanned) {
                Scanned = true;
                PayCodeTitle = dialog->windowTitle().toStdString();
                dialog->Edit()->setText(QString::fromStdString(m_code));
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(dialog->Edit(), &enter);
            }
        }
    }

    std::string m_code;
    QTimer m_timer;
};

} // namespace checkouttest
