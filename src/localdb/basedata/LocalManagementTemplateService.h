// The local business-scope template service: a template with its details and every detail
// row, read by the shell to decide which items the till offers, and the template download.
// The operations without local meaning keep the refusal of the generated base.
#pragma once

#include "services/messageboard.h"

#include <cstddef>
#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalManagementTemplateService final : public services::TLocalManagementTemplateServiceBase
{
public:
    //! Details are written in batches of at most this many rows, each logged.
    static constexpr std::size_t kDetailBatch = 10001;

    //! The pool given, else the process-wide one.
    explicit TLocalManagementTemplateService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalManagementTemplateService"; }

    std::unique_ptr<model::TManagementTemplate> Read(std::int32_t AManagementTemplateNum) override;
    //! When the digest is new, in one transaction: the book's templates replaced by the
    //! download's, the whole detail table emptied and refilled from the download's templates,
    //! and the digest stored. A failure leaves templates, details and digest as they were: the
    //! till never sells under a half-written scope.
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;
    //! Every detail row, whatever the arguments.
    std::unique_ptr<model::TManagementTemplateDetailArray>
    ReadDetails(const std::string &ASystemBookCode, const std::string &AManagementTemplateNums) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
