/*
 * Loads three reader preferences once and writes each change straight back. start() has to run
 * before the setters, which return early until then.
 */
#include "features/settings/article_reader_settings_page_state.h"

#include "core/config/user_preferences.h"

ArticleReaderSettingsPageState::ArticleReaderSettingsPageState(QObject *parent)
    : QObject(parent)
{
}

void ArticleReaderSettingsPageState::start()
{
    if (m_loaded)
        return;
    // All three values are in before m_loaded and the signal, so bindings never see a partly
    // loaded state.
    m_scrollbar = UserPreferences::loadArticleScrollbar();
    m_fullCommentInput = UserPreferences::loadFullCommentInput();
    m_showDislike = UserPreferences::loadShowDislike();
    m_loaded = true;
    Q_EMIT changed();
}

void ArticleReaderSettingsPageState::setScrollbar(bool value)
{
    if (!m_loaded)
        return;
    // The switch is updated and announced first, then stored. An equal value is not filtered out:
    // it is announced and saved again.
    m_scrollbar = value;
    Q_EMIT changed();
    UserPreferences::saveArticleScrollbar(value);
}

void ArticleReaderSettingsPageState::setFullCommentInput(bool value)
{
    if (!m_loaded)
        return;
    m_fullCommentInput = value;
    Q_EMIT changed();
    UserPreferences::saveFullCommentInput(value);
}

void ArticleReaderSettingsPageState::setShowDislike(bool value)
{
    if (!m_loaded)
        return;
    m_showDislike = value;
    Q_EMIT changed();
    UserPreferences::saveShowDislike(value);
}
