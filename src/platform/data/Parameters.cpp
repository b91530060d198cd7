/*
 * Keeps a query's parameter list and derives it from SQL text. Lookups ignore case and return raw
 * pointers to objects that the list owns, so a pointer lasts until Clear or a rebuild that drops
 * its parameter. ParseSQL scans the text once for marker names and, with DoCreate, rebuilds the
 * list by moving the matching objects across, so their type, size and direction survive along with
 * the value.
 */
#include "Parameters.h"

#include "DatabaseError.h"

namespace qvn {

TParameter *TParameters::FindParam(const QString &Name) const
{
    for (const auto &item : items_)
        if (item->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TParameter *TParameters::ParamByName(const QString &Name) const
{
    TParameter *param = FindParam(Name);
    if (!param)
        DatabaseError(QStringLiteral("Parameter '%1' not found").arg(Name));
    return param;
}

TParameter *TParameters::AddParameter()
{
    items_.push_back(std::make_unique<TParameter>());
    return items_.back().get();
}

TParameter *TParameters::CreateParameter(const QString &Name, TFieldType DataType, TParameterDirection Direction,
                                         int Size, const QVariant &Value)
{
    TParameter *param = AddParameter();
    param->SetName(Name);
    param->SetDataType(DataType);
    param->SetDirection(Direction);
    param->SetSize(Size);
    param->SetValue(Value);
    return param;
}

QStringList TParameters::ParseSQL(const QString &SQL, bool DoCreate)
{
    QStringList names;
    const qsizetype n = SQL.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = SQL[i];
        // Skipping to the closing character hides the colon in 'a:b' from the marker test; a text
        // left unclosed runs to the end of the SQL.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            for (++i; i < n; ++i) {
                if (SQL[i] == close) {
                    if (i + 1 < n && SQL[i + 1] == close && close != u']') {
                        ++i; // doubled quote inside a text
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == u'-' && i + 1 < n && SQL[i + 1] == u'-') {
            while (i < n && SQL[i] != u'\n')
                ++i;
            continue;
        }
        if (c != u':')
            continue;
        // Both colons are stepped over, otherwise the second one in "a::int" would start a marker
        // named int.
        if (i + 1 < n && SQL[i + 1] == u':') {
            ++i;
            continue;
        }
        // A typed parameter of a stored query keeps its type character: ":$", ":#", ":&".
        const qsizetype start =
            i + 1 < n && (SQL[i + 1] == u'$' || SQL[i + 1] == u'#' || SQL[i + 1] == u'&') ? i + 2 : i + 1;
        qsizetype end = start;
        while (end < n && (SQL[end].isLetterOrNumber() || SQL[end] == u'_'))
            ++end;
        if (end == start || (i > 0 && (SQL[i - 1].isLetterOrNumber() || SQL[i - 1] == u'_')))
            continue; // a time literal or a label, not a marker
        const QString name = SQL.mid(i + 1, end - i - 1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
        // The loop's own ++i then lands on the first character after the name.
        i = end - 1;
    }
    if (DoCreate) {
        std::vector<std::unique_ptr<TParameter>> rebuilt;
        for (const QString &name : names) {
            // The test of p matters because an object moved out in an earlier round leaves a null
            // entry in items_.
            auto existing = std::find_if(items_.begin(), items_.end(), [&](const auto &p) {
                return p && p->Name().compare(name, Qt::CaseInsensitive) == 0;
            });
            rebuilt.push_back(existing != items_.end() ? std::move(*existing) : std::make_unique<TParameter>(name));
        }
        // Parameters that were not moved are destroyed here, and pointers to them end with them.
        items_ = std::move(rebuilt);
    }
    return names;
}

} // namespace qvn
