#pragma once
// The queries and clipboard texts of the table-columns window (tables/ffield), without a window:
// the object list by kinds, the column list by server version, the primary key's columns, and
// the column names, SELECT, INSERT and UPDATE texts built from what the lists show.

#include <QString>
#include <QStringList>

// The tables, views and synonyms of :OWNER (OBJECT_NAME, OBJECT_TYPE, COMMENTS) for the kinds
// down; empty when none is.
QString FieldTableListSQL(bool tables, bool views, bool synonyms);
// The target of synonym :NAME of :OWNER.
extern const QString kFieldSynonymSQL;
// The columns of :OWNER.:NAME in column order: name, type, data length, precision, scale,
// character length, character use, virtual flag, comment. dbVer as TzqSession::DBVer.
QString FieldColumnSQL(int dbVer);
// The primary key's columns of :OWNER.:NAME, read from the constraint itself.
extern const QString kFieldKeySQL;

// The type text of a column: "VIRTUAL" for a virtual column, else the type with its size in
// brackets when it has one.
QString FieldTypeText(const QString& dataType, const QString& sizeText, bool isVirtual);

// The selected tables and the alias each was given (empty: none), in list order.
struct TFieldAliases {
    QStringList Tables;
    QStringList Aliases;
};

// The selected columns' captions ("COL", or "TABLE.COL" while several tables are selected)
// joined by ",": a caption whose table part names a selected table is written alias "." quoted
// column (no prefix for an empty alias), any other caption quoted whole.
QString FieldColumnList(const QStringList& captions, const TFieldAliases& tables);
// "SELECT" text: the select list as FieldColumnList gives it, "*" without columns; owner is
// empty for the login user's own tables. With several tables each is followed by its alias.
QString FieldSelectText(const QString& owner, const QStringList& captions, const TFieldAliases& tables);
// "INSERT INTO" text with the column list when columns are given, and an empty VALUES().
QString FieldInsertText(const QString& owner, const QString& table, const QStringList& columns);
// "UPDATE ... SET" with one "column= " line per column, no values and no WHERE.
QString FieldUpdateText(const QString& owner, const QString& table, const QStringList& columns);
