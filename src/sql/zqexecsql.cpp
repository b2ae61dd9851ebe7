/*
 * Turns a stored program's argument list into a tree of nodes, then the tree into the SQL text and
 * bind values that run the program. Dictionary rows become a flat vector in which a parent stands
 * before its children, and a node's index in it is also its bind name and part of its local
 * variable's name. That index ties the steps together, so the tree must keep its order from the
 * SQL text through the binds. A function returning a nested table may become a SELECT over
 * TABLE(...); other calls become an anonymous block that declares locals, fills them, calls and
 * copies results back. The binds are worked out from the finished SQL, and a separate step turns
 * returned values into display text.
 */
#include "sql/zqexecsql.h"

#include "core/zqdatetime.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <map>

namespace {

const QString kBoolean = QStringLiteral("PL/SQL BOOLEAN");
const QString kVarray = QStringLiteral("VARRAY");
const QString kTable = QStringLiteral("TABLE");
const QString kObject = QStringLiteral("OBJECT");

// Nested tables and PL/SQL tables count as records here because the block treats them alike: a
// local P variable of a named or generated type, filled member by member.
bool isRecordKind(const QString& t0)
{
    return t0 == QLatin1String("PL/SQL RECORD") || t0 == QLatin1String("PL/SQL TABLE") || t0 == kTable;
}

// An object node's T0 holds the name of its type, such as HR.ADDR, because the block needs it for
// the declaration and the constructor. The kind is therefore read from T2.
bool isObject(const TExecNode& node)
{
    return node.T2() == kObject;
}

bool isNumberType(const QString& t0)
{
    return t0 == QLatin1String("NUMBER") || t0 == QLatin1String("FLOAT");
}

// A null column and an empty one both come out as an empty string, so the callers test only
// isEmpty().
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : TrimBlanks(v.toString());
}

// The children of node, in order.
std::vector<int> childrenOf(const TExecTree& tree, int node)
{
    std::vector<int> out;
    // Starting behind the node is enough because a child is appended after its parent. With node
    // -1 the scan starts at 0 and finds the top-level nodes.
    for (int i = node + 1; i < int(tree.size()); ++i)
        if (tree[size_t(i)].Parent == node)
            out.push_back(i);
    return out;
}

std::vector<int> topLevel(const TExecTree& tree)
{
    return childrenOf(tree, -1);
}

// The local variable that stands for a node in the block: A for VARRAYs and objects, P for the
// rest. The declarations in MakeExecBlock spell the same prefixes out by hand, so both places have
// to change together.
QString varName(const TExecTree& tree, int node)
{
    const TExecNode& n = tree[size_t(node)];
    const QString prefix = n.T0() == kVarray || isObject(n) ? QStringLiteral("A") : QStringLiteral("P");
    return prefix + ParamVarSuffix(tree, node);
}

// The suffix as real PL/SQL: the element placeholder becomes subscript 1, so 3(i).NAME turns into
// 3(1).NAME. Of a PL/SQL table parameter the block thus fills and reads back element 1 alone.
QString x1(const TExecTree& tree, int node)
{
    return ParamVarSuffix(tree, node).replace(QStringLiteral("(i)"), QStringLiteral("(1)"));
}

} // namespace

// The path shown to the user, built from the node upwards. A node NAME under an unnamed element of
// P_TAB grows from NAME to (i).NAME to P_TAB.(i).NAME, and the last replace makes it
// P_TAB(i).NAME.
QString ParamDisplayName(const TExecTree& tree, int node)
{
    const TExecNode& n = tree[size_t(node)];
    QString r = n.Text.isEmpty() ? QStringLiteral("(i)") : n.Text;
    for (int p = n.Parent; p >= 0; p = tree[size_t(p)].Parent) {
        const QString& t = tree[size_t(p)].Text;
        r = (t.isEmpty() ? QStringLiteral("(i)") : t) + QLatin1Char('.') + r;
    }
    return r.replace(QStringLiteral(".(i)"), QStringLiteral("(i)"));
}

// The same path as the display name, but with the top-level node given by its index, which keeps
// the locals of one block distinct and short whatever the parameters are called. A field NAME of
// record node 3 gives 3.NAME, and element 1 of VARRAY node 3 gives 3(1).
QString ParamVarSuffix(const TExecTree& tree, int node)
{
    const TExecNode& n = tree[size_t(node)];
    QString r;
    if (n.Text.isEmpty())
        r = QStringLiteral("(i)");
    else if (n.Parent >= 0)
        r = n.Text;
    else
        r = QString::number(node);
    // The walk ends at the top-level ancestor, which contributes its number. A VARRAY there takes
    // the path so far as a subscript in parentheses, while the other kinds join it with a dot.
    for (int p = n.Parent; p >= 0; p = tree[size_t(p)].Parent) {
        const TExecNode& a = tree[size_t(p)];
        if (a.Text.isEmpty())
            r = QStringLiteral("(i).") + r;
        else if (a.Parent >= 0)
            r = a.Text + QLatin1Char('.') + r;
        else if (a.T0() == kVarray)
            r = QString::number(p) + QLatin1Char('(') + r + QLatin1Char(')');
        else
            r = QString::number(p) + QLatin1Char('.') + r;
    }
    // An unnamed element is joined with a dot like a field, which PL/SQL would not accept before a
    // subscript, so 3.(i).NAME becomes 3(i).NAME.
    return r.replace(QStringLiteral(".(i)"), QStringLiteral("(i)"));
}

// ---- dictionary ----

QString SubProgramsSQL()
{
    // Ordered by the overload number, so that the n-th entry of a name is its overload n.
    return QStringLiteral("SELECT OBJECT_NAME, OVERLOAD FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = "
                          ":PACKAGE GROUP BY OBJECT_NAME, OVERLOAD ORDER BY OBJECT_NAME, TO_NUMBER(OVERLOAD)");
}

// The 1-based overload number of the entry at index among entries of the same name, or 0 when the
// name occurs once or the index is out of range. For A, B, B the indexes 0, 1 and 2 give 0, 1 and
// 2. The count relies on the list being ordered by overload, as SubProgramsSQL returns it.
int OverloadOrdinal(const QStringList& items, int index)
{
    if (index < 0 || index >= items.size())
        return 0;
    const QString& name = items[index];
    if (items.count(name) <= 1)
        return 0;
    int ordinal = 0;
    for (int i = 0; i <= index; ++i)
        ordinal += items[i] == name ? 1 : 0;
    return ordinal;
}

// The column order is a contract with the enum in BuildArgumentTree, which reads the rows by
// position. Where the server version lacks a column, a blank literal takes its place so that the
// later positions don't move.
QString ArgumentsSQL(int dbVer, bool packaged, bool overloaded)
{
    QString sql = QStringLiteral("SELECT POSITION, SEQUENCE, ARGUMENT_NAME, DATA_TYPE, DEFAULT_VALUE, IN_OUT, DATA_LEVEL, "
                                 "DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ");
    sql += dbVer >= 80000 ? QStringLiteral("TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, ") : QStringLiteral("' ', ' ', ' ', ");
    sql += dbVer >= 90000 ? QStringLiteral("CHAR_USED ") : QStringLiteral("' ' ");
    sql += QStringLiteral("FROM ALL_ARGUMENTS ");
    if (packaged) {
        // The placeholders appear in the order in which LoadArgumentTree lists its values: owner,
        // package, subprogram and, if wanted, overload.
        sql += QStringLiteral("WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE AND OBJECT_NAME = :SUBNAME AND SEQUENCE > 0 ");
        if (overloaded)
            sql += QStringLiteral("AND OVERLOAD = :OVERLOAD ");
    } else {
        sql += QStringLiteral("WHERE OWNER = :OWNER AND (PACKAGE_NAME IS NULL OR PACKAGE_NAME = OBJECT_NAME) AND "
                              "OBJECT_NAME = :NAME AND SEQUENCE > 0 ");
    }
    // The tree builder finds a row's parent among the rows already read, so a composite argument
    // has to arrive before its members.
    return sql + QStringLiteral("ORDER BY SEQUENCE");
}

QString VarrayBoundSQL()
{
    return QStringLiteral("SELECT UPPER_BOUND, ELEM_TYPE_NAME FROM ALL_COLL_TYPES WHERE OWNER = :OWNER AND TYPE_NAME = :NAME");
}

// The attributes of the object type of one argument. A function's result has no argument name in
// the dictionary, hence the IS NULL test in place of a bind. The optional conditions come in the
// order argument name, then package, and BuildArgumentTree appends its values in that same order.
QString ObjectAttributesSQL(bool result, bool packaged)
{
    QStringList lines{QStringLiteral(
        "SELECT C.ATTR_NAME, C.ATTR_TYPE_NAME, C.LENGTH, C.PRECISION, C.SCALE, C.CHAR_USED FROM ALL_ARGUMENTS A "
        "INNER JOIN ALL_TYPES B ON A.TYPE_OWNER = B.OWNER AND A.TYPE_NAME = B.TYPE_NAME INNER JOIN ALL_TYPE_ATTRS C "
        "ON B.OWNER = C.OWNER AND B.TYPE_NAME = C.TYPE_NAME WHERE A.OWNER = :POWNER AND A.OBJECT_NAME = :PNAME AND "
        "B.OWNER = :TOWNER AND B.TYPE_NAME = :TNAME ")};
    lines << (result ? QStringLiteral("AND A.ARGUMENT_NAME IS NULL ") : QStringLiteral("AND A.ARGUMENT_NAME = :ANAME "));
    if (packaged)
        lines << QStringLiteral("AND A.PACKAGE_NAME = :PACKAGE");
    // The attributes are later passed by position to the type's constructor, so their declared
    // order must survive.
    lines << QStringLiteral("ORDER BY C.ATTR_NO");
    return lines.join(QLatin1Char('\n'));
}

// Runs the argument query and hands its rows to BuildArgumentTree. The values are listed under the
// same conditions that ArgumentsSQL uses for its placeholders; an overload of 0 adds neither the
// condition nor the value.
TExecTree LoadArgumentTree(const TzqQueryFunc& query, const TArgumentSource& source)
{
    const bool packaged = source.Packaged;
    QVariantList params{source.Owner};
    if (packaged) {
        params << source.Name << source.SubProgram;
        if (source.Overload > 0)
            params << QString::number(source.Overload);
    } else {
        params << source.Name;
    }
    const TzqQueryRows rows = query(ArgumentsSQL(source.DBVer, packaged, source.Overload > 0), params);
    return BuildArgumentTree(rows, query, source);
}

// Builds the tree in one pass over rows sorted by sequence, using DATA_LEVEL for the nesting.
// VARRAYs and objects cost one more query each, since their elements and attributes come from the
// type dictionary and not from the argument rows.
TExecTree BuildArgumentTree(const TzqQueryRows& rows, const TzqQueryFunc& query, const TArgumentSource& source)
{
    enum { POSITION, SEQUENCE, ARGUMENT_NAME, DATA_TYPE, DEFAULT_VALUE, IN_OUT, DATA_LEVEL, DATA_LENGTH,
           DATA_PRECISION, DATA_SCALE, TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME };
    const bool packaged = source.Packaged;
    TExecTree tree;
    // The last node made at each level; a row's parent is the last node one level up. Closed:
    // a nested table, VARRAY or object shows no rows below it.
    constexpr int kSkipped = -2;
    // Kept in step: lastAt is indexed by level, closed by node. Whoever appends a node to the tree
    // must append to closed as well, or the parent check below reads the wrong entry.
    std::vector<int> lastAt;
    std::vector<bool> closed;

    for (const QVariantList& row : rows) {
        const int d = std::max(0, row.value(DATA_LEVEL).toInt());
        int parent = -1;
        if (d > 0) {
            // A row deeper than the known levels allow hangs under the deepest one present;
            // without any earlier row it becomes top-level.
            parent = lastAt.empty() ? -1 : lastAt[std::min<size_t>(size_t(d - 1), lastAt.size() - 1)];
            if (parent == kSkipped || (parent >= 0 && closed[size_t(parent)])) {
                // The skipped row still records itself at its level, so that its own descendants
                // find kSkipped as their parent and are dropped too.
                lastAt.resize(size_t(d) + 1);
                lastAt[size_t(d)] = kSkipped;
                continue;
            }
        }
        const int index = int(tree.size());
        // Shrinking forgets the deeper levels of the previous branch. After rows at levels 0, 1,
        // 2, a new row at level 0 leaves one entry, and the next level 1 row attaches to the new
        // node.
        lastAt.resize(size_t(d) + 1);
        lastAt[size_t(d)] = index;

        const QString dataType = text(row.value(DATA_TYPE));
        const QString typeOwner = text(row.value(TYPE_OWNER));
        const QString typeName = text(row.value(TYPE_NAME));
        const QString typeSubname = text(row.value(TYPE_SUBNAME));
        const int position = row.value(POSITION).toInt();

        TExecNode node;
        node.Parent = parent;
        // Position 0 marks a function's return value, which has no name of its own. An unnamed
        // collection element keeps its empty text, and the path functions turn that into (i).
        node.Text = position == 0 ? QStringLiteral("RESULT") : text(row.value(ARGUMENT_NAME));
        QString t0 = dataType;
        if (dataType == kObject)
            t0 = typeOwner.isEmpty() ? typeName : typeOwner + QLatin1Char('.') + typeName;
        node.SubItems << t0 << (row.value(DEFAULT_VALUE).isNull() ? QString() : row.value(DEFAULT_VALUE).toString());
        if (isRecordKind(dataType)) {
            // The declared type as the block will write it, such as HR.PKG.T_REC, without the
            // owner if it is the connected user's own. It stays empty when the dictionary names no
            // type, and MakeExecBlock then generates a record type from the fields.
            QString t2;
            if (!typeName.isEmpty()) {
                if (!typeOwner.isEmpty() && typeOwner != source.UserName)
                    t2 = typeOwner + QLatin1Char('.');
                t2 += typeName;
                if (!typeSubname.isEmpty())
                    t2 += QLatin1Char('.') + typeSubname;
            }
            node.SubItems << t2;
        } else if (dataType == kVarray) {
            if (!typeName.isEmpty())
                node.SubItems << typeName;
        } else {
            const QString size = DataTypeSizeText(dataType, row.value(DATA_LENGTH), row.value(DATA_PRECISION),
                                                  row.value(DATA_SCALE), row.value(DATA_SCALE), typeOwner);
            node.SubItems << (size.isEmpty() ? dataType : dataType + QLatin1Char('(') + size + QLatin1Char(')'));
        }
        const QString inOut = text(row.value(IN_OUT));
        if (position == 0)
            node.ImageIndex = kImgResult;
        else if (inOut == QLatin1String("IN"))
            node.ImageIndex = kImgIn;
        else if (inOut == QLatin1String("OUT"))
            node.ImageIndex = kImgOut;
        else if (inOut == QLatin1String("IN/OUT"))
            node.ImageIndex = kImgInOut;
        // Taken for the children made below: they inherit the direction of their parent, which
        // later decides how their binds are declared.
        const int image = node.ImageIndex;
        tree.push_back(node);
        closed.push_back(false);

        // Appends an element or attribute under the current node, with an empty value. These nodes
        // don't enter lastAt, so a later dictionary row can't become their child.
        auto addChild = [&](const QString& name, const QString& type) {
            TExecNode child;
            child.Text = name;
            child.SubItems << type << QString();
            child.ImageIndex = image;
            child.Parent = index;
            tree.push_back(child);
            closed.push_back(true);
        };
        if (t0 == kTable) {
            closed[size_t(index)] = true;
        } else if (dataType == kVarray) {
            closed[size_t(index)] = true;
            const TzqQueryRows bound = query(VarrayBoundSQL(), {typeOwner, typeName});
            if (!bound.isEmpty()) {
                // One node for each slot up to the declared limit: a VARRAY(3) gets the children
                // 1, 2 and 3, whose texts serve as subscripts in the generated code. Without a row
                // from the query the VARRAY has no children.
                const int upper = bound[0].value(0).toInt();
                const QString elemType = text(bound[0].value(1));
                for (int i = 1; i <= upper; ++i)
                    addChild(QString::number(i), elemType);
            }
        } else if (dataType == kObject) {
            closed[size_t(index)] = true;
            const bool result = image == kImgResult;
            // Must match the placeholder order of ObjectAttributesSQL. In a package the program
            // name is the subprogram, and the package itself goes last.
            QVariantList params{source.Owner, packaged ? source.SubProgram : source.Name, typeOwner, typeName};
            if (!result)
                params << node.Text;
            if (packaged)
                params << source.Name;
            for (const QVariantList& a : query(ObjectAttributesSQL(result, packaged), params)) {
                const QString attrType = text(a.value(1));
                const QString size =
                    DataTypeSizeText(attrType, a.value(2), a.value(3), a.value(4), attrType, text(a.value(5)));
                addChild(text(a.value(0)), size.isEmpty() ? attrType : attrType + QLatin1Char('(') + size + QLatin1Char(')'));
            }
        }
    }
    return tree;
}

// ---- the call ----

QString ExecCallName(const QString& schema, const QString& name, const QString& subProgram, const QString& userName)
{
    // Each part is quoted by itself. The schema is added only when it differs from the connected
    // user, so an own packaged program reads package.subprogram.
    QString call = QuoteName(name);
    if (!subProgram.isEmpty())
        call += QLatin1Char('.') + QuoteName(subProgram);
    if (schema != userName)
        call = QuoteName(schema) + QLatin1Char('.') + call;
    return call;
}

// Writes the anonymous block in four passes over the tree. Top-level scalars need no local
// variable: they stand in the call as binds such as :2. Composite and BOOLEAN parameters go
// through locals, and their parts are copied in before the call and out after it.
QStringList MakeExecBlock(const TExecTree& tree, const QString& callName, bool debug)
{
    const int count = int(tree.size());
    const std::vector<int> top = topLevel(tree);
    QStringList lines;

    // Pass 1: variables of the parameters that cannot be bound.
    for (int i : top) {
        const TExecNode& n = tree[size_t(i)];
        const QString x = ParamVarSuffix(tree, i);
        const QString t0 = n.T0(), t2 = n.T2();
        if (t0 == kBoolean) {
            QString line = QStringLiteral("  P") + x + QStringLiteral(" BOOLEAN");
            // An empty value leaves the variable uninitialized and therefore NULL. Of the typed
            // texts, TRUE in any case and 1 give TRUE, and anything else gives FALSE.
            if (!n.Value().isEmpty()) {
                const QString v = n.Value().toUpper();
                line += v == QLatin1String("TRUE") || v == QLatin1String("1") ? QStringLiteral(" := TRUE")
                                                                               : QStringLiteral(" := FALSE");
            }
            lines << line + QLatin1Char(';');
        } else if (isRecordKind(t0) && !t2.isEmpty()) {
            lines << QStringLiteral("  P") + x + QLatin1Char(' ') + t2 + QLatin1Char(';');
        } else if (isRecordKind(t0)) {
            // The dictionary gave no type name, so the block declares its own from the child
            // nodes. Record node 3 gets TYPE T3 and the variable P3 T3.
            lines << QStringLiteral("  TYPE T") + x + QStringLiteral(" IS RECORD (");
            const std::vector<int> fields = childrenOf(tree, i);
            for (size_t f = 0; f < fields.size(); ++f) {
                const TExecNode& c = tree[size_t(fields[f])];
                lines << QStringLiteral("    ") + c.Text + QLatin1Char(' ') + c.T2() +
                             (f + 1 < fields.size() ? QStringLiteral(",") : QString());
            }
            lines << QStringLiteral("  );") << QStringLiteral("  P") + x + QStringLiteral(" T") + x + QLatin1Char(';');
        } else if (t0 == kVarray) {
            // The constructor fills all the slots at once, because assigning to a subscript that
            // doesn't exist yet raises an error in PL/SQL. For a VARRAY of three numbers it
            // receives 0, 0, 0, and pass 2 then overwrites them one by one.
            lines << QStringLiteral("  A") + x + QLatin1Char(' ') + t2 + QStringLiteral(" := ") + t2 + QLatin1Char('(');
            const std::vector<int> elements = childrenOf(tree, i);
            for (size_t e = 0; e < elements.size(); ++e)
                lines << (isNumberType(tree[size_t(elements[e])].T0()) ? QStringLiteral("    0") : QStringLiteral("    null")) +
                             (e + 1 < elements.size() ? QStringLiteral(",") : QString());
            lines << QStringLiteral("  );");
        } else if (isObject(n)) {
            lines << QStringLiteral("  A") + x + QLatin1Char(' ') + t0 + QLatin1Char(';');
        }
    }
    // The keyword is added only once a declaration exists, so a call with nothing but scalars
    // starts at BEGIN.
    if (!lines.isEmpty())
        lines.prepend(QStringLiteral("DECLARE"));
    lines << QStringLiteral("BEGIN");

    // Pass 2: the typed values into the variables.
    std::vector<int> objects; // in the order they first occur
    std::map<int, QStringList> attributes;
    for (int i = 0; i < count; ++i) {
        const TExecNode& n = tree[size_t(i)];
        if (n.Parent < 0)
            continue;
        const TExecNode& parent = tree[size_t(n.Parent)];
        const QString x = ParamVarSuffix(tree, i);
        const QString bind = QStringLiteral(":") + QString::number(i);
        // Element 1 of VARRAY node 3, itself node 4, becomes A3(1) := :4. An empty value is
        // written as NULL and SYSDATE as the keyword. Neither leaves a bind in the text, so
        // MakeExecBinds passes the element over and doesn't try to read SYSDATE as a date.
        if (parent.T0() == kVarray) {
            const QString t0 = n.T0();
            const bool date = t0 == QLatin1String("DATE") || t0 == QLatin1String("TIMESTAMP");
            QString value = bind;
            if (n.Value().isEmpty())
                value = QStringLiteral("NULL");
            else if (date && n.Value().trimmed().toUpper() == QLatin1String("SYSDATE"))
                value = QStringLiteral("SYSDATE");
            lines << QStringLiteral("  A") + x + QStringLiteral(" := ") + value + QLatin1Char(';');
        } else if (isObject(parent)) {
            // Attributes are collected first and assigned together through the constructor, which
            // wants all of them. Empty ones are therefore included, unlike the record fields
            // below.
            if (!attributes.count(n.Parent))
                objects.push_back(n.Parent);
            attributes[n.Parent] << bind;
        } else if (!n.Value().isEmpty() && !isRecordKind(n.T0()) && n.T0() != kVarray) {
            // Fields left empty are not assigned and keep what the declaration gave them,
            // including a default of the record type. Composite nodes are passed over because
            // their own members carry the values.
            lines << QStringLiteral("  P") + x1(tree, i) + QStringLiteral(" := ") + bind + QLatin1Char(';');
        }
    }
    // For object node 3 of type HR.ADDR with attributes 4 and 5 this writes A3 := HR.ADDR(:4, :5).
    // It has to precede the call, since the variable was declared without a value.
    for (int o : objects)
        lines << QStringLiteral("  A") + ParamVarSuffix(tree, o) + QStringLiteral(" := ") + tree[size_t(o)].T0() +
                     QLatin1Char('(') + attributes[o].join(QStringLiteral(", ")) + QStringLiteral(");");

    // Pass 3: the call.
    size_t firstArgument = 0;
    // The result is looked for in the first top-level node alone, so it has to lead the tree, as
    // it does when the dictionary lists it first.
    if (top.empty() || tree[size_t(top[0])].ImageIndex != kImgResult) {
        lines << QStringLiteral("  ") + callName;
    } else {
        const int r = top[0];
        const TExecNode& result = tree[size_t(r)];
        // A result that can't be bound directly is received in its local and copied out in pass 4.
        // A scalar one goes straight into its bind, such as :0 := F.
        if (result.T0() == kBoolean || isRecordKind(result.T0()) || result.T0() == kVarray || isObject(result))
            lines << QStringLiteral("  ") + varName(tree, r) + QStringLiteral(" := ") + callName;
        else
            lines << QStringLiteral("  :") + QString::number(r) + QStringLiteral(" := ") + callName;
        firstArgument = 1;
    }
    // Without arguments no parentheses are written at all.
    if (firstArgument < top.size()) {
        lines << QStringLiteral("  (");
        for (size_t a = firstArgument; a < top.size(); ++a) {
            const int i = top[a];
            const TExecNode& n = tree[size_t(i)];
            const bool variable = n.T0() == kBoolean || isRecordKind(n.T0()) || n.T0() == kVarray || isObject(n);
            lines << QStringLiteral("    ") + (variable ? varName(tree, i) : QStringLiteral(":") + QString::number(i)) +
                         (a + 1 < top.size() ? QStringLiteral(",") : QString());
        }
        lines << QStringLiteral("  )");
    }
    // Ends the call on whichever line came last: the closing parenthesis, or the name itself when
    // there are no arguments.
    lines.last() += QLatin1Char(';');
    if (debug)
        lines << QStringLiteral("  DBMS_DEBUG.DEBUG_OFF;");

    // Pass 4: the results back into bind variables.
    for (int i = 0; i < count; ++i) {
        const TExecNode& n = tree[size_t(i)];
        const QString bind = QStringLiteral(":") + QString::number(i);
        // The BOOLEAN is translated into a number: NULL stays NULL, TRUE becomes 1 and FALSE 0,
        // the values ExecResultText turns back into words. NULL is tested first because both other
        // conditions would be NULL for it and leave the bind unset.
        if (n.T0() == kBoolean) {
            const QString p = QStringLiteral("P") + x1(tree, i);
            lines << QStringLiteral("  IF ") + p + QStringLiteral(" IS NULL THEN ") + bind + QStringLiteral(" := NULL;")
                  << QStringLiteral("  ELSIF ") + p + QStringLiteral(" THEN ") + bind + QStringLiteral(" := 1;")
                  << QStringLiteral("  ELSIF NOT ") + p + QStringLiteral(" THEN ") + bind + QStringLiteral(" := 0;")
                  << QStringLiteral("  END IF;");
        } else if (n.Parent >= 0 && isObject(tree[size_t(n.Parent)])) {
            lines << QStringLiteral("  ") + bind + QStringLiteral(" := A") + ParamVarSuffix(tree, i) + QLatin1Char(';');
        } else if (n.Parent >= 0 && !isRecordKind(n.T0()) && n.T0() != kVarray &&
                   tree[size_t(n.Parent)].T0() != kVarray) {
            // Record fields, and element 1 of a PL/SQL table, go back into the bind that may have
            // supplied them. VARRAY elements are left out, which is why MakeExecBinds declares
            // them as input.
            lines << QStringLiteral("  ") + bind + QStringLiteral(" := P") + x1(tree, i) + QLatin1Char(';');
        }
    }

    lines << QStringLiteral("END;");
    return lines;
}

namespace {

// The query over a table function, or an empty list when the call needs a block.
QStringList makeQuery(const TExecTree& tree, const QString& callName)
{
    // A SELECT is possible only for a function whose result is a nested table and whose parameters
    // are all input and of a kind SQL can take. A single OUT, BOOLEAN, record or VARRAY parameter
    // sends the call to the block.
    bool function = false;
    for (int i : topLevel(tree)) {
        const TExecNode& n = tree[size_t(i)];
        const QString t0 = n.T0();
        if (n.ImageIndex == kImgResult) {
            function = true;
            if (t0 != kTable)
                return {};
        } else if (t0 == kBoolean || isRecordKind(t0) || t0 == kVarray) {
            return {};
        }
        if (n.ImageIndex == kImgOut || n.ImageIndex == kImgInOut)
            return {};
    }
    if (!function)
        return {};

    // Each item is ":n", or an object whose attributes follow as its constructor's arguments.
    QStringList items;
    std::map<int, int> objectItem; // object node -> its item
    std::map<int, QStringList> attributes;
    for (int i = 0; i < int(tree.size()); ++i) {
        const TExecNode& n = tree[size_t(i)];
        if (n.Parent < 0 && n.ImageIndex == kImgResult)
            continue;
        if (n.Parent < 0 && isObject(n)) {
            // The object reserves its place in the argument list now, as its attributes come later
            // in the tree. The :OBJECT text is replaced by the constructor call once they are
            // collected.
            objectItem[i] = int(items.size());
            items << QStringLiteral(":OBJECT") + QString::number(i);
        } else if (n.Parent >= 0 && isObject(tree[size_t(n.Parent)])) {
            attributes[n.Parent] << QStringLiteral(":") + QString::number(i);
        } else {
            items << QStringLiteral(":") + QString::number(i);
        }
    }
    // With scalar node 1 and object node 2 of type HR.ADDR with attributes 3 and 4, the arguments
    // become :1, HR.ADDR(:3, :4).
    for (const auto& [object, item] : objectItem)
        if (attributes.count(object))
            items[item] = tree[size_t(object)].T0() + QLatin1Char('(') + attributes[object].join(QStringLiteral(", ")) +
                          QLatin1Char(')');
    return {QStringLiteral("SELECT * "),
            QStringLiteral("  FROM TABLE(") + callName + QLatin1Char('(') + items.join(QStringLiteral(", ")) +
                QStringLiteral("))")};
}

// Raises EzqError for a text that can't be read as a date, so building the binds fails before
// anything is sent to the server.
QDateTime dateValue(const QString& v)
{
    QDateTime value;
    if (!TryStrToDateTime(v, value))
        throw EzqError(QStringLiteral("“%1”不是有效的日期。").arg(v));
    return value;
}

} // namespace

// Prefers the query and falls back to the block. CanOpen tells the caller which of the two it got.
// The debug flag affects the block only. The binds come last because they depend on the names
// found in the final text.
TExecCall MakeExecSQL(const TExecTree& tree, const QString& callName, bool debug, qint64 clientVersion)
{
    TExecCall call;
    call.SQL = makeQuery(tree, callName);
    call.CanOpen = !call.SQL.isEmpty();
    if (!call.CanOpen)
        call.SQL = MakeExecBlock(tree, callName, debug);
    call.Binds = MakeExecBinds(tree, call.SQL, clientVersion);
    return call;
}

// Makes one bind for each node whose index occurs as a parameter name in the SQL. Nodes whose
// value was written into the text, or left out of it, get none. Throws when a DATE value can't be
// read.
std::vector<TExecBind> MakeExecBinds(const TExecTree& tree, const QStringList& sql, qint64 clientVersion)
{
    const QStringList names = ParamNamesOf(sql.join(QLatin1Char('\n')));
    const bool wide = clientVersion >= 900000000;
    std::vector<TExecBind> binds;
    for (int i = 0; i < int(tree.size()); ++i) {
        const TExecNode& n = tree[size_t(i)];
        const QString t0 = n.T0();
        const bool element = n.Parent >= 0 && tree[size_t(n.Parent)].T0() == kVarray;
        // Composite elements and whole VARRAYs have no single value to bind; the block works with
        // their parts.
        if ((element && (isRecordKind(t0) || t0 == kVarray)) || (n.Parent < 0 && t0 == kVarray))
            continue;
        TExecBind b;
        b.Name = QString::number(i);
        // This check has to come before the value is converted, since a node absent from the SQL
        // may hold text that the conversion would reject.
        if (!names.contains(b.Name))
            continue;
        switch (n.ImageIndex) {
        case kImgResult: b.ParamType = ptResult; break;
        case kImgOut: b.ParamType = ptOutput; break;
        case kImgInOut: b.ParamType = ptInputOutput; break;
        default: b.ParamType = ptInput; break;
        }
        if (element)
            b.ParamType = ptInput; // an element's value is only read by the block
        const QString v = n.Value();
        auto setString = [&](const QString& s) {
            b.DataType = wide ? ftWideString : ftString;
            b.Value = s;
        };
        if (t0 == kBoolean) {
            // The value travels through the variable's declaration; the bind takes it too, so that
            // an IN value is listed as it was passed.
            b.DataType = ftInteger;
            if (!v.isEmpty()) {
                const QString u = v.toUpper();
                b.Value = qlonglong(u == QLatin1String("TRUE") || u == QLatin1String("1") ? 1 : 0);
            }
        } else if (t0 == QLatin1String("BINARY_INTEGER")) {
            b.DataType = ftInteger;
            if (!v.isEmpty()) {
                bool ok = false;
                const qlonglong number = v.trimmed().toLongLong(&ok);
                // Text that isn't a whole number is passed as 0, whereas an empty value leaves the
                // bind without one.
                b.Value = ok ? number : 0;
            }
        } else if (isNumberType(t0)) {
            // Numbers travel as text, so the digits typed aren't rounded by a conversion to
            // floating point.
            b.DataType = ftWideString;
            if (!v.isEmpty())
                setString(v);
        } else if (t0 == QLatin1String("DATE")) {
            b.DataType = ftDateTime;
            if (!v.isEmpty())
                b.Value = dateValue(v);
        } else if (t0 == QLatin1String("RAW")) {
            b.DataType = ftVarBytes;
            b.Size = 32767; // the longest RAW a program can return
            if (!v.isEmpty())
                setString(v);
        } else {
            // The size is at least 65535 and follows longer values: a text of 70000 characters
            // gets 70000. Types without a branch of their own end here, and an empty value is set
            // as an empty string.
            b.Size = std::max<int>(65535, int(v.size()));
            setString(v);
        }
        binds.push_back(std::move(b));
    }
    return binds;
}

// Loads the call into the query without running it. The order matters: parameters of an earlier
// call are cleared first, and ParamCreate is on before the new SQL is set, because the lookups
// below expect its parameters to exist. A bind without a matching parameter is passed over.
void ApplyExecCall(TADQuery& query, const TExecCall& call)
{
    query.Close();
    query.ResourceOptions.ParamCreate = true;
    query.Params().Clear();
    query.SetSQL(call.SQL.join(QLatin1Char('\n')));
    for (const TExecBind& b : call.Binds) {
        TADParam* p = query.FindParam(b.Name);
        if (!p)
            continue;
        p->ParamType = b.ParamType;
        p->DataType = b.DataType;
        p->Size = b.Size;
        p->Value = b.Value;
    }
}

// The display text of a returned value, by its declared type. Null is shown as (null), which keeps
// it apart from an empty string. A BOOLEAN that is neither 0 nor 1 has no text and yields nullopt.
std::optional<QString> ExecResultText(const QString& type, const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("(null)");
    if (type == kBoolean) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (ok && n == 0)
            return QStringLiteral("FALSE");
        if (ok && n == 1)
            return QStringLiteral("TRUE");
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::QDateTime)
        return DateTimeToStr(value.toDateTime());
    QString s = value.toString();
    // Fixed-length types come back padded with blanks, so a CHAR(5) holding AB reads AB and not AB
    // followed by three blanks. The loop also drops trailing control characters. Other types keep
    // their trailing blanks, which are part of the value.
    if (type == QLatin1String("CHAR") || type == QLatin1String("NCHAR")) {
        qsizetype end = s.size();
        while (end > 0 && s[end - 1].unicode() < 33)
            --end;
        s.truncate(end);
    }
    return s;
}
