// What the local order service takes from the running till beside the retail state (practice
// mode, practice tenant, clock): its tenant lists and how long a settlement waits for a row an
// upload thread holds; and the writer of whole orders into its failure log.
#pragma once

#include "config/TenantLists.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb::orders {

struct TPosOrderServiceSettings
{
    //! ShiftOrderLimitExemptTenants, SingleChangeWalletTenants and CardUserNotStoredTenants.
    config::TTenantLists TenantLists;
    //! Seconds a settlement waits for an order or payment row another connection holds.
    int LockWaitSeconds = 5;
};

//! The shell sets them at start-up; tests set their own.
void ConfigurePosOrderService(TPosOrderServiceSettings settings);
//! A copy of the current settings.
TPosOrderServiceSettings PosOrderServiceSettings();

//! Writes a whole order as text (the order JSON of the upload layer, registered at start-up).
class IOrderTextWriter
{
public:
    virtual ~IOrderTextWriter() = default;
    virtual std::string OrderText(model::TPosOrder &order) = 0;
};

//! Installs the writer (null: the record's text dump is used).
void SetOrderTextWriter(std::shared_ptr<IOrderTextWriter> writer);

//! The order as the failure log shows it, through the registered writer or else the text dump;
//! written from a copy whose card and account numbers, payment codes, payment references and
//! card printed numbers keep only their last four characters (and whose secret fields the dump
//! stars), never the caller's order.
std::string OrderLogText(const model::TPosOrder &order);
//! The record runtime's text dump of such a copy.
std::string OrderDumpText(const model::TPosOrder &order);

} // namespace localdb::orders
