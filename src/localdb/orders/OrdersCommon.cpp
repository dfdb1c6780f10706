#include "localdb/orders/OrdersCommon.h"

#include "localdb/PKFBGenerator.h"

namespace localdb::orders {

bool IsKeyClash(const std::exception &error, std::string_view primaryKey)
{
    const std::string quoted = "\"" + std::string(primaryKey) + "\"";
    return std::string_view(error.what()).find(quoted) != std::string_view::npos;
}

void InsertNumbered(soci::session &session,
                    std::string &number,
                    const TDocumentNumbering &numbering,
                    const std::function<void()> &insert)
{
    auto draw = [&] {
        number = TPKFBGenerator::NextBizdayNo(
            session, numbering.KeyItem, numbering.TenantCode, numbering.BranchNum, numbering.Bizday);
    };
    if (number.empty())
        draw();
    for (int renumbered = 0;; ++renumbered) {
        try {
            insert();
            return;
        } catch (const std::exception &error) {
            // A failed statement is undone on its own; the transaction goes on.
            if (renumbered >= kMaxRenumberings || !IsKeyClash(error, numbering.PrimaryKey))
                throw;
        }
        draw();
    }
}

core::TDateTime OrdersNow(const std::shared_ptr<const core::IClock> &clock)
{
    if (clock)
        return clock->Now();
    return TPKFBGenerator::Settings().Clock->Now();
}

} // namespace localdb::orders
