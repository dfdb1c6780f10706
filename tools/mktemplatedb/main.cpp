// Makes the template database a fresh till copies: a database from the schema script,
// brought through every upgrade step without a tenant and checked, written to the path
// given (beside the program). The build runs it whenever the schema script or an upgrade
// step changes; a failure fails the build.
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/upgrade/TemplateDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

//! The log lines at ERROR and WARN, for a failure's report.
void PrintTroubles(const fs::path &log)
{
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("ERROR") != std::string::npos || line.find("WARN") != std::string::npos)
            std::cerr << "  " << line << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: mktemplatedb <output.fdb>\n";
        return 2;
    }
    const fs::path output = fs::absolute(argv[1]);
    // The scratch folder sits beside the output, so that the finished file is renamed into
    // place, never copied; the engine keeps its lock files there too, apart from any till.
    std::string pattern = (output.parent_path() / ".mktemplatedb-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "mktemplatedb: cannot make a scratch folder beside " << output << '\n';
        return 1;
    }
    const fs::path work = pattern;
    fs::create_directories(work / "lock");
    ::setenv("FIREBIRD_LOCK", (work / "lock").c_str(), 1);
    int code = 0;
    try {
        core::InitLogging(work);
        localdb::MakeTemplateDatabase(work, output);
    } catch (const std::exception &e) {
        std::cerr << "mktemplatedb: " << output.string() << ": " << e.what() << '\n';
        core::ShutdownLogging();
        PrintTroubles(work / "Logs" / "FrontTill.log");
        code = 1;
    }
    core::ShutdownLogging();
    std::error_code ec;
    fs::remove_all(work, ec);
    return code;
}
