// The local client-account service: the clients the till holds (the one the cashier chose on
// the server, and the client download), found by code, name, pinyin or phone. The operations
// without local meaning keep the refusal of the generated base.
#pragma once

#include "services/clients.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalPOSClientService final : public services::TLocalPOSClientServiceBase
{
public:
    //! A download commits after the rows with these indexes (0, 500, 1000, ...).
    static constexpr int kCommitEvery = 500;

    //! The pool given, else the process-wide one.
    explicit TLocalPOSClientService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalPOSClientService"; }

    std::unique_ptr<model::TPosClient> Read(const std::string &AClientFid) override;
    //! Inserts or updates the client by its fid in one transaction; a copy of it.
    std::unique_ptr<model::TPosClient> Save(const model::TPosClient *APosClient,
                                            const model::TPosClientRegister *ARegister) override;
    //! Every client of the book, deleted ones included.
    std::unique_ptr<model::TPosClientArray> FindBySystemBook(const std::string &ASystemBookCode) override;
    //! When the digest is new: each client inserted or updated by its fid, committed after the
    //! rows 0, 500, 1000, ... and at the end with the digest. A failure keeps the rows already
    //! committed (each a whole client) and the old digest, so the next download writes them
    //! again.
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;
    std::unique_ptr<model::TPosClientArray> FindClientByCode(const std::string &ASystemBookCode,
                                                             const std::string &ACode) override;
    std::unique_ptr<model::TPosClientArray>
    FindClientByName(const std::string &ASystemBookCode, const std::string &AName, bool AExact) override;
    std::unique_ptr<model::TPosClientArray> FindClientByPhone(const std::string &ASystemBookCode,
                                                              const std::string &APhone) override;
    std::unique_ptr<model::TPosClientArray>
    FindClientByPinYin(const std::string &ASystemBookCode, const std::string &APinyin, bool AExact) override;
    //! Accepted; the till keeps no client grades.
    void UpdateClientGrade(const std::string &ASystemBookCode, std::int32_t AClientGradeNum, std::int32_t AValue) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
