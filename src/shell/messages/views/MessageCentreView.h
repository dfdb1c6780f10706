// The message centre frame on the main window's second page: the navigation bar of two groups,
// the pages without tabs (compose, five folders, the sent box) and the exit picture. Each page
// view shows its model and forwards clicks to it.
#pragma once

#include "shell/messages/MessageCentreModel.h"

#include <QTextEdit>
#include <QWidget>

#include <map>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace shell::messages {

//! The body editor: HTML; a web address typed before Enter becomes a link, and a click on a
//! link opens it only after the cashier confirms its address.
class TMessageBodyEditor : public QTextEdit
{
public:
    TMessageBodyEditor(core::IPrompt *prompt, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    core::IPrompt *m_prompt;
};

class TFolderPageView : public QWidget
{
public:
    TFolderPageView(TFolderPageModel &model, QWidget *parent = nullptr);
    void Refresh();
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *Button(const std::string &text) const;
    QWidget *FilterPanel() const { return m_filter; }
    QWidget *DatePanel() const { return m_dates; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    //! A double-click on the branch box opens the branch chooser.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FitSubjectColumn();

    TFolderPageModel &m_model;
    QWidget *m_filter, *m_dates;
    QLineEdit *m_condition;
    QComboBox *m_branch, *m_sender;
    QDateEdit *m_from, *m_to;
    QTableWidget *m_grid;
    std::map<std::string, QPushButton *> m_buttons;
    bool m_filling = false;
};

class TSentBoxView : public QWidget
{
public:
    TSentBoxView(TSentBoxModel &model, QWidget *parent = nullptr);
    void Refresh();
    QTableWidget *Grid() const { return m_grid; }

private:
    TSentBoxModel &m_model;
    QLineEdit *m_condition;
    QDateEdit *m_from, *m_to;
    QCheckBox *m_details, *m_read, *m_unread;
    QPushButton *m_pin, *m_unpin;
    QTableWidget *m_grid;
};

class TComposeView : public QWidget
{
public:
    TComposeView(TComposeModel &model, core::IPrompt *prompt, QWidget *parent = nullptr);
    void Refresh();
    TMessageBodyEditor *Editor() const { return m_editor; }

protected:
    //! A click on the panel of the send buttons adds a text to the body.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TComposeModel &m_model;
    QPushButton *m_recipientsButton;
    QLineEdit *m_recipients;
    QLineEdit *m_subject;
    QListWidget *m_attachments;
    TMessageBodyEditor *m_editor;
    int m_revision = -1;
};

class TMessageCentreView : public QWidget
{
public:
    explicit TMessageCentreView(TMessageCentreModel &model, QWidget *parent = nullptr);
    ~TMessageCentreView() override;
    //! Shows the model's page and the visibility of its entries.
    void Refresh();
    QStackedWidget *Pages() const { return m_pages; }
    QListWidget *FirstGroup() const { return m_first; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    //! The page views, made once the model has its pages.
    void BuildPages();

    TMessageCentreModel &m_model;
    QListWidget *m_first, *m_second;
    QStackedWidget *m_pages;
    std::map<TCentrePage, QWidget *> m_pageViews;
    TComposeView *m_compose = nullptr;
    TSentBoxView *m_sent = nullptr;
    std::map<TCentrePage, TFolderPageView *> m_folders;
};

} // namespace shell::messages
