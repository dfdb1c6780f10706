// The message centre frame ("TFmeMessageCenter") the main window hosts on its second page: two
// navigation groups over seven pages (compose, five folders, the sent box), the contact to the
// centre's receivers and, for "admin" at the head office, the choice of those receivers; the
// answer to a received message opens the compose page. Qt-free; the frame view renders it.
#pragma once

#include "shell/BaseFrame.h"
#include "shell/MainWindowModel.h"
#include "shell/messages/ComposeModel.h"
#include "shell/messages/FolderPageModel.h"
#include "shell/messages/SentBoxModel.h"

#include <memory>
#include <string>
#include <vector>

namespace shell::messages {

enum class TCentrePage { Compose, Inbox, Deleted, All, Sent, Favourites, System };

struct TNavigationEntry
{
    std::string Text;
    //! The page it shows; none for the two actions of the first group.
    std::optional<TCentrePage> Page;
};

class TMessageCentreModel final : public TBaseFrame
{
public:
    static constexpr const char *kNoCentreReceivers = "中心未设置信息接收人，请联系管理员！";
    static constexpr const char *kContactCentre = "联系中心";
    static constexpr const char *kSetCentreReceivers = "设置中心接收人";
    static constexpr const char *kExitHint = "返回主界面";

    TMessageCentreModel();
    ~TMessageCentreModel() override;

    std::string FrameClassName() const override { return kMessageCentreClass; }
    //! Creates the pages (each folder set before its own initialisation) and opens the inbox.
    void InitFrame() override;
    void EnterFrame() override;
    void DoneFrame() override;

    //! The till's parts; set before the frame is first shown (the board lives behind the host).
    TMessageCentreEnv &Env() { return m_env; }

    //! "撰写留言", "联系中心", "设置中心接收人" / the five folders and the sent box.
    static const std::vector<TNavigationEntry> &FirstGroup();
    static const std::vector<TNavigationEntry> &SecondGroup();
    //! The page's caption on the navigation bar.
    static std::string PageText(TCentrePage page);
    //! "设置中心接收人" is shown (head office, "admin").
    bool SetReceiversVisible() const { return m_setReceiversVisible; }

    TCentrePage Page() const { return m_page; }
    //! Shows the page and runs its enter step.
    void ShowPage(TCentrePage page);
    //! A click on an entry of the navigation bar.
    void Choose(const std::string &entryText);
    void ContactCentre();
    void SetCentreReceivers();
    //! The exit picture and F12.
    void Exit();
    //! The compose page prepared as the answer to `received`.
    void ReplyToMessage(const model::TReceiveMessageBoard &received);

    TComposeModel &Compose() { return *m_compose; }
    TSentBoxModel &SentBox() { return *m_sent; }
    TFolderPageModel &Folder(TCentrePage page);

    std::function<void()> Changed;

private:
    std::unique_ptr<model::TAppUserArray> CentreReceivers(std::unique_ptr<model::TBookResource> &resource,
                                                          bool &failed);
    void Notify();

    TMessageCentreEnv m_env;
    std::unique_ptr<TComposeModel> m_compose;
    std::unique_ptr<TSentBoxModel> m_sent;
    std::vector<std::pair<TCentrePage, std::unique_ptr<TFolderPageModel>>> m_folders;
    TCentrePage m_page = TCentrePage::Inbox;
    bool m_headOffice = false;
    bool m_setReceiversVisible = false;
};

} // namespace shell::messages
