/*
 * Answers the SDK's entries from a script by installing one responder per entry on the simulated
 * backend. A responder first looks up a scripted failure, then writes its text into the buffer the
 * caller lent; get_command and print_to_driver also record what they were given. Script and
 * records share one mutex, which Failure takes itself, so no responder may hold it while calling
 * Failure.
 */
#include "devices/vendor/masf/MasfSimulator.h"

#include "core/Gbk.h"

#include <cstdio>

namespace devices {

namespace {

// Gives a reference into the argument list, or to a static empty string when the index is out of
// range or the argument is of another kind. It is valid only as long as the list is.
const std::string &MasfArgText(const std::vector<VendorArg> &args, std::size_t i)
{
    static const std::string none;
    if (i < args.size())
        if (const auto *text = std::get_if<std::string>(&args[i]))
            return *text;
    return none;
}

VendorBuffer *MasfArgBuffer(const std::vector<VendorArg> &args, std::size_t i)
{
    if (i < args.size())
        if (const auto *lent = std::get_if<VendorBufferArg>(&args[i]))
            return &lent->Buffer.get();
    return nullptr;
}

std::int64_t MasfArgNumber(const std::vector<VendorArg> &args, std::size_t i)
{
    if (i < args.size())
        if (const auto *number = std::get_if<std::int64_t>(&args[i]))
            return *number;
    return 0;
}

// Each byte becomes two hex digits and a space, so "A1" gives "41 31 ". The four-byte array holds
// exactly those three characters and the closing zero, and the unsigned loop variable keeps bytes
// from 0x80 up at two digits.
std::string MasfHexOf(const std::string &text)
{
    std::string hex;
    char byte[4];
    for (unsigned char c : text) {
        std::snprintf(byte, sizeof byte, "%02X ", c);
        hex += byte;
    }
    return hex;
}

//! Writes the text into the lent buffer; a text that does not fit answers 2.
std::int64_t MasfFill(VendorBuffer *buffer, const std::string &text)
{
    // The added 1 is the closing zero: a text of 5 bytes needs a buffer of 6. A call without a
    // buffer answers 2 as well.
    if (!buffer || text.size() + 1 > buffer->Size())
        return 2;
    buffer->WriteText(text);
    return 0;
}

} // namespace

TMasfSimulator::TMasfSimulator(std::shared_ptr<SimulatedBackend> backend)
    : TMasfSimulator(std::move(backend), Script())
{}

TMasfSimulator::TMasfSimulator(std::shared_ptr<SimulatedBackend> backend, Script script)
    : m_backend(std::move(backend))
    , m_script(std::move(script))
{
    // The responders capture this and read m_script when they are called, so a later SetScript
    // takes effect without installing them again.
    m_backend->Respond("set_app_infos",
                       [this](const std::vector<VendorArg> &) { return Failure("set_app_infos"); });
    m_backend->Respond("get_token", [this](const std::vector<VendorArg> &args) -> std::int64_t {
        // Must run before the guard below, since the mutex is not recursive and Failure locks it
        // too. A scripted failure leaves the buffer untouched.
        if (const int failed = Failure("get_token"))
            return failed;
        std::lock_guard guard(m_lock);
        return MasfFill(MasfArgBuffer(args, 0), m_script.Token);
    });
    m_backend->Respond("get_template_type",
                       [this](const std::vector<VendorArg> &args) -> std::int64_t {
                           if (const int failed = Failure("get_template_type"))
                               return failed;
                           std::lock_guard guard(m_lock);
                           return MasfFill(MasfArgBuffer(args, 0), m_script.TemplateTypes);
                       });
    m_backend->Respond("get_template_by_condition",
                       [this](const std::vector<VendorArg> &args) -> std::int64_t {
                           if (const int failed = Failure("get_template_by_condition"))
                               return failed;
                           std::lock_guard guard(m_lock);
                           // The buffer is the third argument, after the condition and the extra
                           // text; neither of them changes the answer.
                           return MasfFill(MasfArgBuffer(args, 2), m_script.Templates);
                       });
    m_backend->Respond("get_command", [this](const std::vector<VendorArg> &args) -> std::int64_t {
        VendorBuffer *buffer = MasfArgBuffer(args, 4);
        const std::string templateId = MasfArgText(args, 0);
        const std::string &data = MasfArgText(args, 1);
        Script current;
        {
            std::lock_guard guard(m_lock);
            // Recorded before any check, so refused calls show up in CommandCalls too. The data is
            // cut to the announced length: "ABCDEF" with length 4 is kept as "ABCD", and a
            // negative length keeps nothing.
            m_commands.push_back({templateId,
                                  data.substr(0,
                                              static_cast<std::size_t>(std::max<std::int64_t>(
                                                  0, MasfArgNumber(args, 2)))),
                                  buffer ? buffer->Size() : 0});
            // With a copy, the Command callback runs without the lock and may itself call
            // SetScript or CommandCalls without a deadlock.
            current = m_script;
        }
        if (const int failed = Failure("get_command"))
            return failed;
        // With CommandNeedsBuffer at 4096, a lent buffer of 1024 answers 2 before any text is
        // made; a caller can then try again with a larger one.
        if (!buffer || buffer->Size() < current.CommandNeedsBuffer)
            return 2;
        return MasfFill(
            buffer, current.Command ? current.Command(templateId, data) : MasfHexOf(templateId));
    });
    m_backend->Respond("print_to_driver",
                       [this](const std::vector<VendorArg> &args) -> std::int64_t {
                           {
                               // The inner scope frees the mutex before Failure takes it again;
                               // the print is recorded even when a failure is scripted.
                               std::lock_guard guard(m_lock);
                               m_prints.push_back({MasfArgText(args, 0), MasfArgText(args, 1)});
                           }
                           return Failure("print_to_driver");
                       });
    m_backend->Respond("get_error_msg", [this](const std::vector<VendorArg> &args) -> std::int64_t {
        std::lock_guard guard(m_lock);
        const auto it = m_script.ErrorTexts.find(static_cast<int>(MasfArgNumber(args, 0)));
        // An unknown status answers 0, which TMasfPosSdk::get_error_msg turns into an empty
        // string.
        if (it == m_script.ErrorTexts.end())
            return 0;
        // The SDK's texts are in the system code page.
        MasfFill(MasfArgBuffer(args, 1), core::Utf8ToGbk(it->second, core::GbkMode::Lenient));
        return 1;
    });
}

void TMasfSimulator::SetScript(Script script)
{
    // Replaces the whole script; the recorded calls and prints stay.
    std::lock_guard guard(m_lock);
    m_script = std::move(script);
}

int TMasfSimulator::Failure(const std::string &entry) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_script.Failures.find(entry);
    return it == m_script.Failures.end() ? 0 : it->second;
}

std::vector<TMasfSimulator::CommandCall> TMasfSimulator::CommandCalls() const
{
    // The returned copy is made while the lock is held, so print jobs may go on recording while
    // the caller reads it.
    std::lock_guard guard(m_lock);
    return m_commands;
}

std::vector<TMasfSimulator::DriverPrint> TMasfSimulator::DriverPrints() const
{
    std::lock_guard guard(m_lock);
    return m_prints;
}

} // namespace devices
