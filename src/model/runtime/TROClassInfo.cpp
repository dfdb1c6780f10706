/*
 * Answers questions about the static class tables: kinship by walking the Parent chain, and fields
 * by name. All name matching rests on CompareNames, which folds only ASCII letters.
 */
#include "model/runtime/TROClassInfo.h"

namespace model {

namespace {

unsigned char Fold(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace

const char *FieldKindName(TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::String: return "String";
    case TFieldKind::Integer: return "Integer";
    case TFieldKind::Int64: return "Int64";
    case TFieldKind::Double: return "Double";
    case TFieldKind::DateTime: return "TDateTime";
    case TFieldKind::Boolean: return "Boolean";
    case TFieldKind::Record: return "Record";
    case TFieldKind::Array: return "Array";
    case TFieldKind::Binary: return "Binary";
    case TFieldKind::Text: return "Text";
    }
    return "Unknown";
}

int CompareNames(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 128 up sort after ASCII. Folding to upper case puts
        // "_" (95) after the letters (65 to 90).
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // With an equal start the shorter name comes first: "ab" before "ABC".
    return a.size() < b.size() ? -1 : 1;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNames(a, b) == 0;
}

bool TROClassInfo::InheritsFrom(const TROClassInfo &other) const
{
    for (const TROClassInfo *cls = this; cls; cls = cls->Parent) {
        // Classes are told apart by the address of their table, not by name.
        if (cls == &other)
            return true;
    }
    return false;
}

const TROFieldInfo *TROClassInfo::FindField(std::string_view name) const
{
    // Only this class's own table is searched, so inherited fields are found only if it lists them
    // too.
    for (const TROFieldInfo &field : Fields) {
        if (SameName(field.Name, name))
            return &field;
    }
    return nullptr;
}

} // namespace model
