#include "config/Config.h"

#include "config/LocalSecret.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace config {
namespace {

// A Config.xml written in GBK, as the tills have them.
void WriteGbk(const std::filesystem::path &file, const std::string &utf8)
{
    core::WriteFileAtomically(file, core::Utf8ToGbk(utf8));
}

std::string Document(const std::string &body)
{
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Config>" + body + "</Config>";
}

class ConfigTest : public ::testing::Test
{
protected:
    std::filesystem::path File() const { return dir / "Config.xml"; }
    testsupport::TempDir dir;
};

TEST_F(ConfigTest, MissingFileGetsEveryElementWithDefaultsAndReadsBack)
{
    TConfigDefaults defaults;
    defaults.AllPayIP = "pay.example.test";
    auto first = TConfig::Create(File(), defaults);
    const std::string bytes = *core::ReadWholeFile(File());
    const std::string text = core::GbkToUtf8(bytes);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>", 0), 0u);
    std::size_t last = 0;
    for (const char *element : {"<ClientBizServer ",
                                "<Dial ",
                                "<Automatic ",
                                "<Finger ",
                                "<ViewStyle ",
                                "<DBServer ",
                                "<HandyTerminal "}) {
        const std::size_t at = text.find(element);
        ASSERT_NE(at, std::string::npos) << element;
        EXPECT_GT(at, last) << element << " is out of order";
        last = at;
    }
    EXPECT_NE(bytes.find(core::Utf8ToGbk("ServerName=\"默认服务器\"")), std::string::npos)
        << "the file is GBK";
    EXPECT_EQ(text.find("LocalDataMode"), std::string::npos);
    EXPECT_EQ(text.find("PayHide"), std::string::npos);
    EXPECT_EQ(text.find("DownLoadOnce"), std::string::npos);

    auto second = TConfig::Create(File(), defaults);
    EXPECT_EQ(second->ClientBizServer.TargetUrl, "http://localhost:30000/Bin");
    EXPECT_EQ(second->ClientBizServer.ServerName, "默认服务器");
    EXPECT_EQ(second->ClientBizServer.AllPayIP, "pay.example.test");
    EXPECT_EQ(second->ClientBizServer.PayPort, 80);
    EXPECT_TRUE(second->DBServer.AutoSynch);
    EXPECT_EQ(second->DBServer.AutoSynchMinutes, 20);
    EXPECT_EQ(second->DBServer.AIWeight, 30);
    EXPECT_TRUE(second->ViewStyle.ShowCustomProperties);
    EXPECT_TRUE(second->HandyTerminal.AutoDownload);
    EXPECT_EQ(second->SaveToBytes(), bytes);
}

TEST_F(ConfigTest, RoundTripKeepsChineseTextsAndGbk)
{
    TConfig config(File());
    config.ViewStyle.LastWarning = "  请及时交班 ";
    config.HandyTerminal.Provider = " 大华 ";
    config.ClientBizServer.PayHide = "现金";
    config.DBServer.AIType = "支付宝AI";
    config.Save();
    TConfig back(File());
    back.LoadFromFile(File());
    EXPECT_EQ(back.ViewStyle.LastWarning, "请及时交班") << "trimmed on reading";
    EXPECT_EQ(back.HandyTerminal.Provider, "大华");
    EXPECT_EQ(back.ClientBizServer.PayHide, "现金");
    EXPECT_EQ(back.DBServer.AIType, "支付宝AI");
    const std::string bytes = *core::ReadWholeFile(File());
    EXPECT_NE(bytes.find(core::Utf8ToGbk("LastWarning=\"  请及时交班 \"")), std::string::npos)
        << "LastWarning is written untrimmed";
    EXPECT_NO_THROW(core::GbkToUtf8(bytes, core::GbkMode::Strict));
}

struct AttributeCase
{
    const char *name;
    const char *body;
    //! Empty when the file loads; else a part of the message.
    const char *error;
    std::function<void(const TConfig &)> check;
};

class AttributeTest : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(AttributeTest, ReadingRules)
{
    const AttributeCase &c = GetParam();
    testsupport::TempDir dir;
    WriteGbk(dir / "Config.xml", Document(c.body));
    TConfig config(dir / "Config.xml");
    if (*c.error) {
        try {
            config.LoadFromFile(dir / "Config.xml");
            FAIL() << "the file loaded";
        } catch (const EClientHint &e) {
            EXPECT_EQ(e.Text().rfind(std::string(kConfigFileError), 0), 0u) << e.Text();
            EXPECT_NE(e.Text().find(c.error), std::string::npos) << e.Text();
        }
    } else {
        ASSERT_NO_THROW(config.LoadFromFile(dir / "Config.xml"));
        c.check(config);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    AttributeTest,
    ::testing::Values(
        AttributeCase{"FingerWithoutEnableFails", "<Finger/>", "is not a valid Boolean value", {}},
        AttributeCase{"BadBooleanFails", R"(<Automatic Auto="yes"/>)", "'yes'", {}},
        AttributeCase{
            "BooleanWordsAndNumbers",
            R"(<Automatic Auto="TRUE" AutoShowCardBirthTips="2" AutoShowClientBirthTips="False"/>)",
            "",
            [](const TConfig &c) {
                EXPECT_TRUE(c.Automatic.Auto);
                EXPECT_TRUE(c.Automatic.AutoShowCardBirthTips);
                EXPECT_FALSE(c.Automatic.AutoShowClientBirthTips);
            }},
        AttributeCase{"EmptyDialLoads",
                      "<Dial/>",
                      "",
                      [](const TConfig &c) {
                          EXPECT_EQ(c.Dial.Name, "");
                          EXPECT_FALSE(c.Dial.Auto);
                      }},
        AttributeCase{"DialBadAutoIsFalseAndTextsUntrimmed",
                      R"(<Dial Name=" 宽带 " UserName="u" Password="p" Auto="maybe"/>)",
                      "",
                      [](const TConfig &c) {
                          EXPECT_EQ(c.Dial.Name, " 宽带 ");
                          EXPECT_EQ(c.Dial.Password, "p");
                          EXPECT_FALSE(c.Dial.Auto);
                      }},
        AttributeCase{
            "BadIntegerFails", R"(<DBServer Path="" AutoSynchMinutes="abc"/>)", "'abc'", {}},
        AttributeCase{"EmptyOptionalIntegerFails",
                      R"(<DBServer Path="" AIWeight=""/>)",
                      "is not a valid integer value",
                      {}},
        AttributeCase{
            "Clamps",
            R"(<DBServer Path=" d:\db " AutoSynchMinutes="3" AITime="0" DownLoadRate="2"/>)",
            "",
            [](const TConfig &c) {
                EXPECT_EQ(c.DBServer.AutoSynchMinutes, 5);
                EXPECT_EQ(c.DBServer.AITime, 1);
                EXPECT_EQ(c.DBServer.DownLoadRate, 0);
                EXPECT_EQ(c.DBServer.Path, " d:\\db ");
                EXPECT_TRUE(c.DBServer.LocalDataMode);
            }},
        AttributeCase{"DownLoadOnceThenDownLoadRateOverrides",
                      R"(<DBServer Path="" DownLoadOnce="0" DownLoadRate="0"/>)",
                      "",
                      [](const TConfig &c) { EXPECT_EQ(c.DBServer.DownLoadRate, 0); }},
        AttributeCase{"DownLoadOnceFalseGivesOne",
                      R"(<DBServer Path="" DownLoadOnce="false"/>)",
                      "",
                      [](const TConfig &c) { EXPECT_EQ(c.DBServer.DownLoadRate, 1); }},
        AttributeCase{"ElementCaseCounts",
                      R"(<clientbizserver TargetUrl="http://x:1/Bin" PayPort="9"/>)",
                      "",
                      [](const TConfig &c) {
                          EXPECT_EQ(c.ClientBizServer.TargetUrl, "http://localhost:30000/Bin");
                          EXPECT_EQ(c.ClientBizServer.PayPort, 80);
                      }},
        AttributeCase{"SecondElementReplacesTheFirstWhole",
                      R"(<ClientBizServer TargetUrl="http://a/Bin" PayPort="81" SynchIP="s"/>)"
                      R"(<ClientBizServer TargetUrl=" http://b/Bin "/>)",
                      "",
                      [](const TConfig &c) {
                          EXPECT_EQ(c.ClientBizServer.TargetUrl, "http://b/Bin");
                          EXPECT_EQ(c.ClientBizServer.PayPort, 80);
                          EXPECT_EQ(c.ClientBizServer.SynchIP, "");
                      }},
        AttributeCase{"AbsentRequiredTextIsEmpty",
                      R"(<ClientBizServer/>)",
                      "",
                      [](const TConfig &c) { EXPECT_EQ(c.ClientBizServer.TargetUrl, ""); }},
        AttributeCase{"NotWellFormed", R"(<Dial Name="a" <)", "无效字符", {}},
        AttributeCase{"MismatchedEnd", "<Dial></Finger>", "不匹配", {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ConfigTest, ParserTextsTheStartUpLooksFor)
{
    auto messageOf = [&](const std::string &bytes) {
        core::WriteFileAtomically(File(), bytes);
        try {
            TConfig(File()).LoadFromFile(File());
        } catch (const EClientHint &e) {
            return e.Text();
        }
        return std::string("<loaded>");
    };
    EXPECT_NE(messageOf("").find("文档必须有一个顶层元素"), std::string::npos);
    EXPECT_NE(messageOf("<?xml version=\"1.0\"?>\n").find("文档必须有一个顶层元素"),
              std::string::npos);
    EXPECT_NE(messageOf("<Config><<Dial/></Config>").find("无效字符"), std::string::npos);
    EXPECT_NE(messageOf("<Config>\xff\xff</Config>").find("无效字符"), std::string::npos)
        << "bytes that are no GBK";
    EXPECT_NE(messageOf("<Config/>").find("<loaded>"), std::string::npos);
    try {
        TConfig(File()).LoadFromFile(dir / "absent.xml");
        FAIL() << "a missing file loaded";
    } catch (const EClientHint &e) {
        EXPECT_EQ(e.Text().rfind(std::string(kConfigFileError), 0), 0u);
    }
}

TEST_F(ConfigTest, DownLoadOnceIsNotWrittenBackAndEmptyExtrasAreLeftOut)
{
    WriteGbk(
        File(),
        Document(
            R"(<DBServer Path="" DownLoadOnce="1"/><ClientBizServer TargetUrl="u" PosDebug=" "/>)"));
    TConfig config(File());
    config.LoadFromFile(File());
    config.Save();
    const std::string text = core::GbkToUtf8(*core::ReadWholeFile(File()));
    EXPECT_EQ(text.find("DownLoadOnce"), std::string::npos);
    EXPECT_NE(text.find("DownLoadRate=\"0\""), std::string::npos);
    EXPECT_EQ(text.find("PosDebug"), std::string::npos);
}

TEST_F(ConfigTest, RetiredGiftAddressIsReplaced)
{
    TConfigDefaults defaults;
    defaults.RetiredGiftIP = {{"10.0.0.1", "gift.example.test"}};
    WriteGbk(File(), Document(R"(<ClientBizServer TargetUrl="u" GiftIP=" 10.0.0.1 "/>)"));
    TConfig config(File(), defaults);
    config.LoadFromFile(File());
    EXPECT_EQ(config.ClientBizServer.GiftIP, "gift.example.test");
}

TEST_F(ConfigTest, DeploymentDefaultsComeFromTheSettingsFile)
{
    core::WriteFileAtomically(
        dir / "TillSettings.ini",
        "DefaultOMSIP= oms.example.test \n"
        "RetiredGiftIP=10.0.0.1=gift.example.test; 10.0.0.2 = gift2.example.test\n");
    const TConfigDefaults d = ReadConfigDefaults(dir / "TillSettings.ini");
    EXPECT_EQ(d.OMSIP, "oms.example.test");
    EXPECT_EQ(d.AllPayIP, "");
    EXPECT_EQ(d.RetiredGiftIP.at("10.0.0.1"), "gift.example.test");
    EXPECT_EQ(d.RetiredGiftIP.at("10.0.0.2"), "gift2.example.test");
    EXPECT_TRUE(ReadConfigDefaults(dir / "absent.ini").RetiredGiftIP.empty());
}

TEST_F(ConfigTest, ServerSetDefaultsAndAliasPairsComeFromTheSettingsFile)
{
    core::WriteFileAtomically(dir / "TillSettings.ini",
                              "TenantProxyHost=proxy.example.test\n"
                              "TestMiniAllPayIP=mini.test\n"
                              "NimbusDownloadUrl=http://dl.example.test/Bramble/\n"
                              "ServerAliases=http://a:30000/Bin|http://1.2.3.4:30000/Bin; bad ;x|;"
                              " http://b:30000/Bin | http://5.6.7.8:30000/Bin \n");
    const TConfigDefaults d = ReadConfigDefaults(dir / "TillSettings.ini");
    EXPECT_EQ(d.TenantProxyHost, "proxy.example.test");
    EXPECT_EQ(d.TenantProxyTestHost, "");
    EXPECT_EQ(d.Test.MiniAllPayIP, "mini.test");
    EXPECT_EQ(d.NimbusDownloadUrl, "http://dl.example.test/Bramble/");
    const std::vector<std::pair<std::string, std::string>> aliases = {
        {"http://a:30000/Bin", "http://1.2.3.4:30000/Bin"},
        {"http://b:30000/Bin", "http://5.6.7.8:30000/Bin"}};
    EXPECT_EQ(d.ServerAliases, aliases) << "malformed pairs are skipped";
}

TEST_F(ConfigTest, DialPasswordIsStoredProtectedAndOldPlainTextStillReads)
{
    auto secret = std::make_shared<const LocalSecret>(dir / "LocalKey.dat");
    WriteGbk(File(), Document(R"(<Dial Name="n" UserName="u" Password="旧密码" Auto="1"/>)"));
    TConfig config(File(), {}, secret);
    config.LoadFromFile(File());
    EXPECT_EQ(config.Dial.Password, "旧密码");
    EXPECT_TRUE(config.Dial.Auto);
    config.Save();
    const std::string text = core::GbkToUtf8(*core::ReadWholeFile(File()));
    EXPECT_EQ(text.find("旧密码"), std::string::npos) << "the password is not in clear";
    EXPECT_NE(text.find("Password=\"enc1:"), std::string::npos);

    TConfig again(File(), {}, std::make_shared<const LocalSecret>(dir / "LocalKey.dat"));
    again.LoadFromFile(File());
    EXPECT_EQ(again.Dial.Password, "旧密码");

    // Another machine's key cannot read it: the stored text is taken as it stands.
    testsupport::TempDir other;
    TConfig elsewhere(File(), {}, std::make_shared<const LocalSecret>(other / "LocalKey.dat"));
    elsewhere.LoadFromFile(File());
    EXPECT_NE(elsewhere.Dial.Password, "旧密码");
}

} // namespace
} // namespace config
