#include "config/PosConfig.h"
#include "devices/connector/SerialControl.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "SimulatedScales.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

using namespace std::chrono_literals;
using testsupport::PromptKind;

//! The serial weighing dialog on the scales read through their makers' libraries.
class LibraryWeighingTest : public ::testing::Test
{
protected:
    explicit LibraryWeighingTest(bool absent = false)
        : scales(absent)
    {
        rules.HasPrivilege = [](const std::string &, const std::string &) { return true; };
        rules.WriteTareLog = [](double) {};
        rules.PsNoPoll = [this] { return psNoPoll; };
    }

    std::unique_ptr<TComCalcWeightModel> Open(const std::string &model)
    {
        config::TSCalc scale;
        scale.CalcType = model;
        scale.Port = "COM3";
        scale.BaudRate = 9600;
        scale.Interval = 200;
        auto m = std::make_unique<TComCalcWeightModel>(
            TComCalcWeightDevices{comm1, ui, scheduler, prompt, beeper, sleeper, nullptr,
                                  &*scales.libs, &clock},
            scale, rules);
        m->Price = 10;
        m->Show();
        return m;
    }
    void Tick() { scheduler.Advance(200ms); }

    SimulatedScales scales;
    TComm1Port comm1{platform::PortMap{}};
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::ScriptedPrompt prompt;
    testsupport::RecordingBeeper beeper;
    testsupport::RecordingSleeper sleeper;
    core::FixedClock clock{"2026-01-05 09:00:00"};
    TWeighingRules rules;
    bool psNoPoll = false;
};

TEST_F(LibraryWeighingTest, Ps1xIsTakenOnlyOnceTwoReadingsAgree)
{
    scales.Script("PS1DLL.dll", "openport", {{1}});
    scales.Script("PS1DLL.dll", "GetWeight",
                  {{1, {{0, "0.500KG"}}}, {1, {{0, "0.520KG"}}}, {1, {{0, "0.520KG"}}}});
    auto m = Open("PS1X");
    EXPECT_EQ(comm1.CommName(), "COM3");
    EXPECT_EQ(scales.CallsOf("PS1DLL.dll"), (std::vector<std::string>{"CreateComm", "openport"}));
    Tick();
    Tick();
    EXPECT_EQ(m->WeightText, "0.520");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None);
    Tick();
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::Ok);
    EXPECT_DOUBLE_EQ(m->Weight, 0.52);
}

TEST_F(LibraryWeighingTest, Ps1xIsNotPolledForTheTenantsOfItsList)
{
    psNoPoll = true;
    scales.Script("PS1DLL.dll", "openport", {{1}});
    auto m = Open("PS1X");
    Tick();
    EXPECT_EQ(scales.CallsOf("PS1DLL.dll"), (std::vector<std::string>{"CreateComm", "openport"}));
}

TEST_F(LibraryWeighingTest, OpeningsMarkComm1AndZeroAndTareReachTheLibrary)
{
    struct TCase
    {
        const char *Model;
        const char *File;
        std::string Marked;
        std::vector<std::string> Calls; //!< opening, zero, tare
    };
    const std::vector<TCase> cases = {
        {"NAIKESI", "Naikesi.dll", "COM2", {"ScalePort_open", "ScalePort_send", "ScalePort_send"}},
        {"BARSIT-15A", "NKSbalance.dll", "COM3", {"ScalePort_open", "Scale_SetZero", "Scale_SetTare"}},
        {"RONGTA", "pcboxdllv1.dll", "COM3", {"pcbox_InitAndOpenComm", "pcbox_zero", "pcbox_tare"}},
        {"NAIKESI_ACS", "WeighingModule.dll", "COM2", {"ScalePort_open", "Set_Zero", "Set_Tare"}},
        {"HPRT_C_S1", "ScalesSDK.dll", "COM2", {"PRT_Open", "PRT_OPBoxProtocol", "PRT_Zero", "PRT_Tare"}},
        {"LONGFLY", "LF_ACS_C2.dll", "COM2", {"send_zero_stdcall", "send_tare_stdcall"}},
        {"iSmart", "pos_ad_dll.dll", "NULL", {"send_zero", "set_tare_bykey", "clear_tare"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Model);
        comm1.Close();
        scales.Sim(c.File).Respond("read_standard", nullptr);
        auto m = Open(c.Model);
        EXPECT_EQ(comm1.CommName(), c.Marked);
        m->Zero();
        m->Tare();
        std::vector<std::string> calls;
        for (const std::string &name : scales.CallsOf(c.File))
            if (name.find("eight") == std::string::npos && name != "read_standard"
                && name != "read_standard_stdcall")
                calls.push_back(name);
        EXPECT_EQ(calls, c.Calls);
        m->Close();
    }
    // NAIKESI: port 3 of COM3, zero 228, tare 229.
    const auto naikesi = scales.Sim("Naikesi.dll").Calls();
    EXPECT_EQ(naikesi[0].args, (std::vector<VendorArg>{std::int64_t{3}}));
    EXPECT_EQ(naikesi[1].args, (std::vector<VendorArg>{std::int64_t{228}}));
    EXPECT_EQ(naikesi[2].args, (std::vector<VendorArg>{std::int64_t{229}}));
}

TEST_F(LibraryWeighingTest, SmartA180WithComm1TakenPollsAtOnceAndItsTareToggles)
{
    comm1.MarkTaken("COM5");
    scales.Script("ZQEBSDK.dll", "EB_GetWeight2", {{0x08, {{0, "850g"}}}});
    auto m = Open("SMART-A180");
    Tick();
    EXPECT_EQ(m->WeightText, "0.850");
    EXPECT_TRUE(m->Stable);
    m->Tare();
    m->Tare();
    m->Tare();
    std::vector<std::string> calls;
    for (const std::string &name : scales.CallsOf("ZQEBSDK.dll"))
        if (name != "EB_GetWeight2")
            calls.push_back(name);
    EXPECT_EQ(calls, (std::vector<std::string>{"EB_SetNetWeight", "EB_ClearTare", "EB_SetNetWeight"}));
}

TEST_F(LibraryWeighingTest, SmartA180RefusedOpensNoPollAndLeavesComm1Free)
{
    scales.Script("ZQEBSDK.dll", "EB_Connect", {{0}});
    prompt.Expect(PromptKind::SystemBox,
                  "电子秤连接失败，请检查设备后重新进入收银！\r\n端口[COM3]原因[端口打开失败]");
    auto m = Open("SMART-A180");
    Tick();
    EXPECT_FALSE(m->Reading());
    EXPECT_FALSE(comm1.IsTaken());
    EXPECT_EQ(scales.CallsOf("ZQEBSDK.dll"), (std::vector<std::string>{"EB_Connect"}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(LibraryWeighingTest, EtsaNegativeStaysStableWithItsLampsDarkAndOkRefusesIt)
{
    scales.Script("EHEScale.dll", "etsa_init_normal", {{0}});
    scales.Script("EHEScale.dll", "etsa_get_flag_and_weight", {{0x020004E2}, {0x220001F4}});
    auto m = Open("ETSA-15");
    EXPECT_EQ(comm1.CommName(), "COM3");
    Tick();
    EXPECT_EQ(m->WeightText, "1.250");
    EXPECT_EQ(m->StableLamp, Lamp::On);
    Tick();
    EXPECT_EQ(m->WeightText, "-0.500");
    EXPECT_TRUE(m->Stable);
    EXPECT_EQ(m->StableLamp, Lamp::Off);
    EXPECT_EQ(m->ZeroLamp, Lamp::Off);
    EXPECT_EQ(m->NetLamp, Lamp::Off);
    prompt.ExpectMessage("称重数量不正确！");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(LibraryWeighingTest, AnErrorResultIsNoWeightAndATotalOutsideTheMoneyRangeIsOverweight)
{
    rules.ItemRoundToFen = [] { return true; };
    scales.Script("EHEScale.dll", "etsa_init_normal", {{0}});
    // 9,000 kg (under the dialog's 9,999 kg) at 3,000 yuan/kg, the library's error -1, a reading.
    scales.Script("EHEScale.dll", "etsa_get_flag_and_weight", {{0x02895440}, {-1}, {0x020004E2}});
    auto m = Open("ETSA-15");
    m->Price = 3000;
    EXPECT_NO_THROW(Tick());
    EXPECT_EQ(m->WeightText, "超重");
    EXPECT_FALSE(m->Stable);
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None);
    EXPECT_NO_THROW(Tick());
    EXPECT_EQ(m->WeightText, "0.000") << "an error result is a failed reading";
    EXPECT_FALSE(m->Stable);
    Tick();
    EXPECT_EQ(m->WeightText, "1.250");
    EXPECT_EQ(m->MoneyText, "3750.00");
    EXPECT_TRUE(m->Stable);
}

TEST_F(LibraryWeighingTest, OsLibraryOpensOncePerProcess)
{
    scales.Script("SensorDll.dll", "__Open", {{1}});
    scales.Script("SensorDll.dll", "__GetWeight", {{1, {{0, "S,+,00,125,kg,x"}}}});
    auto first = Open("OS2X_V2");
    Tick();
    EXPECT_EQ(first->WeightText, "0.125");
    EXPECT_TRUE(first->Stable);
    first->Close();
    auto second = Open("OS2X");
    Tick();
    const auto calls = scales.CallsOf("SensorDll.dll");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "__Open"), 1);
}

class AbsentLibraryWeighingTest : public LibraryWeighingTest
{
protected:
    AbsentLibraryWeighingTest()
        : LibraryWeighingTest(true)
    {}
};

TEST_F(AbsentLibraryWeighingTest, EveryTickFailsWithZeroShownAndTheFailureLoggedOnce)
{
    testsupport::LogCapture log;
    for (const char *model : {"iSmart", "BIZERBA", "RONGTA", "LONGFLY", "NAIKESI", "PS1X"}) {
        SCOPED_TRACE(model);
        comm1.Close();
        auto m = Open(model);
        for (int i = 0; i < 20; ++i) {
            Tick();
            clock.Advance(200);
        }
        EXPECT_EQ(m->WeightText, "0.000");
        EXPECT_FALSE(m->Stable);
        m->Ok();
        EXPECT_EQ(m->Result, DialogResult::None);
    }
    EXPECT_EQ(log.Count("取iSmart重量失败"), 1u);
    EXPECT_EQ(log.Count("取RONGDA重量失败"), 1u);
    EXPECT_EQ(log.Count("读取PS系列电子秤错误"), 1u);
    EXPECT_EQ(scales.AllCalls(), 0u);
}

} // namespace
} // namespace devices
