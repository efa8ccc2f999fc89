/*
 * Converts settings between what is stored and what is displayed: slider positions to side-column
 * ratios and back, quality and gender codes to labels, danmaku values to one line of text. The
 * functions keep no state beyond constant lists built on first use. List order carries meaning
 * here, because positions and codes are computed from indexes.
 */
#include "features/settings/settings_values.h"

#include <algorithm>
#include <cmath>

namespace SettingsValues {

const QList<double> &sideRatios()
{
    static const QList<double> ratios{0.5, 1.0 / 3.0, 0.25, 0.2};
    return ratios;
}

double sideRatioAt(int position)
{
    // Reverses the slider, so position 0 gives index 3 (0.2) and position 3 gives index 0 (0.5);
    // the clamp keeps other positions inside the list.
    const int index = 3 - std::clamp(position, 0, 3);
    return sideRatios().at(index);
}

int sideRatioPosition(double stored)
{
    const QList<double> &ratios = sideRatios();
    for (int i = 0; i < ratios.size(); ++i) {
        // A stored 0.33 is 0.0033 from a third, so it matches index 1 and returns position 2.
        // Neighbouring ratios are at least 0.05 apart, so one value cannot match two.
        if (std::abs(ratios.at(i) - stored) < 0.01)
            return 3 - i;
    }
    return 2;
}

QString sideRatioLabel(double ratio)
{
    // Written as a negation so that NaN takes the fallback along with zero and negative ratios,
    // before the division.
    if (!(ratio > 0))
        return QStringLiteral("1/3");
    return QStringLiteral("1/") + QString::number(std::lround(1.0 / ratio));
}

const QStringList &defaultQualities()
{
    static const QStringList qualities{QString(),          QStringLiteral("360p"), QStringLiteral("480p"),
                                       QStringLiteral("540p"), QStringLiteral("720p"), QStringLiteral("1080p")};
    return qualities;
}

QString qualityLabel(const QString &quality)
{
    return quality.isEmpty() ? QStringLiteral("自动") : quality;
}

QString danmakuSummary(bool enabled, double opacity, double size)
{
    // Rounding rather than truncating matters: 0.29 * 100 falls just under 29 in floating point
    // and would otherwise read 28%.
    return (enabled ? QStringLiteral("开启") : QStringLiteral("关闭")) + QStringLiteral(" · 透明度 ")
        + QString::number(std::lround(opacity * 100)) + QStringLiteral("% · 字号 ")
        + QString::number(std::lround(size));
}

const QStringList &genderLabels()
{
    static const QStringList labels{QStringLiteral("保密"), QStringLiteral("男"), QStringLiteral("女"),
                                    QStringLiteral("其他")};
    return labels;
}

int genderCode(const QString &profileGender)
{
    static const QList<QStringList> texts{
        {QStringLiteral("male"), QStringLiteral("男"), QStringLiteral("1")},
        {QStringLiteral("female"), QStringLiteral("女"), QStringLiteral("2")},
        {QStringLiteral("other"), QStringLiteral("其他"), QStringLiteral("3")},
    };
    for (int i = 0; i < texts.size(); ++i) {
        // The code is the row index plus one, so the rows must keep the order of genderLabels()
        // after its first entry.
        if (texts.at(i).contains(profileGender))
            return i + 1;
    }
    return 0;
}

} // namespace SettingsValues
