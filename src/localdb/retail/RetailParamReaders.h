// The parameter documents the local retail parameter service reads and writes, through the
// document classes, and the JSON definitions of stored coupon and payment types and of the
// point exchanges. A document whose reader this till does not have yet is refused with an
// error naming it, never answered empty.
#pragma once

#include "config/TenantLists.h"
#include "localdb/retail/LocalReportService.h"
#include "localdb/retail/LocalRetailParamService.h"

#include <memory>
#include <string>

namespace localdb {

class TRetailParamReaders final : public IRetailParamReaders
{
public:
    //! lists: the tenant lists that choose the sale-parameter defaults.
    explicit TRetailParamReaders(config::TTenantLists lists = {});

    std::unique_ptr<model::TROComplexType>
    ReadDocument(TParamDocument document, const std::string &bookCode, const std::string &text) override;
    std::string WriteDocument(TParamDocument document,
                              const std::string &bookCode,
                              const model::TROComplexType &record) override;
    std::unique_ptr<model::TTicketParam> TicketParamFromJson(const std::string &json) override;
    std::unique_ptr<model::TPosPaymentTypeParam>
    PaymentTypeParamFromJson(const std::string &json) override;
    void ReplacePointExchanges(soci::session &session,
                               const model::TPosPointExchangeArray &exchanges) override;

private:
    config::TTenantLists m_lists;
};

//! The report-set document of the local report service: report format lists.
std::shared_ptr<IReportSetDocument> NewReportListDocument();

//! Registers the local retail parameter service, and the report format lists as the
//! process-wide report-set document; the service works for the tenant and branch of the
//! process-wide database pool, with the tenant lists of TenantLists.ini in the pool's program
//! folder (the built-in lists when there is none).
void RegisterLocalRetailParamService();
//! The same with fixed readers (tests).
void RegisterLocalRetailParamService(std::shared_ptr<IRetailParamReaders> readers);

} // namespace localdb
