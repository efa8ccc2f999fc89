/*
 * Picks what a list shows from its flags by testing them in order of precedence; the first match
 * returns.
 */
#include "shared_ui/list_states.h"

namespace ListStates {

ListBody bodyOf(bool loading, bool hasError, int count)
{
    // With 5 rows held, loading or an error leaves the list in place.
    if (count > 0)
        return ListBody::List;
    if (loading)
        return ListBody::Loading;
    if (hasError)
        return ListBody::Error;
    return ListBody::Empty;
}

ListFooter footerOf(bool pages, bool loadingMore, bool hasError, bool hasMore)
{
    if (!pages)
        return ListFooter::None;
    if (loadingMore)
        return ListFooter::LoadingMore;
    if (hasError)
        return ListFooter::Retry;
    if (hasMore)
        return ListFooter::More;
    return ListFooter::End;
}

} // namespace ListStates
