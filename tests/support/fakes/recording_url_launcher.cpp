/*
 * Notes the address before throwing or answering, so failed and refused launches are recorded too.
 */
#include "support/fakes/recording_url_launcher.h"

#include <stdexcept>

QCoro::Task<bool> RecordingUrlLauncher::launch(QUrl url)
{
    launched.append(url);
    if (fail)
        throw std::runtime_error("no handler for this address");
    co_return !refuse;
}
