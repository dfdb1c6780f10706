// The paid reissue of a physical card to an electronic card user ("补发实体卡") without its
// widgets: the new card taken at opening (an empty centre-initialised IC card on the reader, or
// a typed number of an initialised card user), the fee and its payment types, and the reissue
// itself, which runs as a replacement document through the card journal (CardReplaceRun).
#pragma once

#include "cards/replace/CardReplaceRun.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cards {

struct ReissueCardParts
{
    CardReplaceParts Run;
    //! The card user of a typed printed number (null when none; may raise).
    std::function<std::unique_ptr<model::TCardUser>(const std::string &printedNum)> FindCardUser;
    std::function<bool()> OnlinePaymentEnabled;
    //! How many replacements the centre knows of the card user.
    std::function<int(int cardUserNum)> ReplacementCount;

    ReissueCardParts Filled() const;
};

class ReissueCardModel
{
public:
    explicit ReissueCardModel(ReissueCardParts parts);

    //! Takes the new card; false (its message shown) when the screen does not show.
    bool Open(const model::TCardUser &card);

    const std::vector<std::string> &PaymentTypes() const { return m_paymentTypes; }
    const std::string &PaymentType() const { return m_paymentType; }
    void SelectPaymentType(const std::string &name) { m_paymentType = name; }
    double Fee() const { return m_fee; }
    bool FeeEditable() const { return m_feeEditable; }
    void SetFee(double fee);
    const std::string &NewPrintedNum() const { return m_newPrinted; }
    //! "确定(F2)" is offered (a run past its document number takes it away).
    bool ConfirmEnabled() const { return m_confirmEnabled; }

    //! "确定(F2)": the run's outcome.
    TReplaceOutcome Confirm();

private:
    ReissueCardParts m_parts;
    std::unique_ptr<model::TCardUser> m_card;
    std::vector<std::string> m_paymentTypes;
    std::string m_paymentType;
    double m_fee = 0;
    bool m_feeEditable = false;
    std::string m_newPrinted;
    std::uint32_t m_newSerial = 0;
    int m_newCardUserNum = 0;
    bool m_confirmEnabled = true;
};

} // namespace cards
