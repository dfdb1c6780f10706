// A worker that must not hold up the screen: on a till with one or two cores the item cache's
// fill shares the processor with the screen thread, and at the same priority a scan or a key
// waits behind the fill's slices of the processor.
//
// A lower priority still leaves the worker a slice of the processor now and then (several
// milliseconds on a busy till), and a screen the cashier waits to see (the sale screen opening
// as the login ends) is painted that much later. For such a step the screen thread marks it
// (TScreenStep), and a background worker gives way at its safe points (GiveWayToTheScreen):
// it waits there until the step ends.
#pragma once

#include <chrono>

namespace platform {

//! Lowers the calling thread's scheduling priority (its niceness), so that the screen thread,
//! when it has work, is given the processor first; the thread still runs whenever the screen
//! thread waits. Nothing happens where the system refuses. The thread then gives way to the
//! screen's steps at its safe points (GiveWayToTheScreen).
void RunThisThreadInTheBackground();

//! Marks a step of the screen thread the cashier waits to see, for as long as it lives (nested
//! ones count as one): background workers that reach a safe point wait until it ends.
class TScreenStep
{
public:
    TScreenStep();
    ~TScreenStep();
    TScreenStep(const TScreenStep &) = delete;
    TScreenStep &operator=(const TScreenStep &) = delete;
};

//! The longest a worker gives way to one step: a step that waits for the worker itself (or
//! for the cashier, behind a box) does not hold the worker longer; the worker then works on
//! through the rest of that step.
inline constexpr std::chrono::milliseconds kLongestGiveWay{100};

//! A background worker's safe point (it holds nothing the screen thread may wait for): while
//! a screen step is under way, waits until it ends, at most kLongestGiveWay per step. At once
//! on a thread not run in the background (the screen thread itself, among others). `waited`:
//! how long a step given way to was waited for (tests).
void GiveWayToTheScreen(std::chrono::milliseconds *waited = nullptr);

} // namespace platform
