#pragma once

#include "ProgramFixture.h"

#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"

#include <QComboBox>
#include <QStringList>

#include <ostream>
#include <string>

namespace yurane::testing {

// The program started with a watching setting, and the replace dialog driven through its
// controls as the user drives it.
class ReplaceDialogFixture : public ProgramFixture {
protected:
    // Starts the program with "ClipCheck" set so ("1" watching, "0" not).
    void StartWatching(const QString& clipCheck) {
        WriteSettings({QStringLiteral("[Options]"), QStringLiteral("ClipCheck=") + clipCheck});
        Start();
    }

    // Opens the dialog as a double-click on the icon does, and lets it paint.
    static FrmReplaceForm& OpenDialog() {
        FrmMain->ImgForm_DblClick();
        ProcessEvents();
        return FrmReplace.Get();
    }

    // Types the two strings into the open dialog and presses "置換".
    static void Replace(const QString& source, const QString& replacement) {
        FrmReplace->CboSource->setEditText(source);
        FrmReplace->CboReplace->setEditText(replacement);
        FrmReplace->CmdReplace->click();
    }

    // A text whose replace run lasts long enough to handle events many times on the way.
    static QString LongText() { return QString(16'000'000, u'a'); }

    static QStringList Items(const QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        return items;
    }
};

} // namespace yurane::testing
