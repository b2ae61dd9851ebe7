/*
 * Builds the SQL texts for a sequence and turns its dictionary row into editor values.
 * SeqFromDictionary takes the columns in the order in which SeqQuerySQL selects them. SeqCreateSQL
 * writes a whole statement from Now alone, while SeqAlterSQL compares Now with Loaded and writes
 * only the differences. Both append to the caller's list, one clause to a line with a closing "/";
 * the other builders return a bare statement.
 */
#include "schema/zqseqsql.h"

namespace {

} // namespace

QString SeqQuerySQL()
{
    // TO_CHAR keeps the numbers as text because sequence limits can have up to 28 digits, more
    // than a 64-bit integer holds.
    return QStringLiteral("SELECT\tTO_CHAR(LAST_NUMBER), TO_CHAR(MIN_VALUE), TO_CHAR(MAX_VALUE), TO_CHAR(INCREMENT_BY), "
                          "CYCLE_FLAG, ORDER_FLAG, TO_CHAR(CACHE_SIZE) FROM ALL_SEQUENCES "
                          "WHERE SEQUENCE_OWNER = :OWNER AND SEQUENCE_NAME = :NAME");
}

TSeqValues SeqFromDictionary(const QString& lastNumber, const QString& minValue, const QString& maxValue,
                             const QString& incrementBy, const QString& cycleFlag, const QString& orderFlag,
                             const QString& cacheSize)
{
    TSeqValues v;
    v.LastNo = lastNumber.trimmed();
    v.Min = minValue.trimmed();
    v.Max = maxValue.trimmed();
    v.Inc = incrementBy.trimmed();
    v.Cycle = cycleFlag == u"Y";
    v.Order = orderFlag == u"Y";
    // The empty text is what SeqCreateSQL and SeqAlterSQL write as NOCACHE.
    v.Cache = cacheSize.trimmed() == u"0" ? QString() : cacheSize.trimmed();
    bool ok = false;
    int inc = v.Inc.toInt(&ok);
    // With 0 neither flag below can be set, so both limits stay explicit values.
    if (!ok)
        inc = 0;
    // The default limit depends on the direction. With increment 1 a 28-digit maximum sets NoMax
    // and 1000 does not; with increment -1 only a maximum of -1 does.
    v.NoMax = (inc > 0 && v.Max.length() > 26) || (inc < 0 && v.Max == u"-1");
    // The length counts the minus sign, so for a descending sequence a minus and 26 digits are
    // already enough.
    v.NoMin = (inc > 0 && v.Min == u"1") || (inc < 0 && v.Min.length() > 26);
    return v;
}

void SeqCreateSQL(const TSeqSpec& spec, QStringList& lines)
{
    const TSeqValues& v = spec.Now;
    lines << QStringLiteral("CREATE SEQUENCE ") + spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name);
    if (!IsBlankText(v.Inc))
        lines << QStringLiteral("INCREMENT BY ") + v.Inc;
    if (!IsBlankText(v.LastNo))
        lines << QStringLiteral("START WITH ") + v.LastNo;
    // The flag wins over the text: NoMax with 100 in Max still writes NOMAXVALUE.
    if (v.NoMax)
        lines << QStringLiteral("NOMAXVALUE");
    else if (!IsBlankText(v.Max))
        lines << QStringLiteral("MAXVALUE ") + v.Max;
    if (v.NoMin)
        lines << QStringLiteral("NOMINVALUE");
    else if (!IsBlankText(v.Min))
        lines << QStringLiteral("MINVALUE ") + v.Min;
    lines << (v.Cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NOCYCLE "));
    lines << (IsBlankText(v.Cache) ? QStringLiteral("NOCACHE") : QStringLiteral("CACHE ") + v.Cache);
    lines << (v.Order ? QStringLiteral("ORDER ") : QStringLiteral("NOORDER "));
    lines << QStringLiteral("/");
}

void SeqAlterSQL(const TSeqSpec& spec, QStringList& lines)
{
    const TSeqValues& v = spec.Now;
    const TSeqValues& l = spec.Loaded;
    QStringList clauses;
    // A blanked increment writes no clause, so the sequence keeps the one it has.
    if (v.Inc != l.Inc && !IsBlankText(v.Inc))
        clauses << QStringLiteral("INCREMENT BY ") + v.Inc;
    if (v.NoMax) {
        if (!l.NoMax)
            clauses << QStringLiteral("NOMAXVALUE");
    } else if (v.Max != l.Max && !IsBlankText(v.Max)) {
        clauses << QStringLiteral("MAXVALUE ") + v.Max;
    }
    if (v.NoMin) {
        if (!l.NoMin)
            clauses << QStringLiteral("NOMINVALUE");
    } else if (v.Min != l.Min && !IsBlankText(v.Min)) {
        clauses << QStringLiteral("MINVALUE ") + v.Min;
    }
    if (v.Cycle != l.Cycle)
        clauses << (v.Cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NOCYCLE "));
    // Unlike the numbers above, an emptied cache is a real change: 20 loaded and nothing now gives
    // NOCACHE.
    if (v.Cache != l.Cache)
        clauses << (IsBlankText(v.Cache) ? QStringLiteral("NOCACHE") : QStringLiteral("CACHE ") + v.Cache);
    if (v.Order != l.Order)
        clauses << (v.Order ? QStringLiteral("ORDER ") : QStringLiteral("NOORDER "));
    // Without a difference the list stays untouched. LastNo is not compared here; a new start
    // value goes through SeqNeedsRecreate.
    if (!clauses.isEmpty())
        lines << QStringLiteral("ALTER SEQUENCE ") + QuoteQualified(spec.Schema, spec.Name) << clauses << QStringLiteral("/");
}

QString SeqDropStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("DROP SEQUENCE ") + QuoteQualified(schema, name);
}

bool SeqNeedsRecreate(bool isNew, bool textMode, bool sourcePage, bool lastNoChanged)
{
    return isNew || textMode || sourcePage || lastNoChanged;
}

QString SeqCurrValSQL(const QString& schema, const QString& name)
{
    // Oracle rejects CURRVAL until the same session has fetched a NEXTVAL from the sequence.
    return QStringLiteral("SELECT ") + QuoteQualified(schema, name) + QStringLiteral(".CURRVAL FROM DUAL");
}

QString SeqNextValSQL(const QString& schema, const QString& name)
{
    // Running this query advances the sequence, and a rollback does not give the number back.
    return QStringLiteral("SELECT ") + QuoteQualified(schema, name) + QStringLiteral(".NEXTVAL FROM DUAL");
}
