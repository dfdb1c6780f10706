// May the cashier do this? The rights check every guarded operation asks first, with the
// supervisor's temporary authorisation where the tenant allows it, and the operation logs the
// screens write after a guarded or notable operation (stored through the payment service and
// uploaded with the shift). User-interface thread only.
#pragma once

#include "model/organisation.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace params {

//! The temporary authorisation: a supervisor identifies himself for one right. The dialog of
//! the screens implements it and registers it at start-up.
class IAuthorizer
{
public:
    virtual ~IAuthorizer() = default;
    //! The authorising user, or null when the cashier cancelled or the user lacks the right.
    virtual std::shared_ptr<const model::TAppUser>
    RequestTempAuthorization(const std::string &resourceName, const std::string &action) = 0;
};

//! Stores the process's authoriser (null clears it).
void RegisterAuthorizer(std::shared_ptr<IAuthorizer> authorizer);
//! The authoriser stored by RegisterAuthorizer; null when none is.
std::shared_ptr<IAuthorizer> GetAuthorizer();

//! The logged-in user's right; refused, the temporary authorisation when the sale parameters'
//! EnableUserAuthorization is set (authoriser: the supervisor's AppUserName), else the refusal
//! "当前用户没有[<resource>][<action>]权限！" in the confirm box and false. Granted outright, the
//! authoriser is left as it was. With the option set but no authoriser registered the right is
//! refused as without the option, and a warning says that no authorisation is available.
bool CheckPrivilege(const std::string &resourceName,
                    std::string &authoriser,
                    const std::string &action = "查询");
//! As CheckPrivilege; the authoriser is the authorising user (null first, and when the right
//! was granted outright).
bool CheckPrivilegeUser(const std::string &resourceName,
                        std::shared_ptr<const model::TAppUser> &authoriser,
                        const std::string &action = "查询");

//! One operation log, with the till, shift, user and time filled in; nothing in practice mode.
//! The quantity counts above 0.0001 only; "去皮" always logs quantity 1; "包装盒重量" logs the
//! weight (given as money) as quantity, money 0 and the package item.
void WriteRetailPosLog(const std::string &type,
                       int itemNum,
                       const std::string &itemName,
                       double money,
                       const std::string &memo,
                       const std::string &authoriser,
                       const std::string &orderNo,
                       double price2,
                       int packageItemNum,
                       double quantity);
//! A corrected deposit: memo "原存款金额<old>修改为现存款金额<new>", money the new amount.
void WriteDepositChangeLog(const std::string &type,
                           const std::string &subject,
                           const std::string &orderNo,
                           double oldMoney,
                           double newMoney);
//! "修改价格" of a line: money |standard price - new price| × quantity.
void WritePriceChangeLog(const model::TPosOrderDetail &line,
                         const std::string &authoriser,
                         const std::string &orderNo,
                         double newPrice,
                         double price2);
//! "退货" for each returned line and each present line of negative quantity.
void WriteReturnLogs(const model::TPosOrder *order);

} // namespace params
