#pragma once
// The test-data generator's rule model (datamove/fdatagen): one rule per column of a table, the
// column, key and foreign-key facts read from the dictionary, and the default rule of each column.
// Functions of plain values and a dictionary query; the window fills its list from them.

#include "core/zqrunner.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The kinds of rule, in the order the rule files number them.
enum TSetType { stNone, stSeqNum, stSeqDate, stRandNum, stRandStr, stRandDate, stIn, stVar, stTemplate, stLink, stMaster };
inline constexpr int kSetTypeCount = stMaster + 1;

// The captions of the kinds as the rule editor and the column list show them.
extern const std::array<QString, kSetTypeCount> SetTypeCaptions;
// The kind whose caption is caption; -1 for any other text.
int SetTypeOfCaption(const QString& caption);

// The kinds of random text (StrType) and of dates (DateType), in the order of the rule editor's lists.
enum TRandomTextKind { rtLetters, rtDigits, rtLettersDigits, rtFullWidth, rtUrl, rtMail, rtTelephone, rtPostalCode };
extern const QStringList RandomTextKindCaptions;
extern const QStringList DateTypeCaptions;

// The rule of one column, with the column's facts from the dictionary.
struct TColParams {
    QString ColumnName;
    QString DataType; // the dictionary's DATA_TYPE; "VIRTUAL" for a virtual column
    int Length = 0;   // characters, precision or bytes
    bool CharUsed = false;
    int Scale = 0;
    bool NotNull = false;
    QString Default;

    TSetType SetType = stNone;
    int NullPar = 0;      // percent of NULL values
    double NumFrom = 0;   // start (running numbers) or lower bound (random numbers)
    double NumTo = 0;     // upper bound of random numbers, 0 for none
    double Marume = 0;    // increment or rounding unit, 0 for none
    int StrType = 0;      // kind of random text, see TRandomTextKind
    bool StrFull = false; // zero fill (running numbers) or full length (random texts)
    QString StrDigit;     // largest length of a random text, as typed
    QString StrPrefix;
    bool FlgPrefix = false;
    int DateType = 0;     // 0 a random time of day, 1 midnight
    QDateTime DateFrom;   // invalid for none
    QDateTime DateTo;
    QStringList Variable; // the fixed expression's lines, or the choice values
    QString TemplateName1;
    QStringList Template1;
    QString TemplateName2;
    QStringList Template2;
    QString TemplateSep;
    QString LinkOwner;
    QString LinkTable;
    QString LinkColumn; // the linked column, or the master table's column
    int LinkQueryTabPos = 0;
    int LinkQueryColPos = 0;

    // Every rule field back to its value after the dictionary load; the column's facts stay.
    void ClearRule();
};

// CHAR, NCHAR, VARCHAR2 and NVARCHAR2.
bool IsCharType(const QString& dataType);
// NUMBER and FLOAT.
bool IsNumberType(const QString& dataType);
// DATE and the TIMESTAMP types.
bool IsDateType(const QString& dataType);

// The dictionary texts of the generator for a server version (major*10000 + minor*100 + release).
struct TDataGenQueries {
    QString Column; // (:OWNER, :TABLENAME) twelve columns, see LoadColumns
    QString Const1; // (:OWNER, :TABLENAME) the table's constraints in name order
    QString Index;  // (:OWNER, :NAME) the columns of the table's unique indexes
};
TDataGenQueries InitQueries(int dbVer);

// What the dictionary tells of a table: its columns with their list texts, keys and the foreign
// key that selected master mode.
struct TDataGenTable {
    std::vector<TColParams> Columns;
    QStringList TypeTexts;  // the column list's type: "VARCHAR2(20 CHAR)", "NUMBER(10,2)", "VIRTUAL"
    QStringList Primary;    // primary-key columns in key order
    QStringList Unique;     // columns of every unique constraint and unique index, once each
    QStringList Foreign1;   // the columns of the foreign key that selected master mode ...
    QStringList Foreign2;   // ... and the master table's columns they refer to
    QString MasterSchema;   // the master table of that key
    QString MasterTable;
    bool Master = false;    // a foreign key selected master mode
};

// Reads the table's columns, keys, unique columns and, unless master mode is set already, its
// first foreign key by constraint name whose referenced columns can be read (which selects master
// mode). Database errors propagate.
TDataGenTable LoadColumns(const TzqQueryFunc& query, int dbVer, const QString& schema, const QString& table,
                          bool masterChecked);
// The column names of a table (the master table's, or a linked table's) in column order.
QStringList LoadColumnNames(const TzqQueryFunc& query, int dbVer, const QString& schema, const QString& table);

// Gives every column its default rule. masterColumns: the master table's columns when master
// mode is on (else empty); now: the start of running dates.
void SetDefaultRules(TDataGenTable& table, bool master, const QStringList& masterColumns, const QDateTime& now);

// The kinds the rule editor offers for a column, in the editor's order.
QList<TSetType> OfferedSetTypes(const TColParams& column, bool isKey, bool master);

// The rule's text in the column list: prefix, range with "～", step in brackets, the kind of text
// or date, the choice list joined by ",", the fixed value on one line, owner.table.column, then
// " NULL" ratio "%". For a fixed value it is also the SQL text the statements carry.
QString RuleText(const TColParams& c);
// A number as the rule editor's number boxes show it: up to 18 significant digits, "." as the
// decimal point; empty for 0.
QString RuleNumberText(double value);

// What the rule editor offers a column.
struct TRuleChoices {
    QList<TSetType> Offered;   // OfferedSetTypes
    QString Schema;            // the table's schema, for a link without owner
    QDateTime Today;           // for dates not set
    QStringList Templates;     // the template lists of DATAGEN
    QStringList MasterColumns; // the master table's columns
};
// What the rule editor makes of a rule when it shows and stores it: a kind it does not offer
// becomes stNone; only the fields of the kind stay; a NULL ratio is kept in 0..100 and is 0 for
// no rule and fixed values; missing dates become today's; template names that name no list and
// master columns the master table lacks are dropped.
void NormalizeRule(TColParams& c, const TRuleChoices& choices);

// The folder of the rule files and template lists: the data folder's "DATAGEN/".
QString DataGenFolder();
// The template lists of that folder ("*.txt"), by name without extension.
QStringList TemplateNames();
