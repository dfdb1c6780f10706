#include "ui/TillApplication.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "ui/InputStamps.h"
#include "ui/NativeKeys.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>

#include <exception>

namespace ui {

TillApplication::TillApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_nativeKeys(TNativeKeys::ForPlatform())
{
}

TillApplication::~TillApplication() = default;

bool TillApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // a key delivered already goes no further, nor counts as input again
        if (event && m_nativeKeys && m_nativeKeys->Sees(receiver, event))
            return true;
        if (event)
            NoteInput(*event);
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Failed(receiver, event, e.what());
    } catch (...) {
        Failed(receiver, event, "未知异常");
    }
    return false;
}

void TillApplication::Failed(QObject *receiver, QEvent *event, const std::string &what)
{
    try {
        const char *kind = receiver ? receiver->metaObject()->className() : "";
        const std::string name = receiver ? receiver->objectName().toStdString() : std::string();
        core::LogError(core::Format("事件处理出错[%s %s 事件%d]：%s", kind, name,
                                    event ? static_cast<int>(event->type()) : 0, what));
        if (!TellCashier || m_telling)
            return;
        // Told from the event loop, not from inside the handler that failed: a paint or a
        // key press half done is not re-entered by the message box.
        m_telling = true;
        QTimer::singleShot(0, this, [this] {
            m_telling = false;
            try {
                if (TellCashier)
                    TellCashier(kEventHandlerFailedText);
            } catch (const std::exception &e) {
                core::LogError(std::string("事件处理出错的提示未能显示：") + e.what());
            }
        });
    } catch (...) {
        // The guard itself never throws: the event loop goes on.
    }
}

} // namespace ui
