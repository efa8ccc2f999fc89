/*
 * Flattens a play-address reply, an array of parts that each hold an array of entries, into one
 * list. listFromData does the walking and dropping; fromJson only reads one entry.
 */
#include "features/home/records/video_quality.h"

#include "core/common/value_converters.h"

VideoQuality VideoQuality::fromJson(const Json &entry, int part)
{
    const Json &object = asMap(entry);
    return VideoQuality(part, asText(pick(object, {"name"}), QStringLiteral("默认清晰度")),
                        asText(pick(object, {"label"})), asText(pick(object, {"url"})));
}

QList<VideoQuality> VideoQuality::listFromData(const Json &data)
{
    QList<VideoQuality> qualities;
    const Json &videos = pick(asMap(data), {"videos"});
    if (!videos.is_array())
        return qualities;
    int part = 0;
    for (const Json &video : videos) {
        // Counted before the array check, so a part without entries still uses its number: the
        // next one stays part 2.
        ++part;
        const Json &entries = pick(asMap(video), {"video_url"});
        if (!entries.is_array())
            continue;
        for (const Json &entry : entries) {
            VideoQuality quality = fromJson(entry, part);
            if (!quality.url().isEmpty())
                qualities.append(std::move(quality));
        }
    }
    return qualities;
}
