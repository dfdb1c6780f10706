// The log of the demo till at debug level after a day's card and sale work with known numbers:
// a member found by phone and a cash sale, a deposit and a card payment on the member's card
// (found by phone, with the text-message code), a times-card code scanned, and a sale whose
// upload the centre refuses. Each road runs as the cashier walks it; the log holds the member's
// phone, the card's number and the times-card code only masked.
#include "DemoTillFixture.h"

#include "cards/deposit/TFrmTouchCardDeposit.h"
#include "cards/input/TFrmCardUserInput.h"
#include "cards/timescard/TimesCardViews.h"
#include "core/LogProperties.h"

namespace {

using namespace demotill;

using DemoLogTest = DemoSaleTest;

constexpr const char *kPhone = "13900000001";
constexpr const char *kCard = "8800000001";
constexpr const char *kTimesCardCode = "551234567890123";

//! The cashier at the card windows on the message loop's timer: the card input gets the phone
//! (its button, the number, Enter), the deposit screen its first money key and F2; any other window is
//! declined with Esc and its class kept in `others`. Started.
void AtCardWindows(QTimer &keys, std::set<std::string> &others)
{
    keys.setInterval(5);
    QObject::connect(&keys, &QTimer::timeout, [&others, answered = static_cast<QWidget *>(nullptr)]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == answered)
            return;
        if (auto *input = dynamic_cast<cards::TFrmCardUserInput *>(modal)) {
            auto *edit = input->findChild<QLineEdit *>(QStringLiteral("edtPrintedNum"));
            if (!edit)
                return;
            answered = modal;
            // the phone's button, wherever the layout's input bar puts it
            if (auto *phone = input->findChild<QPushButton *>(QStringLiteral("pnlPhone")); phone && phone->isVisible())
                phone->click();
            else
                QTest::keyClick(input, Qt::Key_F6);
            // the box may hold the phone typed last: it is typed again
            for (int i = edit->text().size(); i > 0; --i)
                QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, QString::fromLatin1(kPhone));
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            return;
        }
        if (auto *deposit = dynamic_cast<cards::TFrmTouchCardDeposit *>(modal)) {
            answered = modal;
            QTest::mouseClick(deposit->Key(cards::depositkey::Money1), Qt::LeftButton);
            QCoreApplication::postEvent(deposit, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
            return;
        }
        if (!dynamic_cast<cards::TFrmExchangeCard *>(modal))
            others.insert(modal->objectName().toStdString() + "/" + typeid(*modal).name());
        QCoreApplication::postEvent(modal, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    keys.start();
}

TEST_F(DemoLogTest, NoPhoneCardNumberOrTimesCardCodeIsWrittenWholeIntoTheLog)
{
    afterBringToDemo = [this] {
        core::WriteFileAtomically(home / "logKit_touch.properties", core::LogPropertiesText("Debug", "FrontTill.log"));
        // the demo folder has no card reader: the member's card is taken by its number
        ASSERT_NE(Read(home / "PosConfig.xml").find("CardType=\"0000\""), std::string::npos);
    };
    fakecenter::TenantState &tenant = server.Tenant("1001");
    GrantResource(tenant, 1, 94, "收银界面允许会员录入");
    // a tenant whose members found by phone confirm a text-message code (the demo asks none)
    SetBookResource(tenant, "消费卡参数",
                    "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<消费卡参数><PosRemindCoupon>0</PosRemindCoupon>"
                    "<InputPhoneNeedSmsCheck>-1</InputPhoneNeedSmsCheck></消费卡参数>");
    const double before = fakecenter::cards::Balance(tenant, 5001);
    double deposited = 0;
    std::set<std::string> others;
    std::vector<std::string> sold;
    RunDemoTill(false, [&](TDemoTill &demo) {
        // a member found by phone, and a cash sale
        Type(demo.Sale, kBarcode);
        EnterMemberByPhone(demo, kPhone);
        ASSERT_NE(demo.Sale.PeekCurrentOrder(), nullptr);
        EXPECT_EQ(demo.Sale.PeekCurrentOrder()->CustomerId, "5001") << demo.Sale.View().TipHtml;
        ASSERT_TRUE(KeepCashOrderNumbers(demo, sold));
        {
            bool seen = false;
            QTimer cashier;
            AnswerCashWindow(cashier, seen, Qt::Key_Return, nullptr);
            EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
            EXPECT_TRUE(seen);
        }
        ASSERT_EQ(sold.size(), 1u) << demo.Sale.View().TipHtml;

        QTimer keys;
        AtCardWindows(keys, others);
        // a deposit on the member's card, found by phone
        EXPECT_TRUE(demo.Frame.Actions().Run("actCardDeposit"));
        deposited = fakecenter::cards::Balance(tenant, 5001);
        EXPECT_GT(deposited, before) << "the deposit was not booked";

        // a card payment on it, found by phone with the text-message code
        Type(demo.Sale, kBarcode);
        demo.Prompt.Expect(testsupport::PromptKind::InputNumberString, "请输入短信验证码：")
            .AnswerBy([this]() -> testsupport::PromptAnswer {
                const auto sent = server.JournalOf("SmsSendRPC.sendCode");
                return sent.empty() ? std::string() : sent.back().Params.at(0).get<std::string>();
            });
        EXPECT_TRUE(demo.Frame.Actions().Run("actCardPayment"));
        EXPECT_TRUE(Contains(demo.Sale.View().TipHtml, "单据已卡结算")) << demo.Sale.View().TipHtml;

        // a times-card code scanned into the input box: the exchange screen looks it up (the
        // demo centre holds no times card) and is left with Esc
        demo.Prompt.Expect(testsupport::PromptKind::Message,
                           std::string("未找到付款码为") + kTimesCardCode + "的次卡，请核对您的输入是否正确！");
        Type(demo.Sale, kTimesCardCode);
        keys.stop();

        // a sale whose upload the centre refuses
        fakecenter::TenantFault refusal;
        refusal.What = fakecenter::TenantFault::Kind::ErrorWithCode;
        refusal.Code = 500;
        refusal.Message = "单据数据校验失败";
        server.PlanFault("PosOrderRPC.uploadPosOrder", refusal);
        const std::size_t uploads = server.JournalOf("PosOrderRPC.uploadPosOrder").size();
        Type(demo.Sale, kBarcode);
        EnterMemberByPhone(demo, kPhone);
        {
            bool seen = false;
            QTimer cashier;
            AnswerCashWindow(cashier, seen, Qt::Key_Return, nullptr);
            EXPECT_TRUE(demo.Frame.Actions().Run("actCashPayment"));
        }
        EXPECT_TRUE(WaitFor([&] {
            return server.JournalOf("PosOrderRPC.uploadPosOrder").size() > uploads
                   && Contains(Read(home / "Logs" / "FrontTill.log"), "单据数据校验失败");
        }));
    });
    const std::string log = Read(home / "Logs" / "FrontTill.log");
    EXPECT_TRUE(Contains(log, "[DEBUG]")) << "the log is at debug level";
    for (const char *number : {kPhone, kCard, kTimesCardCode}) {
        const auto at = log.find(number);
        EXPECT_EQ(at, std::string::npos)
            << number << " whole in the log: " << log.substr(log.rfind('\n', at) + 1, 400);
    }
    // the roads ran: the numbers are there, masked
    EXPECT_TRUE(Contains(log, "*******0001")) << "the phone's look-up";
    EXPECT_TRUE(Contains(log, "******0001")) << "the card's number";
    EXPECT_TRUE(Contains(log, "SCAN: ***********0123")) << "the times-card code";
    // the deposit's and the card payment's lines name the card's balance before each
    EXPECT_TRUE(Contains(log, core::Format(" 存款前余额:%.2f ", before))) << "the deposit's line";
    EXPECT_TRUE(Contains(log, core::Format(" 消费前余额:%.2f ", deposited))) << "the card payment's line";
    EXPECT_TRUE(others.empty()) << *others.begin();
    if (HasFailure())
        std::cout << log << std::endl;
}

} // namespace
