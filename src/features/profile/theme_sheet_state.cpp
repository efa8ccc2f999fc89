/*
 * Backs the controls of a theme sheet and carries out what is chosen there. Seed and mode go out
 * to the app state, image and opacity to the background scope, whose change signals come back as
 * backgroundChanged so that bindings reread the getters. The hex text goes through one parser for
 * both preview and apply, so the two agree on what is valid. Picking an image is a coroutine that
 * can resume after this object is destroyed, so past its await it reaches members only behind
 * guarded pointers.
 */
#include "features/profile/theme_sheet_state.h"

#include "app/shell/app_background_scope.h"
#include "app/shell/kelvu_app_state.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/value_converters.h"
#include "core/platform/file_selector.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_background_storage.h"

#include <QFileInfo>
#include <cmath>
#include <iterator>

namespace {

// The default seed, then the 500 shades of Material's indigo, blue, cyan, teal, green, lime, orange,
// deep orange, pink, purple, brown and blue grey.
constexpr QRgb swatchValues[] = {ThemeSheetState::defaultSeed,
                                 0xFF3F51B5,
                                 0xFF2196F3,
                                 0xFF00BCD4,
                                 0xFF009688,
                                 0xFF4CAF50,
                                 0xFFCDDC39,
                                 0xFFFF9800,
                                 0xFFFF5722,
                                 0xFFE91E63,
                                 0xFF9C27B0,
                                 0xFF795548,
                                 0xFF607D8B};

// True for an empty string as well; parseHex() leaves that case to toUInt(), which fails on it.
bool isHexDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

} // namespace

ThemeSheetState::ThemeSheetState(QObject *parent) : QObject(parent) {}

ThemeSheetState::~ThemeSheetState() = default;

void ThemeSheetState::setAppState(KelvuAppState *appState)
{
    if (appState == m_appState)
        return;
    m_appState = appState;
    Q_EMIT appStateChanged();
}

void ThemeSheetState::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    m_item = item;
    // attachScope() emits backgroundChanged, which is also the notify signal of item, so nothing
    // more is emitted here.
    attachScope(AppBackgroundScope::maybeOf(item));
}

void ThemeSheetState::setScope(AppBackgroundScope *scope)
{
    attachScope(scope);
}

void ThemeSheetState::attachScope(AppBackgroundScope *scope)
{
    // Without this, a former holder that is still alive would keep raising backgroundChanged here.
    // One already destroyed reads as null through the QPointer and needs no disconnect.
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope) {
        connect(m_scope, &AppBackgroundScope::imagePathChanged, this, &ThemeSheetState::backgroundChanged);
        connect(m_scope, &AppBackgroundScope::imageOpacityChanged, this, &ThemeSheetState::backgroundChanged);
    }
    Q_EMIT backgroundChanged();
}

AppBackgroundScope *ThemeSheetState::scope() const
{
    return m_scope;
}

void ThemeSheetState::setSeed(const QColor &seed)
{
    // Compared as 8-bit ARGB, so two QColors that differ only in how they are specified count as
    // the same seed.
    if (seed.rgba() == m_seed.rgba())
        return;
    m_seed = seed;
    Q_EMIT seedChanged();
    // Overwrites whatever was typed in the field. The text carries no alpha, so seeds differing
    // only in alpha give the same text.
    setHexText(hexOf(seed));
}

// A new opened mode also resets the selection, without calling the app state. Repeating the same
// one returns early and keeps a selection made since.
void ThemeSheetState::setOpenedMode(AppThemeMode mode)
{
    if (mode == m_openedMode)
        return;
    m_openedMode = mode;
    m_selectedMode = mode;
    Q_EMIT selectedModeChanged();
}

void ThemeSheetState::setHexText(const QString &text)
{
    if (text == m_hexText)
        return;
    m_hexText = text;
    Q_EMIT hexTextChanged();
}

QColor ThemeSheetState::customPreview() const
{
    return parseHex(m_hexText).value_or(QColor::fromRgba(unparsedPreview));
}

QString ThemeSheetState::imagePath() const
{
    if (!m_scope)
        return {};
    const QString path = m_scope->imagePath();
    // The disk is checked on each call, so a stored path whose file has gone, or that names a
    // directory, counts as no image.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QUrl ThemeSheetState::imageSource() const
{
    const QString path = imagePath();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

double ThemeSheetState::imageOpacity() const
{
    return m_scope ? m_scope->imageOpacity() : 0;
}

QString ThemeSheetState::opacityText() const
{
    return percentText(imageOpacity());
}

QVariantList ThemeSheetState::swatches() const
{
    QVariantList swatches;
    for (const QRgb value : swatchValues)
        swatches.append(QColor::fromRgba(value));
    return swatches;
}

std::optional<QColor> ThemeSheetState::parseHex(const QString &text)
{
    QString digits = trimmedText(text);
    const qsizetype hash = digits.indexOf(u'#');
    if (hash >= 0)
        digits.remove(hash, 1);
    // Must come before toUInt(), which in base 16 would accept a "0x" prefix: "0x12AB" has six
    // characters and would otherwise pass as a colour.
    if (!isHexDigits(digits))
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // Catches an empty string and values beyond 32 bits. Nine digits with a leading zero, such as
    // "0FF5094B2", do convert and are turned away by the size checks below.
    if (!ok)
        return std::nullopt;
    // Alpha has to be filled in, as fromRgba() would read the missing byte as fully transparent:
    // "2196F3" becomes 0xFF2196F3.
    if (digits.size() == 6)
        return QColor::fromRgba(0xFF000000u | value);
    if (digits.size() == 8)
        return QColor::fromRgba(value);
    return std::nullopt;
}

QString ThemeSheetState::hexOf(const QColor &color)
{
    // The width of 6 keeps leading zeros: 0xFF00BCD4 is masked to 0xBCD4, padded to "00bcd4" and
    // returned as "#00BCD4".
    return QStringLiteral("#") + QStringLiteral("%1").arg(color.rgba() & 0xFFFFFFu, 6, 16, QChar(u'0')).toUpper();
}

QString ThemeSheetState::percentText(double opacity)
{
    // Rounding absorbs floating-point error: 0.29 * 100 lies just under 29, which truncation would
    // show as 28%.
    return QString::number(std::lround(opacity * 100)) + QStringLiteral("%");
}

// The index also fits swatches(), since both walk swatchValues in the same order: a seed of
// 0xFF2196F3 gives 2.
int ThemeSheetState::markedSwatch() const
{
    // The whole ARGB value counts, so a seed with another alpha marks none.
    for (int i = 0; i < int(std::size(swatchValues)); ++i) {
        if (swatchValues[i] == m_seed.rgba())
            return i;
    }
    return -1;
}

void ThemeSheetState::chooseMode(AppThemeModes::AppThemeMode mode)
{
    if (mode == m_selectedMode)
        return;
    m_selectedMode = mode;
    Q_EMIT selectedModeChanged();
    if (m_appState)
        m_appState->setMode(mode);
}

void ThemeSheetState::chooseSwatch(const QColor &swatch)
{
    applySeed(swatch);
}

// m_seed is left alone, so the ring and the hex text move only when setSeed() is called. The close
// request goes out even without an app state.
void ThemeSheetState::applySeed(const QColor &seed)
{
    if (m_appState)
        m_appState->setSeed(seed);
    Q_EMIT closeRequested();
}

// Keeps no copy: imageOpacity() reads the holder, and imageOpacityChanged brings the new value to
// the bindings.
void ThemeSheetState::changeOpacity(double opacity)
{
    if (m_scope)
        m_scope->changeOpacity(opacity);
}

void ThemeSheetState::applyCustom()
{
    const std::optional<QColor> colour = parseHex(m_hexText);
    // Text that does not parse leaves the sheet open and the field as typed, so it can be
    // corrected.
    if (!colour) {
        NoticeHost::instance()->show(QStringLiteral("色号格式不正确，请输入 #RRGGBB 或 RRGGBB"));
        return;
    }
    applySeed(*colour);
}

void ThemeSheetState::setPicking(bool picking)
{
    if (picking == m_picking)
        return;
    m_picking = picking;
    Q_EMIT pickingChanged();
}

void ThemeSheetState::startPickBackground()
{
    startDetached(pickBackground());
}

QCoro::Task<> ThemeSheetState::pickBackground()
{
    // One pick at a time. No await lies between this test and setPicking(true), so a second call
    // cannot slip in.
    if (m_picking)
        co_return;
    // The sheet may be gone when the picker answers; what the pick needs later is held here.
    const QPointer<ThemeSheetState> self(this);
    const QPointer<AppBackgroundScope> holder(m_scope);
    // Remembered before changeImage() replaces it; the old copy is deleted only after the new one
    // is set.
    const QString previous = holder ? holder->imagePath() : QString();
    const auto open = [&self] { return self && !self->m_closed; };
    setPicking(true);
    try {
        FileSelector *selector = PlatformRegistry::service<FileSelector>(FileSelector::serviceName());
        if (!selector)
            throw FileSelectorError(QStringLiteral("没有可用的图片选择器"));
        const std::optional<FileSelector::PickedFile> picked =
            co_await selector->pickImage({pickMaxSide, pickMaxSide, pickQuality});
        if (picked) {
            const QString copy = AppBackgroundStorage::importImage(picked->path);
            // The import has already written a copy, which would stay behind unused if the sheet
            // or the holder is gone.
            if (!open() || !holder) {
                AppBackgroundStorage::removeManagedImage(copy);
            } else {
                holder->changeImage(copy);
                // If both paths are equal, deleting the previous image would delete the one just
                // set.
                if (previous != copy)
                    AppBackgroundStorage::removeManagedImage(previous);
                if (open())
                    NoticeHost::instance()->show(QStringLiteral("应用背景已更新"));
            }
        }
    } catch (const KelvuError &error) {
        if (open())
            NoticeHost::instance()->show(QStringLiteral("选择背景失败：") + error.message());
    }
    // Reached after a pick, an empty answer and a caught error alike, so picking cannot stay on
    // after them.
    if (self)
        self->setPicking(false);
}

void ThemeSheetState::clearBackground()
{
    if (!m_scope)
        return;
    // Read first, because the holder no longer has the path once changeImage() has cleared it.
    const QString path = m_scope->imagePath();
    m_scope->changeImage(QString());
    try {
        AppBackgroundStorage::removeManagedImage(path);
    } catch (const KelvuError &) {
        // The preference is gone already; a copy that would not delete is only a stray file.
    }
    // imagePath() depends on the file as well as the stored path, so bindings are told again after
    // the deletion was tried.
    Q_EMIT backgroundChanged();
}
