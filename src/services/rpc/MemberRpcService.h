// The till's client of the member centre (the CRM caller). It holds the methods the master-data
// download and the restore of the last keys call; the member look-ups join it as rows.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::rpc {

//! The member centre's scalar answers: the member "result" of the reply's "result" object.
class TMemerJsonResponse
{
public:
    //! Empty when either member is absent.
    static std::string ReadResultText(const TJsonValue *reply);
};

//! The coupon types changed since a date: {"javaClass":..,"updateAtFrom":date} (no date for 0).
class TCouponDateJson
{
public:
    static TJsonValue ToJson(core::TDateTime updatedFrom);
};

class IMemberRpcService
{
public:
    virtual ~IMemberRpcService() = default;

    //! Never raises: a failure is logged and gives empty text.
    virtual std::string GetPosPersistenceParam(const std::string &bookCode) = 0;
    //! The terminal's last documents held by the member centre; null without a result.
    virtual std::unique_ptr<model::TLocalMaxData> GetMaxData(const std::string &bookCode,
                                                             int branchNum,
                                                             const std::string &bizday,
                                                             const std::string &terminalId) = 0;
    //! Never raises: a failure is logged and gives an empty array.
    virtual std::unique_ptr<model::TCouponTypeTicketArray>
    DownloadCouponTypes(const std::string &bookCode, core::TDateTime updatedFrom) = 0;
    virtual std::unique_ptr<model::TVipLevelOfflineArray>
    FindVipLevelOfflines(const std::string &bookCode) = 0;
};

namespace CoMemberRpcService {
//! A new client over the host's callers.
std::unique_ptr<IMemberRpcService> Create();
//! A new client over the given callers.
std::unique_ptr<IMemberRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoMemberRpcService

} // namespace services::rpc
