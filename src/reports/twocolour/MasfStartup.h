// The two-colour printer SDK's start-up: after login (without templates) and from the main
// window's "下载报表" (with templates), for tenants of the card-type switch whose branch uses the
// template service. It registers the installation's account with the SDK and obtains the
// SDK's token; with templates it lists the template types, fetches their templates and stores
// the branch's default one. The account secret and the token never reach the log.
#pragma once

#include <string>

namespace reports::twocolour {

//! Runs the sequence through the SDK of the two-colour environment; nothing is raised. Answers
//! why the SDK could not start or (with templates) the templates were not stored, as logged;
//! empty when it did or when the till has no two-colour templates to fetch.
std::string StartMasfPosSdk(bool withTemplates);

} // namespace reports::twocolour
