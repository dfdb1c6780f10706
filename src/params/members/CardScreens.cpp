/*
 * Provides the default answer to each card-screen entry and the process-wide pointer through which
 * callers reach the screens in use. The entries throw through NotFilled, so a derived class
 * overrides the ones it has and inherits the refusal for the others. RegisterCardScreens stores
 * the pointer, and CardScreens reads it on each call, falling back to a plain ICardScreens, so
 * callers get a reference they need not test for null.
 */
#include "params/members/CardScreens.h"

#include "core/Exception.h"

#include <atomic>

namespace params {

namespace {

// Points at the registered screens without owning them: nothing here deletes the object. The
// atomic covers the swap of the pointer, not the lifetime of what it points to.
std::atomic<ICardScreens *> g_screens{nullptr};

} // namespace

// The entry name leads the text, so "InputCardUser" gives "InputCardUser接口尚未实现！". It is declared
// noreturn and must keep throwing: the bool entries below have no return statement and would run
// off their end if it came back.
void ICardScreens::NotFilled(const char *entry)
{
    throw core::Exception(std::string(entry) + "接口尚未实现！");
}

// Answers false for any name, known or not. A class that overrides an entry has to override this
// as well, or callers that ask first keep that entry hidden.
bool ICardScreens::IsFilled(const std::string &) const
{
    return false;
}

// The throw comes before any write, so the caller's card pointer stays as it was; the same holds
// for the output arguments of the other entries.
bool ICardScreens::InputCardUser(std::unique_ptr<model::TCardUser> &, bool, const std::string &)
{
    NotFilled("InputCardUser");
}

bool ICardScreens::ChooseCardStorage(std::string &)
{
    NotFilled("ChooseCardStorage");
}

bool ICardScreens::ShowCardRepairForm(const model::TCardUser &)
{
    NotFilled("ShowCardRepairForm");
}

bool ICardScreens::InputVipCustomer(std::unique_ptr<model::TCardUser> &,
                                    std::unique_ptr<model::TCustomerDTO> &,
                                    const std::string &)
{
    NotFilled("InputVipCustomer");
}

bool ICardScreens::VerifyCardPassword(const std::string &)
{
    NotFilled("VerifyCardPassword");
}

bool ICardScreens::InputNewCardPassword(std::string &, const std::string &)
{
    NotFilled("InputNewCardPassword");
}

// The literal is all the exception says about which entry was called, so it has to follow the
// method when one is renamed.
bool ICardScreens::ShowCustomerChangePhoneForm(const TCardScreenArgs &)
{
    NotFilled("ShowCustomerChangePhoneForm");
}

bool ICardScreens::ShowCustomerAnalysis(std::string &, int, const model::TCustomerDTO &)
{
    NotFilled("ShowCustomerAnalysis");
}

bool ICardScreens::ShowCardConsumeForm(const TCardScreenArgs &)
{
    NotFilled("ShowCardConsumeForm");
}

bool ICardScreens::ShowCardUnpayForm(const TCardScreenArgs &)
{
    NotFilled("ShowCardUnpayForm");
}

bool ICardScreens::ShowPosOrderViewByNo(const TCardScreenArgs &)
{
    NotFilled("ShowPosOrderViewByNo");
}

bool ICardScreens::ShowCardDepositForm(const TCardScreenArgs &)
{
    NotFilled("ShowCardDepositForm");
}

bool ICardScreens::ShowCardDeliverForm(const TCardScreenArgs &)
{
    NotFilled("ShowCardDeliverForm");
}

bool ICardScreens::ShowRelatCardForm(const TCardScreenArgs &)
{
    NotFilled("ShowRelatCardForm");
}

bool ICardScreens::ShowCardRevokeForm(const TCardScreenArgs &)
{
    NotFilled("ShowCardRevokeForm");
}

bool ICardScreens::ShowCardInitForm(const TCardScreenArgs &)
{
    NotFilled("ShowCardInitForm");
}

bool ICardScreens::ShowTouchCardInitForm(const TCardScreenArgs &)
{
    NotFilled("ShowTouchCardInitForm");
}

bool ICardScreens::ShowReplaceCardForm(const TCardScreenArgs &)
{
    NotFilled("ShowReplaceCardForm");
}

bool ICardScreens::ShowReissueCardForm(const TCardScreenArgs &)
{
    NotFilled("ShowReissueCardForm");
}

bool ICardScreens::ShowCustomerQueryForm(const TCardScreenArgs &)
{
    NotFilled("ShowCustomerQueryForm");
}

bool ICardScreens::ShowCardQueryForm(const TCardScreenArgs &)
{
    NotFilled("ShowCardQueryForm");
}

bool ICardScreens::ShowPosCardQueryForm(const TCardScreenArgs &)
{
    NotFilled("ShowPosCardQueryForm");
}

bool ICardScreens::ShowCardUserDetailForm(const TCardScreenArgs &)
{
    NotFilled("ShowCardUserDetailForm");
}

bool ICardScreens::ShowModifyCustInfoForm(const TCardScreenArgs &)
{
    NotFilled("ShowModifyCustInfoForm");
}

bool ICardScreens::ShowConsumePointForm(const TCardScreenArgs &)
{
    NotFilled("ShowConsumePointForm");
}

bool ICardScreens::ShowPointToDepositForm(const TCardScreenArgs &)
{
    NotFilled("ShowPointToDepositForm");
}

bool ICardScreens::ShowPreConsumePointForm(const TCardScreenArgs &)
{
    NotFilled("ShowPreConsumePointForm");
}

bool ICardScreens::ShowPosExchangeActivityForm(const TCardScreenArgs &)
{
    NotFilled("ShowPosExchangeActivityForm");
}

bool ICardScreens::ShowPaidMembershipForm(const TCardScreenArgs &)
{
    NotFilled("ShowPaidMembershipForm");
}

bool ICardScreens::ShowVipExchangeCardForm(const TCardScreenArgs &)
{
    NotFilled("ShowVipExchangeCardForm");
}

bool ICardScreens::ShowExchangeConsumeForm(const TCardScreenArgs &)
{
    NotFilled("ShowExchangeConsumeForm");
}

bool ICardScreens::InputOnlineCard(std::string &, int &)
{
    NotFilled("InputOnlineCard");
}

bool ICardScreens::InputCrmOnlineCard(std::string &, int &)
{
    NotFilled("InputCrmOnlineCard");
}

void RegisterCardScreens(ICardScreens *screens)
{
    g_screens = screens;
}

ICardScreens &CardScreens()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static ICardScreens none;
    // Loaded once into a local, so the null test and the dereference see the same pointer even if
    // another thread registers or withdraws screens in between.
    ICardScreens *screens = g_screens.load();
    return screens ? *screens : none;
}

} // namespace params
