// Counting a stock-check order item by item ("商品盘点"): the lines not counted yet one after
// the other, the counted quantity checked against the book stock, each counted line sent to
// the business server at once, and the order's audit when every line is done.
#pragma once

#include "model/logistics.h"
#include "model/organisation.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace services {
class IBizJsonRpcService;
}

namespace sale {

struct TSingleCheckEnv
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    services::IBizJsonRpcService *Biz = nullptr;
    //! The logged-in user, whose name finishes the lines and audits the order.
    std::function<std::shared_ptr<const model::TAppUser>()> User;
    //! The book stock (amount, assist amount) of a line in the order's storehouse.
    std::function<std::pair<double, double>(const model::TCheckOrderDetail &line, int storehouseNum)> BookStock;
};

class TSingleCheckModel
{
public:
    static constexpr const char *kCaption = "商品盘点";
    static constexpr const char *kAuditQuestion = "当前盘点计划已盘点完毕，是否马上审核单据？";

    //! The order stays the caller's.
    TSingleCheckModel(TSingleCheckEnv env, model::TCheckOrder &order);

    //! The refusals before the dialog opens: an order without lines, one counted completely.
    static bool MayCount(core::IPrompt &prompt, const model::TCheckOrder &order);

    //! The first line not counted becomes current.
    void Show();
    //! The current line; null when every line is counted.
    model::TCheckOrderDetail *Current() const;
    int CurrentIndex() const { return m_index; }
    //! The inputs, loaded from the current line whenever one is shown.
    double Counted = 0;
    double AssistCounted = 0;
    //! Whether the line's item has an assist unit (the assist input is shown).
    bool AssistShown = false;

    //! "下一个" / "上一个": the next line not counted, wrapping; none other: the current one
    //! again while it is not counted, else the audit offer. True when the dialog closes.
    bool Next();
    bool Previous();
    //! The first line of the item becomes current (counted or not); false when none.
    bool ShowItem(int itemNum);
    //! "确定": the current line counted and sent. True when the dialog closes (audited).
    bool Ok();
    //! Audits the order; true only when the server confirms it audited.
    bool Audit();

private:
    bool Step(int direction);
    void ShowLine(int index);
    bool OfferAudit();
    std::string ItemName() const;

    TSingleCheckEnv m_env;
    model::TCheckOrder &m_order;
    int m_index = -1;
};

} // namespace sale
