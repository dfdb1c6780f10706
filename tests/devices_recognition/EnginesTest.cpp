// The engines behind their loaders: the missing file, a library lacking an export, the typed
// calls over the caller's buffers, and the payment platform's engine calling back from its own
// thread.
#include "RecognitionFixture.h"

#include <thread>

namespace devices::recognition::testing {
namespace {

TEST_F(RecognitionTest, WithoutTheLibraryFileOneWarningIsShownAndNothingIsCalled)
{
    // The expectation is registered before the load, because the box comes up during the call and
    // would find no scripted answer otherwise.
    prompt.Expect(PromptKind::SystemBox, "WmAceKG-x86.dll不存在！").WithCaption("提示");
    EXPECT_FALSE(libraries->LoadWmAceKG());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(prompt.Shown()[0].detail, "warning");
    EXPECT_FALSE(params::Recognition().AiLibraryLoaded);

    // A call without a loaded library returns an empty optional, not a code, so the caller can
    // tell "never reached the engine" from an engine's own 0 or negative code.
    TDetectResult result;
    EXPECT_EQ(libraries->WmAce().AutoDetect(result), std::nullopt) << "not done";
    EXPECT_TRUE(wmAce->Calls().empty());

    // Each loader names its own library in its box, so the three missing files give three separate
    // expectations in this test.
    prompt.Expect(PromptKind::SystemBox, "SnackDetectSolution.dll不存在！");
    EXPECT_FALSE(libraries->LoadSnackDetectSolution());
    prompt.Expect(PromptKind::SystemBox, "iot_sdk.dll不存在！");
    EXPECT_FALSE(libraries->LoadIotSdk());
    // Recognize has no result to check here; the empty call list of the simulated engine is the
    // proof that nothing got through.
    libraries->SnackDetect().Recognize();
    EXPECT_FALSE(libraries->SnackDetect().Available());
    EXPECT_TRUE(snack->Calls().empty());
    EXPECT_EQ(libraries->IotSdk().TransactionFastReport("{}"), std::nullopt);
}

TEST_F(RecognitionTest, ALoadThatFailsShowsItsErrorText)
{
    // With the file in the folder the loader gets past its existence check, so the refusal now
    // comes from the load itself. The box then has the kind "error" where the missing file had
    // "warning".
    Install("WmAceKG-x86.dll");
    wmAce->FailLoads(true);
    prompt.Expect(PromptKind::SystemBox, "WmAceKG-x86.dll加载失败[库文件无法加载]");
    EXPECT_FALSE(libraries->LoadWmAceKG());
    EXPECT_EQ(prompt.Shown().back().detail, "error");
    EXPECT_FALSE(params::Recognition().AiLibraryLoaded);
}

TEST_F(RecognitionTest, ALibraryLackingAnExportLoadsAndThatEntryIsNeverCalled)
{
    Install("WmAceKG-x86.dll");
    // The simulated library offers three names. The load still counts as a success, and the gap
    // shows up per call: Init reaches the engine and returns 0, while ReopenCamera returns an
    // empty optional and leaves no recorded call.
    wmAce->ExportOnly({"Init", "AutoDetect", "SetFeedBackMixed"});
    EXPECT_TRUE(libraries->LoadWmAceKG());
    EXPECT_TRUE(params::Recognition().AiLibraryLoaded);
    EXPECT_EQ(libraries->WmAce().Init(), 0);
    EXPECT_EQ(libraries->WmAce().ReopenCamera(1), std::nullopt);
    EXPECT_TRUE(CallsOf("ReopenCamera").empty());
    EXPECT_EQ(CallsOf("Init").size(), 1u);
}

TEST_F(RecognitionTest, TheTypedCallsReadTheirResultsFromTheCallersBuffers)
{
    Install("WmAceKG-x86.dll");
    ASSERT_TRUE(libraries->LoadWmAceKG());
    auto &engine = libraries->WmAce();

    // The script has to be in place before AutoDetect runs, since it supplies both the return code
    // and the texts that the simulated engine writes back.
    ScriptWmAceDetect(*wmAce, "1001,1002,1003", "S-42");
    TDetectResult detected;
    EXPECT_EQ(engine.AutoDetect(detected), 0);
    EXPECT_EQ(detected.Goods, "1001,1002,1003");
    EXPECT_EQ(detected.Session, "S-42");
    const auto detect = CallsOf("AutoDetect");
    ASSERT_EQ(detect.size(), 1u);
    // The recorded first argument has the full buffer size, not the 14 characters of
    // "1001,1002,1003". The caller allocates the whole buffer and the result is cut from it
    // afterwards, so a shorter buffer would break the contract with the engine.
    EXPECT_EQ(std::get<std::string>(detect[0].args[0]).size(), kWmAceBufferSize);

    const std::filesystem::path picture = dir / "taken.jpg";
    // The same result object is reused, so the second detection has to fill it again. The picture
    // must exist on disk after the call, not just be named in the result.
    ScriptWmAceDetectWithPic(*wmAce, "1001", "S-43", picture, Fixture("candidate.jpg"));
    EXPECT_EQ(engine.AutoDetectWithPic(detected), 0);
    EXPECT_EQ(detected.PicturePath, picture.string());
    EXPECT_TRUE(std::filesystem::exists(picture));

    // The cropped picture gets a path of its own, returned through the last parameter; the source
    // picture is passed in by path.
    ScriptWmAceCrop(*wmAce, (dir / "crop.jpg").string(), 0);
    std::string cropped;
    EXPECT_EQ(engine.CropPicture(100, 50, 400, 300, picture.string(), cropped), 0);
    EXPECT_EQ(cropped, (dir / "crop.jpg").string());

    // the mixed feedback: five arguments, or six with the position, on the one entry point
    wmAce->Answer("ReopenCamera", -2003);
    // A negative engine code is passed on unchanged inside the optional, unlike a missing export,
    // which gives no value.
    EXPECT_EQ(engine.ReopenCamera(2), -2003);
    // An empty position drops the sixth argument altogether, while -1 is a position like any other
    // and is sent. The flags arrive as integers: true, "苹果", false is recorded as 1, "苹果", 0.
    engine.SetFeedBackMixed("1001", "S-42", true, "苹果", false, std::nullopt);
    engine.SetFeedBackMixed("1001", "S-42", false, "苹果", true, -1);
    const auto mixed = CallsOf("SetFeedBackMixed");
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].args,
              (std::vector<VendorArg>{std::string("1001"), std::string("S-42"), std::int64_t{1},
                                      std::string("苹果"), std::int64_t{0}}));
    EXPECT_EQ(mixed[1].args.size(), 6u);
    EXPECT_EQ(std::get<std::int64_t>(mixed[1].args[5]), -1);
}

TEST_F(RecognitionTest, ThePaymentPlatformsEngineCallsBackFromItsOwnThreadWhileLoaded)
{
    libraries->SnackDetect().Recognize();
    EXPECT_TRUE(snack->Calls().empty()) << "not loaded: nothing reaches the engine";

    Install("SnackDetectSolution.dll");
    Install("iot_sdk.dll");
    ASSERT_TRUE(libraries->LoadSnackDetectSolution());
    ASSERT_TRUE(libraries->LoadIotSdk());
    // WmAceKG is not loaded in this test, so the shared flag was set by the loaders called here.
    EXPECT_TRUE(params::Recognition().AiLibraryLoaded);
    iot->Answer("iotsdk_transaction_fast_report", 1);
    EXPECT_EQ(libraries->IotSdk().TransactionFastReport("{\"a\":1}"), 1);

    // The callback fills these locals by reference from the delivery thread. They have to outlive
    // the delivery, and they may be read only after JoinDeliveries below has returned.
    std::thread::id callbackThread;
    platform::recognition::TSnackRecognizeResult seen;
    platform::recognition::TSnackCallbacks callbacks;
    callbacks.OnRecognize = [&](const platform::recognition::TSnackRecognizeResult &result) {
        callbackThread = std::this_thread::get_id();
        seen = result;
    };
    // The callbacks are handed over before the delivery starts, as the engine has nobody to report
    // to until then.
    libraries->SnackDetect().Init({}, {}, {"D:\\ai_img\\"}, callbacks);
    platform::recognition::TSnackRecognizeResult result;
    result.SessionId = "R1";
    result.SpuEntries.push_back({"", "", "spuA", "苹果", "http://x/a.png", 0, 0});
    snack->DeliverRecognition(result);
    snack->JoinDeliveries();
    // The id differs from the test's own thread, so a real handler must not touch data of the
    // calling thread without handing the work over or locking.
    EXPECT_NE(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(seen.SessionId, "R1");
    ASSERT_EQ(seen.SpuEntries.size(), 1u);
    EXPECT_EQ(seen.SpuEntries[0].SpuId, "spuA");

    // teaching captures carry the bytes of the test picture; a remove of -1 counts as done
    snack->InsertEntryPicture(Fixture("capture.rgb"), 4, 3);
    const auto entry = libraries->SnackDetect().InsertEntry({"1001", "苹果", "1001", "苹果", "", 1, 1});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->SessionId, "entry-1");
    // The capture was set up as 4 by 3 pixels with three bytes each, so 4 * 3 * 3 gives 36 bytes.
    EXPECT_EQ(entry->Picture.size(), 4u * 3u * 3u);
    snack->RemoveEntryCode(-1);
    EXPECT_TRUE(platform::recognition::RemoveEntryDone(libraries->SnackDetect().RemoveEntry("entry-1")));
    snack->CompositeCode(7);
    EXPECT_EQ(libraries->SnackDetect().SetSpuCompositeImg("1001", {*entry})->Code, 7);

    // a stock result gives itself back to the engine when it goes
    snack->StockResult({{{"R1", {{2, "sku1"}}}}, 0});
    {
        // The inner block ends the lifetime of the returned result. The count of freed results is
        // 0 while it is held and 1 right after the brace, so lines and infos must not be used
        // beyond the holder's life.
        const auto stock = libraries->SnackDetect().QueryStockResult({"R1"});
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->Result().Infos[0].Lines[0].Quantity, 2);
        EXPECT_EQ(snack->FreedStockResults(), 0);
    }
    EXPECT_EQ(snack->FreedStockResults(), 1);
}

} // namespace
} // namespace devices::recognition::testing
