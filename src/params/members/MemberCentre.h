// The member centre as the member rules see it: a narrow port with the eight member reads and
// the customer-level list. The member-service client fills it and registers its creator at
// start-up; until then every read raises "IMemberCentre接口尚未实现！". Records returned belong
// to the caller.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace params {

//! A member of the member centre, with the fields the till's rules read.
struct TCustomerDTO
{
    std::int64_t CustomerId = 0;
    std::string SystemBookCode;
    std::string Name;
    std::string Phone;
    //! The member level's id.
    std::int64_t Level = 0;
    core::TDateTime Birth;
    int Point = 0;
    double PointMultiple = 1.0;
    std::string Openid;
    bool CustomerEnableCoinWallet = false;
    //! The member belongs to the enterprise-chat customer group ("joinWecomGroup").
    bool JoinWecomGroup = false;
    double CoinWalletBalance = 0;
    //! The member's current card user; null when it has none.
    std::unique_ptr<model::TCardUser> CardUser;
    //! Every card user of the member; never null.
    std::unique_ptr<model::TCardUserArray> CardUsers = std::make_unique<model::TCardUserArray>();
};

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
};

using TMemberCentreCreator = std::function<std::shared_ptr<IMemberCentre>()>;

//! Stores the creator of the process's member centre (null withdraws it).
void RegisterMemberCentre(TMemberCentreCreator creator);
//! A member centre from the registered creator; "IMemberCentre接口尚未实现！" when none is.
std::shared_ptr<IMemberCentre> NewMemberCentre();

} // namespace params
