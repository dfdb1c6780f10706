#include "params/members/MemberCentre.h"

#include "core/Exception.h"

#include <mutex>
#include <utility>

namespace params {

namespace {

std::mutex g_lock;
TMemberCentreCreator g_creator;

} // namespace

std::unique_ptr<model::TCustomerPosGlobleConfig> IMemberCentre::GetConfig(const std::string &)
{
    throw core::Exception("IMemberCentre接口尚未实现！");
}

void RegisterMemberCentre(TMemberCentreCreator creator)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_creator = std::move(creator);
}

std::shared_ptr<IMemberCentre> NewMemberCentre()
{
    TMemberCentreCreator creator;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        creator = g_creator;
    }
    if (!creator)
        throw core::Exception("IMemberCentre接口尚未实现！");
    return creator();
}

} // namespace params
