// Giving the heap's free memory back to the system after a large short-lived working set (the
// item cache's fill reads the whole catalogue through rows and lists it then lets go): the
// allocator keeps freed memory for later allocations, and a till that holds it all day shows it
// as resident memory it does not use.
#pragma once

namespace platform {

//! Returns the free memory of every heap arena to the system (the pages stay mapped and come
//! back zeroed on the next use); a few milliseconds on a heap of a few hundred MB.
void ReturnFreeHeap();

//! Large blocks (128 KiB and more) are mapped on their own for the whole run and given back as
//! they are freed. The allocator would otherwise raise that size to the largest block freed so
//! far: after the item cache's fill has let its lists of many MB go, a sale's large working
//! blocks come from the heap among the day's small ones, and the holes they leave stay resident
//! (500 sales at 100,000 items held about 38 MB more).
void KeepLargeBlocksOutOfTheHeap();

} // namespace platform
