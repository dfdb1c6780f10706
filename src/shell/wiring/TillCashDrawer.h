// The till's cash drawer of the front-end settings, made once the device module exists; the
// shift close and the card screens open it.
#pragma once

#include "cards/ports/ICardDrawer.h"

#include <filesystem>
#include <memory>

namespace devices {
class TCashDrawerDispatch;
}
namespace platform {
class PosixProcessLauncher;
}

namespace shell {

class TShellStartupSteps;

class TTillCashDrawer
{
public:
    TTillCashDrawer(TShellStartupSteps &steps, std::filesystem::path programDir);
    ~TTillCashDrawer();
    //! Raises "钱箱设备尚未就绪" before the devices are there.
    void Open();

private:
    TShellStartupSteps &m_steps;
    std::filesystem::path m_programDir;
    std::unique_ptr<platform::PosixProcessLauncher> m_launcher;
    std::unique_ptr<devices::TCashDrawerDispatch> m_dispatch;
};

//! The same drawer as the card screens (and what completes their operations at the login) open it.
class TTillCardDrawer final : public cards::ICardDrawer
{
public:
    TTillCardDrawer(TShellStartupSteps &steps, std::filesystem::path programDir)
        : m_drawer(steps, std::move(programDir))
    {}
    void OpenCashDrawerByBrand() override { m_drawer.Open(); }

private:
    TTillCashDrawer m_drawer;
};

} // namespace shell
