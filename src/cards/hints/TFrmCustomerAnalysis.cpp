/*
 * Builds a fixed-size hint dialog from a view whose texts arrive ready-made, and reports whether
 * it was accepted. The constructor lays out the labels and the button, and OnDialogKey maps the
 * confirm and cancel keys to the same two dialog results. RunCustomerAnalysisWindow runs it
 * modally.
 */
#include "cards/hints/TFrmCustomerAnalysis.h"

#include <QLabel>
#include <QPushButton>

namespace cards {

TFrmCustomerAnalysis::TFrmCustomerAnalysis(const CustomerAnalysisView &view, const ui::DialogContext &context,
                                           QWidget *parent)
    : TouchDialog(context, parent, false)
{
    setObjectName("FrmCustomerAnalysis");
    setWindowTitle(QString::fromUtf8(hinttexts::kCaption));
    setFixedSize(480, 330);
    int y = 10;
    auto line = [&](const char *name, const std::string &text, bool visible) {
        auto *label = new QLabel(QString::fromStdString(text), this);
        label->setObjectName(name);
        label->setGeometry(12, y, 456, 28);
        label->setWordWrap(true);
        label->setVisible(visible);
        // Only visible rows move y on, so a hidden row leaves no gap. With all eight shown the
        // last starts at 10 + 7 * 32 = 234 and ends at 262, above the button at 280.
        if (visible)
            y += 32;
    };
    line("pnlHint", view.Hint, view.HintVisible);
    line("lblConsumeCount", view.ConsumeCount, true);
    line("lblAvgPrice", view.AvgPrice, true);
    line("lblLastConsume", view.DaysSinceLast, true);
    line("lblWecom", view.WecomText, view.WecomVisible);
    line("lblPaidState", view.PaidState, true);
    line("lblPaidUntil", view.PaidUntil, true);
    line("pnlLabels", view.Labels, true);
    auto *ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName("btnOK");
    ok->setGeometry(190, 280, 100, 40);
    // Keeps QDialog from clicking the button on Enter by itself; OnDialogKey handles that key.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    InstallKeyRouting();
}

// Null when no label has that name; "btnOK" also gives null, being a button.
QLabel *TFrmCustomerAnalysis::Label(const char *name) const
{
    return findChild<QLabel *>(QString::fromUtf8(name));
}

bool TFrmCustomerAnalysis::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Enter || key == core::PromptKey::F2) {
        accept();
        return true;
    }
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        reject();
        return true;
    }
    return false;
}

bool RunCustomerAnalysisWindow(const CustomerAnalysisView &view, const ui::DialogContext &context)
{
    TFrmCustomerAnalysis window(view, context);
    return window.exec() == QDialog::Accepted;
}

} // namespace cards
