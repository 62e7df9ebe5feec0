/*
 * Renders the program's SVG resource into an icon holding one pixmap per listed size.
 */
#include "platform/Controls.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace yurane::platform {

// Drawn from the SVG picture at each size.
QIcon ProgramIcon() {
    QSvgRenderer picture(QStringLiteral(":/yurane.svg"));
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 96, 128}) {
        QPixmap pixmap(side, side);
        // A new pixmap's content is undefined; the fill keeps unpainted parts see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        picture.render(&painter);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace yurane::platform
