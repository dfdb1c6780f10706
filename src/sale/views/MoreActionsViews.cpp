/*
 * Draws two touch dialogs, the panel of action buttons and the help centre, and leaves the
 * decisions to their models. In the panel a click calls the model first and then Finish, which
 * reads the model's State to accept, reject or stay open. The help centre is filled once, in its
 * constructor, and its two link labels answer mouse releases through the event filter. Both Run
 * functions build the dialog on the stack and block in exec; the dialogs hold their model by
 * reference, so it must outlive the call.
 */
#include "sale/views/MoreActionsViews.h"

#include "ui/ItemPictures.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sale {

namespace {

QLabel *NamedLabel(QWidget *parent, const char *name, const std::string &text)
{
    auto *label = new QLabel(ui::Q(text), parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TFrmTouchMoreAction::TFrmTouchMoreAction(MoreActionsModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_model(model)
{
    setObjectName("FrmTouchMoreAction");
    setWindowTitle(ui::Q(MoreActionsModel::Caption()));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // The index i ties a button to its entry in Buttons(), to Click(i) and to its place in rows of
    // five: i = 7 is "btn8", in grid row 1, column 2.
    for (int i = 0; i < kMoreActionButtons; ++i) {
        const TMoreActionButton &bound = m_model.Buttons()[static_cast<std::size_t>(i)];
        auto *button = new QPushButton(this);
        button->setObjectName(QString("btn%1").arg(i + 1));
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(110, 70);
        // A button without an action keeps its place in the grid but gets no picture or text. Its
        // click is still connected, so the model's Click must accept such an index too.
        if (!bound.ActionName.empty()) {
            const ui::TButtonPictures pictures =
                ui::LoadButtonPictures(bound.Caption, std::string(), true, context.ScreenWidth());
            if (!pictures.Up.isNull()) {
                button->setIcon(pictures.Up);
                // Qt scales an icon down to the button's icon size, which is small by default;
                // taking the picture's own size shows it whole.
                button->setIconSize(pictures.Up.size());
            }
            button->setText(ui::Q(bound.Caption));
        }
        connect(button, &QPushButton::clicked, this, [this, i] {
            m_model.Click(i);
            Finish();
        });
        grid->addWidget(button, i / 5, i % 5);
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
    layout->addLayout(grid);
    auto *fixed = new QHBoxLayout;
    // Builds one button of the lower row around a step of the model, given as a member pointer,
    // and returns it so that the caller can keep it, as is done for btnWEB.
    const auto add = [&](const char *name, const char *caption, void (MoreActionsModel::*step)()) {
        auto *button = new QPushButton(ui::Q(caption), this);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, step] { Step(step); });
        fixed->addWidget(button);
        return button;
    };
    add("btnLock", "锁屏", &MoreActionsModel::Lock);
    add("btnMin", "最小化", &MoreActionsModel::Minimise);
    add("btnExit", "退出", &MoreActionsModel::Exit);
    m_web = add("btnWEB", "后台", &MoreActionsModel::Web);
    m_web->setVisible(m_model.WebVisible());
    add("btnClose", "关闭", &MoreActionsModel::Close);
    layout->addLayout(fixed);
    InstallKeyRouting();
}

void TFrmTouchMoreAction::Step(void (MoreActionsModel::*step)())
{
    (m_model.*step)();
    Finish();
}

// Any state other than Ok and Closed leaves the panel open, so a click that settles nothing can be
// followed by another.
void TFrmTouchMoreAction::Finish()
{
    if (m_model.State() == MoreActionsModel::Result::Ok)
        accept();
    else if (m_model.State() == MoreActionsModel::Result::Closed) {
        hide();
        reject();
    }
}

bool TFrmTouchMoreAction::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // Escape takes the same path as btnClose, so the model learns of the closing before the dialog
    // ends. True tells the caller that the key is used up.
    if (key == core::PromptKey::Escape) {
        Step(&MoreActionsModel::Close);
        return true;
    }
    return false;
}

void RunMoreActionsPanel(MoreActionsModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmTouchMoreAction panel(model, context, parent);
    panel.exec();
}

TFrmUserHelp::TFrmUserHelp(UserHelpModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_model(model)
    , m_picture(new QLabel(this))
    , m_password(NamedLabel(this, "lblPassword", "修改密码"))
    , m_cancel(NamedLabel(this, "lbl4", "取消(ESC)"))
{
    setObjectName("FrmUserHelp");
    setWindowTitle(ui::Q(UserHelpModel::Caption()));
    m_picture->setObjectName("imgTitle");
    m_picture->setMinimumSize(160, 160);
    const std::filesystem::path qr = m_model.QrPicture();
    // The file name is kept only when the picture really loaded; with no path, or a file that
    // fails to load, PictureFile() stays empty and the label gets no pixmap.
    if (!qr.empty())
        if (const auto picture = ui::LoadPictureAsBitmap(qr.string())) {
            m_picture->setPixmap(*picture);
            m_pictureFile = QString::fromStdString(qr.string());
        }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel(this, "lblBook", m_model.BookText()));
    auto *grid = new QGridLayout;
    const std::array<std::pair<const char *, std::string>, 4> rows = {{
        {"lblName", m_model.UserCode()},
        {"lblMachineName", m_model.MachineNumber()},
        {"lblMac", m_model.MachineId()},
        {"lblPhone", m_model.Hotline()},
    }};
    // Runs parallel to rows: captions[1] "收银机号：" stands beside the label lblMachineName. A new row
    // needs an entry at the same index in both arrays.
    const std::array<const char *, 4> captions = {"登录账号：", "收银机号：", "机器码：", "客服热线："};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(ui::Q(captions[i]), this), static_cast<int>(i), 0);
        grid->addWidget(NamedLabel(this, rows[i].first, rows[i].second), static_cast<int>(i), 1);
    }
    layout->addLayout(grid);
    layout->addWidget(NamedLabel(this, "lblVersion", m_model.VersionText()));
    layout->addWidget(new QLabel(ui::Q("微信客服："), this));
    layout->addWidget(m_picture);
    auto *footer = new QHBoxLayout;
    // A QLabel has no clicked signal, so the dialog filters the events of these two labels and
    // answers their mouse release in eventFilter.
    for (QLabel *link : {m_password, m_cancel}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
        footer->addWidget(link);
    }
    auto *close = new QPushButton(ui::Q("关闭"), this);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(close);
    layout->addLayout(footer);
    InstallKeyRouting();
    close->setFocus();
}

bool TFrmUserHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_password) {
            m_model.ChangePassword();
            return true;
        }
        if (watched == m_cancel) {
            reject();
            return true;
        }
    }
    return TouchDialog::eventFilter(watched, event);
}

bool TFrmUserHelp::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        reject();
        return true;
    }
    return false;
}

void RunUserHelp(UserHelpModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmUserHelp help(model, context, parent);
    help.exec();
}

} // namespace sale
