// Starting the helper programs that come with the till (drawer openers, the scale connector).
// A program is started only by its absolute path inside the program folder, with its arguments
// as a vector and an explicit working folder; no shell ever sees them, so a setting cannot turn
// into a command. A missing program is logged and nothing runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct ProcessRequest
{
    std::filesystem::path Program;
    std::vector<std::string> Args;
    //! The folder the program starts in; empty for the program's own folder.
    std::filesystem::path WorkingDir;
};

class IProcessLauncher
{
public:
    virtual ~IProcessLauncher() = default;
    //! True when the program was started; false (logged) when it is missing, outside the
    //! program folder or could not be started. Never waits for it to end.
    virtual bool Start(const ProcessRequest &request) = 0;
};

class PosixProcessLauncher final : public IProcessLauncher
{
public:
    explicit PosixProcessLauncher(std::filesystem::path programDir);
    ~PosixProcessLauncher() override;
    bool Start(const ProcessRequest &request) override;

private:
    void ReapFinished();

    std::filesystem::path m_programDir;
    std::vector<int> m_children;
};

//! True when `program` is an absolute path inside `programDir` (after resolving ".." and links).
bool IsInsideProgramDir(const std::filesystem::path &program,
                        const std::filesystem::path &programDir);

} // namespace platform
