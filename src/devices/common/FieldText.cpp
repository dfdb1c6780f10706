/*
 * Splits a line in one pass with a single index that moves only forward. Each round reads one
 * field, then the separator after it.
 */
#include "devices/common/FieldText.h"

namespace devices {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitFieldText(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    const std::size_t n = line.size();
    const auto skipBlanks = [&] {
        while (i < n && IsBlank(line[i]))
            ++i;
    };
    skipBlanks();
    if (i >= n)
        return fields;
    while (true) {
        std::string field;
        if (line[i] == '"') {
            ++i;
            // Blanks and commas inside quotes stay in the field; without a closing quote it runs
            // to the end.
            while (i < n && line[i] != '"')
                field += line[i++];
            if (i < n)
                ++i; // the closing quote
        }
        // Text right after a closing quote joins the same field: "ab"cd gives abcd.
        while (i < n && line[i] != ',' && !IsBlank(line[i]))
            field += line[i++];
        fields.push_back(std::move(field));
        skipBlanks();
        if (i >= n)
            break;
        // Only one comma is consumed per round, so "a,,b" gives a, an empty field and b.
        if (line[i] == ',') {
            ++i;
            skipBlanks();
            if (i >= n) {
                fields.emplace_back(); // a comma at the very end adds an empty field
                break;
            }
        }
    }
    return fields;
}

} // namespace devices
