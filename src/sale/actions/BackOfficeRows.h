// The rows the sale screen's back-office actions and its package print call at the business
// server, the retail POS server, the local data and the main window. An empty row is the
// program's own (the servers' clients and the local services of this till); the process-wide
// storehouse has no such default and is skipped while empty.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace model {
class TAppUser;
class TAssembleSplit;
class TElementPriceAdjustment;
class TPackageItem;
class TPosItemArray;
class TPosMachine;
}

namespace sale {

struct TBackOfficeRows
{
    // --- the business server (raise what the server raises) ---------------------------------
    std::function<void(const model::TPosMachine &machine)> UpdatePosMachineRemote;
    std::function<std::unique_ptr<model::TAssembleSplit>(const model::TAssembleSplit &record)> SaveAssembleSplit;
    std::function<std::unique_ptr<model::TAssembleSplit>(const model::TAssembleSplit &record)> AuditAssembleSplit;
    std::function<void(const model::TElementPriceAdjustment &order)> SaveAndAuditPriceAdjustment;
    //! The package saved at the retail POS server; the package as saved (with its barcode).
    std::function<std::unique_ptr<model::TPackageItem>(const model::TPackageItem &package)> SavePackageRemote;

    // --- the local data ----------------------------------------------------------------------
    std::function<void(const model::TPosMachine &machine)> UpdatePosMachineLocal;
    std::function<void(const model::TPackageItem &package)> SavePackageLocal;
    //! The till's own item choice stored (and its cached copy dropped).
    std::function<void(const model::TPosItemArray &items)> SavePosMachineItems;
    //! The user's stored record by number; null when unknown.
    std::function<std::unique_ptr<model::TAppUser>(int appUserNum)> ReadAppUser;

    // --- the user centre ---------------------------------------------------------------------
    //! The user as the user centre has it (code, the password as typed); null when it has none.
    //! The password is used for this call only.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &code, const std::string &password)>
        UserCenterLogin;
    //! Whether that user holds the right; empty: the session's rights of the logged-in user.
    std::function<bool(model::TAppUser &user, const std::string &resource, const std::string &action)>
        AppUserHasPrivilege;

    // --- the main window ---------------------------------------------------------------------
    //! The process-wide storehouse of the till's sales.
    std::function<void(int storehouseNum)> SetTradeStorehouse;
};

//! The rows with every empty one (that has a default) filled with the program's own.
TBackOfficeRows ProgramBackOfficeRows(TBackOfficeRows rows, const std::string &bookCode, int branchNum);

} // namespace sale
