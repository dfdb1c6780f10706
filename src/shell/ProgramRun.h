// The till program's run over its context: the frames, the start-up steps with the shell's
// wiring, the background uploads and the synchronisation engines, the splash and the start-up
// sequence up to the end of the main window's message loop, and the ordered shut-down after it.
// The program runs it with its Qt prompt; the end-to-end tests run the same road with a
// scripted prompt and their own login and message loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core

namespace shell {

class IStartupBoxes;
class TAppContext;
class TShellStartupSteps;

struct TProgramRun
{
    //! The boxes of questions and messages; must outlive the run.
    core::IPrompt &Prompt;
    //! The start-up's system boxes.
    IStartupBoxes &Boxes;
    //! The clock of the steps; the system's when null.
    std::shared_ptr<const core::IClock> Clock = {};
    //! Runs once the shell's wiring is in place, before the start-up sequence.
    std::function<void(TShellStartupSteps &)> Adjust = {};
};

//! The whole run; its exit code. The context must be the process's (SetAppContext).
int RunProgram(TAppContext &context, const std::vector<std::string> &args, TProgramRun run);

} // namespace shell
