/*
 * Shows one point exchange at a time and lets the cashier step through the card's records or undo
 * the one shown. Stepping goes to the model and the undo to the run; after either, Refresh copies
 * the model's texts into the fields again. The model and the run are held by reference, so both
 * must outlive the dialog.
 */
#include "cards/detail/TFrmUnConsumePoint.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cards {

namespace {

QString QUndo(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TFrmUnConsumePoint::TFrmUnConsumePoint(UnConsumePointModel &model, UnConsumePointRun &run,
                                       const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_run(run)
{
    setObjectName("FrmUnConsumePoint");
    setWindowTitle(QUndo("积分退货"));
    auto *form = new QFormLayout;
    // The order here is a contract: Refresh fills the fields by index, so a row added or moved
    // here needs the same change in its list of texts.
    const std::pair<const char *, const char *> fields[] = {
        {"edtPrintedNum", "会员卡号："}, {"edtOperatorTime", "操作日期："}, {"edtOldPoint", "原始积分："},
        {"edtPoint", "兑换积分："},      {"edtBalance", "剩余积分："},      {"edtOperator", "操 作 员："},
        {"edtMemo", "备    注："},
    };
    for (const auto &[name, caption] : fields) {
        auto *field = new QLineEdit(this);
        field->setObjectName(name);
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        form->addRow(QUndo(caption), field);
        m_fields.push_back(field);
    }
    auto *keys = new QHBoxLayout;
    // The undo comes first because Refresh and Undo reach its button as m_keys.front().
    const std::pair<const char *, std::function<void()>> actions[] = {
        {"积分退货(F2)", [this] { Undo(); }},
        {"上一单(F4)",
         [this] {
             m_model.Previous();
             Refresh();
         }},
        {"下一单(F5)",
         [this] {
             m_model.Next();
             Refresh();
         }},
        {"取消(F12)", [this] { reject(); }},
    };
    for (const auto &[caption, act] : actions) {
        auto *key = new QPushButton(QUndo(caption), this);
        // Without this, Enter in a QDialog could press one of these buttons; with no focus either,
        // key presses stay with the dialog's own handlers.
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QPushButton::clicked, this, act);
        keys->addWidget(key);
        m_keys.push_back(key);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(keys);
    InstallKeyRouting();
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Refresh();
}

QLineEdit *TFrmUnConsumePoint::Field(const char *name) const
{
    for (QLineEdit *field : m_fields)
        if (field->objectName() == QLatin1String(name))
            return field;
    return nullptr;
}

QPushButton *TFrmUnConsumePoint::Key(const QString &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == caption)
            return key;
    return nullptr;
}

void TFrmUnConsumePoint::Refresh()
{
    const UnConsumePointFields &f = m_model.Fields();
    const std::string *texts[] = {&f.PrintedNum, &f.OperatorTime, &f.OldPoint, &f.Point,
                                  &f.Balance,    &f.Operator,     &f.Memo};
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(QUndo(*texts[i]));
    // Relies on the constructor having filled m_keys, which is why its own Refresh call comes
    // last.
    m_keys.front()->setEnabled(!m_run.Busy());
}

void TFrmUnConsumePoint::Undo()
{
    if (m_run.Busy())
        return;
    // Greyed while the run works; the Refresh below enables it again, since the run clears its
    // busy flag on every return.
    m_keys.front()->setEnabled(false);
    const bool done = m_run.Undo(m_model);
    Refresh();
    if (done)
        accept();
}

bool TFrmUnConsumePoint::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { Undo(); });
}

void TFrmUnConsumePoint::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F4: m_model.Previous(); break;
    case Qt::Key_F5: m_model.Next(); break;
    // Returns before the Refresh below, as other keys do not step the model here.
    default: TouchDialog::keyPressEvent(event); return;
    }
    Refresh();
}

int RunUnConsumePointScreen(UnConsumePointModel &model, UnConsumePointRun &run, const ui::DialogContext &context)
{
    TFrmUnConsumePoint screen(model, run, context);
    // ShowUnConsumePointForm reports success only for 1, so any other way of closing counts as not
    // undone.
    return screen.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace cards
