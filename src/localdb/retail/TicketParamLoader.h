// The coupon parameters that selling uses, built from the stored coupon types: every
// coupon_type_ticket row walked from the last to the first, its JSON definition read,
// deleted coupon types dropped, and for the tenants that keep coupon types per branch
// only those that apply to this till's branch. Without any, the tenant's coupon-parameter
// document is read instead.
//
// The JSON converter and the document reader come with the parameter documents; the
// retail parameter service hands them in.
#pragma once

#include "model/promotions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

//! The tenant document read when no coupon type applies.
inline constexpr const char *kTicketParamDocument = "消费券参数";

struct TTicketParamSources
{
    //! One coupon type's JSON definition as a parameter; null when it is no definition.
    std::function<std::unique_ptr<model::TTicketParam>(const std::string &json)> FromJsonText;
    //! The parsed coupon-parameter document.
    std::function<std::unique_ptr<model::TTicketParamArray>(const std::string &text)> ReadDocument;
};

//! The till whose coupon parameters are built, and the tenants filtered by branch.
struct TTicketParamTill
{
    std::string TenantCode;
    int BranchNum = 0;
    std::vector<std::string> BranchFilterTenants{"66600", "99676"};
};

std::unique_ptr<model::TTicketParamArray> LoadTicketParam(soci::session &session,
                                                          const std::string &bookCode,
                                                          const TTicketParamTill &till,
                                                          const TTicketParamSources &sources);

} // namespace localdb
