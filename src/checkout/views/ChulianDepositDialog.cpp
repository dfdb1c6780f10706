/*
 * Takes a scanned or typed pay code for a deposit and hands it to the model, whose state decides
 * whether OK closes the window. Buttons and keys lead to the same OK and cancel steps, and the
 * runner cancels the model once more after the modal loop has ended.
 */
#include "checkout/views/ChulianDepositDialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace checkout {

// Members are built in the order the class declares them, and m_edit is read out of m_widgets, so
// m_widgets has to stay declared first.
TFrmChulianAllpay::TFrmChulianAllpay(ChulianDepositPayModel &model, const ui::DialogContext &context,
                                     QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_widgets(BuildPayCodeLayout(*this, "TFrmChulianAllpay", model.AmountText(), model.AlipayPanelText(),
                                   model.WeixinPanelText(), model.CustomerScans()))
    , m_edit(m_widgets.Edit)
{
    connect(m_widgets.Ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_widgets.Cancel, &QPushButton::clicked, this, [this] {
        m_model.Cancel();
        reject();
    });
    InstallKeyRouting();
}

TFrmChulianAllpay::~TFrmChulianAllpay() = default;

void TFrmChulianAllpay::OnShown()
{
    if (!m_model.CustomerScans())
        m_edit->setFocus();
}

void TFrmChulianAllpay::Ok()
{
    m_model.SetText(ui::S(m_edit->text()));
    m_model.Ok();
    switch (m_model.State()) {
    case ChulianDepositPayModel::Closed::Ok: accept(); break;
    case ChulianDepositPayModel::Closed::Cancelled: reject(); break;
    // A model that stays open keeps the dialog up with the old text selected, so the next scan
    // replaces it instead of being appended.
    case ChulianDepositPayModel::Closed::Open:
        m_edit->selectAll();
        m_edit->setFocus();
        break;
    }
}

bool TFrmChulianAllpay::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        m_model.Cancel();
        reject();
        return true;
    }
    if (key == core::PromptKey::F2 || key == core::PromptKey::Enter) {
        Ok();
        return true;
    }
    return false;
}

void RunChulianDepositDialog(ChulianDepositPayModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmChulianAllpay dialog(model, context, parent);
    dialog.exec();
    model.Cancel();
}

} // namespace checkout
