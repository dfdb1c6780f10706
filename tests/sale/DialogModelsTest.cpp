// The sale-side dialog models on the real embedded database and the tenant server on loopback:
// the POS machine registration (the name proposal, the refusals, the till's sequence, a
// registration whose reply was lost) and the serial-number choice.
#include "LocalDbFixture.h"
#include "LoopbackCaller.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/items/LocalStoreItemSerialService.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "localdb/stock/StoreItemSerialFBDao.h"
#include "localdb/orders/LocalPOSClientService.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "sale/dialogs/BearerCouponModel.h"
#include "sale/dialogs/ClientOrderModel.h"
#include "sale/dialogs/PosClientChoiceModel.h"
#include "sale/dialogs/PosMachineRegistrationModel.h"
#include "services/posorder.h"
#include "sale/dialogs/SerialChoiceModel.h"
#include "sale/views/SaleChoiceViews.h"
#include "sale/views/SerialChoiceView.h"
#include "UiTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include "services/retail/BizJsonRpcService.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <stdexcept>

namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using testsupport::PromptKind;

std::unique_ptr<model::TPosMachineArray> Machines(std::initializer_list<int> sequences)
{
    auto list = std::make_unique<model::TPosMachineArray>();
    for (int sequence : sequences)
        list->Add()->PosMachineSequence = sequence;
    return list;
}

// The number in the name is one above the highest sequence. When no machine has a sequence yet it
// is one above the machine count, and an empty or null list gives 01.
TEST(PosMachineNameTest, TheNameFollowsTheBranchsHighestSequenceOrItsMachineCount)
{
    struct Case
    {
        std::unique_ptr<model::TPosMachineArray> machines;
        const char *name;
    };
    // {2, 3, 7} gives 7 + 1 = 08 although there are three machines. Eleven zeros have no sequence
    // to go by, so 11 + 1 = 12 is taken. The number is padded to two digits.
    Case cases[] = {
        {Machines({2, 3, 7}), "B07POS08"},
        {Machines({1, 2, 5}), "B07POS06"},
        {Machines({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "B07POS12"},
        {Machines({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "B07POS13"},
        {Machines({}), "B07POS01"},
        {nullptr, "B07POS01"},
        {Machines({9}), "B07POS10"},
    };
    // By reference: Case owns its list through a unique_ptr and cannot be copied.
    for (const Case &c : cases)
        EXPECT_EQ(sale::ProposePosMachineName("B07", c.machines.get()), c.name);
}

// Runs the dialog models against a real local database and a tenant server on loopback, with the
// prompt scripted. offered and tillSequence hold the till's own data, which the callbacks made by
// Env read and write. center is declared before server, which is built on it.
class DialogModelsTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because Exec needs its database session, and center must be
        // started before the caller, which is built with its port.
        LocalDbTest::SetUp();
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        biz = services::CoBizJsonRpcService::Create(*callers);
        server.Tenant("4020");
        for (int num : {1, 2})
            Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, storehouse_name, "
                 "storehouse_actived, storehouse_del_tag) VALUES (" + std::to_string(num) + ", '4020', 'S"
                 + std::to_string(num) + "', '仓" + std::to_string(num) + "', -1, 0)");
    }
    void Exec(const std::string &sql)
    {
        Session() << sql;
        localdb::FinishAutoStatement(Session(), true);
    }
    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }
    //! The params of the last call of the method, compact.
    std::string LastParams(const std::string &method) const
    {
        const auto calls = server.JournalOf(method);
        // back() on an empty list is undefined, so a method without a call gives a text that no
        // expected params match.
        return calls.empty() ? std::string("<no call>") : calls.back().ParamsText;
    }

    // The callbacks capture the fixture and look at its members when called, so a test can change
    // them after Env and read the outcome afterwards. StoreSequence alone goes to the database;
    // the till's sequence lives in tillSequence.
    sale::TPosMachineRegistrationEnv Env()
    {
        sale::TPosMachineRegistrationEnv env;
        env.BookCode = "4020";
        env.BranchNum = 5;
        env.BranchCode = "B05";
        // The blanks around the id show where it is trimmed: the model's TerminalId still has
        // them, the registered machine does not.
        env.MachineId = " 00:1a:2b:3c:4d:5e ";
        env.Prompt = &prompt;
        env.Biz = biz.get();
        env.Storehouses = [this] {
            auto list = std::make_unique<model::TStorehouseArray>();
            for (const auto &[num, active] : offered) {
                model::TStorehouse *h = list->Add();
                h->StorehouseNum = num;
                h->StorehouseName = "仓" + std::to_string(num);
                h->StorehouseActived = active;
            }
            return list;
        };
        env.TillSequence = [this] { return tillSequence; };
        env.SetTillSequence = [this](int sequence) { tillSequence = sequence; };
        env.StoreSequence = [this](const std::string &book, const std::string &sequence) {
            localdb::TLocalPosMachineService(pool.get()).SaveOrUpdateMachineSequence(book, sequence);
        };
        return env;
    }
    // Read back from the database, so it can differ from tillSequence when only one of the two was
    // raised.
    int StoredSequence() { return localdb::TLocalPosMachineService(pool.get()).GetPosMachineSequence("4020"); }
    // posMachineNum is 40 above the sequence, so sequence 7 has number 47, and a mix-up of the two
    // fields would show in the proposed name.
    void ServerMachine(const std::string &terminal, int sequence, int branch = 5)
    {
        Tenant().AddMachine({{"posMachineTerminalId", terminal},
                             {"posMachineNum", 40 + sequence},
                             {"posMachineSequence", sequence},
                             {"branchNum", branch},
                             {"systemBookCode", "4020"}});
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    testsupport::ScriptedPrompt prompt;
    std::vector<std::pair<int, bool>> offered = {{1, true}, {2, true}};
    int tillSequence = 0;
};

// Branch 5 has the sequences 2, 7 and 3, so the highest is not the last one; 7 + 1 gives POS08.
// Machine DD would lead to POS31 if the other branch were counted.
TEST_F(DialogModelsTest, ShowProposesTheNameTheTerminalAndTheFirstActiveStorehouse)
{
    ServerMachine("AA", 2);
    ServerMachine("BB", 7);
    ServerMachine("CC", 3);
    ServerMachine("DD", 30, 6); // another branch
    offered = {{3, false}, {1, true}, {2, true}};
    sale::TPosMachineRegistrationModel model(Env(), nullptr);
    model.Show();
    EXPECT_EQ(model.Name, "B05POS08");
    EXPECT_EQ(LastParams("BizJsonRPC.findPosMachines"), R"(["4020",5])");
    EXPECT_EQ(model.TerminalId, " 00:1a:2b:3c:4d:5e ");
    // Selected is an index into the offered names and not a storehouse number: with storehouse 3
    // inactive and left out, 0 means 仓1.
    EXPECT_EQ(model.StorehouseNames(), (std::vector<std::string>{"仓1", "仓2"}));
    EXPECT_EQ(model.Selected, 0);
}

// Ok checks the name first, then the storehouse, and puts Focus on the field that failed. Both
// checks come before the server is asked, so a refused dialog uses up no sequence.
TEST_F(DialogModelsTest, OkRefusesABlankNameAndAMissingStorehouse)
{
    offered = {{1, false}};
    sale::TPosMachineRegistrationModel model(Env(), nullptr);
    model.Show();
    EXPECT_EQ(model.Name, "B05POS01");
    EXPECT_TRUE(model.StorehouseNames().empty());
    EXPECT_EQ(model.Selected, -1);

    model.Name = "  ";
    prompt.Expect(PromptKind::Tip, "请输入[POS机名称]！");
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(model.Focus, sale::TPosMachineRegistrationModel::TFocus::Name);
    model.Name = "前台";
    prompt.Expect(PromptKind::Tip, "请选择[默认扣减仓库]！");
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(model.Focus, sale::TPosMachineRegistrationModel::TFocus::Storehouse);
    EXPECT_TRUE(server.JournalOf("BizJsonRPC.issuePosMachineSequence").empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

// An issued 3 leaves a till at 5, an issued 7 lifts it to 7. A machine given to the constructor is
// filled in place: Machine returns that same object, TakeCreated has nothing to hand out, and the
// memo, which the dialog does not deal with, is kept.
TEST_F(DialogModelsTest, TheIssuedSequenceOnlyEverRaisesTheTills)
{
    struct Case
    {
        int issued;
        int till;
        int after;
    };
    for (const Case c : {Case{3, 5, 5}, Case{7, 5, 7}}) {
        SCOPED_TRACE(c.issued);
        Tenant().SetDataSet("issuedSequence", c.issued);
        tillSequence = c.till;
        model::TPosMachine given;
        given.PosMachineMemo = "kept";
        sale::TPosMachineRegistrationModel model(Env(), &given);
        model.Show();
        model.Selected = 1;
        ASSERT_TRUE(model.Ok());
        EXPECT_EQ(tillSequence, c.after);
        EXPECT_EQ(model.Machine(), &given);
        EXPECT_EQ(model.TakeCreated(), nullptr);
        EXPECT_EQ(given.StorehouseNum, 2);
        EXPECT_EQ(given.PosMachineTerminalId, "00:1a:2b:3c:4d:5e");
        EXPECT_EQ(given.PosMachineType, "收银终端");
        EXPECT_TRUE(given.PosMachineRpcFlag);
        EXPECT_EQ(given.PosMachineMemo, "kept");
    }
    // The first pass registered sequence 3 at the server, which is why the second one proposes 3 +
    // 1, POS04, below.
    EXPECT_EQ(StoredSequence(), 7);
    const auto sent = server.JournalOf("BizJsonRPC.issuePosMachineSequence");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().Params[1]["posMachineName"], "B05POS04"); // the first registration counts
}

// After a lost reply, Ok looks for its own terminal among the branch's machines and takes the
// sequence found there. Sending again could register the till twice. Hence one issue call but two
// look-ups: one by Show for the name, one to confirm.
TEST_F(DialogModelsTest, ALostReplyIsConfirmedByTheBranchsMachinesNotSentAgain)
{
    // the server registers the machine, the reply never comes back
    Tenant().SetDataSet("issuedSequence", 4);
    server.PlanFault("BizJsonRPC.issuePosMachineSequence", {TenantFault::Kind::DropBeforeReply});
    sale::TPosMachineRegistrationModel model(Env(), nullptr);
    model.Show();
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(tillSequence, 4);
    EXPECT_EQ(StoredSequence(), 4);
    // No machine was passed in, so the model made one and TakeCreated hands it over to the caller.
    auto created = model.TakeCreated();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->PosMachineSequence, 4);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.issuePosMachineSequence").size(), 1u);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findPosMachines").size(), 2u);
}

// Two outcomes are told apart. A look-up that answers without this terminal means the registration
// failed, so the cashier may retry; a look-up that fails too leaves it open, so the message asks
// to check later. Neither touches the till's sequence.
TEST_F(DialogModelsTest, AnUnconfirmedRegistrationKeepsTheDialogOpen)
{
    // no answer and no machine of this terminal on the server
    sale::TPosMachineRegistrationModel model(Env(), nullptr);
    model.Show();
    prompt.Expect(PromptKind::Tip, "POS机注册失败，请重试！");
    EXPECT_FALSE(model.Ok());

    // the look-up failing too
    server.PlanFault("BizJsonRPC.findPosMachines", {TenantFault::Kind::Http500});
    // The fault is planned after Show has made its own findPosMachines call, so it meets the
    // confirming one.
    prompt.Expect(PromptKind::Tip, "网络超时，请稍后查看是否生成");
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(tillSequence, 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

// F2 confirms and F12 cancels. The first dialog has no active storehouse to offer, so F2 is
// refused; the second sends what is in the boxes and not the proposed name.
TEST_F(DialogModelsTest, TheRegistrationDialogSendsTheBoxesAndFocusesWhatIsMissing)
{
    uitest::EnsureApp();
    Tenant().SetDataSet("issuedSequence", 6);
    offered = {{1, false}};
    {
        // The model is declared before its dialog in both parts, as the dialog works on it and
        // must be destroyed first.
        sale::TPosMachineRegistrationModel model(Env(), nullptr);
        model.Show();
        sale::TPosMachineRegistrationDialog dialog(model);
        dialog.show();
        EXPECT_EQ(dialog.NameBox()->text().toStdString(), "B05POS01");
        EXPECT_EQ(dialog.StorehouseBox()->count(), 0);
        prompt.Expect(PromptKind::Tip, "请选择[默认扣减仓库]！");
        QTest::keyClick(&dialog, Qt::Key_F2);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        QTest::keyClick(&dialog, Qt::Key_F12);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    offered = {{1, true}, {2, true}};
    sale::TPosMachineRegistrationModel model(Env(), nullptr);
    model.Show();
    sale::TPosMachineRegistrationDialog dialog(model);
    dialog.show();
    dialog.NameBox()->setText("前台一");
    dialog.StorehouseBox()->setCurrentIndex(1);
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto sent = server.JournalOf("BizJsonRPC.issuePosMachineSequence");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back().Params[1]["posMachineName"], "前台一");
    EXPECT_EQ(sent.back().Params[1]["storehouseNum"], 2);
    EXPECT_EQ(tillSequence, 6);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The issued sequence cannot be stored (the database refuses the write): F2 leaves the dialog
// open with the registration's message, and nothing of the failure leaves the key's handler.
TEST_F(DialogModelsTest, ASequenceTheDatabaseCannotStoreKeepsTheDialogOpen)
{
    uitest::EnsureApp();
    Tenant().SetDataSet("issuedSequence", 6);
    // The table that StoreSequence writes to is gone, so the server issues 6 and the failure comes
    // only when the till stores it.
    Exec("DROP TABLE key_generator_book");
    sale::TPosMachineRegistrationModel model(Env(), nullptr);
    model.Show();
    sale::TPosMachineRegistrationDialog dialog(model);
    dialog.show();
    prompt.Expect(PromptKind::Tip, "POS机注册失败，请重试！");
    // Qt does not support an exception leaving an event handler, so the failure has to be caught
    // and turned into the message below that level.
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Sale date and order number are set apart from each other, so that the tests can build a serial
// sold without an order and one held by an order but not sold.
std::unique_ptr<model::TStoreItemSerial>
Serial(int num, int storehouse, const std::string &number, bool sold, const std::string &orderNo)
{
    auto s = std::make_unique<model::TStoreItemSerial>();
    s->ItemNum = 500;
    s->StoreItemSerialNum = num;
    s->StorehouseNum = storehouse;
    s->SystemBookCode = "4020";
    s->BranchNum = 5;
    s->StoreItemSerialNumber = number;
    s->StoreItemReceived = core::EncodeDateTime(2024, 5, 1, 0, 0, 0, 0);
    if (sold)
        s->StoreItemSaled = core::EncodeDateTime(2024, 6, 2, 0, 0, 0, 0);
    s->StoreItemOrderNo = orderNo;
    return s;
}

// A serial is left out when it lies in another storehouse or has both a sale date and an order
// number. With an order number alone it is still offered, but grey; with a sale date alone it is
// offered and shows that date.
TEST_F(DialogModelsTest, TheSerialChoiceOffersTheStorehousesSerialsStillForSale)
{
    auto dao = localdb::CoStoreItemSerialFBDao::Create(Session(), "Firebird");
    dao->Insert(*Serial(1, 1, "IN-STOCK", false, ""));
    dao->Insert(*Serial(2, 1, "SOLD-NO-ORDER", true, ""));
    dao->Insert(*Serial(3, 1, "SOLD", true, "000500001"));
    dao->Insert(*Serial(4, 2, "OTHER-HOUSE", false, ""));
    dao->Insert(*Serial(5, 1, "HELD", false, "000500002"));

    model::TPosItem item;
    item.ItemNum = 500;
    item.ItemName = "手机";
    sale::TSerialChoiceModel model(prompt, item, 1, "4020", 5,
                                   std::make_shared<localdb::TLocalStoreItemSerialService>(pool.get()));
    EXPECT_EQ(model.Caption(), "选择销售商品序列号(手机)");
    model.Show();
    std::vector<std::string> numbers;
    for (const sale::TSerialRow &row : model.Rows())
        numbers.push_back(row.Number);
    EXPECT_EQ(numbers, (std::vector<std::string>{"IN-STOCK", "SOLD-NO-ORDER", "HELD"}));
    EXPECT_EQ(model.Rows()[0].Sold, "库存中");
    EXPECT_EQ(model.Rows()[1].Sold, "2024-06-02");
    EXPECT_EQ(model.Rows()[0].Received, "2024-05-01");
    EXPECT_FALSE(model.Rows()[0].Grey);
    EXPECT_TRUE(model.Rows()[2].Grey);

    model.Selected = 1;
    // Ok gives the serial number of the selected row, and nullopt with a message at -1.
    EXPECT_EQ(model.Ok(), "SOLD-NO-ORDER");
    model.Selected = -1;
    prompt.ExpectMessage("您没有选择序列号，请选择相应的产品序列号！");
    EXPECT_EQ(model.Ok(), std::nullopt);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Here F2 cancels, while in the registration dialog above it confirms; F10 is the key that
// confirms a serial.
TEST_F(DialogModelsTest, TheSerialDialogConfirmsOnF10AndCancelsOnF2)
{
    uitest::EnsureApp();
    auto dao = localdb::CoStoreItemSerialFBDao::Create(Session(), "Firebird");
    dao->Insert(*Serial(1, 1, "A-1", false, ""));
    dao->Insert(*Serial(2, 1, "A-2", false, ""));
    model::TPosItem item;
    item.ItemNum = 500;
    item.ItemName = "手机";
    sale::TSerialChoiceModel model(prompt, item, 1, "4020", 5,
                                   std::make_shared<localdb::TLocalStoreItemSerialService>(pool.get()));
    model.Show();

    sale::TSerialChoiceDialog confirmed(model);
    EXPECT_EQ(confirmed.windowTitle().toStdString(), "选择销售商品序列号(手机)");
    confirmed.show();
    confirmed.Grid()->setCurrentCell(1, 1);
    QTest::keyClick(&confirmed, Qt::Key_F10);
    EXPECT_EQ(confirmed.result(), QDialog::Accepted);
    EXPECT_EQ(confirmed.Chosen(), "A-2");

    // Opened on the same model after a confirmed choice, and still hands out nothing: Chosen
    // belongs to the dialog, and cancelling leaves it empty.
    sale::TSerialChoiceDialog cancelled(model);
    cancelled.show();
    QTest::keyClick(&cancelled, Qt::Key_F2);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_TRUE(cancelled.Chosen().empty());
}

// ---- the client account choice -------------------------------------------------------------

class ClientChoiceTest : public DialogModelsTest
{
protected:
    // Searches go to the tenant server through Biz, while the chosen client is stored through
    // Clients in the local database.
    sale::TPosClientChoiceEnv ChoiceEnv()
    {
        sale::TPosClientChoiceEnv env;
        env.BookCode = "4020";
        env.BranchNum = 5;
        env.Prompt = &prompt;
        env.Biz = biz.get();
        env.Clients = std::make_shared<localdb::TLocalPOSClientService>(pool.get());
        return env;
    }
    void ServerClients()
    {
        // All three codes begin with K0, so that search shows the effect of the active flag: C-2
        // is inactive and is dropped. C-1's birth, 1714527000000 ms, is 1 May 2024, 01:30 UTC; C-3
        // has none.
        Tenant().SetDataSet(
            "posClients",
            json::array({{{"systemBookCode", "4020"}, {"clientFid", "C-1"}, {"clientCode", "K01"}, {"clientName", "批发客户"},
                          {"clientPinyin", "PFKH"}, {"clientActived", true}, {"clientBirth", {{"time", 1714527000000LL}}},
                          {"clientPhone", "13800000001"}, {"clientAddr01", "长街1号"}, {"clientCompany", "公司"}},
                         {{"systemBookCode", "4020"}, {"clientFid", "C-2"}, {"clientCode", "K02"}, {"clientName", "停用客户"},
                          {"clientPinyin", "TYKH"}, {"clientActived", false}},
                         {{"systemBookCode", "4020"}, {"clientFid", "C-3"}, {"clientCode", "K03"}, {"clientName", "无生日"},
                          {"clientPinyin", "WSR"}, {"clientActived", true}}}));
    }
    long long StoredClients()
    {
        long long n = 0;
        Session() << "SELECT COUNT(*) FROM pos_client", soci::into(n);
        localdb::FinishAutoStatement(Session(), true);
        return n;
    }
};

// Searching stores nothing; Choose writes to pos_client, and only the chosen client, so the count
// is 1 after two were listed. TakeChosen then hands the client over.
TEST_F(ClientChoiceTest, ASearchOffersTheActiveClientsAndAChoiceIsKeptLocally)
{
    ServerClients();
    sale::TPosClientChoiceModel model(ChoiceEnv());
    EXPECT_EQ(model.GridRowCount(), 1);
    model.SearchText = "  K0 ";
    model.Search();
    EXPECT_EQ(LastParams("BizJsonRPC.findPosClientsByVar"), R"(["4020",5,"K0"])");
    ASSERT_EQ(model.Rows().size(), 2u);
    EXPECT_EQ(model.Rows()[0].Name, "批发客户");
    EXPECT_EQ(model.Rows()[0].Birth, "05-01");
    EXPECT_EQ(model.Rows()[0].Address, "长街1号");
    EXPECT_EQ(model.Rows()[1].Name, "无生日");
    EXPECT_EQ(model.Rows()[1].Birth, "");

    // the whole code lists its own client, not those it begins
    model.SearchText = "K01";
    model.Search();
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_EQ(model.Rows()[0].Code, "K01");
    model.SearchText = "K0";
    model.Search();
    ASSERT_EQ(model.Rows().size(), 2u);

    EXPECT_FALSE(model.Choose(5)); // a row without a client
    EXPECT_TRUE(model.Choose(1));
    auto chosen = model.TakeChosen();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->ClientFid, "C-3");
    EXPECT_EQ(localdb::TLocalPOSClientService(pool.get()).Read("C-3")->ClientName, "无生日");
    EXPECT_EQ(StoredClients(), 1);
    EXPECT_TRUE(prompt.Shown().empty());
}

// A failed call changes nothing that was there: the rows of the last good search stay, and a
// client that could not be stored is not chosen either.
TEST_F(ClientChoiceTest, TheBoxTapAsksForTheTextAndFailuresKeepTheDialogOpen)
{
    ServerClients();
    sale::TPosClientChoiceModel model(ChoiceEnv());
    prompt.Expect(PromptKind::InputText, "请输入客户代码、名称、速记码、电话号码：").Answer("批发");
    model.TapSearchBox();
    EXPECT_EQ(model.SearchText, "批发");
    ASSERT_EQ(model.Rows().size(), 1u) << "the clients the text matches";

    // a failing search keeps the grid as it was
    server.PlanFault("BizJsonRPC.findPosClientsByVar", {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    model.Search();
    EXPECT_EQ(model.Rows().size(), 1u);
    // rfind with position 0 finds the prefix only at the start; what follows the bracket is the
    // error's own text.
    EXPECT_EQ(prompt.Shown().back().text.rfind("远程读取客户失败[", 0), 0u) << prompt.Shown().back().text;

    // a failing store keeps it open and chooses nothing
    Exec("CREATE EXCEPTION E_CHOICE_TEST 'client refused'");
    // The trigger names the exception, so the exception has to be created first. From here each
    // insert into pos_client fails.
    Exec("CREATE TRIGGER T_CHOICE_TEST FOR pos_client BEFORE INSERT AS BEGIN EXCEPTION E_CHOICE_TEST; END");
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(model.Choose(0));
    EXPECT_EQ(prompt.Shown().back().text.rfind("选择客户失败[", 0), 0u) << prompt.Shown().back().text;
    EXPECT_EQ(model.TakeChosen(), nullptr);
    EXPECT_EQ(StoredClients(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

// A cancelled dialog leaves no chosen client and no local row; a confirmed one stores just the
// current grid row.
TEST_F(ClientChoiceTest, TheDialogSearchesOnEnterAndCancelKeepsNoClient)
{
    uitest::EnsureApp();
    ServerClients();
    {
        sale::TPosClientChoiceModel model(ChoiceEnv());
        sale::TPosClientChoiceDialog dialog(model);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "选择客户");
        dialog.show();
        EXPECT_EQ(dialog.Grid()->rowCount(), 1);
        dialog.SearchBox()->setText("K0");
        QTest::keyClick(dialog.SearchBox(), Qt::Key_Return);
        ASSERT_EQ(dialog.Grid()->rowCount(), 2);
        EXPECT_EQ(dialog.Grid()->item(0, 1)->text().toStdString(), "批发客户");
        // Lets pending layout events run, since the viewport's width is read next.
        QApplication::processEvents();
        int columns = 0;
        for (int c = 0; c < dialog.Grid()->columnCount(); ++c)
            columns += dialog.Grid()->columnWidth(c);
        EXPECT_LE(columns, dialog.Grid()->viewport()->width()) << "the address is in sight, not behind a scroll bar";
        QTest::keyClick(&dialog, Qt::Key_F12);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(model.TakeChosen(), nullptr);
        EXPECT_EQ(StoredClients(), 0);
    }
    sale::TPosClientChoiceModel model(ChoiceEnv());
    sale::TPosClientChoiceDialog dialog(model);
    dialog.show();
    // With nothing typed the search lists the active clients, so row 1 is C-3.
    dialog.Search();
    dialog.Grid()->setCurrentCell(1, 0);
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    auto chosen = model.TakeChosen();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->ClientFid, "C-3");
    EXPECT_EQ(StoredClients(), 1);
}

// ---- the bearer coupons ----------------------------------------------------------------------

params::TicketParamList CouponTypes()
{
    auto list = std::make_shared<model::TTicketParamArray>();
    auto add = [&](const std::string &name, const std::string &category, bool active = true) {
        model::TTicketParam *p = list->Add();
        p->TicketName = name;
        p->TicketValue = 10;
        p->TicketCategory = category;
        p->Actived = active;
        return p;
    };
    add("好券", "商品券");
    add("折扣券", "消费折扣券");
    add("储值券", "会员卡储值券");
    add("停用券", "商品券", false);
    add("手工不收", "商品券")->NoEntryByHand = true;
    add("线上券", "商品券")->OnlineTicket = true;
    add("惠赠", "商品券");
    params::TicketParamList shared;
    // The aliasing constructor makes each pointer share ownership of the whole array while
    // pointing at one element, so the array lives as long as any entry does and no element is
    // deleted by itself.
    for (int i = 0; i < list->Count(); ++i)
        shared.push_back(std::shared_ptr<const model::TTicketParam>(list, list->GetItems(i)));
    return shared;
}

// Of the seven types three remain: inactive ones, those with NoEntryByHand or OnlineTicket, and
// the category 会员卡储值券 are left out.
TEST(BearerCouponTest, OnlyHandEnteredActiveTypesAreOfferedAndFilteredByInitials)
{
    testsupport::ScriptedPrompt prompt;
    sale::TBearerCouponModel model(prompt, 0, CouponTypes());
    model.Show();
    std::vector<std::string> names;
    for (const auto &row : model.Rows())
        names.push_back(row.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"好券", "折扣券", "惠赠"}));
    EXPECT_EQ(model.Rows()[0].Value, "10.00");

    model.SetCount(2, 3);
    model.SetSearchText("hz"); // 惠赠 is HZ; the counts start again at 0
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_EQ(model.Rows()[0].Name, "惠赠");
    EXPECT_EQ(model.Rows()[0].Count, 0);

    prompt.Expect(PromptKind::InputCode, "请输入关键字过滤：").Answer("");
    model.Query();
    EXPECT_EQ(model.Rows().size(), 3u);
    // A count is a whole number: 2.7 becomes 2, cut and not rounded.
    prompt.Expect(PromptKind::InputNumber).Answer(2.7);
    model.TapCount(0);
    EXPECT_EQ(model.Rows()[0].Count, 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The limit of 30 counts what the order already holds and is inclusive: 27 + 3 passes, 27.9 + 4
// does not. A 消费折扣券 type may be taken once, and a dialog with no count entered is refused as well.
TEST(BearerCouponTest, OkKeepsTheLimitsAndHandsOutCopies)
{
    testsupport::ScriptedPrompt prompt;
    const params::TicketParamList types = CouponTypes();
    struct Case
    {
        double inOrder;
        int good;
        int discount;
        const char *refusal;
    };
    const Case cases[] = {
        {27.9, 4, 0, "系统最多支持30张不记名券，请重新操作选择！"},
        {27, 3, 0, nullptr},
        {0, 0, 2, "消费券类型[折扣券]为折扣券，数量只能为1！"},
        {0, 0, 1, nullptr},
        {0, 0, 0, "请输入消费券数量！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inOrder + c.good * 100 + c.discount * 1000);
        sale::TBearerCouponModel model(prompt, c.inOrder, types);
        model.Show();
        model.SetCount(0, c.good);
        model.SetCount(1, c.discount);
        if (c.refusal)
            prompt.ExpectMessage(c.refusal);
        auto chosen = model.Ok();
        EXPECT_EQ(chosen.has_value(), c.refusal == nullptr);
        if (chosen) {
            ASSERT_EQ((*chosen)->Count(), 1);
            EXPECT_EQ((*chosen)->GetItems(0)->TicketAmount, c.good + c.discount);
        }
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // The amounts went into copies; the shared types, used by each case in turn, still have none.
    for (const auto &type : types)
        EXPECT_EQ(type->TicketAmount, 0) << type->TicketName;
}

// ---- the client orders and the price history -------------------------------------------------

//! The order service's void and price history, as the server would answer them.
class VoidingOrders final : public services::TLocalPosOrderServiceBase
{
public:
    std::unique_ptr<model::TPosOrder> CancelOrder(const model::TPosOrder *order) override
    {
        // Records the order number and agrees to each void, so that a test can see whether the
        // model asked.
        Voided.push_back(order->OrderNo);
        return model::CloneOf(*order);
    }
    std::unique_ptr<model::TClientItemHistoryArray>
    FindClientItemHistory(const std::string &, std::int32_t, const std::string &, std::int32_t) override
    {
        if (!HistoryError.empty())
            throw std::runtime_error(HistoryError);
        auto history = std::make_unique<model::TClientItemHistoryArray>();
        for (double price : {12.5, 11.0})
            history->Add()->OrderDetailPrice = price;
        history->GetItems(0)->OrderTime = core::EncodeDateTime(2024, 3, 4, 15, 16, 17, 0);
        return history;
    }
    std::vector<std::string> Voided;
    std::string HistoryError;
};

// service stays in the test's hands after it is put into env, so HistoryError can be set later for
// the last call. Without ItemNameOf the caption is the general one; with it the item's name
// appears.
TEST(ClientItemHistoryTest, TheRowsAndCaptionOrTheFailureBox)
{
    testsupport::ScriptedPrompt prompt;
    auto service = std::make_shared<VoidingOrders>();
    sale::TClientItemHistoryEnv env;
    env.Prompt = &prompt;
    env.OrderService = service;
    auto view = sale::ReadClientItemHistory(env, "C-1", 500);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->Caption, "客户历史价格");
    ASSERT_EQ(view->Rows.size(), 2u);
    EXPECT_EQ(view->Rows[0].first, "2024-03-04 15:16:17");
    EXPECT_EQ(view->Rows[0].second, "12.50");
    EXPECT_EQ(view->Rows[1].second, "11.00");

    env.ItemNameOf = [](const std::string &, int) -> std::optional<std::string> { return "苹果"; };
    EXPECT_EQ(sale::ReadClientItemHistory(env, "C-1", 500)->Caption, "[苹果]历史购买价格");

    service->HistoryError = "断网";
    prompt.Expect(PromptKind::SystemBox, "历史记录查询异常[断网]！").WithCaption("提示");
    EXPECT_FALSE(sale::ReadClientItemHistory(env, "C-1", 500).has_value());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Three orders from July 2024, of which only KD002 is completed, each with one line of four
// different types: the cases the order dialog shows or treats differently.
std::unique_ptr<model::TPosOrderArray> ClientOrders()
{
    auto orders = std::make_unique<model::TPosOrderArray>();
    for (int i = 1; i <= 3; ++i) {
        model::TPosOrder *o = orders->Add();
        o->OrderNo = "KD00" + std::to_string(i);
        o->OrderDate = core::EncodeDateTime(2024, 7, i, 10, 0, 0, 0);
        o->OrderOperateTime = core::EncodeDateTime(2024, 7, i, 11, 0, 0, 0);
        o->OrderTotalMoney = 1234.5;
        o->OrderOperator = "张三";
        o->SetOrderState(model::CopyState(i == 2 ? model::PosOrderStateCompleted() : model::PosOrderStateMade()));
        auto add = [&](const std::string &item, const std::string &type) {
            model::TPosOrderDetail *d = o->GetPosOrderDetailArray()->Add();
            d->OrderDetailItem = item;
            d->OrderDetailType = type;
            d->OrderDetailAmount = 2;
            d->OrderDetailPrice = 5;
        };
        add("苹果", "普通商品");
        add("券", "消费券");
        add("返", "返现金");
        add("抵", "抵价货物");
    }
    return orders;
}

// Rows are addressed by position, so a void shifts what Select means: after KD001 goes, KD002 is
// row 0 with number 1, and Select(1) is KD003. The void also clears the selection, so the detail
// area cannot keep showing an order that has left the list.
TEST(ClientOrderTest, TheListTheShownOrderTheVoidAndOk)
{
    testsupport::ScriptedPrompt prompt;
    auto orders = ClientOrders();
    auto service = std::make_shared<VoidingOrders>();
    sale::TClientOrderModel model(prompt, *orders, service);
    ASSERT_EQ(model.Rows().size(), 3u);
    EXPECT_EQ(model.Rows()[1].OrderNo, "KD002");
    EXPECT_EQ(model.Rows()[1].OrderDate, "2024-07-02");
    EXPECT_TRUE(model.Header().OrderNo.empty());

    prompt.ExpectMessage("请选择单据");
    EXPECT_FALSE(model.Ok().has_value());

    model.Select(1);
    EXPECT_EQ(model.Header().TotalMoney, "1,234.50");
    EXPECT_EQ(model.Header().OperateTime, "2024-07-02");
    ASSERT_EQ(model.Lines().size(), 4u);
    EXPECT_EQ(model.Lines()[0][1], "苹果");
    // 普通商品 is shown by its name alone, the other types with the type in brackets; 抵价货物 appears
    // there as 抵价购物.
    EXPECT_EQ(model.Lines()[1][1], "券(消费券)");
    EXPECT_EQ(model.Lines()[2][1], "返(返现金)");
    EXPECT_EQ(model.Lines()[3][1], "抵(抵价购物)");

    // a completed order is not voided
    prompt.ExpectMessage("当前订单已完成, 不能取消！");
    // KD002 is refused before any question and without a call to the service.
    model.Void();
    EXPECT_TRUE(service->Voided.empty());

    // declined, then confirmed: the row and the detail area go
    model.Select(0);
    prompt.ExpectConfirm("是否取消当前销售订单么？").Answer(false);
    model.Void();
    EXPECT_EQ(model.Rows().size(), 3u);
    prompt.ExpectConfirm("是否取消当前销售订单么？").Answer(true);
    model.Void();
    EXPECT_EQ(service->Voided, std::vector<std::string>{"KD001"});
    ASSERT_EQ(model.Rows().size(), 2u);
    EXPECT_EQ(model.Rows()[0].OrderNo, "KD002");
    EXPECT_EQ(model.Rows()[0].Number, "1");
    EXPECT_EQ(model.Selected(), -1);
    EXPECT_TRUE(model.Lines().empty());
    EXPECT_TRUE(model.Header().OrderNo.empty());

    model.Select(1);
    auto chosen = model.Ok();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ((*chosen)->OrderNo, "KD003");
    // Ok hands out an order of its own, not a pointer into the caller's list.
    EXPECT_NE(chosen->get(), orders->GetItems(2));
    EXPECT_TRUE(prompt.AllAnswered());
}

// The orders exist in memory only, so the real service has no KD001 to void. Unlike after a void
// that went through, the row stays and so does the selection, 0 and not -1.
TEST_F(DialogModelsTest, ARefusedVoidShowsItsTextAndKeepsTheRow)
{
    auto orders = ClientOrders();
    sale::TClientOrderModel model(prompt, *orders, std::make_shared<localdb::TLocalPosOrderService>(pool.get()));
    model.Select(0);
    prompt.ExpectConfirm("是否取消当前销售订单么？").Answer(true);
    prompt.Expect(PromptKind::Message);
    model.Void();
    EXPECT_EQ(model.Rows().size(), 3u);
    EXPECT_EQ(model.Selected(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

// An empty history is not an error: it gives its own message and no view, where a failing read
// shows the box 历史记录查询异常.
TEST_F(DialogModelsTest, AClientWhoNeverBoughtTheItemGetsTheMessageAndNoDialog)
{
    sale::TClientItemHistoryEnv env;
    env.BookCode = "4020";
    env.BranchNum = 5;
    env.Prompt = &prompt;
    env.OrderService = std::make_shared<localdb::TLocalPosOrderService>(pool.get());
    prompt.ExpectMessage("当前客户在当前店没有该商品的购买记录！");
    EXPECT_FALSE(sale::ReadClientItemHistory(env, "C-1", 500).has_value());
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
