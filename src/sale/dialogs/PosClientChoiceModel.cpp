/*
 * Searches customers through a remote service and saves the picked one through the client service.
 * Search builds display rows and full client copies side by side, and Choose uses a row number to
 * reach the matching copy. Remote and save failures are logged and shown to the user, not passed
 * on.
 */
#include "sale/dialogs/PosClientChoiceModel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "sale/InputDispatch.h"
#include "model/runtime/CloneOf.h"
#include "services/clients.h"
#include "services/retail/BizJsonRpcService.h"

namespace sale {

TPosClientChoiceModel::TPosClientChoiceModel(TPosClientChoiceEnv env)
    : m_env(std::move(env))
{}

TPosClientChoiceModel::~TPosClientChoiceModel() = default;

// A failed search returns before the lists are touched, so the previous results remain usable. A
// null result counts as no matches and empties them.
void TPosClientChoiceModel::Search()
{
    std::unique_ptr<model::TPosClientArray> found;
    try {
        found = m_env.Biz->FindPosClientsByVar(m_env.BookCode, m_env.BranchNum, TrimText(SearchText));
    } catch (const std::exception &e) {
        core::LogError(std::string("FindPosClientsByVar: ") + e.what());
        m_env.Prompt->systemBox("提示", core::Format("远程读取客户失败[%s]", e.what()), core::SystemIcon::Information);
        return;
    }
    m_clients = std::make_unique<model::TPosClientArray>();
    m_rows.clear();
    for (int i = 0; found && i < found->Count(); ++i) {
        const model::TPosClient &client = *(*found)[i];
        // Inactive clients are skipped before either list is filled, which keeps row and client
        // indexes equal.
        if (!client.ClientActived)
            continue;
        TPosClientRow row;
        row.Code = client.ClientCode;
        row.Name = client.ClientName;
        // A zero date means no birthday and stays blank; otherwise 5 March shows as "03-05".
        row.Birth = client.ClientBirth.Value() == 0 ? std::string() : core::FormatDateTime("mm-dd", client.ClientBirth);
        row.Company = client.ClientCompany;
        row.Phone = client.ClientPhone;
        row.Address = client.ClientAddr01;
        m_rows.push_back(std::move(row));
        // The search result is destroyed on return, so Choose needs its own copy.
        m_clients->Add(model::CloneOf(client));
    }
}

void TPosClientChoiceModel::TapSearchBox()
{
    const auto typed = m_env.Prompt->inputText("请输入客户代码、名称、速记码、电话号码：", SearchText, false);
    if (!typed)
        return;
    SearchText = *typed;
    Search();
}

// Also returns false before the first successful search, when there is no client list yet.
bool TPosClientChoiceModel::Choose(int row)
{
    if (!m_clients || row < 0 || row >= m_clients->Count())
        return false;
    const model::TPosClient &client = *(*m_clients)[row];
    try {
        auto service = m_env.Clients ? m_env.Clients : localdb::GetPOSClientService(false);
        service->Save(&client, nullptr);
    } catch (const std::exception &e) {
        core::LogError(std::string("选择客户失败：") + e.what());
        m_env.Prompt->systemBox("提示", core::Format("选择客户失败[%s]", e.what()), core::SystemIcon::Warning);
        return false;
    }
    // Set after the save, so a failure leaves the earlier choice unchanged.
    m_chosen = model::CloneOf(client);
    return true;
}

} // namespace sale
