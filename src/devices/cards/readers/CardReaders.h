// The contactless readers of the member cards (MIFARE Classic 1K: 16 sectors of four blocks,
// the last of each its trailer with key A, four access bytes and key B). TCardReader holds what
// every reader does; TDcRfReader drives dcrf32.dll, TMWRfReader mwrf32.dll, and TKPHMWRfReader
// mwrf32.dll with the transport keys of legacy cards. Each family keeps one device handle for
// the process: opening a reader of a family closes whatever that family had open. Every
// library failure raises the reader's own error class with its fixed text; nothing is retried.
#pragma once

#include "devices/cards/readers/CardKeys.h"
#include "platform/cards/CardCodecs.h"

#include <cstdint>
#include <string>

namespace devices::cards {

//! Key A all 0xFF, access bytes FF 07 80 69, key B all 0xFF.
inline constexpr platform::TCardBlock kTransportTrailer = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                           0xFF, 0x07, 0x80, 0x69, 0xFF, 0xFF,
                                                           0xFF, 0xFF, 0xFF, 0xFF};

class TCardReader
{
public:
    TCardReader() = default;
    virtual ~TCardReader() = default;
    TCardReader(const TCardReader &) = delete;
    TCardReader &operator=(const TCardReader &) = delete;

    bool BeepEnabled = true;
    bool LightEnabled = true;
    //! dcrf32: 100 the USB device, any other value a serial port. The mwrf32 readers ignore it.
    int Port = 0;
    //! The card selected last.
    std::uint32_t SerialNo = 0;
    //! The serial's text form (unsigned decimal), as keys and card screens use it.
    std::string SerialText() const { return std::to_string(SerialNo); }

    //! EInvalidDataBlock for a block outside 0..63 or a trailer.
    static void CheckDataBlock(int block);
    //! EInvalidDataBlock for a block outside 0..63 or one that is no trailer.
    static void CheckCtlBlock(int block);

    virtual void Probe();
    virtual void CheckResult(int code);
    virtual void LoadKeyA(int sector) { LoadKey(0, sector); }
    virtual void LoadKeyB(int sector) { LoadKey(4, sector); }
    virtual void GetInfo(int, int) {}
    virtual void SetLight(int) {}
    virtual void Beep(int mode) = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    //! Mode 0 key A, 4 key B.
    virtual void LoadKey(int mode, int sector) = 0;
    virtual void AuthDefault(int sector) = 0;
    virtual void AuthKeyA(int sector) = 0;
    virtual void AuthKeyB(int sector) = 0;
    virtual void SelectCard() { Select(true); }
    virtual void Select(bool checkSingle) = 0;
    virtual platform::TCardBlock ReadBlock(int block) = 0;
    //! Not supported: "[ReadCtlBlock]not implemented".
    virtual platform::TCardBlock ReadCtlBlock(int block);
    //! Writes and reads back; a difference raises "读回的数据与写入的不符:" + block.
    virtual void WriteBlock(int block, const platform::TCardBlock &data) = 0;
    //! Writes a sector trailer, never read back.
    virtual void WriteCtlBlock(int block, const platform::TCardBlock &data) = 0;

    //! False for the legacy reader, which works with the transport keys only.
    virtual bool UsesTenantKeys() const { return true; }

protected:
    [[noreturn]] virtual void Fail(const std::string &text) const = 0;
};

//! The common work of the three readers over their family's calls.
class TRfFamilyReader : public TCardReader
{
public:
    void Probe() override;
    void Beep(int mode) override;
    void Open() override;
    void Close() override;
    void LoadKey(int mode, int sector) override;
    void AuthDefault(int sector) override;
    void AuthKeyA(int sector) override;
    void AuthKeyB(int sector) override;
    void Select(bool checkSingle) override;
    platform::TCardBlock ReadBlock(int block) override;
    void WriteBlock(int block, const platform::TCardBlock &data) override;
    void WriteCtlBlock(int block, const platform::TCardBlock &data) override;

    void Authenticate(int mode, int sector);
    bool HasMultipleCards();

protected:
    //! The family's process-wide handle.
    virtual std::int64_t &Handle() const = 0;
    virtual std::int64_t InitDevice() = 0;
    virtual void ExitDevice(std::int64_t handle) = 0;
    virtual std::int64_t Detect(std::uint32_t &serial) = 0;
    virtual std::int64_t LoadKeyBytes(int mode, int sector, const TSectorKey &key) = 0;
    virtual std::int64_t Auth(int mode, int sector) = 0;
    virtual std::int64_t Read(int block, platform::TCardBlock &data) = 0;
    virtual std::int64_t Write(int block, const platform::TCardBlock &data) = 0;
    virtual void BeepDevice() = 0;
    virtual std::string OpenFailureText() const = 0;
};

class TDcRfReader final : public TRfFamilyReader
{
protected:
    std::int64_t &Handle() const override;
    std::int64_t InitDevice() override;
    void ExitDevice(std::int64_t handle) override;
    std::int64_t Detect(std::uint32_t &serial) override;
    std::int64_t LoadKeyBytes(int mode, int sector, const TSectorKey &key) override;
    std::int64_t Auth(int mode, int sector) override;
    std::int64_t Read(int block, platform::TCardBlock &data) override;
    std::int64_t Write(int block, const platform::TCardBlock &data) override;
    void BeepDevice() override;
    std::string OpenFailureText() const override;
    [[noreturn]] void Fail(const std::string &text) const override;
};

//! The 12 upper-case hexadecimal digits of a key.
std::string KeyToHex(const TSectorKey &key);

class TMWRfReader : public TRfFamilyReader
{
protected:
    std::int64_t &Handle() const override;
    std::int64_t InitDevice() override;
    void ExitDevice(std::int64_t handle) override;
    std::int64_t Detect(std::uint32_t &serial) override;
    std::int64_t LoadKeyBytes(int mode, int sector, const TSectorKey &key) override;
    std::int64_t Auth(int mode, int sector) override;
    std::int64_t Read(int block, platform::TCardBlock &data) override;
    std::int64_t Write(int block, const platform::TCardBlock &data) override;
    void BeepDevice() override;
    std::string OpenFailureText() const override;
    [[noreturn]] void Fail(const std::string &text) const override;
};

//! Legacy cards that still carry the transport keys: both keys are 0xFF, nothing is derived.
class TKPHMWRfReader final : public TMWRfReader
{
public:
    void LoadKey(int mode, int sector) override;
    bool UsesTenantKeys() const override { return false; }

protected:
    std::int64_t &Handle() const override;
    [[noreturn]] void Fail(const std::string &text) const override;
};

//! Forgets the families' handles (the libraries behind them changed).
void ResetCardReaderHandles();
//! The families' handles, 0 when closed (tests and diagnostics).
std::int64_t DcRfHandle();
std::int64_t MwRfHandle();
std::int64_t KphMwRfHandle();

// The settings screen's reader tests: each makes its own reader (sharing the family's handle),
// opens it, and closes it also when a step fails; failures reach the caller.
void TestDcRfReader(int port);
void TestMWRfReader();
std::uint32_t ReadDcRfSerialNo(int port);
std::uint32_t ReadMWRfSerialNo();

} // namespace devices::cards
