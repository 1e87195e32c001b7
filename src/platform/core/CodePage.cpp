/*
 * Walks the text one code point at a time, keeping a surrogate pair together. When unassigned
 * bytes are refused, a C1 control is refused before any encoding is tried; otherwise a fresh
 * encoder tests that code point alone.
 */
#include "platform/core/CodePage.h"

#include <QStringEncoder>

namespace {

bool isC1Control(const QString &character)
{
    return character.size() == 1 && character.at(0).unicode() >= 0x80
           && character.at(0).unicode() <= 0x9F;
}

bool encodes(const char *codePage, const QString &character)
{
    QStringEncoder encoder(codePage);
    (void)QByteArray(encoder.encode(character));
    // An unknown code page name leaves the encoder invalid, so the text's first character is
    // returned.
    return encoder.isValid() && !encoder.hasError();
}

} // namespace

QString FirstCharacterNotIn(const char *codePage, const QString &text, UnassignedBytes unassigned)
{
    const bool c1Refused = unassigned == UnassignedBytes::Refused;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if ((c1Refused && isC1Control(character)) || !encodes(codePage, character))
            return character;
        i += length;
    }
    return {};
}
