#include "params/session/CardMemos.h"

namespace params {

namespace {

template <typename T>
T CardMemoRead(std::mutex &lock, const T &value)
{
    std::lock_guard guard(lock);
    return value;
}

template <typename T>
void CardMemoWrite(std::mutex &lock, T &value, T next)
{
    std::lock_guard guard(lock);
    value = std::move(next);
}

} // namespace

int TCardMemos::LastMemberInputMedium() const
{
    return CardMemoRead(m_lock, m_lastMemberInputMedium);
}
void TCardMemos::SetLastMemberInputMedium(int medium)
{
    CardMemoWrite(m_lock, m_lastMemberInputMedium, medium);
}
std::string TCardMemos::LastMemberPhone() const
{
    return CardMemoRead(m_lock, m_lastMemberPhone);
}
void TCardMemos::SetLastMemberPhone(std::string phone)
{
    CardMemoWrite(m_lock, m_lastMemberPhone, std::move(phone));
}
std::string TCardMemos::LastMemberCardNo() const
{
    return CardMemoRead(m_lock, m_lastMemberCardNo);
}
void TCardMemos::SetLastMemberCardNo(std::string cardNo)
{
    CardMemoWrite(m_lock, m_lastMemberCardNo, std::move(cardNo));
}
std::string TCardMemos::LastInputCardPhone() const
{
    return CardMemoRead(m_lock, m_lastInputCardPhone);
}
void TCardMemos::SetLastInputCardPhone(std::string phone)
{
    CardMemoWrite(m_lock, m_lastInputCardPhone, std::move(phone));
}
std::string TCardMemos::LastInputCardNumber() const
{
    return CardMemoRead(m_lock, m_lastInputCardNumber);
}
void TCardMemos::SetLastInputCardNumber(std::string number)
{
    CardMemoWrite(m_lock, m_lastInputCardNumber, std::move(number));
}
std::string TCardMemos::LastReadPayCode() const
{
    return CardMemoRead(m_lock, m_lastReadPayCode);
}
void TCardMemos::SetLastReadPayCode(std::string code)
{
    CardMemoWrite(m_lock, m_lastReadPayCode, std::move(code));
}
std::optional<TSmsCodeMemo> TCardMemos::LastSmsCode() const
{
    return CardMemoRead(m_lock, m_lastSmsCode);
}
void TCardMemos::SetLastSmsCode(TSmsCodeMemo code)
{
    CardMemoWrite(m_lock, m_lastSmsCode, std::optional<TSmsCodeMemo>(std::move(code)));
}
void TCardMemos::ClearLastSmsCode()
{
    CardMemoWrite(m_lock, m_lastSmsCode, std::optional<TSmsCodeMemo>());
}
int TCardMemos::PendingSwitchCardUserNum() const
{
    return CardMemoRead(m_lock, m_pendingSwitchCardUserNum);
}
void TCardMemos::SetPendingSwitchCardUserNum(int cardUserNum)
{
    CardMemoWrite(m_lock, m_pendingSwitchCardUserNum, cardUserNum);
}

} // namespace params
