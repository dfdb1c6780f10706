// The class registry (lookup without case, idempotent registration, conflicts,
// withdrawal by the class itself) and the exception registry as the reader of
// server error replies uses it.
#include "core/Exception.h"
#include "model/ERemoteException.h"
#include "model/runtime/ROExceptions.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "model/testmodel.h"

#include "RegisteredTestModel.h"

#include <gtest/gtest.h>

namespace {

using namespace model;


// A class of its own that bears the name of a registered one.
const TROClassInfo kImpostor{"ttestitem", &TROComplexType::kClassInfo,
                             &TROComplexType::CreateInstance, {}, {}, nullptr};
// Kept out of every registration, so withdrawing it must be a no-op and looking up its name must
// give null.
const TROClassInfo kNeverRegistered{"TNeverRegistered", &TROComplexType::kClassInfo,
                                    &TROComplexType::CreateInstance, {}, {}, nullptr};

// Each test starts with the whole test model registered and ends with it withdrawn. A test may
// withdraw a class itself, because TearDown's second withdrawal of an absent class does nothing.
class ClassRegistryTest : public testsupport::RegisteredTestModel
{
};

TEST_F(ClassRegistryTest, LooksUpNamesWithAsciiLettersFolded)
{
    // The near misses show that letter case is the one difference tolerated: a name one letter
    // short, one letter long or with a trailing blank finds nothing, so there is neither prefix
    // matching nor trimming.
    const struct
    {
        const char *name;
        const TROClassInfo *expected;
    } cases[] = {
        {"TTestItem", &TTestItem::kClassInfo},
        {"ttestitem", &TTestItem::kClassInfo},
        {"TTESTITEM", &TTestItem::kClassInfo},
        {"tTesTitEM", &TTestItem::kClassInfo},
        {"ttestorder", &TTestOrder::kClassInfo},
        {"TTestItemArray", &TTestItemArray::kClassInfo}, // found although reading never asks
        {"TTESTITEMARRAY", &TTestItemArray::kClassInfo},
        {"TTestIte", nullptr},
        {"TTestItemX", nullptr},
        {"TTestItem ", nullptr},
        {"", nullptr},
        {"TNeverRegistered", nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindROClass(c.name), c.expected) << '"' << c.name << '"';
}

TEST_F(ClassRegistryTest, EveryTestModelClassIsFoundByItsOwnName)
{
    // Pointers are compared, not names, so a different class descriptor answering to the same name
    // would fail here.
    for (int i = 0; i < kTestmodelClassCount; ++i)
        EXPECT_EQ(FindROClass(kTestmodelClasses[i]->Name), kTestmodelClasses[i])
            << kTestmodelClasses[i]->Name;
}

TEST_F(ClassRegistryTest, RegisteringAgainChangesNothing)
{
    EXPECT_NO_THROW(RegisterROClass(TTestItem::kClassInfo));
    EXPECT_EQ(FindROClass("TTestItem"), &TTestItem::kClassInfo);
    // Held once: one withdrawal removes it.
    UnregisterROClass(TTestItem::kClassInfo);
    EXPECT_EQ(FindROClass("TTestItem"), nullptr);
}

TEST_F(ClassRegistryTest, AnotherClassOfAnEqualNameIsRefused)
{
    // A try block instead of EXPECT_THROW, because the text matters too: it quotes the name as the
    // refused class spells it ("ttestitem"), not as the registered one does.
    try {
        RegisterROClass(kImpostor);
        FAIL() << "a second class named like TTestItem must be refused";
    } catch (const core::EROException &e) {
        EXPECT_EQ(e.Text(), "Class \"ttestitem\" is already registered");
    }
    // The refusal must leave the first registration in place rather than replace or drop it.
    EXPECT_EQ(FindROClass("TTestItem"), &TTestItem::kClassInfo);

    // Withdrawal goes by the class, not its name: the impostor takes nothing away.
    UnregisterROClass(kImpostor);
    EXPECT_EQ(FindROClass("TTestItem"), &TTestItem::kClassInfo);
}

TEST_F(ClassRegistryTest, WithdrawingAnAbsentClassDoesNothing)
{
    EXPECT_NO_THROW(UnregisterROClass(kNeverRegistered));
    // The first call removes a registered class and the second finds it already gone; neither may
    // disturb its neighbours, which the TTestItem lookup below confirms.
    UnregisterROClass(TOtherItem::kClassInfo);
    EXPECT_NO_THROW(UnregisterROClass(TOtherItem::kClassInfo));
    EXPECT_EQ(FindROClass("TOtherItem"), nullptr);
    EXPECT_EQ(FindROClass("TTestItem"), &TTestItem::kClassInfo);

    // Once withdrawn, the name is free for registration again.
    RegisterROClass(TOtherItem::kClassInfo);
    EXPECT_EQ(FindROClass("tOtherItem"), &TOtherItem::kClassInfo);
}

// Registers and withdraws by hand instead of using the fixture, since the fixture's own withdrawal
// comes after the test body, too late to be checked here.
TEST(ClassRegistryEmptyTest, NothingIsFoundAfterWithdrawal)
{
    testsupport::RegisterTestModel();
    testsupport::UnregisterTestModel();
    for (int i = 0; i < kTestmodelClassCount; ++i)
        EXPECT_EQ(FindROClass(kTestmodelClasses[i]->Name), nullptr) << kTestmodelClasses[i]->Name;
}

// --- Server errors ---------------------------------------------------------------------------

std::string Counted(std::string_view bytes)
{
    // Builds the wire form of a string: a four-byte length, low byte first, then the bytes without
    // a terminator. Counted("m") is 01 00 00 00 6D. The length counts bytes, not characters, so a
    // two-byte GBK character has length 2.
    std::string out;
    const auto n = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(n >> (8 * i));
    out += bytes;
    return out;
}

// Registers ERemoteException alone, so a reply naming another class, such as EDatabaseError, takes
// the fallback path. A test may withdraw the class early; TearDown then has nothing left to
// remove.
class ServerExceptionTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterExceptionClass(kERemoteExceptionClass); }
    void TearDown() override { UnregisterExceptionClass(kERemoteExceptionClass); }

    // Gives the bytes a server would send for the error, so tests can compare them, cut them short
    // or append to them.
    static std::string Reply(const EROServerException &error)
    {
        TROBinaryMemoryStream stream;
        WriteServerException(stream, error);
        return stream.Bytes();
    }

    // Reads one reply from a stream of its own. The stream is gone on return, so a test that wants
    // to know how much was consumed has to keep its own stream, as the round trip test does.
    static std::unique_ptr<EROServerException> Read(const std::string &bytes)
    {
        TROBinaryMemoryStream stream(bytes);
        return ReadServerException(stream);
    }
};

TEST_F(ServerExceptionTest, ReplyIsClassNameMessageThenBody)
{
    // Three counted strings follow each other with no outer length: 20 bytes for the class name, 5
    // for "m" and 5 for "a", 30 in all. The message goes out bare; the "raised on the server"
    // prefix appears only on the reading side.
    EXPECT_EQ(Reply(ERemoteException("m", "a")),
              Counted("ERemoteException") + Counted("m") + Counted("a"));
    // The messages travel in GBK like every String.
    EXPECT_EQ(Reply(ERemoteException("中", "文")),
              Counted("ERemoteException") + Counted("\xD6\xD0") + Counted("\xCE\xC4"));
    // The plain server exception has no body.
    EXPECT_EQ(Reply(EROServerException("m")), Counted("EROServerException") + Counted("m"));
}

TEST_F(ServerExceptionTest, RemoteExceptionRoundTripsWithItsAddonMessage)
{
    TROBinaryMemoryStream stream;
    WriteServerException(stream, ERemoteException("库存不足: 可乐", "可乐库存不足"));
    // Writing leaves the position at the end, so without the rewind the reader would find no
    // bytes.
    stream.Seek(0);
    std::unique_ptr<EROServerException> error = ReadServerException(stream);
    // Nothing may be left over, as remaining bytes would be tried as a server text.
    EXPECT_EQ(stream.Remaining(), 0u);
    ASSERT_NE(error, nullptr);
    auto *remote = dynamic_cast<ERemoteException *>(error.get());
    ASSERT_NE(remote, nullptr) << error->ClassName();
    EXPECT_STREQ(remote->ClassName(), "ERemoteException");
    EXPECT_EQ(remote->Text(), std::string(kServerExceptionPrefix) + "库存不足: 可乐");
    // Repeats the check with the prefix spelled out, so a changed constant cannot pass unnoticed
    // by changing both sides of the comparison above.
    EXPECT_EQ(remote->Text(), "An exception was raised on the server: 库存不足: 可乐");
    EXPECT_EQ(remote->AddonMessage(), "可乐库存不足");
    EXPECT_EQ(remote->ServerText(), "");

    // Raised as its own class, AddonMessage and all.
    try {
        // Called through the base pointer: the exception thrown must still be the derived class,
        // or the handler for ERemoteException is passed over and its AddonMessage lost.
        error->Raise();
    } catch (const ERemoteException &raised) {
        EXPECT_EQ(raised.AddonMessage(), "可乐库存不足");
        EXPECT_EQ(raised.Text(), remote->Text());
    } catch (...) {
        ADD_FAILURE() << "Raise threw another class";
    }
}

TEST_F(ServerExceptionTest, ClassNameIsMatchedWithoutCase)
{
    // Put together by hand because the writer would emit the class's own spelling of its name.
    auto error = Read(Counted("eremoteEXCEPTION") + Counted("m") + Counted("addon"));
    auto *remote = dynamic_cast<ERemoteException *>(error.get());
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->AddonMessage(), "addon");
}

TEST_F(ServerExceptionTest, UnregisteredClassArrivesAsTheGenericServerError)
{
    // The message may hold anything, placeholders included: it is never a format.
    auto error = Read(Counted("EDatabaseError") + Counted("100% %s %d failed"));
    // An unknown class name is no read error: the caller still gets an exception object carrying
    // the prefixed message, only of the generic class.
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->ClassName(), "EROUnregisteredServerException");
    EXPECT_EQ(dynamic_cast<ERemoteException *>(error.get()), nullptr);
    EXPECT_EQ(error->Text(), "An exception was raised on the server: 100% %s %d failed");
    EXPECT_THROW(error->Raise(), EROUnregisteredServerException);

    // Once withdrawn, ERemoteException is not chosen either; its body is then
    // left over and read as the server text.
    UnregisterExceptionClass(kERemoteExceptionClass);
    // Writing needs no registration, so the reply still names ERemoteException. The reader knows
    // no such class, leaves the body unread by it, and the counted "addon" that follows the
    // message becomes the server text.
    error = Read(Reply(ERemoteException("m", "addon")));
    EXPECT_STREQ(error->ClassName(), "EROUnregisteredServerException");
    EXPECT_EQ(error->ServerText(), "addon");
}

TEST_F(ServerExceptionTest, TrailingTextIsTheServerTextWhenItFits)
{
    // A complete reply to which each case appends its trailer. The trailer is optional, so a
    // malformed one gives an empty server text instead of an error. In the third case the length
    // byte 3 becomes 16 while three bytes follow; in the fourth, four FF bytes read as -1. The
    // explicit sizes keep zero bytes that a plain literal would end at.
    const std::string body = Reply(ERemoteException("m", "addon"));
    const struct
    {
        const char *what;
        std::string trailer;
        const char *serverText;
    } cases[] = {
        {"UTF-8 text, not GBK", Counted("详细信息"), "详细信息"},
        {"empty text", Counted(""), ""},
        {"length beyond the rest", Counted("abc").replace(0, 1, 1, '\x10'), ""},
        {"negative length", std::string("\xFF\xFF\xFF\xFF", 4) + "abc", ""},
        {"fewer bytes than a length", std::string("\x01\x00", 2), ""},
    };
    for (const auto &c : cases) {
        std::unique_ptr<EROServerException> error;
        // The error object is declared outside the macro so that it outlives the guarded statement
        // and can be inspected below.
        ASSERT_NO_THROW(error = Read(body + c.trailer)) << c.what;
        auto *remote = dynamic_cast<ERemoteException *>(error.get());
        ASSERT_NE(remote, nullptr) << c.what;
        EXPECT_EQ(remote->AddonMessage(), "addon") << c.what;
        EXPECT_EQ(remote->ServerText(), c.serverText) << c.what;
    }
}

TEST_F(ServerExceptionTest, BodyCutShortRaisesTheReadError)
{
    const std::string whole = Reply(ERemoteException("message", "abcdef"));
    // The addon field takes 10 bytes, four of length and six of "abcdef", so this cut ends the
    // reply right after the message.
    const std::string withoutAddon = whole.substr(0, whole.size() - 10);
    // Unlike the optional trailer, a field that must be there raises when it is short. Which error
    // depends on the length: 6 with four bytes left is plausible and fails while reading, but E8
    // 03 00 00 is 1000, more than the whole 41-byte reply, and is refused as a length. A class
    // name has its own limit of 256, so 257 is refused although all its bytes are present.
    const struct
    {
        const char *what;
        std::string bytes;
        const char *error;
    } cases[] = {
        {"text cut", whole.substr(0, whole.size() - 2), "EReadError: Stream read error"},
        {"length field cut", withoutAddon + std::string("\x06\x00", 2),
         "EReadError: Stream read error"},
        {"no body at all", withoutAddon, "EReadError: Stream read error"},
        {"length beyond the whole reply", withoutAddon + Counted("abcdef").replace(0, 2, "\xE8\x03"),
         "EROException: Stream read error: Invalid string length \"1000\""},
        {"message cut", Counted("ERemoteException") + std::string("\x07\x00\x00\x00mes", 7),
         "EReadError: Stream read error"},
        {"class name over 256 bytes", Counted(std::string(257, 'E')) + Counted("m"),
         "EROException: Stream read error: Invalid string length \"257\""},
        {"empty reply", std::string(), "EReadError: Stream read error"},
    };
    for (const auto &c : cases) {
        // Starts with a text that matches no case, so a read that throws nothing shows up as a
        // mismatch.
        std::string failure = "no error";
        try {
            Read(c.bytes);
        } catch (const core::Exception &e) {
            // Class and text are joined because both are part of the expectation: the two kinds of
            // failure differ in class as well as wording.
            failure = std::string(e.ClassName()) + ": " + e.Text();
        }
        EXPECT_EQ(failure, c.error) << c.what;
    }
}

// Runs without the fixture, since it needs a registry in which ERemoteException is still absent;
// the first expectation checks that.
TEST(ExceptionRegistryTest, RegistersOnceAndRefusesAnotherClassOfTheName)
{
    // Shares the creator function and, letter case aside, the name. It is refused all the same,
    // because what counts is whether it is the same entry object.
    const TROExceptionClass impostor{"EREMOTEEXCEPTION", kERemoteExceptionClass.Create};
    EXPECT_EQ(FindExceptionClass("ERemoteException"), nullptr);
    RegisterExceptionClass(kERemoteExceptionClass);
    RegisterExceptionClass(kERemoteExceptionClass);
    EXPECT_EQ(FindExceptionClass("eremoteexception"), &kERemoteExceptionClass);
    EXPECT_THROW(RegisterExceptionClass(impostor), core::EROException);
    // Withdrawal compares the entry too, so the impostor cannot remove the class whose name it
    // bears.
    UnregisterExceptionClass(impostor);
    EXPECT_EQ(FindExceptionClass("ERemoteException"), &kERemoteExceptionClass);
    // Two registrations above, one withdrawal here: the entry is held once and not counted.
    UnregisterExceptionClass(kERemoteExceptionClass);
    EXPECT_EQ(FindExceptionClass("ERemoteException"), nullptr);
    EXPECT_NO_THROW(UnregisterExceptionClass(kERemoteExceptionClass));
}

} // namespace
