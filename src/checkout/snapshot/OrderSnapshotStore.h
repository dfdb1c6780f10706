// The order snapshot files in "PosOrders" of the program folder: one file per order whose
// online payment was sent, named by the order number without its suffix letter and without an
// extension, holding the order's JSON as it was sent to payment (with the type hints, indented,
// every non-ASCII character escaped, CR LF line ends). A snapshot may be the only local record
// of money the customer paid at the server, so it is written atomically, readable by the till
// user only, and never deleted by age unless the local database holds its order completed.
// The one owner of the folder: the online settlement, the recovery, the sale screen and the
// shift close all go through it. The numbers each payment went out under are entries of the
// money journal (OnlinePayJournal) that point to the snapshot by the order's number.
#pragma once

#include "checkout/snapshot/OnlinePayJournal.h"
#include "core/TDateTime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model {
class TPosOrder;
}

namespace checkout {

class OrderSnapshotStore
{
public:
    static constexpr const char *kFolder = "PosOrders";
    static constexpr const char *kArchiveFolder = "PosOrdersArchive";
    //! A snapshot this many days old or older is cleaned at the start.
    static constexpr double kPurgeDays = 15;

    explicit OrderSnapshotStore(const std::filesystem::path &programDir);

    const std::filesystem::path &Folder() const noexcept { return m_dir; }
    std::filesystem::path ArchiveFolder() const;

    //! The folder, created when missing; false when it cannot be made.
    bool EnsureFolder() const;

    //! The file of the number; empty when the number is not a plain key (letters, digits,
    //! "-", "_"), so no number can name a path outside the folder.
    std::filesystem::path FileOf(const std::string &orderNo) const;

    //! The snapshot's text of the order: its JSON form with the type hints, indented, ASCII
    //! only with \u escapes, CR LF. Takes the order non-const as the converter does.
    static std::string SnapshotText(model::TPosOrder &order);

    //! Writes the snapshot of the order under the number. False with the reason in `error`
    //! when it could not be written (the old file is then untouched): the online settlement
    //! must not pay without its recovery record.
    bool Write(const std::string &orderNo, model::TPosOrder &order, std::string &error) const;

    //! The file's text; empty when there is none.
    std::string ReadText(const std::string &orderNo) const;
    //! The order of the snapshot; null when there is none or its text is not an order.
    std::unique_ptr<model::TPosOrder> Read(const std::string &orderNo) const;
    bool Exists(const std::string &orderNo) const;
    //! Removes the snapshot and its pay numbers (nothing when there is none).
    void Delete(const std::string &orderNo) const;

    //! Records a number the order's payment is sent under, before it is sent: an entry of the
    //! money journal at stage InFlight (OnlinePayJournal), with the payment's amount when given.
    //! A number recorded before is not added again. False with the reason in `error` when it
    //! could not be written.
    bool AddPayNo(const std::string &orderNo, const std::string &payNo, std::string &error) const;
    //! `payMode`: the online-pay kind the payment is made in, kept in its entry (nothing: none).
    bool AddPayNo(const std::string &orderNo, const std::string &payNo, double amount, std::string &error,
                  const std::optional<std::string> &payMode = std::nullopt) const;
    //! The numbers recorded for the order, in the order they were sent.
    std::vector<std::string> PayNos(const std::string &orderNo) const;
    //! The online money of the order's snapshot; none when there is no readable snapshot.
    std::optional<double> OnlineMoney(const std::string &orderNo) const;
    //! Takes in, once, the pay-number files and the appeal list an older till kept in the
    //! folder (OnlinePayJournal::AdoptOlderFiles).
    void AdoptOlderFiles() const;
    //! The numbers that have a snapshot, sorted.
    std::vector<std::string> List() const;

    //! Answers whether the local database holds the order completed.
    using CompletedCheck = std::function<bool(const std::string &orderNo)>;
    struct PurgeCounts
    {
        int Deleted = 0;
        int Archived = 0;
    };
    //! The start-up clean-up: a snapshot `kPurgeDays` old or older is deleted when its order is
    //! stored completed, else moved to "PosOrdersArchive" beside the folder and kept (its pay
    //! numbers go with it, as "<name>.paynos" there, one a line). A snapshot `open` names (an
    //! online payment still waiting for its read-back) stays where it is, whatever its age: it
    //! is that payment's only copy of the order.
    PurgeCounts PurgeOld(core::TDateTime now, const CompletedCheck &completed,
                         const std::function<bool(const std::string &orderNo)> &open = {}) const;

    //! The online payments' entries in the money journal of the same program folder.
    const OnlinePayJournal &Payments() const noexcept { return m_payments; }

private:
    std::filesystem::path m_dir;
    OnlinePayJournal m_payments;
};

//! The last-write time of a file as a TDateTime of the local clock (0 when unknown).
core::TDateTime FileWriteTime(const std::filesystem::path &file);

} // namespace checkout
