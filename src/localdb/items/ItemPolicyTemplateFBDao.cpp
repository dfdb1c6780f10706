/*
 * Stores and reads templates together with their detail rows, which live in a table of their own.
 * Reads load the template first and then look up its details by number; writes put the template
 * row in place and then insert the details one by one. The template class delegates detail reads
 * and inserts to a detail object on the same session, so both tables are worked on over one
 * connection.
 */
#include "localdb/items/ItemPolicyTemplateFBDao.h"

namespace localdb {

const TDaoTable &TItemPolicyTemplateDetailFBDao::Table()
{
    // The detail number is part of the key and the item number is not, so the key lets one item
    // appear in a template more than once.
    static const TDaoTable table(
        "item_policy_template_detail",
        model::TItemPolicyTemplateDetail::kClassInfo,
        {
            {"template_no", "TemplateNo", TParamKind::String, col::Key},
            {"template_detail_num", "TemplateDetailNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"item_num", "ItemNum", TParamKind::Integer},
            {"item_grade_num", "ItemGradeNum", TParamKind::Integer},
        });
    return table;
}

std::unique_ptr<model::TItemPolicyTemplateDetailArray>
TItemPolicyTemplateDetailFBDao::FindByTemplate(const model::TItemPolicyTemplate &tpl)
{
    return Rows(Table().FindWhere(Connection(),
                                  "template_no = :template_no",
                                  {TextParam("template_no", tpl.TemplateNo, false)}));
}

// The session is kept by reference and must outlive this object.
TItemPolicyTemplateFBDao::TItemPolicyTemplateFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_details(CoItemPolicyTemplateDetailFBDao::Create(connection, dbType))
{}

const TDaoTable &TItemPolicyTemplateFBDao::Table()
{
    // The columns marked NoTrimWrite are stored with their blanks as given; the tenant code lacks
    // the mark.
    static const TDaoTable table(
        "item_policy_template",
        model::TItemPolicyTemplate::kClassInfo,
        {
            {"template_no", "TemplateNo", TParamKind::String, col::Key | col::NoTrimWrite},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"template_type", "TemplateType", TParamKind::String, col::NoTrimWrite},
            {"template_name", "TemplateName", TParamKind::String, col::NoTrimWrite},
            {"template_remark", "TemplateRemark", TParamKind::String, col::NoTrimWrite},
            {"template_creator", "TemplateCreator", TParamKind::String, col::NoTrimWrite},
            {"template_updater", "TemplateUpdater", TParamKind::String, col::NoTrimWrite},
            {"template_create_time", "TemplateCreateTime", TParamKind::DateTime},
            {"template_update_time", "TemplateUpdateTime", TParamKind::DateTime},
        });
    return table;
}

void TItemPolicyTemplateFBDao::FillDetails(model::TItemPolicyTemplate &tpl)
{
    tpl.SetDetails(m_details->FindByTemplate(tpl));
}

std::unique_ptr<model::TItemPolicyTemplate>
TItemPolicyTemplateFBDao::Read(const std::string &templateNo)
{
    // The table read yields a general record pointer; release() and the cast move its ownership to
    // the typed one. The cast holds because the map was built with this record class. A missing
    // row stays null through it, hence the test before the details are filled.
    std::unique_ptr<model::TItemPolicyTemplate> tpl(static_cast<model::TItemPolicyTemplate *>(
        Table().Read(m_connection, {KeyValue(templateNo)}).release()));
    if (tpl)
        FillDetails(*tpl);
    return tpl;
}

std::unique_ptr<model::TItemPolicyTemplateArray>
TItemPolicyTemplateFBDao::FindBySystemBook(const std::string &book)
{
    auto list = ToArray<model::TItemPolicyTemplateArray, model::TItemPolicyTemplate>(
        Table().FindWhere(m_connection,
                          "system_book_code = :system_book_code",
                          {TextParam("system_book_code", book, false)}));
    for (int i = 0; i < list->Count(); ++i)
        FillDetails(*list->GetItems(i));
    return list;
}

void TItemPolicyTemplateFBDao::SaveDetails(model::TItemPolicyTemplate &tpl)
{
    // A template without a detail array writes nothing. Each detail takes over the template's
    // number in the caller's own record, but TemplateDetailNum is left alone and must already be
    // unique within the template.
    model::TItemPolicyTemplateDetailArray *details = tpl.PeekDetails();
    for (int i = 0; details && i < details->Count(); ++i) {
        model::TItemPolicyTemplateDetail &detail = *details->GetItems(i);
        detail.TemplateNo = tpl.TemplateNo;
        m_details->Save(detail);
    }
}

void TItemPolicyTemplateFBDao::Save(model::TItemPolicyTemplate &tpl)
{
    Table().Save(m_connection, tpl);
    SaveDetails(tpl);
}

void TItemPolicyTemplateFBDao::Update(model::TItemPolicyTemplate &tpl)
{
    // The old details go first, or reinserting the same numbers would clash with their key. If 1,
    // 2 and 3 are stored and the record holds 1 and 2, detail 3 is gone afterwards; a record
    // without details leaves the template with none. The number is bound trimmed because the
    // detail table's column is not marked NoTrimWrite.
    TItemPolicyTemplateDetailFBDao::Table().DeleteWhere(
        m_connection, "template_no = :template_no", {TextParam("template_no", tpl.TemplateNo, true)});
    Table().Update(m_connection, tpl);
    SaveDetails(tpl);
}

void TItemPolicyTemplateFBDao::SaveOrUpdate(model::TItemPolicyTemplate &tpl)
{
    // Only the template's key decides the path; details are not looked at.
    if (Table().Exists(m_connection, Table().KeyOf(tpl)))
        Update(tpl);
    else
        Save(tpl);
}

void TItemPolicyTemplateFBDao::DeleteAll()
{
    TItemPolicyTemplateDetailFBDao::Table().DeleteWhere(m_connection, "1 = 1", {});
    Table().DeleteWhere(m_connection, "1 = 1", {});
}

} // namespace localdb
