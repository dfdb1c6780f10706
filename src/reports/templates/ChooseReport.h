// Choosing one of a kind's report records: the model of the two choice dialogs (the names,
// the default record preselected, the column rule, OK without a choice refused) and the
// interface the template lookup asks through.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/reports.h"

#include <string>
#include <vector>

namespace reports {

inline constexpr const char *kChooseReportCaption = "请选择报表";
inline constexpr const char *kNoReportChosenText = "请选择打印报表！";

//! The first record whose ReportDefault is set; null when none is.
const model::TReport *GetDefaultReport(const model::TReportArray &records);

class ChooseReportModel
{
public:
    explicit ChooseReportModel(const model::TReportArray &records);
    virtual ~ChooseReportModel() = default;

    std::vector<std::string> Names() const;
    int Count() const { return m_records.Count(); }
    //! The selected row, -1 for none (the default record is selected at first).
    int Selected() const noexcept { return m_selected; }
    void Select(int index);
    //! Columns of the radio list: two above 15 records.
    virtual int Columns() const;

    //! OK: true with a selection; without one, "请选择打印报表！" ("提示") and the dialog
    //! stays (false).
    bool Confirm(core::IPrompt &prompt);
    //! The chosen record once confirmed; null after cancel or before OK.
    const model::TReport *Result() const noexcept { return m_result; }

private:
    const model::TReportArray &m_records;
    int m_selected = -1;
    const model::TReport *m_result = nullptr;
};

//! Columns of the larger radio lists: one up to 13 entries, two for 14 to 26, three for 27 to
//! 39, four from 40.
int BarReportColumns(int count);

//! The larger, sizeable dialog of the label kinds: one column up to 13 records, two for 14 to
//! 26, three for 27 to 39, four from 40.
class ChooseBarReportModel : public ChooseReportModel
{
public:
    using ChooseReportModel::ChooseReportModel;
    int Columns() const override;
};

//! The modal choice dialogs; each answers the chosen record of the list, or null on cancel.
class IReportChooser
{
public:
    virtual ~IReportChooser() = default;
    virtual const model::TReport *ChooseReport(const model::TReportArray &records) = 0;
    virtual const model::TReport *ChooseBarReport(const model::TReportArray &records) = 0;
};

} // namespace reports
