// The card number dialog ("卡号输入") without widgets: the number field, the second number
// (the card's physical number, where the reader gives one), the reader-only mode in which the
// field takes only the fast key bursts of a card reader, the touch keys, the name search, the
// magnetic reader's events and the IC card panel. The view forwards raw key presses and clicks
// and shows Field(); it never lets its line edit take input itself. The reader buffer and the
// tracks of a swiped card are never logged.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "platform/cards/IIcCardReader.h"
#include "platform/cards/IMagneticCardReader.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace cards {

namespace cardnotexts {
inline constexpr const char *kCaption = "卡号输入";
inline constexpr const char *kLabel = "请输入卡号：";
inline constexpr const char *kIcPanel = "读取IC卡";
inline constexpr const char *kEnterNumber = "请输入卡号！";
inline constexpr const char *kReadFailed = "读取失败，请重新刷卡！";
inline constexpr const char *kReadFailedCaption = "提示";
inline constexpr const char *kAskName = "请输入客户姓名进行查找：";
inline constexpr const char *kBlankCard = "空白卡请先初始化！";
inline constexpr const char *kIcUnreadable = "卡片读取失败，请检查卡片是否放置正确。";
} // namespace cardnotexts

//! How the IC card panel reads a card.
enum class IcReadPath {
    //! The till's own IC reader routine gives the card number.
    CardNumber,
    //! The member-card service's centre data gives the printed number, and its serial the
    //! second number.
    CentreData,
};

struct CardNoInputOptions
{
    std::string Caption;
    std::string Label;
    //! Typed keys do not reach the field; only reader bursts do.
    bool ReaderOnly = false;
    bool ShowIcPanel = false;
    IcReadPath IcPath = IcReadPath::CentreData;
    //! The second number of a centre-data read is the card number itself.
    bool NumberAsIcData = false;
};

class CardNoInputModel
{
public:
    enum class Outcome { Open, Ok, Cancelled };
    //! Character codes of the keys the dialog reacts to.
    static constexpr int kEnter = 13;
    static constexpr int kBackspace = 8;
    static constexpr int kOkCode = 187;

    //! The reader is hooked for the dialog's life; the IC reader may be null (no panel reads).
    //! `findByName` answers the card users of a member name (the server's).
    CardNoInputModel(CardNoInputOptions options,
                     core::IPrompt &prompt,
                     platform::IMagneticCardReader &reader,
                     platform::IIcCardReader *icReader,
                     std::function<core::TDateTime()> clock,
                     std::function<std::unique_ptr<model::TCardUserArray>(const std::string &name)> findByName);
    ~CardNoInputModel();
    CardNoInputModel(const CardNoInputModel &) = delete;
    CardNoInputModel &operator=(const CardNoInputModel &) = delete;

    //! Clears the field and the second number (the dialog does it when it is shown).
    void Show();
    //! One key press in the number field (a character code).
    void KeyPress(int charCode);
    //! A touch key: "0".."9", "查找", "Backspace", "确定", "取消".
    void TouchKey(const std::string &key);
    void Ok();
    void Cancel();
    void IcPanelClick();
    //! Called after a reader event has been taken (a swipe may close the dialog), so that the
    //! open view shows it; empty: nobody is told.
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    const std::string &Caption() const { return m_caption; }
    const std::string &Label() const { return m_label; }
    bool IcPanelVisible() const { return m_options.ShowIcPanel; }
    bool ReaderOnly() const { return m_options.ReaderOnly; }
    const std::string &Field() const { return m_field; }
    const std::string &SecondNumber() const { return m_second; }
    //! The card number taken on OK.
    const std::string &CardNumber() const { return m_cardNumber; }
    Outcome State() const { return m_outcome; }

private:
    void OnSwipe();
    void OnReadError();
    void ReaderKey(int charCode);
    void FindByName();
    void ReadIcCard();
    void CloseWith(const std::string &number);

    CardNoInputOptions m_options;
    core::IPrompt &m_prompt;
    platform::IMagneticCardReader &m_reader;
    platform::IIcCardReader *m_icReader;
    std::function<core::TDateTime()> m_clock;
    std::function<std::unique_ptr<model::TCardUserArray>(const std::string &)> m_findByName;
    std::string m_caption;
    std::string m_label;
    std::string m_field;
    std::string m_second;
    std::string m_buffer;
    core::TDateTime m_bufferTime;
    std::string m_cardNumber;
    Outcome m_outcome = Outcome::Open;
    std::function<void()> m_changed;
};

//! The dialog's show function: true on OK with `cardNumber` the number taken; on cancel the
//! number is left as it was. `secondNumber` is the dialog's second number, the card number when
//! that is empty under reader-only input. `run` shows the dialog modally over the model (the
//! Qt view, or a test's script).
bool ShowCardNoInput(const std::string &caption,
                     const std::string &label,
                     std::string &cardNumber,
                     std::string &secondNumber,
                     const std::function<void(CardNoInputModel &)> &run,
                     core::IPrompt &prompt,
                     platform::IMagneticCardReader &reader,
                     platform::IIcCardReader *icReader,
                     std::function<core::TDateTime()> clock = {});

//! What the card screens' number dialog runs on in the till: the prompt, the shared readers and
//! the modal view. The shell registers them once for the run.
struct TCardNoInputPorts
{
    core::IPrompt *Prompt = nullptr;
    platform::IMagneticCardReader *MagneticReader = nullptr;
    //! Null: the IC panel reads nothing.
    platform::IIcCardReader *IcReader = nullptr;
    std::function<void(CardNoInputModel &)> Run;
};

//! The process's ports (null withdraws them); they must outlive their use.
void RegisterCardNoInputPorts(const TCardNoInputPorts *ports);
//! The registered ports, or null.
const TCardNoInputPorts *CardNoInputPorts();

//! ShowCardNoInput over the registered ports. Raises "卡号输入接口尚未实现！" when none are
//! registered (or they lack the prompt, the magnetic reader or the view).
bool ShowCardNoInput(const std::string &caption,
                     const std::string &label,
                     std::string &cardNumber,
                     std::string &secondNumber);

} // namespace cards
