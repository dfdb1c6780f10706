/*
 * Builds the member query window from the field lists of CustomerQueryModel and redraws it from
 * that model after each action. Fields are keyed by control name, and the constructor stores a
 * label and an edit for each, whose caption, text and visibility ShowModel fills in. Buttons and
 * keys run through Act, which calls the model, redraws and closes the window when the model's
 * outcome is no longer Open. The window keeps only a reference, so the model must outlive it.
 */
#include "cards/query/TFrmCustomerQuery.h"

#include "cards/query/QueryWindowClose.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cards {

namespace {

using MemberButton = CustomerQueryModel::Button;

} // namespace

// The groups come first because the replaced-card label needs the card box as its parent; that is
// why m_replaced starts as null. Connections follow once the buttons exist, and the first
// ShowModel comes after all widgets are in place.
TFrmCustomerQuery::TFrmCustomerQuery(CustomerQueryModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_replaced(nullptr)
{
    setObjectName("FrmCustomerQuery");
    setWindowTitle(ui::Q(customerquerytexts::kCaption));
    // Lays the fields out three to a row, each as a label and an edit side by side. The fifth name
    // has i = 4 and lands in row 1 with its label in column 2 and its edit in column 3. The labels
    // stay empty here, since their captions depend on the model and are set by ShowModel.
    auto group = [this](const char *caption, const std::vector<const char *> &names) {
        auto *box = new QGroupBox(QString::fromUtf8(caption), this);
        auto *grid = new QGridLayout(box);
        int i = 0;
        for (const char *name : names) {
            auto *label = new QLabel(box);
            auto *edit = new QLineEdit(box);
            edit->setReadOnly(true);
            edit->setObjectName(QString::fromUtf8(name));
            grid->addWidget(label, i / 3, (i % 3) * 2);
            grid->addWidget(edit, i / 3, (i % 3) * 2 + 1);
            // Both maps get the same key in the same step; ShowModel relies on this when it looks
            // up the label that belongs to an edit.
            m_labels[name] = label;
            m_edits[name] = edit;
            ++i;
        }
        return std::pair{box, grid};
    };
    auto [card, cardGrid] = group("默认卡信息", CustomerQueryModel::CardFields());
    m_replaced = new QLabel(QString::fromUtf8("已换卡"), card);
    m_replaced->setObjectName("imgRePlace");
    // Three label and edit pairs use columns 0 to 5, so column 6 is the first free one; the label
    // spans rows 0 and 1. More fields per row in the group lambda would collide with it.
    cardGrid->addWidget(m_replaced, 0, 6, 2, 1);
    auto [member, memberGrid] = group("身份信息", CustomerQueryModel::MemberFields());
    auto [wallet, walletGrid] = group("默认卡钱包", CustomerQueryModel::WalletFields());
    (void)memberGrid;
    (void)walletGrid;

    // The map entry is what lets ShowModel hide the button and the loop below connect it. Without
    // auto-default, Enter in a field does not press a button.
    auto addButton = [this](MemberButton which, const char *caption, const char *name) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        m_buttons[which] = button;
        return button;
    };
    // hidden buttons give up their place: the row closes up from the left
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addButton(MemberButton::Password, "修改密码", "btnPw"));
    buttons->addWidget(addButton(MemberButton::Switch, "切换为电子卡", "btnToOnlie"));
    buttons->addWidget(addButton(MemberButton::Reissue, "补发实体卡", "btnCard"));
    buttons->addWidget(addButton(MemberButton::Detail, "查看卡明细", "btnCardDetail"));
    buttons->addWidget(addButton(MemberButton::Wallet, cardquerytexts::kWalletOn, "btnCardChange"));
    // The stretch takes up the room left by hidden buttons, which keeps OK and cancel at the right
    // edge.
    buttons->addStretch(1);
    auto *ok = new QPushButton(QString::fromUtf8("确定(F2)"), this);
    ok->setObjectName("btnOK");
    auto *cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName("btnCancel");
    for (QPushButton *button : {ok, cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(card);
    layout->addWidget(member);
    layout->addWidget(wallet);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { Act([this] { m_model.Ok(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { Act([this] { m_model.Cancel(); }); });
    // Each service button has its model method here; a new button needs an entry as well as its
    // addButton call.
    const std::pair<MemberButton, void (CustomerQueryModel::*)()> actions[] = {
        {MemberButton::Password, &CustomerQueryModel::ChangePassword},
        {MemberButton::Switch, &CustomerQueryModel::SwitchToElectronic},
        {MemberButton::Reissue, &CustomerQueryModel::Reissue},
        {MemberButton::Detail, &CustomerQueryModel::ShowDetail},
        {MemberButton::Wallet, &CustomerQueryModel::ToggleWallet}};
    // The method pointer is captured by value, because the table is a local that is gone when the
    // click arrives.
    for (const auto &[which, action] : actions)
        connect(m_buttons[which], &QPushButton::clicked, this,
                [this, action] { Act([this, action] { (m_model.*action)(); }); });
    resize(860, 560);
    ShowModel();
    InstallKeyRouting();
}

QLineEdit *TFrmCustomerQuery::FieldEdit(const std::string &name) const
{
    // An unknown name gives null and adds nothing to the map, so a lookup cannot leave a null edit
    // for the next redraw.
    const auto found = m_edits.find(name);
    return found == m_edits.end() ? nullptr : found->second;
}

QLabel *TFrmCustomerQuery::FieldLabel(const std::string &name) const
{
    const auto found = m_labels.find(name);
    return found == m_labels.end() ? nullptr : found->second;
}

void TFrmCustomerQuery::ShowModel()
{
    // Label and edit are shown or hidden together. The text is set even for a hidden field, so it
    // is current when the model shows the field again.
    for (const auto &[name, edit] : m_edits) {
        const bool visible = m_model.FieldVisible(name);
        edit->setText(ui::Q(m_model.Field(name)));
        edit->setVisible(visible);
        QLabel *label = m_labels[name];
        label->setText(ui::Q(m_model.Caption(name)));
        label->setVisible(visible);
    }
    for (const auto &[which, button] : m_buttons)
        button->setVisible(m_model.ButtonVisible(which));
    // The wallet button's caption changes with the member's wallet state, so it is refreshed on
    // each redraw and not only when the window is built.
    m_buttons[MemberButton::Wallet]->setText(ui::Q(m_model.WalletCaption()));
    m_replaced->setVisible(m_model.ShowsReplaced());
}

void TFrmCustomerQuery::Act(const std::function<void()> &action)
{
    // Public so that callers can run an action just as a click does, with the redraw and the
    // possible close included. Calling the model directly would leave the window showing old
    // values.
    ActAndClose(*this, m_model, action, [this] { ShowModel(); });
}

bool TFrmCustomerQuery::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // F2 ends the query with OK, Esc and F12 with cancel, each recorded in the model before the
    // window closes.
    return OkCancelKey(key, m_model, [this](const std::function<void()> &action) { Act(action); });
}

void RunCustomerQueryWindow(CustomerQueryModel &model, const ui::DialogContext &context)
{
    // Blocks until the window closes. The caller learns the outcome from the model's State(), not
    // from a return value.
    TFrmCustomerQuery window(model, context);
    window.exec();
}

} // namespace cards
