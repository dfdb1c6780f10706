#include "shell/messages/MessageCentreModel.h"

#include "localdb/basedata/QorCommonHelper.h"
#include "params/session/CachedLists.h"
#include "shell/messages/UserPickerModel.h"

namespace shell::messages {

TMessageCentreModel::TMessageCentreModel() = default;

TMessageCentreModel::~TMessageCentreModel() = default;

const std::vector<TNavigationEntry> &TMessageCentreModel::FirstGroup()
{
    static const std::vector<TNavigationEntry> entries = {
        {"撰写留言", TCentrePage::Compose}, {kContactCentre, std::nullopt}, {kSetCentreReceivers, std::nullopt}};
    return entries;
}

const std::vector<TNavigationEntry> &TMessageCentreModel::SecondGroup()
{
    static const std::vector<TNavigationEntry> entries = {
        {"留言箱", TCentrePage::Inbox},        {"系统留言", TCentrePage::System}, {"已发留言", TCentrePage::Sent},
        {"已删除留言", TCentrePage::Deleted}, {"所有留言", TCentrePage::All},    {"收藏夹", TCentrePage::Favourites}};
    return entries;
}

std::string TMessageCentreModel::PageText(TCentrePage page)
{
    for (const auto *group : {&FirstGroup(), &SecondGroup()})
        for (const TNavigationEntry &entry : *group)
            if (entry.Page == page)
                return entry.Text;
    return {};
}

void TMessageCentreModel::InitFrame()
{
    TBaseFrame::InitFrame();
    m_headOffice = m_env.BranchNum == kHeadOfficeBranch;
    m_compose = std::make_unique<TComposeModel>(m_env);
    m_sent = std::make_unique<TSentBoxModel>(m_env);
    m_sent->InitFrame();
    m_folders.clear();
    const std::pair<TCentrePage, const char *> folders[] = {{TCentrePage::Inbox, kInboxFolder},
                                                            {TCentrePage::Deleted, kDeletedFolder},
                                                            {TCentrePage::All, ""},
                                                            {TCentrePage::Favourites, kFavouritesFolder},
                                                            {TCentrePage::System, kSystemFolder}};
    for (const auto &[page, folder] : folders) {
        auto model = std::make_unique<TFolderPageModel>(m_env, folder);
        model->InitFrame();
        m_folders.emplace_back(page, std::move(model));
    }
    ShowPage(TCentrePage::Inbox);
}

void TMessageCentreModel::EnterFrame()
{
    const std::shared_ptr<const model::TAppUser> user = m_env.User ? m_env.User() : nullptr;
    m_setReceiversVisible = m_headOffice && user && user->AppUserCode == "admin";
    Notify();
}

void TMessageCentreModel::DoneFrame()
{
    m_folders.clear();
    m_sent.reset();
    m_compose.reset();
}

TFolderPageModel &TMessageCentreModel::Folder(TCentrePage page)
{
    for (auto &[which, model] : m_folders)
        if (which == page)
            return *model;
    return *m_folders.front().second;
}

void TMessageCentreModel::ShowPage(TCentrePage page)
{
    m_page = page;
    Notify();
    if (page == TCentrePage::Compose)
        m_compose->EnterFrame();
    else if (page == TCentrePage::Sent)
        m_sent->EnterFrame();
    else
        Folder(page).EnterFrame();
}

void TMessageCentreModel::Choose(const std::string &entryText)
{
    if (entryText == kContactCentre)
        return ContactCentre();
    if (entryText == kSetCentreReceivers) {
        if (m_setReceiversVisible)
            SetCentreReceivers();
        return;
    }
    for (const auto *group : {&FirstGroup(), &SecondGroup()})
        for (const TNavigationEntry &entry : *group)
            if (entry.Text == entryText && entry.Page)
                return ShowPage(*entry.Page);
}

std::unique_ptr<model::TAppUserArray>
TMessageCentreModel::CentreReceivers(std::unique_ptr<model::TBookResource> &resource, bool &failed)
{
    failed = false;
    try {
        resource = m_env.Remote->ReadMessageBookResource(m_env.BookCode, kCentreReceiversResource);
        if (resource && !resource->BookResourceParam.empty())
            return localdb::TAppUserHelper::XmlToAppUserArray(resource->BookResourceParam);
    } catch (const std::exception &e) {
        failed = true;
        m_env.Fail(e.what());
    }
    return std::make_unique<model::TAppUserArray>();
}

void TMessageCentreModel::ContactCentre()
{
    std::unique_ptr<model::TBookResource> resource;
    bool failed = false;
    const std::unique_ptr<model::TAppUserArray> users = CentreReceivers(resource, failed);
    if (failed)
        return;
    if (!users || users->Count() == 0) {
        m_env.Tell(kNoCentreReceivers);
        return;
    }
    ShowPage(TCentrePage::Compose);
    m_compose->SetRecipients(*users);
}

void TMessageCentreModel::SetCentreReceivers()
{
    if (!m_env.SelectBranchUsers)
        return;
    std::unique_ptr<model::TBookResource> resource;
    bool failed = false;
    std::unique_ptr<model::TAppUserArray> users = CentreReceivers(resource, failed);
    if (failed)
        return;
    // The till's own branch as the cached lists hold it.
    model::TBranch branch;
    branch.BookCode = m_env.BookCode;
    branch.BranchNum = m_env.BranchNum;
    if (const model::TBranch *cached = m_env.Lists ? m_env.Lists->FindCacheBranch(m_env.BookCode, m_env.BranchNum) : nullptr)
        branch.Assign(cached);
    if (!m_env.SelectBranchUsers(branch, *users))
        return;
    if (!resource) {
        resource = std::make_unique<model::TBookResource>();
        resource->BookCode = m_env.BookCode;
        resource->BookResourceName = kCentreReceiversResource;
    }
    resource->BookResourceParam = localdb::TAppUserHelper::AppUserArrayToXml(*users);
    try {
        if (m_env.SaveBookResource)
            m_env.SaveBookResource(*resource);
    } catch (const std::exception &e) {
        m_env.Fail(e.what());
    }
}

void TMessageCentreModel::Exit()
{
    if (m_env.BackToTiles)
        m_env.BackToTiles();
}

void TMessageCentreModel::ReplyToMessage(const model::TReceiveMessageBoard &received)
{
    if (!Initialized())
        InitFrame();
    m_page = TCentrePage::Compose;
    m_compose->Reply(received);
    Notify();
}

void TMessageCentreModel::Notify()
{
    if (Changed)
        Changed();
}

} // namespace shell::messages
