// Arbitrary bytes as a reply body through the envelope rule. The first two bytes pick the HTTP status.
// Anything but a response or KelvuApiException escaping, or a success that breaks the rule, is a finding.

#include "core/network/kelvu_api_client.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int status = ((data[0] << 8) | data[1]) % 600;
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    try {
        const ApiResponse response = KelvuApiClient::readEnvelope(status, body);
        if (response.code != 1 || status >= 400)
            __builtin_trap();
    } catch (const KelvuApiException &) {
    }
    return 0;
}
