/*
 * Keeps the offered parts and the chosen ones as two integer lists and derives the button texts
 * from them on demand. Each edit ends in changed(), the one signal behind the properties, so a
 * view reads them all again together.
 */
#include "features/download/export_part_picker_state.h"

QVariantList ExportPartPickerState::partsValue() const
{
    QVariantList parts;
    for (const int part : m_parts)
        parts.append(part);
    return parts;
}

void ExportPartPickerState::setPartsValue(const QVariantList &parts)
{
    m_parts.clear();
    for (const QVariant &part : parts) {
        if (!m_parts.contains(part.toInt()))
            m_parts.append(part.toInt());
    }
    // Copied only after duplicates are dropped: 1, 2, 2 gives 1, 2 in both lists. A new list of
    // parts discards the earlier choice.
    m_selected = m_parts;
    Q_EMIT changed();
}

QVariantList ExportPartPickerState::selectedValue() const
{
    QVariantList selected;
    for (const int part : m_selected)
        selected.append(part);
    return selected;
}

bool ExportPartPickerState::allSelected() const
{
    // With no parts the loop finds nothing missing, so an empty list counts as fully selected.
    for (const int part : m_parts) {
        if (!m_selected.contains(part))
            return false;
    }
    return true;
}

QString ExportPartPickerState::allText() const
{
    return allSelected() ? QStringLiteral("全不选") : QStringLiteral("全选");
}

QString ExportPartPickerState::submitText() const
{
    if (m_selected.isEmpty())
        return QStringLiteral("请选择分P");
    return QStringLiteral("导出选中的 %1 个分P").arg(m_selected.size());
}

void ExportPartPickerState::toggle(int part)
{
    if (!m_parts.contains(part))
        return;
    // removeOne() reports whether the part was there, so one call both tests and deselects. A part
    // chosen again goes to the end: 1, 2, 3 with 2 toggled twice becomes 1, 3, 2.
    if (!m_selected.removeOne(part))
        m_selected.append(part);
    Q_EMIT changed();
}

void ExportPartPickerState::toggleAll()
{
    m_selected = allSelected() ? QList<int>() : m_parts;
    Q_EMIT changed();
}
