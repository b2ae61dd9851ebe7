#pragma once
// The values of the generated rows (datamove/fdatagen): one value per rule column and row, the
// generator's own random sequence, and the link queries that feed values from other tables.
// Window-free: the rows of linked and master tables come through small interfaces, so that the
// values are computed the same way against a connection, in tests and in the benchmark.

#include "datamove/zqdatagen.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// The generator's random sequence: a 32-bit linear congruential generator (seed * 134775813 + 1).
// One sequence for the process; it is never seeded by the generator, only by tests (SetSeed).
class TDataGenRandom {
public:
    quint32 Seed() const { return seed_; }
    void SetSeed(quint32 seed) { seed_ = seed; }
    // 0 .. n-1 as floor(seed * n / 2^32) after one step; 0 for n = 0. A count beyond 32 bits
    // takes two steps and draws from the 64-bit value the same way.
    quint64 Random(quint64 n)
    {
        if (n <= 0xFFFFFFFFu)
            return (quint64(Next()) * n) >> 32;
        const quint64 high = Next();
        const quint64 value = (high << 32) | Next();
        return quint64((static_cast<unsigned __int128>(value) * n) >> 64);
    }
    // seed / 2^32 in [0, 1) after one step.
    double Fraction() { return double(Next()) / 4294967296.0; }

private:
    quint32 Next()
    {
        seed_ = seed_ * 134775813u + 1u;
        return seed_;
    }
    quint32 seed_ = 0;
};
TDataGenRandom& DataGenRandom();

// The rows of one linked table, read from the start again and again.
class TDataGenRows {
public:
    virtual ~TDataGenRows() = default;
    virtual bool IsOpen() const = 0;
    virtual void Open() = 0; // at the first row
    virtual void Close() = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    virtual QVariant Field(int index) const = 0;
};
// Makes the reader of a query (prepared, not opened).
using TDataGenRowsFactory = std::function<std::unique_ptr<TDataGenRows>(const QString& sql)>;

// One row's values in the order of the statement's parameters.
class TDataGenValues {
public:
    TDataGenValues(std::vector<TColParams>& columns, TDataGenRandom& random) : columns_(columns), random_(random) {}

    // The run's facts. In update mode the key columns are left out. IsSJIS: the database's
    // character set gives a full-width character two bytes (else three).
    bool UpdateMode = false;
    QStringList Primary;
    bool IsSJIS = false;
    // Master mode: the master table's columns in the master query's order, and the current
    // master row's field at a position.
    QStringList MasterColumns;
    std::function<QVariant(int index)> MasterField;

    // Refuses a rule that cannot give values (random numbers whose lower bound is not below the
    // upper) with EzqError naming the column.
    void CheckRules() const;

    // One query per linked table; every link column learns its query and select position.
    void OpenLinkQueries(const TDataGenRowsFactory& factory);
    // Moves every link query before a row: forward by random steps, from the start after the end.
    void AdvanceLinkQueries();
    void CloseLinkQueries();
    int LinkQueryCount() const { return int(links_.size()); }
    QString LinkQuerySQL(int index) const { return links_[size_t(index)].sql; }

    // The values of row number row (from 0) in parameter order: a NULL is QVariant(); numbers of
    // NUMBER and FLOAT columns are doubles, other numbers texts with "."; dates QDateTime.
    void SetParamValues(int row, std::vector<QVariant>& values);

private:
    QVariant Value(const TColParams& c, int row);
    QVariant RandomNumber(const TColParams& c);
    QString RandomText(const TColParams& c);
    // The rounding unit's scale k and scaled integer m, kept per column while the unit and the
    // column's scale stay the same (its text is made once, not for every row).
    struct Rounding {
        double unit = 0;
        int scale = 0;
        int k = 0;
        qint64 m = 0;
    };
    const Rounding& RoundingOf(const TColParams& c);

    struct Link {
        QString sql;
        std::unique_ptr<TDataGenRows> rows;
        bool empty = false;
    };
    std::vector<TColParams>& columns_;
    TDataGenRandom& random_;
    std::vector<Link> links_;
    std::vector<Rounding> rounding_; // by column
};
