// What the sale screen asks of the synchronisation: log in at the sync server, download the
// member-card lists or the sets of a command (the price adjustment's items), and end the job.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace model {
class TSynchBasic;
}

namespace sale {

class ISyncProcess
{
public:
    virtual ~ISyncProcess() = default;
    //! A step's report: percent 0 to 100 and its text.
    using Progress = std::function<void(int percent, const std::string &text)>;
    //! Where the steps of the next job report; null ends the reports, and a process may let
    //! its job go then. A process without reports ignores it.
    virtual void SetProgress(Progress progress) { (void)progress; }
    //! Raises in the cashier's words when the sync server refuses the branch.
    virtual bool RemoteLogin() = 0;
    //! The exception card users and the replaced cards since the last download.
    virtual void DownloadCardExceptions() = 0;
    //! The sets of the command, stored; the items and branch prices as stored.
    virtual std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) = 0;
    //! Ends the job; the next call starts a new one.
    virtual void EndSync() = 0;
};

} // namespace sale
