// Running a console tool to its end and keeping what it printed (the database tools gfix and
// gbak): the program is started by its path with an argument vector and an environment of its
// own, never through a shell; standard output and standard error go to one pipe read to the
// end; the wait has a time-out, and a tool still running then is ended by its own process id
// and reaped, so that no tool outlives its step and no zombie is left.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct TCaptureRequest
{
    //! An absolute path, or a bare name looked up in the PATH of `Environment` (else the
    //! process's).
    std::filesystem::path Program;
    std::vector<std::string> Args;
    //! The whole environment of the child, "NAME=value" each; nothing else is inherited.
    std::vector<std::string> Environment;
    //! The folder the program starts in; empty: the caller's.
    std::filesystem::path WorkingDir;
    std::chrono::milliseconds Timeout{std::chrono::minutes(1)};
};

struct TCaptureResult
{
    //! False when the pipe or the process could not be made (Output is then empty).
    bool Started = false;
    //! The time-out passed: the child was ended and the step counts as failed.
    bool TimedOut = false;
    //! The exit code of a child that ended by itself; -1 when it was ended by a signal, timed
    //! out or did not start.
    int ExitCode = -1;
    //! Everything printed on standard output and standard error, its lines joined with CR LF.
    std::string Output;

    //! Started, ended by itself within the time-out, exit code 0.
    bool Succeeded() const { return Started && !TimedOut && ExitCode == 0; }
};

TCaptureResult RunAndCapture(const TCaptureRequest &request);

//! This process's environment without the variables named (each "NAME"), with `extra` added.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &without,
                                         const std::vector<std::string> &extra);

} // namespace platform
