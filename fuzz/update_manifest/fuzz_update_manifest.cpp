// Arbitrary bytes as the update server's answer through the manifest reader, then its release through the
// comparison with the running one and the accelerated download address, as the settings and the update
// dialog use them. What is no manifest is refused with the checker's own error; anything else escaping, a
// crash or a hang is a finding.

#include "core/network/update_checker.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    UpdateManifest manifest;
    try {
        manifest = UpdateChecker::readManifest(body);
    } catch (const UpdateCheckException &) {
        return 0;
    }
    if (!manifest.latest)
        return 0;
    const UpdateRelease &latest = *manifest.latest;
    (void)UpdateChecker::isNewer(latest.version, latest.build);
    const QString download = UpdateChecker::accelerate(latest.notes, latest.windowsUrl);
    if (!download.endsWith(latest.windowsUrl))
        __builtin_trap();
    return 0;
}
