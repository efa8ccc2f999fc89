#pragma once

// What the tests' precompiled header adds to the client's: the fixtures and headers most suites include,
// and templates that many suites instantiate alike, made once there instead of in every file. Nothing
// includes this file; every file still includes what it uses.

#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "core/common/precompiled.h"
#include "core/config/user_preferences.h"
#include "core/download/download_manager.h"
#include "core/download/download_part_task.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "fake_service/fake_service.h"
#include "features/home/repository/home_repository.h"
#include "support/await_task.h"
#include "support/json_fixtures.h"
#include "support/page_fixture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtTest>

namespace KelvuTest::Precompiled {

// Never called: its body alone makes the compiler instantiate these while it builds the header. A JSON
// metatype (for data-driven tests) and comparing JSON cost each suite that uses them seconds.
inline void instantiate(const Json &json, QList<QString> &texts)
{
    (void)qMetaTypeId<Json>();
    (void)QTest::qCompare(json, json, "", "", "", 0);
    (void)QTest::qCompare(true, true, "", "", "", 0);
    (void)QTest::qCompare(QByteArray(), QByteArray(), "", "", "", 0);
    (void)QTest::qCompare(qsizetype(0), 0, "", "", "", 0);
    (void)Json::parse(std::string());
    (void)json["key"];
    (void)std::optional<Json>(json);
    texts.append(QString());
}

} // namespace KelvuTest::Precompiled
