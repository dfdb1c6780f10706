// The till's client of the retail POS server for what a shift produces: POS logs, shift
// payments and summaries, orders, invoice changes, the shift record and the evaluation of an
// order, the shift's completeness check, and single orders read back; the message board's
// operations are declared here too. Every request carries one object; after every call the
// retail caller's time-out is 10 s again, and each call runs on its own settings snapshot.
//
// An upload counts as taken only for a 2xx reply that is a JSON-RPC envelope without an error
// object (an error object without a code or with code 0 is a refusal as well), so a page that
// is not JSON, an empty or cut body, a dropped connection or an HTTP error all raise and the
// data stays unsent.
#pragma once

#include "core/TDateTime.h"
#include "model/items.h"
#include "model/sales.h"
#include "model/settings.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::rpc {

class IKivRetailRpcService
{
public:
    virtual ~IKivRetailRpcService() = default;

    //! Null without a result.
    virtual std::unique_ptr<model::TPosOrder> ReadPosOrder(const std::string &bookCode,
                                                           const std::string &orderNo) = 0;
    virtual std::unique_ptr<model::TPosOrderArray>
    FindPosOrders(const std::string &bookCode, int branchNum, const std::string &orderNo,
                  core::TDateTime from, core::TDateTime to, const std::string &phone,
                  const std::string &externalNo) = 0;
    virtual bool CheckShiftTableData(const std::string &machineId,
                                     const model::TShiftTableSummary &totals) = 0;
    virtual bool CheckPosOrderByRefBillNo(const std::string &bookCode,
                                          const std::string &refBillNo) = 0;
    virtual void BatchUploadRetailPosLog(const std::string &bookCode, int branchNum,
                                         const std::string &bizday, int shiftNum,
                                         const std::string &userCode,
                                         const std::string &machineId,
                                         const std::string &machineName,
                                         const model::TRetailPosLogArray &logs) = 0;
    virtual void UploadShiftTable(const model::TShiftTable &shift) = 0;
    virtual void BatchUploadShiftTablePayment(const std::string &bookCode, int branchNum,
                                              const std::string &bizday, int shiftNum,
                                              const std::string &userCode,
                                              const std::string &machineId,
                                              const model::TShiftTablePaymentArray &payments) = 0;
    virtual void BatchUploadShiftTableSummary(const std::string &bookCode, int branchNum,
                                              const std::string &bizday, int shiftNum,
                                              const std::string &userCode,
                                              const std::string &machineId,
                                              const model::TShiftTableSummaryArray &summaries) = 0;
    virtual void BatchUploadPosOrder(const std::string &bookCode, int branchNum,
                                     const std::string &branchName, const std::string &bizday,
                                     int shiftNum, const std::string &userCode,
                                     const std::string &machineId,
                                     model::TPosOrderArray &orders) = 0;
    virtual void UploadPosOrder(const std::string &bookCode, int branchNum,
                                const std::string &branchName, const std::string &bizday,
                                int shiftNum, bool anti, bool returnOrder,
                                model::TPosOrder &order) = 0;
    virtual void BatchUploadInvoiceChanges(const std::string &bookCode, int branchNum,
                                           const std::string &bizday, int shiftNum,
                                           const std::string &userCode,
                                           const std::string &machineId,
                                           const model::TInvoiceChangeArray &changes) = 0;
    virtual std::unique_ptr<model::TReceiveMessageBoardArray>
    FindMessageBoardDetails(int userNum, const std::string &query, const std::string &categories,
                            core::TDateTime from, core::TDateTime to, int senderNum) = 0;
    virtual std::unique_ptr<model::TMessageBoard> ReadMessageBoard(const std::string &id) = 0;
    virtual void UpdateMessageDetailsCategory(const model::TMessageBoardDetailArray &details,
                                              const std::string &category) = 0;
    virtual void UpdateMessageDetailReadTime(const model::TMessageBoardDetail &detail) = 0;
    virtual int CountUserUnReadMessages(int userNum) = 0;
    virtual std::unique_ptr<model::TReceiveMessageBoardArray> FindUserUnReadMessages(int userNum) = 0;
    virtual void SaveAndEffectivePriceAdjustment(const model::TPriceAdjustment &adjustment,
                                                 std::string &result) = 0;
    virtual void BatchUploadPosOrderEvaluation(const model::TPosOrder &order) = 0;
};

namespace CoKivRetailRpcService {
//! A new client over the host's callers.
std::unique_ptr<IKivRetailRpcService> Create();
//! A new client over the given callers.
std::unique_ptr<IKivRetailRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoKivRetailRpcService

} // namespace services::rpc
