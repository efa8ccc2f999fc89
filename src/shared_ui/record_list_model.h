#pragma once

#include "shared_ui/keyed_list_model.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A list of one record type whose roles are the record's properties, so a delegate reads a role by the
// property's name. Two roles are added: "key" (the row's key) and the whole record under a name of the
// list's choosing. The record's "id" becomes the role the list names (QML reserves "id").
class RecordListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    RecordListModel(const QMetaObject &record, QByteArray idRole, QByteArray recordRole, QObject *parent);

    virtual const void *gadgetAt(int row) const = 0;
    virtual QVariant recordAt(int row) const = 0;
    virtual QString keyAt(int row) const = 0;

private:
    const QMetaObject &m_record;
    QHash<int, QByteArray> m_roleNames;
};

// The typed rows of a RecordListModel.
template<typename T>
class RecordList : public RecordListModel
{
public:
    using KeyOf = QString (*)(const T &);

    const QList<T> &items() const { return m_items; }
    void setItems(QList<T> items) { applyByKey(m_items, std::move(items), m_keyOf); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }

protected:
    RecordList(KeyOf keyOf, QByteArray idRole, QByteArray recordRole, QObject *parent)
        : RecordListModel(T::staticMetaObject, std::move(idRole), std::move(recordRole), parent), m_keyOf(keyOf)
    {
    }

    const void *gadgetAt(int row) const override { return &m_items.at(row); }
    QVariant recordAt(int row) const override { return QVariant::fromValue(m_items.at(row)); }
    QString keyAt(int row) const override { return m_keyOf(m_items.at(row)); }

private:
    KeyOf m_keyOf;
    QList<T> m_items;
};
