#pragma once

#include "core/common/json.h"
#include "core/network/kelvu_api_client.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

class EmojiLoad;

// One sticker of a pack; its code is the pack key, "-" and this key.
struct EmojiSticker
{
    QString key;
    QString url; // may be empty

    friend bool operator==(const EmojiSticker &, const EmojiSticker &) = default;
};

// A sticker pack, its stickers in the service's order.
struct EmojiPack
{
    QString key;
    QString name; // its tab's label: the pack's name, or its key when it has none
    QList<EmojiSticker> stickers;

    friend bool operator==(const EmojiPack &, const EmojiPack &) = default;
};

// The packs and face texts of a run.
class EmojiData
{
public:
    QList<EmojiPack> packs;     // in the order of the service's object
    QStringList faceTexts;      // trimmed, none empty

    // Never fails: values of the wrong shape count as empty.
    static EmojiData fromJson(const Json &listData, const Json &faceData);

    // The address of "<pack>-<sticker>", split at the first "-" (the sticker key may hold more); none for a
    // code without a pack or a sticker part, or one the packs do not hold.
    std::optional<QString> stickerUrl(const QString &code) const;

    friend bool operator==(const EmojiData &, const EmojiData &) = default;
};

// The process's sticker packs and face texts, loaded once per run by a client of its own that never carries
// the member's token. Every caller that arrives while a load runs shares it. A failed load is not kept: its
// waiting callers get the failure and the next load asks again, so a passing network fault does not leave
// every sticker blank for the rest of the run.
class EmojiPackStore : public QObject
{
    Q_OBJECT

public:
    enum class Status { idle, loading, loaded, failed };

    static EmojiPackStore &instance();

    // A store of its own whose client is held to these limits instead of the web interface's defaults.
    explicit EmojiPackStore(const KelvuApiClient::Settings &settings, QObject *parent = nullptr);
    ~EmojiPackStore() override;

    // The loaded data; fails with the load's error (KelvuApiException, or an error the client lets through).
    QCoro::Task<EmojiData> load();
    // Forgets what was loaded; the next load asks the service again. The settings page's cache clearing.
    void clearCache();

    Status status() const { return m_status; }
    // The data once loaded, for views that draw at once what is already there.
    const std::optional<EmojiData> &data() const { return m_data; }
    // The failure's text after the last failed load.
    const QString &errorText() const { return m_errorText; }

Q_SIGNALS:
    // Every change of status, data or error text.
    void changed();

private:
    QCoro::Task<> fetch(std::shared_ptr<EmojiLoad> pending);
    void setStatus(Status status);

    KelvuApiClient *m_client;
    std::shared_ptr<EmojiLoad> m_pending;
    std::optional<EmojiData> m_data;
    Status m_status = Status::idle;
    QString m_errorText;
};
