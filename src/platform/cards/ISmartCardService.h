// The member card as the card screens see it: the records the card keeps (centre data, holder,
// issue state, counters, purse), the service that reads and writes them on the card on the reader
// and moves money and points on it, and the factory the shell registers for the run. The screens
// reach the card only through ISmartCardService; the devices layer implements it over the
// contactless readers.
#pragma once

#include "core/Exception.h"
#include "core/TDateTime.h"
#include "platform/cards/IIcCardReader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Errors of the card readers and the card service. Their class names appear in the wrapped
// texts the screens show ("[消费异常][EDcRfError: ...]").
using Exception = core::Exception;
TILL_DECLARE_EXCEPTION(ECardError, Exception);
TILL_DECLARE_EXCEPTION(ECardReadError, ECardError);
TILL_DECLARE_EXCEPTION(EDcRfError, ECardReadError);
TILL_DECLARE_EXCEPTION(EMWRfError, ECardReadError);
TILL_DECLARE_EXCEPTION(EKPHMWRfError, ECardReadError);
TILL_DECLARE_EXCEPTION(EInvalidCardBlock, Exception);
TILL_DECLARE_EXCEPTION(EInvalidDataBlock, EInvalidCardBlock);
TILL_DECLARE_EXCEPTION(ECardServiceError, Exception);
TILL_DECLARE_EXCEPTION(EMifareCardError, Exception);

//! Written when the card is initialised at the centre.
struct TCenterData
{
    std::int32_t BookCode = 0;
    std::int32_t CardUserNum = 0;
    core::TDateTime InitTime;
    std::string PrintedNum;
    std::int32_t CardType = 0;
    std::int32_t Reserved = 0;
    friend bool operator==(const TCenterData &, const TCenterData &) = default;
};

//! The holder.
struct TCustData
{
    std::string CustName;
    std::string Phone;
    core::TDateTime Birth;
    bool IsFemale = false;
    std::string IdCardType;
    std::string IdCardNum;
    std::int32_t Reserved = 0;
    friend bool operator==(const TCustData &, const TCustData &) = default;
};

//! The card states (CardStateName gives their texts).
namespace cardstate {
inline constexpr int Blank = 0;
inline constexpr int Initialised = 1;
inline constexpr int Issued = 2;
inline constexpr int Recycled = 4;
inline constexpr int ECard = 8;
} // namespace cardstate

struct TIssueData
{
    core::TDateTime IssueTime;
    std::int32_t BranchNum = 0;
    std::int32_t State = 0;
    //! Valid until; 0 = no limit.
    core::TDateTime Deadline;
    friend bool operator==(const TIssueData &, const TIssueData &) = default;
};

//! The counters.
struct TTotalData
{
    double TotalCash = 0;
    double TotalInvoice = 0;
    std::int32_t BalanceCount = 0;
    std::int32_t InvoiceCount = 0;
    std::int32_t DepositCount = 0;
    std::int32_t ConsumeCount = 0;
    friend bool operator==(const TTotalData &, const TTotalData &) = default;
};

//! The purse; points are kept like money, to four decimals.
struct TPurseData
{
    double TotalDeposit = 0;
    double TotalConsume = 0;
    double Balance = 0;
    double Point = 0;
    core::TDateTime LastTime;
    friend bool operator==(const TPurseData &, const TPurseData &) = default;
};

//! The whole card.
struct TCardData
{
    std::uint32_t SerialNo = 0;
    TCenterData CenterData;
    TIssueData IssueData;
    TCustData CustData;
    TTotalData TotalData;
    TPurseData PurseData;
    friend bool operator==(const TCardData &, const TCardData &) = default;
};

//! What the card checks compare of a card: its numbers, counters and money.
inline TIcCardData IcCardDataOf(const TCardData &card)
{
    TIcCardData data;
    data.CardUserNum = card.CenterData.CardUserNum;
    data.PrintedNum = card.CenterData.PrintedNum;
    data.DepositCount = card.TotalData.DepositCount;
    data.ConsumeCount = card.TotalData.ConsumeCount;
    data.TotalDeposit = card.PurseData.TotalDeposit;
    data.Balance = card.PurseData.Balance;
    return data;
}

//! The member card on the reader. Every operation opens the reader and closes it again; reader
//! failures arrive as the reader's error classes, life-cycle and money failures wrapped with the
//! inner class name and message.
class ISmartCardService
{
public:
    virtual ~ISmartCardService() = default;

    virtual std::uint32_t GetSerialNo() = 0;
    //! With `beep` false the read stays silent.
    virtual TCardData ReadCardData(bool beep) = 0;
    virtual TCenterData ReadCenterData() = 0;
    virtual TCustData ReadCustData() = 0;
    virtual TIssueData ReadIssueData() = 0;
    virtual void WriteCenterData(const TCenterData &data) = 0;
    virtual void WriteCustData(const TCustData &data) = 0;
    virtual void WriteIssueData(const TIssueData &data) = 0;
    virtual TTotalData ReadTotalData() = 0;
    virtual void WriteTotalData(const TTotalData &data) = 0;
    virtual void WritePurseData(const TPurseData &data) = 0;
    virtual double GetBalance() = 0;
    //! Initialises a card (state 1).
    virtual void DeliveryCard(const TCenterData &centre) = 0;
    //! Initialises and issues a card in one step (state 2).
    virtual void DeliveryCard(const TCenterData &centre, TIssueData issue, const TCustData &cust) = 0;
    virtual void WriteCardData(const TCardData &data) = 0;
    virtual void IssueCard(const TCustData &cust, bool toECard, core::TDateTime deadline) = 0;
    virtual void ClearCard() = 0;
    virtual void RecycleCard() = 0;
    virtual void SwitchToECard(const TCardData &data) = 0;
    virtual void SwitchToECard(std::int32_t cardUserNum, std::int32_t cardType) = 0;
    virtual void SetDeadline(core::TDateTime deadline) = 0;
    virtual void Consume(double money, double invoice, double point) = 0;
    virtual void AntiConsume(double money, double invoice, double point) = 0;
    virtual void AddPoint(double point) = 0;
    virtual void ConsumePoint(double point) = 0;
    //! The records are accepted and not used: both are read afresh from the card.
    virtual void Consume(const TTotalData &total, const TPurseData &purse, double money,
                         double invoice, double point) = 0;
    virtual void Deposit(double cash, double money, double invoice, double point) = 0;
    virtual void DeDeposit(double cash, double money, double invoice, double point) = 0;
    //! States 0 and 8 can be used again.
    virtual bool IsBlankCard() = 0;
    virtual bool IsIssuedCard(std::int32_t &state) = 0;
    virtual bool CheckBlankCard() = 0;
    virtual void SetPurseTotals(double totalConsume, double totalDeposit) = 0;
    virtual void SetIssueBranch(std::int32_t branchNum) = 0;
    virtual void Beep() = 0;
    virtual void SetCardType(std::int32_t cardType) = 0;
    //! The number of a legacy card that still carries the transport keys.
    virtual std::string ReadOldCardNo() = 0;
    //! Returns every sector to the transport keys.
    virtual void DecryptCard() = 0;
    //! Gives a card in transport state the tenant's keys.
    virtual void EncryptCard() = 0;
};

class ICardServiceFactory
{
public:
    virtual ~ICardServiceFactory() = default;
    virtual std::unique_ptr<ISmartCardService> CreateCardService() = 0;
    //! Over the reader of legacy cards that still carry the transport keys.
    virtual std::unique_ptr<ISmartCardService> CreateKphCardService() = 0;
};

//! The shell registers the factory for the run and withdraws it (null) at the end.
void RegisterCardServiceFactory(ICardServiceFactory *factory);
//! The registered factory; core::Exception "ICardServiceFactory接口尚未实现！" when none is.
ICardServiceFactory &CardServiceFactory();
bool HasCardServiceFactory();

} // namespace platform
