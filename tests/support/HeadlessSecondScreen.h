// The customer second screen without widgets, for the tests that drive it through its
// operations: the real screen model, the real operations and a window that only counts how it
// was shown.
#pragma once

#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "devices/second_screen/CustomerScreenOperations.h"
#include "devices/second_screen/SecondScreenModel.h"

#include <filesystem>
#include <memory>

namespace testsupport {

class HeadlessSecondScreenWindow final : public devices::second_screen::ISecondScreenWindow
{
public:
    explicit HeadlessSecondScreenWindow(devices::second_screen::TSecondScreenModel &model)
        : m_model(model)
    {}
    bool Showing() const override { return showing; }
    void ShowScreen() override
    {
        showing = true;
        ++shows;
        m_model.InitFrame(FrameWidth(), FrameHeight());
        m_model.EnterFrame();
    }
    void PlaceConfigured() override { ++placed; }
    void ShowAgain() override
    {
        showing = true;
        ++shownAgain;
    }
    void HideScreen() override { showing = false; }
    int FrameWidth() const override { return 1920; }
    int FrameHeight() const override { return 1047; }

    bool showing = false;
    int shows = 0, placed = 0, shownAgain = 0;

private:
    devices::second_screen::TSecondScreenModel &m_model;
};

//! The model (pictures from `programDir`), its headless window and its operations.
struct HeadlessSecondScreen
{
    HeadlessSecondScreen(const std::filesystem::path &programDir, core::IScheduler &scheduler, core::IPrompt &prompt)
        : model([&] {
            devices::second_screen::TSecondScreenParts parts;
            parts.ProgramDir = programDir;
            parts.Scheduler = &scheduler;
            parts.Prompt = &prompt;
            return parts;
        }())
        , window(model)
        , operations(model, window)
    {}

    devices::second_screen::TSecondScreenModel model;
    HeadlessSecondScreenWindow window;
    devices::second_screen::TCustomerScreenOperations operations;
};

} // namespace testsupport
