// The local item-category service: the tenant's categories (the tiles of the touch screen and
// the category filters) read from the tenant document "商品类别". It stores nothing.
#pragma once

#include "services/itemcatalog.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalPOSItemCategoryService final : public services::TLocalPOSItemCategoryServiceBase
{
public:
    //! The tenant document holding the category list.
    static constexpr const char *kDocumentName = "商品类别";

    //! The pool given, else the process-wide one.
    explicit TLocalPOSItemCategoryService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalPOSItemCategoryService"; }

    //! The categories of the tenant's document in document order; a new empty array when the
    //! tenant has no such document. A document that is not XML raises the reader's error.
    std::unique_ptr<model::TPosItemCategoryArray> Load(const std::string &ABookCode) override;

private:
    TShopDBPool *m_pool;
};

//! Registers the local item-category service with the factories (and withdraws it).
void RegisterLocalPOSItemCategoryService();
void UnregisterLocalPOSItemCategoryService();

} // namespace localdb
