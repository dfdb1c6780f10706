// The two contactless reader libraries as the card readers call them: dcrf32.dll and
// mwrf32.dll, both bound at program start through the vendor seam. Serials and blocks travel in
// buffers the caller owns and lends to the call; keys as six bytes (dcrf32) or as 12
// hexadecimal digits (mwrf32). A call that was not done (library absent) answers nothing.
#pragma once

#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibrary.h"
#include "devices/cards/readers/CardKeys.h"
#include "platform/SettingsFile.h"
#include "platform/cards/CardCodecs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devices {
class VendorLibraryRegistry;
}

namespace devices::cards {

inline constexpr const char *kDcRf32File = "dcrf32.dll";
inline constexpr const char *kMwRf32File = "mwrf32.dll";

//! The entry points the loaders resolve (those the readers call, then the names only resolved).
const std::vector<std::string> &DcRf32Entries();
const std::vector<std::string> &MwRf32Entries();

class TDcRf32Library
{
public:
    explicit TDcRf32Library(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult dc_init(int port, int baud);
    VendorResult dc_exit(std::int64_t handle);
    //! On success the card's serial is in `serial`.
    VendorResult dc_card(std::int64_t handle, int mode, std::uint32_t &serial);
    VendorResult dc_load_key(std::int64_t handle, int mode, int sector, const TSectorKey &key);
    VendorResult dc_authentication(std::int64_t handle, int mode, int sector);
    VendorResult dc_read(std::int64_t handle, int block, platform::TCardBlock &data);
    VendorResult dc_write(std::int64_t handle, int block, const platform::TCardBlock &data);
    VendorResult dc_beep(std::int64_t handle, int time);

private:
    TVendorLibrary &m_lib;
};

class TMwRf32Library
{
public:
    explicit TMwRf32Library(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    VendorResult rf_init(int port, int baud);
    VendorResult rf_exit(std::int64_t handle);
    VendorResult rf_card(std::int64_t handle, int mode, std::uint32_t &serial);
    //! The key as 12 hexadecimal digits.
    VendorResult rf_load_key_hex(std::int64_t handle, int mode, int sector, const std::string &hex);
    VendorResult rf_authentication(std::int64_t handle, int mode, int sector);
    VendorResult rf_read(std::int64_t handle, int block, platform::TCardBlock &data);
    VendorResult rf_write(std::int64_t handle, int block, const platform::TCardBlock &data);
    VendorResult rf_beep(std::int64_t handle, int time);

private:
    TVendorLibrary &m_lib;
};

//! Puts a simulated field of cards behind both libraries when the settings ask for the device
//! simulators ("SimulateDevices=1"); otherwise leaves them as they are (Absent unless a test put
//! something in). Runs before the libraries are bound.
DeviceBackendRegistry CardReaderBackends(DeviceBackendRegistry registry,
                                         const platform::SettingsFile &settings);

//! The libraries the readers call, for the run (the shell's registry, or a test's). Changing
//! them forgets the devices the readers had open. Null: both absent.
void UseCardReaderLibraries(VendorLibraryRegistry *libraries);
TDcRf32Library DcRf32();
TMwRf32Library MwRf32();

} // namespace devices::cards
