// The scale models read through their makers' libraries: which library each uses, one reading
// of it, its opening, zero and tare. The weighing dialog and the sale screen both call these and
// map a reading through their own rules. A library that is absent, or does not export an entry
// point, is never called: the reading is a failure with the model's text.
#pragma once

#include "core/Logging.h"
#include "core/TDateTime.h"
#include "devices/weighing/ScaleDecoders.h"

#include <cstdint>
#include <optional>
#include <string>

namespace config {
struct TSCalc;
}

namespace devices {

class TComm1Port;
class VendorLibraryRegistry;
class TNaikesiLibrary;
class TWeighingModuleLibrary;
class TNksBalanceLibrary;
class TLfAcsLibrary;
class TPcboxLibrary;

enum class LibraryModel {
    ISmart,
    StarISmart,
    Wintec,
    WintecV2,
    DigiRm5800,
    Bizerba,
    Os2x,
    Os2xV2,
    Ps1x,
    HprtCs1,
    SmartA180,
    Etsa15,
    Rongta,
    Barsit,
    Longfly,
    LongflyNew,
    Naikesi,
    NaikesiAcs,
};

//! The model of a `CalcType` read through a library; nothing for the others.
std::optional<LibraryModel> LibraryModelOf(const std::string &calcType);

enum class LibraryRead {
    Reading,   //!< a weight with its flags
    Underload, //!< the scale reports underload (iSmart family −1, BIZERBA states, DIGI "UF")
    Overload,  //!< the scale reports overload (iSmart family −2, BIZERBA state 5)
    Skip,      //!< nothing this tick (BIZERBA's non-zero result, HPRT without a result)
    Failed,    //!< no reading: `Failure` says why
};

struct TLibraryReading
{
    LibraryRead Kind = LibraryRead::Failed;
    TScaleReading Reading;
    //! The weight text as the scale wrote it, where it is shown as it stands.
    std::string WeightText;
    //! The library's answer as the model's texts show it ("设备库未加载" when not called).
    std::string ResultText;
    //! The decoder's own line of a failure (logged before the model's failure text).
    std::string Detail;
    core::LogLevel DetailLevel = core::LogLevel::Warn;
    //! LONGFLY: the weight text held the scale's overload characters.
    bool OverWeight = false;
};

//! One reading of the model's library.
TLibraryReading ReadLibraryScale(LibraryModel model, VendorLibraryRegistry &libs);

// --- The readers of the decoder module --------------------------------------------------------
bool ReadNaikesiWeight(TNaikesiLibrary lib, TScaleReading &reading);
bool ReadNaikesiExWeight(TWeighingModuleLibrary lib, TScaleReading &reading);
//! `detail` receives the failure line ("BARSIT_15A读取数据失败[%d]").
bool ReadBarsitWeight(TNksBalanceLibrary lib, TScaleReading &reading, std::string *detail = nullptr);
//! A weight text holding the overload characters gives false with Overload set and 10000 kg.
bool ReadLongflyWeight(TLfAcsLibrary lib, TScaleReading &reading, std::string *detail = nullptr);
bool ReadRongdaWeight(TPcboxLibrary lib, TScaleReading &reading, std::string *detail = nullptr);

//! SMART-A180's weight text: "kg" in kilograms, "g" in grams.
std::optional<double> SmartA180Weight(std::string_view text);

// --- Opening, zero and tare -------------------------------------------------------------------

//! What an opening did: nothing to open, opened (or found taken), or refused by the library
//! with its reason ("端口打开失败", "打开失败").
struct TLibraryOpening
{
    bool Refused = false;
    std::string Reason;
};

//! Opens the model's connection unless Comm1 is taken; Comm1 is marked as the model says. The
//! sale screen and the dialog differ only in the order of SMART-A180's steps (`saleScreen`).
//! Library exceptions pass to the caller. The OS scales open at show (OpenOsScale).
TLibraryOpening OpenLibraryScale(LibraryModel model,
                                 VendorLibraryRegistry &libs,
                                 TComm1Port &comm1,
                                 const config::TSCalc &scale,
                                 bool saleScreen);
//! The OS library, at most once per process.
void OpenOsScale(VendorLibraryRegistry &libs, const std::string &port);

//! The sale screen (`saleScreen`) also zeroes and tares ETSA-15, logs a LONGFLY zero that
//! raises instead of passing it on, and passes 0 to DIGI_RM5800's tare.
void LibraryZero(LibraryModel model, VendorLibraryRegistry &libs, bool saleScreen);
//! `tareSet` is SMART-A180's toggle: the next tare clears the tare when set.
void LibraryTare(LibraryModel model, VendorLibraryRegistry &libs, bool &tareSet, bool saleScreen);

// --- The failure log --------------------------------------------------------------------------

//! A scale that keeps failing does not fill the log: the failure is written on the first
//! failing tick, when its text changes, and else at most once a minute with the number of
//! failed ticks.
class TFailureLog
{
public:
    explicit TFailureLog(const core::IClock &clock)
        : m_clock(clock)
    {}
    void Failed(core::LogLevel level, const std::string &text, const std::string &detail = {},
                core::LogLevel detailLevel = core::LogLevel::Warn);
    void Succeeded() { m_text.clear(); m_count = 0; }
    int Count() const { return m_count; }

private:
    const core::IClock &m_clock;
    std::string m_text;
    int m_count = 0;
    int m_unlogged = 0;
    core::TDateTime m_loggedAt;
};

} // namespace devices
