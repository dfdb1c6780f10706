// The member-card service over the shared contactless reader: the card's records in their fixed
// MIFARE Classic 1K layout (sectors read with the sector's key A, written with its key B), the
// card's life cycle (transport keys, encrypted, initialised, issued, recycled, switched to an
// electronic card) and the money and points on it. Every operation opens the reader and closes
// it again, also when it fails. The till's book code, branch and clock come from the session.
#pragma once

#include "devices/cards/readers/CardReaders.h"
#include "platform/cards/ISmartCardService.h"

#include <string>

namespace config {
class TTenantLists;
}
namespace params {
class ISessionState;
}

namespace devices::cards {

class TMifareCardService final : public platform::ISmartCardService
{
public:
    //! The reader is shared and not owned. A null session means the process's session.
    explicit TMifareCardService(TCardReader &reader, params::ISessionState *session = nullptr);

    //! Beeps of BeepOnce so far; at 1 or more it stays silent.
    int BeepCount = 0;

    std::uint32_t GetSerialNo() override;
    platform::TCardData ReadCardData(bool beep) override;
    platform::TCenterData ReadCenterData() override;
    platform::TCustData ReadCustData() override;
    platform::TIssueData ReadIssueData() override;
    void WriteCenterData(const platform::TCenterData &data) override;
    void WriteCustData(const platform::TCustData &data) override;
    void WriteIssueData(const platform::TIssueData &data) override;
    platform::TTotalData ReadTotalData() override;
    void WriteTotalData(const platform::TTotalData &data) override;
    void WritePurseData(const platform::TPurseData &data) override;
    double GetBalance() override;
    void DeliveryCard(const platform::TCenterData &centre) override;
    void DeliveryCard(const platform::TCenterData &centre, platform::TIssueData issue,
                      const platform::TCustData &cust) override;
    void WriteCardData(const platform::TCardData &data) override;
    void IssueCard(const platform::TCustData &cust, bool toECard, core::TDateTime deadline) override;
    void ClearCard() override;
    void RecycleCard() override;
    void SwitchToECard(const platform::TCardData &data) override;
    void SwitchToECard(std::int32_t cardUserNum, std::int32_t cardType) override;
    void SetDeadline(core::TDateTime deadline) override;
    void Consume(double money, double invoice, double point) override;
    void AntiConsume(double money, double invoice, double point) override;
    void AddPoint(double point) override;
    void ConsumePoint(double point) override;
    void Consume(const platform::TTotalData &total, const platform::TPurseData &purse, double money,
                 double invoice, double point) override;
    void Deposit(double cash, double money, double invoice, double point) override;
    void DeDeposit(double cash, double money, double invoice, double point) override;
    bool IsBlankCard() override;
    bool IsIssuedCard(std::int32_t &state) override;
    bool CheckBlankCard() override;
    void SetPurseTotals(double totalConsume, double totalDeposit) override;
    void SetIssueBranch(std::int32_t branchNum) override;
    void Beep() override;
    void SetCardType(std::int32_t cardType) override;
    std::string ReadOldCardNo() override;
    void DecryptCard() override;
    void EncryptCard() override;

    platform::TPurseData ReadPurseData();
    //! Sector 0: blocks 1 and 2; sectors 1 to 15 their three data blocks; written as zeros.
    void ClearSector(int sector);
    //! The tenant's trailer of the sector: derived key A, the access bytes, derived key B.
    void WriteTenantTrailer(int sector);

private:
    void RequireKeys() const;
    void OpenReader();
    void CloseReader();
    void BeepOnce();
    void InitCardSectors();
    void FormatSectors();
    void WriteTransportTrailer(int sector);
    std::int32_t ReadCardBookCode();
    const params::ISessionState &Till() const;

    //! Reads counters and purse, lets `change` check and change them, then writes the counters
    //! and the purse; any failure becomes ECardError with the wrapper text.
    template <class Change>
    void MoneyStep(const char *wrapper, bool counters, Change change);

    TCardReader &m_reader;
    params::ISessionState *m_session;
};

//! The text of a wrapped error: the format's two %s filled with the class name and message.
std::string CardWrappedText(const char *format, const std::exception &cause);

} // namespace devices::cards
