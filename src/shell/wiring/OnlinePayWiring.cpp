#include "shell/wiring/OnlinePayWiring.h"

#include "core/Logging.h"
#include "params/payment/WechatShoppingReceipt.h"

#include <exception>
#include <utility>

namespace shell {

OnlinePayServicesMaker TillOnlinePayServicesMaker(services::allpay::TRefundNumbers &refundNumbers)
{
    services::allpay::TRefundNumbers *numbers = &refundNumbers;
    return [numbers] { return params::TillOnlinePayServices(*numbers); };
}

namespace {

//! The appeal of a pay number through the queries the maker gives; a failure to make them is
//! the appeal's own failure text.
params::TOnlinePayAppealResult OnlinePayWiringAppeal(const OnlinePayServicesMaker &services,
                                            const std::string &payNo,
                                            const std::string &operatorName)
{
    try {
        params::OnlinePayQueries queries(services());
        return queries.QueryOnlinePayAppeal(payNo, operatorName, false, {});
    } catch (const std::exception &error) {
        params::TOnlinePayAppealResult failed;
        failed.StatusText = std::string("支付结果查询异常") + error.what();
        return failed;
    }
}

} // namespace

TTillOnlinePayAppeal::TTillOnlinePayAppeal(OnlinePayServicesMaker services)
    : m_services(std::move(services))
{}

checkout::OnlinePayAppealAnswer
TTillOnlinePayAppeal::QueryOnlinePayAppeal(const std::string &payNo, const std::string &expectedOperator)
{
    const params::TOnlinePayAppealResult appeal = OnlinePayWiringAppeal(m_services, payNo, expectedOperator);
    return {appeal.Amount, appeal.ReceiptAmount, appeal.StatusText, appeal.TransactionNo,
            appeal.ChannelName};
}

TTillOnlinePayQuery::TTillOnlinePayQuery(OnlinePayServicesMaker services)
    : m_services(std::move(services))
{}

reports::TOnlinePayAppeal TTillOnlinePayQuery::QueryOnlinePayAppeal(const std::string &payNo,
                                                                    const model::TPosOrder &,
                                                                    const std::string &operatorName)
{
    const params::TOnlinePayAppealResult appeal = OnlinePayWiringAppeal(m_services, payNo, operatorName);
    return {appeal.Amount, appeal.ReceiptAmount, appeal.StatusText, appeal.TransactionNo,
            appeal.ChannelName};
}

bool TTillOnlinePayQuery::QueryOnlinePayOrder(const model::TPosOrder &order, const std::string &layawayNo)
{
    params::OnlinePayQueries queries(m_services());
    return queries.QueryOnlinePayOrder(order, layawayNo);
}

std::string TTillOnlinePayQuery::CheckOnlinePayResult(const std::string &orderNo)
{
    try {
        params::OnlinePayQueries queries(m_services());
        return queries.CheckOnlinePayResult(orderNo);
    } catch (const std::exception &error) {
        return std::string("支付结果查询异常") + error.what();
    }
}

std::string TTillOnlinePayQuery::PaymentMode()
{
    const params::TOnlinePayServices till = m_services();
    return till.AlipayType ? till.AlipayType() : std::string();
}

TWechatReceiptPost::TWechatReceiptPost(core::BackgroundJobs &jobs, OnlinePayServicesMaker services)
    : m_jobs(jobs)
    , m_services(std::move(services))
{}

void TWechatReceiptPost::WechatReceiptPrinted(const model::TPosOrder &order)
{
    try {
        params::PostWechatShoppingReceipt(m_jobs, params::OnlinePayQueries(m_services()), order);
    } catch (const std::exception &error) {
        core::LogError(std::string("支付聚合电子小票异常[") + error.what() + "]");
    }
}

} // namespace shell
