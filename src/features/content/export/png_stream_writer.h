#pragma once

#include <QFile>
#include <QImage>
#include <QString>
#include <memory>

struct z_stream_s;

// Writes one PNG of a known size row band by row band, so the whole picture is never held in memory and no
// image height limit applies. The rows go to "<path>.part", renamed to the path once complete; a writer
// destroyed before finish() removes the partial file.
class PngStreamWriter
{
public:
    PngStreamWriter();
    ~PngStreamWriter();
    PngStreamWriter(const PngStreamWriter &) = delete;
    PngStreamWriter &operator=(const PngStreamWriter &) = delete;

    // Opaque RGB, 8 bits a channel. Throws ExportFileException.
    void begin(const QString &path, int width, int height);
    // The next rows, top to bottom; the band is exactly as wide as the picture.
    void appendRows(const QImage &band);
    // Ends the picture and moves it into place, replacing an earlier one. Throws ExportFileException.
    void finish();

    int rowsWritten() const { return m_rows; }

private:
    void writeChunk(const char type[4], const QByteArray &data);
    void deflateInto(const unsigned char *data, size_t size, bool last);
    void fail(const QString &what);

    QString m_path;
    QFile m_file;
    std::unique_ptr<z_stream_s> m_zip;
    QByteArray m_previous; // the last raw row, which the next one is filtered against
    QByteArray m_pending; // compressed bytes not yet written as an IDAT chunk
    int m_width = 0;
    int m_height = 0;
    int m_rows = 0;
    bool m_open = false;
};
