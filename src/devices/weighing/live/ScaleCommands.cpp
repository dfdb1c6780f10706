#include "devices/weighing/live/ScaleCommands.h"

namespace devices {

namespace {

using namespace std::string_view_literals;

const TScaleCommandRow kScaleCommandRows[] = {
    {"VIVA", false, "\x04\x02\x31\x31\x03"sv, "\x04\x02\x31\x32\x03"sv, {}, true, true},
    {"ZQ_J7", false, "\x3c\x5a\x4b\x3e\x09"sv, "\x3c\x54\x4b\x3e\x09"sv, {}, false, false},
    {"ACS-A280", false, "Z\r\n"sv, "S000000\r\n"sv, "T\r\n"sv, false, false},
    {"DIGI_SM", true, {}, {}, {}, false, false},
    {"DS-781", true, {}, {}, {}, false, false},
    {"GL-A622", true, {}, {}, {}, false, false},
    {"HAOSHUN", true, {}, {}, {}, false, false},
};

} // namespace

const TScaleCommandRow *FindScaleCommands(std::string_view calcType)
{
    for (const TScaleCommandRow &row : kScaleCommandRows)
        if (row.CalcType == calcType)
            return &row;
    return nullptr;
}

} // namespace devices
