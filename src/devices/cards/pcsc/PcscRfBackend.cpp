/*
 * Answers the dc_ and rf_ entries of the card reader libraries with PC/SC commands, so callers of
 * those libraries can work on a PC/SC reader. Call strips the prefix, checks the handle and passes
 * the arguments on to one method per operation. The calls build on each other: init yields the
 * handle, card connects to the card, load_key fills a key slot of the reader, authentication opens
 * a sector with that slot, and only then do read and write reach its blocks. Exit drops context,
 * connection and handle together.
 */
#include "devices/cards/pcsc/PcscRfBackend.h"

#include "core/AsciiText.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/cards/readers/CardKeys.h"
#include "devices/cards/readers/CardLibraries.h"

#include <algorithm>

namespace devices::cards::pcsc {

namespace {

constexpr std::int64_t kPcscRfFailed = 1;

std::int64_t PcscRfInt(const std::vector<VendorArg> &args, std::size_t i)
{
    return CardCallInt(args, i, -1);
}

//! The reader's volatile key slot of a library key mode: 0 for key A, 1 for key B.
int PcscRfSlot(std::int64_t mode)
{
    // Any other mode gives -1, which LoadKey and Authenticate answer with a failure before a
    // command is sent.
    return mode == 0 ? 0 : mode == 4 ? 1 : -1;
}

// Checked on the full 64-bit value, before it is narrowed to a command byte; otherwise 256 would
// pass as 0.
bool PcscRfByte(std::int64_t value, std::int64_t max)
{
    return value >= 0 && value <= max;
}

//! A command of a fixed head and its data bytes.
ApduBytes PcscRfCommand(std::initializer_list<std::uint8_t> head, const std::uint8_t *data,
                        std::size_t size)
{
    ApduBytes apdu;
    apdu.reserve(head.size() + size);
    for (const std::uint8_t b : head)
        apdu.push_back(b);
    for (std::size_t i = 0; i < size; ++i)
        apdu.push_back(data[i]);
    return apdu;
}

} // namespace

PcscRfOptions PcscRfOptions::FromSettings(const platform::SettingsFile &settings)
{
    PcscRfOptions options;
    options.ReaderName = settings.Read(kCardReaderPcscNameKey).value_or("");
    // Only "msb", in upper or lower case, changes the order; a missing or different setting leaves
    // the default of the options.
    if (core::EqualsNoCase(settings.Read(kCardSerialOrderKey).value_or(""), "msb"))
        options.Order = SerialOrder::Msb;
    return options;
}

// The UID must have at least four bytes, and only the first four count. For 01 02 03 04, Lsb
// starts at the last of them and gives 0x04030201, while Msb gives 0x01020304.
std::uint32_t SerialFromUid(const std::uint8_t *uid, SerialOrder order)
{
    std::uint32_t serial = 0;
    for (int i = 0; i < 4; ++i) {
        const int at = order == SerialOrder::Lsb ? 3 - i : i;
        serial = (serial << 8) | uid[at];
    }
    return serial;
}

PcscRfBackend::PcscRfBackend(std::unique_ptr<IPcscTransport> transport, PcscRfOptions options)
    : m_transport(std::move(transport))
    , m_options(std::move(options))
{}

// There is no library file to load here, so the path is ignored; a missing service or reader shows
// only when init is called.
bool PcscRfBackend::Load(const std::filesystem::path &)
{
    return true;
}

bool PcscRfBackend::Exports(std::string_view entry) const
{
    const auto has = [&](const std::vector<std::string> &names) {
        return std::find(names.begin(), names.end(), entry) != names.end();
    };
    return has(DcRf32Entries()) || has(MwRf32Entries());
}

VendorResult PcscRfBackend::Call(std::string_view entry, const std::vector<VendorArg> &args)
{
    if (!entry.starts_with("dc_") && !entry.starts_with("rf_"))
        return std::nullopt;
    // Both prefixes are three characters long, so "dc_read" and "rf_read" both become "read". A
    // name that is not handled gives no result at all, which is distinct from the failure code 1.
    const std::string_view op = entry.substr(3);
    if (op == "init")
        return Init();
    if (op == "exit")
        return Exit();
    if (op == "beep")
        return 0; // PC/SC has no standard beep command.
    if (op != "card" && op != "load_key" && op != "load_key_hex" && op != "authentication"
        && op != "read" && op != "write")
        return std::nullopt;
    // Init, exit and beep were answered above and need no open handle; everything from here on
    // does.
    if (!OpenHandle(args))
        return kPcscRfFailed;
    if (op == "card")
        return Card(args);
    if (op == "load_key" || op == "load_key_hex")
        return LoadKey(entry, args);
    if (op == "authentication")
        return Authenticate(args);
    if (op == "read")
        return Read(args);
    return Write(args);
}

bool PcscRfBackend::OpenHandle(const std::vector<VendorArg> &args) const
{
    // The test for a positive handle matters because 0 means closed: without it, an argument of 0
    // would match while nothing is open.
    return m_handle > 0 && PcscRfInt(args, 0) == m_handle;
}

// The result is a handle, so 0 means failure here, whereas the card operations return 0 for
// success.
std::int64_t PcscRfBackend::Init()
{
    // A second init first gives up what the earlier one held, so there is one open handle at most.
    Exit();
    if (m_transport->Establish() != kPcscSuccess) {
        core::LogWarn("PC/SC服务未启动");
        return 0;
    }
    std::vector<std::string> readers;
    const long listed = m_transport->ListReaders(readers);
    m_reader = listed == kPcscSuccess ? ChooseReader(readers, m_options.ReaderName) : "";
    if (m_reader.empty()) {
        core::LogWarn(core::Format("未找到PC/SC读写器[%s]", m_options.ReaderName));
        m_transport->Release();
        return 0;
    }
    // The counter is not reset by Exit: after init, exit and init the handle is 2, and a caller
    // still holding 1 is refused.
    m_handle = ++m_lastHandle;
    return m_handle;
}

std::int64_t PcscRfBackend::Exit()
{
    m_transport->Release();
    m_connected = false;
    m_handle = 0;
    return 0;
}

bool PcscRfBackend::Send(const ApduBytes &apdu, ApduBytes *data)
{
    ApduBytes reply;
    if (m_transport->Transmit(apdu, reply) != kPcscSuccess || !ApduSucceeded(reply))
        return false;
    // The last two bytes are the status and are cut off, so callers see data only. On failure
    // their vector is left untouched.
    if (data)
        data->assign(reply.begin(), reply.end() - 2);
    return true;
}

std::int64_t PcscRfBackend::Card(const std::vector<VendorArg> &args)
{
    VendorBuffer *serial = CardCallBuffer(args, 2);
    if (!serial || serial->Size() < 4)
        return kPcscRfFailed;
    // A fresh connection each time the card is looked for, so a card laid in place of another
    // is the one answered.
    m_connected = m_transport->Connect(m_reader) == kPcscSuccess;
    if (!m_connected)
        return kPcscRfFailed;
    ApduBytes uid;
    // Asks for the card's UID; the final 0x00 requests its full length. Fewer than four bytes
    // cannot form a serial number.
    if (!Send({0xFF, 0xCA, 0x00, 0x00, 0x00}, &uid) || uid.size() < 4)
        return kPcscRfFailed;
    serial->WriteInt32(static_cast<std::int32_t>(SerialFromUid(uid.data(), m_options.Order)));
    return 0;
}

std::int64_t PcscRfBackend::LoadKey(std::string_view entry, const std::vector<VendorArg> &args)
{
    const int slot = PcscRfSlot(PcscRfInt(args, 1));
    // The sector is checked but not sent. The reader keeps one key per slot, so loading a key for
    // another sector in the same mode replaces the one before it.
    if (slot < 0 || !PcscRfByte(PcscRfInt(args, 2), 15))
        return kPcscRfFailed;
    std::optional<TSectorKey> parsed = CardCallKey(args, entry.ends_with("_hex"));
    if (!parsed)
        return kPcscRfFailed;
    TSectorKey key = *parsed;
    parsed.reset();
    ApduBytes apdu =
        PcscRfCommand({0xFF, 0x82, 0x00, static_cast<std::uint8_t>(slot), 0x06}, key.data(), key.size());
    const bool loaded = Send(apdu);
    std::fill(apdu.begin(), apdu.end(), 0);
    key.fill(0);
    return loaded ? 0 : kPcscRfFailed;
}

std::int64_t PcscRfBackend::Authenticate(const std::vector<VendorArg> &args)
{
    const std::int64_t mode = PcscRfInt(args, 1);
    const std::int64_t sector = PcscRfInt(args, 2);
    const int slot = PcscRfSlot(mode);
    if (slot < 0 || !PcscRfByte(sector, 15))
        return kPcscRfFailed;
    // Addresses the sector by its first block, four blocks to a sector: sector 15 becomes block
    // 60. 0x60 selects key A and 0x61 key B, and the last byte names the slot LoadKey filled.
    const ApduBytes apdu = {0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00,
                            static_cast<std::uint8_t>(sector * 4),
                            static_cast<std::uint8_t>(slot == 0 ? 0x60 : 0x61),
                            static_cast<std::uint8_t>(slot)};
    return Send(apdu) ? 0 : kPcscRfFailed;
}

std::int64_t PcscRfBackend::Read(const std::vector<VendorArg> &args)
{
    const std::int64_t block = PcscRfInt(args, 1);
    VendorBuffer *buffer = CardCallBuffer(args, 2);
    // Blocks are numbered across the whole card, 16 sectors of 4, so block 7 is the last one of
    // sector 1. The buffer must hold a complete block.
    if (!PcscRfByte(block, 63) || !buffer || buffer->Size() < 16)
        return kPcscRfFailed;
    ApduBytes data;
    if (!Send({0xFF, 0xB0, 0x00, static_cast<std::uint8_t>(block), 0x10}, &data) || data.size() != 16)
        return kPcscRfFailed;
    // Built from the range, so zero bytes within the block are kept and all 16 are written.
    buffer->Write(0, std::string(data.begin(), data.end()));
    return 0;
}

std::int64_t PcscRfBackend::Write(const std::vector<VendorArg> &args)
{
    const std::int64_t block = PcscRfInt(args, 1);
    const VendorBuffer *buffer = CardCallBuffer(args, 2);
    if (!PcscRfByte(block, 63) || !buffer || buffer->Size() < 16)
        return kPcscRfFailed;
    // Exactly 16 bytes go to the card; whatever a larger buffer holds beyond them is ignored.
    const ApduBytes apdu =
        PcscRfCommand({0xFF, 0xD6, 0x00, static_cast<std::uint8_t>(block), 0x10},
                      reinterpret_cast<const std::uint8_t *>(buffer->Bytes().data()), 16);
    return Send(apdu) ? 0 : kPcscRfFailed;
}

} // namespace devices::cards::pcsc
