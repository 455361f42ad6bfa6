/*
 * Returns base with a list of families in order of preference, of which Qt uses the first one
 * available.
 */
#include "ui/form_font.h"

#include <QStringList>

namespace vardelo {

QFont design_font(const QFont& base) {
    QFont font = base;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans Condensed")});
    return font;
}

}  // namespace vardelo
