/*
 * Starts two kinds of server poll as jobs on a runner and posts their reports through a
 * dispatcher. Each job owns copies of its arguments, so it does not depend on the caller's
 * variables once started. A heartbeat with a handler posts a report on success and on failure
 * alike, whereas an order count posts nothing when the call fails or brings no counts. The echo
 * text is taken apart by ParseEchoText, which relies on field positions.
 */
#include "shell/HeartbeatJobs.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IDispatcher.h"
#include "platform/JobRunner.h"

#include <cctype>
#include <exception>
#include <vector>

namespace shell {
namespace {

// Empty fields keep their place, since the reader goes by position: "3;;x" gives three fields, the
// middle one empty, and an empty text gives one empty field.
std::vector<std::string> SplitKeepingEmpty(const std::string &text, char separator)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        if (end == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string TrimEcho(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The leading digits of a count ("NULL" gives -1, no digits give 0).
int CountOf(const std::string &field)
{
    if (field == "NULL")
        return -1;
    std::size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    long long value = 0;
    // Stops at the first character that is no digit, so "12abc" gives 12 and "-5" gives -5. The
    // cast is needed because std::isdigit is undefined for negative char values, which bytes of
    // UTF-8 text can be.
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > 1000000000)
            break;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

THeartbeatReport ParseEchoText(const std::string &echoText)
{
    THeartbeatReport report;
    // An answer that arrived counts as success even when it cannot be read; MessageCount then
    // stays at -1. For "3;NULL;NULL;1;0" the count is 3, Commands is empty, PosEnabled is "1" and
    // NotDelete is "0"; the second field is not used.
    report.Success = true;
    const std::vector<std::string> fields = SplitKeepingEmpty(TrimEcho(echoText), ';');
    if (fields.size() < 3) {
        core::LogError("心跳检测返回内容无法解析：" + echoText);
        return report;
    }
    report.MessageCount = CountOf(fields[0]);
    report.Commands = fields[2] == "NULL" ? std::string() : fields[2];
    if (fields.size() > 3)
        report.PosEnabled = fields[3];
    if (fields.size() > 4)
        report.NotDelete = fields[4];
    return report;
}

void StartRemoteHeartbeat(platform::IJobRunner &jobs,
                          int appUserNum,
                          const std::string &command,
                          CommonServiceFactory services,
                          std::shared_ptr<core::IDispatcher> dispatcher,
                          std::function<void(const THeartbeatReport &)> onHeartbeat)
{
    auto job = [appUserNum,
                command,
                services = std::move(services),
                dispatcher = std::move(dispatcher),
                onHeartbeat = std::move(onHeartbeat)] {
        THeartbeatReport report;
        try {
            std::string echo;
            services()->EchoServer(appUserNum, command, echo);
            core::LogDebug(core::Format("心跳检测请求[%s]返回[%s]", command, echo));
            report = ParseEchoText(echo);
        } catch (const std::exception &e) {
            core::LogError(core::Format("心跳检测失败：%s", std::string(e.what())));
            // Drops whatever was filled in, so the handler sees Success false and a count of -1.
            report = THeartbeatReport{};
        }
        // The posted function holds its own copies, since it may run after the job has ended.
        if (onHeartbeat)
            dispatcher->Post([onHeartbeat, report] { onHeartbeat(report); });
    };
    jobs.Start("心跳检测", std::move(job));
}

void StartOrderCount(platform::IJobRunner &jobs,
                     const std::string &bookCode,
                     int branchNum,
                     CommonServiceFactory services,
                     std::shared_ptr<core::IDispatcher> dispatcher,
                     std::function<void(const TOrderCountReport &)> onOrderCount)
{
    auto job = [bookCode,
                branchNum,
                services = std::move(services),
                dispatcher = std::move(dispatcher),
                onOrderCount = std::move(onOrderCount)] {
        try {
            const std::unique_ptr<TOrderCount> counts = services()->CountOrder(bookCode, branchNum);
            if (!counts)
                return;
            core::LogInfo(core::Format("在线订单检测返回数量[%d][%d][%d][%d]",
                                       counts->NewOrderCount,
                                       counts->RefundOrderCount,
                                       counts->ExceptionOrderCount,
                                       counts->SelfOrderCount));
            // Self-service orders are counted into the total and also given alone: 3 new, 2
            // refunds, 0 exceptions and 1 self-service give 4, 2, 0 and 1.
            const TOrderCountReport report{counts->NewOrderCount + counts->SelfOrderCount,
                                           counts->RefundOrderCount,
                                           counts->ExceptionOrderCount,
                                           counts->SelfOrderCount};
            if (onOrderCount)
                dispatcher->Post([onOrderCount, report] { onOrderCount(report); });
        } catch (const std::exception &e) {
            core::LogError(core::Format("在线订单检测失败：%s", std::string(e.what())));
        }
    };
    jobs.Start("在线订单检测", std::move(job));
}

} // namespace shell
