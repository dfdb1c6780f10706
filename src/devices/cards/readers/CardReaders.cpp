#include "devices/cards/readers/CardReaders.h"

#include "core/Format.h"
#include "devices/cards/readers/CardLibraries.h"
#include "platform/cards/ISmartCardService.h"

namespace devices::cards {

namespace {

constexpr int kCardReaderBaud = 115200;
constexpr const char *kReaderInitFailure = "读写器[初始化异常]，请检查读写器。";

std::int64_t g_dcRfHandle = 0;
std::int64_t g_mwRfHandle = 0;
std::int64_t g_kphMwRfHandle = 0;

std::int64_t CardReaderStatus(const VendorResult &result)
{
    // A call that was not done (library absent) is a failure of the device.
    return result.value_or(-1);
}

} // namespace

void ResetCardReaderHandles()
{
    g_dcRfHandle = 0;
    g_mwRfHandle = 0;
    g_kphMwRfHandle = 0;
}

std::int64_t DcRfHandle()
{
    return g_dcRfHandle;
}
std::int64_t MwRfHandle()
{
    return g_mwRfHandle;
}
std::int64_t KphMwRfHandle()
{
    return g_kphMwRfHandle;
}

// --- TCardReader ---------------------------------------------------------------------------

void TCardReader::CheckDataBlock(int block)
{
    if (block < 0 || block > 63)
        throw platform::EInvalidDataBlock(core::Format("程序错误: 块号%d越界(0-63)！", block));
    if ((block + 1) % 4 == 0)
        throw platform::EInvalidDataBlock(core::Format("程序错误: 块号%d不是数据块！", block));
}

void TCardReader::CheckCtlBlock(int block)
{
    if (block < 0 || block > 63)
        throw platform::EInvalidDataBlock(core::Format("程序错误: 块号%d超出越界(0-63)！", block));
    if ((block + 1) % 4 != 0)
        throw platform::EInvalidDataBlock(core::Format("程序错误: 块号%d不是控制块！", block));
}

void TCardReader::Probe()
{
    Open();
    Close();
}

void TCardReader::CheckResult(int code)
{
    if (code != 0)
        Fail(core::Format("EFoxDCError: 错误代码：%d，错误消息：%s", code, ""));
}

platform::TCardBlock TCardReader::ReadCtlBlock(int)
{
    throw core::Exception("[ReadCtlBlock]not implemented");
}

// --- the family readers ----------------------------------------------------------------------

void TRfFamilyReader::Probe()
{
    Open();
    Close();
}

void TRfFamilyReader::Beep(int)
{
    if (BeepEnabled)
        BeepDevice();
}

void TRfFamilyReader::Open()
{
    if (Handle() > 0)
        Close();
    BeepEnabled = true;
    LightEnabled = true;
    const std::int64_t handle = InitDevice();
    if (handle <= 0) {
        Handle() = 0;
        Fail(OpenFailureText());
    }
    Handle() = handle;
}

void TRfFamilyReader::Close()
{
    const std::int64_t handle = Handle();
    Handle() = 0;
    try {
        ExitDevice(handle);
    } catch (...) { // closing never fails
    }
}

void TRfFamilyReader::LoadKey(int mode, int sector)
{
    const TCardKeys keys = RequireCardKeys();
    const TSectorKey &base = mode == 0 ? keys.Material.KeyA : keys.Material.KeyB;
    if (LoadKeyBytes(mode, sector, keys.Derive(base, SerialNo, sector)) != 0)
        Fail(kReaderInitFailure);
}

void TRfFamilyReader::AuthDefault(int sector)
{
    if (LoadKeyBytes(0, sector, kTransportKey) != 0)
        Fail(kReaderInitFailure);
    Authenticate(0, sector);
}

void TRfFamilyReader::AuthKeyA(int sector)
{
    LoadKeyA(sector);
    Authenticate(0, sector);
}

void TRfFamilyReader::AuthKeyB(int sector)
{
    LoadKeyB(sector);
    Authenticate(4, sector);
}

void TRfFamilyReader::Authenticate(int mode, int sector)
{
    if (Auth(mode, sector) != 0)
        Fail("卡片验证失败：当前放置的卡片无效。");
}

bool TRfFamilyReader::HasMultipleCards()
{
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    if (Detect(first) != 0)
        Fail("卡片[寻找]失败，请检查卡片是否放置正确。");
    if (Detect(second) != 0)
        second = 0;
    return first != second;
}

void TRfFamilyReader::Select(bool checkSingle)
{
    if (Handle() == 0)
        Open();
    if (checkSingle && HasMultipleCards())
        Fail("不能同时操作多张卡片。");
    SerialNo = 0;
    std::uint32_t serial = 0;
    if (Detect(serial) != 0)
        Fail("卡片[选择]失败，请检查卡片是否放置正确。");
    SerialNo = serial;
}

platform::TCardBlock TRfFamilyReader::ReadBlock(int block)
{
    CheckDataBlock(block);
    platform::TCardBlock data{};
    if (Read(block, data) != 0)
        Fail("读写器[读卡]失败！");
    return data;
}

void TRfFamilyReader::WriteBlock(int block, const platform::TCardBlock &data)
{
    CheckDataBlock(block);
    if (Write(block, data) != 0)
        Fail("读写器[写卡]失败！");
    if (ReadBlock(block) != data)
        Fail("读回的数据与写入的不符:" + std::to_string(block));
}

void TRfFamilyReader::WriteCtlBlock(int block, const platform::TCardBlock &data)
{
    CheckCtlBlock(block);
    if (Write(block, data) != 0)
        Fail("读写器[写卡控制位]失败！");
}

// --- dcrf32 ----------------------------------------------------------------------------------

std::int64_t &TDcRfReader::Handle() const
{
    return g_dcRfHandle;
}
std::int64_t TDcRfReader::InitDevice()
{
    return DcRf32().dc_init(Port, kCardReaderBaud).value_or(0);
}
void TDcRfReader::ExitDevice(std::int64_t handle)
{
    DcRf32().dc_exit(handle);
}
std::int64_t TDcRfReader::Detect(std::uint32_t &serial)
{
    return CardReaderStatus(DcRf32().dc_card(Handle(), 0, serial));
}
std::int64_t TDcRfReader::LoadKeyBytes(int mode, int sector, const TSectorKey &key)
{
    return CardReaderStatus(DcRf32().dc_load_key(Handle(), mode, sector, key));
}
std::int64_t TDcRfReader::Auth(int mode, int sector)
{
    return CardReaderStatus(DcRf32().dc_authentication(Handle(), mode, sector));
}
std::int64_t TDcRfReader::Read(int block, platform::TCardBlock &data)
{
    return CardReaderStatus(DcRf32().dc_read(Handle(), block, data));
}
std::int64_t TDcRfReader::Write(int block, const platform::TCardBlock &data)
{
    return CardReaderStatus(DcRf32().dc_write(Handle(), block, data));
}
void TDcRfReader::BeepDevice()
{
    DcRf32().dc_beep(Handle(), 10);
}
std::string TDcRfReader::OpenFailureText() const
{
    return "读写器设备打开失败，请检查读写器。调用dc_init()函数出错!";
}
void TDcRfReader::Fail(const std::string &text) const
{
    throw platform::EDcRfError(text);
}

// --- mwrf32 ----------------------------------------------------------------------------------

std::string KeyToHex(const TSectorKey &key)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t b : key) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::int64_t &TMWRfReader::Handle() const
{
    return g_mwRfHandle;
}
std::int64_t TMWRfReader::InitDevice()
{
    return MwRf32().rf_init(0, kCardReaderBaud).value_or(0);
}
void TMWRfReader::ExitDevice(std::int64_t handle)
{
    MwRf32().rf_exit(handle);
}
std::int64_t TMWRfReader::Detect(std::uint32_t &serial)
{
    return CardReaderStatus(MwRf32().rf_card(Handle(), 1, serial));
}
std::int64_t TMWRfReader::LoadKeyBytes(int mode, int sector, const TSectorKey &key)
{
    return CardReaderStatus(MwRf32().rf_load_key_hex(Handle(), mode, sector, KeyToHex(key)));
}
std::int64_t TMWRfReader::Auth(int mode, int sector)
{
    return CardReaderStatus(MwRf32().rf_authentication(Handle(), mode, sector));
}
std::int64_t TMWRfReader::Read(int block, platform::TCardBlock &data)
{
    return CardReaderStatus(MwRf32().rf_read(Handle(), block, data));
}
std::int64_t TMWRfReader::Write(int block, const platform::TCardBlock &data)
{
    return CardReaderStatus(MwRf32().rf_write(Handle(), block, data));
}
void TMWRfReader::BeepDevice()
{
    MwRf32().rf_beep(Handle(), 5);
}
std::string TMWRfReader::OpenFailureText() const
{
    return "读写器设备打开失败，请检查读写器电源灯是否亮起。";
}
void TMWRfReader::Fail(const std::string &text) const
{
    throw platform::EMWRfError(text);
}

std::int64_t &TKPHMWRfReader::Handle() const
{
    return g_kphMwRfHandle;
}
void TKPHMWRfReader::LoadKey(int mode, int sector)
{
    if (LoadKeyBytes(mode, sector, kTransportKey) != 0)
        Fail(kReaderInitFailure);
}
void TKPHMWRfReader::Fail(const std::string &text) const
{
    throw platform::EKPHMWRfError(text);
}

// --- the settings screen's tests ---------------------------------------------------------------

namespace {

template <class Reader>
void CardReaderTestRun(Reader &reader)
{
    reader.Open();
    try {
        reader.Beep(0);
        reader.SetLight(1);
        reader.SetLight(2);
        reader.Beep(0);
    } catch (...) {
        reader.Close();
        throw;
    }
    reader.Close();
}

template <class Reader>
std::uint32_t CardReaderSerialRun(Reader &reader)
{
    reader.Open();
    std::uint32_t serial = 0;
    try {
        reader.Beep(0);
        reader.SetLight(1);
        reader.SelectCard();
        serial = reader.SerialNo;
        reader.SetLight(2);
        reader.Beep(0);
    } catch (...) {
        reader.Close();
        throw;
    }
    reader.Close();
    return serial;
}

} // namespace

void TestDcRfReader(int port)
{
    TDcRfReader reader;
    reader.Port = port;
    CardReaderTestRun(reader);
}

void TestMWRfReader()
{
    TMWRfReader reader;
    CardReaderTestRun(reader);
}

std::uint32_t ReadDcRfSerialNo(int port)
{
    TDcRfReader reader;
    reader.Port = port;
    return CardReaderSerialRun(reader);
}

std::uint32_t ReadMWRfSerialNo()
{
    TMWRfReader reader;
    return CardReaderSerialRun(reader);
}

} // namespace devices::cards
