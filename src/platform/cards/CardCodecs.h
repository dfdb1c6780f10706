// How the member card keeps its values in its 16-byte blocks: 32-bit integers big-endian, money
// and points as 8-byte fixed point with four decimals, date-times as 8 bytes down to steps of
// 4 ms, texts as the GBK bytes of one 16-byte slice. Every till of a tenant reads the same cards,
// so these encodings never change.
#pragma once

#include "core/TDateTime.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using TCardBlock = std::array<std::uint8_t, 16>;
using TCardBytes8 = std::array<std::uint8_t, 8>;

//! "白卡", "中心初始化", "分店发卡", "回收", "已切换为电子卡"; "未知卡状态" otherwise.
std::string CardStateName(int state);

//! The value with its four bytes reversed (host order to the card's big-endian and back).
std::uint32_t IntToBE(std::uint32_t value);
std::uint32_t BEToInt(std::uint32_t value);
//! Four bytes of a block at `offset` as a big-endian integer, and back.
std::int32_t ReadCardInt(const TCardBlock &block, std::size_t offset);
void WriteCardInt(TCardBlock &block, std::size_t offset, std::int32_t value);

//! The value times 10000, nearest integer with a half to the even one, most significant first.
TCardBytes8 MoneyToBytes(double value);
double BytesToMoney(const TCardBytes8 &bytes);

//! Year (two bytes), month, day, hour, minute, second, millisecond div 4.
TCardBytes8 DateTimeToBytes(core::TDateTime value);
//! 0 for a combination that is no valid date and time.
core::TDateTime BytesToDateTime(const TCardBytes8 &bytes);

//! Eight bytes of a block at `offset`, and back.
TCardBytes8 CardBytes8(const TCardBlock &block, std::size_t offset);
void PutCardBytes8(TCardBlock &block, std::size_t offset, const TCardBytes8 &bytes);

//! The n-th (1-based) 16-byte slice of the text's trimmed GBK bytes, trimmed again; zeros when
//! the text is shorter. A cut may fall inside a double-byte character.
TCardBlock TextToBlock(std::string_view text, int n);
//! The block's bytes as GBK text, trimmed (zero bytes go).
std::string BlockToText(const TCardBlock &block);

//! The block as bytes and back (the readers' buffers).
std::string BlockBytes(const TCardBlock &block);
TCardBlock BlockFromBytes(std::string_view bytes);

} // namespace platform
