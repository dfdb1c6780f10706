#include "LocalDbFixture.h"

#include "core/Logging.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "support/TestPaths.h"

#include <soci/soci.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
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

//! The template the build makes beside the program (the file a fresh till copies).
std::filesystem::path ProgramTemplate()
{
    return testsupport::InBuild("app/FrontTill.template.fdb");
}

//! A key for the test template: the program template's identity (file, size and time),
//! which is new exactly when the build makes it again, that is when the schema script or an
//! upgrade step changed. (Tests only ever copy that file; none opens it.)
std::string TemplateKey(const std::filesystem::path &programTemplate)
{
    struct stat info {};
    if (::stat(programTemplate.c_str(), &info) != 0)
        throw std::runtime_error("the build's template database is missing: "
                                 + programTemplate.string() + " (build the FrontTillTemplate target)");
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a over the identity
    for (const std::uint64_t part :
         {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size), static_cast<std::uint64_t>(info.st_mtim.tv_sec),
          static_cast<std::uint64_t>(info.st_mtim.tv_nsec)})
        for (int shift = 0; shift < 64; shift += 8)
            hash = (hash ^ ((part >> shift) & 0xffu)) * 1099511628211ull;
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

std::filesystem::path SharedFolder(const std::string &name, const std::string &key,
                                   const std::function<void(const std::filesystem::path &)> &make)
{
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("till-localdb-template-" + std::to_string(::getuid()));
    std::filesystem::create_directories(cache);
    const std::string stem = name + "-" + key;
    const std::filesystem::path folder = cache / stem;
    // A folder is renamed into place only when whole: one that exists is ready, and no lock is
    // needed to use it.
    if (std::filesystem::exists(folder))
        return folder;
    // One lock per folder: the processes that need it wait for the one that makes it, so it is
    // made once however many start together.
    const int lock = ::open((cache / (stem + ".lock")).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
        throw std::runtime_error("cannot lock the template folder");
    struct TUnlock
    {
        int fd;
        ~TUnlock()
        {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } unlock{lock};
    if (std::filesystem::exists(folder))
        return folder;
    // Those of earlier builds are of no more use; those of other builds on this machine may be
    // in use, so only old ones go (with their locks).
    std::error_code ec;
    const auto stale = std::filesystem::file_time_type::clock::now() - std::chrono::hours(6);
    for (const auto &entry : std::filesystem::directory_iterator(cache, ec)) {
        const std::string entryName = entry.path().filename().string();
        if (entryName.rfind(name + "-", 0) == 0 && entry.path().stem() != stem
            && entry.last_write_time(ec) < stale)
            std::filesystem::remove_all(entry.path(), ec);
    }
    const std::filesystem::path staging = cache / (stem + ".part");
    std::filesystem::remove_all(staging, ec);
    std::filesystem::create_directories(staging);
    try {
        make(staging);
    } catch (...) {
        std::filesystem::remove_all(staging, ec);
        throw;
    }
    std::filesystem::rename(staging, folder);
    return folder;
}

const std::filesystem::path &TemplateDatabase()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path programTemplate = ProgramTemplate();
        const std::filesystem::path folder = SharedFolder(
            "tenant1001", TemplateKey(programTemplate), [&](const std::filesystem::path &into) {
                testsupport::TempDir staging;
                {
                    // The start a fresh till of tenant 1001 makes: the pool copies the build's
                    // template, and the upgrade check runs the steps the template left open
                    // (those that test the tenant).
                    localdb::TShopDBSettings first = SettingsIn(staging.Path());
                    first.TemplateDatabase = programTemplate;
                    localdb::TShopDBPool creator(
                        first, std::make_unique<localdb::TBookInfoFile>(staging / "BookInfo"));
                    localdb::TUpgradeSettings upgrade;
                    upgrade.TenantCode = first.TenantCode;
                    localdb::UpgradeSchema1(creator, upgrade);
                }
                const std::filesystem::path made = staging / "SHOPDATA_1001.FDB";
                if (!std::filesystem::exists(made))
                    throw std::runtime_error("the template database was not created");
                std::filesystem::copy_file(made, into / "SHOPDATA_1001.FDB");
            });
        return folder / "SHOPDATA_1001.FDB";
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
