#include "shell/wiring/MemberPointsWiring.h"

#include "calc/CalcSession.h"
#include "calc/points/OrderPoints.h"
#include "params/members/MemberPoints.h"

namespace shell {

void ConnectMemberPoints(calc::TCalcSession &calculation)
{
    calculation.MemberCentrePointRulePort = []() -> std::unique_ptr<calc::TMemberCentrePointRule> {
        const auto rule = params::GetPointDepositRule();
        if (!rule)
            return nullptr;
        auto answer = std::make_unique<calc::TMemberCentrePointRule>();
        answer->RoundingMode = rule->RoundingMode;
        return answer;
    };
    calculation.MaxPointMagnificationPort = [] { return params::GetMaxPointMagnification(); };
    params::RegisterPointPolicyMultiple([](const std::string &levelId) { return calc::GetPointPolicyMultiple(levelId); });
}

} // namespace shell
