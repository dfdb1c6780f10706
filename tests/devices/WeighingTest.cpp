/*
 * Checks weighing from the choice of dialog by scale model down to the bytes exchanged with the
 * scale. The serial dialog runs over a pseudo-terminal pair: the test writes frames on the far
 * end, the port's receive event queues work on a dispatcher, and the dialog decodes it into
 * weight, lamps and money. The dialog of the default family gets its messages from a simulated
 * library instead. Timers move just when a test advances the scheduler, while waits for serial
 * data use real time with a limit.
 */
#include "core/Format.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/weighing/CalcWeightModel.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/ReadScaleWeight.h"
#include "ScaleFrames.h"
#include "SimulatedScaleLibrary.h"
#include "support/DeviceFakes.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

using namespace std::chrono_literals;
using testsupport::PromptKind;
using namespace testframes;

// --- Frames as the scales send them -----------------------------------------------------------

std::string Ind231Frame(char b, const char *weight)
{
    // The zero byte is added as a char; inside a C string literal it would end the text. With six
    // weight digits the frame is 17 bytes long, and the weight starts at offset 4.
    return std::string("\x02\x33") + b + '\x00' + weight + "000000\r";
}
std::string Cl5000Frame(char status, char sign, const char *weight)
{
    // With the seven digits used below this makes 14 bytes: two lead bytes, status, two spaces,
    // sign, digits and the end byte.
    return std::string("\x01\x02") + status + "\x20\x20" + sign + weight + "\x04";
}

// Runs the serial dialog on one end of a pseudo-terminal pair while the test plays the scale on
// the other. The rules read the fixture's fields, so a test steers them by setting a member.
class ComWeighingTest : public ::testing::Test
{
protected:
    ComWeighingTest()
    {
        // The lambda reads the field when it is called, so changing weighRound after the dialog is
        // open affects the next weighing.
        rules.WeighItemRound = [this] { return weighRound; };
        rules.ItemRoundToFen = [this] { return roundToFen; };
        rules.HasPrivilege = [this](const std::string &resource, const std::string &action) {
            // Records which right was asked for, so that a test can check the question as well as
            // the effect of the answer.
            asked = resource + "/" + action;
            return mayDelete;
        };
        rules.WriteTareLog = [this](double before) { tareLogs.push_back(before); };
    }

    std::unique_ptr<TComCalcWeightModel> Open(const std::string &model,
                                              const std::string &port = "COM3", int baud = 9600)
    {
        config::TSCalc scale;
        scale.CalcType = model;
        scale.Port = port;
        scale.BaudRate = baud;
        scale.Interval = 200;
        auto m = std::make_unique<TComCalcWeightModel>(
            TComCalcWeightDevices{*comm1, ui, scheduler, prompt, beeper, sleeper}, scale, rules);
        m->Price = 12.8;
        // Price and the change counter are set before Show, which opens the port and lets readings
        // begin.
        m->Changed = [this] { ++changes; };
        m->Show();
        return m;
    }
    //! Writes on the scale's end and lets the dialog handle what arrives.
    void Send(TComCalcWeightModel &m, const std::string &bytes, const std::string &expect)
    {
        // Waiting for the text alone would end at once when the same weight is sent twice. The
        // change count proves that a new reading was handled.
        const int before = changes;
        pty->FarWrite(bytes);
        EXPECT_TRUE(ui.RunUntil([&] { return changes > before && m.WeightText == expect; }, 2000ms))
            << "shown: " << m.WeightText << ", wanted " << expect;
    }
    void SendAndSettle(const std::string &bytes)
    {
        pty->FarWrite(bytes);
        // The condition is false throughout, so the queue runs for the full 150 ms. This is for
        // bytes that are not expected to complete a reading.
        ui.RunUntil([] { return false; }, 150ms);
    }

    testsupport::TempDir dir;
    //! A new scale on a new pseudo-terminal pair (a pair whose near end was closed may go).
    void Fresh()
    {
        // The port goes first, then the terminal pair it was opened on. Close a dialog before
        // calling Fresh, because the port it was given is destroyed here.
        comm1.reset();
        pty = std::make_unique<testsupport::PtyPair>();
        comm1 = std::make_unique<TComm1Port>(
            platform::PortMap({{"COM3", pty->Near().string()}, {"COM12", pty->Near().string()}}));
    }

    // Declared before comm1, whose port map needs the name of the near end. Destruction runs the
    // other way round, so the port is gone before the pair.
    std::unique_ptr<testsupport::PtyPair> pty = std::make_unique<testsupport::PtyPair>();
    std::unique_ptr<TComm1Port> comm1 = std::make_unique<TComm1Port>(
        platform::PortMap({{"COM3", pty->Near().string()}, {"COM12", pty->Near().string()}}));
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::ScriptedPrompt prompt;
    testsupport::RecordingBeeper beeper;
    testsupport::RecordingSleeper sleeper;
    testsupport::LogCapture log;
    TWeighingRules rules;
    bool weighRound = false;
    bool roundToFen = false;
    bool mayDelete = true;
    std::string asked;
    std::vector<double> tareLogs;
    int changes = 0;
};

TEST(WeighingEntry, TheScaleModelChoosesTheDialog)
{
    // Notes which dialog was asked for and with what arguments, then returns a prepared answer; an
    // empty answer plays a cancelled dialog.
    class Dialogs final : public IWeighingDialogs
    {
    public:
        std::optional<double> ReadComScaleWeight(bool cancelNeedsDeleteRight, double price) override
        {
            asked = "com " + std::to_string(cancelNeedsDeleteRight) + " " + core::Format("%.2f", price);
            return answer;
        }
        std::optional<double> ReadLowScaleWeight(double price) override
        {
            asked = "low " + core::Format("%.2f", price);
            return answer;
        }
        std::string asked;
        std::optional<double> answer;
    } dialogs;
    double weight = 7;
    dialogs.answer = 1.5;
    EXPECT_TRUE(ReadScaleWeight(dialogs, "OS2X_V2", weight, true, 9.9));
    // The 1 is the delete-right flag as text. The serial dialog receives it; the default dialog
    // takes just the price.
    EXPECT_EQ(dialogs.asked, "com 1 9.90");
    EXPECT_DOUBLE_EQ(weight, 1.5);
    // Lower-case "viva" goes to the default dialog, just like an empty name and DS1X.
    for (const char *model : {"DS1X", "", "viva"}) {
        EXPECT_TRUE(ReadScaleWeight(dialogs, model, weight, true, 2));
        EXPECT_EQ(dialogs.asked, "low 2.00") << model;
    }
    dialogs.answer.reset();
    weight = 7;
    EXPECT_FALSE(ReadScaleWeight(dialogs, "VIVA", weight, false, 2));
    EXPECT_DOUBLE_EQ(weight, 7) << "a cancelled dialog leaves the weight as it was";
}

TEST_F(ComWeighingTest, OpeningLineSettingsAndAnUnmappedPort)
{
    ASSERT_TRUE(pty->Ok());
    struct Case
    {
        const char *model;
        int baud;
        speed_t speed;
        int dataBits;
        platform::SerialParity parity;
    };
    using P = platform::SerialParity;
    // Baud is the configured rate, speed the one the line must get. CL5000 is set to 9600 and
    // still opens at 57600, while IND-231 follows its configured 4800.
    const Case cases[] = {
        {"VIVA", 9600, B9600, 7, P::Odd},        {"CL5000", 9600, B57600, 8, P::None},
        {"DS-781", 9600, B9600, 7, P::Odd},      {"HAOSHUN", 9600, B9600, 7, P::Odd},
        {"IND-231", 4800, B4800, 7, P::Odd},     {"DIGI_SM", 9600, B9600, 8, P::None},
        {"ZQ_J7", 9600, B9600, 8, P::None},      {"ACS-A280", 9600, B9600, 8, P::None},
    };
    for (const Case &c : cases) {
        Fresh();
        auto m = Open(c.model, "COM3", c.baud);
        EXPECT_TRUE(m->Reading()) << c.model;
        EXPECT_EQ(comm1->CommName(), "COM3");
        // A pseudo-terminal keeps only the speed; the rest is what the port was asked for.
        EXPECT_EQ(pty->NearSpeed(), c.speed) << c.model;
        EXPECT_EQ(comm1->Settings().DataBits, c.dataBits) << c.model;
        EXPECT_EQ(comm1->Settings().Parity, c.parity) << c.model;
        m->Close();
        Fresh();
    }

    // COM7 is not in the port map, so opening fails. The box has to be expected beforehand, since
    // it appears during Show.
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    auto m = Open("IND-231", "COM7");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Shown().back().text.rfind(
                  "电子秤连接失败，请检查设备后重新进入收银！\r\n端口[COM7]原因[", 0),
              0u);
    // A failed opening leaves the port with the name "NULL", not with COM7.
    EXPECT_EQ(comm1->CommName(), "NULL");
    EXPECT_FALSE(m->Reading());
    EXPECT_TRUE(log.Contains("[ERROR] 电子秤连接失败，请检查设备后重新进入收银！端口[COM7]"));
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None) << "no stable reading: OK is refused";
    EXPECT_EQ(m->WeightText, "0.000");

    // A library model without the scale libraries warns and refuses OK.
    auto later = Open("iSmart");
    EXPECT_FALSE(later->Reading());
    EXPECT_TRUE(log.Contains("电子秤[iSmart]没有可用的设备库"));
    later->Ok();
    EXPECT_EQ(later->Result, DialogResult::None);
}

TEST_F(ComWeighingTest, VivaPriceStartCommandAndFrames)
{
    ASSERT_TRUE(pty->Ok());
    auto m = Open("VIVA");
    m->SendPrice();
    // The price 12.80 travels as six digits of fen, 001280, inside a frame of 5 + 6 + 2 = 13
    // bytes. The literal is split because the digits after \x1b would otherwise be read as part of
    // the escape.
    EXPECT_EQ(pty->FarRead(13), "\x04\x02\x30\x31\x1b" "001280\x1b\x03");
    EXPECT_EQ(m->PriceText, "12.80");

    // The start command is repeated every 2000 ms of scheduler time for as long as no frame has
    // been decoded.
    scheduler.Advance(2000ms);
    EXPECT_EQ(pty->FarRead(5), "\x04\x02\x31\x30\x03");
    scheduler.Advance(2000ms);
    EXPECT_EQ(pty->FarRead(5), "\x04\x02\x31\x30\x03") << "again until the first frame";

    // A frame split over two receive events is decoded when the second part arrives.
    const std::string frame = VivaFrame('0', "01250");
    SendAndSettle(frame.substr(0, 12));
    EXPECT_EQ(m->WeightText, "0.000");
    Send(*m, frame.substr(12), "1.250");
    EXPECT_TRUE(m->Stable);
    EXPECT_EQ(m->StableLamp, Lamp::On);
    // 1.250 kg at 12.80 gives exactly 16.00, so no rounding rule affects this check.
    EXPECT_EQ(m->MoneyText, "16.00");
    EXPECT_FALSE(m->StartPending);
    scheduler.Advance(2000ms);
    EXPECT_EQ(pty->FarReadFor(100ms), "") << "started: no more start commands";

    // The escapes spell "0-125": the minus sign takes one of the five places and the last three
    // digits are thousandths, giving -0.125.
    Send(*m, VivaFrame('0', "\x30\x2D\x31\x32\x35"), "-0.125");
    Send(*m, VivaFrame('0', "0^000"), "超重");
    Send(*m, VivaFrame('0', "u0000"), "负载");
    // A state text such as an overload is not a weight, so OK asks for weighing. A weight of zero,
    // further down, is refused with a different message.
    prompt.ExpectMessage("请称重！");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None);
    // The first argument is now 1 instead of 0, which marks the same weight as unstable. OK then
    // refuses without a message.
    Send(*m, VivaFrame('1', "01250"), "1.250");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None) << "unstable: OK does nothing";
    Send(*m, VivaFrame('0', "00000"), "0.000");
    EXPECT_EQ(m->ZeroLamp, Lamp::On);
    prompt.ExpectMessage("称重数量不正确！");
    m->Ok();
    Send(*m, VivaFrame('0', "01234"), "1.234");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::Ok);
    EXPECT_DOUBLE_EQ(m->Weight, 1.234);
    EXPECT_TRUE(prompt.AllAnswered());

    // Zero and tare go on the wire; the tare is logged with the weights.
    m->Zero();
    EXPECT_EQ(pty->FarRead(5), "\x04\x02\x31\x31\x03");
    m->Tare();
    EXPECT_EQ(pty->FarRead(5), "\x04\x02\x31\x32\x03");
    // The log rule gets the weight from before the tare. Both numbers in the log line below are
    // 1.234 because the scale has sent no new frame since.
    EXPECT_EQ(tareLogs, std::vector<double>{1.234});
    EXPECT_TRUE(log.Contains("去皮前重量：1.234, 去皮后重量：1.234"));
}

TEST_F(ComWeighingTest, MoneyRulesOfTheWeighedLine)
{
    // The unmapped port keeps a real scale line out of this test; the weights are put in through
    // ShowWeight.
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    auto m = Open("VIVA", "COM7");
    m->Price = 12.8;
    const struct
    {
        bool weighRound, toFen;
        const char *money;
    } cases[] = {{true, false, "15.80"}, {false, true, "15.79"}, {false, false, "15.80"},
                 {true, true, "15.80"}};
    for (const auto &c : cases) {
        weighRound = c.weighRound;
        roundToFen = c.toFen;
        m->ShowWeight("1.234");
        EXPECT_EQ(m->MoneyText, c.money) << c.weighRound << c.toFen;
        EXPECT_DOUBLE_EQ(m->LastWeight, 1.234);
    }
    // An empty text reads as zero instead of leaving the last weight on display.
    m->ShowWeight("");
    EXPECT_EQ(m->WeightText, "0.000");
}

TEST_F(ComWeighingTest, SelfSendingScalesFrames)
{
    ASSERT_TRUE(pty->Ok());
    {
        auto m = Open("IND-231");
        const std::string frame = Ind231Frame('\x00', "012345");
        // Nine bytes end after the fifth weight digit, so the dialog has to keep an incomplete
        // frame until the rest arrives.
        SendAndSettle(frame.substr(0, 9));
        // The digits 012345 are shown as 1234.500: with this frame's status byte the last digit
        // counts tenths.
        Send(*m, frame.substr(9), "1234.500");
        EXPECT_TRUE(m->Stable);
        // The digits are the same in this frame and the next, so the status byte alone decides
        // between overload and underload.
        Send(*m, Ind231Frame('\x04', "000100"), "超重");
        Send(*m, Ind231Frame('\x06', "000100"), "超低");
        m->Close();
        Fresh();
    }
    {
        auto m = Open("DS-781");
        const std::string frame = Ds781Frame('\x02', "01.250");
        SendAndSettle(frame.substr(0, 20));
        Send(*m, frame.substr(20), "1.250");
        EXPECT_TRUE(m->Stable);
        m->Close();
        Fresh();
    }
    {
        auto m = Open("CL5000");
        // The seven digits count thousandths here, so 0001250 is 1.250.
        Send(*m, Cl5000Frame('\x31', ' ', "0001250"), "1.250");
        EXPECT_TRUE(m->Stable);
        EXPECT_EQ(m->NetLamp, Lamp::Off);
        EXPECT_EQ(m->ZeroLamp, Lamp::Off);
        Send(*m, Cl5000Frame('\x35', ' ', "0000000"), "0.000");
        EXPECT_EQ(m->ZeroLamp, Lamp::On);
        m->Zero();
        EXPECT_EQ(pty->FarRead(4), "\x01\x36\x35\x04");
        m->Close();
        Fresh();
    }
    {
        auto m = Open("ZQ_J7");
        // 200 ms is the Interval set in Open. This scale sends nothing by itself in the test; the
        // dialog asks with a single byte.
        scheduler.Advance(200ms);
        EXPECT_EQ(pty->FarRead(1), "\x11") << "the poll asks every Interval";
        Send(*m, ZqFrame('S', ' ', "01.250"), "1.250");
        EXPECT_TRUE(m->Stable);
        // The weight 2.000 is still displayed, although the F status makes it unstable and raises
        // the negative count.
        Send(*m, ZqFrame('F', ' ', "02.000"), "2.000");
        EXPECT_FALSE(m->Stable);
        EXPECT_EQ(m->NegativeCount, 1) << "status F counts as a negative reading";
        m->Tare();
        EXPECT_EQ(pty->FarRead(5), "<TK>\t");
        m->Close();
        Fresh();
    }
    {
        auto m = Open("HAOSHUN");
        // The frame carries no status: six places of weight, 15 spaces and the end byte make 22
        // bytes. Stability comes from two equal readings in a row.
        Send(*m, "  1250" + std::string(15, ' ') + "\r", "1.250");
        EXPECT_FALSE(m->Stable) << "the first reading differs from the last";
        Send(*m, "  1250" + std::string(15, ' ') + "\r", "1.250");
        EXPECT_TRUE(m->Stable);
        Send(*m, std::string(44, ' '), "负载");
        // Removes entries left by tares earlier in this test, so that the check below speaks for
        // this model alone.
        tareLogs.clear();
        // For this model zero and tare are refused with a message that sends the operator to the
        // scale itself.
        prompt.ExpectMessage("当前设备不支持，请在电子秤上操作【置零】！");
        m->Zero();
        prompt.ExpectMessage("当前设备不支持，请在电子秤上操作【去皮】！");
        m->Tare();
        EXPECT_TRUE(tareLogs.empty()) << "a refused tare writes no log";
        EXPECT_TRUE(prompt.AllAnswered());
        m->Close();
        Fresh();
    }
}

TEST_F(ComWeighingTest, DigiSmKeepsItsFrameAndBeepsAt2800)
{
    ASSERT_TRUE(pty->Ok());
    auto m = Open("DIGI_SM");
    Send(*m, DigiFrame("1.250"), "1.250");
    EXPECT_EQ(m->StableLamp, Lamp::Black);
    // Fewer than 61 new bytes: the kept frame is found again, which is no new reading.
    pty->FarWrite(std::string(30, 'z'));
    // 92 is the 62 bytes kept from the first frame plus the 30 filler bytes. Waiting on the size
    // shows that the filler arrived, since no new reading announces it.
    ASSERT_TRUE(ui.RunUntil([&] { return m->RxBuffer.size() == 92; }, 2000ms));
    EXPECT_FALSE(m->Stable);
    EXPECT_EQ(m->StableLamp, Lamp::Black);
    // A second frame of the same weight is stable.
    Send(*m, DigiFrame("1.250"), "1.250");
    EXPECT_TRUE(m->Stable);
    // After a new reading the buffer is cut back to one frame's length, so it does not grow while
    // the scale keeps sending.
    EXPECT_EQ(m->RxBuffer.size(), 62u);
    // A newer frame lies within the last 123 bytes once more than 61 bytes came.
    Send(*m, DigiFrame("2.500"), "2.500");

    for (int i = 0; i < 9; ++i)
        Send(*m, DigiFrame("U...."), "负载");
    // Parentheses matter: this is six tones of 2800, whereas braces would give the two values 6
    // and 2800.
    EXPECT_EQ(beeper.tones, (std::vector<int>(6, 2800))) << "three beeps at the 5th and the 9th";
}

TEST_F(ComWeighingTest, NegativeReadingsBeepCancelRightsAndAcsA280Tares)
{
    ASSERT_TRUE(pty->Ok());
    auto m = Open("ACS-A280");
    for (int i = 0; i < 9; ++i)
        Send(*m, "-0.100kg,U,G,S", "负载");
    // Negative readings follow the same pattern as the overloads of DIGI_SM, three beeps at a
    // time, but with a tone of 2500.
    EXPECT_EQ(beeper.tones, (std::vector<int>(6, 2500)));
    Send(*m, "1.000kg,U,N,S", "1.000");
    // A good reading sets the count back, so beeping needs a fresh run of negative readings.
    EXPECT_EQ(m->NegativeCount, 0);
    EXPECT_EQ(m->NetLamp, Lamp::On);

    // The tare command alternates between S000000 and T on successive presses, so the dialog has
    // to remember which one it sent last.
    m->Tare();
    EXPECT_EQ(pty->FarRead(9), "S000000\r\n");
    m->Tare();
    EXPECT_EQ(pty->FarRead(3), "T\r\n");
    m->Tare();
    EXPECT_EQ(pty->FarRead(9), "S000000\r\n");
    m->Show();
    m->Tare();
    EXPECT_EQ(pty->FarRead(9), "S000000\r\n") << "a newly shown dialog starts with S";
    m->Zero();
    EXPECT_EQ(pty->FarRead(3), "Z\r\n");

    // Closing without OK needs the delete right.
    m->CancelNeedsDeleteRight = true;
    mayDelete = false;
    prompt.ExpectMessage("当前用户没有[POS销售-删除]权限， 请和管理员联系！");
    // Cancel and CloseQuery each check the right and show the message themselves, which is why it
    // is expected once for each.
    m->Cancel();
    prompt.ExpectMessage("当前用户没有[POS销售-删除]权限， 请和管理员联系！");
    EXPECT_FALSE(m->CloseQuery());
    EXPECT_EQ(m->Result, DialogResult::None);
    // Deleting is the resource and querying the action: holding the query right of the delete
    // resource is what permits the cancel.
    EXPECT_EQ(asked, "删除/查询");
    // OK succeeds because 1.000 is still the last stable reading; the refused closings did not
    // disturb it.
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::Ok);
    EXPECT_TRUE(m->CloseQuery()) << "OK clears the need for the right";
    EXPECT_TRUE(prompt.AllAnswered());

    // Closed: the handler is gone, the port stays open for the sale screen.
    m->Close();
    EXPECT_TRUE(comm1->IsOpen());
    pty->FarWrite("2.000kg,U,N,S");
    // Time is allowed for the bytes to arrive, so an unchanged weight means the handler was
    // removed and not that the data was late.
    ui.RunUntil([] { return false; }, 150ms);
    EXPECT_EQ(m->WeightText, "1.000");
}

// A reading a scale cannot have sent, or one whose money is outside the money range, reaches the
// dialog through the port's receive event: it is logged and reads as an overload, which OK
// refuses, and the next good frame is read as ever.
TEST_F(ComWeighingTest, ReadingsThatCannotBeUsedAreRefusedAndTheDialogReadsOn)
{
    struct Case
    {
        const char *why;
        const char *frame;
        double price;
        bool roundToJiao;
        const char *shown;
        const char *logged;
    };
    // The first three fail on the weight itself. The last weight is ordinary, but 5 kg at 1e9 a
    // kilogram makes 5e9 yuan, which falls outside the money range and is logged with a different
    // text.
    const Case cases[] = {
        {"a weight of 3e8 kg priced to the jiao", "3e8,,,", 12.8, true, "超重", "电子秤读数超出称量范围"},
        {"the same priced to the fen", "3e8,,,", 12.8, false, "超重", "电子秤读数超出称量范围"},
        {"a negative one", "-3e8kg,U,N,S", 12.8, true, "超重", "电子秤读数超出称量范围"},
        {"a plain weight whose money is past any amount", "5.000kg,U,N,S", 1e9, true, "超重",
         "电子秤读数超出金额范围"},
    };
    // Stays on for all rows, so a row without rounding to the jiao takes the path that cuts to the
    // fen.
    roundToFen = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(pty->Ok());
        const std::size_t loggedBefore = log.Count(c.logged);
        weighRound = c.roundToJiao;
        auto m = Open("ACS-A280");
        Send(*m, "1.000kg,U,N,S", "1.000");
        // Money of the good 1.000 kg reading, taken before the price changes. The refused reading
        // must leave exactly this text in place.
        const std::string money = m->MoneyText;
        m->Price = c.price;
        pty->FarWrite(c.frame);
        // Waits on the log because a refusal is certain to add a line there. The count below then
        // proves that it was logged once, not repeatedly.
        EXPECT_TRUE(ui.RunUntil([&] { return log.Count(c.logged) > loggedBefore; }, 2000ms));
        EXPECT_EQ(m->WeightText, c.shown);
        EXPECT_EQ(m->MoneyText, money) << "nothing is priced from the reading";
        EXPECT_EQ(log.Count(c.logged), loggedBefore + 1) << log.Text();
        if (std::string(c.shown) == "超重") {
            EXPECT_FALSE(m->Stable);
            m->Ok();
            EXPECT_EQ(m->Result, DialogResult::None);
        }
        // The dialog is still reading.
        m->Price = 12.8;
        // Continues on the same dialog and port: 2 kg at the restored 12.80 gives 25.60.
        Send(*m, "2.000kg,U,N,S", "2.000");
        EXPECT_EQ(m->MoneyText, "25.60");
        m->Close();
        Fresh();
    }
}

// --- The dialog of the default scale family ---------------------------------------------------

class LowScaleTest : public ::testing::Test, protected SimulatedScaleLibrary
{
protected:
    std::unique_ptr<TCalcWeightModel> Open()
    {
        // The port name has spaces around it on purpose; the library must receive it trimmed, as
        // the openport check shows.
        auto m = std::make_unique<TCalcWeightModel>(
            TCalcWeightDevices{libs.LowScalePlette(), ui, scheduler, prompt, sleeper}, " COM1 ");
        m->Price = 10;
        return m;
    }
    // Sends a message as the library would and lets the dispatcher hand it to the dialog.
    void Post(int message, const std::string &chars) { PostFromLibrary(ui, message, chars); }

    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::ScriptedPrompt prompt;
    testsupport::RecordingSleeper sleeper;
};

TEST_F(LowScaleTest, MessagesOfTheScaleLibrary)
{
    auto m = Open();
    m->Show();
    // Index 1, because another library call is recorded before the port is opened.
    EXPECT_EQ(sim->Calls()[1], (VendorCall{"openport", {std::string("COM1"), std::int64_t{9600}}}));
    EXPECT_EQ(sleeper.Pauses(), std::vector<std::chrono::milliseconds>{400ms});

    // The unit is cut off and a leading zero becomes a blank, with a minus sign moved next to the
    // digit. The result keeps seven places: "-01.500kg" becomes " -1.500".
    const std::pair<const char *, const char *> weights[] = {
        {" 01.500kg", "  1.500"}, {"-01.500kg", " -1.500"}, {" 12.500kg", " 12.500"}};
    for (const auto &[sent, shown] : weights) {
        Post(kScaleWeight, sent);
        EXPECT_EQ(m->DisplayText, shown) << sent;
        EXPECT_TRUE(m->KgShown);
    }
    // The last weight of the table, 12.500, at the price of 10 set in Open.
    EXPECT_EQ(m->MoneyText, "125.00");
    // Indicator messages switch lamps by code: 1 turns the tare lamp on, 2 turns it off, and 3
    // lights the zero lamp.
    Post(kScaleIndicator, "1");
    EXPECT_TRUE(m->TareOn);
    Post(kScaleIndicator, "2");
    EXPECT_FALSE(m->TareOn);
    Post(kScaleIndicator, "3");
    EXPECT_TRUE(m->ZeroOn);
    Post(kScaleStatus, "稳定");
    EXPECT_EQ(m->StatusText, "稳定");
    // The text goes on the display, but it is no reading, so both the reading mark and the unit
    // are hidden.
    Post(kScaleOtherQuiet, "ERR");
    EXPECT_FALSE(m->ReadingShown);
    EXPECT_FALSE(m->KgShown);

    // Silent scale: two ticks without a marked message empty the display.
    scheduler.Advance(700ms);
    EXPECT_EQ(m->DisplayText, "ERR") << "the first tick only resets the mark";
    scheduler.Advance(700ms);
    EXPECT_EQ(m->DisplayText, "");
    EXPECT_EQ(m->MoneyText, "0.00");
    // An empty display asks for weighing, while a zero weight below is refused as a wrong
    // quantity.
    prompt.ExpectMessage("请称重！");
    m->Ok();
    Post(kScaleWeight, " 00.000kg");
    prompt.ExpectMessage("称重数量不正确！");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None);
    // A garbled display text that reads as an absurd weight is no weight to accept.
    Post(kScaleWeight, " 3e8kg");
    prompt.ExpectMessage("称重数量不正确！");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None);
    Post(kScaleWeight, " 01.250kg");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::Ok);
    EXPECT_DOUBLE_EQ(m->Weight, 1.25);
    EXPECT_TRUE(prompt.AllAnswered());

    m->Key(DialogKey::F3);
    m->Key(DialogKey::F5);
    EXPECT_EQ(sim->Calls().back().entry, "uCleart");
    m->Close();
    // The library can still send after the dialog is closed; the display must keep the accepted
    // 1.250.
    Post(kScaleWeight, " 09.000kg");
    EXPECT_EQ(m->DisplayText, "  1.250") << "a closed dialog takes no more messages";
}

TEST(LowScaleAbsent, OpenPortErrorAndRetry)
{
    testsupport::TempDir dir;
    DeviceBackendRegistry backends;
    // The registry has no prompt of its own, so the tips expected below come from the dialog.
    VendorLibraryRegistry libs(dir.Path(), backends, nullptr);
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::ScriptedPrompt prompt;
    testsupport::RecordingSleeper sleeper;
    TCalcWeightModel m({libs.LowScalePlette(), ui, scheduler, prompt, sleeper}, "COM1");
    prompt.Expect(PromptKind::Tip, "Open Port Error");
    m.Show();
    // F1 tries to open the port again, and a second failure must be reported like the first.
    prompt.Expect(PromptKind::Tip, "Open Port Error");
    m.Key(DialogKey::F1);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    m.Zero();
    EXPECT_TRUE(prompt.AllAnswered());
    // The reason in brackets tells a missing library apart from a scale that did not obey.
    EXPECT_EQ(prompt.Shown().back().text, "归零失败，请检查电子秤设置是否正确！\r\n[电子秤库不可用]");
    m.Cancel();
    EXPECT_EQ(m.Result, DialogResult::Cancel);
}

} // namespace
} // namespace devices
