// The face terminal through its library: absent (the missing-file box, empty replies) and
// scripted (a face recognised, employees enrolled and removed, a refused photo, a reply longer
// than the caller's buffer), with the records reading the replies and the password kept out of
// the log.
#include "devices/voice_access/AccessTerminal.h"

#include "core/AtomicFile.h"
#include "services/json/face/FaceTerminalJson.h"
#include "services/json/face/FaceTerminalRequests.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices::voice {
namespace {

namespace face = services::json::face;
using services::json::TAccessResponseJson;
using services::json::TFaceResponseJson;

constexpr const char *kTerminalUrl = "http://192.168.1.64";

// A till without the face terminal must keep working: loading fails with one box, and the calls
// after it neither throw nor need a check by the caller. They answer an empty string, which the
// JSON reader turns into a null record.
TEST(AccessTerminalTest, WithoutTheLibraryTheLoaderShowsItsBoxAndEveryRequestAnswersNothing)
{
    testsupport::TempDir dir;
    testsupport::ScriptedPrompt prompt;
    DeviceBackendRegistry backends;
    VendorLibraryRegistry libraries(dir.Path(), backends, &prompt);
    TAccessTerminal terminal(libraries);
    // The expected box has to be scripted before the load, since the loader shows it during that
    // call.
    prompt.Expect(testsupport::PromptKind::SystemBox, "AccessControl.dll不存在！").WithCaption("提示");
    EXPECT_FALSE(terminal.LoadAccessControlLibrary());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Shown()[0].detail, "warning");
    terminal.dev_init("admin", "s3cret-face");
    const std::string address = face::FaceRequestAddress(kTerminalUrl, face::kFaceRecognitionPath);
    EXPECT_EQ(terminal.faceRecognition(address, face::FaceRecognitionBody()), "");
    // Callers therefore have to test the record for null before reading a field.
    EXPECT_EQ(TFaceResponseJson::FromJsonText(terminal.faceRecognition(address, "{}")), nullptr);

    // Nothing registered: the screens' terminal is one that is never there.
    RegisterAccessTerminal(nullptr);
    // Even with null registered, AccessTerminal() gives an object that can be called, so the
    // screens need no null check of their own.
    EXPECT_FALSE(AccessTerminal().LoadAccessControlLibrary());
    EXPECT_EQ(AccessTerminal().userInfo_delete(address, "{}"), "");
}

// Builds a terminal whose library file exists but whose calls go to a simulated backend. The
// script and the backend registry share that one backend, so replies set through the script are
// what the terminal receives, and its calls can be read from `library`.
class ScriptedAccessTerminalTest : public ::testing::Test
{
protected:
    ScriptedAccessTerminalTest()
    {
        // The loader looks for the file, but the backend answers the calls, so two bytes of
        // content are enough.
        core::WriteFileAtomically(dir.Path() / "AccessControl.dll", "MZ");
        // Registered before the library registry and the terminal are built, so that the load
        // finds this backend.
        backends.Use("AccessControl.dll", library);
        libraries = std::make_unique<VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        terminal = std::make_unique<TAccessTerminal>(*libraries);
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    testsupport::ScriptedPrompt prompt;
    DeviceBackendRegistry backends;
    // Must stay above `script`, which is initialised from it; members are initialised in the order
    // of declaration.
    std::shared_ptr<SimulatedBackend> library = std::make_shared<SimulatedBackend>();
    TAccessTerminalScript script{library};
    // Held by pointer so that it can be built in the constructor body, after the file and the
    // backend are in place. The terminal refers to it and is declared later, so it is destroyed
    // first.
    std::unique_ptr<VendorLibraryRegistry> libraries;
    std::unique_ptr<TAccessTerminal> terminal;
};

// One employee runs through the whole course: enrolled, photo refused, removed. The steps build on
// each other, so their order matters.
TEST_F(ScriptedAccessTerminalTest, TheTerminalRecognisesEnrolsAndRefusesAsScripted)
{
    ASSERT_TRUE(terminal->LoadAccessControlLibrary());
    terminal->dev_init("admin", "s3cret-face");

    script.Recognise("1024");
    const auto recognised = TFaceResponseJson::FromJsonText(terminal->faceRecognition(
        face::FaceRequestAddress(kTerminalUrl, face::kFaceRecognitionPath), face::FaceRecognitionBody()));
    // The reader gives null for a reply it cannot read, so the test stops here before the fields
    // are used.
    ASSERT_NE(recognised, nullptr);
    EXPECT_EQ(recognised->VerifyStatus, "success");
    EXPECT_EQ(recognised->CardNo, "1024");

    // The request body is built with a clock, and a fixed one keeps it the same on every run.
    const core::FixedClock clock{std::string_view("2025-02-28 10:00:00")};
    const auto recorded = TAccessResponseJson::FromJsonText(terminal->userInfo_record(
        face::FaceRequestAddress(kTerminalUrl, face::kUserInfoRecordPath),
        face::UserInfoRecordBody("0012", "王小明", clock)));
    ASSERT_NE(recorded, nullptr);
    // The status code is compared as text, and "1" stands for success in these replies.
    EXPECT_EQ(recorded->StatusCode, "1");
    EXPECT_EQ(script.Enrolled(), std::set<std::string>{"0012"});

    const std::string photo = (dir.Path() / "0012.jpg").string();
    core::WriteFileAtomically(photo, "PHOTO-BYTES-0012");
    // The refusal is tied to this path, so the same path must be passed to faceDataRecord.
    script.RefusePhoto(photo);
    const auto refused = TAccessResponseJson::FromJsonText(terminal->faceDataRecord(
        face::FaceRequestAddress(kTerminalUrl, face::kFaceDataRecordPath), photo, face::FaceDataRecordBody("0012")));
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(refused->StatusCode, "1");
    // A refused photo still gives a readable record, with the reason in its text, unlike a missing
    // library, which gives none.
    EXPECT_EQ(refused->StatusString, "Invalid Content");

    const auto deleted = TAccessResponseJson::FromJsonText(terminal->userInfo_delete(
        face::FaceRequestAddress(kTerminalUrl, face::kUserInfoDeletePath), face::UserInfoDeleteBody("0012")));
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->StatusCode, "1");
    // The refused photo did not undo the enrolment, so it is the deletion that empties the set.
    EXPECT_TRUE(script.Enrolled().empty());

    // The password went to the library only; the log holds neither it nor the photo's bytes.
    const auto calls = library->Calls();
    ASSERT_FALSE(calls.empty());
    // dev_init was the first request made after the load, so it is the first recorded call, with
    // the password as its second argument.
    EXPECT_EQ(calls[0].entry, "dev_init");
    EXPECT_EQ(std::get<std::string>(calls[0].args[1]), "s3cret-face");
    EXPECT_FALSE(log.Contains("s3cret-face"));
    EXPECT_FALSE(log.Contains("PHOTO-BYTES"));
}

TEST_F(ScriptedAccessTerminalTest, RepliesLongerThanTheBuffersAreCutBeforeTheRecordsReadThem)
{
    ASSERT_TRUE(terminal->LoadAccessControlLibrary());
    // A valid reply padded to 1,500 bytes: the cut breaks it.
    std::string longReply = R"({"statusCode":1,"statusString":")" + std::string(1500, 'x') + R"("})";
    longReply.resize(1500);
    script.ReplyWith(longReply);
    const std::string address = face::FaceRequestAddress(kTerminalUrl, face::kUserInfoRecordPath);
    const std::string record = terminal->userInfo_record(address, "{}");
    // The reply is cut to the limit and not rejected: what is left is exactly its beginning.
    EXPECT_EQ(record.size(), kAccessReplyChars);
    EXPECT_EQ(record, longReply.substr(0, kAccessReplyChars));
    // A cut reply has lost its closing quote and brace, and the reader gives null and not a
    // half-filled record.
    EXPECT_EQ(TAccessResponseJson::FromJsonText(record), nullptr);
    // Face recognition has a limit of its own, so the same long reply is checked against a
    // different constant.
    EXPECT_EQ(terminal->faceRecognition(address, "{}").size(), kFaceReplyChars);
}

} // namespace
} // namespace devices::voice
