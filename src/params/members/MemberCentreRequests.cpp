#include "params/members/MemberCentreRequests.h"

#include "core/Format.h"
#include "params/members/CardLookups.h"
#include "params/session/SessionState.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/MemberRpcService.h"

#include <algorithm>
#include <cctype>

namespace params {

namespace {

//! Runs the request between its two log lines; the closing line is written also on failure.
template <typename Request>
auto Logged(const std::string &opening, const std::string &closing, Request request)
{
    services::ILogContext &log = Session().Log();
    log.LogInfo(opening);
    try {
        auto answer = request();
        log.LogInfo(closing);
        return answer;
    } catch (...) {
        log.LogInfo(closing);
        throw;
    }
}

} // namespace

std::unique_ptr<model::TCustomerDTO> RemoteDeliverCard(const model::TCardUser &card,
                                                       const model::TCardUserRegister &issue,
                                                       bool initAndDeliver,
                                                       const MemberCentreRequestPorts &ports)
{
    const std::string shown = services::MaskPaymentCode(card.CardUserPrintedNum);
    return Logged(core::Format("开始Corvid远程CRM发卡%s", shown), core::Format("完成Corvid远程CRM发卡%s", shown),
                  [&] { return ports.Members.DeliverToCustomer(Session().BookCode(), card, issue, initAndDeliver); });
}

std::unique_ptr<model::TCustomerDTO> RemoteRegisterCustomer(const model::TCardUser &card,
                                                            const MemberCentreRequestPorts &ports)
{
    model::TCustomerRegister registration;
    registration.Phone = card.CardUserPhone;
    registration.Name = card.CardUserCustName;
    registration.BranchNum = Session().BranchNum();
    registration.BranchName = Session().BranchName();
    registration.Birthday = card.CardUserBirth.Value() != 0 ? card.CardUserBirth : ports.Clock.Now();
    registration.MacAddress = ports.MachineId;
    const std::string shown = MaskMiddleThree(card.CardUserPhone);
    return Logged(core::Format("开始Corvid远程CRM发身份%s", shown), core::Format("完成Corvid远程CRM发身份%s", shown),
                  [&] { return ports.Members.CreateCustomer(Session().BookCode(), registration); });
}

std::unique_ptr<model::TCustomerDTO> RemoteCreateCustomerByOpenId(const std::string &appId,
                                                                  const std::string &phone,
                                                                  const std::string &openid,
                                                                  const MemberCentreRequestPorts &ports)
{
    const std::string phoneShown = MaskMiddleThree(phone);
    const std::string openidShown = services::MaskPaymentCode(openid);
    return Logged(core::Format("开始Corvid远程CRM发身份%s, %s", phoneShown, openidShown),
                  core::Format("完成Corvid远程CRM发身份%s, %s", phoneShown, openidShown), [&] {
                      return ports.Members.CreateCustomerByOpenid(Session().BookCode(), Session().BranchNum(), appId,
                                                                  phone, openid);
                  });
}

std::unique_ptr<model::TPosMachine> RemoteFetchPosToken(const std::string &bookCode,
                                                        int branchNum,
                                                        const std::string &machineId,
                                                        const MemberCentreRequestPorts &ports)
{
    std::string upper = machineId;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ports.RetailPos.FetchToken(bookCode, branchNum, upper, "");
}

void RemoteUploadExchangeRecord(const services::TJsonValue &record, const MemberCentreRequestPorts &ports)
{
    ports.RetailPos.UploadExchangeRecord(Session().BookCode(), record);
}

} // namespace params
