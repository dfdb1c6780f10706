// The form of the background jobs of one call: the job's start line, the call, its end line;
// a failure logs the error line (its "%s" the message) and ends the job, leaving whatever the
// call would have marked for the shift upload.
#pragma once

#include "core/BackgroundJobs.h"
#include "core/Format.h"
#include "core/Logging.h"

#include <exception>
#include <functional>
#include <string>

namespace services::rpc {

//! False when the pool refused the job (its own WARN line says so).
inline bool StartSingleCall(core::BackgroundJobs &jobs,
                            const char *name,
                            std::string startLine,
                            std::string endLine,
                            const char *errorLine,
                            std::function<void()> work)
{
    return jobs.Submit(name, [start = std::move(startLine), end = std::move(endLine), errorLine,
                              work = std::move(work)](core::JobContext &) {
        try {
            core::LogInfo(start);
            work();
            core::LogInfo(end);
        } catch (const std::exception &e) {
            core::LogError(core::Format(errorLine, e.what()));
        }
    });
}

} // namespace services::rpc
