/*
 * Gives QML a single object that turns three plain inputs into the body to show; the setters feed
 * it and ListStates::bodyOf decides.
 */
#pragma once

#include "app/list_states.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The body a list shows from its count, loading flag and error: the placeholders while nothing is held.
class ListStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed FINAL)
    Q_PROPERTY(bool hasError READ hasError WRITE setHasError NOTIFY changed FINAL)
    Q_PROPERTY(ListStates::ListBody body READ body NOTIFY changed FINAL)

public:
    explicit ListStatus(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    bool hasError() const { return m_hasError; }
    void setHasError(bool hasError);
    // Computed on each read, so it cannot fall out of step with the inputs.
    ListBody body() const { return ListStates::bodyOf(m_loading, m_hasError, m_count); }

Q_SIGNALS:
    // Shared by all the properties, since a change of one input can also change body.
    void changed();

private:
    int m_count = 0;
    bool m_loading = false;
    bool m_hasError = false;
};
