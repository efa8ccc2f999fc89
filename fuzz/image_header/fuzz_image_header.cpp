// Arbitrary bytes as the start of a picture from the service, read for the size it declares before anything
// decodes it. A declared size is the same whatever follows it, so a shorter start that already declares one
// must declare the same; a crash, a read past the bytes or a hang is a finding.

#include "core/common/image_header.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView head(reinterpret_cast<const char *>(data), qsizetype(size));
    const ImageHeader whole = ImageHeader::read(head);
    if (whole.status() != ImageHeader::Status::Declared)
        return 0;
    (void)ImageHeader::withinBounds(whole.size());
    const ImageHeader half = ImageHeader::read(head.first(head.size() / 2));
    if (half.status() == ImageHeader::Status::Declared && half.size() != whole.size())
        __builtin_trap();
    return 0;
}
