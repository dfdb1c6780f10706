// The one shared progress window of long operations: a title, a bar from 0 to the maximum and
// the current step's text. It stays on top and is not modal, so the operation's own loop keeps
// the screen painted while it runs.
#pragma once

#include "core/prompt/IPrompt.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;

namespace ui {

class ProgressWindow : public QWidget
{
public:
    ProgressWindow(const std::string &title, int maximum, QWidget *parent = nullptr);

    void SetStep(int position, const std::string &text);
    int Position() const;
    QString StepText() const;

private:
    QLabel *m_text;
    QProgressBar *m_bar;
};

//! The IProgress handle over a ProgressWindow; closing it (or dropping the handle) closes the
//! window.
class ProgressHandle final : public core::IProgress
{
public:
    explicit ProgressHandle(std::unique_ptr<ProgressWindow> window);
    ~ProgressHandle() override;

    void set(int position, const std::string &text) override;
    void close() override;
    ProgressWindow *Window() const noexcept { return m_window.get(); }

private:
    std::unique_ptr<ProgressWindow> m_window;
};

//! The IProgress handle of an operation that is usually quick: no window until a step comes
//! `delay` or more after the handle was made; from that step on, a ProgressHandle's window with
//! the step's position and text.
class SlowProgressHandle final : public core::IProgress
{
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    //! Long enough for an operation the cashier sees as instant, short enough for one that waits
    //! to show its window before she wonders.
    static constexpr std::chrono::milliseconds kDelay{100};

    SlowProgressHandle(std::string title, int maximum, std::chrono::milliseconds delay = kDelay,
                       TClock clock = &std::chrono::steady_clock::now);

    void set(int position, const std::string &text) override;
    void close() override;
    //! The window, once shown (null before and after).
    ProgressWindow *Window() const noexcept;

private:
    std::string m_title;
    int m_maximum;
    std::chrono::steady_clock::time_point m_showAt;
    TClock m_clock;
    bool m_closed = false;
    std::unique_ptr<ProgressHandle> m_shown;
};

} // namespace ui
