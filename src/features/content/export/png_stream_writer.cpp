/*
 * Writes an RGB PNG from bands of rows without ever holding the whole picture. The calls go
 * begin(), appendRows() from top to bottom until the height is reached, then finish(). Each row is
 * filtered against the one before it, compressed into m_pending and cut from there into IDAT
 * chunks. The output grows under a ".part" name and gets its real name only in finish(); m_open
 * stays set until then, which tells the destructor to delete an incomplete file.
 */
#include "features/content/export/png_stream_writer.h"

#include "features/content/export/export_storage.h"

#include <QtEndian>
#include <zlib.h>

namespace {

constexpr qsizetype chunkBytes = 256 * 1024;

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

PngStreamWriter::PngStreamWriter() = default;

PngStreamWriter::~PngStreamWriter()
{
    // begin() resets m_zip when deflateInit fails, so a stream found here was initialized.
    if (m_zip)
        deflateEnd(m_zip.get());
    if (m_open) {
        m_file.close();
        m_file.remove();
    }
}

void PngStreamWriter::fail(const QString &what)
{
    throw ExportFileException(what + m_path);
}

void PngStreamWriter::begin(const QString &path, int width, int height)
{
    if (width <= 0 || height <= 0)
        throw ExportFileException(QStringLiteral("图片尺寸无效"));
    m_path = path;
    m_width = width;
    m_height = height;
    m_file.setFileName(path + QStringLiteral(".part"));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("无法写入文件："));
    m_open = true;
    m_zip = std::make_unique<z_stream_s>();
    *m_zip = z_stream_s{};
    if (deflateInit(m_zip.get(), 6) != Z_OK) {
        m_zip.reset();
        fail(QStringLiteral("无法写入文件："));
    }
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The length is given because the literal also holds a closing zero byte.
    if (m_file.write(signature, 8) != 8)
        fail(QStringLiteral("无法写入文件："));
    QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height));
    header.append(char(8));  // bits a channel
    header.append(char(2));  // RGB
    header.append(char(0));  // deflate
    header.append(char(0));  // adaptive filtering
    header.append(char(0));  // no interlace
    writeChunk("IHDR", header);
}

void PngStreamWriter::writeChunk(const char type[4], const QByteArray &data)
{
    QByteArray chunk = bigEndian(quint32(data.size()));
    chunk.append(type, 4);
    chunk.append(data);
    // The checksum covers type and data but not the length, hence the 4 bytes skipped. An empty
    // IEND is 12 bytes: length 0, type, checksum.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData() + 4), uInt(chunk.size() - 4)));
    chunk.append(bigEndian(crc));
    if (m_file.write(chunk) != chunk.size())
        fail(QStringLiteral("无法写入文件："));
}

// A full output buffer may mean more is waiting, so the loop goes on until one is left partly
// empty, or with last until the stream has ended. Z_BUF_ERROR is no failure here: it comes when
// the call before filled the buffer exactly and nothing remained.
void PngStreamWriter::deflateInto(const unsigned char *data, size_t size, bool last)
{
    m_zip->next_in = const_cast<Bytef *>(data);
    m_zip->avail_in = uInt(size);
    unsigned char out[64 * 1024];
    int status = Z_OK;
    do {
        m_zip->next_out = out;
        m_zip->avail_out = sizeof out;
        status = deflate(m_zip.get(), last ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR)
            fail(QStringLiteral("无法写入文件："));
        m_pending.append(reinterpret_cast<const char *>(out), qsizetype(sizeof out - m_zip->avail_out));
        while (m_pending.size() >= chunkBytes) {
            writeChunk("IDAT", m_pending.first(chunkBytes));
            m_pending.remove(0, chunkBytes);
        }
    } while (m_zip->avail_out == 0 || (last && status != Z_STREAM_END));
}

void PngStreamWriter::appendRows(const QImage &band)
{
    if (!m_open || band.width() != m_width || m_rows + band.height() > m_height)
        throw ExportFileException(QStringLiteral("图片拼接失败"));
    // Converted row by row: a copy of the whole band would double what a tile costs.
    const bool packed = band.format() == QImage::Format_RGB888;
    // Both 32-bit formats can be read as QRgb below; their alpha byte is dropped.
    if (!packed && band.format() != QImage::Format_RGB32 && band.format() != QImage::Format_ARGB32)
        throw ExportFileException(QStringLiteral("图片拼接失败"));
    const QImage &rgb = band;
    QByteArray unpacked(packed ? 0 : qsizetype(m_width) * 3, Qt::Uninitialized);
    const qsizetype bytes = qsizetype(m_width) * 3;
    // PNG takes the row above the first as zeros. Later bands find the last row of the band
    // before, so the filter runs on across the seam.
    if (m_previous.size() != bytes)
        m_previous = QByteArray(bytes, '\0');
    QByteArray row(1 + bytes, Qt::Uninitialized);
    for (int y = 0; y < rgb.height(); ++y) {
        // The "up" filter: a page of flat colour and rules becomes runs of zeros.
        row[0] = 2;
        const char *line = reinterpret_cast<const char *>(rgb.constScanLine(y));
        if (!packed) {
            const auto *pixels = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < m_width; ++x) {
                unpacked[3 * x] = char(qRed(pixels[x]));
                unpacked[3 * x + 1] = char(qGreen(pixels[x]));
                unpacked[3 * x + 2] = char(qBlue(pixels[x]));
            }
            line = unpacked.constData();
        }
        // The difference wraps at 256: 10 below 250 is stored as 16, and a reader gets 250 + 16 =
        // 266, which is 10 again.
        for (qsizetype i = 0; i < bytes; ++i)
            row[1 + i] = char(line[i] - m_previous[i]);
        // Only after the subtraction, and with the raw row rather than the filtered one, since the
        // next row is compared with real pixels.
        memcpy(m_previous.data(), line, size_t(bytes));
        deflateInto(reinterpret_cast<const unsigned char *>(row.constData()), size_t(row.size()), false);
    }
    m_rows += rgb.height();
}

void PngStreamWriter::finish()
{
    if (!m_open || m_rows != m_height)
        throw ExportFileException(QStringLiteral("图片拼接失败"));
    // No input, only the end of the stream; what stays in m_pending is less than a full chunk and
    // goes out as the last IDAT.
    deflateInto(nullptr, 0, true);
    if (!m_pending.isEmpty())
        writeChunk("IDAT", m_pending);
    m_pending.clear();
    writeChunk("IEND", QByteArray());
    if (!m_file.flush())
        fail(QStringLiteral("无法写入文件："));
    m_file.close();
    // QFile::rename does not overwrite, so an earlier file of that name has to go first.
    QFile::remove(m_path);
    if (!m_file.rename(m_path))
        fail(QStringLiteral("无法写入文件："));
    // Cleared last: a failure above leaves the ".part" file to the destructor, and from here on it
    // must not delete the finished picture.
    m_open = false;
}
