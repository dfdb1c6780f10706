/*
 * Puts a ChoosePriceTagModel on the screen and passes the cashier's clicks and keys back to it;
 * the model holds the selection and decides what is allowed. The button ids of the group are the
 * model's list indexes, which ties the radio list to Select(). After an add, edit or delete the
 * list is rebuilt from the model, so the widgets carry no state of their own. QtPriceTagChooser
 * runs the dialog modally and reports whether it was accepted.
 */
#include "reports/pricetags/ChoosePriceTagDialog.h"

#include "params/session/SessionState.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

TFrmChoosePriceTag::TFrmChoosePriceTag(const ui::DialogContext &context,
                                       ChoosePriceTagModel &model,
                                       core::IPrompt &prompt,
                                       int screenWidth,
                                       QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_prompt(prompt)
    , m_buttons(new QButtonGroup(this))
{
    setObjectName("TFrmChoosePriceTag");
    setWindowTitle(ui::Q(kChoosePriceTagCaption));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(ui::Q(kChoosePriceTagCaption), this);
    group->setObjectName("grpReports");
    QFont font = group->font();
    font.setPixelSize(21);
    group->setFont(font);
    m_grid = new QGridLayout(group);
    // idClicked fires on a user's click, not on setChecked(), so Fill() can restore the check
    // without calling back into the model.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) { m_model.Select(id); });
    layout->addWidget(group, 1);
    auto *keys = new QHBoxLayout;
    const auto button = [this, keys](const char *text, const char *name) {
        auto *b = new QPushButton(ui::Q(text), this);
        b->setObjectName(name);
        keys->addWidget(b);
        return b;
    };
    QPushButton *add = button("新增", "btnAdd");
    QPushButton *edit = button("编辑", "btnEdit");
    QPushButton *remove = button("删除", "btnDelete");
    for (QPushButton *b : {add, edit, remove})
        b->setVisible(model.Editing());
    keys->addStretch(1);
    QPushButton *choose = button("确认(F2)", "btnChoose");
    QPushButton *cancel = button("取消(F12)", "btnCancel");
    layout->addLayout(keys);
    connect(add, &QPushButton::clicked, this, [this] { AddFormat(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditFormat(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteFormat(); });
    connect(choose, &QPushButton::clicked, this, [this] { Choose(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_model.Cancel();
        reject();
    });
    // Must come before Fill(), which reads the selection that Reset() puts on the first format.
    m_model.Reset();
    Fill();
    setFixedSize(screenWidth > 1200 ? 1200 : 736, 516);
    InstallKeyRouting();
}

void TFrmChoosePriceTag::Fill()
{
    // buttons() returns a copy of the list, so removing from the group does not disturb this loop.
    for (QAbstractButton *old : m_buttons->buttons()) {
        m_buttons->removeButton(old);
        delete old;
    }
    const std::vector<std::string> names = m_model.Names();
    const int count = static_cast<int>(names.size());
    m_columns = m_model.Columns();
    // Rounded up: 7 formats in 3 columns give (7 + 2) / 3 = 3 rows. With no formats rows is 0, but
    // the loop below, which divides by it, does not run.
    const int rows = count == 0 ? 0 : (count + m_columns - 1) / m_columns;
    auto *group = m_grid->parentWidget();
    for (int i = 0; i < count; ++i) {
        auto *item = new QRadioButton(ui::Q(names[static_cast<std::size_t>(i)]), group);
        item->setObjectName(QString("rbPriceTag%1").arg(i));
        item->setChecked(i == m_model.Selected());
        m_buttons->addButton(item, i);
        // Fills column by column: with 3 rows, item 4 lands in row 1, column 1.
        m_grid->addWidget(item, i % rows, i / rows);
    }
}

void TFrmChoosePriceTag::Choose()
{
    // A refused Confirm() has already told the user why, and the dialog stays open.
    if (m_model.Confirm(m_prompt))
        accept();
}

void TFrmChoosePriceTag::AddFormat()
{
    m_model.Add(m_prompt);
    Fill();
}

void TFrmChoosePriceTag::EditFormat()
{
    m_model.Edit(m_prompt);
    Fill();
}

void TFrmChoosePriceTag::DeleteFormat()
{
    m_model.Delete(m_prompt);
    Fill();
}

bool TFrmChoosePriceTag::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { Choose(); });
}

QtPriceTagChooser::QtPriceTagChooser(ui::DialogContext context, core::IPrompt &prompt)
    : m_context(std::move(context))
    , m_prompt(prompt)
{}

bool QtPriceTagChooser::Run(ChoosePriceTagModel &model)
{
    // Without a session the width counts as 0, which gives the narrow dialog.
    const int width = params::HasSession() ? params::Session().ScreenWidth() : 0;
    TFrmChoosePriceTag dialog(m_context, model, m_prompt, width);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace reports
