#pragma once

#include "core/theme/app_theme_mode.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppBackgroundScope;
class KelvuAppState;

// The theme sheet: the mode, the pages' background image and its opacity, and the seed colour. Every choice
// goes straight to the root view's theme (seed and mode) or to the background holder (image and opacity),
// which store it; the sheet keeps only the mode shown, the custom colour's text and whether a pick runs. A pick
// outlives the sheet: one that ends after the sheet closed deletes its copy and changes nothing.
class ThemeSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KelvuAppState *appState READ appState WRITE setAppState NOTIFY appStateChanged FINAL)
    // The sheet's own item, from which the background holder is found.
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY backgroundChanged FINAL)
    // The seed and mode the sheet opened with.
    Q_PROPERTY(QColor seed READ seed WRITE setSeed NOTIFY seedChanged FINAL)
    Q_PROPERTY(AppThemeModes::AppThemeMode openedMode READ openedMode WRITE setOpenedMode NOTIFY selectedModeChanged
                   FINAL)
    Q_PROPERTY(AppThemeModes::AppThemeMode selectedMode READ selectedMode NOTIFY selectedModeChanged FINAL)
    Q_PROPERTY(QString hexText READ hexText WRITE setHexText NOTIFY hexTextChanged FINAL)
    // The field's colour, grey while it does not parse.
    Q_PROPERTY(QColor customPreview READ customPreview NOTIFY hexTextChanged FINAL)
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged FINAL)
    // The holder's image while its file exists, else "".
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY backgroundChanged FINAL)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY backgroundChanged FINAL)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY backgroundChanged FINAL)
    Q_PROPERTY(double imageOpacity READ imageOpacity NOTIFY backgroundChanged FINAL)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY backgroundChanged FINAL)
    Q_PROPERTY(QVariantList swatches READ swatches CONSTANT FINAL)
    // The index of the swatch with the ring, -1 for none.
    Q_PROPERTY(int markedSwatch READ markedSwatch NOTIFY seedChanged FINAL)

public:
    explicit ThemeSheetState(QObject *parent = nullptr);
    ~ThemeSheetState() override;

    static constexpr QRgb defaultSeed = 0xFF5094B2;
    static constexpr QRgb unparsedPreview = 0xFFCCCCCC;
    static constexpr int pickMaxSide = 4096;
    static constexpr int pickQuality = 92;

    KelvuAppState *appState() const { return m_appState; }
    void setAppState(KelvuAppState *appState);
    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    // For a holder not found through an item (tests).
    void setScope(AppBackgroundScope *scope);

    QColor seed() const { return m_seed; }
    void setSeed(const QColor &seed);
    AppThemeMode openedMode() const { return m_openedMode; }
    void setOpenedMode(AppThemeMode mode);
    AppThemeMode selectedMode() const { return m_selectedMode; }
    QString hexText() const { return m_hexText; }
    void setHexText(const QString &text);
    QColor customPreview() const;
    bool picking() const { return m_picking; }
    QString imagePath() const;
    QUrl imageSource() const;
    bool hasImage() const { return !imagePath().isEmpty(); }
    double imageOpacity() const;
    QString opacityText() const;
    QVariantList swatches() const;
    int markedSwatch() const;

    // Trimmed, its first "#" removed wherever it stands: six hex digits are an opaque colour, eight are
    // alpha, red, green and blue; anything else none.
    static std::optional<QColor> parseHex(const QString &text);
    // "#RRGGBB" in upper case; the alpha is dropped.
    Q_INVOKABLE static QString hexOf(const QColor &color);
    // round(opacity × 100) and "%".
    Q_INVOKABLE static QString percentText(double opacity);

    Q_INVOKABLE void chooseMode(AppThemeModes::AppThemeMode mode);
    Q_INVOKABLE void chooseSwatch(const QColor &swatch);
    Q_INVOKABLE void changeOpacity(double opacity);
    Q_INVOKABLE void applyCustom();
    QCoro::Task<> pickBackground();
    Q_INVOKABLE void startPickBackground();
    Q_INVOKABLE void clearBackground();
    // The sheet is going: a pick still running keeps nothing it brings.
    Q_INVOKABLE void sheetClosing() { m_closed = true; }

Q_SIGNALS:
    void appStateChanged();
    void seedChanged();
    void selectedModeChanged();
    void hexTextChanged();
    void pickingChanged();
    void backgroundChanged();
    // A colour was chosen: the sheet closes.
    void closeRequested();

private:
    AppBackgroundScope *scope() const;
    void attachScope(AppBackgroundScope *scope);
    void setPicking(bool picking);
    void applySeed(const QColor &seed);

    QPointer<KelvuAppState> m_appState;
    QPointer<QQuickItem> m_item;
    QPointer<AppBackgroundScope> m_scope;
    QColor m_seed = QColor::fromRgba(defaultSeed);
    AppThemeMode m_openedMode = AppThemeMode::System;
    AppThemeMode m_selectedMode = AppThemeMode::System;
    QString m_hexText = hexOf(QColor::fromRgba(defaultSeed));
    bool m_picking = false;
    bool m_closed = false;
};
