#pragma once

#include <QtGlobal>
#include <optional>

class VideoController;

// A player's side of the floating mini player. After every successful load the player attaches its
// controller with what it plays; when it starts it asks for a floating session of its own video; when it
// replaces or leaves a controller it detaches it. While the holder floats a session it owns that session's
// controller: the player that made it must neither dispose nor delete it (isFloating tells), and takeFor
// hands it back.
//
// Session is the holder's value: the controller with the card and the quality playing (FloatingVideoSession
// of the video feature).
template<typename Session>
class FloatingVideoHolder
{
public:
    virtual ~FloatingVideoHolder() = default;

    // The same controller again replaces the session's card and quality and keeps its flags; another one
    // releases the old session first.
    virtual void attach(Session session) = 0;
    // Releases the session of that controller unless it floats; any other controller changes nothing.
    virtual void detach(VideoController *controller) = 0;
    // The floating session of that video, handed over with its controller; none unless one floats.
    virtual std::optional<Session> takeFor(qint64 videoId) = 0;
    virtual bool isFloating(const VideoController *controller) const = 0;
};
