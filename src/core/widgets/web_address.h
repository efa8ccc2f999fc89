#pragma once

#include <QString>

// The address filter of the widgets below the content features: an absolute http or https address with a
// host ("//host/…" taken as https), in its encoded form; "" for anything else (file:, qrc:, data:, relative
// paths), so outside text never makes a view open a local file or a resource of the client. It lets through
// exactly what the rich content's filter does.
QString webAddress(const QString &address);
