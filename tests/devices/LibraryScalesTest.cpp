/*
 * Checks the layer that turns raw library answers into one common reading, without the sale screen
 * or its timers. A test scripts the answer of a library entry in SimulatedScales, passes the model
 * and the library set to ReadLibraryScale, and examines the kind, weight, flags and texts that
 * come back. Absent libraries are tested with the same calls plus zeroing and tare. TFailureLog,
 * which thins out repeated failure lines, is tested separately on a manual clock.
 */
#include "devices/connector/SerialControl.h"
#include "devices/weighing/readers/LibraryScales.h"
#include "config/PosConfig.h"
#include "SimulatedScales.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace devices {
namespace {


// Builds the buffer of the flag-byte libraries: the state in the first byte, the text after it. A
// flag of 0 has to remain in the string, or the text would move one place to the left and its
// first character be read as the state.
std::string Flagged(char flags, const std::string &text)
{
    return std::string(1, flags) + text;
}

// One row of the table: which call is scripted, what it answers and what must come out. Rows are
// filled by position, so a new field belongs at the end or every row shifts. The defaults are
// expectations too: a row that stops after Kind still demands weight 0 and all flags off.
struct TReadCase
{
    const char *Name;
    LibraryModel Model;
    const char *File;
    const char *Entry;
    std::vector<TScaleTick> Ticks;
    LibraryRead Kind;
    double Weight = 0;
    bool Stable = false, Zero = false, Net = false, Overload = false;
    // Left empty, the text is not compared; it does not mean that an empty text is expected.
    std::string Text = {};
};

// Overload comes out in two ways. iSmart and OS2X give the kind Overload without a weight, while
// HPRT and SMART give a Reading with its Overload flag set, so callers must look at both. Some
// rows fix an order of precedence: ETSA 0x210001F4 has both the negative and the overload bit and
// yields -0.500 without Overload, and RONGTA result 3 yields 0 although 1500 is in the buffer.
TEST(LibraryScalesTest, EachModelTurnsItsLibrarysAnswerIntoOneReading)
{
    // This text replaces the digits on overload. The row using it expects Failed together with the
    // Overload flag and a weight of 10000, so the kind alone does not tell this case from an
    // ordinary failure.
    const std::string longflyOver = Flagged(1, "\xA9\xB3\xA9\xB3\xA9\xB3\xA9\xB3");
    // clang-format off
    const std::vector<TReadCase> cases = {
        {"iSmart 240", LibraryModel::ISmart, "pos_ad_dll.dll", "read_standard",
         {{240, {{0, Flagged(0x05, " 0.875 ")}}}}, LibraryRead::Reading, 0.875, true, false, true, false, "0.875"},
        {"iSmart -1", LibraryModel::ISmart, "pos_ad_dll.dll", "read_standard", {{-1}}, LibraryRead::Underload},
        {"iSmart -2", LibraryModel::StarISmart, "pos_ad_freshstar.dll", "read_standard", {{-2}}, LibraryRead::Overload},
        {"iSmart other", LibraryModel::ISmart, "pos_ad_dll.dll", "read_standard", {{7}}, LibraryRead::Failed},
        {"Wintec V2", LibraryModel::WintecV2, "wintec_pos_ad_dll_s66.dll", "read_standard",
         {{240, {{0, Flagged(0x01, " 0.340")}}}}, LibraryRead::Reading, 0.340, true, false, false, false, "0.340"},
        {"DIGI UF", LibraryModel::DigiRm5800, "digi_pos_ad_dll.dll", "read_standard",
         {{0, {{0, Flagged(0, "  UF   ")}}}}, LibraryRead::Underload},
        {"BIZERBA state 4", LibraryModel::Bizerba, "biz_opos_dll.dll", "GetCurrentWeightAndState",
         {{0, {{0, ScaleDouble(0.62)}, {1, ScaleInt32(4)}}}}, LibraryRead::Reading, 0.62},
        {"BIZERBA state 3", LibraryModel::Bizerba, "biz_opos_dll.dll", "GetCurrentWeightAndState",
         {{0, {{0, ScaleDouble(0)}, {1, ScaleInt32(3)}}}}, LibraryRead::Reading, 0, true, true},
        {"BIZERBA state 5", LibraryModel::Bizerba, "biz_opos_dll.dll", "GetCurrentWeightAndState",
         {{0, {{1, ScaleInt32(5)}}}}, LibraryRead::Overload},
        {"BIZERBA state 7", LibraryModel::Bizerba, "biz_opos_dll.dll", "GetCurrentWeightAndState",
         {{0, {{1, ScaleInt32(7)}}}}, LibraryRead::Underload},
        {"BIZERBA result 1", LibraryModel::Bizerba, "biz_opos_dll.dll", "GetCurrentWeightAndState",
         {{1}}, LibraryRead::Skip},
        {"OS2X_V2", LibraryModel::Os2xV2, "SensorDll.dll", "__GetWeight",
         {{1, {{0, "S,+,00,125,kg,x"}}}}, LibraryRead::Reading, 0.125, true, false, false, false, "0.125"},
        {"OS2X overload", LibraryModel::Os2x, "SensorDll.dll", "__GetWeight",
         {{1, {{0, "F,+,00,125,kg,x"}}}}, LibraryRead::Overload, 0, false, false},
        {"OS2X no text", LibraryModel::Os2x, "SensorDll.dll", "__GetWeight", {{0}}, LibraryRead::Failed},
        {"PS1X", LibraryModel::Ps1x, "PS1DLL.dll", "GetWeight",
         {{1, {{0, "0.560KG"}}}}, LibraryRead::Reading, 0.560, false, false, false, false, "0.560"},
        {"PS1X none", LibraryModel::Ps1x, "PS1DLL.dll", "GetWeight", {{0}}, LibraryRead::Failed},
        {"HPRT six fields", LibraryModel::HprtCs1, "ScalesSDK.dll", "PRT_GetResult",
         {{1, {{0, "a,S,c,d,1.000,f"}}}}, LibraryRead::Failed},
        {"HPRT overload", LibraryModel::HprtCs1, "ScalesSDK.dll", "PRT_GetResult",
         {{1, {{0, "a,F,c,d,1.000,f,g"}}}}, LibraryRead::Reading, 1.0, false, false, false, true},
        {"HPRT no result", LibraryModel::HprtCs1, "ScalesSDK.dll", "PRT_GetResult", {{0}}, LibraryRead::Skip},
        {"SMART kg", LibraryModel::SmartA180, "ZQEBSDK.dll", "EB_GetWeight2",
         {{0x08, {{0, "1.250kg"}}}}, LibraryRead::Reading, 1.250, true},
        {"SMART g", LibraryModel::SmartA180, "ZQEBSDK.dll", "EB_GetWeight2",
         {{0x30, {{0, "850g"}}}}, LibraryRead::Reading, 0.850, false, true, true},
        {"SMART overload", LibraryModel::SmartA180, "ZQEBSDK.dll", "EB_GetWeight2",
         {{-128, {{0, "9.999kg"}}}}, LibraryRead::Reading, 9.999, false, false, false, true},
        {"SMART other", LibraryModel::SmartA180, "ZQEBSDK.dll", "EB_GetWeight2", {{-3}}, LibraryRead::Failed},
        {"ETSA", LibraryModel::Etsa15, "EHEScale.dll", "etsa_get_flag_and_weight",
         {{0x020004E2}}, LibraryRead::Reading, 1.250, true},
        {"ETSA negative", LibraryModel::Etsa15, "EHEScale.dll", "etsa_get_flag_and_weight",
         {{0x220001F4}}, LibraryRead::Reading, -0.500, true},
        {"ETSA negative overload", LibraryModel::Etsa15, "EHEScale.dll", "etsa_get_flag_and_weight",
         {{0x210001F4}}, LibraryRead::Reading, -0.500},
        {"RONGTA 1", LibraryModel::Rongta, "pcboxdllv1.dll", "pcbox_GetWeight",
         {{1, {{0, ScaleInt32(1500)}, {2, ScaleInt32(1)}}}}, LibraryRead::Reading, 1.5, true},
        {"RONGTA 3", LibraryModel::Rongta, "pcboxdllv1.dll", "pcbox_GetWeight",
         {{3, {{0, ScaleInt32(1500)}, {2, ScaleInt32(1)}}}}, LibraryRead::Reading, 0},
        {"RONGTA 7", LibraryModel::Rongta, "pcboxdllv1.dll", "pcbox_GetWeight", {{7}}, LibraryRead::Failed},
        {"BARSIT", LibraryModel::Barsit, "NKSbalance.dll", "Scale_GetWeight",
         {{0, {{0, ScaleDouble(2.5)}, {2, ScaleInt32(1)}, {4, ScaleInt32(1)}}}},
         LibraryRead::Reading, 2.5, false, false, true, true},
        {"LONGFLY", LibraryModel::Longfly, "LF_ACS_C2.dll", "read_standard_stdcall",
         {{240, {{0, Flagged(0x03, "P1.250P")}}}}, LibraryRead::Reading, 1.250, true, true},
        {"LONGFLY_NEW over", LibraryModel::LongflyNew, "LF_ACS_C2_NEW.dll", "read_standard_stdcall",
         {{240, {{0, longflyOver}}}}, LibraryRead::Failed, 10000, false, false, false, true},
        {"NAIKESI 0x17", LibraryModel::Naikesi, "Naikesi.dll", "GET_WeightEX",
         {{1, {{0, ScaleDouble(0.45)}, {1, "\x17"}}}}, LibraryRead::Reading, 0.45, true, true},
        {"NAIKESI 0x09", LibraryModel::Naikesi, "Naikesi.dll", "GET_WeightEX",
         {{1, {{0, ScaleDouble(0.45)}, {1, "\x09"}}}}, LibraryRead::Reading, 0.45, true, false, true},
        {"NAIKESI_ACS negative", LibraryModel::NaikesiAcs, "WeighingModule.dll", "Get_Weight",
         {{1, {{0, "\x05" "0.300 "}}}}, LibraryRead::Reading, -0.300, true},
    };
    // clang-format on
    for (const TReadCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new simulation for each row, so that neither a scripted answer nor an already opened
        // library carries over to the next.
        SimulatedScales scales;
        scales.Script(c.File, c.Entry, c.Ticks);
        const TLibraryReading r = ReadLibraryScale(c.Model, *scales.libs);
        EXPECT_EQ(r.Kind, c.Kind);
        // The weights pass through text or a division by 1000, so they are compared within a
        // tolerance and not for exact equality.
        EXPECT_NEAR(r.Reading.Weight, c.Weight, 1e-9);
        EXPECT_EQ(r.Reading.Stable, c.Stable);
        EXPECT_EQ(r.Reading.Zero, c.Zero);
        EXPECT_EQ(r.Reading.Net, c.Net);
        EXPECT_EQ(r.Reading.Overload, c.Overload);
        if (!c.Text.empty()) {
            EXPECT_EQ(r.WeightText, c.Text);
        }
    }
}

// The caller logs these texts, so they must keep the number the library returned: results 7, 5 and
// 2 appear inside Detail. iSmart gives its 9 as bare ResultText, to which a caller can add its own
// wording.
TEST(LibraryScalesTest, FailuresCarryTheLibrarysAnswerAndTheDecodersLine)
{
    SimulatedScales scales;
    scales.Script("pcboxdllv1.dll", "pcbox_GetWeight", {{7}});
    scales.Script("LF_ACS_C2.dll", "read_standard_stdcall", {{5}});
    scales.Script("NKSbalance.dll", "Scale_GetWeight", {{2}});
    scales.Script("pos_ad_dll.dll", "read_standard", {{9}});
    EXPECT_EQ(ReadLibraryScale(LibraryModel::Rongta, *scales.libs).Detail, "RONGDA ret=7 no weight");
    EXPECT_EQ(ReadLibraryScale(LibraryModel::Longfly, *scales.libs).Detail, "LONGFLY读取数据失败[5]");
    EXPECT_EQ(ReadLibraryScale(LibraryModel::Barsit, *scales.libs).Detail, "BARSIT_15A读取数据失败[2]");
    EXPECT_EQ(ReadLibraryScale(LibraryModel::ISmart, *scales.libs).ResultText, "9");
}

// Goes through the configured names, so it also proves that LibraryModelOf knows each of them.
// Reading must fail, and zeroing and tare must return without throwing. The total of 0 calls shows
// that the absence is noticed before any entry is used, and the log names the file that could not
// be loaded.
TEST(LibraryScalesTest, AbsentLibrariesAreNeverCalledAndEveryModelFails)
{
    testsupport::LogCapture log;
    SimulatedScales scales(/*absent=*/true);
    for (const char *calcType :
         {"iSmart", "Star_iSmart", "WINTEC_SCALC", "WINTEC_SCALC_V2", "DIGI_RM5800", "BIZERBA",
          "OS2X", "OS2X_V2", "PS1X", "HPRT_C_S1", "SMART-A180", "ETSA-15", "RONGTA",
          "BARSIT-15A", "LONGFLY", "LONGFLY_NEW", "NAIKESI", "NAIKESI_ACS"}) {
        SCOPED_TRACE(calcType);
        const std::optional<LibraryModel> model = LibraryModelOf(calcType);
        // Stops here for an unknown name, since the lines below dereference the optional.
        ASSERT_TRUE(model);
        const TLibraryReading r = ReadLibraryScale(*model, *scales.libs);
        EXPECT_EQ(r.Kind, LibraryRead::Failed);
        bool tare = false;
        LibraryZero(*model, *scales.libs, true);
        LibraryTare(*model, *scales.libs, tare, true);
    }
    EXPECT_EQ(scales.AllCalls(), 0u);
    EXPECT_TRUE(log.Contains("设备库未加载: PS1DLL.dll"));
    EXPECT_TRUE(log.Contains("设备库未加载: SensorDll.dll"));
}

// The first failure is written at once and repeats with the same text are held back until a minute
// has passed. The clock moves 200 ms per failure, like the poll.
TEST(LibraryScalesTest, AFailingScaleIsLoggedOnceThenOnceAMinuteAndWhenItsTextChanges)
{
    testsupport::LogCapture log;
    core::FixedClock clock("2026-01-05 09:00:00");
    TFailureLog failures(clock);
    // 50 failures cover 10 seconds, so the first line is still the only one.
    for (int tick = 0; tick < 50; ++tick) {
        failures.Failed(core::LogLevel::Warn, "取iSmart重量失败: 7");
        clock.Advance(200);
    }
    EXPECT_EQ(log.Count("取iSmart重量失败: 7"), 1u);
    // Another 300 failures run from second 10 to second 70. The minute is reached once on the way,
    // giving a second line that also says the failure has continued; a third would not be due
    // before second 120.
    for (int tick = 0; tick < 300; ++tick) {
        failures.Failed(core::LogLevel::Warn, "取iSmart重量失败: 7");
        clock.Advance(200);
    }
    EXPECT_EQ(log.Count("取iSmart重量失败: 7"), 2u);
    EXPECT_TRUE(log.Contains("已连续失败"));
    // The text differs only in its last digit and comes well within the minute, yet it is written
    // at once, so a new cause is not hidden behind the old one.
    failures.Failed(core::LogLevel::Warn, "取iSmart重量失败: 8");
    EXPECT_EQ(log.Count("取iSmart重量失败: 8"), 1u);
}

} // namespace
} // namespace devices
