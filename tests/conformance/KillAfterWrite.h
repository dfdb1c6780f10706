// A till killed at a point its road really passes: right after the road wrote an entry of a kind
// at a stage (or removed one). The journal's files as they were at that moment are what the next start finds. A
// kill that stops the road raises `TTillKilled` out of that write (no std::exception, so no
// handler of the road's takes it: nothing after the point runs); one inside a call (in flight)
// lets the call go out as the row's fault plan says and puts back whatever the road wrote after
// it once the run ends.
#pragma once

#include "MoneyRoadTable.h"
#include "params/money/MoneyJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace conformance {

//! Raised out of the journal's write at the kill: the road stops there.
struct TTillKilled
{};

class TKillAfterWrite
{
public:
    //! Which write kills the till: the first the predicate holds for.
    using TAt = std::function<bool(const params::TMoneyEntry &entry)>;

    //! `killed` is called at the kill (where the row plans the centre's faults of a call it is
    //! inside); `stop`: the road is stopped there.
    TKillAfterWrite(std::string kind, params::TMoneyStage stage, std::filesystem::path keep,
                    std::function<void()> killed, bool stop)
        : TKillAfterWrite(
              [kind, stage](const params::TMoneyEntry &entry) { return entry.Kind == kind && entry.Stage == stage; },
              std::move(keep), std::move(killed), stop)
    {}
    //! `atRemoval`: the kill comes right after an entry `at` holds for is removed (its kind and
    //! number given) in place of written.
    TKillAfterWrite(TAt at, std::filesystem::path keep, std::function<void()> killed, bool stop, bool atRemoval = false)
        : m_at(std::move(at))
        , m_keep(std::move(keep))
        , m_killed(std::move(killed))
        , m_stop(stop)
        , m_watch(atRemoval ? params::TMoneyKindsWritten::TAfterWrite() : Kill(),
                  atRemoval ? Kill() : params::TMoneyKindsWritten::TAfterWrite())
    {}

    //! Leaves the journal's files as they were right after that write; false when the road never
    //! wrote the kind at that stage (the row then does not meet the case).
    bool LeaveTheFiles() const
    {
        if (!m_folder)
            return false;
        std::filesystem::remove_all(*m_folder);
        std::filesystem::copy(m_keep, *m_folder, std::filesystem::copy_options::recursive);
        return true;
    }

private:
    params::TMoneyKindsWritten::TAfterWrite Kill()
    {
        return [this](const params::TMoneyEntry &entry, const std::filesystem::path &folder) {
            if (m_folder || !m_at(entry))
                return;
            std::filesystem::remove_all(m_keep);
            std::filesystem::copy(folder, m_keep, std::filesystem::copy_options::recursive);
            m_folder = folder;
            if (m_killed)
                m_killed();
            if (m_stop)
                throw TTillKilled{};
        };
    }

    TAt m_at;
    std::filesystem::path m_keep;
    std::function<void()> m_killed;
    bool m_stop;
    std::optional<std::filesystem::path> m_folder;
    params::TMoneyKindsWritten m_watch;
};

//! The centre's call a kill inside it cuts short: it books, its reply lost, or fails on its way;
//! and the `readBacksLost` read-backs of that run (by `readBack`) fail too, so the till learns
//! nothing more of it before the kill.
inline void PlanTheKilledCall(fakecenter::TenantServer &server, const std::string &method, bool booked,
                              const std::string &readBack = {}, int readBacksLost = 4)
{
    fakecenter::TenantFault fault{booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                         : fakecenter::TenantFault::Kind::Http502};
    fault.AfterEffect = booked;
    server.PlanFault(method, fault);
    for (int i = 0; !readBack.empty() && i < readBacksLost; ++i)
        server.PlanFault(readBack, {fakecenter::TenantFault::Kind::Http502});
}

//! Runs the road killed right after the first write `at` holds for (the road's entry at the case's
//! stage), the journal's files left as they were then (`keep` holds them meanwhile): a kill inside the money's call (in
//! flight) lets that call go out as `planInside(booked)` plans it, its reply lost; any other kill
//! stops the road at that write. False when the road never wrote that stage.
inline bool RunKilledAfterItWrote(const TKillAfterWrite::TAt &at, const TFaultCase &c,
                                  const std::filesystem::path &keep, const std::function<void()> &run,
                                  const std::function<void(bool booked)> &planInside)
{
    const bool inside = c.Stage == params::TMoneyStage::InFlight;
    const TKillAfterWrite kill(
        at, keep,
        [&] {
            if (inside)
                planInside(c.Booked);
        },
        !inside);
    try {
        run();
    } catch (const TTillKilled &) {
    }
    return kill.LeaveTheFiles();
}

//! The same, killed after the road wrote its entry of `kind` at the case's stage.
inline bool RunKilledAfterItWrote(const std::string &kind, const TFaultCase &c, const std::filesystem::path &keep,
                                  const std::function<void()> &run, const std::function<void(bool booked)> &planInside)
{
    const params::TMoneyStage stage = c.Stage;
    return RunKilledAfterItWrote(
        [kind, stage](const params::TMoneyEntry &entry) { return entry.Kind == kind && entry.Stage == stage; }, c, keep,
        run, planInside);
}

//! The road killed right after it wrote its entry of `kind` in flight: the call goes out and the
//! till dies before its reply (after the peer booked or before, as the case says), the journal's
//! files left as they were at that write.
inline void KilledInsideTheCall(IMoneyRoad &road, const std::string &kind, const TFaultCase &c,
                                const std::filesystem::path &keep)
{
    EXPECT_TRUE(RunKilledAfterItWrote(
        kind, c, keep, [&road] { road.Run(); },
        [&road](bool booked) { PlanTheKilledCall(road.Centre(), road.MoneyMethod(), booked); }))
        << "the road never wrote " << c.Name;
    road.Centre().ClearFaults();
}

} // namespace conformance
