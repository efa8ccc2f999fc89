/*
 * Lets a user edit name, gender and self-description, and change the avatar, through the app
 * controller. Next to each typed field it keeps the value last known to be stored; save() compares
 * the two, sends only the differences and moves the stored value after each success. start() takes
 * the name from the session and fetches the rest with loadGender(). save() and changeAvatar() have
 * separate busy flags and can overlap. Both may outlive the page or the controller, so they test
 * guarded pointers after their waits.
 */
#include "features/settings/profile_edit_page_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/platform/file_selector.h"
#include "core/platform/platform_registry.h"
#include "features/settings/settings_values.h"
#include "shared_ui/safe_address.h"

#include <QFile>

namespace {

// What the profile record gives for an empty self-description.
const QString noBioPlaceholder = QStringLiteral("暂无简介");

constexpr int avatarSide = 1024;
constexpr int avatarQuality = 90;

// Throws when the file cannot be opened; changeAvatar() catches this and shows it as a notice.
QByteArray readImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSelectorError(QStringLiteral("无法读取所选图片"));
    return file.readAll();
}

} // namespace

ProfileEditPageState::ProfileEditPageState(QObject *parent)
    : QObject(parent)
{
}

void ProfileEditPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // An object of another type gives null here, and the page then behaves as if it had no
    // controller.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
    Q_EMIT changed();
}

void ProfileEditPageState::setNickname(const QString &text)
{
    // The limit counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // uses two of the 16.
    const QString limited = text.left(nicknameMaxLength);
    if (limited == m_nickname)
        return;
    m_nickname = limited;
    Q_EMIT changed();
}

void ProfileEditPageState::setDescription(const QString &text)
{
    if (text == m_description)
        return;
    m_description = text;
    Q_EMIT changed();
}

void ProfileEditPageState::setGender(int code)
{
    // The code is an index into genderLabels(), so anything outside that list is ignored.
    if (code < 0 || code >= SettingsValues::genderLabels().size() || code == m_gender)
        return;
    m_gender = code;
    Q_EMIT changed();
}

QStringList ProfileEditPageState::genderLabels() const
{
    return SettingsValues::genderLabels();
}

QString ProfileEditPageState::avatarUrl() const
{
    if (!m_controller || !m_controller->session())
        return {};
    // Read from the session at each call, so a new avatar shows once the session holds it and
    // changed() has been emitted.
    return SafeAddress::http(m_controller->session()->avatarUrl).toString();
}

QString ProfileEditPageState::avatarLetter() const
{
    const QString name = m_controller && m_controller->session() ? m_controller->session()->name : QString();
    return name.isEmpty() ? QStringLiteral("U") : name.left(1);
}

void ProfileEditPageState::start()
{
    // The controller has to be set before this call: the name is read only here, and setting a
    // controller later does not fill it in.
    if (m_started)
        return;
    m_started = true;
    m_nickname = m_controller && m_controller->session() ? m_controller->session()->name.left(nicknameMaxLength)
                                                         : QString();
    // Taken from the already shortened name and trimmed, just as save() trims. A stored name of 20
    // characters opens as its first 16 and does not count as changed until it is edited.
    m_initialName = m_nickname.trimmed();
    Q_EMIT changed();
    startDetached(loadGender());
}

QCoro::Task<> ProfileEditPageState::loadGender()
{
    QPointer<AppController> controller = m_controller;
    if (!controller || !controller->session() || !controller->session()->userId)
        co_return;
    QPointer<ProfileEditPageState> self(this);
    try {
        QCoro::Task<UserProfile> fetching = controller->userProfile(*controller->session()->userId);
        const UserProfile profile = co_await std::move(fetching);
        if (!self)
            co_return;
        // The placeholder is turned back into an empty text, otherwise it would appear as the
        // user's own words and could be saved as such.
        const QString bio = profile.bio() == noBioPlaceholder ? QString() : profile.bio();
        m_description = bio;
        m_gender = SettingsValues::genderCode(profile.gender());
        // The stored values move together with the fields, so a freshly loaded profile shows no
        // difference to save.
        m_initialGender = m_gender;
        m_initialDescription = bio.trimmed();
    } catch (...) {
        // A failed fetch is not reported: the fields stay as they were, and the code below still
        // marks the loading as over.
        if (!self)
            co_return;
    }
    m_genderLoaded = true;
    Q_EMIT changed();
}

QCoro::Task<> ProfileEditPageState::save()
{
    QPointer<AppController> controller = m_controller;
    if (m_saving || !controller)
        co_return;
    // Copied before the first wait. Text typed while the save runs is not sent, and because the
    // stored values move to these copies, it still counts as a change for the next save.
    const QString nickname = m_nickname.trimmed();
    const QString description = m_description.trimmed();
    const int gender = m_gender;
    const bool nameChanged = nickname != m_initialName;
    const bool descriptionChanged = description != m_initialDescription;
    const bool genderChanged = gender != m_initialGender;
    // An empty name is refused only when it is a change, so a page that started without a name can
    // still save the other fields.
    if (nameChanged && nickname.isEmpty()) {
        NoticeHost::instance()->show(QStringLiteral("昵称不能为空"));
        co_return;
    }
    if (!nameChanged && !descriptionChanged && !genderChanged) {
        NoticeHost::instance()->show(QStringLiteral("没有需要保存的修改"));
        co_return;
    }
    QPointer<ProfileEditPageState> self(this);
    m_saving = true;
    Q_EMIT changed();
    try {
        // Each success moves its stored value, so a later failure leaves only the rest to send again.
        if (nameChanged) {
            QCoro::Task<> naming = controller->updateUserName(nickname);
            co_await std::move(naming);
            if (!self || !controller)
                co_return;
            // The name shown elsewhere comes from the session, so it is refreshed before the name
            // counts as stored. If the refresh fails, the next save sends the name again.
            QCoro::Task<> refreshing = controller->refreshSession();
            co_await std::move(refreshing);
            if (!self || !controller)
                co_return;
            m_initialName = nickname;
        }
        if (genderChanged) {
            QCoro::Task<> gendering = controller->updateUserGender(gender);
            co_await std::move(gendering);
            if (!self || !controller)
                co_return;
            m_initialGender = gender;
        }
        if (descriptionChanged) {
            QCoro::Task<> describing = controller->updateUserBio(description);
            co_await std::move(describing);
            // The controller is no longer needed after this step, so only the page is tested.
            if (!self)
                co_return;
            m_initialDescription = description;
        }
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        m_saving = false;
        Q_EMIT changed();
        NoticeHost::instance()->show(QStringLiteral("保存失败：") + message);
        co_return;
    }
    m_saving = false;
    Q_EMIT changed();
    NoticeHost::instance()->show(QStringLiteral("资料已更新"));
    Q_EMIT saved();
}

QCoro::Task<> ProfileEditPageState::changeAvatar()
{
    QPointer<AppController> controller = m_controller;
    if (m_uploading || !controller)
        co_return;
    auto *selector = PlatformRegistry::service<FileSelector>(FileSelector::serviceName());
    if (!selector)
        co_return;
    QPointer<ProfileEditPageState> self(this);
    // Tells whether this call raised m_uploading. A failure in the picker or in reading the file
    // happens before that, and must not lower a flag this call never set.
    bool started = false;
    try {
        FileSelector::ImageLimits limits;
        limits.maxWidth = avatarSide;
        limits.maxHeight = avatarSide;
        limits.quality = avatarQuality;
        QCoro::Task<std::optional<FileSelector::PickedFile>> picking = selector->pickImage(limits);
        const std::optional<FileSelector::PickedFile> picked = co_await std::move(picking);
        // A dismissed picker gives no file and ends here without a notice.
        if (!self || !picked || !controller)
            co_return;
        const QByteArray bytes = readImage(picked->path);
        m_uploading = true;
        started = true;
        Q_EMIT changed();
        // The upload only returns a path; the avatar changes with the separate update that
        // follows, so the order is fixed.
        QCoro::Task<QString> uploading = controller->uploadImage(bytes, picked->name);
        const QString path = co_await std::move(uploading);
        if (!self || !controller)
            co_return;
        QCoro::Task<> applying = controller->updateUserAvatar(path);
        co_await std::move(applying);
        if (!self || !controller)
            co_return;
        QCoro::Task<> refreshing = controller->refreshSession();
        co_await std::move(refreshing);
        if (!self)
            co_return;
        NoticeHost::instance()->show(QStringLiteral("头像已更新"));
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        NoticeHost::instance()->show(QStringLiteral("头像上传失败：") + message);
    }
    // Reached after success and after a reported failure alike. The signal also makes bindings
    // read avatarUrl() again.
    if (started) {
        m_uploading = false;
        Q_EMIT changed();
    }
}

void ProfileEditPageState::startSave()
{
    startDetached(save());
}

void ProfileEditPageState::startChangeAvatar()
{
    startDetached(changeAvatar());
}
