#include "LocalDbFixture.h"

#include "core/Logging.h"
#include "localdb/SchemaScript.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "platform/ProgramDir.h"

#include <soci/soci.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace localdbtest {

namespace {

//! The engine's lock folder of this process, set before the engine first loads.
class LockFolder
{
public:
    LockFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "till-fblock-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
            ::setenv("FIREBIRD_LOCK", m_path.c_str(), 1);
        }
    }
    ~LockFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }

private:
    std::filesystem::path m_path;
};

const LockFolder g_lockFolder;

std::string TemplateKey()
{
    // A new build of the binary or a changed script makes a new template.
    std::error_code ec;
    const std::filesystem::path exe = platform::ExecutablePath();
    const auto size = std::filesystem::file_size(exe, ec);
    const auto stamp = std::filesystem::last_write_time(exe, ec).time_since_epoch().count();
    const std::size_t hash = std::hash<std::string_view>{}(localdb::BuiltInScript("mysqlfile"))
                             ^ (std::hash<std::string>{}(exe.string()) * 31)
                             ^ (static_cast<std::size_t>(size) * 131)
                             ^ static_cast<std::size_t>(stamp);
    std::ostringstream text;
    text << std::hex << hash;
    return text.str();
}

} // namespace

localdb::TShopDBSettings SettingsIn(const std::filesystem::path &folder)
{
    localdb::TShopDBSettings s;
    s.TenantCode = "1001";
    s.BranchNum = 7;
    s.AutoSynch = false;
    s.ProgramDir = folder;
    s.WorkingDir = folder;
    s.PasswordStoreKey = kStoreKey;
    return s;
}

const std::filesystem::path &TemplateDatabase()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path cache =
            std::filesystem::temp_directory_path()
            / ("till-localdb-template-" + std::to_string(::getuid()));
        std::filesystem::create_directories(cache);
        const std::string key = TemplateKey();
        const std::filesystem::path file = cache / (key + ".FDB");
        // A template is renamed into place only when whole: one that exists is ready, and no
        // lock is needed to use it.
        if (std::filesystem::exists(file))
            return file;
        // One lock per template: the test processes of this binary wait for the one that
        // creates it, while those of the other binaries (and of other builds) go on.
        const int lock = ::open((cache / (key + ".lock")).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock the template folder");
        if (!std::filesystem::exists(file)) {
            // Templates of earlier builds are of no more use; those of the other test
            // binaries of this run are in use, so only old ones go (with their locks).
            std::error_code ec;
            const auto stale = std::filesystem::file_time_type::clock::now() - std::chrono::hours(6);
            for (const auto &entry : std::filesystem::directory_iterator(cache, ec)) {
                const auto extension = entry.path().extension();
                if ((extension == ".FDB" || extension == ".lock") && entry.path().stem() != key
                    && entry.last_write_time(ec) < stale)
                    std::filesystem::remove(entry.path(), ec);
            }
            testsupport::TempDir staging;
            {
                // the pool creates the database as the till does, and the schema upgrade of
                // the first start follows, so that every test starts from an upgraded file
                localdb::TShopDBPool creator(
                    SettingsIn(staging.Path()),
                    std::make_unique<localdb::TBookInfoFile>(staging / "BookInfo"));
                localdb::TUpgradeSettings upgrade;
                upgrade.TenantCode = SettingsIn(staging.Path()).TenantCode;
                localdb::UpgradeSchema1(creator, upgrade);
            }
            const std::filesystem::path made = staging / "SHOPDATA_1001.FDB";
            if (!std::filesystem::exists(made))
                throw std::runtime_error("the template database was not created");
            std::filesystem::copy_file(
                made, file.string() + ".part", std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(file.string() + ".part", file);
        }
        ::flock(lock, LOCK_UN);
        ::close(lock);
        return file;
    }();
    return path;
}

std::string ReadLog(const std::filesystem::path &folder)
{
    std::ifstream in(folder / "Logs" / "FrontTill.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string RunIsql(const std::filesystem::path &database, const std::string &input)
{
    const std::filesystem::path script = database.parent_path() / "isql-input.sql";
    {
        std::ofstream out(script, std::ios::binary);
        out << input;
    }
    const std::string command = "isql-fb -q -user SYSDBA -password any '" + database.string()
                                + "' -i '" + script.string() + "' 2>&1";
    std::string output;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

void LocalDbTest::SetUp()
{
    core::InitLogging(dir.Path());
    settings = SettingsIn(dir.Path());
    std::filesystem::copy_file(TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
    pool = std::make_unique<localdb::TShopDBPool>(
        settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
    localdb::SetShopDBPool(pool.get());
}

void LocalDbTest::TearDown()
{
    localdb::SetShopDBPool(nullptr);
    pool.reset();
    core::ShutdownLogging();
}

} // namespace localdbtest
