/*
 * Looks for the media library beside the program, opens it and resolves its four entries into one
 * table for the callers of MediaModule.
 */
#include "devices/media/MediaModule.h"

#include "platform/LazyLibrary.h"
#include "platform/ProgramDir.h"

#include <filesystem>
#include <system_error>

namespace devices::media {

namespace {

//! Beside the program when it is there, else the name alone, for the loader's search.
std::string ModulePath()
{
    std::error_code error;
    const std::filesystem::path beside = platform::ExecutablePath().parent_path() / kModuleName;
    // The error_code overload keeps a failed lookup from raising; the file then counts as not
    // there.
    return std::filesystem::is_regular_file(beside, error) ? beside.string()
                                                           : std::string(kModuleName);
}

struct TOpenedModule
{
    // Declared before Entries because members are built in declaration order and Entries resolves
    // from it.
    platform::TLazyLibrary Library{ModulePath()};
    TMediaModule Entries{
        Library.Resolve<decltype(::FrontTillMediaAudioOut)>("FrontTillMediaAudioOut"),
        Library.Resolve<decltype(::FrontTillMediaHasAudioDevice)>("FrontTillMediaHasAudioDevice"),
        Library.Resolve<decltype(::FrontTillMediaVideoState)>("FrontTillMediaVideoState"),
        Library.Resolve<decltype(::FrontTillMediaVideoPlayer)>("FrontTillMediaVideoPlayer")};
};

} // namespace

const TMediaModule *MediaModule()
{
    const TOpenedModule *opened = platform::LazyTableOrNull<TOpenedModule>();
    // Points into the opened module object, so callers do not own the table.
    return opened ? &opened->Entries : nullptr;
}

} // namespace devices::media
