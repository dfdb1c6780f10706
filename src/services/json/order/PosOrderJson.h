// Sale orders: the plain form (the payment screen's recovery snapshot, online
// payments, the upload bundle), the upload form of a settled sale and its
// batch and single requests, the evaluation upload, the pay reminder and the
// member card of an order; and the readers of server replies and of the
// recovery snapshot.
//
// ToJson and ToUploadJson first recompute the order's discount sums and copy
// the order's fields into its lines, so they take the order non-const. A
// caller on a worker thread hands them its own deep copy, never an order the
// user-interface thread still holds.
#pragma once

#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "model/sales.h"
#include "services/json/JsonConverter.h"

#include <memory>
#include <string>
#include <string_view>

namespace services::json {

class TPosOrderJson
    : public TTableJsonConverter<TPosOrderJson, model::TPosOrder, model::TPosOrderArray>
{
public:
    //! The plain writer and the reader.
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &UploadTable();
    //! The reader of server orders ("result" of the order queries).
    static const TJsonConverterDef &ResultTable();
    //! The reader of the recovery snapshot.
    static const TJsonConverterDef &SnapshotTable();

    static TJsonValue ToJson(model::TPosOrder &order, bool withJavaClass);
    static TJsonValue ToJsonList(model::TPosOrderArray &orders, bool withJavaClass);
    static TJsonValue ToUploadJson(model::TPosOrder &order,
                                   std::string_view branchName,
                                   bool withJavaClass,
                                   bool returnOrder,
                                   bool anti,
                                   const core::IClock &clock = WallClock());
    static TJsonValue ToBatchUploadJson(std::string_view systemBookCode,
                                        int branchNum,
                                        std::string_view branchName,
                                        std::string_view shiftTableBizday,
                                        int shiftTableNum,
                                        std::string_view userCode,
                                        std::string_view terminalId,
                                        model::TPosOrderArray &orders,
                                        bool withJavaClass,
                                        const core::IClock &clock = WallClock());
    static TJsonValue ToOrderUploadJson(std::string_view systemBookCode,
                                        int branchNum,
                                        std::string_view shiftTableBizday,
                                        int shiftTableNum,
                                        std::string_view branchName,
                                        model::TPosOrder &order,
                                        bool withJavaClass,
                                        bool returnOrder,
                                        bool anti,
                                        const core::IClock &clock = WallClock());
    static TJsonValue ToEvaluationUploadJson(const model::TPosOrder &order,
                                             const core::IClock &clock = WallClock());
    //! "uploadIWM" is written for the tenants of the configured list.
    static TJsonValue ToPayRemindJson(std::string_view bookName,
                                      std::string_view branchName,
                                      model::TPosOrder &order,
                                      bool remind,
                                      bool anti,
                                      bool returnOrder,
                                      bool withJavaClass,
                                      const config::TTenantLists &tenantLists);
    static TJsonValue ToCardUserJson(const model::TPosOrder &order, bool withJavaClass);

    //! A server order: also the state, sale type, transaction type and channel from their
    //! texts, and the coupon lines appended after the lines, numbered on from them.
    static std::unique_ptr<model::TPosOrder> FromResult(const TJsonValue *reply);
    static std::unique_ptr<model::TPosOrder> FromJsonResult(const TJsonValue *reply)
    {
        return FromResult(reply);
    }
    //! The payment screen's recovery snapshot (a ToJson text): the keys FromJson reads and
    //! also the channel, transaction type and step, the share flags and sums, the resend
    //! number, and the payments' online undiscounted money under the writer's spelling.
    //! Null when the text is not JSON.
    static std::unique_ptr<model::TPosOrder> FromSnapshotText(std::string_view text);

    //! The first two steps of ToJson, on their own (for the tests and the sale screens).
    static void RecalculateOrderSums(model::TPosOrder &order);
    //! The sums of the upload form: those of RecalculateOrderSums without the coupon lines,
    //! the coupon flag 0 (none), 1 (own), 2 (platform) or 3 (both) with the last platform's
    //! coupon text, and the exchange-card share negated for order returns.
    struct TCouponFlags
    {
        int Internal = 0;
        std::string External = "未用券";
    };
    static TCouponFlags RecalculateUploadSums(model::TPosOrder &order);
    //! Logs an INFO line for each payment of another business day than the order's.
    static void CheckPaymentBizdays(const model::TPosOrder &order);
};

} // namespace services::json
