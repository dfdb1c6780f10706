#include "checkout/views/ChulianRefundDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace checkout {

TFrmChulianInput::TFrmChulianInput(ChulianRefundInputModel &model, const ui::DialogContext &context, QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_billNo(new QLineEdit(this))
    , m_orderNo(new QLineEdit(this))
    , m_linkNo(new QLineEdit(this))
    , m_returnNo(new QLineEdit(this))
    , m_ok(new QPushButton(ui::Q(ChulianRefundInputModel::kOkCaption), this))
    , m_cancel(new QPushButton(ui::Q(ChulianRefundInputModel::kCancelCaption), this))
{
    setObjectName("TFrmChulianInput");
    setWindowTitle(ui::Q(ChulianRefundInputModel::kCaption));
    m_billNo->setObjectName("edtBillNo");
    m_orderNo->setObjectName("edtOrderNo");
    m_linkNo->setObjectName("edtLinkNo");
    m_returnNo->setObjectName("edtReturnNo");
    m_returnNo->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z]*"), m_returnNo));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(ui::Q(ChulianRefundInputModel::kBillNoLabel), m_billNo);
    form->addRow(ui::Q(ChulianRefundInputModel::kOrderNoLabel), m_orderNo);
    form->addRow(ui::Q(ChulianRefundInputModel::kLinkNoLabel), m_linkNo);
    form->addRow(ui::Q(ChulianRefundInputModel::kReturnNoLabel), m_returnNo);
    layout->addLayout(form);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_cancel);
    layout->addLayout(keys);
    m_model.Show();
    m_returnNo->setEnabled(m_model.NeedReturnNo());
    connect(m_returnNo, &QLineEdit::returnPressed, this, [this] { Ok(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    InstallKeyRouting();
}

TFrmChulianInput::~TFrmChulianInput() = default;

void TFrmChulianInput::OnShown()
{
    m_billNo->setFocus();
}

void TFrmChulianInput::Ok()
{
    switch (m_model.Ok(ui::S(m_billNo->text()), ui::S(m_orderNo->text()), ui::S(m_linkNo->text()),
                       ui::S(m_returnNo->text()))) {
    case ChulianRefundInputModel::Closed::Ok:
        accept();
        break;
    case ChulianRefundInputModel::Closed::Cancel:
        reject();
        break;
    case ChulianRefundInputModel::Closed::Open:
        break;
    }
}

bool TFrmChulianInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

bool RunChulianRefundDialog(ChulianRefundInputModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmChulianInput dialog(model, context, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace checkout
