// ERemoteException on its own: construction, copying from other exceptions, its
// body on the binary wire and its registration entry.
#include "RecordingSerializer.h"

#include "core/Exception.h"
#include "model/ERemoteException.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROStreamSerializer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace model;

TEST(RemoteExceptionTest, ConstructorKeepsBothTextsAsGiven)
{
    const ERemoteException error("", "库存不足");
    // The constructor adds no server prefix, so an empty message stays empty.
    EXPECT_EQ(error.Text(), "");
    EXPECT_EQ(error.AddonMessage(), "库存不足");
    EXPECT_EQ(error.ServerText(), "");
    EXPECT_STREQ(error.ClassName(), "ERemoteException");

    // Caught through the family it belongs to.
    const core::Exception &asCore = error;
    EXPECT_STREQ(asCore.ClassName(), "ERemoteException");
    EXPECT_NE(dynamic_cast<const core::EROException *>(&asCore), nullptr);
}

// The message is taken from any exception, the addon only when the source is an ERemoteException,
// and a null source changes nothing.
TEST(RemoteExceptionTest, AssignCopiesTheMessageAndAddonOnlyFromItsOwnClass)
{
    const core::Exception plain("plain message");
    const EROServerException server("server message");
    const ERemoteException remote("remote message", "remote addon");
    const struct
    {
        const char *what;
        const core::Exception *source;
        const char *message;
        const char *addon;
    } cases[] = {
        {"nil", nullptr, "old message", "old addon"},
        {"plain exception", &plain, "plain message", "old addon"},
        {"server exception", &server, "server message", "old addon"},
        {"remote exception", &remote, "remote message", "remote addon"},
    };
    for (const auto &c : cases) {
        ERemoteException target("old message", "old addon");
        // The sources have no context of their own, so an Assign that copied it would wipe this
        // one out and be noticed.
        target.AddContext("TestCaller");
        target.Assign(c.source);
        EXPECT_EQ(target.Text(), c.message) << c.what;
        EXPECT_EQ(target.AddonMessage(), c.addon) << c.what;
        EXPECT_STREQ(target.ClassName(), "ERemoteException") << c.what;
        EXPECT_EQ(target.Context(), "TestCaller") << c.what << ": the log context is the target's own";
    }

    // An empty AddonMessage is copied too: it is a value, not "none".
    ERemoteException target("old", "old addon");
    // The source is destroyed at the end of this statement, so the check below also shows that the
    // target holds its own copy.
    target.Assign(std::make_unique<ERemoteException>("new", "").get());
    EXPECT_EQ(target.AddonMessage(), "");
}

TEST(RemoteExceptionTest, BodyIsTheAddonMessageAsOneString)
{
    // The length counts GBK bytes, so the two characters of the last case give 4. The sizes are
    // explicit because the data holds zero bytes, and the literal before "ab" is split because a
    // hex escape would otherwise swallow those letters as digits.
    const struct
    {
        const char *addon;
        std::string bytes;
    } cases[] = {
        {"", std::string(4, '\0')},
        {"ab", std::string("\x02\x00\x00\x00" "ab", 6)},
        {"库存", std::string("\x04\x00\x00\x00\xBF\xE2\xB4\xE6", 8)},
    };
    for (const auto &c : cases) {
        TROBinaryMemoryStream stream;
        TROStreamSerializer writer(stream);
        ERemoteException("message is not in the body", c.addon).WriteException(writer);
        EXPECT_EQ(stream.Bytes(), c.bytes) << c.addon;

        stream.Seek(0);
        TROStreamSerializer reader(stream);
        // Both starting values differ from what was written, which tells a replaced addon from an
        // untouched one and shows that the body leaves the message alone.
        ERemoteException read("m", "previous");
        read.ReadException(reader);
        EXPECT_EQ(read.AddonMessage(), c.addon);
        EXPECT_EQ(read.Text(), "m");
        EXPECT_EQ(stream.Remaining(), 0u);
    }
}

TEST(RemoteExceptionTest, BodyIsOneFieldWhateverTheFieldOrder)
{
    // Serializers may ask for a strict field order; with a single field both settings must lead to
    // the same one call.
    for (bool strict : {false, true}) {
        testsupport::RecordingSerializer serializer;
        serializer.Strict = strict;
        ERemoteException error("m", "addon");
        error.WriteException(serializer);
        ASSERT_EQ(serializer.Names(), std::vector<std::string>{"AddonMessage"}) << strict;

        // The recorder keeps appending, so the write call has to go before the read is counted.
        serializer.Calls.clear();
        error.ReadException(serializer);
        ASSERT_EQ(serializer.Calls.size(), 1u) << strict;
        EXPECT_EQ(serializer.Names(), std::vector<std::string>{"AddonMessage"}) << strict;
        // The recorder hands back a made-up string of the form "r<n>", never "addon".
        EXPECT_NE(error.AddonMessage(), "addon") << "the read value replaces the field";
    }
}

TEST(RemoteExceptionTest, RaiseThrowsItsOwnClass)
{
    ERemoteException error("m", "addon");
    error.SetServerText("details");
    // Raising through a base reference is the point: throwing a copy of the static type would
    // slice off the addon.
    const EROServerException &base = error;
    try {
        base.Raise();
    } catch (const ERemoteException &raised) {
        EXPECT_EQ(raised.Text(), "m");
        EXPECT_EQ(raised.AddonMessage(), "addon");
        EXPECT_EQ(raised.ServerText(), "details");
        // Leaves before the failure at the end, which is thus reached both when nothing is thrown
        // and when another class is.
        return;
    } catch (...) {
    }
    ADD_FAILURE() << "Raise did not throw an ERemoteException";
}

TEST(RemoteExceptionTest, RegistrationEntryCreatesItWithAnEmptyAddonMessage)
{
    EXPECT_STREQ(kERemoteExceptionClass.Name, "ERemoteException");
    // The creator receives the message alone; the addon stays empty until ReadException fills it
    // from the body.
    std::unique_ptr<EROServerException> created = kERemoteExceptionClass.Create("text");
    auto *remote = dynamic_cast<ERemoteException *>(created.get());
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->Text(), "text");
    EXPECT_EQ(remote->AddonMessage(), "");
}

} // namespace
