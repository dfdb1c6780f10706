// The local VIP point rule service: the member point rules the synchronisation stored, read
// whole for the member rules' cache. Only the list works locally; the other operations keep
// the refusal of the generated base.
#pragma once

#include "services/points.h"

#include <string>

namespace localdb {

class TShopDBPool;

class TLocalVipPointRuleService final : public services::TLocalVipPointRuleServiceBase
{
public:
    //! The pool given, else the process-wide one.
    explicit TLocalVipPointRuleService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalVipPointRuleService"; }

    //! Every stored rule, whatever its tenant (the argument is not applied); a rule whose
    //! content text is not empty gets its categories read from it.
    std::unique_ptr<model::TVipPointRuleArray> FindAll(const std::string &BookCode) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
