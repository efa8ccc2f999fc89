// Large replies within the client's cap, through the envelope rule. The input describes a body instead of
// being it: two bytes of status, one of scale, then a prefix, a unit and a suffix split at the first two 0x01
// bytes. The unit is repeated up to the size limit below (the scale picks how far), each "#" in it written as
// the repetition's number, so that objects of many distinct keys, long strings and deep nesting reach sizes
// where a parse slower than linear runs past the time limit. Anything but a response or KelvuApiException escaping,
// or a success that breaks the rule, is a finding.

#include "core/network/kelvu_api_client.h"

#include <QByteArrayView>
#include <QList>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int status = ((data[0] << 8) | data[1]) % 600;
    const double scale = data[2] / 255.0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    const qsizetype first = rest.indexOf('\x01');
    const qsizetype second = first < 0 ? -1 : rest.sliced(first + 1).indexOf('\x01');
    if (second < 0)
        return 0;
    const QByteArrayView prefix = rest.first(first);
    const QByteArrayView unit = rest.sliced(first + 1, second);
    const QByteArrayView suffix = rest.sliced(first + 1 + second + 1);

    // The client's cap, or less: the instrumented parse reads about half a MB a second on a busy machine, and a
    // body read in linear time must stay well within the time limit, on a shared core too.
    constexpr qint64 instrumentedBudget = 32 * 1024;
    const qint64 cap = std::min(KelvuApiClient::Settings().replyLimits.maxBodyBytes, instrumentedBudget);
    const qint64 room = cap - prefix.size() - suffix.size();
    if (room < 0)
        return 0;
    const qint64 wanted = qint64(double(room) * scale * scale);
    QByteArray body;
    body.reserve(qsizetype(cap));
    body += prefix;
    QList<QByteArrayView> pieces;
    for (qsizetype from = 0;;) {
        const qsizetype mark = unit.indexOf('#', from);
        pieces.append(unit.sliced(from, (mark < 0 ? unit.size() : mark) - from));
        if (mark < 0)
            break;
        from = mark + 1;
    }
    if (pieces.size() == 1 && !unit.isEmpty()) {
        body += QByteArray(unit.data(), unit.size()).repeated(qsizetype(wanted / unit.size()));
    } else if (!unit.isEmpty()) {
        // The repetition's number, counted up in place: the harness must stay far quicker than the parse.
        QByteArray number("0");
        while (body.size() - prefix.size() < wanted) {
            body += pieces.first();
            for (qsizetype i = 1; i < pieces.size(); ++i) {
                body += number;
                body += pieces.at(i);
            }
            qsizetype digit = number.size() - 1;
            while (digit >= 0 && number[digit] == '9')
                number[digit--] = '0';
            if (digit < 0)
                number.prepend('1');
            else
                ++number[digit];
        }
    }
    if (body.size() + suffix.size() > cap)
        body.truncate(qsizetype(cap - suffix.size()));
    body += suffix;

    try {
        const ApiResponse response = KelvuApiClient::readEnvelope(status, body);
        if (response.code != 1 || status >= 400)
            __builtin_trap();
    } catch (const KelvuApiException &) {
    }
    return 0;
}
