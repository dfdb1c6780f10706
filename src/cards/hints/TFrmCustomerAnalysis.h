// The member hint window ("提示框"): the hint panel, the visit figures, the enterprise-chat
// hint, the paid membership and the labels, closed by its OK button (Enter, F2) or Esc.
#pragma once

#include "cards/hints/CustomerAnalysisModel.h"
#include "ui/TouchDialog.h"

class QLabel;

namespace cards {

class TFrmCustomerAnalysis : public ui::TouchDialog
{
public:
    TFrmCustomerAnalysis(const CustomerAnalysisView &view, const ui::DialogContext &context, QWidget *parent = nullptr);
    //! The label of that object name.
    QLabel *Label(const char *name) const;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
};

//! Shows the window; true when closed with OK.
bool RunCustomerAnalysisWindow(const CustomerAnalysisView &view, const ui::DialogContext &context);

} // namespace cards
