/*
 * Shows the repair model in a touch dialog and passes each key press or edit to it. After a key,
 * Refresh copies the model's text, selection and outcome back into the widgets and closes the
 * dialog once the outcome is no longer Open. The view decides nothing itself, so a new input path
 * must also change the model first and call Refresh afterwards.
 */
#include "cards/repair/TFrmCardRepair.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cards {

namespace {

QString QRepair(const std::string &text)
{
    return QString::fromStdString(text);
}

// Without focus or editing, these fields leave the keyboard to the number edit. The parent owns
// the returned widget.
QLineEdit *ReadOnlyField(const std::string &text, QWidget *parent)
{
    auto *field = new QLineEdit(QRepair(text), parent);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

} // namespace

TFrmCardRepair::TFrmCardRepair(CardRepairModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_printed(new QLineEdit(this))
{
    setObjectName("FrmCardRepair");
    setWindowTitle(QRepair(repairtexts::kCaption));
    auto *form = new QFormLayout;
    form->addRow(QRepair("客户名称："), ReadOnlyField(model.HolderName(), this));
    form->addRow(QRepair("手机号码："), ReadOnlyField(model.Phone(), this));
    form->addRow(QRepair("卡类型："), ReadOnlyField(model.CardTypeName(), this));
    m_printed->setObjectName("edtPrintedNum");
    m_printed->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto *more = new QPushButton(QRepair("..."), this);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_printed, 1);
    numberRow->addWidget(more);
    form->addRow(QRepair("表面卡号："), numberRow);
    // textEdited fires for the user's edits but not for setText, so Refresh can set the text
    // without clearing the model's selection flag.
    connect(m_printed, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.SetPrintedNum(text.toStdString()); });

    auto *keys = new QGridLayout;
    const char *const rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "←"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            auto *key = new QPushButton(QRepair(rows[r][c]), this);
            keys->addWidget(key, r, c);
            m_keys.push_back(key);
        }
    auto *ok = new QPushButton(QRepair("确定"), this);
    auto *cancel = new QPushButton(QRepair("取消"), this);
    // Confirm covers grid rows 0 and 1 of the fourth column, cancel rows 2 and 3.
    keys->addWidget(ok, 0, 3, 2, 1);
    keys->addWidget(cancel, 2, 3, 2, 1);
    m_keys.push_back(ok);
    m_keys.push_back(cancel);
    m_keys.push_back(more);
    for (QPushButton *key : m_keys) {
        // Enter must not click a button by default, and a click must not take the focus from the
        // number edit.
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QPushButton::clicked, this, [this, key] {
            const std::string caption = key->text().toStdString();
            // The caption doubles as the key's name; only "..." and the arrow need translating for
            // the model.
            if (caption == "...")
                m_model.AskNumber();
            else
                m_model.TouchKey(caption == "←" ? "Backspace" : caption);
            Refresh();
        });
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(keys, 1);
    InstallKeyRouting();
    Refresh();
}

QPushButton *TFrmCardRepair::Key(const QString &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == caption)
            return key;
    return nullptr;
}

void TFrmCardRepair::Refresh()
{
    // Setting equal text again would move the cursor and drop the selection.
    if (m_printed->text().toStdString() != m_model.PrintedNum())
        m_printed->setText(QRepair(m_model.PrintedNum()));
    if (m_model.PrintedSelected()) {
        m_printed->setFocus();
        m_printed->selectAll();
    }
    if (m_model.State() == CardRepairModel::Outcome::Ok)
        accept();
    else if (m_model.State() == CardRepairModel::Outcome::Cancelled)
        reject();
}

bool TFrmCardRepair::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] {
        m_model.Confirm();
        Refresh();
    });
}

void RunCardRepairDialog(CardRepairModel &model, const ui::DialogContext &context)
{
    TFrmCardRepair dialog(model, context);
    dialog.exec();
    // Covers a dialog closed without a decision; after a successful repair it changes nothing.
    model.Cancel();
}

} // namespace cards
