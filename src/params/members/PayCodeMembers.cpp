/*
 * Passes requests to services lent by the caller and keeps no state between calls. The phone
 * lookup turns a standard exception into a text value, whereas the other functions catch nothing
 * and let exceptions through.
 */
#include "params/members/PayCodeMembers.h"

#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/Logging.h"

namespace params {

void ReadPalmMemberPhone(services::allpay::IAllpayRpcService &allpay, const std::string &appId,
                         const std::string &secret, const std::string &bookCode, std::string &phone,
                         const std::string &authorizationId, const std::string &openId, int branchNum)
{
    // Cleared first, so a phone left in the caller's variable by an earlier call cannot pass for
    // this one's answer.
    phone.clear();
    if (authorizationId.empty() || openId.empty())
        return;
    core::LogInfo("开始请求聚合phone");
    try {
        phone = allpay.ReadVxMemberPhone(appId, secret, bookCode, branchNum, openId, authorizationId);
    } catch (const std::exception &e) {
        // A caller must test for this word before using the text as a number. Exceptions not
        // derived from std::exception are not caught.
        phone = "error";
        core::LogError(core::Format("聚合远程读取会员phone错误[%s]", e.what()));
    }
    // Also reached after a caught failure, so this line alone does not prove that a phone was
    // read.
    core::LogInfo("完成请求聚合phone");
}

std::unique_ptr<services::json::TWeixinLicResponse> ReadWeixinMemberSettings(
    services::allpay::IAllpayRpcService &allpay, const std::string &appId, const std::string &secret,
    const std::string &bookCode, int branchNum)
{
    return allpay.ReadVxSettingsPos(appId, secret, bookCode, branchNum);
}

std::unique_ptr<model::TCustomerDTO> RegisterCenterMember(services::rpc::IMemberRpcService &members,
                                                          const std::string &bookCode, int branchNum,
                                                          const std::string &appId, const std::string &phone,
                                                          const std::string &openId)
{
    // the member's phone and open id keep their last four characters in the log
    const std::string shown =
        core::Format("%s, %s", core::MaskPaymentCode(phone), core::MaskPaymentCode(openId));
    core::LogInfo("开始Corvid远程CRM发身份" + shown);
    // If this throws, the completion line is not written; a null member, however, is logged just
    // like a created one.
    auto member = members.CreateCustomerByOpenid(bookCode, branchNum, appId, phone, openId);
    core::LogInfo("完成Corvid远程CRM发身份" + shown);
    return member;
}

std::unique_ptr<model::TWecomCustomerDTO> QueryWecomMember(services::rpc::IVipCustomerRpcService &service,
                                                           const std::string &bookCode,
                                                           const std::string &customerId)
{
    core::LogInfo(core::Format("开始获取企业微信会员%s", customerId));
    // A null answer is returned as it is, after the same completion line.
    auto answer = service.CheckWecomCustomer(bookCode, customerId);
    core::LogInfo(core::Format("完成获取企业微信会员%s", customerId));
    return answer;
}

} // namespace params
