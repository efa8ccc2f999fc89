// Arbitrary bytes as the header values the client reads: the ranges of a media answer, and the address and
// content type a saved picture takes its extension from. The input splits at its first 0x01 byte into an
// address and a content type; the whole input is also read as a Content-Range value. A crash, a range with a
// number below -1, or an extension outside the four the client writes is a finding.

#include "core/download/download_transport.h"
#include "core/widgets/image_preview_page_state.h"

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<ContentRange> range = parseContentRange(input)) {
        if (range->first < -1 || range->last < -1 || range->total < -1)
            __builtin_trap();
    }
    if (const std::optional<qint64> total = parseUnsatisfiedRange(input)) {
        if (*total < 0)
            __builtin_trap();
    }

    const qsizetype split = input.indexOf('\x01');
    const QByteArrayView address = split < 0 ? input : input.first(split);
    const QByteArrayView contentType = split < 0 ? QByteArrayView() : input.sliced(split + 1);
    const QString extension = imageExtensionFor(QString::fromUtf8(address), QString::fromLatin1(contentType));
    if (extension != u"png" && extension != u"webp" && extension != u"gif" && extension != u"jpg")
        __builtin_trap();
    return 0;
}
