/*
 * Sends member and point requests through the caller's ports, filling in book and branch from the
 * session where the caller does not pass them. Requests to the member services run inside Logged,
 * which brackets them with an opening and a closing line; those to the retail service go out
 * without log lines here. Card numbers, phones and open ids are masked before they enter a log
 * text, while the request carries the full value. Errors reach the caller unchanged.
 */
#include "params/members/MemberCentreRequests.h"

#include "core/Format.h"
#include "core/SecretMask.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/VipCustomerRpcService.h"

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
        // The answer is held in a variable so that the closing line comes after the request; a
        // request must therefore return a value, not void.
        auto answer = request();
        log.LogInfo(closing);
        return answer;
    } catch (...) {
        // The closing line marks the end of the attempt, not its success; the rethrow keeps the
        // original exception.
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
    const std::string shown = core::MaskPaymentCode(card.CardUserPrintedNum);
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
    // A birth date of value 0 counts as not given, and the current time of the port's clock is
    // sent in its place.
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
    const std::string openidShown = core::MaskPaymentCode(openid);
    return Logged(core::Format("开始Corvid远程CRM发身份%s, %s", phoneShown, openidShown),
                  core::Format("完成Corvid远程CRM发身份%s, %s", phoneShown, openidShown), [&] {
                      return ports.Members.CreateCustomerByOpenid(Session().BookCode(), Session().BranchNum(), appId,
                                                                  phone, openid);
                  });
}

// Takes book and branch as arguments instead of reading the session, unlike the other requests
// here. The machine id is sent in upper case, so "ab-12" goes out as "AB-12".
std::unique_ptr<model::TPosMachine> RemoteFetchPosToken(const std::string &bookCode,
                                                        int branchNum,
                                                        const std::string &machineId,
                                                        const MemberCentreRequestPorts &ports)
{
    std::string upper = machineId;
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ports.RetailPos.FetchToken(bookCode, branchNum, upper, "");
}

void RemoteUploadExchangeRecord(const model::TPosExchangeRecordPosDTO &record, const MemberCentreRequestPorts &ports)
{
    ports.RetailPos.UploadExchangeRecord(Session().BookCode(), record);
}

void RemoteSaveConsumePoints(const model::TConsumePoint &point,
                             const std::string &customerId,
                             const MemberCentreRequestPorts &ports)
{
    // The service takes a list, so the single record is wrapped in an array of one.
    model::TConsumePointArray points;
    points.Add()->Assign(&point);
    const std::string shown = core::MaskPaymentCode(point.ConsumePointPrintedNum);
    Logged(core::Format("开始Corvid积分兑换%s", shown), core::Format("完成Corvid积分兑换%s", shown), [&] {
        ports.Members.SaveConsumePoints(Session().BookCode(), customerId, points);
        // Gives Logged a value to return; the service call itself yields nothing that is used.
        return true;
    });
}

// Sends the point record and the wanted coupons in one request, then puts names on the coupons
// that come back. The naming happens after the request has succeeded and changes only the returned
// list.
std::unique_ptr<model::TTicketSendDetailArray>
RemoteExchangePointsForTickets(const model::TConsumePoint &point,
                               const std::string &customerId,
                               const model::TTicketSendDetailArray &coupons,
                               services::rpc::IVipCustomerRpcService &customers)
{
    model::TConsumePointArray points;
    points.Add()->Assign(&point);
    const std::string shown = core::MaskPaymentCode(point.ConsumePointPrintedNum);
    auto issued = Logged(core::Format("开始RPC积分兑换券%s", shown), core::Format("完成RPC积分兑换券%s", shown), [&] {
        return customers.SaveConsumePointsAndImportTickets(Session().BookCode(), customerId, points, coupons);
    });
    // A null answer is passed on as it is, before the ticket parameters are fetched.
    if (!issued)
        return issued;
    const auto params = GetTicketParams();
    // With no ticket parameters the loop does not run and the coupons keep the type text they
    // arrived with. Otherwise the first parameter whose TicketCode equals the coupon's type code
    // supplies the name, and a coupon without a match stays unchanged.
    for (int i = issued->Count() - 1; i >= 0 && params; --i) {
        model::TTicketSendDetail &coupon = *(*issued)[i];
        for (int k = 0; k < params->Count(); ++k)
            if ((*params)[k]->TicketCode == coupon.TicketSendDetailTypeCode) {
                coupon.TicketSendDetailType = (*params)[k]->TicketName;
                break;
            }
    }
    return issued;
}

} // namespace params
