/*
 * Turns the controller's sign-in, ranking and award data into texts, flags and row lists that QML
 * binds to, and starts the user's sign-in actions. The getters cache nothing: they ask the
 * controller on each call, and the changed signal tells the bindings to read again. Signing and
 * making up a day are coroutines that report their outcome through a notice, and the start methods
 * launch them detached because QML cannot await them. A controller has to be set first; until then
 * the getters fall back to blank values and the loads do nothing.
 */
#include "features/sign/sign_page_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/navigation/navigator.h"
#include "features/sign/sign_board.h"

namespace {

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

} // namespace

SignPageState::SignPageState(QObject *parent) : QObject(parent) {}

void SignPageState::setController(QObject *controller)
{
    // Setting the same object again emits nothing, so bindings are not re-evaluated for no reason.
    if (controller == m_controllerObject)
        return;
    // The old connection has to go before m_watch is overwritten; otherwise the former controller
    // would keep triggering changed on this page with no handle left to stop it.
    disconnect(m_watch);
    m_controllerObject = controller;
    // The cast gives null for an object of another type. controller() still returns that object,
    // but the getters then behave as if no controller were set.
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        m_watch = connect(m_controller, &AppController::changed, this, &SignPageState::changed);
    Q_EMIT controllerChanged();
    // The getters depend on the controller, so swapping it counts as a change of all of their
    // values too.
    Q_EMIT changed();
}

void SignPageState::setRankLimit(int limit)
{
    if (limit == m_rankLimit)
        return;
    m_rankLimit = limit;
    Q_EMIT changed();
}

QDate SignPageState::today() const
{
    // The conversion to local time comes before taking the date: at UTC+8, 17:00 UTC on the 1st is
    // already the 2nd.
    return (m_controller ? m_controller->clock() : Clock::system()).now().toLocalTime().date();
}

QString SignPageState::monthTimesText() const
{
    // Missing info goes on as "no figure" and not as 0, so the two stay distinct for figureText.
    if (!m_controller || !m_controller->signInfo())
        return SignBoard::figureText(std::nullopt);
    return SignBoard::figureText(m_controller->signInfo()->monthTimes());
}

QString SignPageState::allTimesText() const
{
    if (!m_controller || !m_controller->signInfo())
        return SignBoard::figureText(std::nullopt);
    return SignBoard::figureText(m_controller->signInfo()->allTimes());
}

bool SignPageState::signedToday() const
{
    // The day number alone is passed, so the info is taken to belong to the current month.
    return m_controller && m_controller->signInfo() && m_controller->signInfo()->hasSignedOn(today().day());
}

bool SignPageState::signing() const
{
    return m_controller && m_controller->signing();
}

bool SignPageState::canSign() const
{
    // Being signed out does not disable signing here: the tap reaches sign(), which asks for a
    // login. A running load does disable it, because signedToday() reads false until the info has
    // arrived.
    return m_controller && !signedToday() && !m_controller->signing() && !m_controller->signInfoLoading();
}

QString SignPageState::infoError() const
{
    return m_controller ? m_controller->signInfoError().value_or(QString()) : QString();
}

QVariantList SignPageState::rankRows() const
{
    if (!m_controller)
        return {};
    // Any negative limit means no limit, while 0 is passed on as a real limit of zero rows.
    return SignBoard::rankRows(m_controller->signRank(),
                               m_rankLimit < 0 ? std::nullopt : std::optional<int>(m_rankLimit));
}

QString SignPageState::rankBody() const
{
    // Without a controller this counts as not loading, not failed and empty.
    if (!m_controller)
        return SignBoard::rankBody(false, false, true);
    return SignBoard::rankBody(m_controller->signRankLoading(), m_controller->signRankError().has_value(),
                               m_controller->signRank().isEmpty());
}

QString SignPageState::rankMessage() const
{
    const QString body = rankBody();
    // The controller is used unchecked here because rankBody() passes a false error flag when
    // there is none.
    if (body == u"error")
        return m_controller->signRankError().value_or(QString());
    if (body == u"empty")
        return QStringLiteral("今天还没有人签到");
    return QString();
}

QString SignPageState::monthTitle() const
{
    return SignBoard::monthTitle(today());
}

int SignPageState::leadingBlanks() const
{
    // Just the blanks are taken from this calendar, so the list of signed days is left empty.
    return SignBoard::calendar(today(), today(), {}).leadingBlanks;
}

QVariantList SignPageState::days() const
{
    // The date is read once so that both calendar arguments name the same day, even if midnight
    // passes during the call.
    const QDate now = today();
    QList<int> signedDays;
    if (m_controller && m_controller->signInfo())
        signedDays = m_controller->signInfo()->days();
    QVariantList cells;
    for (const SignBoard::DayCell &cell : SignBoard::calendar(now, now, signedDays).days) {
        cells.append(QVariantMap{{QStringLiteral("day"), cell.day},
                                 {QStringLiteral("signed"), cell.isSigned},
                                 {QStringLiteral("today"), cell.isToday},
                                 {QStringLiteral("tappable"), cell.tappable}});
    }
    return cells;
}

QVariantList SignPageState::awardRows() const
{
    if (!m_controller)
        return {};
    // Before the info is there the total counts as 0, so the awards can be listed while signed
    // out.
    const qint64 allTimes = m_controller->signInfo() ? m_controller->signInfo()->allTimes() : 0;
    QVariantList rows;
    for (const SignBoard::AwardRow &row : SignBoard::awardRows(m_controller->signAwards(), allTimes)) {
        rows.append(QVariantMap{{QStringLiteral("label"), row.label},
                                {QStringLiteral("text"), row.text},
                                {QStringLiteral("reached"), row.reached}});
    }
    return rows;
}

QCoro::Task<> SignPageState::sign()
{
    QPointer<AppController> controller = m_controller;
    // The controller answers nothing for a sign-in already running; a tap then says nothing either.
    if (!controller || controller->signing())
        co_return;
    if (!controller->signedIn()) {
        notice(QStringLiteral("请先登录后再签到"));
        co_return;
    }
    // The page may be closed while the request runs; a guarded pointer tells after the wait
    // whether it still exists, and a closed page shows no notice.
    QPointer<SignPageState> self(this);
    try {
        const std::optional<QString> message = co_await controller->sign();
        // No value means silence, an empty text means success with the default wording, and any
        // other text is shown as it came.
        if (!self || !message)
            co_return;
        notice(message->isEmpty() ? QStringLiteral("签到成功") : *message);
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (self)
            notice(QStringLiteral("签到失败：") + message);
    }
}

QCoro::Task<> SignPageState::signAgain(int day)
{
    QPointer<SignPageState> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("补签确认");
    request.message = QStringLiteral("将使用一张补签卡补签本月 %1 日，确定吗？").arg(day);
    request.confirmText = QStringLiteral("补签");
    request.cancelText = QStringLiteral("取消");
    const bool confirmed = co_await Dialogs::confirm(request);
    QPointer<AppController> controller = m_controller;
    if (!self || !confirmed || !controller)
        co_return;
    try {
        co_await controller->signAgain(day);
        if (self)
            notice(QStringLiteral("补签成功"));
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (self)
            notice(QStringLiteral("补签失败：") + message);
    }
}

void SignPageState::start()
{
    // Awards and ranking load for everyone, the member's own info just when signed in. The loads
    // run side by side, so none may rely on another having finished.
    if (!m_controller)
        return;
    startDetached(m_controller->loadSignAwards());
    startDetached(m_controller->loadSignRank());
    if (m_controller->signedIn())
        startDetached(m_controller->loadSignInfo());
}

void SignPageState::startRank()
{
    if (m_controller)
        startDetached(m_controller->loadSignRank());
}

PendingResult *SignPageState::refreshRank()
{
    // The caller gets a tracked result even without a controller, from a task that ends at once.
    // The lambda captures nothing, so the coroutine does not depend on the temporary closure.
    if (!m_controller)
        return PendingResult::track([]() -> QCoro::Task<> { co_return; }());
    return PendingResult::track(m_controller->loadSignRank());
}

void SignPageState::startSign()
{
    startDetached(sign());
}

void SignPageState::startSignAgain(int day)
{
    startDetached(signAgain(day));
}

void SignPageState::openRankPage()
{
    Navigator::instance()->push(QStringLiteral("SignRankPage"),
                                {{QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data())}});
}

void SignPageState::openProfile(const QVariant &userId)
{
    // A value that yields no id opens no page.
    const std::optional<qint64> id = idFromValue(userId);
    if (!id)
        return;
    Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                {{QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data())},
                                 {QStringLiteral("userId"), *id}});
}
