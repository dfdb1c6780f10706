/*
 * Cuts the byte stream of a scale into frames by one rule per model. Push appends a chunk, looks
 * for the marker in the last bytes and then follows one of two paths: a terminator ends a frame
 * that is taken out of the buffer, while a start marker opens a frame of fixed length that stays
 * in it. Because that frame stays, m_dropped and m_lastFrameStart together give its position, by
 * which the next Push knows it again.
 */
#include "devices/weighing/live/SerialFrameAssembler.h"

#include "devices/weighing/ComCalcWeightModel.h"

#include <algorithm>

namespace devices {

TFrameRule VivaFrameRule()
{
    return {"\x03", 26, 26, 0, 0};
}
TFrameRule DigiSmFrameRule()
{
    return {"\x02", 62, 123, 62, 0};
}
TFrameRule ZqJ7FrameRule()
{
    return {"\x04", 16, 15, 0, 0};
}
TFrameRule Ds781FrameRule()
{
    return {"\n", 37, 37, 0, 0};
}
TFrameRule HaoshunFrameRule()
{
    return {"\r", 22, 22, 0, 43};
}
TFrameRule GlA622FrameRule()
{
    return {std::string("\x55\xAA", 2), 10, 10, 0, 0};
}

TSerialFrameAssembler::TSerialFrameAssembler(TFrameRule rule) : m_rule(std::move(rule)) {}

// The cleared bytes count as dropped, so positions keep growing. Without that, a new frame at
// index 0 could get the position of the last one and be skipped as already read.
void TSerialFrameAssembler::Clear()
{
    m_dropped += m_buffer.size();
    m_buffer.clear();
}

void TSerialFrameAssembler::Trim()
{
    if (m_buffer.size() <= kRxBufferLimit)
        return;
    const std::size_t drop = m_buffer.size() - kRxBufferLimit;
    m_buffer.erase(0, drop);
    m_dropped += drop;
}

TSerialFrameAssembler::TResult TSerialFrameAssembler::Push(std::string_view chunk)
{
    const std::size_t before = m_buffer.size();
    m_buffer.append(chunk.data(), chunk.size());
    TResult result;
    if (m_buffer.size() < m_rule.Minimum || m_rule.Marker.empty()) {
        Trim();
        return result;
    }
    // Only the last Window bytes are searched: with 30 bytes buffered and a window of 26, the
    // search starts at index 4.
    const std::size_t from = m_buffer.size() > m_rule.Window ? m_buffer.size() - m_rule.Window : 0;
    std::size_t at = m_buffer.find(m_rule.Marker, from);
    // The frame kept from the last reading is not read again: a newer start in the window is
    // looked for behind it.
    if (m_rule.StartFrameLength > 0 && at != std::string::npos && m_dropped + at + 1 == m_lastFrameStart)
        at = m_buffer.find(m_rule.Marker, at + 1);
    if (at == std::string::npos) {
        if (m_rule.BlankUnderloadAbove > 0 && m_buffer.size() > m_rule.BlankUnderloadAbove) {
            // The cast matters where char is signed: bytes from 0x80 up would be negative there
            // and pass as blanks.
            const bool blank = std::all_of(m_buffer.begin(), m_buffer.begin() + static_cast<long>(m_rule.Minimum),
                                           [](char c) { return static_cast<unsigned char>(c) <= ' '; });
            if (blank) {
                // The scale sends blanks only below its range: the chunk is that reading.
                m_buffer.resize(before);
                result.Kind = Outcome::BlankUnderload;
                return result;
            }
        }
        Trim();
        return result;
    }
    if (m_rule.StartFrameLength > 0) {
        if (m_buffer.size() - at < m_rule.StartFrameLength) {
            // The frame's start came, its end has not: wait from the start byte on.
            m_dropped += at;
            m_buffer.erase(0, at);
            return result;
        }
        m_dropped += at;
        m_buffer = m_buffer.substr(at, m_rule.StartFrameLength);
        // The kept frame now opens the buffer. With m_dropped 100 and the marker at 5, m_dropped
        // becomes 105 and this 106; the next Push finds the same marker at 0, computes 105 + 0 + 1
        // and searches on behind it.
        m_lastFrameStart = m_dropped + 1;
        result.Kind = Outcome::Frame;
        result.Frame = m_buffer;
        return result;
    }
    const std::size_t end = at + m_rule.Marker.size();
    result.Kind = Outcome::Frame;
    result.Frame = m_buffer.substr(0, end);
    m_buffer.erase(0, end);
    m_dropped += end;
    Trim();
    return result;
}

std::string HexBytes(std::string_view bytes)
{
    static const char *digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // A negative char would index in front of the digits. As unsigned, 0x5A gives 5 and 10,
        // written "5A".
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace devices
