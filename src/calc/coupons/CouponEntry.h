// The journal entry of one operation at the coupon centre while it goes out (a centre coupon's
// write-off or give-back, the anonymous coupons' upload): read where an earlier attempt left it,
// written before the first byte, marked, told to the cashier when its outcome is unknown, and
// closed; inside the login's resolve it is that resolve's entry, which the resolve takes out
// itself once settled.
#pragma once

#include "calc/coupons/CouponWriteOff.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/posorder.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace calc::coupons {

class TCouponEntry
{
public:
    TCouponEntry(const TCouponEntry &) = delete;
    TCouponEntry &operator=(const TCouponEntry &) = delete;

    //! The login's read-back of an entry a lost reply or a stop left.
    params::TMoneyResolution Resolve(params::TMoneyEntry &entry, const params::TMoneyJournal &journal)
    {
        m_entry = std::move(entry);
        m_journal = &journal;
        const params::TMoneyResolution resolution = ResolveEntry();
        entry = std::move(m_entry);
        return resolution;
    }

protected:
    //! `what`: the operation's word in the till's log ("消费券", "不记名券").
    TCouponEntry(CouponWriteOffContext &ctx, const char *what)
        : m_ctx(ctx)
        , m_what(what)
    {}
    virtual ~TCouponEntry() = default;

    //! How one send ended, once an outcome that proved nothing was read back.
    enum class ESent {
        Held,    //!< the centre holds it: done
        Refused, //!< the centre said no and holds nothing of it: the refusal stands
        NotHeld, //!< the request was lost before the centre did anything: it may go again
        Unknown, //!< nobody can tell: kept under its number
    };

    //! What the centre holds of the operation: held, proven not held, or nullopt (proves
    //! nothing); raises when it cannot be read.
    virtual std::optional<bool> HeldAtCentre() = 0;
    //! The till's record of what the centre holds, and the entry goes; false when the record
    //! cannot be kept (the entry left done, for the login to record).
    virtual bool Finish() = 0;
    //! The till still holds the document the operation is for: a proven unsent one may go again.
    virtual bool StillWanted() = 0;
    //! A held operation is for a document the till holds (else a person settles it).
    virtual bool ForADocumentTheTillHolds() = 0;
    //! One send under the operation's number, what proves nothing read back.
    virtual ESent SendAndReadBack(std::string &failure) = 0;
    //! Neither proven nor disproven: kept under its number and told to the cashier.
    virtual void LeaveUnknown(const std::string &failure) = 0;
    //! Not done, and nothing moved: the cashier told where to finish it.
    virtual void GiveUp(const std::string &failure) = 0;
    //! The operation as the till's log names it ("消费券[T1]单号[5-0100/T1]").
    virtual std::string Named() const = 0;
    //! What the login makes of an entry found done whose record it kept.
    virtual params::TMoneyResolution FoundDone() const { return params::TMoneyResolution::Completed; }

    //! What reading back an entry an earlier attempt left found.
    enum class EEarlier {
        None,     //!< no entry that may have moved (nor one read anyway): nothing to settle
        Recorded, //!< held at the centre, and the till's record followed
        NotHeld,  //!< proven not held
        Waits,    //!< cannot tell (an open entry told again), or held and its record not kept
    };

    //! An entry an earlier attempt left under the number (or, with `readAnyway`, none where an
    //! older till may have sent it unjournalled): read back before anything is sent. Held: the
    //! record, true; proven not held: nullopt, it may go; cannot tell: false, nothing sent (an open
    //! entry told again).
    std::optional<bool> SettleEarlier(const std::string &kind, const std::string &number, bool readAnyway)
    {
        switch (ReadBackEarlier(ReadEarlier(kind, number), readAnyway)) {
        case EEarlier::Recorded:
            return true;
        case EEarlier::Waits:
            return false;
        case EEarlier::None:
        case EEarlier::NotHeld:
            break;
        }
        return std::nullopt;
    }

    //! The read-back of SettleEarlier, of the entry already in hand (`read`: there is one).
    EEarlier ReadBackEarlier(bool read, bool readAnyway)
    {
        if (read && m_entry.Stage == params::TMoneyStage::Done)
            return Finish() ? EEarlier::Recorded : EEarlier::Waits;
        const bool open = read && params::MayHaveMoved(m_entry.Stage);
        if (!open && !readAnyway)
            return EEarlier::None;
        std::string why;
        const services::EHeld held = services::ReadBack([&] { return HeldAtCentre(); }, &why);
        if (held == services::EHeld::Held)
            return Finish() ? EEarlier::Recorded : EEarlier::Waits;
        if (held == services::EHeld::NotHeld)
            return EEarlier::NotHeld;
        if (open)
            LeaveUnknown(m_entry.LastError.empty() ? why : m_entry.LastError);
        else
            core::LogError(Named() + "回查失败，本次不发送：" + why);
        return EEarlier::Waits;
    }

    //! The login's read-back: done, recorded; numbered or refused, nothing moved; in flight or
    //! unknown, read back: held, recorded (completed); proven not held, sent once more under its
    //! number while the till still wants it, else closed; cannot tell, pending. The send once more
    //! refused by the centre ends it; its reply lost, it stays pending (unknown) under its number.
    params::TMoneyResolution ResolveEntry()
    {
        if (m_entry.Stage == params::TMoneyStage::Done)
            return Finish() ? FoundDone() : params::TMoneyResolution::Pending;
        if (!params::MayHaveMoved(m_entry.Stage))
            return params::TMoneyResolution::Done;
        std::string why;
        const services::EHeld held = services::ReadBack([&] { return HeldAtCentre(); }, &why);
        if (held == services::EHeld::CannotTell) {
            m_journal->Note(m_entry, "券中心暂无法查询：" + why);
            return params::TMoneyResolution::Pending;
        }
        if (held == services::EHeld::Held && !ForADocumentTheTillHolds()) {
            // spent for a bill the till does not hold: a person settles it with the customer
            if (!params::CheckedByHand(m_entry))
                params::NoteCheckedByHand(m_entry, *m_journal, "券中心已核销，本机无此单据");
            return params::TMoneyResolution::Pending;
        }
        if (held == services::EHeld::Held)
            return Finish() ? params::TMoneyResolution::Completed : params::TMoneyResolution::Pending;
        if (!StillWanted()) {
            core::LogWarn(Named() + "券中心未完成，原单据已不需要，不再发送");
            return params::TMoneyResolution::Done;
        }
        // proven not sent: it goes once more under the same number
        std::string failure;
        switch (SendAndReadBack(failure)) {
        case ESent::Held:
            return m_recorded ? params::TMoneyResolution::Completed : params::TMoneyResolution::Pending;
        case ESent::Refused:
            core::LogError(Named() + "未完成：" + failure);
            return params::TMoneyResolution::Done;
        case ESent::NotHeld:
            // a send whose reply was lost is not a refusal: still owed, it stays open under its
            // number, read back first and sent again at the next login
        case ESent::Unknown:
            break;
        }
        m_entry.Stage = params::TMoneyStage::Unknown;
        m_journal->Note(m_entry, failure);
        return params::TMoneyResolution::Pending;
    }

    const params::TMoneyJournal *Journal() const { return m_journal ? m_journal : m_ctx.Journal; }

    //! The entry an earlier attempt left under the number; false for none (an unreadable one is
    //! moved and named by the login).
    bool ReadEarlier(const std::string &kind, const std::string &number)
    {
        const params::TMoneyJournal *journal = Journal();
        if (!journal)
            return false;
        try {
            m_entry = params::TMoneyJournal::Read(journal->FileOf(kind, number));
            return true;
        } catch (const std::exception &) {
            m_entry = {};
            return false;
        }
    }

    //! Writes the entry as it stands; false, with the cashier's words for it, when the journal
    //! cannot keep it: nothing may go out then.
    bool WriteEntry(std::string &failure)
    {
        const params::TMoneyJournal *journal = Journal();
        if (!journal)
            return true;
        try {
            journal->Write(m_entry);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string(m_what) + "日志写入失败：" + e.what());
            failure = services::CashierFailureText(e);
            return false;
        }
    }

    //! A fresh entry in flight under `number`, with the coupons' value, stamped now: what the
    //! operation adds of its own goes on before it is written.
    void StartEntry(const std::string &kind, const std::string &number, const char *kindText, double value)
    {
        m_entry = {};
        m_entry.Kind = kind;
        m_entry.DocumentNum = number;
        m_entry.KindText = kindText;
        m_entry.Peer = "coupon centre";
        m_entry.Amount = value;
        m_entry.Stage = params::TMoneyStage::InFlight;
        m_entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_ctx.Clock.Now());
    }

    //! The entry written before the first byte; when the journal cannot keep it nothing goes out
    //! and the cashier is told.
    bool WriteEntryOrGiveUp()
    {
        std::string failure;
        if (WriteEntry(failure))
            return true;
        GiveUp(failure);
        return false;
    }

    //! Ended with nothing moved: the entry goes and the cashier is told. Always false (not done).
    bool CloseAndGiveUp(const std::string &failure)
    {
        CloseEntry();
        GiveUp(failure);
        return false;
    }

    //! The entry goes; inside the login's resolve the resolve itself takes a settled entry out.
    void CloseEntry()
    {
        if (m_journal)
            return;
        if (const params::TMoneyJournal *journal = Journal(); journal && !m_entry.Kind.empty())
            journal->Remove(m_entry);
    }

    void Mark(params::TMoneyStage stage, const std::string &why)
    {
        const params::TMoneyJournal *journal = Journal();
        if (!journal || m_entry.Kind.empty())
            return;
        m_entry.Stage = stage;
        m_entry.LastError = why;
        try {
            journal->Write(m_entry);
        } catch (const std::exception &e) {
            core::LogError(std::string(m_what) + "日志写入失败：" + e.what());
        }
    }

    //! The entry stays unknown under its number, the cashier told `text` (its number and value).
    void TellUnknown(const std::string &failure, const std::string &text)
    {
        Mark(params::TMoneyStage::Unknown, failure);
        ++m_ctx.LeftUnknown;
        core::LogWarn(text);
        m_ctx.Prompt.message(text, false);
    }

    //! The stored sale of the number, reversed or voided since (`undone`) or still sold; false when
    //! the till holds no such sale.
    bool StoredSale(const std::string &orderNo, bool &undone, std::unique_ptr<model::TPosOrder> &sale) const
    {
        sale = m_ctx.Orders.Read(orderNo);
        if (!sale || !sale->PeekOrderState())
            return false;
        const model::TState &state = *sale->PeekOrderState();
        undone = model::StateContains(state, model::PosOrderStateReversed())
                 || model::StateContains(state, model::PosOrderStateCancelled());
        return true;
    }
    //! The till still holds the sale as sold, with a coupon line `open` holds for not yet written off.
    template <typename TOpen>
    bool SoldWithLineOpen(const std::string &orderNo, TOpen open) const
    {
        bool undone = false;
        std::unique_ptr<model::TPosOrder> sale;
        if (!StoredSale(orderNo, undone, sale) || undone
            || !model::StateContains(*sale->PeekOrderState(), model::PosOrderStateCompleted()))
            return false;
        if (const model::TPosOrderDetailArray *lines = sale->PeekPosOrderDetailArray())
            for (int i = 0; i < lines->Count(); ++i)
                // (a line written off on a person's word, which the peer never booked, is still
                // to write off: the check of his finding sends it under its number)
                if (const model::TPosOrderDetail *line = lines->GetItems(i);
                    line && (line->OrderDetailCouponState != 0 || services::TFindingCheck::Living()) && open(*line))
                    return true;
        return false;
    }

    CouponWriteOffContext &m_ctx;
    params::TMoneyEntry m_entry;
    //! The till's record followed the centre's.
    bool m_recorded = false;
    //! The login's resolve's journal while it reads the entry back; null on the cashier's road.
    const params::TMoneyJournal *m_journal = nullptr;

private:
    const char *m_what;
};

} // namespace calc::coupons
