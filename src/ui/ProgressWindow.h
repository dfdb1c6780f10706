// The one shared progress window of long operations: a title, a bar from 0 to the maximum and
// the current step's text. It stays on top and is not modal, so the operation's own loop keeps
// the screen painted while it runs.
#pragma once

#include "core/prompt/IPrompt.h"

#include <QPointer>
#include <QWidget>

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

} // namespace ui
