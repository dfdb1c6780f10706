// The Qt dispatcher: a call posted from any thread runs on the thread of `receiver` (the UI
// thread) through its event queue. When the receiver is gone by then, the call is dropped.
#pragma once

#include "core/prompt/IDispatcher.h"

#include <QObject>
#include <QPointer>

namespace ui {

class QtDispatcher final : public core::IDispatcher
{
public:
    //! `receiver` lives on the UI thread; typically the screen the results are for.
    explicit QtDispatcher(QObject *receiver);
    void Post(std::function<void()> call) override;

private:
    QPointer<QObject> m_receiver;
};

} // namespace ui
