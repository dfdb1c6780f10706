// Each card of an initialisation run on the settling till's template database (book 1001,
// branch 7, the open shift of 2024-03-01) against the tenant server's member centre and card
// ledger on loopback, with a simulated card on the reader: the card user built, created and
// written (or recycled again), and the initial deposit with its drawer, its number, its saves
// and read-backs, its card write and its follow-ups.
#include "CardInitFixture.h"
#include "cards/iccard/IcCardRoutines.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/members/CardOpResolvers.h"

namespace cardstest {
namespace {

using testsupport::PromptKind;

// The tests drive CardInitSteps directly: fill Input, build a card user, create it at the centre,
// write it if it is an IC card, then deposit. The helpers prepare that input, read the till's
// database back with plain SQL and reset the state shared between the cases of one test.
class CardInitStepsTest : public CardInitTest
{
protected:
    cards::CardInitStepParts Parts() { return StepParts().Filled(); }
    // Money is what the card is credited with and cash is what was paid for it, so a test can let
    // them differ, as 100 against 90. Payment defaults to cash, the type that can open the drawer.
    cards::CardInitInput Issuing(double money, double cash, const std::string &payment = "现金")
    {
        cards::CardInitInput input;
        input.CardType = 1;
        input.CardTypeName = "金卡";
        input.Issue = true;
        input.DepositMoney = money;
        input.DepositCash = cash;
        input.PaymentType = payment;
        return input;
    }
    //! A magnetic card created at the centre in a run of `steps`.
    std::unique_ptr<model::TCardUser> CreatedMagnetic(cards::CardInitSteps &steps, const std::string &printed,
                                                      cards::InitMedium medium = cards::InitMedium::SingleMagnetic)
    {
        // The printed number also serves as the physical number, so each call needs a fresh one.
        auto card = steps.NewCardUser(printed, printed, "磁条卡");
        return steps.Create(*card, medium);
    }
    // Runs a query for one text value. The indicator takes a NULL, which SOCI would otherwise
    // raise as an error, and the statement is finished before the value is returned.
    std::string Text(const std::string &sql)
    {
        std::string value;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return value;
    }
    double Number(const std::string &sql)
    {
        double value = 0;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return value;
    }
    // The condition goes into the SQL as it stands; the default 1=1 counts the whole table.
    long long Deposits(const std::string &where = "1=1")
    {
        return Scalar("SELECT COUNT(*) FROM card_deposit WHERE " + where);
    }

    //! No deposit at the till, an empty journal, and a blank card of that serial on the reader.
    void StartOver(std::uint32_t serial)
    {
        // Rows and journal files of an earlier case would otherwise be counted in the next one,
        // since the cases of a table run in the same fixture.
        Exec("DELETE FROM card_deposit");
        for (const auto &file : journal.Files())
            std::filesystem::remove(file);
        // The old card has to leave the field first, so that the reader meets one card, the one
        // with the new serial.
        smart.Field().RemoveCards();
        smart.LayEncryptedCard(serial);
    }

    // The steps are built on this object and go on using it, so a test starts a new run by
    // restarting the drawer here, without building new steps.
    cards::InitRunState run{true};
};

// Counts the drawer openings over whole runs. In the first case the first run has two cash
// deposits and opens once, the second run opens once more, which makes 2.
TEST_F(CardInitStepsTest, TheDrawerOpensOnceARunForItsFirstCashDeposit)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<const char *>> runs; // each run's payment types, one deposit each
        int opens;
    };
    // The bank card case expects 0 although a cash deposit follows: a run's first deposit decides
    // for the whole run, and a later cash deposit does not make up for it.
    const std::vector<Case> cases = {
        {"two cash deposits, then a new run", {{"现金", "现金"}, {"现金"}}, 2},
        {"bank card first", {{"银联卡", "现金"}}, 0},
        {"cash first", {{"现金", "银联卡"}}, 1},
    };
    // Runs on through all the cases, because the cards of earlier cases stay at the centre; the
    // seven cards become M101 to M107.
    int printed = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drawer.Opens = 0;
        cards::CardInitSteps steps(Parts(), run);
        for (const auto &payments : c.runs) {
            // Begins a new run for the drawer while the steps stay the same. Without it the second
            // run of the first case would not open the drawer again.
            run.Drawer.Start();
            for (const char *payment : payments) {
                steps.Input = Issuing(50, 50, payment);
                auto card = CreatedMagnetic(steps, "M" + std::to_string(++printed));
                EXPECT_TRUE(steps.Deposit(*card, cards::InitMedium::SingleMagnetic, false).Saved);
            }
        }
        EXPECT_EQ(drawer.Opens, c.opens);
    }
    // Nothing is reset between the cases, so both counts cover the whole table: 3 + 2 + 2 = 7. A
    // magnetic card's deposit is sent to the centre and also kept as a row at the till.
    EXPECT_EQ(Calls("CardRPC.deposit"), 7u);
    EXPECT_EQ(Deposits(), 7);
    EXPECT_TRUE(journal.Files().empty());
}

// Follows one magnetic deposit from the undated new card to its row and follow-ups, then repeats
// the call with an amount too small to count.
TEST_F(CardInitStepsTest, TheDepositCarriesItsAmountsNumberAndFollowUps)
{
    dateByDeposit = true;
    cards::CardInitSteps steps(Parts(), run);
    // The two amounts differ so that a mix-up of money and cash would show in the row and in the
    // follow-up text.
    steps.Input = Issuing(100, 90);
    // Printed and physical number differ here, so taking one for the other would show in the check
    // of the physical number.
    auto fresh = steps.NewCardUser("M200", "HID200", "磁条卡");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", fresh->CardUserDeadline), "2100-01-01 00:00:01")
        << "a card type without deadline";
    EXPECT_EQ(fresh->CardUserDate.Value(), 0) << "the first deposit dates the card";
    EXPECT_EQ(fresh->CardUserPhysicalNum, "HID200");
    auto card = steps.Create(*fresh, cards::InitMedium::SingleMagnetic);
    EXPECT_TRUE(followUps.empty()) << "no issue log before the deposit";
    const cards::InitDepositResult result = steps.Deposit(*card, cards::InitMedium::SingleMagnetic, false);
    EXPECT_TRUE(result.Saved);
    ASSERT_EQ(Deposits(), 1);
    // The number is given out during the deposit, so it is read from the stored row and then used
    // to build the expected follow-up.
    const std::string fid = Text("SELECT deposit_fid FROM card_deposit");
    EXPECT_EQ(fid.substr(0, 1), "A");
    // The whole list is compared, so the order counts too: coupons, then the issue log, then the
    // amount change with the deposit's number and both amounts to two decimals.
    EXPECT_EQ(followUps, (std::vector<std::string>{"卡存款赠券", "存款发卡", "修改存款金额 " + fid + " 100.00 90.00"}));
    EXPECT_DOUBLE_EQ(Number("SELECT deposit_money FROM card_deposit"), 100);
    EXPECT_DOUBLE_EQ(Number("SELECT deposit_cash FROM card_deposit"), 90);
    EXPECT_EQ(drawer.Opens, 1);

    // too little to deposit: nothing at all
    followUps.clear();
    // The drawer is made ready to open again. Otherwise the unchanged count of 1 below would prove
    // nothing, because a run opens it only once.
    run.Drawer.Start();
    // An amount of 0.0009 is not due, yet Deposit still answers Saved: having nothing to deposit
    // counts as success, so a caller must not read Saved as proof that a row exists.
    steps.Input = Issuing(0.0009, 0.0009);
    EXPECT_FALSE(steps.DepositDue());
    EXPECT_TRUE(steps.Deposit(*card, cards::InitMedium::SingleMagnetic, false).Saved);
    EXPECT_EQ(Deposits(), 1);
    EXPECT_EQ(drawer.Opens, 1);
    EXPECT_TRUE(followUps.empty());
}

// The full way of an IC card that stays an IC card: created and issued at the centre, written on
// the reader, credited in its purse, and not credited again by a repeated deposit.
TEST_F(CardInitStepsTest, AnIcCardIsIssuedWrittenAndCreditedOnce)
{
    // The serial is the card's physical number in decimal text, so 0x500 is passed to NewCardUser
    // as "1280".
    smart.LayEncryptedCard(0x500);
    cards::CardInitSteps steps(Parts(), run);
    steps.Input = Issuing(100, 100);
    // The blanks around the name are there on purpose: the card must hold it trimmed, as checked
    // below.
    steps.Input.HolderName = " 王五 ";
    auto fresh = steps.NewCardUser("IC100", std::to_string(0x500), "IC卡");
    auto card = steps.Create(*fresh, cards::InitMedium::IcCard);
    ASSERT_TRUE(card);
    // Unlike the card above that waits for its deposit to be dated, this one has its issue coupons
    // and issue log as soon as it is created.
    EXPECT_EQ(followUps, (std::vector<std::string>{"开卡赠券", "发卡"}));
    EXPECT_EQ(Calls("CardRPC.deliver"), 1u);
    // The answer has three outcomes: empty when the card could not be written, false when it was
    // written and stays an IC card, true when it was switched to an electronic card.
    const std::optional<bool> switched = steps.WriteIcCard(*card);
    ASSERT_TRUE(switched.has_value());
    EXPECT_FALSE(*switched);
    // A new card service reads the card back, so the check rests on what the simulated card holds
    // and not on what the steps kept in memory.
    platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.IssueData.State, platform::cardstate::Issued);
    EXPECT_EQ(written.CenterData.PrintedNum, "IC100");
    EXPECT_EQ(written.CustData.CustName, "王五");

    // The last argument passes on what WriteIcCard answered, here false: the deposit belongs in
    // the card's purse and in the till's own table.
    EXPECT_TRUE(steps.Deposit(*card, cards::InitMedium::IcCard, false).Saved);
    written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_DOUBLE_EQ(written.PurseData.Balance, 100);
    EXPECT_EQ(Deposits(), 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u) << "an IC card's deposit is the till's";
    EXPECT_TRUE(journal.Files().empty());

    // the same deposit again (a card already holding it) leaves the card as it is
    auto again = steps.BuildInitDeposit(*card);
    EXPECT_EQ(again->DepositPhysicalNum, std::to_string(0x500));
    EXPECT_EQ(again->AccountBankNum, 3);
    steps.Input.DepositMoney = 100;
    EXPECT_TRUE(steps.Deposit(*card, cards::InitMedium::IcCard, false).Saved);
    // Still 100 and not 200: the repeat reports success without adding the amount to the purse a
    // second time.
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->ReadCardData(false).PurseData.Balance, 100);
}

// The till's row is saved before the purse is written. When the cashier gives up on the write, the
// row stays and the journal keeps what is needed to finish the card later.
TEST_F(CardInitStepsTest, ACardWriteGivenUpLeavesTheSavedDepositForTheCardsNextRead)
{
    smart.LayEncryptedCard(0x520);
    cards::CardInitSteps steps(Parts(), run);
    steps.Input = Issuing(40, 40);
    auto card = steps.Create(*steps.NewCardUser("G1", std::to_string(0x520), "IC卡"), cards::InitMedium::IcCard);
    // This tests that the optional holds a value, not that the value is true; a card that stays an
    // IC card answers false and still passes.
    ASSERT_TRUE(steps.WriteIcCard(*card));
    // Planned only after the issue write, so the next three writes, those of the deposit, are the
    // ones to fail.
    for (int nth = 1; nth <= 3; ++nth)
        smart.Field().FailNth("write", nth);
    // One error box for each failed attempt. Only after the third is the cashier asked whether to
    // go on, and the answer No ends the retries.
    for (int i = 0; i < 3; ++i)
        prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    prompt.ExpectConfirm("写卡已失败3次，是否继续重试？").Answer(false);
    const cards::InitDepositResult result = steps.Deposit(*card, cards::InitMedium::IcCard, false);
    // Saved speaks of the till's row, not of the card. The unfinished card write is told by
    // Failure alone, so a caller has to look at both.
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(result.Failure, "发卡成功，但卡存款操作未完成！");
    EXPECT_EQ(Deposits(), 1);
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->ReadCardData(false).PurseData.Balance, 0);
    // The entry names the card's serial and the stage Local: stored at the till, purse still to be
    // credited. A completed deposit leaves no file, as the test above shows.
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(kept.Stage, params::TMoneyStage::Local);
    EXPECT_EQ(kept.CardSerial, std::to_string(0x520));
    EXPECT_EQ(followUps, (std::vector<std::string>{"开卡赠券", "发卡", "卡存款赠券"})) << "the deposit stands";
}

// After a failed save the row is looked up by its deposit number. If it is there the deposit goes
// on, and if not the same deposit is saved again; no negative row is booked to undo it.
TEST_F(CardInitStepsTest, ATimedOutLocalSaveIsReadBackByItsNumberNeverReversed)
{
    struct Case
    {
        const char *name;
        bool landed; // the timed-out save stored the row after all
        std::string error;
        bool saved;
        long long rows;
    };
    // Both error wordings are tried with and without a stored row, so the result can depend only
    // on what the read-back finds.
    const std::vector<Case> cases = {
        {"lost before the row", false, "Read timed out", true, 1},
        {"row stored", true, "操作超时", true, 1},
        // the failure's words never decide: any failure is read back before the save again
        {"another error, the row stored", true, "磁盘已满", true, 1},
        {"another error, no row", false, "磁盘已满", true, 1},
    };
    std::uint32_t serial = 0x600;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartOver(++serial);
        // No error may be pending while the card is created and written; it is planned further
        // down, for the deposit alone.
        saveError.clear();
        cards::CardInitSteps steps(Parts(), run);
        steps.Input = Issuing(30, 30);
        auto card = steps.Create(*steps.NewCardUser("T" + std::to_string(serial), std::to_string(serial), "IC卡"),
                                 cards::InitMedium::IcCard);
        ASSERT_TRUE(steps.WriteIcCard(*card));
        // The counter is reset right before the deposit, so the check below counts that deposit's
        // saves and nothing from the set-up.
        saves = 0;
        saveError = c.error;
        saveLands = c.landed;
        const cards::InitDepositResult result = steps.Deposit(*card, cards::InitMedium::IcCard, false);
        EXPECT_EQ(result.Saved, c.saved);
        // A row that landed is found by the read-back and not saved again, which makes one save. A
        // row that did not land takes the failed save and a second one, which makes two.
        EXPECT_EQ(saves, c.landed || !c.saved ? 1 : 2);
        EXPECT_EQ(result.Failure, c.saved ? "" : "发卡成功，但数据库存款失败。");
        EXPECT_EQ(Deposits(), c.rows);
        EXPECT_EQ(Deposits("deposit_money < 0"), 0) << "never a reversal";
        // The purse gets 30 once, also when the first save failed, because the card is credited
        // for the deposit and not for each save attempt.
        EXPECT_DOUBLE_EQ(smart.CreateCardService()->ReadCardData(false).PurseData.Balance, c.saved ? 30 : 0);
        EXPECT_EQ(journal.Files().size(), c.saved ? 0u : 1u) << "a deposit not stored stays under its number";
    }
}

// An electronic card's money is held at the centre, so a missing answer leaves it open whether the
// deposit was booked. After each wait the steps look the deposit up before they post it again.
TEST_F(CardInitStepsTest, ASwitchedCardsDepositIsReadBackAfterEachWaitAndBookedOnce)
{
    using Kind = fakecenter::TenantFault::Kind;
    // the centre's empty answer: nothing booked, but the till cannot know that
    const fakecenter::TenantFault empty{Kind::ResultCode, 0, ""};
    // The centre books the deposit and then drops the connection without replying, the case in
    // which a blind second post would book it twice.
    const fakecenter::TenantFault lost{Kind::DropBeforeReply};
    struct Case
    {
        const char *name;
        std::vector<fakecenter::TenantFault> faults;
        std::size_t posts;
        std::size_t waits;
        bool saved;
    };
    // With the reply lost, one wait and the read-back settle it after 1 post. Two empty answers
    // lead to posts 1, 2 and 3 with a wait between each. A third empty answer ends the attempts
    // without another wait.
    const std::vector<Case> cases = {
        {"booked, its reply lost", {lost}, 1, 1, true},
        {"two empty answers, then booked", {empty, empty}, 3, 2, true},
        {"never answered", {empty, empty, empty}, 3, 2, false},
    };
    // With this on, WriteIcCard switches the card to an electronic one and answers true; in the
    // tests above the card stays an IC card.
    icOnline = true;
    std::uint32_t serial = 0x540;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartOver(++serial);
        cards::CardInitSteps steps(Parts(), run);
        steps.Input = Issuing(50, 50);
        const std::string printed = "S" + std::to_string(serial);
        auto card = steps.Create(*steps.NewCardUser(printed, std::to_string(serial), "IC卡"), cards::InitMedium::IcCard);
        const std::optional<bool> switched = steps.WriteIcCard(*card);
        // Compared with a full optional, so an empty answer and a plain false both fail here.
        ASSERT_EQ(switched, std::optional<bool>(true));
        EXPECT_EQ(card->CardUserPhysicalNum, printed) << "an electronic card goes by its printed number";
        // The server's call journal and the sleeper's list run on through all the cases, so each
        // case checks only what was added after these marks.
        const std::size_t posts = Calls("CardRPC.deposit");
        const std::size_t waits = sleeper.Pauses().size();
        for (const fakecenter::TenantFault &fault : c.faults)
            server.PlanFault("CardRPC.deposit", fault);
        const cards::InitDepositResult result = steps.Deposit(*card, cards::InitMedium::IcCard, true);
        // The balance and the next case need a centre that answers normally again.
        server.ClearFaults();
        EXPECT_EQ(result.Saved, c.saved);
        EXPECT_EQ(result.Failure, c.saved ? "" : "发卡成功，但会员卡远程存款失败。");
        EXPECT_FALSE(result.EndRun) << "the IC loop stops on its failure tip alone";
        EXPECT_EQ(Calls("CardRPC.deposit") - posts, c.posts) << "no second deposit after a booked one";
        const std::vector<std::chrono::milliseconds> pauses = sleeper.Pauses();
        ASSERT_EQ(pauses.size() - waits, c.waits);
        for (std::size_t k = waits; k < pauses.size(); ++k)
            EXPECT_EQ(pauses[k], std::chrono::seconds(3));
        // A deposit booked twice would show here as 100.
        EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), card->CardUserNum), c.saved ? 50 : 0);
        EXPECT_EQ(Deposits("deposit_synch_flag <> 0"), c.saved ? 1 : 0) << "kept at the till as sent";
        EXPECT_EQ(journal.Files().size(), c.saved ? 0u : 1u) << "an unsettled deposit stays under its number";
    }
}

// An initial deposit the screen left open is completed by the login, which sends its coupons
// only where the screen had not: a deposit the centre never answered gets them from the login,
// once; one the centre holds whose till copy failed had them from the screen, and the login
// sends none again.
TEST_F(CardInitStepsTest, AnOpenInitialDepositHasItsCouponsSentOnceByTheScreenOrTheLogin)
{
    using Kind = fakecenter::TenantFault::Kind;
    const fakecenter::TenantFault empty{Kind::ResultCode, 0, ""};
    struct Case
    {
        const char *name;
        std::vector<fakecenter::TenantFault> faults; // the centre's answers to the deposit
        std::string saveError;                       // the till's first save of its copy fails
        int byTheScreen;                             // coupons the screen sent
        int byTheLogin;                              // coupons the login sent
    };
    // Three empty answers use up all the screen's attempts, so it gives up before the coupons. In
    // the second case the centre books at once and the screen sends the coupons, then the till's
    // own copy fails to save.
    const std::vector<Case> cases = {
        {"the centre never answered", {empty, empty, empty}, "", 0, 1},
        {"the centre holds it, the till's copy failed", {}, "磁盘已满", 1, 0},
    };
    // Holds the deposit numbers for which the login sent coupons. The callback below fills it,
    // apart from followUps, which records what the screen did.
    std::vector<std::string> sent;
    params::TCardOpServices resolving;
    resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
    resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
        return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
    };
    resolving.SendDepositMarketTickets = [&](model::TCardDeposit &d) { sent.push_back(d.DepositFid); };
    // The resolvers act for the login: ResolveAllMoneyRoads works through them on what the journal
    // still holds. One registration serves both cases.
    params::RegisterCardOpResolvers(resolving);
    icOnline = true;
    std::uint32_t serial = 0x700;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartOver(++serial);
        followUps.clear();
        sent.clear();
        saves = 0;
        saveError = c.saveError;
        cards::CardInitSteps steps(Parts(), run);
        steps.Input = Issuing(50, 50);
        const std::string printed = "P" + std::to_string(serial);
        auto card = steps.Create(*steps.NewCardUser(printed, std::to_string(serial), "IC卡"), cards::InitMedium::IcCard);
        ASSERT_EQ(steps.WriteIcCard(*card), std::optional<bool>(true));
        // Drops the follow-ups of creating the card, so the list holds only what the deposit
        // brings.
        followUps.clear();
        for (const fakecenter::TenantFault &fault : c.faults)
            server.PlanFault("CardRPC.deposit", fault);
        (void)steps.Deposit(*card, cards::InitMedium::IcCard, true);
        // The login has to reach a working centre, so no planned fault may be left over for it.
        server.ClearFaults();
        ASSERT_EQ(journal.Files().size(), 1u) << "the deposit stays open under its number";
        EXPECT_EQ(std::count(followUps.begin(), followUps.end(), "卡存款赠券"), c.byTheScreen)
            << ::testing::PrintToString(followUps);

        // One message is expected for two resolving passes: the first reports what it completed,
        // the second finds an empty journal and must stay silent.
        prompt.Expect(PromptKind::LongMessage);
        (void)params::ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), card->CardUserNum), 50) << "booked once";
        (void)params::ResolveAllMoneyRoads(journal, &prompt);
        // Counted after both passes, so coupons sent again by the second one would give 2.
        EXPECT_EQ(static_cast<int>(sent.size()), c.byTheLogin) << ::testing::PrintToString(sent);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    saveError.clear();
}

// A card user already created at the centre must not stay in use when its card could not be
// written, so WriteIcCard takes it back there and answers with an empty optional.
TEST_F(CardInitStepsTest, AFailedCardWriteRecyclesTheNewCardUserAtTheCentre)
{
    struct Case
    {
        const char *name;
        bool online;
        const char *fail;
        // Which write fails, counted from 1. The online case ignores this and works out its own
        // numbers.
        int failures;
    };
    const std::vector<Case> cases = {
        {"the issue write", false, "write", 1},
        {"every marking as an electronic card", true, "write", 0},
    };
    std::uint32_t serial = 0x700;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        icOnline = c.online;
        smart.Field().RemoveCards();
        smart.LayEncryptedCard(++serial);
        cards::CardInitSteps steps(Parts(), run);
        steps.Input = Issuing(0, 0);
        auto card = steps.Create(*steps.NewCardUser("W" + std::to_string(serial), std::to_string(serial), "IC卡"),
                                 cards::InitMedium::IcCard);
        const std::size_t revokes = Calls("CardRPC.revoke");
        if (c.online) {
            // the writes an issue takes, counted on a card of its own
            smart.Field().RemoveCards();
            smart.LayEncryptedCard(0x7FF);
            // Emptied so that the count below covers just the issue of the spare card.
            smart.Field().ClearJournal();
            smart.CreateCardService()->DeliveryCard(cards::CentreDataOf(*card, 1), platform::TIssueData{},
                                                    platform::TCustData{});
            // The issue itself must succeed and only the marking after it fail. If the issue took
            // 4 writes, writes 5, 6 and 7 would be made to fail, one for each of three attempts.
            const int issueWrites = static_cast<int>(smart.Field().Count("write"));
            smart.Field().RemoveCards();
            // The spare card is gone, and the card whose serial the card user was created with is
            // back on the reader.
            smart.LayEncryptedCard(serial);
            for (int attempt = 1; attempt <= 3; ++attempt)
                smart.Field().FailNth("write", issueWrites + attempt);
        } else {
            smart.Field().FailNth(c.fail, c.failures);
        }
        tips.clear();
        EXPECT_FALSE(steps.WriteIcCard(*card).has_value());
        if (c.online) {
            // The tip appears once, however many attempts at the marking follow.
            EXPECT_EQ(tips, (std::vector<std::string>{"卡片[" + card->CardUserPrintedNum + "]开始升级卡介质"}));
            EXPECT_EQ(smart.CreateCardService()->ReadCardData(false).IssueData.State, platform::cardstate::Issued)
                << "issued, never marked";
        }
        // One revoke for the whole failed write, not one for each attempt.
        EXPECT_EQ(Calls("CardRPC.revoke"), revokes + 1);
        EXPECT_EQ(fakecenter::cards::Card(Tenant(), card->CardUserNum)["state"]["stateName"], "回收");
    }
}

// Without the issue choice the centre is asked for a batch initialisation instead of a delivery,
// and the card is left Initialised, with no coupons, no issue log and no deposit due.
TEST_F(CardInitStepsTest, InitialisingOnlyCreatesTheCardInState1)
{
    smart.LayEncryptedCard(0x800);
    cards::CardInitSteps steps(Parts(), run);
    // Only the card type is set; the issue choice and the amounts keep their defaults.
    steps.Input.CardType = 1;
    auto card = steps.Create(*steps.NewCardUser("N1", std::to_string(0x800), "IC卡"), cards::InitMedium::IcCard);
    ASSERT_TRUE(card);
    EXPECT_EQ(Calls("CardRPC.batchInit"), 1u);
    EXPECT_EQ(Calls("CardRPC.deliver"), 0u);
    ASSERT_TRUE(steps.WriteIcCard(*card));
    EXPECT_EQ(smart.CreateCardService()->ReadCardData(false).IssueData.State, platform::cardstate::Initialised);
    EXPECT_TRUE(followUps.empty());
    EXPECT_FALSE(steps.DepositDue());
}

} // namespace
} // namespace cardstest
