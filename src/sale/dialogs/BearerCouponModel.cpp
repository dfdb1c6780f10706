#include "sale/dialogs/BearerCouponModel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/Pinyin.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"

#include <cmath>

namespace sale {

namespace {

std::string UpperCouponText(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool OfferedByHand(const model::TTicketParam &param)
{
    return param.Actived && param.TicketCategory != "会员卡储值券" && !param.NoEntryByHand && !param.OnlineTicket;
}

} // namespace

TBearerCouponModel::TBearerCouponModel(core::IPrompt &prompt, double inOrder, std::optional<params::TicketParamList> params)
    : m_prompt(prompt)
    , m_inOrder(inOrder)
    , m_given(std::move(params))
{}

TBearerCouponModel::~TBearerCouponModel() = default;

void TBearerCouponModel::Show()
{
    core::LogInfo("开始显示不记名券ui");
    m_params = m_given ? *m_given : params::GetBranchTicketParams();
    Refill();
    core::LogInfo("完成显示不记名券ui");
}

void TBearerCouponModel::SetSearchText(const std::string &text)
{
    m_search = text;
    Refill();
}

void TBearerCouponModel::Query()
{
    if (const auto typed = m_prompt.inputCode("请输入关键字过滤：", m_search, false))
        SetSearchText(*typed);
}

void TBearerCouponModel::Refill()
{
    m_rows.clear();
    const std::string wanted = UpperCouponText(m_search);
    for (const params::TicketParamPtr &param : m_params) {
        if (!param || !OfferedByHand(*param))
            continue;
        if (!wanted.empty()
            && UpperCouponText(core::GetPinyinInitials(param->TicketName)).find(wanted) == std::string::npos)
            continue;
        TBearerCouponRow row;
        row.Param = param;
        row.Name = param->TicketName;
        row.Value = core::Format("%.2f", param->TicketValue);
        m_rows.push_back(std::move(row));
    }
}

void TBearerCouponModel::SetCount(int row, int count)
{
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_rows[row].Count = count;
}

void TBearerCouponModel::TapCount(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    if (const auto typed = m_prompt.inputNumber(m_rows[row].Count, ""))
        m_rows[row].Count = static_cast<int>(std::trunc(*typed));
}

std::optional<std::unique_ptr<model::TTicketParamArray>> TBearerCouponModel::Ok()
{
    auto chosen = std::make_unique<model::TTicketParamArray>();
    int sum = 0;
    for (const TBearerCouponRow &row : m_rows) {
        if (!row.Param || row.Count <= 0)
            continue;
        if (row.Param->TicketCategory == "消费折扣券" && row.Count > 1) {
            m_prompt.message(core::Format("消费券类型[%s]为折扣券，数量只能为1！", row.Param->TicketName));
            return std::nullopt;
        }
        auto copy = model::CloneOf(*row.Param);
        copy->TicketAmount = row.Count;
        chosen->Add(std::move(copy));
        sum += row.Count;
    }
    if (chosen->Count() == 0) {
        m_prompt.message("请输入消费券数量！");
        return std::nullopt;
    }
    if (static_cast<long long>(std::trunc(m_inOrder)) + sum > kMaxCoupons) {
        m_prompt.message("系统最多支持30张不记名券，请重新操作选择！");
        return std::nullopt;
    }
    return chosen;
}

} // namespace sale
