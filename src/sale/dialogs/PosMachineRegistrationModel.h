// Registering the till as a POS machine of its branch on the business server: the proposed
// name, the terminal identifier, the default storehouse its sales are deducted from, and the
// sequence number the server issues, which the till puts into its document numbers.
#pragma once

#include "model/items.h"
#include "model/settings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class IBizJsonRpcService;
}

namespace sale {

//! The name proposed for a new machine of the branch: the branch code, then "POS0" and N for N
//! up to 9, else "POS" and N, where N is one more than the highest sequence of the branch's
//! machines (their number when none carries a sequence).
std::string ProposePosMachineName(const std::string &branchCode, const model::TPosMachineArray *machines);

struct TPosMachineRegistrationEnv
{
    std::string BookCode;
    int BranchNum = 0;
    std::string BranchCode;
    //! The terminal identifier (the network adapter's address, else the computer's name).
    std::string MachineId;
    core::IPrompt *Prompt = nullptr;
    //! The branch's machines and the sequence issue.
    services::IBizJsonRpcService *Biz = nullptr;
    //! The storehouses offered; by default GetBranchStorehouses of the till's book and branch.
    std::function<std::unique_ptr<model::TStorehouseArray>()> Storehouses;
    //! The till's POS machine sequence, read and raised.
    std::function<int()> TillSequence;
    std::function<void(int)> SetTillSequence;
    //! Stores the till's raised sequence; by default SaveOrUpdateMachineSequence of the POS
    //! machine service.
    std::function<void(const std::string &book, const std::string &sequence)> StoreSequence;
};

class TPosMachineRegistrationModel
{
public:
    enum class TFocus { None, Name, Storehouse };

    //! `given` is the record to register (kept by the caller), or null for a new machine.
    TPosMachineRegistrationModel(TPosMachineRegistrationEnv env, model::TPosMachine *given);
    ~TPosMachineRegistrationModel();

    //! Fills the storehouse entries (the first selected), the proposed name and the terminal
    //! identifier. A failing server call is raised.
    void Show();

    std::string Name;
    //! Read-only in the dialog.
    std::string TerminalId;
    //! The active storehouses offered, by name.
    std::vector<std::string> StorehouseNames() const;
    //! The selected entry; -1 when none.
    int Selected = -1;
    //! Where the dialog puts the focus after a refused OK.
    TFocus Focus = TFocus::Name;

    //! Registers the machine; true when the dialog closes with OK. A refusal or a registration
    //! that cannot be confirmed keeps it open with its message.
    bool Ok();

    //! The registered record (the given one, or the new one the dialog created); null before.
    model::TPosMachine *Machine() const { return m_machine; }
    //! The new record the dialog created, handed to the caller; null when one was given.
    std::unique_ptr<model::TPosMachine> TakeCreated() { return std::move(m_created); }

private:
    //! The sequence is raised and stored only when it is above the till's.
    void TakeSequence(int sequence);
    //! After an answer of 0: the branch's machine with this terminal, if the server has one.
    bool ConfirmRegistered();

    TPosMachineRegistrationEnv m_env;
    std::unique_ptr<model::TStorehouseArray> m_storehouses;
    model::TPosMachine *m_machine;
    std::unique_ptr<model::TPosMachine> m_created;
};

} // namespace sale
