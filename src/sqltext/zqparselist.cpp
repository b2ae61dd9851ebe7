/*
 * Keeps the pairs in a vector whose size is the capacity, with the number in use counted apart
 * from it. Insert makes room by growing when full and shifting later items up; Delete shifts them
 * down again. A bad index throws EListError before anything is changed.
 */
#include "sqltext/zqparselist.h"

#include <algorithm>

int TzqParseList::Add(const QString& AObjectName, const QString& AAlias)
{
    Insert(FCount, AObjectName, AAlias);
    return FCount - 1;
}

void TzqParseList::Insert(int Index, const QString& AObjectName, const QString& AAlias)
{
    // Index may equal FCount, which appends; Add relies on that.
    if (Index < 0 || Index > FCount)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    if (FCount == FCapacity)
        Grow();
    // Copies from the back because the ranges overlap; the slot at FCount must exist, hence Grow
    // first.
    std::move_backward(FList.begin() + Index, FList.begin() + FCount, FList.begin() + FCount + 1);
    FList[Index] = TzqParseItem{AObjectName, AAlias};
    ++FCount;
}

void TzqParseList::Delete(int Index)
{
    CheckIndex(Index);
    std::move(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
    --FCount;
    // Deleting the last item moves nothing, so without this its strings would live on in the spare
    // slot.
    FList[FCount] = TzqParseItem();
}

void TzqParseList::Clear()
{
    if (FCount == 0)
        return;
    FCount = 0;
    SetCapacity(0);
}

int TzqParseList::IndexOf(const QString& AObjectName, const QString& AAlias) const
{
    for (int i = 0; i < FCount; ++i)
        if (FList[i].FObjectName == AObjectName && FList[i].FAlias == AAlias)
            return i;
    return -1;
}

QString TzqParseList::ObjectName(int Index) const
{
    CheckIndex(Index);
    return FList[Index].FObjectName;
}

void TzqParseList::SetObjectName(int Index, const QString& Value)
{
    CheckIndex(Index);
    FList[Index].FObjectName = Value;
}

QString TzqParseList::Alias(int Index) const
{
    CheckIndex(Index);
    return FList[Index].FAlias;
}

void TzqParseList::SetAlias(int Index, const QString& Value)
{
    CheckIndex(Index);
    FList[Index].FAlias = Value;
}

void TzqParseList::SetCapacity(int NewCapacity)
{
    // Shrinking below the items in use would lose them.
    if (NewCapacity < FCount)
        throw EListError(QStringLiteral("List capacity out of bounds (%1)").arg(NewCapacity));
    FList.resize(NewCapacity);
    if (NewCapacity == 0)
        FList.shrink_to_fit();
    FCapacity = NewCapacity;
}

void TzqParseList::Grow()
{
    // From empty the capacity runs 0, 4, 8, 12, 28, 44, 60, 76, 95: past 64 it grows by a quarter.
    int delta = 4;
    if (FCapacity > 64)
        delta = FCapacity / 4;
    else if (FCapacity > 8)
        delta = 16;
    SetCapacity(FCapacity + delta);
}

void TzqParseList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= FCount)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}
