/*
 * Converts raw records to values and back: author text through the author code page, activity
 * words to and from a global flag and profile bits.
 */
#include "package/PackageRecords.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

QString AuthorText(const TAuthorBlock &author)
{
    // The text ends at the first zero byte, or at the block's end when there is none.
    const auto end = std::find(author.begin(), author.end(), '\0');
    QStringDecoder decoder(AuthorCodePage);
    return decoder.decode(QByteArrayView(author.data(), end - author.begin()));
}

TAuthorBlock AuthorBlock(const QString &text)
{
    QStringEncoder encoder(AuthorCodePage);
    const QByteArray bytes = encoder.encode(text);
    TAuthorBlock block{};
    // Longer text is cut at the block's size; shorter text leaves the rest zero, which ends it for
    // AuthorText.
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), qsizetype(block.size())),
                block.begin());
    return block;
}

std::uint16_t EncodeActivity(bool global, const TProfileFlags &profiles)
{
    std::uint16_t activity = global ? 0x8000 : 0;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (profiles[i])
            activity |= std::uint16_t(1u << i);
    }
    return activity;
}

void DecodeActivity(std::uint16_t activity, bool &global, TProfileFlags &profiles)
{
    global = (activity & 0x8000) != 0;
    for (std::size_t i = 0; i < profiles.size(); ++i)
        profiles[i] = (activity & (1u << i)) != 0;
}

std::uint32_t SwapHalves(std::uint32_t value)
{
    return std::rotl(value, 16);
}
