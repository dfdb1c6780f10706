// The client ("选择客户") and the salesman ("销售员") of the order in progress: choosing or
// removing them, with the prices of the lines worked out again for the client.
#include "sale/SaleScreenModel.h"

#include "calc/Predicates.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "params/members/MemberPoints.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

namespace sale {
namespace {

//! A birth date stored a hair before midnight still counts as that day.
constexpr double kTwoMilliseconds = 2.0 / 86400000.0;

} // namespace

void TSaleScreenModel::ActSelectClient()
{
    core::IPrompt &prompt = *m_env.Prompt;
    if (RefuseInMode(kModeStockCheck | kModeReturn)) {
        FocusInput();
        return;
    }
    model::TPosOrder &order = CurrentOrder();
    const auto sale = params::GetPosSaleParam();
    if (!order.ClientFid.empty()) {
        if (prompt.confirm("当前单据已选择客户，是否取消当前客户？")) {
            const model::TPosClient *client = order.PeekPosClient();
            ShowTip(core::Format("取消客户[%s]。", client ? client->ClientName : std::string()));
            order.ClientFid.clear();
            order.SetPosClient(std::make_unique<model::TPosClient>());
            if (sale && sale->ClientAsDefaultSaleman)
                order.OrderSoldBy.clear();
            RepriceOrderLines(true);
            if (const model::TPosOrderDetail *line = CurrentLine();
                line && m_env.Scale && calc::IsWeightOrderDetail(*line))
                m_env.Scale->SetUnitPrice(line->OrderDetailPrice);
            ShowOrderSummary(&order);
        }
    } else if (sale && sale->EnableCardOrPosClient && order.OrderCardUserNum != 0) {
        prompt.message("当前单据已有会员关联，不允许关联客户！");
    } else if (std::unique_ptr<model::TPosClient> client = m_env.Dialogs ? m_env.Dialogs->SelectPosClient() : nullptr) {
        if (client->ClientFid.empty()) {
            ShowTip("读取客户信息不完整或客户不存在。");
        } else if (client->ClientDelTag) {
            ShowTip(core::Format("客户[%s]已被删除。", client->ClientName));
        } else if (!client->ClientActived) {
            ShowTip(core::Format("客户[%s]已被停用。", client->ClientName));
        } else {
            ShowTip(core::Format("选择客户[%s]。", client->ClientName));
            order.ClientFid = client->ClientFid;
            if (sale && sale->ClientAsDefaultSaleman)
                order.OrderSoldBy = client->ClientName;
            const int cardType = order.OrderCardType;
            if (client->ClientBirth.Value() != 0 && params::IsPointBirthdayActive(cardType)) {
                const core::TDateTime born = client->ClientBirth + kTwoMilliseconds;
                if (core::FormatDateTime("mmdd", born) == core::FormatDateTime("mmdd", m_env.Session->Now())) {
                    order.DefaultPointMultiple = params::GetPointBirthdayProp(cardType);
                    ShowTip(core::Format("客户今天生日,可享受[%f]倍积分。", order.DefaultPointMultiple));
                }
            }
            order.SetPosClient(std::move(client));
            RepriceOrderLines(false);
        }
    }
    FocusInput();
}

void TSaleScreenModel::ActSelectSaleman()
{
    if (RefuseInMode(kModeStockCheck)) {
        FocusInput();
        return;
    }
    model::TPosOrder &order = CurrentOrder();
    bool offer = order.OrderSoldBy.empty();
    if (!offer && m_env.Prompt->confirm("当前单据已选择销售员，是否取消当前销售员？")) {
        order.OrderSoldBy.clear();
        ShowTip("已取消销售员");
        offer = true;
    }
    if (offer) {
        params::TCachedLists *lists = m_env.Session->CachedLists();
        const auto salesmen = lists ? lists->GetBranchSalesmen() : params::TRecordView<model::TEmployee>{};
        if (const model::TEmployee *chosen = m_env.Dialogs ? m_env.Dialogs->SelectWaiter(salesmen.Items) : nullptr) {
            order.OrderSoldBy = chosen->EmployeeName;
            order.EmployeeNum = chosen->EmployeeNum;
            FillOrderDetailsEmployee(&order);
            RefreshOrderView(&order);
            ShowTip(core::Format("已选择销售员[%s]", chosen->EmployeeName));
        }
    }
    FocusInput();
}

} // namespace sale
