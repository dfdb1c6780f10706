// The weighing record the till reports after a sale and the bundle and channel descriptors it
// reads. The binary's global environment runs every test at UTC+8 (Asia/Shanghai).
#include "services/json/ai/AiRecordJson.h"

#include "core/DateUtils.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

TEST(AiRecordJsonTest, AWeighingRecordWritesTrueEpochMillisIntegersAndFloatingNumbers)
{
    TPosAiRecordDTO record;
    record.PosAiSerialNum = "AI-77";
    record.WeightTime = core::StrToDateTime("1970-01-01 08:00:00");
    record.BranchNum = 7;
    record.OrderDetailNum = 2;
    record.SkuItemNum = 1201;
    record.SpuItemNum = 12;
    record.ItemNum = 12;
    record.ShiftTableBizday = "20240305";
    record.OrderNo = "0007000120240305001";
    record.WeightSessionId = "S1";
    record.WeightNum = 2;
    record.SpuWeight = 0.512;
    EXPECT_EQ(TPosAiRecordDTO::ToJsonList({record}).dump(),
              R"({"javaClass":"java.util.ArrayList","list":[{"javaClass":"com.tarvik.module.terminal.dto.PosAiRecordSaveDTO",)"
              R"("posAiSerialNum":"AI-77","weightTime":{"javaClass":"java.util.Date","time":0},"branchNum":7,)"
              R"("orderDetailNum":2,"skuItemNum":1201,"spuItemNum":12,"itemNum":12,"shiftTableBizday":"20240305",)"
              R"("orderNo":"0007000120240305001","weightSessionId":"S1","weightNum":2.0,"spuWeight":0.512}]})");
    EXPECT_EQ(TPosAiRecordDTO::ToJsonList({}).dump(), R"({"javaClass":"java.util.ArrayList","list":[]})");
}

TEST(AiRecordJsonTest, BundleAndChannelDescriptorsReadTheirMembersAndMissingListsEmpty)
{
    const auto files = TAiDllJson::ListFromJsonText(
        R"([{"id":"a.dll","url":"https://h/a.dll","version":"1.0","md5":"0cc1","ext":"x","type":"dll"},
            {"id":"p.jpg","md5":"ff","type":"img"}])");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Id, "a.dll");
    EXPECT_EQ(files[0].Url, "https://h/a.dll");
    EXPECT_EQ(files[0].Version, "1.0");
    EXPECT_EQ(files[0].Md5, "0cc1");
    EXPECT_EQ(files[0].Ext, "x");
    EXPECT_EQ(files[0].Type, "dll");
    EXPECT_EQ(files[1].Id, "p.jpg");
    EXPECT_EQ(files[1].Url, "");
    EXPECT_EQ(files[1].Type, "img");

    const auto wm = TAiYmDllJson::ListFromJsonText(
        R"([{"path":"/x","name":"WmAceKG-x86.dll","md5":"aa","version":"3","exe":"0","type":"t"}])");
    ASSERT_EQ(wm.size(), 1u);
    EXPECT_EQ(wm[0].Name, "WmAceKG-x86.dll");
    EXPECT_EQ(wm[0].Path, "/x");
    EXPECT_EQ(wm[0].Md5, "aa");
    EXPECT_EQ(wm[0].Exe, "0");

    const auto channels = TUpdateChannelJson::ListFromJsonText(
        R"({"list":[{"name":"beta","book_code":"1001","start_branch":1,"end_branch":"9",
            "except_branch":"3","branches":"1,2"}]})");
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].Name, "beta");
    EXPECT_EQ(channels[0].BookCode, "1001");
    EXPECT_EQ(channels[0].StartBranch, 1);
    EXPECT_EQ(channels[0].EndBranch, 9);
    EXPECT_EQ(channels[0].ExceptBranch, "3");
    EXPECT_EQ(channels[0].Branches, "1,2");

    EXPECT_TRUE(TUpdateChannelJson::ListFromJsonText(R"({"name":"x"})").empty());
    EXPECT_TRUE(TAiDllJson::ListFromJsonText(R"({"id":"a.dll"})").empty()) << "not an array";
    EXPECT_TRUE(TAiYmDllJson::ListFromJsonText("").empty());
    EXPECT_EQ(TAiDllJson::FromJson(nullptr), nullptr);
    EXPECT_EQ(TAiYmDllJson::FromJson(nullptr), nullptr);
    EXPECT_EQ(TUpdateChannelJson::FromJson(nullptr), nullptr);
}

} // namespace
} // namespace services::json
