/*
 * Stores and reads system_image rows, with two fixed statements for the writes and a column map
 * for the reads. Both writes bind the same parameter list, so a new column has to be entered in
 * that list, in both statements and, if it is to be read, in the map. The two searches run through
 * the map and differ in their condition, order and row limit. Serialised day lists are brought to
 * their short form in the record itself.
 */
#include "localdb/retail/SystemImageFBDao.h"

#include "core/TDateTime.h"
#include "localdb/retail/RetailCommon.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "services/json/DayList.h"

#include <vector>

namespace localdb {

namespace {

using K = TParamKind;

//! The window values go to the database as text, to the second.
std::string SystemImageTimeText(core::TDateTime value)
{
    // Here mm is the month and nn the minutes, so 5 March 2024, 14:07:09 becomes "2024-03-05
    // 14:07:09". FindRecent builds its upper limit in the same layout, and the two have to stay
    // alike.
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

//! The values every write binds, the id last (the key of the update).
std::vector<TSqlParam> SystemImageWriteParams(const model::TSystemImage &image)
{
    // The parameter starts without a value and gets one only when the record holds a picture. It
    // stays in the list either way, because both statements name it. An update with a record that
    // carries no bytes therefore leaves the row without its picture.
    TSqlParam resource{"system_image_resource", std::monostate{}, K::Memo, false};
    if (const model::TROBinaryMemoryStream *bytes = image.PeekSystemImageResource())
        resource.Value = bytes->Bytes();
    // Each name has to match a placeholder of both statements. The weekday mask and the excluded
    // days are bound as they stand, while the other texts take TextParam's default treatment.
    return {
        TextParam("system_book_code", image.SystemBookCode),
        std::move(resource),
        TextParam("system_image_type", image.SystemImageType),
        TextParam("system_image_kind", image.SystemImageKind),
        TextParam("system_image_ref_bill", image.SystemImageRefBill),
        IntegerParam("system_image_order", image.SystemImageOrder),
        TextParam("system_image_url", image.SystemImageUrl),
        IntegerParam("system_image_width", image.SystemImageWidth),
        IntegerParam("system_image_height", image.SystemImageHeight),
        TextParam("system_image_start_date", SystemImageTimeText(image.SystemImageStartDate)),
        TextParam("system_image_end_date", SystemImageTimeText(image.SystemImageEndDate)),
        TextParam("system_image_start_time", SystemImageTimeText(image.SystemImageStartTime)),
        TextParam("system_image_end_time", SystemImageTimeText(image.SystemImageEndTime)),
        TextParam("system_image_week", image.SystemImageWeek, false),
        TextParam("system_image_except_date", image.SystemImageExceptDate, false),
        TextParam("system_image_id", image.SystemImageId),
    };
}

// Columns and placeholders pair by position: the third column, system_image_type, takes the third
// placeholder, :system_image_type. A column added or moved on one side has to be added or moved at
// the same place on the other.
constexpr const char *kSystemImageInsert =
    "INSERT INTO system_image (system_book_code, system_image_resource, system_image_type, "
    "system_image_kind, system_image_ref_bill, system_image_order, system_image_url, "
    "system_image_width, system_image_height, system_image_start_date, system_image_end_date, "
    "system_image_start_time, system_image_end_time, system_image_week, system_image_except_date, "
    "system_image_id) VALUES (:system_book_code, :system_image_resource, :system_image_type, "
    ":system_image_kind, :system_image_ref_bill, :system_image_order, :system_image_url, "
    ":system_image_width, :system_image_height, :system_image_start_date, :system_image_end_date, "
    ":system_image_start_time, :system_image_end_time, :system_image_week, "
    ":system_image_except_date, :system_image_id)";

// Every column but the id is overwritten, so the caller needs a fully filled record, not just the
// changed fields. The id appears only in the condition and cannot be changed this way.
constexpr const char *kSystemImageUpdate =
    "UPDATE system_image SET system_book_code = :system_book_code, "
    "system_image_resource = :system_image_resource, system_image_type = :system_image_type, "
    "system_image_kind = :system_image_kind, system_image_ref_bill = :system_image_ref_bill, "
    "system_image_order = :system_image_order, system_image_url = :system_image_url, "
    "system_image_width = :system_image_width, system_image_height = :system_image_height, "
    "system_image_start_date = :system_image_start_date, "
    "system_image_end_date = :system_image_end_date, "
    "system_image_start_time = :system_image_start_time, "
    "system_image_end_time = :system_image_end_time, system_image_week = :system_image_week, "
    "system_image_except_date = :system_image_except_date "
    "WHERE system_image_id = :system_image_id";

} // namespace

// The map is built on the first call and shared by all later ones. Each entry ties a column to the
// property of the record class that receives it, so both names have to change together with the
// table or the class.
const TDaoTable &TSystemImageFBDao::Table()
{
    // The map is what the reads select; the writes are the statements above (the picture
    // bytes as a BLOB, the window values as text), which the map's writer does not bind.
    static const TDaoTable table(
        "system_image",
        model::TSystemImage::kClassInfo,
        {
            {"system_image_id", "SystemImageId", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"system_image_type", "SystemImageType", K::String},
            {"system_image_kind", "SystemImageKind", K::String},
            {"system_image_ref_bill", "SystemImageRefBill", K::String},
            {"system_image_order", "SystemImageOrder", K::Integer},
            {"system_image_url", "SystemImageUrl", K::String},
            {"system_image_width", "SystemImageWidth", K::Integer},
            {"system_image_height", "SystemImageHeight", K::Integer, col::NotRead},
            {"system_image_start_date", "SystemImageStartDate", K::DateTime},
            {"system_image_end_date", "SystemImageEndDate", K::DateTime},
            {"system_image_start_time", "SystemImageStartTime", K::DateTime},
            {"system_image_end_time", "SystemImageEndTime", K::DateTime},
            {"system_image_week", "SystemImageWeek", K::String},
            {"system_image_except_date", "SystemImageExceptDate", K::String},
        });
    return table;
}

// The caller has to supply the id, since nothing is read back after the insert: the result is the
// very reference passed in, valid as long as the caller's record lives.
const model::TSystemImage &TSystemImageFBDao::Save(const model::TSystemImage &image)
{
    RunWrite(Connection(), kSystemImageInsert, SystemImageWriteParams(image));
    return image;
}

// Whether a row carries the id is not checked here; a caller that has to choose between Save and
// Update can ask Exists first.
void TSystemImageFBDao::Update(const model::TSystemImage &image)
{
    RunWrite(Connection(), kSystemImageUpdate, SystemImageWriteParams(image));
}

bool TSystemImageFBDao::Exists(std::string id)
{
    // The comparison is with one, not with "more than none": a count of 0 gives false, and so
    // would a count of 2.
    return Table().CountWhere(Connection(), "system_image_id = :system_image_id",
                              {TextParam("system_image_id", id)})
           == 1;
}

std::unique_ptr<model::TSystemImageArray> TSystemImageFBDao::FindByBook(const std::string &bookCode)
{
    // The book code goes through the same TextParam default as in the writes, so the stored and
    // the sought value are treated alike.
    return Rows(Table().FindWhere(Connection(), "system_book_code = :system_book_code",
                                  {TextParam("system_book_code", bookCode)}));
}

std::unique_ptr<model::TSystemImageArray> TSystemImageFBDao::FindRecent(const std::string &bookCode,
                                                                        int rows)
{
    // On 5 March 2024 this gives "2024-03-05 23:59:59": a picture starting at 18:00 that day is
    // included, one starting at midnight on the 6th is not. As start dates are written to the
    // second, none falls between the limit and midnight.
    const std::string endOfToday =
        core::FormatDateTime("yyyy-mm-dd", retail::RetailNow()) + " 23:59:59";
    // Only the start date is tested. Rows whose end date has passed, or whose daily window,
    // weekdays or excluded days rule out today, are returned too, and the caller has to sort them
    // out.
    std::string where = "system_book_code = :system_book_code "
                        "AND system_image_start_date <= :end_of_today "
                        "ORDER BY system_image_start_date DESC";
    std::vector<TSqlParam> params{TextParam("system_book_code", bookCode),
                                  TextParam("end_of_today", endOfToday)};
    // The limit follows the ORDER BY, so it cuts the sorted rows: with rows = 3 the three newest
    // starts remain. The clause and its parameter are added together to keep text and list in
    // step; zero or a negative number adds neither and returns everything.
    if (rows > 0) {
        where += " ROWS :row_limit";
        params.push_back(IntegerParam("row_limit", rows));
    }
    return Rows(Table().FindWhere(Connection(), where, params));
}

void TSystemImageFBDao::DeleteAll()
{
    // No condition and no parameters. When a picture set is replaced this has to run before the
    // new rows are saved, or it removes them as well.
    RunWrite(Connection(), "DELETE FROM system_image", {});
}

void TSystemImageFBDao::Complete(model::TSystemImage &image)
{
    // The Java class name marks a list still in serialised form. A text already in the short form,
    // such as "01,15", does not contain it and stays unchanged, so running this on a completed
    // record does no harm.
    if (image.SystemImageExceptDate.find("java.util.ArrayList") != std::string::npos)
        image.SystemImageExceptDate = services::json::DayListToText(image.SystemImageExceptDate);
}

} // namespace localdb
