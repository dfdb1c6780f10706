/*
 * Asks for one reason out of a list and returns its text. The combo box drives the model: each
 * change of its index is passed on by a signal, and PressSelect only moves the combo. PressOk
 * takes the model's verdict and stores the reason before closing. InputReason runs the whole
 * dialog in one call.
 */
#include "ui/TFrmReasonDialog.h"

#include "core/prompt/IPrompt.h"
#include "ui/TFrmSelectCombox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

// The prompt may be null, in which case PressSelect opens its own chooser. Otherwise it is used
// when the select button is pressed and must stay valid while the dialog is open.
TFrmReasonDialog::TFrmReasonDialog(const std::string &label,
                                   const std::vector<std::string> &names,
                                   const DialogContext &context,
                                   core::IPrompt *prompt,
                                   QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(label, names)
    , m_prompt(prompt)
{
    setObjectName("FrmReasonDialog");
    setWindowTitle(QStringLiteral("提示窗体"));
    setFixedSize(420, 160);

    auto *panel = new QWidget(this);
    panel->setObjectName("pnlReason");
    QFont font = panel->font();
    font.setPointSize(ReasonDialogModel::PanelFontSize(context.ScreenWidth(), 10));
    // Label, combo and select button are children of the panel and take over its font; OK and
    // cancel belong to the dialog and do not.
    panel->setFont(font);
    m_label = new QLabel(Q(label), panel);
    m_label->setObjectName("lblReason");
    m_combo = new QComboBox(panel);
    m_combo->setObjectName("cbbOrderCause");
    for (const std::string &name : m_model.Names())
        m_combo->addItem(Q(name));
    // Qt selects the first item by itself when a combo is filled. Resetting to -1 leaves nothing
    // preselected, and doing so before the connect keeps these changes away from the model.
    m_combo->setCurrentIndex(-1);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The combo's -1 means no choice and becomes an empty optional; cast directly, it would
        // turn into a huge index. Index 2 passes as 2.
        m_model.Select(index < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(index)));
    });
    auto *select = new QPushButton(QStringLiteral("..."), panel);
    select->setObjectName("btnSelect");
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, &TFrmReasonDialog::PressSelect);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(m_label);
    row->addWidget(m_combo, 1);
    row->addWidget(select);

    // This changes only the captions; OnDialogKey does not look at it.
    const bool keys = context.shortcutsShown;
    auto *ok = new QPushButton(keys ? QStringLiteral("确定(F2)") : QStringLiteral("确定"), this);
    ok->setObjectName("btnOK");
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFrmReasonDialog::PressOk);
    auto *close = new QPushButton(keys ? QStringLiteral("取消(F12)") : QStringLiteral("取消"), this);
    close->setObjectName("btnClose");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    InstallKeyRouting();
}

void TFrmReasonDialog::PressSelect()
{
    std::optional<std::size_t> index;
    if (m_prompt) {
        index = m_prompt->selectCombo(m_model.Names());
    } else {
        TFrmSelectCombox chooser(m_model.Names(), std::string(), Context(), this);
        if (chooser.exec() == QDialog::Accepted)
            index = chooser.ChosenIndex();
    }
    // The combo was filled in the order of Names(), so the index fits both. A cancelled choice
    // leaves the combo as it was, and an index beyond the list is dropped: with three names, 3 is
    // ignored.
    if (index && *index < m_model.Names().size())
        m_combo->setCurrentIndex(static_cast<int>(*index));
}

void TFrmReasonDialog::PressOk()
{
    // The answer holds either a reason or the text of a refusal; without a reason the dialog stays
    // open and m_chosen is not written.
    const ReasonDialogModel::TOkAnswer answer = m_model.Ok();
    if (!answer.Reason) {
        ShowRefusal(answer.Refusal);
        return;
    }
    m_chosen = answer.Reason;
    accept();
}

bool TFrmReasonDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { PressOk(); });
}

// An empty result means the dialog was cancelled. The reason is returned by value, so it outlives
// the local dialog.
std::optional<std::string> InputReason(const std::string &label,
                                       const std::vector<std::string> &names,
                                       const DialogContext &context,
                                       core::IPrompt *prompt,
                                       QWidget *parent)
{
    TFrmReasonDialog dialog(label, names, context, prompt, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

} // namespace ui
