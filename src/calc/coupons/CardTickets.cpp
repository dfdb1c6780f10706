/*
 * Builds the list of coupons a card can use by merging the card service's answer with the coupons
 * held locally. The service is asked first, then the local store; when local coupons exist they
 * are uploaded, flagged as sent and merged into the service's list. An upload failure is logged
 * and shown without stopping the merge, whereas an exception from either of the two lookups leaves
 * the function.
 */
#include "calc/coupons/CardTickets.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/ticketsend.h"

#include <exception>

namespace calc::coupons {

namespace {

// A coupon is identified by the pair of send id and detail number, so two details of one send
// count as different coupons.
bool Holds(const model::TTicketSendDetailArray &list, const model::TTicketSendDetail &coupon)
{
    for (int i = 0; i < list.Count(); ++i) {
        const model::TTicketSendDetail *other = list[i];
        if (other && other->TicketSendFid == coupon.TicketSendFid
            && other->TicketSendDetailNum == coupon.TicketSendDetailNum)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<model::TTicketSendDetailArray> RemoteFindCardTicketsByNum(const std::string &bookCode,
                                                                          int branchNum,
                                                                          int cardUserNum,
                                                                          CardTicketsContext &context)
{
    core::LogInfo(core::Format("开始RPC查询可用消费券%d", cardUserNum));
    // A local guard whose destructor logs the end and pumps messages once the call is over, on a
    // normal return as well as when the remote call throws.
    struct TDone
    {
        int Card;
        const std::function<void()> &Pump;
        ~TDone()
        {
            core::LogInfo(core::Format("完成RPC查询可用消费券%d", Card));
            if (Pump)
                Pump();
        }
    } done{cardUserNum, context.PumpMessages};
    auto found = context.Remote.FindCardBindValidTickets(bookCode, branchNum, cardUserNum);
    // Turns a null answer into an empty list, so the merge can dereference the result unchecked.
    return found ? std::move(found) : std::make_unique<model::TTicketSendDetailArray>();
}

std::unique_ptr<model::TTicketSendDetailArray> FindCardTicketsWithLocal(const std::string &bookCode,
                                                                        int branchNum,
                                                                        int cardUserNum,
                                                                        CardTicketsContext &context)
{
    auto remote = RemoteFindCardTicketsByNum(bookCode, branchNum, cardUserNum, context);
    auto local = context.Local.FindEffectTicketByCard(bookCode, cardUserNum);
    if (!local || local->Count() == 0)
        return remote;
    // Stamped before the upload, so the uploaded coupons and the copies merged below carry the
    // same book code.
    for (int i = 0; i < local->Count(); ++i)
        local->GetItems(i)->SystemBookCode = bookCode;
    try {
        auto sends = context.Local.FindUploadTicketSend(bookCode, branchNum);
        if (!sends)
            sends = std::make_unique<model::TTicketSendArray>();
        // The flags are updated only after the import returns; if it throws, both updates are
        // skipped and the coupons are not marked as sent.
        context.Remote.ImportAllTicketsV2(bookCode, *sends, *local);
        context.Local.UpdateSendFlag(sends.get());
        context.Local.UpdateSendDetailFlag(local.get());
    } catch (const std::exception &e) {
        core::LogError(std::string("远程上传消费券失败") + e.what());
        context.Prompt.systemBox("提示", core::Format("远程上传消费券失败[%s]", e.what()), core::SystemIcon::Error);
    }
    // The remote list was read before the upload, so it is completed here, also after a failed
    // upload. With (7,1) remote and (7,1), (7,2) local, only (7,2) is added, as a clone because
    // the local list ends with this function.
    for (int i = 0; i < local->Count(); ++i) {
        const model::TTicketSendDetail *coupon = local->GetItems(i);
        if (coupon && !Holds(*remote, *coupon))
            remote->Add(model::CloneOf(*coupon));
    }
    return remote;
}

} // namespace calc::coupons
