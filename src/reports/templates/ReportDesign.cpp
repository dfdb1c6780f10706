/*
 * Answers a design request with one message and returns 0.
 */
#include "reports/templates/ReportDesign.h"

#include "core/prompt/IPrompt.h"

namespace reports {

int RefuseReportDesign(core::IPrompt &prompt)
{
    prompt.message(kNoReportDesignerText);
    return 0;
}

} // namespace reports
