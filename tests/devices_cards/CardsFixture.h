// A till session (book code, branch, clock) and a simulated card reader with the test keys.
#pragma once

#include "TillFixture.h"
#include "core/AsciiText.h"
#include "core/TDateTime.h"
#include "devices/cards/readers/CardKeys.h"
#include "devices/cards/readers/CardReaders.h"
#include "devices/cards/service/MifareCardService.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"
#include "support/SimulatedSmartCard.h"
#include "support/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cardstest {

inline platform::TCardBlock Block(std::initializer_list<int> bytes)
{
    platform::TCardBlock block{};
    std::size_t i = 0;
    for (const int b : bytes)
        block.at(i++) = static_cast<std::uint8_t>(b);
    return block;
}

//! The first n bytes of a block.
inline std::vector<int> Head(const platform::TCardBlock &block, std::size_t n)
{
    return std::vector<int>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
}

//! The text of a failure, with its class name.
inline std::string Failure(const std::function<void()> &body, std::string *className = nullptr)
{
    try {
        body();
    } catch (const core::Exception &e) {
        if (className)
            *className = e.ClassName();
        return e.Text();
    }
    return "";
}

//! What must never reach a log line about the card of `serial`: the base keys and every
//! sector key of the card, in both cases of hexadecimal, and the card's UID bytes in full.
inline std::vector<std::string> CardSecretTexts(std::uint32_t serial)
{
    const devices::cards::TCardKeys keys = devices::cards::RequireCardKeys();
    std::vector<devices::cards::TSectorKey> all = {keys.Material.KeyA, keys.Material.KeyB};
    for (int sector = 0; sector < 16; ++sector) {
        all.push_back(keys.Derive(keys.Material.KeyA, serial, sector));
        all.push_back(keys.Derive(keys.Material.KeyB, serial, sector));
    }
    std::vector<std::string> texts;
    for (const devices::cards::TSectorKey &key : all) {
        const std::string hex = devices::cards::KeyToHex(key);
        texts.push_back(hex);
        std::string lower = hex;
        for (char &c : lower)
            c = core::AsciiLower(c);
        texts.push_back(lower);
    }
    const std::uint8_t uid[4] = {static_cast<std::uint8_t>(serial), static_cast<std::uint8_t>(serial >> 8),
                                 static_cast<std::uint8_t>(serial >> 16), static_cast<std::uint8_t>(serial >> 24)};
    texts.push_back(devices::cards::KeyToHex({uid[0], uid[1], uid[2], uid[3], 0, 0}).substr(0, 8));
    return texts;
}

class CardsTest : public ::testing::Test
{
protected:
    CardsTest()
    {
        state.Book = "5123";
        state.Branch = 17;
        state.Clock = [this] { return clock.Now(); };
    }

    std::unique_ptr<platform::ISmartCardService> Service() { return card.CreateCardService(); }
    devices::cards::SimulatedRfField &Field() { return card.Field(); }

    //! A card with the test keys, initialised at the centre (state 1).
    void LayInitialisedCard(std::uint32_t serial, int cardUser = 200001,
                            const std::string &printed = "8800012345")
    {
        card.LayEncryptedCard(serial);
        platform::TCenterData centre;
        centre.BookCode = 5123;
        centre.CardUserNum = cardUser;
        centre.PrintedNum = printed;
        centre.InitTime = core::StrToDateTime("2025-01-02 03:04:05");
        Service()->DeliveryCard(centre);
        Field().ClearJournal();
    }
    //! An issued card (state 2) with a balance.
    void LayIssuedCard(std::uint32_t serial, double balance, const std::string &printed = "8800012345")
    {
        platform::TCardData data;
        data.SerialNo = serial;
        data.CenterData.BookCode = 5123;
        data.CenterData.CardUserNum = 200001;
        data.CenterData.PrintedNum = printed;
        data.IssueData.State = platform::cardstate::Issued;
        data.IssueData.BranchNum = 17;
        data.PurseData.Balance = balance;
        data.PurseData.TotalDeposit = balance;
        data.TotalData.BalanceCount = 3;
        data.TotalData.ConsumeCount = 1;
        card.LayCard(data);
    }

    testsupport::TestHost host;
    params::testing::LevelLog log;
    params::testing::TillSources sources;
    config::TTenantLists tenants;
    params::TSessionState state{host, log, sources, tenants};
    params::TScopedSession scope{state};
    core::FixedClock clock{"2025-06-07 08:09:10"};
    testsupport::SimulatedSmartCard card;
};

} // namespace cardstest
