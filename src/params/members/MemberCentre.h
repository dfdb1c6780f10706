// The member centre as the member rules see it: a narrow port with the eight member reads and
// the customer-level list. The member-service client fills it (CreateRpcMemberCentre) and the
// start-up registers its creator; without one every read raises "IMemberCentre接口尚未实现！".
// Records returned belong to the caller.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace params {

//! A member of the member centre as the member-service client reads it (model::NewCustomerDTO
//! gives the creation values: point multiple 1, an empty card user list).
using TCustomerDTO = model::TCustomerDTO;

using TCustomerList = std::vector<std::unique_ptr<TCustomerDTO>>;

//! The reads of the member centre. Every read takes the till's book code first and the
//! customer-only flag (a promotion for members only is in force); null: no such member.
//! A failed request raises the member service's error.
class IMemberCentre
{
public:
    virtual ~IMemberCentre() = default;

    virtual std::unique_ptr<TCustomerDTO>
    ReadByCardUserNum(const std::string &bookCode, int cardUserNum, bool customerOnly) = 0;
    virtual std::unique_ptr<TCustomerDTO>
    ReadById(const std::string &bookCode, const std::string &customerId, bool customerOnly) = 0;
    virtual std::unique_ptr<TCustomerDTO> ReadByPhone(const std::string &bookCode,
                                                      const std::string &phone,
                                                      int branchNum,
                                                      bool customerOnly) = 0;
    virtual TCustomerList ReadByPhoneSuffix(const std::string &bookCode,
                                            const std::string &phoneSuffix,
                                            bool customerOnly) = 0;
    virtual std::unique_ptr<TCustomerDTO> ReadByCardNo(const std::string &bookCode,
                                                       const std::string &printedNum,
                                                       int branchNum,
                                                       bool customerOnly) = 0;
    virtual std::unique_ptr<TCustomerDTO>
    ReadByPayCode(const std::string &bookCode, const std::string &payCode, bool customerOnly) = 0;
    virtual std::unique_ptr<TCustomerDTO> ReadByOpenId(const std::string &bookCode,
                                                       const std::string &openId,
                                                       int branchNum,
                                                       bool customerOnly) = 0;
    virtual std::unique_ptr<TCustomerDTO> ReadByOpenIdGenerally(const std::string &bookCode,
                                                                const std::string &openId,
                                                                int branchNum,
                                                                bool customerOnly) = 0;
    //! The tenant's customer levels ("VipLevelRPC.findCustomerLevels").
    virtual std::unique_ptr<model::TCustomerLevelArray>
    FindCustomerLevels(const std::string &bookCode) = 0;
    //! The member centre's settings for tills ("CustomerRPC.getConfig"); null when it has none.
    //! A member centre without them raises "IMemberCentre接口尚未实现！".
    virtual std::unique_ptr<model::TCustomerPosGlobleConfig> GetConfig(const std::string &bookCode);

    // The card programme's reads and the optional deposits. A member centre without them
    // raises "IMemberCentre接口尚未实现！".

    //! The gift card types ("GiftCardTypeRPC.find"); never null.
    virtual std::unique_ptr<model::TGiftCardTypeArray> FindGiftCardTypes(const std::string &bookCode);
    //! The offers for a member and an amount ("CustomerActionRPC.optionalDepositGet"): none or
    //! one; a failed request answers none.
    virtual std::unique_ptr<model::TOptionalDepositDTOArray> GetOptionalDeposits(const std::string &bookCode,
                                                                                  int storeId,
                                                                                  int cardType,
                                                                                  int cardUserNum,
                                                                                  const std::string &customerId,
                                                                                  double money);
    //! Reports an applied offer ("CustomerActionRPC.applyOptionalDeposit"); a failure is logged.
    virtual void ApplyOptionalDeposit(const std::string &bookCode, const model::TOptionalDepositApply &apply);
};

using TMemberCentreCreator = std::function<std::shared_ptr<IMemberCentre>()>;

//! Stores the creator of the process's member centre (null withdraws it).
void RegisterMemberCentre(TMemberCentreCreator creator);
//! A member centre from the registered creator; "IMemberCentre接口尚未实现！" when none is.
std::shared_ptr<IMemberCentre> NewMemberCentre();

} // namespace params
