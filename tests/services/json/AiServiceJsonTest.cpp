#include "services/json/ai/AiServiceJson.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

TEST(AiServiceJsonTest, ARecognitionReplyJoinsItsGoodsIdsAndReadsMissingPartsEmpty)
{
    const auto reply = TAIGroodResponseJson::FromJsonText(
        R"({"sessionId":"S1","errMsg":"null","photoPath":"p.jpg","recognitioTime":12.5,
            "totalGoodsId":"a,c","goodsList":[{"goodsId":"a","score":0.9},{"goodsId":""},
            {"goodsId":"c","sessionId":"S1","photoPath":"c.jpg"}]})");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->SessionId, "S1");
    EXPECT_EQ(reply->GoodsList.size(), 3u);
    EXPECT_EQ(reply->GoodsIds, "a,c");
    EXPECT_DOUBLE_EQ(reply->GoodsList[0].Score, 0.9);
    EXPECT_EQ(reply->GoodsList[2].PhotoPath, "c.jpg");
    EXPECT_DOUBLE_EQ(reply->RecognitioTime, 12.5);
    EXPECT_TRUE(reply->NoError()) << "\"null\" is no error";

    const auto bare = TAIGroodResponseJson::FromJsonText(R"({"sessionId":"S2","errMsg":"坏了"})");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->GoodsList.empty());
    EXPECT_EQ(bare->GoodsIds, "");
    EXPECT_FALSE(bare->NoError());

    EXPECT_EQ(TAIGroodResponseJson::FromJson(nullptr), nullptr);
    EXPECT_EQ(TAIGroodResponseJson::FromJsonText("<html>"), nullptr);
    EXPECT_EQ(TAIGroodItem::FromJson(nullptr), nullptr);
}

TEST(AiServiceJsonTest, AStatusReplyReadsItsStatusAndMessage)
{
    const auto busy = TBaseReponse::FromJsonText(R"({"status":2,"message":"busy"})");
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->Status, 2);
    EXPECT_EQ(busy->Message, "busy");
    EXPECT_EQ(TBaseReponse::FromJsonText("not json"), nullptr);
    EXPECT_EQ(TBaseReponse::FromJsonText("[1]"), nullptr);
}

} // namespace
} // namespace services::json
