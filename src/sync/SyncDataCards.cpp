// The sync data process around the member cards and the shift keys: the exception card users
// and the replaced cards in pages, the upload of one card user's records before the card turns
// electronic, and the restore of this terminal's newest keys into a recreated database.
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/sync/LocalSynchLogService.h"
#include "model/cards.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/sync.h"
#include "services/cardusers.h"
#include "services/posmachine.h"
#include "services/possynch.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "services/shifts.h"
#include "sync/LocalSyncDataProcess.h"
#include "sync/PagedDownload.h"
#include "sync/TillMachineSearch.h"

#include <algorithm>
#include <exception>

namespace synch {

namespace {

// Key name handed to CheckPageLimit by both loops in DownloadCards; the limit itself is read from
// Till().CardPageLimit.
constexpr const char *kCardLimitKey = "CardPageLimit";

// Clones record by record, so the result owns its records and the source can be freed at once. A
// null list gives an empty array, which lets UploadCardUserRecords call Count() on the copy
// without a null check.
template <class TArray>
std::unique_ptr<TArray> CopyList(const TArray *list)
{
    auto copy = std::make_unique<TArray>();
    for (int i = 0; list && i < list->Count(); ++i)
        copy->Add(model::CloneOf(*(*list)[i]));
    return copy;
}

} // namespace

void TLocalSyncDataProcess::DownloadCardData()
{
    // Either condition turns this run into a no-op. DownloadAllCardData tests only IdCardEnabled,
    // so a full download still runs while EnableIcOnline() holds.
    if (m_host.Till().IdCardEnabled || m_host.EnableIcOnline())
        return;
    DownloadCards(false);
}

// Passing true leaves the start time of the replaced cards at its default instead of the stored
// download date. The exception cards start from number 0 in both modes.
void TLocalSyncDataProcess::DownloadAllCardData()
{
    if (m_host.Till().IdCardEnabled)
        return;
    DownloadCards(true);
}

// The position in the server's list is the highest card user number received so far; the page
// number goes to the log only. A null answer is returned as it is, and DownloadCards rejects it.
std::unique_ptr<model::TCardUserArray>
TLocalSyncDataProcess::FetchExceptionCardPage(int page, std::int64_t lastCardUserNum)
{
    const TSyncTill &t = m_host.Till();
    core::LogInfo(
        core::Format("正在RPC下载第%d批下载异常会员卡, 最大卡号[%d]", page, lastCardUserNum));
    return Remote(
        [&] {
            return m_services.Synch->PageDownloadExceptionCard(t.BookCode,
                                                               t.BranchNum,
                                                               t.MachineId,
                                                               GetActiveUserCode(),
                                                               lastCardUserNum,
                                                               m_pageSize);
        },
        "完成RPC下载异常会员卡");
}

// The time in since is the only position this request carries, so the caller has to move it
// forward between pages.
std::unique_ptr<model::TReplaceCardArray>
TLocalSyncDataProcess::FetchReplaceCardPage(core::TDateTime since)
{
    const TSyncTill &t = m_host.Till();
    core::LogInfo("开始RPC下载换卡记录");
    auto page = Remote(
        [&] {
            return m_services.Synch->DownloadReplaceCardV2(
                t.BookCode, t.BranchNum, t.MachineId, since, GetActiveUserCode());
        },
        "完成RPC下载换卡记录");
    // A null page is logged as 0, just like an empty one. The null itself is passed on, because
    // DownloadCards treats it as an error while an empty page is a normal end.
    core::LogInfo("返回换卡记录数" + std::to_string(page ? page->Count() : 0));
    return page;
}

// Runs two stages in turn, each collecting its pages in memory and handing them to the local
// service in one call after the last page. A failure in the first stage stops the second from
// starting; a failure in the second leaves the exception cards already handed over.
void TLocalSyncDataProcess::DownloadCards(bool all)
{
    const TSyncTill &t = m_host.Till();
    const int limit = t.CardPageLimit;
    // the exception card users: saved whole, or not at all
    try {
        Report(10, "正在下载异常消费卡用户...");
        auto collected = std::make_unique<model::TCardUserArray>();
        std::int64_t last = 0;
        for (int page = 1;; ++page) {
            Report(page * 5, core::Format("正在下载完成第%d批异常消费卡用户", page));
            // Kept apart from last, which moves while the page is read. The boundary test has to
            // use the number that was requested; testing against last would also drop a second
            // record with the same number inside one page.
            const std::int64_t key = page == 1 ? 0 : last;
            auto answer = FetchExceptionCardPage(page, key);
            // The code below dereferences answer, so this call must not return.
            if (!answer)
                paging::RaiseMissingPage(page);
            // Counts what the page brings beyond the repeated boundary record. Page 1 has no
            // predecessor, so each of its records counts, even one numbered 0.
            std::size_t fresh = 0;
            for (int i = 0; i < answer->Count(); ++i)
                fresh += page == 1 || (*answer)[i]->CardUserNum != key ? 1 : 0;
            // The page past the limit is fetched only to learn whether anything is left. With a
            // limit of 3, page 4 is counted and checked, and if the check returns, the loop ends
            // without adding its records.
            if (page > limit) {
                paging::CheckPageLimit(page, limit, kCardLimitKey, fresh);
                break;
            }
            for (int i = 0; i < answer->Count(); ++i) {
                const model::TCardUser &user = *(*answer)[i];
                // Drops the boundary record when the server repeats it. If page 1 ended at 120,
                // page 2 is requested with key 120; a returned 120 is skipped and 121 is cloned.
                if (page > 1 && user.CardUserNum == key)
                    continue;
                // Taking the maximum keeps the key from moving backwards when a page is not sorted
                // by number.
                last = std::max<std::int64_t>(last, user.CardUserNum);
                collected->Add(model::CloneOf(user));
            }
            // The raw count is compared, skipped boundary record included, because that record
            // also took a place in the page. An exactly full page leads to one more request.
            if (answer->Count() < m_pageSize)
                break;
        }
        localdb::NewLocalService<services::ICardUserService>()->SynchronizeArray(collected.get(),
                                                                                 t.BranchNum);
        Report(60, "异常消费卡下载完毕");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("下载异常消费卡信息错误" + message);
        throw core::Exception(core::Format("下载异常消费卡信息错误[%s]！", message));
    }
    // the replaced cards: the later operation time of each page carries the next request
    try {
        Report(60, "正在下载换卡记录...");
        auto collected = std::make_unique<model::TReplaceCardArray>();
        core::TDateTime since;
        // Adds a page to collected and advances since, which the next FetchReplaceCardPage call
        // sends.
        auto merge = [&](const model::TReplaceCardArray &page) {
            // Starts from the last card collected, so a card that ended one page and opens the
            // next is added once. Only neighbours are compared: A, A, B becomes A, B, but A, B, A
            // stays as it is.
            std::string previous =
                collected->Count() ? (*collected)[collected->Count() - 1]->ReplaceCardFid : "";
            for (int i = 0; i < page.Count(); ++i) {
                const model::TReplaceCard &card = *page[i];
                // Done before the duplicate test, so a skipped card still counts for the time. The
                // value only moves forward.
                if (card.ReplaceCardOperateTime > since)
                    since = card.ReplaceCardOperateTime;
                if (card.ReplaceCardFid != previous) {
                    collected->Add(model::CloneOf(card));
                    previous = card.ReplaceCardFid;
                }
            }
        };
        for (int page = 1;; ++page) {
            Report(page * 5, core::Format("正在下载完成第%d批换卡记录资料", page));
            // Read on page 1 only. Reading it again later would throw away the progress made by
            // merge and request the same records again.
            if (page == 1 && !all)
                since = localdb::TLocalSynchLogService(nullptr, &m_host.Clock())
                            .FindLastDownloadDate(t.BookCode, t.BranchNum, "REPLACE_CARD");
            auto answer = FetchReplaceCardPage(since);
            if (!answer)
                paging::RaiseMissingPage(page);
            // Tested before the limit, unlike in the first stage: with a limit of 3, a short page
            // 4 is still merged and saved, while a full page 4 goes to CheckPageLimit.
            if (answer->Count() < m_pageSize) {
                merge(*answer);
                Report(
                    page * 5,
                    core::Format(all ? "正在保存[%d]换卡记录资料" : "正在保存全部[%d]换卡记录资料",
                                 collected->Count()));
                localdb::NewLocalService<services::ICardUserQueryService>()->ImportReplaceCard(
                    collected.get());
                break;
            }
            if (page > limit)
                paging::CheckPageLimit(
                    page, limit, kCardLimitKey, static_cast<std::size_t>(answer->Count()));
            merge(*answer);
        }
        Report(100, "换卡记录下载完毕");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("下载换卡记录错误" + message);
        throw core::Exception(core::Format("下载换卡记录错误[%s]！", message));
    }
}

void TLocalSyncDataProcess::UploadCardUserRecords(const model::TShiftTable &shift, int cardUserNum)
{
    // Both members point at the caller's object and stay set after the return, so the shift has to
    // outlive later use of them.
    m_currentShift = &shift;
    m_overrideShift = &shift;
    Report(8,
           core::Format("正在生成[营业日=%s][班次=%s(%d)]营业数据...",
                        shift.ShiftTableBizday,
                        shift.ShiftTableUserName,
                        shift.ShiftTableNum));
    try {
        Report(10, "正在生成[会员卡存款消费单据]...");
        core::LogInfo("开始生成会员卡存款消费数据");
        auto data = localdb::NewLocalService<services::ICardUserService>()->LoadCardUserData(
            cardUserNum, "0");
        auto deposits = NewSynchBiz("IC卡存款");
        deposits->SetCardDepositList(CopyList(data ? data->PeekCardDepositList() : nullptr));
        auto consumes = NewSynchBiz("IC卡消费");
        consumes->SetCardConsumeList(CopyList(data ? data->PeekCardConsumeList() : nullptr));
        // The envelopes hold clones, so the loaded data can be released before the remote calls
        // begin.
        data.reset();
        const TSyncTill &t = m_host.Till();
        auto synch = localdb::NewLocalService<services::IPosSynchService>();
        // Deposits and consumes are sent and flagged separately, each flag following its own
        // accepted call. If the consumes fail, the deposits keep their flag.
        if (deposits->PeekCardDepositList()->Count() > 0) {
            core::LogInfo("开始上传卡存款数据");
            Report(42, "正在上传卡存款数据...");
            Remote([&] {
                CardRemote().UploadCardDeposits(
                    t.BookCode, t.BranchNum, *deposits->PeekCardDepositList(), GetActiveUserCode());
            });
            synch->UpdateSynchFlag(deposits.get());
        }
        if (consumes->PeekCardConsumeList()->Count() > 0) {
            core::LogInfo("开始上传卡消费数据");
            Report(43, "正在上传卡消费数据...");
            Remote([&] {
                CardRemote().UploadCardConsumes(
                    t.BookCode, t.BranchNum, *consumes->PeekCardConsumeList(), GetActiveUserCode());
            });
            synch->UpdateSynchFlag(consumes.get());
        }
        Report(50, "上传营业日会员卡数据完毕");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("上传营业日会员卡数据时发生错误" + message);
        throw core::Exception("上传营业日会员卡数据时发生错误" + message);
    }
}

// Called inside the two upload steps only, so a card user without records gets through even when
// no card service is configured.
services::rpc::ICardRemoteRpcService &TLocalSyncDataProcess::CardRemote()
{
    if (!m_services.Card)
        throw core::Exception("会员卡远程服务未配置");
    return *m_services.Card;
}

void TLocalSyncDataProcess::RestoreMaxShiftKeys()
{
    const TSyncTill &t = m_host.Till();
    auto shifts = localdb::NewLocalService<services::IShiftTableService>();
    // A single existing shift means the local keys are in use, and nothing is restored over them.
    // This query runs before the try, so its error reaches the caller without the restore prefix.
    if (shifts->FindShiftTableCount(t.BookCode, t.BranchNum) != 0)
        return;
    core::LogInfo("开始恢复最新班次数据");
    try {
        TTillMachine till = m_host.TillMachine();
        // The host's copy may lack a sequence, so the local till table is searched as well. If it
        // is still 0 afterwards, there are no keys to restore and the method ends normally.
        if (till.PosMachineSequence == 0)
            FindTillMachine(m_host, *localdb::GetPosMachineService(false), till);
        if (till.PosMachineSequence == 0) {
            core::LogInfo("无需恢复最新班次数据完成");
            return;
        }
        const std::string prefix = shifts->FindPrix(t.BookCode, t.BranchNum);
        const std::string today = core::FormatDateTime("yyyymmdd", m_host.Clock().Now());
        core::LogInfo(core::Format("开始RPC恢复主键最大值[%s][%s]", t.MachineId, prefix));
        std::unique_ptr<model::TLocalMaxData> data;
        {
            data = Remote(
                [&] {
                    return m_services.Synch->GetSynchMaxDataV2(
                        t.BookCode, t.BranchNum, today, t.MachineId, GetActiveUserCode(), prefix);
                },
                "完成RPC恢复主键最大值");
        }
        shifts->SaveMaxData(data.get());
        core::LogInfo("恢复最新班次数据完成");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("恢复最新班次数据错误" + message);
        throw core::Exception(core::Format("恢复最新班次数据错误[%s]！", message));
    }
}

} // namespace synch
