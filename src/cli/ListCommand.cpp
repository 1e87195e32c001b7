#include "ListCommand.h"

#include "Console.h"
#include "Hex.h"


#include <algorithm>

namespace {

constexpr int HeaderLabelWidth = 10;
constexpr int SizeWidth = 10;  // digits of the largest size, 4294967295

// "Label:" and its value in the column of values; no trailing blanks after an empty value.
QString headerLine(const QString &label, const QString &value)
{
    if (value.isEmpty())
        return label + QLatin1Char('\n');
    return label.leftJustified(HeaderLabelWidth) + value + QLatin1Char('\n');
}

QString headerLines(const TPackHeader &header, const TAuthorBlock &author)
{
    return headerLine(QStringLiteral("Version:"),
                      QStringLiteral("%1.%2").arg(header.VerMajor).arg(header.VerMinor))
           + headerLine(QStringLiteral("Activity:"), hexDigits(header.Activity, 4))
           + headerLine(QStringLiteral("Author:"), AuthorText(author))
           + headerLine(QStringLiteral("Count:"), QString::number(header.Count));
}

QString pictureLine(const QString &picNo, const QString &pitData, const QString &size,
                    const QString &activity)
{
    return QStringLiteral("%1  %2  %3  %4\n")
        .arg(picNo, -5)
        .arg(pitData, -8)
        .arg(size, SizeWidth)
        .arg(activity);
}

QString pictureLine(const TPictureEntry &entry)
{
    return pictureLine(hexDigits(entry.PicNo, 4), hexDigits(SwapHalves(entry.PitData), 8),
                       QString::number(entry.Size), hexDigits(entry.Activity, 4));
}

} // namespace

QString formatListing(const PackageListing &listing)
{
    QString text = headerLines(listing.Header, listing.Author) + QLatin1Char('\n')
                   + pictureLine(QStringLiteral("PicNo"), QStringLiteral("PIT data"),
                                 QStringLiteral("Size"), QStringLiteral("Activity"));
    for (const TPictureEntry &entry : listing.Entries)
        text += pictureLine(entry);
    return text;
}

void runList(const QString &fileName)
{
    writeOut(formatListing(readPackageListing(fileName)));
}
