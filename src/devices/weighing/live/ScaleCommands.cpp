/*
 * Holds the zero and tare commands as one constant table and finds a model's row by its type
 * string. The rows point at string literals, so nothing here is allocated or changed at run time.
 */
#include "devices/weighing/live/ScaleCommands.h"

namespace devices {

namespace {

using namespace std::string_view_literals;

// The values are positional, in the field order of TScaleCommandRow: a field added in the middle
// of the struct shifts all rows. Rows with Unsupported set leave their commands empty, so that
// flag has to be looked at before Zero or Tare is sent.
const TScaleCommandRow kScaleCommandRows[] = {
    {"VIVA",
     false,
     "\x04\x02\x31\x31\x03"sv,
     "\x04\x02\x31\x32\x03"sv,
     {},
     true,
     true,
     ScaleCommandChannel::SharedPort,
     {}},
    {"ZQ_J7",
     false,
     "\x3c\x5a\x4b\x3e\x09"sv,
     "\x3c\x54\x4b\x3e\x09"sv,
     {},
     false,
     false,
     ScaleCommandChannel::SharedPort,
     {}},
    {"ACS-A280",
     false,
     "Z\r\n"sv,
     "S000000\r\n"sv,
     "T\r\n"sv,
     false,
     false,
     ScaleCommandChannel::SharedPort,
     {}},
    {"DIGI_SM", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
    {"DS-781", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
    {"GL-A622", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
    {"HAOSHUN", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
    {"TScale",
     false,
     "ZERO\r\n"sv,
     "TARE\r\n"sv,
     {},
     false,
     true,
     ScaleCommandChannel::Control,
     {}},
    {"DIBAL CS-1000",
     false,
     "#WZ#"sv,
     "#TP#"sv,
     {},
     false,
     true,
     ScaleCommandChannel::Connector,
     "#TR#"sv},
    {"TCS", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
    {"ACS_15AB", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
    {"ACS_PC", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
    {"ACS_G310", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
    {"ACS_G315", true, {}, {}, {}, false, false, ScaleCommandChannel::SharedPort, {}},
};

} // namespace

// The match is exact and case-sensitive: "TCS" finds its row, "tcs" gets null. The result points
// into the static table, so the caller never frees it and may keep it.
const TScaleCommandRow *FindScaleCommands(std::string_view calcType)
{
    for (const TScaleCommandRow &row : kScaleCommandRows)
        if (row.CalcType == calcType)
            return &row;
    return nullptr;
}

} // namespace devices
