// The local offline VIP level service: the member levels and the VIP point rules the member
// rules price and award points with while the servers are unreachable. The synchronisation
// hands each downloaded list to it; a list equal to the one stored last (by its digest) or an
// empty one changes nothing, any other replaces the tenant's rows and the digest in one
// transaction. The member rules create it directly: it is always local.
#pragma once

#include "services/points.h"

#include <string>

namespace localdb {

class TShopDBPool;

class TLocalVipLevelOfflineService final : public services::TLocalVipLevelOfflineServiceBase
{
public:
    static constexpr const char *kLevelDigestName = "VipLevelOffline_DIGEST";
    static constexpr const char *kRuleDigestName = "VipPointRule_DIGEST";
    //! What a level without discount kind is stored with.
    static constexpr const char *kDefaultDiscountType = "折扣价";

    //! The pool given, else the process-wide one.
    explicit TLocalVipLevelOfflineService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalVipLevelOfflineService"; }

    //! Every stored level, whatever its tenant (the argument is not applied).
    std::unique_ptr<model::TVipLevelOfflineArray> FindAll(const std::string &BookCode) override;
    //! A level without DiscountType is logged and stored with kDefaultDiscountType (the
    //! caller's list stays as it came).
    void Synchronize(const std::string &ASystemBookCode,
                     std::int32_t ABranchNum,
                     const model::TVipLevelOfflineArray *AVipLevelOfflineArray) override;
    void SynchronizeVipPointRule(const std::string &ASystemBookCode,
                                 std::int32_t ABranchNum,
                                 const model::TVipPointRuleArray *AVipPointRuleArray) override;

    //! The digest of a downloaded list: Base64 of the MD5 of the list as the binary serializer
    //! writes it. Equal lists give equal digests.
    static std::string ListDigest(const model::TROComplexType &list);

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
