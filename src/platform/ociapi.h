/*
 * Lets the driver call the Oracle client without its headers and without linking to it. The driver
 * fills an Api table per loaded library with dlsym and makes its calls through it, so values and
 * signatures here must match the library's binary interface; the compiler cannot check them
 * against it. Handles are pointers to structs that are declared but not defined, so mixing two
 * kinds fails to compile. Where a function takes void* instead, the kind code passed beside it
 * must fit the handle.
 */
#pragma once
// The part of the Oracle Call Interface the Oracle driver uses, declared from Oracle's public
// documentation (Oracle Call Interface Programmer's Guide): the scalar types, the handle and
// descriptor kinds, the attributes, modes and external data types, and the signatures of the
// functions, which the driver looks up in the client library at run time.

#include <cstddef>
#include <cstdint>

namespace zq::oci {

using ub1 = unsigned char;
using sb1 = signed char;
using ub2 = unsigned short;
using sb2 = short;
using ub4 = unsigned int;
using sb4 = int;
using sb8 = long long;
using oraub8 = unsigned long long;
using sword = int;
using boolean = int;
using OraText = unsigned char;
using OCIDuration = ub2;

// Handles and descriptors are opaque.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCISnapshot;
struct OCILobLocator;
struct OCIDateTime;

// Return codes
constexpr sword OCI_SUCCESS = 0;
// A success as well, but with a message waiting in the error handle. Code that compares with
// OCI_SUCCESS alone would take a unit created with compile errors for a failed call.
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NEED_DATA = 99;
// For a fetch this is the end of the result, not an error, and the same call may still have
// delivered rows.
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;
constexpr sword OCI_STILL_EXECUTING = -3123;
// What a callback returns to let the running call go on; the driver's longPiece returns it for
// each piece.
constexpr sb4 OCI_CONTINUE = -24200;

// Modes
constexpr ub4 OCI_DEFAULT = 0x00000000;
constexpr ub4 OCI_THREADED = 0x00000001;
constexpr ub4 OCI_SYSDBA = 0x00000002;
constexpr ub4 OCI_SYSOPER = 0x00000004;
constexpr ub4 OCI_STMT_CACHE = 0x00000040;
constexpr ub4 OCI_DESCRIBE_ONLY = 0x00000010;
constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x00000020;
// Has the same value as OCI_SYSDBA. A mode has meaning only for the function it is passed to, here
// OCIDefineByPos against OCISessionBegin.
constexpr ub4 OCI_DYNAMIC_FETCH = 0x00000002;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub2 OCI_FETCH_NEXT = 0x02;
constexpr ub4 OCI_CRED_RDBMS = 1;
// Logon by credentials from outside, such as the operating system; no user name or password is set
// on the session handle then.
constexpr ub4 OCI_CRED_EXT = 2;

// Handle types
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_BIND = 5;
constexpr ub4 OCI_HTYPE_DEFINE = 6;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;

// Descriptor types
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;
constexpr ub4 OCI_DTYPE_FILE = 56;
constexpr ub4 OCI_DTYPE_TIMESTAMP = 68;
constexpr ub4 OCI_DTYPE_TIMESTAMP_TZ = 69;
constexpr ub4 OCI_DTYPE_TIMESTAMP_LTZ = 70;

// Attributes
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
constexpr ub4 OCI_ATTR_NAME = 4;
constexpr ub4 OCI_ATTR_PRECISION = 5;
constexpr ub4 OCI_ATTR_SCALE = 6;
constexpr ub4 OCI_ATTR_IS_NULL = 7;
// The numbers 6 and 7 are also OCI_ATTR_SCALE and OCI_ATTR_IS_NULL. The handle or descriptor type
// given with the attribute decides which one is meant.
constexpr ub4 OCI_ATTR_SERVER = 6;
constexpr ub4 OCI_ATTR_SESSION = 7;
constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
constexpr ub4 OCI_ATTR_USERNAME = 22;
constexpr ub4 OCI_ATTR_PASSWORD = 23;
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
constexpr ub4 OCI_ATTR_STMTCACHESIZE = 176;
// Counts the rows of the last fetch call alone, whereas OCI_ATTR_ROW_COUNT counts what the
// statement has processed so far.
constexpr ub4 OCI_ATTR_ROWS_FETCHED = 197;
constexpr ub4 OCI_ATTR_CHAR_USED = 285;
// The length in characters, where OCI_ATTR_DATA_SIZE gives bytes.
constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;

// Statement types (OCI_ATTR_STMT_TYPE)
constexpr ub2 OCI_STMT_SELECT = 1;

// Character set of the client side and forms
constexpr ub2 AL32UTF8 = 873;
constexpr ub1 SQLCS_IMPLICIT = 1;
// The national character set. A describe reports NVARCHAR2 and VARCHAR2 with the same type code,
// so this form is what tells them apart.
constexpr ub1 SQLCS_NCHAR = 2;

// Pieces of piecewise operations
constexpr ub1 OCI_ONE_PIECE = 0;
constexpr ub1 OCI_FIRST_PIECE = 1;
constexpr ub1 OCI_NEXT_PIECE = 2;
constexpr ub1 OCI_LAST_PIECE = 3;

// LOBs
constexpr ub1 OCI_TEMP_BLOB = 1;
constexpr ub1 OCI_TEMP_CLOB = 2;
// A temporary LOB of this duration takes up space until the session ends unless
// OCILobFreeTemporary frees it earlier.
constexpr OCIDuration OCI_DURATION_SESSION = 10;
constexpr ub1 OCI_FILE_READONLY = 1;

// Data types as a describe reports them (OCI_ATTR_DATA_TYPE of a select-list item). The client
// reports the SQLT_ codes, not the type numbers the server stores (TIMESTAMP is 187 here, not 180);
// ROWID and UROWID both come as SQLT_RDD.
constexpr ub2 SQLT_CHR = 1;   // VARCHAR2, NVARCHAR2
constexpr ub2 SQLT_NUM = 2;   // NUMBER, FLOAT
constexpr ub2 SQLT_LNG = 8;   // LONG
constexpr ub2 SQLT_DAT = 12;  // DATE
constexpr ub2 SQLT_BIN = 23;  // RAW
constexpr ub2 SQLT_LBI = 24;  // LONG RAW
constexpr ub2 SQLT_AFC = 96;  // CHAR, NCHAR
constexpr ub2 SQLT_IBFLOAT = 100;
constexpr ub2 SQLT_IBDOUBLE = 101;
constexpr ub2 SQLT_CUR = 102;
constexpr ub2 SQLT_RDD = 104; // ROWID, UROWID
constexpr ub2 SQLT_NTY = 108;
constexpr ub2 SQLT_REF = 110;
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILEE = 114;
// The type for binding a REF CURSOR parameter; the bound value is then a statement handle.
constexpr ub2 SQLT_RSET = 116;
constexpr ub2 SQLT_TIMESTAMP = 187;
constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
constexpr ub2 SQLT_INTERVAL_YM = 189;
constexpr ub2 SQLT_INTERVAL_DS = 190;
constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;
// Further external data types the driver binds and defines
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_FLT = 4;
// A NUMBER with a length byte in front, at most 22 bytes in all. It carries the full decimal
// digits, and its end is known without a separate length.
constexpr ub2 SQLT_VNU = 6;
// A double in the machine's own format; the driver fetches BINARY_FLOAT with it too, which widens
// without loss.
constexpr ub2 SQLT_BDOUBLE = 22;

// Callbacks
using OCICallbackDefine = sb4 (*)(void* octxp, OCIDefine* defnp, ub4 iter, void** bufpp, ub4** alenp, ub1* piecep,
                                  void** indp, ub2** rcodep);
using OCICallbackLobRead2 = sb4 (*)(void* ctxp, const void* bufp, oraub8 len, ub1 piece, void** changed_bufpp,
                                    oraub8* changed_lenp);
using OCICallbackLobWrite2 = sb4 (*)(void* ctxp, void* bufp, oraub8* lenp, ub1* piece, void** changed_bufpp,
                                     oraub8* changed_lenp);

// The functions, by the name the library exports.
struct Api {
    // The two character set ids fix the encoding of the client side, so texts do not depend on the
    // NLS_LANG of the user's environment.
    sword (*OCIEnvNlsCreate)(OCIEnv** envhpp, ub4 mode, void* ctxp, void* (*malocfp)(void*, size_t),
                             void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                             size_t xtramemsz, void** usrmempp, ub2 charset, ub2 ncharset);
    sword (*OCIHandleAlloc)(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz, void** usrmempp);
    sword (*OCIHandleFree)(void* hndlp, ub4 type);
    sword (*OCIDescriptorAlloc)(const void* parenth, void** descpp, ub4 type, size_t xtramem_sz, void** usrmempp);
    sword (*OCIDescriptorFree)(void* descp, ub4 type);
    // A handle is passed as attributep itself, a number by its address, and a text by its first
    // byte with its length in size.
    sword (*OCIAttrSet)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, OCIError* errhp);
    // The library writes the attribute's own width through attributep, so the variable behind it
    // must have exactly that type. sizep matters for texts, which come back as a pointer and a
    // length.
    sword (*OCIAttrGet)(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype,
                        OCIError* errhp);
    sword (*OCIServerAttach)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4 mode);
    sword (*OCIServerDetach)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
    sword (*OCISessionBegin)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode);
    sword (*OCISessionEnd)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);
    // The handle may come from the session's statement cache, so it goes back with OCIStmtRelease
    // and not with OCIHandleFree.
    sword (*OCIStmtPrepare2)(OCISvcCtx* svchp, OCIStmt** stmthp, OCIError* errhp, const OraText* stmttext,
                             ub4 stmt_len, const OraText* key, ub4 keylen, ub4 language, ub4 mode);
    sword (*OCIStmtRelease)(OCIStmt* stmthp, OCIError* errhp, const OraText* key, ub4 keylen, ub4 mode);
    // iters is 0 for a query whose rows are fetched later, and 1 to run another statement once.
    sword (*OCIStmtExecute)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                            const OCISnapshot* snap_in, OCISnapshot* snap_out, ub4 mode);
    sword (*OCIStmtFetch2)(OCIStmt* stmthp, OCIError* errhp, ub4 nrows, ub2 orientation, sb4 fetchOffset, ub4 mode);
    // Keeps the addresses of the value, indicator and length and uses them at execute, so that
    // memory must stay in place until then.
    sword (*OCIBindByName)(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder,
                           sb4 placeh_len, void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp,
                           ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode);
    // position counts from 1. The addresses are written at every later fetch, not during this
    // call.
    sword (*OCIDefineByPos)(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep,
                            sb4 value_sz, ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4 mode);
    // Goes with a define made in OCI_DYNAMIC_FETCH mode: the callback then supplies the memory
    // piece by piece.
    sword (*OCIDefineDynamic)(OCIDefine* defnp, OCIError* errhp, void* octxp, OCICallbackDefine ocbfp);
    sword (*OCIParamGet)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos);
    sword (*OCIErrorGet)(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp, ub4 bufsiz,
                         ub4 type);
    sword (*OCITransCommit)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
    sword (*OCITransRollback)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
    // Meant to be called while another thread is inside a call on the same service context, so it
    // needs an error handle that call does not use.
    sword (*OCIBreak)(void* hndlp, OCIError* errhp);
    sword (*OCIServerVersion)(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1 hndltype);
    void (*OCIClientVersion)(sword* major_version, sword* minor_version, sword* update_num, sword* patch_num,
                             sword* port_update_num);
    sword (*OCILobGetLength2)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* lenp);
    // Both amounts are read and written: the unit that is not 0 on the way in says how much to
    // read, and both tell afterwards what was read. offset counts from 1.
    sword (*OCILobRead2)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* byte_amtp,
                         oraub8* char_amtp, oraub8 offset, void* bufp, oraub8 bufl, ub1 piece, void* ctxp,
                         OCICallbackLobRead2 cbfp, ub2 csid, ub1 csfrm);
    sword (*OCILobWrite2)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* byte_amtp,
                          oraub8* char_amtp, oraub8 offset, void* bufp, oraub8 buflen, ub1 piece, void* ctxp,
                          OCICallbackLobWrite2 cbfp, ub2 csid, ub1 csfrm);
    sword (*OCILobCreateTemporary)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub2 csid, ub1 csfrm,
                                   ub1 lobtype, boolean cache, OCIDuration duration);
    sword (*OCILobFreeTemporary)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp);
    sword (*OCILobFileOpen)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep, ub1 mode);
    sword (*OCILobFileClose)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep);
    sword (*OCIDateTimeGetDate)(void* hndl, OCIError* err, const OCIDateTime* date, sb2* yr, ub1* mnth, ub1* dy);
    // fsec is in nanoseconds.
    sword (*OCIDateTimeGetTime)(void* hndl, OCIError* err, OCIDateTime* datetime, ub1* hr, ub1* mm, ub1* ss,
                                ub4* fsec);
    sword (*OCIDateTimeConstruct)(void* hndl, OCIError* err, OCIDateTime* datetime, sb2 yr, ub1 mnth, ub1 dy,
                                  ub1 hr, ub1 mm, ub1 ss, ub4 fsec, OraText* timezone, size_t timezone_length);
};

} // namespace zq::oci
