// The local serial-number service: an item's serials at a branch, read by the serial choice of
// the sale screen, and the serial download. The operations without local meaning keep the
// refusal of the generated base.
#pragma once

#include "services/messageboard.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalStoreItemSerialService final : public services::TLocalStoreItemSerialServiceBase
{
public:
    //! The pool given, else the process-wide one.
    explicit TLocalStoreItemSerialService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalStoreItemSerialService"; }

    //! The item's serials at the book and branch in table order; empty, never null.
    std::unique_ptr<model::TStoreItemSerialArray>
    FindByBranchAndItem(const std::string &ASystemBookCode, std::int32_t ABranchNum, std::int32_t AItemNum) override;
    //! When the digest is new: every downloaded serial inserted or updated by its item, serial
    //! and storehouse number, and the digest stored, in one transaction. Serials the download
    //! no longer carries stay.
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
