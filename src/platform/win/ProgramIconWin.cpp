#include "platform/Controls.h"

#include <QIcon>

namespace yurane::platform {

// The pictures rendered at build time, one for each size Windows asks of an icon.
QIcon ProgramIcon() {
    QIcon icon;
    for (const int side : {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/yurane-%1.png").arg(side), QSize(side, side));
    }
    return icon;
}

} // namespace yurane::platform
