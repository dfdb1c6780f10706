// The journal entry of one operation at the coupon centre while it goes out (a centre coupon's
// write-off or give-back, the anonymous coupons' upload): read where an earlier attempt left it,
// written before the first byte, marked, told to the cashier when its outcome is unknown, and
// closed; inside the login's resolve it is that resolve's entry, which the resolve takes out
// itself once settled.
#pragma once

#include "calc/coupons/CouponWriteOff.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/HttpPost.h"

#include <exception>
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

    virtual params::TMoneyResolution ResolveEntry() = 0;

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

    //! Neither proven nor disproven: the entry stays under its number, the cashier told `text`
    //! (its number and value).
    void LeaveUnknown(const std::string &failure, const std::string &text)
    {
        Mark(params::TMoneyStage::Unknown, failure);
        ++m_ctx.LeftUnknown;
        core::LogWarn(text);
        m_ctx.Prompt.message(text, false);
    }

    CouponWriteOffContext &m_ctx;
    params::TMoneyEntry m_entry;
    //! The login's resolve's journal while it reads the entry back; null on the cashier's road.
    const params::TMoneyJournal *m_journal = nullptr;

private:
    const char *m_what;
};

} // namespace calc::coupons
