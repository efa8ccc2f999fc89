#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The emphasis of each label of a section bar, following the swipe position continuously: 1 for the section
// in view, falling to 0 one section away.
class SectionTabsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY emphasesChanged FINAL)
    // The swipe position in sections: 1.5 is halfway between the second and the third.
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY emphasesChanged FINAL)
    Q_PROPERTY(QList<qreal> emphases READ emphases NOTIFY emphasesChanged FINAL)

public:
    explicit SectionTabsState(QObject *parent = nullptr);

    // e = 1 − |p − i|, clamped to 0..1.
    static qreal emphasis(qreal position, int index);

    int count() const { return m_count; }
    void setCount(int count);
    qreal position() const { return m_position; }
    void setPosition(qreal position);
    QList<qreal> emphases() const;

Q_SIGNALS:
    void emphasesChanged();

private:
    int m_count = 0;
    qreal m_position = 0;
};
