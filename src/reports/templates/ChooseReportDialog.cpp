/*
 * Shows the choice model as a radio list. A click goes to the model's Select, and both the button
 * and the key end in Choose, which closes the dialog only if the model confirms. The choosers keep
 * model and dialog on the stack, yet the record they return comes from the caller's array and
 * stays usable afterwards.
 */
#include "reports/templates/ChooseReportDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

// The column count is read once from the model, whose virtual Columns supplies the rule of the
// label kinds. The `bar` flag changes just the object name and the sizes, so it must be paired
// with the matching model.
TFrmChooseReport::TFrmChooseReport(const ui::DialogContext &context,
                                   ChooseReportModel &model,
                                   core::IPrompt &prompt,
                                   bool bar,
                                   QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_prompt(prompt)
    , m_buttons(new QButtonGroup(this))
    , m_columns(model.Columns())
{
    setObjectName(bar ? "TFrmChooseBarReport" : "TFrmChooseReport");
    setWindowTitle(ui::Q(kChooseReportCaption));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(ui::Q(kChooseReportCaption), this);
    group->setObjectName("grpReports");
    auto *grid = new QGridLayout(group);
    const std::vector<std::string> names = model.Names();
    const int count = static_cast<int>(names.size());
    // Rounds up: 17 names in 2 columns give 18 / 2 = 9 rows. With no names rows is 0, but the loop
    // below then never runs and so never divides by it.
    const int rows = count == 0 ? 0 : (count + m_columns - 1) / m_columns;
    for (int i = 0; i < count; ++i) {
        auto *item = new QRadioButton(ui::Q(names[static_cast<std::size_t>(i)]), group);
        item->setObjectName(QString("rbReport%1").arg(i));
        if (!bar)
            item->setMinimumHeight(50);
        item->setChecked(i == model.Selected());
        // The button id is the record index, which lets the click handler pass it to Select
        // unchanged.
        m_buttons->addButton(item, i);
        // Fills column by column: with 9 rows, index 10 lands in row 1 of column 1, both counted
        // from 0.
        grid->addWidget(item, i % rows, i / rows);
    }
    // The signal comes from clicks and not from setChecked, so the preselection above is not sent
    // back to the model.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) { m_model.Select(id); });
    layout->addWidget(group, 1);
    auto *keys = new QHBoxLayout;
    auto *choose = new QPushButton(ui::Q("确认(F2)"), this);
    choose->setObjectName("btnChoose");
    auto *cancel = new QPushButton(ui::Q("取消(F12)"), this);
    cancel->setObjectName("btnCancel");
    keys->addStretch(1);
    keys->addWidget(choose);
    keys->addWidget(cancel);
    layout->addLayout(keys);
    connect(choose, &QPushButton::clicked, this, [this] { Choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (bar) {
        setSizeGripEnabled(true);
        resize(900, 640);
    } else {
        // Five rows give a height of 120 + 270 = 390; from 12 rows on, 768 and more is cut to 720.
        // An empty list is sized as if it had one row.
        setFixedSize(m_columns > 1 ? 640 : 360, std::min(720, 120 + 54 * std::max(1, rows)));
    }
    InstallKeyRouting();
}

void TFrmChooseReport::Choose()
{
    // A refused confirmation leaves the dialog open, with the model having already shown its
    // message.
    if (m_model.Confirm(m_prompt))
        accept();
}

bool TFrmChooseReport::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { Choose(); });
}

QtReportChooser::QtReportChooser(ui::DialogContext context, core::IPrompt &prompt)
    : m_context(std::move(context))
    , m_prompt(prompt)
{}

const model::TReport *QtReportChooser::ChooseReport(const model::TReportArray &records)
{
    ChooseReportModel model(records);
    TFrmChooseReport dialog(m_context, model, m_prompt, false);
    // Any ending other than acceptance gives null, whatever was selected in the list.
    return dialog.exec() == QDialog::Accepted ? model.Result() : nullptr;
}

const model::TReport *QtReportChooser::ChooseBarReport(const model::TReportArray &records)
{
    // The bar model and the true flag belong together: one allows up to four columns, the other
    // gives the resizable window that holds them.
    ChooseBarReportModel model(records);
    TFrmChooseBarReport dialog(m_context, model, m_prompt, true);
    return dialog.exec() == QDialog::Accepted ? model.Result() : nullptr;
}

} // namespace reports
