/*
 * Writes a QImage as a single-frame GIF of at most 256 colours and reads the first frame of a GIF
 * back, both through giflib's callback I/O. Writing splits the picture into red, green and blue
 * planes, quantises them into a palette and an index plane, sets each palette entry to the mean of
 * its pixels, then streams the indexes line by line into a TAtomicFile that is committed only
 * after giflib closes without error. Reading loads the whole file into a QByteArray that giflib
 * consumes from the front.
 */
#include "reports/gif_image.h"
#include "platform/text_file.h"
#include "platform/atomic_file.h"
#include <QFile>
#include <gif_lib.h>
#include <vector>

namespace {

int WriteToFile(GifFileType *gif, const GifByteType *data, int length)
{
    auto *file = static_cast<TAtomicFile *>(gif->UserData);
    // Returning 0 instead of length tells giflib the write failed.
    return file->Write(reinterpret_cast<const char *>(data), length) ? length : 0;
}

int ReadFromBuffer(GifFileType *gif, GifByteType *data, int length)
{
    auto *buffer = static_cast<QByteArray *>(gif->UserData);
    // Copies at most what is left; removing the copied bytes keeps the next read at the front of
    // the buffer.
    const int n = std::min<int>(length, int(buffer->size()));
    memcpy(data, buffer->constData(), size_t(n));
    buffer->remove(0, n);
    return n;
}

}  // namespace

bool WriteGif(const QImage &Image, const QString &FileName, QString *Error)
{
    auto fail = [&](const QString &reason) {
        if (Error)
            *Error = reason;
        return false;
    };
    if (Image.isNull() || Image.width() < 1 || Image.height() < 1)
        return fail(QStringLiteral("The picture is empty"));
    // RGB888 stores three bytes per pixel in red, green, blue order, which the loop below reads at
    // 3*x.
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    // The product is taken in size_t so large pictures do not overflow int.
    const size_t n = size_t(w) * size_t(h);
    std::vector<GifByteType> red(n), green(n), blue(n), indexes(n);
    for (int y = 0; y < h; ++y) {
        const uchar *line = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            red[i] = line[3 * x];
            green[i] = line[3 * x + 1];
            blue[i] = line[3 * x + 2];
        }
    }
    // In and out: 256 is the most colours allowed, and the quantiser may write back a smaller
    // count.
    int colours = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, red.data(), green.data(), blue.data(), indexes.data(),
                          palette.data()) == GIF_ERROR)
        return fail(QStringLiteral("The picture cannot be reduced to 256 colours"));
    // The quantiser keeps 5 bits a channel: each palette entry becomes the mean of the pixels
    // mapped to it, so flat areas keep their exact colour.
    std::vector<quint64> sums(256 * 3, 0), counts(256, 0);
    // Example: two pixels of red 200 and 203 mapped to entry k give sum 403 and count 2, so (403 +
    // 1) / 2 = 202, rounded to nearest.
    for (size_t i = 0; i < n; ++i) {
        const int k = indexes[i];
        sums[3 * k] += red[i];
        sums[3 * k + 1] += green[i];
        sums[3 * k + 2] += blue[i];
        ++counts[k];
    }
    // Entries that no pixel uses keep the quantiser's colour.
    for (int k = 0; k < 256; ++k)
        if (counts[k] > 0) {
            palette[k].Red = GifByteType((sums[3 * k] + counts[k] / 2) / counts[k]);
            palette[k].Green = GifByteType((sums[3 * k + 1] + counts[k] / 2) / counts[k]);
            palette[k].Blue = GifByteType((sums[3 * k + 2] + counts[k] / 2) / counts[k]);
        }
    ColorMapObject *map = GifMakeMapObject(256, palette.data());
    if (!map)
        return fail(QStringLiteral("Out of memory"));

    TAtomicFile file(FileName);
    if (!file.Open()) {
        GifFreeMapObject(map);
        return fail(file.ErrorText());
    }
    int error = 0;
    // The TAtomicFile travels as giflib's UserData and WriteToFile writes through it.
    GifFileType *gif = EGifOpen(&file, WriteToFile, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return fail(QString::fromLatin1(GifErrorString(error)));
    }
    // Colour resolution 8, background index 0, one image covering the whole screen, not interlaced
    // and with no local map, so the global map applies.
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indexes.data() + size_t(y) * size_t(w), w) != GIF_ERROR;
    // Read before EGifCloseFile, which frees gif.
    const int writeError = gif->Error;
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        ok = false;
    GifFreeMapObject(map);
    if (!ok) {
        // A failed write has the file's own words; giflib's text is for the rest.
        const QString reason =
            file.ErrorText().isEmpty() ? QString::fromLatin1(GifErrorString(writeError ? writeError : error)) : file.ErrorText();
        // Cancel drops the partial output, so an older file of that name stays as it was.
        file.Cancel();
        return fail(reason);
    }
    // Committing can still fail after a clean encode.
    if (!file.Commit())
        return fail(file.ErrorText());
    return true;
}

QImage ReadGif(const QString &FileName)
{
    QFile file(FileName);
    if (!OpenRegularFile(file, nullptr))
        return {};
    QByteArray data = file.readAll();
    int error = 0;
    GifFileType *gif = DGifOpen(&data, ReadFromBuffer, &error);
    if (!gif)
        return {};
    QImage image;
    // Files with no frame or a zero-sized screen give a null picture.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && gif->SWidth > 0 && gif->SHeight > 0) {
        const SavedImage &frame = gif->SavedImages[0];
        // A frame's own colour map is preferred over the global one; with neither, the picture
        // stays null.
        const ColorMapObject *map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        if (map) {
            image = QImage(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
            // Areas of the screen outside the frame's rectangle stay white.
            image.fill(Qt::white);
            const GifImageDesc &d = frame.ImageDesc;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int px = d.Left + x, py = d.Top + y;
                    // Pixels of a frame that reaches past the screen are skipped.
                    if (px >= image.width() || py >= image.height())
                        continue;
                    const int index = frame.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
                    // Indexes past the map's colour count are skipped and stay white.
                    if (index >= map->ColorCount)
                        continue;
                    const GifColorType c = map->Colors[index];
                    image.setPixel(px, py, qRgb(c.Red, c.Green, c.Blue));
                }
        }
    }
    DGifCloseFile(gif, &error);
    return image;
}
