// The two contactless reader libraries as the card readers call them: dcrf32.dll and
// mwrf32.dll, both bound at program start through the vendor seam. Serials and blocks travel in
// buffers the caller owns and lends to the call; keys as six bytes (dcrf32) or as 12
// hexadecimal digits (mwrf32). A call that was not done (library absent) answers nothing.
#pragma once

#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibrary.h"
#include "devices/cards/ContactIcCard.h"
#include "devices/cards/readers/CardKeys.h"
#include "platform/SettingsFile.h"
#include "platform/cards/CardCodecs.h"

#include <cstdint>
#include <memory>
#include <optional>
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

//! The integer argument `i` of a reader call; `missing` when there is none or it is no integer.
std::int64_t CardCallInt(const std::vector<VendorArg> &args, std::size_t i, std::int64_t missing = 0);
//! The buffer lent as argument `i` of a reader call; null when there is none.
VendorBuffer *CardCallBuffer(const std::vector<VendorArg> &args, std::size_t i);
//! The key argument of a key-loading call: six bytes lent (dc_load_key) or 12 hexadecimal
//! digits (rf_load_key_hex, `hex`); nothing when it is neither.
std::optional<TSectorKey> CardCallKey(const std::vector<VendorArg> &args, bool hex);

//! Puts a simulated field of cards behind both libraries when the settings ask for the device
//! simulators ("SimulateDevices=1"); else a reader on PC/SC behind each of them with
//! "TillCardReaderBackend=pcsc"; otherwise leaves them as they are (Absent unless a test put
//! something in). Runs before the libraries are bound.
DeviceBackendRegistry CardReaderBackends(DeviceBackendRegistry registry,
                                         const platform::SettingsFile &settings);
//! True when the settings put the card readers on PC/SC (and do not ask for the simulators).
bool UsesPcscReaders(const platform::SettingsFile &settings);
//! The contact IC reader of the card-number inputs: on PC/SC when the card readers are, else
//! Absent (no card).
std::unique_ptr<IContactIcReader> ContactIcReaderFor(const platform::SettingsFile &settings);

//! The libraries the readers call, for the run (the shell's registry, or a test's). Changing
//! them forgets the devices the readers had open. Null: both absent.
void UseCardReaderLibraries(VendorLibraryRegistry *libraries);
TDcRf32Library DcRf32();
TMwRf32Library MwRf32();

} // namespace devices::cards
