#pragma once
// The vocabulary of the Excel report definitions: the report kinds and the items a definition
// places in cells, each with the caption shown to the user and the key written into the files.

#include <QString>
#include <array>

enum TzqRepData {
    // Report kinds.
    rtObject, rtTable, rtView, rtIndex,
    // Report items.
    rtObjectType, rtSeq, rtObjectName, rtSchema, rtCreateDate, rtUpdateDate, rtComment,
    rtTableName, rtStorageType, rtTableSpace, rtLogging, rtPctFree, rtPctUsed, rtIniTrans,
    rtMaxTrans, rtInitExtent, rtNextExtent, rtPctIncrease, rtMinExtent, rtMaxExtent, rtFreeLists,
    rtFreeGroup, rtBufferPool, rtCache, rtPartitionKey, rtCross, rtCoverCross, rtRowMovement,
    rtViewName, rtDDL, rtIndexName, rtIndexType, rtColumnName, rtDataType, rtDataLength,
    rtDataScale, rtNotNull, rtDefaultValue, rtIsPrimaryKey, rtConstName, rtConstValue,
    rtIndexStatus, rtIndexMonStart, rtIndexMonEnd, rtIndexUsed,
};

inline constexpr int kRepDataCount = rtIndexUsed + 1;

// Per value: [0] the caption in the report definition editor, [1] the key in definition files.
extern const std::array<std::array<QString, 2>, kRepDataCount> RepDataTitles;

// The first value whose cell in Column (0 caption, 1 key) equals Title exactly; rtObject when
// none does, so an unknown item counts as rtObject (which report writers skip) and an unknown
// report kind as the object list.
TzqRepData FindRepData(const QString& title, int column);
