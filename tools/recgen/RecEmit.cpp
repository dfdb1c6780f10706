#include "recgen/RecEmit.h"

#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace recgen {

namespace {

//! Which run of members a scalar field is declared in: 0 eight-byte aligned, 1 four, 2 one.
int AlignmentRun(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return 1;
    case Kind::Boolean: return 2;
    default: return 0;
    }
}

const char *CppType(Kind kind)
{
    switch (kind) {
    case Kind::String: return "std::string";
    case Kind::Text: return "TText";
    case Kind::Integer: return "std::int32_t";
    case Kind::Int64: return "std::int64_t";
    case Kind::Double: return "double";
    case Kind::DateTime: return "core::TDateTime";
    case Kind::Boolean: return "bool";
    case Kind::Binary: return "TROBinaryMemoryStream";
    case Kind::Record:
    case Kind::Array: break;
    }
    return nullptr;
}

// The initial value the runtime's Clear and a fresh record agree on.
const char *Initializer(Kind kind)
{
    switch (kind) {
    case Kind::Integer:
    case Kind::Int64:
    case Kind::Double: return " = 0";
    case Kind::Boolean: return " = false";
    default: return "";
    }
}

const char *FieldKindEnumerator(Kind kind)
{
    switch (kind) {
    case Kind::String: return "String";
    case Kind::Text: return "Text";
    case Kind::Integer: return "Integer";
    case Kind::Int64: return "Int64";
    case Kind::Double: return "Double";
    case Kind::DateTime: return "DateTime";
    case Kind::Boolean: return "Boolean";
    case Kind::Record: return "Record";
    case Kind::Array: return "Array";
    case Kind::Binary: return "Binary";
    }
    return "";
}

//! The class an object field's accessors hand out.
std::string ObjectType(const Field &field)
{
    return field.kind == Kind::Binary ? std::string("TROBinaryMemoryStream") : field.kindText;
}

//! A parameter name that shadows no scalar member of the record (-Wshadow) and
//! is not its class name.
std::string FreshName(const Record &record, std::string name)
{
    for (;;) {
        bool taken = name == record.name;
        for (const auto &field : record.fields)
            taken = taken || (!field.IsObject() && field.name == name);
        if (!taken)
            return name;
        name += '_';
    }
}

class FamilyEmitter
{
public:
    FamilyEmitter(const Schema &schema, std::size_t family)
        : m_schema(schema)
        , m_family(schema.families[family])
        , m_familyIndex(family)
    {
        for (const auto &array : m_family.arrays)
            m_arrayOf.emplace(array.element, &array);
        for (const auto &record : m_family.records) {
            for (const auto &field : record.fields) {
                m_usesText = m_usesText || field.kind == Kind::Text;
                if (field.kind != Kind::Record && field.kind != Kind::Array)
                    continue;
                const ClassRef *ref = m_schema.Find(field.kindText);
                if (ref != nullptr && ref->family != m_familyIndex) {
                    m_foreignClasses.insert(field.kindText);
                    m_foreignFamilies.insert(m_schema.families[ref->family].stem);
                }
            }
        }
    }

    std::string Header() const
    {
        std::ostringstream out;
        Banner(out);
        out << "#pragma once\n\n"
               "#include \"core/TDateTime.h\"\n"
               "#include \"model/runtime/TROArray.h\"\n"
               "#include \"model/runtime/TROComplexType.h\"\n"
            << (m_usesText ? "#include \"model/runtime/TText.h\"\n" : "")
            << "\n"
               "#include <cstdint>\n"
               "#include <memory>\n"
               "#include <string>\n\n"
               "namespace model {\n\n"
               "class TROBinaryMemoryStream;\n";
        for (const auto &record : m_family.records) {
            out << "class " << record.name << ";\n";
            if (const ArrayClass *array = ArrayOf(record))
                out << "class " << array->name << ";\n";
        }
        if (!m_foreignClasses.empty())
            out << "// from other families\n";
        for (const auto &name : m_foreignClasses)
            out << "class " << name << ";\n";

        for (const auto &record : m_family.records) {
            out << '\n';
            RecordDeclaration(out, record);
            if (const ArrayClass *array = ArrayOf(record)) {
                out << '\n';
                ArrayDeclaration(out, *array);
            }
        }
        out << "\n//! The classes of " << m_family.fileName
            << ": the records, then the arrays, each in declaration order.\n"
               "extern const TROClassInfo *const k"
            << m_family.identifier << "Classes[];\n"
            << "extern const int k" << m_family.identifier << "ClassCount;\n\n"
            << "} // namespace model\n";
        return out.str();
    }

    std::string Source() const
    {
        std::ostringstream out;
        Banner(out);
        out << "#include \"model/" << m_family.stem << ".h\"\n\n";
        for (const auto &stem : m_foreignFamilies)
            out << "#include \"model/" << stem << ".h\"\n";
        out << "#include \"model/runtime/TROBinaryMemoryStream.h\"\n\n"
               "#include <utility>\n\n"
               "namespace model {\n";
        for (const auto &record : m_family.records) {
            out << '\n';
            RecordDefinition(out, record);
            if (const ArrayClass *array = ArrayOf(record)) {
                out << '\n';
                ArrayDefinition(out, *array);
            }
        }
        const std::size_t count = m_family.records.size() + m_family.arrays.size();
        out << "\nconstinit const TROClassInfo *const k" << m_family.identifier << "Classes[] = {\n";
        for (const auto &record : m_family.records)
            out << "    &" << record.name << "::kClassInfo,\n";
        for (const auto &array : m_family.arrays)
            out << "    &" << array.name << "::kClassInfo,\n";
        if (count == 0)
            out << "    nullptr, // no class: an array cannot be empty\n";
        out << "};\n"
            << "constinit const int k" << m_family.identifier << "ClassCount = " << count << ";\n\n"
            << "} // namespace model\n";
        return out.str();
    }

private:
    void Banner(std::ostream &out) const
    {
        out << "// generated by tools/recgen from " << m_family.fileName << "; do not edit\n"
            << "// To change a record, change the schema and rebuild (see src/model/schema/README.md).\n";
    }

    const ArrayClass *ArrayOf(const Record &record) const
    {
        const auto it = m_arrayOf.find(record.name);
        return it == m_arrayOf.end() ? nullptr : it->second;
    }

    static void RecordDeclaration(std::ostream &out, const Record &record)
    {
        const std::string &name = record.name;
        const std::string value = FreshName(record, "value");
        out << "class " << name << " final : public TROComplexType\n"
            << "{\n"
            << "public:\n"
            << "    static const TROClassInfo kClassInfo;\n"
            << "    static std::unique_ptr<TROComplexType> CreateInstance();\n"
            << "    const TROClassInfo &ClassInfo() const override { return kClassInfo; }\n\n"
            << "    " << name << "();\n"
            << "    ~" << name << "() override;\n";
        bool anyScalar = false;
        bool anyObject = false;
        // The members in three runs by their alignment (eight bytes, four, one), each in the
        // declaration order: interleaved, every flag between two eight-byte fields would take
        // eight bytes, and a record of a hundred fields is held a hundred thousand times.
        for (int run = 0; run < 3; ++run)
            for (const auto &field : record.fields) {
                if (field.IsObject()) {
                    anyObject = true;
                    continue;
                }
                if (AlignmentRun(field.kind) != run)
                    continue;
                out << (anyScalar ? "" : "\n") << "    " << CppType(field.kind) << ' ' << field.name
                    << Initializer(field.kind) << ";\n";
                anyScalar = true;
            }
        if (anyObject)
            out << '\n';
        for (const auto &field : record.fields) {
            if (!field.IsObject())
                continue;
            const std::string type = ObjectType(field);
            out << "    " << type << " *Get" << field.name << "();\n"
                << "    " << type << " *Peek" << field.name << "() const;\n"
                << "    std::unique_ptr<" << type << "> Set" << field.name << "(std::unique_ptr<" << type
                << "> " << value << ");\n";
        }
        if (!record.fields.empty()) {
            out << "\n    static const TROFieldInfo kFields[" << record.fields.size() << "];\n"
                << "    static const TROFieldInfo *const kWireOrder[" << record.fields.size() << "];\n";
        }
        if (!record.fields.empty()) {
            out << "\nprivate:\n"
                << "    struct TFieldAccess;\n";
            for (const auto &field : record.fields) {
                if (!field.IsObject())
                    continue;
                out << "    std::unique_ptr<"
                    << (field.kind == Kind::Binary ? "TROBinaryMemoryStream" : "TROComplexType") << "> m_"
                    << field.name << ";\n";
            }
        }
        out << "};\n";
    }

    static void ArrayDeclaration(std::ostream &out, const ArrayClass &array)
    {
        out << "class " << array.name << " final : public TROArrayOf<" << array.element << ">\n"
            << "{\n"
            << "public:\n"
            << "    static const TROClassInfo kClassInfo;\n"
            << "    static std::unique_ptr<TROComplexType> CreateInstance();\n"
            << "    const TROClassInfo &ClassInfo() const override { return kClassInfo; }\n"
            << "};\n";
    }

    static void RecordDefinition(std::ostream &out, const Record &record)
    {
        const std::string &name = record.name;
        const std::size_t n = record.fields.size();
        if (n > 0) {
            // Plain functions of a nested class (which may touch the private
            // slots): a lambda per field compiles to three functions and a
            // closure class, which is felt in families of thousands of fields.
            const std::string object = FreshName(record, "object");
            out << "struct " << name << "::TFieldAccess\n{\n";
            for (const auto &field : record.fields) {
                const std::string member = (field.IsObject() ? "m_" : "") + field.name;
                out << "    static void *" << member << "(TROComplexType &" << object << ") { return &static_cast<"
                    << name << " &>(" << object << ")." << member << "; }\n";
            }
            out << "};\n\n"
                << "constinit const TROFieldInfo " << name << "::kFields[" << n << "] = {\n";
            for (const auto &field : record.fields) {
                out << "    {\"" << field.name << "\", TFieldKind::" << FieldKindEnumerator(field.kind) << ", ";
                if (field.kind == Kind::Record || field.kind == Kind::Array)
                    out << '&' << field.kindText << "::kClassInfo";
                else
                    out << "nullptr";
                out << ", &TFieldAccess::" << (field.IsObject() ? "m_" : "") << field.name
                    << (field.secret ? ", true" : "") << "},\n";
            }
            out << "};\n"
                << "constinit const TROFieldInfo *const " << name << "::kWireOrder[" << n << "] = {\n";
            for (std::size_t i : record.wireOrder)
                out << "    &kFields[" << i << "], // " << record.fields[i].name << '\n';
            out << "};\n";
        }
        // CreateInstance uses new rather than make_unique<TX>: that would
        // instantiate unique_ptr<TX> and its conversion for every class, about
        // ten times the compile time of the rest of the function.
        out << "constinit const TROClassInfo " << name << "::kClassInfo{\"" << name
            << "\", &TROComplexType::kClassInfo, &" << name << "::CreateInstance, "
            << (n > 0 ? "kFields, kWireOrder" : "{}, {}") << ", nullptr};\n\n"
            << "std::unique_ptr<TROComplexType> " << name << "::CreateInstance()\n"
            << "{\n"
            << "    return std::unique_ptr<TROComplexType>(new " << name << "());\n"
            << "}\n\n"
            << name << "::" << name << "() = default;\n"
            << name << "::~" << name << "() = default;\n";

        bool first = true;
        const std::string value = FreshName(record, "value");
        const std::string old = FreshName(record, "old");
        for (std::size_t i = 0; i < n; ++i) {
            const Field &field = record.fields[i];
            if (!field.IsObject())
                continue;
            if (first)
                out << '\n';
            first = false;
            const std::string type = ObjectType(field);
            const std::string row = "kFields[" + std::to_string(i) + "]";
            if (field.kind == Kind::Binary) {
                out << type << " *" << name << "::Get" << field.name << "()\n{\n    return GetBinaryField(" << row
                    << ");\n}\n"
                    << type << " *" << name << "::Peek" << field.name << "() const\n{\n    return PeekBinaryField("
                    << row << ");\n}\n"
                    << "std::unique_ptr<" << type << "> " << name << "::Set" << field.name << "(std::unique_ptr<"
                    << type << "> " << value << ")\n{\n    return SetBinaryField(" << row << ", std::move(" << value
                    << "));\n}\n";
            } else {
                // The setter goes through SetObjectField<TROComplexType>, one
                // instantiation for all classes: SetObjectField<TX> would add
                // unique_ptr conversions per class, a third of a setter's compile time.
                out << type << " *" << name << "::Get" << field.name << "()\n{\n    return GetObjectField<" << type
                    << ">(" << row << ");\n}\n"
                    << type << " *" << name << "::Peek" << field.name << "() const\n{\n    return PeekObjectField<"
                    << type << ">(" << row << ");\n}\n"
                    << "std::unique_ptr<" << type << "> " << name << "::Set" << field.name << "(std::unique_ptr<"
                    << type << "> " << value << ")\n{\n"
                    << "    std::unique_ptr<TROComplexType> " << old << " = SetObjectField(" << row
                    << ", std::unique_ptr<TROComplexType>(" << value << ".release()));\n"
                    << "    return std::unique_ptr<" << type << ">(static_cast<" << type << " *>(" << old
                    << ".release()));\n}\n";
            }
        }
    }

    static void ArrayDefinition(std::ostream &out, const ArrayClass &array)
    {
        out << "constinit const TROClassInfo " << array.name << "::kClassInfo{\"" << array.name
            << "\", &TROArray::kClassInfo, &" << array.name << "::CreateInstance, {}, {}, &" << array.element
            << "::kClassInfo};\n\n"
            << "std::unique_ptr<TROComplexType> " << array.name << "::CreateInstance()\n"
            << "{\n"
            << "    return std::unique_ptr<TROComplexType>(new " << array.name << "());\n"
            << "}\n";
    }

    const Schema &m_schema;
    const Family &m_family;
    std::size_t m_familyIndex;
    std::map<std::string, const ArrayClass *> m_arrayOf;
    std::set<std::string> m_foreignClasses;
    std::set<std::string> m_foreignFamilies;
    bool m_usesText = false;
};

std::string ReadFile(const std::filesystem::path &file, bool &ok)
{
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char *kUsage = "usage: recgen --out <dir> <schema.rec>...\n";

} // namespace

std::vector<GeneratedFile> EmitFamily(const Schema &schema, std::size_t family)
{
    const FamilyEmitter emitter(schema, family);
    const std::string base = "model/" + schema.families[family].stem;
    return {{base + ".h", emitter.Header()}, {base + ".cpp", emitter.Source()}};
}

std::vector<GeneratedFile> EmitAll(const Schema &schema)
{
    std::vector<GeneratedFile> files;
    for (std::size_t f = 0; f < schema.families.size(); ++f)
        for (auto &file : EmitFamily(schema, f))
            files.push_back(std::move(file));
    return files;
}

bool WriteIfChanged(const std::filesystem::path &file, std::string_view content)
{
    bool exists = false;
    if (ReadFile(file, exists) == content && exists)
        return false;
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside and renamed over, so that an interrupted run never leaves
    // a half file newer than its schema.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + temp.string());
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("cannot write " + file.string());
    }
    return true;
}

int RunRecgen(const std::vector<std::string> &args, std::ostream &err)
{
    std::string outDir;
    std::vector<std::string> schemaPaths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--out") {
            if (i + 1 == args.size()) {
                err << "recgen: --out needs a folder\n" << kUsage;
                return 1;
            }
            outDir = args[++i];
        } else if (arg.starts_with("--out=")) {
            outDir = arg.substr(6);
        } else if (arg.starts_with("-")) {
            err << "recgen: unknown option " << arg << '\n' << kUsage;
            return 1;
        } else {
            schemaPaths.push_back(arg);
        }
    }
    if (outDir.empty() || schemaPaths.empty()) {
        err << kUsage;
        return 1;
    }

    std::vector<SchemaSource> sources;
    for (const auto &path : schemaPaths) {
        bool ok = false;
        std::string text = ReadFile(path, ok);
        if (!ok) {
            err << path << ":1: cannot read the schema\n";
            return 1;
        }
        sources.push_back({path, std::move(text)});
    }
    const ParseResult parsed = ParseSchemas(sources);
    if (!parsed.Ok()) {
        for (const auto &d : parsed.errors)
            err << d.Text() << '\n';
        return 1;
    }
    try {
        for (const auto &file : EmitAll(parsed.schema))
            WriteIfChanged(std::filesystem::path(outDir) / file.path, file.content);
    } catch (const std::exception &e) {
        err << "recgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace recgen
