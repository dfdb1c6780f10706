// "调整信息": the receiving branch, the reason and the remark of an internal requisition (goods
// a branch sends back to its supplying distribution centre). The outgoing storehouse is the
// till's own and cannot be changed; the receiving branch is the branch's distribution centre.
// The dialog works on its own lists and hands the four values back only through Ok().
#pragma once

#include "model/items.h"
#include "model/organisation.h"
#include "model/settings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale {

//! The requisition's information the sale screen keeps while it is in the mode.
struct TInnerOrderInfo
{
    //! The receiving branch; 0: none chosen.
    int BranchNum = 0;
    std::string ReasonName;
    std::string ReasonCode;
    std::string Memo;
};

//! A branch the goods may go to, as the dialog needs it.
struct TSupplyBranch
{
    int BranchNum = 0;
    std::string BranchName;
    //! A distribution centre.
    bool BranchRDC = false;
};

struct TInnerBranchEnv
{
    std::string BookCode;
    int BranchNum = 0;
    //! The till's current storehouse.
    int StorehouseNum = 0;
    core::IPrompt *Prompt = nullptr;
    //! The cached requisition reasons; null: params::GetInnerOrderReasons.
    std::function<std::shared_ptr<const model::TPosReasonArray>()> Reasons;
    //! The branch's storehouses (may raise); null: params::GetBranchStorehouses.
    std::function<std::unique_ptr<model::TStorehouseArray>()> Storehouses;
    //! The branch's supplying branches; null: the session's cached lists.
    std::function<std::vector<TSupplyBranch>()> SupplyBranches;
};

class TInnerBranchModel
{
public:
    static constexpr const char *kCaption = "调整信息";
    //! The remark's limit, counted in characters.
    static constexpr std::size_t kMemoLimit = 200;

    TInnerBranchModel(TInnerBranchEnv env, const TInnerOrderInfo &given);

    struct TEntry
    {
        std::string Text;
        int Number = 0;       //!< branch or storehouse number
        std::string Code;     //!< reason code
    };

    const std::vector<TEntry> &Reasons() const { return m_reasons; }
    const std::vector<TEntry> &Storehouses() const { return m_storehouses; }
    const std::vector<TEntry> &Branches() const { return m_branches; }
    int ReasonIndex = -1;
    int StorehouseIndex = -1;
    int BranchIndex = -1;
    bool StorehouseEnabled() const { return m_storehouseEnabled; }
    bool BranchEnabled() const { return m_branchEnabled; }
    std::string Memo;
    //! The remark should take the focus (after its refusal).
    bool FocusMemo = false;

    //! "确定(F2)": true when the values passed (the dialog closes with OK).
    bool Ok();
    //! The values to hand back: the given ones until an OK passed the branch and reason checks.
    const TInnerOrderInfo &Result() const { return m_result; }

private:
    TInnerBranchEnv m_env;
    TInnerOrderInfo m_result;
    std::vector<TEntry> m_reasons;
    std::vector<TEntry> m_storehouses;
    std::vector<TEntry> m_branches;
    bool m_storehouseEnabled = true;
    bool m_branchEnabled = true;
};

//! The number of characters (not bytes) of a UTF-8 text.
std::size_t Utf8CharCount(const std::string &text);

//! Shows the dialog through `view` (true on OK) and hands the four values back in `info`;
//! true when the cashier confirmed.
using TInnerBranchView = std::function<bool(TInnerBranchModel &)>;
bool ShowInnerBranchForm(TInnerBranchEnv env, TInnerOrderInfo &info, const TInnerBranchView &view);

} // namespace sale
