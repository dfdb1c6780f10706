#include "shell/messages/FolderPageModel.h"

#include "shell/messages/UserPickerModel.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "model/runtime/CloneOf.h"
#include "params/session/CachedLists.h"
#include "shell/messages/MessageView.h"

namespace shell::messages {

TFolderPageModel::TFolderPageModel(TMessageCentreEnv &env, std::string folder)
    : m_env(env)
    , m_folder(std::move(folder))
{
}

void TFolderPageModel::InitFrame()
{
    m_branchItems = {""};
    m_branchNums = {0};
    if (m_env.Lists)
        for (const model::TBranch *branch : m_env.Lists->GetActiveBranchList()) {
            m_branchItems.push_back(std::to_string(branch->BranchNum) + "|" + branch->BranchName);
            m_branchNums.push_back(branch->BranchNum);
        }
    m_branchIndex = 0;
    m_senderItems.clear();
    m_senderNums.clear();
    m_senderIndex = -1;
    DateTo = core::DateOf(m_env.Now());
    DateFrom = OneMonthBefore(DateTo);
}

bool TFolderPageModel::IsInboxOrSystem() const
{
    return m_folder == kInboxFolder || m_folder == kSystemFolder;
}

bool TFolderPageModel::DeletesForGood() const
{
    return m_folder == kDeletedFolder;
}

bool TFolderPageModel::DatesVisible() const
{
    return m_folder == kDeletedFolder || m_folder.empty();
}

bool TFolderPageModel::FilterVisible() const
{
    return IsInboxOrSystem() || m_folder.empty();
}

bool TFolderPageModel::FavouriteVisible() const
{
    return FilterVisible();
}

void TFolderPageModel::ChooseBranchItem(int index)
{
    m_branchIndex = index >= 0 && index < static_cast<int>(m_branchItems.size()) ? index : 0;
    m_senderItems.clear();
    m_senderNums.clear();
    m_senderIndex = -1;
    const int branchNum = m_branchNums.empty() ? 0 : m_branchNums[m_branchIndex];
    if (branchNum != 0 && m_env.Lists)
        for (const model::TAppUser *user : m_env.Lists->GetActiveAppUserList())
            if (UserBranchNum(*user) == branchNum) {
                m_senderItems.push_back(user->AppUserName);
                m_senderNums.push_back(user->AppUserNum);
            }
    Notify();
}

void TFolderPageModel::PickBranch()
{
    // The touch chooser over the branch list (the empty entry is not offered).
    if (!m_env.Prompt)
        return;
    if (const std::optional<std::size_t> chosen = m_env.Prompt->selectCombo(m_branchItems))
        ChooseBranchItem(static_cast<int>(*chosen));
}

void TFolderPageModel::Refresh()
{
    const std::shared_ptr<const model::TAppUser> user = m_env.User ? m_env.User() : nullptr;
    if (!user || !m_env.Remote)
        return;
    const int sender =
        m_senderIndex >= 0 && m_senderIndex < static_cast<int>(m_senderNums.size()) ? m_senderNums[m_senderIndex] : 0;
    const std::string condition(core::TrimControl(Condition));
    const core::TDateTime now = m_env.Now();
    try {
        std::unique_ptr<model::TReceiveMessageBoardArray> result;
        if (IsInboxOrSystem()) {
            // A search looks through every message; the plain list shows the last 30 days.
            if (!condition.empty())
                result = m_env.Remote->FindFolderMessages(*user, m_folder, {}, now, condition, sender);
            else
                result = m_env.Remote->FindFolderMessages(*user, m_folder, now - 30.0, now, "", sender);
        } else if (m_folder == kDeletedFolder) {
            result = m_env.Remote->FindFolderMessages(*user, m_folder, DateFrom, DateTo, "", sender);
        } else if (m_folder == kFavouritesFolder) {
            result = m_env.Remote->FindFolderMessages(*user, m_folder, {}, now, "", sender);
        } else {
            result = m_env.Remote->FindAllReceivedMessages(*user, condition, DateFrom, DateTo, sender);
        }
        m_result = result ? std::move(result) : std::make_unique<model::TReceiveMessageBoardArray>();
    } catch (const std::exception &e) {
        m_env.Fail(e.what());
        return;
    }
    FillRows();
}

TFolderRow TFolderPageModel::RowOf(const model::TReceiveMessageBoard &received) const
{
    TFolderRow row;
    const model::TMessageBoardDetail *copy = received.PeekAMessageBoardDetail();
    row.Read = copy && IsMessageRead(*copy);
    if (const model::TMessageBoard *message = received.PeekAMessageBoard()) {
        row.Sender = message->MessageBoardSender;
        row.Subject = SubjectCell(message->MessageBoardSubject);
        row.Time = MessageTimeText(message->MessageBoardCreateTime, m_env.Now());
    }
    return row;
}

void TFolderPageModel::FillRows()
{
    m_rows.clear();
    for (int i = 0; m_result && i < m_result->Count(); ++i)
        m_rows.push_back(RowOf(*m_result->GetItems(i)));
    Notify();
}

const model::TReceiveMessageBoard *TFolderPageModel::Received(int row) const
{
    if (!m_result || row < 0 || row >= m_result->Count())
        return nullptr;
    return m_result->GetItems(row);
}

void TFolderPageModel::Tick(int row, bool ticked)
{
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_rows[row].Ticked = ticked;
}

void TFolderPageModel::TickAll()
{
    for (TFolderRow &row : m_rows)
        row.Ticked = true;
    Notify();
}

void TFolderPageModel::TickNone()
{
    for (TFolderRow &row : m_rows)
        row.Ticked = false;
    Notify();
}

void TFolderPageModel::TickRead()
{
    for (TFolderRow &row : m_rows)
        row.Ticked = row.Read;
    Notify();
}

void TFolderPageModel::TickUnread()
{
    for (TFolderRow &row : m_rows)
        row.Ticked = !row.Read;
    Notify();
}

bool TFolderPageModel::MoveTicked(const char *folder, const char *nothingText)
{
    model::TReceiveMessageBoardArray ticked;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Ticked && Received(static_cast<int>(i)))
            ticked.Add(model::CloneOf(*Received(static_cast<int>(i))));
    if (ticked.Count() == 0) {
        m_env.Tell(nothingText);
        return false;
    }
    try {
        m_env.Remote->MoveMessagesToFolder(folder, ticked);
    } catch (const std::exception &e) {
        m_env.Fail(e.what());
        return false;
    }
    const int moved = ticked.Count();
    Refresh();
    if (std::string(folder) == kFavouritesFolder)
        m_env.Tell(core::Format(kKeptFormat, moved));
    return true;
}

void TFolderPageModel::Delete()
{
    if (DeletesForGood())
        MoveTicked(kPurgedFolder, kNothingToPurge);
    else
        MoveTicked(kDeletedFolder, kNothingToDelete);
}

void TFolderPageModel::MoveToFavourites()
{
    MoveTicked(kFavouritesFolder, kNothingToKeep);
}

void TFolderPageModel::Open(int row)
{
    if (!Received(row) || !m_env.ShowReader)
        return;
    model::TReceiveMessageBoard &received = *m_result->GetItems(row);
    const model::TMessageBoardDetail *copy = received.PeekAMessageBoardDetail();
    const bool wasUnread = copy && !IsMessageRead(*copy);
    const bool reply = m_env.ShowReader(received);
    if (wasUnread) {
        try {
            std::unique_ptr<model::TReceiveMessageBoard> marked = m_env.Remote->MarkMessageRead(received);
            if (marked)
                m_result->SetItems(row, std::move(marked));
            const bool ticked = m_rows[row].Ticked;
            m_rows[row] = RowOf(*m_result->GetItems(row));
            m_rows[row].Ticked = ticked;
            Notify();
        } catch (const std::exception &e) {
            m_env.Fail(e.what());
        }
    }
    if (reply && m_env.ShowMessageBoard)
        m_env.ShowMessageBoard(*m_result->GetItems(row));
}

void TFolderPageModel::Notify()
{
    if (Changed)
        Changed();
}

} // namespace shell::messages
