#pragma once
// What the tablespace editor reads from the test server: the columns of DBA_TABLESPACES and of
// the answer to its file query.

inline const char* const kDbaTablespacesColumns =
    "TABLESPACE_NAME VARCHAR2(30), CONTENTS VARCHAR2(9), STATUS VARCHAR2(9), LOGGING VARCHAR2(9), "
    "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, "
    "MIN_EXTLEN NUMBER, BLOCK_SIZE NUMBER, EXTENT_MANAGEMENT VARCHAR2(10), ALLOCATION_TYPE VARCHAR2(9), "
    "SEGMENT_SPACE_MANAGEMENT VARCHAR2(6)";
// name, free KB, size KB, status, increment KB, max extension KB, max KB, autoextensible, max blocks
inline const char* const kTBSFileColumns = "FILE_NAME VARCHAR2(513), FREE_KB NUMBER, SIZE_KB NUMBER, STATUS VARCHAR2(9), "
                                           "INC_KB NUMBER, MAXEXT_KB NUMBER, MAX_KB NUMBER, AUTOEXTENSIBLE VARCHAR2(3), "
                                           "MAXBLOCKS NUMBER";
