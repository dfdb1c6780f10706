/*
 * Turns the till's paths and identity into the settings of the database pool and builds the pool
 * from them. One helper keeps BookInfo in the settings file, another reuses the stored password
 * key or makes a new one. Both go through the settings file in the program directory, so what one
 * start writes there the next can read.
 */
#include "shell/LocalDatabase.h"

#include "core/Digest.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "platform/SettingsFile.h"

#include <cctype>
#include <openssl/rand.h>

namespace shell {

namespace {

// BookInfo lives in the settings file beside the program, with the other values the
// registry held on the till's first platform.
class TSettingsBookInfo final : public localdb::IBookInfoStore
{
public:
    explicit TSettingsBookInfo(platform::SettingsFile settings)
        : m_settings(std::move(settings))
    {}
    std::string ReadBookInfo() override { return platform::ReadBookInfo(m_settings); }
    void WriteBookInfo(const std::string &value) override
    {
        // A failed write is logged and swallowed, so the caller goes on without learning that the
        // value was not kept; a failing read, by contrast, passes its exception on.
        try {
            platform::WriteBookInfo(m_settings, value);
        } catch (const std::exception &e) {
            core::LogWarn(std::string("BookInfo not stored: ") + e.what());
        }
    }

private:
    platform::SettingsFile m_settings;
};

bool IsHexKey(const std::string &key)
{
    // Sixteen bytes written as hex make 32 characters; upper and lower case digits both pass.
    if (key.size() != 32)
        return false;
    for (char c : key) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string StoreKey(const platform::SettingsFile &settings)
{
    // A missing key and a malformed one are treated alike: a new key is made and written in its
    // place.
    if (auto key = settings.Read(kDbPasswordStoreKey); key && IsHexKey(*key))
        return *key;
    unsigned char bytes[16];
    // RAND_bytes reports success only with 1; on other results the buffer must not become a key.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw core::Exception("无法生成数据库密码密钥");
    std::string key = core::ToHex(std::string(reinterpret_cast<char *>(bytes), sizeof bytes));
    settings.Write(kDbPasswordStoreKey, key);
    return key;
}

} // namespace

localdb::TShopDBSettings LocalDatabaseSettings(const config::AppPaths &paths,
                                               const config::TTillIdentity &identity)
{
    const platform::SettingsFile settings =
        platform::SettingsFile::InProgramDir(paths.ProgramDir());
    localdb::TShopDBSettings s;
    s.TenantCode = identity.BookCode;
    s.BranchNum = identity.BranchNumber();
    // The embedded engine has no server to reach: the file is always opened directly.
    s.AutoSynch = false;
    s.ProgramDir = paths.ProgramDir();
    s.WorkingDir = paths.ProgramDir();
    // The default stands in only for an absent entry; one that is present but empty is used as it
    // is.
    s.FactoryPassword = settings.Read(kDbFactoryPassword).value_or(kDefaultFactoryPassword);
    s.PasswordStoreKey = StoreKey(settings);
    s.TemplateDatabase = paths.TemplateDatabase();
    return s;
}

std::unique_ptr<localdb::TShopDBPool> CreateLocalDatabasePool(const config::AppPaths &paths,
                                                              const config::TTillIdentity &identity)
{
    return std::make_unique<localdb::TShopDBPool>(
        LocalDatabaseSettings(paths, identity),
        std::make_unique<TSettingsBookInfo>(
            platform::SettingsFile::InProgramDir(paths.ProgramDir())));
}

} // namespace shell
