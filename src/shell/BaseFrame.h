// The base of every frame the main window hosts (sale frame, message centre, report formats...).
// The model side is Qt-free; the Qt view of a frame owns one of these and forwards to it.
#pragma once

#include <string>

namespace shell {

class TBaseFrame
{
public:
    virtual ~TBaseFrame();

    //! The frame's class name, the key of the frame registry ("TFmeRetailPos").
    virtual std::string FrameClassName() const = 0;

    //! One-time set-up before the frame is first shown; overrides call the base.
    virtual void InitFrame() { m_initialized = true; }
    //! Releases what the frame owns.
    virtual void DoneFrame() {}
    //! Called each time the main window shows the frame, after InitFrame the first time.
    virtual void EnterFrame() {}

    bool Initialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};

} // namespace shell
