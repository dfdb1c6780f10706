// Choosing a client account on the business server ("选择客户"): a search by code, name,
// shorthand or phone, the active clients found, and the chosen one kept in the till's client
// table so that the till knows it offline.
#pragma once

#include "model/sales.h"

#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class IBizJsonRpcService;
class IPOSClientService;
}

namespace sale {

struct TPosClientRow
{
    std::string Code;
    std::string Name;
    //! "MM-DD"; empty without a birth date.
    std::string Birth;
    std::string Company;
    std::string Phone;
    std::string Address;
};

struct TPosClientChoiceEnv
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    services::IBizJsonRpcService *Biz = nullptr;
    //! Where the chosen client is kept; by default the factory's client service (local first).
    std::shared_ptr<services::IPOSClientService> Clients;
};

class TPosClientChoiceModel
{
public:
    explicit TPosClientChoiceModel(TPosClientChoiceEnv env);
    ~TPosClientChoiceModel();

    static constexpr const char *kCaption = "选择客户";

    std::string SearchText;
    //! Enter in the box or "查找": the server's clients of the trimmed text, active ones only,
    //! in the returned order. A failing call shows "远程读取客户失败[%s]" and keeps the grid.
    void Search();
    //! A tap on the box: the text typed in the input dialog replaces the box's, then a search.
    void TapSearchBox();

    const std::vector<TPosClientRow> &Rows() const { return m_rows; }
    //! The grid's rows: at least one (an empty one when nothing was found).
    int GridRowCount() const { return m_rows.empty() ? 1 : static_cast<int>(m_rows.size()); }

    //! OK or a tap on the row: the row's client stored locally; true when the dialog closes.
    //! A row without a client does nothing; a failing store shows "选择客户失败[%s]".
    bool Choose(int row);
    //! The chosen client, handed to the caller; null before a choice.
    std::unique_ptr<model::TPosClient> TakeChosen() { return std::move(m_chosen); }

private:
    TPosClientChoiceEnv m_env;
    std::unique_ptr<model::TPosClientArray> m_clients;
    std::vector<TPosClientRow> m_rows;
    std::unique_ptr<model::TPosClient> m_chosen;
};

} // namespace sale
