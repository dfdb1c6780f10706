// Encoding and cipher wrappers: streams and Base64 text, hexadecimal texts, URL encoding, MD5
// texts, the AES-ECB forms the servers use for stored secrets, and three helpers that take JSON
// texts apart. Texts are UTF-8 inside; wherever "the bytes of a text" matter (digests, ciphers,
// hexadecimal dumps) they are its GBK bytes, so that results match the servers'. Keys always come
// from settings, never from the source.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

//! Every byte of the stream from position 0; the stream is left at its end.
std::string StreamToString(std::istream &stream);
//! Writes the bytes at the stream's position.
void StringToStream(std::string_view bytes, std::ostream &stream);
//! Base64 of all bytes from position 0, CR LF after every 76 characters; empty for null.
std::string StreamToBase64Text(std::istream *stream);
//! When the trimmed text is not empty, writes the decoded bytes and rewinds the stream to 0.
void Base64TextToStream(std::string_view text, std::iostream &stream);
//! Base64 of a file's bytes in one line; EInOutError when it cannot be read.
std::string FileToBase64(const std::filesystem::path &file);

//! The GBK bytes of a text.
std::vector<std::uint8_t> StrToBytes(std::string_view text);
//! Each GBK byte as two upper-case hexadecimal digits, separated by one blank ("41 42").
std::string StrToHexDump(std::string_view text);
//! The raw bytes a hexadecimal text gives: non-digits are skipped, a lone digit gives one byte.
std::string HexTextToStr(std::string_view text);

//! Every UTF-8 byte as "%" and two upper-case hexadecimal digits.
std::string UrlEncodeUtf8(std::string_view text);
//! True when the text holds a character from U+E000 to U+EFFF.
bool HasPrivateUseChar(std::string_view text);

//! MD5 of the text's GBK bytes, lower-case hexadecimal.
std::string Md5LowerHex(std::string_view text);
//! The same digest in upper case.
std::string StrToMd5(std::string_view text);

//! AES-ECB with a key given as hexadecimal text (16, 24 or 32 bytes), PKCS#7 padding; the
//! cipher as lower-case hexadecimal. Both texts are trimmed first. EConvertError "Invalid key
//! length" for any other key size.
std::string EncryptWithHexKey(std::string_view plain, std::string_view hexKey);
//! As EncryptWithHexKey, but the key bytes are the trimmed key text and the padding is zeros.
std::string EncryptWithKeyText(std::string_view plain, std::string_view keyText);
//! The reverse of EncryptWithHexKey: PKCS#7 padding is removed only when it is well formed,
//! every blank is removed, and the result is lower-cased when asked. EConvertError for a bad key
//! size or a cipher that is not a whole number of blocks.
std::string DecryptWithHexKey(std::string_view cipher, std::string_view hexKey, bool lower);
//! The plain bytes of a cipher as EncryptWithHexKey writes it, left in whatever encoding the
//! writer used; nullopt (never an exception) when the trimmed cipher is not whole blocks of
//! hexadecimal digits, the key has a bad size, or the PKCS#7 padding is not well formed.
std::optional<std::string> TryDecryptBytesWithHexKey(std::string_view cipher, std::string_view hexKey);
//! With an empty key: stored == plain; otherwise stored == EncryptWithHexKey(plain, key).
bool MatchesEncrypted(std::string_view stored, std::string_view hexKey, std::string_view plain);

//! Removes the Java list wrappers, "]}" and double quotes: the wrapped list of "1","2" gives 1,2.
std::string UnwrapJavaList(std::string_view json);
//! Removes every "[", "]", backslash and double quote.
std::string StripJsonArrayChars(std::string_view json);
//! The name the machine-record readers use for StripJsonArrayChars.
inline std::string StripJsonArrayText(std::string_view json)
{
    return StripJsonArrayChars(json);
}
//! Replaces "\uXXXX" escapes by their characters; EConvertError for bad digits.
std::string UnicodeEscapesToText(std::string_view text);

//! Trims blanks and control characters (bytes up to 0x20) at both ends.
std::string_view TrimControl(std::string_view text);

} // namespace core
