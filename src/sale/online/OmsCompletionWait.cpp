/*
 * Polls the platform on a one-shot timer until one order's settlement reads complete, then has the
 * waiting box closed. Shown arms the first timer; when it fires, Poll runs and arms the next one
 * only while the result is still Open. Finish is where the result leaves Open, so Close is called
 * at most once. WaitOnlineOrderComplete keeps the model on its stack while the runner shows the
 * box.
 */
#include "sale/online/OmsCompletionWait.h"

#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"

namespace sale::online {

TOmsCompletionWaitModel::TOmsCompletionWaitModel(TOnlineOrderQueries &queries,
                                                 core::IPrompt *prompt,
                                                 core::IScheduler &scheduler,
                                                 std::string text,
                                                 std::string orderNumber)
    : m_queries(queries)
    , m_prompt(prompt)
    , m_scheduler(scheduler)
    , m_text(std::move(text))
    , m_number(std::move(orderNumber))
{}

TOmsCompletionWaitModel::~TOmsCompletionWaitModel()
{
    // The scheduled callback captures this, so a timer left armed would run on a destroyed model.
    if (m_timer != 0)
        m_scheduler.Cancel(m_timer);
}

void TOmsCompletionWaitModel::Shown()
{
    if (m_result == Open && m_timer == 0)
        Schedule();
}

void TOmsCompletionWaitModel::Schedule()
{
    m_timer = m_scheduler.After(kOmsCompletionPoll, [this] {
        // Zero means no timer is armed; cleared first so that Finish does not cancel one that has
        // already fired.
        m_timer = 0;
        Poll();
    });
}

void TOmsCompletionWaitModel::Poll()
{
    if (m_result != Open)
        return;
    bool complete = false;
    try {
        services::json::TOmsNewQueryJson query = m_queries.NewQuery();
        query.DisplayOrderId = m_number;
        query.Page = 1;
        query.PerPage = 50;
        const TOnlineOrderList found = m_queries.Env().Oms->GetOrder(query);
        // An empty answer counts as not yet complete, just like a failed call.
        complete = !found.empty() && found.front().MoreRefundLessPayState == "complete";
    } catch (const std::exception &e) {
        core::LogError(e.what());
        // The next poll waits until this box is closed.
        if (m_prompt)
            m_prompt->systemBox("提示", e.what(), core::SystemIcon::Information);
    }
    if (complete) {
        Finish(Ok);
        return;
    }
    // Cancel may have run while the error box was up, so the state is read again.
    if (m_result == Open)
        Schedule();
}

void TOmsCompletionWaitModel::Cancel()
{
    Finish(Cancelled);
}

void TOmsCompletionWaitModel::Finish(EResult result)
{
    if (m_result != Open)
        return;
    m_result = result;
    if (m_timer != 0) {
        m_scheduler.Cancel(m_timer);
        m_timer = 0;
    }
    if (Close)
        Close(result);
}

bool WaitOnlineOrderComplete(TOnlineOrderQueries &queries,
                             core::IPrompt *prompt,
                             core::IScheduler &scheduler,
                             const std::string &text,
                             const std::string &orderNumber,
                             const TOmsCompletionWaitRunner &run)
{
    TOmsCompletionWaitModel model(queries, prompt, scheduler, text, orderNumber);
    if (!run)
        return false;
    run(model);
    return model.Result() == TOmsCompletionWaitModel::Ok;
}

} // namespace sale::online
