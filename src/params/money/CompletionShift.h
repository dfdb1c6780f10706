// The shift an operation's money is booked into when it completes after the cashier closed the
// shift it was started in: a closed shift is uploaded and never changes, so what completes later
// is booked into the shift the till has open then, and the cashier is told so after the
// operation's completed line.
#pragma once

#include <string>

namespace params {

struct TMoneyEntry;

//! A shift of the till by its business day and number; empty when none is known.
struct TShiftOfTill
{
    std::string Bizday;
    int Num = 0;
    bool Known() const { return Num != 0 && !Bizday.empty(); }
};

//! The shift the session has open now; empty when none is open.
TShiftOfTill OpenShiftOfTill();

//! What the cashier is told of an operation booked into the open shift.
std::string BookedIntoOpenShiftText(const TShiftOfTill &open);

//! Moves a record's shift (`bizday`, `num`) into the open one when the record's shift is not the
//! open shift (the till has one shift open, so the record's own was closed meanwhile). True when
//! it moved; nothing moves while no shift is open or the record names none.
bool MoveIntoOpenShift(std::string &bizday, int &num, const TShiftOfTill &open);

//! Books a record of the entry's operation into the open shift (MoveIntoOpenShift) and, when it
//! moved, keeps in the entry's details the words the cashier is told once the operation completes
//! (TellShiftOfCompletion), once however many of its records move. `what` names the record in
//! the log. True when it moved; the entry is not written.
bool BookIntoOpenShift(TMoneyEntry &entry, std::string &bizday, int &num, const TShiftOfTill &open,
                       const std::string &what);

//! The member of an entry's details keeping the shift its completion was booked into.
inline constexpr const char *kBookedIntoShiftDetail = "bookedIntoShift";

//! For an operation its resolver just completed: the shift it was booked into, when its own was
//! closed, goes after its completed line (the entry's completed note). An operation still open is
//! named without it.
void TellShiftOfCompletion(TMoneyEntry &entry);

} // namespace params
