#include "cards/dialogs/CardNoInputModel.h"

#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardLookups.h"
#include "params/members/CardUserChoice.h"
#include "params/session/SessionState.h"

#include <atomic>
#include <cctype>
#include <exception>
#include <stdexcept>

namespace cards {

namespace {

//! Keys closer together than this come from a card reader, not from a hand.
constexpr double kBurstWindowDays = 0.15 / 86400.0;
constexpr std::size_t kShortestBurst = 3;

std::string Trimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

bool IsAsciiLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

CardNoInputModel::CardNoInputModel(
    CardNoInputOptions options,
    core::IPrompt &prompt,
    platform::IMagneticCardReader &reader,
    platform::IIcCardReader *icReader,
    std::function<core::TDateTime()> clock,
    std::function<std::unique_ptr<model::TCardUserArray>(const std::string &name)> findByName)
    : m_options(std::move(options))
    , m_prompt(prompt)
    , m_reader(reader)
    , m_icReader(icReader)
    , m_clock(std::move(clock))
    , m_findByName(std::move(findByName))
    , m_caption(Trimmed(m_options.Caption).empty() ? cardnotexts::kCaption : m_options.Caption)
    , m_label(Trimmed(m_options.Label).empty() ? cardnotexts::kLabel : m_options.Label)
{
    m_reader.SetEvents([this] { OnSwipe(); }, [this] { OnReadError(); });
    m_reader.SetDataEventEnabled(true);
}

CardNoInputModel::~CardNoInputModel()
{
    m_reader.SetEvents({}, {});
    m_reader.SetDataEventEnabled(false);
}

void CardNoInputModel::Show()
{
    m_field.clear();
    m_second.clear();
    m_buffer.clear();
}

void CardNoInputModel::KeyPress(int charCode)
{
    if (m_outcome != Outcome::Open)
        return;
    if (charCode == kOkCode) {
        Ok();
        return;
    }
    if (m_options.ReaderOnly) {
        ReaderKey(charCode);
        return;
    }
    if (charCode == kEnter)
        Ok();
    else if (charCode == kBackspace) {
        if (!m_field.empty())
            m_field.pop_back();
    } else if (IsDigit(charCode) || IsAsciiLetter(charCode))
        m_field.push_back(static_cast<char>(charCode));
}

void CardNoInputModel::ReaderKey(int charCode)
{
    const core::TDateTime now = m_clock();
    if (now.Value() - m_bufferTime.Value() > kBurstWindowDays)
        m_buffer.clear();
    if (m_buffer.empty())
        m_bufferTime = now;
    if (charCode == kEnter) {
        if (m_buffer.size() > kShortestBurst) {
            const std::size_t split = m_buffer.find(';');
            std::string number = m_buffer;
            if (split != std::string::npos) {
                if (split > 0)
                    m_second = m_buffer.substr(0, split);
                number = m_buffer.substr(split + 1);
            }
            m_buffer.clear();
            m_field = Trimmed(number);
            Ok();
        }
        m_buffer.clear();
        return;
    }
    if (charCode == kBackspace || IsDigit(charCode) || charCode == ';' || IsAsciiLetter(charCode)) {
        m_buffer.push_back(static_cast<char>(charCode));
        m_bufferTime = now;
    }
}

void CardNoInputModel::TouchKey(const std::string &key)
{
    if (m_outcome != Outcome::Open)
        return;
    if (key == "取消")
        Cancel();
    else if (key == "确定") {
        if (!Trimmed(m_field).empty())
            Ok();
    } else if (key == "查找") {
        if (!m_options.ReaderOnly)
            FindByName();
    } else if (key == "Backspace")
        KeyPress(kBackspace);
    else if (key.size() == 1)
        KeyPress(static_cast<unsigned char>(key[0]));
}

void CardNoInputModel::FindByName()
{
    const auto name = m_prompt.inputText(cardnotexts::kAskName, "", false);
    if (!name || Trimmed(*name).empty() || !m_findByName)
        return;
    auto found = m_findByName(Trimmed(*name));
    if (!found || found->Count() == 0)
        return;
    if (found->Count() == 1) {
        m_field = found->GetItems(0)->CardUserPrintedNum;
        return;
    }
    if (const model::TCardUser *chosen = params::SelectCardUserFromList(*found, "", false))
        m_field = chosen->CardUserPrintedNum;
}

void CardNoInputModel::Ok()
{
    if (Trimmed(m_field).empty()) {
        m_prompt.message(cardnotexts::kEnterNumber);
        return;
    }
    CloseWith(Trimmed(m_field));
}

void CardNoInputModel::CloseWith(const std::string &number)
{
    m_cardNumber = number;
    m_outcome = Outcome::Ok;
}

void CardNoInputModel::Cancel()
{
    m_outcome = Outcome::Cancelled;
}

void CardNoInputModel::OnSwipe()
{
    m_field = Trimmed(m_reader.Track2Data());
    m_buffer = m_field;
    m_second = Trimmed(m_reader.Track1Data());
    m_bufferTime = m_clock();
    m_reader.ClearInput();
    m_reader.SetDataEventEnabled(true);
    // The swipe completes the input as a reader's Enter would.
    KeyPress(kEnter);
    if (m_changed)
        m_changed();
}

void CardNoInputModel::OnReadError()
{
    m_prompt.systemBox(cardnotexts::kReadFailedCaption, cardnotexts::kReadFailed, core::SystemIcon::Information);
    m_reader.ClearInput();
    m_reader.SetDataEventEnabled(true);
}

void CardNoInputModel::IcPanelClick()
{
    if (m_outcome != Outcome::Open || !m_options.ShowIcPanel)
        return;
    ReadIcCard();
}

void CardNoInputModel::ReadIcCard()
{
    if (m_options.IcPath == IcReadPath::CardNumber) {
        try {
            const std::string number = m_icReader ? m_icReader->ReadCardNumber() : std::string();
            if (number.empty()) {
                m_prompt.message(cardnotexts::kBlankCard);
                return;
            }
            m_second = number;
            CloseWith(number);
        } catch (const std::exception &e) {
            m_prompt.message(e.what());
        }
        return;
    }
    try {
        if (!m_icReader)
            throw std::runtime_error(cardnotexts::kIcUnreadable);
        const platform::TIcCardData data = m_icReader->ReadCentreData();
        m_second = m_options.NumberAsIcData ? data.PrintedNum : std::to_string(m_icReader->ReadSerial());
        CloseWith(data.PrintedNum);
    } catch (const std::exception &) {
        m_prompt.message(cardnotexts::kIcUnreadable);
    }
}

bool ShowCardNoInput(const std::string &caption,
                     const std::string &label,
                     std::string &cardNumber,
                     std::string &secondNumber,
                     const std::function<void(CardNoInputModel &)> &run,
                     core::IPrompt &prompt,
                     platform::IMagneticCardReader &reader,
                     platform::IIcCardReader *icReader,
                     std::function<core::TDateTime()> clock)
{
    params::ISessionState &session = params::Session();
    const config::TTenantLists &lists = session.TenantLists();
    const std::string book = session.BookCode();
    CardNoInputOptions options;
    options.Caption = caption;
    options.Label = label;
    options.ReaderOnly = params::IsCardReaderInputOnly();
    options.NumberAsIcData = lists.Contains(config::tenantlist::IcCardByNumber, book);
    // The IC-card-read tenant's panel reads the number with the till's own IC reader.
    const bool icReaderTenant = lists.Contains(config::tenantlist::IcCardRead, book);
    options.ShowIcPanel =
        options.NumberAsIcData || icReaderTenant || lists.Contains(config::tenantlist::IcPanelSingle, book);
    options.IcPath = icReaderTenant ? IcReadPath::CardNumber : IcReadPath::CentreData;
    if (!clock)
        clock = [] { return params::Session().Now(); };
    CardNoInputModel model(options, prompt, reader, icReader, std::move(clock), [book](const std::string &name) {
        // A name search always asks the server: the local card list may not hold the member.
        return localdb::CreateCardUserQueryService(true)->FindByName(book, name, false);
    });
    model.Show();
    run(model);
    if (model.State() != CardNoInputModel::Outcome::Ok)
        return false;
    cardNumber = model.CardNumber();
    secondNumber = model.SecondNumber();
    if (secondNumber.empty() && options.ReaderOnly)
        secondNumber = cardNumber;
    return true;
}

namespace {
std::atomic<const TCardNoInputPorts *> g_ports{nullptr};
} // namespace

void RegisterCardNoInputPorts(const TCardNoInputPorts *ports)
{
    g_ports = ports;
}

const TCardNoInputPorts *CardNoInputPorts()
{
    return g_ports.load();
}

bool ShowCardNoInput(const std::string &caption,
                     const std::string &label,
                     std::string &cardNumber,
                     std::string &secondNumber)
{
    const TCardNoInputPorts *ports = g_ports.load();
    if (!ports || !ports->Prompt || !ports->MagneticReader || !ports->Run)
        throw core::Exception("卡号输入接口尚未实现！");
    return ShowCardNoInput(caption, label, cardNumber, secondNumber, ports->Run, *ports->Prompt,
                           *ports->MagneticReader, ports->IcReader);
}

} // namespace cards
