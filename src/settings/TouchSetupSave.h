// The settings screen's save: every check before any change, the values of the controls copied
// into fresh objects (a copy of the running configuration, a configuration freshly read from
// Config.xml, a copy of the settings copy, a fresh ICCardConfig), the files written as one set
// (all or none), and only then the running objects replaced. A refusal or a failed write leaves
// the files and the running objects exactly as they were, and the screen open with the edits.
#pragma once

#include "core/AtomicFile.h"

#include <functional>
#include <memory>
#include <string>

namespace model {
class TBranchResource;
class TTouchFormStyle;
} // namespace model

namespace config {
class TConfig;
class TRetailPosConfig;
} // namespace config

namespace settings {

class TTouchSetupModel;

struct TTouchSetupSaveEnvironment
{
    //! Makes the saved configuration the running one (readers keep the snapshot they took).
    std::function<void(std::shared_ptr<const config::TConfig>)> SwapRunningConfig;
    //! Drops the process-wide card reader so that the next card operation makes one with the
    //! new settings; null when the till keeps none.
    std::function<void()> DropCardReader;
    //! Called before each file is written (tests make a chosen file fail).
    core::TFileSetProbe BeforeWrite;
    //! Called once a save has replaced the running objects.
    std::function<void()> Applied;
    //! Stores the branch's layout in the local database; null: the local retail-parameter
    //! service of the session's sources.
    std::function<void(const std::string &book, int branch, const model::TTouchFormStyle &layout)>
        StoreLayout;
    //! Sends a branch resource to the retail POS server ("BranchResourceRPC.saveBranchResource");
    //! null: the layout is never shared.
    std::function<void(const model::TBranchResource &)> SendBranchResource;
};

enum class TSaveOutcome {
    Saved,      //!< files written, running objects replaced: the screen closes with OK
    Refused,    //!< a check refused (its message shown): nothing changed
    WriteFailed //!< "配置文件保存失败：%s" shown: nothing changed
};

TSaveOutcome SaveTouchSetup(TTouchSetupModel &model, const TTouchSetupSaveEnvironment &environment);

//! The switch to the V3 recognition package: Config.xml as it is now, with the screen's values
//! of its DBServer section and AINewVersion 1, written atomically. False (the failure shown)
//! when it could not be read or written: the file is then as it was.
bool SavePellowV3Switch(TTouchSetupModel &model, const core::TFileSetProbe &beforeWrite = {});

//! The scale vendor library's settings (NKSbalance.ini): 13 lines ending CR LF, ASCII, with the
//! port numbers of the scale, the receipt printer and the drawer.
std::string NksBalanceText(const config::TRetailPosConfig &settings);
//! The number after "COM" at the start of a port text ("COM12" gives 12); `fallback` when the
//! text has no "COM", no digit there, or 0.
int ComPortNumber(const std::string &portText, int fallback);

} // namespace settings
