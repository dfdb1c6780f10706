/*
 * Builds the card query window and keeps it in step with a CardQueryModel that it holds by
 * reference. The constructor registers the edits by label, the buttons by their enum value and the
 * stamps by picture; ShowModel walks these maps and copies text and visibility out of the model.
 * The connected buttons, the keys and the coupon page go through Act, which runs a model method,
 * redraws and closes the window once the model has decided. The double click on the printed number
 * only redraws. The model has to outlive the window.
 */
#include "cards/query/TFrmCardQuery.h"

#include "cards/common/LabelledEdits.h"
#include "cards/query/QueryWindowClose.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

using QueryButton = CardQueryModel::Button;
using QueryPage = CardQueryModel::Page;
using QueryPicture = CardQueryModel::Picture;

//! Double clicks on the printed number reach the model.
class TPrintedNumFilter final : public QObject
{
public:
    // The parent owns the filter, so it lives as long as the window it is given;
    // installEventFilter itself takes no ownership.
    TPrintedNumFilter(QObject *parent, std::function<void()> onDoubleClick)
        : QObject(parent)
        , m_onDoubleClick(std::move(onDoubleClick))
    {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning true consumes the double click, so the line edit does not also select the word
        // under the cursor. Other events pass on, which keeps normal clicks and focus working.
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_onDoubleClick();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

TFrmCardQuery::TFrmCardQuery(CardQueryModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_pages(new QTabWidget(this))
    , m_coupons(new QTableWidget(this))
{
    setObjectName("FrmCardQuery");
    setWindowTitle(ui::Q(cardquerytexts::kCaption));
    // Each call adds its edits to the shared m_edits, so a label has to be unique across the
    // groups and pages. The label is also the key under which ShowModel asks the model for the
    // text.
    const auto fieldGrid = [this](QWidget *owner, std::initializer_list<const char *> labels, int columns) {
        return AddLabelledEdits(owner, labels, columns, m_edits);
    };
    auto *top = new QWidget(this);
    fieldGrid(top, {"会员编号", "登记时间", "表面卡号", "卡状态", "卡类型", "发卡时间", "分店", "有效日期", "卡介质"}, 3);
    // This must follow the grid that registers the label: operator[] on an unknown key would
    // insert a null edit, which is then dereferenced. The handler redraws without Act, as the
    // double click changes what is shown and does not close the window.
    m_edits["表面卡号"]->installEventFilter(new TPrintedNumFilter(this, [this] {
        m_model.ShowOtherNumber();
        ShowModel();
    }));
    auto *holder = new QGroupBox(QString::fromUtf8("会员信息"), this);
    fieldGrid(holder, {"姓名", "电话", "生日", "证件", "证件号", "性别"}, 3);

    auto *wallet = new QWidget(m_pages);
    QGridLayout *walletGrid =
        fieldGrid(wallet, {"累计消费", "累计存款", "当前余额", "当前积分", "零钱包余额", "赠送金额"}, 2);
    // The stamps take row 3, columns 0 to 2, and the buttons below take row 4. Both rows are fixed
    // numbers, so check them when the number of wallet fields changes.
    int column = 0;
    for (const auto &[picture, name] : {std::pair{QueryPicture::Lost, "imgLost"},
                                        std::pair{QueryPicture::Locked, "imgLock"},
                                        std::pair{QueryPicture::Replaced, "imgReplaced"}}) {
        auto *label = new QLabel(wallet);
        label->setObjectName(name);
        label->setText(QString::fromUtf8(picture == QueryPicture::Lost     ? "挂失"
                                         : picture == QueryPicture::Locked ? "锁定"
                                                                           : "已换卡"));
        walletGrid->addWidget(label, 3, column++);
        m_pictures[picture] = label;
    }
    // Registers the button for ShowModel and for the connections below. Auto-default is switched
    // off because a QDialog would otherwise let Enter press one of its push buttons.
    auto addButton = [this](QWidget *owner, QueryButton which, const char *caption, const char *name) {
        auto *button = new QPushButton(QString::fromUtf8(caption), owner);
        button->setObjectName(name);
        button->setAutoDefault(false);
        m_buttons[which] = button;
        return button;
    };
    walletGrid->addWidget(addButton(wallet, QueryButton::Detail, "查看卡明细", "btnDetail"), 4, 0);
    walletGrid->addWidget(addButton(wallet, QueryButton::Wallet, cardquerytexts::kWalletOn, "btnWallet"), 4, 1);
    walletGrid->addWidget(addButton(wallet, QueryButton::Upgrade, "检测升级卡类型", "btnUpgrade"), 4, 2);
    // The order of the addTab calls fixes the tab indexes 0 to 3 that ShowModel uses in its page
    // table. A page inserted here shifts the later ones and needs the same change there.
    m_pages->addTab(wallet, QString::fromUtf8("电子钱包"));
    auto *statistics = new QWidget(m_pages);
    fieldGrid(statistics, {"累计发票", "刷卡总次数", "卡存款次数", "卡消费次数", "卡发票次数", "累计付款"}, 2);
    m_pages->addTab(statistics, QString::fromUtf8("消费卡统计"));
    auto *client = new QWidget(m_pages);
    fieldGrid(client, {"客户代码", "客户姓名", "累计消费次数", "累计消费金额"}, 2);
    m_pages->addTab(client, QString::fromUtf8("关联客户信息"));
    m_coupons->setObjectName("asgTickets");
    m_coupons->verticalHeader()->hide();
    m_coupons->horizontalHeader()->hide();
    m_coupons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pages->addTab(m_coupons, QString::fromUtf8("可用消费券"));

    auto *ok = new QPushButton(QString::fromUtf8("确定(F2)"), this);
    ok->setObjectName("btnOK");
    auto *cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName("btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addButton(this, QueryButton::Password, "修改密码", "btnPassword"));
    buttons->addWidget(addButton(this, QueryButton::Switch, "切换为电子卡", "btnSwitch"));
    buttons->addWidget(addButton(this, QueryButton::Reissue, "补发实体卡", "btnReissue"));
    buttons->addWidget(addButton(this, QueryButton::Repair, "卡修复", "btnRepair"));
    buttons->addStretch(1);
    for (QPushButton *button : {ok, cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(holder);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { Act([this] { m_model.Ok(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { Act([this] { m_model.Cancel(); }); });
    // Pairs buttons with model methods, so a further service needs a line here besides its
    // addButton call; m_buttons[which] must already hold the button when the loop connects it.
    const std::pair<QueryButton, void (CardQueryModel::*)()> actions[] = {
        {QueryButton::Password, &CardQueryModel::ChangePassword}, {QueryButton::Switch, &CardQueryModel::SwitchToElectronic},
        {QueryButton::Reissue, &CardQueryModel::Reissue},         {QueryButton::Repair, &CardQueryModel::Repair},
        {QueryButton::Upgrade, &CardQueryModel::CheckUpgrade},    {QueryButton::Detail, &CardQueryModel::ShowDetail}};
    for (const auto &[which, action] : actions)
        connect(m_buttons[which], &QPushButton::clicked, this, [this, action] { Act([this, action] { (m_model.*action)(); }); });
    // Connected after the pages are added, because adding the first tab already emits
    // currentChanged. The page is compared by widget and not by index, so this check survives a
    // reordering of the tabs.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pages->widget(index) == m_coupons)
            Act([this] { m_model.OpenCouponPage(); });
    });
    resize(900, 640);
    // The first fill needs the complete set of widgets, since ShowModel dereferences the wallet
    // button and addresses all four tabs.
    ShowModel();
    InstallKeyRouting();
}

QLineEdit *TFrmCardQuery::FieldEdit(const std::string &label) const
{
    // Uses find and not operator[], which would need a non-const map and would leave a null edit
    // behind for ShowModel to trip over. An unknown label gives null.
    const auto found = m_edits.find(label);
    return found == m_edits.end() ? nullptr : found->second;
}

QPushButton *TFrmCardQuery::Button(CardQueryModel::Button button) const
{
    // A button that was never registered makes at() throw std::out_of_range; unlike FieldEdit
    // there is no null result to test for.
    return m_buttons.at(button);
}

QLabel *TFrmCardQuery::Picture(CardQueryModel::Picture picture) const
{
    return m_pictures.at(picture);
}

void TFrmCardQuery::ShowModel()
{
    // Text is set on hidden edits too, so a field that the model shows again already carries its
    // current value.
    for (const auto &[label, edit] : m_edits) {
        edit->setText(ui::Q(m_model.Field(label)));
        edit->setVisible(m_model.FieldVisible(label));
    }
    for (const auto &[which, button] : m_buttons)
        button->setVisible(m_model.ButtonVisible(which));
    // The caption is read again on each redraw because it follows the model's wallet state; the
    // text given in the constructor is only a starting value.
    m_buttons[QueryButton::Wallet]->setText(ui::Q(m_model.WalletCaption()));
    for (const auto &[picture, label] : m_pictures)
        label->setVisible(m_model.Shows(picture));
    // The numbers are tab positions in the order of the constructor's addTab calls, not values of
    // the enum.
    const std::pair<QueryPage, int> pages[] = {{QueryPage::Wallet, 0}, {QueryPage::Statistics, 1},
                                               {QueryPage::Client, 2}, {QueryPage::Coupons, 3}};
    for (const auto &[page, index] : pages)
        m_pages->setTabVisible(index, m_model.PageVisible(page));
    // The model's first row holds the titles: the grid's own headers are hidden and row 0 is
    // centred in their place. A title row with two coupons therefore gives three grid rows. The
    // first row also sets the width, so the rows are expected to be equally long; with no rows the
    // width is 0, which avoids calling front() on an empty list.
    const auto &rows = m_model.CouponRows();
    m_coupons->setRowCount(static_cast<int>(rows.size()));
    m_coupons->setColumnCount(rows.empty() ? 0 : static_cast<int>(rows.front().size()));
    // Must come after the column count and be repeated on each redraw: a column dropped by an
    // empty list comes back visible when rows return.
    m_coupons->setColumnHidden(0, true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c) {
            auto *item = new QTableWidgetItem(ui::Q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            if (r == 0)
                item->setTextAlignment(Qt::AlignCenter);
            else if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // redraws do not pile up items.
            m_coupons->setItem(r, c, item);
        }
}

void TFrmCardQuery::Act(const std::function<void()> &action)
{
    // The redraw runs before the window may close, so the model's last state is on the screen even
    // for an action that ends the query.
    ActAndClose(*this, m_model, action, [this] { ShowModel(); });
}

bool TFrmCardQuery::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // The keys take the same way through Act as the OK and cancel buttons. False means that the
    // key was not used here.
    return OkCancelKey(key, m_model, [this](const std::function<void()> &action) { Act(action); });
}

void RunCardQueryWindow(CardQueryModel &model, const ui::DialogContext &context)
{
    // The result of exec() is dropped on purpose of the design: accept or reject only mirrors the
    // model's State(), which the caller can still read from the model.
    TFrmCardQuery window(model, context);
    window.exec();
}

} // namespace cards
