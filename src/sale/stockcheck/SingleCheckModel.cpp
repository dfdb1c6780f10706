/*
 * Takes the cashier through the unfinished lines of one check order, with m_index naming the
 * current line and -1 meaning there is none. Whenever ShowLine makes a line current it loads that
 * line's quantities into the public inputs, which scanning, weighing and tapping then change. Ok
 * tests the inputs, sends a copy of the line to the server, puts the returned line into the order
 * and steps on. Once no unfinished line is left, the step offers the audit, and the dialog closes
 * only when that audit succeeds. Show or ShowItem has to run before the inputs mean anything.
 */
#include "sale/stockcheck/SingleCheckModel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/items/ItemLookup.h"
#include "params/items/ScaleBarcode.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "sale/InputDispatch.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/retail/BizJsonRpcService.h"

#include <cmath>

namespace sale {

namespace {

constexpr double kCountLimit = 1000000;

// Prefers the text the server attached to its refusal; the exception's general text serves only
// when that is empty.
std::string RemoteText(const model::ERemoteException &e)
{
    return e.AddonMessage().empty() ? e.what() : e.AddonMessage();
}

} // namespace

TSingleCheckModel::TSingleCheckModel(TSingleCheckEnv env, model::TCheckOrder &order)
    : m_env(std::move(env))
    , m_order(order)
{}

// A missing list and an empty one are refused alike. A single unfinished line is enough to let the
// count begin.
bool TSingleCheckModel::MayCount(core::IPrompt &prompt, const model::TCheckOrder &order)
{
    const model::TCheckOrderDetailArray *lines = order.PeekCheckOrderDetailList();
    if (!lines || lines->Count() == 0) {
        prompt.message("当前盘点批次不存在盘点商品，请先指定！");
        return false;
    }
    for (int i = 0; i < lines->Count(); ++i)
        if (!(*lines)[i]->CheckOrderDetailFinished)
            return true;
    prompt.message("当前盘点批次都已盘点完毕！");
    return false;
}

void TSingleCheckModel::Show()
{
    const model::TCheckOrderDetailArray &lines = *m_order.GetCheckOrderDetailList();
    for (int i = 0; i < lines.Count(); ++i)
        if (!lines[i]->CheckOrderDetailFinished) {
            ShowLine(i);
            return;
        }
    // With every line finished nothing is current; the inputs keep their values, and Ok goes
    // straight to the audit offer.
    m_index = -1;
}

// The index is tested against the list on each call, so callers get null rather than a line
// outside it when the index is -1 or the list is shorter than expected.
model::TCheckOrderDetail *TSingleCheckModel::Current() const
{
    const model::TCheckOrderDetailArray *lines = m_order.PeekCheckOrderDetailList();
    if (m_index < 0 || !lines || m_index >= lines->Count())
        return nullptr;
    return (*lines)[m_index];
}

// The index must lie within the order's lines, because the result of Current is dereferenced
// without a test. Both tares are left alone, so a tare entered once goes on applying to the lines
// that follow.
void TSingleCheckModel::ShowLine(int index)
{
    m_index = index;
    const model::TCheckOrderDetail &line = *Current();
    const auto item = params::FindPosItemByNum(line.ItemNum);
    // An assist unit made only of spaces counts as none, and so does an item the lookup doesn't
    // find.
    AssistShown = item && !item->ItemAssistUnit.empty()
                  && item->ItemAssistUnit.find_first_not_of(' ') != std::string::npos;
    Counted = line.CheckOrderDetailQty;
    AssistCounted = line.CheckOrderDetailAssistQty;
}

TSingleCheckTexts TSingleCheckModel::Texts() const
{
    TSingleCheckTexts t;
    t.OrderFid = m_order.CheckOrderFid;
    t.Storehouse = params::GetStorehouseName(m_order.StorehouseNum);
    t.Scope = m_order.CheckOrderScope;
    t.Memo = m_order.CheckOrderMemo;
    const model::TCheckOrderDetail *line = Current();
    // Without a current line the header texts are still returned and the item's fields stay empty.
    if (!line)
        return t;
    t.ItemName = line->CheckOrderDetailItemName;
    if (const auto variant = params::FindItemMatrix(line->ItemNum, line->CheckOrderDetailItemMatrixNum))
        t.Matrix = params::FormatItemMatrixName(variant.get());
    if (const auto item = params::FindPosItemByNum(line->ItemNum)) {
        t.ItemCode = item->ItemCode;
        t.Barcode = params::GetItemFirstBarcode(*item);
        t.Category = item->ItemCategoryCode + "|" + item->ItemCategory;
        t.Spec = item->ItemSpec;
        // AssistShown was set by ShowLine for this same line, so the unit text and the assist
        // input agree.
        t.Unit = AssistShown ? item->ItemUnit + "|" + item->ItemAssistUnit : item->ItemUnit.str();
    }
    t.LotNumber = line->CheckOrderDetailLotNumber;
    // A date value of zero stands for no producing date and leaves the text empty.
    if (line->CheckOrderDetailProducingDate.Value() != 0)
        t.ProducingDate = core::FormatDateTime("yyyy-mm-dd", line->CheckOrderDetailProducingDate);
    return t;
}

void TSingleCheckModel::Scan(const std::string &text)
{
    const std::string code = TrimText(text);
    if (code.empty())
        return;
    core::IPrompt &prompt = *m_env.Prompt;
    std::string itemCode = code;
    double weight = 0;
    const auto sale = params::GetPosSaleParam();
    const std::string prefix = sale ? sale->PrefixOfWeightItem : std::string();
    // Only the first two characters of the prefix are compared, however long it is: with "25" or
    // "2501" a code starting "25" is read as a weight label. A shorter prefix or code turns this
    // path off.
    if (code.size() >= 2 && prefix.size() >= 2 && code.compare(0, 2, prefix, 0, 2) == 0) {
        if (!params::ParseScaleBarcode(code, prompt, itemCode, weight))
            return;
    }
    auto item = params::FindPosItemByAnyBarcode(itemCode);
    if (!item) {
        prompt.message(core::Format("不存在条码为[%s]的商品！", code));
        return;
    }
    // A component is counted as the kit that holds it, except where components are stocked.
    if (item->ItemType == 9 && m_env.BranchNum != 99) {
        const auto branch = params::Session().CachedLists() ? params::Session().CachedLists()->GetCurrentBranch()
                                                           : nullptr;
        // An unknown branch is treated like one without BranchRDC, so the kit is looked for. When
        // no kit holds the item, the item itself is searched in the order.
        if (!branch || !branch->BranchRDC) {
            if (auto kit = params::FindKitItemByComponent(item->ItemNum))
                item = kit;
        }
    }
    if (!ShowItem(item->ItemNum)) {
        prompt.systemBox("提示", core::Format("当前盘点批次不存在条码为[%s]的商品！", code),
                         core::SystemIcon::Information);
        return;
    }
    Current()->CheckOrderDetailQty += weight;
    // ShowItem filled the input before the weight was added, so it is loaded again. With 2.5 on
    // the line and a label of 0.3 both become 2.8; a plain code carries weight 0 and changes
    // nothing.
    Counted = Current()->CheckOrderDetailQty;
}

void TSingleCheckModel::Weigh(bool assist)
{
    model::TCheckOrderDetail *line = Current();
    if (!line || !m_env.ReadWeight)
        return;
    const auto item = params::FindPosItemByNum(line->ItemNum);
    const std::optional<double> reading = m_env.ReadWeight(item ? item->ItemRegularPrice : 0);
    if (!reading)
        return;
    // With a reading of 1.25 and a tare of 0.05 the weight is 1.2; an input of 3 becomes 4.2 when
    // adding is ticked and 1.2 when it is not.
    const double weight = *reading - (assist ? AssistTare : Tare);
    double &input = assist ? AssistCounted : Counted;
    input = (assist ? AddAssistWeight : AddWeight) ? input + weight : weight;
}

void TSingleCheckModel::TapInput(TInput input)
{
    double *value = input == TInput::Counted       ? &Counted
                    : input == TInput::AssistCounted ? &AssistCounted
                    : input == TInput::Tare          ? &Tare
                                                     : &AssistTare;
    // A cancelled input gives no answer and leaves the old value in place.
    if (const auto answer = m_env.Prompt->inputNumber(*value, ""))
        *value = *answer;
}

void TSingleCheckModel::PickItem()
{
    if (!m_env.PickItem)
        return;
    // The result of ShowItem is ignored: an item without a line in the order leaves the current
    // line as it was.
    if (const int itemNum = m_env.PickItem(m_order); itemNum != 0)
        ShowItem(itemNum);
}

bool TSingleCheckModel::Step(int direction)
{
    const model::TCheckOrderDetailArray &lines = *m_order.GetCheckOrderDetailList();
    const int count = lines.Count();
    for (int n = 1; n < count; ++n) {
        const int at = ((m_index + direction * n) % count + count) % count;
        if (!lines[at]->CheckOrderDetailFinished) {
            ShowLine(at);
            return false;
        }
    }
    // Reached when no other line is open. Showing the same line again reloads its stored
    // quantities over whatever was typed.
    if (Current() && !Current()->CheckOrderDetailFinished) {
        ShowLine(m_index);
        return false;
    }
    // Cleared before the question, so that after a refusal Ok finds no current line and offers the
    // audit again.
    m_index = -1;
    return OfferAudit();
}

bool TSingleCheckModel::Next()
{
    return Step(1);
}

bool TSingleCheckModel::Previous()
{
    return Step(-1);
}

bool TSingleCheckModel::ShowItem(int itemNum)
{
    const model::TCheckOrderDetailArray &lines = *m_order.GetCheckOrderDetailList();
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i]->ItemNum == itemNum) {
            ShowLine(i);
            return true;
        }
    return false;
}

bool TSingleCheckModel::OfferAudit()
{
    return m_env.Prompt->confirm(kAuditQuestion) && Audit();
}

std::string TSingleCheckModel::ItemName() const
{
    return Current() ? Current()->CheckOrderDetailItemName : std::string();
}

bool TSingleCheckModel::Ok()
{
    model::TCheckOrderDetail *line = Current();
    if (!line)
        return OfferAudit();
    core::IPrompt &prompt = *m_env.Prompt;
    const std::string name = ItemName();
    // The limit applies to the absolute value, and exactly 1000000 still passes.
    if (std::fabs(Counted) > kCountLimit) {
        prompt.message(core::Format("商品【%s】实盘数量输入不合法！ ", name));
        return false;
    }
    if (std::fabs(AssistCounted) > kCountLimit) {
        prompt.message(core::Format("商品【%s】实盘辅助数量输入不合法！ ", name));
        return false;
    }
    if (Counted == 0
        && !prompt.confirm(core::Format("商品【%s】实盘数量为0，点击是确认该商品实盘为0，点击否重新盘点该商品！ ", name)))
        return false;
    const double rate = line->CheckOrderDetailUseRate;
    // The rate divides the counted quantity further down, so one at or near zero has to stop here.
    if (std::fabs(rate) < 0.001) {
        prompt.message(core::Format("商品【%s】库存转换率不合法！ ", name));
        return false;
    }
    if (std::fabs(rate * line->CheckOrderDetailUseQty - line->CheckOrderDetailQty) > 0.001) {
        prompt.message(core::Format("商品[%s]的常用数量和基本数量不符合换算率比例，请重新输入盘点数量！", name));
        return false;
    }
    const auto [stock, assistStock] = m_env.BookStock(*line, m_order.StorehouseNum);
    // The tolerance is 5% of the counted quantity, not of the book stock: for a count of 100, a
    // stock of 104 passes and 106 asks. A count of 0 asks for any stock other than 0.
    if (std::fabs(stock - Counted) > Counted * 0.05
        && !prompt.confirm("当前实盘数量与系统库存差额超过5%，是否继续？"))
        return false;

    // The line is sent as counted; the order's own line changes only with the server's answer.
    auto counted = model::CloneOf(*line);
    counted->CheckOrderDetailQty = Counted;
    // With a rate of 12, a count of 24 is sent as 2 in the use unit.
    counted->CheckOrderDetailUseQty = Counted / rate;
    if (AssistShown)
        counted->CheckOrderDetailAssistQty = AssistCounted;
    counted->CheckOrderDetailStockAmount = stock;
    counted->CheckOrderDetailStockAssistAmount = assistStock;
    const auto user = m_env.User ? m_env.User() : nullptr;
    try {
        auto stored = m_env.Biz->FinishCheckOrderDetail(m_env.BookCode, *counted, user ? user->AppUserName : "");
        // An empty answer is turned into a failure, so the order never receives a null line.
        if (!stored)
            throw core::Exception("服务端未返回盘点明细");
        model::TCheckOrderDetailArray &lines = *m_order.GetCheckOrderDetailList();
        // The stored line is matched by its number, not by m_index. Afterwards `line` may no
        // longer be valid, so nothing below uses it.
        for (int i = 0; i < lines.Count(); ++i)
            if (lines[i]->CheckOrderDetailNum == stored->CheckOrderDetailNum) {
                lines.SetItems(i, std::move(stored));
                break;
            }
    } catch (const model::ERemoteException &e) {
        prompt.systemBox("提示", RemoteText(e), core::SystemIcon::Information);
        return false;
    } catch (const std::exception &e) {
        prompt.systemBox("错误", core::Format("盘点失败[%s]！", std::string(e.what())), core::SystemIcon::Error);
        return false;
    }
    // The step relies on the finished flag of the line just stored: if the server left it open, it
    // is still a candidate.
    return Next();
}

bool TSingleCheckModel::Audit()
{
    core::IPrompt &prompt = *m_env.Prompt;
    const auto user = m_env.User ? m_env.User() : nullptr;
    // The auditor, branch and user are written first because the order itself is what gets sent.
    m_order.CheckOrderAuditor = user ? user->AppUserName : std::string();
    m_order.BranchNum = m_env.BranchNum;
    if (user)
        m_order.SetAppUser(model::CloneOf(*user));
    try {
        m_env.Biz->AuditCheckOrderV2(m_order);
    } catch (const model::ERemoteException &e) {
        // A refusal is no audit: the order stays open and the dialog with it.
        prompt.message(RemoteText(e));
        return false;
    } catch (const std::exception &e) {
        // A failure with a known outcome ends here; only an unknown one goes on to read the order
        // back.
        if (!services::IsRpcOutcomeUnknown(e)) {
            prompt.message(core::Format("[%s]", std::string(e.what())));
            return false;
        }
        // The audit may have been done: the order as the server has it decides, and the audit
        // is not sent again without that read.
        std::unique_ptr<model::TCheckOrder> read;
        try {
            read = m_env.Biz->ReadCheckOrder(m_env.BookCode, m_order.CheckOrderFid);
        } catch (const std::exception &readError) {
            // A failed read is only logged; `read` stays null and is then handled as not audited.
            core::LogError(std::string("盘点单审核结果读取失败：") + readError.what());
        }
        const std::unique_ptr<model::TState> audited = paramdocs::NewCheckOrderStateAudited();
        const model::TState *state = read ? read->PeekCheckOrderState() : nullptr;
        if (!state || !model::StateContains(*state, *audited)) {
            prompt.message("网络超时，请稍后查看是否生成");
            return false;
        }
    }
    // Reached either by a call that returned normally or by a read that showed the audited state.
    prompt.message("审核成功！");
    return true;
}

} // namespace sale
