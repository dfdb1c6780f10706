// The check of one sent coupon before it pays: the coupon read from the tenant server on
// loopback, then its value, dates, state, branch, type and password in that order.
#include "LoopbackCaller.h"
#include "core/TDateTime.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "sale/dialogs/ValidTicketModel.h"
#include "sale/views/ValidTicketView.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "support/ScriptedPrompt.h"
#include "UiTestApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::PromptKind;
using State = sale::TValidTicketModel::TState;

// Each test puts one coupon on the fake tenant server with Serve, then lets Check build a model on
// Env and press Ok once. The model stays in the fixture, so a test can read its Tips, take the
// coupon or press Ok again on the same state.
class ValidTicketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so the caller below can only be built once the
        // center has started and knows its number.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        server.Tenant("4020");
        type = std::make_shared<model::TTicketParam>();
        type->TicketName = "代金券";
    }
    //! A coupon of 20 valid from yesterday to tomorrow, enabled, of type "代金券", for every branch.
    std::unique_ptr<model::TTicketSendDetail> Coupon(const std::string &number)
    {
        // The dates stand around the fixture's fixed clock, 2026-03-02 10:00, not around the real
        // day. A test changes one field of this valid coupon to make one check fail.
        auto coupon = std::make_unique<model::TTicketSendDetail>();
        coupon->TicketSendDetailPrintNum = number;
        coupon->TicketSendDetailValue = 20;
        coupon->TicketSendDetailType = "代金券";
        coupon->TicketSendDetailValidStart = core::EncodeDate(2026, 3, 1);
        coupon->TicketSendDetailValidDate = core::EncodeDate(2026, 3, 3);
        coupon->SetTicketSendDetailState(model::CopyState(model::AppUserStateEnabled()));
        return coupon;
    }
    // The coupon becomes the whole "effectTickets" set, replacing the one served before. Branches
    // are put into the JSON by hand as text such as "[3, 9]"; an empty string leaves the JSON as
    // serialized.
    void Serve(const std::unique_ptr<model::TTicketSendDetail> &coupon, const std::string &branches = "")
    {
        nlohmann::json object = services::json::TTicketSendDetailJson::ToJson(*coupon, false);
        if (!branches.empty())
            object["applyBranchNums"] = branches;
        server.Tenant("4020").SetDataSet("effectTickets", nlohmann::json::array({object}));
    }
    // The environment holds pointers into the fixture and lambdas capturing it, so a model built
    // on it must not outlive the test. The type lookup knows one name and gives null for others,
    // which is how an unknown type is played.
    sale::TValidTicketEnv Env()
    {
        sale::TValidTicketEnv env;
        env.Prompt = &prompt;
        env.Clock = &clock;
        env.BookCode = "4020";
        env.BranchNum = 5;
        env.ReadCoupon = [this](const std::string &number) {
            return services::rpc::CoCouponIssuers::Create(*callers)->ReadTicketSendByCode("4020", number);
        };
        env.FindType = [this](const std::string &name) -> params::TicketParamPtr {
            return name == type->TicketName ? type : nullptr;
        };
        return env;
    }
    // A new model for each call keeps password guesses of an earlier check out of this one. The
    // default number has blanks around it, so a pass also shows that they do not hinder the
    // lookup.
    State Check(double value, const std::string &number = " Q100 ")
    {
        model = std::make_unique<sale::TValidTicketModel>(Env());
        model->Number = number;
        model->Value = value;
        return model->Ok();
    }

    // Members are destroyed in reverse order: the model goes before the prompt, clock and caller
    // it uses, and the server before the center it refers to.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    testsupport::ScriptedPrompt prompt;
    core::FixedClock clock{"2026-03-02 10:00:00"};
    std::shared_ptr<model::TTicketParam> type;
    std::unique_ptr<sale::TValidTicketModel> model;
};

TEST_F(ValidTicketTest, TheValueMustMatchWithinATenthOfACent)
{
    Serve(Coupon("Q100"));
    // 20.0008 is 0.0008 away from the coupon's 20, inside the 0.001 allowed; 19.99 below is 0.01
    // away and refused.
    EXPECT_EQ(Check(20.0008), State::Passed);
    auto coupon = model->TakeCoupon();
    ASSERT_NE(coupon, nullptr);
    EXPECT_EQ(coupon->TicketSendDetailPrintNum, "Q100");
    EXPECT_EQ(model->Type(), type);

    // A wrong value gives the same text as an unknown number, so the cashier is not told that the
    // coupon exists.
    EXPECT_EQ(Check(19.99), State::Open);
    EXPECT_EQ(model->Tips(), "消费券不存在！");
    EXPECT_EQ(Check(20, "Q999"), State::Open);
    EXPECT_EQ(model->Tips(), "消费券不存在！");
    EXPECT_EQ(Check(20, "  "), State::Open);
    EXPECT_EQ(model->Tips(), "") << "an empty number does nothing";
}

TEST_F(ValidTicketTest, DatesStateBranchAndTypeAreCheckedInOrder)
{
    struct Case
    {
        std::function<void(model::TTicketSendDetail &)> change;
        std::string branches;
        State state;
        std::string tips;
    };
    // Each row changes one thing, so its tip tells which check stopped it. The third row ends on
    // the clock's own day and passes at 10:00: the last day still counts in full.
    const Case cases[] = {
        {[](auto &c) { c.TicketSendDetailValidStart = core::EncodeDate(2026, 3, 3); }, "", State::Open,
         "生效日期为2026-03-03，当前不能使用！"},
        {[](auto &c) { c.TicketSendDetailValidDate = core::EncodeDate(2026, 3, 1); }, "", State::Open,
         "失效日期为2026-03-01，不能使用！"},
        {[](auto &c) { c.TicketSendDetailValidDate = core::EncodeDate(2026, 3, 2); }, "", State::Passed, ""},
        {[](auto &c) { c.SetTicketSendDetailState(model::CopyState(model::AppUserStateDisabled())); }, "",
         State::Open, "当前消费券状态为[不启用]，不能使用！"},
        {[](auto &c) { c.TicketSendDetailType = "折扣券"; }, "", State::Open,
         "系统不存在消费券类型为[折扣券]的消费券，请检查中心消费券类型设法设置正确！"},
    };
    for (const Case &c : cases) {
        auto coupon = Coupon("Q100");
        c.change(*coupon);
        Serve(coupon, c.branches);
        EXPECT_EQ(Check(20), c.state) << c.tips;
        EXPECT_EQ(model->Tips(), c.tips);
    }

    // The fixture's branch is 5, which is not in the list. This refusal is a message on the prompt
    // rather than a tip, hence its place outside the table.
    Serve(Coupon("Q100"), "[3, 9]");
    prompt.ExpectMessage("消费券[Q100]不允许在当前店使用！");
    EXPECT_EQ(Check(20), State::Open);
    EXPECT_TRUE(prompt.AllAnswered());

    // A failed call must not escape Ok: it becomes a tip and the dialog stays open. Only the start
    // of the tip is compared, as the rest depends on the error.
    server.PlanFault("BizJsonRPC.readTicketSendByCode", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "boom"});
    EXPECT_EQ(Check(20), State::Open);
    EXPECT_EQ(model->Tips().rfind("消费券查询异常[", 0), 0u) << model->Tips();
}

TEST_F(ValidTicketTest, APasswordIsGuessedAtMostThreeTimes)
{
    auto coupon = Coupon("Q100");
    coupon->TicketSendDetailPassword = "8642";
    Serve(coupon);

    // a wrong one asks again; a cancel keeps the dialog open without a result
    prompt.Expect(PromptKind::InputCode, "请输入消费券密码：").Answer("1111");
    prompt.ExpectMessage("消费券密码不正确！");
    prompt.Expect(PromptKind::InputCode, "请输入消费券密码：").Cancel();
    EXPECT_EQ(Check(20), State::Open);
    EXPECT_EQ(model->TakeCoupon(), nullptr);

    // the second OK of the same check: one more wrong guess, then the right one
    prompt.Expect(PromptKind::InputCode).Answer("2222");
    // Ok is pressed on the kept model, not through Check. 1111 and 2222 make two wrong guesses on
    // it, below the limit of three, so 8642 still passes.
    prompt.ExpectMessage("消费券密码不正确！");
    prompt.Expect(PromptKind::InputCode).Answer("8642");
    EXPECT_EQ(model->Ok(), State::Passed);

    // three wrong guesses end the check
    for (int i = 0; i < 2; ++i) {
        prompt.Expect(PromptKind::InputCode).Answer("0000");
        prompt.ExpectMessage("消费券密码不正确！");
    }
    prompt.Expect(PromptKind::InputCode).Answer("0000");
    prompt.ExpectMessage("消费券密码错误次数过多！");
    // The new model starts counting afresh, so it takes three wrong guesses again. Once ended it
    // stays ended: the next Ok asks for nothing, as no further prompt is scripted.
    EXPECT_EQ(Check(20), State::Ended);
    EXPECT_EQ(model->Ok(), State::Ended);
    EXPECT_TRUE(prompt.AllAnswered());

    EXPECT_TRUE(sale::SameSecret("8642", "8642"));
    // A guess that merely begins with the password is wrong too.
    EXPECT_FALSE(sale::SameSecret("8642", "86420"));
    EXPECT_FALSE(sale::SameSecret("", "1"));
}

//! The pad key of the dialog with that caption.
QPushButton *PadKey(QWidget &dialog, const char *caption)
{
    for (QPushButton *key : dialog.findChildren<QPushButton *>())
        if (key->text() == QString::fromUtf8(caption))
            return key;
    // Null lets a test assert that a key exists; clicking a caption that is missing would crash.
    return nullptr;
}

TEST_F(ValidTicketTest, TheDialogTypesOnThePadAndEnterInTheValueChecks)
{
    // Qt needs its application object before the first widget is made.
    uitest::EnsureApp();
    Serve(Coupon("Q100"));
    // Declared before the dialog, the model is destroyed after it.
    sale::TValidTicketModel checked(Env());
    sale::TFrmTouchValidTicket dialog(checked, true);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("消费券验证"));
    ASSERT_NE(PadKey(dialog, "确定(Enter)"), nullptr);
    ASSERT_NE(PadKey(dialog, "取消(ESC)"), nullptr);
    EXPECT_FALSE(dialog.Tips()->isVisible());

    QTest::keyClicks(dialog.NumberBox(), "Q100");
    QTest::keyClick(dialog.NumberBox(), Qt::Key_Return);
    // The dialog's own focusWidget is asked because it answers even when the window is not active.
    EXPECT_EQ(dialog.focusWidget(), dialog.ValueBox()) << "Enter in the number moves to the value";
    for (const char *key : {"1", "9", ".", "9", "9"})
        PadKey(dialog, key)->click();
    EXPECT_EQ(dialog.ValueBox()->text(), "19.99") << "the pad types into the field last focused";
    EXPECT_EQ(dialog.NumberBox()->text(), "Q100");
    QTest::keyClick(dialog.ValueBox(), Qt::Key_Return);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Tips()->text(), QString::fromUtf8("消费券不存在！"));

    // Five presses clear the five characters of "19.99".
    for (int i = 0; i < 5; ++i)
        PadKey(dialog, "Backspace")->click();
    QTest::keyClicks(dialog.ValueBox(), "20.0008");
    EXPECT_EQ(dialog.ValueBox()->text(), "20.0008") << "decimals beyond the cent are typed as they are";
    // This is the keypad's Enter; the main Return key was used above, and both must run the check.
    QTest::keyClick(dialog.ValueBox(), Qt::Key_Enter);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_NE(checked.TakeCoupon(), nullptr);

    sale::TValidTicketModel cancelled(Env());
    sale::TFrmTouchValidTicket plain(cancelled, false);
    EXPECT_NE(PadKey(plain, "确定"), nullptr);
    QTest::keyClick(plain.NumberBox(), Qt::Key_Escape);
    EXPECT_EQ(plain.result(), QDialog::Rejected);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
