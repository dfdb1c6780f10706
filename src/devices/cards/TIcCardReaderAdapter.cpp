#include "devices/cards/TIcCardReaderAdapter.h"

#include "platform/cards/ISmartCardService.h"

namespace devices::cards {

TIcCardReaderAdapter::TIcCardReaderAdapter(IContactIcReader &contact)
    : m_contact(contact)
{}

std::string TIcCardReaderAdapter::ReadCardNumber()
{
    return ReadIcCardText(m_contact);
}

platform::TIcCardData TIcCardReaderAdapter::ReadCentreData()
{
    const platform::TCardData card =
        platform::CardServiceFactory().CreateCardService()->ReadCardData(false);
    platform::TIcCardData data;
    data.CardUserNum = card.CenterData.CardUserNum;
    data.PrintedNum = card.CenterData.PrintedNum;
    data.DepositCount = card.TotalData.DepositCount;
    data.ConsumeCount = card.TotalData.ConsumeCount;
    data.TotalDeposit = card.PurseData.TotalDeposit;
    data.Balance = card.PurseData.Balance;
    return data;
}

std::uint32_t TIcCardReaderAdapter::ReadSerial()
{
    return platform::CardServiceFactory().CreateCardService()->GetSerialNo();
}

} // namespace devices::cards
