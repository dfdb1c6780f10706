// The local second-screen picture service: the synchronisation reads the tenant's pictures and
// stores a new picture set in one step; the customer screen reads the pictures that have
// started by today.
#pragma once

#include "model/organisation.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalSystemImageService final
{
public:
    //! Works with the given pool, or the process-wide one when null.
    explicit TLocalSystemImageService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalSystemImageService"; }

    std::unique_ptr<model::TSystemImageArray> FindByBook(const std::string &bookCode);
    //! The tenant's pictures started by the end of today, newest first, at most `rows` when
    //! positive.
    std::unique_ptr<model::TSystemImageArray> FindRecent(const std::string &bookCode, int rows);
    //! Replaces every row of the table (every tenant's) by the images, in their order, in one
    //! transaction: on any error nothing has changed and the error goes on.
    void ReplaceAll(const model::TSystemImageArray &images);

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
