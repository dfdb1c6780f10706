// How a worker thread hands a result to the user-interface thread. The Qt layer queues the
// call on the UI thread's event loop (ui::QtDispatcher); tests may run it at once. A call
// posted for a screen that has gone away by then is dropped, never run on a dead object.
#pragma once

#include <functional>

namespace core {

class IDispatcher
{
public:
    virtual ~IDispatcher() = default;
    //! Runs `call` on the user-interface thread, later, in the order posted. Safe from any
    //! thread.
    virtual void Post(std::function<void()> call) = 0;
};

} // namespace core
