// "申请盘点单": a new whole-store or category check order of the till's storehouse, its lines
// built by the scope rules, checked, and saved once on the business server.
#pragma once

#include "sale/stockcheck/CheckOrderEnv.h"

#include <memory>
#include <optional>
#include <string>

namespace sale {

class TCheckOrderApplyModel
{
public:
    static constexpr const char *kCaption = "申请盘点单";

    explicit TCheckOrderApplyModel(TCheckOrderEnv env);

    //! 盘点仓库: the till's storehouse name (empty when not known).
    std::string StorehouseText() const;
    std::string UnitText() const { return kCheckUnitBase; }

    //! "全场盘点" or "类别盘点"; the category box is emptied when the whole store is chosen.
    void ChooseScope(const std::string &scope);
    const std::string &Scope() const { return m_scope; }
    bool CategoryEnabled() const { return m_scope == kScopeCategory; }
    //! The chosen categories as "code|name" joined by ",".
    std::string CategoryText() const;
    //! The category button: the top-level chooser with the current choice, no limit.
    void ChooseCategories();
    const model::TPosItemCategoryArray &Categories() const { return *m_categories; }

    //! "启用库存快照", ticked when the dialog opens.
    bool Snapshot = true;
    //! Whether 确定 is at work (its button disabled).
    bool Busy() const { return m_busy; }

    //! 确定 (F2): true when the order was saved and the dialog closes.
    bool Ok();
    //! The saved order (the caller owns it); null before Ok succeeded.
    std::unique_ptr<model::TCheckOrder> TakeResult() { return std::move(m_result); }

private:
    bool Save();

    TCheckOrderEnv m_env;
    std::string m_scope = kScopeWhole;
    std::unique_ptr<model::TPosItemCategoryArray> m_categories;
    std::unique_ptr<model::TCheckOrder> m_result;
    std::optional<core::TDateTime> m_stamp;
    bool m_busy = false;
};

//! The dialog as the order list opens it: true with the saved order in `order`.
using TCheckOrderApplyView = std::function<bool(TCheckOrderApplyModel &)>;

} // namespace sale
