#pragma once

#include "core/navigation/navigator.h"
#include "support/fakes/recording_page_stack.h"

#include <QTimer>
#include <QVariant>

// Answers every dialog the navigator opens on a recording stack, as its user would, once the asker waits.
class DialogAnswers
{
public:
    explicit DialogAnswers(RecordingPageStack &stack) : m_stack(stack)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            while (m_answered < m_stack.sheets.size())
                Navigator::instance()->sheetClosed(m_stack.sheets.at(m_answered++).page, m_answer);
        });
    }

    // From now on: true for the verb, false for "取消", an invalid value for a dismissed dialog.
    void answerWith(QVariant answer)
    {
        m_answer = std::move(answer);
        m_answered = m_stack.sheets.size();
        m_timer.start(5);
    }
    void stop() { m_timer.stop(); }

private:
    RecordingPageStack &m_stack;
    QTimer m_timer;
    qsizetype m_answered = 0;
    QVariant m_answer;
};
