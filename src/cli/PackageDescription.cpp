/*
 * Stores a list of picture descriptions compactly: every name in one UTF-8 array with end offsets,
 * each folder once per run of consecutive pictures that share it, and the optional values as plain
 * numbers with a bit mask of which were given. operator[] rebuilds a PictureDescription from
 * these, putting FFolder before relative patch paths. A picture's index is its place in the order
 * of append.
 */
#include "cli/PackageDescription.h"

#include <QDir>

#include <algorithm>

namespace {

// One distinct bit per optional value, so all of them combine in a picture's given mask.
enum Given : std::uint8_t { Number = 1, Activity = 2, PitData = 4, Offset = 8, Size = 16 };

// The value of an optional and its bit in `given`.
template <typename T>
T stored(const std::optional<T> &value, Given bit, std::uint8_t &given)
{
    // An absent value is stored as 0; only its bit tells it from a given 0.
    if (value)
        given |= bit;
    return value.value_or(0);
}

template <typename T>
std::optional<T> restored(T value, Given bit, std::uint8_t given)
{
    return (given & bit) != 0 ? std::optional<T>(value) : std::nullopt;
}

} // namespace

void PictureList::append(QByteArrayView utf8Name, const PictureValues &values)
{
    // The folder keeps its trailing slash; with no slash lastIndexOf gives -1 and the folder is
    // empty, so "a/b/c.wlt" gives "a/b/" and "c.wlt" gives "".
    const QByteArrayView folder = utf8Name.first(utf8Name.lastIndexOf('/') + 1);
    // A new run starts only where the folder changes: "x/1.wlt", "x/2.wlt", "y/3.wlt" store "x/"
    // and "y/" once each, with runs starting at 0 and 2.
    if (FPictures.empty() || folderOf(FPictures.size() - 1) != folder) {
        FFolders.append(folder);
        FRuns.push_back({std::uint32_t(FPictures.size()), std::uint32_t(FFolders.size())});
    }
    // Names are stored without their folder; a name ends at its nameEnd and starts at the previous
    // picture's.
    FNames.append(utf8Name.sliced(folder.size()));
    Stored picture{};
    picture.nameEnd = std::uint32_t(FNames.size());
    picture.number = stored(values.number, Number, picture.given);
    picture.activity = stored(values.activity, Activity, picture.given);
    picture.pitData = stored(values.pitData, PitData, picture.given);
    picture.offset = stored(values.offset, Offset, picture.given);
    picture.size = stored(values.size, Size, picture.given);
    FPictures.push_back(picture);
}

QByteArrayView PictureList::folderOf(std::size_t index) const
{
    // The last run that starts at or before the picture.
    const auto run = std::upper_bound(FRuns.begin(), FRuns.end(), index,
                                      [](std::size_t at, const Run &next) {
                                          // upper_bound finds the first run starting after index,
                                          // and the one before it holds the picture; in the
                                          // example above index 1 finds the run at 2 and steps
                                          // back to the run at 0.
                                          return at < next.first;
                                      })
                     - 1;
    // A run's folder lies between the previous run's folderEnd and its own.
    const std::uint32_t start = run == FRuns.begin() ? 0 : (run - 1)->folderEnd;
    return QByteArrayView(FFolders).sliced(start, run->folderEnd - start);
}

PictureDescription PictureList::operator[](std::size_t index) const
{
    const std::uint32_t start = index == 0 ? 0 : FPictures[index - 1].nameEnd;
    const Stored &stored = FPictures[index];
    PictureDescription picture;
    picture.number = restored(stored.number, Number, stored.given);
    picture.activity = restored(stored.activity, Activity, stored.given);
    picture.pitData = restored(stored.pitData, PitData, stored.given);
    picture.offset = restored(stored.offset, Offset, stored.given);
    picture.size = restored(stored.size, Size, stored.given);
    picture.patch = QString::fromUtf8(folderOf(index))
                    + QString::fromUtf8(FNames.constData() + start, stored.nameEnd - start);
    // An empty FFolder or "." leaves a relative path as it is, and absolute paths are never
    // changed.
    if (!FFolder.isEmpty() && FFolder != QLatin1String(".") && !QDir::isAbsolutePath(picture.patch))
        picture.patch = FFolder + QLatin1Char('/') + picture.patch;
    return picture;
}
