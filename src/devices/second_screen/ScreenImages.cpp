/*
 * Builds the carousel from a folder and decides by date, time and weekday whether a record's
 * picture may show. LoadCarouselImages pairs each decoded file with its record by position. Two
 * tests then read those records: IsImageRecordActive is strict about half-filled windows, while
 * CanShowThisTurn ignores such a window. The functions share no state of their own; the limits and
 * the tenant come from the session.
 */
#include "devices/second_screen/ScreenImages.h"

#include "config/PosConfig.h"
#include "core/AsciiText.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "params/promotions/PolicyPredicates.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <system_error>

namespace devices::second_screen {

namespace {

bool ScreenImageTimeSet(core::TDateTime value)
{
    // A value of 0 stands for "not set"; both window tests below depend on this.
    return value.Value() != 0;
}

int ScreenImageIsoWeekday(core::TDateTime now)
{
    const int day = core::DayOfWeek(now); // Sunday is 1
    // Monday comes as 2 and gives 1, Saturday 7 gives 6, and Sunday 1 gives 7.
    return day == 1 ? 7 : day - 1;
}

bool ScreenImageWeekdayMarked(const std::string &week, core::TDateTime now)
{
    const std::size_t position = static_cast<std::size_t>(ScreenImageIsoWeekday(now));
    // The length is tested before the index. With mask "11111" a Saturday is position 6 of 5, so
    // it is not marked.
    return position <= week.size() && week[position - 1] == '1';
}

bool ScreenImageInWindow(const model::TSystemImage &r, core::TDateTime now)
{
    return core::IsDateInRange(r.SystemImageStartDate, r.SystemImageEndDate, now)
           && core::IsTimeOfDayInRange(r.SystemImageStartTime, r.SystemImageEndTime, now);
}

} // namespace

std::string CarouselPictureFormat(const std::filesystem::path &file)
{
    const std::string extension = file.extension().string();
    if (core::EqualsNoCase(extension, ".JPG") || core::EqualsNoCase(extension, ".JPEG"))
        return "JPEG";
    if (core::EqualsNoCase(extension, ".PNG"))
        return "PNG";
    if (core::EqualsNoCase(extension, ".GIF"))
        return "GIF";
    return {};
}

int CarouselPictureLimit(int imageCount, int maxAssistScreenPictureNum)
{
    // Examples: (0, 8) gives 8, (6, 4) gives 4, (6, 0) gives 6. If both are 0 or less the result
    // is too, which findRecent takes as no limit.
    if (imageCount <= 0)
        return maxAssistScreenPictureNum;
    if (maxAssistScreenPictureNum > 0 && maxAssistScreenPictureNum < imageCount)
        return maxAssistScreenPictureNum;
    return imageCount;
}

std::unique_ptr<model::TSystemImage> FindImageRecord(const model::TSystemImageArray &records,
                                                     std::string_view name)
{
    for (int i = 0; i < records.Count(); ++i)
        if (const model::TSystemImage *r = records.GetItems(i);
            r && core::EqualsNoCase(r->SystemImageId, name))
            return std::unique_ptr<model::TSystemImage>(
                static_cast<model::TSystemImage *>(r->Clone().release()));
    return nullptr;
}

TCarouselImages LoadCarouselImages(const std::filesystem::path &folder,
                                   IStillDecoder &decoder,
                                   const TFindRecentImages &findRecent)
{
    params::ISessionState &session = params::Session();
    const int limit = CarouselPictureLimit(session.PosConfig()->PoleDisplay.ImageCount,
                                           params::GetPosSaleParam()->MaxAssistScreenPictureNum);
    std::unique_ptr<model::TSystemImageArray> recent = findRecent(session.BookCode(), limit);
    // A null result counts like an empty one: then no file is filtered by name.
    const bool anyRecord = recent && recent->Count() > 0;

    // The folder's files in name order: the order is the same on every till and every run.
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(folder)) {
        // The error_code overload does not throw, so an entry whose type cannot be read is left
        // out instead of ending the load.
        std::error_code error;
        if (entry.is_regular_file(error))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    TCarouselImages carousel;
    for (const std::filesystem::path &file : files) {
        // Decoded pictures are counted, not files tried, so a broken file does not use up one of
        // the places.
        if (static_cast<int>(carousel.Pictures.size()) >= kMaxCarouselPictures)
            break;
        const std::string format = CarouselPictureFormat(file);
        if (format.empty())
            continue;
        std::unique_ptr<model::TSystemImage> record;
        if (anyRecord) {
            // The name without its extension is compared: "A12.jpg" looks for the id "A12".
            record = FindImageRecord(*recent, file.stem().string());
            if (!record)
                continue;
        }
        try {
            // Decoding comes before the three additions. If it throws, nothing has been added and
            // Pictures, Files and Records stay in step, which the carousel needs to find a record
            // by picture index.
            TStillPtr picture = decoder.Decode(file, format);
            carousel.Pictures.push_back(std::move(picture));
            carousel.Files.push_back(file);
            if (record)
                carousel.Records->Add(std::move(record));
        } catch (const std::exception &e) {
            core::LogError(core::Format("ScreenImage图片%s读取失败%s", file.filename().string(), e.what()));
        }
    }
    return carousel;
}

bool IsImageRecordActive(const model::TSystemImage &r, core::TDateTime now)
{
    // The four flags add up to 0 to 4. With 0 the record is active just when it has no weekday
    // mask, and its excluded days are not consulted; with 1 to 3 it is never active.
    const int set = ScreenImageTimeSet(r.SystemImageStartDate) + ScreenImageTimeSet(r.SystemImageEndDate)
                    + ScreenImageTimeSet(r.SystemImageStartTime) + ScreenImageTimeSet(r.SystemImageEndTime);
    if (set == 0)
        return r.SystemImageWeek.empty();
    if (set != 4 || !ScreenImageInWindow(r, now))
        return false;
    if (!r.SystemImageWeek.empty() && !ScreenImageWeekdayMarked(r.SystemImageWeek, now))
        return false;
    return params::IsNotPolicyExceptionDay(r.SystemImageExceptDate, now);
}

bool HasActiveImage(const model::TSystemImageArray &records, core::TDateTime now)
{
    for (int i = 0; i < records.Count(); ++i)
        if (const model::TSystemImage *r = records.GetItems(i); r && IsImageRecordActive(*r, now))
            return true;
    return false;
}

bool CanShowThisTurn(const model::TSystemImage &r, core::TDateTime now)
{
    const bool allSet = ScreenImageTimeSet(r.SystemImageStartDate) && ScreenImageTimeSet(r.SystemImageEndDate)
                        && ScreenImageTimeSet(r.SystemImageStartTime) && ScreenImageTimeSet(r.SystemImageEndTime);
    // A window with one to three values set is ignored here, so the excluded days and the weekday
    // mask alone decide.
    if (allSet && !ScreenImageInWindow(r, now))
        return false;
    if (!r.SystemImageExceptDate.empty() && !params::IsNotPolicyExceptionDay(r.SystemImageExceptDate, now))
        return false;
    return r.SystemImageWeek.empty() || ScreenImageWeekdayMarked(r.SystemImageWeek, now);
}

} // namespace devices::second_screen
