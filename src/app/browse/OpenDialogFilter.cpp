/*
 * Turns the "|"-separated description and pattern pairs into Qt file-dialog filters, with each
 * ";"-separated pattern list rewritten with spaces.
 */
#include "app/browse/OpenDialogFilter.h"

const char* const OpenDialogFilter =
    "Karvold Files (*.kv*;*.plc)|*.kv*;*.plc|Karvold Maps|*.kv2m*|Karvold Resources|*.kv2r*|"
    "Karvold Savegames|*.kv2par*;*.kv2rad*;*.kv2bak*;*.kv2bm*|Pellory Collection|*.plc|All Files|*.*";

QStringList ToDialogFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList result;
    // Parts are taken two at a time, so a last description with no pattern part after it is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = parts[i + 1];
        QString qtPatterns = patterns;
        qtPatterns.replace(';', ' ');
        if (qtPatterns == QLatin1String("*.*")) qtPatterns = QStringLiteral("*");
        // A description that already shows its patterns gets them in Qt's form.
        const QString shown = " (" + patterns + ")";
        // Example: "Karvold Files (*.kv*;*.plc)" with patterns "*.kv*;*.plc" loses "
        // (*.kv*;*.plc)" and becomes "Karvold Files (*.kv* *.plc)".
        if (description.endsWith(shown)) description.chop(shown.size());
        result << description + " (" + qtPatterns + ")";
    }
    return result;
}
