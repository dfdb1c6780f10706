// The scale libraries of the models read through their makers' libraries, each simulated: a test
// scripts an entry point's answers as a table of ticks (the result and what it writes into the
// lent buffers), one row per call, the last row answering every later call.
#pragma once

#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorBackend.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "support/TempDir.h"

#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devices {

//! Bytes written at the start of the call's argument `Arg` (a lent buffer).
struct TScaleWrite
{
    std::size_t Arg;
    std::string Bytes;
};

struct TScaleTick
{
    std::int64_t Result;
    std::vector<TScaleWrite> Writes = {};
};

inline std::string ScaleInt32(std::int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

inline std::string ScaleDouble(double value)
{
    std::string bytes(8, '\0');
    const auto bits = std::bit_cast<std::int64_t>(value);
    std::memcpy(bytes.data(), &bits, 8);
    return bytes;
}

inline const std::vector<std::string> &ScaleLibraryFiles()
{
    static const std::vector<std::string> files = {
        "pos_ad_dll.dll",    "pos_ad_freshstar.dll", "wintec_pos_ad_dll.dll",
        "wintec_pos_ad_dll_s66.dll", "digi_pos_ad_dll.dll", "biz_opos_dll.dll",
        "SensorDll.dll",     "PS1DLL.dll",           "ScalesSDK.dll",
        "ZQEBSDK.dll",       "EHEScale.dll",         "pcboxdllv1.dll",
        "NKSbalance.dll",    "LF_ACS_C2.dll",        "LF_ACS_C2_NEW.dll",
        "Naikesi.dll",       "WeighingModule.dll"};
    return files;
}

class SimulatedScales
{
public:
    //! `absent`: every library refuses to load (the machine has none of them).
    explicit SimulatedScales(bool absent = false, core::IPrompt *prompt = nullptr)
    {
        for (const std::string &file : ScaleLibraryFiles()) {
            auto sim = std::make_shared<SimulatedBackend>();
            sim->FailLoads(absent);
            backends.Use(file, sim);
            m_sims[file] = sim;
        }
        libs.emplace(dir.Path(), backends, prompt);
        if (!absent)
            for (const std::string &file : ScaleLibraryFiles())
                if (!libs->Library(file).Loaded())
                    libs->Library(file).Bind(dir.Path() / file);
    }

    SimulatedBackend &Sim(const std::string &file) { return *m_sims.at(file); }

    void Script(const std::string &file, const std::string &entry, std::vector<TScaleTick> ticks)
    {
        auto next = std::make_shared<std::size_t>(0);
        Sim(file).Respond(entry, [ticks, next](const std::vector<VendorArg> &args) {
            const TScaleTick &tick = ticks.at(std::min(*next, ticks.size() - 1));
            ++*next;
            for (const TScaleWrite &w : tick.Writes)
                std::get<VendorBufferArg>(args.at(w.Arg)).Buffer.get().Write(0, w.Bytes);
            return tick.Result;
        });
    }

    //! The names of the entry points called in every library, in order per library.
    std::vector<std::string> CallsOf(const std::string &file)
    {
        std::vector<std::string> names;
        for (const VendorCall &call : Sim(file).Calls())
            names.push_back(call.entry);
        return names;
    }
    std::size_t AllCalls()
    {
        std::size_t n = 0;
        for (auto &[file, sim] : m_sims)
            n += sim->Calls().size();
        return n;
    }

    testsupport::TempDir dir;
    DeviceBackendRegistry backends;
    std::optional<VendorLibraryRegistry> libs;

private:
    std::map<std::string, std::shared_ptr<SimulatedBackend>> m_sims;
};

} // namespace devices
