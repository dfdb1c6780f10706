#include "sale/dialogs/PosMachineRegistrationModel.h"

#include "core/AsciiText.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "sale/InputDispatch.h"
#include "params/retail/ListGetters.h"
#include "params/session/Guards.h"
#include "services/posmachine.h"
#include "services/retail/BizJsonRpcService.h"

#include <algorithm>

namespace sale {

std::string ProposePosMachineName(const std::string &branchCode, const model::TPosMachineArray *machines)
{
    int highest = 0;
    const int count = machines ? machines->Count() : 0;
    for (int i = 0; i < count; ++i)
        highest = std::max(highest, (*machines)[i]->PosMachineSequence);
    const int next = (highest == 0 ? count : highest) + 1;
    return branchCode + (next <= 9 ? "POS0" : "POS") + std::to_string(next);
}

TPosMachineRegistrationModel::TPosMachineRegistrationModel(TPosMachineRegistrationEnv env, model::TPosMachine *given)
    : m_env(std::move(env))
    , m_machine(given)
{}

TPosMachineRegistrationModel::~TPosMachineRegistrationModel() = default;

void TPosMachineRegistrationModel::Show()
{
    auto offered = m_env.Storehouses ? m_env.Storehouses()
                                     : params::GetBranchStorehouses(m_env.BookCode, m_env.BranchNum);
    m_storehouses = std::make_unique<model::TStorehouseArray>();
    for (int i = 0; offered && i < offered->Count(); ++i)
        if ((*offered)[i]->StorehouseActived)
            m_storehouses->Add(offered->ReleaseItem(i));
    Selected = m_storehouses->Count() > 0 ? 0 : -1;

    auto machines = m_env.Biz->FindPosMachines(m_env.BookCode, m_env.BranchNum);
    Name = ProposePosMachineName(m_env.BranchCode, machines.get());
    TerminalId = m_env.MachineId;
    Focus = TFocus::Name;
}

std::vector<std::string> TPosMachineRegistrationModel::StorehouseNames() const
{
    std::vector<std::string> names;
    for (int i = 0; m_storehouses && i < m_storehouses->Count(); ++i)
        names.push_back((*m_storehouses)[i]->StorehouseName);
    return names;
}

bool TPosMachineRegistrationModel::Ok()
{
    if (TrimText(Name).empty()) {
        params::ShowMessageTip(*m_env.Prompt, "请输入[POS机名称]！");
        Focus = TFocus::Name;
        return false;
    }
    if (!m_storehouses || Selected < 0 || Selected >= m_storehouses->Count()) {
        params::ShowMessageTip(*m_env.Prompt, "请选择[默认扣减仓库]！");
        Focus = TFocus::Storehouse;
        return false;
    }
    if (!m_machine) {
        m_created = std::make_unique<model::TPosMachine>();
        m_machine = m_created.get();
    }
    model::TPosMachine &machine = *m_machine;
    machine.SystemBookCode = m_env.BookCode;
    machine.BranchNum = m_env.BranchNum;
    machine.StorehouseNum = (*m_storehouses)[Selected]->StorehouseNum;
    machine.PosMachineName = Name;
    machine.PosMachineTerminalId = TrimText(TerminalId);
    machine.PosMachineType = "收银终端";
    machine.PosMachineRpcFlag = true;

    // A registration the server or the database refused keeps the dialog open with its
    // message; the record keeps what was written to it.
    try {
        const int sequence = m_env.Biz->IssuePosMachineSequence(m_env.BookCode, m_env.BranchNum, machine);
        if (sequence > 0) {
            TakeSequence(sequence);
            return true;
        }
        // An answer of 0 may be a reply lost after the server registered the machine: ask for
        // it instead of registering it a second time.
        return ConfirmRegistered();
    } catch (const std::exception &e) {
        core::LogError(std::string("POS机注册失败：") + e.what());
        params::ShowMessageTip(*m_env.Prompt, "POS机注册失败，请重试！");
        return false;
    }
}

bool TPosMachineRegistrationModel::ConfirmRegistered()
{
    std::unique_ptr<model::TPosMachineArray> machines;
    try {
        machines = m_env.Biz->FindPosMachines(m_env.BookCode, m_env.BranchNum);
    } catch (const std::exception &e) {
        core::LogError(std::string("POS机注册确认失败：") + e.what());
        params::ShowMessageTip(*m_env.Prompt, "网络超时，请稍后查看是否生成");
        return false;
    }
    for (int i = 0; machines && i < machines->Count(); ++i) {
        const model::TPosMachine &found = *(*machines)[i];
        if (!core::EqualsNoCase(TrimText(found.PosMachineTerminalId), m_machine->PosMachineTerminalId))
            continue;
        m_machine->PosMachineNum = found.PosMachineNum;
        m_machine->PosMachineSequence = found.PosMachineSequence;
        TakeSequence(found.PosMachineSequence);
        return true;
    }
    params::ShowMessageTip(*m_env.Prompt, "POS机注册失败，请重试！");
    return false;
}

void TPosMachineRegistrationModel::TakeSequence(int sequence)
{
    const int current = m_env.TillSequence ? m_env.TillSequence() : 0;
    if (sequence <= 0 || sequence <= current)
        return;
    if (m_env.SetTillSequence)
        m_env.SetTillSequence(sequence);
    const std::string text = std::to_string(sequence);
    if (m_env.StoreSequence)
        m_env.StoreSequence(m_env.BookCode, text);
    else
        localdb::GetPosMachineService(false)->SaveOrUpdateMachineSequence(m_env.BookCode, text);
}

} // namespace sale
