#include "shell/users/NewShift.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/ERemoteException.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "model/settings.h"
#include "services/shifts.h"
#include "services/users.h"
#include "shell/AppContext.h"
#include "shell/LoginModel.h"

namespace shell {
namespace {

std::string ShiftErrorClass(const std::exception &e)
{
    if (const auto *ce = dynamic_cast<const core::Exception *>(&e))
        return ce->ClassName();
    return "Exception";
}

} // namespace

std::unique_ptr<model::TShiftTable> BuildNewShift(const TLoginEnvironment &env,
                                                  const model::TAppUser &user,
                                                  const std::string &bizday,
                                                  core::TDateTime bizDate)
{
    auto shift = std::make_unique<model::TShiftTable>();
    shift->BookCode = env.BookCode;
    shift->BranchNum = env.BranchNum;
    shift->ShiftTableBizday = bizday;
    shift->ShiftTableBizDate = bizDate;
    shift->ShiftTableUserNum = user.AppUserNum;
    shift->ShiftTableUserCode = user.AppUserCode;
    shift->ShiftTableUserName = user.AppUserName;
    shift->ShiftTableClosed = false;
    shift->ShiftTableTerminalId = env.MachineId;
    return shift;
}

std::unique_ptr<model::TShiftTable> SaveNewShift(const model::TShiftTable &shift,
                                                 bool updateNeedCarry,
                                                 const std::function<void(const std::string &)> &remote,
                                                 const std::function<void()> &other)
{
    try {
        auto login = localdb::NewLocalService<services::ILoginService>();
        auto saved = login->NewShiftTable(&shift);
        if (updateNeedCarry) {
            auto completed = model::CloneOf(shift);
            if (saved) {
                completed->ShiftTableNum = saved->ShiftTableNum;
                completed->ShiftTableStart = saved->ShiftTableStart;
            }
            login->UpdateNeedCarry(completed.get());
        }
        return saved;
    } catch (const model::ERemoteException &e) {
        core::LogError("保存营业日错误" + std::string(e.ClassName()) + e.AddonMessage());
        remote(e.AddonMessage());
    } catch (const std::exception &e) {
        core::LogError("保存营业日错误" + ShiftErrorClass(e) + e.what());
        other();
    }
    return nullptr;
}

void EnterLoggedIn(TAppContext &context, const model::TAppUser &user, const model::TShiftTable &shift)
{
    context.ResetCache();
    context.SetActiveAppUser(model::CloneOf(user));
    context.SetActiveShiftTable(model::CloneOf(shift));
    context.RemoveCached("ActiveAppUser");
    context.RemoveCached("ActiveShiftTable");
    auto users = std::make_unique<model::TAppUserArray>();
    users->Add(model::CloneOf(user));
    context.AddCached("ActiveAppUser", std::move(users), -1, -1);
    auto shifts = std::make_unique<model::TShiftTableArray>();
    shifts->Add(model::CloneOf(shift));
    context.AddCached("ActiveShiftTable", std::move(shifts), -1, -1);
    context.SetPrivilegeResources(
        localdb::NewLocalService<services::IPrivilegeResourceService>()->FindAll());
}

} // namespace shell
