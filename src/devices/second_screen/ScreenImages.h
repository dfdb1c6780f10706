// The customer screen's picture carousel: which picture files of the "photo" folder are loaded
// and with which records, and the rules that decide, picture by picture, what may be shown
// now (a date range, a daily time window, a weekday mask and excluded days of the month).
// Plain C++: pictures are decoded through IStillDecoder, which the Qt layer implements.
#pragma once

#include "core/TDateTime.h"
#include "model/organisation.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace devices::second_screen {

//! A decoded picture kept in memory; what it holds is the decoder's business.
class TStillPicture
{
public:
    virtual ~TStillPicture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};
using TStillPtr = std::shared_ptr<const TStillPicture>;

class IStillDecoder
{
public:
    virtual ~IStillDecoder() = default;
    //! The file decoded by its format ("JPEG", "PNG", "GIF": of a GIF its first frame);
    //! raises core::Exception with the reason when the file cannot be decoded.
    virtual TStillPtr Decode(const std::filesystem::path &file, std::string_view format) = 0;
    //! Bytes in memory (a picture fetched over the network) decoded the same way.
    virtual TStillPtr DecodeData(const std::string &bytes, std::string_view format) = 0;
};

//! The format a picture file is decoded by, from its extension in any case (".JPG" and
//! ".JPEG" are "JPEG"); empty for a file that is no carousel picture.
std::string CarouselPictureFormat(const std::filesystem::path &file);

//! How many pictures the carousel asks of the table: the display's ImageCount, the sale
//! parameter when that is 0 or less, else capped by a smaller positive sale parameter.
int CarouselPictureLimit(int imageCount, int maxAssistScreenPictureNum);

//! The carousel takes no more pictures than this from the folder.
inline constexpr int kMaxCarouselPictures = 10;

//! The pictures of the carousel in display order, each with the file it came from and the
//! record that admitted it (Records is empty when no record was started by today: every
//! picture then shows without tests).
struct TCarouselImages
{
    std::vector<TStillPtr> Pictures;
    std::vector<std::filesystem::path> Files;
    std::unique_ptr<model::TSystemImageArray> Records = std::make_unique<model::TSystemImageArray>();
};

//! The tenant's records started by today, at most `rows` when positive.
using TFindRecentImages =
    std::function<std::unique_ptr<model::TSystemImageArray>(const std::string &book, int rows)>;

//! Loads the carousel from the folder (by absolute path; the working folder is never changed):
//! the picture files (.JPG, .PNG, .GIF, .JPEG in any case) in name order whose base name is,
//! ignoring case, the id of one of the records, or every picture file when there is no record;
//! at most kMaxCarouselPictures. A file that cannot be decoded is logged
//! ("ScreenImage图片%s读取失败%s") and passed over; a folder that cannot be read raises.
//! The limit, the tenant and "now" come from the session.
TCarouselImages LoadCarouselImages(const std::filesystem::path &folder,
                                   IStillDecoder &decoder,
                                   const TFindRecentImages &findRecent);

//! A copy of the first record whose id equals the name ignoring case (the comparison that takes
//! a file into the carousel), null when none.
std::unique_ptr<model::TSystemImage> FindImageRecord(const model::TSystemImageArray &records,
                                                     std::string_view name);

//! The record may be shown now by the active test: no window and no weekday mask, or all four
//! window values set with now inside them, today's weekday marked and today not excluded.
bool IsImageRecordActive(const model::TSystemImage &record, core::TDateTime now);
//! At least one record is active now.
bool HasActiveImage(const model::TSystemImageArray &records, core::TDateTime now);
//! The record may take this turn of the carousel: inside its window when all four values are
//! set, today not one of its excluded days, and today's weekday (1 Monday to 7 Sunday) marked
//! "1" when it has a mask (a weekday past the end of the mask is not marked).
bool CanShowThisTurn(const model::TSystemImage &record, core::TDateTime now);

} // namespace devices::second_screen
