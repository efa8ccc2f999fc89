/*
 * Appends media items and playback states to separate lists, so order is kept within each kind but
 * not between the two.
 */
#pragma once

#include "core/platform/media_session_backend.h"

#include <QList>

// Keeps everything published, in order.
class RecordingMediaSessionBackend final : public MediaSessionBackend
{
    Q_OBJECT

public:
    using MediaSessionBackend::MediaSessionBackend;

    void publishMediaItem(const MediaItem &item) override { m_items.append(item); }
    void publishPlaybackState(const MediaPlaybackState &state) override { m_states.append(state); }

    // These are references to the live lists, so clear() also empties what a caller still holds.
    const QList<MediaItem> &items() const { return m_items; }
    const QList<MediaPlaybackState> &states() const { return m_states; }
    void clear()
    {
        m_items.clear();
        m_states.clear();
    }

private:
    QList<MediaItem> m_items;
    QList<MediaPlaybackState> m_states;
};
