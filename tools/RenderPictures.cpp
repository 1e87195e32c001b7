// Draws one of the program's SVG pictures at the scales a screen may ask for and writes the
// results as plain pixels, for the program to show without an SVG renderer or image decoder.
// Usage: zmr_render_pictures OUTPUT INPUT.svg SCALE...
//
// OUTPUT holds one record per scale, in the order given: the width and the height in pixels
// (16 bits each, little-endian), then the pixels row by row as QImage's
// Format_ARGB32_Premultiplied keeps them (one 32-bit word each, in this machine's byte
// order), so that the program copies them without converting. A picture of W × H at scale S
// is round(W × S) × round(H × S) pixels.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool appendRecord(QIODevice &output, const QImage &image)
{
    const auto width = static_cast<quint16>(image.width());
    const auto height = static_cast<quint16>(image.height());
    const char header[4] = {char(width & 0xFF), char(width >> 8), char(height & 0xFF),
                            char(height >> 8)};
    if (output.write(header, sizeof header) != sizeof header)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const qint64 rowBytes = qint64(image.width()) * 4;
        if (output.write(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes)
            != rowBytes)
            return false;
    }
    return true;
}

QImage render(QSvgRenderer &renderer, double scale)
{
    const QSize size(qRound(renderer.defaultSize().width() * scale),
                     qRound(renderer.defaultSize().height() * scale));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform: the build needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: zmr_render_pictures OUTPUT INPUT.svg SCALE...\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[2]);
    QSvgRenderer renderer(input);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        std::fprintf(stderr, "zmr_render_pictures: %s is not a picture with a size\n", argv[2]);
        return 1;
    }
    QSaveFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "zmr_render_pictures: %s: %s\n", argv[1],
                     qPrintable(output.errorString()));
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        bool isNumber = false;
        const double scale = QByteArray(argv[i]).toDouble(&isNumber);
        if (!isNumber || scale <= 0 || scale > 64) {
            std::fprintf(stderr, "zmr_render_pictures: bad scale %s\n", argv[i]);
            return 2;
        }
        if (!appendRecord(output, render(renderer, scale))) {
            std::fprintf(stderr, "zmr_render_pictures: %s: %s\n", argv[1],
                         qPrintable(output.errorString()));
            return 1;
        }
    }
    return output.commit() ? 0 : 1;
}
