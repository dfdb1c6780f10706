#include "shell/ScreenClass.h"

#include "core/Format.h"
#include "core/Logging.h"

#include <cstdlib>

namespace shell {

TScreenClass ChooseScreenClass(int width, int height)
{
    core::LogInfo(core::Format("屏幕宽度[%d]高度[%d]", width, height));
    const auto within = [&](int w, int h) { return width <= w && height <= h; };
    const auto exactly = [&](int w, int h) { return width == w && height == h; };
    if (within(801, 601))
        return {800, 600};
    if (within(1025, 601))
        return {1024, 600};
    if (within(1025, 769))
        return {1024, 768};
    for (const TScreenClass kept : {TScreenClass{1536, 864},
                                    TScreenClass{1280, 720},
                                    TScreenClass{1440, 900},
                                    TScreenClass{1600, 900}})
        if (exactly(kept.Width, kept.Height))
            return kept;
    if (exactly(1360, 768) || within(1367, 769))
        return {1366, 768};
    if (within(1281, 801))
        return {1280, 800};
    if (std::abs(width - 1920) <= 1 && std::abs(height - 1080) <= 1)
        return {1920, 1080};
    return {1024, 768};
}

} // namespace shell
