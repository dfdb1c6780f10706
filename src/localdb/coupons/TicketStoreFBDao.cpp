/*
 * Manages a stock of coupon numbers in which used_flag is 0 for a free number and 1 for a used
 * one. FindUnusedPage hands out the oldest free numbers without reserving them, so the same ones
 * come again until MarkUsed is called for each.
 */
#include "localdb/coupons/TicketStoreFBDao.h"

#include <utility>

namespace localdb {

using K = TParamKind;

// The clock is never null after this; it stamps both the arrival and the use of a number.
TTicketStoreFBDao::TTicketStoreFBDao(soci::session &connection,
                                     std::string dbType,
                                     std::shared_ptr<const core::IClock> clock)
    : Base(connection, std::move(dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TTicketStoreFBDao::Table()
{
    static const TDaoTable table(
        "ticket_store",
        model::TTicketStore::kClassInfo,
        {
            {"ticket_print_num", "TicketPrintNum", K::String, col::Key | col::NoTrimWrite},
            {"create_time", "CreateTime", K::DateTime},
            {"operator_time", "OperatorTime", K::DateTime},
            {"used_flag", "UsedFlag", K::Integer},
            {"shift_table_bizday", "ShiftTableBizday", K::String, col::NotUpdated},
        });
    return table;
}

void TTicketStoreFBDao::BeforeWrite(model::TTicketStore &store, TWriteOp op)
{
    // This time decides the order in which FindUnusedPage gives the numbers out.
    if (op == TWriteOp::Insert)
        store.CreateTime = m_clock->Now();
}

std::unique_ptr<model::TTicketStoreArray> TTicketStoreFBDao::FindUnused()
{
    return Rows(Table().FindWhere(Connection(), "used_flag = :used_flag", {IntegerParam("used_flag", 0)}));
}

std::unique_ptr<model::TTicketStoreArray> TTicketStoreFBDao::FindUnusedPage(int pageSize)
{
    // Answered without a query, so ROWS gets no size of zero or less.
    if (pageSize < 1)
        return std::make_unique<model::TTicketStoreArray>();
    // the page size is bound like every other value
    return Rows(Table().FindWhere(Connection(),
                                  "used_flag = :used_flag ORDER BY create_time ROWS :page_size",
                                  {IntegerParam("used_flag", 0), IntegerParam("page_size", pageSize)}));
}

// Used numbers stay, whatever their business day.
void TTicketStoreFBDao::DeleteUnusedByBizday(const std::string &bizday)
{
    Table().DeleteWhere(Connection(),
                        "shift_table_bizday <= :shift_table_bizday AND used_flag = :used_flag",
                        {TextParam("shift_table_bizday", bizday), IntegerParam("used_flag", 0)});
}

// Calling it again for the same number only moves the operator time.
void TTicketStoreFBDao::MarkUsed(const std::string &printNum)
{
    RunWrite(Connection(),
             "UPDATE ticket_store SET   operator_time = :operator_time,   used_flag = :used_flag WHERE "
             "ticket_print_num = :ticket_print_num",
             {TSqlParam{"operator_time", m_clock->Now(), TParamKind::DateTime},
              IntegerParam("used_flag", 1),
              TextParam("ticket_print_num", printNum, false)});
}

// With 99 free numbers this is true, with 100 it is false.
bool TTicketStoreFBDao::IsRunningLow()
{
    return Table().CountWhere(Connection(), "used_flag = :used_flag", {IntegerParam("used_flag", 0)}) < kLowMark;
}

} // namespace localdb
