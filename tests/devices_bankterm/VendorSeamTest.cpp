// The vendor seam as the terminal libraries use it: caller-owned buffers a scripted entry fills
// (and may not overrun), and the loaders that look for the file, load it and resolve the entry
// point again at every entry to the sale screen, each with its own three texts.
#include "BankTermFixture.h"

namespace bankterm::testing {
namespace {

using devices::Lend;
using devices::SimulatedBackend;
using devices::VendorArg;
using devices::VendorBuffer;
using testsupport::PromptKind;

TEST(VendorSeamTest, AScriptedEntryFillsTheLentBuffersAndCannotWritePastThem)
{
    SimulatedBackend sim;
    sim.Respond("ReadCard", [](const std::vector<VendorArg> &args) -> std::int64_t {
        auto &block = std::get<devices::VendorBufferArg>(args[1]).Buffer.get();
        auto &count = std::get<devices::VendorBufferArg>(args[2]).Buffer.get();
        block.Write(0, "0123456789ABCDEF");
        count.WriteInt32(16);
        return 1;
    });
    VendorBuffer key = VendorBuffer::Text("FFFFFF");
    VendorBuffer block(16);
    VendorBuffer count(4);
    EXPECT_EQ(sim.Call("ReadCard", {Lend(key), Lend(block), Lend(count)}), 1);
    EXPECT_EQ(block.Bytes(), "0123456789ABCDEF");
    EXPECT_EQ(count.ReadInt32(), 16);
    // the call is recorded with the bytes the buffers held when it came in
    const std::vector<devices::VendorCall> calls = sim.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), std::string("FFFFFF\0", 7));
    EXPECT_EQ(std::get<std::string>(calls[0].args[1]), std::string(16, '\0'));

    sim.Respond("ReadCard", [](const std::vector<VendorArg> &args) -> std::int64_t {
        std::get<devices::VendorBufferArg>(args[1]).Buffer.get().Write(10, "0123456789");
        return 1;
    });
    VendorBuffer fresh(16);
    EXPECT_THROW(sim.Call("ReadCard", {Lend(key), Lend(fresh), Lend(count)}), core::Exception);
    EXPECT_EQ(fresh.Bytes(), std::string(16, '\0')) << "nothing written past or before the refusal";
}

class LoaderTest : public BankTermTest
{
};

TEST_F(LoaderTest, AMissingLibraryKeepsTheCashierOffTheSaleScreenWithItsConfiguredPath)
{
    struct Case
    {
        const char *PayType;
        const char *Text;
    };
    const Case cases[] = {
        {"中国建行", "C:\\gmc\\bankpos.dll不存在！"},
        {"宁波建行", "MisPos.dll不存在！"},
        {"贵阳银行", "C:\\gmc\\posinf.dll不存在！"},
        {"浙江农信", "Proxydll.dll不存在！"},
        {"触联天下", "ChulianTrans.dll不存在！"},
    };
    for (const Case &c : cases) {
        posSettings->MisAllinPay.PayType = c.PayType;
        prompt.Expect(PromptKind::SystemBox, c.Text).WithCaption("提示");
        EXPECT_FALSE(dispatch->LoadBankTerminalLibrary()) << c.PayType;
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Shown()[0].detail, "warning");

    // a configured path is the one looked for and shown
    platform::SettingsFile::InProgramDir(dir.Path()).Write(devices::bankfile::BankposKey, "/opt/ccb/bankpos.dll");
    posSettings->MisAllinPay.PayType = "中国建行";
    prompt.Expect(PromptKind::SystemBox, "/opt/ccb/bankpos.dll不存在！");
    EXPECT_FALSE(dispatch->LoadBankTerminalLibrary());

    // the integrations without a library, and a switched-off terminal, load nothing
    for (const char *payType : {"通联商务", "银联商务"}) {
        posSettings->MisAllinPay.PayType = payType;
        EXPECT_TRUE(dispatch->LoadBankTerminalLibrary());
    }
    posSettings->MisAllinPay.Enabled = false;
    posSettings->MisAllinPay.PayType = "中国建行";
    EXPECT_TRUE(dispatch->LoadBankTerminalLibrary());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(LoaderTest, ALoadOrResolveThatFailsShowsItsErrorTextAndAnUnloadedIntegrationSendsNothing)
{
    Terminal(TerminalLayout::Ccb);
    const auto sim = sims.at(TerminalLayout::Ccb);

    sim->FailLoads(true);
    prompt.Expect(PromptKind::SystemBox, "bankpos.dll加载失败[库文件无法加载]");
    EXPECT_FALSE(dispatch->LoadBankTerminalLibrary());
    EXPECT_EQ(prompt.Shown().back().detail, "error");

    sim->FailLoads(false);
    sim->ExportOnly({"other"});
    prompt.Expect(PromptKind::SystemBox, "初始化bankpos建行接口失败[找不到入口mispos]");
    EXPECT_FALSE(dispatch->LoadBankTerminalLibrary());
    EXPECT_TRUE(prompt.AllAnswered());

    // not loaded in this run: the operation fails without a call and without a row
    auto order = Order({{"银联卡", 3.20, ""}});
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "中国建行", nullptr);
    EXPECT_TRUE((answer.Outcome).IsRefused());
    EXPECT_EQ(answer.Message, "银行卡接口[中国建行]未加载，请重新进入销售界面后再试");
    EXPECT_TRUE(Requests(TerminalLayout::Ccb, "mispos").empty());
    EXPECT_EQ(RowCount(), 0);

    // every entry to the sale screen loads it again
    sim->ExportOnly({"mispos"});
    EXPECT_TRUE(dispatch->LoadBankTerminalLibrary());
    EXPECT_TRUE(dispatch->LoadBankTerminalLibrary());
    EXPECT_EQ(sim->Loads(), 4);
    EXPECT_TRUE(dispatch->RunOrder(*order, 2, "中国建行", nullptr).Paid());
}

} // namespace
} // namespace bankterm::testing
