#pragma once

// What the client's precompiled header adds to the Qt, QCoro and JSON headers: the core headers most files
// include, and templates that most files instantiate alike (the QML cache's files above all), made once
// there instead of in every file. Nothing includes this file; every file still includes what it uses.

#include "core/common/detached_task.h"
#include "core/common/json.h"
#include "core/common/value_converters.h"
#include "core/network/kelvu_api_client.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace Precompiled {

// Never called: its body alone makes the compiler instantiate these while it builds the header.
inline void instantiate(const Json &json, QVariantMap &map)
{
    (void)QMetaType::fromType<double>();
    (void)QMetaType::fromType<QObject *>();
    (void)QMetaType::fromType<QVariant>();
    (void)QMetaType::fromType<QString>();
    (void)QMetaType::fromType<bool>();
    (void)QMetaType::fromType<int>();
    map.insert(QString(), QVariant());
    const Json built = Json{{"a", 1}, {"b", Json::array({"c", 2.5, true, nullptr})}, {"d", Json::object()}};
    (void)(json == built);
    (void)std::optional<QString>(QString()).value_or(QString());
    (void)std::optional<qint64>(0);
    (void)std::optional<QDateTime>(QDateTime());
    (void)std::optional<int>(0);
    (void)std::optional<double>(0.0);
    (void)std::optional<bool>(false);
}

} // namespace Precompiled
