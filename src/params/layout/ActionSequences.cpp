/*
 * Builds button lists for the sale screen, either from fixed tables or from configured entries.
 * Each function fills a new array through Add, which hands back the record to fill in, and passes
 * the array to the caller. Only the card bar depends on the session, since the tenant's book code
 * decides its third button.
 */
#include "params/layout/ActionSequences.h"

#include "config/TenantLists.h"
#include "params/session/SessionState.h"

#include <initializer_list>

namespace params {
namespace {

// One row of a built-in list. The pointers refer to string literals, which live as long as the
// program.
struct Button
{
    int order;
    const char *name;
    const char *shortCut;
};

// The order is taken from each row and not from its position, so a list may have gaps in its
// numbering.
std::unique_ptr<model::TActionSequenceArray> MakeList(std::initializer_list<Button> buttons)
{
    auto list = std::make_unique<model::TActionSequenceArray>();
    for (const Button &b : buttons) {
        model::TActionSequence *action = list->Add();
        action->ActionOrder = b.order;
        action->ActionName = b.name;
        action->ActionShortCut = b.shortCut;
    }
    return list;
}

// The main bar's captions in their order; the reverse-settle button is spelled "反结帐" here,
// as the stored layouts spell it.
constexpr const char *kMainButtons[] = {
    "结算",     "挂单",       "消费券",     "前台发卡",   "卡存款",     "卡查询",
    "商品查询", "交易查询",   "整单取消",   "反结帐",     "现金结算",   "卡结算",
    "会员卡",   "会员卡读券", "修改卡信息", "挂失/换卡",  "未扣款查询", "卡初始化",
    "卡回收",   "积分转储值", "积分兑换",   "线上结算",   "其他收支",   "选择客户",
    "组合拆分", "商品盘点",   "实时营业统计", "条码秤模式", "下传条码秤", "包装打印",
    "在线订单", "打开钱箱",   "库存查询",   "设置终端商品"};

} // namespace

std::unique_ptr<model::TActionSequenceArray> GetDefaultActionSequences()
{
    auto list = std::make_unique<model::TActionSequenceArray>();
    // Numbers follow the position in kMainButtons, from 1 for the first caption. Inserting a
    // caption in the middle therefore renumbers all those after it.
    int order = 0;
    for (const char *name : kMainButtons) {
        model::TActionSequence *action = list->Add();
        action->ActionOrder = ++order;
        action->ActionName = name;
    }
    return list;
}

std::unique_ptr<model::TActionSequenceArray> GetDefaultInputActionSequences()
{
    return MakeList({{1, "会员卡号", "F5"},
                     {2, "手机号码", "F6"},
                     {3, "付款码", "F7"},
                     {4, "读取IC卡", "F8"}});
}

std::unique_ptr<model::TActionSequenceArray> GetDefaultCardActionSequences()
{
    // Looked up anew on each call, so a change of tenant is picked up. The choice itself lies in
    // the overload, which needs no session.
    const ISessionState &session = Session();
    return GetDefaultCardActionSequences(
        session.TenantLists().Contains(config::tenantlist::IcCardByNumber, session.BookCode()));
}

std::unique_ptr<model::TActionSequenceArray> GetDefaultCardActionSequences(bool icCardByNumber)
{
    // The IC card button keeps the order 4 and the key F8 that it has in the input bar, so this
    // list runs 1, 2, 4.
    if (icCardByNumber)
        return MakeList({{1, "卡号", "F5"}, {2, "手机号码", "F3"}, {4, "读取IC卡", "F8"}});
    return MakeList({{1, "卡号", "F5"}, {2, "手机号码", "F3"}, {3, "激活二维码", "F4"}});
}

std::unique_ptr<model::TActionSequenceArray>
ActionSequencesFromList(const config::TActionSequenceList &entries)
{
    auto list = std::make_unique<model::TActionSequenceArray>();
    for (const config::TActionSequenceXml &entry : entries) {
        model::TActionSequence *action = list->Add();
        // Values are taken over unchecked: the order is the entry's own number, and duplicates or
        // empty names pass through as they are.
        action->ActionName = entry.action_name;
        action->ActionOrder = entry.action_order;
        action->ActionShortCut = entry.action_short_cut;
    }
    return list;
}

} // namespace params
