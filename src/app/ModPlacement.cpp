/*
 * Keeps window positions in the settings file, with one key for the top and one for the left, both
 * named by the calling form.
 */
#include "app/ModPlacement.h"

#include "app/ModMain.h"
#include "core/NumberText.h"
#include "core/Placement.h"
#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/Screen.h"

namespace yurane {

using namespace platform;

namespace {

const QString kSection = QStringLiteral("Position");

QString typeMismatch() {
    return QStringLiteral("型が一致しません。");
}

} // namespace

void Restore_Position(Form& form, const QString& topKey, const QString& leftKey,
                      OnNotANumber onNotANumber) {
    const QString topText = Get_Ini(kSection, topKey);
    const QString leftText = Get_Ini(kSection, leftKey);
    const Placement place =
        placeFromSaved(topText, leftText, Screen.Size(), form.Width(), form.Height());
    // With RaiseError the exception leaves before either coordinate is set, so the form is not
    // moved. With Centre the same outcome falls through to the place already computed.
    if (place.outcome == SavedPlace::NotANumber && onNotANumber == OnNotANumber::RaiseError) {
        throw Error(typeMismatch());
    }
    form.SetTop(place.top);
    form.SetLeft(place.left);
}

void Save_Position(const Form& form, const QString& topKey, const QString& leftKey) {
    Set_Ini(kSection, topKey, singleToText(form.Top()));
    Set_Ini(kSection, leftKey, singleToText(form.Left()));
}

} // namespace yurane
