/*
 * Sends face-terminal requests to AccessControl.dll through the vendor registry and hands back the
 * reply text, empty on failure. One process-wide slot, guarded by a mutex, holds the terminal in
 * use; until one is registered, callers get an object that answers nothing. A scripted counterpart
 * installs responders for the same entries on a simulated backend and keeps enrolled numbers,
 * refused photos and a fixed reply in a state the responders share.
 */
#include "devices/voice_access/AccessTerminal.h"

#include "core/Logging.h"
#include "services/json/face/FaceTerminalJson.h"

#include <mutex>
#include <regex>

namespace devices::voice {

namespace {

//! A terminal without its library: nothing loads and every request answers nothing.
class TAbsentAccessTerminal final : public IAccessTerminal
{
public:
    bool LoadAccessControlLibrary() override { return false; }
    void dev_init(const std::string &, const std::string &) override {}
    std::string faceRecognition(const std::string &, const std::string &) override { return {}; }
    std::string userInfo_record(const std::string &, const std::string &) override { return {}; }
    std::string userInfo_delete(const std::string &, const std::string &) override { return {}; }
    std::string faceDataRecord(const std::string &, const std::string &, const std::string &) override
    {
        return {};
    }
};

// A function-local static is built on first use, so a terminal can be registered even while other
// statics are still being initialised.
std::mutex &AccessTerminalLock()
{
    static std::mutex lock;
    return lock;
}

// Callers must hold AccessTerminalLock for as long as they use the returned reference.
std::shared_ptr<IAccessTerminal> &AccessTerminalSlot()
{
    static std::shared_ptr<IAccessTerminal> terminal;
    return terminal;
}

//! The reply buffer's text, cut to what the caller takes.
std::string AccessReplyText(const VendorBuffer &buffer, std::size_t replyChars)
{
    std::string text = buffer.UntilNul();
    // Request lends one byte more than the caller takes. If 10 characters are wanted and the
    // library fills all 11 bytes without a closing zero, the text is cut back to 10 here. The
    // count is in bytes.
    if (text.size() > replyChars)
        text.resize(replyChars);
    return text;
}

} // namespace

TAccessTerminal::TAccessTerminal(VendorLibraryRegistry &libraries)
    : m_libraries(libraries)
{}

bool TAccessTerminal::LoadAccessControlLibrary()
{
    return m_libraries.LoadAccessControlLibrary();
}

void TAccessTerminal::dev_init(const std::string &user, const std::string &password)
{
    // Only the user name is logged, never the password. The call's result is dropped, and an
    // exception passes to the caller, whereas Request catches it.
    core::LogInfo("人脸终端登录：" + user);
    m_libraries.Library("AccessControl.dll").Invoke("dev_init", {user, password});
}

// Shared path of the four requests. The reply buffer is appended as the last argument, so callers
// list only the entry's own texts. An empty return can mean no result, an exception or an empty
// reply; only the exception is logged.
std::string TAccessTerminal::Request(const char *entry, std::vector<VendorArg> args, std::size_t replyChars)
{
    VendorBuffer reply(replyChars + 1);
    args.push_back(Lend(reply));
    try {
        // Tests whether there is a result, not its value: an entry that answers 0 still has its
        // buffer read.
        if (!m_libraries.Library("AccessControl.dll").Invoke(entry, std::move(args)))
            return {};
    } catch (const std::exception &e) {
        core::LogError(std::string("人脸终端请求失败：") + entry + " " + e.what());
        return {};
    }
    return AccessReplyText(reply, replyChars);
}

std::string TAccessTerminal::faceRecognition(const std::string &address, const std::string &body)
{
    return Request("faceRecognition", {address, body}, kFaceReplyChars);
}

std::string TAccessTerminal::userInfo_record(const std::string &address, const std::string &body)
{
    return Request("userInfo_record", {address, body}, kAccessReplyChars);
}

std::string TAccessTerminal::userInfo_delete(const std::string &address, const std::string &body)
{
    return Request("userInfo_delete", {address, body}, kAccessReplyChars);
}

std::string
TAccessTerminal::faceDataRecord(const std::string &address, const std::string &photoPath, const std::string &body)
{
    // The photo is named by its path as the second argument, which moves the body to third place;
    // the script's responder reads the path from that position.
    return Request("faceDataRecord", {address, photoPath, body}, kAccessReplyChars);
}

// The result can be used without a null check. The reference does not share ownership, so it is
// good only while the terminal stays registered or is owned elsewhere.
IAccessTerminal &AccessTerminal()
{
    static TAbsentAccessTerminal absent;
    std::lock_guard lock(AccessTerminalLock());
    const std::shared_ptr<IAccessTerminal> &terminal = AccessTerminalSlot();
    return terminal ? *terminal : absent;
}

// A null pointer empties the slot and brings back the terminal that answers nothing. A replaced
// terminal without another owner is destroyed under the lock, so its destructor must not call
// AccessTerminal().
void RegisterAccessTerminal(std::shared_ptr<IAccessTerminal> terminal)
{
    std::lock_guard lock(AccessTerminalLock());
    AccessTerminalSlot() = std::move(terminal);
}

// Owned jointly by the script object and its responders, so the backend can go on answering after
// the script object is gone. An empty face means nobody is recognised; an empty replyText means no
// override.
struct TAccessTerminalScript::State
{
    mutable std::mutex lock;
    std::set<std::string> enrolled;
    std::set<std::string> refused;
    std::string face;
    std::string replyText;
};

namespace {

//! Writes the reply into the caller's buffer, cut to its size with the closing zero.
std::int64_t AccessScriptAnswer(const std::vector<VendorArg> &args, const std::string &reply)
{
    // The buffer is expected last, where Request puts it. The answer is 1 when a reply was written
    // and 0 when there was nowhere to write it.
    if (args.empty() || !std::holds_alternative<VendorBufferArg>(args.back()))
        return 0;
    VendorBuffer &buffer = std::get<VendorBufferArg>(args.back()).Buffer.get();
    // Without this check, Size() - 1 below would wrap round to a huge number. A buffer of 8 takes
    // at most 7 characters of the reply.
    if (buffer.Size() == 0)
        return 0;
    buffer.WriteText(reply.substr(0, buffer.Size() - 1));
    return 1;
}

std::string AccessScriptText(const std::vector<VendorArg> &args, std::size_t index)
{
    if (index >= args.size() || !std::holds_alternative<std::string>(args[index]))
        return {};
    return std::get<std::string>(args[index]);
}

std::string AccessScriptStatus(bool ok, const std::string &reason)
{
    services::TJsonValue reply = services::TJsonValue::object();
    reply["statusCode"] = ok ? 1 : 4;
    reply["statusString"] = ok ? "OK" : reason;
    reply["subStatusCode"] = ok ? "ok" : "badParameters";
    reply["errorCode"] = ok ? 0 : 1610637344;
    reply["errorMsg"] = ok ? "ok" : reason;
    // The replace handler puts a substitute character in place of invalid UTF-8, where the default
    // handler would throw.
    return reply.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
}

//! The employee numbers of a body ("employeeNo" members), wherever they stand.
std::vector<std::string> AccessScriptEmployees(const std::string &body)
{
    std::vector<std::string> numbers;
    // Scans the text without parsing it, so nesting does not matter: {"employeeNo" : "17"} gives
    // 17, but an unquoted 17 is not found. The raw string needs its own delimiter because the
    // pattern contains a bracket followed by a quote, which would end a plain one.
    const std::regex member(R"re("employeeNo"\s*:\s*"([^"]*)")re");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), member); it != std::sregex_iterator(); ++it)
        numbers.push_back((*it)[1].str());
    return numbers;
}

} // namespace

TAccessTerminalScript::TAccessTerminalScript(std::shared_ptr<SimulatedBackend> library)
    : m_state(std::make_shared<State>())
{
    const std::shared_ptr<State> state = m_state;
    // Takes the state's lock itself, so each responder must release its own before calling it;
    // hence their inner scopes. A text set with ReplyWith replaces the reply of every request,
    // while the enrolled set still changes as usual.
    auto answer = [state](const std::vector<VendorArg> &args, const std::string &reply) {
        std::lock_guard lock(state->lock);
        return AccessScriptAnswer(args, state->replyText.empty() ? reply : state->replyText);
    };
    library->Respond("dev_init", [](const std::vector<VendorArg> &) { return std::int64_t{0}; });
    library->Respond("faceRecognition", [state, answer](const std::vector<VendorArg> &args) {
        std::string face;
        {
            std::lock_guard lock(state->lock);
            face = state->face;
        }
        services::TJsonValue reply = services::TJsonValue::object();
        reply["verifyStatus"] = face.empty() ? "failed" : "success";
        reply["cardNo"] = face;
        return answer(args, reply.dump());
    });
    library->Respond("userInfo_record", [state, answer](const std::vector<VendorArg> &args) {
        // Argument 0 is the address, argument 1 the body. A body without any number enrols nobody
        // and gets the failure status; a number sent twice is kept once.
        const auto numbers = AccessScriptEmployees(AccessScriptText(args, 1));
        {
            std::lock_guard lock(state->lock);
            state->enrolled.insert(numbers.begin(), numbers.end());
        }
        return answer(args, AccessScriptStatus(!numbers.empty(), "Invalid Format"));
    });
    library->Respond("userInfo_delete", [state, answer](const std::vector<VendorArg> &args) {
        const auto numbers = AccessScriptEmployees(AccessScriptText(args, 1));
        {
            std::lock_guard lock(state->lock);
            for (const std::string &number : numbers)
                state->enrolled.erase(number);
        }
        // Answers OK whatever the body held, as erasing a number that is not enrolled changes
        // nothing.
        return answer(args, AccessScriptStatus(true, ""));
    });
    library->Respond("faceDataRecord", [state, answer](const std::vector<VendorArg> &args) {
        bool refused = false;
        {
            std::lock_guard lock(state->lock);
            // The path must equal the one given to RefusePhoto character for character. An
            // accepted photo does not enrol anyone; only userInfo_record does.
            refused = state->refused.count(AccessScriptText(args, 1)) > 0;
        }
        return answer(args, AccessScriptStatus(!refused, "Invalid Content"));
    });
}

void TAccessTerminalScript::Recognise(std::string employeeNo)
{
    // The face stays recognised for all later requests until it is changed; an empty number makes
    // them fail again.
    std::lock_guard lock(m_state->lock);
    m_state->face = std::move(employeeNo);
}

void TAccessTerminalScript::RefusePhoto(std::string photoPath)
{
    // Refusals add up: a path stays refused for the life of the state.
    std::lock_guard lock(m_state->lock);
    m_state->refused.insert(std::move(photoPath));
}

void TAccessTerminalScript::ReplyWith(std::string text)
{
    // An empty text ends the override and brings back the built replies.
    std::lock_guard lock(m_state->lock);
    m_state->replyText = std::move(text);
}

std::set<std::string> TAccessTerminalScript::Enrolled() const
{
    // Returns a copy made under the lock, so later requests do not alter what the caller holds.
    std::lock_guard lock(m_state->lock);
    return m_state->enrolled;
}

} // namespace devices::voice
