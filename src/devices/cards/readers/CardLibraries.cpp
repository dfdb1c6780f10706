#include "devices/cards/readers/CardLibraries.h"

#include "devices/cards/pcsc/PcscContactIcReader.h"
#include "devices/cards/pcsc/PcscLiteTransport.h"
#include "devices/cards/pcsc/PcscRfBackend.h"
#include "devices/cards/readers/CardReaders.h"
#include "devices/cards/readers/SimulatedRfField.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace devices::cards {

const std::vector<std::string> &DcRf32Entries()
{
    static const std::vector<std::string> entries = {
        "dc_init", "dc_exit", "dc_card", "dc_load_key", "dc_authentication", "dc_read",
        "dc_write", "dc_beep",
        // resolved at load, never called
        "dc_config", "dc_request", "dc_anticoll", "dc_select", "dc_halt", "dc_read_hex",
        "dc_write_hex", "dc_load_key_hex", "dc_card_hex", "dc_changeb3", "dc_restore",
        "dc_transfer", "dc_increment", "dc_decrement", "dc_initval", "dc_readval",
        "dc_initval_ml", "dc_readval_ml", "dc_decrement_ml", "dc_authentication_2",
        "dc_anticoll2", "dc_select2", "dc_HL_write", "dc_HL_writehex", "dc_HL_read",
        "dc_HL_readhex", "dc_HL_authentication", "dc_check_write", "dc_check_writehex",
        "dc_getver", "dc_clr_control_bit", "dc_set_control_bit", "dc_reset", "dc_disp_str",
        "dc_srd_eeprom", "dc_swr_eeprom", "swr_alleeprom", "srd_alleeprom", "dc_srd_eepromhex",
        "dc_swr_eepromhex", "dc_gettime", "dc_gettimehex", "dc_settime", "dc_settimehex",
        "dc_setbright", "dc_ctl_mode", "dc_disp_mode", "dcdeshex", "dcdes", "dc_light",
        "dc_high_disp", "dc_setcpu", "dc_cpureset", "dc_cpuapdusource", "dc_cpuapdu",
        "dc_cpureset_hex", "dc_cpuapdusource_hex", "dc_cpuapdu_hex", "dc_cpudown", "dc_set_addr",
        "dc_init_485", "dc_changebaud_485", "dc_change_addr", "dc_pro_reset", "dc_pro_command",
        "dc_pro_resethex", "dc_pro_commandhex", "dc_pro_commandsource",
        "dc_pro_commandsourcehex", "dc_pro_halt", "dc_request_shc1102", "dc_auth_shc1102",
        "dc_read_shc1102", "dc_write_shc1102", "dc_halt_shc1102", "hex_a", "a_hex",
        "dc_config_card", "dc_request_b", "dc_slotmarker", "dc_attrib", "dc_open_door",
        "dc_open_timedoor", "dc_read_random", "dc_write_random", "dc_read_random_hex",
        "dc_write_random_hex", "dc_erase_random", "dc_mfdes_auth", "dc_authentication_pass",
        "dc_disp_neg", "dc_pro_commandlink", "dc_pro_commandlink_hex", "dc_card_double",
        "dc_card_double_hex", "dc_read_idcard", "dc_read_idcard_hex",
        "dc_authentication_pass_hex", "dc_setcpupara", "dc_command", "dc_command_hex",
        "dc_creat_mac", "dc_creat_mac_hex", "dc_HL_write_hex", "dc_HL_read_hex",
        "dc_check_write_hex", "dc_srd_eeprom_hex", "dc_swr_eeprom_hex", "dc_gettime_hex",
        "dc_settime_hex", "dc_des_hex", "dc_des", "dc_pro_reset_hex", "dc_pro_command_hex",
        "dc_pro_commandsource_hex"};
    return entries;
}

const std::vector<std::string> &MwRf32Entries()
{
    static const std::vector<std::string> entries = {
        "rf_init", "rf_exit", "rf_card", "rf_load_key_hex", "rf_authentication", "rf_read",
        "rf_write", "rf_beep"};
    return entries;
}

namespace {

std::int64_t CardLibStatus(const VendorResult &result)
{
    return result.value_or(-1);
}

VendorResult CardLibRead(TVendorLibrary &lib, std::string_view entry, std::int64_t handle,
                         int block, platform::TCardBlock &data)
{
    VendorBuffer buffer(16);
    const VendorResult result =
        lib.Invoke(entry, {handle, std::int64_t{block}, Lend(buffer)});
    if (CardLibStatus(result) == 0)
        data = platform::BlockFromBytes(buffer.Bytes());
    return result;
}

VendorResult CardLibWrite(TVendorLibrary &lib, std::string_view entry, std::int64_t handle,
                          int block, const platform::TCardBlock &data)
{
    VendorBuffer buffer(16);
    buffer.Write(0, platform::BlockBytes(data));
    return lib.Invoke(entry, {handle, std::int64_t{block}, Lend(buffer)});
}

VendorResult CardLibCard(TVendorLibrary &lib, std::string_view entry, std::int64_t handle,
                         int mode, std::uint32_t &serial)
{
    VendorBuffer buffer(4);
    const VendorResult result = lib.Invoke(entry, {handle, std::int64_t{mode}, Lend(buffer)});
    if (CardLibStatus(result) == 0)
        serial = static_cast<std::uint32_t>(buffer.ReadInt32());
    return result;
}

} // namespace

VendorResult TDcRf32Library::dc_init(int port, int baud)
{
    return m_lib.Invoke("dc_init", {std::int64_t{port}, std::int64_t{baud}});
}
VendorResult TDcRf32Library::dc_exit(std::int64_t handle)
{
    return m_lib.Invoke("dc_exit", {handle});
}
VendorResult TDcRf32Library::dc_card(std::int64_t handle, int mode, std::uint32_t &serial)
{
    return CardLibCard(m_lib, "dc_card", handle, mode, serial);
}
VendorResult TDcRf32Library::dc_load_key(std::int64_t handle, int mode, int sector,
                                         const TSectorKey &key)
{
    VendorBuffer buffer(6);
    buffer.Write(0, std::string_view(reinterpret_cast<const char *>(key.data()), key.size()));
    return m_lib.Invoke("dc_load_key",
                        {handle, std::int64_t{mode}, std::int64_t{sector}, Lend(buffer)});
}
VendorResult TDcRf32Library::dc_authentication(std::int64_t handle, int mode, int sector)
{
    return m_lib.Invoke("dc_authentication", {handle, std::int64_t{mode}, std::int64_t{sector}});
}
VendorResult TDcRf32Library::dc_read(std::int64_t handle, int block, platform::TCardBlock &data)
{
    return CardLibRead(m_lib, "dc_read", handle, block, data);
}
VendorResult TDcRf32Library::dc_write(std::int64_t handle, int block,
                                      const platform::TCardBlock &data)
{
    return CardLibWrite(m_lib, "dc_write", handle, block, data);
}
VendorResult TDcRf32Library::dc_beep(std::int64_t handle, int time)
{
    return m_lib.Invoke("dc_beep", {handle, std::int64_t{time}});
}

VendorResult TMwRf32Library::rf_init(int port, int baud)
{
    return m_lib.Invoke("rf_init", {std::int64_t{port}, std::int64_t{baud}});
}
VendorResult TMwRf32Library::rf_exit(std::int64_t handle)
{
    return m_lib.Invoke("rf_exit", {handle});
}
VendorResult TMwRf32Library::rf_card(std::int64_t handle, int mode, std::uint32_t &serial)
{
    return CardLibCard(m_lib, "rf_card", handle, mode, serial);
}
VendorResult TMwRf32Library::rf_load_key_hex(std::int64_t handle, int mode, int sector,
                                             const std::string &hex)
{
    return m_lib.Invoke("rf_load_key_hex",
                        {handle, std::int64_t{mode}, std::int64_t{sector}, hex});
}
VendorResult TMwRf32Library::rf_authentication(std::int64_t handle, int mode, int sector)
{
    return m_lib.Invoke("rf_authentication", {handle, std::int64_t{mode}, std::int64_t{sector}});
}
VendorResult TMwRf32Library::rf_read(std::int64_t handle, int block, platform::TCardBlock &data)
{
    return CardLibRead(m_lib, "rf_read", handle, block, data);
}
VendorResult TMwRf32Library::rf_write(std::int64_t handle, int block,
                                      const platform::TCardBlock &data)
{
    return CardLibWrite(m_lib, "rf_write", handle, block, data);
}
VendorResult TMwRf32Library::rf_beep(std::int64_t handle, int time)
{
    return m_lib.Invoke("rf_beep", {handle, std::int64_t{time}});
}

std::int64_t CardCallInt(const std::vector<VendorArg> &args, std::size_t i, std::int64_t missing)
{
    if (i < args.size())
        if (const auto *v = std::get_if<std::int64_t>(&args[i]))
            return *v;
    return missing;
}

VendorBuffer *CardCallBuffer(const std::vector<VendorArg> &args, std::size_t i)
{
    if (i < args.size())
        if (const auto *v = std::get_if<VendorBufferArg>(&args[i]))
            return &v->Buffer.get();
    return nullptr;
}

std::optional<TSectorKey> CardCallKey(const std::vector<VendorArg> &args, bool hex)
{
    if (hex) {
        const auto *text = args.size() > 3 ? std::get_if<std::string>(&args[3]) : nullptr;
        return text ? SectorKeyFromHex(*text) : std::nullopt;
    }
    const VendorBuffer *buffer = CardCallBuffer(args, 3);
    TSectorKey key{};
    if (!buffer || buffer->Size() < key.size())
        return std::nullopt;
    std::copy_n(buffer->Bytes().begin(), key.size(), key.begin());
    return key;
}

DeviceBackendRegistry CardReaderBackends(DeviceBackendRegistry registry,
                                         const platform::SettingsFile &settings)
{
    if (settings.Read(kSimulateDevicesKey).value_or("") == "1") {
        auto field = std::make_shared<SimulatedRfField>();
        registry.Use(kDcRf32File, field);
        registry.Use(kMwRf32File, field);
    } else if (UsesPcscReaders(settings)) {
        // One connection per library, as each family keeps a device of its own.
        const pcsc::PcscRfOptions options = pcsc::PcscRfOptions::FromSettings(settings);
        registry.Use(kDcRf32File, std::make_shared<pcsc::PcscRfBackend>(
                                      std::make_unique<pcsc::PcscLiteTransport>(), options));
        registry.Use(kMwRf32File, std::make_shared<pcsc::PcscRfBackend>(
                                      std::make_unique<pcsc::PcscLiteTransport>(), options));
    }
    return registry;
}

bool UsesPcscReaders(const platform::SettingsFile &settings)
{
    return settings.Read(kSimulateDevicesKey).value_or("") != "1"
           && settings.Read(pcsc::kCardReaderBackendKey).value_or("") == pcsc::kCardReaderBackendPcsc;
}

std::unique_ptr<IContactIcReader> ContactIcReaderFor(const platform::SettingsFile &settings)
{
    if (!UsesPcscReaders(settings))
        return std::make_unique<TAbsentContactIcReader>();
    return std::make_unique<pcsc::PcscContactIcReader>(
        std::make_unique<pcsc::PcscLiteTransport>(),
        settings.Read(pcsc::kContactReaderPcscNameKey).value_or(""));
}

namespace {

std::atomic<VendorLibraryRegistry *> g_cardReaderLibraries{nullptr};

TVendorLibrary &CardLibAbsent(const char *file)
{
    // Never bound: every call answers "not done".
    static TVendorLibrary dcrf(kDcRf32File, {}, std::make_shared<AbsentBackend>());
    static TVendorLibrary mwrf(kMwRf32File, {}, std::make_shared<AbsentBackend>());
    return std::string_view(file) == kDcRf32File ? dcrf : mwrf;
}

TVendorLibrary &CardLibOf(const char *file)
{
    VendorLibraryRegistry *libraries = g_cardReaderLibraries.load();
    return libraries ? libraries->Library(file) : CardLibAbsent(file);
}

} // namespace



void UseCardReaderLibraries(VendorLibraryRegistry *libraries)
{
    g_cardReaderLibraries.store(libraries);
    ResetCardReaderHandles();
}

TDcRf32Library DcRf32()
{
    return TDcRf32Library(CardLibOf(kDcRf32File));
}

TMwRf32Library MwRf32()
{
    return TMwRf32Library(CardLibOf(kMwRf32File));
}

} // namespace devices::cards
