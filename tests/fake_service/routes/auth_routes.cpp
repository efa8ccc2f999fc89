/*
 * Signs demo members in and tells who a token belongs to. Password and SMS login both end in
 * issueToken, which stores the new token in the AuthState that all the handlers share;
 * /v1/user/info then looks the Authorization header up there. SMS login needs send_login_code
 * first, since the code is checked against the one left pending for that phone. Avatars are drawn
 * on request from the member's colour instead of being kept as files.
 */
#include "fake_service/fake_service.h"
#include "core/common/value_converters.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <memory>

// The login endpoints and the member behind a token. Tokens live in memory: a restarted demo service
// refuses every token it issued before, which is how an expired saved account looks.
namespace {

// One instance is held by shared_ptr in every handler, so it lives as long as the routes and a
// login is seen by the next request.
struct AuthState
{
    Json seed = loadSeed(QStringLiteral("auth_members.json"));
    QHash<QString, qint64> tokens;        // token → member id
    QHash<QString, qint64> pendingCodes;  // phone → the code sent to it

    // Compares values as text, which lets one search serve ids as well as accounts and phones. The
    // first match wins, and null means there is none.
    const Json *memberWhere(const char *key, const QString &value) const
    {
        for (const Json &member : listArray(pick(seed, {"members"}))) {
            if (asText(pick(member, {key})) == value)
                return &member;
        }
        return nullptr;
    }

    const Json *memberById(qint64 id) const
    {
        return memberWhere("id", QString::number(id));
    }

    // The token reads "kv.", the member id, a dot and 32 hex digits: two random 64-bit numbers,
    // each padded to 16 digits, so 255 becomes 00000000000000ff. Earlier tokens of the member stay
    // valid, so several sessions can exist side by side.
    QString issueToken(const Json &member)
    {
        const quint64 a = QRandomGenerator::global()->generate64();
        const quint64 b = QRandomGenerator::global()->generate64();
        const QString token = QStringLiteral("kv.%1.%2%3")
                                  .arg(asText(pick(member, {"id"})))
                                  .arg(a, 16, 16, QLatin1Char('0'))
                                  .arg(b, 16, 16, QLatin1Char('0'));
        tokens.insert(token, asInt(pick(member, {"id"})).value_or(0));
        return token;
    }
};

// Takes exactly eleven digits: a 1, then one of 3 to 9, then nine more.
bool isPhoneNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^1[3-9][0-9]{9}$"));
    return pattern.match(text).hasMatch();
}

// Copies just the listed fields, because the seed member also holds the password and phone, which
// must not reach a client.
Json userObject(const Json &member)
{
    Json user = Json::object();
    for (const char *key : {"id", "name", "avatar", "level_id", "exp", "neko_coin"})
        user[key] = pick(member, {key});
    return user;
}

// A plain figure on the member's colour; enough for an avatar to be seen loading.
QByteArray avatarPng(const QColor &background)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(QPointF(64, 50), 24, 24);
    // Centred on the lower edge, so its upper half alone shows, from y = 86 down; the head above
    // ends at y = 74.
    painter.drawEllipse(QPointF(64, 128), 46, 42);
    // The painter must let go of the image before it is encoded.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The two logins name the token differently, "access_token" for the password and "token" for SMS,
// hence tokenKey. No route here ends a token once expires_in has passed.
FakeReply loginReply(const char *tokenKey, const QString &token)
{
    Json data = Json::object();
    data[tokenKey] = JsonText::toStd(token);
    data["expires_in"] = 2592000;
    return FakeReply::envelope(data, 1, QStringLiteral("登录成功"));
}

} // namespace

void installAuthRoutes(FakeService &api)
{
    auto state = std::make_shared<AuthState>();

    api.route("POST", QStringLiteral("/v1/auth/login"), [state](const FakeRequest &request) {
        QString account;
        QString password;
        // If a field is repeated, its last value counts.
        for (const auto &[key, value] : request.formFields()) {
            if (key == u"account")
                account = value;
            else if (key == u"password")
                password = value;
        }
        if (account.isEmpty() || password.isEmpty())
            return FakeReply::failure(400, QStringLiteral("请输入账号和密码"));
        const Json *member = state->memberWhere("account", account);
        // The account field may hold a phone number too; an account name is tried first.
        if (!member)
            member = state->memberWhere("phone", account);
        if (!member || asText(pick(*member, {"password"})) != password)
            return FakeReply::failure(1002, QStringLiteral("账号或密码错误"));
        return loginReply("access_token", state->issueToken(*member));
    });

    api.route("POST", QStringLiteral("/v1/auth/send_login_code"), [state](const FakeRequest &request) {
        const Json body = request.jsonBody().value_or(Json::object());
        const QString phone = asText(pick(body, {"phone"}));
        if (!isPhoneNumber(phone))
            return FakeReply::failure(400, QStringLiteral("手机号格式不正确"));
        if (!state->memberWhere("phone", phone))
            return FakeReply::failure(404, QStringLiteral("该手机号尚未注册"));
        // Every phone gets the seed's fixed code, so a test can know it. Asking again just
        // replaces the pending entry.
        state->pendingCodes.insert(phone, asInt(pick(state->seed, {"sms_code"})).value_or(0));
        return FakeReply::envelope(Json(), 1, QStringLiteral("验证码已发送"));
    });

    api.route("POST", QStringLiteral("/v1/auth/login_by_sms"), [state](const FakeRequest &request) {
        const Json body = request.jsonBody().value_or(Json::object());
        const QString phone = asText(pick(body, {"phone"}));
        const Json &code = pick(body, {"code"});
        const Json *member = state->memberWhere("phone", phone);
        // The service takes the code as a JSON number only.
        if (!member || !code.is_number_integer() || !state->pendingCodes.contains(phone)
            || state->pendingCodes.value(phone) != code.get<qint64>())
            return FakeReply::failure(400, QStringLiteral("验证码错误或已过期"));
        // A code works once: the same code is refused next time until another is sent. A wrong
        // attempt returns above and leaves the code pending.
        state->pendingCodes.remove(phone);
        return loginReply("token", state->issueToken(*member));
    });

    api.route("GET", QStringLiteral("/v1/user/info"), [state](const FakeRequest &request) {
        const QString token = QString::fromUtf8(request.header("authorization"));
        Json data = Json::object();
        // No token is a valid guest request, answered as success with login false; an unknown
        // token gets 401 both as HTTP status and in the body. The header value is looked up whole,
        // with no scheme prefix removed.
        if (token.isEmpty()) {
            data["login"] = false;
            return FakeReply::envelope(data);
        }
        const Json *member = state->memberById(state->tokens.value(token, 0));
        // value() gives 0 for an unknown token, so contains() keeps it from being taken for a
        // member with id 0.
        if (!state->tokens.contains(token) || !member)
            return FakeReply::failure(401, QStringLiteral("登录已失效，请重新登录"), 401);
        data["login"] = true;
        data["user"] = userObject(*member);
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/static/avatar/*"), [state](const FakeRequest &request) {
        // The route's "*" lets through anything below the folder; the pattern admits just a
        // numeric id followed by ".png".
        static const QRegularExpression name(QStringLiteral("^/static/avatar/([0-9]+)\\.png$"));
        const QRegularExpressionMatch match = name.match(request.path);
        const Json *member = match.hasMatch() ? state->memberById(match.captured(1).toLongLong()) : nullptr;
        if (!member)
            return FakeReply::raw("not found", 404);
        return FakeReply::raw(avatarPng(QColor(asText(pick(*member, {"avatar_color"})))), 200, "image/png");
    });
}
