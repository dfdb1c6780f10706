// The electronic-card dialogs over a till session (book 4020, branch 5) against the tenant
// server's member centre and card service on loopback: the QR key and a golden QR code in both
// encodings, the phone checks of both dialogs, the member-centre dialog's panels by till and
// tenant, the layout order, the swipe buffer on the shared reader and the IC read by printed
// number; and both views offscreen.
#include "MemberCentreFixture.h"
#include "UiTestApp.h"
#include "cards/input/CardInputDevices.h"
#include "cards/online/OnlineCardModel.h"
#include "cards/online/OnlineCardViews.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "support/SimulatedSmartCard.h"
#include "support/SimulatedCardReaders.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace cards {
namespace {

using nlohmann::json;
using K = OnlineCardKind;

// The fixture hands this scope to the dialogs through env.ScopeId, and the decryption tests pass
// it directly. The two codes below open only with the key built from it.
constexpr const char *kScope = "5f3c-9a01-77";
//! "13800005555,王小明,19900101,1,QR" under the scope's key: as GBK bytes, and as UTF-8 bytes.
constexpr const char *kGbkQr =
    "52D42F3694A5C41618E8A894F080B2356DD4056F3D74B4EB54E163B1E936E9AA9C00BA5698E210B4BAF14FF489C77B42";
constexpr const char *kUtf8Qr =
    "2BBE0DBB0F46E52779C52A3612DDC31584060A26AD48566A16885C9D2AA12A68C282EF6BD3992313BA7E42C9D5CE0D42";
// Both codes must give this one text. The result is compared in the same form whichever encoding
// the encrypted bytes were in.
constexpr const char *kQrMember = "13800005555,王小明,19900101,1,QR";

// Models are fed keys, readers and cards through env, and the member centre's answers come from
// records that each test adds. The clock is a plain value that Type moves forward, so the speed of
// typing is part of a test's input.
class OnlineCardTest : public membertest::MemberCentreTest
{
protected:
    OnlineCardTest()
    {
        env.Prompt = &prompt;
        env.ScopeId = kScope;
        // The lambda reads the member at each call, so the models see every step that Type makes,
        // not the time at which env was filled.
        env.Clock = [this] { return clock; };
    }

    json Card(int num, const std::string &storage, const std::string &phone) { return CardJson(num, storage, phone); }
    void AddMember(const std::string &phone, long long id, const std::vector<json> &cards) { AddMemberWith(phone, id, cards); }
    // The clock moves after each character, as the dialogs may tell a reader from a hand by the
    // gap between keys. TDateTime counts in days, hence the division by 86400. The default 0.01 s
    // stands for a reader; tests pass 0.5 or 1.0 for slow typing.
    void Type(OnlineCardInputBase &dialog, const std::string &text, double gapSeconds = 0.01)
    {
        for (const char c : text) {
            // The cast keeps bytes above 0x7F from becoming negative key values where char is
            // signed.
            dialog.KeyPress(static_cast<unsigned char>(c));
            clock = core::TDateTime(clock.Value() + gapSeconds / 86400.0);
        }
    }

    OnlineCardEnv env;
    core::TDateTime clock = now;
};

TEST(ECardQrText, TheKeyAndTheGoldenCodeInBothEncodings)
{
    // The dashes are dropped and the rest is filled with zeros on the left to 32 digits:
    // "5f3c-9a01-77" leaves ten digits behind 22 zeros. A scope that already has 32 digits is used
    // as it is.
    EXPECT_EQ(BuildECardQrKey(kScope), "00000000000000000000005f3c9a0177");
    EXPECT_EQ(BuildECardQrKey("0123456789abcdef0123456789abcdef"), "0123456789abcdef0123456789abcdef");
    // The last argument chooses how the decrypted bytes are read: true for the till's code page,
    // false for UTF-8. The wrong choice still decrypts but spoils the name, as the third check
    // shows.
    EXPECT_EQ(DecryptECardQrText(kGbkQr, kScope, true), kQrMember) << "the till's code page";
    EXPECT_EQ(DecryptECardQrText(kUtf8Qr, kScope, false), kQrMember) << "UTF-8";
    EXPECT_NE(DecryptECardQrText(kUtf8Qr, kScope, true), kQrMember) << "UTF-8 read in the till's code page";
    // the landed cipher writes what the raw tenants read
    const std::string own = core::EncryptWithHexKey(kQrMember, BuildECardQrKey(kScope));
    EXPECT_EQ(DecryptECardQrText(own, kScope, true), kQrMember);

    // This is a well-formed code, but made with another scope's key, so the failure comes from the
    // key and not from the form of the text.
    std::string wrongPadding = core::EncryptWithHexKey("abc", BuildECardQrKey("1111-2222"));
    // The inputs are text that is not hex, a short piece, a code cut to 40 digits (20 bytes), a
    // code with a stray character, one under the wrong key, and nothing. Each must give the empty
    // text rather than an exception or garbage.
    for (const std::string &garbled : {std::string("not a code"), std::string("52D42F36"),
                                       std::string(kGbkQr).substr(0, 40), std::string(kGbkQr) + "Z", wrongPadding,
                                       std::string()})
        EXPECT_EQ(DecryptECardQrText(garbled, kScope, true), "") << garbled;
}

TEST(ECardQrText, ThePhoneTextHasFiveFields)
{
    // The second and fourth fields stay empty but keep their commas, so the text splits into as
    // many fields as a scanned code.
    EXPECT_EQ(ECardPhoneText("13800001111"), "13800001111,,18991230,,PHONE");
}

TEST_F(OnlineCardTest, ThePlainDialogTakesAPhoneNoCardButAnIcCardHas)
{
    // The two members differ in the storage of their card. An IC card does not stand in the way of
    // the phone, while a magnetic card does.
    AddMember("13800001111", 6000000001LL, {Card(11, "IC卡", "13800001111")});
    AddMember("13800002222", 6000000002LL, {Card(12, "磁条卡", "13800002222")});
    struct Row
    {
        std::string phone;
        const char *refusal; // null: accepted
    };
    // Seven digits pass and six are refused, so seven is the shortest accepted length. "P12" is
    // too short with or without its letter.
    const std::vector<Row> rows = {
        {"13800001111", nullptr},
        {"13800002222", "手机号码[13800002222]已存在发卡记录！"},
        {"1380000", nullptr},
        {"138000", "手机号码不符合，请检查输入是否正确！"},
        {"P12", "手机号码不符合，请检查输入是否正确！"},
    };
    for (const Row &row : rows) {
        OnlineCardModel dialog(env);
        dialog.SelectKind(K::Phone);
        EXPECT_EQ(dialog.Prompt(), onlinetexts::kTipPhone);
        Type(dialog, row.phone);
        if (row.refusal)
            prompt.ExpectMessage(row.refusal);
        dialog.KeyPress(OnlineCardInputBase::kEnter);
        // Both sides are booleans, so one line checks accepted and refused rows alike. The next
        // line adds that a refusal leaves the field selected, ready to be typed over.
        EXPECT_EQ(dialog.State() == OnlineCardModel::Outcome::Ok, row.refusal == nullptr) << row.phone;
        EXPECT_EQ(dialog.EditSelected(), row.refusal != nullptr) << row.phone;
        EXPECT_TRUE(prompt.AllAnswered()) << row.phone;
    }

    // a phone that is some card's printed number is refused too
    Tenant().AddRecords("cardUsers", json::array({Card(13, "磁条卡", "")}));
    // The card carries no phone, so the refusal can come only from the check of printed numbers.
    json printed = Card(14, "磁条卡", "");
    printed["cardUserPrintedNum"] = "13800003333";
    Tenant().AddRecords("cardUsers", json::array({printed}));
    OnlineCardModel dialog(env);
    dialog.SelectKind(K::Phone);
    // The message names the number without the blanks around it, so the field is trimmed before it
    // is looked up.
    dialog.SetEdit(" 13800003333 ");
    prompt.ExpectMessage("表面卡号[13800003333]已存在发卡记录！");
    dialog.Ok();
    EXPECT_EQ(dialog.State(), OnlineCardModel::Outcome::Open);

    std::string text;
    // Starting at -1, which is no kind, shows that the call really wrote the value. This dialog
    // reports 1 for the phone and 0 for the QR code.
    int kind = -1;
    // The callback plays the cashier: it receives the open model and acts on it, and the call
    // returns true if the model was confirmed.
    EXPECT_TRUE(InputOnlineCard(text, kind, env, [&](OnlineCardModel &model) {
        model.SelectKind(K::Phone);
        Type(model, "1380000-1111");
        model.TouchKey("确定");
    }));
    EXPECT_EQ(text, "13800001111,,18991230,,PHONE") << "the key filter drops the '-'";
    EXPECT_EQ(kind, 1);
}

TEST_F(OnlineCardTest, ThePlainDialogDecryptsItsQrCodeByTheTenantList)
{
    std::string text;
    int kind = -1;
    auto scan = [&](const char *code) {
        return InputOnlineCard(text, kind, env, [&](OnlineCardModel &model) {
            EXPECT_EQ(model.Kind(), K::QrCode);
            EXPECT_EQ(model.Prompt(), onlinetexts::kTipQr);
            model.SetEdit(code);
            model.KeyPress(OnlineCardInputBase::kEnter);
        });
    };
    ASSERT_TRUE(scan(kGbkQr)) << "4020 takes the text as decrypted";
    EXPECT_EQ(text, kQrMember);
    EXPECT_EQ(kind, 0);
    // The list now names another tenant, so book 4020 is no longer on it and its codes are read as
    // UTF-8.
    tenants.Set(config::tenantlist::RawQrText, {"4444"});
    ASSERT_TRUE(scan(kUtf8Qr));
    EXPECT_EQ(text, kQrMember);
    // A code that cannot be decrypted still confirms the dialog and overwrites the earlier text
    // with an empty one. Callers must therefore check the text as well as the return value.
    ASSERT_TRUE(scan("0123456789")) << "the card issue refuses the empty text";
    EXPECT_EQ(text, "");
    // Ok on an empty field leaves the dialog open, so Cancel is what ends it and makes the call
    // return false.
    EXPECT_FALSE(InputOnlineCard(text, kind, env, [](OnlineCardModel &model) { model.Ok(); model.Cancel(); }))
        << "an empty field confirms nothing";
}

TEST_F(OnlineCardTest, TheMemberCentreDialogOpensByTillAndTenant)
{
    struct Row
    {
        bool ic;
        bool phoneOnlyHidden;
        K selected;
        const char *prompt;
        std::vector<int> lefts; // card, phone, QR; -1 hidden
    };
    // Visible panels are packed from 8 in steps of 90, and a hidden one leaves no gap: without the
    // card panel the phone moves from 98 to 8. The last row shows that the tenant list hides the
    // phone only in IC mode.
    const std::vector<Row> rows = {
        {false, false, K::CardNo, "请输入卡号", {8, 98, 188}},
        {true, false, K::Phone, "请输入手机号码", {-1, 8, 98}},
        {true, true, K::QrCode, "请扫描顾客手机屏幕上的二维码", {-1, -1, 8}},
        {false, true, K::CardNo, "请输入卡号", {8, 98, 188}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        env.IcMode = row.ic;
        // The list is set in every row, also to empty, so that one row's tenant does not carry
        // over to the next.
        tenants.Set(config::tenantlist::PhoneOnlyHidden, row.phoneOnlyHidden ? std::vector<std::string>{"4020"}
                                                                              : std::vector<std::string>{});
        CrmOnlineCardModel dialog(env);
        dialog.Show();
        EXPECT_EQ(dialog.Kind(), row.selected) << "row " << i;
        EXPECT_EQ(dialog.Prompt(), row.prompt) << "row " << i;
        const K kinds[3] = {K::CardNo, K::Phone, K::QrCode};
        for (int k = 0; k < 3; ++k) {
            const OnlineCardPanel &panel = dialog.Panel(kinds[k]);
            // The position of a hidden panel is not checked; -1 merely stands for "not visible" in
            // the table.
            EXPECT_EQ(panel.Visible ? panel.Left : -1, row.lefts[k]) << "row " << i << " panel " << k;
        }
    }
}

TEST_F(OnlineCardTest, TheLayoutOrderPlacesVisiblePanelsAndSelectsTheFirst)
{
    env.Shortcuts = true;
    // Five names fill three places. The unknown name takes none, and the two spellings of the card
    // number take one between them, so the order is QR code at 8, card at 98 and phone at 188.
    env.LayoutSequence = {"未知", "激活二维码", "卡号(F5)", "卡号", "手机号码"};
    CrmOnlineCardModel dialog(env);
    dialog.Show();
    EXPECT_EQ(dialog.Kind(), K::QrCode);
    EXPECT_EQ(dialog.Panel(K::QrCode).Left, 8);
    EXPECT_EQ(dialog.Panel(K::CardNo).Left, 98);
    EXPECT_EQ(dialog.Panel(K::Phone).Left, 188);
    EXPECT_EQ(dialog.Caption(K::CardNo), "卡号(F5)");
    EXPECT_EQ(dialog.Caption(K::Phone), "手机号码(F3)");
    EXPECT_EQ(dialog.Caption(K::QrCode), "激活二维码(F4)");
    tenants.Set(config::tenantlist::IcCardByNumber, {"4020"});
    // A new model is made after the list has changed. The panel keeps its place in the enum and
    // its F4 key, but its caption now offers reading the IC card.
    EXPECT_EQ(CrmOnlineCardModel(env).Caption(K::QrCode), "读取IC卡(F4)");
}

TEST_F(OnlineCardTest, ASwipeOnTheSharedReaderKeepsTheDigitsAfterTheSentinel)
{
    Parameter().IDCardInputByHand = true;
    env.IdCardEnabled = true;
    testsupport::SimulatedMagneticCardReader reader;
    env.Reader = &reader;
    std::string text;
    int kind = -1;
    EXPECT_TRUE(InputCrmOnlineCard(text, kind, env, [&](CrmOnlineCardModel &model) {
        EXPECT_TRUE(reader.Hooked());
        EXPECT_TRUE(reader.DataEventEnabled());
        // Gaps of half a second are too slow for a reader, so with the detection on these keys are
        // dropped, and the Enter after them finds nothing to confirm.
        Type(model, "12345", 0.5); // typed by hand: swallowed, never in the field
        model.KeyPress(OnlineCardInputBase::kEnter);
        EXPECT_EQ(model.Edit(), "");
        EXPECT_EQ(model.State(), CrmOnlineCardModel::Outcome::Open);
        // The blanks and the leading ';' are cut off, which leaves "1234567890". The swipe
        // confirms by itself, with no Enter after it.
        reader.Swipe("", " ;1234567890 ");
        EXPECT_TRUE(reader.DataEventEnabled()) << "re-armed";
    }));
    EXPECT_EQ(text, "1234567890");
    EXPECT_EQ(kind, 2);
    // The reader is shared and outlives the dialog, so both the hook and the data event must be
    // given back when the call returns.
    EXPECT_FALSE(reader.Hooked()) << "released with the dialog";
    EXPECT_FALSE(reader.DataEventEnabled());

    // fast keys are a reader too; a read error shows its box and re-arms
    EXPECT_TRUE(InputCrmOnlineCard(text, kind, env, [&](CrmOnlineCardModel &model) {
        // The box is announced before Fail raises it. The keys that follow show that a read error
        // does not end the input: seven characters at 0.01 s apart count as a swipe and Enter
        // confirms them.
        prompt.Expect(testsupport::PromptKind::SystemBox, devicetexts::kReadFailed);
        reader.Fail();
        Type(model, "9876543");
        model.KeyPress(OnlineCardInputBase::kEnter);
    }));
    EXPECT_EQ(text, "9876543");

    // without the detection the keys are the field's, and "=" confirms
    Parameter().IDCardInputByHand = false;
    EXPECT_TRUE(InputCrmOnlineCard(text, kind, env, [&](CrmOnlineCardModel &model) {
        // One second between keys would be too slow under the detection. With it off they all
        // reach the field, where the key filter drops the dash and leaves "5566".
        Type(model, "55-66", 1.0);
        model.KeyPress(CrmOnlineCardModel::kEnterAlias);
    }));
    EXPECT_EQ(text, "5566");
}

TEST_F(OnlineCardTest, TheMemberCentreDialogRefusesThePhoneOfAMember)
{
    AddMember("13800001111", 6000000001LL, {Card(11, "磁条卡", "13800001111")});
    AddMember("13800002222", 6000000002LL, {});
    // A new dialog is opened for each phone, so a parameter changed between two calls applies to
    // the next one from its start.
    auto confirm = [&](const std::string &phone) {
        CrmOnlineCardModel dialog(env);
        dialog.Show();
        dialog.SelectKind(K::Phone);
        Type(dialog, phone);
        dialog.KeyPress(OnlineCardInputBase::kEnter);
        return dialog.State() == CrmOnlineCardModel::Outcome::Ok;
    };
    prompt.ExpectMessage("手机号码[13800002222]已存在会员！");
    EXPECT_FALSE(confirm("13800002222"));
    EXPECT_TRUE(confirm("13800009999"));
    // With this parameter what matters is having a card, not being a member. 13800002222 has none
    // and passes now, while 13800001111 is still refused.
    Parameter().PosRegCustomerDeliverCard = true;
    EXPECT_TRUE(confirm("13800002222")) << "a member without card may open one";
    prompt.ExpectMessage("手机号码[13800001111]已存在会员！");
    EXPECT_FALSE(confirm("13800001111"));
    prompt.ExpectMessage("手机号码不符合，请检查输入是否正确！");
    EXPECT_FALSE(confirm("12"));
    // This lifts the length check alone; "12" passes because no member has that phone either.
    Parameter().CustomerNotCheckPhoneLength = true;
    EXPECT_TRUE(confirm("12"));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlineCardTest, TheIcCardIsReadByItsPrintedNumber)
{
    tenants.Set(config::tenantlist::IcCardByNumber, {"4020"});
    Tenant().AddRecords("cardUsers", json::array({Card(17, "IC卡", "")}));
    testsupport::SimulatedSmartCard smart(&state);
    // The service is made on demand through the lambda, so the dialog reads whatever lies on the
    // simulated field at that moment.
    env.CardService = [&] { return smart.CreateCardService(); };
    int processed = 0;
    env.ProcessMessages = [&] { ++processed; };

    CrmOnlineCardModel dialog(env);
    dialog.Show();
    // Selecting the panel starts the read at once, so the message has to be announced before
    // SelectKind. Nothing lies on the field yet, which gives the unreadable-card text.
    prompt.ExpectMessage(devicetexts::kCardUnreadable);
    dialog.SelectKind(K::QrCode);
    EXPECT_EQ(dialog.Prompt(), onlinetexts::kTipIc);
    EXPECT_EQ(processed, 1);

    platform::TCardData data;
    data.SerialNo = 0x4712;
    // The card is readable, but the server knows only card 17, so the lookup of 18 fails and the
    // dialog stays open. Selecting the same kind again repeats the read.
    data.CenterData.CardUserNum = 18;
    data.CenterData.PrintedNum = "P18";
    data.IssueData.State = platform::cardstate::Issued;
    smart.LayCard(data);
    prompt.ExpectMessage(devicetexts::kNoCard);
    dialog.SelectKind(K::QrCode);
    EXPECT_EQ(dialog.State(), CrmOnlineCardModel::Outcome::Open);

    data.CenterData.CardUserNum = 17;
    data.CenterData.PrintedNum = "P17";
    // The old card is taken off first, so that a single card lies on the field when the next read
    // runs.
    smart.Field().RemoveCards();
    smart.LayCard(data);
    std::string text;
    int kind = -1;
    // With the QR panel first in the layout, Show selects it and reads the card straight away. The
    // dialog is confirmed before the callback would run, so reaching the callback is a failure.
    env.LayoutSequence = {"激活二维码"};
    EXPECT_TRUE(InputCrmOnlineCard(text, kind, env, [](CrmOnlineCardModel &) { FAIL() << "closed on show"; }));
    EXPECT_EQ(text, "P17");
    EXPECT_EQ(kind, 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The base constructor has filled env by the time this one runs; what is added is the application
// object that widgets need. The view's context has a fixed clock of its own, apart from the one
// that Type moves.
class OnlineCardViewsTest : public OnlineCardTest
{
protected:
    OnlineCardViewsTest()
    {
        uitest::EnsureApp();
        context.clock = &fixed;
        env.Shortcuts = true;
    }
    core::FixedClock fixed{now};
    ui::DialogContext context;
};

TEST_F(OnlineCardViewsTest, ThePlainViewsKeysAndPanels)
{
    OnlineCardModel model(env);
    TFrmOnlineCard view(model, context);
    view.show();
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("电子卡"));
    // The shortcuts differ between the two dialogs: here F3 is the QR code and F4 the phone, while
    // in the member-centre dialog F3 is the phone and F4 the QR code.
    EXPECT_EQ(view.PanelOf(K::QrCode)->text(), QString::fromUtf8("激活二维码(F3)"));
    EXPECT_NE(view.PanelOf(K::QrCode)->styleSheet().indexOf("yellow"), -1);
    QTest::keyClick(view.Edit(), Qt::Key_F4);
    EXPECT_EQ(model.Kind(), K::Phone);
    EXPECT_EQ(view.Tips()->text(), QString::fromUtf8("请输入手机号码"));
    QTest::mouseClick(view.Key("1"), Qt::LeftButton);
    QTest::mouseClick(view.Key("2"), Qt::LeftButton);
    // The backspace key removes the last character, so "12" becomes "1", whereas the clear key
    // below empties the field.
    QTest::mouseClick(view.Key("退格"), Qt::LeftButton);
    EXPECT_EQ(view.Edit()->text(), "1");
    QTest::mouseClick(view.Key("清除"), Qt::LeftButton);
    EXPECT_EQ(view.Edit()->text(), "");
    QTest::mouseClick(view.PanelOf(K::QrCode), Qt::LeftButton);
    EXPECT_EQ(model.Kind(), K::QrCode);
    // Letters are accepted for a QR code, and F2 confirms without judging whether the text can be
    // decrypted.
    QTest::keyClicks(view.Edit(), "ab12");
    QTest::keyClick(view.Edit(), Qt::Key_F2);
    EXPECT_EQ(model.State(), OnlineCardModel::Outcome::Ok);
    EXPECT_FALSE(view.isVisible());
}

// A refused number stays in the field selected: the reader's next swipe (its keys, then Enter)
// and a keypad tap replace it rather than adding to it, on both dialogs.
TEST_F(OnlineCardViewsTest, TheNextSwipeReplacesARefusedNumber)
{
    AddMember("13800002222", 6000000002LL, {Card(12, "磁条卡", "13800002222")});
    AddMember("13800003333", 6000000003LL, {});
    OnlineCardModel plain(env);
    TFrmOnlineCard view(plain, context);
    view.show();
    QTest::keyClick(view.Edit(), Qt::Key_F4);
    QTest::keyClicks(view.Edit(), "13800002222");
    prompt.ExpectMessage("手机号码[13800002222]已存在发卡记录！");
    QTest::keyClick(view.Edit(), Qt::Key_Return);
    EXPECT_EQ(view.Edit()->selectedText(), QString("13800002222"));
    // No member has this second phone, so the Enter that follows is accepted. Had the keys been
    // added to the refused number, the member text below would show both.
    QTest::keyClicks(view.Edit(), "13800001111");
    EXPECT_EQ(view.Edit()->text(), QString("13800001111"));
    QTest::keyClick(view.Edit(), Qt::Key_Return);
    EXPECT_EQ(plain.State(), OnlineCardModel::Outcome::Ok);
    EXPECT_EQ(plain.MemberText(), "13800001111,,18991230,,PHONE");

    CrmOnlineCardModel crm(env);
    crm.Show();
    TFrmCrmOnlineCard crmView(crm, context);
    crmView.show();
    crm.SelectKind(K::Phone);
    // The kind was changed on the model and not through the view, so the widgets have to be
    // brought up to date by hand before keys are sent to them.
    crmView.Refresh();
    QTest::keyClicks(crmView.Edit(), "13800003333");
    prompt.ExpectMessage("手机号码[13800003333]已存在会员！");
    QTest::keyClick(crmView.Edit(), Qt::Key_Return);
    QTest::mouseClick(crmView.Key("5"), Qt::LeftButton);
    EXPECT_EQ(crm.Edit(), "5") << "a keypad tap replaces the refused number too";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlineCardViewsTest, TheMemberCentreViewFollowsItsPanels)
{
    env.IcMode = true;
    CrmOnlineCardModel model(env);
    model.Show();
    TFrmCrmOnlineCard view(model, context);
    view.show();
    EXPECT_FALSE(view.PanelOf(K::CardNo)->isVisible());
    EXPECT_EQ(view.PanelOf(K::Phone)->x(), 8);
    EXPECT_EQ(view.PanelOf(K::QrCode)->x(), 98);
    QTest::keyClick(view.Edit(), Qt::Key_F4);
    EXPECT_EQ(model.Kind(), K::QrCode);
    // F5 belongs to the card panel, which IC mode hides. The key must be ignored and leave the QR
    // code selected, or the cashier would be typing into a kind that is not on the screen.
    QTest::keyClick(view.Edit(), Qt::Key_F5);
    EXPECT_EQ(model.Kind(), K::QrCode) << "a hidden panel is not selected";
    QTest::keyClick(view.Edit(), Qt::Key_Escape);
    EXPECT_EQ(model.State(), CrmOnlineCardModel::Outcome::Cancelled);
}

} // namespace
} // namespace cards
