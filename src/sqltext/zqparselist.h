#pragma once
// The ordered list of (object name, alias) pairs in which the statement parser hands back the
// select or SET list, the tables and the ORDER BY items of a statement.

#include "core/zqsub.h"

#include <QString>
#include <vector>

// The list-index error of the run-time library: an index outside the list.
class EListError : public EzqError {
public:
    using EzqError::EzqError;
};

struct TzqParseItem {
    QString FObjectName;
    QString FAlias;
};

class TzqParseList {
public:
    TzqParseList() = default;
    ~TzqParseList() { Clear(); }

    int Add(const QString& AObjectName, const QString& AAlias);
    void Insert(int Index, const QString& AObjectName, const QString& AAlias);
    void Delete(int Index);
    void Clear();
    int IndexOf(const QString& AObjectName, const QString& AAlias) const;

    QString ObjectName(int Index) const;
    void SetObjectName(int Index, const QString& Value);
    QString Alias(int Index) const;
    void SetAlias(int Index, const QString& Value);

    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    void SetCapacity(int NewCapacity);

private:
    void Grow();
    void CheckIndex(int Index) const;

    // Room for FCapacity items, of which the first FCount are in use.
    std::vector<TzqParseItem> FList;
    int FCount = 0;
    int FCapacity = 0;
};
