// The start-up splash window and the start-up's system boxes, over Qt. The splash draws its
// model; while it shows, every other top-level window of the program is disabled.
#pragma once

#include "shell/SplashModel.h"
#include "shell/Startup.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace ui {
class QtPrompt;
}

namespace shell {

class TSplashView final : public IStartupSplash
{
public:
    //! The hotline is read at each change (start-up replaces it with the tenant's).
    TSplashView(std::filesystem::path programDir, std::function<std::string()> hotline);
    ~TSplashView() override;

    void Show(const std::string &title, int maximum) override;
    void SetStatus(const std::string &text) override;
    void SetPercent(int percent) override;
    //! The text and the percent in one paint.
    void SetStep(const std::string &text, int percent) override;
    void Hide() override;

    const TSplashModel &Model() const { return m_model; }
    //! The window while it shows; null otherwise.
    QWidget *Window() const { return m_window.get(); }

private:
    void Refresh();

    TSplashModel m_model;
    std::function<std::string()> m_hotline;
    std::unique_ptr<QWidget> m_window;
    QLabel *m_picture = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_hotlineLabel = nullptr;
    QProgressBar *m_bar = nullptr;
    std::vector<QPointer<QWidget>> m_disabled;
};

//! The start-up's boxes as the till's system box: caption, icon, top-most.
class TQtStartupBoxes final : public IStartupBoxes
{
public:
    explicit TQtStartupBoxes(ui::QtPrompt &prompt);
    void SystemBox(const std::string &caption,
                   const std::string &text,
                   StartupIcon icon,
                   bool topmost) override;

private:
    ui::QtPrompt &m_prompt;
};

} // namespace shell
