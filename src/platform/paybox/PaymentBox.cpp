#include "platform/paybox/PaymentBox.h"

#include "core/Logging.h"

namespace platform::paybox {

namespace {

class TAbsentPaymentBox final : public IPaymentBox
{
public:
    bool LoadBpaasApi() override
    {
        core::LogInfo("bpaas_api.dll不存在！");
        return false;
    }
    void abcp_init(const std::string &, const std::string &, const std::string &, const std::string &,
                   BoxResultCallback, BoxResultCallback) override
    {
    }
    void abcp_start_service(const std::string &, const std::string &, const std::string &, const std::string &,
                            BoxResultCallback, BoxEventCallback) override
    {
    }
    void iotsdk_get_biztid(const std::string &, int, BizTidCallback) override {}
};

} // namespace

std::unique_ptr<IPaymentBox> MakeAbsentPaymentBox()
{
    return std::make_unique<TAbsentPaymentBox>();
}

TSimulatedPaymentBox::TSimulatedPaymentBox(std::filesystem::path libraryFile)
    : m_libraryFile(std::move(libraryFile))
{
}

TSimulatedPaymentBox::~TSimulatedPaymentBox() = default;

void TSimulatedPaymentBox::SetBizTid(std::string bizTid)
{
    std::lock_guard lock(m_lock);
    m_bizTid = std::move(bizTid);
}

void TSimulatedPaymentBox::SetInitMessage(std::string message)
{
    std::lock_guard lock(m_lock);
    m_initMessage = std::move(message);
}

bool TSimulatedPaymentBox::LoadBpaasApi()
{
    if (!m_libraryFile.empty() && !std::filesystem::exists(m_libraryFile)) {
        core::LogInfo("bpaas_api.dll不存在！");
        return false;
    }
    return Loadable.load();
}

void TSimulatedPaymentBox::abcp_init(const std::string &requestId, const std::string &appId,
                                     const std::string &sdkVersion, const std::string &initJson,
                                     BoxResultCallback result, BoxResultCallback event)
{
    std::string message;
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back({"abcp_init", requestId, appId, sdkVersion, initJson});
        message = m_initMessage;
    }
    const int code = InitCode.load();
    m_answers.Queue([=] {
        if (result)
            result({code, "", ""});
        if (event)
            event({code, BoxAnswerSucceeded(code) ? "" : "INIT_FAIL", message});
    });
}

void TSimulatedPaymentBox::abcp_start_service(const std::string &requestId, const std::string &appId,
                                              const std::string &serviceCode, const std::string &requestJson,
                                              BoxResultCallback result, BoxEventCallback event)
{
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back({"abcp_start_service", requestId, appId, serviceCode, requestJson});
        m_lastEvent = event;
    }
    const int code = StartCode.load();
    m_answers.Queue([=] {
        if (result)
            result({code, BoxAnswerSucceeded(code) ? "" : "START_FAIL", ""});
    });
}

void TSimulatedPaymentBox::iotsdk_get_biztid(const std::string &requestId, int reserved, BizTidCallback callback)
{
    std::string bizTid;
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back({"iotsdk_get_biztid", requestId, "", std::to_string(reserved), ""});
        bizTid = m_bizTid;
    }
    m_answers.Queue([=] {
        if (callback)
            callback(bizTid);
    });
}

void TSimulatedPaymentBox::DeliverEvent(int code, std::string resultJson)
{
    BoxEventCallback event;
    {
        std::lock_guard lock(m_lock);
        event = m_lastEvent;
    }
    m_answers.Queue([event, code, json = std::move(resultJson)] {
        if (event)
            event({code, "", ""}, json);
    });
}

void TSimulatedPaymentBox::Drain()
{
    m_answers.Drain();
}

std::vector<TSimulatedPaymentBox::Call> TSimulatedPaymentBox::Calls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

std::vector<TSimulatedPaymentBox::Call> TSimulatedPaymentBox::CallsOf(const std::string &entry) const
{
    std::vector<Call> calls;
    std::lock_guard lock(m_lock);
    for (const Call &call : m_calls)
        if (call.Entry == entry)
            calls.push_back(call);
    return calls;
}

} // namespace platform::paybox
