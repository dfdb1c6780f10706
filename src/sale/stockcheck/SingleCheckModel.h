// Counting a stock-check order item by item ("商品盘点"): the lines not counted yet one after
// the other, the counted quantity checked against the book stock, each counted line sent to
// the business server at once, and the order's audit when every line is done.
#pragma once

#include "model/logistics.h"
#include "model/organisation.h"

#include <functional>
#include <memory>
#include <optional>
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
    //! The scale's reading at the item's regular price; nothing when cancelled.
    std::function<std::optional<double>(double price)> ReadWeight;
    //! "商品选择": the item the cashier picks among the order's; 0 for none.
    std::function<int(const model::TCheckOrder &order)> PickItem;
    //! Whether the till works on its own data (the upload tip is shown then).
    bool LocalData = false;
};

//! What the form shows of the order and its current line.
struct TSingleCheckTexts
{
    std::string OrderFid;
    std::string Storehouse;
    std::string Scope;
    std::string Memo;
    std::string ItemName;
    std::string Matrix;
    std::string Unit;
    std::string Spec;
    std::string LotNumber;
    //! "yyyy-mm-dd"; empty without a producing date.
    std::string ProducingDate;
    std::string ItemCode;
    std::string Barcode;
    std::string Category;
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

    static constexpr const char *kTip = "盘点前请确保所有班次都已交班并上传";
    static constexpr int kHeightWithAssist = 449;
    static constexpr int kHeightWithoutAssist = 345;

    //! The first line not counted becomes current.
    void Show();
    //! The order's header and the current line's fields.
    TSingleCheckTexts Texts() const;
    int FormHeight() const { return AssistShown ? kHeightWithAssist : kHeightWithoutAssist; }
    bool TipShown() const { return m_env.LocalData; }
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
    //! Enter in the scan box: a weight label (its first two characters the sale parameters'
    //! PrefixOfWeightItem) adds its weight to the item's first line, any other code makes the
    //! item's first line current. The refusals are messages.
    void Scan(const std::string &text);
    //! "电子秤" (and the assist one): the reading less the tare, added to the input with
    //! "数量叠加" ticked, else put in its place. Nothing without a current line or a reading.
    void Weigh(bool assist);
    double Tare = 0;
    double AssistTare = 0;
    bool AddWeight = true;
    bool AddAssistWeight = true;

    //! A tap on one of the numeric boxes: the number input's answer replaces its value.
    enum class TInput { Counted, AssistCounted, Tare, AssistTare };
    void TapInput(TInput input);
    //! "商品选择": the first line of the picked item becomes current.
    void PickItem();
    //! The order counted here.
    model::TCheckOrder &Order() const { return m_order; }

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
