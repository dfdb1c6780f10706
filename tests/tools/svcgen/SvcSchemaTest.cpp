// What the service generator refuses: every mistake a transcription can make
// in the names and counts the wire depends on stops the build with its line.
#include "svcgen/SvcSchema.h"

#include "recgen/RecSchema.h"
#include "svcgen/SvcEmit.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The record types that the service texts may name: one record, TItem, and one array, TItemArray.
// A type beyond these and the built-in ones is refused as unknown.
const char *kRecords = "record TItem\n  ItemNum Integer\nend\narray TItemArray\n";

svcgen::SvcParseResult Parse(const std::string &text)
{
    // Parsed once, on the first call, and shared by all tests in the program.
    static const recgen::ParseResult records = recgen::ParseSchemas({{"r.rec", kRecords}});
    // EXPECT and not ASSERT, because ASSERT returns without a value and so doesn't compile in a
    // function that returns one.
    EXPECT_TRUE(records.Ok());
    return svcgen::ParseServices({{"s.svc", text}}, records.schema);
}

// The smallest text that still covers the variety: a parameter without a direction word, a var and
// an out parameter, a record type, an array result, and an operation with neither parameters nor
// result. The methods=2 has to match the two operations listed.
const char *kGood =
    "service 1 ItemService IItemService {0B5E3A6C-1D2F-4E7A-9B8C-112233445566} coclass "
    "methods=2 local=TLocalItemService\n"
    "  1 FindAll(ABranchNum: Integer; var AMessage: String; out AItem: TItem): TItemArray "
    "local=yes\n"
    "  2 Clear() local=refused\n";

TEST(SvcSchema, ReadsServicesOperationsAndParameters)
{
    const svcgen::SvcParseResult r = Parse(kGood);
    // The message after << is evaluated only when the check fails, so errors[0] is not read from
    // an empty list on success.
    ASSERT_TRUE(r.Ok()) << r.errors[0].Text();
    const svcgen::Service &s = r.schema.files[0].services[0];
    EXPECT_EQ(s.guid.text, "{0B5E3A6C-1D2F-4E7A-9B8C-112233445566}");
    EXPECT_TRUE(s.coClass);
    ASSERT_EQ(s.methods.size(), 2u);
    const svcgen::Method &m = s.methods[0];
    ASSERT_EQ(m.params.size(), 3u);
    EXPECT_EQ(m.params[1].direction, svcgen::Direction::Var);
    EXPECT_EQ(m.params[2].direction, svcgen::Direction::Out);
    // The text says only TItem. That it is a record is known from the record schema handed to
    // ParseServices.
    EXPECT_EQ(m.params[2].type.kind, svcgen::TypeKind::Record);
    EXPECT_TRUE(m.hasResult);
    EXPECT_EQ(m.result.kind, svcgen::TypeKind::Array);
    // The family is the name of the record file, r.rec, without its extension.
    EXPECT_EQ(m.result.family, "r");
    EXPECT_FALSE(s.methods[1].hasResult);
    EXPECT_EQ(s.methods[1].local, "refused");
}

TEST(SvcSchema, RefusesWhatWouldBreakTheWireOrTheCatalogue)
{
    // Ends just before methods=, so that each row can supply its own count and operations.
    const std::string head =
        "service 1 ItemService IItemService {0B5E3A6C-1D2F-4E7A-9B8C-112233445566} coclass ";
    // Each row is meant to hold one mistake. Names and GUIDs are compared without regard to case:
    // X and x clash as parameters, A and a as operations, and the lower-case GUID counts as the
    // one ItemService already has. The last row changes the GUID's first digit so that only the
    // service number is repeated.
    const struct
    {
        // An owning string, since most rows are joined from head at run time and a pointer into
        // such a temporary would dangle.
        std::string text;
        // Only a part of the message, looked for anywhere in the first error.
        std::string error;
    } cases[] = {
        {head + "methods=2 local=none\n  1 A() local=yes\n", "declares methods=2 but lists 1"},
        {head + "methods=2 local=none\n  1 A() local=yes\n  3 B() local=yes\n",
         "slot 3 where 2 was expected"},
        {head + "methods=1 local=none\n  1 A(X: TNoSuch) local=yes\n", "unknown type 'TNoSuch'"},
        {head + "methods=1 local=none\n  1 A(): TNoSuchArray local=yes\n",
         "unknown type 'TNoSuchArray'"},
        {head + "methods=1 local=none\n  1 A(X: Integer; x: String) local=yes\n",
         "parameter 'x' twice"},
        {head + "methods=2 local=none\n  1 A() local=yes\n  2 a() local=yes\n",
         "operation 'a' twice"},
        {head + "methods=1 local=none\n  1 A()\n", "local=<word> missing"},
        {head + "methods=1 local=none\n  1 GetInterfaceName() local=yes\n",
         "taken by the proxy base"},
        {"service 1 ItemService IItems {0B5E3A6C-1D2F-4E7A-9B8C-112233445566} coclass methods=0 "
         "local=none\n",
         "must be 'IItemService'"},
        {"service 1 ItemService IItemService {0B5E3A6C-1D2F} coclass methods=0 local=none\n",
         "invalid GUID"},
        {head
             + "methods=0 local=none\nservice 2 OtherService IOtherService "
               "{0b5e3a6c-1d2f-4e7a-9b8c-112233445566} nococlass methods=0 local=none\n",
         "already belongs to ItemService"},
        {head
             + "methods=0 local=none\nservice 1 OtherService IOtherService "
               "{1B5E3A6C-1D2F-4E7A-9B8C-112233445566} nococlass methods=0 local=none\n",
         "service number 1 twice"},
    };
    for (const auto &c : cases) {
        const svcgen::SvcParseResult r = Parse(c.text);
        // Has to be an ASSERT: the lines below read errors[0], which doesn't exist when the text
        // is accepted.
        ASSERT_FALSE(r.Ok()) << c.text;
        EXPECT_NE(r.errors[0].Text().find(c.error), std::string::npos)
            << r.errors[0].Text() << "\nexpected: " << c.error;
        EXPECT_EQ(r.errors[0].file, "s.svc");
        EXPECT_GT(r.errors[0].line, 0);
    }
}

TEST(SvcSchema, APendingServiceMayListFewerOperations)
{
    // Nine operations are declared and one is listed. Without the word pending this is the mistake
    // refused above as "declares methods=2 but lists 1".
    const svcgen::SvcParseResult r =
        Parse("service 1 ItemService IItemService {0B5E3A6C-1D2F-4E7A-9B8C-112233445566} nococlass "
              "methods=9 local=none pending\n  1 A() local=yes\n");
    EXPECT_TRUE(r.Ok());
}

TEST(SvcSchema, MarksTheMethodsThatMoveMoneyAndTheCatalogueListsThem)
{
    // The word money is optional on operations and on remote lines alike. A remote name may have
    // an object before the dot, as CardRPC.deposit, or stand alone, as payJinDou.
    const svcgen::SvcParseResult r = Parse(
        "service 1 ItemService IItemService {0B5E3A6C-1D2F-4E7A-9B8C-112233445566} nococlass "
        "methods=2 local=none\n  1 Pay(AItem: TItem): TItem local=yes money\n  2 Find() local=yes\n"
        "remote CardRPC.deposit money\nremote CardRPC.readDeposit\nremote payJinDou money\n");
    ASSERT_TRUE(r.Ok()) << r.errors[0].Text();
    const svcgen::ServiceFile &f = r.schema.files[0];
    EXPECT_TRUE(f.services[0].methods[0].money);
    EXPECT_FALSE(f.services[0].methods[1].money);
    ASSERT_EQ(f.remotes.size(), 3u);
    EXPECT_TRUE(f.remotes[0].money);
    EXPECT_FALSE(f.remotes[1].money);
    const auto files = svcgen::EmitServices(r.schema, "Test");
    // The catalogue is the last file that EmitServices returns, and the "Test" given to it becomes
    // the prefix of the function looked for below.
    const std::string &catalogue = files.back().content;
    EXPECT_NE(catalogue.find("TestMoneyMethods()"), std::string::npos);
    // sorted, each once; a method not marked is not listed
    const std::size_t deposit = catalogue.find("\"CardRPC.deposit\"");
    // An operation is listed under its service's name, without the interface's leading I. The
    // order is that of the character codes, capitals before small letters: CardRPC.deposit,
    // ItemService.Pay, payJinDou.
    const std::size_t pay = catalogue.find("\"ItemService.Pay\"");
    const std::size_t beans = catalogue.find("\"payJinDou\"");
    ASSERT_NE(deposit, std::string::npos);
    EXPECT_LT(deposit, pay);
    EXPECT_LT(pay, beans);
    // Searched without quotation marks through the whole file, so an unmarked name may not appear
    // in the catalogue in any form.
    EXPECT_EQ(catalogue.find("readDeposit"), std::string::npos);
    EXPECT_EQ(catalogue.find("Find"), std::string::npos);
}

TEST(SvcSchema, RefusesARemoteMethodWithoutANameOrTwice)
{
    // The last text repeats a name once with money and once without; the different mark doesn't
    // make it a second method.
    for (const auto &[text, error] : std::vector<std::pair<std::string, std::string>>{
             {"remote CardRPC. money\n", "remote method 'Object.method' expected"},
             {"remote CardRPC.deposit cash\n", "unexpected 'cash'"},
             {"remote CardRPC.deposit money\nremote CardRPC.deposit\n",
              "remote method CardRPC.deposit twice"}}) {
        const svcgen::SvcParseResult r = Parse(text);
        ASSERT_FALSE(r.Ok()) << text;
        EXPECT_NE(r.errors[0].Text().find(error), std::string::npos) << r.errors[0].Text();
    }
}

TEST(SvcEmit, KeywordParameterNamesStayOnTheWireButNotInCpp)
{
    const svcgen::SvcParseResult r =
        Parse("service 1 ItemService IItemService {0B5E3A6C-1D2F-4E7A-9B8C-112233445566} nococlass "
              "methods=1 local=none\n  1 A(delete: Integer) local=yes\n");
    ASSERT_TRUE(r.Ok());
    const auto files = svcgen::EmitServices(r.schema, "Test");
    ASSERT_GE(files.size(), 2u);
    // The quoted name is what goes over the wire and stays as written. Only the C++ variable gets
    // an underscore, because delete is a keyword there.
    EXPECT_NE(files[1].content.find("ROIn(\"delete\", delete_)"), std::string::npos);
}

} // namespace
