// The shift upload of the engine: the shift record, the shift's business data in its fixed
// order, the completeness check and the reopening of a shift whose check failed.
#include "sync/LocalRetailDataProcess.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/cards.h"
#include "model/runtime/CloneOf.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/state.h"
#include "model/sync.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/payment.h"
#include "services/possynch.h"
#include "services/retailshift.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "services/shifts.h"
#include "services/ticketsend.h"
#include "sync/DownloadErrors.h"
#include "sync/UploadRecords.h"

#include <cmath>
#include <memory>
#include <vector>
#include <string>
#include <utility>

namespace synch {

namespace {

constexpr int kOrderBatch = 30;
constexpr const char *kOutdatedClient = "客户端版本过低";
constexpr int kCancelledBit = 16;

template <class I>
I &LocalOr(std::shared_ptr<I> &held)
{
    if (!held)
        held = localdb::NewLocalService<I>();
    return *held;
}

std::string MessageOf(const std::exception &e)
{
    return e.what();
}

//! A call between its opening and its closing log line; the closing line also after a failure.
template <class Call>
void Logged(const std::string &start, const std::string &end, Call &&call)
{
    core::LogInfo(start);
    try {
        call();
    } catch (...) {
        core::LogInfo(end);
        throw;
    }
    core::LogInfo(end);
}

//! An empty list in place of none.
template <class TArray>
std::unique_ptr<TArray> NotNull(std::unique_ptr<TArray> records)
{
    return records ? std::move(records) : std::make_unique<TArray>();
}

bool OrderGoes(const model::TPosOrder &order, bool closed, core::TDateTime now)
{
    const model::TState *state = order.PeekOrderState();
    if (!state)
        return true;
    const int code = state->Code;
    if (code == 1 || code == 9)
        return false;
    const auto *lines = order.PeekPosOrderDetailArray();
    if (!lines || lines->Count() == 0)
        return false;
    const auto *payments = order.PeekPaymentArray();
    if ((!payments || payments->Count() == 0) && (code & kCancelledBit) == 0)
        return false;
    const auto *changes = order.PeekInvoiceChangeArray();
    if (changes && changes->Count() > 0)
        return false;
    if (!closed) {
        if (std::fabs(order.OrderBalance) > 0.01)
            return false;
        // a sale settled moments ago may still be on its way up with its own job
        if ((now - order.OrderTime) * 86400.0 < 30.0)
            return false;
    }
    return true;
}

} // namespace

services::rpc::IKivRetailRpcService &TLocalRetailDataProcess::Upload()
{
    if (!m_services.Upload)
        throw core::Exception("零售上传服务未设置");
    return *m_services.Upload;
}

void TLocalRetailDataProcess::SetCurrentShift(const model::TShiftTable &shift)
{
    if (m_currentShift.get() != &shift)
        m_currentShift = model::CloneOf(shift);
}

std::unique_ptr<model::TSynchBiz> TLocalRetailDataProcess::NewSynchBiz(const std::string &item) const
{
    return MakeShiftSynchBiz(m_currentShift.get(), item, m_host.Clock().Now(), m_host.Till().MachineId);
}

// --- preparing records ---------------------------------------------------------------------

void TLocalRetailDataProcess::PrepareUploadRecords(model::TPosOrderArray &records) const
{
    synch::PrepareUploadRecords({m_currentShift.get(), m_resendSuffix}, records);
}

void TLocalRetailDataProcess::PrepareUploadRecords(model::TPaymentArray &records) const
{
    synch::PrepareUploadRecords({m_currentShift.get(), m_resendSuffix}, records);
}

void TLocalRetailDataProcess::PrepareUploadRecords(model::TInvoiceChangeArray &records) const
{
    synch::PrepareUploadRecords({m_currentShift.get(), m_resendSuffix}, records);
}

void TLocalRetailDataProcess::PrepareUploadRecords(model::TShiftTableSummaryArray &records) const
{
    synch::PrepareUploadRecords({m_currentShift.get(), m_resendSuffix}, records);
}

void TLocalRetailDataProcess::PrepareUploadRecords(model::TShiftTablePaymentArray &records) const
{
    synch::PrepareUploadRecords({m_currentShift.get(), m_resendSuffix}, records);
}

void TLocalRetailDataProcess::PrepareUploadRecords(model::TCardDepositArray &records) const
{
    synch::PrepareUploadRecords({m_currentShift.get(), m_resendSuffix}, records);
}

void TLocalRetailDataProcess::PrepareUploadRecords(model::TCardConsumeArray &records) const
{
    synch::PrepareUploadRecords({m_currentShift.get(), m_resendSuffix}, records);
}

void TLocalRetailDataProcess::PrepareUploadRecords(model::TConsumePointArray &records) const
{
    synch::PrepareUploadRecords({m_currentShift.get(), m_resendSuffix}, records);
}

// --- the shift record ----------------------------------------------------------------------

const model::TShiftTable &TLocalRetailDataProcess::SendShiftTable(const model::TShiftTable &shift)
{
    m_host.Progress(1, "正在生成同步数据(班次表数据)...");
    core::LogInfo(core::Format("生成营业日[%s]班次[%d],实收金额[%.2f]，银联卡金额[%.2f]",
                               shift.ShiftTableBizday,
                               shift.ShiftTableNum,
                               shift.ShiftTableActualMoney,
                               shift.ShiftTableActualBankMoney));
    try {
        Remote([&] { Upload().UploadShiftTable(shift); });
    } catch (const std::exception &e) {
        const std::string message = MessageOf(e);
        core::LogError("上传门店班次表时发生错误" + message);
        // the clients tell an outdated client in the same words already
        if (message.find(kOutdatedClient) != std::string::npos)
            throw core::Exception(message);
        throw core::Exception(TranslateDownloadError(message, "上传门店班次表时发生错误"));
    }
    return shift;
}

// --- the business data ---------------------------------------------------------------------

void TLocalRetailDataProcess::UploadOrders(const model::TShiftTable &shift,
                                           bool closed,
                                           const std::string &userCode)
{
    m_host.Progress(10, "正在生成[前台销售单据]...");
    std::unique_ptr<model::TPosOrderArray> orders =
        LocalOr(m_services.Local.PosSynch).FindUploadPosOrder(&shift);
    if (!orders)
        orders = std::make_unique<model::TPosOrderArray>();
    PrepareUploadRecords(*orders);
    const core::TDateTime now = m_host.Clock().Now();
    // the orders that go, in their order; batches are taken from the end
    std::vector<std::unique_ptr<model::TPosOrder>> going;
    for (int i = 0; i < orders->Count(); ++i) {
        const model::TPosOrder *order = orders->GetItems(i);
        if (order && OrderGoes(*order, closed, now))
            going.push_back(orders->ReleaseItem(i));
    }
    orders.reset();

    const TSyncTill &till = m_host.Till();
    auto send = [&](model::TPosOrderArray &batch) {
        const std::string count = std::to_string(batch.Count());
        Logged("开始Retail上传PosOrder数据:" + count, "完成Retail上传PosOrder数据:" + count, [&] {
            Remote([&] {
                Upload().BatchUploadPosOrder(shift.BookCode, shift.BranchNum, till.BranchName,
                                             shift.ShiftTableBizday, shift.ShiftTableNum,
                                             userCode, till.MachineId, batch);
            });
        });
        // marked only once the server took the batch
        LocalOr(m_services.Local.PosSynch).UpdatePosOrderListSynchFlag(&batch);
    };
    auto takeBatch = [&] {
        auto batch = std::make_unique<model::TPosOrderArray>();
        while (batch->Count() < kOrderBatch && !going.empty()) {
            batch->Add(std::move(going.back()));
            going.pop_back();
        }
        return batch;
    };

    if (going.empty()) {
        if (closed)
            m_host.Progress(12, "正在上传营业销售数据...");
        return;
    }
    if (!closed)
        core::LogInfo("开始上传营业销售数据");
    if (going.size() <= static_cast<std::size_t>(kOrderBatch)) {
        m_host.Progress(20, "正在上传营业销售数据...");
        model::TPosOrderArray all;
        for (auto &order : going)
            all.Add(std::move(order));
        going.clear();
        send(all);
        return;
    }
    for (int k = 1; !going.empty(); ++k) {
        const auto batch = takeBatch();
        m_host.Progress(k + 20, "正在上传营业销售数据[" + std::to_string(k) + "]...");
        send(*batch);
    }
}

void TMemberCentreUploads::TicketSend(const std::string &bookCode, int branchNum,
                                      const std::string &machineId, const std::string &userCode,
                                      const model::TTicketSendArray &sends)
{
    m_member.TicketSend(bookCode, branchNum, machineId, userCode, sends);
}

void TMemberCentreUploads::TicketSendDetail(const std::string &bookCode, int branchNum,
                                            const std::string &machineId, const std::string &userCode,
                                            const model::TTicketSendDetailArray &details)
{
    m_member.TicketSendDetail(bookCode, branchNum, machineId, userCode, details);
}

void TMemberCentreUploads::VipCardUserLog(const std::string &bookCode, int branchNum,
                                          const std::string &machineId, const std::string &userCode,
                                          const model::TVipCardUserLogArray &logs)
{
    m_member.VipCardUserLog(bookCode, branchNum, machineId, userCode, logs);
}

void TLocalRetailDataProcess::UploadMemberRecords(const model::TShiftTable &shift,
                                                  const std::string &userCode)
{
    const std::string &machine = m_host.Till().MachineId;
    auto &tickets = LocalOr(m_services.Local.TicketSends);
    auto notSent = [](const char *what) {
        core::LogWarn(std::string("会员中心上传未启用，") + what + "留待下次上传");
    };
    const bool enabled = m_services.MemberUploads != nullptr;

    m_host.Progress(43, "正在读取消费券数据...");
    auto sends = tickets.FindUploadTicketSend(shift.BookCode, shift.BranchNum);
    if (sends && sends->Count() > 0) {
        m_host.Progress(44, "正在上传消费券数据...");
        if (!enabled) {
            notSent("消费券数据");
        } else {
            Logged("开始Retail上传消费券数据", "完成Retail上传消费券数据", [&] {
                Remote([&] {
                    m_services.MemberUploads->TicketSend(shift.BookCode, shift.BranchNum, machine,
                                                         userCode, *sends);
                });
            });
            tickets.UpdateSendFlag(sends.get());
        }
    }

    m_host.Progress(45, "正在读取消费券明细数据...");
    auto details = tickets.FindUploadSendDetail(shift.BookCode);
    if (details && details->Count() > 0) {
        m_host.Progress(46, "正在上传消费券明细数据...");
        if (!enabled) {
            notSent("消费券明细数据");
        } else {
            Logged("开始Retail上传消费券明细数据", "完成Retail上传消费券明细数据", [&] {
                Remote([&] {
                    m_services.MemberUploads->TicketSendDetail(shift.BookCode, shift.BranchNum,
                                                               machine, userCode, *details);
                });
            });
            tickets.UpdateSendDetailFlag(details.get());
        }
    }

    m_host.Progress(47, "正在读取付费会员数据...");
    auto &cardUsers = LocalOr(m_services.Local.CardUsers);
    auto logs = cardUsers.FindUnSyncCardUserLogByShift(shift.BookCode, shift.BranchNum,
                                                       shift.ShiftTableBizday, shift.ShiftTableNum);
    if (logs && logs->Count() > 0) {
        m_host.Progress(48, "正在上传付费会员数据...");
        if (!enabled) {
            notSent("付费会员数据");
        } else {
            Logged("开始Retail上传付费会员数据", "完成Retail上传付费会员数据", [&] {
                Remote([&] {
                    m_services.MemberUploads->VipCardUserLog(shift.BookCode, shift.BranchNum, machine,
                                                             userCode, *logs);
                });
            });
            cardUsers.UpdateVipCardUserLogFlag(logs.get());
        }
    }
}

bool TLocalRetailDataProcess::UploadShiftBizData(const model::TShiftTable &shift, bool closed)
{
    SetCurrentShift(shift);
    m_host.Progress(8, core::Format("正在生成[营业日=%s][班次=%s(%d)]营业数据...",
                                    shift.ShiftTableBizday,
                                    shift.ShiftTableUserName,
                                    shift.ShiftTableNum));
    const std::string userCode = m_host.ActiveUserCode();
    const TSyncTill &till = m_host.Till();
    try {
        UploadOrders(shift, closed, userCode);

        if (closed) {
            m_host.Progress(28, "正在读取反结账记录数据...");
            auto changes = LocalOr(m_services.Local.PosSynch).FindUploadInvoiceChange(&shift);
            if (changes && changes->Count() > 0) {
                PrepareUploadRecords(*changes);
                m_host.Progress(29, "正在上传反结账记录数据...");
                const std::string count = std::to_string(changes->Count());
                Logged("开始Retail上传InvoiceChange数据:" + count,
                       "完成Retail上传InvoiceChange数据:" + count, [&] {
                           Remote([&] {
                               Upload().BatchUploadInvoiceChanges(
                                   shift.BookCode, shift.BranchNum, shift.ShiftTableBizday,
                                   shift.ShiftTableNum, userCode, till.MachineId, *changes);
                           });
                       });
            }
        }

        m_host.Progress(30, "正在读取前台POS操作数据...");
        auto all = LocalOr(m_services.Local.Payments).FindUpLoadPosLogs(shift.BookCode, shift.BranchNum);
        model::TRetailPosLogArray logs;
        for (int i = 0; all && i < all->Count(); ++i)
            if (all->GetItems(i) && all->GetItems(i)->RetailPosLogBizday == shift.ShiftTableBizday)
                logs.Add(all->ReleaseItem(i));
        if (logs.Count() > 0) {
            m_host.Progress(31, "正在上传前台POS操作数据...");
            const std::string head = core::Format("[%s][%d][%s]", shift.ShiftTableBizday,
                                                  shift.ShiftTableNum, till.PosMachineName);
            Logged(head + core::Format("开始Retail上传RetailPosLog数据:[%d]", logs.Count()),
                   head + core::Format("完成Retail上传RetailPosLog数据:[%d]", logs.Count()), [&] {
                       Remote([&] {
                           Upload().BatchUploadRetailPosLog(
                               shift.BookCode, shift.BranchNum, shift.ShiftTableBizday,
                               shift.ShiftTableNum, userCode, till.MachineId,
                               till.PosMachineName, logs);
                       });
                   });
        }

        auto &retailShifts = LocalOr(m_services.Local.RetailShifts);
        m_host.Progress(33, "正在读取交班收款汇总数据...");
        auto summaries = retailShifts.FindByShiftTable(shift.BookCode, shift.BranchNum,
                                                       shift.ShiftTableBizday, shift.ShiftTableNum);
        if (summaries && summaries->Count() > 0) {
            PrepareUploadRecords(*summaries);
            m_host.Progress(34, "正在上传交班收款汇总数据...");
            const std::string count = std::to_string(summaries->Count());
            Logged("开始Retail上传ShiftTableSummary数据:" + count, "完成Retail上传ShiftTableSummary数据:" + count, [&] {
                Remote([&] {
                    Upload().BatchUploadShiftTableSummary(shift.BookCode, shift.BranchNum,
                                    shift.ShiftTableBizday, shift.ShiftTableNum, userCode,
                                    till.MachineId, *summaries);
                });
            });
        }

        m_host.Progress(35, "正在读取收银缴款单数据...");
        auto cashIns = retailShifts.FindShiftTablePayments(shift.BookCode, shift.BranchNum,
                                                           shift.ShiftTableBizday, shift.ShiftTableNum);
        if (cashIns && cashIns->Count() > 0) {
            PrepareUploadRecords(*cashIns);
            m_host.Progress(36, "正在上传收银缴款单数据...");
            const std::string count = std::to_string(cashIns->Count());
            Logged("开始Retail上传ShiftTablePayment数据:" + count, "完成Retail上传ShiftTablePayment数据:" + count, [&] {
                Remote([&] {
                    Upload().BatchUploadShiftTablePayment(shift.BookCode, shift.BranchNum,
                                    shift.ShiftTableBizday, shift.ShiftTableNum, userCode,
                                    till.MachineId, *cashIns);
                });
            });
        }

        auto sendBundles = [&](model::TSynchBizArray &bundles) {
            core::LogInfo("开始RPC上传营业数据");
            Remote([&] {
                m_services.Synch->UploadShiftTableBizData(till.BookCode, till.BranchNum, bundles,
                                                          till.MachineId, userCode);
            });
            if (bundles.Count() > 0)
                core::LogInfo("完成RPC上传营业数据");
        };

        // a card kind goes up alone, and only when it holds records
        auto sendCards = [&](auto records, const char *item, auto setList, int sendAt,
                             const char *sendText) {
            PrepareUploadRecords(*records);
            const int count = records->Count();
            auto biz = NewSynchBiz(item);
            ((*biz).*setList)(std::move(records));
            if (count == 0)
                return;
            m_host.Progress(sendAt, sendText);
            model::TSynchBizArray one;
            one.Add(std::move(biz));
            sendBundles(one);
        };
        auto &marks = LocalOr(m_services.Local.PosSynch);
        m_host.Progress(37, "正在读取卡存款数据...");
        sendCards(NotNull(marks.FindUploadCardDeposit(&shift)), "IC卡存款",
                  &model::TSynchBiz::SetCardDepositList, 38, "正在上传卡存款数据...");
        m_host.Progress(39, "正在读取卡消费数据...");
        sendCards(NotNull(marks.FindUploadCardConsume(&shift)), "IC卡消费",
                  &model::TSynchBiz::SetCardConsumeList, 40, "正在上传卡消费数据...");

        UploadMemberRecords(shift, userCode);

        model::TSynchBizArray bundles;
        m_host.Progress(31, "正在生成[积分兑换记录明细记录]...");
        {
            auto points = LocalOr(m_services.Local.ConsumePoints)
                              .FindByShiftTable(shift.BookCode, shift.BranchNum,
                                                shift.ShiftTableBizday, shift.ShiftTableNum);
            if (!points)
                points = std::make_unique<model::TConsumePointArray>();
            PrepareUploadRecords(*points);
            auto biz = NewSynchBiz("积分兑换");
            biz->SetConsumePointList(std::move(points));
            bundles.Add(std::move(biz));
        }
        m_host.Progress(37, "正在生成[卡售券明细]...");
        {
            auto coupons = LocalOr(m_services.Local.TicketSends)
                               .FindCouponDeposit(shift.BookCode, shift.BranchNum,
                                                  shift.ShiftTableBizday, shift.ShiftTableNum);
            if (!coupons)
                coupons = std::make_unique<model::TCustCouponDepositArray>();
            auto biz = NewSynchBiz("POS售券");
            biz->SetCustCouponDepositList(std::move(coupons));
            bundles.Add(std::move(biz));
        }
        m_host.Progress(49, "正在上传营业日数据...");
        sendBundles(bundles);
        m_host.Progress(50, "上传营业日数据完毕");
        return true;
    } catch (const std::exception &e) {
        const std::string message = MessageOf(e);
        core::LogError("上传营业日数据时发生错误" + message);
        if (message.find("Stream read error") != std::string::npos)
            throw core::Exception(TranslateDownloadError(message));
        throw core::Exception("上传营业日数据时发生错误" + message);
    }
}

// --- the completeness check and the reopening -----------------------------------------------

bool TLocalRetailDataProcess::CheckShiftUploadComplete(const model::TShiftTable &shift)
{
    SetCurrentShift(shift);
    m_host.Progress(90, "正在验证班次数据上传完整性...");
    try {
        auto figures = LocalOr(m_services.Local.Shifts).CalcShiftTableSummary(&shift);
        if (!figures)
            throw core::Exception("班次汇总数据为空");
        figures->SupportIDCard = m_host.Till().IcCardEnabled;
        const bool complete = Remote([&] {
            return Upload().CheckShiftTableData(m_host.Till().MachineId, *figures);
        });
        if (!complete)
            core::LogWarn("班次数据上传完整性验证不一致");
        m_host.Progress(99, "验证班次数据上传完整性完毕");
        return complete;
    } catch (const std::exception &e) {
        const std::string text = "验证班次数据上传完整性时发生错误" + MessageOf(e);
        core::LogError(text);
        throw core::Exception(text);
    }
}

void TLocalRetailDataProcess::ReopenShiftUpload(const model::TShiftTable &shift, bool checkAge)
{
    if (checkAge) {
        const double hours = std::floor(std::fabs(m_host.Clock().Now() - shift.ShiftTableEnd) * 24.0
                                        + 1e-9);
        if (hours > 24) {
            core::LogWarn(core::Format("班次[%s-%d]远程校验不一致，系统暂停上传",
                                       shift.ShiftTableBizday, shift.ShiftTableNum));
            return;
        }
    }
    LocalOr(m_services.Local.PosSynch).OpenSynchFlag(&shift);
}

} // namespace synch
