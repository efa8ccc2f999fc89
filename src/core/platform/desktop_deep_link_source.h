#pragma once

#include "core/platform/deep_link_source.h"

#include <QStringList>

// The desktop hands links only on the command line: the launch link is the first argument after the program
// that reads as an absolute address or as a short identifier. Nothing arrives while the program runs.
class DesktopDeepLinkSource final : public DeepLinkSource
{
    Q_OBJECT

public:
    // arguments: as QCoreApplication::arguments(), the program first.
    explicit DesktopDeepLinkSource(QStringList arguments, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> initialLink() override;

    static std::optional<QString> linkIn(const QStringList &arguments);

private:
    std::optional<QString> m_initial;
};
