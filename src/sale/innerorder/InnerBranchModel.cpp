/*
 * Prepares the lists and preselected entries of the requisition dialog and checks what the cashier
 * chose. The constructor fills the lists from the environment's readers or, where one is null,
 * from the cached parameters. The view then edits the public indexes and the remark, and Ok()
 * copies them into the result that ShowInnerBranchForm writes back to its caller.
 */
#include "sale/innerorder/InnerBranchModel.h"

#include "core/Codec.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ReasonLists.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

namespace sale {

std::size_t Utf8CharCount(const std::string &text)
{
    // Continuation bytes have the form 10xxxxxx and are not counted: "退货" is six bytes long, two
    // of them lead bytes, so the count is 2.
    std::size_t count = 0;
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

TInnerBranchModel::TInnerBranchModel(TInnerBranchEnv env, const TInnerOrderInfo &given)
    : m_env(std::move(env))
    , m_result(given)
{
    const auto reasons = m_env.Reasons ? m_env.Reasons() : params::GetInnerOrderReasons();
    if (reasons)
        for (int i = 0; i < reasons->Count(); ++i) {
            const model::TPosReason *reason = reasons->GetItems(i);
            if (!reason || !reason->Enable)
                continue;
            // The size before the push is the index this reason is about to get, so disabled
            // reasons leave no gaps: if the first is disabled, the second gets index 0.
            if (reason->ReasonName == given.ReasonName)
                ReasonIndex = static_cast<int>(m_reasons.size());
            m_reasons.push_back({reason->ReasonName, 0, reason->ReasonCode});
        }

    // Only the till's own storehouse sends the goods.
    try {
        const auto storehouses = m_env.Storehouses ? m_env.Storehouses()
                                                   : params::GetBranchStorehouses(m_env.BookCode, m_env.BranchNum);
        if (storehouses) {
            for (int i = 0; i < storehouses->Count(); ++i) {
                const model::TStorehouse *storehouse = storehouses->GetItems(i);
                if (storehouse && storehouse->StorehouseNum == m_env.StorehouseNum) {
                    m_storehouses.push_back({storehouse->StorehouseName, storehouse->StorehouseNum, {}});
                    StorehouseIndex = 0;
                }
            }
            m_storehouseEnabled = false;
        }
    } catch (const std::exception &e) {
        // A failed read does not stop the dialog: the storehouse choice is for display, and Ok()
        // does not look at it.
        core::LogError(std::string("读取仓库失败：") + e.what());
    }

    std::vector<TSupplyBranch> supply;
    if (m_env.SupplyBranches)
        supply = m_env.SupplyBranches();
    else if (params::HasSession())
        if (params::TCachedLists *lists = params::Session().CachedLists())
            for (const model::TBranch *branch : lists->GetSupplyBranchList(m_env.BookCode, m_env.BranchNum))
                if (branch)
                    supply.push_back({branch->BranchNum, branch->BranchName, branch->BranchRDC});
    for (const TSupplyBranch &branch : supply)
        if (branch.BranchRDC && branch.BranchNum != m_env.BranchNum)
            m_branches.push_back({branch.BranchName, branch.BranchNum, {}});
    if (!m_branches.empty()) {
        // The first centre is the default; the loop below replaces it when the branch given
        // earlier is still on offer.
        BranchIndex = 0;
        m_branchEnabled = false;
    }
    for (std::size_t i = 0; i < m_branches.size(); ++i)
        if (m_branches[i].Number == given.BranchNum)
            BranchIndex = static_cast<int>(i);

    Memo = std::string(core::TrimControl(given.Memo));
}

bool TInnerBranchModel::Ok()
{
    core::IPrompt &prompt = *m_env.Prompt;
    FocusMemo = false;
    // The index is still -1 when no distribution centre was found, so that case is refused here
    // too.
    if (BranchIndex < 0 || BranchIndex >= static_cast<int>(m_branches.size())) {
        prompt.message("请选择调往门店！");
        return false;
    }
    if (ReasonIndex < 0 || ReasonIndex >= static_cast<int>(m_reasons.size())) {
        prompt.message("请选择退货原因！");
        return false;
    }
    // Stored before the remark is checked: a refused remark leaves the new branch and reason in
    // the result.
    m_result.BranchNum = m_branches[BranchIndex].Number;
    m_result.ReasonName = m_reasons[ReasonIndex].Text;
    m_result.ReasonCode = m_reasons[ReasonIndex].Code;
    const std::string memo(core::TrimControl(Memo));
    if (Utf8CharCount(memo) > kMemoLimit) {
        prompt.message("备注信息不能超过200字符！");
        FocusMemo = true;
        return false;
    }
    m_result.Memo = memo;
    return true;
}

bool ShowInnerBranchForm(TInnerBranchEnv env, TInnerOrderInfo &info, const TInnerBranchView &view)
{
    TInnerBranchModel model(std::move(env), info);
    const bool ok = view && view(model);
    info = model.Result();
    return ok;
}

} // namespace sale
