#include "devices/cards/service/MifareCardService.h"

#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>

namespace devices::cards {

using platform::TCardBlock;

namespace {

constexpr double kCardBalanceLimit = 100000000.0;

const char *CardServiceClassName(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const core::Exception *>(&e))
        return own->ClassName();
    return "Exception";
}

bool CardServiceHasInvoice(double invoice)
{
    return std::fabs(invoice) > 1e-12;
}

std::string CardServiceUpper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

//! Closes the reader when the scope ends, also on failure.
class CardServiceCloser
{
public:
    explicit CardServiceCloser(TCardReader &reader)
        : m_reader(reader)
    {}
    ~CardServiceCloser() { m_reader.Close(); }
    CardServiceCloser(const CardServiceCloser &) = delete;
    CardServiceCloser &operator=(const CardServiceCloser &) = delete;

private:
    TCardReader &m_reader;
};

//! Runs `body`; any failure becomes `Error` with the wrapper text.
template <class Error, class Body>
void CardServiceWrapped(const char *wrapper, Body body)
{
    try {
        body();
    } catch (const std::exception &e) {
        throw Error(CardWrappedText(wrapper, e));
    }
}

//! True when the GBK bytes hold a character of the code page's user-defined areas, which the
//! Windows tills read as private-use characters (U+E000 on).
bool CardServiceUserDefinedGbk(const TCardBlock &block)
{
    for (std::size_t i = 0; i + 1 < block.size(); ++i) {
        const int lead = block[i];
        const int trail = block[i + 1];
        if (lead < 0x81)
            continue;
        if (((lead >= 0xAA && lead <= 0xAF) || (lead >= 0xF8 && lead <= 0xFE))
            && trail >= 0xA1 && trail <= 0xFE)
            return true;
        if (lead >= 0xA1 && lead <= 0xA7 && trail >= 0x40 && trail <= 0xA0)
            return true;
        ++i;
    }
    return false;
}

std::string CardServiceIdBytes(const TCardBlock &first, const TCardBlock &second)
{
    return platform::BlockBytes(first) + platform::BlockBytes(second);
}

} // namespace

std::string CardWrappedText(const char *format, const std::exception &cause)
{
    return core::Format(format, CardServiceClassName(cause), cause.what());
}

TMifareCardService::TMifareCardService(TCardReader &reader, params::ISessionState *session)
    : m_reader(reader)
    , m_session(session)
{}

const params::ISessionState &TMifareCardService::Till() const
{
    return m_session ? *m_session : params::Session();
}

void TMifareCardService::RequireKeys() const
{
    if (m_reader.UsesTenantKeys())
        RequireCardKeys();
}

void TMifareCardService::OpenReader()
{
    RequireKeys();
    m_reader.Open();
}

void TMifareCardService::CloseReader()
{
    m_reader.Close();
}

void TMifareCardService::BeepOnce()
{
    if (BeepCount < 1)
        m_reader.Beep(2);
    ++BeepCount;
}

// --- records ---------------------------------------------------------------------------------

std::uint32_t TMifareCardService::GetSerialNo()
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    return m_reader.SerialNo;
}

platform::TCardData TMifareCardService::ReadCardData(bool beep)
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    if (!beep)
        BeepCount = 2;
    platform::TCardData data;
    data.SerialNo = m_reader.SerialNo;
    data.CenterData = ReadCenterData();
    data.IssueData = ReadIssueData();
    data.CustData = ReadCustData();
    data.TotalData = ReadTotalData();
    data.PurseData = ReadPurseData();
    return data;
}

platform::TCenterData TMifareCardService::ReadCenterData()
{
    platform::TCenterData data;
    {
        OpenReader();
        CardServiceCloser closer(m_reader);
        m_reader.SelectCard();
        m_reader.AuthKeyA(1);
        const TCardBlock b4 = m_reader.ReadBlock(4);
        const TCardBlock b5 = m_reader.ReadBlock(5);
        const TCardBlock b6 = m_reader.ReadBlock(6);
        data.CardUserNum = platform::ReadCardInt(b4, 0);
        data.BookCode = platform::ReadCardInt(b4, 4);
        data.InitTime = platform::BytesToDateTime(platform::CardBytes8(b4, 8));
        data.PrintedNum = platform::BlockToText(b5);
        data.CardType = platform::ReadCardInt(b6, 0);
        data.Reserved = platform::ReadCardInt(b6, 4);
    }
    // The tenant that took over its predecessor's cards reads those with its prefix as its own.
    const config::TTenantLists &lists = Till().TenantLists();
    const std::string &book = Till().BookCode();
    if (lists.Contains(config::tenantlist::CardMergeTenants, book)
        && lists.Contains(config::tenantlist::CardMergePredecessors, std::to_string(data.BookCode))
        && lists.Contains(config::tenantlist::CardMergePrefix,
                          CardServiceUpper(data.PrintedNum.substr(0, 2)))) {
        try {
            data.BookCode = std::stoi(book);
        } catch (const std::exception &) { // a book code that is no number stays the card's
        }
    }
    return data;
}

platform::TCustData TMifareCardService::ReadCustData()
{
    platform::TCustData data;
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyA(2);
    const TCardBlock b8 = m_reader.ReadBlock(8);
    const TCardBlock b9 = m_reader.ReadBlock(9);
    const TCardBlock b10 = m_reader.ReadBlock(10);
    m_reader.SelectCard();
    m_reader.AuthKeyA(3);
    const TCardBlock b12 = m_reader.ReadBlock(12);
    const TCardBlock b13 = m_reader.ReadBlock(13);
    const TCardBlock b14 = m_reader.ReadBlock(14);
    data.CustName = platform::BlockToText(b8);
    // A name written by a till with another code page reads as garbage: show none.
    if (CardServiceUserDefinedGbk(b8) || core::HasPrivateUseChar(data.CustName))
        data.CustName.clear();
    data.Phone = platform::BlockToText(b9);
    data.Birth = platform::BytesToDateTime(platform::CardBytes8(b10, 0));
    data.IsFemale = platform::ReadCardInt(b10, 8) == 1;
    data.Reserved = platform::ReadCardInt(b10, 12);
    data.IdCardType = platform::BlockToText(b12);
    data.IdCardNum = core::GbkToUtf8(core::TrimControl(CardServiceIdBytes(b13, b14)),
                                     core::GbkMode::Lenient);
    return data;
}

platform::TIssueData TMifareCardService::ReadIssueData()
{
    platform::TIssueData data;
    {
        OpenReader();
        CardServiceCloser closer(m_reader);
        m_reader.SelectCard();
        m_reader.AuthKeyA(4);
        const TCardBlock b16 = m_reader.ReadBlock(16);
        const TCardBlock b17 = m_reader.ReadBlock(17);
        data.BranchNum = platform::ReadCardInt(b16, 0);
        data.IssueTime = platform::BytesToDateTime(platform::CardBytes8(b16, 4));
        data.State = platform::ReadCardInt(b16, 12);
        data.Deadline = platform::BytesToDateTime(platform::CardBytes8(b17, 0));
        BeepOnce();
    }
    const config::TTenantLists &lists = Till().TenantLists();
    if (lists.Contains(config::tenantlist::CardMergeTenants, Till().BookCode())
        && lists.Contains(config::tenantlist::CardMergePredecessors,
                          std::to_string(ReadCardBookCode()))) {
        const std::string prefix = std::to_string(data.BranchNum) + ":";
        for (const std::string &pair : lists.Codes(config::tenantlist::CardMergeBranchMap))
            if (pair.starts_with(prefix)) {
                try {
                    data.BranchNum = std::stoi(pair.substr(prefix.size()));
                } catch (const std::exception &) { // a malformed pair renumbers nothing
                }
                break;
            }
    }
    return data;
}

std::int32_t TMifareCardService::ReadCardBookCode()
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyA(1);
    return platform::ReadCardInt(m_reader.ReadBlock(4), 4);
}

void TMifareCardService::WriteCenterData(const platform::TCenterData &data)
{
    TCardBlock b4{};
    platform::WriteCardInt(b4, 0, data.CardUserNum);
    platform::WriteCardInt(b4, 4, data.BookCode);
    platform::PutCardBytes8(b4, 8, platform::DateTimeToBytes(data.InitTime));
    const TCardBlock b5 = platform::TextToBlock(data.PrintedNum, 1);
    TCardBlock b6{};
    platform::WriteCardInt(b6, 0, data.CardType);
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyB(1);
    m_reader.WriteBlock(4, b4);
    m_reader.WriteBlock(5, b5);
    m_reader.WriteBlock(6, b6);
    BeepOnce();
}

void TMifareCardService::WriteCustData(const platform::TCustData &data)
{
    const TCardBlock b8 = platform::TextToBlock(data.CustName, 1);
    const TCardBlock b9 = platform::TextToBlock(data.Phone, 1);
    TCardBlock b10{};
    platform::PutCardBytes8(b10, 0, platform::DateTimeToBytes(data.Birth));
    platform::WriteCardInt(b10, 8, data.IsFemale ? 1 : 0);
    platform::WriteCardInt(b10, 12, data.Reserved);
    const TCardBlock b12 = platform::TextToBlock(data.IdCardType, 1);
    const TCardBlock b13 = platform::TextToBlock(data.IdCardNum, 1);
    const TCardBlock b14 = platform::TextToBlock(data.IdCardNum, 2);
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyB(2);
    m_reader.WriteBlock(8, b8);
    m_reader.WriteBlock(9, b9);
    m_reader.WriteBlock(10, b10);
    m_reader.SelectCard();
    m_reader.AuthKeyB(3);
    m_reader.WriteBlock(12, b12);
    m_reader.WriteBlock(13, b13);
    m_reader.WriteBlock(14, b14);
    BeepOnce();
}

void TMifareCardService::WriteIssueData(const platform::TIssueData &data)
{
    TCardBlock b16{};
    platform::WriteCardInt(b16, 0, data.BranchNum);
    const platform::TCardBytes8 issued = platform::DateTimeToBytes(data.IssueTime);
    std::copy(issued.begin(), issued.end(), b16.begin() + 4);
    platform::WriteCardInt(b16, 12, data.State);
    TCardBlock b17{};
    platform::PutCardBytes8(b17, 0, platform::DateTimeToBytes(data.Deadline));
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyB(4);
    m_reader.WriteBlock(16, b16);
    m_reader.WriteBlock(17, b17);
    BeepOnce();
}

platform::TTotalData TMifareCardService::ReadTotalData()
{
    RequireKeys();
    m_reader.SelectCard();
    m_reader.AuthKeyA(5);
    const TCardBlock b20 = m_reader.ReadBlock(20);
    const TCardBlock b21 = m_reader.ReadBlock(21);
    platform::TTotalData data;
    data.TotalCash = platform::BytesToMoney(platform::CardBytes8(b20, 0));
    data.TotalInvoice = platform::BytesToMoney(platform::CardBytes8(b20, 8));
    data.BalanceCount = platform::ReadCardInt(b21, 0);
    data.InvoiceCount = platform::ReadCardInt(b21, 4);
    data.DepositCount = platform::ReadCardInt(b21, 8);
    data.ConsumeCount = platform::ReadCardInt(b21, 12);
    return data;
}

void TMifareCardService::WriteTotalData(const platform::TTotalData &data)
{
    TCardBlock b20{};
    platform::PutCardBytes8(b20, 0, platform::MoneyToBytes(data.TotalCash));
    platform::PutCardBytes8(b20, 8, platform::MoneyToBytes(data.TotalInvoice));
    TCardBlock b21{};
    platform::WriteCardInt(b21, 0, data.BalanceCount);
    platform::WriteCardInt(b21, 4, data.InvoiceCount);
    platform::WriteCardInt(b21, 8, data.DepositCount);
    platform::WriteCardInt(b21, 12, data.ConsumeCount);
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyB(5);
    m_reader.WriteBlock(20, b20);
    m_reader.WriteBlock(21, b21);
}

platform::TPurseData TMifareCardService::ReadPurseData()
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyA(6);
    const TCardBlock b24 = m_reader.ReadBlock(24);
    const TCardBlock b25 = m_reader.ReadBlock(25);
    const TCardBlock b26 = m_reader.ReadBlock(26);
    platform::TPurseData data;
    data.TotalDeposit = platform::BytesToMoney(platform::CardBytes8(b24, 0));
    data.TotalConsume = platform::BytesToMoney(platform::CardBytes8(b24, 8));
    data.Balance = platform::BytesToMoney(platform::CardBytes8(b25, 0));
    data.Point = platform::BytesToMoney(platform::CardBytes8(b25, 8));
    data.LastTime = platform::BytesToDateTime(platform::CardBytes8(b26, 0));
    return data;
}

void TMifareCardService::WritePurseData(const platform::TPurseData &data)
{
    TCardBlock b24{};
    platform::PutCardBytes8(b24, 0, platform::MoneyToBytes(data.TotalDeposit));
    platform::PutCardBytes8(b24, 8, platform::MoneyToBytes(data.TotalConsume));
    TCardBlock b25{};
    platform::PutCardBytes8(b25, 0, platform::MoneyToBytes(data.Balance));
    platform::PutCardBytes8(b25, 8, platform::MoneyToBytes(data.Point));
    TCardBlock b26{};
    platform::PutCardBytes8(b26, 0, platform::DateTimeToBytes(data.LastTime));
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyB(6);
    m_reader.WriteBlock(24, b24);
    m_reader.WriteBlock(25, b25);
    m_reader.WriteBlock(26, b26);
    BeepOnce();
}

double TMifareCardService::GetBalance()
{
    return ReadPurseData().Balance;
}

// --- life cycle ------------------------------------------------------------------------------

void TMifareCardService::InitCardSectors()
{
    CardServiceWrapped<platform::EMifareCardError>("[初始化卡片异常][%s: %s]", [&] {
        m_reader.SelectCard();
        m_reader.Beep(2);
        FormatSectors();
    });
}

void TMifareCardService::FormatSectors()
{
    for (int sector = 1; sector <= 15; ++sector) {
        m_reader.Select(false);
        m_reader.AuthKeyB(sector);
        ClearSector(sector);
    }
}

void TMifareCardService::ClearSector(int sector)
{
    const TCardBlock zeros{};
    if (sector >= 1 && sector <= 15) {
        for (int i = 0; i < 3; ++i)
            m_reader.WriteBlock(sector * 4 + i, zeros);
    } else if (sector == 0) {
        m_reader.WriteBlock(1, zeros);
        m_reader.WriteBlock(2, zeros);
    } else {
        throw core::Exception("[扇区初始化错误: 扇区号(0-15)!]" + std::to_string(sector));
    }
}

void TMifareCardService::WriteTenantTrailer(int sector)
{
    if (sector > 15)
        throw core::Exception("扇区初始化错误: 扇区号(0-15)!" + std::to_string(sector));
    const TCardKeys keys = RequireCardKeys();
    const std::optional<std::array<std::uint8_t, 4>> access =
        AccessBytesFromText(keys.Material.AccessConditions);
    if (!access)
        throw core::Exception("控制块长度不匹配！");
    const TSectorKey a = keys.Derive(keys.Material.KeyA, m_reader.SerialNo, sector);
    const TSectorKey b = keys.Derive(keys.Material.KeyB, m_reader.SerialNo, sector);
    TCardBlock trailer{};
    std::copy(a.begin(), a.end(), trailer.begin());
    std::copy(access->begin(), access->end(), trailer.begin() + 6);
    std::copy(b.begin(), b.end(), trailer.begin() + 10);
    m_reader.WriteCtlBlock(sector * 4 + 3, trailer);
}

void TMifareCardService::WriteTransportTrailer(int sector)
{
    if (sector > 15)
        throw core::Exception("扇区初始化错误: 扇区号(0-15)!" + std::to_string(sector));
    m_reader.WriteCtlBlock(sector * 4 + 3, kTransportTrailer);
}

void TMifareCardService::DeliveryCard(const platform::TCenterData &centre)
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    try {
        InitCardSectors();
        WriteCenterData(centre);
        platform::TIssueData issue;
        issue.State = platform::cardstate::Initialised;
        WriteIssueData(issue);
        BeepOnce();
    } catch (const std::exception &e) {
        throw platform::ECardServiceError(std::string("[发卡异常][TCardService.DeliveryCard]")
                                          + e.what());
    }
}

void TMifareCardService::DeliveryCard(const platform::TCenterData &centre,
                                      platform::TIssueData issue,
                                      const platform::TCustData &cust)
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    issue.IssueTime = Till().Now();
    issue.State = platform::cardstate::Issued;
    issue.BranchNum = Till().BranchNum();
    try {
        InitCardSectors();
        WriteCenterData(centre);
        WriteIssueData(issue);
        if (!cust.CustName.empty() || !cust.Phone.empty())
            WriteCustData(cust);
        BeepOnce();
    } catch (const std::exception &e) {
        throw platform::ECardServiceError(std::string("[发卡异常][TCardService.DeliveryCard]")
                                          + e.what());
    }
}

void TMifareCardService::WriteCardData(const platform::TCardData &data)
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    InitCardSectors();
    WriteCenterData(data.CenterData);
    WriteCustData(data.CustData);
    WriteIssueData(data.IssueData);
    WriteTotalData(data.TotalData);
    WritePurseData(data.PurseData);
    BeepOnce();
}

void TMifareCardService::IssueCard(const platform::TCustData &cust, bool toECard,
                                   core::TDateTime deadline)
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    platform::TIssueData issue = ReadIssueData();
    if (issue.State != platform::cardstate::Initialised)
        throw core::Exception("这张卡处于[" + platform::CardStateName(issue.State)
                              + "]状态，不能发卡。");
    issue.IssueTime = Till().Now();
    issue.State = toECard ? platform::cardstate::ECard : platform::cardstate::Issued;
    issue.BranchNum = Till().BranchNum();
    if (std::fabs(deadline.Value()) > 1e-12)
        issue.Deadline = deadline;
    WriteCustData(cust);
    WriteIssueData(issue);
}

void TMifareCardService::ClearCard()
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::EMifareCardError>("[回收卡片异常][%s: %s]", [&] {
        m_reader.SelectCard();
        m_reader.Beep(2);
        FormatSectors();
    });
}

void TMifareCardService::RecycleCard()
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::EMifareCardError>("[回收卡片异常][%s: %s]", [&] {
        m_reader.SelectCard();
        platform::TIssueData issue = ReadIssueData();
        issue.State = platform::cardstate::Recycled;
        WriteIssueData(issue);
        m_reader.Beep(2);
    });
}

void TMifareCardService::SetDeadline(core::TDateTime deadline)
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::EMifareCardError>("[回收卡片异常][%s: %s]", [&] {
        m_reader.SelectCard();
        platform::TIssueData issue = ReadIssueData();
        issue.Deadline = deadline;
        WriteIssueData(issue);
    });
}

void TMifareCardService::SwitchToECard(const platform::TCardData &data)
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::EMifareCardError>("[卡片转电子卡异常][%s: %s]", [&] {
        m_reader.SelectCard();
        platform::TIssueData issue;
        issue.State = platform::cardstate::ECard;
        WriteIssueData(issue);
        platform::TPurseData purse = data.PurseData;
        purse.TotalDeposit = 0;
        purse.TotalConsume = 0;
        purse.Balance = 0;
        WritePurseData(purse);
        m_reader.Beep(2);
    });
}

void TMifareCardService::SwitchToECard(std::int32_t cardUserNum, std::int32_t cardType)
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::EMifareCardError>("[卡片转电子卡异常][%s: %s]", [&] {
        m_reader.SelectCard();
        platform::TCenterData centre = ReadCenterData();
        FormatSectors();
        platform::TIssueData issue;
        issue.State = platform::cardstate::ECard;
        WriteIssueData(issue);
        centre.CardUserNum = cardUserNum;
        centre.CardType = cardType;
        centre.InitTime = core::TDateTime{};
        WriteCenterData(centre);
        m_reader.Beep(2);
    });
}

bool TMifareCardService::IsBlankCard()
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    const int state = ReadIssueData().State;
    return state == platform::cardstate::Blank || state == platform::cardstate::ECard;
}

bool TMifareCardService::IsIssuedCard(std::int32_t &state)
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    state = ReadIssueData().State;
    return state == platform::cardstate::Issued;
}

bool TMifareCardService::CheckBlankCard()
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    if (!IsBlankCard())
        throw platform::ECardServiceError("当前卡片已初始化或发卡。");
    return true;
}

void TMifareCardService::Beep()
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    BeepOnce();
}

std::string TMifareCardService::ReadOldCardNo()
{
    OpenReader();
    CardServiceCloser closer(m_reader);
    m_reader.SelectCard();
    m_reader.AuthKeyA(2);
    const std::string text = platform::BlockToText(m_reader.ReadBlock(8));
    std::string number(core::TrimControl(text.substr(0, 9)));
    if (!number.empty() && !std::isdigit(static_cast<unsigned char>(number.back())))
        number = std::string(core::TrimControl(text.substr(0, 8)));
    BeepOnce();
    return number;
}

void TMifareCardService::EncryptCard()
{
    const TCardKeys keys = RequireCardKeys();
    // A malformed access text would leave every sector without its trailer and still look done.
    if (!AccessBytesFromText(keys.Material.AccessConditions))
        throw platform::EMifareCardError(
            CardWrappedText("[加密卡片异常][%s: %s]", core::Exception("控制块长度不匹配！")));
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::EMifareCardError>("[加密卡片异常][%s: %s]", [&] {
        m_reader.SelectCard();
        for (int sector = 0; sector <= 15; ++sector) {
            // A sector that already carries the tenant's keys refuses the transport key: skip it,
            // so a second run changes nothing.
            try {
                m_reader.Select(false);
                m_reader.AuthDefault(sector);
                ClearSector(sector);
                WriteTenantTrailer(sector);
            } catch (const std::exception &) {
            }
        }
    });
}

void TMifareCardService::DecryptCard()
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::EMifareCardError>("[解密卡片异常][%s: %s]", [&] {
        m_reader.SelectCard();
        std::string errors;
        for (int sector = 0; sector <= 15; ++sector) {
            m_reader.Select(false);
            try {
                m_reader.AuthKeyB(sector);
                ClearSector(sector);
                WriteTransportTrailer(sector);
            } catch (const std::exception &e) {
                errors += "\r\n回收扇区(" + std::to_string(sector) + ")" + CardServiceClassName(e)
                          + ":" + e.what();
            }
        }
        if (!errors.empty())
            throw platform::EMifareCardError(errors);
    });
}

// --- money and points ------------------------------------------------------------------------

template <class Change>
void TMifareCardService::MoneyStep(const char *wrapper, bool counters, Change change)
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::ECardError>(wrapper, [&] {
        m_reader.SelectCard();
        // Counters and purse are both read and checked before either is written: a refused
        // operation counts nothing on the customer's card.
        platform::TTotalData total;
        if (counters)
            total = ReadTotalData();
        platform::TPurseData purse = ReadPurseData();
        change(total, purse);
        if (counters)
            WriteTotalData(total);
        WritePurseData(purse);
    });
}

void TMifareCardService::Consume(double money, double invoice, double point)
{
    if (money < 0)
        throw core::ERangeError("[TSmartCardService.Consume]消费金额不能小于0。");
    if (invoice < 0)
        throw core::ERangeError("[TSmartCardService.Consume]消费发票金额不能小于0。");
    MoneyStep("[消费异常][%s: %s]", true, [&](platform::TTotalData &t, platform::TPurseData &p) {
        if (p.Balance < money)
            throw core::ERangeError(core::Format(
                "卡内余额不足(当前余额:%f < 消费金额:%f)，请存款。", p.Balance, money));
        t.BalanceCount += 1;
        t.ConsumeCount += 1;
        if (CardServiceHasInvoice(invoice)) {
            t.TotalInvoice += invoice;
            t.InvoiceCount += 1;
        }
        p.Balance -= money;
        p.TotalConsume += money;
        p.Point += point;
    });
}

void TMifareCardService::Consume(const platform::TTotalData &, const platform::TPurseData &,
                                 double money, double invoice, double point)
{
    Consume(money, invoice, point);
}

void TMifareCardService::AntiConsume(double money, double invoice, double point)
{
    if (money > 0)
        throw core::ERangeError("[TSmartCardService.AntiConsume]反消费金额不能大于0。");
    if (invoice > 0)
        throw core::ERangeError("[TSmartCardService.AntiConsume]反消费发票金额不能大于0。");
    const double amount = std::fabs(money);
    MoneyStep("[反消费异常][%s: %s]", true, [&](platform::TTotalData &t, platform::TPurseData &p) {
        if (amount + p.Balance > kCardBalanceLimit)
            throw core::ERangeError(core::Format(
                "反消费后卡内余额太大(当前余额:%f, 反消费金额:%f)，请检查。", p.Balance, amount));
        t.BalanceCount += 1;
        t.ConsumeCount += 1;
        if (CardServiceHasInvoice(invoice)) {
            t.TotalInvoice -= std::fabs(invoice);
            t.InvoiceCount += 1;
        }
        p.Balance += amount;
        p.TotalConsume -= amount;
        p.Point -= std::fabs(point);
    });
}

void TMifareCardService::Deposit(double cash, double money, double invoice, double point)
{
    if (money < 0)
        throw core::ERangeError("[TSmartCardService.Deposit]存款金额不能小于0。");
    if (invoice < 0)
        throw core::ERangeError("[TSmartCardService.Deposit]存款发票金额不能小于0。");
    MoneyStep("[存款异常][%s: %s]", true, [&](platform::TTotalData &t, platform::TPurseData &p) {
        if (p.Balance + money > kCardBalanceLimit)
            throw core::Exception(core::Format(
                "存款后卡内余额太大(当前余额:%f < 存款金额:%f)，请检查。", p.Balance, money));
        t.BalanceCount += 1;
        t.DepositCount += 1;
        if (CardServiceHasInvoice(invoice)) {
            t.TotalInvoice += invoice;
            t.InvoiceCount += 1;
        }
        t.TotalCash += cash;
        p.Balance += money;
        p.TotalDeposit += money;
        p.Point += point;
    });
}

void TMifareCardService::DeDeposit(double cash, double money, double invoice, double point)
{
    if (money > 0)
        throw core::ERangeError("[TMifareCard.DeDeposit]反存款金额不能大于0。");
    if (invoice > 0)
        throw core::ERangeError("[TMifareCard.DeDeposit]反存款发票金额不能大于0。");
    const double amount = std::fabs(money);
    MoneyStep("[反存款异常][%s: %s]", true, [&](platform::TTotalData &t, platform::TPurseData &p) {
        if (p.Balance - amount < -0.001)
            throw core::ERangeError(core::Format(
                "反存款后卡内余额小于0(当前余额:%f < 反存款金额:%f)，请检查。", p.Balance, amount));
        t.BalanceCount += 1;
        t.DepositCount += 1;
        if (CardServiceHasInvoice(invoice)) {
            t.TotalInvoice -= std::fabs(invoice);
            t.InvoiceCount += 1;
        }
        t.TotalCash -= std::fabs(cash);
        p.Balance -= amount;
        p.TotalDeposit -= amount;
        p.Point -= std::fabs(point);
    });
}

void TMifareCardService::AddPoint(double point)
{
    if (point < 0)
        throw core::ERangeError("[TSmartCardService.ConsumePoint]消费积分不能小于0。");
    MoneyStep("[消费积分异常][%s: %s]", false,
              [&](platform::TTotalData &, platform::TPurseData &p) { p.Point += point; });
}

void TMifareCardService::ConsumePoint(double point)
{
    if (point < 0)
        throw core::ERangeError("[TSmartCardService.ConsumePoint]消费积分不能小于0。");
    MoneyStep("[消费积分异常][%s: %s]", false,
              [&](platform::TTotalData &, platform::TPurseData &p) { p.Point -= point; });
}

void TMifareCardService::SetPurseTotals(double totalConsume, double totalDeposit)
{
    MoneyStep("[消费异常][%s: %s]", false, [&](platform::TTotalData &, platform::TPurseData &p) {
        p.TotalConsume = totalConsume;
        p.TotalDeposit = totalDeposit;
    });
}

void TMifareCardService::SetIssueBranch(std::int32_t branchNum)
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::ECardError>("[消费异常][%s: %s]", [&] {
        m_reader.SelectCard();
        platform::TIssueData issue = ReadIssueData();
        issue.BranchNum = branchNum;
        WriteIssueData(issue);
    });
}

void TMifareCardService::SetCardType(std::int32_t cardType)
{
    RequireKeys();
    CardServiceCloser closer(m_reader);
    CardServiceWrapped<platform::ECardError>("[消费异常][%s: %s]", [&] {
        m_reader.SelectCard();
        platform::TCenterData centre = ReadCenterData();
        centre.CardType = cardType;
        WriteCenterData(centre);
    });
}

} // namespace devices::cards
