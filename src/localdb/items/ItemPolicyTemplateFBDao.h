// The data-access objects of the item policy templates: item_policy_template (a tenant's named
// item list that promotions refer to by number) and item_policy_template_detail (its items,
// numbered within the template). A template is always read with its details.
#pragma once

#include "localdb/TableDao.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IItemPolicyTemplateDetailDao
    : public IDaoCore<model::TItemPolicyTemplateDetail,
                      model::TItemPolicyTemplateDetailArray,
                      TKey<std::string /*TemplateNo*/, int /*TemplateDetailNum*/>>
{
public:
    //! The template's details (its number alone is used), in no defined order.
    virtual std::unique_ptr<model::TItemPolicyTemplateDetailArray>
    FindByTemplate(const model::TItemPolicyTemplate &tpl) = 0;
};

class TItemPolicyTemplateDetailFBDao final
    : public TDaoOf<IItemPolicyTemplateDetailDao, TItemPolicyTemplateDetailFBDao>
{
public:
    using Base = TDaoOf<IItemPolicyTemplateDetailDao, TItemPolicyTemplateDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TItemPolicyTemplateDetailArray>
    FindByTemplate(const model::TItemPolicyTemplate &tpl) override;
};

using CoItemPolicyTemplateDetailFBDao =
    TDaoFactory<IItemPolicyTemplateDetailDao, TItemPolicyTemplateDetailFBDao>;

//! The reads of the templates: each template comes with its details (one statement for the
//! templates, one per template for its details).
class IItemPolicyTemplateDao
{
public:
    virtual ~IItemPolicyTemplateDao() = default;
    //! The template of the number (trimmed), or null.
    virtual std::unique_ptr<model::TItemPolicyTemplate> Read(const std::string &templateNo) = 0;
    //! The tenant's templates (the book bound as given), in no defined order; never null.
    virtual std::unique_ptr<model::TItemPolicyTemplateArray>
    FindBySystemBook(const std::string &book) = 0;
    //! INSERT of the template, then of each detail given the template's number.
    virtual void Save(model::TItemPolicyTemplate &tpl) = 0;
    //! The template's row updated and its details replaced by the record's.
    virtual void Update(model::TItemPolicyTemplate &tpl) = 0;
    virtual void SaveOrUpdate(model::TItemPolicyTemplate &tpl) = 0;
    //! Every detail, then every template.
    virtual void DeleteAll() = 0;
};

class TItemPolicyTemplateFBDao final : public IItemPolicyTemplateDao
{
public:
    TItemPolicyTemplateFBDao(soci::session &connection, std::string dbType);

    static const TDaoTable &Table();

    std::unique_ptr<model::TItemPolicyTemplate> Read(const std::string &templateNo) override;
    std::unique_ptr<model::TItemPolicyTemplateArray>
    FindBySystemBook(const std::string &book) override;
    void Save(model::TItemPolicyTemplate &tpl) override;
    void Update(model::TItemPolicyTemplate &tpl) override;
    void SaveOrUpdate(model::TItemPolicyTemplate &tpl) override;
    void DeleteAll() override;

private:
    void FillDetails(model::TItemPolicyTemplate &tpl);
    void SaveDetails(model::TItemPolicyTemplate &tpl);

    soci::session &m_connection;
    std::shared_ptr<IItemPolicyTemplateDetailDao> m_details;
};

using CoItemPolicyTemplateDao = TDaoFactory<IItemPolicyTemplateDao, TItemPolicyTemplateFBDao>;

} // namespace localdb
