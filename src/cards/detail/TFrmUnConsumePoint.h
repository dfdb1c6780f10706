// The undo screen's view ("积分退货"): the current exchange record's fields read-only and the
// keys "积分退货(F2)", "取消(F12)", "上一单(F4)", "下一单(F5)". F2 runs the undo; the screen closes
// with OK once the undo succeeded; Esc cancels.
#pragma once

#include "cards/detail/UnConsumePointRun.h"
#include "ui/TouchDialog.h"

#include <vector>

class QLineEdit;
class QPushButton;

namespace cards {

class TFrmUnConsumePoint : public ui::TouchDialog
{
public:
    TFrmUnConsumePoint(UnConsumePointModel &model, UnConsumePointRun &run, const ui::DialogContext &context,
                       QWidget *parent = nullptr);
    //! The field of that object name ("edtPrintedNum", "edtOperatorTime", ...).
    QLineEdit *Field(const char *name) const;
    QPushButton *Key(const QString &caption) const;
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Undo();

    UnConsumePointModel &m_model;
    UnConsumePointRun &m_run;
    std::vector<QLineEdit *> m_fields;
    std::vector<QPushButton *> m_keys;
};

//! Runs the screen modally (the `RunScreen` of ShowUnConsumePointForm): 1 OK, 2 cancel.
int RunUnConsumePointScreen(UnConsumePointModel &model, UnConsumePointRun &run, const ui::DialogContext &context);

} // namespace cards
