/*
 * Shows messages and picks their recipients in modal dialogs. Each function at the end that opens
 * a window builds a model, puts a dialog on it and runs exec until the user is done; any choice is
 * then read from the model. The reader and the pager share one pane for the content and plug in
 * their own actions as callbacks. A body goes either to an HTML view that limits links and
 * resources or to a plain text field. Dialogs hold their models by reference, so each model is
 * declared first and destroyed last.
 */
#include "shell/messages/views/MessageWindows.h"
#include "ui/QtPrompt.h"

#include <QByteArray>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace shell::messages {

using ui::Q;
using ui::S;

// Switches off the browser's own link handling, so a click only emits anchorClicked and the lambda
// decides. A link opens when its scheme is http or https, confirmLink is set and confirmLink
// returns true; without a confirmLink no link opens.
TRestrictedHtmlView::TRestrictedHtmlView(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            if (confirmLink && confirmLink(url))
                QDesktopServices::openUrl(url);
    });
}

// Called by the text document for the resources its HTML names. The base class version, which can
// read local files, is not called: whatever is not an embedded picture gives an empty result, and
// its name is kept in m_refused.
QVariant TRestrictedHtmlView::loadResource(int type, const QUrl &name)
{
    // Only pictures carried inside the message itself are shown.
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("data")) {
        // In "data:image/png;base64,AAAA" the comma is at index 21, the 21 characters before it
        // end with ";base64", and the data starts at index 22. A data address without that marker
        // is refused.
        const QString text = name.toString();
        const int comma = text.indexOf(QLatin1Char(','));
        if (comma > 0 && text.left(comma).endsWith(QLatin1String(";base64"))) {
            QImage image;
            // Data that does not decode to a picture falls through and is recorded as refused like
            // the rest.
            if (image.loadFromData(QByteArray::fromBase64(text.mid(comma + 1).toLatin1())))
                return image;
        }
    }
    m_refused.push_back(name.toString());
    return {};
}

// Both body widgets take m_pages as their parent in the initializer list. Members are initialized
// in the order of their declaration, so m_pages has to be declared before them.
TMessageBodyView::TMessageBodyView(core::IPrompt *prompt, QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
    , m_html(new TRestrictedHtmlView(m_pages))
    , m_plain(new QPlainTextEdit(m_pages))
{
    m_html->setObjectName(QStringLiteral("HtmlBody"));
    m_plain->setObjectName(QStringLiteral("PlainBody"));
    m_plain->setReadOnly(true);
    m_pages->addWidget(m_html);
    m_pages->addWidget(m_plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // The lambda keeps the prompt pointer, so the prompt must live as long as this view. With a
    // null prompt the answer is no.
    m_html->confirmLink = [prompt](const QUrl &url) {
        return prompt && prompt->confirm("确定要打开链接吗？\n" + S(url.toString()));
    };
}

// Kinds other than Html go to the plain text field, where markup appears as it is written. The
// page that is not shown keeps its old text, so HtmlShown and not the contents tells which one
// counts.
void TMessageBodyView::Show(const TMessageBody &body)
{
    if (body.Kind == TBodyKind::Html) {
        m_html->setHtml(Q(body.Text));
        m_pages->setCurrentWidget(m_html);
    } else {
        m_plain->setPlainText(Q(body.Text));
        m_pages->setCurrentWidget(m_plain);
    }
}

bool TMessageBodyView::HtmlShown() const
{
    return m_pages->currentWidget() == m_html;
}

namespace {

QLabel *MessageLabel(const std::string &text, QWidget *parent)
{
    auto *label = new QLabel(Q(text), parent);
    // By default a QLabel guesses the format and would render markup found in a subject or a name;
    // this makes it show the characters themselves.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The common pane of the reader and the pager. It leaves the button row empty and the callbacks
// unset; a derived dialog adds its buttons, sets onDownload and onClose and calls ShowContent.
TMessagePaneDialog::TMessagePaneDialog(const std::string &caption,
                                       core::IPrompt *prompt,
                                       const ui::DialogContext &context,
                                       QWidget *parent)
    : TouchDialog(context, parent, false)
{
    setWindowTitle(Q(caption));
    resize(720, 560);
    auto *layout = new QVBoxLayout(this);
    m_subject = MessageLabel("", this);
    layout->addWidget(m_subject);
    auto *line = new QHBoxLayout;
    m_people = MessageLabel("", this);
    m_time = MessageLabel("", this);
    line->addWidget(m_people, 1);
    line->addWidget(m_time);
    layout->addLayout(line);
    m_body = new TMessageBodyView(prompt, this);
    layout->addWidget(m_body, 1);
    m_attachments = new QListWidget(this);
    m_attachments->setToolTip(QStringLiteral("双击可下载"));
    m_attachments->setMaximumHeight(90);
    layout->addWidget(m_attachments);
    connect(m_attachments, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The row equals the index in the Attachments list of the content, because ShowContent
        // adds the names in that order. onDownload is tested at the click, so a derived
        // constructor can set it later.
        if (onDownload)
            onDownload(m_attachments->row(item));
    });
    m_buttons = new QHBoxLayout;
    layout->addLayout(m_buttons);
}

// Replaces everything shown, so the pager can call it for each page.
void TMessagePaneDialog::ShowContent(const TMessageContent &content)
{
    m_subject->setText(Q(content.Subject));
    m_people->setText(Q(content.PeopleLabel + content.People));
    m_time->setText(Q(content.Time));
    m_body->Show(content.Body);
    // Without the clear the attachments of the previous message would stay in the list and the row
    // numbers would no longer fit the content.
    m_attachments->clear();
    for (const std::string &name : content.Attachments)
        m_attachments->addItem(Q(name));
}

// Adds both buttons behind a stretch, so buttons put in the row earlier, like the pager's two,
// stay on the left. The reply button is returned so that the caller can hide it.
QPushButton *TMessagePaneDialog::AddReplyAndClose(const std::function<void()> &reply)
{
    Buttons()->addStretch();
    auto *replyButton = new QPushButton(QStringLiteral("回复"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    Buttons()->addWidget(replyButton);
    Buttons()->addWidget(close);
    // Keeps its own copy of reply, which must not be empty since it is called without a test. The
    // dialog ends as accepted, and onClose is not called on this path.
    connect(replyButton, &QPushButton::clicked, this, [this, reply] {
        reply();
        accept();
    });
    connect(close, &QPushButton::clicked, this, [this] {
        // The model hears of the closing before the dialog ends.
        if (onClose)
            onClose();
        reject();
    });
    return replyButton;
}

// Escape takes the same steps as the close button, onClose first and then reject. Other keys give
// false and are not handled here.
bool TMessagePaneDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key != core::PromptKey::Escape)
        return false;
    if (onClose)
        onClose();
    reject();
    return true;
}

// The constructor reads the content once and never again, so the model must have been opened
// before; ShowMessageReader and its relatives see to that.
TMessageReaderDialog::TMessageReaderDialog(TMessageReaderModel &model,
                                           const ui::DialogContext &context,
                                           QWidget *parent)
    : TMessagePaneDialog(TMessageReaderModel::kCaption, model.Prompt(), context, parent)
    , m_model(model)
{
    ShowContent(m_model.Content());
    Attachments()->setVisible(m_model.AttachmentsVisible());
    onDownload = [this](int row) { m_model.DownloadAttachment(row); };
    onClose = [this] { m_model.Close(); };
    // The pane owns the button; the pointer is kept to set its visibility from the model.
    m_reply = AddReplyAndClose([this] { m_model.Reply(); });
    m_reply->setVisible(m_model.ReplyVisible());
    InstallKeyRouting();
}

// Shows one unread message at a time. The buttons move the model to another message and Refresh
// then draws it; a reply ends the whole pager, as AddReplyAndClose accepts the dialog.
TUnreadPagerDialog::TUnreadPagerDialog(TUnreadPagerModel &model, const ui::DialogContext &context, QWidget *parent)
    : TMessagePaneDialog(TUnreadPagerModel::kCaption, model.Prompt(), context, parent)
    , m_model(model)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    onDownload = [this](int row) { m_model.DownloadAttachment(row); };
    onClose = [this] { m_model.Close(); };
    m_previous = new QPushButton(QStringLiteral("上一页"), this);
    m_next = new QPushButton(QStringLiteral("下一页"), this);
    // These go into the row before AddReplyAndClose adds its stretch, which keeps them at the left
    // edge.
    Buttons()->addWidget(m_previous);
    Buttons()->addWidget(m_next);
    AddReplyAndClose([this] { m_model.Reply(); });
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_model.Previous();
        Refresh();
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_model.Next();
        Refresh();
    });
    InstallKeyRouting();
    // Comes last, because Refresh uses the two page buttons.
    Refresh();
}

void TUnreadPagerDialog::Refresh()
{
    ShowContent(m_model.Content());
    m_previous->setVisible(m_model.PreviousVisible());
    m_next->setVisible(m_model.NextVisible());
}

// Lets the user tick people in a grid, narrowed by a tree node, a text filter and an optional
// online box. The model holds the ticks, and each action that changes the rows or ticks as a whole
// calls FillGrid to draw them again.
TUserPickerDialog::TUserPickerDialog(TUserPickerModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setWindowTitle(Q(TUserPickerModel::kCaption));
    resize(820, 560);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_filter = new QLineEdit(this);
    top->addWidget(m_filter, 1);
    top->addWidget(new QLabel(Q(TUserPickerModel::kFilterLabel), this));
    m_online = new QCheckBox(Q(TUserPickerModel::kOnlineOnlyText), this);
    m_online->setVisible(m_model.OnlineBoxVisible());
    top->addWidget(m_online);
    layout->addLayout(top);
    auto *middle = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    const auto &nodes = m_model.Tree();
    // Node 0 becomes the root, so the model's tree must have at least one node. The others all
    // become direct children of the root.
    auto *root = new QTreeWidgetItem(m_tree, QStringList(Q(nodes.front().Text)));
    root->setData(0, Qt::UserRole, 0);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        auto *item = new QTreeWidgetItem(root, QStringList(Q(nodes[i].Text)));
        // Each item carries its index in the model's list, which the selection handler below
        // passes to ChooseNode.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    m_tree->expandAll();
    middle->addWidget(m_tree, 1);
    m_grid = new QTableWidget(this);
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("分店"), QStringLiteral("用户")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    middle->addWidget(m_grid, 2);
    layout->addLayout(middle, 1);
    auto *buttons = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("全部"), this);
    auto *none = new QPushButton(QStringLiteral("无"), this);
    auto *invert = new QPushButton(QStringLiteral("反选"), this);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *b : {all, none, invert})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // FillGrid sets the current item itself; without the flag that would choose the node again
        // and start another fill inside the running one. The item is null when the tree has no
        // current item.
        if (m_filling || !item)
            return;
        m_model.ChooseNode(item->data(0, Qt::UserRole).toInt());
        FillGrid();
    });
    connect(m_filter, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.SetFilter(S(text));
        FillGrid();
    });
    connect(m_online, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetOnlineOnly(on);
        FillGrid();
    });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Only changes by the user in the tick column count. No FillGrid follows, since the check
        // box already shows the new state.
        if (m_filling || item->column() != 0)
            return;
        m_model.Tick(item->row(), item->checkState() == Qt::Checked);
    });
    connect(all, &QPushButton::clicked, this, [this] {
        m_model.TickAll();
        FillGrid();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        m_model.TickNone();
        FillGrid();
    });
    connect(invert, &QPushButton::clicked, this, [this] {
        m_model.InvertTicks();
        FillGrid();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallKeyRouting();
    FillGrid();
}

// Draws the tree selection and the rows from the model, with m_filling set so that neither comes
// back as input.
void TUserPickerDialog::FillGrid()
{
    m_filling = true;
    const int chosen = m_model.ChosenNode();
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    // The root has no place among its own children, so indexes shift by one: node 0 is the root
    // and node 3 is child 2.
    m_tree->setCurrentItem(chosen == 0 ? root : root->child(chosen - 1));
    const auto &rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(rows[static_cast<std::size_t>(r)].Ticked ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(r, 0, tick);
        m_grid->setItem(r, 1, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)].BranchName)));
        m_grid->setItem(r, 2, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)].Name)));
    }
    m_filling = false;
}

bool TUserPickerDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    // The result is true when RouteOkCancel takes the key and false otherwise. The cast only marks
    // event as used; the comma expression gives false.
    return RouteOkCancel(key, [this] { accept(); }) || (static_cast<void>(event), false);
}

// Works on its own copy of env and supplies a file dialog only when the caller has set no chooser,
// so a chooser from outside is kept.
TMessageWindowsEnv WithSaveDialog(TMessageWindowsEnv env)
{
    if (!env.ChooseSaveFile)
        env.ChooseSaveFile = [](const std::string &name, const std::string &,
                                const std::string &filter) -> std::optional<std::filesystem::path> {
            // The suggested name goes last here, after the filter. The second text the chooser
            // receives is not used.
            const std::optional<std::string> path = ui::ChooseFile(nullptr, true, filter, name);
            if (!path)
                return std::nullopt;
            // Reads the string as UTF-8, so names with Chinese characters do not depend on the
            // local code page.
            return std::filesystem::u8path(*path);
        };
    return env;
}

// Shows a received message and tells whether the user replied. If the model cannot open the
// message, no dialog appears and the result is false.
bool ShowMessageReader(const TMessageWindowsEnv &env, model::TReceiveMessageBoard &received)
{
    TMessageReaderModel model(WithSaveDialog(env), &received, nullptr, TReaderMode::Received);
    if (!model.Open())
        return false;
    TMessageReaderDialog dialog(model, {});
    dialog.exec();
    return model.Replied();
}

void ShowSentMessage(const TMessageWindowsEnv &env, model::TMessageBoard &message)
{
    // The reader takes two message pointers, and the one that does not fit the mode is null: here
    // the received message, in ShowMessageReader the other.
    TMessageReaderModel model(WithSaveDialog(env), nullptr, &message, TReaderMode::Sent);
    if (!model.Open())
        return;
    TMessageReaderDialog dialog(model, {});
    dialog.exec();
}

// Uses the same reader in preview mode, with env passed on as it is and no file dialog added.
void ShowMessagePreview(const TMessageWindowsEnv &env, model::TMessageBoard &message)
{
    TMessageReaderModel model(env, nullptr, &message, TReaderMode::Preview);
    if (!model.Open())
        return;
    TMessageReaderDialog dialog(model, {});
    dialog.exec();
}

bool ShowUnreadMessages(const TMessageWindowsEnv &env, model::TReceiveMessageBoardArray &list)
{
    TUnreadPagerModel model(WithSaveDialog(env), list);
    if (!model.Start())
        return false;
    TUnreadPagerDialog dialog(model, {});
    dialog.exec();
    return false;
}

// The old selection is dropped first, so after a cancel it is empty and the result is false.
// Confirm runs only after the dialog was accepted.
bool SelectUsers(params::TCachedLists &lists, const std::string &bookCode, int tillBranchNum,
                 const model::TAppUserArray *preselected, std::unique_ptr<model::TAppUserArray> &selection)
{
    selection.reset();
    TUserPickerModel model(lists, bookCode, tillBranchNum, nullptr, preselected);
    TUserPickerDialog dialog(model, {});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    selection = model.Confirm();
    return true;
}

// Here list is both the preselection and the result. After a cancel it is unchanged.
bool SelectBranchUsers(params::TCachedLists &lists, const std::string &bookCode, int tillBranchNum,
                       const model::TBranch &branch, model::TAppUserArray &list)
{
    TUserPickerModel model(lists, bookCode, tillBranchNum, &branch, &list);
    TUserPickerDialog dialog(model, {});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The model was given a pointer to list, so the result is taken from it before list is
    // emptied.
    auto chosen = model.Confirm();
    list.Clear();
    // Hands the chosen users over to list one by one, in the order of the result.
    for (int i = 0; i < chosen->Count(); ++i)
        list.Add(chosen->ReleaseItem(i));
    return true;
}

} // namespace shell::messages
