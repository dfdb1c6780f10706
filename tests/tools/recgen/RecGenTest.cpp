#include "recgen/RecEmit.h"
#include "recgen/RecSchema.h"

#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using recgen::Kind;
using recgen::ParseResult;
using recgen::SchemaSource;

std::string AllErrors(const ParseResult &result)
{
    std::string text;
    for (const auto &d : result.errors)
        text += d.Text() + "\n";
    return text;
}

std::vector<std::string> FieldNames(const recgen::Record &record)
{
    std::vector<std::string> names;
    for (const auto &f : record.fields)
        names.push_back(f.name);
    return names;
}

std::vector<std::string> WireNames(const recgen::Record &record)
{
    std::vector<std::string> names;
    for (std::size_t i : record.wireOrder)
        names.push_back(record.fields[i].name);
    return names;
}

std::string ReadText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path &file, const std::string &text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// ---------------------------------------------------------------------------
// The wire order. It must agree with model::CompareNames byte for byte, or the
// binary serializer sends the fields in another order than the server reads.

struct OrderCase
{
    const char *name;
    const char *a;
    const char *b;
    int sign; // of CompareNames(a, b)
};

void PrintTo(const OrderCase &row, std::ostream *os)
{
    *os << row.name << ": \"" << row.a << "\" vs \"" << row.b << "\"";
}

const OrderCase kOrderCases[] = {
    {"DigitsCompareByCodeNotByValue", "BranchExtend10", "BranchExtend2", -1},
    {"PrefixSortsFirst", "BranchExtend1", "BranchExtend10", -1},
    {"LettersFoldedBeforeComparing", "CancelItemNeedNote", "CanChangeAmountForWeightItem", -1},
    {"LowerCaseLetterMeetsUpperCase", "ActionAuditor", "ActionAuditTime", -1},
    {"NamesDifferingInCaseAreEqual", "itemNum", "ITEMNUM", 0},
    // Folding to upper case puts '_' (0x5F) after every letter; folding to lower would not.
    {"UnderscoreSortsAfterLetters", "Item_No", "ItemNo", 1},
    {"BytesAboveAsciiCompareUnsigned", "\xC3\xA9", "z", 1},
    {"BytesAboveAsciiAreNotFolded", "\xC3\xA9", "\xC3\x89", 1},
    {"EmptyNameSortsFirst", "", "A", -1},
};

class WireOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(WireOrderTest, ComparesAsTheRuntimeDoes)
{
    const OrderCase &row = GetParam();
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(recgen::CompareNames(row.a, row.b)), row.sign);
    EXPECT_EQ(sign(recgen::CompareNames(row.b, row.a)), -row.sign);
}

INSTANTIATE_TEST_SUITE_P(Names, WireOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(WireOrderTest, RecordFieldsAreSortedForTheWireAndKeptInDeclarationOrder)
{
    const ParseResult result = recgen::ParseSchemas({{"order.rec", R"(record TOrder
  ActionAuditTime TDateTime
  ActionAuditor String
  BranchExtend1 String
  BranchExtend2 String
  BranchExtend10 String
  CanChangeAmountForWeightItem Boolean
  CancelItemNeedNote Boolean
  Lines Integer
  header String
end
)"}});
    ASSERT_TRUE(result.Ok()) << AllErrors(result);
    const auto *order = result.schema.FindRecord("TOrder");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(FieldNames(*order),
              (std::vector<std::string>{"ActionAuditTime", "ActionAuditor", "BranchExtend1", "BranchExtend2",
                                        "BranchExtend10", "CanChangeAmountForWeightItem", "CancelItemNeedNote",
                                        "Lines", "header"}));
    EXPECT_EQ(WireNames(*order),
              (std::vector<std::string>{"ActionAuditor", "ActionAuditTime", "BranchExtend1", "BranchExtend10",
                                        "BranchExtend2", "CancelItemNeedNote", "CanChangeAmountForWeightItem",
                                        "header", "Lines"}));
}

TEST(RecSchemaTest, SecretMarksOnlyTheFieldItFollows)
{
    const ParseResult result = recgen::ParseSchemas({{"user.rec", R"(record TUser
  UserName String
  UserPassword String secret
end
)"}});
    ASSERT_TRUE(result.Ok()) << AllErrors(result);
    const auto *user = result.schema.FindRecord("TUser");
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->fields.size(), 2u);
    EXPECT_FALSE(user->fields[0].secret);
    EXPECT_TRUE(user->fields[1].secret);
}

// ---------------------------------------------------------------------------
// A good schema.

TEST(RecSchemaTest, ReadsEveryKindAndReferencesAcrossFamilies)
{
    const char *shop = R"(# comments, blank lines, tabs and trailing comments are allowed
record TAppliedItem        # the sold item

	ItemNum Integer
  ItemName String
  Price Double
  BigNum Int64
  When TDateTime
  Active Boolean
  Photo Binary
  Lines TLineArray         # declared further down
  Owner TCustomer          # declared in people.rec
end
array TAppliedItemArray
record TLine
end
array TLineArray
)";
    // Windows line ends, as an editor may save them.
    const char *people = "record TCustomer\r\n  Name String\r\n  Items TAppliedItemArray\r\nend\r\n";

    const ParseResult result = recgen::ParseSchemas({{"schema/shop.rec", shop}, {"people.rec", people}});
    ASSERT_TRUE(result.Ok()) << AllErrors(result);
    const auto &schema = result.schema;
    ASSERT_EQ(schema.families.size(), 2U);
    EXPECT_EQ(schema.families[0].fileName, "shop.rec");
    EXPECT_EQ(schema.families[0].stem, "shop");
    EXPECT_EQ(schema.families[0].identifier, "Shop");

    const auto &shopFamily = schema.families[0];
    ASSERT_EQ(shopFamily.records.size(), 2U);
    EXPECT_EQ(shopFamily.records[0].name, "TAppliedItem");
    EXPECT_EQ(shopFamily.records[0].line, 2);
    EXPECT_EQ(shopFamily.records[1].name, "TLine");
    EXPECT_TRUE(shopFamily.records[1].fields.empty());
    ASSERT_EQ(shopFamily.arrays.size(), 2U);
    EXPECT_EQ(shopFamily.arrays[0].name, "TAppliedItemArray");
    EXPECT_EQ(shopFamily.arrays[0].element, "TAppliedItem");
    EXPECT_EQ(shopFamily.arrays[1].element, "TLine");

    const auto &item = shopFamily.records[0];
    const std::vector<std::pair<std::string, Kind>> expected{
        {"ItemNum", Kind::Integer}, {"ItemName", Kind::String},  {"Price", Kind::Double},
        {"BigNum", Kind::Int64},    {"When", Kind::DateTime},    {"Active", Kind::Boolean},
        {"Photo", Kind::Binary},    {"Lines", Kind::Array},      {"Owner", Kind::Record},
    };
    ASSERT_EQ(item.fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(item.fields[i].name, expected[i].first);
        EXPECT_EQ(item.fields[i].kind, expected[i].second) << item.fields[i].name;
    }
    EXPECT_EQ(item.fields[0].line, 4);
    EXPECT_EQ(item.fields[7].kindText, "TLineArray");
    EXPECT_EQ(item.fields[8].kindText, "TCustomer");

    const auto *customer = schema.FindRecord("TCustomer");
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(FieldNames(*customer), (std::vector<std::string>{"Name", "Items"}));
    EXPECT_EQ(customer->fields[1].kind, Kind::Array);
    const auto *ref = schema.Find("TAppliedItemArray");
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->isArray);
    EXPECT_EQ(ref->family, 0U);
    EXPECT_EQ(schema.FindRecord("TAppliedItemArray"), nullptr);
}

TEST(RecSchemaTest, ObjectFieldsMayCarryNamesThatOnlyTheirAccessorsWouldTake)
{
    // An object field is no member itself, only Get/Peek/Set<Field> and its slot
    // are; so "ClassName" and "Assign" are fine here, as is a name equal to the
    // field's own class.
    const ParseResult result = recgen::ParseSchemas({{"a.rec", R"(record TB
end
record TA
  ClassName TB
  Assign Binary
  TB TB
  Count Integer
end
)"}});
    EXPECT_TRUE(result.Ok()) << AllErrors(result);
}

struct IdentifierCase
{
    const char *stem;
    const char *identifier;
};

TEST(RecSchemaTest, FamilyIdentifierUpperCasesTheFirstLetterAndDropsTheRest)
{
    const IdentifierCase cases[] = {
        {"state", "State"}, {"testmodel", "Testmodel"}, {"pos-order", "Posorder"},
        {"_x1", "X1"},      {"2go", "2go"},             {"..", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recgen::FamilyIdentifier(c.stem), c.identifier) << c.stem;
}

// ---------------------------------------------------------------------------
// Bad schemas: each stops the build with the file and line to fix.

struct ErrorCase
{
    const char *name;
    const char *a;      // a.rec
    const char *b;      // b.rec, or null
    const char *where;  // "file:line"
    const char *message; // part of the message
};

void PrintTo(const ErrorCase &row, std::ostream *os)
{
    *os << row.name;
}

const ErrorCase kErrorCases[] = {
    {"DuplicateFieldName", "record TA\n  X Integer\n  X String\nend\n", nullptr, "a.rec:3",
     "Duplicate field name 'X' (also 'X' at line 2)"},
    {"DuplicateFieldNameDifferingInCase", "record TA\n  ItemNum Integer\n  itemnum String\nend\n", nullptr,
     "a.rec:3", "Duplicate field name 'itemnum' (also 'ItemNum' at line 2)"},
    {"UnknownKind", "record TA\n  X Strng\nend\n", nullptr, "a.rec:2", "Unknown kind 'Strng' of field 'X'"},
    {"KindInWrongCase", "record TA\n  X string\nend\n", nullptr, "a.rec:2", "(did you mean 'String'?)"},
    {"BinaryNamedByItsRuntimeClass", "record TA\n  Photo TROBinaryMemoryStream\nend\n", nullptr, "a.rec:2",
     "Unknown kind 'TROBinaryMemoryStream' of field 'Photo' (did you mean 'Binary'?)"},
    {"ClassKindInWrongCase", "record TB\nend\nrecord TA\n  X tb\nend\n", nullptr, "a.rec:4",
     "Unknown kind 'tb' of field 'X' (did you mean 'TB'?)"},
    {"DuplicateClassInOneFamily", "record TA\nend\nrecord TA\nend\n", nullptr, "a.rec:3",
     "Duplicate class name 'TA' (first declared at a.rec:1)"},
    {"DuplicateClassAcrossFamiliesDifferingInCase", "record TItem\nend\n", "record TITEM\nend\n", "b.rec:1",
     "Duplicate class name 'TITEM' (first declared at a.rec:1)"},
    {"ArrayDeclaredTwice", "record TA\nend\narray TAArray\narray TAArray\n", nullptr, "a.rec:4",
     "Duplicate class name 'TAArray'"},
    {"ArrayWithoutElement", "array TMissingArray\n", nullptr, "a.rec:1",
     "Array class 'TMissingArray': no record 'TMissing'"},
    {"ArrayOutsideTheFamilyOfItsElement", "record TA\nend\n", "array TAArray\n", "b.rec:1",
     "its element 'TA' is declared in a.rec; an array is declared in the family of its element"},
    {"ArrayOfAnArray", "record TA\nend\narray TAArray\narray TAArrayArray\n", nullptr, "a.rec:4",
     "'TAArray' is an array, not a record"},
    {"ArrayNotNamedAfterItsElement", "array TList\n", nullptr, "a.rec:1", "must be named <Element>Array"},
    {"ArrayNamedOnlyArray", "array Array\n", nullptr, "a.rec:1", "must be named <Element>Array"},
    {"FieldTakesTheGetterOfAnEarlierField", "record TA\n  Photo Binary\n  GetPhoto String\nend\n", nullptr,
     "a.rec:3", "Field name 'GetPhoto' clashes with the member GetPhoto of field 'Photo' (line 2)"},
    {"GetterTakesTheNameOfAnEarlierField", "record TA\n  SetPhoto Integer\n  Photo Binary\nend\n", nullptr,
     "a.rec:3", "Field 'Photo': its member 'SetPhoto' clashes with field 'SetPhoto' (line 2)"},
    {"FieldTakesThePeekOfAnArrayField", "record TA\n  PeekLines Boolean\n  Lines TAArray\nend\narray TAArray\n",
     nullptr, "a.rec:3", "its member 'PeekLines' clashes with field 'PeekLines'"},
    {"FieldTakesTheSlotOfARecordField", "record TB\nend\nrecord TA\n  Ref TB\n  m_Ref String\nend\n", nullptr,
     "a.rec:5", "Field name 'm_Ref' clashes with the member m_Ref of field 'Ref'"},
    {"FieldNamedClassName", "record TA\n  ClassName String\nend\n", nullptr, "a.rec:2",
     "Field name 'ClassName' clashes with a member of every record"},
    {"FieldNamedClassInfo", "record TA\n  ClassInfo Integer\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedAssign", "record TA\n  Assign Integer\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedClone", "record TA\n  Clone Boolean\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedKClassInfo", "record TA\n  kClassInfo Integer\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedKFields", "record TA\n  kFields Integer\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedKWireOrder", "record TA\n  kWireOrder Integer\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedCreateInstance", "record TA\n  CreateInstance String\nend\n", nullptr, "a.rec:2",
     "clashes with a member"},
    {"FieldNamedReadComplex", "record TA\n  ReadComplex String\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedWriteComplex", "record TA\n  WriteComplex String\nend\n", nullptr, "a.rec:2",
     "clashes with a member"},
    {"FieldNamedDumpTo", "record TA\n  DumpTo String\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedFieldText", "record TA\n  FieldText String\nend\n", nullptr, "a.rec:2", "clashes with a member"},
    {"FieldNamedAfterARuntimeType", "record TA\n  TFieldKind Integer\nend\n", nullptr, "a.rec:2",
     "clashes with a member"},
    {"FieldNamedAfterItsClass", "record TA\n  TA Integer\nend\n", nullptr, "a.rec:2",
     "Field name 'TA' clashes with the class name"},
    {"FieldNamedAfterAClassItUsesLater", "record TB\nend\nrecord TA\n  TB Integer\n  Ref TB\nend\n", nullptr,
     "a.rec:4", "Field name 'TB' clashes with the class name 'TB'"},
    {"FieldNamedLikeAKeyword", "record TA\n  class String\nend\n", nullptr, "a.rec:2",
     "Field name 'class' is a C++ keyword"},
    {"FieldNamedLikeAMacro", "record TA\n  errno Integer\nend\n", nullptr, "a.rec:2", "is a standard C macro"},
    {"FieldNamedLikeANamespace", "record TA\n  std String\nend\n", nullptr, "a.rec:2",
     "is a namespace the generated code uses"},
    {"FieldNameStartingWithADigit", "record TA\n  1st Integer\nend\n", nullptr, "a.rec:2",
     "Invalid field name '1st'"},
    {"FieldNameWithAHyphen", "record TA\n  Item-No Integer\nend\n", nullptr, "a.rec:2",
     "Invalid field name 'Item-No'"},
    {"ClassNameWithAHyphen", "record T-A\nend\n", nullptr, "a.rec:1", "Invalid class name 'T-A'"},
    {"ClassNamedLikeAKind", "record Binary\nend\n", nullptr, "a.rec:1", "Class name 'Binary' is a field kind"},
    {"ClassNamedLikeARuntimeClass", "record TROArray\nend\n", nullptr, "a.rec:1",
     "Class name 'TROArray' is taken by the record runtime"},
    {"ClassNamedLikeAKeyword", "record union\nend\n", nullptr, "a.rec:1", "is a C++ keyword"},
    {"RecordWithoutEnd", "record TA\n  X Integer\n", nullptr, "a.rec:1", "record 'TA' has no 'end'"},
    {"RecordBeforeTheEndOfTheLast", "record TA\n  X Integer\nrecord TB\n  Y Integer\nend\n", nullptr, "a.rec:1",
     "record 'TA' has no 'end'"},
    {"EndWithoutRecord", "end\n", nullptr, "a.rec:1", "'end' without 'record'"},
    {"EndWithWordsAfterIt", "record TA\nend TA\n", nullptr, "a.rec:2", "'end' takes nothing after it"},
    {"FieldLineWithAThirdWord", "record TA\n  X Integer extra\nend\n", nullptr, "a.rec:2",
     "Malformed line: expected '<FieldName> <Kind> [secret]' or 'end'"},
    {"FieldLineWithoutKind", "record TA\n  X\nend\n", nullptr, "a.rec:2", "Malformed line"},
    {"UnknownDeclaration", "# records\n\nstruct TA\n", nullptr, "a.rec:3",
     "Malformed line: expected 'record <Name>', 'array <Name>' or a comment"},
    {"RecordWithoutName", "record\n", nullptr, "a.rec:1", "Malformed line"},
    {"FieldOutsideARecord", "X Integer\n", nullptr, "a.rec:1", "Malformed line"},
};

class SchemaErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SchemaErrorTest, IsReportedAtItsLine)
{
    const ErrorCase &row = GetParam();
    std::vector<SchemaSource> sources{{"a.rec", row.a}};
    if (row.b != nullptr)
        sources.push_back({"b.rec", row.b});
    const ParseResult result = recgen::ParseSchemas(sources);
    ASSERT_EQ(result.errors.size(), 1U) << AllErrors(result);
    const std::string text = result.errors[0].Text();
    EXPECT_EQ(text.rfind(std::string(row.where) + ": ", 0), 0U) << text;
    EXPECT_NE(text.find(row.message), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Schemas, SchemaErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(SchemaErrorTest, AFamilyGivenTwiceIsReported)
{
    const ParseResult result = recgen::ParseSchemas({{"a/state.rec", "record TA\nend\n"},
                                                     {"b/state.rec", "record TB\nend\n"}});
    ASSERT_EQ(result.errors.size(), 1U) << AllErrors(result);
    EXPECT_EQ(result.errors[0].Text(), "b/state.rec:1: Family 'state' given twice (also a/state.rec)");
}

TEST(SchemaErrorTest, FamiliesWhoseIdentifiersCoincideAreReported)
{
    // Both would define kPosorderClasses.
    const ParseResult result = recgen::ParseSchemas({{"pos-order.rec", ""}, {"posorder.rec", ""}});
    ASSERT_EQ(result.errors.size(), 1U) << AllErrors(result);
    EXPECT_EQ(result.errors[0].file, "posorder.rec");
    EXPECT_NE(result.errors[0].message.find("kPosorderClasses"), std::string::npos);
}

TEST(SchemaErrorTest, EveryErrorIsListedInFileThenLineOrder)
{
    // The duplicate class in b.rec is found before the field errors of a.rec,
    // yet listed after them.
    const ParseResult result = recgen::ParseSchemas({
        {"a.rec", "record TA\n  X Strng\n  Y Integer\n  y Integer\nend\n"},
        {"b.rec", "record TA\nend\n"},
    });
    ASSERT_EQ(result.errors.size(), 3U) << AllErrors(result);
    EXPECT_EQ(result.errors[0].file + ":" + std::to_string(result.errors[0].line), "a.rec:2");
    EXPECT_EQ(result.errors[1].file + ":" + std::to_string(result.errors[1].line), "a.rec:4");
    EXPECT_EQ(result.errors[2].file + ":" + std::to_string(result.errors[2].line), "b.rec:1");
}

// ---------------------------------------------------------------------------
// The generated code, pinned by golden files. The build also compiles the
// fixture's output with the project's warnings (see CMakeLists.txt). After a
// deliberate change to the generator, regenerate the golden files with
//   recgen --out tests/tools/recgen/golden tests/tools/recgen/fixture/*.rec
// and review the diff.

TEST(RecEmitTest, OutputMatchesTheGoldenFiles)
{
    const fs::path root = testsupport::InSource(RECGEN_FIXTURE_DIR);
    std::vector<SchemaSource> sources;
    for (const char *name : {"shop.rec", "lookup.rec"})
        sources.push_back({(root / "fixture" / name).string(), ReadText(root / "fixture" / name)});
    const ParseResult result = recgen::ParseSchemas(sources);
    ASSERT_TRUE(result.Ok()) << AllErrors(result);

    const auto files = recgen::EmitAll(result.schema);
    std::vector<std::string> paths;
    for (const auto &file : files)
        paths.push_back(file.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"model/shop.h", "model/shop.cpp", "model/lookup.h",
                                               "model/lookup.cpp"}));
    for (const auto &file : files) {
        const std::string golden = ReadText(root / "golden" / file.path);
        ASSERT_FALSE(golden.empty()) << "no golden file for " << file.path;
        if (golden == file.content)
            continue;
        // Point at the first differing line rather than dumping both files.
        std::istringstream want(golden);
        std::istringstream got(file.content);
        std::string wantLine;
        std::string gotLine;
        int line = 0;
        while (true) {
            ++line;
            const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
            const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
            if (!moreWant && !moreGot)
                break;
            if (wantLine != gotLine || moreWant != moreGot) {
                ADD_FAILURE() << file.path << ":" << line << " differs from the golden file\n  golden: "
                              << (moreWant ? wantLine : "<end>") << "\n  output: " << (moreGot ? gotLine : "<end>");
                break;
            }
        }
    }
}

TEST(RecEmitTest, AFamilyWithoutClassesStillDefinesItsClassList)
{
    const ParseResult result = recgen::ParseSchemas({{"empty.rec", "# nothing yet\n"}});
    ASSERT_TRUE(result.Ok()) << AllErrors(result);
    const auto files = recgen::EmitAll(result.schema);
    ASSERT_EQ(files.size(), 2U);
    EXPECT_NE(files[0].content.find("extern const int kEmptyClassCount;"), std::string::npos);
    // A C++ array may not be empty; the count says there is nothing in it.
    EXPECT_NE(files[1].content.find("kEmptyClasses[] = {\n    nullptr,"), std::string::npos);
    EXPECT_NE(files[1].content.find("kEmptyClassCount = 0;"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The command line, as the build runs it.

class RecgenCommandTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
    std::ostringstream err;

    fs::path Schema(const std::string &name, const std::string &text)
    {
        WriteText(dir / name, text);
        return dir / name;
    }
    int Run(std::vector<std::string> args) { return recgen::RunRecgen(args, err); }
    fs::path Out(const std::string &name) const { return dir / "out" / "model" / name; }
};

TEST_F(RecgenCommandTest, WritesAHeaderAndASourcePerFamily)
{
    const auto a = Schema("first.rec", "record TA\n  Ref TB\nend\n");
    const auto b = Schema("second.rec", "record TB\nend\narray TBArray\n");
    ASSERT_EQ(Run({"--out", (dir / "out").string(), a.string(), b.string()}), 0) << err.str();
    for (const char *name : {"first.h", "first.cpp", "second.h", "second.cpp"})
        EXPECT_TRUE(fs::exists(Out(name))) << name;
    const std::string header = ReadText(Out("first.h"));
    EXPECT_EQ(header.substr(0, header.find('\n')), "// generated by tools/recgen from first.rec; do not edit");
    // A's source needs B complete; its header only names it.
    EXPECT_NE(ReadText(Out("first.cpp")).find("#include \"model/second.h\""), std::string::npos);
    EXPECT_EQ(header.find("#include \"model/second.h\""), std::string::npos);
    EXPECT_NE(header.find("class TB;"), std::string::npos);
}

TEST_F(RecgenCommandTest, RewritesOnlyTheFamiliesWhoseOutputChanged)
{
    const auto a = Schema("first.rec", "record TA\n  X Integer\nend\n");
    const auto b = Schema("second.rec", "record TB\nend\n");
    const std::vector<std::string> args{"--out=" + (dir / "out").string(), a.string(), b.string()};
    ASSERT_EQ(Run(args), 0) << err.str();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char *name : {"first.h", "first.cpp", "second.h", "second.cpp"})
        fs::last_write_time(Out(name), old);

    // A comment changes nothing generated.
    Schema("first.rec", "# touched\nrecord TA\n  X Integer\nend\n");
    ASSERT_EQ(Run(args), 0) << err.str();
    for (const char *name : {"first.h", "first.cpp", "second.h", "second.cpp"})
        EXPECT_EQ(fs::last_write_time(Out(name)), old) << name;

    Schema("first.rec", "record TA\n  X Integer\n  Y String\nend\n");
    ASSERT_EQ(Run(args), 0) << err.str();
    EXPECT_NE(fs::last_write_time(Out("first.h")), old);
    EXPECT_NE(fs::last_write_time(Out("first.cpp")), old);
    EXPECT_EQ(fs::last_write_time(Out("second.h")), old);
    EXPECT_EQ(fs::last_write_time(Out("second.cpp")), old);
    EXPECT_NE(ReadText(Out("first.h")).find("std::string Y;"), std::string::npos);
    EXPECT_FALSE(fs::exists(Out("first.h.tmp")));
}

TEST_F(RecgenCommandTest, AnErrorInAnySchemaWritesNothing)
{
    const auto good = Schema("good.rec", "record TA\nend\n");
    const auto bad = Schema("bad.rec", "record TB\n  X Nothing\nend\n");
    EXPECT_EQ(Run({"--out", (dir / "out").string(), good.string(), bad.string()}), 1);
    EXPECT_EQ(err.str(), bad.string() + ":2: Unknown kind 'Nothing' of field 'X'\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(RecgenCommandTest, RefusesAMissingSchemaOrIncompleteArguments)
{
    EXPECT_EQ(Run({"--out", (dir / "out").string(), (dir / "missing.rec").string()}), 1);
    EXPECT_NE(err.str().find("missing.rec:1: cannot read the schema"), std::string::npos) << err.str();
    const auto a = Schema("a.rec", "record TA\nend\n");
    EXPECT_EQ(Run({a.string()}), 1);
    EXPECT_EQ(Run({"--out", (dir / "out").string()}), 1);
    EXPECT_EQ(Run({"--out"}), 1);
    EXPECT_EQ(Run({"--output", "x", a.string()}), 1);
    EXPECT_NE(err.str().find("usage: recgen --out <dir> <schema.rec>..."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

} // namespace
