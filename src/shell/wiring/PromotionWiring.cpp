/*
 * Connects the promotion dialogs to a calculation session and hands out the process's order
 * promotions. The session's two chooser ports share ownership of one object, which itself relies
 * on the borrowed prompt, dialogs and beeper.
 */
#include "shell/wiring/PromotionWiring.h"

#include "calc/CalcSession.h"
#include "calc/promotions/OrderPromotions.h"
#include "sale/views/PromotionChooserViews.h"

#include <memory>

namespace shell {

void ConnectPromotionChoosers(calc::TCalcSession &calculation,
                              core::IPrompt &prompt,
                              sale::ISaleDialogs *dialogs,
                              platform::IBeeper *beeper,
                              bool enableBarQuery)
{
    // One object answers both kinds of question, so both ports share it.
    auto choosers = std::make_shared<sale::TQtPromotionChoosers>(prompt, dialogs, beeper);
    choosers->SetEnableBarQuery(enableBarQuery);
    calculation.RewardChooser = choosers;
    calculation.PresentChooser = choosers;
}

calc::IOrderPromotions &ProgramOrderPromotions()
{
    // Built on the first call and kept until the process ends, so every caller works on the same
    // object.
    static calc::TOrderPromotions promotions;
    return promotions;
}

} // namespace shell
