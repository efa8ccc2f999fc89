#include "core/network/service_config.h"
#include "fake_service/fake_service.h"

// The release manifest, as an accelerator that prefixes the repository's address finds it when the demo's
// own address is the accelerator: a version newer than the running one, so the update dialog has news.
void installUpdateRoutes(FakeService &api)
{
    const ServiceConfig defaults = ServiceConfig::releaseDefaults();
    api.route("GET", u'/' + defaults.updateManifestUrl, [defaults](const FakeRequest &) {
        Json latest = Json::object();
        latest["version"] = "1.7.0";
        latest["build"] = 60;
        latest["name"] = "天鹅座";
        latest["date"] = "2026-12-15";
        latest["notes"] = "· 设置页新增网络诊断与下载加速配置\n· 弹幕透明度与字号即时生效\n· 修复若干已知问题";
        Json urls = Json::object();
        urls["windows"] = "https://github.com/orvane/kelvu_client/releases/download/v1.7.0/kelvu_client_1.7.0_60_setup.exe";
        latest["urls"] = urls;
        latest["page"] = "https://github.com/orvane/kelvu_client/releases/tag/v1.7.0";
        Json manifest = Json::object();
        manifest["latest"] = latest;
        manifest["history"] = Json::array();
        return FakeReply::json(manifest);
    });
}
