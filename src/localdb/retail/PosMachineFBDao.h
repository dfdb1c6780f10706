// The data-access object of pos_machine (the tills of the branch) and of the item list of
// this till's own machine in pos_machine_detail.
#pragma once

#include "localdb/DaoEngine.h"
#include "model/settings.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class IPosMachineFBDao
{
public:
    virtual ~IPosMachineFBDao() = default;
    virtual std::unique_ptr<model::TPosMachine>
    Read(const std::string &bookCode, int branchNum, int machineNum) = 0;
    //! Inserts every column; returns the very record it was given.
    virtual const model::TPosMachine &Save(const model::TPosMachine &record) = 0;
    //! Every column but the key, the token and its creation time.
    virtual void Update(const model::TPosMachine &record) = 0;
    virtual void SaveOrUpdate(const model::TPosMachine &record) = 0;
    virtual void Delete(const model::TPosMachine &record) = 0;
    virtual void Refresh(std::unique_ptr<model::TPosMachine> &record) = 0;
    virtual std::unique_ptr<model::TPosMachineArray> FindAll() = 0;
    virtual bool Exists(const std::string &bookCode, int branchNum, int machineNum) = 0;
    //! The machine of that terminal id with the highest number, or null.
    virtual std::unique_ptr<model::TPosMachine>
    FindByTerminalId(const std::string &bookCode, int branchNum, const std::string &terminalId) = 0;
    virtual std::unique_ptr<model::TPosMachineArray> FindByBranch(const std::string &bookCode,
                                                                  int branchNum) = 0;
    virtual void DeleteAll() = 0;
    virtual void DeleteAllDetails() = 0;
    //! Stores the record's token and its creation time and clears the request id.
    virtual void UpdateToken(const model::TPosMachine &record) = 0;
    //! The machine's last start becomes now.
    virtual void UpdateLastStart(const std::string &bookCode, int branchNum, int machineNum) = 0;
    virtual void UpdateRequestId(const std::string &bookCode,
                                 int branchNum,
                                 int machineNum,
                                 const std::string &requestId) = 0;
    //! One row of the item list of a machine.
    virtual void SaveDetail(const model::TPosMachineDetail &detail) = 0;
    //! The item list of a machine, by item sequence.
    virtual std::unique_ptr<model::TPosMachineDetailArray>
    FindDetails(const std::string &bookCode, int branchNum, int machineNum) = 0;
};

class TPosMachineFBDao final : public IPosMachineFBDao
{
public:
    TPosMachineFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TPosMachine>
    Read(const std::string &bookCode, int branchNum, int machineNum) override;
    const model::TPosMachine &Save(const model::TPosMachine &record) override;
    void Update(const model::TPosMachine &record) override;
    void SaveOrUpdate(const model::TPosMachine &record) override;
    void Delete(const model::TPosMachine &record) override;
    void Refresh(std::unique_ptr<model::TPosMachine> &record) override;
    std::unique_ptr<model::TPosMachineArray> FindAll() override;
    bool Exists(const std::string &bookCode, int branchNum, int machineNum) override;
    std::unique_ptr<model::TPosMachine> FindByTerminalId(const std::string &bookCode,
                                                         int branchNum,
                                                         const std::string &terminalId) override;
    std::unique_ptr<model::TPosMachineArray> FindByBranch(const std::string &bookCode,
                                                          int branchNum) override;
    void DeleteAll() override;
    void DeleteAllDetails() override;
    void UpdateToken(const model::TPosMachine &record) override;
    void UpdateLastStart(const std::string &bookCode, int branchNum, int machineNum) override;
    void UpdateRequestId(const std::string &bookCode,
                         int branchNum,
                         int machineNum,
                         const std::string &requestId) override;
    void SaveDetail(const model::TPosMachineDetail &detail) override;
    std::unique_ptr<model::TPosMachineDetailArray>
    FindDetails(const std::string &bookCode, int branchNum, int machineNum) override;

    static const TDaoTable &Table();
    static const TDaoTable &DetailTable();

    //! A category text that is a JSON list object ("javaClass" with "list") becomes its
    //! elements joined with ","; any other text stays as it is.
    static std::string CategoryText(const std::string &stored);

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoPosMachineFBDao
{
public:
    //! A DAO on the connection when dbType is exactly "Firebird", else null.
    static std::shared_ptr<IPosMachineFBDao> Create(soci::session &connection,
                                                    const std::string &dbType);
};

} // namespace localdb
