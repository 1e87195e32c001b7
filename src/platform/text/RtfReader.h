#pragma once

#include <QString>

class QByteArray;
class QIODevice;
class QTextDocument;

// Reads the part of RTF that a read-only rich edit box shows: the font and colour tables,
// fonts (\f), sizes in half-points (\fs), bold, italic, underline, colours (\cf), \plain,
// paragraphs (\pard, \par) with their alignment, groups with their formatting state, \'xx
// bytes in the document's code page (\ansicpg, 1251 when not given), \uN with its \ucN
// fallback and the escaped \{ \} \\. Destinations it does not show (\info, \stylesheet,
// pictures, anything marked \*) are skipped.
class RtfReader
{
public:
    // Parses `rtf`. When it is a well-formed RTF document its text replaces the content of
    // `document` and the result is true. Otherwise the document stays as it was, the result
    // is false and errorString() tells what is wrong and at which byte.
    bool read(const QByteArray &rtf, QTextDocument &document);
    QString errorString() const { return FErrorString; }

    // Loads the rest of `stream` as RTF into `document`, as the rich edit box loads its content
    // from a stream. Raises EReadError when the stream cannot be read or does not hold a
    // well-formed RTF document, naming the stream's file (if it is one) and giving the reason:
    // "not open for reading", or errorString()'s "Malformed RTF at byte …". The document then
    // stays as it was.
    static void loadFromStream(QIODevice &stream, QTextDocument &document);

private:
    QString FErrorString;
};
