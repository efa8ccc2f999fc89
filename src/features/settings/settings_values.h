#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules the settings pages show and store, kept apart from the pages so that they read as tables.
namespace SettingsValues {

// The side column's share of the screen in landscape, widest first; a slider position p stands for the
// ratio at index 3 - p.
const QList<double> &sideRatios();
double sideRatioAt(int position);
// The position of the first ratio within 0.01 of the stored one; 2 (a third) when none is.
int sideRatioPosition(double stored);
// "1/" and the reciprocal rounded to a whole number.
QString sideRatioLabel(double ratio);

// The default qualities in the sheet's order; "" is automatic.
const QStringList &defaultQualities();
QString qualityLabel(const QString &quality);

// "开启 · 透明度 100% · 字号 20"
QString danmakuSummary(bool enabled, double opacity, double size);

// The gender codes 0 to 3 in the selector's order, and the code a profile's gender text stands for (exact
// match; anything else is 0, "保密").
const QStringList &genderLabels();
int genderCode(const QString &profileGender);

} // namespace SettingsValues
