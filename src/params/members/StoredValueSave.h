// The one retry of every central stored-value save (a deposit, a card payment, their
// reversals): the first attempt posts; each of the next two waits, reads the centre back by the
// record's own number and posts again only when that read answered and holds no equal record.
// A read that fails ends its attempt without a post, so a record the centre may hold is never
// booked twice. The same document number goes out on every attempt. What a failed post means
// is the transport's typed outcome (services::FailureOutcome), never the error's text; a reply
// without the record, or with another one, proves nothing and is settled by the read-backs like
// a lost reply. A refusal is read back before it is believed, for a centre that booked the record
// and answered an error object in place of it has taken the money: the record held is done, the
// centre holding nothing under the number lets the refusal stand, and reads that cannot tell
// (they fail, or find another record under the number) leave the save unknown.
#pragma once

#include "platform/Sleeper.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace model {
class TCardDeposit;
}
namespace platform {
class ISmartCardService;
}

namespace params {

//! The log lines of one kind of save, each filled as its comment says.
struct TStoredValueTexts
{
    //! A failed first post: + the error's text ("卡存款远程保存失败").
    std::string FirstFailure;
    //! The read-back found the record ("远程校验卡存款成功").
    std::string Verified;
    //! Before a further post: the attempt number ("开始第[%d]次卡存款远程保存").
    std::string Retry;
    //! A failed further attempt: the attempt number, + the error's text ("第[%d]次卡存款远程保存失败：").
    std::string RetryFailure;
    //! A read-back that failed: the attempt number, + the error's text. Nothing was saved by it, so
    //! it is never logged as a save.
    std::string ReadBackFailure = "第[%d]次远程校验失败：";
};

//! Done: the centre holds the record (its own copy is in Record, its number and money in the
//! proof where the save knows them); Unknown: no attempt could tell, the record may or may not
//! be at the centre (the first error is the outcome's reason, for the log and the journal). A
//! refusal a read-back proved is raised, never answered.
template <typename TRecord>
struct TStoredValueResult
{
    services::TPeerOutcome Outcome;
    std::unique_ptr<TRecord> Record;
};

//! The wait before each read-back.
inline constexpr std::chrono::milliseconds kStoredValueReadBackWait{3000};
inline constexpr int kStoredValueAttempts = 3;

//! The first error's text of a save whose reply carried no record of its own.
inline constexpr const char *kStoredValueNoRecord = "远程保存未返回单据记录";

namespace detail {
void LogStoredValue(bool error, const std::string &line);
std::string FormatAttempt(const std::string &pattern, int attempt);
} // namespace detail

//! Runs the save. A refusal the read-back confirmed (the centre holds nothing under the number),
//! and a first post that never left the till (services::ERpcNotSent, read back by nothing), is
//! raised as it came; a lost reply, and a refusal, are settled by the read-backs.
template <typename TRecord>
TStoredValueResult<TRecord> SaveWithReadBack(const std::function<std::unique_ptr<TRecord>()> &post,
                                             const std::function<std::unique_ptr<TRecord>()> &readBack,
                                             const std::function<bool(const TRecord &)> &same,
                                             platform::ISleeper &sleeper,
                                             const TStoredValueTexts &texts,
                                             const std::function<services::TPeerProof(const TRecord &)> &proofOf = {})
{
    TStoredValueResult<TRecord> result;
    std::exception_ptr refusal;
    bool firstNotSent = false;
    const auto saved = [&](std::unique_ptr<TRecord> held) {
        result.Outcome = services::TPeerOutcome::Done(proofOf ? proofOf(*held) : services::TPeerProof{});
        result.Record = std::move(held);
    };
    const auto attemptPost = [&](int attempt) -> bool {
        const auto unknown = [&](const std::string &text) {
            if (attempt == 1)
                detail::LogStoredValue(true, texts.FirstFailure + text);
            else
                detail::LogStoredValue(true, detail::FormatAttempt(texts.RetryFailure, attempt) + text);
            if (result.Outcome.Reason.empty())
                result.Outcome.Reason = text;
        };
        std::unique_ptr<TRecord> answered;
        try {
            answered = post();
        } catch (const std::exception &e) {
            unknown(e.what());
            if (services::FailureOutcome(e) == services::EPeerOutcome::Refused)
                refusal = std::current_exception();
            // a first post that never left the till moved nothing: no read-back can tell more
            firstNotSent = attempt == 1 && services::ProvenNotSent(e);
            return false;
        }
        if (!answered || !same(*answered)) {
            unknown(kStoredValueNoRecord);
            return false;
        }
        saved(std::move(answered));
        return true;
    };
    // After the wait: held (saved), the centre holding none or another record under the number,
    // or a read that failed (nothing is known of the record: posting now could book it twice).
    enum class ERead { Held, Other, None, Failed };
    const auto readAfterWait = [&](int attempt) {
        sleeper.Sleep(kStoredValueReadBackWait);
        std::unique_ptr<TRecord> held;
        try {
            held = readBack();
        } catch (const std::exception &e) {
            detail::LogStoredValue(true, detail::FormatAttempt(texts.ReadBackFailure, attempt) + e.what());
            return ERead::Failed;
        }
        if (!held)
            return ERead::None;
        if (!same(*held))
            return ERead::Other;
        detail::LogStoredValue(false, texts.Verified);
        saved(std::move(held));
        return ERead::Held;
    };
    if (attemptPost(1))
        return result;
    if (firstNotSent)
        std::rethrow_exception(refusal);
    for (int attempt = 2; attempt <= kStoredValueAttempts; ++attempt) {
        const ERead read = readAfterWait(attempt);
        if (read == ERead::Held)
            return result;
        if (read == ERead::Failed)
            continue;
        if (refusal) {
            // the refusal is never posted again: the centre holding nothing proves it, another
            // record under the till's own number proves nothing of this one
            if (read == ERead::None)
                std::rethrow_exception(refusal);
            break;
        }
        detail::LogStoredValue(false, detail::FormatAttempt(texts.Retry, attempt));
        if (attemptPost(attempt))
            return result;
    }
    return result;
}

//! A card deposit (or its reversal) saved at the centre as above: read back by its own number
//! and compared with SameCardDeposit; the proof of a done save is the held deposit's number and
//! money.
TStoredValueResult<model::TCardDeposit> SaveCardDepositWithReadBack(
    const model::TCardDeposit &sent,
    const std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &deposit)> &post,
    const std::function<std::unique_ptr<model::TCardDeposit>(const std::string &depositFid)> &readBack,
    platform::ISleeper &sleeper,
    const TStoredValueTexts &texts);

//! The texts of a deposit and of a card payment.
TStoredValueTexts CardDepositSaveTexts();
TStoredValueTexts CardConsumeSaveTexts();

//! The deposit (a positive one) or reverse deposit written on the card on the reader; for a
//! card's first deposit at another branch the card takes this branch. Raises what the card raised.
void WriteDepositOnCard(platform::ISmartCardService &reader, const model::TCardDeposit &deposit,
                        std::int32_t issuingBranch);

} // namespace params
