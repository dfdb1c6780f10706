// The scripted two-colour printer SDK of the demo (SimulateDevices=1) and of the tests, over
// the simulated backend of masf_pos_sdk.dll: a token, the template types and templates it
// lists, the command text it makes of a template and data, a status 2 for buffers below a size,
// failures of single entries with their get_error_msg texts, and a record of what reached
// print_to_driver. Thread-safe: print jobs call it from the print queue.
#pragma once

#include "devices/vendor/VendorBackend.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace devices {

class TMasfSimulator
{
public:
    struct Script
    {
        std::string Token = "simulated-token";
        //! The JSON texts get_template_type and get_template_by_condition answer.
        std::string TemplateTypes = "[]";
        std::string Templates = "[]";
        //! The command text of a template and data (without the paper cut); by default a hex
        //! text of the template id.
        std::function<std::string(const std::string &templateId, const std::string &data)> Command;
        //! get_command answers 2 while the lent buffer is smaller than this (0: never).
        std::size_t CommandNeedsBuffer = 0;
        //! Entries that answer a status other than 0, and the texts of those statuses.
        std::map<std::string, int> Failures;
        std::map<int, std::string> ErrorTexts;
    };

    struct DriverPrint
    {
        std::string Printer;
        std::string Command;
    };

    //! Installs the responders on the backend; the simulator must outlive its use.
    explicit TMasfSimulator(std::shared_ptr<SimulatedBackend> backend);
    TMasfSimulator(std::shared_ptr<SimulatedBackend> backend, Script script);

    void SetScript(Script script);
    //! What get_command was given, in call order: template id, data, buffer size.
    struct CommandCall
    {
        std::string TemplateId;
        std::string Data;
        std::size_t BufferSize = 0;
    };
    std::vector<CommandCall> CommandCalls() const;
    std::vector<DriverPrint> DriverPrints() const;
    const std::shared_ptr<SimulatedBackend> &Backend() const { return m_backend; }

private:
    int Failure(const std::string &entry) const;

    std::shared_ptr<SimulatedBackend> m_backend;
    mutable std::mutex m_lock;
    Script m_script;
    std::vector<CommandCall> m_commands;
    std::vector<DriverPrint> m_prints;
};

} // namespace devices
