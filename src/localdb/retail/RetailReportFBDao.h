// The data-access object of retail_report: the report templates downloaded from the
// servers (the template file in Base64, where it applies, how it prints).
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"
#include "model/reports.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

inline constexpr const char *kPrintAsImage = "按图片方式打印";
inline constexpr const char *kPrintAsText = "按文本方式打印";

class IRetailReportDao
{
public:
    virtual ~IRetailReportDao() = default;
    virtual std::unique_ptr<model::TRetailReport> Read(const std::string &reportId) = 0;
    virtual const model::TRetailReport &Save(const model::TRetailReport &record) = 0;
    virtual void Update(const model::TRetailReport &record) = 0;
    virtual void SaveOrUpdate(const model::TRetailReport &record) = 0;
    virtual void Delete(const model::TRetailReport &record) = 0;
    virtual void Refresh(std::unique_ptr<model::TRetailReport> &record) = 0;
    virtual bool Exists(const std::string &reportId) = 0;
    virtual std::unique_ptr<model::TRetailReportArray> FindAll() = 0;
    //! The templates of that type that are not deleted.
    virtual std::unique_ptr<model::TRetailReportArray>
    FindByType(const std::string &reportType) = 0;
    virtual void DeleteAll() = 0;
    //! The newest update time of the type, deleted templates included; the zero date when none.
    virtual core::TDateTime GetLastEditTime(const std::string &bookCode,
                                            const std::string &reportType) = 0;
    //! Whether a template of the type is not deleted.
    virtual bool HasType(const std::string &bookCode, const std::string &reportType) = 0;
};

class TRetailReportFBDao final : public IRetailReportDao
{
public:
    TRetailReportFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TRetailReport> Read(const std::string &reportId) override;
    const model::TRetailReport &Save(const model::TRetailReport &record) override;
    void Update(const model::TRetailReport &record) override;
    void SaveOrUpdate(const model::TRetailReport &record) override;
    void Delete(const model::TRetailReport &record) override;
    void Refresh(std::unique_ptr<model::TRetailReport> &record) override;
    bool Exists(const std::string &reportId) override;
    std::unique_ptr<model::TRetailReportArray> FindAll() override;
    std::unique_ptr<model::TRetailReportArray> FindByType(const std::string &reportType) override;
    void DeleteAll() override;
    core::TDateTime GetLastEditTime(const std::string &bookCode,
                                    const std::string &reportType) override;
    bool HasType(const std::string &bookCode, const std::string &reportType) override;

    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoRetailReportDao
{
public:
    //! A DAO on the connection when dbType is exactly "Firebird", else null.
    static std::shared_ptr<IRetailReportDao> Create(soci::session &connection,
                                                    const std::string &dbType);
};

} // namespace localdb
