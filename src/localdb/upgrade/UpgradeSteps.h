// The schema upgrade steps as data. A step is an id and a flat list of actions;
// nesting is given by Depth: an action with a check governs the actions after
// it that are deeper than itself, up to the next one at its own depth or
// shallower. A statement action runs when every check above it holds.
#pragma once

#include <cstddef>
#include <span>

namespace localdb::upgrade {

//! The catalogue check an action makes before its block runs.
enum class TUpgradeCheck {
    None,              //!< a statement, no check of its own
    TableMissing,      //!< Table does not exist
    FieldMissing,      //!< column Table.Field does not exist
    FieldPresent,      //!< column Table.Field exists
    FieldNotNullable,  //!< column Table.Field is not nullable (or missing)
    FieldHasDomain,    //!< column Table.Field has the domain Text
    FieldLacksDomain,  //!< column Table.Field does not have the domain Text
    ForeignKeyPresent, //!< table Table has the foreign key Text
    IndexMissing,      //!< no index is named Text
    //! the till's tenant is in the temporary-payment key list
    TenantInTempPaymentKeyList,
};

//! What a statement action does.
enum class TUpgradeStatement {
    None,         //!< a check only
    Sql,          //!< the DDL statement in Text
    ChangeDomain, //!< give column Table.Field the domain Text
    Run,          //!< the data statement in Text, run as written
};

struct TUpgradeAction
{
    int Depth;
    TUpgradeCheck Check;
    TUpgradeStatement Kind;
    const char *Table;
    const char *Field;
    const char *Text;
    //! A statement whose failure is expected at times: it never holds its step back.
    bool Unchecked;
};

struct TUpgradeStep
{
    const char *Id;
    std::size_t First; //!< index of its first action in the routine's action list
    std::size_t Count;
};

struct TUpgradeRoutine
{
    std::span<const TUpgradeStep> Steps;
    std::span<const TUpgradeAction> Actions;

    std::span<const TUpgradeAction> ActionsOf(const TUpgradeStep &step) const
    {
        return Actions.subspan(step.First, step.Count);
    }
};

//! The steps of UpgradeSchema1 (29), UpgradeSchema2 (87) and UpgradeSchema3 (74).
TUpgradeRoutine Routine1();
TUpgradeRoutine Routine2();
TUpgradeRoutine Routine3();

} // namespace localdb::upgrade
