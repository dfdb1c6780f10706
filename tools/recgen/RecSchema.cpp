/*
 * Reads the text of the schema files, one family per file, and builds the checked schema that the
 * emitter turns into C++. ParseSchemas first splits the files into records, arrays and fields,
 * then checks the families, registers the class names, resolves the arrays' elements and last
 * checks the fields, since each later step looks up what an earlier one stored. The steps share a
 * Reporter and carry on after an error, so one run lists the mistakes of several files. The schema
 * is returned even when there are errors, so a caller has to look at the result before emitting
 * from it.
 */
#include "recgen/RecSchema.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <utility>

namespace recgen {

namespace {

// Serves both to check an array's name and to cut it down to its element: StateArray is an array
// of State.
constexpr std::string_view kArraySuffix = "Array";

// Ties a kind's spelling in a schema to its enumerator; the two can differ, as TDateTime does from
// Kind::DateTime.
struct BuiltinKind
{
    std::string_view text;
    Kind kind;
};

// FindBuiltin matches these spellings exactly, so "string" is not a kind; ResolveKind compares
// them again without regard to case to suggest the right one.
constexpr std::array kBuiltinKinds{
    BuiltinKind{"String", Kind::String},     BuiltinKind{"Integer", Kind::Integer},
    BuiltinKind{"Int64", Kind::Int64},       BuiltinKind{"Double", Kind::Double},
    BuiltinKind{"TDateTime", Kind::DateTime}, BuiltinKind{"Boolean", Kind::Boolean},
    BuiltinKind{"Binary", Kind::Binary},     BuiltinKind{"Text", Kind::Text},
};

// A field becomes a C++ member of its exact name, a class a C++ class: a keyword
// or a standard macro would not compile, and the compiler's message would point
// into generated code.
constexpr std::string_view kCppKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
    "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};
constexpr std::string_view kStandardMacros[] = {
    "assert", "errno", "NULL", "EOF", "offsetof", "setjmp", "stdin", "stdout", "stderr",
};
// The namespaces the generated code names unqualified.
constexpr std::string_view kNamespaces[] = {"std", "core", "model"};

// Names the generated classes live beside in namespace model (the runtime's
// types and functions); a record of such a name would collide with them.
constexpr std::string_view kRuntimeNames[] = {
    "TROComplexType", "TROArray", "TROArrayOf", "TROClassInfo", "TROFieldInfo", "TFieldKind",
    "TROFactory", "TROSerializer", "TROStreamSerializer", "TROBinaryMemoryStream",
    "TROVariant", "TROSearchOption", "TROExceptionClass", "TServerExceptionFactory",
    "EROException", "EROServerException", "EROUnregisteredServerException", "FieldKindName",
    "CompareNames", "SameName", "RaiseCannotAssign", "RegisterROClass", "UnregisterROClass",
    "FindROClass", "RegisterExceptionClass", "UnregisterExceptionClass", "FindExceptionClass",
    "WriteServerException", "TText", "TTextPool",
};

// Members every generated record has, from TROComplexType or from the
// generator, and the type names its class body uses unqualified: a field of one
// of these names would hide or redeclare them.
constexpr std::string_view kRecordMembers[] = {
    "kClassInfo", "CreateInstance", "ClassInfo", "ClassName", "InheritsFrom", "Assign",
    "Clone", "ReadComplex", "WriteComplex", "ReadFromSerializer", "WriteToSerializer",
    "DumpLines", "DumpText", "DumpTo", "FieldText", "ObjectSlot", "BinarySlot",
    "EnsureObject", "EnsureBinary", "GetObjectField", "PeekObjectField", "SetObjectField",
    "GetBinaryField", "PeekBinaryField", "SetBinaryField", "kFields", "kWireOrder", "TFieldAccess",
    "TROComplexType", "TROClassInfo", "TROFieldInfo", "TFieldKind", "TROBinaryMemoryStream",
    "TROArray", "TROSerializer", "TText",
};

// Folds ASCII letters to upper case and leaves other bytes as they are, whatever the locale. The
// direction matters to CompareNames: '_' lies between 'Z' and 'a', so folding to upper case puts
// it after the letters.
char Fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The key under which names differing in letter case alone count as the same.
std::string Folded(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Fold);
    return out;
}

// Takes ASCII letters, digits and '_', with no digit in front: "Line2" passes, "2Line" and the
// empty string do not. Explicit ranges keep the answer independent of the locale and of whether
// char is signed.
bool IsIdentifier(std::string_view s)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (s.empty() || !letter(s.front()))
        return false;
    return std::all_of(s.begin(), s.end(), [&](char c) { return letter(c) || digit(c); });
}

// Compares with letter case, as C++ does: "class" is found among the keywords, "Class" is not.
template <std::size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

//! Why name cannot be a C++ identifier of the generated code; null when it can.
const char *ReservedReason(std::string_view name)
{
    // The reasons begin with a space because callers append them straight to the quoted name.
    if (Contains(kCppKeywords, name))
        return " is a C++ keyword";
    if (Contains(kStandardMacros, name))
        return " is a standard C macro";
    if (Contains(kNamespaces, name))
        return " is a namespace the generated code uses";
    return nullptr;
}

const BuiltinKind *FindBuiltin(std::string_view text)
{
    for (const auto &b : kBuiltinKinds)
        if (b.text == text)
            return &b;
    return nullptr;
}

std::string Quoted(std::string_view s)
{
    return "'" + std::string(s) + "'";
}

// Accepts both slash and backslash as separators, whatever the platform.
std::string FileNameOf(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Cuts at the last dot: "state.v2.rec" gives "state.v2". A dot in first place does not count as an
// extension, so ".rec" stays whole and the stem does not become empty.
std::string StemOf(std::string_view fileName)
{
    const auto dot = fileName.find_last_of('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot));
}

// The tokens are views into the caller's text and hold no copy, so they must not outlive it.
std::vector<std::string_view> Tokens(std::string_view line)
{
    // A '#' starts a comment even inside a word: "Total#net Double" leaves the single token
    // "Total".
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    // Counting '\r' as space lets files with CRLF line ends parse like those with LF.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < line.size()) {
        while (i < line.size() && space(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !space(line[i]))
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Collects errors with the index of their source so that they can be listed in
// file order whichever check found them.
class Reporter
{
public:
    explicit Reporter(const std::vector<Family> &families)
        : m_families(families)
    {}

    // The family is an index into the vector given to the constructor; it orders the errors and is
    // turned into a path in Sorted.
    void Error(std::size_t family, int line, std::string message)
    {
        m_errors.push_back({family, line, m_sequence++, std::move(message)});
    }

    // Moves the messages out of the entries, so it is meant to be called once, after the last
    // check.
    std::vector<Diagnostic> Sorted()
    {
        std::sort(m_errors.begin(), m_errors.end(), [](const Entry &a, const Entry &b) {
            // The sequence number is unique, so entries of one line keep the order in which they
            // were found although std::sort is not stable.
            return std::tie(a.family, a.line, a.sequence) < std::tie(b.family, b.line, b.sequence);
        });
        std::vector<Diagnostic> out;
        for (auto &e : m_errors)
            out.push_back({m_families[e.family].path, e.line, std::move(e.message)});
        return out;
    }

private:
    struct Entry
    {
        std::size_t family;
        int line;
        int sequence;
        std::string message;
    };
    // A reference, not a copy: the vector must outlive the reporter and keep its order, or the
    // indexes would name the wrong files.
    const std::vector<Family> &m_families;
    std::vector<Entry> m_errors;
    int m_sequence = 0;
};

// Reads one file line by line with a single piece of state, the record still open. Kinds and array
// elements stay as text here, because the class they name may be declared further down or in a
// later file; CheckArrays and ResolveKind look them up once every file is read.
void ParseFamily(const SchemaSource &source, std::size_t familyIndex, Family &family, Reporter &report)
{
    const std::string_view text = source.text;
    Record *open = nullptr;
    std::size_t pos = 0;
    int lineNo = 0;
    // The chain stops at the first problem, so a name gets one message. Names of field kinds are
    // refused because ResolveKind tries the builtin kinds first and would not reach a class of
    // that name.
    auto checkClassName = [&](std::string_view name, int line) {
        if (!IsIdentifier(name))
            report.Error(familyIndex, line, "Invalid class name " + Quoted(name));
        else if (const char *reason = ReservedReason(name))
            report.Error(familyIndex, line, "Class name " + Quoted(name) + reason);
        else if (FindBuiltin(name) != nullptr)
            report.Error(familyIndex, line, "Class name " + Quoted(name) + " is a field kind");
        else if (Contains(kRuntimeNames, name))
            report.Error(familyIndex, line, "Class name " + Quoted(name) + " is taken by the record runtime");
    };
    // With "<=" the text after the last newline is read too, even when empty. For "a\n" the second
    // pass starts at 2, the size, sees an empty line and sets pos to 3, which ends the loop.
    while (pos <= text.size()) {
        const auto eol = text.find('\n', pos);
        const auto line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
        // Counted before blank and comment lines are skipped, so that the numbers, starting at 1,
        // match those of an editor.
        ++lineNo;
        const auto tokens = Tokens(line);
        if (tokens.empty())
            continue;
        const std::string_view head = tokens[0];
        if (open != nullptr) {
            // Closes the record even when words follow, so that the next declaration is not taken
            // for a field. A field therefore cannot be called "end".
            if (head == "end") {
                if (tokens.size() != 1)
                    report.Error(familyIndex, lineNo, "Malformed line: 'end' takes nothing after it");
                open = nullptr;
                continue;
            }
            if ((head == "record" || head == "array") && tokens.size() == 2) {
                // Most likely a forgotten "end": close the record and read the line as a declaration.
                report.Error(familyIndex, open->line, "record " + Quoted(open->name) + " has no 'end'");
                // The one branch that falls through to the declarations below; the others end in
                // continue. It also means that a two-word line starting with "record" or "array"
                // is not read as a field.
                open = nullptr;
            } else if (tokens.size() == 2 || (tokens.size() == 3 && tokens[2] == "secret")) {
                Field field;
                field.name = std::string(tokens[0]);
                field.kindText = std::string(tokens[1]);
                field.secret = tokens.size() == 3;
                field.line = lineNo;
                open->fields.push_back(std::move(field));
                continue;
            } else {
                // The record stays open after a malformed line, so the fields after it are still
                // read as its own.
                report.Error(familyIndex, lineNo, "Malformed line: expected '<FieldName> <Kind> [secret]' or 'end'");
                continue;
            }
        }
        if (head == "record" && tokens.size() == 2) {
            // A record with a bad name is added all the same: without it, its field lines and its
            // "end" would each raise an error of their own.
            checkClassName(tokens[1], lineNo);
            family.records.push_back({std::string(tokens[1]), lineNo, {}, {}});
            // Points into the vector, which another push_back may move. That is sound because a
            // record is added only while open is null, and open is replaced right after.
            open = &family.records.back();
        } else if (head == "array" && tokens.size() == 2) {
            checkClassName(tokens[1], lineNo);
            // The element is left empty here and filled in by CheckArrays. An array is a single
            // line and takes no "end".
            family.arrays.push_back({std::string(tokens[1]), lineNo, {}});
        } else if (head == "end") {
            report.Error(familyIndex, lineNo, "'end' without 'record'");
        } else {
            report.Error(familyIndex, lineNo,
                         "Malformed line: expected 'record <Name>', 'array <Name>' or a comment");
        }
    }
    // The text ran out inside a record; the error goes to the line that opened it, not to the last
    // line of the file.
    if (open != nullptr)
        report.Error(familyIndex, open->line, "record " + Quoted(open->name) + " has no 'end'");
}

void CheckFamilies(std::vector<Family> &families, Reporter &report)
{
    std::map<std::string, std::size_t> stems;
    std::map<std::string, std::size_t> identifiers;
    for (std::size_t i = 0; i < families.size(); ++i) {
        const Family &f = families[i];
        // Happens when the stem has no ASCII letter or digit, as with "_.rec".
        if (f.identifier.empty()) {
            report.Error(i, 1, "The file name " + Quoted(f.fileName) + " gives no family name");
            continue;
        }
        // The stem names the output files, so a/state.rec and b/state.rec would both become
        // model/state.h and model/state.cpp. Equal stems also give equal identifiers, hence the
        // continue, which avoids a second message for the same cause.
        if (auto [it, fresh] = stems.emplace(f.stem, i); !fresh) {
            report.Error(i, 1, "Family " + Quoted(f.stem) + " given twice (also " + families[it->second].path + ")");
            continue;
        }
        // Different stems can still meet here, since punctuation is dropped: "till-state" and
        // "tillstate" both give kTillstateClasses.
        if (auto [it, fresh] = identifiers.emplace(f.identifier, i); !fresh)
            report.Error(i, 1, "Family " + Quoted(f.stem) + " and family " + Quoted(families[it->second].stem)
                                   + " both give the identifier k" + f.identifier + "Classes");
    }
}

// Enters the classes of all families into one map, which makes class names unique across files.
// Two names that differ in case alone, such as State and STATE, count as duplicates.
void RegisterClasses(Schema &schema, Reporter &report)
{
    struct Seen
    {
        std::size_t family;
        int line;
    };
    // Keyed by the folded name to find duplicates, while schema.classes below keeps the exact
    // spelling for lookups.
    std::map<std::string, Seen> folded;
    auto add = [&](const std::string &name, std::size_t family, int line, ClassRef ref) {
        auto [it, fresh] = folded.emplace(Folded(name), Seen{family, line});
        if (!fresh) {
            report.Error(family, line, "Duplicate class name " + Quoted(name) + " (first declared at "
                                           + schema.families[it->second.family].path + ":"
                                           + std::to_string(it->second.line) + ")");
            // The first declaration stays registered, so fields that use the name still resolve
            // and do not raise further errors.
            return;
        }
        schema.classes.emplace(name, ref);
    };
    // Records first so that a duplicate is reported at the array, whose name is derived.
    for (std::size_t f = 0; f < schema.families.size(); ++f) {
        const auto &family = schema.families[f];
        for (std::size_t r = 0; r < family.records.size(); ++r)
            add(family.records[r].name, f, family.records[r].line, {f, false, r});
    }
    for (std::size_t f = 0; f < schema.families.size(); ++f) {
        const auto &family = schema.families[f];
        for (std::size_t a = 0; a < family.arrays.size(); ++a)
            add(family.arrays[a].name, f, family.arrays[a].line, {f, true, a});
    }
}

// Derives each array's element from its name and checks that it is a record of the same family.
// Needs the registered classes.
void CheckArrays(Schema &schema, Reporter &report)
{
    for (std::size_t f = 0; f < schema.families.size(); ++f) {
        for (auto &array : schema.families[f].arrays) {
            const std::string_view name = array.name;
            // The length test refuses the bare name "Array", which ends with the suffix but would
            // leave an empty element.
            if (name.size() <= kArraySuffix.size() || !name.ends_with(kArraySuffix)) {
                report.Error(f, array.line, "Array class " + Quoted(name) + " must be named <Element>Array");
                continue;
            }
            array.element = std::string(name.substr(0, name.size() - kArraySuffix.size()));
            const ClassRef *ref = schema.Find(array.element);
            if (ref == nullptr) {
                // Also the outcome for a wrong letter case, as Find compares exactly.
                report.Error(f, array.line, "Array class " + Quoted(name) + ": no record " + Quoted(array.element));
            } else if (ref->isArray) {
                report.Error(f, array.line,
                             "Array class " + Quoted(name) + ": " + Quoted(array.element) + " is an array, not a record");
            } else if (ref->family != f) {
                report.Error(f, array.line,
                             "Array class " + Quoted(name) + ": its element " + Quoted(array.element)
                                 + " is declared in " + schema.families[ref->family].fileName
                                 + "; an array is declared in the family of its element");
            }
        }
    }
}

// Turns the kind's text into a Kind, trying the builtin kinds before the classes. When neither
// matches, field.kind is left untouched and an error is reported.
void ResolveKind(const Schema &schema, Field &field, std::size_t f, Reporter &report)
{
    if (const BuiltinKind *b = FindBuiltin(field.kindText)) {
        field.kind = b->kind;
        return;
    }
    if (const ClassRef *ref = schema.Find(field.kindText)) {
        field.kind = ref->isArray ? Kind::Array : Kind::Record;
        return;
    }
    // A wrong letter case is the likeliest slip; name the intended spelling.
    std::string suggestion;
    const std::string folded = Folded(field.kindText);
    // Looks for a name that matches apart from case: "tdatetime" suggests TDateTime. A class found
    // in the next loop would replace a builtin suggestion.
    for (const auto &b : kBuiltinKinds)
        if (Folded(b.text) == folded)
            suggestion = std::string(b.text);
    for (const auto &[name, ref] : schema.classes)
        if (Folded(name) == folded)
            suggestion = name;
    // The generated member is a TROBinaryMemoryStream, but the kind is spelt Binary.
    if (folded == "TROBINARYMEMORYSTREAM")
        suggestion = "Binary";
    report.Error(f, field.line,
                 "Unknown kind " + Quoted(field.kindText) + " of field " + Quoted(field.name)
                     + (suggestion.empty() ? std::string() : " (did you mean " + Quoted(suggestion) + "?)"));
}

// Resolves the kinds of a record's fields, checks their names in two passes and works out the wire
// order. The first pass judges each name by itself and against earlier fields, the second looks
// for clashes among the C++ members the fields will generate.
void CheckRecord(const Schema &schema, Record &record, std::size_t f, Reporter &report)
{
    // What each member name of the generated class stands for, to find clashes.
    std::map<std::string, std::string, std::less<>> members;
    for (std::string_view m : kRecordMembers)
        members.emplace(m, "a member of every record");
    members.emplace(record.name, "the class name");

    std::map<std::string, const Field *> folded;
    // Fields already reported are left out of the clash check, which would only repeat them.
    std::vector<bool> named(record.fields.size(), false);
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        Field &field = record.fields[i];
        // Comes before the name checks, which may leave the loop body early: a field with a bad
        // name still gets its kind, and a line with both mistakes reports both.
        ResolveKind(schema, field, f, report);
        if (!IsIdentifier(field.name)) {
            report.Error(f, field.line, "Invalid field name " + Quoted(field.name));
            continue;
        }
        if (const char *reason = ReservedReason(field.name)) {
            report.Error(f, field.line, "Field name " + Quoted(field.name) + reason);
            continue;
        }
        // Fields are compared without regard to case because CompareNames orders them that way;
        // "Total" and "TOTAL" would tie in the wire order.
        if (auto [it, fresh] = folded.emplace(Folded(field.name), &field); !fresh) {
            report.Error(f, field.line, "Duplicate field name " + Quoted(field.name) + " (also "
                                            + Quoted(it->second->name) + " at line "
                                            + std::to_string(it->second->line) + ")");
            continue;
        }
        named[i] = true;
        if (field.kind == Kind::Record || field.kind == Kind::Array)
            members.emplace(field.kindText, "the class name " + Quoted(field.kindText));
    }

    // Class names used in the body are added above, so a scalar field named
    // like one of them is caught whatever the order of declaration.
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const Field &field = record.fields[i];
        if (!named[i])
            continue;
        std::vector<std::pair<std::string, std::string>> own;
        if (field.IsObject()) {
            // An object field yields these four members but none of its bare name, so a field
            // State of class State is allowed. A record field named ObjectField is not, since its
            // getter would be GetObjectField, a member every record has.
            for (const char *prefix : {"Get", "Peek", "Set", "m_"})
                own.emplace_back(prefix + field.name, "the member " + (prefix + field.name) + " of field "
                                                           + Quoted(field.name) + " (line "
                                                           + std::to_string(field.line) + ")");
        } else {
            own.emplace_back(field.name, "field " + Quoted(field.name) + " (line " + std::to_string(field.line) + ")");
        }
        for (auto &[name, what] : own) {
            // Compared with letter case, as the compiler does. The first holder of a name keeps
            // it, so the error falls on the later field and names the earlier one.
            auto [it, fresh] = members.emplace(name, what);
            if (!fresh)
                report.Error(f, field.line,
                             (field.IsObject() ? "Field " + Quoted(field.name) + ": its member " + Quoted(name)
                                               : "Field name " + Quoted(field.name))
                                 + " clashes with " + it->second);
        }
    }

    // Holds indexes into fields, which stay in declaration order; the emitter uses them as indexes
    // into kFields. For the fields Name, id and Active the result is 2, 1, 0.
    record.wireOrder.resize(record.fields.size());
    for (std::size_t i = 0; i < record.wireOrder.size(); ++i)
        record.wireOrder[i] = i;
    // Ties arise only between names already reported as errors; the stable sort leaves those in
    // declaration order.
    std::stable_sort(record.wireOrder.begin(), record.wireOrder.end(), [&](std::size_t a, std::size_t b) {
        return CompareNames(record.fields[a].name, record.fields[b].name) < 0;
    });
}

} // namespace

// Exact in letter case and common to records and arrays. Null when the name is unknown; otherwise
// the pointer lives as long as the entry in classes.
const ClassRef *Schema::Find(std::string_view name) const
{
    const auto it = classes.find(name);
    return it == classes.end() ? nullptr : &it->second;
}

const Record *Schema::FindRecord(std::string_view name) const
{
    const ClassRef *ref = Find(name);
    // An array's index counts in the arrays of its family, so using it on records would pick an
    // unrelated one.
    if (ref == nullptr || ref->isArray)
        return nullptr;
    return &families[ref->family].records[ref->index];
}

std::string Diagnostic::Text() const
{
    return file + ":" + std::to_string(line) + ": " + message;
}

// Orders names without regard to ASCII case, returning -1, 0 or 1. A name that is the beginning of
// another comes first: Item before ItemNo.
int CompareNames(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that bytes from 128 up sort after ASCII whether or not char is
        // signed on the platform.
        const auto ca = static_cast<unsigned char>(Fold(a[i]));
        const auto cb = static_cast<unsigned char>(Fold(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Keeps the ASCII letters and digits and raises the first: "till-state" gives "Tillstate". The
// result may start with a digit, which is fine after the k the emitter puts in front, and is empty
// when nothing is left.
std::string FamilyIdentifier(std::string_view stem)
{
    std::string id;
    for (char c : stem)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            id += c;
    if (!id.empty())
        id[0] = Fold(id[0]);
    return id;
}

ParseResult ParseSchemas(const std::vector<SchemaSource> &sources)
{
    ParseResult result;
    auto &families = result.schema.families;
    // Sized once before anything refers to it: the reporter and the loop below hold references
    // into the vector, and the indexes used in errors and class references equal the positions in
    // sources.
    families.resize(sources.size());
    Reporter report(families);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Family &family = families[i];
        family.path = sources[i].path;
        family.fileName = FileNameOf(sources[i].path);
        family.stem = StemOf(family.fileName);
        family.identifier = FamilyIdentifier(family.stem);
        ParseFamily(sources[i], i, family, report);
    }
    // From here on every file has been parsed, which lets a field name a class from a later file.
    // RegisterClasses must stay ahead of the two checks after it, as both look names up through
    // Schema::Find.
    CheckFamilies(families, report);
    RegisterClasses(result.schema, report);
    CheckArrays(result.schema, report);
    for (std::size_t f = 0; f < families.size(); ++f)
        for (auto &record : families[f].records)
            CheckRecord(result.schema, record, f, report);
    result.errors = report.Sorted();
    return result;
}

} // namespace recgen
