// Arbitrary bytes as a reply of the latest-content service. The first byte picks the reader (feed, older
// feed, mark), the next two the HTTP status. Anything but a result or one of the service's two failures
// escaping, or a result from a status outside 2xx, is a finding.

#include "features/latest/latest_kelvu_repository.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int reader = data[0] % 3;
    const int status = ((data[1] << 8) | data[2]) % 600;
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    try {
        switch (reader) {
        case 0: {
            const LatestKelvuPage page = LatestKelvuRepository::readFeedReply(status, body);
            for (const LatestKelvuItem &item : page.items) {
                if (item.id() == 0)
                    __builtin_trap();
                (void)item.contentPreview();
            }
            break;
        }
        case 1:
            for (const LatestKelvuItem &item : LatestKelvuRepository::readLegacyFeedReply(status, body).items) {
                if (item.id() == 0)
                    __builtin_trap();
            }
            break;
        default:
            (void)LatestKelvuRepository::readMarkReply(status, body);
            break;
        }
        if (status < 200 || status > 299)
            __builtin_trap();
    } catch (const LatestKelvuException &) {
    } catch (const LatestHttpException &error) {
        if (error.statusCode() != status)
            __builtin_trap();
    }
    return 0;
}
