// A process the tests start from a program of their own, with a pipe on its descriptor 3 on
// which it tells its parent the points it reaches, read until the process ends.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ReportingChildRun
{
    std::string Report; // what it wrote on descriptor 3
    int Status = 0;     // as waitpid gives it
};

//! Runs `argv` (the program first) with `environment` ("NAME=value" each) and waits for its end.
//! `started` (may be empty) hears its process id as soon as it runs; `output`, when not empty,
//! is the file that takes what it prints.
ReportingChildRun RunReportingChild(std::vector<std::string> argv,
                                    std::vector<std::string> environment,
                                    const std::function<void(pid_t)> &started = {},
                                    const std::string &output = {});

//! This process's environment without the variables whose entries start with one of `prefixes`.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string> &prefixes);

} // namespace testsupport
