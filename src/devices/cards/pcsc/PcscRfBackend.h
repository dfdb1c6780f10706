// A contactless reader attached through PC/SC standing behind the entry points of dcrf32.dll and
// mwrf32.dll: the reader classes above it call the library as they always do, and this backend
// does the library's job with the storage-card commands of PC/SC readers for MIFARE Classic
// cards. Serials and blocks travel in the caller's buffers. A daemon that does not answer, or a
// reader that is not there, is a device that cannot open (handle 0) with one WARN line naming
// the cause; nothing is retried. Keys leave the process only inside LOAD KEYS to the reader: no
// command, reply, UID or key reaches a log line or an exception text.
#pragma once

#include "devices/cards/pcsc/PcscTransport.h"
#include "devices/vendor/VendorBackend.h"
#include "platform/SettingsFile.h"

#include <memory>
#include <string>

namespace devices::cards::pcsc {

// TillSettings.ini keys of the PC/SC readers.
inline constexpr const char *kCardReaderBackendKey = "TillCardReaderBackend";
inline constexpr const char *kCardReaderBackendPcsc = "pcsc";
inline constexpr const char *kCardReaderPcscNameKey = "TillCardReaderPcscName";
inline constexpr const char *kContactReaderPcscNameKey = "TillContactReaderPcscName";
inline constexpr const char *kCardSerialOrderKey = "TillCardSerialOrder";

//! How the first four UID bytes make the 32-bit serial.
enum class SerialOrder {
    Lsb, //!< the first byte lowest, as the vendor libraries report it
    Msb, //!< the first byte highest
};

struct PcscRfOptions
{
    //! Part of the reader's name; empty takes the first reader listed.
    std::string ReaderName;
    SerialOrder Order = SerialOrder::Lsb;

    //! "TillCardReaderPcscName" and "TillCardSerialOrder" ("lsb" by default, "msb").
    static PcscRfOptions FromSettings(const platform::SettingsFile &settings);
};

//! The serial of a card from its UID (at least four bytes).
std::uint32_t SerialFromUid(const std::uint8_t *uid, SerialOrder order);

class PcscRfBackend final : public IVendorBackend
{
public:
    PcscRfBackend(std::unique_ptr<IPcscTransport> transport, PcscRfOptions options);

    bool Load(const std::filesystem::path &file) override;
    bool Exports(std::string_view entry) const override;
    //! The eight reader entry points of either library; every other name answers "not done".
    VendorResult Call(std::string_view entry, const std::vector<VendorArg> &args) override;
    void SetCallback(std::string_view, VendorCallback) override {}

    IPcscTransport &Transport() { return *m_transport; }

private:
    std::int64_t Init();
    std::int64_t Exit();
    std::int64_t Card(const std::vector<VendorArg> &args);
    std::int64_t LoadKey(std::string_view entry, const std::vector<VendorArg> &args);
    std::int64_t Authenticate(const std::vector<VendorArg> &args);
    std::int64_t Read(const std::vector<VendorArg> &args);
    std::int64_t Write(const std::vector<VendorArg> &args);
    //! Sends the command; the reply's data (without the status word) when it ended in 90 00.
    bool Send(const ApduBytes &apdu, ApduBytes *data = nullptr);
    bool OpenHandle(const std::vector<VendorArg> &args) const;

    std::unique_ptr<IPcscTransport> m_transport;
    PcscRfOptions m_options;
    std::string m_reader;
    std::int64_t m_handle = 0;
    std::int64_t m_lastHandle = 0;
    bool m_connected = false;
};

} // namespace devices::cards::pcsc
