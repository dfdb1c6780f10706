// The one outcome of an operation that moves money or value through a peer, and the one
// read-back answer. Every road decides from these values, never from an error's words: the
// words differ between transports, versions and peers, and a wrong guess takes or gives money
// twice.
#pragma once

#include "services/jsonrpc/HttpPost.h"

#include <exception>
#include <stdexcept>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services {

//! What proves an operation done: the number the till sent (echoed by the peer), the amount the
//! peer booked and, where the peer signs, its signature.
struct TPeerProof
{
    std::string Number;
    std::optional<double> Amount;
    std::string Signature;
};

//! How one call (or its read-back) ended.
struct TPeerOutcome
{
    EPeerOutcome Kind = EPeerOutcome::Unknown;
    //! For Done: what proves it. (A payment closed at the service, refused as a payment, keeps
    //! here the money the closing gave back to the customer, if any.)
    TPeerProof Proof;
    //! For Refused: the peer's own code where it gives one (0 where it does not).
    int Code = 0;
    //! For Refused: the transport proves the request never left the till (ERpcNotSent): nothing
    //! can have moved, so the refusal is believed without a read-back.
    bool NotSent = false;
    //! What the log and the cashier are told (the peer's words for a refusal, the failure's
    //! for an unknown one). Nothing is decided from it.
    std::string Reason;

    static TPeerOutcome Done(TPeerProof proof)
    {
        TPeerOutcome outcome;
        outcome.Kind = EPeerOutcome::Done;
        outcome.Proof = std::move(proof);
        return outcome;
    }
    static TPeerOutcome Refused(std::string reason, int code = 0)
    {
        TPeerOutcome outcome;
        outcome.Kind = EPeerOutcome::Refused;
        outcome.Code = code;
        outcome.Reason = std::move(reason);
        return outcome;
    }
    //! A refusal the transport proves: the request never left the till (ERpcNotSent).
    static TPeerOutcome NotSentRefusal(std::string reason)
    {
        TPeerOutcome outcome = Refused(std::move(reason));
        outcome.NotSent = true;
        return outcome;
    }
    static TPeerOutcome Unknown(std::string reason)
    {
        TPeerOutcome outcome;
        outcome.Kind = EPeerOutcome::Unknown;
        outcome.Reason = std::move(reason);
        return outcome;
    }
    //! The one classification of a call that raised: Refused only for a proven refusal
    //! (ERpcRefused), Unknown for everything else after the request may have left (the
    //! transport's lost replies, a reply that could not be read, a reader that threw, a plain
    //! exception).
    static TPeerOutcome OfFailure(const std::exception &error)
    {
        TPeerOutcome outcome =
            FailureOutcome(error) == EPeerOutcome::Refused ? Refused(error.what()) : Unknown(error.what());
        outcome.NotSent = ProvenNotSent(error);
        return outcome;
    }

    bool IsDone() const { return Kind == EPeerOutcome::Done; }
    bool IsRefused() const { return Kind == EPeerOutcome::Refused; }
    bool IsUnknown() const { return Kind == EPeerOutcome::Unknown; }
    //! A refusal that needs no read-back: the request never left the till.
    bool NeverSent() const { return IsRefused() && NotSent; }
};

//! What a read-back of an operation under the till's number found.
enum class EHeld
{
    Held,       //!< the peer holds it: the money moved
    NotHeld,    //!< the peer's answer proves it does not: nothing moved
    CannotTell, //!< no answer, or one that proves neither: the operation stays open
};

//! A read-back's outcome as what it found: done, held; refused, not held; unknown, cannot tell.
inline EHeld HeldOf(EPeerOutcome seen)
{
    return seen == EPeerOutcome::Done      ? EHeld::Held
           : seen == EPeerOutcome::Refused ? EHeld::NotHeld
                                           : EHeld::CannotTell;
}

//! The step of an operation whose read-back runs on this thread while one lives (a refund's or a
//! reversal's channel, by its refund number): a person's finding given for one step answers the
//! read-backs of that step and of no other. Outside one, a read-back is of the operation's one
//! step.
class TStandInStep
{
public:
    explicit TStandInStep(std::string step)
        : m_outer(t_current)
        , m_step(std::move(step))
    {
        t_current = this;
    }
    ~TStandInStep() { t_current = m_outer; }
    TStandInStep(const TStandInStep &) = delete;
    TStandInStep &operator=(const TStandInStep &) = delete;

    //! The step being read back; empty outside one.
    static const std::string &Current()
    {
        static const std::string none;
        return t_current ? t_current->m_step : none;
    }

private:
    static inline thread_local TStandInStep *t_current = nullptr;
    TStandInStep *m_outer;
    std::string m_step;
};

//! Sees, and changes nothing of, what the peer answers the read-backs of one step (empty: of every
//! step) while it lives on this thread: whether any answered held, or not held (a finding that
//! waits for its read-back is met so by the peer's answer).
class TReadBackWatch
{
public:
    explicit TReadBackWatch(std::string step)
        : m_outer(t_current)
        , m_step(std::move(step))
    {
        t_current = this;
    }
    ~TReadBackWatch() { t_current = m_outer; }
    TReadBackWatch(const TReadBackWatch &) = delete;
    TReadBackWatch &operator=(const TReadBackWatch &) = delete;

    bool SawHeld() const { return m_held; }
    bool SawNotHeld() const { return m_notHeld; }

    //! Every read-back's own answer passes here (TStandInAnswer::For).
    static void See(EHeld answer)
    {
        for (TReadBackWatch *watch = t_current; watch; watch = watch->m_outer)
            if (watch->m_step.empty() || watch->m_step == TStandInStep::Current()) {
                watch->m_held = watch->m_held || answer == EHeld::Held;
                watch->m_notHeld = watch->m_notHeld || answer == EHeld::NotHeld;
            }
    }

private:
    static inline thread_local TReadBackWatch *t_current = nullptr;
    TReadBackWatch *m_outer;
    std::string m_step;
    bool m_held = false;
    bool m_notHeld = false;
};

//! Why a road is told its read-back cannot tell while a check finds the peer holding what a
//! person found (the road leaves what it did on his word as it is).
inline constexpr const char *kFindingHeldByThePeerText = "对方已确认核实结果";

//! The check of a person's finding against its peer, once the peer can answer: while one lives on
//! this thread, the road's read-backs run as ever, and the one read-back of the step the finding
//! stood in for (the `readBack`-th of that step, counted from 0, as the finding's own resolve
//! counted them) is seen here. The peer holding what he found (`found`), the road is told it cannot
//! tell, so it leaves what it already did on his word as it is; the peer answering otherwise, the
//! road is told so and takes that answer's path over what it did (the record sent under its
//! number, the refund sent again, the payment completed). A `readBack` of -1 watches none: the
//! peer answered at an earlier login, and the road finishes what that answer started.
class TFindingCheck
{
public:
    TFindingCheck(std::string step, int readBack, EHeld found)
        : m_outer(t_current)
        , m_step(std::move(step))
        , m_readBack(readBack)
        , m_found(found)
    {
        t_current = this;
    }
    ~TFindingCheck() { t_current = m_outer; }
    TFindingCheck(const TFindingCheck &) = delete;
    TFindingCheck &operator=(const TFindingCheck &) = delete;

    //! Whether the road runs over what it already did on a person's word: the till's records of
    //! the operation stand as his finding made them (a road that would drop the operation as done,
    //! or record it again, sends under its number and keeps the record it has).
    static bool Living() { return t_current != nullptr; }

    //! Whether the road runs over a record the till kept on a person's word that the money moved:
    //! his finding of nothing moved kept nothing of the till's, so what the peer answers moved is
    //! carried out in full (the till's copy, its shift) as a read-back's own answer would be.
    static bool KeptOnAFinding() { return t_current != nullptr && t_current->m_found == EHeld::Held; }

    //! What the peer answered the checked read-back; none while the road did not reach it.
    std::optional<EHeld> Seen() const { return m_seen; }

    //! The answer the road is given for a read-back's own.
    static EHeld Pass(EHeld answer)
    {
        TFindingCheck *check = t_current;
        if (!check || (!check->m_step.empty() && check->m_step != TStandInStep::Current()))
            return answer;
        if (check->m_count++ != check->m_readBack || check->m_seen)
            return answer;
        check->m_seen = answer;
        return answer == check->m_found ? EHeld::CannotTell : answer;
    }

private:
    static inline thread_local TFindingCheck *t_current = nullptr;
    TFindingCheck *m_outer;
    std::string m_step;
    int m_readBack;
    EHeld m_found;
    int m_count = 0;
    std::optional<EHeld> m_seen;
};

//! A person's finding of one operation's money (a manager's closing by hand, after he checked the
//! channel's statement or the card's ledger): while one lives on this thread, the first read-back
//! of that operation that cannot tell answers the finding instead, so the road does exactly what
//! it does for a read-back that found the money held, or proven not held. It answers once: the
//! finding is of the money, and a later read-back (the centre's record of a payment found taken)
//! is bookkeeping that only its peer settles. Made only around the resolve of the one entry the
//! finding was given for. A finding given for one step of an operation of several (its `step`, as
//! TStandInStep names it) answers only a read-back of that step; one of several findings of the
//! same entry (each of its own step) is added by Also.
class TStandInAnswer
{
public:
    explicit TStandInAnswer(EHeld found, std::string step = {})
        : m_outer(t_current)
    {
        m_findings.push_back({std::move(step), found, false, 0});
        t_current = this;
    }
    ~TStandInAnswer() { t_current = m_outer; }
    TStandInAnswer(const TStandInAnswer &) = delete;
    TStandInAnswer &operator=(const TStandInAnswer &) = delete;

    //! Adds the finding of another step of the same entry.
    void Also(EHeld found, std::string step) { m_findings.push_back({std::move(step), found, false, 0}); }

    //! Whether a read-back took a finding (of any step) in place of its own "cannot tell".
    bool Taken() const
    {
        for (const TFinding &finding : m_findings)
            if (finding.Taken)
                return true;
        return false;
    }
    //! Whether a read-back took the finding of that step.
    bool TakenFor(const std::string &step) const
    {
        for (const TFinding &finding : m_findings)
            if (finding.Taken && finding.Step == step)
                return true;
        return false;
    }
    //! Whether a finding lives on this thread.
    static bool Living() { return t_current != nullptr; }
    //! Whether the living finding is still to answer a read-back of the step being read back (one
    //! made before and after a read-back tells whether that read-back took it).
    static bool Answering() { return t_current && t_current->ToAnswer(); }

    //! The answer a read-back gives: its own, or the living finding of the step being read back in
    //! place of CannotTell.
    //! Every read-back's answer passes here, whatever it is (a check of an earlier finding sees
    //! it, and a finding counts the read-backs of its step before the one it answers).
    static EHeld For(EHeld answer)
    {
        TReadBackWatch::See(answer);
        answer = TFindingCheck::Pass(answer);
        if (!t_current)
            return answer;
        TFinding *finding = t_current->ToAnswer();
        if (!finding)
            return answer;
        if (answer != EHeld::CannotTell) {
            ++finding->Before;
            return answer;
        }
        finding->Taken = true;
        return finding->Found;
    }
    //! The read-back of that step the finding answered, counted from 0 among the read-backs of
    //! its step; none when none took it.
    std::optional<int> TakenAt(const std::string &step) const
    {
        for (const TFinding &finding : m_findings)
            if (finding.Taken && finding.Step == step)
                return finding.Before;
        return std::nullopt;
    }

private:
    struct TFinding
    {
        std::string Step;
        EHeld Found;
        bool Taken;
        //! The read-backs of its step that answered by themselves before it was taken.
        int Before = 0;
    };

    //! The finding of the step being read back that no read-back took yet; a finding of no step
    //! (the operation's one) answers whichever step asks.
    TFinding *ToAnswer()
    {
        const std::string &step = TStandInStep::Current();
        for (TFinding &finding : m_findings)
            if (!finding.Taken && finding.Found != EHeld::CannotTell && (finding.Step.empty() || finding.Step == step))
                return &finding;
        return nullptr;
    }

    static inline thread_local TStandInAnswer *t_current = nullptr;
    TStandInAnswer *m_outer;
    std::vector<TFinding> m_findings;
};

//! A read-back's outcome with the living finding in place of an unknown one: held, done (with no
//! proof beyond the person's word); not held, refused. Any other outcome is the read-back's own.
inline TPeerOutcome WithStandIn(TPeerOutcome seen)
{
    const EHeld asSeen = HeldOf(seen.Kind);
    const EHeld answer = TStandInAnswer::For(asSeen);
    if (answer == asSeen)
        return seen;
    switch (answer) {
    case EHeld::Held:
        return TPeerOutcome::Done({});
    case EHeld::NotHeld:
        return TPeerOutcome::Refused("人工核实资金未发生");
    case EHeld::CannotTell:
        break;
    }
    return TPeerOutcome::Unknown(kFindingHeldByThePeerText);
}

//! The one read-back helper: runs `read`, which answers true (held), false (not held, proven by
//! the peer's answer) or std::nullopt (the answer proves nothing). Any failure of the read,
//! whatever its type, is CannotTell: a read that failed never reads as "not held". A person's
//! finding (TStandInAnswer) answers in place of CannotTell.
template <typename Read>
EHeld ReadBack(Read &&read, std::string *why = nullptr)
{
    try {
        const std::optional<bool> held = read();
        if (!held) {
            if (why)
                *why = "回查结果无法确认";
            return TStandInAnswer::For(EHeld::CannotTell);
        }
        const EHeld answer = TStandInAnswer::For(*held ? EHeld::Held : EHeld::NotHeld);
        if (answer == EHeld::CannotTell && why)
            *why = kFindingHeldByThePeerText;
        return answer;
    } catch (const std::exception &error) {
        if (why)
            *why = error.what();
        return TStandInAnswer::For(EHeld::CannotTell);
    }
}

//! A record read back by `read`, which raises when it cannot tell: what it read; where a person's
//! finding (TStandInAnswer) answers for a read that raised, `asSent()` (held: the peer holds the
//! record as it was sent) or null (not held). The read's error passes on when nothing answers.
template <typename Read, typename AsSent>
auto ReadBackRecord(Read &&read, AsSent &&asSent) -> decltype(read())
{
    decltype(read()) record;
    try {
        record = read();
    } catch (const std::exception &) {
        switch (TStandInAnswer::For(EHeld::CannotTell)) {
        case EHeld::Held:
            return asSent();
        case EHeld::NotHeld:
            return nullptr;
        case EHeld::CannotTell:
            break;
        }
        throw;
    }
    // a check of an earlier finding that the peer confirms leaves the road as a read that failed
    if (TStandInAnswer::For(record ? EHeld::Held : EHeld::NotHeld) == EHeld::CannotTell)
        throw std::runtime_error(kFindingHeldByThePeerText);
    return record;
}

} // namespace services
