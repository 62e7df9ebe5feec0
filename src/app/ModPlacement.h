#pragma once

#include <QString>

namespace yurane {

namespace platform {
class Form;
}

// What a form does with a saved position that does not read as a number.
enum class OnNotANumber { Centre, RaiseError };

// Restores the form's saved position, or centres it on the screen; Top before Left.
void Restore_Position(platform::Form& form, const QString& topKey, const QString& leftKey,
                      OnNotANumber onNotANumber);
// Saves the form's position, Top first.
void Save_Position(const platform::Form& form, const QString& topKey, const QString& leftKey);

} // namespace yurane
