// The message board's three modal windows and their show functions: the reader of one message,
// the pager over the unread messages (top-most) and the multi-select user picker. HTML bodies
// are shown in a restricted viewer: nothing runs, nothing is fetched from the network, and a
// link is opened only after the cashier confirms its address.
#pragma once

#include "shell/messages/MessageReaderModel.h"
#include "shell/messages/UnreadPagerModel.h"
#include "shell/messages/UserPickerModel.h"
#include "ui/TouchDialog.h"

#include <QTextBrowser>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTableWidget;
class QLineEdit;
class QCheckBox;
class QHBoxLayout;

namespace shell::messages {

//! An HTML viewer that loads only inline ("data:") pictures and follows a link only when
//! `confirmLink` agrees; QTextBrowser itself never runs scripts.
class TRestrictedHtmlView : public QTextBrowser
{
public:
    explicit TRestrictedHtmlView(QWidget *parent = nullptr);
    std::function<bool(const QUrl &)> confirmLink;
    //! The addresses refused so far (remote pictures, style sheets, local files).
    const QStringList &Refused() const { return m_refused; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QStringList m_refused;
};

//! The body area: the HTML view or the plain text view.
class TMessageBodyView : public QWidget
{
public:
    TMessageBodyView(core::IPrompt *prompt, QWidget *parent);
    void Show(const TMessageBody &body);
    TRestrictedHtmlView *Html() const { return m_html; }
    QPlainTextEdit *Plain() const { return m_plain; }
    bool HtmlShown() const;

private:
    QStackedWidget *m_pages;
    TRestrictedHtmlView *m_html;
    QPlainTextEdit *m_plain;
};

//! The message on show: subject, people and time, the body and the attachments (double-click
//! downloads); Esc closes through `onClose`.
class TMessagePaneDialog : public ui::TouchDialog
{
public:
    //! `prompt` asks before a link of the body is opened (none: links stay closed).
    TMessagePaneDialog(const std::string &caption, core::IPrompt *prompt, const ui::DialogContext &context,
                       QWidget *parent);
    TMessageBodyView *Body() const { return m_body; }
    QListWidget *Attachments() const { return m_attachments; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void ShowContent(const TMessageContent &content);
    //! The row of buttons under the message.
    QHBoxLayout *Buttons() const { return m_buttons; }
    //! "回复" (runs `reply`, then accepts) and "关闭" (onClose, then rejects) at the row's end.
    QPushButton *AddReplyAndClose(const std::function<void()> &reply);
    std::function<void()> onClose;
    std::function<void(int row)> onDownload;

private:
    QLabel *m_subject, *m_people, *m_time;
    TMessageBodyView *m_body;
    QListWidget *m_attachments;
    QHBoxLayout *m_buttons;
};

class TMessageReaderDialog : public TMessagePaneDialog
{
public:
    TMessageReaderDialog(TMessageReaderModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QPushButton *ReplyButton() const { return m_reply; }

private:
    TMessageReaderModel &m_model;
    QPushButton *m_reply;
};

class TUnreadPagerDialog : public TMessagePaneDialog
{
public:
    TUnreadPagerDialog(TUnreadPagerModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    void Refresh();

private:
    TUnreadPagerModel &m_model;
    QPushButton *m_previous, *m_next;
};

class TUserPickerDialog : public ui::TouchDialog
{
public:
    TUserPickerDialog(TUserPickerModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QTreeWidget *Tree() const { return m_tree; }
    QTableWidget *Grid() const { return m_grid; }
    QCheckBox *OnlineOnly() const { return m_online; }
    void FillGrid();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    TUserPickerModel &m_model;
    QTreeWidget *m_tree;
    QTableWidget *m_grid;
    QLineEdit *m_filter;
    QCheckBox *m_online;
    bool m_filling = false;
};

//! The save dialog of the attachments (QFileDialog) where `env` has none.
TMessageWindowsEnv WithSaveDialog(TMessageWindowsEnv env);

//! True when the cashier chose "回复".
bool ShowMessageReader(const TMessageWindowsEnv &env, model::TReceiveMessageBoard &received);
void ShowSentMessage(const TMessageWindowsEnv &env, model::TMessageBoard &message);
void ShowMessagePreview(const TMessageWindowsEnv &env, model::TMessageBoard &message);
//! The pager when the list has messages; always false.
bool ShowUnreadMessages(const TMessageWindowsEnv &env, model::TReceiveMessageBoardArray &list);
//! True on "确定" with a new array of the ticked users; on cancel false and no selection.
bool SelectUsers(params::TCachedLists &lists, const std::string &bookCode, int tillBranchNum,
                 const model::TAppUserArray *preselected, std::unique_ptr<model::TAppUserArray> &selection);
//! The users of one branch; true on "确定", `list` then holds the ticked users.
bool SelectBranchUsers(params::TCachedLists &lists, const std::string &bookCode, int tillBranchNum,
                       const model::TBranch &branch, model::TAppUserArray &list);

} // namespace shell::messages
