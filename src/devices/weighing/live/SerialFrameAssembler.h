// Frames of the self-sending scales put together from what the shared serial port delivers in
// chunks. Bytes are kept as bytes, at most kRxBufferLimit of them (the oldest go first). Each
// model has a minimum count of buffered bytes, a marker (the frame's terminator, or the byte that
// starts a frame of fixed length) and a search window of the last bytes; the first marker in the
// window makes the frame and the bytes after it wait for the next chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace devices {

struct TFrameRule
{
    //! The terminator, or the start of a frame when StartFrameLength is set.
    std::string Marker;
    std::size_t Minimum = 0;
    std::size_t Window = 0;
    //! Not 0: the marker starts a frame of this many bytes, kept as the tail (DIGI_SM).
    std::size_t StartFrameLength = 0;
    //! Not 0: without a marker in the window and more than this many bytes buffered, a buffer
    //! that opens with Minimum blanks or control characters is the scale's underload (HAOSHUN).
    std::size_t BlankUnderloadAbove = 0;
};

//! The rules of the models whose frames the till assembles itself.
TFrameRule VivaFrameRule();
TFrameRule DigiSmFrameRule();
TFrameRule ZqJ7FrameRule();
TFrameRule Ds781FrameRule();
TFrameRule HaoshunFrameRule();
TFrameRule GlA622FrameRule();

class TSerialFrameAssembler
{
public:
    enum class Outcome { Nothing, Frame, BlankUnderload };
    struct TResult
    {
        Outcome Kind = Outcome::Nothing;
        //! The frame, from whatever was carried over to its terminator (or from its start byte).
        std::string Frame;
    };

    explicit TSerialFrameAssembler(TFrameRule rule);

    //! Takes one chunk; a frame found again in bytes already handed out is no new frame.
    TResult Push(std::string_view chunk);
    void Clear();
    const std::string &Buffer() const { return m_buffer; }
    const TFrameRule &Rule() const { return m_rule; }

private:
    void Trim();

    TFrameRule m_rule;
    std::string m_buffer;
    //! Bytes dropped from the front of the stream so far (positions are counted from the start).
    std::uint64_t m_dropped = 0;
    //! The stream position of the last frame handed out, +1 (0: none yet).
    std::uint64_t m_lastFrameStart = 0;
};

//! Two upper-case hexadecimal digits per byte, separated by blanks ("04 02 31").
std::string HexBytes(std::string_view bytes);

} // namespace devices
