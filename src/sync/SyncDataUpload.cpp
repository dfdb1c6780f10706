// The repair upload of a shift through the sync server: the shift record under a raised
// number, then its business data with the numbers suffixed and the override shift stamped
// in. Records are marked sent only after the call that carried them was accepted; a batch
// whose reply was lost is sent again whole, under the same numbers, at the next repair.
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/ERemoteException.h"
#include "model/cards.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "model/sync.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/payment.h"
#include "services/possynch.h"
#include "services/retailshift.h"
#include "services/rpc/SynchRpcService.h"
#include "services/ticketsend.h"
#include "sync/LocalSyncDataProcess.h"
#include "sync/UploadRecords.h"

#include <exception>
#include <vector>

namespace synch {

namespace {

// Serves as threshold and as batch size: 100 orders travel in one envelope, 101 travel as 100 and
// 1.
constexpr int kRepairOrderBatch = 100;
// With 120 details the batches hold 50, 50 and 20.
constexpr int kCouponDetailBatch = 50;

template <class I>
std::shared_ptr<I> Service()
{
    return localdb::NewLocalService<I>();
}

// Turns a null query result into an empty list, so the callers can use Count() and dereference the
// list without a check.
template <class TArray>
std::unique_ptr<TArray> OrEmpty(std::unique_ptr<TArray> list)
{
    return list ? std::move(list) : std::make_unique<TArray>();
}

//! Up to `size` records taken from the end of `list` backwards (each taken one leaves it).
template <class TArray>
std::unique_ptr<TArray> TakeFromEnd(TArray &list, int size)
{
    // The part comes out in reverse order. With 250 records and a size of 100, the calls take
    // indexes 249 to 150, then 149 to 50, then 49 to 0. The size must be positive, because the
    // callers loop until the list is empty.
    auto part = std::make_unique<TArray>();
    while (part->Count() < size && list.Count() > 0) {
        const int last = list.Count() - 1;
        // ReleaseItem moves the record out of its slot, and Delete then removes the slot. Working
        // at the tail leaves the indexes of the remaining records unchanged.
        part->Add(list.ReleaseItem(last));
        list.Delete(last);
    }
    return part;
}

} // namespace

// The single route by which this file's code sends envelopes. It sets no sent flags, so the
// callers do that after it returns; an exception from the call skips their marking step.
void TLocalSyncDataProcess::UploadSynchBizs(model::TSynchBizArray &envelopes)
{
    const TSyncTill &t = m_host.Till();
    core::LogInfo("开始RPC上传营业数据");
    Remote(
        [&] {
            m_services.Synch->UploadShiftTableBizData(
                t.BookCode, t.BranchNum, envelopes, t.MachineId, GetActiveUserCode());
        },
        "完成RPC上传营业数据");
}

namespace {

//! One envelope sent on its own; the envelope stays the caller's.
void SendOne(TLocalSyncDataProcess &process, std::unique_ptr<model::TSynchBiz> &envelope)
{
    // The upload takes an array that owns its envelopes, so the envelope is moved in for the call
    // and the caller's pointer is null meanwhile.
    model::TSynchBizArray one;
    one.Add(std::move(envelope));
    try {
        process.UploadSynchBizs(one);
    } catch (...) {
        // Taken back on failure too; otherwise the envelope would be destroyed together with the
        // array and the caller left with a null pointer. The exception goes on unchanged.
        envelope.reset(one.ReleaseItem(0).release());
        throw;
    }
    // The caller needs the envelope again, since UpdateSynchFlag reads from it which records were
    // sent.
    envelope.reset(one.ReleaseItem(0).release());
}

} // namespace

// Sends the shift record alone in one envelope and returns the very reference it was given. The
// member m_currentShift keeps pointing at that object afterwards, so it has to stay alive.
const model::TShiftTable &TLocalSyncDataProcess::UploadShiftTable(const model::TShiftTable &shift)
{
    m_currentShift = &shift;
    Report(1, "正在生成同步数据(门店交班表)...");
    auto envelope =
        MakeShiftSynchBiz(&shift, "交班表", m_host.Clock().Now(), m_host.Till().MachineId);
    // The envelope owns its shift table, so it gets a clone and the caller's record stays
    // untouched.
    envelope->SetShiftTable(model::CloneOf(shift));
    core::LogInfo(core::Format("生成营业日[%s]班次[%d],实收金额[%.2f]，银联卡金额[%.2f]",
                               shift.ShiftTableBizday,
                               shift.ShiftTableNum,
                               shift.ShiftTableActualMoney,
                               shift.ShiftTableActualBankMoney));
    try {
        Report(3, "正在上传门店交班表...");
        SendOne(*this, envelope);
        Report(5, "上传门店交班表完毕");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("上传门店交班表时发生错误" + message);
        // The error is recognised by its text. These two phrases are replaced by a message the
        // cashier can act on, and other errors keep their text behind a prefix.
        if (message.find("Out of memory") != std::string::npos)
            throw core::Exception("发生内存溢出，请重新启动系统");
        if (message.find("Stream read error") != std::string::npos)
            throw core::Exception("客户端版本过低, 请更新客户端版本");
        throw core::Exception("上传门店交班表时发生错误" + message);
    }
    return shift;
}

void TLocalSyncDataProcess::ReopenShiftUpload(const model::TShiftTable &shift)
{
    Service<services::IPosSynchService>()->OpenSynchFlag(&shift);
}

// The loop runs to the end, so the last envelope with the item name wins. The result is null when
// none matches; otherwise it still belongs to the array and is valid only as long as the array
// keeps it.
model::TSynchBiz *TLocalSyncDataProcess::FindSynchBiz(const model::TSynchBizArray &envelopes,
                                                      const std::string &item)
{
    model::TSynchBiz *found = nullptr;
    for (int i = 0; i < envelopes.Count(); ++i)
        if (envelopes[i]->SynchBizItem == item)
            found = envelopes[i];
    return found;
}

// The overloads differ only in record type, and each changes the records in place using
// m_overrideShift and m_resendSuffix. Both members must be set before the call;
// UploadShiftBizDataV2 sets the override shift first.
void TLocalSyncDataProcess::FixUploadRecords(model::TPosOrderArray &records) const
{
    PrepareUploadRecords({m_overrideShift, m_resendSuffix}, records);
}
void TLocalSyncDataProcess::FixUploadRecords(model::TInvoiceChangeArray &records) const
{
    PrepareUploadRecords({m_overrideShift, m_resendSuffix}, records);
}
void TLocalSyncDataProcess::FixUploadRecords(model::TShiftTableSummaryArray &records) const
{
    PrepareUploadRecords({m_overrideShift, m_resendSuffix}, records);
}
void TLocalSyncDataProcess::FixUploadRecords(model::TShiftTablePaymentArray &records) const
{
    PrepareUploadRecords({m_overrideShift, m_resendSuffix}, records);
}
void TLocalSyncDataProcess::FixUploadRecords(model::TCardDepositArray &records) const
{
    PrepareUploadRecords({m_overrideShift, m_resendSuffix}, records);
}
void TLocalSyncDataProcess::FixUploadRecords(model::TCardConsumeArray &records) const
{
    PrepareUploadRecords({m_overrideShift, m_resendSuffix}, records);
}
void TLocalSyncDataProcess::FixUploadRecords(model::TConsumePointArray &records) const
{
    PrepareUploadRecords({m_overrideShift, m_resendSuffix}, records);
}
void TLocalSyncDataProcess::FixUploadRecords(model::TCardChangeArray &records) const
{
    PrepareUploadRecords({m_overrideShift, m_resendSuffix}, records);
}

// Builds the envelopes that travel together in one call: ten of them, or nine when the coupon
// details go separately. Empty lists get an envelope too. It reads m_currentShift without a check,
// so that member must be set first.
std::unique_ptr<model::TSynchBizArray> TLocalSyncDataProcess::BuildBizdaySets()
{
    const model::TShiftTable &shift = *m_currentShift;
    const std::string &book = shift.BookCode;
    const int branch = shift.BranchNum;
    const std::string &day = shift.ShiftTableBizday;
    const int number = shift.ShiftTableNum;
    const core::TDateTime now = m_host.Clock().Now();
    const std::string &machine = m_host.Till().MachineId;
    auto sets = std::make_unique<model::TSynchBizArray>();
    // Reports progress, appends a new envelope and returns a pointer to it for filling. The array
    // stays the owner.
    auto add = [&](int percent, const char *text, const char *item) {
        Report(percent, text);
        sets->Add(MakeShiftSynchBiz(m_currentShift, item, now, machine));
        return (*sets)[sets->Count() - 1];
    };
    auto payments = Service<services::IPaymentService>();
    auto tickets = Service<services::ITicketSendService>();

    auto changes =
        OrEmpty(Service<services::IPosSynchService>()->FindUploadInvoiceChange(m_currentShift));
    // This list and the three after it go through FixUploadRecords before they are moved into
    // their envelopes. The later lists are sent as loaded.
    FixUploadRecords(*changes);
    add(16, "正在生成[反结账]...", "前台反结帐记录")->SetInvoiceChangeList(std::move(changes));

    auto summaries = OrEmpty(
        Service<services::IRetailShiftTableService>()->FindByShiftTable(book, branch, day, number));
    FixUploadRecords(*summaries);
    add(20, "正在生成[交班收款汇总]...", "交班收款汇总")
        ->SetShiftTableSummaryList(std::move(summaries));

    auto cashIns = OrEmpty(Service<services::IRetailShiftTableService>()->FindShiftTablePayments(
        book, branch, day, number));
    FixUploadRecords(*cashIns);
    add(25, "正在生成[收银缴款单]...", "收银缴款单")->SetShiftTablePaymentList(std::move(cashIns));

    auto points = OrEmpty(
        Service<services::IConsumePointService>()->FindByShiftTable(book, branch, day, number));
    FixUploadRecords(*points);
    add(31, "正在生成[积分兑换记录明细记录]...", "积分兑换")
        ->SetConsumePointList(std::move(points));

    add(33, "正在生成[通联支付明细记录]...", "通联支付日志")
        ->SetAllinpayLogList(OrEmpty(payments->FindUploadLogs(book, branch)));

    // the cashier's logs of this business day only
    auto logs = OrEmpty(payments->FindUpLoadPosLogs(book, branch));
    // The query is not limited to a day, so the logs are filtered here. Records of other days stay
    // out of the envelope and therefore out of the list that MarkBizdaySetsSent flags later. The
    // matching ones are cloned because logs still owns the originals.
    auto ofDay = std::make_unique<model::TRetailPosLogArray>();
    for (int i = 0; i < logs->Count(); ++i)
        if ((*logs)[i]->RetailPosLogBizday == day)
            ofDay->Add(model::CloneOf(*(*logs)[i]));
    add(34, "正在生成[前台POS操作记录]...", "前台POS日志")->SetRetailPosLogList(std::move(ofDay));

    add(35, "正在生成[消费券赠券记录]...", "消费券发售记录")
        ->SetTicketSendList(OrEmpty(tickets->FindUploadTicketSend(book, branch)));
    // For tenants on this list UploadShiftBizDataV2 has already sent the details in batches of its
    // own, so the two places must keep testing the same list with opposite outcomes.
    if (!m_host.TenantLists().Contains(config::tenantlist::CardPayDiscount, book))
        add(36, "正在生成[消费券赠券明细]...", "消费券发售明细")
            ->SetTicketSendDetailList(OrEmpty(tickets->FindUploadSendDetail(book)));
    add(37, "正在生成[卡售券明细]...", "POS售券")
        ->SetCustCouponDepositList(OrEmpty(tickets->FindCouponDeposit(book, branch, day, number)));
    add(38, "正在生成[会员付款日志]...", "优享会员付款日志")
        ->SetVipCardUserLogList(
            OrEmpty(Service<services::ICardUserService>()->FindUnSyncCardUserLogByShift(
                book, branch, day, number)));
    return sets;
}

// Flags the records of five items, each only if its envelope is present. That lets the same method
// serve the full set and a single batch of coupon details.
void TLocalSyncDataProcess::MarkBizdaySetsSent(const model::TSynchBizArray &envelopes)
{
    try {
        if (const model::TSynchBiz *e = FindSynchBiz(envelopes, "通联支付日志"))
            Service<services::IPaymentService>()->UpdateTranFlag(e->PeekAllinpayLogList());
        if (const model::TSynchBiz *e = FindSynchBiz(envelopes, "前台POS日志"))
            Service<services::IPaymentService>()->UpdatePosLogFlag(e->PeekRetailPosLogList());
        if (const model::TSynchBiz *e = FindSynchBiz(envelopes, "消费券发售记录"))
            Service<services::ITicketSendService>()->UpdateSendFlag(e->PeekTicketSendList());
        if (const model::TSynchBiz *e = FindSynchBiz(envelopes, "消费券发售明细"))
            Service<services::ITicketSendService>()->UpdateSendDetailFlag(
                e->PeekTicketSendDetailList());
        if (const model::TSynchBiz *e = FindSynchBiz(envelopes, "优享会员付款日志"))
            Service<services::ICardUserService>()->UpdateVipCardUserLogFlag(
                e->PeekVipCardUserLogList());
    } catch (const model::ERemoteException &error) {
        throw core::Exception(error.AddonMessage());
    }
}

// Orders go first, then deposits, consumes and card changes, then the separate coupon details, and
// last the combined set. What an earlier step sent and flagged stays so when a later step fails.
// Failures leave as exceptions, so the return value is true whenever there is one.
bool TLocalSyncDataProcess::UploadShiftBizDataV2(const model::TShiftTable &shift,
                                                 const model::TShiftTable &override)
{
    // The current shift selects the records to load, while the override shift is what
    // FixUploadRecords works with. Both are pointers to the caller's objects, and they must be set
    // before the first query and fix below.
    m_currentShift = &shift;
    m_overrideShift = &override;
    Report(8,
           core::Format("正在生成[营业日=%s][班次=%s(%d)]营业数据...",
                        shift.ShiftTableBizday,
                        shift.ShiftTableUserName,
                        shift.ShiftTableNum));
    const core::TDateTime now = m_host.Clock().Now();
    const std::string &machine = m_host.Till().MachineId;
    auto envelopeOf = [&](const char *item) {
        return MakeShiftSynchBiz(m_currentShift, item, now, machine);
    };
    auto synch = Service<services::IPosSynchService>();
    try {
        // the orders, the last ones first, each batch marked once the server took it
        Report(10, "正在生成[前台销售单据]...");
        auto orders = OrEmpty(synch->FindUploadPosOrder(m_currentShift));
        // Done once on the whole list before it is split, so each order is prepared a single time
        // whichever batch it lands in.
        FixUploadRecords(*orders);
        // With 250 orders the envelopes hold 100, 100 and 50. If the second upload fails, the
        // first 100 are already flagged and the other 150 are not.
        if (orders->Count() > kRepairOrderBatch) {
            for (int batch = 1; orders->Count() > 0; ++batch) {
                auto envelope = envelopeOf("销售订单");
                envelope->SetPosOrderList(TakeFromEnd(*orders, kRepairOrderBatch));
                Report(30, "正在上传营业销售数据[" + std::to_string(batch) + "]...");
                SendOne(*this, envelope);
                synch->UpdateSynchFlag(envelope.get());
            }
        } else if (orders->Count() > 0) {
            auto envelope = envelopeOf("销售订单");
            envelope->SetPosOrderList(std::move(orders));
            Report(30, "正在上传营业销售数据...");
            SendOne(*this, envelope);
            synch->UpdateSynchFlag(envelope.get());
        }
        // the payments travel with their orders
        core::LogInfo("单据明细无需上传处理");

        auto deposits = OrEmpty(synch->FindUploadCardDeposit(m_currentShift));
        if (deposits->Count() > 0) {
            FixUploadRecords(*deposits);
            auto envelope = envelopeOf("IC卡存款");
            envelope->SetCardDepositList(std::move(deposits));
            Report(42, "正在上传卡存款数据...");
            SendOne(*this, envelope);
        }
        auto consumes = OrEmpty(synch->FindUploadCardConsume(m_currentShift));
        if (consumes->Count() > 0) {
            FixUploadRecords(*consumes);
            auto envelope = envelopeOf("IC卡消费");
            envelope->SetCardConsumeList(std::move(consumes));
            Report(42, "正在上传卡消费数据...");
            SendOne(*this, envelope);
        }
        // Card changes are loaded and sent only while they have not migrated to the customer side;
        // otherwise even the local query is left out.
        if (!m_host.CardChangeMigrateToCustomer()) {
            auto changes = OrEmpty(Service<services::ICardDepositService>()->FindChangeByShiftTable(
                shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum));
            if (changes->Count() > 0) {
                FixUploadRecords(*changes);
                auto envelope = envelopeOf("零钱包");
                envelope->SetCardChangeList(std::move(changes));
                Report(43, "正在上传零钱包数据...");
                SendOne(*this, envelope);
            }
        }
        if (m_host.TenantLists().Contains(config::tenantlist::CardPayDiscount, shift.BookCode)) {
            auto details = OrEmpty(
                Service<services::ITicketSendService>()->FindUploadSendDetail(shift.BookCode));
            // Fixed before the loop because TakeFromEnd shrinks the list: 60 details would
            // otherwise lose the batch number on the second message, when only 10 are left.
            const bool batched = details->Count() > kCouponDetailBatch;
            for (int batch = 1; details->Count() > 0; ++batch) {
                // An array is used directly instead of SendOne, because MarkBizdaySetsSent
                // searches an array for the envelopes it has to flag.
                model::TSynchBizArray one;
                auto envelope = envelopeOf("消费券发售明细");
                envelope->SetTicketSendDetailList(TakeFromEnd(*details, kCouponDetailBatch));
                one.Add(std::move(envelope));
                Report(35,
                       batched ? "正在上传赠券明细[" + std::to_string(batch) + "]..."
                               : "正在上传赠券明细...");
                UploadSynchBizs(one);
                MarkBizdaySetsSent(one);
            }
        }

        // Built only now, after the separate steps succeeded. The whole set goes in one call, so
        // if that call throws, none of its records are flagged.
        auto envelopes = BuildBizdaySets();
        Report(42, "正在上传营业日数据...");
        UploadSynchBizs(*envelopes);
        Report(45, "正在修改同步标记...");
        MarkBizdaySetsSent(*envelopes);
        Report(50, "上传营业日数据完毕");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("上传营业日数据时发生错误" + message);
        // The message built here replaces the original exception, whose type is lost to the
        // caller; only its text survives, and for this phrase not even that.
        if (message.find("Stream read error") != std::string::npos)
            throw core::Exception("客户端版本过低, 请更新客户端版本");
        throw core::Exception("上传营业日数据时发生错误" + message);
    }
    return true;
}

} // namespace synch
