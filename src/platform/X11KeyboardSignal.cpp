#include "platform/X11KeyboardSignal.h"

#include <dlfcn.h>

#include <cstdlib>

namespace platform {

namespace {

// The few entry points of libX11 and libXtst the pulse needs, opened at run time so that the
// till builds and runs without an X installation.
using OpenDisplayFn = void *(*)(const char *);
using CloseDisplayFn = int (*)(void *);
using KeysymToKeycodeFn = unsigned char (*)(void *, unsigned long);
using FakeKeyEventFn = int (*)(void *, unsigned int, int, unsigned long);
using FlushFn = int (*)(void *);

constexpr unsigned long kScrollLockKeysym = 0xFF14;

class TX11KeyboardSignal final : public IKeyboardSignal
{
public:
    TX11KeyboardSignal(void *x11, void *xtst, void *display)
        : m_x11(x11)
        , m_xtst(xtst)
        , m_display(display)
    {
        m_close = reinterpret_cast<CloseDisplayFn>(dlsym(m_x11, "XCloseDisplay"));
        m_keycode = reinterpret_cast<KeysymToKeycodeFn>(dlsym(m_x11, "XKeysymToKeycode"));
        m_flush = reinterpret_cast<FlushFn>(dlsym(m_x11, "XFlush"));
        m_fake = reinterpret_cast<FakeKeyEventFn>(dlsym(m_xtst, "XTestFakeKeyEvent"));
    }
    ~TX11KeyboardSignal() override
    {
        if (m_close)
            m_close(m_display);
        dlclose(m_xtst);
        dlclose(m_x11);
    }
    bool Usable() const { return m_close && m_keycode && m_flush && m_fake; }

    // Caps Lock stays as the keyboard has it: the dialogs take card numbers case-blind.
    void CapsLockOff() override {}
    void ScrollLockPulse() override
    {
        const unsigned char code = m_keycode(m_display, kScrollLockKeysym);
        if (code == 0)
            return;
        m_fake(m_display, code, 1, 0);
        m_fake(m_display, code, 0, 0);
        m_flush(m_display);
    }

private:
    void *m_x11;
    void *m_xtst;
    void *m_display;
    CloseDisplayFn m_close = nullptr;
    KeysymToKeycodeFn m_keycode = nullptr;
    FlushFn m_flush = nullptr;
    FakeKeyEventFn m_fake = nullptr;
};

} // namespace

std::unique_ptr<IKeyboardSignal> MakeKeyboardSignal()
{
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return std::make_unique<TNoKeyboardSignal>();
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void *xtst = x11 ? dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
    const auto open = x11 ? reinterpret_cast<OpenDisplayFn>(dlsym(x11, "XOpenDisplay")) : nullptr;
    void *display = open && xtst ? open(name) : nullptr;
    if (!display) {
        if (xtst)
            dlclose(xtst);
        if (x11)
            dlclose(x11);
        return std::make_unique<TNoKeyboardSignal>();
    }
    auto signal = std::make_unique<TX11KeyboardSignal>(x11, xtst, display);
    if (!signal->Usable())
        return std::make_unique<TNoKeyboardSignal>();
    return signal;
}

} // namespace platform
