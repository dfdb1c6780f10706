// The other cash income and expense: filling the boxes, the side inputs and the checks of OK,
// the document as the server keeps it with its local copy, the drawer and the print question;
// the online road paid once over the tenant server's payment ledger; saved once over its
// document store, whatever replies are lost; and the amount pad.
#include "OtherInOutFixture.h"
#include "checkout/otherinout/SpecialNumberPadModel.h"
#include "core/prompt/PromptTexts.h"
#include "model/runtime/CloneOf.h"
#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <optional>

namespace checkouttest {
namespace {

using checkout::OtherInOutFocus;
using checkout::OtherInOutResult;
using fakecenter::TenantFault;
using testsupport::PromptKind;
using ::testing::HasSubstr;

// Answering true makes the dialog look the payment up in the ledger; answering false closes it and
// keeps the payment pending for the next dialog.
constexpr const char *kUnknownQuestion = "支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！";

// --- filling ---------------------------------------------------------------------------------

TEST_F(OtherInOutTest, TheBoxesOfferTheUsersEnabledFeeItemsAndTheTendersForOtherInOut)
{
    auto dialog = Open();
    // The disabled item 停用 from the fixture is missing, and a blank line stands first.
    EXPECT_EQ(dialog->FeeItemEntries(), (std::vector<std::string>{"", "房租", "水费"}));
    EXPECT_EQ(dialog->FeeItemIndex(), 1) << "the first item after the blank one";
    // The tender 支付宝 is listed under the common name 线上结算, since the real type is only known once
    // the customer's code is read. No tender is preselected, unlike the fee item: index 0 is the
    // blank line.
    EXPECT_EQ(dialog->PaymentEntries(), (std::vector<std::string>{"", "现金", "银联卡", "线上结算"}));
    EXPECT_EQ(dialog->PaymentIndex(), 0);
    EXPECT_EQ(dialog->Focus(), OtherInOutFocus::RefBill);
    EXPECT_EQ(dialog->SideCaption(0), "...");

    // A user whose list names one item sees only that one.
    auto user = std::make_shared<model::TAppUser>();
    user->AppUserName = "张三";
    // The spaces round the name are there on purpose: the user's list must still match the item.
    user->GetUserProperty()->UserFeeItems = " 房租 ";
    state.User = user;
    EXPECT_EQ(Open()->FeeItemEntries(), (std::vector<std::string>{"", "房租"}));
    // The test keeps the pointer and changes the same user, so the next dialog sees the new list.
    // No item has this name, so only the blank line is left and the index is -1, meaning nothing
    // is chosen.
    user->GetUserProperty()->UserFeeItems = "电费";
    auto none = Open();
    EXPECT_EQ(none->FeeItemEntries(), (std::vector<std::string>{""}));
    EXPECT_EQ(none->FeeItemIndex(), -1);
}

TEST_F(OtherInOutTest, EveryOnlineTenderIsALineOfItsOwnInSequenceOrder)
{
    PutTenders({{"线上结算", false}, {"现金", false}, {"微信刷脸支付", false}, {"代金券", false}});
    // Built by hand because PutTenders numbers tenders by position, while here the sequence must
    // differ from the order of adding.
    auto list = std::make_unique<model::TPosPaymentTypeParamArray>();
    // the sequence puts 代金券 first; 微信刷脸支付 is an online tender outside the built-in names
    std::vector<std::pair<std::string, int>> tenders = {
        {"现金", 3}, {"线上结算", 2}, {"微信刷脸支付", 4}, {"代金券", 1}, {"不可用", 5}};
    for (const auto &[name, sequence] : tenders) {
        model::TPosPaymentTypeParam *p = list->Add();
        p->PaymentTypeName = name;
        p->POSPaymentType = true;
        p->POSOrderPaymentType = true;
        p->AllowOtherExpenses = name != "不可用";
        p->PaymentTypeSequence = sequence;
    }
    PutList(params::cachekey::PosPaymentTypeParams, std::move(list));
    // By sequence: 代金券 (1), 线上结算 (2), 现金 (3), 微信刷脸支付 (4). The last one is an online tender and
    // takes the common name, so the name appears twice; equal names are not merged. 不可用 is left
    // out because it is not allowed for other expenses.
    EXPECT_EQ(Open()->PaymentEntries(), (std::vector<std::string>{"", "代金券", "线上结算", "现金", "线上结算"}));
}

TEST_F(OtherInOutTest, TheShortcutsNameTheSideButtons)
{
    // The switch is read from the environment given to the constructor, so it is set on a copy
    // before the dialog is made. Button 0 is F3 and the keys count up from there, which makes
    // button 4 F7.
    checkout::TOtherInOutEnv env = Env();
    env.ShortcutsEnabled = true;
    checkout::OtherInOutModel dialog(env);
    EXPECT_EQ(dialog.SideCaption(0), "F3");
    EXPECT_EQ(dialog.SideCaption(4), "F7");
}

// --- side inputs and checks ------------------------------------------------------------------

TEST_F(OtherInOutTest, TheSideInputsKeepTheirLimits)
{
    auto dialog = Open();
    prompt.Expect(PromptKind::InputText, "请输入原始单号：").Answer("R-1");
    dialog->OrderNo();
    EXPECT_EQ(dialog->RefBill(), "R-1");
    // 13 Chinese characters are 26 bytes: refused, the old text kept
    prompt.Expect(PromptKind::InputText, "请输入原始单号：").Answer("一二三四五六七八九十一二三");
    prompt.ExpectMessage("原始单号长度不能超过25个字符");
    dialog->OrderNo();
    // A refused text leaves the old one in place and does not cut the new one to fit. The limit of
    // 25 counts bytes, not characters.
    EXPECT_EQ(dialog->RefBill(), "R-1");

    prompt.Expect(PromptKind::InputText, "经手人：").Answer("李四");
    dialog->OrderMan();
    EXPECT_EQ(dialog->Operator(), "李四");

    padAnswer = 12.5;
    dialog->OrderMoney();
    EXPECT_DOUBLE_EQ(dialog->Money(), 12.5);
    // From here the pad counts as cancelled, and the amount of 12.50 taken before must survive it.
    padAnswer.reset();
    dialog->OrderMoney();
    EXPECT_DOUBLE_EQ(dialog->Money(), 12.5) << "a cancelled pad leaves the amount";

    // The index counts the blank line as 0, so 2 is the second fee item, 水费. In the tender box
    // below, 1 is 现金.
    prompt.Expect(PromptKind::SelectCombo).AnswerIndex(2);
    dialog->OrderItem();
    EXPECT_EQ(dialog->FeeItemIndex(), 2);
    prompt.Expect(PromptKind::SelectCombo).AnswerIndex(1);
    dialog->OrderPayment();
    EXPECT_EQ(dialog->PaymentIndex(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OtherInOutTest, OkRefusesWhatIsMissingOrTooBigAndPointsAtTheField)
{
    struct Case
    {
        const char *fee;
        const char *tender;
        double money;
        std::string handler;
        const char *refusal; //!< null: accepted
        OtherInOutFocus focus;
        bool autoClose = false;
    };
    // Exactly at the limit of the handler's name. The last row accepts these 25 characters, and
    // the row with one more is refused.
    const std::string handler25(25, 'h');
    // The amounts sit at the edges: 0.0000005 counts as nothing entered, 1000000 is still
    // accepted, and 1000000.01 either way is refused. The online row gets its own message for -1
    // and leaves the focus on RefBill, where a new dialog starts.
    const Case cases[] = {
        {"", "现金", 10, "", "请选择[收支项目]！", OtherInOutFocus::FeeItem},
        {"房租", "", 10, "", "请选择[支付方式]！", OtherInOutFocus::PaymentType},
        {"房租", "现金", 0.0000005, "", "请填写[金额]！", OtherInOutFocus::Money},
        {"房租", "现金", -1000000.01, "", "[金额]输入不合法！", OtherInOutFocus::Money},
        {"房租", "现金", 1000000.01, "", "[金额]输入不合法！", OtherInOutFocus::Money},
        {"房租", "现金", 10, handler25 + "h", "[经手人]输入超长！", OtherInOutFocus::Operator, true},
        {"房租", "线上结算", -1, "", "线上支付交易不允许负金额！", OtherInOutFocus::RefBill},
        {"房租", "现金", 1000000, handler25, nullptr, OtherInOutFocus::RefBill},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal ? c.refusal : "accepted");
        // A new dialog for each row, so its focus starts at RefBill and no input is carried over
        // from the row before.
        auto dialog = Open();
        Fill(*dialog, c.fee, c.tender, c.money);
        dialog->SetOperator(c.handler);
        if (c.refusal) {
            prompt.ExpectMessage(c.refusal);
            dialog->Ok();
            EXPECT_EQ(dialog->Result(), OtherInOutResult::Open);
            EXPECT_EQ(dialog->Focus(), c.focus);
            // Guards the next line: back() on an empty list would be undefined.
            ASSERT_FALSE(prompt.Shown().empty());
            EXPECT_EQ(prompt.Shown().back().detail, c.autoClose ? "autoClose" : "");
        } else {
            dialog->Ok();
            EXPECT_EQ(dialog->Result(), OtherInOutResult::Ok);
        }
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // Only the accepted last row reached the server. The online row was refused before the
    // pay-code dialog opened, so no code was asked for.
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(payCodes, 0);
}

// --- the ordinary road -----------------------------------------------------------------------

TEST_F(OtherInOutTest, ACashIncomeIsSavedAtTheServerAndLocallyOpensTheDrawerAndPrints)
{
    report.Enabled = true;
    auto dialog = Open();
    Fill(*dialog, "水费", "现金", 12.5);
    // The spaces round this text and the memo are trimmed before saving, as the checks below show.
    dialog->SetRefBill(" R-9 ");
    dialog->SetMemo(" 三月 ");
    prompt.ExpectConfirm("是否需要打印单据？").Answer(true);
    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    // The close callback came once, with the same result the dialog reports.
    EXPECT_EQ(closed, std::vector<OtherInOutResult>{OtherInOutResult::Ok});

    const model::TOtherInout &saved = *dialog->Saved();
    EXPECT_FALSE(saved.OtherInoutBillNo.empty()) << "the till draws the number on every road";
    EXPECT_EQ(saved.OtherInoutKind, "水费");
    EXPECT_EQ(saved.OtherInoutPaymentType, "现金");
    EXPECT_DOUBLE_EQ(saved.OtherInoutMoney, 12.5);
    EXPECT_EQ(saved.OtherInoutRefBill, "R-9");
    EXPECT_EQ(saved.OtherInoutMemo, "三月");
    EXPECT_EQ(saved.OtherInoutOperator, "张三") << "the user when no handler is given";
    EXPECT_EQ(saved.OtherInoutCreator, "张三");
    EXPECT_EQ(saved.OtherInoutMachine, "MAC-1");
    EXPECT_EQ(saved.OtherInoutShiftTableNum, shiftNum);
    EXPECT_EQ(saved.OtherInoutBizday, "20240301");
    EXPECT_TRUE(saved.OtherInoutFlag);
    // The number comes from the accounts the fixture put in the cache, so the dialog found the
    // account by the chosen tender.
    EXPECT_EQ(saved.AccountBankNum, 11) << "the branch's cash account";
    EXPECT_TRUE(saved.OtherInoutPayNo.empty());
    // The server keeps the document under the number drawn by the till. This is what lets a till
    // whose reply was lost ask for it again.
    ASSERT_TRUE(Documents().Find("otherInout", saved.OtherInoutBillNo));
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(LocalCopies(), 1);
    EXPECT_EQ(inoutDevices.Drawers(), 1);
    EXPECT_EQ(report.Printed, std::vector<std::string>{saved.OtherInoutBillNo});
    // A finished document leaves nothing pending, so the next dialog starts empty.
    EXPECT_TRUE(store->All().empty());
}

TEST_F(OtherInOutTest, TheDrawerFollowsTheTendersThatControlIt)
{
    struct Case
    {
        std::vector<std::pair<std::string, bool>> tenders;
        const char *paidWith;
        int drawers;
    };
    // As long as no tender controls the drawer, cash opens it. Once one does, only that tender
    // opens it: with 银联卡 flagged, a cash payment leaves the drawer shut.
    const Case cases[] = {
        {{{"现金", false}, {"银联卡", false}}, "现金", 1},
        {{{"现金", false}, {"银联卡", false}}, "银联卡", 0},
        {{{"现金", false}, {"银联卡", true}}, "银联卡", 1},
        {{{"现金", false}, {"银联卡", true}}, "现金", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paidWith);
        // The tenders are replaced before the dialog opens, and the recorded calls are cleared so
        // that each row counts only its own drawer.
        PutTenders(c.tenders);
        inoutDevices.Calls.clear();
        auto dialog = Open();
        Fill(*dialog, "房租", c.paidWith, 5);
        dialog->Ok();
        ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
        EXPECT_EQ(inoutDevices.Drawers(), c.drawers);
    }
}

TEST_F(OtherInOutTest, ServerRefusalsKeepTheDialogOpenInTheCashiersWords)
{
    struct Case
    {
        std::string message;
        std::string shown;
    };
    // Both rows come back as an error with code 3. Normally code and text are shown, but a text
    // reporting a timeout is turned into the advice to check later whether the document exists.
    const Case cases[] = {
        {"单据已存在", "其他收支错误[3 : 单据已存在]"},
        {"Read time out", "网络超时，请稍后查看是否生成"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::ErrorWithCode, 3, c.message});
        auto dialog = Open();
        Fill(*dialog, "房租", "现金", 5);
        prompt.Expect(PromptKind::SystemBox, c.shown).WithCaption("提示");
        dialog->Ok();
        EXPECT_EQ(dialog->Result(), OtherInOutResult::Open);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // Neither reply books anything, and without the server's document there is no local copy and
    // no open drawer.
    EXPECT_EQ(Documents().Count("otherInout"), 0u);
    EXPECT_EQ(LocalCopies(), 0);
    EXPECT_EQ(inoutDevices.Drawers(), 0);
}

TEST_F(OtherInOutTest, ALostReplyIsFoundByTheBillNumberAndTheServerHoldsOneDocument)
{
    // The server books the document and then drops the connection. The till cannot tell this from
    // a failed save, so it reads the document back by its number, once, and finishes without
    // telling the cashier.
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::DropBeforeReply});
    auto dialog = Open();
    Fill(*dialog, "房租", "现金", 5);
    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.readOtherInout").size(), 1u);
    EXPECT_EQ(LocalCopies(), 1);
}

TEST_F(OtherInOutTest, ALostReplyWhoseLookUpFailsIsFoundByTheNextOk)
{
    // Two faults in a row: the save's reply is lost, and the read-back that should settle the
    // matter fails too. Each fault serves one call, so the second OK reaches a healthy server.
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::DropBeforeReply});
    server.PlanFault("BizJsonRPC.readOtherInout", TenantFault{TenantFault::Kind::ErrorWithCode});
    auto dialog = Open();
    Fill(*dialog, "房租", "现金", 5);
    prompt.Expect(PromptKind::SystemBox, "网络超时，请稍后查看是否生成").WithCaption("提示");
    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Open);
    ASSERT_EQ(store->All().size(), 1u);
    EXPECT_EQ(store->All()[0].State, "unknown");

    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    // The second OK reads the document back before thinking of a new send. Together with the
    // single number drawn, this is what prevents two documents for one payment of cash.
    EXPECT_EQ(server.JournalOf("BizJsonRPC.saveAndAuditOtherInout").size(), 1u) << "found, not sent again";
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(LocalCopies(), 1);
    EXPECT_TRUE(store->All().empty());
}

TEST_F(OtherInOutTest, ADocumentLeftUnknownIsTakenUpByTheNextDialog)
{
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::DropBeforeReply});
    server.PlanFault("BizJsonRPC.readOtherInout", TenantFault{TenantFault::Kind::ErrorWithCode});
    {
        // The inner scope destroys the first dialog, so the next one can only know of the document
        // from the pending store.
        auto first = Open();
        Fill(*first, "水费", "现金", 7);
        prompt.Expect(PromptKind::SystemBox, "网络超时，请稍后查看是否生成");
        first->Ok();
        first->Cancel();
    }
    auto next = Open();
    EXPECT_EQ(next->FeeItemEntries()[static_cast<std::size_t>(next->FeeItemIndex())], "水费");
    EXPECT_DOUBLE_EQ(next->Money(), 7);
    // OK is pressed without filling anything in: fee item, amount and bill number all come from
    // the stored document, so no second number is drawn.
    next->Ok();
    ASSERT_EQ(next->Result(), OtherInOutResult::Ok);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(drawn, 1);
}

// A cash income whose send's reply was lost and whose read-back by the bill number failed too, the
// dialog closed: the login reads it back by that number itself. Held (or found so by a manager,
// the read-back failing), the till's copy is made and the income completed, never sent again; none
// on the server (or found so), it is sent once more under the same number; a read-back that cannot
// tell leaves it open, named with its number and money.
struct TLoginCase
{
    const char *name;
    bool booked;                            //!< the first send booked behind its lost reply
    bool readFailsAtLogin;                  //!< the login's read-back fails too
    std::optional<services::EHeld> finding; //!< a manager's finding while the login resolves
    int sends;                              //!< sends of the document in all
    bool open;                              //!< still open after the login
};

//! The login's resolve of the other income over this till's server and local database.
class OtherInOutLoginTest : public OtherInOutTest
{
protected:
    void RegisterTheLoginsResolve()
    {
        checkout::TOtherInoutRecovery recovery;
        recovery.Biz = [this] { return biz; };
        recovery.LocalInouts = [this] { return local; };
        recovery.Clock = clock.get();
        // The resolver is registered outside the fixture and its lambdas capture this fixture, so
        // each test that registers it must unregister it before it ends.
        checkout::RegisterOtherInoutRecovery(std::move(recovery));
    }

    //! A cash income of 7 whose send's outcome its dialog could not learn (the faults planned
    //! before), the dialog closed: its bill number.
    std::string LeaveACashIncomeUnknown()
    {
        {
            auto dialog = Open();
            Fill(*dialog, "水费", "现金", 7);
            prompt.Expect(PromptKind::SystemBox, "网络超时，请稍后查看是否生成");
            dialog->Ok();
            dialog->Cancel();
        }
        EXPECT_EQ(store->All().size(), 1u);
        // An empty string tells the caller that nothing was left pending. The caller asserts on
        // it, so an empty list is never indexed.
        return store->All().empty() ? std::string() : store->All()[0].Key;
    }
};

class OtherInOutLogin : public OtherInOutLoginTest, public ::testing::WithParamInterface<TLoginCase>
{};

TEST_P(OtherInOutLogin, TheLoginCompletesADocumentItsDialogLeftUnknown)
{
    const TLoginCase &c = GetParam();
    RegisterTheLoginsResolve();
    // Both faults look the same to the till. DropBeforeReply loses only the answer of a save that
    // was booked, while Http502 here answers for a save that never was.
    TenantFault lost{c.booked ? TenantFault::Kind::DropBeforeReply : TenantFault::Kind::Http502};
    lost.AfterEffect = c.booked;
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", lost);
    // Used up by the dialog's own read-back, which makes it give up and leave the document unknown
    // for the login.
    server.PlanFault("BizJsonRPC.readOtherInout", TenantFault{TenantFault::Kind::Http502});
    const std::string billNo = LeaveACashIncomeUnknown();
    ASSERT_FALSE(billNo.empty());
    const int drawersBefore = inoutDevices.Drawers();
    // Planned only after the dialog has closed, so this fault meets the read-back of the login.
    if (c.readFailsAtLogin)
        server.PlanFault("BizJsonRPC.readOtherInout", TenantFault{TenantFault::Kind::Http502});
    // The manager's finding holds only while this object exists. It is made just before the login
    // resolves and ended right after, so nothing later is answered by it.
    std::optional<services::TStandInAnswer> finding;
    if (c.finding)
        finding.emplace(*c.finding);
    const params::TMoneySummary login = params::ResolveAllMoneyRoads(params::TMoneyJournal(paths.ProgramDir()), nullptr);
    finding.reset();
    params::UnregisterMoneyResolver(checkout::kOtherInoutKind);

    const auto sends = server.JournalOf("BizJsonRPC.saveAndAuditOtherInout");
    EXPECT_EQ(static_cast<int>(sends.size()), c.sends);
    // A resend must carry the number of the first send; with a new one the server could not
    // recognise the document, and the income could be booked twice.
    for (const auto &send : sends)
        EXPECT_THAT(send.ParamsText, HasSubstr(billNo)) << "sent under another number";
    EXPECT_EQ(store->All().size(), c.open ? 1u : 0u);
    // An open income is on the server only if its first send was booked. A completed one is there
    // exactly once, whether it was found or sent again.
    EXPECT_EQ(Documents().Count("otherInout"), c.open && !c.booked ? 0u : 1u);
    EXPECT_EQ(LocalCopies(), c.open ? 0 : 1);
    EXPECT_EQ(inoutDevices.Drawers(), drawersBefore) << "the login opens no drawer";
    // The login reports an income in one of two texts, open or completed. Either way the cashier
    // must find the number and the money in it.
    const std::string told = c.open ? login.OpenText : login.CompletedText;
    EXPECT_THAT(told, HasSubstr(billNo));
    EXPECT_THAT(told, HasSubstr("7.00"));
    if (!c.open)
        EXPECT_THAT(told, HasSubstr("以下操作已核实完成"));
}

// The sends show the rule: what is held on the server, or said to be held, stays at one send. What
// is not there, or said not to be, goes out a second time. Without a finding, a failed read-back
// stays open and sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Findings, OtherInOutLogin,
    ::testing::Values(TLoginCase{"held", true, false, std::nullopt, 1, false},
                      TLoginCase{"noneOnTheServer", false, false, std::nullopt, 2, false},
                      TLoginCase{"cannotTell", true, true, std::nullopt, 1, true},
                      TLoginCase{"cannotTellFoundMoved", true, true, services::EHeld::Held, 1, false},
                      TLoginCase{"cannotTellFoundNotMoved", false, true, services::EHeld::NotHeld, 2, false}),
    [](const ::testing::TestParamInfo<TLoginCase> &info) { return std::string(info.param.name); });

// The login's resend reaches the server, which holds the document, and then the till cannot keep
// the entry of the copy still to make (something else stands where its file goes): the server's
// word was no refusal, so the income stays open to be read back, never waiting as refused for its
// dialog; the next login finds it on the server and makes the copy without sending it again.
TEST_F(OtherInOutLoginTest, AResendTheServerHeldWhoseCopysEntryCannotBeKeptIsReadBackNotRefused)
{
    RegisterTheLoginsResolve();
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::Http502});
    server.PlanFault("BizJsonRPC.readOtherInout", TenantFault{TenantFault::Kind::Http502});
    const std::string billNo = LeaveACashIncomeUnknown();
    ASSERT_FALSE(billNo.empty());
    const params::TMoneyJournal journal(paths.ProgramDir());
    const std::filesystem::path copysEntry = journal.FileOf(checkout::kOtherInoutLocalKind, billNo);
    // A directory at the path of the entry's file makes writing that file fail, while the other
    // entries in the journal can still be written.
    std::filesystem::create_directories(copysEntry);

    // Both planned faults are used up by now, so this login really reads the server, finds nothing
    // and sends again. The send is booked, and only the step after it fails.
    const params::TMoneySummary first = params::ResolveAllMoneyRoads(journal, nullptr);
    EXPECT_EQ(Documents().Count("otherInout"), 1u) << "the resend was booked";
    EXPECT_THAT(first.OpenText, HasSubstr(billNo));
    const params::TMoneyEntry left = params::TMoneyJournal::Read(journal.FileOf(checkout::kOtherInoutKind, billNo));
    // Unknown and not refused: a refused income would wait for its dialog, while an unknown one is
    // read back by the next login.
    EXPECT_EQ(left.Stage, params::TMoneyStage::Unknown) << "the server refused nothing";
    EXPECT_FALSE(left.LastError.empty());

    std::filesystem::remove_all(copysEntry);
    const params::TMoneySummary second = params::ResolveAllMoneyRoads(journal, nullptr);
    params::UnregisterMoneyResolver(checkout::kOtherInoutKind);
    // The two sends are the dialog's failed one and the first login's resend. The second login
    // found the document and made only the local copy.
    EXPECT_EQ(server.JournalOf("BizJsonRPC.saveAndAuditOtherInout").size(), 2u) << "found, not sent again";
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(LocalCopies(), 1);
    EXPECT_TRUE(store->All().empty());
    EXPECT_THAT(second.CompletedText, HasSubstr(billNo));
}

TEST_F(OtherInOutTest, ALocalCopyRefusedOnceIsMadeByTheNextOkAlone)
{
    // The closed shift is refused by the local database only. The server is asked first and has
    // booked the document by the time the copy fails.
    CloseShift(true);
    auto dialog = Open();
    Fill(*dialog, "房租", "现金", 5);
    prompt.Expect(PromptKind::SystemBox, "其他收支错误[当前班次已关闭，不允许业务操作，请开启新的班次！]")
        .WithCaption("提示");
    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Open);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(LocalCopies(), 0);
    // The server already holds the document, so the dialog must not let its contents change any
    // more. Only the copy is still to be made, and the drawer waits for it.
    EXPECT_TRUE(dialog->Locked());
    EXPECT_EQ(inoutDevices.Drawers(), 0);

    CloseShift(false);
    // With the shift open again, this OK makes just the local copy. The server still counts a
    // single save, and the drawer opens now, once.
    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.saveAndAuditOtherInout").size(), 1u);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(LocalCopies(), 1);
    EXPECT_EQ(inoutDevices.Drawers(), 1);
}

TEST_F(OtherInOutTest, WithoutLocalDataOnlyTheServerKeepsIt)
{
    state.LocalData = false;
    auto dialog = Open();
    Fill(*dialog, "房租", "现金", 5);
    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(LocalCopies(), 0);
}

TEST_F(OtherInOutTest, TheDesignEntryAndCancel)
{
    auto dialog = Open();
    dialog->DesignPrint();
    EXPECT_EQ(report.Designs, 1);
    dialog->Cancel();
    EXPECT_EQ(closed, std::vector<OtherInOutResult>{OtherInOutResult::Cancel});
}

// --- the online road -------------------------------------------------------------------------

TEST_F(OtherInOutTest, AnOnlineIncomeIsPaidThenSavedWithItsPayNumber)
{
    auto dialog = Open();
    Fill(*dialog, "房租", "线上结算", 20);
    dialog->Ok();
    // OK has returned but the payment is still running. The amount is locked at once, so it cannot
    // come to differ from what the customer is paying.
    EXPECT_FALSE(dialog->MoneyEnabled());
    ASSERT_TRUE(Answered(*dialog));
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    const model::TOtherInout &saved = *dialog->Saved();
    EXPECT_EQ(saved.OtherInoutPaymentType, "支付宝");
    // The payment's number is the bill number with an H added, so either can be found from the
    // other.
    EXPECT_EQ(saved.OtherInoutPayNo, saved.OtherInoutBillNo + "H");
    const auto booked = Ledger().Find("payment", saved.OtherInoutPayNo);
    ASSERT_TRUE(booked);
    // The ledger counts in fen: an amount of 20.00 is booked as 2000.
    EXPECT_EQ(booked->Fen, 2000);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(LocalCopies(), 1);
    EXPECT_EQ(inoutDevices.Drawers(), 0);
    // The payment used the customer screen, so its usual content is put back, once.
    EXPECT_EQ(std::count(inoutDevices.Calls.begin(), inoutDevices.Calls.end(), "reshow"), 1);
    EXPECT_TRUE(store->All().empty());
}

TEST_F(OtherInOutTest, InRuyiModeTheIncomeIsPaidAtTheDeviceUnderItsPayNumber)
{
    // the pay-code dialog gives no code in Ruyi mode: the device named by its serial takes it
    till.alipayType = checkout::kRuyiMode;
    scannedCode.clear();
    auto dialog = Open();
    Fill(*dialog, "房租", "线上结算", 20);
    dialog->Ok();
    ASSERT_TRUE(Answered(*dialog));
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    const model::TOtherInout &saved = *dialog->Saved();
    EXPECT_EQ(saved.OtherInoutPaymentType, "支付宝");
    const auto booked = Ledger().Find("payment", saved.OtherInoutPayNo);
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->Fen, 2000);
    // The ledger keeps the device's way of paying, while the document above keeps the tender the
    // cashier chose. The serial of the device travels in the request.
    EXPECT_EQ(booked->PayType, "如意支付");
    EXPECT_EQ(booked->Request.value("deviceSn", std::string()), "RY-1");
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
}

TEST_F(OtherInOutTest, TheOneCodePaymentKeepsItsTokenAsTheSubType)
{
    // Name and token arrive in one string, split at the comma. The name alone goes into the
    // document, and the token is sent with the payment request.
    payName = "银联一码付,tok-9";
    auto dialog = Open();
    Fill(*dialog, "房租", "线上结算", 20);
    dialog->Ok();
    ASSERT_TRUE(Answered(*dialog));
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    EXPECT_EQ(dialog->Saved()->OtherInoutPaymentType, "银联一码付");
    EXPECT_THAT(server.JournalOf("payRpc.payByBarcode").back().ParamsText, HasSubstr("\"yhfToken\":\"tok-9\""));
}

TEST_F(OtherInOutTest, ARefusedPaymentClosesWithCancelAndNoDocument)
{
    // A result code with a clear reason is a final no: nothing is asked and nothing stays pending,
    // unlike the unknown code used further down.
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 12004;
    refused.Message = "余额不足";
    server.PlanFault("payRpc.payByBarcode", refused);
    auto dialog = Open();
    Fill(*dialog, "房租", "线上结算", 20);
    prompt.Expect(PromptKind::SystemBox, "在线结算支付失败[余额不足]").WithCaption("提示");
    dialog->Ok();
    ASSERT_TRUE(Answered(*dialog));
    EXPECT_EQ(dialog->Result(), OtherInOutResult::Cancel);
    EXPECT_EQ(Documents().Count("otherInout"), 0u);
    EXPECT_THAT(LogText(), HasSubstr("在线其他收支支付支付失败[余额不足]"));
    EXPECT_TRUE(store->All().empty());
}

// A payment that never left the till (nothing listening at the payment service) took nothing:
// refused at once, the document left with nothing pending and the cashier told in the till's
// words; a reply cut while it is sent follows a payment the service took, so it is asked of the
// cashier and kept pending until it is read back.
TEST_F(OtherInOutTest, APaymentThatNeverLeftTheTillIsRefusedInTheTillsWordsAndACutReplyStaysPending)
{
    {
        SCOPED_TRACE("nothing listening");
        // Nothing listens on this port, so the request cannot have reached the service. The till
        // may therefore refuse at once, without asking the cashier.
        till.PointAt(services::testing::ClosedLoopbackPort());
        auto dialog = Open();
        Fill(*dialog, "房租", "线上结算", 20);
        prompt.Expect(PromptKind::SystemBox, std::string("在线结算支付失败[") + services::kNotSentText + "]")
            .WithCaption("提示");
        dialog->Ok();
        ASSERT_TRUE(Answered(*dialog));
        EXPECT_EQ(dialog->Result(), OtherInOutResult::Cancel);
        EXPECT_TRUE(store->All().empty()) << "nothing pending of a payment that never left";
        EXPECT_EQ(Ledger().Count("payment"), 0u);
        // Pointed back at the server before the second part, which needs the payment to arrive and
        // only its reply to be cut.
        till.PointAt(center.Port());
    }
    {
        SCOPED_TRACE("the reply cut while it is sent");
        server.PlanFault("payRpc.payByBarcode", TenantFault{TenantFault::Kind::DropConnection});
        auto dialog = Open();
        Fill(*dialog, "房租", "线上结算", 20);
        prompt.Expect(PromptKind::Confirm, core::prompt_texts::kPayResultUnknownQuestion).Answer(false);
        dialog->Ok();
        ASSERT_TRUE(Answered(*dialog));
        EXPECT_EQ(dialog->Result(), OtherInOutResult::Cancel);
        ASSERT_EQ(store->All().size(), 1u) << "a payment that may have been taken stays pending";
        // The entry stays in the paying state, so the next dialog has to settle this payment
        // before a new one can be taken.
        EXPECT_EQ(store->All()[0].State, checkout::kPayStatePaying);
    }
    EXPECT_EQ(Documents().Count("otherInout"), 0u);
}

TEST_F(OtherInOutTest, APaidIncomeWhoseSaveFailsIsSavedByTheNextOkWithoutPayingAgain)
{
    auto dialog = Open();
    PaidButRefused(*dialog, "房租");
    // One pending entry in the paid state: the money is taken and the document is not saved. This
    // state is what keeps the next OK from asking for another payment.
    ASSERT_EQ(store->All().size(), 1u);
    EXPECT_EQ(store->All()[0].Kind, checkout::kOtherInoutPayKind);
    EXPECT_EQ(store->All()[0].State, checkout::kPayStatePaid);

    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    EXPECT_EQ(payCodes, 1);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(dialog->Saved()->OtherInoutPayNo, dialog->Saved()->OtherInoutBillNo + "H");
    EXPECT_TRUE(store->All().empty());
}

TEST_F(OtherInOutTest, APaidIncomeLeftUnsavedIsSavedByTheNextDialog)
{
    {
        auto first = Open();
        PaidButRefused(*first, "水费");
        // Cancel closes the dialog but does not drop the paid entry, since the customer's money
        // has already been taken.
        first->Cancel();
    }
    auto next = Open();
    // The next dialog opens on the paid income and lets neither its fields nor its amount be
    // changed, as they must match the payment.
    EXPECT_TRUE(next->Locked());
    EXPECT_FALSE(next->MoneyEnabled());
    next->Ok();
    ASSERT_EQ(next->Result(), OtherInOutResult::Ok);
    EXPECT_EQ(payCodes, 1);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(next->Saved()->OtherInoutKind, "水费");
}

TEST_F(OtherInOutTest, APaymentThatNeverAnswersIsAskedAfterTheWaitsAndConfirmedByTheLedger)
{
    TenantFault slow{TenantFault::Kind::Delay};
    // A delay in real time, while the till's waits run on the manual scheduler. The scheduler can
    // thus pass 130 seconds before the answer arrives.
    slow.DelayMs = 1500;
    server.PlanFault("payRpc.payByBarcode", slow);
    auto dialog = Open();
    Fill(*dialog, "房租", "线上结算", 20);
    dialog->Ok();
    scheduler.Advance(std::chrono::seconds(130));
    EXPECT_TRUE(dialog->Paying()) << "still waiting after 130 s";
    // The question comes up inside the next Advance, so its answer must be scripted before. The
    // answer first waits until the ledger holds the payment; otherwise the look-up could find it
    // unpaid.
    prompt.ExpectConfirm(kUnknownQuestion).AnswerBy([this] {
        // the customer paid while the till waited: the ledger holds it by now
        dispatcher.RunUntil([this] { return Ledger().Count("payment") == 1; }, std::chrono::seconds(20));
        return testsupport::PromptAnswer(true);
    });
    scheduler.Advance(std::chrono::seconds(1));
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    const std::string payNo = dialog->Saved()->OtherInoutPayNo;
    EXPECT_THAT(LogText(), HasSubstr("其他收支单据号[" + payNo + "]收银确认为支付成功。"));
    // A payment declared successful by the cashier leaves exactly one operation log, with the
    // payment's number and amount, so the adjustment can be traced later.
    ASSERT_EQ(operationLogs.Logs().size(), 1u);
    const model::TRetailPosLog &adjusted = *operationLogs.Logs()[0];
    EXPECT_EQ(adjusted.RetailPosLogType, "支付结果调整");
    EXPECT_EQ(adjusted.RetailPosLogItemName, "其他收支收银员确认调整为支付成功");
    EXPECT_EQ(adjusted.RetailPosLogOrderNo, payNo);
    EXPECT_DOUBLE_EQ(adjusted.RetailPosLogMoney, 20);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    // the late answer changes nothing
    dispatcher.RunUntil([this] { return LogText().find("在等待结束后到达") != std::string::npos; }, std::chrono::seconds(20));
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
}

TEST_F(OtherInOutTest, AnUnknownPaymentTheLedgerCallsUnpaidClosesWithCancel)
{
    PlanUnknownPayment();
    auto dialog = Open();
    Fill(*dialog, "房租", "线上结算", 20);
    // The cashier confirms, but the ledger has the last word: it holds no payment, so the dialog
    // closes with cancel and the entry is dropped.
    prompt.ExpectConfirm(kUnknownQuestion).Answer(true);
    prompt.ExpectMessage("[调整已收款失败]原因：单据未支付");
    dialog->Ok();
    ASSERT_TRUE(Answered(*dialog));
    EXPECT_EQ(dialog->Result(), OtherInOutResult::Cancel);
    EXPECT_EQ(Documents().Count("otherInout"), 0u);
    EXPECT_TRUE(store->All().empty());
}

TEST_F(OtherInOutTest, AnUnresolvedPaymentIsResolvedBeforeAnythingElse)
{
    PlanUnknownPayment();
    {
        auto first = Open();
        Fill(*first, "房租", "线上结算", 20);
        // Declining the question leaves the payment open. The dialog still closes, and the pending
        // entry carries the matter over to the next one.
        prompt.ExpectConfirm(kUnknownQuestion).Answer(false);
        first->Ok();
        ASSERT_TRUE(Answered(*first));
        EXPECT_EQ(first->Result(), OtherInOutResult::Cancel);
    }
    auto next = Open();
    EXPECT_TRUE(next->Locked());
    prompt.ExpectConfirm(kUnknownQuestion).Answer(true);
    prompt.ExpectMessage("[调整已收款失败]原因：单据未支付");
    // This OK first settles the old payment and asks for no new code, which would risk charging
    // the customer twice. The fault serves one call, and no second payment call is made.
    next->Ok();
    EXPECT_EQ(next->Result(), OtherInOutResult::Cancel);
    EXPECT_EQ(payCodes, 1) << "no second payment";
    EXPECT_TRUE(store->All().empty());
}

// --- the amount pad --------------------------------------------------------------------------

TEST(SpecialNumberPad, KeysComeAliveOnceAfterShowingAndTypeOnlyNumbers)
{
    testsupport::ManualScheduler scheduler;
    checkout::SpecialNumberPadModel pad(scheduler, 12.5, false);
    EXPECT_EQ(pad.Text(), "12.5");
    // The keys are pressed by their index in this list: 9 is the digit 0, 11 is Backspace, 12 is
    // cancel and 13 is OK.
    const std::vector<std::string> keys = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "Backspace", "取消", "确定", "-"};
    for (int i = 0; i < checkout::kPadKeyCount; ++i)
        EXPECT_EQ(pad.KeyText(i), keys[static_cast<std::size_t>(i)]);
    // Showing the pad starts a delay of 200 ms in which keys are ignored. The test stops at 199 ms
    // to prove the keys are still dead, then adds the last one.
    pad.Shown();
    pad.PressKey(9);
    EXPECT_EQ(pad.Text(), "12.5") << "dead for 200 ms";
    scheduler.Advance(std::chrono::milliseconds(199));
    EXPECT_FALSE(pad.KeyboardEnabled());
    scheduler.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(pad.KeyboardEnabled());
    // The timer fires once and is not set again.
    EXPECT_EQ(scheduler.Pending(), 0u);
    // Backspace turns 12.5 into \"12.\" and the digit makes it \"12.0\". The text is kept as typed
    // and becomes the number 12 only on OK.
    pad.PressKey(11);
    pad.PressKey(9);
    EXPECT_EQ(pad.Text(), "12.0");
    for (char letter : {'a', 'Z', ' ', '+'})
        EXPECT_FALSE(pad.TypeChar(letter));
    EXPECT_EQ(pad.Text(), "12.0");
    // A carriage return counts as the Enter key and confirms the pad.
    pad.TypeChar('\r');
    EXPECT_EQ(pad.State(), checkout::SpecialNumberPadModel::Result::Ok);
    EXPECT_DOUBLE_EQ(pad.Value(), 12);

    // Only the names of the two closing keys change with the shortcuts on; each then shows the key
    // that triggers it.
    checkout::SpecialNumberPadModel shortcuts(scheduler, 0, true);
    EXPECT_EQ(shortcuts.KeyText(13), "确定(Enter)");
    EXPECT_EQ(shortcuts.KeyText(12), "取消(ESC)");
}

TEST(SpecialNumberPad, OkNeedsATextAndANonNumberLeavesTheValue)
{
    testsupport::ManualScheduler scheduler;
    checkout::SpecialNumberPadModel pad(scheduler, 5, false);
    // A text of blanks counts as empty, so OK does nothing and the pad stays open.
    pad.SetText("  ");
    pad.Ok();
    EXPECT_EQ(pad.State(), checkout::SpecialNumberPadModel::Result::Open);
    // Made only of allowed characters but not a number: the pad closes with OK and keeps the value
    // it was opened with, 5.
    pad.SetText("1-2");
    pad.Ok();
    EXPECT_EQ(pad.State(), checkout::SpecialNumberPadModel::Result::Ok);
    EXPECT_DOUBLE_EQ(pad.Value(), 5);

    checkout::SpecialNumberPadModel negative(scheduler, 0, false);
    negative.SetText("-3.25");
    negative.Ok();
    EXPECT_DOUBLE_EQ(negative.Value(), -3.25);
    checkout::SpecialNumberPadModel cancelled(scheduler, 8, false);
    // The keys must be alive before cancel can be pressed as a key, hence the wait of 200 ms. The
    // value stays at the 8 given at the start.
    cancelled.Shown();
    scheduler.Advance(std::chrono::milliseconds(200));
    cancelled.PressKey(12);
    EXPECT_EQ(cancelled.State(), checkout::SpecialNumberPadModel::Result::Cancel);
    EXPECT_DOUBLE_EQ(cancelled.Value(), 8);
}


namespace {

//! A document the server's reply left unknown, its shift closed before the next dialog took it up.
struct ShiftClosedCase
{
    const char *Name;
    //! Whether the server had booked it before its reply was lost.
    bool Booked;
    //! Whether the first shift was closed; else another cashier's shift opened beside it.
    bool Closed = true;
};

class OtherInOutShiftClosedTest : public OtherInOutTest, public ::testing::WithParamInterface<ShiftClosedCase>
{};

} // namespace

TEST_P(OtherInOutShiftClosedTest, ADocumentTakenUpAfterItsShiftClosedIsBookedIntoTheOpenShiftAndSaysSo)
{
    // Either way the till only knows that no usable answer came. The read-back fails as well, so
    // the document is left unknown with the first shift noted in it.
    TenantFault lost{GetParam().Booked ? TenantFault::Kind::DropBeforeReply : TenantFault::Kind::Http502};
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", lost);
    server.PlanFault("BizJsonRPC.readOtherInout", TenantFault{TenantFault::Kind::ErrorWithCode});
    {
        auto first = Open();
        Fill(*first, "水费", "现金", 7);
        prompt.Expect(PromptKind::SystemBox, "网络超时，请稍后查看是否生成");
        first->Ok();
        first->Cancel();
    }
    // the cashier closes the shift and the next login opens another, or another cashier logs in
    // beside the first one's shift still open
    if (GetParam().Closed)
        CloseShift(true);
    // The new shift is made from the current one: number 0 lets the login service give it a number
    // of its own, and for the case with the shift still open the user is changed, so it belongs to
    // another cashier.
    const std::unique_ptr<model::TShiftTable> given = model::CloneOf(*state.Shift.Get());
    given->ShiftTableNum = 0;
    given->ShiftTableClosed = false;
    if (!GetParam().Closed)
        given->ShiftTableUserNum += 1;
    std::unique_ptr<model::TShiftTable> next = localdb::TLocalLoginService(pool.get()).NewShiftTable(given.get());
    ASSERT_NE(next->ShiftTableNum, shiftNum);
    const std::string open = next->ShiftTableBizday + "-" + std::to_string(next->ShiftTableNum);
    // Number and caption are taken here because the next line moves the shift away and leaves the
    // pointer empty.
    const int nextNum = next->ShiftTableNum;
    state.Shift = std::shared_ptr<const model::TShiftTable>(std::move(next));

    ASSERT_EQ(store->All().size(), 1u);
    const std::string billNo = store->All()[0].Key;
    auto dialog = Open();
    // The cashier is told only when the document changes shift. If its first shift is still open,
    // it stays there and no message may appear.
    if (GetParam().Closed)
        prompt.Expect(PromptKind::Message, "其他收支单据[" + billNo + "]原班次已交班，已计入当前班次[" + open + "]");
    dialog->Ok();
    ASSERT_EQ(dialog->Result(), OtherInOutResult::Ok);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Documents().Count("otherInout"), 1u) << "booked once";
    EXPECT_EQ(LocalCopies(), 1);
    // Read from the single local copy: after a close the document counts in the new shift;
    // otherwise it keeps its first one, even though another shift is now current.
    EXPECT_EQ(Scalar("SELECT other_inout_shift_table_num FROM other_inout"), GetParam().Closed ? nextNum : shiftNum)
        << (GetParam().Closed ? "the open shift's figures count it" : "the first shift, still open, keeps it");
    EXPECT_TRUE(store->All().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherInOutShiftClosedTest,
                         ::testing::Values(ShiftClosedCase{"BookedBeforeTheClose", true},
                                           ShiftClosedCase{"NotBookedBeforeTheClose", false},
                                           ShiftClosedCase{"BookedWithTheShiftStillOpen", true, false}),
                         [](const ::testing::TestParamInfo<ShiftClosedCase> &info) { return info.param.Name; });

} // namespace
} // namespace checkouttest
