/*
 * Reads a resource of "id<TAB>text" lines into a table once, on the first LoadStr call. Blank
 * lines and lines starting with "#" are skipped; an unknown id gives an empty string.
 */
#include "platform/core/StringTable.h"

#include <QFile>
#include <QHash>

namespace {

QHash<int, QString> readTable()
{
    QHash<int, QString> table;
    QFile file(QStringLiteral(":/strings.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool isNumber = false;
        const int id = line.left(tab).toInt(&isNumber);
        // A line without a tab gives tab -1, which fails this test even when the whole line is a
        // number.
        if (tab > 0 && isNumber) {
            QString value = line.mid(tab + 1);
            // The two characters "\r" become a carriage return, the line break MessageLines
            // expects.
            table.insert(id, value.replace(QStringLiteral("\\r"), QStringLiteral("\r")));
        }
    }
    return table;
}

} // namespace

QString LoadStr(int id)
{
    static const QHash<int, QString> table = readTable();
    return table.value(id);
}
