/*
 * Records partner charges in the journal file of their order and matches them with tenders again
 * later. Record rewrites the whole entry from the current order, carrying over earlier charges and
 * their tenders; Begin and Keep are its two entries, and Drop undoes an open charge. An entry
 * holds two lists that must stay in step: the charges, and the payments of the journaled order,
 * linked by TenderOfCharge. Restore, IsUnknown and Forget work from the files, while
 * ReadBackOpenCharges changes only the entry in memory and leaves writing it to its caller.
 */
#include "checkout/partners/PartnerChargeJournal.h"

#include "checkout/partners/PartnerPayInputModel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "model/runtime/CloneOf.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace checkout {

namespace {

// Links a tender to its charge. Once the charge has a log id, only the transaction number counts:
// a charge under 1001 with log id L7 matches a tender numbered L7 and no longer one that merely
// carries 1001. Until then the reference is looked for in both fields that may hold it.
bool TenderOfCharge(const model::TPayment &p, const JournalPartnerCharge &charge)
{
    if (p.PaymentPayBy != charge.Tender)
        return false;
    if (!charge.PaymentLogId.empty())
        return p.PaymentTransactionNo == charge.PaymentLogId;
    return p.PaymentAcctNO == charge.Reference || p.PaymentBillNo == charge.Reference;
}

bool OrderHolds(const model::TPosOrder &order, const JournalPartnerCharge &charge)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (!payments)
        return false;
    for (int i = 0; i < payments->Count(); ++i)
        if (TenderOfCharge(*(*payments)[i], charge))
            return true;
    return false;
}

// Gives no value for a file that is absent, cannot be read or belongs to another stage. A caller
// that must tell these apart has to test for the file itself, as Record does.
std::optional<SettleJournalEntry> PartnerEntryOf(const std::filesystem::path &file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
    try {
        SettleJournalEntry entry = SettleJournal::Read(file);
        if (entry.Stage == JournalStage::Partner)
            return entry;
    } catch (const std::exception &e) {
        core::LogError(
            core::Format("结账日志[%s]无法读取：%s", file.filename().string(), e.what()));
    }
    return std::nullopt;
}

} // namespace

// Changes the entry in memory only; the caller writes or removes the file.
bool RemoveOpenCharge(SettleJournalEntry &entry, const std::string &tender, const std::string &reference)
{
    auto &charges = entry.PartnerCharges;
    const auto open = std::find_if(charges.begin(), charges.end(), [&](const JournalPartnerCharge &charge) {
        return charge.MayHaveMoved() && charge.Tender == tender && charge.Reference == reference;
    });
    if (open == charges.end())
        return false;
    // The tender goes before the charge, because the match reads `open`, which the erase
    // invalidates. The search runs from the end, where Record appends the tender of a new charge,
    // and one tender is deleted for the one charge.
    if (model::TPaymentArray *payments = entry.Order ? entry.Order->GetPaymentArray() : nullptr)
        for (int i = payments->Count() - 1; i >= 0; --i)
            if (TenderOfCharge(*(*payments)[i], *open)) {
                payments->Delete(i);
                break;
            }
    charges.erase(open);
    return true;
}

PartnerChargeJournal::PartnerChargeJournal(const SettleJournal &journal)
    : m_journal(journal)
{}

void PartnerChargeJournal::Begin(const model::TPosOrder &order,
                                 const model::TPayment &tender,
                                 const std::string &reference)
{
    Record(order, tender, reference, Answer::InFlight);
}

void PartnerChargeJournal::Keep(const model::TPosOrder &order,
                                const model::TPayment &tender,
                                const std::string &reference,
                                bool unknown)
{
    Record(order, tender, reference, unknown ? Answer::Unknown : Answer::Taken);
}

// Builds a fresh entry from the order as it is now plus the new tender. Say the file holds a taken
// charge L1 and one in flight under 1001B: keeping the answer for 1001B removes the one in flight,
// carries L1 over with its tender and appends the answered charge, so two charges are written.
void PartnerChargeJournal::Record(const model::TPosOrder &order,
                                  const model::TPayment &tender,
                                  const std::string &reference,
                                  Answer answer)
{
    const auto file = m_journal.FileOf(order.OrderNo);
    std::error_code error;
    std::optional<SettleJournalEntry> earlier = PartnerEntryOf(file);
    // The file exists but gave no partner entry, so it must not be overwritten. Before the call
    // the exception stops the charge; afterwards the money may already have moved, so the answer
    // is logged and the method returns normally.
    if (!earlier && std::filesystem::exists(file, error)) {
        // the order is being settled already: its own journal holds the sale, and a charge
        // that cannot be journaled before its call is not sent
        if (answer == Answer::InFlight)
            throw std::runtime_error(core::Format("单据[%s]的结账日志已存在", order.OrderNo));
        core::LogError(core::Format(
            "单据[%s]的结账日志已存在，第三方支付[%s]未另记", order.OrderNo, reference));
        return;
    }
    SettleJournalEntry entry;
    entry.Stage = JournalStage::Partner;
    entry.OrderNo = order.OrderNo;
    entry.ExternalNo = order.OrderExternalNo;
    entry.ShiftNum = order.ShiftTableNum;
    entry.BizDay = order.ShiftTableBizDay;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", core::Now());
    // A clone, so the tenders added below reach the journal and not the live order.
    entry.Order = model::CloneOf(order);
    model::TPaymentArray &payments = *entry.Order->GetPaymentArray();
    if (earlier) {
        // the answer replaces its charge in flight
        RemoveOpenCharge(*earlier, tender.PaymentPayBy, reference);
        entry.PartnerCharges = earlier->PartnerCharges;
        // Carries over the tenders of earlier charges that the current order lacks. Without this
        // the rewrite would keep such a charge but lose the payment that Restore needs. A tender
        // already on the order is skipped so that it is not journaled twice.
        for (const JournalPartnerCharge &charge : earlier->PartnerCharges) {
            if (OrderHolds(*entry.Order, charge) || !earlier->Order->PeekPaymentArray())
                continue;
            const model::TPaymentArray &had = *earlier->Order->PeekPaymentArray();
            for (int i = 0; i < had.Count(); ++i)
                if (TenderOfCharge(*had[i], charge)) {
                    payments.Add()->Assign(had[i]);
                    break;
                }
        }
    }
    payments.Add()->Assign(&tender);
    // The log id is filled in only for a taken charge. For the other answers it stays empty, so
    // TenderOfCharge falls back to the reference.
    JournalPartnerCharge charge{tender.PaymentPayBy,
                                reference,
                                tender.PaymentMoney,
                                answer == Answer::Taken ? tender.PaymentTransactionNo : std::string(),
                                answer == Answer::Unknown};
    charge.InFlight = answer == Answer::InFlight;
    entry.PartnerCharges.push_back(std::move(charge));
    m_journal.Write(entry);
}

// Returns clones, so the caller owns them and the journal file stays unchanged. Charges whose
// tender is already on the order are skipped, so calling this again after the tenders were
// appended does not add them twice.
std::vector<std::unique_ptr<model::TPayment>>
PartnerChargeJournal::Restore(const model::TPosOrder &order) const
{
    std::vector<std::unique_ptr<model::TPayment>> tenders;
    // An order not stored yet has no number to find a journal file by.
    if (order.OrderNo.empty())
        return tenders;
    const std::optional<SettleJournalEntry> entry = PartnerEntryOf(m_journal.FileOf(order.OrderNo));
    if (!entry || !entry->Order->PeekPaymentArray())
        return tenders;
    const model::TPaymentArray &kept = *entry->Order->PeekPaymentArray();
    for (const JournalPartnerCharge &charge : entry->PartnerCharges) {
        if (charge.MayHaveMoved() || OrderHolds(order, charge))
            continue;
        for (int i = 0; i < kept.Count(); ++i)
            if (TenderOfCharge(*kept[i], charge)) {
                tenders.push_back(model::CloneOf(*kept[i]));
                break;
            }
    }
    return tenders;
}

// Searches all journal files, since only a reference is given and not its order.
bool PartnerChargeJournal::IsUnknown(const std::string &reference) const
{
    for (const auto &file : m_journal.Files()) {
        const std::optional<SettleJournalEntry> entry = PartnerEntryOf(file);
        if (!entry)
            continue;
        // A reference is the order number, possibly with a suffix, so a prefix test finds the
        // order: 1001A begins with 1001, and an open charge under plain 1001 therefore counts for
        // it too. The test for an empty number is needed because an empty prefix would match every
        // reference.
        const bool sameOrder = !entry->OrderNo.empty() && reference.rfind(entry->OrderNo, 0) == 0;
        for (const JournalPartnerCharge &charge : entry->PartnerCharges)
            if (charge.MayHaveMoved() && (charge.Reference == reference || sameOrder))
                return true;
    }
    return false;
}

// Goes through all the files because the tender does not say which order's journal holds it. Open
// charges are left alone; Drop and the read-back deal with those.
void PartnerChargeJournal::Forget(const model::TPayment &tender)
{
    for (const auto &file : m_journal.Files()) {
        std::optional<SettleJournalEntry> entry = PartnerEntryOf(file);
        if (!entry)
            continue;
        auto &charges = entry->PartnerCharges;
        const auto gone =
            std::remove_if(charges.begin(), charges.end(), [&](const JournalPartnerCharge &charge) {
                return !charge.MayHaveMoved() && TenderOfCharge(tender, charge);
            });
        if (gone == charges.end())
            continue;
        charges.erase(gone, charges.end());
        // With no charge left the file has no further use as a partner entry, so it is removed
        // instead of being written back empty.
        if (charges.empty()) {
            m_journal.RemoveFile(file);
            continue;
        }
        model::TPaymentArray &payments = *entry->Order->GetPaymentArray();
        // Runs backwards because a deletion shifts the later payments down. The transaction number
        // is compared so that another payment of the same programme stays in the journal.
        for (int i = payments.Count() - 1; i >= 0; --i)
            if (payments[i]->PaymentPayBy == tender.PaymentPayBy
                && payments[i]->PaymentTransactionNo == tender.PaymentTransactionNo)
                payments.Delete(i);
        m_journal.Write(*entry);
    }
}

// Does nothing when the order has no partner entry or no open charge under the reference, so a
// repeated call is harmless and a taken charge is not touched.
void PartnerChargeJournal::Drop(const model::TPosOrder &order,
                                const model::TPayment &tender,
                                const std::string &reference)
{
    const auto file = m_journal.FileOf(order.OrderNo);
    std::optional<SettleJournalEntry> entry = PartnerEntryOf(file);
    if (!entry || !RemoveOpenCharge(*entry, tender.PaymentPayBy, reference))
        return;
    if (entry->PartnerCharges.empty())
        m_journal.RemoveFile(file);
    else
        m_journal.Write(*entry);
}

// The returned function owns both callables and runs them at each read, so it uses the book code
// current at that time.
PartnerPayLogRead PartnerPayLogReadBack(std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> gift,
                                        std::function<std::string()> bookCode)
{
    return [gift = std::move(gift), bookCode = std::move(bookCode)](const JournalPartnerCharge &charge,
                                                                  PartnerPaidProof &proof) {
        const std::optional<PartnerPayKind> kind = PartnerKindOfTender(charge.Tender);
        // An unknown tender name or a Douyin charge cannot be looked up here, so its charge stays
        // open.
        if (!kind || *kind == PartnerPayKind::DouyinCard)
            return services::EHeld::CannotTell;
        std::unique_ptr<services::rpc::IGiftRpcService> client;
        try {
            // Failing to make a client proves nothing about the charge. Answering CannotTell keeps
            // it in the journal, whereas NotHeld would have it removed.
            client = gift();
        } catch (const std::exception &e) {
            core::LogError(core::Format("单据号[%s]支付查询失败：%s", charge.Reference, e.what()));
            return services::EHeld::CannotTell;
        }
        if (!client)
            return services::EHeld::CannotTell;
        std::unique_ptr<services::rpc::TQelConsume> paid;
        const services::EHeld held = ReadPartnerPayLog(*client, *kind, bookCode(), charge.Reference, paid);
        // `paid` is read only for a held charge; the outer log id is passed on for gift companies
        // alone.
        if (held == services::EHeld::Held) {
            proof.PaymentLogId = paid->PaymentLogId;
            if (*kind == PartnerPayKind::GiftCompany)
                proof.OutLogId = paid->OutLogId;
        }
        return held;
    };
}

// Settles the open charges one by one. With a taken charge, one not held and one held, index 0 is
// passed over, index 1 is dropped, and the third charge slides to index 1 and is taken there. That
// is why the loop advances the index itself.
PartnerReadBack ReadBackOpenCharges(SettleJournalEntry &entry, const PartnerPayLogRead &read)
{
    PartnerReadBack done;
    if (!read)
        return done;
    auto &charges = entry.PartnerCharges;
    for (std::size_t i = 0; i < charges.size();) {
        JournalPartnerCharge &charge = charges[i];
        if (!charge.MayHaveMoved()) {
            ++i;
            continue;
        }
        PartnerPaidProof proof;
        const services::EHeld held = read(charge, proof);
        if (held == services::EHeld::CannotTell) {
            ++i;
            continue;
        }
        if (held == services::EHeld::NotHeld) {
            // Copied before the removal, which invalidates `charge`. The strings passed on belong
            // to the erased element too, so RemoveOpenCharge must not read them after its erase.
            done.Dropped.push_back(charge);
            RemoveOpenCharge(entry, charge.Tender, charge.Reference);
            continue;
        }
        // the tender journaled with it becomes the taken one
        if (model::TPaymentArray *payments = entry.Order ? entry.Order->GetPaymentArray() : nullptr)
            for (int p = 0; p < payments->Count(); ++p) {
                model::TPayment &tender = *(*payments)[p];
                if (!TenderOfCharge(tender, charge))
                    continue;
                tender.PaymentTransactionNo = proof.PaymentLogId;
                if (!proof.OutLogId.empty())
                    tender.PaymentMemo = proof.OutLogId;
                break;
            }
        // Tender and charge now carry the same log id, which is how Restore pairs them. Clearing
        // both flags takes the charge out of the open ones, so Restore no longer skips it.
        charge.PaymentLogId = proof.PaymentLogId;
        charge.InFlight = false;
        charge.Unknown = false;
        done.Taken.push_back(charge);
        ++i;
    }
    return done;
}

} // namespace checkout
