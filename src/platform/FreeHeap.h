// Giving the heap's free memory back to the system after a large short-lived working set (the
// item cache's fill reads the whole catalogue through rows and lists it then lets go): the
// allocator keeps freed memory for later allocations, and a till that holds it all day shows it
// as resident memory it does not use.
#pragma once

namespace platform {

//! Returns the free memory of every heap arena to the system (the pages stay mapped and come
//! back zeroed on the next use); a few milliseconds on a heap of a few hundred MB.
void ReturnFreeHeap();

} // namespace platform
