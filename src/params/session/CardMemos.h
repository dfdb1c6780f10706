// What the member inputs and the card screens share across screens: how the last member was
// entered, the last phone, card number and pay code typed or read, which card dialogs are
// open, the SMS code sent for a card operation and the card user a switch is waiting for. Any
// thread may read and set them: each value is kept under the memos' lock. The SMS code never
// reaches a log line.
#pragma once

#include "core/TDateTime.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace params {

//! An SMS code sent to a card user's phone, kept for its check.
struct TSmsCodeMemo
{
    std::string Phone;
    int CardUserNum = 0;
    std::string Code;
    core::TDateTime SentAt;
};

class TCardMemos
{
public:
    //! How the last member was entered: -1 none yet (or a switch), 0 card, 1 phone, 2 pay code,
    //! 3 IC card, as the member inputs number them.
    int LastMemberInputMedium() const;
    void SetLastMemberInputMedium(int medium);
    std::string LastMemberPhone() const;
    void SetLastMemberPhone(std::string phone);
    std::string LastMemberCardNo() const;
    void SetLastMemberCardNo(std::string cardNo);
    std::string LastInputCardPhone() const;
    void SetLastInputCardPhone(std::string phone);
    std::string LastInputCardNumber() const;
    void SetLastInputCardNumber(std::string number);
    //! A pay code read already is not accepted again.
    std::string LastReadPayCode() const;
    void SetLastReadPayCode(std::string code);

    std::atomic<bool> CardInputDialogOpen{false};
    std::atomic<bool> MemberDialogOpen{false};
    std::atomic<bool> DepositScreenOpen{false};

    std::optional<TSmsCodeMemo> LastSmsCode() const;
    void SetLastSmsCode(TSmsCodeMemo code);
    void ClearLastSmsCode();

    //! The card user a card switch waits to open; 0 none.
    int PendingSwitchCardUserNum() const;
    void SetPendingSwitchCardUserNum(int cardUserNum);

private:
    mutable std::mutex m_lock;
    int m_lastMemberInputMedium = -1;
    std::string m_lastMemberPhone;
    std::string m_lastMemberCardNo;
    std::string m_lastInputCardPhone;
    std::string m_lastInputCardNumber;
    std::string m_lastReadPayCode;
    std::optional<TSmsCodeMemo> m_lastSmsCode;
    int m_pendingSwitchCardUserNum = 0;
};

} // namespace params
