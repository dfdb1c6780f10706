// What stands behind a vendor device library of the till. Those libraries are Windows DLLs and
// ActiveX controls that do not exist on these machines, so each library is reached through a
// backend: Absent (the default: it cannot be loaded and every call answers "not done") or
// Simulated (tests and the demo: it records every call with its arguments, answers scripted
// results and can call back from a thread of its own, as a real library does).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace devices {

//! Bytes the caller owns and lends to one call: a text in the library's code page, a block or
//! record, an out-value of 4 or 8 bytes. Whoever fills it writes only inside it: a write past
//! its end raises VendorBufferOverrun, which fails the call.
class VendorBuffer
{
public:
    //! `size` zero bytes.
    explicit VendorBuffer(std::size_t size);
    //! The bytes followed by NUL, in a buffer of `size` bytes (at least the bytes and the NUL).
    static VendorBuffer Text(std::string_view bytes, std::size_t size = 0);

    std::size_t Size() const { return m_bytes.size(); }
    std::string_view Bytes() const { return {m_bytes.data(), m_bytes.size()}; }
    //! The bytes up to the first NUL (all of them when there is none).
    std::string UntilNul() const;

    void Write(std::size_t offset, std::string_view bytes);
    //! The bytes and a NUL from the start.
    void WriteText(std::string_view bytes);
    void WriteInt32(std::int32_t value);
    void WriteInt64(std::int64_t value);
    std::int32_t ReadInt32() const;
    std::int64_t ReadInt64() const;

private:
    std::vector<char> m_bytes;
};

//! A buffer lent to a call; the caller keeps it alive until the call returns.
struct VendorBufferArg
{
    std::reference_wrapper<VendorBuffer> Buffer;
    bool operator==(const VendorBufferArg &other) const
    {
        return Buffer.get().Bytes() == other.Buffer.get().Bytes();
    }
};

inline VendorBufferArg Lend(VendorBuffer &buffer)
{
    return VendorBufferArg{buffer};
}

using VendorArg = std::variant<std::int64_t, double, std::string, VendorBufferArg>;
//! The entry point's result; nothing when the call was not done (library or entry point
//! missing).
using VendorResult = std::optional<std::int64_t>;
//! A library's call-back: a message number and the characters it carries.
using VendorCallback = std::function<void(int message, const std::string &chars)>;

//! A scripted entry point of the simulator: fills the lent buffers and answers the result.
using VendorResponder = std::function<std::int64_t(const std::vector<VendorArg> &args)>;

//! A recorded call; a lent buffer is recorded as the bytes it held when the call came in.
struct VendorCall
{
    std::string entry;
    std::vector<VendorArg> args;
    bool operator==(const VendorCall &) const = default;
};

class IVendorBackend
{
public:
    virtual ~IVendorBackend() = default;
    //! Loads the library file; false when it cannot be had.
    virtual bool Load(const std::filesystem::path &file) = 0;
    //! True when the loaded library exports the entry point.
    virtual bool Exports(std::string_view entry) const = 0;
    virtual VendorResult Call(std::string_view entry, const std::vector<VendorArg> &args) = 0;
    //! Registers the call-back of an entry point that takes one (a message sink).
    virtual void SetCallback(std::string_view entry, VendorCallback callback) = 0;
};

//! The library is not on this machine.
class AbsentBackend final : public IVendorBackend
{
public:
    bool Load(const std::filesystem::path &) override { return false; }
    bool Exports(std::string_view) const override { return false; }
    VendorResult Call(std::string_view, const std::vector<VendorArg> &) override
    {
        return std::nullopt;
    }
    void SetCallback(std::string_view, VendorCallback) override {}
};

//! A stand-in library. Thread-safe: device jobs call it from their own threads.
class SimulatedBackend final : public IVendorBackend
{
public:
    SimulatedBackend() = default;
    ~SimulatedBackend() override;

    bool Load(const std::filesystem::path &file) override;
    bool Exports(std::string_view entry) const override;
    VendorResult Call(std::string_view entry, const std::vector<VendorArg> &args) override;
    void SetCallback(std::string_view entry, VendorCallback callback) override;

    //! Makes the next loads fail (a broken installation).
    void FailLoads(bool fail);
    //! Only these entry points are exported (all are, until this is called).
    void ExportOnly(std::set<std::string, std::less<>> entries);
    //! The answer of an entry point (0 unless set).
    void Answer(std::string_view entry, std::int64_t result);
    //! Calls of `entry` run the responder (after the failure set by FailCalls, if any); null
    //! ends that.
    void Respond(std::string_view entry, VendorResponder responder);
    //! Calls of `entry` raise core::Exception with `message` (an empty message ends that).
    void FailCalls(std::string_view entry, std::string message);
    //! Calls the registered call-back of `entry` from a thread of the simulator.
    void DeliverAsync(std::string_view entry, int message, std::string chars);
    //! Waits for the call-backs delivered so far.
    void JoinDeliveries();

    std::vector<VendorCall> Calls() const;
    int Loads() const;
    std::vector<std::filesystem::path> LoadedFiles() const;

private:
    mutable std::mutex m_lock;
    bool m_failLoads = false;
    std::optional<std::set<std::string, std::less<>>> m_exports;
    std::map<std::string, std::int64_t, std::less<>> m_answers;
    std::map<std::string, std::string, std::less<>> m_failures;
    std::map<std::string, VendorResponder, std::less<>> m_responders;
    std::map<std::string, VendorCallback, std::less<>> m_callbacks;
    std::vector<VendorCall> m_calls;
    std::vector<std::filesystem::path> m_loads;
    std::vector<std::thread> m_deliveries;
};

} // namespace devices
