/*
 * Each refund call raises a runtime error whose text names the tender, so a caller gets an
 * exception, never a false result or a filled-in string argument.
 */
#include "checkout/ports/IPartnerRefunds.h"

#include "core/Format.h"

#include <stdexcept>

namespace checkout {

std::string TAbsentPartnerRefunds::FailureText(const std::string &tender)
{
    return core::Format("当前版本暂不支持[%s]退款", tender);
}

bool TAbsentPartnerRefunds::RefundQxnMealCardPayment(model::TPayment &, std::string &)
{
    throw std::runtime_error(FailureText("餐卡"));
}

bool TAbsentPartnerRefunds::RefundQelPayment(const std::string &, model::TPayment &, std::string &)
{
    throw std::runtime_error(FailureText("第三方支付"));
}

} // namespace checkout
