#include "model/StateOps.h"

#include "core/Gbk.h"

namespace model {

bool StateContains(const TState &a, const TState &b)
{
    return (b.Code & ~a.Code) == 0;
}

std::unique_ptr<TState> CopyState(const TState &a)
{
    return MakeState(a.Code, a.Name);
}

void AddState(TState &a, const TState &b)
{
    if (StateContains(a, b))
        return;
    a.Code |= b.Code;
    a.Name = a.Name.empty() ? b.Name : a.Name + "|" + b.Name;
}

void RemoveState(TState &a, const TState &b)
{
    a.Code &= ~b.Code;
    if (b.Name.empty())
        return;
    // Names are cut as the GBK bytes the servers and other tills see, so the
    // result is the same text they would make of it.
    const std::string name = core::Utf8ToGbk(a.Name, core::GbkMode::Lenient);
    const std::string member = core::Utf8ToGbk(b.Name, core::GbkMode::Lenient);
    const std::size_t found = name.find(member);
    if (found == std::string::npos)
        return;
    // The byte in front of the member (its separator) goes with it; a member
    // that stands first leaves the separator after it in place.
    const std::size_t keep = found > 0 ? found - 1 : 0;
    std::string cut = name.substr(0, keep) + name.substr(found + member.size());
    bool blank = true;
    for (unsigned char c : cut) {
        if (c > 32) {
            blank = false;
            break;
        }
    }
    a.Name = blank ? std::string() : core::GbkToUtf8(cut, core::GbkMode::Lenient);
}

std::unique_ptr<TState> MakeState(int code, std::string name)
{
    auto state = std::make_unique<TState>();
    state->Code = code;
    state->Name = std::move(name);
    return state;
}

#define TILL_SHARED_STATE(Function, code, name)                                                    \
    const TState &Function()                                                                       \
    {                                                                                              \
        static const std::unique_ptr<TState> value = MakeState(code, name);                        \
        return *value;                                                                             \
    }

TILL_SHARED_STATE(PosOrderStateMade, 1, "制单")
TILL_SHARED_STATE(PosOrderStateCompleted, 4, "完成")
TILL_SHARED_STATE(PosOrderStateReversed, 8, "反结账")
TILL_SHARED_STATE(PosOrderStateCancelled, 16, "取消")
TILL_SHARED_STATE(PosOrderDetailStateSale, 1, "销售")
TILL_SHARED_STATE(PosOrderDetailStatePresent, 2, "赠送")
TILL_SHARED_STATE(PosOrderDetailStateReturn, 4, "退货")
TILL_SHARED_STATE(PosOrderDetailStateCancel, 8, "取消")
TILL_SHARED_STATE(AppUserStateEnabled, 1, "启用")
TILL_SHARED_STATE(AppUserStateDisabled, 2, "不启用")

#undef TILL_SHARED_STATE

} // namespace model
