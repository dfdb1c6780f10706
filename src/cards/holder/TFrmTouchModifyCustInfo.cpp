/*
 * Runs a modal touch dialog that moves values between its widgets and a HolderDataModel owned by
 * the caller. Take copies the widgets into the model, a model operation applies its rules, and
 * ShowModel paints the outcome back; the "..." buttons, the type list and confirm all follow that
 * round. ShowModel overwrites whatever is on screen, so Take has to run first or typed text is
 * lost. Confirm closes the window only when the model's state is Outcome::Ok, while cancel closes
 * it at once.
 */
#include "cards/holder/TFrmTouchModifyCustInfo.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace cards {

namespace {

using HolderField = HolderDataModel::Field;

// Only whole seconds are carried over; ShowModel calls this for dates above zero.
QDateTime HolderQDate(core::TDateTime value)
{
    const core::DateTimeParts p = core::DecodeDateTime(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// The reverse of HolderQDate. The time of day is converted as well, although the editors display
// just the date.
core::TDateTime HolderDate(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return core::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0);
}

} // namespace

// The model is held by reference, so it must outlive the window.
TFrmTouchModifyCustInfo::TFrmTouchModifyCustInfo(HolderDataModel &model, const ui::DialogContext &context,
                                                 QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_name(new QLineEdit(this))
    , m_phone(new QLineEdit(this))
    , m_idNum(new QLineEdit(this))
    , m_firm(new QLineEdit(this))
    , m_idType(new QComboBox(this))
    , m_sex(new QComboBox(this))
    , m_type(new QComboBox(this))
    , m_birth(new QDateTimeEdit(this))
    , m_expiry(new QDateTimeEdit(this))
    , m_typeMore(new QPushButton("...", this))
    , m_expiryMore(new QPushButton("...", this))
{
    setObjectName("FrmTouchModifyCustInfo");
    setWindowTitle(ui::Q(holdertexts::kCaption));
    m_name->setObjectName("edtCustName");
    m_phone->setObjectName("edtPhone");
    m_idNum->setObjectName("edtIdCardNum");
    m_firm->setObjectName("edtFirm");
    m_idType->setObjectName("cmbIdCardType");
    m_sex->setObjectName("cmbSex");
    m_type->setObjectName("cmbCardType");
    m_birth->setObjectName("dtpBirth");
    m_expiry->setObjectName("dtpDeadline");
    // Being editable lets setCurrentText show a value that is not in the list; a fixed list would
    // ignore it.
    m_idType->setEditable(true);
    m_idType->addItem(ui::Q(holdertexts::kIdCard));
    m_sex->setEditable(true);
    m_sex->addItems({QString::fromUtf8("男"), QString::fromUtf8("女")});
    m_type->setEditable(true);
    // Rows go in the order of TypeNames, so a row number equals the model's TypeIndex. Take,
    // ShowModel and ChooseType rely on that; sorting the list would select wrong types.
    for (const std::string &name : m_model.TypeNames)
        m_type->addItem(ui::Q(name));
    for (QDateTimeEdit *date : {m_birth, m_expiry}) {
        date->setDisplayFormat("yyyy-MM-dd");
        date->setCalendarPopup(true);
    }
    // The validator restrains typing only: "021-555" passes, a "+" is refused. Text set by
    // ShowModel bypasses it, and Take filters the number again.
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9-]*"), m_phone));
    for (QLineEdit *edit : {m_name, m_firm})
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &text) {
            // The text is replaced only when the filter removed something, because setText moves
            // the cursor to the end. setText does not emit textEdited, so this handler does not
            // call itself.
            const QString kept = ui::Q(HolderDataModel::Filtered(HolderField::Name, ui::S(text)));
            if (kept != text)
                edit->setText(kept);
        });

    auto *grid = new QGridLayout;
    int row = 0;
    auto line = [&](const char *label, QWidget *field, HolderField more) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        grid->addWidget(field, row, 1);
        // HolderField::Ok: a field without "..." button
        if (more == HolderField::Ok) {
            ++row;
            return;
        }
        // The card-type and expiry buttons are members because ShowModel hides or disables them
        // later; the others need no further access.
        QPushButton *button = more == HolderField::CardType ? m_typeMore
                              : more == HolderField::Expiry ? m_expiryMore
                                                            : new QPushButton("...", this);
        // Without this, Enter in an edit could click a "..." button, since push buttons in a
        // QDialog are auto-default.
        button->setAutoDefault(false);
        grid->addWidget(button, row, 2);
        // `more` is captured by value, as the click comes long after the constructor's locals are
        // gone.
        connect(button, &QPushButton::clicked, this, [this, more] {
            Take();
            m_model.More(more);
            ShowModel();
        });
        ++row;
    };
    line("客户姓名", m_name, HolderField::Name);
    line("联系电话", m_phone, HolderField::Phone);
    line("出生日期", m_birth, HolderField::Birth);
    line("证件类型", m_idType, HolderField::Ok);
    line("证件编号", m_idNum, HolderField::IdNum);
    line("性别", m_sex, HolderField::Ok);
    line("消费卡类型", m_type, HolderField::CardType);
    line("有效期", m_expiry, HolderField::Expiry);
    line("企业名称", m_firm, HolderField::Firm);

    auto *ok = new QPushButton(QString::fromUtf8("确认(F2)"), this);
    ok->setObjectName("btnOK");
    auto *cancel = new QPushButton(QString::fromUtf8("取消(F12)"), this);
    cancel->setObjectName("btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {ok, cancel}) {
        button->setAutoDefault(false);
        button->setMinimumSize(120, 44);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    // The widgets are not taken here, but values stored by an earlier "..." click are already in
    // the model when Cancel runs.
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_model.Cancel();
        reject();
    });
    // `activated` fires for the user's picks, not for setCurrentIndex, so ShowModel cannot set off
    // another round. Take skips a row equal to TypeIndex; the explicit ChooseType covers picking
    // the same row again.
    connect(m_type, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        Take();
        m_model.ChooseType(index);
        ShowModel();
    });
    // The first fill has to follow the adding of the type names, otherwise there is no row to
    // select.
    ShowModel();
    InstallKeyRouting();
    m_name->selectAll();
    m_name->setFocus();
}

// Gives null for fields without a line edit, such as Birth or CardType, so callers must check.
QLineEdit *TFrmTouchModifyCustInfo::Edit(HolderField field) const
{
    switch (field) {
    case HolderField::Name: return m_name;
    case HolderField::Phone: return m_phone;
    case HolderField::IdNum: return m_idNum;
    case HolderField::Firm: return m_firm;
    default: return nullptr;
    }
}

void TFrmTouchModifyCustInfo::Take()
{
    m_model.Name = HolderDataModel::Filtered(HolderField::Name, ui::S(m_name->text()));
    m_model.Phone = HolderDataModel::Filtered(HolderField::Phone, ui::S(m_phone->text()));
    m_model.IdNum = ui::S(m_idNum->text());
    m_model.Firm = HolderDataModel::Filtered(HolderField::Firm, ui::S(m_firm->text()));
    m_model.IdType = ui::S(m_idType->currentText());
    m_model.Sex = ui::S(m_sex->currentText());
    // A disabled date is left alone: its editor may show a date the model never had, and taking it
    // would store that date.
    if (m_model.BirthEnabled())
        m_model.Birth = HolderDate(m_birth->dateTime());
    if (m_model.ExpiryEnabled())
        m_model.Expiry = HolderDate(m_expiry->dateTime());
    // A typed name equal to a listed one counts as choosing that row. Unknown text gives -1 and
    // keeps the model's type, and a row already held does not run ChooseType again.
    const int index = m_type->findText(m_type->currentText());
    if (m_model.TypeListEnabled() && index >= 0 && index != m_model.TypeIndex)
        m_model.ChooseType(index);
}

void TFrmTouchModifyCustInfo::ShowModel()
{
    m_name->setText(ui::Q(m_model.Name));
    m_phone->setText(ui::Q(m_model.Phone));
    m_idNum->setText(ui::Q(m_model.IdNum));
    m_firm->setText(ui::Q(m_model.Firm));
    m_idType->setCurrentText(ui::Q(m_model.IdType));
    m_sex->setCurrentText(ui::Q(m_model.Sex));
    // A negative index means no listed type is chosen, so the free text is shown instead.
    if (m_model.TypeIndex >= 0)
        m_type->setCurrentIndex(m_model.TypeIndex);
    else
        m_type->setCurrentText(ui::Q(m_model.TypeText));
    m_type->setEnabled(m_model.TypeListEnabled());
    m_typeMore->setVisible(m_model.TypeListEnabled());
    // Zero stands for no date. The editor cannot be empty, so it then keeps what it showed before.
    if (m_model.Birth.Value() > 0)
        m_birth->setDateTime(HolderQDate(m_model.Birth));
    m_birth->setEnabled(m_model.BirthEnabled());
    if (m_model.Expiry.Value() > 0)
        m_expiry->setDateTime(HolderQDate(m_model.Expiry));
    m_expiry->setEnabled(m_model.ExpiryEnabled());
    m_expiryMore->setEnabled(m_model.ExpiryEnabled());
}

// The model is shown again even after a refusal, so the screen matches what it now holds, and the
// window stays open for corrections.
void TFrmTouchModifyCustInfo::Confirm()
{
    Take();
    m_model.Ok();
    ShowModel();
    if (m_model.State() == HolderDataModel::Outcome::Ok)
        accept();
}

bool TFrmTouchModifyCustInfo::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F2) {
        Confirm();
        return true;
    }
    // Both keys do what the cancel button does: the model is told before the window closes.
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        m_model.Cancel();
        reject();
        return true;
    }
    return false;
}

// Blocks until the window closes and drops the dialog's result; the caller learns the outcome from
// the model's state.
void RunModifyCustInfoWindow(HolderDataModel &model, const ui::DialogContext &context)
{
    TFrmTouchModifyCustInfo window(model, context);
    window.exec();
}

} // namespace cards
