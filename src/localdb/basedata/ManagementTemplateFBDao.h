// The data-access objects of the business-scope templates: management_template (a named list
// of the items a branch may sell) and management_template_detail (one row per item of a
// template). Template numbers are 64-bit throughout, as the columns are.
#pragma once

#include "localdb/TableObject.h"
#include "model/organisation.h"

#include <cstdint>
#include <memory>
#include <string>

namespace localdb {

class IManagementTemplateDetailDao
    : public ITableObject<model::TManagementTemplateDetail,
                          model::TManagementTemplateDetailArray,
                          TKey<int /*ItemNum*/, std::int64_t /*ManagementTemplateNum*/>>
{
public:
    //! Empties the detail table of every book.
    virtual void DeleteAll() = 0;
    virtual std::unique_ptr<model::TManagementTemplateDetailArray>
    FindByTemplate(const model::TManagementTemplate &templ) = 0;
};

//! Both columns are the key: Update has nothing to change and runs no statement; SaveOrUpdate
//! inserts a detail that is not there yet and leaves one that is.
class TManagementTemplateDetailFBDao final
    : public TTableObjectOf<IManagementTemplateDetailDao, TManagementTemplateDetailFBDao>
{
public:
    using Base = TTableObjectOf<IManagementTemplateDetailDao, TManagementTemplateDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::int64_t Update(model::TManagementTemplateDetail &detail) override;
    void SaveOrUpdate(model::TManagementTemplateDetail &detail) override;
    void DeleteAll() override;
    std::unique_ptr<model::TManagementTemplateDetailArray>
    FindByTemplate(const model::TManagementTemplate &templ) override;
};

using CoManagementTemplateDetailDao =
    TDaoFactory<IManagementTemplateDetailDao, TManagementTemplateDetailFBDao>;

//! FindAll hands back a plain list of templates owned by the caller.
class IManagementTemplateDao
    : public ITableObject<model::TManagementTemplate,
                          model::TManagementTemplateArray,
                          TKey<std::int64_t /*ManagementTemplateNum*/>,
                          TRecordVector<model::TManagementTemplate>>
{
public:
    //! The book's templates (book bound as given); their details stay.
    virtual void DeleteBySystemBook(const std::string &book) = 0;
    //! The latest edit time of the book's templates (book as given); zero when it has none.
    virtual core::TDateTime GetLastEditTime(const std::string &book) = 0;
};

//! A template read carries its details (read on the same connection); its edit time is not
//! read. The edit time is always written, a zero one as the zero day.
class TManagementTemplateFBDao final
    : public TTableObjectOf<IManagementTemplateDao, TManagementTemplateFBDao>
{
public:
    using Base = TTableObjectOf<IManagementTemplateDao, TManagementTemplateFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void DeleteBySystemBook(const std::string &book) override;
    core::TDateTime GetLastEditTime(const std::string &book) override;

protected:
    void Complete(model::TManagementTemplate &templ) override;
};

using CoManagementTemplateDao = TDaoFactory<IManagementTemplateDao, TManagementTemplateFBDao>;

} // namespace localdb
