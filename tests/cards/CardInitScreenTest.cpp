// The card initialisation screens' model on the settling till's template database (book 1001,
// branch 7) against the tenant server's member centre on loopback: what the screens offer,
// the layout per medium, swipe-only input, the magnetic ranges and the single card, and one
// offscreen run of the dialog's F2.
#include "CardInitFixture.h"
#include "UiTestApp.h"
#include "cards/common/DepositPaymentTypes.h"
#include "cards/init/CardInitScreenModel.h"
#include "cards/init/TFrmCardInit.h"
#include "params/members/StoredValueSave.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/cards/IMagneticCardReader.h"
#include "support/SimulatedCardReaders.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

namespace cardstest {
namespace {

using testsupport::PromptKind;

class CardInitScreenTest : public CardInitTest
{
protected:
    void SetUp() override
    {
        CardInitTest::SetUp();
        PutTenders({"现金", "银联卡"});
    }
    cards::CardInitScreenParts Parts(cards::CardInitVariant variant = cards::CardInitVariant::Dialog)
    {
        cards::CardInitScreenParts parts;
        parts.Variant = variant;
        parts.Prompt = &prompt;
        parts.Scheduler = &scheduler;
        parts.Sleeper = &sleeper;
        parts.DepositOffered = true;
        parts.DepositMoneyEditable = true;
        parts.CanInputCardNoByHand = swipeOnly;
        parts.CardTypes = {{1, "金卡"}};
        parts.IcCardEnabled = icTill;
        parts.IcCardsByNumber = byNumber;
        parts.Steps = StepParts();
        return parts.Filled();
    }
    std::vector<std::string> Printed(cards::CardInitScreenModel &model)
    {
        std::vector<std::string> numbers;
        for (const auto &card : model.TakeCards())
            numbers.push_back(card->CardUserPrintedNum);
        return numbers;
    }

    testsupport::ManualScheduler scheduler;
    bool swipeOnly = false;
    bool byNumber = false;
    bool icTill = false;
};

TEST_F(CardInitScreenTest, AMagneticRangeIsCheckedAndCreatedInOneGo)
{
    struct Case
    {
        const char *start;
        const char *end;
        std::string refusal;
        std::size_t created;
        int result;
    };
    const std::vector<Case> cases = {
        {"A0098", "A0102", "", 5, 1},
        {"0001", "0501", cards::inittexts::kRangeTooLong, 0, 0},
        {"1001", "1000", "", 0, 1},
        {"A12", "B12", cards::inittexts::kStartMalformed, 0, 0},
        {"123", "1234", cards::inittexts::kLengthsDiffer, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        cards::CardInitScreenModel model(Parts(), false);
        model.SetPrintedNum(c.start);
        model.EndPrintedNum = c.end;
        if (!c.refusal.empty())
            prompt.Expect(PromptKind::SystemBox, c.refusal).WithCaption("提示");
        model.Ok();
        EXPECT_EQ(model.Result(), c.result);
        EXPECT_EQ(model.CardCount(), c.created);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    EXPECT_EQ(Calls("CardRPC.batchInit"), 5u);
    EXPECT_EQ(sleeper.Pauses().size(), 5u) << "a second between the cards";
    std::vector<std::string> steps;
    for (const testsupport::PromptRecord &shown : prompt.Shown())
        if (shown.kind == PromptKind::ProgressStep)
            steps.push_back(shown.text + "@" + shown.detail);
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[0], "正在初始化卡号：A0098@0");
    EXPECT_EQ(steps[4], "正在初始化卡号：A0102@100");
}

TEST_F(CardInitScreenTest, TheSkipListAndTheDepositsOfARangeFollowTheRun)
{
    cards::CardInitScreenModel model(Parts(), false);
    model.SetPrintedNum("10");
    model.EndPrintedNum = "15";
    model.SkipOn = true;
    model.SkipText = "4";
    model.SetDeliver(true);
    model.SetDepositMoneyText("20");
    model.SetDepositCashText("20");
    model.Ok();
    EXPECT_EQ(model.Result(), 1);
    EXPECT_EQ(Printed(model), (std::vector<std::string>{"10", "11", "12", "13", "15"}));
    EXPECT_EQ(Calls("CardRPC.deliver"), 5u);
    EXPECT_EQ(Calls("CardRPC.deposit"), 5u);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT deposit_fid) FROM card_deposit"), 5) << "each deposit numbered";
    EXPECT_EQ(drawer.Opens, 1) << "once for the run's first cash deposit";

    // a new F2 is a new run: its first cash deposit opens the drawer again
    cards::CardInitScreenModel again(Parts(), false);
    again.SetPrintedNum("20");
    again.EndPrintedNum = "21";
    again.SetDeliver(true);
    again.SetDepositMoneyText("5");
    again.SetDepositCashText("5");
    again.Ok();
    EXPECT_EQ(drawer.Opens, 2);
}

TEST_F(CardInitScreenTest, ACentreThatAnswersNoDepositEndsTheRangeWithTheDialogOpen)
{
    // the first card's deposit is booked; the second gets an empty answer to every attempt
    fakecenter::TenantFault empty{fakecenter::TenantFault::Kind::ResultCode, 0, ""};
    empty.AfterCalls = 1;
    server.PlanFault("CardRPC.deposit", empty);
    empty.AfterCalls = 0;
    for (int attempt = 2; attempt <= params::kStoredValueAttempts; ++attempt)
        server.PlanFault("CardRPC.deposit", empty);
    cards::CardInitScreenModel model(Parts(), false);
    model.SetPrintedNum("30");
    model.EndPrintedNum = "33";
    model.SetDeliver(true);
    model.SetDepositMoneyText("20");
    model.SetDepositCashText("20");
    prompt.ExpectMessage("卡存款保存失败，请重试！！！");
    model.Ok();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(model.Result(), 0) << "the dialog stays open";
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_EQ(Printed(model), (std::vector<std::string>{"30", "31"})) << "the numbers after it are left alone";
    EXPECT_EQ(Calls("CardRPC.deliver"), 2u);
    EXPECT_EQ(Calls("CardRPC.deposit"), 4u);
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 2u) << "read back before each new attempt";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit"), 1) << "only the booked deposit is kept at the till";
    ASSERT_EQ(journal.Files().size(), 1u) << "the unanswered deposit stays under its number";
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Stage, params::TMoneyStage::Done);
}

TEST_F(CardInitScreenTest, TheOkActionRefusesIncompleteInputBeforeAnyCard)
{
    struct Case
    {
        const char *name;
        bool noCardType;
        const char *payment;
        const char *money;
        const char *cash;
        std::string tip;
        std::string focus;
    };
    const std::vector<Case> cases = {
        {"no card type", true, "现金", "10", "10", "请选择消费卡类型。", "CmbCardtype"},
        {"sign bill without client", false, "签单", "10", "10", "签单请先选择客户！", ""},
        {"paid money unreadable", false, "现金", "10", "1x", "付款金额输入不合法，请重新输入！", "edtDepositCash"},
        {"deposit money too large", false, "现金", "1000001", "10", "存款金额输入不合法，请重新输入！", "edtDepositMoney"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cards::CardInitScreenParts parts = Parts();
        parts.PaymentTypes = {"现金", "签单"};
        if (c.noCardType)
            parts.CardTypes.clear();
        cards::CardInitScreenModel model(parts, false);
        if (c.noCardType)
            model.SelectCardType(-1);
        model.SetPrintedNum("Z1");
        model.SetDeliver(true);
        model.SelectPaymentType(c.payment);
        model.SetDepositMoneyText(c.money);
        model.SetDepositCashText(c.cash);
        model.SetDepositMoneyText(c.money);
        prompt.Expect(PromptKind::Tip, c.tip);
        model.Ok();
        EXPECT_EQ(model.Focus(), c.focus);
        EXPECT_EQ(model.Result(), 0);
        EXPECT_EQ(model.CardCount(), 0u);
    }
    EXPECT_EQ(Calls("CardRPC.deliver"), 0u);
}

TEST_F(CardInitScreenTest, ASingleCardTakesTheSwipesHiddenNumber)
{
    swipeOnly = true;
    cards::CardInitScreenModel model(Parts(), false);
    EXPECT_TRUE(model.SwipeOnly());
    // typed by hand, a key at a time: never reaches the box
    for (const char c : std::string("12345"))
        EXPECT_FALSE(model.NumberKey(false, c, 1000 * (c - '0')));
    model.NumberEnter(false);
    EXPECT_EQ(model.PrintedNum(), "");
    // a swipe: the part before ";" is the hidden number
    std::int64_t at = 50000;
    for (const char c : std::string("HID77;M777"))
        EXPECT_FALSE(model.NumberKey(false, c, at += 10));
    model.NumberEnter(false);
    EXPECT_EQ(model.PrintedNum(), "M777");
    EXPECT_EQ(model.HiddenNum(), "HID77");
    EXPECT_EQ(model.Focus(), "edtEndPrintNum");

    prompt.ExpectMessage("表面卡号为[M777]的[金卡]初始化成功");
    model.Ok();
    EXPECT_EQ(model.Result(), 1);
    const auto cards = model.TakeCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->CardUserPhysicalNum, "HID77");
    EXPECT_EQ(cards[0]->CardUserStorage, "磁条卡");
}

TEST_F(CardInitScreenTest, TheStripeReaderFillsTheBoxWithFocusWhileTheScreenIsOpen)
{
    testsupport::SimulatedMagneticCardReader reader;
    {
        cards::CardInitScreenParts parts = Parts();
        parts.Reader = &reader;
        cards::CardInitScreenModel model(parts, false);
        EXPECT_TRUE(reader.Hooked());
        reader.Swipe(" HID5 ", " M500 ");
        EXPECT_EQ(model.PrintedNum(), "M500");
        EXPECT_EQ(model.HiddenNum(), "HID5");
        model.SetEndBoxFocused(true);
        reader.Swipe("", "M509");
        EXPECT_EQ(model.EndPrintedNum, "M509");
        EXPECT_EQ(model.PrintedNum(), "M500");
        prompt.Expect(PromptKind::SystemBox, "读取失败，请重新刷卡！").WithCaption("提示");
        reader.Fail();
        EXPECT_TRUE(reader.DataEventEnabled()) << "armed again after each event";
    }
    EXPECT_FALSE(reader.Hooked());
    EXPECT_FALSE(reader.DataEventEnabled());
}

TEST_F(CardInitScreenTest, WhatTheScreensOfferFollowsRightsBranchAndMedium)
{
    struct Rights
    {
        bool right;
        int branch;
        bool tenantSwitch;
        bool rdcTenant;
        bool rdcBranch;
        bool allowed;
    };
    for (const Rights &r : std::vector<Rights>{{false, 99, true, true, true, false},
                                               {true, 99, false, false, false, true},
                                               {true, 7, true, false, false, true},
                                               {true, 7, false, true, true, true},
                                               {true, 7, false, true, false, false},
                                               {true, 7, false, false, true, false}})
        EXPECT_EQ(cards::CardInitDepositAllowed(r.right, r.branch, r.tenantSwitch, r.rdcTenant, r.rdcBranch), r.allowed);

    cards::CardInitScreenParts parts = Parts();
    parts.DepositOffered = false;
    cards::CardInitScreenModel plain(parts, false);
    EXPECT_FALSE(plain.DeliverShown());
    plain.SetDeliver(true);
    EXPECT_FALSE(plain.Deliver()) << "cards are only initialised";

    // a card type limited to other branches is not offered
    auto types = std::make_unique<model::TCardTypeArray>();
    for (const auto &[code, name, branch] : std::vector<std::tuple<int, const char *, int>>{
             {1, "金卡", 0}, {2, "银卡", 5}, {3, "本店卡", 7}}) {
        model::TCardType *type = types->Add();
        type->CardTypeCode = code;
        type->CardTypeName = name;
        type->CardTypeEnabled = true;
        type->EnablePosDeliverCard = true;
        if (branch)
            type->GetAppliedBranchs()->Add()->AppliedBranchNum = branch;
    }
    PutList(params::cachekey::CardTypes, std::move(types));
    cards::CardInitScreenParts raw;
    raw.Prompt = &prompt;
    raw.DepositOffered = false;
    std::vector<std::string> offered;
    for (const cards::InitCardType &type : raw.Filled().CardTypes)
        offered.push_back(type.Name);
    EXPECT_EQ(offered, (std::vector<std::string>{"金卡", "本店卡"}));

    // the branch refuses cash for card deposits
    const std::shared_ptr<model::TBranch> branch = params::Session().CachedLists()->GetCurrentBranch();
    ASSERT_TRUE(branch);
    branch->CardDepositNoCash = true;
    EXPECT_EQ(cards::BuildCardInitPaymentTypes(), (std::vector<std::string>{"银联卡"}));
    branch->CardDepositNoCash = false;
    EXPECT_EQ(cards::BuildCardInitPaymentTypes(), (std::vector<std::string>{"现金", "银联卡"}));

    // the touch screen lays itself out for its medium at once
    cards::CardInitScreenModel touch(Parts(cards::CardInitVariant::Touch), true);
    EXPECT_EQ(touch.StartLabel(), "表面卡号");
    EXPECT_FALSE(touch.EndShown());
    EXPECT_TRUE(touch.SkipShown());
    EXPECT_EQ(touch.OkCaption(), "开始(F2)");
    EXPECT_EQ(touch.ScreenWidth(), 598);
    touch.SetIcMedium(false);
    EXPECT_EQ(touch.StartLabel(), "起始表面卡号");
    EXPECT_TRUE(touch.EndShown());
    EXPECT_FALSE(touch.SkipShown());
    EXPECT_FALSE(touch.JumpShown());
    EXPECT_EQ(touch.OkCaption(), "确定(F2)");
    EXPECT_EQ(touch.ScreenWidth(), 349);

    // the touch view follows "卡介质" at once
    uitest::EnsureApp();
    cards::CardInitScreenModel shown(Parts(cards::CardInitVariant::Touch), true);
    cards::TFrmTouchCardInit view(shown, ui::DialogContext{});
    auto *end = view.findChild<QLineEdit *>("edtEndPrintNum");
    auto *skip = view.findChild<QLineEdit *>("edtFilter");
    ASSERT_TRUE(end && skip);
    EXPECT_FALSE(end->isVisibleTo(&view));
    EXPECT_TRUE(skip->isVisibleTo(&view));
    for (QRadioButton *item : view.findChildren<QRadioButton *>())
        if (item->text() == QString::fromUtf8("磁条卡"))
            item->setChecked(true);
    EXPECT_TRUE(end->isVisibleTo(&view));
    EXPECT_FALSE(skip->isVisibleTo(&view));
    EXPECT_EQ(view.width(), 349);
}

TEST_F(CardInitScreenTest, AnInitialDepositIsNeverOfferedAsPaidOnline)
{
    // online tenders configured for card business: "线上结算" and "微信刷脸支付" are no built-in
    // names and would pass as the till's other card tenders
    PutTenders({"现金", "银联卡", "线上结算", "微信刷脸支付", "支付宝", "微信记账"});
    EXPECT_EQ(cards::BuildCardInitPaymentTypes(), (std::vector<std::string>{"现金", "银联卡", "微信记账"}));
    const std::vector<std::string> deposit = cards::BuildDepositPaymentTypes(false, false).Names;
    EXPECT_NE(std::find(deposit.begin(), deposit.end(), "线上结算"), deposit.end())
        << "the deposit screen, with its online channel, keeps it";
    cards::CardInitScreenModel touch(Parts(cards::CardInitVariant::Touch), true);
    EXPECT_EQ(touch.PaymentTypes(), (std::vector<std::string>{"现金", "银联卡", "微信记账"}));
}

TEST_F(CardInitScreenTest, TheTouchScreensIcLoopIssuesEachCardLaidOnTheReader)
{
    byNumber = true; // the card gets the programme's keys instead of a state check
    icTill = true;
    testsupport::LogCapture captured;
    cards::CardInitScreenModel model(Parts(cards::CardInitVariant::Touch), true);
    model.SetPrintedNum("88000009");
    model.SetDeliver(true);
    model.SetDepositMoneyText("10");
    model.SetDepositCashText("10");
    smart.LayTransportCard(0x900);
    model.Ok();
    EXPECT_EQ(model.OkCaption(), "暂停(F2)");
    scheduler.Advance(std::chrono::seconds(1));
    EXPECT_EQ(model.Tip(), "卡片[88000009]初始化成功，卡存款成功");
    EXPECT_EQ(model.PrintedNum(), "88000010");
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.IssueData.State, platform::cardstate::Issued);
    EXPECT_DOUBLE_EQ(written.PurseData.Balance, 10);
    EXPECT_TRUE(written.CustData.CustName.empty()) << "the touch screen writes no holder";
    scheduler.Advance(std::chrono::seconds(1));
    EXPECT_EQ(Calls("CardRPC.deliver"), 1u) << "the card left on the reader is not initialised twice";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit"), 1);
    EXPECT_TRUE(journal.Files().empty());
    model.Cancel();
    EXPECT_FALSE(model.Running());
    EXPECT_FALSE(captured.Contains("88000009")) << "printed numbers are masked in the log";
}

TEST_F(CardInitScreenTest, DecryptingAsksAndReportsACardThatCannotBeRead)
{
    byNumber = true;
    cards::CardInitScreenModel model(Parts(cards::CardInitVariant::Touch), true);
    platform::TCardData card;
    card.SerialNo = 0x901;
    card.CenterData.PrintedNum = "D1";
    smart.LayCard(card);
    prompt.ExpectConfirm("确定要解密会员卡[D1]").Answer(true);
    prompt.ExpectMessage("解密成功");
    model.Decrypt();
    smart.Field().RemoveCards();
    prompt.ExpectMessage("卡片读取失败，请检查卡片是否放置正确。");
    model.Decrypt();
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardInitScreenTest, TheDialogsF2CreatesTheTypedCard)
{
    uitest::EnsureApp();
    cards::CardInitScreenModel model(Parts(), false);
    cards::TFrmCardInit dialog(model, ui::DialogContext{});
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("初始化会员卡"));
    auto *printed = dialog.findChild<QLineEdit *>("edtPrintedNum");
    ASSERT_TRUE(printed);
    printed->setText("M900");
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("edtEndPrintNum")->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QPushButton *>("actJump")->isVisibleTo(&dialog));
    prompt.ExpectMessage("表面卡号为[M900]的[金卡]初始化成功");
    QTest::keyClick(printed, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(model.CardCount(), 1u);
    EXPECT_EQ(Calls("CardRPC.batchInit"), 1u);
}

} // namespace
} // namespace cardstest
