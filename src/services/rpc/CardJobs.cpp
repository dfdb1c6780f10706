#include "services/rpc/CardJobs.h"

#include "services/possynch.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/RemoteRpcService.h"
#include "services/rpc/SingleCallJob.h"

namespace services::rpc {

namespace {

template <typename T>
std::shared_ptr<const T> OwnedCardCopy(const T &record)
{
    return std::shared_ptr<const T>(static_cast<T *>(record.Clone().release()));
}

} // namespace

bool TRemoteCardDepositService::Start(core::BackgroundJobs &jobs,
                                      const CardJobClients &clients,
                                      const model::TCardDeposit &deposit)
{
    auto owned = OwnedCardCopy(deposit);
    return StartSingleCall(jobs, "卡存款上传", "开始Corvid异步上传IC卡存款", "完成Corvid异步上传IC卡存款",
                           "异步上传IC卡存款错误[%s]", [clients, owned] {
                               clients.Remote()->SaveCardDepositV3(*owned);
                               clients.Marks()->UpdateDepsoitSynchFlag(owned.get());
                           });
}

bool TRemoteCardConsumeService::Start(core::BackgroundJobs &jobs,
                                      const CardJobClients &clients,
                                      const model::TCardConsume &consume)
{
    auto owned = OwnedCardCopy(consume);
    return StartSingleCall(jobs, "卡消费上传", "开始Corvid异步上传IC卡消费", "完成Corvid异步上传IC卡消费",
                           "异步Corvid上传IC卡消费错误[%s]", [clients, owned] {
                               clients.Members()->Consume(*owned);
                               clients.Marks()->UpdateConsumeSynchFlag(owned.get());
                           });
}

bool TRemoteClientPointService::Start(core::BackgroundJobs &jobs,
                                      const CardJobClients &clients,
                                      const model::TClientPoint &point)
{
    auto owned = OwnedCardCopy(point);
    return StartSingleCall(jobs, "积分明细上传", "开始异步上传积分明细:" + owned->PointType,
                           "完成异步上传积分明细:" + owned->PointType, "异步上传积分明细错误[%s]", [clients, owned] {
                               clients.Cards()->SaveClientPointV2(*owned);
                               clients.Marks()->UpdateClientPointSynchFlag(owned.get());
                           });
}

} // namespace services::rpc
