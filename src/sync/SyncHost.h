// What the download engine needs of the program around it, without any screen: where progress
// goes, the message pump, the clock, who this till is, the tenant lists, the process-wide
// stock mode and the cached answers of the main window that a download makes stale.
#pragma once

#include "core/TDateTime.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace config {
class TTenantLists;
}
namespace model {
class TBranch;
class TBranchRegionArray;
class TPosItem;
} // namespace model

namespace synch {

//! Who this till is, as the downloads send and store it.
struct TSyncTill
{
    std::string BookCode;
    int BranchNum = 0;
    std::string MachineId;  //!< the terminal identifier of this PC
    std::string TerminalId; //!< the terminal identifier of the application context
    std::string BranchName;
    std::string PosSystemType;   //!< the till's kind of business ("水果" and others)
    std::string SyncAddress;     //!< the sync server's address, as errors name it
    std::string ClientVersion;   //!< the program's version
    std::string SynchVersion;    //!< the file version of the sync helper, "9.9.9.9" when missing
    std::string FirebirdVersion; //!< the file version of the database client, likewise
    //! Pages of 5,000 records a paged download may take (DownloadPageLimit of TillSettings.ini).
    int DownloadPageLimit = 100;
    //! Pages a download by command may take of items and of branch prices
    //! (CommandPageLimit of TillSettings.ini).
    int CommandPageLimit = 20;
    //! Pages the download of every item may take (AllItemPageLimit of TillSettings.ini).
    int AllItemPageLimit = 30;
    //! Pages of the exception card users and of the replaced cards (CardPageLimit).
    int CardPageLimit = 30;
    std::string PosMachineName; //!< the till's POS machine name, as the POS logs go up
    bool IcCardEnabled = false; //!< the till takes IC cards (the shift check says so)
    //! The tenant's member cards are ID cards served by the member centre: no local card lists.
    bool IdCardEnabled = false;
    //! The program's folder: the day's package and the users' pictures go beside the program.
    //! Empty: neither is downloaded.
    std::filesystem::path ProgramDir;
};

//! The till's place among the branch's POS machines, as the restore of the last keys finds
//! and keeps it.
struct TTillMachine
{
    int PosMachineNum = 0;
    int MachineIndex = 0;       //!< the machines with a storehouse counted up to this one
    int PosMachineSequence = 0; //!< 0: not known yet
    int StorehouseNum = 0;      //!< the storehouse the till sells from
};

//! The size of the main window's screen in pixels.
struct TScreenSize
{
    int Width = 1920;
    int Height = 1080;
};

//! The cached answers of the main window a download makes stale, a to i.
enum class TCachedAnswers {
    UpToF, //!< a to f
    UpToH, //!< a to h
    UpToI, //!< a to i
};

class ISyncHost
{
public:
    virtual ~ISyncHost() = default;

    //! A step of the download: the position (0 to 100, or above while the item pages run) and
    //! the text the cashier sees.
    virtual void Progress(int position, const std::string &text) = 0;
    //! Lets the screens breathe: called once after every remote call, also after a failed one.
    virtual void PumpMessages() = 0;
    virtual const core::IClock &Clock() const = 0;
    virtual const TSyncTill &Till() const = 0;
    //! The code of the logged-in user; empty when none is logged in.
    virtual std::string ActiveUserCode() { return {}; }
    //! The tenant lists of the program (TenantLists.ini beside it, else the built-in ones).
    virtual const config::TTenantLists &TenantLists() const = 0;

    //! The branch's card parameter DepositUnSettlementLimit, as the main window caches it.
    virtual double DepositUnSettlementLimit() = 0;

    //! The process-wide negative-stock mode the branch extension sets (1 or 2).
    virtual void SetNegativeStockMode(int mode) = 0;

    //! The cached current branch is read again on next use.
    virtual void DropCurrentBranch() = 0;
    //! The cached branch of the number, or null.
    virtual std::shared_ptr<const model::TBranch> FindCachedBranch(int branchNum) = 0;
    //! The cached answers are read again on next use.
    virtual void MarkCachedAnswersUnread(TCachedAnswers which) = 0;

    //! The till's machine values of the program's settings.
    virtual TTillMachine TillMachine() = 0;
    virtual void SetTillMachine(const TTillMachine &machine) = 0;
    //! IC cards are switched online (the book resource BRANCH_PARAM_ENABLE_ICCARD_ONLINE).
    virtual bool EnableIcOnline() { return false; }
    //! The change wallet is held by the member (card parameter CardChangeMigrateToCustomer): no
    //! change-wallet records go up with a shift.
    virtual bool CardChangeMigrateToCustomer() { return false; }
    //! The payment screen reads its cached payment and card parameters again on next use.
    virtual void DropPaymentParams() {}
    //! The identifiers of this PC (its adapters' addresses, then the machine identifier),
    //! trimmed and in upper case.
    virtual std::vector<std::string> LocalMachineIds() = 0;

    // --- what the picture downloads read of the main window ------------------------------------
    //! The item of that number in the main window's item cache; null when it holds none.
    virtual std::shared_ptr<const model::TPosItem> FindCachedPosItem(int itemNum)
    {
        (void)itemNum;
        return nullptr;
    }
    //! The till's own branch as the main window caches it; null when unknown.
    virtual std::shared_ptr<const model::TBranch> CurrentBranch() { return FindCachedBranch(Till().BranchNum); }
    //! The tenant's branch regions as the main window caches them; null when none.
    virtual std::shared_ptr<const model::TBranchRegionArray> CachedBranchRegions() { return nullptr; }
    //! The main window's screen.
    virtual TScreenSize MainScreenSize() { return {}; }
    //! A new set of second-screen pictures is stored: the customer screen reloads its pictures.
    virtual void ScreenImagesChanged() {}
};

} // namespace synch
