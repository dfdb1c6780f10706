/*
 * Tests how the till stores the machines of its branch, through the DAO for the column rules and
 * through the local service for tokens, downloads and the machine sequence. A download replaces
 * the branch's machines, but the till's own machine, recognised by the terminal id in the till
 * state, gets special treatment. That state must therefore be set before Synchronize is called.
 * The stored digest makes a repeated download a no-op and must move together with the rows.
 */
#include "RetailTest.h"
#include "core/Base64.h"
#include "core/Exception.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "localdb/retail/PosMachineFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "model/sync.h"

namespace retailtest {
namespace {

using localdb::TPosMachineFBDao;

// The number also serves as the sequence and as part of the name. Token, request id and storehouse
// are left at their defaults for the tests to fill in.
std::unique_ptr<model::TPosMachine> Machine(int num, const std::string &terminal)
{
    auto m = std::make_unique<model::TPosMachine>();
    m->SystemBookCode = "1001";
    m->BranchNum = 7;
    m->PosMachineNum = num;
    m->PosMachineName = "收银机" + std::to_string(num);
    m->PosMachineTerminalId = terminal;
    m->PosMachineSequence = num;
    m->PosMachineEnabled = true;
    return m;
}

//! A till that knows its machine id but holds no access token.
localdb::retail::TRetailState OwnMachineOnly()
{
    localdb::retail::TRetailState till;
    till.MachineId = "TILL-A";
    return till;
}

class PosMachineTest : public RetailTest
{
protected:
    TPosMachineFBDao dao() { return TPosMachineFBDao(Session(), "Firebird"); }

    //! A download of two machines, the first being this till's, with items on both.
    std::unique_ptr<model::TSynchBasic> Download(const std::string &digest)
    {
        auto synch = std::make_unique<model::TSynchBasic>();
        synch->SystemBookCode = "1001";
        synch->BranchNum = 7;
        synch->SynchBasicItemName = "POS_MACHINE";
        synch->SynchBasicDigest = digest;
        auto *list = synch->GetPosMachineList();
        // Item numbers are built from the machine number: machine 1 gets 101 and 102, machine 2
        // gets 201 and 202, so a stored item shows which machine it came from.
        for (auto [num, terminal] : {std::pair{1, std::string("TILL-A")}, {2, "TILL-B"}}) {
            auto m = Machine(num, terminal);
            m->PosMachineToken = "downloaded-" + terminal;
            m->PosMachineTokenCreate = At("2024-01-01 00:00:00");
            for (int item = 1; item <= 2; ++item) {
                auto *d = m->GetPosMachineDetails()->Add();
                d->SystemBookCode = "1001";
                d->BranchNum = 7;
                d->PosMachineNum = num;
                d->ItemNum = num * 100 + item;
                d->ItemSequence = item;
            }
            // The list takes ownership here, so the items have to be added before the move.
            list->Add(std::move(m));
        }
        return synch;
    }
};

TEST_F(PosMachineTest, ColumnRulesOfTheMachineRow)
{
    auto m = Machine(1, " TILL-A ");
    // Storehouse 0 means none: it is written as NULL, which the count below checks, and is read
    // back as 0.
    m->StorehouseNum = 0;
    m->PosMachineRpcFlag = false;
    m->PosMachineInfo = " info ";
    // A JSON list is turned into "10,20", while the plain text "10;20" of the second machine comes
    // back as it was.
    m->CategoryJson = R"({"javaClass":"java.util.ArrayList","list":["10","20"]})";
    dao().Save(*m);
    auto other = Machine(2, "TILL-B");
    other->StorehouseNum = 3;
    other->CategoryJson = "10;20";
    dao().Save(*other);

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_machine WHERE storehouse_num IS NULL"), 1);
    // The leading blank in the book code is ignored in the lookup. The terminal id is trimmed as
    // well, but the info text keeps its blanks.
    auto back = dao().Read(" 1001", 7, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->StorehouseNum, 0);
    EXPECT_TRUE(back->PosMachineRpcFlag); // always read as set
    EXPECT_EQ(back->PosMachineTerminalId, "TILL-A");
    EXPECT_EQ(back->PosMachineInfo, " info ");
    EXPECT_EQ(back->CategoryJson, "10,20");
    EXPECT_EQ(dao().Read("1001", 7, 2)->CategoryJson, "10;20");
    EXPECT_EQ(dao().Read("1001", 7, 2)->StorehouseNum, 3);

    // a second machine of the same terminal id: the higher number wins
    auto twin = Machine(5, "TILL-A");
    dao().Save(*twin);
    EXPECT_EQ(dao().FindByTerminalId("1001", 7, " TILL-A")->PosMachineNum, 5);
    EXPECT_FALSE(dao().FindByTerminalId("1001", 7, "NONE"));
    auto branch = dao().FindByBranch("1001", 7);
    ASSERT_EQ(branch->Count(), 3);
    // The machines come back in ascending order, so the one added last with number 5 is at the
    // end.
    EXPECT_EQ(branch->GetItems(2)->PosMachineNum, 5);
}

TEST_F(PosMachineTest, TokenIsWrittenOnlyByItsOwnUpdate)
{
    auto m = Machine(1, "TILL-A");
    m->PosMachineToken = "T0";
    m->PosMachineTokenRequestId = "R0";
    dao().Save(*m);

    m->PosMachineToken = "changed";
    m->PosMachineName = "新名";
    // An ordinary update writes the name but leaves the token column alone, so saving an older
    // copy of a machine cannot overwrite a newer token.
    dao().Update(*m);
    auto back = dao().Read("1001", 7, 1);
    EXPECT_EQ(back->PosMachineToken, "T0");
    EXPECT_EQ(back->PosMachineName, "新名");

    m->PosMachineToken = " T1 ";
    m->PosMachineTokenCreate = At("2024-02-02 10:00:00");
    localdb::TLocalPosMachineService service(pool.get());
    // Stores the token without its blanks, together with its creation time, and clears the request
    // id: R0 was saved above and reads as empty afterwards.
    service.UpdatePosMachineToken(m.get());
    back = service.ReadMachineByNum("1001", 7, 1);
    EXPECT_EQ(back->PosMachineToken, "T1");
    EXPECT_EQ(back->PosMachineTokenCreate, At("2024-02-02 10:00:00"));
    EXPECT_EQ(back->PosMachineTokenRequestId, "");

    // These two calls touch their own columns only; the token T1 must survive both.
    service.UpdatePosMachineRequestId("1001", 7, 1, " R9 ");
    service.UpdatePosMachineStart("1001", 7, 1);
    back = service.ReadMachineByNum("1001", 7, 1);
    EXPECT_EQ(back->PosMachineTokenRequestId, "R9");
    EXPECT_EQ(back->PosMachineLastStart, clock->Now());
    EXPECT_EQ(back->PosMachineToken, "T1");
}

TEST_F(PosMachineTest, SynchronizeKeepsTheTillsTokenAndStoresOnlyItsItems)
{
    localdb::retail::TRetailState till;
    till.MachineId = "TILL-A";
    till.PosAccessToken = "secret-token";
    till.PosAccessTokenCreate = At("2024-02-29 18:00:00");
    SetState(till);
    // Machine 9 is not in the download, so it has to be gone afterwards; that is why two machines
    // are expected and not three.
    auto stale = Machine(9, "OLD");
    dao().Save(*stale);

    localdb::TLocalPosMachineService service(pool.get());
    service.Synchronize(Download("D1").get());

    auto machines = service.FindMachineByBranch("1001", 7);
    ASSERT_EQ(machines->Count(), 2);
    auto own = service.FindMachineByTerminalId("1001", 7, "TILL-A");
    // The till's token takes the place of "downloaded-TILL-A" and is stored in Base64, while the
    // till state holds it as plain text. Its creation time comes from the till state too.
    EXPECT_EQ(own->PosMachineToken, core::Base64EncodeStr("secret-token"));
    EXPECT_EQ(own->PosMachineTokenCreate, At("2024-02-29 18:00:00"));
    // The last start is set from the clock for the till's own machine; the other machine keeps a
    // zero time.
    EXPECT_EQ(own->PosMachineLastStart, clock->Now());
    auto other = service.FindMachineByTerminalId("1001", 7, "TILL-B");
    EXPECT_EQ(other->PosMachineToken, "downloaded-TILL-B");
    EXPECT_EQ(other->PosMachineLastStart.Value(), 0.0);
    auto items = dao().FindDetails("1001", 7, 1);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->GetItems(0)->ItemNum, 101);
    // The download carries four items, two for each machine, and only the two of the till's own
    // machine are stored.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_machine_detail"), 2);

    // the same digest again: nothing is written
    dao().Delete(*other);
    service.Synchronize(Download("D1").get());
    // TILL-B was deleted just before the call and does not come back, which proves that the
    // package was skipped.
    EXPECT_EQ(service.FindMachineByBranch("1001", 7)->Count(), 1);

    // without a token of its own the till keeps the downloaded one
    SetState(OwnMachineOnly());
    // A new digest is needed, since a package with D1 would be skipped and TILL-B's absence and
    // the old token would remain.
    service.Synchronize(Download("D2").get());
    EXPECT_EQ(service.FindMachineByTerminalId("1001", 7, "TILL-A")->PosMachineToken,
              "downloaded-TILL-A");
}

TEST_F(PosMachineTest, FailedSynchronizeLeavesThePreviousDownload)
{
    SetState(OwnMachineOnly());
    localdb::TLocalPosMachineService service(pool.get());
    service.Synchronize(Download("D1").get());

    auto broken = Download("D2");
    // The clash comes after two good machines in the list, so the checks below also show that
    // their inserts don't outlive the failure.
    broken->GetPosMachineList()->Add(Machine(2, "TILL-C")); // a second machine 2
    EXPECT_ANY_THROW(service.Synchronize(broken.get()));
    EXPECT_EQ(service.FindMachineByBranch("1001", 7)->Count(), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_machine_detail"), 2);
    EXPECT_EQ(localdb::retail::ReadDigest(Session(), "1001", 7, "POS_MACHINE_DIGEST").Text, "D1");
}

TEST_F(PosMachineTest, MachineSequenceIsTheTenantsBookKey)
{
    localdb::TLocalPosMachineService service(pool.get());
    // A tenant with no stored sequence reads as 0.
    EXPECT_EQ(service.GetPosMachineSequence("1001"), 0);
    service.SaveOrUpdateMachineSequence("1001", "3");
    EXPECT_EQ(service.GetPosMachineSequence("1001"), 3);
    // The value is passed as text and read as a number. The second save changes the existing row,
    // so the count below stays at 1.
    service.SaveOrUpdateMachineSequence("1001", "4");
    EXPECT_EQ(service.GetPosMachineSequence("1001"), 4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM key_generator_book WHERE key_item = "
                     "'POS_MACHINE_SEQUENCE'"),
              1);
}

TEST_F(PosMachineTest, RefusesWhatOnlyTheServerDoes)
{
    localdb::TLocalPosMachineService service(pool.get());
    try {
        service.RemoveAll();
        // Makes the test fail if the call returns normally, because the message in the handler
        // would then never be checked.
        FAIL() << "RemoveAll was served locally";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "TLocalPosMachineService接口尚未实现！");
    }
}

} // namespace
} // namespace retailtest
