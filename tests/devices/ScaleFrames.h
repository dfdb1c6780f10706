// Frames as the self-sending serial scales write them, for the tests of their readers.
#pragma once

#include <string>

namespace devices::testframes {

//! VIVA: 26 bytes ending with ETX; the status byte 21 before it, five weight positions.
inline std::string VivaFrame(char status, const std::string &weight)
{
    return std::string(4, 'x') + status + "0" + weight + std::string(14, '0') + "\x03";
}
//! DS-781: 37 bytes ending with LF.
inline std::string Ds781Frame(char status, const char *weight)
{
    std::string f = std::string("\x02") + status + "  " + weight + "  00.000";
    f.resize(36, ' ');
    return f + "\n";
}
//! ZQ_J7: 16 bytes ending with EOT.
inline std::string ZqFrame(char status, char sign, const char *weight)
{
    return std::string("\x01\x01\x02") + status + sign + weight + "kg\r\n\x04";
}
//! DIGI_SM: 62 bytes from STX.
inline std::string DigiFrame(const char *weight)
{
    return "\x02" + std::string(55, '0') + weight + "\x03";
}

} // namespace devices::testframes
