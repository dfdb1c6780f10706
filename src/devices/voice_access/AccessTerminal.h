// The face-recognition access terminal as the login, lock and face-settings screens reach it:
// its vendor library carries the HTTP requests, so the till talks to it through the library's
// five entry points. Each reply is read from the caller's buffer up to its first zero (at most
// 501 bytes for a recognition, 1001 for the others). Without the library (the default on these
// machines) the loader shows its missing-file box and every call answers an empty reply; the
// demo and the tests put a scripted library behind it. The terminal's password goes to the
// library and nowhere else.
#pragma once

#include "devices/vendor/VendorBackend.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <memory>
#include <set>
#include <string>

namespace devices::voice {

inline constexpr std::size_t kFaceReplyChars = 501;
inline constexpr std::size_t kAccessReplyChars = 1001;

class IAccessTerminal
{
public:
    virtual ~IAccessTerminal() = default;
    //! True when the terminal's library is there and loaded.
    virtual bool LoadAccessControlLibrary() = 0;
    virtual void dev_init(const std::string &user, const std::string &password) = 0;
    virtual std::string faceRecognition(const std::string &address, const std::string &body) = 0;
    virtual std::string userInfo_record(const std::string &address, const std::string &body) = 0;
    virtual std::string userInfo_delete(const std::string &address, const std::string &body) = 0;
    virtual std::string
    faceDataRecord(const std::string &address, const std::string &photoPath, const std::string &body) = 0;
};

//! The terminal over AccessControl.dll of the vendor libraries.
class TAccessTerminal final : public IAccessTerminal
{
public:
    //! The registry must outlive the terminal.
    explicit TAccessTerminal(VendorLibraryRegistry &libraries);

    bool LoadAccessControlLibrary() override;
    void dev_init(const std::string &user, const std::string &password) override;
    std::string faceRecognition(const std::string &address, const std::string &body) override;
    std::string userInfo_record(const std::string &address, const std::string &body) override;
    std::string userInfo_delete(const std::string &address, const std::string &body) override;
    std::string
    faceDataRecord(const std::string &address, const std::string &photoPath, const std::string &body) override;

private:
    std::string Request(const char *entry, std::vector<VendorArg> args, std::size_t replyChars);

    VendorLibraryRegistry &m_libraries;
};

//! The terminal the screens use: the one registered, else one that is never there.
IAccessTerminal &AccessTerminal();
//! Registers the process's terminal (null: none again).
void RegisterAccessTerminal(std::shared_ptr<IAccessTerminal> terminal);

//! A scripted access terminal behind a simulated AccessControl.dll: the employees enrolled on
//! it, the employee whose face stands before it, photos it refuses ("Invalid Content") and an
//! optional reply text that replaces every answer (to try replies longer than the buffers).
//! Each reply is written into the caller's buffer cut to its size, as the library does.
class TAccessTerminalScript
{
public:
    //! Scripts the simulator's five entry points.
    explicit TAccessTerminalScript(std::shared_ptr<SimulatedBackend> library);

    void Recognise(std::string employeeNo);
    void RefusePhoto(std::string photoPath);
    void ReplyWith(std::string text);
    std::set<std::string> Enrolled() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace devices::voice
