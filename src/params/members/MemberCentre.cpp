/*
 * Keeps one process-wide creator of member centres behind a mutex and supplies the default bodies
 * of the optional requests, which raise an error until an implementation overrides them. A creator
 * must be registered before the first NewMemberCentre call.
 */
#include "params/members/MemberCentre.h"

#include "core/Exception.h"

#include <mutex>
#include <utility>

namespace params {

namespace {

std::mutex g_centreLock;
TMemberCentreCreator g_centreCreator;

} // namespace

std::unique_ptr<model::TCustomerPosGlobleConfig> IMemberCentre::GetConfig(const std::string &)
{
    throw core::Exception("IMemberCentre接口尚未实现！");
}

std::unique_ptr<model::TGiftCardTypeArray> IMemberCentre::FindGiftCardTypes(const std::string &)
{
    throw core::Exception("IMemberCentre接口尚未实现！");
}

std::unique_ptr<model::TOptionalDepositDTOArray>
IMemberCentre::GetOptionalDeposits(const std::string &, int, int, int, const std::string &, double)
{
    throw core::Exception("IMemberCentre接口尚未实现！");
}

void IMemberCentre::ApplyOptionalDeposit(const std::string &, const model::TOptionalDepositApply &)
{
    throw core::Exception("IMemberCentre接口尚未实现！");
}

void RegisterMemberCentre(TMemberCentreCreator creator)
{
    std::lock_guard<std::mutex> guard(g_centreLock);
    g_centreCreator = std::move(creator);
}

// Copies the creator under the lock and calls it after release, so a creator that itself registers
// or asks for a member centre does not deadlock on the mutex.
std::shared_ptr<IMemberCentre> NewMemberCentre()
{
    TMemberCentreCreator creator;
    {
        std::lock_guard<std::mutex> guard(g_centreLock);
        creator = g_centreCreator;
    }
    if (!creator)
        throw core::Exception("IMemberCentre接口尚未实现！");
    return creator();
}

} // namespace params
