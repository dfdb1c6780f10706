// The catalogue queries the schema comparisons of these tests share.
#pragma once

namespace localdbtest {

//! Every key and foreign key, one row per column, with its delete rule (no ";").
inline const char kKeysQuery[] = R"(
SELECT TRIM(C.RDB$CONSTRAINT_NAME) || ' ' || TRIM(C.RDB$CONSTRAINT_TYPE) || ' '
       || TRIM(C.RDB$RELATION_NAME) || ' ' || TRIM(S.RDB$FIELD_NAME) || ' '
       || COALESCE(TRIM(RC.RDB$DELETE_RULE), '-')
  FROM RDB$RELATION_CONSTRAINTS C
  JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME
  LEFT JOIN RDB$REF_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME
 WHERE C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY')
   AND C.RDB$RELATION_NAME NOT STARTING WITH 'RDB$'
   AND C.RDB$RELATION_NAME NOT STARTING WITH 'MON$'
   AND C.RDB$RELATION_NAME NOT STARTING WITH 'SEC$'
 ORDER BY C.RDB$CONSTRAINT_NAME, S.RDB$FIELD_POSITION)";

} // namespace localdbtest
