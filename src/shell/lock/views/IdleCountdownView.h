// The idle countdown overlay "处理时间进度": one borderless, stay-on-top, semi-transparent
// window over the whole screen with the number in red bold 160-pixel type, its top-left corner
// at the screen's centre. A click or any key while it shows marks it touched. One overlay per
// process, made on first use; the main window's countdown and the sale frame's both use it.
#pragma once

#include "shell/lock/IdleCountdownModel.h"

#include <QWidget>

#include <string>

class QLabel;

namespace shell::lock {

class TFrmWaiting final : public QWidget
{
public:
    explicit TFrmWaiting(TIdleCountdownModel &model, QWidget *parent = nullptr);
    ~TFrmWaiting() override;

    void Refresh();
    QLabel *NumberLabel() const { return m_number; }
    TIdleCountdownModel &Model() { return m_model; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void TakeScreen();

    TIdleCountdownModel &m_model;
    QLabel *m_number;
};

//! The process's overlay (made on first use, with the screen saver option of PosConfig.xml).
TFrmWaiting &IdleCountdownOverlay();
//! Frees the process's overlay (the end of the window's life, tests).
void FreeIdleCountdownOverlay();

//! The number shown; the overlay shown when it does not show.
void ShowIdleCountdown(const std::string &text);
//! The same, then whether the cashier touched the overlay.
bool PollIdleCountdown(const std::string &text);
//! Hides the overlay when it exists.
void HideIdleCountdown();

} // namespace shell::lock
