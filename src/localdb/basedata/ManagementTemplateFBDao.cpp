/*
 * Maps the business-scope templates and their item rows to two tables and adds the queries the
 * generic table object lacks. The column lists in the Table functions drive reading and writing.
 * Reading a template passes through Complete, which fetches its details on the same connection,
 * while deleting a book's templates touches the template table alone.
 */
#include "localdb/basedata/ManagementTemplateFBDao.h"

#include "localdb/retail/RetailCommon.h"

namespace localdb {

namespace {

using K = TParamKind;

} // namespace

const TDaoTable &TManagementTemplateDetailFBDao::Table()
{
    static const TDaoTable table("management_template_detail",
                                 model::TManagementTemplateDetail::kClassInfo,
                                 {
                                     {"item_num", "ItemNum", K::Integer, col::Key},
                                     {"management_template_num", "ManagementTemplateNum", K::Int64, col::Key},
                                 });
    return table;
}

std::int64_t TManagementTemplateDetailFBDao::Update(model::TManagementTemplateDetail &)
{
    return 0;
}

void TManagementTemplateDetailFBDao::SaveOrUpdate(model::TManagementTemplateDetail &detail)
{
    // A row that exists already equals the detail in both columns, so there is nothing to update
    // and a repeated detail does no harm.
    if (!Exists(detail.ItemNum, detail.ManagementTemplateNum))
        Insert(detail);
}

void TManagementTemplateDetailFBDao::DeleteAll()
{
    retail::ExecuteSql(Connection(), "DELETE FROM management_template_detail", {});
}

std::unique_ptr<model::TManagementTemplateDetailArray>
TManagementTemplateDetailFBDao::FindByTemplate(const model::TManagementTemplate &templ)
{
    // The number is bound as 64-bit, matching the column, so large template numbers are not cut.
    return Rows(Table().FindWhere(
        Connection(),
        "management_template_num = :management_template_num",
        {TSqlParam{"management_template_num", templ.ManagementTemplateNum, K::Int64}}));
}

const TDaoTable &TManagementTemplateFBDao::Table()
{
    // The edit time is left out of reads, so a template that was read does not carry the stored
    // time; GetLastEditTime queries the column itself.
    static const TDaoTable table(
        "management_template",
        model::TManagementTemplate::kClassInfo,
        {
            {"management_template_num", "ManagementTemplateNum", K::Int64, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"management_template_name", "ManagementTemplateName", K::String},
            {"management_template_edit_time", "ManagementTemplateLastEditTime", K::DateTime, col::NotRead},
        });
    return table;
}

void TManagementTemplateFBDao::Complete(model::TManagementTemplate &templ)
{
    // This costs one more query for each template completed. The array handed over belongs to the
    // template from then on.
    auto details = CoManagementTemplateDetailDao::Create(Connection(), DBType());
    templ.SetManagementTemplateDetailArray(details->FindByTemplate(templ));
}

void TManagementTemplateFBDao::DeleteBySystemBook(const std::string &book)
{
    // The detail rows of these templates remain, so a caller that replaces a book's templates has
    // to clear the details separately.
    Table().DeleteWhere(Connection(),
                        "system_book_code = :system_book_code",
                        {TextParam("system_book_code", book, false)});
}

core::TDateTime TManagementTemplateFBDao::GetLastEditTime(const std::string &book)
{
    return retail::QueryTime(Connection(),
                             "SELECT MAX(MANAGEMENT_TEMPLATE_EDIT_TIME) AS ITEM_LAST_EDIT_TIME FROM "
                             "management_template WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
                             {TextParam("SYSTEM_BOOK_CODE", book, false)});
}

} // namespace localdb
