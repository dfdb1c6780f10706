// The holder data screen ("修改客户资料") without widgets: the holder of one member card
// (name, phone, birth date, ID, sex, firm, card type and expiry) read from the IC card or the
// member centre, edited with its filters and checks, saved at the member centre and, for an
// IC card, written onto the card with its password kept.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cards {

namespace holdertexts {
inline constexpr const char *kCaption = "修改客户资料";
inline constexpr const char *kOperation = "修改卡信息";
inline constexpr const char *kNotHere = "当前消费卡不允许在本店使用！";
inline constexpr const char *kReplaced = "当前会员卡已换新卡，不允许修改卡信息！";
inline constexpr const char *kCentreStateFailed = "查询系统卡状态失败[%s]";
inline constexpr const char *kBadState = "消费卡处于[%s]状态，不能继续操作";
inline constexpr const char *kReadFailed = "读卡失败，请检查卡片是否放置正确！";
inline constexpr const char *kNonMember = "非会员请通过绑定储值卡功能绑定手机号!";
inline constexpr const char *kNoCardUser = "当前消费卡用户不存在，请确认是否为合法消费卡用户!";
inline constexpr const char *kNoType = "消费卡类型不能为空";
inline constexpr const char *kNameChars = "[客户姓名]不能包含特殊字符'和=！";
inline constexpr const char *kNoName = "客户姓名不能为空";
inline constexpr const char *kNoPhone = "联系电话不能为空";
inline constexpr const char *kNoSex = "性别不能为空";
inline constexpr const char *kNoIdType = "证件不能为空";
inline constexpr const char *kNoIdNum = "证件编号不能为空";
inline constexpr const char *kIdLength = "身份证的编号长度应为15位或18位，是否继续";
inline constexpr const char *kIdBirth = "[身份证的出生日期]与[用户的出生日期]不匹配，是否继续";
inline constexpr const char *kBadBirth = "生日输入不合法";
inline constexpr const char *kFirmTooLong = "企业名称录入太长，请调整！";
inline constexpr const char *kChooseType = "请选择消费卡类型！";
inline constexpr const char *kPhoneEmpty = "联系电话不允许为空！";
inline constexpr const char *kPhoneTaken = "手机号码[%s]已存在会员，请重新填写手机号码！";
inline constexpr const char *kSmsAsk = "修改手机号码将发生验证码到原登记手机，是否继续？";
inline constexpr const char *kSpecialChar = "会员资料中包含特殊字符%s，请去除！";
//! The save failed: nothing was changed anywhere (the card is written only after the save).
inline constexpr const char *kSaveFailed = "修改客户资料保存失败，未做任何修改：%s";
inline constexpr const char *kCardWriteFailed = "修改后的客户资料写入消费卡内失败：%s";
inline constexpr const char *kIdCard = "身份证";
inline constexpr const char *kTypePrivilege = "修改卡类型";
inline constexpr const char *kBirthPrivilege = "修改会员生日";
inline constexpr const char *kNamePrompt = "请输入客户姓名：";
inline constexpr const char *kFirmPrompt = "请输入企业名称：";
inline constexpr const char *kPhonePrompt = "请输入联系电话：";
inline constexpr const char *kIdPrompt = "请输入证件编号：";
} // namespace holdertexts

struct HolderDataParts
{
    core::IPrompt *Prompt = nullptr;
    //! Now (today's expiry of a changed card type). Null: the wall clock.
    std::function<core::TDateTime()> Now;
    //! The card service over the reader (IC cards). Null: no reader.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The card-input dialog for the operation; false on cancel.
    std::function<bool(std::unique_ptr<model::TCardUser> &card, const std::string &operation)> InputCardUser;
    //! The logged-in user's right ("查询" of the resource). Null: the session's.
    std::function<bool(const std::string &resource)> HasPrivilege;
    //! The right, with the temporary authorisation where the sale parameters allow it. Null:
    //! the rights check of the session.
    std::function<bool(const std::string &resource)> CheckPrivilege;
    //! The SMS code sent to the phone and typed back; false on cancel or a wrong code. Null:
    //! refused.
    std::function<bool(int cardUserNum, const std::string &phone)> VerifySmsCode;
    //! The tenant sells coupons on cards: the expiry follows the card type and is always saved.
    bool CardSaleCouponTenant = false;
    //! The card-user service's record of an IC card (number, printed, physical). Null: the
    //! local card services.
    std::function<std::unique_ptr<model::TCardUser>(int num, const std::string &printed, const std::string &physical)>
        LoadCardUser;
};

class HolderDataModel
{
public:
    enum class Field { Name, Phone, Birth, IdType, IdNum, Sex, CardType, Expiry, Firm, Ok };
    enum class Outcome { Open, Ok, Cancelled };

    //! An IC card (its data as read) with its card user, or a card user alone; the member or none.
    HolderDataModel(std::string medium, std::optional<platform::TCardData> icCard,
                    std::unique_ptr<model::TCardUser> card, std::unique_ptr<model::TCustomerDTO> member,
                    HolderDataParts parts);

    const std::string &Medium() const { return m_medium; }
    bool IsIc() const { return m_icCard.has_value(); }

    // --- the fields -----------------------------------------------------------------------
    std::string Name, Phone, IdType, IdNum, Sex, Firm;
    core::TDateTime Birth;
    core::TDateTime Expiry;
    //! The card-type list: the names shown and the codes behind them.
    std::vector<std::string> TypeNames;
    std::vector<int> TypeCodes;
    //! The chosen item, -1 for none; the text shown when none is chosen.
    int TypeIndex = -1;
    std::string TypeText;

    bool ExpiryEnabled() const { return m_expiryEnabled; }
    bool TypeListEnabled() const { return m_typeEnabled; }
    bool BirthEnabled() const { return m_birthEnabled; }
    const std::string &OldPhone() const { return m_oldPhone; }
    Field Focused() const { return m_focus; }

    // --- editing --------------------------------------------------------------------------
    //! Whether a typed character is taken by the field (name and firm drop ' and =; the phone
    //! takes digits, "-" and backspace).
    static bool Accepts(Field field, char32_t character);
    //! A typed text through the field's filter (pasted texts lose what typing would not take).
    static std::string Filtered(Field field, const std::string &text);
    //! The "..." of a field: its input dialog; the birth date asks for the right first.
    void More(Field field);
    //! A card type picked from the list: the expiry follows it for the coupon-selling tenants.
    void ChooseType(int index);

    // --- confirming -----------------------------------------------------------------------
    //! The checks of the typed fields in order, each failure shown as a tip with the focus moved.
    bool ValidateCustInfo();
    bool IsOldPhoneUsableForSms() const;
    //! "确认(F2)": checks, save, IC writes; Outcome Ok when all went through.
    void Ok();
    void Cancel() { m_outcome = Outcome::Cancelled; }
    Outcome State() const { return m_outcome; }

private:
    void FillFromCard();
    void FillFromMember();
    void Tip(Field field, const std::string &text);
    bool IdMatchesBirth() const;
    bool Save(model::TCardUser &fresh);
    void WriteIcCard();

    std::string m_medium;
    std::optional<platform::TCardData> m_icCard;
    std::unique_ptr<model::TCardUser> m_card;
    std::unique_ptr<model::TCustomerDTO> m_member;
    HolderDataParts m_parts;
    std::string m_oldPhone;
    bool m_expiryEnabled = false;
    bool m_typeEnabled = true;
    bool m_birthEnabled = true;
    Field m_focus = Field::Name;
    Outcome m_outcome = Outcome::Open;
};

//! The screen's result: shown and closed with OK, shown and cancelled, or never shown (refused
//! or cancelled while the card was found).
enum class HolderResult { Ok, Cancelled, NotShown };

//! Finds the card by its medium (the IC card on the reader, the given card user, the printed
//! number, or the card-input dialog), checks it and runs the screen over `run`.
HolderResult ShowModifyCustInfoForm(const std::string &medium, const std::string &printedNum,
                                    const std::string &physicalNum, const model::TCardUser *card,
                                    const HolderDataParts &parts, const std::function<void(HolderDataModel &)> &run);

} // namespace cards
