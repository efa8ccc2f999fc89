#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The export sheet's choice of parts: every given part at first, toggled one by one or all at once.
class ExportPartPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The part numbers offered, in order.
    Q_PROPERTY(QVariantList parts READ partsValue WRITE setPartsValue NOTIFY changed FINAL)
    // In the order they were chosen.
    Q_PROPERTY(QVariantList selected READ selectedValue NOTIFY changed FINAL)
    // "全不选" while every part is selected, else "全选".
    Q_PROPERTY(QString allText READ allText NOTIFY changed FINAL)
    // "请选择分P" with nothing selected, else "导出选中的 N 个分P".
    Q_PROPERTY(QString submitText READ submitText NOTIFY changed FINAL)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed FINAL)

public:
    using QObject::QObject;

    QVariantList partsValue() const;
    void setPartsValue(const QVariantList &parts);
    QVariantList selectedValue() const;
    QString allText() const;
    QString submitText() const;
    bool canSubmit() const { return !m_selected.isEmpty(); }

    Q_INVOKABLE bool isSelected(int part) const { return m_selected.contains(part); }
    Q_INVOKABLE void toggle(int part);
    Q_INVOKABLE void toggleAll();

Q_SIGNALS:
    void changed();

private:
    bool allSelected() const;

    QList<int> m_parts;
    QList<int> m_selected;
};
